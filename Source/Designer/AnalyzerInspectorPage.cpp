#include "Designer/AnalyzerInspectorPage.h"

#include "Designer/InspectorBoundRows.h"

#include <Parameters/Identifiers.h>

InspectorSections createAnalyzerSections (juce::ValueTree analyzer)
{
    InspectorSections sections;
    addBoundPlacementRows (analyzer, sections.general);

    sections.style.add (
        new ColorSelectButton (boundInspectorValue (analyzer, IDs::bgColor), "Background Color"));
    sections.style.add (
        new ColorSelectButton (boundInspectorValue (analyzer, IDs::freqColor), "Frequency Color"));
    return sections;
}
