/*
 * Both factories ignore their arguments and return a default-constructed ValueTree, for which
 * isValid() is false.
 */
#include "FXEditor/DefaultGuiNodeFactories.h"

// Stub: to be built.
juce::ValueTree createDefaultDropDownNode (int, int, int, int, int, int, const juce::String&,
                                           const juce::String&, const juce::String&, const juce::String&,
                                           const juce::String&, const juce::String&, bool)
{
    return {};
}

juce::ValueTree createDefaultTabbedContainerNode (int, int, int, int, int, int) { return {}; }
