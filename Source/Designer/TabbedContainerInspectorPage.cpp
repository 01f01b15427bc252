#include "Designer/TabbedContainerInspectorPage.h"

#include "Common/PropertyRows/InspectorBoundRows.h"
#include "Common/PropertyRows/InspectorPageRows.h"

InspectorSections createTabbedContainerSections (juce::ValueTree tabbedContainer)
{
    // A container sits in no tab or panel itself, so it has neither of those rows.
    InspectorSections sections;
    addBoundPositionRows (tabbedContainer, sections.general);
    sections.style.add (createInspectorOpacityRow (tabbedContainer));
    return sections;
}
