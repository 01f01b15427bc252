/*
 * Builds the inspector rows for one MIDI meter node: shared placement rows, two image rows under
 * style and one switch under control.
 */
#include "Designer/MidiMeterInspectorPage.h"

#include "Common/PropertyRows/InspectorPageRows.h"

#include <Parameters/Identifiers.h>

InspectorSections createMidiMeterSections (juce::ValueTree midiMeter)
{
    InspectorSections sections;
    addInspectorPlacementRows (sections, midiMeter);

    // Each image row is given two properties of the node, one for the image's name and one for its
    // path.
    sections.style.add (createInspectorImageRow (midiMeter, IDs::onImageName, IDs::onImagePath,
                                                 "Load On Button",
                                                 "Select a button image for the ON position"));
    sections.style.add (createInspectorImageRow (midiMeter, IDs::offImageName, IDs::offImagePath,
                                                 "Load Off Button",
                                                 "Select a button image for the OFF position"));
    sections.control.add (createInspectorBooleanRow (midiMeter, IDs::toggleState, "ON/OFF View", "On"));
    return sections;
}
