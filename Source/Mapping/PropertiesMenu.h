#pragma once

#include <Parameters/InstrumentParameters.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

/**
    The settings column of the mapping page. So far it holds what the page sets (the shown layer
    and sample, the rebuild request) and the reset callback; its rows come with the settings
    panel's own work. Message thread only, apart from the rebuild flag.
*/
class PropertiesMenu : public juce::Component
{
public:
    explicit PropertiesMenu (InstrumentParameters& instrument);
    ~PropertiesMenu() override;

    /** The layer and sample the rows show; the owner sets them, then needsRebuild. */
    int previousLayerIndex = 0;
    int layerIndex = 0;
    int selectedSampleIndex = -1;

    /** A rebuild of the rows is due. */
    std::atomic<bool> needsRebuild{ true };

    /** Replaces the built-in "Reset FX / Dry" when set. */
    std::function<void()> onResetFX;

    InstrumentParameters& getInstrument() const noexcept { return instrument; }

private:
    InstrumentParameters& instrument;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PropertiesMenu)
};
