/*
 * Builds the rows for the settings toolbar node: position, tab and panel choices in General, three
 * colours in Style, and scales and visibility in Control. Each row is bound to a property of the
 * node, so the page keeps no state of its own.
 */
#include "PluginToolbarInspectorPage.h"

#include "Common/PropertyRows/ContainerTabChoiceProperty.h"
#include "Common/PropertyRows/InspectorBoundRows.h"
#include "Common/PropertyRows/PanelChoiceRows.h"

#include <Parameters/Identifiers.h>

InspectorSections createPluginToolbarSections (juce::ValueTree node, UIEditor& inspector)
{
    juce::ignoreUnused (inspector);
    InspectorSections sections;

    addBoundPositionRows (node, sections.general);
    // The helper's result owns the row until release() hands the bare pointer to the section's
    // list, which then deletes it unless UIEditor::addSection passes it on.
    sections.general.add (createContainerTabChoiceProperty (node).release());
    sections.general.add (createInsidePanelChoiceProperty (node).release());

    sections.style.add (
        new ColorSelectButton (bindInspectorPropertyValue (node, IDs::toolbarBgColor), "Background Color"));
    sections.style.add (
        new ColorSelectButton (bindInspectorPropertyValue (node, IDs::toolbarTextColor), "Text Color"));
    sections.style.add (
        new ColorSelectButton (bindInspectorPropertyValue (node, IDs::toolbarAccentColor), "Accent Color"));

    sections.control.add (
        createBoundTextRow (node, IDs::toolbarScales, "Resize Presets", 64, false).release());
    sections.control.add (createBoundBooleanRow (node, IDs::toolbarShowReset, "Show 100%", "On").release());
    sections.control.add (createBoundBooleanRow (node, IDs::visible, "Visible", "Visible").release());
    return sections;
}
