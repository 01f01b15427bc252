/*
 * Builds tabbed containers from value trees and checks the tabs, colours, pages and current tab
 * they end up with. Small builders make the TABBEDCONTAINER tree, the container reads it at
 * construction, and the tests then query it by index and by tab id. The last test changes the
 * current tab by hand and counts the callbacks.
 */
#include "ExportTabbedContainer.h"

#include "Parameters/Identifiers.h"

#include <gtest/gtest.h>

namespace
{
juce::ValueTree tabNode (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    juce::ValueTree n (IDs::TAB);
    for (const auto& [name, value] : properties)
        n.setProperty (name, value, nullptr);
    return n;
}

// Passing false for withTabs leaves out the TABS child altogether, which is a different input from
// a TABS child without children. A void activeTab leaves the index property unset.
juce::ValueTree containerWith (std::initializer_list<juce::ValueTree> tabChildren, bool withTabs = true,
                               juce::var activeTab = {})
{
    juce::ValueTree container (IDs::TABBEDCONTAINER);
    if (withTabs)
    {
        juce::ValueTree tabs (IDs::TABS);
        // A ValueTree is a handle to a shared node that can have one parent, so a copy goes in and
        // the caller's node stays unattached.
        for (const auto& child : tabChildren)
            tabs.appendChild (child.createCopy(), nullptr);
        container.appendChild (tabs, nullptr);
    }
    if (! activeTab.isVoid())
        container.setProperty (IDs::activeTabIndex, activeTab, nullptr);
    return container;
}

// One string holds the number, order, names and ids of the tabs, so a single comparison covers
// them: two default tabs give "Page 1/tab_0|Page 2/tab_1".
juce::String namesOf (const ExportTabbedContainer& c)
{
    juce::StringArray names;
    for (int i = 0; i < c.getNumTabs(); ++i)
        names.add (c.getTabNames()[i] + "/" + c.getTabIds()[i]);
    return names.joinIntoString ("|");
}
} // namespace

TEST (ExportTabbedContainer, TabsFromTheNodeWithTheirDefaults)
{
    struct Case
    {
        juce::ValueTree node;
        juce::String tabs; // "name/id" joined with "|"
        // Also used to index the tab ids in the loop, so it must name an existing tab.
        int current;
    };

    // Without a TAB child the container still gets one default tab. Default numbers come from the
    // position among the children of TABS, other nodes included: with OTHER at 0, the first tab is
    // "Page 2/tab_1". The stored index is limited to the tabs there are, so with three tabs -3
    // becomes 0 and 99 becomes 2.
    const Case cases[] = {
        { containerWith ({}, false), "Page 1/tab_0", 0 },
        { containerWith ({}), "Page 1/tab_0", 0 },
        { containerWith ({ juce::ValueTree ("OTHER") }), "Page 1/tab_0", 0 },
        { containerWith ({ juce::ValueTree ("OTHER"), tabNode ({}), tabNode ({}) }),
          "Page 2/tab_1|Page 3/tab_2", 0 },
        { containerWith (
              { tabNode ({ { "tabName", "Osc" }, { "tabId", "osc" } }), tabNode ({ { "tabId", "" } }) }),
          "Osc/osc|Page 2/tab_1", 0 },
        { containerWith ({ tabNode ({ { "tabName", "" } }) }), "Page 1/tab_0", 0 }, // a tab needs a name
        { containerWith ({ tabNode ({}), tabNode ({}), tabNode ({}) }, true, -3),
          "Page 1/tab_0|Page 2/tab_1|Page 3/tab_2", 0 },
        { containerWith ({ tabNode ({}), tabNode ({}), tabNode ({}) }, true, 99),
          "Page 1/tab_0|Page 2/tab_1|Page 3/tab_2", 2 },
        { containerWith ({ tabNode ({}), tabNode ({}) }, true, 1), "Page 1/tab_0|Page 2/tab_1", 1 },
    };

    for (const auto& c : cases)
    {
        ExportTabbedContainer container (c.node);
        EXPECT_EQ (namesOf (container), c.tabs) << c.node.toXmlString();
        EXPECT_EQ (container.getCurrentTabIndex(), c.current) << c.node.toXmlString();
        EXPECT_EQ (container.getCurrentTabId(), container.getTabIds()[c.current]);
        EXPECT_EQ (container.getTabBarDepth(), 30);
        EXPECT_EQ (container.getOrientation(), juce::TabbedButtonBar::TabsAtTop);
        // The page found by id is the current page here because no case repeats an id.
        EXPECT_EQ (container.getCurrentContentComponent(),
                   container.getContentForTabId (container.getCurrentTabId()));
    }
}

TEST (ExportTabbedContainer, PagesColoursAndLookupsById)
{
    ExportTabbedContainer container (
        containerWith ({ tabNode ({ { "tabId", "a" }, { "tabColor", "ff112233" } }),
                         tabNode ({ { "tabId", "b" }, { "tabContentColor", "ff101318" } }),
                         tabNode ({ { "tabId", "a" } }) }));

    EXPECT_EQ (container.getTabBackgroundColour (0), juce::Colour (0xff112233));
    // The second tab has no tabColor, so this is the default.
    EXPECT_EQ (container.getTabBackgroundColour (1), juce::Colour (0xff263238));

    auto* first = container.getContentForTabId ("a");
    auto* second = container.getContentForTabId ("b");
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (first, container.getTabContentComponent (0)); // the first tab bearing the id
    EXPECT_EQ (container.getContentForTabId ("A"), nullptr); // ids are compared exactly
    EXPECT_EQ (container.getContentForTabId (""), nullptr);

    // The default page colour is transparent, and so the page is not opaque.
    EXPECT_EQ (first->getColour(), juce::Colour (0x00101318));
    EXPECT_FALSE (first->isOpaque());
    EXPECT_TRUE (second->isOpaque());

    // Both start as the opposite of what is expected, so a call that left them alone would fail.
    bool clicks = true, childClicks = false;
    container.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_TRUE (childClicks);
    first->getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_TRUE (childClicks);

    // The image starts cleared, so the colour read below can come only from the page's paint.
    juce::Image image (juce::Image::ARGB, 4, 4, true);
    {
        // The block ends the drawing context before the pixel is read.
        juce::Graphics g (image);
        second->setBounds (0, 0, 4, 4);
        second->paint (g);
    }
    EXPECT_EQ (image.getPixelAt (2, 2), juce::Colour (0xff101318));
}

TEST (ExportTabbedContainer, EveryChangeOfTheCurrentTabIsReported)
{
    ExportTabbedContainer container (containerWith ({ tabNode ({}), tabNode ({}), tabNode ({}) }, true, 2));
    EXPECT_EQ (container.getCurrentTabId(), "tab_2"); // set at construction, before anyone listens

    int calls = 0;
    container.onTabChanged = [&calls] { ++calls; };

    // The second argument is JUCE's flag for sending a change message; the callback runs even when
    // it is false.
    container.setCurrentTabIndex (0, false);
    EXPECT_EQ (calls, 1);
    container.setCurrentTabIndex (1, true);
    EXPECT_EQ (calls, 2);
    container.setCurrentTabIndex (1, true); // no change
    EXPECT_EQ (calls, 2);
    EXPECT_EQ (container.getCurrentTabId(), "tab_1");

    container.setCurrentTabIndex (-1, false);
    EXPECT_EQ (container.getCurrentTabId(), "");
}
