#pragma once

#include "Common/PropertyRows/InspectorRows.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The node's property bound through the shared undo manager, for rows that name their own steps. */
juce::Value bindInspectorPropertyValue (juce::ValueTree node, const juce::Identifier& property);

/** An editable text row on the property; each committed edit is one undo step named after it. */
std::unique_ptr<juce::PropertyComponent> createBoundTextRow (juce::ValueTree node,
                                                             const juce::Identifier& property,
                                                             const juce::String& label, int maxChars,
                                                             bool multiLine);

/** A toggle row on the property; each click is one undo step named after it. */
std::unique_ptr<juce::PropertyComponent> createBoundBooleanRow (juce::ValueTree node,
                                                                const juce::Identifier& property,
                                                                const juce::String& label,
                                                                const juce::String& buttonText);

/** "X point", "Y point", "Width" and "Height" on x, y, w and h, at most 4 characters each. */
void addBoundPositionRows (juce::ValueTree node, juce::OwnedArray<juce::PropertyComponent>& list);

/** The position rows, then "Container Tab" and "Inside Panel": the General list's start for a
    component that sits in a tab or a panel and has no opacity row. */
void addBoundPlacementRows (juce::ValueTree node, juce::OwnedArray<juce::PropertyComponent>& list);

/** "Border Shape" ("Rectangle", "Rounded", "Chamfered", each storing its text), "Corner Radius"
    (0 to 40 px) and "Chamfer Size" (0 to 48 px), each edit one undo step named after its row. */
void addBoundBorderRows (juce::ValueTree node, juce::OwnedArray<juce::PropertyComponent>& list);
