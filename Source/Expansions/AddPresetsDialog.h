#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Expansion;
class InstrumentParameters;

/** Picks which of the project's presets go into an expansion, and whether its skin does. */
class AddPresetsDialog : public juce::Component
{
public:
    AddPresetsDialog (const Expansion& expansion, InstrumentParameters& parameters);

    /** The chosen preset indices, in list order, and the skin toggle's state. */
    std::function<void (const juce::Array<int>& presetIndices, bool includeSkin)> onAdd;
    std::function<void()> onClose;

    int getNumPresetToggles() const noexcept { return presetToggles.size(); }
    juce::ToggleButton& getPresetToggle (int index) { return *presetToggles[index]; }
    juce::ToggleButton& getSkinToggle() noexcept { return skinToggle; }
    juce::TextButton& getAddSelectedButton() noexcept { return addSelectedButton; }
    juce::TextButton& getAddAllButton() noexcept { return addAllButton; }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }
    const juce::Label& getTitleLabel() const noexcept { return title; }

    /** Leaves the modal state of the window around the dialog. */
    void closeDialog();

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void add (bool onlySelected);

    juce::Label title;
    juce::Viewport viewport;
    juce::Component list;
    juce::OwnedArray<juce::ToggleButton> presetToggles;
    juce::ToggleButton skinToggle{ "Include current GUI skin" };
    juce::TextButton addSelectedButton{ "Add Selected" };
    juce::TextButton addAllButton{ "Add All Presets" };
    juce::TextButton closeButton{ "Close" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AddPresetsDialog)
};
