/*
 * Turns the user's choices into calls on the instrument and the instrument's notifications back
 * into box entries, so the list and the selection are decided there and not here. Entry ids are
 * the preset index + 1, and the code changes the box silently, so only the user's own choice flows
 * back to the instrument. watchedPreset remembers which preset object this bar listens to for name
 * changes; it is compared but never dereferenced, because the instrument may have replaced that
 * object.
 */
#include "PresetManager.h"

#include "Common/Services/AppDialogs.h"

PresetManager::PresetManager (InstrumentParameters& instrumentToUse)
    : instrument (instrumentToUse)
{
    title.setText ("Preset Manager", juce::dontSendNotification);
    title.setFont (title.getFont().boldened());

    for (auto* child : std::initializer_list<juce::Component*>{ &title, &presetBox, &addButton, &removeButton,
                                                                &moveUpButton, &moveDownButton })
        addAndMakeVisible (child);

    refillList();

    presetBox.addListener (this);

    for (auto* button : { &addButton, &removeButton, &moveDownButton, &moveUpButton })
        button->addListener (this);

    instrument.addListener (this);
    listenToSelectedPreset();
}

PresetManager::~PresetManager()
{
    // The bar holds a plain reference, so the instrument has to outlive it for this call to be
    // valid.
    instrument.removeListener (this);

    // A remembered pointer that is no longer the selected preset may belong to a deleted object,
    // so the call goes through the pointer just fetched, and only when both match.
    if (auto* preset = instrument.getSelectedPreset(); preset != nullptr && preset == watchedPreset)
        preset->removeListener (this);
}

//==============================================================================
void PresetManager::confirmAddPreset()
{
    if (dialogs == nullptr)
        return;

    AppDialogs::TextRequest request;
    request.title = "Add new preset?";
    request.message = "Enter preset name below";
    request.text = "New Preset";
    request.editorName = "Preset name";
    request.okButtonText = "Add Preset";
    request.icon = juce::MessageBoxIconType::WarningIcon;

    // The answer may arrive after the bar is gone, hence the weak reference. The box is not
    // touched here; it is refilled when the instrument reports presetAdded.
    dialogs->askForText (
        request,
        [safeThis = juce::WeakReference<PresetManager> (this)] (bool ok, const juce::String& name)
        {
            if (ok && safeThis != nullptr)
                safeThis->instrument.addPreset (name); // an empty name is kept as typed
        });
}

void PresetManager::confirmRemovePreset()
{
    if (dialogs == nullptr || instrument.getNumPresets() < 2)
        return;

    auto* preset = instrument.getSelectedPreset();

    if (preset == nullptr)
        return;

    AppDialogs::AlertRequest alert;
    alert.icon = juce::MessageBoxIconType::WarningIcon;
    alert.title = "Remove \"" + preset->getPresetName() + "\" preset?";
    alert.message = "Warning: this step cannot be undone";
    alert.buttons = { { "Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey) },
                      { "Remove Preset", 1, {} } };
    alert.associatedComponent = getParentComponent();

    // Only result 1 removes; Cancel and the Escape key give 0.
    dialogs->showAlert (alert,
                        [safeThis = juce::WeakReference<PresetManager> (this)] (int result)
                        {
                            if (result == 1 && safeThis != nullptr)
                                safeThis->instrument.removeSelectedPreset();
                        });
}

//==============================================================================
void PresetManager::resized()
{
    auto area = getLocalBounds();
    // Whole-number division leaves the remainder to the buttons: at height 91 the title and the
    // box take 30 each and the buttons 31.
    const auto third = getHeight() / 3;

    title.setBounds (area.removeFromTop (third));
    presetBox.setBounds (area.removeFromTop (third));

    // At width 402 each button gets 100, shrunk to 96 by the inset, and 2 pixels stay free at the
    // right.
    const auto buttonWidth = getWidth() / 4;

    for (auto* button : { &addButton, &removeButton, &moveDownButton, &moveUpButton })
        button->setBounds (area.removeFromLeft (buttonWidth).reduced (2));
}

//==============================================================================
void PresetManager::presetNameChanged() { refillList(); }

void PresetManager::selectedPresetChanged (int newSelectedPresetIndex)
{
    // The instrument has just dropped every preset's listeners.
    watchedPreset = nullptr;
    listenToSelectedPreset();

    // An index of -1 becomes id 0, which a ComboBox treats as nothing selected.
    if (presetBox.getSelectedId() != newSelectedPresetIndex + 1)
        presetBox.setSelectedId (newSelectedPresetIndex + 1, juce::dontSendNotification);
}

void PresetManager::presetAdded (int childIndex)
{
    // Selecting comes before the refill because refillList reads the selected index back from the
    // instrument.
    instrument.setSelectedPresetIndex (childIndex);
    refillList();
}

void PresetManager::presetRemoved (int) { refillList(); }

void PresetManager::presetOrderChanged()
{
    // The rebuild replaced the preset objects.
    watchedPreset = nullptr;
    refillList();
}

void PresetManager::comboBoxChanged (juce::ComboBox* box)
{
    // The third entry has id 3 and selects preset 2.
    if (box == &presetBox)
        instrument.setSelectedPresetIndex (presetBox.getSelectedId() - 1); // ids hold the preset index
}

void PresetManager::buttonClicked (juce::Button* button)
{
    if (button == &addButton)
    {
        confirmAddPreset();
    }
    else if (button == &removeButton)
    {
        confirmRemovePreset();
    }
    else if (auto* preset = instrument.getSelectedPreset())
    {
        // Moving needs a selected preset, whose state tree tells the instrument what to move;
        // without one the click does nothing.
        if (button == &moveDownButton)
            instrument.movePresetDown (preset->getState());
        else if (button == &moveUpButton)
            instrument.movePresetUp (preset->getState());
    }
}

//==============================================================================
void PresetManager::refillList()
{
    // A notifying clear would reach comboBoxChanged with id 0 and ask the instrument to select
    // index -1.
    presetBox.clear (juce::dontSendNotification);

    const auto names = instrument.getPresetNames();

    // Selection goes by id and not by text, so presets with equal names stay distinct.
    for (int i = 0; i < names.size(); ++i)
        presetBox.addItem (names[i], i + 1);

    presetBox.setSelectedId (instrument.getSelectedPresetIndex() + 1, juce::dontSendNotification);
    resized();
}

void PresetManager::listenToSelectedPreset()
{
    // With nothing selected watchedPreset keeps its value, so callers that know the old object is
    // gone set it to null first.
    if (auto* preset = instrument.getSelectedPreset())
    {
        preset->addListener (this);
        watchedPreset = preset;
    }
}
