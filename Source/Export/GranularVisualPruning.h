#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** True for the names a granular display goes by, compared without case, spaces and the
    characters _ - / \ . ( ). */
bool isGranularVisualTypeName (const juce::String& text);

/** True when the node's type, or one of the properties that name a control's kind, names a
    granular display. */
bool isGranularVisualNode (const juce::ValueTree& node);

/** True when the author placed the display on purpose, or it came from a template and templates
    are allowed. */
bool isAuthoredGranularVisual (const juce::ValueTree& node, bool allowTemplates);

/** Removes every granular display below the tree that is not authored (no undo). */
void pruneGranularVisuals (juce::ValueTree tree, bool allowTemplates);

/** Prepares a tree for export: drops unauthored granular displays and the built-in default
    background. */
void pruneGranularVisualsForExport (juce::ValueTree tree);
