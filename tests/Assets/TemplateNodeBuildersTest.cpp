/*
 * Checks the property order, value types and independence of the nodes made by two template
 * builders. The label is read back property by property, and the layer link list is built twice so
 * that an edit to one copy would show in the other.
 */
#include "Assets/TemplateNodeBuilders.h"

#include <Parameters/Identifiers.h>

#include <gtest/gtest.h>

// The position and width go far outside a usual canvas on purpose: a builder that clamped -30 or
// 2000 would fail here.
TEST (TemplateNodeBuildersTest, DefaultLabelTakesItsValuesUnfittedInTheSavedOrder)
{
    const auto label =
        createDefaultLabelNode (3, 8, -30, 900, 2000, 32, "ffeef6fb", "<", 18.0, "<Sans-Serif>");

    // A ValueTree keeps its properties in the order they were first set, so one joined string
    // checks the names, their order and that there are no extras.
    juce::StringArray names;
    for (int i = 0; i < label.getNumProperties(); ++i)
        names.add (label.getPropertyName (i).toString());

    EXPECT_EQ (label.getType(), IDs::LABEL);
    EXPECT_FALSE (label.getParent().isValid());
    EXPECT_EQ (names.joinIntoString (" "),
               "guiType compIndex labelIndex x y w h textColor text fontHeight "
               "labelTypeface dynamicTextEnabled dynamicTextOn dynamicTextOff panelId "
               "toggleState");
    EXPECT_EQ ((int) label[IDs::guiType], 4);
    // The index arguments are 3 and 8, label index first, so swapping them would show.
    EXPECT_EQ ((int) label[IDs::compIndex], 8);
    EXPECT_EQ ((int) label[IDs::labelIndex], 3);
    EXPECT_EQ (juce::Rectangle<int> ((int) label[IDs::x], (int) label[IDs::y], (int) label[IDs::w],
                                     (int) label[IDs::h]),
               juce::Rectangle<int> (-30, 900, 2000, 32));
    EXPECT_EQ (label[IDs::textColor].toString(), "ffeef6fb");
    EXPECT_EQ (label[IDs::text].toString(), "<");
    // The type is checked apart from the value, since a cast to double would also accept an int or
    // text.
    EXPECT_TRUE (label[IDs::fontHeight].isDouble());
    EXPECT_DOUBLE_EQ ((double) label[IDs::fontHeight], 18.0);
    EXPECT_EQ (label[IDs::labelTypeface].toString(), "<Sans-Serif>");
    EXPECT_FALSE ((bool) label[IDs::dynamicTextEnabled]);
    EXPECT_EQ (label[IDs::dynamicTextOn].toString(), "On");
    EXPECT_EQ (label[IDs::dynamicTextOff].toString(), "Off");
    EXPECT_EQ (label[IDs::panelId].toString(), "");
    EXPECT_TRUE (label[IDs::toggleState].isBool());
    EXPECT_FALSE ((bool) label[IDs::toggleState]);
}

TEST (TemplateNodeBuildersTest, LayerLinkIdsHoldOneEmptyLinkAndAreNeverShared)
{
    // ValueTree is a handle to shared data, so two handles to one node would both show an edit.
    auto first = createLayerLinkIdsNode();
    const auto second = createLayerLinkIdsNode();

    EXPECT_EQ (first.getType(), IDs::LAYERLINKIDS);
    EXPECT_EQ (first.getNumProperties(), 0);
    ASSERT_EQ (first.getNumChildren(), 1);
    const auto link = first.getChild (0);
    EXPECT_EQ (link.getType(), IDs::LINKID);
    // A missing property would also read as empty text, so its presence is checked by itself.
    EXPECT_TRUE (link.hasProperty (IDs::linkID));
    EXPECT_EQ (link[IDs::linkID].toString(), "");

    // Editing one control's layer link must leave another's alone.
    first.getChild (0).setProperty (IDs::linkID, "attack", nullptr);
    EXPECT_EQ (second.getChild (0)[IDs::linkID].toString(), "");
}
