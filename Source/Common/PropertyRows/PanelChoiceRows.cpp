/*
 * Builds choice rows that store the id of a sibling panel in a property of a node. Both factories
 * share one helper, which lists the panels, binds the property with the shared undo manager and
 * wraps it so that a choice becomes a named undo step.
 */
#include "PanelChoiceRows.h"

#include "Common/PropertyRows/PropertyRowUndoStep.h"

#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

// Appends to both arrays in pairs, since a choice row matches text and value by index; pass them
// in empty.
void buildPanelChoiceItems (const juce::ValueTree& componentNode, juce::StringArray& itemTexts,
                            juce::Array<juce::var>& itemValues)
{
    itemTexts.add ("None");
    itemValues.add (juce::String());

    const auto parent = componentNode.getParent();

    for (int i = 0; i < parent.getNumChildren(); ++i)
    {
        const auto child = parent.getChild (i);
        const auto type = child.getType().toString();

        if (type != IDs::PanelContainer.toString() && type != IDs::Panel.toString())
            continue;

        const auto panelId = child.getProperty (IDs::panelId, juce::String()).toString();

        // An empty id would be the same value as "None".
        if (panelId.isEmpty())
            continue;

        // A missing title reads as "Panel"; one that is present but blank gets the numbered name.
        const auto title = child.getProperty (IDs::title, "Panel").toString();
        itemTexts.add (title.trim().isEmpty() ? "Panel " + juce::String (i + 1) : title);
        itemValues.add (panelId);
    }
}

namespace
{
std::unique_ptr<juce::ChoicePropertyComponent>
panelChoiceRowsCreate (juce::ValueTree node, const juce::Identifier& property, const juce::String& label)
{
    juce::StringArray texts;
    juce::Array<juce::var> values;
    buildPanelChoiceItems (node, texts, values);

    const auto bound = node.getPropertyAsValue (property, KUndoManager::getInstance());
    // The undo step object is a temporary: the wrapped value shares ownership of its state, so the
    // name outlives it.
    return std::make_unique<juce::ChoicePropertyComponent> (PropertyRowUndoStep (label).wrap (bound), label,
                                                            texts, values);
}
} // namespace

std::unique_ptr<juce::ChoicePropertyComponent> createInsidePanelChoiceProperty (juce::ValueTree componentNode)
{
    return panelChoiceRowsCreate (componentNode, IDs::parentPanelId, "Inside Panel");
}

std::unique_ptr<juce::ChoicePropertyComponent> createOpensPanelChoiceProperty (juce::ValueTree componentNode)
{
    return panelChoiceRowsCreate (componentNode, IDs::panelId, "Opens Panel");
}
