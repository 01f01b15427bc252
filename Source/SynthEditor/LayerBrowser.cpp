#include "SynthEditor/LayerBrowser.h"

void LayerBrowser::setOnParameterSelected (
    std::function<void (const juce::String&, const juce::String&, const juce::String&)> callback)
{
    onParameterSelected = std::move (callback);
}

// The module rows, which would show the value, come with a later issue.
void LayerBrowser::updateModuleParameter (const juce::String&, float, const juce::String&) {}
