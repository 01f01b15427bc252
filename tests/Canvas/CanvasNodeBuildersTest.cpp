/*
 * Checks the functions that create ValueTree nodes for new canvas controls: the type, index and
 * default size of a node, how its bounds are fitted to the canvas, and the property defaults it
 * starts with. The broader checks are tables of builder function pointers with one shared
 * signature, so a single loop calls a builder, reads the returned node and compares it with the
 * row. The arguments are the index within the kind, compIndex, x, y, canvas width and canvas
 * height. The fixture supplies the assets folder behind the expected default image paths. No
 * canvas is opened, and the nodes are examined while still detached.
 */
#include "Canvas/CanvasNodeBuilders.h"
#include "Assets/StandInAssetsFolder.h"

#include <Parameters/AssetsLocation.h>
#include <Parameters/Identifiers.h>

#include <gtest/gtest.h>

namespace
{
using CanvasBuilder = juce::ValueTree (*) (int, int, int, int, int, int);

// Packs the four stored properties into one rectangle, so that a test compares position and size
// in one expectation. A missing property converts to 0 here, so a node without bounds reads as an
// empty rectangle at the origin.
juce::Rectangle<int> canvasBuildersBounds (const juce::ValueTree& node)
{
    return { (int) node[IDs::x], (int) node[IDs::y], (int) node[IDs::w], (int) node[IDs::h] };
}

// TEST_F takes the suite name from the fixture class, so the empty struct gives these tests their
// own name while its behaviour comes entirely from the base.
struct CanvasNodeBuildersTest : StandInAssetsFolder
{
};
} // namespace

TEST_F (CanvasNodeBuildersTest, EachKindHasItsTypeCodeIndexAndDefaultSize)
{
    struct Case
    {
        // One pointer type serves the whole table, so a builder must keep these six int parameters
        // in the same order to be listed here.
        CanvasBuilder builder;
        const char* type;
        int guiType; // 0: the kind carries none
        // Kept as text because the property that holds the index has a different name for each
        // kind; the loop turns it into an Identifier to look it up.
        const char* indexProperty;
        int defaultWidth, defaultHeight;
    };

    const Case cases[] = {
        { createKnobNode, "KNOB", 1, "knobIndex", 54, 54 },
        { createFaderNode, "FADER", 2, "faderIndex", 28, 156 },
        { createDropDownNode, "DROPDOWN", 5, "dropDownIndex", 90, 25 },
        { createKeyboardNode, "KEYBOARD", 8, "keyboardIndex", 316, 50 },
        { createVendorButtonNode, "VENDORBUTTON", 11, "vendorButtonIndex", 90, 25 },
        { createAnalyzerNode, "ANALYZER", 12, "analyzerIndex", 400, 200 },
        { createVisualEQNode, "VisualEQ", 14, "visualEQIndex", 400, 200 },
        { createPluginToolbarNode, "PluginToolbar", 16, "toolbarIndex", 300, 32 },
        { createGranularVisualNode, "GranularVisual", 0, "granularVisualIndex", 420, 210 },
        { createStaticImageNode, "STATICIMAGE", 0, "staticImageIndex", 300, 300 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        // The index 4 and compIndex 0 differ, so swapped arguments would show in the two index
        // checks. At (100, 50) on a 1000 x 600 canvas even the largest row, 420 x 210, ends at
        // (520, 260), so fitting alters nothing in this test.
        const auto node = c.builder (4, 0, 100, 50, 1000, 600);

        // A ValueTree can have only one parent, so the builder must hand back a detached node that
        // its caller can append.
        EXPECT_FALSE (node.getParent().isValid());
        EXPECT_EQ (node.getType().toString(), c.type);
        // Presence is compared as well as the value, because an absent property read as an int
        // gives 0.
        EXPECT_EQ (node.hasProperty (IDs::guiType), c.guiType != 0);
        if (c.guiType != 0)
        {
            EXPECT_EQ ((int) node[IDs::guiType], c.guiType);
        }
        EXPECT_EQ ((int) node[IDs::compIndex], 0);
        EXPECT_EQ ((int) node[juce::Identifier (c.indexProperty)], 4);
        EXPECT_EQ (canvasBuildersBounds (node),
                   juce::Rectangle<int> (100, 50, c.defaultWidth, c.defaultHeight));
        // The builder assigns no layer, and the property must be absent rather than empty.
        EXPECT_FALSE (node.hasProperty (IDs::layerID));
    }
}

// Apart from the keyboard's height and the static images, the expected bounds follow one rule: a
// side longer than the canvas is cut to it, then the position is limited to the range from 0 to
// max(50, canvas size - node size).
TEST_F (CanvasNodeBuildersTest, NewNodesAreFittedIntoTheCanvas)
{
    struct Case
    {
        const char* what;
        CanvasBuilder builder;
        int x, y, canvasWidth, canvasHeight;
        juce::Rectangle<int> expected;
    };

    // On the 60 px canvas the knob keeps its 54 px; 60 - 54 = 6 is below 50, so x 500 becomes 50.
    // On the 40 px canvas the width is cut to 40 and x is again 50, so a node may extend past a
    // very small canvas. The keyboard keeps its height of 50 even on a canvas 30 high, while its
    // width is cut from 316 to 200. Static images stay at the given point with 300 x 300, even at
    // negative coordinates.
    const Case cases[] = {
        { "knob past the bottom right", createKnobNode, 990, 590, 1000, 600, { 946, 546, 54, 54 } },
        { "knob left of the canvas", createKnobNode, -20, 10, 1000, 600, { 0, 10, 54, 54 } },
        { "knob on a 60 px wide canvas", createKnobNode, 500, 10, 60, 600, { 50, 10, 54, 54 } },
        { "knob on a 40 px wide canvas", createKnobNode, 500, 10, 40, 600, { 50, 10, 40, 54 } },
        { "fader taller than the canvas", createFaderNode, 10, 300, 1000, 100, { 10, 50, 28, 100 } },
        { "drop-down past the right edge", createDropDownNode, 995, 10, 1000, 600, { 910, 10, 90, 25 } },
        { "analyzer wider than the canvas", createAnalyzerNode, 30, 30, 300, 600, { 30, 30, 300, 200 } },
        { "keyboard at the bottom", createKeyboardNode, 10, 590, 1000, 600, { 10, 550, 316, 50 } },
        { "keyboard on a low canvas", createKeyboardNode, 10, 90, 1000, 30, { 10, 50, 316, 50 } },
        { "keyboard on a narrow canvas", createKeyboardNode, 90, 10, 200, 600, { 50, 10, 200, 50 } },
        { "vendor button above the canvas", createVendorButtonNode, 10, -40, 1000, 600, { 10, 0, 90, 25 } },
        { "visual EQ past the right edge", createVisualEQNode, 800, 500, 1000, 600, { 600, 400, 400, 200 } },
        { "granular visual past the bottom",
          createGranularVisualNode,
          0,
          500,
          1000,
          600,
          { 0, 390, 420, 210 } },
        { "toolbar past the right edge", createPluginToolbarNode, 990, 0, 1000, 600, { 700, 0, 300, 32 } },
        { "image exactly at the point", createStaticImageNode, 950, 580, 1000, 600, { 950, 580, 300, 300 } },
        { "image off the canvas", createStaticImageNode, -40, -10, 100, 100, { -40, -10, 300, 300 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Both indexes are 0 because only the bounds are compared here.
        EXPECT_EQ (canvasBuildersBounds (c.builder (0, 0, c.x, c.y, c.canvasWidth, c.canvasHeight)),
                   c.expected);
    }
}

TEST_F (CanvasNodeBuildersTest, KnobsAndFadersShowTheDefaultArtAndGetTheirOwnLayerLinks)
{
    const auto knob = createKnobNode (0, 0, 0, 0, 1000, 600);
    EXPECT_EQ (knob[IDs::stripImageName].toString(), "default_knob");
    EXPECT_EQ (knob[IDs::stripImagePath].toString(), assetPath ("default_knob.png"));
    EXPECT_EQ ((int) knob[IDs::imageWidth], 256);
    EXPECT_EQ ((int) knob[IDs::frameHeight], 256);
    // The strip is described by image width and frame height alone; a new knob stores no frame
    // count.
    EXPECT_FALSE (knob.hasProperty (IDs::numFrames));
    EXPECT_DOUBLE_EQ ((double) knob[IDs::rotaryStartAngle], -135.0);
    EXPECT_DOUBLE_EQ ((double) knob[IDs::rotarySweepAngle], 270.0);
    // The type is checked apart from the value, since an int 1 would also convert to true.
    EXPECT_TRUE (knob[IDs::knobHardStops].isBool());
    EXPECT_TRUE ((bool) knob[IDs::knobHardStops]);
    EXPECT_DOUBLE_EQ ((double) knob[IDs::knobHardStart], 0.0);
    EXPECT_DOUBLE_EQ ((double) knob[IDs::knobHardStop], 1.0);
    EXPECT_EQ (knob[IDs::knobMotionMode].toString(), "filmstrip");

    const auto fader = createFaderNode (0, 0, 0, 0, 1000, 600);
    EXPECT_EQ (fader[IDs::faderImageName].toString(), "default_vertfader");
    EXPECT_EQ (fader[IDs::faderImagePath].toString(), assetPath ("default_vertfader.png"));

    // A second knob is built so that its child node can be compared with the first one's at the
    // end of the test.
    const auto secondKnob = createKnobNode (1, 0, 0, 0, 1000, 600);

    // The braced list copies the ValueTree handles, not their data, so the loop looks at the very
    // nodes built above.
    for (const auto& node : { knob, fader, secondKnob })
    {
        SCOPED_TRACE (node.getType().toString());
        // An absent property reads back as an empty string too, so presence and emptiness need
        // separate checks.
        EXPECT_TRUE (node.hasProperty (IDs::linkID));
        EXPECT_EQ (node[IDs::linkID].toString(), "");
        EXPECT_TRUE (node[IDs::useLayerLinkID].isBool());
        EXPECT_FALSE ((bool) node[IDs::useLayerLinkID]);
        EXPECT_DOUBLE_EQ ((double) node[IDs::opacity], 1.0);
        // ASSERT ends the test if the count is wrong, since the child lookups below would then
        // work on invalid trees.
        ASSERT_EQ (node.getNumChildren(), 1);
        const auto links = node.getChild (0);
        EXPECT_EQ (links.getType(), IDs::LAYERLINKIDS);
        ASSERT_EQ (links.getNumChildren(), 1);
        EXPECT_EQ (links.getChild (0).getType(), IDs::LINKID);
        EXPECT_EQ (links.getChild (0)[IDs::linkID].toString(), "");
    }

    // ValueTree's == tells whether two handles refer to the same node, not whether the contents
    // match. The two subtrees look alike, so this shows that the builder creates a fresh one for
    // each knob; with a shared one, an edit made for one knob would reach the other.
    EXPECT_FALSE (knob.getChild (0) == secondKnob.getChild (0));
}

TEST_F (CanvasNodeBuildersTest, DropDownSelectsPresetsWithItsOwnPopupColours)
{
    const auto dropDown = createDropDownNode (2, 0, 0, 0, 1000, 600);

    EXPECT_EQ ((int) dropDown[IDs::dropDownIndex], 2);
    EXPECT_EQ (dropDown[IDs::bgColor].toString(), "ff263238");
    EXPECT_EQ (dropDown[IDs::textColor].toString(), "ffffffff");
    EXPECT_EQ (dropDown[IDs::outlineColor].toString(), "ff8e989b");
    EXPECT_EQ (dropDown[IDs::arrowColor].toString(), "ffffffff");
    EXPECT_EQ (dropDown[IDs::popupBackgroundColor].toString(), "ff151a1d");
    EXPECT_EQ (dropDown[IDs::popupHighlightColor].toString(), "55ff9500");
    EXPECT_EQ (dropDown[IDs::dropDownTypeface].toString(), "<Sans-Serif>");
    EXPECT_TRUE (dropDown[IDs::centeredText].isBool());
    EXPECT_FALSE ((bool) dropDown[IDs::centeredText]);
    EXPECT_EQ (dropDown[IDs::linkID].toString(), "Preset Select");
    EXPECT_FALSE (dropDown.hasProperty (IDs::presetType));
}

TEST_F (CanvasNodeBuildersTest, OtherKindsCarryTheirLayoutDefaults)
{
    struct Case
    {
        CanvasBuilder builder;
        const char* property;
        // juce::var keeps the type of the literal in the row: 0 is an int, 0.0 a double, false a
        // bool and quoted text a string. The form of the literal is therefore part of the
        // expectation, and writing 1 for 1.0 would make a row fail.
        juce::var expected;
    };

    const Case cases[] = {
        { createKeyboardNode, "whiteNoteColor", "ffffffff" },
        { createKeyboardNode, "blackNoteColor", "ff000000" },
        { createKeyboardNode, "lineColor", "66000000" },
        { createKeyboardNode, "keyOverColor", "80ffff00" },
        { createKeyboardNode, "keyDownColor", "ffb6b600" },
        { createKeyboardNode, "keyWidth", 0.25 },
        { createKeyboardNode, "keyRangeStart", 0.0 },
        { createKeyboardNode, "keyRangeEnd", 127.0 },
        { createVendorButtonNode, "buttonOffColor", "ff263238" },
        { createVendorButtonNode, "buttonOnColor", "ff181f22" },
        { createVendorButtonNode, "textOffColor", "ffffffff" },
        { createVendorButtonNode, "textOnColor", "ffffffff" },
        { createVendorButtonNode, "borderColor", "ffffffff" },
        { createVendorButtonNode, "vendorName", "" },
        { createVendorButtonNode, "vendorUrl", "" },
        { createVendorButtonNode, "toggleState", false },
        { createAnalyzerNode, "bgColor", "ff263238" },
        { createAnalyzerNode, "freqColor", "ffffffff" },
        { createVisualEQNode, "enabled", true },
        { createVisualEQNode, "displayMode", 0 },
        { createVisualEQNode, "useOpenGL", false },
        { createVisualEQNode, "showSpectrum", true },
        { createVisualEQNode, "showPreEQ", false },
        { createVisualEQNode, "showPostEQ", true },
        { createVisualEQNode, "spectrumOpacity", 0.5 },
        { createVisualEQNode, "showSpectrogram", false },
        { createVisualEQNode, "spectrogramOpacity", 0.3 },
        { createVisualEQNode, "enableGlow", true },
        { createVisualEQNode, "glowIntensity", 0.6 },
        { createVisualEQNode, "enableGradient", true },
        { createVisualEQNode, "gradientOpacity", 0.3 },
        { createVisualEQNode, "enableAnimations", true },
        { createVisualEQNode, "animationSpeed", 1.0 },
        { createVisualEQNode, "linkID", "visualEQEnabled" },
        { createPluginToolbarNode, "toolbarBgColor", "cc151a1d" },
        { createPluginToolbarNode, "toolbarTextColor", "ffffffff" },
        { createPluginToolbarNode, "toolbarAccentColor", "ffff9500" },
        { createPluginToolbarNode, "toolbarScales", "75,100,125,150" },
        { createPluginToolbarNode, "toolbarShowReset", true },
        { createPluginToolbarNode, "visible", true },
        { createGranularVisualNode, "name", "Granular Visual" },
        { createGranularVisualNode, "linkID", "granularMix" },
        { createGranularVisualNode, "opacity", 1.0 },
        { createGranularVisualNode, "visible", true },
        { createGranularVisualNode, "defaultVisible", true },
        { createGranularVisualNode, "granularMix", 54.0 },
        { createGranularVisualNode, "granularSizeMs", 120.0 },
        { createGranularVisualNode, "granularTexture", 62.0 },
        { createGranularVisualNode, "granularFreeze", 0.0 },
        { createGranularVisualNode, "granularDensity", 42.0 },
        { createGranularVisualNode, "granularSpray", 18.0 },
        { createGranularVisualNode, "granularDirection", 0.0 },
        { createGranularVisualNode, "granularPitch", 0.0 },
        { createGranularVisualNode, "granularSpread", 58.0 },
        { createGranularVisualNode, "granularFeedback", 12.0 },
        { createGranularVisualNode, "granularMotionRate", 0.35 },
        { createGranularVisualNode, "granularMotionDepth", 24.0 },
        { createGranularVisualNode, "primaryColour", "ff24d9ff" },
        { createGranularVisualNode, "secondaryColour", "ffff4dff" },
    };

    for (const auto& c : cases)
    {
        const auto node = c.builder (0, 0, 0, 0, 1000, 600);
        SCOPED_TRACE (node.getType().toString() + "." + c.property);
        // operator[] returns a reference into the node, so the node must stay alive while the
        // value is read.
        const auto& value = node[juce::Identifier (c.property)];
        // ASSERT returns from the test body, so a missing property also skips the rows after it.
        ASSERT_TRUE (node.hasProperty (juce::Identifier (c.property)));
        // Same value and same kind of value, as a saved file would read back.
        EXPECT_TRUE (value == c.expected);
        // The == of var converts between types, so 0, 0.0 and false compare equal. The type checks
        // are what tell displayMode 0 from useOpenGL false and keyRangeStart 0.0.
        EXPECT_EQ (value.isString(), c.expected.isString());
        EXPECT_EQ (value.isBool(), c.expected.isBool());
        EXPECT_EQ (value.isDouble(), c.expected.isDouble());
        EXPECT_EQ (value.isInt(), c.expected.isInt());
    }
}

// Absence is checked with hasProperty because an unset colour and one stored as empty text would
// read the same.
TEST_F (CanvasNodeBuildersTest, OptionalPropertiesStayAbsentOnNewNodes)
{
    const auto visualEQ = createVisualEQNode (0, 0, 0, 0, 1000, 600);
    for (const auto& colour : { "backgroundColor", "gridColor", "curveColor", "glowColor", "spectrumColor",
                                "nodeColor", "nodeActiveColor" })
        EXPECT_FALSE (visualEQ.hasProperty (juce::Identifier (colour))) << colour;
    // Unlike a knob or fader, a new visual EQ has no child node for layer links.
    EXPECT_EQ (visualEQ.getNumChildren(), 0);

    EXPECT_FALSE (createKeyboardNode (0, 0, 0, 0, 1000, 600).hasProperty ("keynotMappedColor"));
    EXPECT_FALSE (
        createGranularVisualNode (0, 0, 0, 0, 1000, 600).hasProperty (IDs::authorExplicitGranularVisual));
}

TEST_F (CanvasNodeBuildersTest, StaticImageForAFileTakesItsNamePathAndBoundsUnfitted)
{
    // getSiblingFile only forms a path, and the test does not create the file. The name has two
    // dots, and only the part after the last one is the extension, so the stored name keeps its
    // .v2.
    const auto file = assets.getSiblingFile ("dropped art.v2.png");
    // After the file come index 3, compIndex 7, then x, y, width and height. No canvas size is
    // passed, so there is nothing to fit to: the negative x and the 5000 px width come back
    // unchanged.
    const auto image = createStaticImageNodeForFile (file, 3, 7, -40, 900, 5000, 12);

    EXPECT_EQ (image.getType(), IDs::STATICIMAGE);
    EXPECT_FALSE (image.getParent().isValid());
    EXPECT_EQ (image[IDs::staticImageName].toString(), "dropped art.v2");
    EXPECT_EQ (image[IDs::staticImagePath].toString(), file.getFullPathName());
    EXPECT_EQ (canvasBuildersBounds (image), juce::Rectangle<int> (-40, 900, 5000, 12));
    EXPECT_EQ ((int) image[IDs::staticImageIndex], 3);
    EXPECT_EQ ((int) image[IDs::compIndex], 7);
    EXPECT_FALSE ((bool) image[IDs::lockAspectRatio]);
    EXPECT_FALSE ((bool) image[IDs::hueSaturationOn]);
    EXPECT_DOUBLE_EQ ((double) image[IDs::hue], 50.0);
    EXPECT_DOUBLE_EQ ((double) image[IDs::saturation], 50.0);
    EXPECT_DOUBLE_EQ ((double) image[IDs::lightness], 0.0);
    EXPECT_EQ (image[IDs::panelId].toString(), "");
    EXPECT_TRUE (image[IDs::toggleState].isBool());
    EXPECT_FALSE ((bool) image[IDs::toggleState]);
    EXPECT_FALSE (image.hasProperty (IDs::guiType));
    EXPECT_FALSE (image.hasProperty (IDs::assetName));

    // Without a file, name and path fall back to the default image in the assets folder.
    const auto defaultImage = createStaticImageNode (0, 0, 10, 10, 1000, 600);
    EXPECT_EQ (defaultImage[IDs::staticImageName].toString(), "default_static");
    EXPECT_EQ (defaultImage[IDs::staticImagePath].toString(), assetPath ("default_static.png"));
}
