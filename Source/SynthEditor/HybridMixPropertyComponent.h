#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class AudioModuleManager;

/** The synth panel's "Hybrid Mix (Synth)" row: a 0..1 slider that starts at 0.5 and hands each
    move to its owner. It does not read the engine's levels back. Message thread only. */
class HybridMixPropertyComponent : public juce::PropertyComponent
{
public:
    HybridMixPropertyComponent (AudioModuleManager& engine, std::function<void (float)> onChange);

    void refresh() override {}
    void resized() override;

    juce::Slider& getSlider() noexcept { return slider; }

private:
    AudioModuleManager& engine;
    juce::Slider slider;
    std::function<void (float)> onChange;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HybridMixPropertyComponent)
};
