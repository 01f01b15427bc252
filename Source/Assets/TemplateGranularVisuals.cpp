#include "Assets/TemplateGranularVisuals.h"

#include <GUI/GranularVisualNodes.h>
#include <Parameters/GranularVisualNames.h>
#include <Parameters/Identifiers.h>

namespace
{
bool isTemplateGranularPreset (const juce::ValueTree& node)
{
    return node.hasType (IDs::PRESET) || node.hasType (IDs::FX_PRESET);
}

// Stands in for the factory presets' findSelectedPresetNode (instrument) until that lands.
juce::ValueTree findTemplateSelectedPreset (const juce::ValueTree& instrument)
{
    const auto wanted = juce::jmax (0, (int) instrument.getProperty (IDs::selectedPresetIndex, 0));
    juce::ValueTree first;
    int position = 0;

    for (const auto& child : instrument)
    {
        if (! isTemplateGranularPreset (child))
            continue;

        if (position++ == wanted)
            return child;

        if (! first.isValid())
            first = child;
    }

    return first;
}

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
                               return ! allowTemplateGranular || ! kept;
                           });
}

void updateGranularVisualNodesInProject (juce::ValueTree project)
{
    const auto gui = project.getChildWithName (IDs::GUI);
    const auto preset = findTemplateSelectedPreset (project.getChildWithName (IDs::INSTRUMENT));

    if (gui.isValid() && preset.isValid())
        updateGranularVisualNodes (gui, preset);
}

void markTemplateGranularVisuals (juce::ValueTree project, bool fromTemplate)
{
    const auto gui = templateGranularGui (project);

    if (gui.isValid())
        markTemplateGranularNodes (gui, fromTemplate);
}
