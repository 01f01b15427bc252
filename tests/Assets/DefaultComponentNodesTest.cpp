/*
 * Checks the value trees that the default node factories build for six kinds of component. The
 * factories share one signature, so tables of cases call them through a function pointer and
 * compare names, order, types and bounds. One table covers the saved property order and the values
 * common to the kinds, a second covers how position and size are fitted to the canvas, and the
 * remaining tests read the values peculiar to a kind. Nodes are built afresh from plain integers,
 * so no test depends on another having run.
 */
#include "Assets/DefaultComponentNodes.h"
#include "Assets/StandInAssetsFolder.h"

#include <Parameters/AssetsLocation.h>
#include <Parameters/Identifiers.h>

#include <gtest/gtest.h>

namespace
{
using DefaultNodesFactory = juce::ValueTree (*) (int, int, int, int, int, int);

// Reads names by index rather than by lookup, because the index order is the order in which the
// properties were first set, and that is what the order test is about.
juce::StringArray defaultNodesPropertyNames (const juce::ValueTree& node)
{
    juce::StringArray names;

    for (int i = 0; i < node.getNumProperties(); ++i)
        names.add (node.getPropertyName (i).toString());

    return names;
}

// Adds nothing to its base. It gives the tests a suite name of their own, and all of them run on
// it, including those that read no image path.
struct DefaultNodesTest : StandInAssetsFolder
{
};

struct DefaultNodesKindCase
{
    const char* factoryName;
    // The arguments are, in order, the kind index, the component index, x, y, canvas width and
    // canvas height. All six are ints, so the compiler will not notice two of them swapped.
    DefaultNodesFactory factory;
    const char* type;
    int guiType;
    // Names separated by single spaces, matched as one string. A property that is added, dropped
    // or moved fails the comparison, so a deliberate change to a factory needs the same change
    // here.
    const char* propertiesInOrder;
};
} // namespace

TEST_F (DefaultNodesTest, EachFactoryWritesItsKindsPropertiesInTheSavedOrder)
{
    const DefaultNodesKindCase cases[] = {
        { "button", createDefaultButtonNode, "BUTTON", 3,
          "guiType compIndex buttonIndex x y w h opacity toggle onImageName onImagePath offImageName "
          "offImagePath "
          "numFrames onButtonW onButtonH offButtonW offButtonH linkID panelId toggleState componentValue" },
        { "midi meter", createDefaultMidiMeterNode, "MIDIMETER", 10,
          "guiType compIndex midiMeterIndex x y w h opacity onImageName onImagePath offImageName "
          "offImagePath "
          "numFrames toggleState" },
        { "drum pad", createDefaultDrumPadNode, "DRUMPAD", 9,
          "guiType compIndex drumIndex x y w h opacity drumImageName colorizeDrumPad drumImagePath midiNote "
          "drumPadOffColor drumPadOnColor toggleState" },
        { "expansion browser", createDefaultExpansionBrowserNode, "ASSETBROWSER", 15,
          "guiType compIndex browserIndex browserMode x y w h opacity linkID panelId" },
        { "meter", createDefaultMeterNode, "METER", 6,
          "guiType compIndex meterIndex x y w h opacity onImageName onImagePath offImageName offImagePath "
          "minReading maxReading linkID" },
        { "VU meter", createDefaultVUMeterNode, "VUMETER", 7,
          "guiType compIndex vuMeterIndex x y w h opacity stripImageName stripImagePath imageWidth "
          "frameHeight "
          "minReading maxReading linkID" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.factoryName);
        // The kind index 5 and component index 12 differ on purpose: equal numbers would hide a
        // factory that wrote one in place of the other.
        const auto node = c.factory (5, 12, 100, 100, 1000, 600);

        // A factory hands back a detached node, and the caller decides where to attach it. A
        // ValueTree can have only one parent.
        EXPECT_FALSE (node.getParent().isValid());
        EXPECT_EQ (node.getType().toString(), c.type);
        EXPECT_EQ (defaultNodesPropertyNames (node).joinIntoString (" "), c.propertiesInOrder);
        EXPECT_EQ (node.getNumChildren(), 0);
        EXPECT_EQ ((int) node[IDs::guiType], c.guiType);
        EXPECT_EQ ((int) node[IDs::compIndex], 12);
        // This property has another name in each kind (buttonIndex, drumIndex and so on) but sits
        // third in all six, after guiType and compIndex, so it is read by position.
        EXPECT_EQ ((int) node.getProperty (node.getPropertyName (2)), 5); // the kind index
        // The type is checked apart from the value, because an int 1 would convert to 1.0 and pass
        // the next line, yet it would be written as "1" instead of "1.0".
        EXPECT_TRUE (node[IDs::opacity].isDouble());
        EXPECT_DOUBLE_EQ ((double) node[IDs::opacity], 1.0);
    }
}

TEST_F (DefaultNodesTest, FactoriesFitTheirDefaultSizeIntoTheCanvasWithLimitsNeverBelowFifty)
{
    struct Case
    {
        const char* what;
        DefaultNodesFactory factory;
        int x, y, canvasWidth, canvasHeight;
        juce::Rectangle<int> expected;
    };

    // The size is first cut to the canvas, then each coordinate is held between 0 and the larger
    // of 50 and canvas minus size. For the first button, x -20 becomes 0 and y 700 becomes 600 -
    // 44 = 556. On a 30 x 30 canvas the button shrinks to 30, canvas minus size is 0, and the
    // floor of 50 takes over: 80 becomes 50, while 40 stays. The browser is cut to a height of
    // 200, so its y of 100 also drops to 50.
    const Case cases[] = {
        { "button below and left of the canvas",
          createDefaultButtonNode,
          -20,
          700,
          1000,
          600,
          { 0, 556, 44, 44 } },
        { "button on a tiny canvas", createDefaultButtonNode, 80, 80, 30, 30, { 50, 50, 30, 30 } },
        { "button on a tiny canvas, inside the limits",
          createDefaultButtonNode,
          40,
          20,
          30,
          30,
          { 40, 20, 30, 30 } },
        { "VU meter past the right edge",
          createDefaultVUMeterNode,
          900,
          10,
          1000,
          600,
          { 872, 10, 128, 72 } },
        { "meter past the bottom", createDefaultMeterNode, 10, 590, 1000, 600, { 10, 504, 24, 96 } },
        { "drum pad where asked", createDefaultDrumPadNode, 300, 200, 1000, 600, { 300, 200, 102, 102 } },
        { "MIDI meter at the corner",
          createDefaultMidiMeterNode,
          5000,
          -5000,
          1000,
          600,
          { 956, 0, 44, 44 } },
        { "browser taller than the canvas",
          createDefaultExpansionBrowserNode,
          700,
          100,
          1000,
          200,
          { 600, 50, 400, 200 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto node = c.factory (0, 0, c.x, c.y, c.canvasWidth, c.canvasHeight);
        // Comparing whole rectangles puts all four numbers into one failure message, which shows
        // whether the size or the position went wrong.
        EXPECT_EQ (juce::Rectangle<int> ((int) node[IDs::x], (int) node[IDs::y], (int) node[IDs::w],
                                         (int) node[IDs::h]),
                   c.expected);
    }
}

TEST_F (DefaultNodesTest, ButtonAndMidiMeterShowTheDefaultButtonImages)
{
    // Both nodes are temporaries held by the initializer list, which lives until the loop ends, so
    // the reference stays valid. ValueTree copies share their data, so filling the list is cheap.
    for (const auto& node : { createDefaultButtonNode (0, 0, 0, 0, 1000, 600),
                              createDefaultMidiMeterNode (0, 0, 0, 0, 1000, 600) })
    {
        SCOPED_TRACE (node.getType().toString());
        EXPECT_EQ (node[IDs::onImageName].toString(), "default_onButton");
        EXPECT_EQ (node[IDs::onImagePath].toString(), assetPath ("default_onButton.png"));
        EXPECT_EQ (node[IDs::offImageName].toString(), "default_offButton");
        EXPECT_EQ (node[IDs::offImagePath].toString(), assetPath ("default_offButton.png"));
        // A missing property reads as a void var, which converts to 0 or false. The type checks
        // here are what tell a stored 0 or false from one that was never written.
        EXPECT_TRUE (node[IDs::numFrames].isInt());
        EXPECT_EQ ((int) node[IDs::numFrames], 0);
        EXPECT_TRUE (node[IDs::toggleState].isBool());
        EXPECT_FALSE ((bool) node[IDs::toggleState]);
    }

    const auto button = createDefaultButtonNode (0, 0, 0, 0, 1000, 600);
    EXPECT_TRUE (button[IDs::toggle].isBool());
    EXPECT_TRUE ((bool) button[IDs::toggle]);
    // These four are the button's own properties. The MIDI meter has none of them, as the order
    // table shows, so they are checked outside the shared loop.
    for (const auto& size : { IDs::onButtonW, IDs::onButtonH, IDs::offButtonW, IDs::offButtonH })
        EXPECT_EQ ((int) button[size], 256);
    EXPECT_TRUE (button[IDs::componentValue].isDouble());
    // An absent property would read as an empty text too. That the link and panel id are really
    // written is settled by the order table, not by these two lines.
    EXPECT_EQ (button[IDs::linkID].toString(), "");
    EXPECT_EQ (button[IDs::panelId].toString(), "");
}

TEST_F (DefaultNodesTest, DrumPadPlaysItsIndexAboveTheBassDrumNote)
{
    const auto pad = createDefaultDrumPadNode (3, 0, 0, 0, 1000, 600);

    // The note is 36 plus the kind index: pad 3 gives 39 and pad 0 gives 36. The component index
    // is 0 in both calls and plays no part.
    EXPECT_EQ ((int) pad[IDs::midiNote], 39);
    EXPECT_EQ ((int) createDefaultDrumPadNode (0, 0, 0, 0, 1000, 600)[IDs::midiNote], 36);
    EXPECT_EQ (pad[IDs::drumImageName].toString(), "default_drumpad_bw");
    EXPECT_EQ (pad[IDs::drumImagePath].toString(), assetPath ("default_drumpad_bw.png"));
    EXPECT_TRUE ((bool) pad[IDs::colorizeDrumPad]);
    // Colours are saved as text of eight hex digits with alpha first, so they are compared as
    // strings, not as colour objects.
    EXPECT_EQ (pad[IDs::drumPadOffColor].toString(), "ffff0000");
    EXPECT_EQ (pad[IDs::drumPadOnColor].toString(), "ffffff00");
}

TEST_F (DefaultNodesTest, MetersReadTheLeftOutputOverTheirDecibelRange)
{
    const auto meter = createDefaultMeterNode (0, 0, 0, 0, 1000, 600);
    EXPECT_EQ (meter[IDs::onImageName].toString(), "default_onmeter");
    EXPECT_EQ (meter[IDs::onImagePath].toString(), assetPath ("default_onmeter.png"));
    EXPECT_EQ (meter[IDs::offImageName].toString(), "default_offmeter");
    EXPECT_EQ (meter[IDs::offImagePath].toString(), assetPath ("default_offmeter.png"));

    const auto vuMeter = createDefaultVUMeterNode (0, 0, 0, 0, 1000, 600);
    EXPECT_EQ (vuMeter[IDs::stripImageName].toString(), "default_vumeter");
    EXPECT_EQ (vuMeter[IDs::stripImagePath].toString(), assetPath ("default_vumeter.png"));
    EXPECT_EQ ((int) vuMeter[IDs::imageWidth], 256);
    EXPECT_EQ ((int) vuMeter[IDs::frameHeight], 256);

    // The two meters differ in their images but share the reading range and the link, so one loop
    // holds them to the same values.
    for (const auto& node : { meter, vuMeter })
    {
        EXPECT_TRUE (node[IDs::minReading].isDouble());
        EXPECT_DOUBLE_EQ ((double) node[IDs::minReading], -60.0);
        EXPECT_DOUBLE_EQ ((double) node[IDs::maxReading], 12.0);
        EXPECT_EQ (node[IDs::linkID].toString(), "L Out");
    }
}

TEST_F (DefaultNodesTest, ExpansionBrowserStartsUnlinkedInExpansionMode)
{
    const auto browser = createDefaultExpansionBrowserNode (1, 0, 0, 0, 1000, 600);
    EXPECT_EQ (browser[IDs::browserMode].toString(), "expansion");
    EXPECT_EQ (browser[IDs::linkID].toString(), "");
    EXPECT_EQ (browser[IDs::panelId].toString(), "");
    // A void read would not tell a missing property from an empty one, so hasProperty is asked
    // directly: a new browser node carries no visible property at all.
    EXPECT_FALSE (browser.hasProperty (IDs::visible));
}
