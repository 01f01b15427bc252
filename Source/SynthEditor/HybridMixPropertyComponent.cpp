/*
 * Shows a slider in a property row and passes each value change on to the callback as a float.
 */
#include "HybridMixPropertyComponent.h"

HybridMixPropertyComponent::HybridMixPropertyComponent (AudioModuleManager& engineToShow,
                                                        std::function<void (float)> changeCallback)
    : juce::PropertyComponent ("Hybrid Mix (Synth)", 34)
    , engine (engineToShow)
    , onChange (std::move (changeCallback))
{
    juce::ignoreUnused (engine);
    addAndMakeVisible (slider);
    slider.setRange (0.0, 1.0, 0.001);
    // Set silently and before the handler exists, so building the row reports no change.
    slider.setValue (0.5, juce::dontSendNotification);
    slider.onValueChange = [this]
    {
        if (onChange != nullptr)
            onChange ((float) slider.getValue());
    };
}

void HybridMixPropertyComponent::resized()
{
    const auto area = getLookAndFeel().getPropertyComponentContentPosition (*this);
    // A margin of 6 on each side; a content area narrower than 12 gives width 0, not a negative
    // one.
    slider.setBounds (area.getX() + 6, area.getY() + 6, juce::jmax (area.getWidth() - 12, 0),
                      juce::jmax (area.getHeight() - 12, 0));
}
