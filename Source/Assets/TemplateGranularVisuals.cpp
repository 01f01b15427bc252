/*
 * Controls which granular displays stay in a tree through two flags, one for the author's own
 * displays and one for a template's. markTemplateGranularVisuals writes the template flag and
 * pruneGranularVisualNodes reads it, so marking has to come before a prune that should keep
 * template displays. Trees are passed by value, but a ValueTree is a handle to shared data, so the
 * edits reach the caller's tree.
 */
#include "Assets/TemplateGranularVisuals.h"

#include <GUI/GranularVisualNodes.h>
#include <Parameters/GranularVisualNames.h>
#include <Parameters/Identifiers.h>
#include <Parameters/PresetNodes.h>

namespace
{
// Accepts the GUI node itself as well as a project holding one; otherwise the result is invalid.
juce::ValueTree templateGranularGui (const juce::ValueTree& project)
{
    return project.hasType (IDs::GUI) ? project : project.getChildWithName (IDs::GUI);
}

void markTemplateGranularNodes (juce::ValueTree node, bool fromTemplate)
{
    for (auto child : node)
    {
        if (isGranularVisualNode (child) &&
            ! (bool) child.getProperty (IDs::authorExplicitGranularVisual, false))
            child.setProperty (IDs::templateGranularVisual, fromTemplate, nullptr);

        // Descends into every child, flagged or not, so displays nested inside containers are
        // reached too.
        markTemplateGranularNodes (child, fromTemplate);
    }
}
} // namespace

void pruneGranularVisualNodes (juce::ValueTree tree, bool allowTemplateGranular)
{
    removeNodesBelowWhere (tree,
                           [allowTemplateGranular] (const juce::ValueTree& child)
                           {
                               if (! child.hasType (IDs::GranularVisual))
                                   return false;

                               const auto kept =
                                   (bool) child.getProperty (IDs::authorExplicitGranularVisual, false) ||
                                   (bool) child.getProperty (IDs::templateGranularVisual, false);
                               // With template displays allowed, one flag is enough to stay:
                               // author false and template true gives kept true, so false is
                               // returned. When they are not allowed, the first test alone removes
                               // the node.
                               return ! allowTemplateGranular || ! kept;
                           });
}

void updateGranularVisualNodesInProject (juce::ValueTree project)
{
    const auto gui = project.getChildWithName (IDs::GUI);
    const auto preset = findSelectedPresetNode (project.getChildWithName (IDs::INSTRUMENT));

    if (gui.isValid() && preset.isValid())
        updateGranularVisualNodes (gui, preset);
}

void markTemplateGranularVisuals (juce::ValueTree project, bool fromTemplate)
{
    const auto gui = templateGranularGui (project);

    if (gui.isValid())
        markTemplateGranularNodes (gui, fromTemplate);
}
