/*
 * Lists the preset names as toggles and passes the chosen positions to onAdd, together with the
 * skin choice. The dialog changes no preset or expansion itself; the owner does the work in its
 * callbacks.
 */
#include "Expansions/AddPresetsDialog.h"

#include <Parameters/Expansion.h>
#include <Parameters/InstrumentParameters.h>

AddPresetsDialog::AddPresetsDialog (const Expansion& expansion, InstrumentParameters& parameters)
{
    title.setText ("Add presets to: " + expansion.name, juce::dontSendNotification);
    title.setFont (16.0f);
    addAndMakeVisible (title);

    // Toggles are made in the order of the names, so a toggle's position is the preset index that
    // add() reports.
    for (const auto& presetName : parameters.getPresetNames())
        list.addAndMakeVisible (presetToggles.add (new juce::ToggleButton (presetName)));

    // False keeps the viewport from deleting the list, which is a member.
    viewport.setViewedComponent (&list, false);
    addAndMakeVisible (viewport);

    skinToggle.setToggleState (true, juce::dontSendNotification);
    addAndMakeVisible (skinToggle);
    addAndMakeVisible (addSelectedButton);
    addAndMakeVisible (addAllButton);
    addAndMakeVisible (closeButton);

    addSelectedButton.onClick = [this] { add (true); };
    addAllButton.onClick = [this] { add (false); };
    closeButton.onClick = [this]
    {
        if (onClose != nullptr)
            onClose();
    };

    // Comes last, because it triggers resized(), which lays out the toggles made above.
    setSize (400, 400);
}

void AddPresetsDialog::add (bool onlySelected)
{
    if (onAdd == nullptr)
        return;

    juce::Array<int> indices;

    // With three presets and the first and third ticked, "Add Selected" gives 0 and 2, "Add All"
    // gives 0, 1 and 2. With nothing ticked, onAdd still runs, with an empty list.
    for (int i = 0; i < presetToggles.size(); ++i)
        if (! onlySelected || presetToggles[i]->getToggleState())
            indices.add (i);

    onAdd (indices, skinToggle.getToggleState());
}

void AddPresetsDialog::closeDialog()
{
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (0);
}

void AddPresetsDialog::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff2a2a2a)); }

void AddPresetsDialog::resized()
{
    auto area = getLocalBounds().reduced (16);
    title.setBounds (area.removeFromTop (30));

    auto bottom = area.removeFromBottom (40);
    closeButton.setBounds (bottom.removeFromRight (80));
    bottom.removeFromRight (8);
    addAllButton.setBounds (bottom.removeFromRight (120));
    bottom.removeFromRight (8);
    addSelectedButton.setBounds (bottom.removeFromRight (120));

    skinToggle.setBounds (area.removeFromBottom (28));
    area.removeFromBottom (8);
    viewport.setBounds (area);

    const int width = juce::jmax (0, viewport.getWidth() - 10);

    for (int i = 0; i < presetToggles.size(); ++i)
        presetToggles[i]->setBounds (0, i * 26, width, 24);

    list.setSize (width, presetToggles.size() * 26);
}
