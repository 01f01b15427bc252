/*
 * Lists the tabs of a component's sibling containers as choices and binds the picked one to the
 * component's tab property through an undo-aware value. The two arrays run in parallel, so each
 * text must be added together with its value.
 */
#include "Common/PropertyRows/ContainerTabChoiceProperty.h"

#include "Common/PropertyRows/PropertyRowUndoStep.h"

#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

void buildContainerTabChoices (juce::StringArray& itemTexts, juce::Array<juce::var>& itemValues,
                               const juce::ValueTree& componentNode)
{
    itemTexts.add ("None");
    itemValues.add (juce::String());

    // A node with no parent gives an invalid tree, which iterates as empty, so only "None"
    // remains.
    const auto parent = componentNode.getParent();

    for (const auto& container : parent)
    {
        if (! container.hasType (IDs::TABBEDCONTAINER))
            continue;

        const int containerIndex = (int) container.getProperty (IDs::tabbedContainerIndex, 0);

        for (const auto& tab : container.getChildWithName (IDs::TABS))
        {
            itemTexts.add ("Container " + juce::String (containerIndex) + ": " +
                           tab.getProperty (IDs::tabName).toString());
            itemValues.add (tab.getProperty (IDs::tabId).toString());
        }
    }
}

std::unique_ptr<juce::ChoicePropertyComponent>
createContainerTabChoiceProperty (const juce::ValueTree& componentNode)
{
    juce::StringArray texts;
    juce::Array<juce::var> values;
    buildContainerTabChoices (texts, values, componentNode);

    // The copy refers to the same shared node; it exists because `getPropertyAsValue` is not
    // const.
    auto node = componentNode;
    const juce::String name ("Container Tab");
    return std::make_unique<juce::ChoicePropertyComponent> (
        PropertyRowUndoStep (name).wrap (
            node.getPropertyAsValue (IDs::parentTabId, KUndoManager::getInstance())),
        name, texts, values);
}
