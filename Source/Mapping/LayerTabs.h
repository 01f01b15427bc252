#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The mapping page's bar of one tab per layer, tabs at the top. */
class LayerTabs : public juce::TabbedButtonBar
{
public:
    LayerTabs();

    /** Called whenever the current tab changes, also to none (-1). */
    std::function<void()> onTabChanged;

    /** Called with the index of a tab the user right-clicked. */
    std::function<void (int tabIndex)> onTabRightClicked;

    void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;
    void popupMenuClickOnTab (int tabIndex, const juce::String& tabName) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerTabs)
};
