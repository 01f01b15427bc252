#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

//==============================================================================
/**
    Takes every SAMPLE child out of the given LAYER trees, first layer first, and on undo puts
    the very same children back at their old positions, so the sample list comes back whole and
    the steps recorded before it still find their nodes. The layers' own adds and removes clear
    the history instead; this one keeps it. Other children (OSC nodes) stay. Message thread only.
*/
class SampleRemovalAction : public juce::UndoableAction
{
public:
    explicit SampleRemovalAction (juce::Array<juce::ValueTree> layerTreesToUse);

    /** Removes the SAMPLE children the layers hold now; false when there were none. */
    bool perform() override;
    /** Puts back what the last perform() removed; false when it removed nothing. */
    bool undo() override;
    int getSizeInUnits() override;

    /** The number of SAMPLE children of the layers. */
    static int countSamples (const juce::Array<juce::ValueTree>& layerTrees);

private:
    struct Removed
    {
        juce::ValueTree layer;
        int position = 0;
        juce::ValueTree sample;
    };

    juce::Array<juce::ValueTree> layerTrees;
    std::vector<Removed> removed; // in removal order

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleRemovalAction)
};

/** Removes every sample of the layers as one undo step of that name on the shared undo
    manager; false (and no step) when they hold none. */
bool removeAllSamplesAsOneStep (const juce::Array<juce::ValueTree>& layerTrees, const juce::String& stepName);
