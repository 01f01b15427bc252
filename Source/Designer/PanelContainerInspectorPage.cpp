/*
 * Builds the inspector rows of a panel container, with position, texts and flags under general,
 * the toggle group under control and the border under style.
 */
#include "PanelContainerInspectorPage.h"

#include "Common/PropertyRows/InspectorBoundRows.h"

#include <Parameters/Identifiers.h>

InspectorSections createPanelContainerSections (juce::ValueTree node, UIEditor& inspector)
{
    // The parameter is part of the signature but no row needs it; this line keeps the compiler
    // from warning.
    juce::ignoreUnused (inspector);
    InspectorSections sections;

    addBoundPositionRows (node, sections.general);
    // release() ends the smart pointer's ownership, so the raw pointer in the section stays valid
    // after this statement.
    sections.general.add (createBoundTextRow (node, IDs::title, "Title", 50, true).release());
    sections.general.add (createBoundTextRow (node, IDs::panelId, "Panel ID", 128, false).release());
    sections.general.add (createBoundBooleanRow (node, IDs::expanded, "Expanded / Open", "Open").release());
    sections.general.add (createBoundBooleanRow (node, IDs::visible, "Visible", "Visible").release());
    sections.general.add (
        createBoundBooleanRow (node, IDs::defaultVisible, "Default Visible", "Default").release());

    sections.control.add (
        createBoundTextRow (node, IDs::panelToggleGroup, "Toggle Group", 50, true).release());

    addBoundBorderRows (node, sections.style);
    return sections;
}
