#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class AudioModuleManager;

/** The synth panel's "Hybrid Mode" row: a toggle that shows whether the engine runs in hybrid
    mode (2) and asks its owner to switch on a click. Message thread only. */
class HybridModePropertyComponent : public juce::PropertyComponent
{
public:
    HybridModePropertyComponent (AudioModuleManager& engine, std::function<void()> onToggle);

    /** Shows the engine's current mode. */
    void refresh() override;
    void resized() override;

    juce::ToggleButton& getToggle() noexcept { return toggle; }

private:
    AudioModuleManager& engine;
    juce::ToggleButton toggle;
    std::function<void()> onToggle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HybridModePropertyComponent)
};
