/*
 * Tests taking all samples out of several layer trees as a single undoable step, and what that
 * step does to the history around it. The fixture builds three layers, wraps each in a
 * LayerParameters view and records their children. The tests then remove, undo and redo through
 * the shared undo manager, and compare the trees with that record and with what the views list.
 */
#include "Parameters/SampleRemovalAction.h"
#include "Parameters/DefaultTrees.h"
#include "Parameters/Identifiers.h"
#include "Parameters/KUndoManager.h"
#include "Parameters/LayerParameters.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
KUndoManager& sharedUndo() { return *KUndoManager::getInstance(); }

juce::ValueTree sampleNamed (const juce::String& name, int sampleID)
{
    auto sample =
        createSampleTree (0, juce::File ("/samples").getChildFile (name + ".wav"), 60, 0, 127, 0, 127);
    // The ids used below differ from the samples' positions in most cases, so an id mistaken for
    // an index would show.
    sample.setProperty (IDs::sampleID, sampleID, nullptr);
    return sample;
}

// Every child of the layer, in tree order.
std::vector<juce::ValueTree> childrenOf (const juce::ValueTree& layer)
{
    // A ValueTree is a handle, and comparing two of them asks whether they refer to the same node.
    // Equal vectors therefore mean the same nodes in the same order, not just equal contents.
    std::vector<juce::ValueTree> children;
    for (const auto& child : layer)
        children.push_back (child);
    return children;
}

/** Two layers viewed by their parameter objects: the first with an OSC node between its two
    samples, the second with one sample after its OSC node, the third with none. */
class SampleRemovalActionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sharedUndo().clearUndoHistory();

        first.appendChild (sampleNamed ("a", 0), nullptr);
        first.appendChild (juce::ValueTree (IDs::OSC), nullptr);
        first.appendChild (sampleNamed ("b", 4), nullptr);
        second.appendChild (juce::ValueTree (IDs::OSC), nullptr);
        second.appendChild (sampleNamed ("c", 2), nullptr);

        // The pairs copy handles only, so the views watch the very nodes the fixture holds.
        for (auto [tree, index] : { std::pair{ first, 0 }, std::pair{ second, 1 }, std::pair{ empty, 2 } })
            views.push_back (std::make_unique<LayerParameters> (tree, index));

        // Recorded after the views are built, as the state an undo has to restore.
        before = { childrenOf (first), childrenOf (second), childrenOf (empty) };
    }

    void TearDown() override { sharedUndo().clearUndoHistory(); }

    juce::Array<juce::ValueTree> layers() const { return { first, second, empty }; }
    std::vector<std::vector<juce::ValueTree>> now() const
    {
        return { childrenOf (first), childrenOf (second), childrenOf (empty) };
    }

    juce::ValueTree first = createDefaultLayerState (0, "One"), second = createDefaultLayerState (1, "Two"),
                    empty = createDefaultLayerState (2, "Three");
    // Declared after the trees, so the views are destroyed first.
    std::vector<std::unique_ptr<LayerParameters>> views;
    std::vector<std::vector<juce::ValueTree>> before;
};
} // namespace

TEST_F (SampleRemovalActionTest, RemovesEverySampleAsOneStepAndUndoPutsTheSameNodesBack)
{
    EXPECT_EQ (SampleRemovalAction::countSamples (layers()), 3);
    ASSERT_TRUE (removeAllSamplesAsOneStep (layers(), "Delete All Samples"));

    EXPECT_EQ (SampleRemovalAction::countSamples (layers()), 0);
    EXPECT_EQ (first.getNumChildren(), 1); // the OSC nodes stay
    EXPECT_EQ (second.getNumChildren(), 1);
    for (auto& view : views)
        EXPECT_EQ (view->getNumSamples(), 0);
    // Three samples in two layers, yet one action; removing them child by child through the undo
    // manager would have recorded three.
    EXPECT_EQ (sharedUndo().getNumActionsInCurrentTransaction(), 1);
    EXPECT_EQ (sharedUndo().getUndoDescription(), "Delete All Samples");

    ASSERT_TRUE (sharedUndo().undo());

    // The very nodes, at their old places, listed and numbered again with their own ids.
    EXPECT_EQ (now(), before);
    ASSERT_EQ (views[0]->getNumSamples(), 2);
    EXPECT_EQ (views[0]->getSampleNames(), juce::StringArray ("a.wav", "b.wav"));
    EXPECT_EQ (views[0]->getSample (1)->getSampleID(), 4);
    // Child 2 comes after sample a and the OSC node, but it is only the second sample, so its
    // index is 1.
    EXPECT_EQ ((int) first.getChild (2)[IDs::sampleIndex], 1);
    ASSERT_EQ (views[1]->getNumSamples(), 1);
    EXPECT_EQ (views[1]->getSample (0)->getSampleID(), 2);
    EXPECT_FALSE (sharedUndo().canUndo());

    // Redo takes them out again; a second undo brings them back again.
    ASSERT_TRUE (sharedUndo().redo());
    EXPECT_EQ (SampleRemovalAction::countSamples (layers()), 0);
    ASSERT_TRUE (sharedUndo().undo());
    EXPECT_EQ (now(), before);
}

TEST_F (SampleRemovalActionTest, TheStepsBeforeItStayAndReachTheRestoredSamples)
{
    // This handle keeps the node alive while it is out of the layer, and allows an identity check
    // later.
    auto sampleB = first.getChild (2);
    const auto gainBefore = sampleB[IDs::sampleGain];
    beginUndoTransaction ("Set Gain");
    sampleB.setProperty (IDs::sampleGain, 0.25, &sharedUndo());

    ASSERT_TRUE (removeAllSamplesAsOneStep (layers(), "Delete All Samples"));
    ASSERT_TRUE (sharedUndo().undo());
    ASSERT_TRUE (sharedUndo().canUndo());
    EXPECT_EQ (sharedUndo().getUndoDescription(), "Set Gain");

    // The gain step refers to the original node. Had the removal been undone with copies, this
    // undo would change a detached node and the layer would keep 0.25.
    ASSERT_TRUE (sharedUndo().undo());
    EXPECT_EQ (first.getChild (2), sampleB);
    EXPECT_EQ (sampleB[IDs::sampleGain], gainBefore);
}

TEST_F (SampleRemovalActionTest, LayersWithoutSamplesMakeNoStep)
{
    // Leaves a named step on top, so that an empty transaction begun by a refused removal would
    // show in the description.
    beginUndoTransaction ("Set Gain");
    first.getChild (0).setProperty (IDs::sampleGain, 0.5, &sharedUndo());

    // Runs backwards because a removal shifts the later children down, and passes no undo manager
    // so that the history stays as it is.
    for (auto& layer : { first, second })
        for (int i = layer.getNumChildren(); --i >= 0;)
            if (layer.getChild (i).hasType (IDs::SAMPLE))
                juce::ValueTree (layer).removeChild (i, nullptr);

    // Covers no layers at all, a layer that never had samples, and layers whose samples are gone.
    for (const auto& set :
         { juce::Array<juce::ValueTree>{}, juce::Array<juce::ValueTree>{ empty }, layers() })
    {
        EXPECT_FALSE (removeAllSamplesAsOneStep (set, "Delete All Samples"));
        EXPECT_EQ (sharedUndo().getUndoDescription(), "Set Gain");
    }
}

TEST_F (SampleRemovalActionTest, TheLayersOwnRemovalsStillClearTheHistory)
{
    ASSERT_TRUE (removeAllSamplesAsOneStep (layers(), "Delete All Samples"));
    // Brings the samples back and leaves a step to redo, which the direct removal below must
    // discard too.
    ASSERT_TRUE (sharedUndo().undo());

    views[0]->removeSample (0);
    EXPECT_FALSE (sharedUndo().canUndo());
    EXPECT_FALSE (sharedUndo().canRedo());
}
