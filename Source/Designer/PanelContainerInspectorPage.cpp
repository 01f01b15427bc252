#include "PanelContainerInspectorPage.h"

#include "Designer/InspectorBoundRows.h"
#include "Designer/PropertyRowUndoStep.h"
#include "SynthEditor/ThumbSliderPropertyComponent.h"

#include <Parameters/Identifiers.h>

InspectorSections createPanelContainerSections (juce::ValueTree node, UIEditor& inspector)
{
    juce::ignoreUnused (inspector);
    InspectorSections sections;

    addBoundPositionRows (node, sections.general);
    sections.general.add (createBoundTextRow (node, IDs::title, "Title", 50, true).release());
    sections.general.add (createBoundTextRow (node, IDs::panelId, "Panel ID", 128, false).release());
    sections.general.add (createBoundBooleanRow (node, IDs::expanded, "Expanded / Open", "Open").release());
    sections.general.add (createBoundBooleanRow (node, IDs::visible, "Visible", "Visible").release());
    sections.general.add (
        createBoundBooleanRow (node, IDs::defaultVisible, "Default Visible", "Default").release());

    sections.control.add (
        createBoundTextRow (node, IDs::panelToggleGroup, "Toggle Group", 50, true).release());

    const juce::StringArray shapes{ "Rectangle", "Rounded", "Chamfered" };
    juce::Array<juce::var> shapeValues;

    for (const auto& shape : shapes)
        shapeValues.add (shape);

    sections.style.add (new juce::ChoicePropertyComponent (
        PropertyRowUndoStep ("Border Shape").wrap (boundInspectorValue (node, IDs::borderShape)),
        "Border Shape", shapes, shapeValues));
    sections.style.add (new ThumbSliderPropertyComponent (boundInspectorValue (node, IDs::borderCornerRadius),
                                                          "Corner Radius", 0.0, 40.0, 1.0, 1.0, false,
                                                          " px"));
    sections.style.add (new ThumbSliderPropertyComponent (boundInspectorValue (node, IDs::borderChamfer),
                                                          "Chamfer Size", 0.0, 48.0, 1.0, 1.0, false, " px"));
    return sections;
}
