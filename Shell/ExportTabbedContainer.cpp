/*
 * Builds a tab bar along the top from the TAB children of a layout node's TABS child, each tab
 * showing a plain coloured page that can be looked up by id. The constructor passes every tab
 * through addPage, which appends page, id and tab together, so one index fits all three. Later tab
 * changes reach the outside through onTabChanged.
 */
#include "ExportTabbedContainer.h"

#include "GUI/GuiLayoutTree.h"
#include "Parameters/Identifiers.h"

ExportTabbedContainer::TabContent::TabContent (juce::Colour c)
    : colour (c)
{
    // Clicks on the bare page fall through to whatever lies behind; child components still receive
    // theirs.
    setInterceptsMouseClicks (false, true);
    // JUCE skips painting behind an opaque component, so a translucent colour must not claim to be
    // one.
    setOpaque (colour.getAlpha() == 255);
}

void ExportTabbedContainer::TabContent::paint (juce::Graphics& g) { g.fillAll (colour); }

//==============================================================================
ExportTabbedContainer::ExportTabbedContainer (const juce::ValueTree& node)
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop)
{
    setTabBarDepth (30);
    setOutline (0);
    setInterceptsMouseClicks (false, true);

    if (const auto tabsNode = node.getChildWithName (IDs::TABS); tabsNode.isValid())
    {
        // Children of other types make no tab but still count in the numbering.
        for (int i = 0; i < tabsNode.getNumChildren(); ++i)
        {
            const auto tab = tabsNode.getChild (i);
            if (! tab.hasType (IDs::TAB))
                continue;

            // The tab bar refuses a tab without a name, which would leave its page without a tab.
            auto name = tab.getProperty (IDs::tabName).toString();
            if (name.isEmpty())
                name = "Page " + juce::String (i + 1);

            auto id = tab.getProperty (IDs::tabId).toString();
            // Names count from 1 and ids from 0: an unnamed third child without an id becomes
            // "Page 3" with id "tab_2".
            if (id.isEmpty())
                id = "tab_" + juce::String (i);

            addPage (name, id, readColourProperty (tab, IDs::tabColor, juce::Colour (0xff263238)),
                     readColourProperty (tab, IDs::tabContentColor, juce::Colour (0x00101318)));
        }
    }

    // At least one page must exist, or the upper limit below would be -1.
    if (pages.isEmpty())
        addPage ("Page 1", "tab_0", juce::Colour (0xff263238), juce::Colour (0x00101318));

    // With three tabs, a stored index of 7 selects tab 2 and -1 selects tab 0.
    setCurrentTabIndex (juce::jlimit (0, getNumTabs() - 1, (int) node.getProperty (IDs::activeTabIndex, 0)),
                        false);
}

ExportTabbedContainer::~ExportTabbedContainer()
{
    // Clearing the tabs changes the current tab; nobody is to hear of it any more.
    onTabChanged = nullptr;
    clearTabs();
}

void ExportTabbedContainer::addPage (const juce::String& name, const juce::String& id, juce::Colour tabColour,
                                     juce::Colour pageColour)
{
    auto* page = pages.add (new TabContent (pageColour));
    tabIds.add (id);
    // The false keeps TabbedComponent from deleting the page, which stays in pages.
    addTab (name, tabColour, page, false);
}

juce::StringArray ExportTabbedContainer::getTabIds() const { return tabIds; }

ExportTabbedContainer::TabContent* ExportTabbedContainer::getContentForTabId (const juce::String& tabId) const
{
    // When ids repeat, the first match wins.
    for (int i = 0; i < tabIds.size(); ++i)
        if (tabIds[i] == tabId)
            return pages[i];
    return nullptr;
}

juce::String ExportTabbedContainer::getCurrentTabId() const
{
    const auto index = getCurrentTabIndex();
    return juce::isPositiveAndBelow (index, tabIds.size()) ? tabIds[index] : juce::String();
}

void ExportTabbedContainer::currentTabChanged (int, const juce::String&)
{
    if (onTabChanged != nullptr)
        onTabChanged();
}
