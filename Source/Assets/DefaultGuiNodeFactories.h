#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** A complete DROPDOWN node, not in any tree: exactly these bounds and colours, the popup colours
    taken from the background and outline colours; no linkID when linkID is the text "null". */
juce::ValueTree createDefaultDropDownNode (int dropDownIndex, int compIndex, int x, int y, int w, int h,
                                           const juce::String& textColor, const juce::String& bgColor,
                                           const juce::String& outlineColor, const juce::String& arrowColor,
                                           const juce::String& linkID, const juce::String& typeface,
                                           bool centeredText);

/** A complete TABBEDCONTAINER node with a TABS child of three pages, whose tab ids are
    "container_<index>_tab_<0..2>". */
juce::ValueTree createDefaultTabbedContainerNode (int tabbedContainerIndex, int compIndex, int x, int y,
                                                  int w, int h);
