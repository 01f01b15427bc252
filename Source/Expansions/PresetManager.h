#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <Parameters/InstrumentParameters.h>
#include <Parameters/PresetParameters.h>

class AppDialogs;

/**
    The bar that edits the open instrument's preset list: a box that selects the current preset
    and buttons that add, remove and move presets. It shows only what the instrument holds and
    follows its notifications, so several bars over one instrument stay in step.
*/
class PresetManager : public juce::Component,
                      private InstrumentParameters::Listener,
                      private PresetParameters::Listener,
                      private juce::ComboBox::Listener,
                      private juce::Button::Listener
{
public:
    explicit PresetManager (InstrumentParameters& instrumentToUse);
    ~PresetManager() override;

    /** The add and remove confirmations go through these; without them those buttons do nothing. */
    void setDialogs (AppDialogs* dialogsToUse) noexcept { dialogs = dialogsToUse; }

    InstrumentParameters& getInstrument() const noexcept { return instrument; }

    /** Asks for the new preset's name and adds it. */
    void confirmAddPreset();
    /** Asks before the selected preset goes; nothing with fewer than two presets. */
    void confirmRemovePreset();

    void resized() override;

    juce::Label& getTitle() noexcept { return title; }
    juce::ComboBox& getPresetBox() noexcept { return presetBox; }
    juce::TextButton& getAddButton() noexcept { return addButton; }
    juce::TextButton& getRemoveButton() noexcept { return removeButton; }
    juce::TextButton& getMoveDownButton() noexcept { return moveDownButton; }
    juce::TextButton& getMoveUpButton() noexcept { return moveUpButton; }

private:
    void presetNameChanged() override;
    void selectedPresetChanged (int newSelectedPresetIndex) override;
    void presetAdded (int childIndex) override;
    void presetRemoved (int formerChildIndex) override;
    void presetOrderChanged() override;

    void comboBoxChanged (juce::ComboBox* box) override;
    void buttonClicked (juce::Button* button) override;

    void refillList();
    void listenToSelectedPreset();

    InstrumentParameters& instrument;
    AppDialogs* dialogs = nullptr;
    PresetParameters* watchedPreset = nullptr;

    juce::Label title;
    juce::ComboBox presetBox;
    juce::TextButton addButton{ "Add Preset" }, removeButton{ "Remove Preset" },
        moveDownButton{ "Move Down" }, moveUpButton{ "Move Up" };

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
