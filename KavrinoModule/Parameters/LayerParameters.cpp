/*
 * Keeps a list of sample objects in step with the SAMPLE children added to and removed from a
 * layer node, and copies the layer's numbers into atomics. The methods that add or remove samples
 * leave the list alone and change the tree; the tree then calls back, and valueTreeChildAdded or
 * valueTreeChildRemoved updates the list, the sampleIndex numbers and the count before telling the
 * listeners. Property changes take the same route into the cached values. Changes to the sample
 * children bypass the undo manager, so those methods also clear its history.
 */
#include "LayerParameters.h"

#include "DefaultTrees.h"
#include "Identifiers.h"
#include "KUndoManager.h"
#include "ListenerCalls.h"
#include "TreeValues.h"

#include <cmath>
#include <limits>
#include <utility>

namespace
{
// Child add, remove and move steps in the history replay by child position, so
// once the sample list changes without the undo manager they would hit the wrong nodes.
void forgetUndoHistory()
{
    if (auto* undoManager = KUndoManager::getInstance())
        undoManager->clearUndoHistory();
}

} // namespace

// SAMPLE children can stand among others, so a list index is not a child position: with the
// children OSC, SAMPLE, OSC, SAMPLE, n = 1 gives position 3.
int findSampleChildIndex (const juce::ValueTree& layerTree, int n)
{
    if (n < 0)
        return -1;

    for (int i = 0, samplesSeen = 0; i < layerTree.getNumChildren(); ++i)
    {
        if (layerTree.getChild (i).hasType (IDs::SAMPLE))
        {
            if (samplesSeen == n)
                return i;

            ++samplesSeen;
        }
    }

    return -1;
}

int setOscillatorNodesEnabled (juce::ValueTree tree, bool enabled)
{
    for (auto layer : tree)
        if (layer.hasType (IDs::LAYER))
            for (auto node : layer)
                if (node.hasType (IDs::OSC))
                    setNumberUnlessHeld (node, IDs::synthEnabled, enabled ? 1.0 : 0.0);

    return tree.getNumChildren();
}

//==============================================================================
LayerParameters::LayerParameters (juce::ValueTree layerTreeToUse, int initialLayerIndex)
    : layerTree (std::move (layerTreeToUse))
    , layerIndex (initialLayerIndex)
{
    // No samples exist yet, so this only stores and writes the index; rebuildSamples then hands it
    // to each new object. The listener goes on last, which keeps these first writes from coming
    // back as callbacks.
    setLayerIndex (initialLayerIndex);
    rebuildSamples();
    updateCachedValues();
    layerTree.addListener (this);
}

LayerParameters::~LayerParameters()
{
    // Detaching first means no tree callback can reach the list while it is being emptied.
    layerTree.removeListener (this);
    deleteAllSamples();
}

void LayerParameters::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.add (listener);
}

void LayerParameters::removeListener (Listener* listener) { listeners.remove (listener); }

void LayerParameters::setLayerIndex (int newLayerIndex)
{
    layerIndex = newLayerIndex;
    setNumberUnlessHeld (layerTree, IDs::layerIndex, newLayerIndex);

    for (auto* sample : samples)
        sample->setLayerIndex (newLayerIndex);
}

void LayerParameters::updateCachedValues()
{
    // Each value is its own atomic, so a reader on another thread can see a new keyStart beside an
    // old keyEnd; getKeyRange copes with such a mix.
    layerID.store (readInt (layerTree, IDs::layerID));
    cacheFloat (keyStart, IDs::keyStart);
    cacheFloat (keyEnd, IDs::keyEnd);
    cacheFloat (layerGain, IDs::layerGain);
    cacheFloat (layerPan, IDs::layerPan);
    cacheFloat (attackPct, IDs::attackPct);
    cacheFloat (decayPct, IDs::decayPct);
    cacheFloat (sustainPct, IDs::sustainPct);
    cacheFloat (releasePct, IDs::releasePct);
    cacheFloat (pitchShift, IDs::pitchShift);
}

void LayerParameters::rebuildSamples()
{
    deleteAllSamples();

    for (int i = 0; i < layerTree.getNumChildren(); ++i)
    {
        auto child = layerTree.getChild (i);

        if (child.hasType (IDs::SAMPLE))
        {
            // The list size before the add is the sample's number, which skips other children:
            // OSC, SAMPLE, SAMPLE are numbered as samples 0 and 1.
            const auto index = samples.size();
            samples.add (new SampleParameters (child, index, layerIndex));
            setNumberUnlessHeld (child, IDs::sampleIndex, index);
        }
    }

    numSamples.store (samples.size());
}

//==============================================================================
void LayerParameters::addSample (const juce::File& file, int rootNote, int lowKey, int highKey,
                                 int lowVelocity, int highVelocity)
{
    addingSample.store (true);

    auto sample =
        createSampleTree (numSamples.load(), file, rootNote, lowKey, highKey, lowVelocity, highVelocity);

    // The list position would repeat a live ID after a removal, and the engine
    // keys its sounds by (layer ID, sample ID).
    sample.setProperty (IDs::sampleID, getNextSampleID(), nullptr);

    // The callback runs inside this call, so the sample is listed and the listeners have been told
    // when the history is cleared.
    layerTree.appendChild (sample, nullptr);
    forgetUndoHistory();
}

void LayerParameters::removeSample (int sampleIndex)
{
    const auto position = findSampleChildIndex (layerTree, sampleIndex);

    if (position < 0)
        return;

    layerTree.removeChild (position, nullptr);
    forgetUndoHistory();
}

void LayerParameters::removeAllSamples()
{
    bool removedAny = false;

    // Going backwards keeps the positions still to be visited valid, since a removal shifts only
    // the children after it. Each removal runs its own callback.
    for (int i = layerTree.getNumChildren(); --i >= 0;)
    {
        if (layerTree.getChild (i).hasType (IDs::SAMPLE))
        {
            layerTree.removeChild (i, nullptr);
            removedAny = true;
        }
    }

    if (removedAny)
        forgetUndoHistory();
}

void LayerParameters::moveSampleDown (int sampleIndex)
{
    if (sampleIndex < 0 || sampleIndex >= numSamples.load() - 1)
        return;

    // Both positions are looked up before the move, as other children may lie between: moving the
    // first sample of SAMPLE, OSC, SAMPLE goes from position 0 to 2 and leaves the OSC node in
    // front.
    const auto from = findSampleChildIndex (layerTree, sampleIndex);
    const auto to = findSampleChildIndex (layerTree, sampleIndex + 1);

    if (from >= 0 && to >= 0)
    {
        layerTree.moveChild (from, to, nullptr);
        forgetUndoHistory();
    }
}

void LayerParameters::moveSampleUp (int sampleIndex)
{
    // No upper test is needed: findSampleChildIndex gives -1 for an index past the last sample,
    // and the move is skipped.
    if (sampleIndex <= 0)
        return;

    const auto from = findSampleChildIndex (layerTree, sampleIndex);
    const auto to = findSampleChildIndex (layerTree, sampleIndex - 1);

    if (from >= 0 && to >= 0)
    {
        layerTree.moveChild (from, to, nullptr);
        forgetUndoHistory();
    }
}

void LayerParameters::pasteSampleSettings (int sourceIndex, int targetIndex)
{
    // OwnedArray gives null for an index outside the list, so bad indices end at the check below.
    auto* source = samples[sourceIndex];
    auto* target = samples[targetIndex];

    if (source == nullptr || target == nullptr)
        return;

    auto& sourceTree = source->getState();
    auto& targetTree = target->getState();
    // At least 1, so scale never divides by zero.
    const auto sourceLength = juce::jmax (1, readInt (sourceTree, IDs::sampleLength));
    const auto targetLength = juce::jmax (1, readInt (targetTree, IDs::sampleLength));
    const auto ruleLength = getSampleLengthFromTree (targetTree);

    // Keeps the relative place: position 500 in a source length of 1000 becomes 1500 in a target
    // length of 3000.
    const auto scale = [&] (int position)
    { return truncateToInt ((double) ((float) position / (float) sourceLength * (float) targetLength)); };

    const auto pastePair = [&] (const char* stepName, const juce::Identifier& startProperty,
                                const juce::Identifier& endProperty, int start, int end)
    {
        beginUndoTransaction (stepName);
        target->writePositionPair (startProperty, endProperty,
                                   normaliseSamplePositions (start, end, ruleLength));
    };

    const auto playback = source->getPlaybackRange();
    // Each pair is written in two steps, one new edge beside the other edge as the target holds
    // it. The second step reads sampleStart afresh, so it works from what the tree holds after the
    // first and not from the raw scaled value.
    pastePair ("Set Playback Start", IDs::sampleStart, IDs::sampleEnd, scale (playback.getStart()),
               readInt (targetTree, IDs::sampleEnd));
    pastePair ("Set Playback End", IDs::sampleStart, IDs::sampleEnd, readInt (targetTree, IDs::sampleStart),
               scale (playback.getEnd()));

    target->setLoopMode (source->getLoopMode());

    const auto loop = source->getLoopRange();
    pastePair ("Set Loop Start", IDs::loopStart, IDs::loopEnd, scale (loop.getStart()),
               readInt (targetTree, IDs::loopEnd));
    pastePair ("Set Loop End", IDs::loopStart, IDs::loopEnd, readInt (targetTree, IDs::loopStart),
               scale (loop.getEnd()));

    target->setOneShot ((bool) sourceTree[IDs::oneShot]);
    target->setGain (source->getGain());
    target->setPan (source->getPan());
    target->setTune (source->getTune());
    target->setFadeIn (source->getFadeIn());
    target->setFadeOut (source->getFadeOut());
    target->setDecayPercentage (source->getDecayPercentage());
    target->setSustainPercentage (source->getSustainPercentage());

    const auto sourceReversed = (bool) sourceTree[IDs::sampleReversed];

    // Compared first so that an equal flag opens no undo transaction; a missing property counts as
    // false.
    if (sourceReversed != (bool) targetTree[IDs::sampleReversed])
    {
        beginUndoTransaction ("Set Sample reversed");
        targetTree.setProperty (IDs::sampleReversed, sourceReversed, KUndoManager::getInstance());
    }
}

juce::StringArray LayerParameters::getSampleNames() const
{
    juce::StringArray names;

    for (auto* sample : samples)
        names.add (sample->getSampleName());

    return names;
}

juce::String LayerParameters::getLayerName() const { return layerTree[IDs::layerName].toString(); }

juce::Range<int> LayerParameters::getKeyRange() const noexcept
{
    // setEnd pulls the start down, so the range is never reversed.
    juce::Range<int> range;
    // A start of 60 with an end of 48 first gives 60 to 60, then setEnd pulls both to 48: an empty
    // range, not a reversed one.
    range.setStart (truncateToInt ((double) keyStart.load()));
    range.setEnd (truncateToInt ((double) keyEnd.load()));
    return range;
}

//==============================================================================
void LayerParameters::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    // Samples' changes arrive here too; re-reading the layer's own values is harmless.
    if (property == IDs::keyStart || property == IDs::keyEnd)
    {
        cacheFloat (keyStart, IDs::keyStart);
        cacheFloat (keyEnd, IDs::keyEnd);
    }
    else if (property == IDs::layerGain)
        cacheFloat (layerGain, property);
    else if (property == IDs::layerPan)
        cacheFloat (layerPan, property);
    else if (property == IDs::attackPct || property == IDs::decayPct || property == IDs::sustainPct ||
             property == IDs::releasePct)
    {
        cacheFloat (attackPct, IDs::attackPct);
        cacheFloat (decayPct, IDs::decayPct);
        cacheFloat (sustainPct, IDs::sustainPct);
        cacheFloat (releasePct, IDs::releasePct);
    }
    else if (property == IDs::layerID)
        layerID.store (readInt (layerTree, IDs::layerID));
    else if (property == IDs::layerIndex)
        layerIndex = readInt (layerTree, IDs::layerIndex);
    else if (property == IDs::pitchShift)
    {
        cacheFloat (pitchShift, property);
        callListeners (listeners, [] (Listener& l) { l.pitchShiftChanged(); });
    }
}

void LayerParameters::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    // Callbacks for nodes deeper in the tree arrive here as well, so the parent has to be this
    // layer's own node.
    if (parent != layerTree || ! child.hasType (IDs::SAMPLE))
        return;

    // An appended sample (every import's) follows all the others: only it needs its number.
    const bool appended = layerTree.getChild (layerTree.getNumChildren() - 1) == child;
    // For an insertion further up, the walk below counts the samples in front: in SAMPLE, OSC, new
    // SAMPLE, SAMPLE the ordinal is 1, and renumberSamples then turns the last one's 1 into 2.
    int ordinal = appended ? samples.size() : -1;

    for (int i = 0, samplesSeen = 0; ! appended && i < layerTree.getNumChildren(); ++i)
    {
        const auto candidate = layerTree.getChild (i);

        if (candidate.hasType (IDs::SAMPLE))
        {
            if (candidate == child)
            {
                ordinal = samplesSeen;
                break;
            }

            ++samplesSeen;
        }
    }

    auto* added = new SampleParameters (child, ordinal >= 0 ? ordinal : numSamples.load(), layerIndex);
    samples.insert (ordinal, added); // appends when the ordinal is -1 or past the end

    if (appended)
        child.setProperty (IDs::sampleIndex, ordinal, nullptr);
    else
        renumberSamples();
    // Count, then flag, then listeners: a listener finds the sample listed and isAddingSample
    // already false.
    numSamples.store (samples.size());

    const auto position = samples.indexOf (added);
    addingSample.store (false);

    const std::pair<int, int> where{ layerIndex, position };
    const std::pair<int, int> ids{ layerID.load(), added->getSampleID() };
    callListeners (listeners, [&] (Listener& l) { l.sampleAdded (where, ids); });
}

void LayerParameters::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (parent != layerTree || ! child.hasType (IDs::SAMPLE))
        return;

    // The removed node still has its properties. Its sampleIndex is used only if the object at
    // that place views this very node; otherwise the list is rebuilt from the tree.
    const auto removedIndex = readInt (child, IDs::sampleIndex);
    const auto removedID = readInt (child, IDs::sampleID);

    if (juce::isPositiveAndBelow (removedIndex, samples.size()) && samples[removedIndex]->getState() == child)
        samples.remove (removedIndex);
    else
        rebuildSamples();

    // Samples behind the gap move up: after 1 is removed from 0 to 3, the old 2 and 3 become 1 and
    // 2. Listeners still get the index from before the removal.
    renumberSamples();
    numSamples.store (samples.size());

    const std::pair<int, int> where{ layerIndex, removedIndex };
    const std::pair<int, int> ids{ layerID.load(), removedID };
    callListeners (listeners, [&] (Listener& l) { l.sampleRemoved (where, ids); });
}

// The sample objects view children of the node held before, so the whole list is replaced.
void LayerParameters::valueTreeRedirected (juce::ValueTree&) { rebuildSamples(); }

//==============================================================================
void LayerParameters::renumberSamples()
{
    for (int i = 0; i < samples.size(); ++i)
    {
        auto sampleTree = samples.getUnchecked (i)->getState();
        setNumberUnlessHeld (sampleTree, IDs::sampleIndex, i);
    }
}

void LayerParameters::deleteAllSamples()
{
    while (! samples.isEmpty())
        samples.removeLast();
}

int LayerParameters::getNextSampleID() const
{
    // The sample objects follow the tree's SAMPLE children and cache their IDs: reading those
    // keeps a large import's additions from walking the tree once each.
    int nextID = 0;

    // One above the highest ID in the list, leaving gaps alone: 0, 4 and 2 give 5, and an empty
    // list gives 0. The jmin before the + 1 keeps the sum within int.
    for (const auto* sample : samples)
        nextID =
            juce::jmax (nextID, juce::jmin (sample->getSampleID(), std::numeric_limits<int>::max() - 1) + 1);

    return nextID;
}

void LayerParameters::cacheFloat (std::atomic<float>& cached, const juce::Identifier& property)
{
    cached.store ((float) (double) layerTree[property]);
}
