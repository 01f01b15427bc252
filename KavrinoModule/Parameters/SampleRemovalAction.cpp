/*
 * Takes the samples out of a set of layers and can put them back, working from a record of layer,
 * position and node for each one. perform() fills that record, undo() replays it backwards and
 * empties it, and a redo scans the layers afresh. A helper runs this as one named undo step.
 */
#include "SampleRemovalAction.h"

#include "Identifiers.h"
#include "KUndoManager.h"

#include <utility>

SampleRemovalAction::SampleRemovalAction (juce::Array<juce::ValueTree> layerTreesToUse)
    : layerTrees (std::move (layerTreesToUse))
{
}

bool SampleRemovalAction::perform()
{
    removed.clear();

    for (auto layer : layerTrees)
    {
        // Last to first, so the positions recorded stay those of the whole list.
        for (int i = layer.getNumChildren(); --i >= 0;)
        {
            auto child = layer.getChild (i);

            if (! child.hasType (IDs::SAMPLE))
                continue;

            removed.push_back ({ layer, i, child });
            // No undo manager here: this action is the undo record itself.
            layer.removeChild (i, nullptr);
        }
    }

    return ! removed.empty();
}

bool SampleRemovalAction::undo()
{
    // Children OSC, A, B are recorded as B at 2, A at 1, and go back as A, then B.
    if (removed.empty())
        return false;

    // Reversed, each layer fills up from its first position again.
    for (auto it = removed.rbegin(); it != removed.rend(); ++it)
        it->layer.addChild (it->sample, it->position, nullptr);

    removed.clear();
    return true;
}

// Never 0, even before perform() or after undo().
int SampleRemovalAction::getSizeInUnits() { return juce::jmax (1, (int) removed.size()); }

int SampleRemovalAction::countSamples (const juce::Array<juce::ValueTree>& layerTrees)
{
    int count = 0;

    for (const auto& layer : layerTrees)
        for (const auto& child : layer)
            if (child.hasType (IDs::SAMPLE))
                ++count;

    return count;
}

bool removeAllSamplesAsOneStep (const juce::Array<juce::ValueTree>& layerTrees, const juce::String& stepName)
{
    auto* undoManager = KUndoManager::getInstance();

    if (undoManager == nullptr || SampleRemovalAction::countSamples (layerTrees) == 0)
        return false;

    beginUndoTransaction (stepName);
    return undoManager->perform (new SampleRemovalAction (layerTrees));
}
