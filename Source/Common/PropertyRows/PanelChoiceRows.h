#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** "None" (the empty text), then one item per panel among the node's siblings that has a
    `panelId`: its title, or "Panel " and its position among all siblings counted from 1 when
    the title is blank. A node without a parent gets "None" alone. */
void buildPanelChoiceItems (const juce::ValueTree& componentNode, juce::StringArray& itemTexts,
                            juce::Array<juce::var>& itemValues);

/** The "Inside Panel" row over the node's `parentPanelId`; each choice is one undo step. The
    list is a snapshot of the panels as they stand now. */
std::unique_ptr<juce::ChoicePropertyComponent>
createInsidePanelChoiceProperty (juce::ValueTree componentNode);

/** The "Opens Panel" row over the node's `panelId`, for buttons, labels and static images. */
std::unique_ptr<juce::ChoicePropertyComponent> createOpensPanelChoiceProperty (juce::ValueTree componentNode);
