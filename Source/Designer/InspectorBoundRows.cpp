#include "InspectorBoundRows.h"

#include "Designer/PropertyRowUndoStep.h"

#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

juce::Value boundInspectorValue (juce::ValueTree node, const juce::Identifier& property)
{
    return node.getPropertyAsValue (property, KUndoManager::getInstance());
}

std::unique_ptr<juce::PropertyComponent> createBoundTextRow (juce::ValueTree node,
                                                             const juce::Identifier& property,
                                                             const juce::String& label, int maxChars,
                                                             bool multiLine)
{
    return std::make_unique<juce::TextPropertyComponent> (
        PropertyRowUndoStep (label).wrap (boundInspectorValue (node, property)), label, maxChars, multiLine,
        true);
}

std::unique_ptr<juce::PropertyComponent> createBoundBooleanRow (juce::ValueTree node,
                                                                const juce::Identifier& property,
                                                                const juce::String& label,
                                                                const juce::String& buttonText)
{
    return std::make_unique<juce::BooleanPropertyComponent> (
        PropertyRowUndoStep (label).wrap (boundInspectorValue (node, property)), label, buttonText);
}

void addBoundPositionRows (juce::ValueTree node, juce::OwnedArray<juce::PropertyComponent>& list)
{
    list.add (createBoundTextRow (node, IDs::x, "X point", 4, false).release());
    list.add (createBoundTextRow (node, IDs::y, "Y point", 4, false).release());
    list.add (createBoundTextRow (node, IDs::w, "Width", 4, false).release());
    list.add (createBoundTextRow (node, IDs::h, "Height", 4, false).release());
}
