#pragma once

#include <juce_data_structures/juce_data_structures.h>

/**
    Which changes of the project tree are the user's work, so that the project counts as modified
    and File > New, Open or quitting ask before it is dropped.

    - Below INSTRUMENT: every property change, except the layer browser's open sections and the
      program's own writes. Nodes added or removed there are left to the actions that make them
      (the engine adds its own).
    - Below GUI: every property change and every node added or removed (placing, dropping,
      pasting, deleting, moving, resizing, aligning, restacking, inspector and layer edits),
      except what only shows the design (the selection, the active layer and tab, the layer
      panel's open groups, the passing guards of a write) and the program's own writes
      (QuietProjectWrites: opening, rebuilding, repairing, mirroring parameter values).
    - Anywhere else: nothing.
*/
struct ProjectEdits
{
    /** True when the property change of the node is an edit of the project. */
    static bool isPropertyEdit (const juce::ValueTree& node, const juce::Identifier& property);

    /** True when adding a child to, or removing one from, the parent is an edit of the project. */
    static bool isChildEdit (const juce::ValueTree& parent);

    /** True when the node or one of its ancestors has the type. */
    static bool isInsideTreeOfType (juce::ValueTree node, const juce::Identifier& type);
};
