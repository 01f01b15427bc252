#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The "Container Tab" row: "None" (the empty text) and one item per tab of every tabbed
    container among the component's siblings, "Container <index>: <tab name>", storing the tab's
    id in the component's `parentTabId`. The items are a snapshot of the moment of the call; each
    choice is one undo step named after the row. The caller owns the row. */
std::unique_ptr<juce::ChoicePropertyComponent>
createContainerTabChoiceProperty (const juce::ValueTree& componentNode);

/** The row's item texts and stored values, in the row's order. */
void buildContainerTabChoices (juce::StringArray& itemTexts, juce::Array<juce::var>& itemValues,
                               const juce::ValueTree& componentNode);
