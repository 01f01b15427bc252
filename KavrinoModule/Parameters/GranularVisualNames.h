#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

/** True for the names a granular display goes by, compared without case, spaces and the
    characters _ - / \ . ( ). */
bool isGranularVisualTypeName (const juce::String& text);

/** True when the node's type, or one of the properties that name a control's kind, names a
    granular display. The export prunes such nodes and the plug-in window skips them alike. */
bool isGranularVisualNode (const juce::ValueTree& node);

/** The one walk of every granular pruning rule: visits the tree's children from the last to the
    first, at every depth, removes each child that shouldRemove accepts and walks the others.
    The tree's own node is never removed; an invalid tree is left alone; no undo. */
void removeNodesBelowWhere (juce::ValueTree tree,
                            const std::function<bool (const juce::ValueTree&)>& shouldRemove);
