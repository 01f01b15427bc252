/*
 * Shows the engine's mode as a toggle. A click calls the owner's callback and then reads the mode
 * back, so the engine decides what is displayed.
 */
#include "HybridModePropertyComponent.h"

#include <Engine/AudioModuleManager.h>

HybridModePropertyComponent::HybridModePropertyComponent (AudioModuleManager& engineToShow,
                                                          std::function<void()> toggleCallback)
    : juce::PropertyComponent ("Hybrid Mode", 34)
    , engine (engineToShow)
    , onToggle (std::move (toggleCallback))
{
    addAndMakeVisible (toggle);
    toggle.setButtonText ({});
    toggle.setClickingTogglesState (true);
    toggle.setToggleState (engine.getEngineMode() == EngineMode::hybrid, juce::dontSendNotification);
    // The click has already flipped the button when this runs. If the owner did not switch the
    // engine, refresh flips it back, silently, so that no further notification follows.
    toggle.onClick = [this]
    {
        if (onToggle != nullptr)
            onToggle();

        refresh();
    };
}

void HybridModePropertyComponent::refresh()
{
    toggle.setToggleState (engine.getEngineMode() == EngineMode::hybrid, juce::dontSendNotification);
}

void HybridModePropertyComponent::resized()
{
    const auto area = getLookAndFeel().getPropertyComponentContentPosition (*this);
    toggle.setBounds (area.getX() + 6, area.getY() + 6, juce::jmax (area.getWidth() - 12, 0),
                      juce::jmax (area.getHeight() - 12, 0));
}
