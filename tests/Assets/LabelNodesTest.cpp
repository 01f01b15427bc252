/*
 * Checks the value tree that createLabelNode builds: where a new label lands, which properties it
 * carries and in what order, and how its font height is stored. The nodes are read back through
 * the IDs identifiers, with no canvas component involved.
 */
#include "Assets/LabelNodes.h"

#include <Parameters/Identifiers.h>

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

TEST (LabelNodesTest, SizeAndPositionAreClampedIntoTheCanvasWithLimitsNeverBelowFifty)
{
    struct Case
    {
        int x, y, canvasWidth, canvasHeight;
        juce::Rectangle<int> expected;
    };

    // The size is 75 x 75 cut down to the canvas, and the position limit is canvas minus size, but
    // at least 50. On a 1000 canvas 990 becomes 1000 - 75 = 925; on a 40 canvas the limit of 0 is
    // raised to 50, so 45 stays.
    const Case cases[] = {
        { 990, -5, 1000, 600, { 925, 0, 75, 75 } },
        { 45, 60, 40, 30, { 45, 50, 40, 30 } },
        { 200, 100, 1000, 600, { 200, 100, 75, 75 } },
        { -1, 700, 100, 80, { 0, 50, 75, 75 } }, // limits 25 and 5, raised to 50
        { 999, 999, 60, 200, { 50, 125, 60, 75 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + ", " + juce::String (c.y) + " on " + juce::String (c.canvasWidth) +
                      " x " + juce::String (c.canvasHeight));
        const auto label = createLabelNode (0, 0, c.x, c.y, c.canvasWidth, c.canvasHeight, 15.0, "Label");
        EXPECT_EQ (juce::Rectangle<int> ((int) label[IDs::x], (int) label[IDs::y], (int) label[IDs::w],
                                         (int) label[IDs::h]),
                   c.expected);
    }
}

TEST (LabelNodesTest, NewLabelCarriesItsDefaultsWithTheColourBeforeTheText)
{
    const auto label = createLabelNode (2, 6, 10, 20, 1000, 600, 8.5, "Rate");

    // A value tree keeps properties in the order they were first set, so the joined names catch a
    // reordering as well as a missing or extra property.
    juce::StringArray names;
    for (int i = 0; i < label.getNumProperties(); ++i)
        names.add (label.getPropertyName (i).toString());

    EXPECT_EQ (label.getType(), IDs::LABEL);
    EXPECT_FALSE (label.getParent().isValid());
    EXPECT_EQ (label.getNumChildren(), 0);
    EXPECT_EQ (names.joinIntoString (" "),
               "guiType compIndex labelIndex x y w h textColor text fontHeight "
               "labelTypeface dynamicTextEnabled dynamicTextOn dynamicTextOff panelId "
               "toggleState");
    EXPECT_EQ ((int) label[IDs::guiType], 4);
    EXPECT_EQ ((int) label[IDs::compIndex], 6);
    EXPECT_EQ ((int) label[IDs::labelIndex], 2);
    EXPECT_EQ (label[IDs::textColor].toString(), "ffffffff");
    EXPECT_EQ (label[IDs::text].toString(), "Rate");
    EXPECT_TRUE (label[IDs::fontHeight].isDouble());
    EXPECT_DOUBLE_EQ ((double) label[IDs::fontHeight], 8.5);
    EXPECT_EQ (label[IDs::labelTypeface].toString(), "<Sans-Serif>");
    EXPECT_FALSE ((bool) label[IDs::dynamicTextEnabled]);
    EXPECT_EQ (label[IDs::dynamicTextOn].toString(), "On");
    EXPECT_EQ (label[IDs::dynamicTextOff].toString(), "Off");
    EXPECT_EQ (label[IDs::panelId].toString(), "");
    EXPECT_FALSE ((bool) label[IDs::toggleState]);
}

TEST (LabelNodesTest, FontHeightIsStoredAtSinglePrecision)
{
    // 14.3 has no exact binary form, so the stored value equals the float widened to double; 8.5
    // in the test above is exact in both.
    const auto label = createLabelNode (0, 0, 0, 0, 1000, 600, 14.3, "Label");
    EXPECT_EQ ((double) label[IDs::fontHeight], (double) 14.3f);
}
