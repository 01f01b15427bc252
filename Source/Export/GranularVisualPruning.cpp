/*
 * Removes granular displays that were not placed on purpose from a project tree, and clears the
 * default background. The export entry point reads the template flag from the tree or its GUI
 * child, then has the pruning pass test each candidate node. ValueTree parameters are shared
 * handles, so the caller's own tree changes.
 */
#include "Export/GranularVisualPruning.h"

#include <Parameters/Identifiers.h>

bool isAuthoredGranularVisual (const juce::ValueTree& node, bool allowTemplates)
{
    return static_cast<bool> (node.getProperty (IDs::authorExplicitGranularVisual, false)) ||
           (allowTemplates && static_cast<bool> (node.getProperty (IDs::templateGranularVisual, false)));
}

void pruneGranularVisuals (juce::ValueTree tree, bool allowTemplates)
{
    removeNodesBelowWhere (
        tree, [allowTemplates] (const juce::ValueTree& child)
        { return isGranularVisualNode (child) && ! isAuthoredGranularVisual (child, allowTemplates); });
}

void pruneGranularVisualsForExport (juce::ValueTree tree)
{
    // Accepts the GUI node itself or its parent. Without either, gui is invalid: reads give
    // defaults, and the background step is skipped.
    auto gui = tree.hasType (IDs::GUI) ? tree : tree.getChildWithName (IDs::GUI);

    const bool allowTemplates =
        static_cast<bool> (tree.getProperty (IDs::allowTemplateGranularVisuals, false)) ||
        static_cast<bool> (gui.getProperty (IDs::allowTemplateGranularVisuals, false));

    pruneGranularVisuals (tree, allowTemplates);

    if (gui.isValid() &&
        (gui.getProperty (IDs::bgImageName).toString().equalsIgnoreCase ("default_bg") ||
         gui.getProperty (IDs::bgImagePath).toString().endsWithIgnoreCase ("default_bg.png")))
    {
        gui.setProperty (IDs::bgImageName, "", nullptr);
        gui.setProperty (IDs::bgImagePath, "", nullptr);
        gui.setProperty (IDs::bgImageOnOff, false, nullptr);
    }
}
