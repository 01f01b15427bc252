/*
 * Builds the inspector rows of a panel switcher. Position and placement go under general, the four
 * colours under style, and the texts for the list under control, each bound to a property of the
 * node.
 */
#include "PanelSwitcherInspectorPage.h"

#include "Common/PropertyRows/ContainerTabChoiceProperty.h"
#include "Common/PropertyRows/InspectorBoundRows.h"
#include "Common/PropertyRows/PanelChoiceRows.h"

#include <Parameters/Identifiers.h>

InspectorSections createPanelSwitcherSections (juce::ValueTree node)
{
    InspectorSections sections;

    addBoundPositionRows (node, sections.general);
    // The section takes raw pointers, so release() is needed here; without it the row would be
    // deleted at the end of the statement.
    sections.general.add (createContainerTabChoiceProperty (node).release());
    sections.general.add (createInsidePanelChoiceProperty (node).release());

    sections.style.add (
        new ColorSelectButton (bindInspectorPropertyValue (node, IDs::bgColor), "Background Color"));
    sections.style.add (
        new ColorSelectButton (bindInspectorPropertyValue (node, IDs::textColor), "Text Color"));
    sections.style.add (
        new ColorSelectButton (bindInspectorPropertyValue (node, IDs::outlineColor), "Outline Color"));
    sections.style.add (
        new ColorSelectButton (bindInspectorPropertyValue (node, IDs::arrowColor), "Arrow Color"));

    sections.control.add (
        createBoundTextRow (node, IDs::categoryTitle, "Category / Title  (label above dropdown)", 128, false)
            .release());
    sections.control.add (
        createBoundTextRow (node, IDs::panelNames, "Panel Names  (comma-sep titles)", 512, false).release());
    sections.control.add (
        createBoundTextRow (node, IDs::panelLabels, "Display Labels  (optional, comma-sep)", 512, false)
            .release());
    // All groups are held in one string, a category before the colon, its panels split by commas
    // and groups split by bars, as in "Synth:Osc,Filter|Mix:Levels". The row edits that text as it
    // is and does not parse it.
    sections.control.add (
        createBoundTextRow (node, IDs::panelGroups, "Panel Groups  (Category:Panel1,Panel2|...)", 512, false)
            .release());
    return sections;
}
