/*
 * Fills an analyzer node's inspector page: the shared placement rows go to General, then two
 * colour buttons, each bound straight to a property of the node, go to Style.
 */
#include "Designer/AnalyzerInspectorPage.h"

#include "Common/PropertyRows/InspectorBoundRows.h"

#include <Parameters/Identifiers.h>

InspectorSections createAnalyzerSections (juce::ValueTree analyzer)
{
    InspectorSections sections;
    addBoundPlacementRows (analyzer, sections.general);

    sections.style.add (
        new ColorSelectButton (bindInspectorPropertyValue (analyzer, IDs::bgColor), "Background Color"));
    sections.style.add (
        new ColorSelectButton (bindInspectorPropertyValue (analyzer, IDs::freqColor), "Frequency Color"));
    return sections;
}
