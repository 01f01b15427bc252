/*
 * Checks the default drop-down and tabbed container nodes through the XML they are saved as. Each
 * node is turned into text by one helper and compared with a full literal, so names, order,
 * escaping and number format are covered in a single comparison. XML keeps no types, so separate
 * tests read the properties straight from the tree. The last test varies the component index to
 * show that tab ids do not depend on it.
 */
#include "Assets/DefaultGuiNodeFactories.h"

#include <gtest/gtest.h>

namespace
{
// Attributes stay on one line and lines end in "\n", so the texts below read as the saved nodes do.
juce::String guiFactoriesXml (const juce::ValueTree& node)
{
    // The header is left out so that the text starts at the node itself. The wrap length is far
    // beyond the longest node here; with a shorter one, attributes would break onto further lines
    // and the literals would no longer match.
    auto format = juce::XmlElement::TextFormat().withoutHeader();
    format.lineWrapLength = 100000;
    // The trim removes the line end that follows the closing tag, so the expected texts need none.
    return node.toXmlString (format).replace ("\r\n", "\n").trim();
}

// Only the link changes between the cases. The other arguments are fixed in the loop, so the three
// expected texts may differ in nothing but the linkID attribute.
struct GuiFactoriesDropDownCase
{
    const char* linkID;
    const char* expectedXml;
};
} // namespace

TEST (DefaultGuiNodeFactoriesTest, DropDownIsSavedWithItsAttributesInCreationOrder)
{
    const GuiFactoriesDropDownCase cases[] = {
        { "presetSelect",
          R"(<DROPDOWN guiType="5" compIndex="7" dropDownIndex="2" x="36" y="10" w="180" h="32" textColor="ffffffff")"
          R"( bgColor="cc151a1d" outlineColor="ffff9500" arrowColor="ff00ff00" popupBackgroundColor="cc151a1d")"
          R"( popupHighlightColor="ffff9500" dropDownTypeface="&lt;Sans-Serif&gt;" centeredText="1" linkID="presetSelect"/>)" },
        // An empty link is still written; only the text "null" leaves it out.
        { "",
          R"(<DROPDOWN guiType="5" compIndex="7" dropDownIndex="2" x="36" y="10" w="180" h="32" textColor="ffffffff")"
          R"( bgColor="cc151a1d" outlineColor="ffff9500" arrowColor="ff00ff00" popupBackgroundColor="cc151a1d")"
          R"( popupHighlightColor="ffff9500" dropDownTypeface="&lt;Sans-Serif&gt;" centeredText="1" linkID=""/>)" },
        { "null",
          R"(<DROPDOWN guiType="5" compIndex="7" dropDownIndex="2" x="36" y="10" w="180" h="32" textColor="ffffffff")"
          R"( bgColor="cc151a1d" outlineColor="ffff9500" arrowColor="ff00ff00" popupBackgroundColor="cc151a1d")"
          R"( popupHighlightColor="ffff9500" dropDownTypeface="&lt;Sans-Serif&gt;" centeredText="1"/>)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.linkID);
        // The angle brackets in the typeface name are there to test escaping: "<Sans-Serif>" has
        // to come out as &lt;Sans-Serif&gt; in the attribute. The outline colour is passed once
        // and appears twice, as outlineColor and as popupHighlightColor, and the background colour
        // is likewise reused for the popup.
        const auto node = createDefaultDropDownNode (2, 7, 36, 10, 180, 32, "ffffffff", "cc151a1d",
                                                     "ffff9500", "ff00ff00", c.linkID, "<Sans-Serif>", true);
        EXPECT_FALSE (node.getParent().isValid());
        EXPECT_EQ (guiFactoriesXml (node), juce::String (c.expectedXml));
    }
}

TEST (DefaultGuiNodeFactoriesTest, DropDownKeepsTypesAndUncenteredText)
{
    // The colours are not real colour texts and x is negative. The factory stores x as given,
    // without moving it to 0, which the "-5" below confirms.
    const auto node = createDefaultDropDownNode (0, 0, -5, 0, 90, 25, "a", "b", "c", "d", "Preset Select",
                                                 "Arial Regular", false);

    EXPECT_TRUE (node.getProperty ("guiType").isInt());
    EXPECT_TRUE (node.getProperty ("x").isInt());
    // In the XML a true flag is just "1", the same as an int, so only the tree can show that the
    // flag is stored as a bool.
    EXPECT_TRUE (node.getProperty ("centeredText").isBool());
    EXPECT_FALSE ((bool) node.getProperty ("centeredText"));
    EXPECT_EQ (node.getProperty ("x").toString(), "-5");
    EXPECT_EQ (node.getProperty ("dropDownTypeface").toString(), "Arial Regular");
}

TEST (DefaultGuiNodeFactoriesTest, TabbedContainerIsSavedWithThreePagesNamedByItsKindIndex)
{
    // Kind index 4 and component index 9 differ so that the ids show their source:
    // container_4_tab_0 is built from the kind index. Tab ids count from 0 while the page names
    // count from 1.
    const auto node = createDefaultTabbedContainerNode (4, 9, 10, 20, 400, 300);

    EXPECT_FALSE (node.getParent().isValid());
    EXPECT_TRUE (node.getProperty ("opacity").isDouble());
    EXPECT_EQ (
        guiFactoriesXml (node),
        juce::String (R"(<TABBEDCONTAINER guiType="13" compIndex="9" tabbedContainerIndex="4" x="10" y="20")"
                      R"( w="400" h="300" opacity="1.0" activeTabIndex="0">)"
                      "\n"
                      R"(  <TABS>)"
                      "\n"
                      R"(    <TAB tabId="container_4_tab_0" tabName="Page 1" tabColor="ff263238"/>)"
                      "\n"
                      R"(    <TAB tabId="container_4_tab_1" tabName="Page 2" tabColor="ff37474f"/>)"
                      "\n"
                      R"(    <TAB tabId="container_4_tab_2" tabName="Page 3" tabColor="ff455a64"/>)"
                      "\n"
                      R"(  </TABS>)"
                      "\n"
                      R"(</TABBEDCONTAINER>)"));
}

TEST (DefaultGuiNodeFactoriesTest, TabIdsFollowTheKindIndexWhateverTheCompIndex)
{
    for (const int compIndex : { 0, 1, 250 })
    {
        const auto tabs =
            createDefaultTabbedContainerNode (0, compIndex, 0, 0, 400, 300).getChildWithName ("TABS");
        // Asserted, not expected, because the lines below read children by index. It also catches
        // a missing TABS child, since an invalid tree reports no children.
        ASSERT_EQ (tabs.getNumChildren(), 3);
        EXPECT_EQ (tabs.getChild (0).getProperty ("tabId").toString(), "container_0_tab_0");
        EXPECT_EQ (tabs.getChild (2).getProperty ("tabId").toString(), "container_0_tab_2");
    }
}
