/*
 * Assembles the inspector sections of a fader node: placement, then the image row, then the rows
 * that link it to a parameter.
 */
#include "Designer/FaderInspectorPage.h"

#include "Common/PropertyRows/InspectorPageRows.h"

#include <Parameters/Identifiers.h>
#include <Parameters/ParameterTables.h>

InspectorSections createFaderSections (juce::ValueTree fader, const juce::ValueTree& preset,
                                       const juce::ValueTree& gui)
{
    InspectorSections sections;
    addInspectorPlacementRows (sections, fader);

    sections.style.add (createInspectorImageRow (fader, IDs::faderImageName, IDs::faderImagePath,
                                                 "Load fader image", "Select a fader image"));

    // Passes the float parameter kind, along with the preset and GUI trees the link rows work
    // from.
    addInspectorLinkRows (sections, fader, preset, gui, kParameterKindFloat, {});
    return sections;
}
