#include "Export/GranularVisualPruning.h"

#include <Parameters/Identifiers.h>

bool isGranularVisualTypeName (const juce::String& text)
{
    const auto normalised = text.toLowerCase().removeCharacters (" _-/\\.()");

    return juce::StringArray{ "granularvisual", "granularcloud",  "granularcloudvisual",
                              "graincloud",     "granularcanvas", "panelgranularvisual" }
        .contains (normalised);
}

bool isGranularVisualNode (const juce::ValueTree& node)
{
    if (isGranularVisualTypeName (node.getType().toString()))
        return true;

    for (auto* name :
         { "guiType", "componentType", "componentClass", "assetType", "type", "componentID", "componentId" })
        if (isGranularVisualTypeName (node.getProperty (name).toString()))
            return true;

    return false;
}

bool isAuthoredGranularVisual (const juce::ValueTree& node, bool allowTemplates)
{
    return static_cast<bool> (node.getProperty (IDs::authorExplicitGranularVisual, false)) ||
           (allowTemplates && static_cast<bool> (node.getProperty (IDs::templateGranularVisual, false)));
}

void pruneGranularVisuals (juce::ValueTree tree, bool allowTemplates)
{
    if (! tree.isValid())
        return;

    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        auto child = tree.getChild (i);

        if (isGranularVisualNode (child) && ! isAuthoredGranularVisual (child, allowTemplates))
            tree.removeChild (i, nullptr);
        else
            pruneGranularVisuals (child, allowTemplates);
    }
}

void pruneGranularVisualsForExport (juce::ValueTree tree)
{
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
