#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    The settings strip of the plug-in window: one drop-down offering zoom levels of the window
    and a "Plugin Info" entry. Choosing a level reports its factor and returns the box to
    "Settings".

    Message thread only; the node is read in the constructor and not kept.
*/
class ExportPluginToolbar : public juce::Component
{
public:
    static constexpr int pluginInfoItemId = 1000;

    explicit ExportPluginToolbar (const juce::ValueTree& node);
    ~ExportPluginToolbar() override;

    /** Called with the chosen zoom factor (1.0 is 100 %). */
    std::function<void (float)> onScaleSelected;

    /** The zoom levels in percent that a scales text offers, in text order: pieces between
        ",", ";" and spaces, each reduced to its digits and "."; 25 to 300, none within 0.01 of
        one already taken; 100 appended when a reset is wanted and none lies near it. */
    static juce::Array<float> parseScales (const juce::String& text, bool showReset);

    /** The item text of a level: one decimal when it has a fractional part, then "%". */
    static juce::String scaleItemText (float level);

    /** The item id of a level: the nearest integer, halves away from zero. */
    static int scaleItemId (float level);

    const juce::Array<float>& getScales() const noexcept { return scales; }
    juce::ComboBox& getSettingsBox() noexcept { return settingsBox; }
    juce::Colour getBackgroundColour() const noexcept { return backgroundColour; }
    juce::Colour getAccentColour() const noexcept { return accentColour; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void itemChosen();

    juce::ComboBox settingsBox;
    juce::Array<float> scales;
    juce::Colour backgroundColour, textColour, accentColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportPluginToolbar)
};
