#include "Designer/TabbedContainerInspectorPage.h"

#include "Designer/InspectorPageRows.h"

InspectorSections createTabbedContainerSections (juce::ValueTree tabbedContainer)
{
    // A container sits in no tab or panel itself, so it has neither of those rows.
    InspectorSections sections;
    addInspectorPlacementRows (sections, tabbedContainer);
    return sections;
}
