/*
 * Builds the inspector rows for one drum pad node and the note names its MIDI choice list shows.
 * Placement rows go in first, then image and colours into the style section, note and toggle state
 * into the control section. The rows are tied to the node's properties.
 */
#include "Designer/DrumPadInspectorPage.h"

#include "Common/PropertyRows/InspectorPageRows.h"

#include <Parameters/Identifiers.h>

juce::String drumPadMidiNoteText (int noteNumber)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // Clamped before the remainder is taken, since a negative number would index before the table.
    // Note 42 gives 42 % 12 = 6 and 42 / 12 - 2 = 1, so "F#1 (42)"; 130 becomes 127.
    const int n = juce::jlimit (0, 127, noteNumber);
    return juce::String (names[n % 12]) + juce::String (n / 12 - 2) + " (" + juce::String (n) + ")";
}

InspectorSections createDrumPadSections (juce::ValueTree drumPad)
{
    InspectorSections sections;
    addInspectorPlacementRows (sections, drumPad);

    sections.style.add (createInspectorImageRow (drumPad, IDs::drumImageName, IDs::drumImagePath,
                                                 "Load Drum Pad", "Select a drum pad image"));
    sections.style.add (createInspectorBooleanRow (drumPad, IDs::colorizeDrumPad, "Colorize", {}));
    // The colour rows name their own undo steps.
    sections.style.add (
        new ColorSelectButton (bindInspectorPropertyValue (drumPad, IDs::drumPadOffColor), "Pad Color"));
    sections.style.add (
        new ColorSelectButton (bindInspectorPropertyValue (drumPad, IDs::drumPadOnColor), "Light Color"));

    // Parallel lists: entry n holds the text and the number of note n.
    juce::StringArray texts;
    juce::Array<juce::var> values;

    for (int n = 0; n < 128; ++n)
    {
        texts.add (drumPadMidiNoteText (n));
        values.add (n);
    }

    sections.control.add (createInspectorChoiceRow (drumPad, IDs::midiNote, "Midi Note", texts, values));
    sections.control.add (createInspectorBooleanRow (drumPad, IDs::toggleState, "ON/OFF View", {}));
    return sections;
}
