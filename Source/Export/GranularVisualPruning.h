#pragma once

#include <Parameters/GranularVisualNames.h>

#include <juce_data_structures/juce_data_structures.h>

/** True when the author placed the display on purpose, or it came from a template and templates
    are allowed. */
bool isAuthoredGranularVisual (const juce::ValueTree& node, bool allowTemplates);

/** Removes every granular display below the tree that is not authored (no undo). */
void pruneGranularVisuals (juce::ValueTree tree, bool allowTemplates);

/** Prepares a tree for export: drops unauthored granular displays and the built-in default
    background. */
void pruneGranularVisualsForExport (juce::ValueTree tree);
