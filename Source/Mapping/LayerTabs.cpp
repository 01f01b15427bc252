/*
 * Forwards the tab bar's two virtual notifications to optional callbacks, so the owner needs no
 * subclass of its own.
 */
#include "Mapping/LayerTabs.h"

LayerTabs::LayerTabs()
    : juce::TabbedButtonBar (juce::TabbedButtonBar::TabsAtTop)
{
}

void LayerTabs::currentTabChanged (int, const juce::String&)
{
    if (onTabChanged != nullptr)
        onTabChanged();
}

void LayerTabs::popupMenuClickOnTab (int tabIndex, const juce::String&)
{
    if (onTabRightClicked != nullptr)
        onTabRightClicked (tabIndex);
}
