#pragma once

#include "Common/PropertyRows/InspectorBoundRows.h"
#include "Common/PropertyRows/InspectorRows.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The node's property as a row edits it: through the shared undo manager, each write one undo
    step named after the row. */
juce::Value bindInspectorRowValue (juce::ValueTree node, const juce::Identifier& property,
                                   const juce::String& rowName);

/** The bound value, read as the fallback while the property is missing; writes go to the property. */
juce::Value inspectorValueWithDefault (const juce::Value& bound, const juce::var& fallback);

/** "Opacity" on the node's `opacity`, 0 to 1; a missing opacity shows as opaque. */
juce::PropertyComponent* createInspectorOpacityRow (juce::ValueTree node);

/** A one-line editable text row. */
juce::PropertyComponent* createInspectorTextRow (juce::ValueTree node, const juce::Identifier& property,
                                                 const juce::String& label, int maxNumChars);

/** An on/off row with the given button text. */
juce::PropertyComponent* createInspectorBooleanRow (juce::ValueTree node, const juce::Identifier& property,
                                                    const juce::String& label,
                                                    const juce::String& buttonText);

/** A choice row; a stored value that is none of the offered ones selects nothing. */
juce::PropertyComponent* createInspectorChoiceRow (juce::ValueTree node, const juce::Identifier& property,
                                                   const juce::String& label, const juce::StringArray& texts,
                                                   const juce::Array<juce::var>& values);

/** The rows every placed component's page opens with: position and size, its container tab and
    panel in General, "Opacity" in Style. */
void addInspectorPlacementRows (InspectorSections& sections, juce::ValueTree node);

/** An image row that is no film strip: it writes the image's name, path and the component's size. */
juce::PropertyComponent* createInspectorImageRow (juce::ValueTree node, const juce::Identifier& nameProperty,
                                                  const juce::Identifier& pathProperty,
                                                  const juce::String& label, const juce::String& dialogTitle);

/** The "Control Link" (link picker), "Macro Targets", "Link to Layer Control" and "Layer Control
    Link" rows of a control linked to a parameter or a layer setting. The layer row exists only
    when the node's LAYERLINKIDS child has a first child; which link row is enabled follows
    `useLayerLinkID` as it is now (missing: off) and stays until the next rebuild. */
void addInspectorLinkRows (InspectorSections& sections, juce::ValueTree control,
                           const juce::ValueTree& preset, const juce::ValueTree& gui, int linkKindFilter,
                           const std::function<void (InspectorSections&)>& addBetweenMacroAndLayerRows);
