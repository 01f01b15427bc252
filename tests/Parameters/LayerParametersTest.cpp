/*
 * Checks LayerParameters, which works over a LAYER ValueTree: it lists the SAMPLE children, caches
 * layer properties, numbers the samples and tells its listeners about changes. The tests edit
 * either through its methods or straight in the tree, then compare the tree, the sample list and
 * the recorded notifications, which have to agree. Undo steps go to the KUndoManager singleton, so
 * the fixture empties the history before and after each test. The tests after the fixture's own
 * cover two functions that work on bare trees, and the reading of indices held as text.
 */
#include "Parameters/LayerParameters.h"
#include "Parameters/DefaultTrees.h"
#include "Parameters/Identifiers.h"
#include "Parameters/KUndoManager.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
using Pair = std::pair<int, int>;
using Notification = std::pair<Pair, Pair>; // (position, ids)

// One instance serves the whole process, so undo steps recorded in one test would still be there
// in the next.
KUndoManager& undoManager() { return *KUndoManager::getInstance(); }

// Forms a path only. No such file is created, so these tests work on names and tree data, not on
// audio.
juce::File sampleFile (const juce::String& name)
{
    return juce::File ("/samples").getChildFile (name + ".wav");
}

// Keeps the notifications in order of arrival. The position pair is (layer index, sample index)
// and the ID pair is (layer ID, sample ID).
struct LayerRecorder : LayerParameters::Listener
{
    void sampleAdded (Pair position, Pair ids) override { added.push_back ({ position, ids }); }
    void sampleRemoved (Pair position, Pair ids) override { removed.push_back ({ position, ids }); }
    void pitchShiftChanged() override { ++pitchShiftCalls; }

    std::vector<Notification> added, removed;
    int pitchShiftCalls = 0;
};

// The sampleIndex of every SAMPLE child, in tree order.
std::vector<int> sampleIndicesInTree (const juce::ValueTree& layer)
{
    std::vector<int> indices;

    for (const auto& child : layer)
        if (child.hasType (IDs::SAMPLE))
            indices.push_back ((int) child[IDs::sampleIndex]);

    return indices;
}

// Reads the tree, not the layer's list. After a move the two orders differ, so compare this with
// getSampleNames() only with care.
juce::StringArray sampleNamesInTree (const juce::ValueTree& layer)
{
    juce::StringArray names;

    for (const auto& child : layer)
        if (child.hasType (IDs::SAMPLE))
            names.add (child[IDs::sampleName].toString());

    return names;
}

class LayerParametersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        undoManager().clearUndoHistory();
        // An ID of 7 beside a layer index of 2 makes a mix-up of the two visible in the
        // notifications. It is set after the layer was constructed, so the layer has to pick it up
        // from the tree.
        tree.setProperty (IDs::layerID, 7, nullptr);
    }

    void TearDown() override
    {
        // The listener is declared after the layer and so is destroyed first. Removing it here
        // keeps the layer from holding a pointer to a dead object.
        layer.removeListener (&listener);
        undoManager().clearUndoHistory();
    }

    // Adds samples "a", "b", ... and forgets the notifications.
    void addSamples (int count)
    {
        // The letter comes from the current number of samples, so a second call continues the
        // names: after "a" and "b" the next is "c".
        for (int i = 0; i < count; ++i)
            layer.addSample (
                sampleFile (juce::String::charToString ((juce::juce_wchar) ('a' + layer.getNumSamples()))),
                60, 0, 127, 0, 127);

        listener.added.clear();
    }

    // The tree must stay declared before the layer, which is built from it. A ValueTree copy
    // refers to the same node, so edits made through this member reach the layer.
    juce::ValueTree tree = createDefaultLayerState (2, "Layer");
    LayerParameters layer{ tree, 2 };
    LayerRecorder listener;
};
} // namespace

//==============================================================================
TEST_F (LayerParametersTest, ConstructionReadsTheTreeAndListsItsSamples)
{
    juce::ValueTree layerTree (IDs::LAYER);
    layerTree.setProperty (IDs::layerID, 4, nullptr);
    layerTree.setProperty (IDs::keyStart, 100, nullptr);
    layerTree.setProperty (IDs::keyEnd, 20, nullptr);
    layerTree.setProperty (IDs::pitchShift, -3.5, nullptr);
    // The OSC nodes stand between the samples, so a sample's number and its child position differ.
    layerTree.appendChild (juce::ValueTree (IDs::OSC), nullptr);
    layerTree.appendChild (createSampleTree (5, sampleFile ("a"), 60, 0, 127, 0, 127), nullptr);
    layerTree.appendChild (juce::ValueTree (IDs::OSC), nullptr);
    layerTree.appendChild (createSampleTree (9, sampleFile ("b"), 60, 0, 127, 0, 127), nullptr);

    LayerParameters fromTree (layerTree, 3);

    EXPECT_EQ (layerTree[IDs::layerIndex], juce::var (3));
    EXPECT_EQ (fromTree.getLayerIndex(), 3);
    EXPECT_EQ (fromTree.getLayerID(), 4);
    EXPECT_FLOAT_EQ (fromTree.getPitchShift(), -3.5f);
    // The stored start of 100 lies above the end of 20. The end wins and the start is pulled down
    // to it, giving an empty range at 20.
    EXPECT_EQ (fromTree.getKeyRange(), juce::Range<int> (20, 20)); // never reversed

    // Missing properties read as 0, not as the defaults of a new layer.
    EXPECT_FLOAT_EQ (fromTree.getAttackPct(), 0.0f);
    EXPECT_FLOAT_EQ (fromTree.getReleasePct(), 0.0f);
    EXPECT_FLOAT_EQ (fromTree.getLayerGain(), 0.0f);

    ASSERT_EQ (fromTree.getNumSamples(), 2);
    // The samples were created with IDs 5 and 9; the indices 0 and 1 are written by the
    // constructor from their order among SAMPLE children, while the IDs stay.
    EXPECT_EQ (sampleIndicesInTree (layerTree), (std::vector<int>{ 0, 1 }));
    EXPECT_EQ (fromTree.getSampleNames(), juce::StringArray ("a.wav", "b.wav"));
    EXPECT_EQ (fromTree.getSample (1)->getSampleID(), 9);
    EXPECT_EQ (fromTree.getSample (1)->getLayerIndex(), 3);
    // An index past the end or below zero gives a null pointer, so callers have to check the
    // result.
    EXPECT_EQ (fromTree.getSample (2), nullptr);
    EXPECT_EQ (fromTree.getSample (-1), nullptr);

    // A default layer holds the defaults of a new layer.
    EXPECT_EQ (layer.getKeyRange(), juce::Range<int> (0, 127));
    EXPECT_FLOAT_EQ (layer.getSustainPct(), 100.0f);
    EXPECT_EQ (layer.getLayerName(), "Layer");
}

TEST_F (LayerParametersTest, AddedSampleIsAppendedNumberedAndAnnounced)
{
    addSamples (3);
    layer.addListener (&listener);

    // Queries the layer from inside the callback, to show that the new sample is already listed
    // and the adding state has ended by the time listeners hear of it.
    struct DuringCallback : LayerParameters::Listener
    {
        explicit DuringCallback (LayerParameters& l)
            : owner (l)
        {
        }

        void sampleAdded (Pair, Pair) override
        {
            adding = owner.isAddingSample();
            listed = owner.getNumSamples();
        }

        LayerParameters& owner;
        // The starting values are the opposite of what is expected, so the checks fail if the
        // callback is never made.
        bool adding = true;
        int listed = -1;
    } during (layer);
    layer.addListener (&during);

    layer.addSample (sampleFile ("d"), 48, 40, 50, 1, 100);

    ASSERT_EQ (listener.added.size(), 1u);
    // Layer index 2 and sample index 3 form the position; layer ID 7 and sample ID 3 form the IDs.
    EXPECT_EQ (listener.added[0], Notification ({ 2, 3 }, { 7, 3 }));
    EXPECT_EQ (layer.getNumSamples(), 4);
    EXPECT_FALSE (during.adding);
    EXPECT_EQ (during.listed, 4);
    EXPECT_EQ (tree.getChild (3)[IDs::sampleIndex], juce::var (3));
    EXPECT_EQ (layer.getSample (3)->getKeyRange(), juce::Range<int> (40, 50));
    EXPECT_EQ (layer.getSample (3)->getRootNote(), 48);

    // This listener is a local that dies before the layer, so it has to be removed here.
    layer.removeListener (&during);
}

TEST_F (LayerParametersTest, NewSampleNeverReusesALiveID)
{
    addSamples (3);
    // Removing the first of the IDs 0, 1 and 2 leaves 1 and 2. The count of two would be taken as
    // an ID already, so the new sample gets 3, one above the highest, while its index is 2.
    layer.removeSample (0);

    layer.addSample (sampleFile ("d"), 60, 0, 127, 0, 127);

    ASSERT_EQ (layer.getNumSamples(), 3);
    EXPECT_EQ (layer.getSample (2)->getSampleID(), 3);
    EXPECT_EQ (layer.getSample (2)->getSampleIndex(), 2);

    // The first sample of an empty layer gets ID 0.
    layer.removeAllSamples();
    layer.addSample (sampleFile ("e"), 60, 0, 127, 0, 127);
    EXPECT_EQ (layer.getSample (0)->getSampleID(), 0);
}

TEST_F (LayerParametersTest, NewSampleFollowsAnIDChangedInTheTree)
{
    addSamples (2);
    // The ID is changed in the tree, bypassing the layer. The next ID is 42, so it is worked out
    // from the IDs now present and not from a running counter.
    layer.getSample (0)->getState().setProperty (IDs::sampleID, 41, nullptr);

    layer.addSample (sampleFile ("c"), 60, 0, 127, 0, 127);

    EXPECT_EQ (layer.getSample (2)->getSampleID(), 42);
}

TEST_F (LayerParametersTest, InsertingAChildInTheMiddleRenumbersTheLaterSamples)
{
    addSamples (3);
    layer.addListener (&listener);

    // Adds the child straight to the tree, as addSample() only appends. The layer has to react to
    // the tree's own notification, place the sample second in its list and move b and c up to 2
    // and 3.
    tree.addChild (createSampleTree (0, sampleFile ("x"), 60, 0, 127, 0, 127), 1, nullptr);

    EXPECT_EQ (sampleIndicesInTree (tree), (std::vector<int>{ 0, 1, 2, 3 }));
    EXPECT_EQ (layer.getSampleNames(), juce::StringArray ("a.wav", "x.wav", "b.wav", "c.wav"));
    EXPECT_EQ (layer.getSample (2)->getSampleIndex(), 2);
    EXPECT_EQ (layer.getSample (3)->getSampleIndex(), 3);
    ASSERT_EQ (listener.added.size(), 1u);
    // The announced sample index is 1, the place of insertion, not the end of the list.
    EXPECT_EQ (listener.added[0].first, Pair (2, 1));
}

TEST_F (LayerParametersTest, RemovingASampleRenumbersAndAnnouncesIt)
{
    addSamples (3);
    layer.addListener (&listener);

    layer.removeSample (1);

    ASSERT_EQ (listener.removed.size(), 1u);
    // The notification names the sample by the index and ID it had before the removal, although
    // the layer has renumbered by the time this is checked.
    EXPECT_EQ (listener.removed[0], Notification ({ 2, 1 }, { 7, 1 }));
    EXPECT_EQ (layer.getNumSamples(), 2);
    EXPECT_EQ (layer.getSampleNames(), juce::StringArray ("a.wav", "c.wav"));
    // c moves from index 2 to 1, both in the tree and in its own sample object, so the numbers
    // stay free of gaps.
    EXPECT_EQ (sampleIndicesInTree (tree), (std::vector<int>{ 0, 1 }));
    EXPECT_EQ (layer.getSample (1)->getSampleIndex(), 1);

    // With two samples left, the valid indices are 0 and 1. Below zero, one past the end and far
    // past it must each change nothing and announce nothing.
    for (const int missing : { -1, 2, 50 })
        layer.removeSample (missing);

    EXPECT_EQ (listener.removed.size(), 1u);
    EXPECT_EQ (layer.getNumSamples(), 2);
}

TEST_F (LayerParametersTest, RemovedChildThatDoesNotMatchTheListRebuildsIt)
{
    addSamples (3);
    layer.addListener (&listener);
    // The index in the tree now disagrees with the list, so the layer cannot use it to find the
    // entry to drop.
    tree.getChild (0).setProperty (IDs::sampleIndex, 99, nullptr);

    tree.removeChild (0, nullptr);

    EXPECT_EQ (layer.getNumSamples(), 2);
    EXPECT_EQ (layer.getSampleNames(), juce::StringArray ("b.wav", "c.wav"));
    EXPECT_EQ (sampleIndicesInTree (tree), (std::vector<int>{ 0, 1 }));
    ASSERT_EQ (listener.removed.size(), 1u);
    // The index is reported as the removed child carried it, 99, together with its real ID 0.
    // Listeners should therefore not assume that an announced index lies within the list.
    EXPECT_EQ (listener.removed[0], Notification ({ 2, 99 }, { 7, 0 }));
}

TEST_F (LayerParametersTest, RemoveAllSamplesKeepsOscillatorNodes)
{
    tree.appendChild (juce::ValueTree (IDs::OSC), nullptr);
    addSamples (2);
    tree.appendChild (juce::ValueTree (IDs::OSC), nullptr);
    addSamples (1);
    layer.addListener (&listener);

    // The children are OSC, a, b, OSC, c at this point. Only the samples may go, so the two
    // oscillator nodes end up side by side, and each sample is announced by its own call.
    layer.removeAllSamples();

    EXPECT_EQ (layer.getNumSamples(), 0);
    ASSERT_EQ (tree.getNumChildren(), 2);
    EXPECT_TRUE (tree.getChild (0).hasType (IDs::OSC));
    EXPECT_TRUE (tree.getChild (1).hasType (IDs::OSC));
    EXPECT_EQ (listener.removed.size(), 3u);
}

TEST_F (LayerParametersTest, MovesReorderTheTreeOnlyAndDoNothingAtTheEnds)
{
    // A leading OSC node shifts each sample one place from its number, so a move that confused
    // sample numbers with child positions would show up.
    tree.appendChild (juce::ValueTree (IDs::OSC), nullptr);
    addSamples (3);

    // The first sample cannot go up, the last cannot go down, and -1 and 3 are outside the list;
    // the order must stay as it was.
    layer.moveSampleUp (0);
    layer.moveSampleDown (2);
    layer.moveSampleDown (-1);
    layer.moveSampleUp (3);
    EXPECT_EQ (sampleNamesInTree (tree), juce::StringArray ("a.wav", "b.wav", "c.wav"));

    layer.moveSampleDown (0);
    EXPECT_EQ (sampleNamesInTree (tree), juce::StringArray ("b.wav", "a.wav", "c.wav"));
    // Move arguments count SAMPLE children in their present tree order. Number 2 is now c, and
    // moving it up turns b, a, c into b, c, a.
    layer.moveSampleUp (2);
    EXPECT_EQ (sampleNamesInTree (tree), juce::StringArray ("b.wav", "c.wav", "a.wav"));
    EXPECT_TRUE (tree.getChild (0).hasType (IDs::OSC));

    // The list keeps its order until a rebuild, consistent with the sampleIndex numbers,
    // so a removal still deletes the entry of the removed child.
    EXPECT_EQ (layer.getSampleNames(), juce::StringArray ("a.wav", "b.wav", "c.wav"));
    // b is number 0 in the tree but sits at position 1 in the list. The right entry goes because
    // it is found through the child's sampleIndex and not through the argument.
    layer.removeSample (0); // the first SAMPLE child: b
    EXPECT_EQ (layer.getSampleNames(), juce::StringArray ("a.wav", "c.wav"));
    EXPECT_EQ (sampleNamesInTree (tree), juce::StringArray ("c.wav", "a.wav"));
}

TEST_F (LayerParametersTest, OnlyPitchShiftNotifiesListeners)
{
    addSamples (1);
    layer.addListener (&listener);

    tree.setProperty (IDs::pitchShift, 2.0, nullptr);
    tree.setProperty (IDs::pitchShift, 2.0, nullptr); // no change, no call
    EXPECT_EQ (listener.pitchShiftCalls, 1);
    EXPECT_FLOAT_EQ (layer.getPitchShift(), 2.0f);

    // These properties refresh the layer's cached values without any listener call, so a listener
    // that needs them has to read the getters itself.
    tree.setProperty (IDs::layerGain, -6.0, nullptr);
    tree.setProperty (IDs::layerPan, 0.5, nullptr);
    tree.setProperty (IDs::releasePct, 40.0, nullptr);
    tree.setProperty (IDs::keyEnd, 90, nullptr);
    EXPECT_FLOAT_EQ (layer.getLayerGain(), -6.0f);
    EXPECT_FLOAT_EQ (layer.getLayerPan(), 0.5f);
    EXPECT_FLOAT_EQ (layer.getReleasePct(), 40.0f);
    EXPECT_EQ (layer.getKeyRange(), juce::Range<int> (0, 90));
    EXPECT_EQ (listener.pitchShiftCalls, 1);
    EXPECT_TRUE (listener.added.empty() && listener.removed.empty());

    // A sample's own key range and percentages leave the layer's cache alone.
    layer.getSample (0)->setKeyRange ({ 10, 20 });
    layer.getSample (0)->setSustainPercentage (5.0f);
    EXPECT_EQ (layer.getKeyRange(), juce::Range<int> (0, 90));
    EXPECT_FLOAT_EQ (layer.getSustainPct(), 100.0f);
}

TEST_F (LayerParametersTest, SetLayerIndexReachesTreeAndSamples)
{
    addSamples (2);

    // Every sample keeps the layer's index too, so a change that stopped at the layer would leave
    // them reporting the old one.
    layer.setLayerIndex (5);

    EXPECT_EQ (tree[IDs::layerIndex], juce::var (5));
    EXPECT_EQ (layer.getLayerIndex(), 5);
    EXPECT_EQ (layer.getSample (0)->getLayerIndex(), 5);
    EXPECT_EQ (layer.getSample (1)->getLayerIndex(), 5);
}

TEST_F (LayerParametersTest, SampleListEditsClearTheUndoHistory)
{
    addSamples (2);

    // Setting a root note leaves one undoable step, so that the following list edit has something
    // to clear. The same pattern repeats for a move and a removal.
    layer.getSample (0)->setRootNote (40);
    ASSERT_TRUE (undoManager().canUndo());
    layer.addSample (sampleFile ("c"), 60, 0, 127, 0, 127);
    EXPECT_FALSE (undoManager().canUndo());

    layer.getSample (0)->setRootNote (41);
    layer.moveSampleDown (0);
    EXPECT_FALSE (undoManager().canUndo());

    layer.getSample (0)->setRootNote (42);
    layer.removeSample (1);
    EXPECT_FALSE (undoManager().canUndo());

    // An edit that changes nothing keeps the history.
    layer.getSample (0)->setRootNote (43);
    // There is no sample 9, and the first sample cannot move up. The history must be cleared only
    // when the list really changes.
    layer.removeSample (9);
    layer.moveSampleUp (0);
    EXPECT_TRUE (undoManager().canUndo());
}

//==============================================================================
TEST_F (LayerParametersTest, PasteScalesPositionsAndCopiesEverySettingAsItsOwnStep)
{
    addSamples (2);
    auto& sourceTree = layer.getSample (0)->getState();
    auto& targetTree = layer.getSample (1)->getState();

    // Passing nullptr for the undo manager keeps this preparation out of the history, so the steps
    // counted below come from the paste alone.
    sourceTree.setProperty (IDs::sampleLength, 1000, nullptr);
    sourceTree.setProperty (IDs::sampleEnd, 750, nullptr);
    sourceTree.setProperty (IDs::sampleStart, 250, nullptr);
    sourceTree.setProperty (IDs::loopMode, 1, nullptr);
    sourceTree.setProperty (IDs::loopEnd, 900, nullptr);
    sourceTree.setProperty (IDs::loopStart, 100, nullptr);
    sourceTree.setProperty (IDs::oneShot, true, nullptr);
    sourceTree.setProperty (IDs::sampleGain, -3.0, nullptr);
    sourceTree.setProperty (IDs::samplePan, 0.25, nullptr);
    sourceTree.setProperty (IDs::sampleTune, 5.9, nullptr);
    sourceTree.setProperty (IDs::sampleFadein, 10.0, nullptr);
    sourceTree.setProperty (IDs::sampleFadeout, 20.0, nullptr);
    sourceTree.setProperty (IDs::decayPct, 50.0, nullptr);
    sourceTree.setProperty (IDs::sustainPct, 60.0, nullptr);
    sourceTree.setProperty (IDs::sampleReversed, true, nullptr);
    // The target is twice as long as the source, so positions are scaled by 2: playback from 250
    // to 750 becomes 500 to 1500, and the loop from 100 to 900 becomes 200 to 1800.
    targetTree.setProperty (IDs::sampleLength, 2000, nullptr);
    targetTree.setProperty (IDs::sampleEnd, 2000, nullptr);

    layer.pasteSampleSettings (0, 1);

    const auto* target = layer.getSample (1);
    EXPECT_EQ (target->getPlaybackRange(), juce::Range<int> (500, 1500));
    EXPECT_EQ (target->getLoopRange(), juce::Range<int> (200, 1800));
    EXPECT_EQ (target->getLoopMode(), 1);
    EXPECT_TRUE (target->isOneShot());
    EXPECT_FLOAT_EQ (target->getGain(), -3.0f);
    EXPECT_FLOAT_EQ (target->getPan(), 0.25f);
    // Tuning is pasted as a whole number with the fraction cut off, so 5.9 becomes 5 and not 6.
    EXPECT_EQ (targetTree[IDs::sampleTune], juce::var (5));
    EXPECT_FLOAT_EQ (target->getFadeIn(), 10.0f);
    EXPECT_FLOAT_EQ (target->getFadeOut(), 20.0f);
    EXPECT_FLOAT_EQ (target->getDecayPercentage(), 50.0f);
    EXPECT_FLOAT_EQ (target->getSustainPercentage(), 60.0f);
    EXPECT_EQ (targetTree[IDs::sampleReversed], juce::var (true));

    const juce::StringArray newestFirst{
        "Set Sample reversed", "Set Sustain percentage", "Set Decay Percentage", "Set sample fade out",
        "Set sample fade in",  "Set Sample Tune",        "Set Sample Pan",       "Set Sample Gain",
        "Set One Shot On/Off", "Set Loop End",           "Set Loop Start",       "Set Loop Mode",
        "Set Playback End",    "Set Playback Start"
    };

    // Each undo takes back one setting and uncovers the name of the step before it, so this checks
    // the names, their order and that no two settings share a step.
    for (const auto& name : newestFirst)
    {
        EXPECT_EQ (undoManager().getUndoDescription(), name);
        undoLastTransaction();
    }

    EXPECT_FALSE (undoManager().canUndo());
    // With the last step undone, the target is back at its own full range, so the paste left
    // nothing behind outside the history.
    EXPECT_EQ (target->getPlaybackRange(), juce::Range<int> (0, 2000));
}

TEST_F (LayerParametersTest, PasteLeavesAgreeingReversedFlagsAlone)
{
    addSamples (2);
    layer.getSample (0)->getState().setProperty (IDs::sampleReversed, true, nullptr);
    layer.getSample (1)->getState().setProperty (IDs::sampleReversed, true, nullptr);
    // One differing setting gives the paste something to record, so the check of the newest step
    // below has a known result.
    layer.getSample (0)->getState().setProperty (IDs::sustainPct, 60.0, nullptr);

    // Notes any change to the reversed flag, even one that is set and set back, which comparing
    // the final value would miss.
    struct ReversedWatcher : SampleParameters::Listener
    {
        void sampleParametersChanged (int, int, const juce::Identifier& property) override
        {
            touched = touched || property == IDs::sampleReversed;
        }

        bool touched = false;
    } watcher;
    layer.getSample (1)->addListener (&watcher);

    layer.pasteSampleSettings (0, 1);

    EXPECT_FALSE (watcher.touched);
    // In a full paste the reversed step comes last. With equal flags it is left out, and the
    // sustain step becomes the newest.
    EXPECT_EQ (undoManager().getUndoDescription(), "Set Sustain percentage");
    // The watcher is a local and is destroyed before the layer, so it must not stay registered.
    layer.getSample (1)->removeListener (&watcher);
}

TEST_F (LayerParametersTest, PasteOutsideTheListDoesNothing)
{
    addSamples (2);
    layer.getSample (0)->getState().setProperty (IDs::sampleGain, -3.0, nullptr);
    // createCopy() makes an independent deep copy. A plain ValueTree copy would share the node and
    // always compare equal.
    const auto before = tree.createCopy();

    // The pairs cover a target past the end, a source below zero and a source past the end.
    for (const auto& [source, target] : { Pair (0, 2), Pair (-1, 1), Pair (2, 0) })
        layer.pasteSampleSettings (source, target);

    EXPECT_TRUE (tree.isEquivalentTo (before));
    EXPECT_FALSE (undoManager().canUndo());
}

//==============================================================================
TEST (FindSampleChildIndex, CountsSampleChildrenOnly)
{
    juce::ValueTree layerTree (IDs::LAYER);

    for (const auto& type : { IDs::OSC, IDs::SAMPLE, IDs::OSC, IDs::SAMPLE })
        layerTree.appendChild (juce::ValueTree (type), nullptr);

    // Each pair is a sample number and the expected child position. The children are OSC, SAMPLE,
    // OSC, SAMPLE, so sample 0 is child 1 and sample 1 is child 3; a number without a sample gives
    // -1.
    const Pair cases[]{ { 0, 1 }, { 1, 3 }, { 2, -1 }, { -1, -1 } };

    for (const auto& [n, expected] : cases)
        EXPECT_EQ (findSampleChildIndex (layerTree, n), expected) << "n = " << n;
}

TEST (SetOscillatorNodesEnabled, SwitchesTheOscillatorsOfEveryLayer)
{
    juce::ValueTree preset (IDs::PRESET);

    for (int i = 0; i < 2; ++i)
    {
        auto layerTree = createDefaultLayerState (i, "Layer");
        layerTree.appendChild (juce::ValueTree (IDs::OSC), nullptr);
        layerTree.appendChild (juce::ValueTree (IDs::SAMPLE), nullptr);
        preset.appendChild (layerTree, nullptr);
    }

    // This oscillator sits directly under the preset and must be left alone.
    preset.appendChild (juce::ValueTree (IDs::OSC), nullptr); // not inside a layer

    // The result does not count the switched oscillators: only two are switched, but the preset
    // has three direct children, two layers and the loose OSC node.
    EXPECT_EQ (setOscillatorNodesEnabled (preset, true), 3);

    for (int i = 0; i < 2; ++i)
    {
        const auto osc = preset.getChild (i).getChild (0);
        EXPECT_EQ (osc[IDs::synthEnabled], juce::var (1.0));
        // The value has to be stored as a floating-point number, 1.0 or 0.0, and not as a bool.
        // The comparison above would not tell the types apart.
        EXPECT_TRUE (osc[IDs::synthEnabled].isDouble());
        EXPECT_FALSE (preset.getChild (i).getChild (1).hasProperty (IDs::synthEnabled));
    }

    EXPECT_FALSE (preset.getChild (2).hasProperty (IDs::synthEnabled));

    setOscillatorNodesEnabled (preset, false);
    EXPECT_EQ (preset.getChild (1).getChild (0)[IDs::synthEnabled], juce::var (0.0));

    // Without LAYER children nothing changes.
    juce::ValueTree flat (IDs::LAYER);
    flat.appendChild (juce::ValueTree (IDs::OSC), nullptr);
    flat.appendChild (juce::ValueTree (IDs::OSC), nullptr);
    const auto before = flat.createCopy();
    // The result is 2, the number of direct children, even though nothing was changed, so it
    // cannot be used to tell whether an oscillator was switched.
    EXPECT_EQ (setOscillatorNodesEnabled (flat, true), 2);
    EXPECT_TRUE (flat.isEquivalentTo (before));
}

// A file gives its indices as text ("0"): reading a layer over them rewrites none, so nothing
// listening to the tree hears a change. Another number is still written.
TEST (LayerParametersFromText, IndicesHeldAsTextAreNotRewritten)
{
    struct Case
    {
        juce::var layerIndex, sampleIndex;
        bool changes;
    };
    // The layer is read as index 2 with one sample at index 0. Text and floating-point forms of
    // those numbers count as equal; a different number, text that is no number and a missing
    // property each lead to a write.
    const Case cases[] = {
        { "2", "0", false }, { "2.0", "0.0", false }, { 2, 0, false },    { 2.0, 0.0, false },
        { "3", "0", true },  { "2", "1", true },      { "x", "0", true }, { juce::var(), 0, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.layerIndex.toString() + " / " + c.sampleIndex.toString());
        auto tree = createDefaultLayerState (2, "Layer");
        // This handle and the child in the tree are the same node, so the index written by the
        // layer can be read through it at the end.
        juce::ValueTree sample (IDs::SAMPLE);
        sample.setProperty (IDs::sampleIndex, c.sampleIndex, nullptr);
        sample.setProperty (IDs::sampleFileExtension, ".wav", nullptr);
        tree.appendChild (sample, nullptr);
        // A void value stands for a property that is absent, so the one set by the default layer
        // is removed.
        if (c.layerIndex.isVoid())
            tree.removeProperty (IDs::layerIndex, nullptr);
        else
            tree.setProperty (IDs::layerIndex, c.layerIndex, nullptr);

        struct Counter : juce::ValueTree::Listener
        {
            void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++changes; }
            int changes = 0;
        } counter;
        // Attached once the tree is complete, so only writes made by the constructor below are
        // counted. Changes in the sample child arrive here as well, which lets one counter cover
        // both indices.
        tree.addListener (&counter);

        LayerParameters layer (tree, 2);
        EXPECT_EQ (counter.changes > 0, c.changes);
        // Whether or not a write was needed, both indices must read as the right numbers
        // afterwards.
        EXPECT_EQ ((int) tree[IDs::layerIndex], 2);
        EXPECT_EQ ((int) sample[IDs::sampleIndex], 0);
        tree.removeListener (&counter);
    }
}
