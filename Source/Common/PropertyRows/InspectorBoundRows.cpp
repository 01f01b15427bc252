/*
 * Builds inspector rows by tying one ValueTree property to one JUCE property component. The text,
 * toggle and border shape rows write through a wrapper that carries the row's name as the undo
 * step, while the border sliders take the plain binding. The add functions append to the caller's
 * list, so the order of their calls is the order of the rows. The placement rows begin with the
 * position rows, so a change to those four reaches both lists.
 */
#include "InspectorBoundRows.h"

#include "Common/PropertyRows/ContainerTabChoiceProperty.h"
#include "Common/PropertyRows/InspectorPageRows.h"
#include "Common/PropertyRows/PanelChoiceRows.h"
#include "Common/PropertyRows/PropertyRowUndoStep.h"
#include "Common/PropertyRows/ThumbSliderPropertyComponent.h"

#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

juce::Value bindInspectorPropertyValue (juce::ValueTree node, const juce::Identifier& property)
{
    // With false as the last argument, listeners of the Value hear of a change later, from the
    // message loop, and not inside the write.
    return node.getPropertyAsValue (property, KUndoManager::getInstance(), false);
}

std::unique_ptr<juce::PropertyComponent> createBoundTextRow (juce::ValueTree node,
                                                             const juce::Identifier& property,
                                                             const juce::String& label, int maxChars,
                                                             bool multiLine)
{
    // The final true makes the field editable.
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
    // release() hands each row over to the OwnedArray, which then deletes it. Four characters
    // leave room for 9999 or -999.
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

    // The visible texts double as the stored values, which keeps both arrays equal in length and
    // order; rewording a shape would also change what is saved.
    for (const auto& shape : shapes)
        shapeValues.add (shape);

    list.add (new juce::ChoicePropertyComponent (
        PropertyRowUndoStep ("Border Shape").wrap (bindInspectorPropertyValue (node, IDs::borderShape)),
        "Border Shape", shapes, shapeValues));
    // The sliders get the unwrapped binding, unlike the shape row above.
    list.add (new ThumbSliderPropertyComponent (bindInspectorPropertyValue (node, IDs::borderCornerRadius),
                                                "Corner Radius", 0.0, 40.0, 1.0, 1.0, false, " px"));
    list.add (new ThumbSliderPropertyComponent (bindInspectorPropertyValue (node, IDs::borderChamfer),
                                                "Chamfer Size", 0.0, 48.0, 1.0, 1.0, false, " px"));
}
