/*
 * Makes JUCE property rows whose values live in properties of a ValueTree node, so that editing a
 * row writes to the node. Text and boolean rows get their value from bindInspectorRowValue, which
 * is also given the row's label, while boundInspectorValue hands out the plain bound value that
 * the border sliders use. The addBound functions append ready groups of rows to a caller's list,
 * and the placement group is the position group plus the container tab and panel choices.
 */
#include "InspectorBoundRows.h"

#include "Designer/ContainerTabChoiceProperty.h"
#include "Designer/InspectorPageRows.h"
#include "Designer/PanelChoiceRows.h"
#include "Designer/PropertyRowUndoStep.h"
#include "SynthEditor/ThumbSliderPropertyComponent.h"

#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

juce::Value boundInspectorValue (juce::ValueTree node, const juce::Identifier& property)
{
    return bindInspectorPropertyValue (node, property);
}

std::unique_ptr<juce::PropertyComponent> createBoundTextRow (juce::ValueTree node,
                                                             const juce::Identifier& property,
                                                             const juce::String& label, int maxChars,
                                                             bool multiLine)
{
    // The last argument makes the text editable; a row past maxChars takes no more typing.
    return std::make_unique<juce::TextPropertyComponent> (bindInspectorRowValue (node, property, label),
                                                          label, maxChars, multiLine, true);
}

std::unique_ptr<juce::PropertyComponent> createBoundBooleanRow (juce::ValueTree node,
                                                                const juce::Identifier& property,
                                                                const juce::String& label,
                                                                const juce::String& buttonText)
{
    return std::make_unique<juce::BooleanPropertyComponent> (bindInspectorRowValue (node, property, label),
                                                             label, buttonText);
}

void addBoundPositionRows (juce::ValueTree node, juce::OwnedArray<juce::PropertyComponent>& list)
{
    // The list is a juce::OwnedArray, which deletes its items itself, so each unique_ptr has to
    // let go of its row here. Four characters leave room for values up to 9999, or down to -999.
    list.add (createBoundTextRow (node, IDs::x, "X point", 4, false).release());
    list.add (createBoundTextRow (node, IDs::y, "Y point", 4, false).release());
    list.add (createBoundTextRow (node, IDs::w, "Width", 4, false).release());
    list.add (createBoundTextRow (node, IDs::h, "Height", 4, false).release());
}

void addBoundPlacementRows (juce::ValueTree node, juce::OwnedArray<juce::PropertyComponent>& list)
{
    addBoundPositionRows (node, list);
    list.add (createContainerTabChoiceProperty (node).release());
    list.add (createInsidePanelChoiceProperty (node).release());
}

void addBoundBorderRows (juce::ValueTree node, juce::OwnedArray<juce::PropertyComponent>& list)
{
    const juce::StringArray shapes{ "Rectangle", "Rounded", "Chamfered" };
    juce::Array<juce::var> shapeValues;

    // The shown text is also the stored value: picking "Chamfered" writes "Chamfered" to
    // borderShape. Rewording an entry therefore changes what is stored, and nodes that hold the
    // old word no longer match a choice.
    for (const auto& shape : shapes)
        shapeValues.add (shape);

    // Only this row is wrapped in a PropertyRowUndoStep; the two sliders below take the plain
    // bound value.
    list.add (new juce::ChoicePropertyComponent (
        PropertyRowUndoStep ("Border Shape").wrap (boundInspectorValue (node, IDs::borderShape)),
        "Border Shape", shapes, shapeValues));
    list.add (new ThumbSliderPropertyComponent (boundInspectorValue (node, IDs::borderCornerRadius),
                                                "Corner Radius", 0.0, 40.0, 1.0, 1.0, false, " px"));
    list.add (new ThumbSliderPropertyComponent (boundInspectorValue (node, IDs::borderChamfer),
                                                "Chamfer Size", 0.0, 48.0, 1.0, 1.0, false, " px"));
}
