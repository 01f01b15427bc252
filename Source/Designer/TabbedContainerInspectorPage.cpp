#include "Designer/TabbedContainerInspectorPage.h"

#include "Designer/InspectorBoundRows.h"
#include "Designer/InspectorPageRows.h"

InspectorSections createTabbedContainerSections (juce::ValueTree tabbedContainer)
{
    // A container sits in no tab or panel itself, so it has neither of those rows.
    InspectorSections sections;
    addBoundPositionRows (tabbedContainer, sections.general);
    sections.style.add (createInspectorOpacityRow (tabbedContainer));
    return sections;
}
