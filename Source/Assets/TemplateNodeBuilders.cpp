#include "Assets/TemplateNodeBuilders.h"

// Stub: to be built.
juce::ValueTree createDefaultLabelNode (int, int, int, int, int, int, const juce::String&,
                                        const juce::String&, double, const juce::String&)
{
    return {};
}

juce::ValueTree createLayerLinkIdsNode() { return {}; }
