/*
 * Recognises granular displays in a GUI tree by name and removes the nodes that a caller's test
 * picks out.
 */
#include "Parameters/GranularVisualNames.h"

bool isGranularVisualTypeName (const juce::String& text)
{
    // "Granular Cloud (Visual)" becomes "granularcloudvisual" and matches; a longer text that
    // merely contains a listed name does not.
    const auto normalised = text.toLowerCase().removeCharacters (" _-/\\.()");

    return juce::StringArray{ "granularvisual", "granularcloud",  "granularcloudvisual",
                              "graincloud",     "granularcanvas", "panelgranularvisual" }
        .contains (normalised);
}

bool isGranularVisualNode (const juce::ValueTree& node)
{
    if (isGranularVisualTypeName (node.getType().toString()))
        return true;

    // A missing property reads as an empty text, which matches no name.
    for (auto* name :
         { "guiType", "componentType", "componentClass", "assetType", "type", "componentID", "componentId" })
        if (isGranularVisualTypeName (node.getProperty (name).toString()))
            return true;

    return false;
}

void removeNodesBelowWhere (juce::ValueTree tree,
                            const std::function<bool (const juce::ValueTree&)>& shouldRemove)
{
    if (! tree.isValid())
        return;

    // Backwards, so a removal never shifts a child still to be visited.
    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        auto child = tree.getChild (i);

        // A removed child takes its whole subtree with it, so the walk goes down into kept
        // children only.
        if (shouldRemove (child))
            tree.removeChild (i, nullptr);
        else
            removeNodesBelowWhere (child, shouldRemove);
    }
}
