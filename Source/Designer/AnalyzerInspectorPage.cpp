#include "Designer/AnalyzerInspectorPage.h"

#include "Designer/ContainerTabChoiceProperty.h"
#include "Designer/InspectorBoundRows.h"
#include "Designer/PanelChoiceRows.h"

#include <Parameters/Identifiers.h>

InspectorSections createAnalyzerSections (juce::ValueTree analyzer)
{
    InspectorSections sections;
    addBoundPositionRows (analyzer, sections.general);
    sections.general.add (createContainerTabChoiceProperty (analyzer).release());
    sections.general.add (createInsidePanelChoiceProperty (analyzer).release());

    sections.style.add (
        new ColorSelectButton (boundInspectorValue (analyzer, IDs::bgColor), "Background Color"));
    sections.style.add (
        new ColorSelectButton (boundInspectorValue (analyzer, IDs::freqColor), "Frequency Color"));
    return sections;
}
