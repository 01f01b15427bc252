/*
 * Builds two detached nodes, a drop-down and a tabbed container, by setting their properties one
 * by one on a new ValueTree. Unlike the factories that fit a default size into the canvas, these
 * take the bounds exactly as given, so the caller must keep them on the canvas. The container also
 * gets a small subtree: a TABS child that holds one TAB node per page.
 */
#include "Assets/DefaultGuiNodeFactories.h"

#include <Parameters/Identifiers.h>

juce::ValueTree createDefaultDropDownNode (int dropDownIndex, int compIndex, int x, int y, int w, int h,
                                           const juce::String& textColor, const juce::String& bgColor,
                                           const juce::String& outlineColor, const juce::String& arrowColor,
                                           const juce::String& linkID, const juce::String& typeface,
                                           bool centeredText)
{
    // The order of the sets is the attribute order of the saved node.
    juce::ValueTree node (IDs::DROPDOWN);
    node.setProperty (IDs::guiType, 5, nullptr);
    node.setProperty (IDs::compIndex, compIndex, nullptr);
    node.setProperty (IDs::dropDownIndex, dropDownIndex, nullptr);
    node.setProperty (IDs::x, x, nullptr);
    node.setProperty (IDs::y, y, nullptr);
    node.setProperty (IDs::w, w, nullptr);
    node.setProperty (IDs::h, h, nullptr);
    node.setProperty (IDs::textColor, textColor, nullptr);
    node.setProperty (IDs::bgColor, bgColor, nullptr);
    node.setProperty (IDs::outlineColor, outlineColor, nullptr);
    node.setProperty (IDs::arrowColor, arrowColor, nullptr);
    // The popup has no colours of its own in the parameters: its background repeats bgColor and
    // its highlight repeats outlineColor. Changing either property on the node later does not
    // update the popup's copy.
    node.setProperty (IDs::popupBackgroundColor, bgColor, nullptr);
    node.setProperty (IDs::popupHighlightColor, outlineColor, nullptr);
    node.setProperty (IDs::dropDownTypeface, typeface, nullptr);
    node.setProperty (IDs::centeredText, centeredText, nullptr);

    // "null" is how callers ask for a drop-down without any link.
    if (linkID != "null")
        node.setProperty (IDs::linkID, linkID, nullptr);

    return node;
}

juce::ValueTree createDefaultTabbedContainerNode (int tabbedContainerIndex, int compIndex, int x, int y,
                                                  int w, int h)
{
    juce::ValueTree node (IDs::TABBEDCONTAINER);
    node.setProperty (IDs::guiType, 13, nullptr);
    node.setProperty (IDs::compIndex, compIndex, nullptr);
    node.setProperty (IDs::tabbedContainerIndex, tabbedContainerIndex, nullptr);
    node.setProperty (IDs::x, x, nullptr);
    node.setProperty (IDs::y, y, nullptr);
    node.setProperty (IDs::w, w, nullptr);
    node.setProperty (IDs::h, h, nullptr);
    node.setProperty (IDs::opacity, 1.0, nullptr);
    // The index counts from 0, so a new container opens on "Page 1".
    node.setProperty (IDs::activeTabIndex, 0, nullptr);

    static const char* const tabNames[] = { "Page 1", "Page 2", "Page 3" };
    static const char* const tabColours[] = { "ff263238", "ff37474f", "ff455a64" };

    juce::ValueTree tabs (IDs::TABS);

    // The bound must match the length of both arrays above. For container 2 the pages get the ids
    // container_2_tab_0 to container_2_tab_2, so two containers with the same kind index would
    // have equal page ids.
    for (int i = 0; i < 3; ++i)
    {
        // Placed components refer to their page by this id, so it depends on the container's
        // kind index only, never on its compIndex.
        juce::ValueTree tab (IDs::TAB);
        tab.setProperty (IDs::tabId,
                         "container_" + juce::String (tabbedContainerIndex) + "_tab_" + juce::String (i),
                         nullptr);
        tab.setProperty (IDs::tabName, juce::String (tabNames[i]), nullptr);
        tab.setProperty (IDs::tabColor, juce::String (tabColours[i]), nullptr);
        tabs.appendChild (tab, nullptr);
    }

    // The pages hang under TABS, not directly under the container, so code that walks them has to
    // fetch that child first.
    node.appendChild (tabs, nullptr);
    return node;
}
