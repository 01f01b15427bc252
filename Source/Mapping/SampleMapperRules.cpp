#include "Mapping/SampleMapperRules.h"

bool isDrumLikeName (const juce::String&)
{
    // The name rules are being built with the auto map.
    return false;
}

void resetSampleMapperFXTree (juce::ValueTree&, juce::UndoManager*)
{
    // The dry values are being built with the page.
}
