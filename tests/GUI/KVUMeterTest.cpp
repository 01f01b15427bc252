/*
 * Checks a meter that polls a level and draws one frame of a vertical strip, first by itself and
 * then inside the designer component that builds it from a property tree. The first tests hand a
 * level callback and a painted strip straight to the meter and read back its frame index, trimmed
 * size and alpha. The later ones put a node under the GUI tree, let the design build its meter,
 * then change node properties or the canvas's level and look at the result. Levels arrive by
 * polling, so the message loop has to run before a drawn frame is checked.
 */
#include "GUI/KVUMeter.h"
#include "GUI/KVUMeterDesign.h"
#include "Parameters/AssetsLocation.h"
#include "Parameters/Identifiers.h"
#include "Parameters/KUndoManager.h"
#include "TestSupport.h"

#include "ControlTestHelpers.h"
#include "FakeDesignCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
/** A canvas whose level a test sets. */
struct VUMeterLevelCanvas : FakeDesignCanvas
{
    // The base is called for what it records, not for its answer: the link it was asked for is
    // later read from askedMeterLinks. The value returned is the test's own level.
    float getMeterLevel (const juce::String& linkID) const override
    {
        FakeDesignCanvas::getMeterLevel (linkID);
        return level;
    }

    // Starts at the lowest reading of the default node, so a canvas whose level is left alone
    // gives frame 0.
    float level = -60.0f;
};

/** Runs the message loop until the meter has polled the level. */
void vuMeterAwaitLevel (const KVUMeter& meter, float level)
{
    const auto polled = [&]
    {
        // NaN compares unequal to itself, so a plain == would not notice that a NaN level had
        // arrived; both sides being NaN counts as a match.
        const auto current = meter.getCurrentLevel();
        return current == level || (std::isnan (level) && std::isnan (current));
    };
    TestSupport::pumpUntil (polled);
}

/** A strip of frames, each filled with its frame colour only in the area (frame coordinates). */
juce::Image makeVUMeterStrip (int numFrames, int width, int frameHeight, juce::Rectangle<int> opaqueArea,
                              juce::Image::PixelFormat format = juce::Image::ARGB)
{
    // The last argument clears the image first. Outside the opaque area that leaves transparent
    // pixels in ARGB but black ones in RGB, a difference the trimming tests rely on.
    juce::Image strip (format, width, numFrames * frameHeight, true);

    for (int frame = 0; frame < numFrames; ++frame)
        strip.clear (opaqueArea.translated (0, frame * frameHeight), frameColour (frame));

    return strip;
}

// One row of the level table: a range, the level polled within it, and the frame a ten-frame strip
// should then show.
struct VUMeterLevelCase
{
    // Becomes the suffix of the test's name, so it must be unique in the table and hold just
    // letters, digits and underscores, as GoogleTest requires.
    const char* name;
    float lowest, highest, level;
    int expectedFrame; // of 10 frames
};

class KVUMeterLevelTest : public testing::TestWithParam<VUMeterLevelCase>
{
};

TEST_P (KVUMeterLevelTest, ShowsTheFrameOfTheLevel)
{
    const auto& c = GetParam();
    // Copied to a local so that the callback captures a plain float by value instead of referring
    // to the parameter.
    const auto level = c.level;
    KVUMeter meter ([level] { return level; }, makeStrip (10, 16, 8), 8, c.lowest, c.highest, false, 1.0f);
    meter.setSize (32, 32);
    EXPECT_EQ (meter.getNumFrames(), 10);

    // The frame follows the polled level, so checking before the poll could see the meter's
    // starting state.
    vuMeterAwaitLevel (meter, c.level);

    EXPECT_EQ (meter.getFrameIndex(), c.expectedFrame);
    // The index above is what the meter computes; this looks at what it paints, so a right index
    // with a wrong source row would still fail.
    EXPECT_EQ (frameAtCentre (meter, 10), c.expectedFrame);
}

const float vuMeterNaN = std::numeric_limits<float>::quiet_NaN();
const float vuMeterInfinity = std::numeric_limits<float>::infinity();

// The frame is the level's share of the range times the last index, 9, cut to a whole number and
// held within 0 to 9. A level of 11 gives 71 / 72 x 9 = 8.875, so frame 8: the last frame needs
// the full highest reading. A range that is empty, reversed or infinite has no usable share, and
// neither has a NaN level; these cases fall back to frame 0.
INSTANTIATE_TEST_SUITE_P (
    Levels, KVUMeterLevelTest,
    testing::Values (VUMeterLevelCase{ "minus24OnTheDefaultRange", -60.0f, 12.0f, -24.0f,
                                       4 }, // (int) (36 / 72 x 9)
                     VUMeterLevelCase{ "belowTheLowest", -60.0f, 12.0f, -90.0f, 0 },
                     VUMeterLevelCase{ "aboveTheHighest", -60.0f, 12.0f, 30.0f, 9 },
                     VUMeterLevelCase{ "atTheHighest", -60.0f, 12.0f, 12.0f, 9 },
                     VUMeterLevelCase{ "justBelowTheHighest", -60.0f, 12.0f, 11.0f, 8 },
                     VUMeterLevelCase{ "equalReadings", 6.0f, 6.0f, 10.0f, 0 },
                     VUMeterLevelCase{ "missingReadings", 0.0f, 0.0f, -12.0f, 0 },
                     VUMeterLevelCase{ "reversedReadings", 12.0f, -60.0f, 0.0f, 0 },
                     VUMeterLevelCase{ "levelNotANumber", -60.0f, 12.0f, vuMeterNaN, 0 },
                     VUMeterLevelCase{ "infiniteReading", -vuMeterInfinity, 12.0f, 0.0f, 0 }),
    [] (const testing::TestParamInfo<VUMeterLevelCase>& levelCase)
    { return std::string (levelCase.param.name); });

TEST (KVUMeterTest, AStillMeterShowsTheFirstFrameAndAFrameHeightBelowTwoCountsAsOne)
{
    // The level is the highest reading, which would be frame 9 in a moving meter, so frame 0 can
    // come from nothing but the still flag, the argument before the opacity.
    KVUMeter still ([] { return 12.0f; }, makeStrip (10, 16, 8), 8, -60.0f, 12.0f, true, 1.0f);
    still.setSize (16, 16);
    vuMeterAwaitLevel (still, 12.0f);
    EXPECT_EQ (still.getCurrentLevel(), 12.0f); // it polls, but shows frame 0
    EXPECT_EQ (frameAtCentre (still, 10), 0);

    // A strip 3 pixels high with a frame height of 0: taken as 1, it divides into three one-row
    // frames.
    KVUMeter rows ([] { return -60.0f; }, makeStrip (3, 4, 1), 0, -60.0f, 12.0f, false, 1.0f);
    EXPECT_EQ (rows.getFrameHeight(), 1);
    EXPECT_EQ (rows.getNumFrames(), 3);
}

TEST (KVUMeterTest, TrimsEveryFrameToTheUnionOfTheOpaqueContent)
{
    // Ten 30 x 20 frames, opaque only in the middle third of the width; frame 3 also reaches
    // down to row 17, so the rows 4 .. 17 of every frame are kept.
    auto strip = makeVUMeterStrip (10, 30, 20, { 10, 4, 10, 10 });
    // Fills rows 74 to 77 of the strip, which are rows 14 to 17 of frame 3. One frame's extra
    // content must widen the box for all ten, or the frames would no longer line up.
    strip.clear ({ 12, 3 * 20 + 14, 2, 4 }, frameColour (3));
    // If this faint pixel counted, the box would start at column 0 and row 0 and come out 20 x 18
    // instead of 10 x 14.
    strip.setPixelAt (0, 0, juce::Colours::red.withAlpha ((juce::uint8) 8)); // alpha 8 does not count

    // A juce::Image copied by value shares its pixels, so a real copy is needed to notice a change
    // made to the caller's strip.
    const auto original = strip.createCopy();
    KVUMeter meter ([] { return 12.0f; }, strip, 20, -60.0f, 12.0f, false, 1.0f);

    EXPECT_EQ (meter.getFrameWidth(), 10);
    EXPECT_EQ (meter.getFrameHeight(), 14);
    EXPECT_EQ (meter.getNumFrames(), 10);
    EXPECT_EQ (meter.getStripImage().getBounds(), juce::Rectangle<int> (0, 0, 10, 140));
    EXPECT_EQ (meter.getStripImage().getFormat(), juce::Image::ARGB);

    // Frame k of the trimmed strip is the box of frame k.
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ (meter.getStripImage().getPixelAt (5, k * 14 + 3), frameColour (k)) << "frame " << k;

    // The caller's image is left whole.
    EXPECT_EQ (strip.getBounds(), original.getBounds());
    // Column 15, row 10 lies inside the opaque area of frame 0, where trimming or scaling in place
    // would show.
    EXPECT_EQ (strip.getPixelAt (15, 10), original.getPixelAt (15, 10));

    // The trimmed frame fills the meter: its left-most pixels show the content.
    meter.setSize (60, 40);
    // At the highest reading the meter shows frame 9, the colour expected below.
    vuMeterAwaitLevel (meter, 12.0f);
    const auto shot = snapshot (meter);
    // With the clear side thirds still in place, column 1 of 60 would fall in the transparent left
    // third and show no frame colour.
    EXPECT_EQ (shot.getPixelAt (1, 20), frameColour (9));
    EXPECT_EQ (shot.getPixelAt (58, 2), frameColour (9));
}

// The expected alpha is 255 times the opacity, with a negative opacity held at 0: 0.5 gives 127.5,
// hence 128 with a tolerance of 1. An RGB strip has no alpha to scale and stays at 255.
TEST (KVUMeterTest, OpacityScalesAlphaOnlyOnAnAlphaStrip)
{
    struct Case
    {
        const char* name;
        juce::Image::PixelFormat format;
        float opacity;
        int expectedAlpha;
    };

    const Case cases[] = {
        { "argb half", juce::Image::ARGB, 0.5f, 128 },    { "argb zero", juce::Image::ARGB, 0.0f, 0 },
        { "argb negative", juce::Image::ARGB, -1.0f, 0 }, { "argb one", juce::Image::ARGB, 1.0f, 255 },
        { "rgb half", juce::Image::RGB, 0.5f, 255 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto strip = makeVUMeterStrip (4, 12, 10, { 4, 0, 4, 10 }, c.format);
        KVUMeter meter ([] { return -60.0f; }, strip, 10, -60.0f, 12.0f, false, c.opacity);

        // The zero-opacity cases also expect a width of 4, so the box has to come from the strip's
        // alpha before scaling; a fully faded strip would have no opaque content to trim to.
        const auto expectedWidth = c.format == juce::Image::RGB ? 12 : 4; // RGB has nothing to trim by
        EXPECT_EQ (meter.getFrameWidth(), expectedWidth);
        EXPECT_EQ (meter.getStripImage().getFormat(), c.format);
        // The middle of the result is the same source column in both formats: 4 + 2 = 6 in the
        // trimmed ARGB strip and 12 / 2 = 6 in the whole RGB one.
        const auto pixel = meter.getStripImage().getPixelAt (expectedWidth / 2, 5);
        EXPECT_NEAR (pixel.getAlpha(), c.expectedAlpha, 1);
        EXPECT_EQ (strip.getPixelAt (6, 5).getAlpha(), 255); // the caller's copy keeps its alpha
    }
}

TEST (KVUMeterTest, FindsTheOpaqueBoxOnAllAlphaFormats)
{
    auto single = juce::Image (juce::Image::SingleChannel, 20, 40, true);
    // Row 23 of the strip is row 3 of the second 20-pixel frame; the box is given in frame
    // coordinates, not strip coordinates.
    single.clear ({ 5, 23, 3, 4 }, juce::Colours::white); // frame 1, rows 3 .. 6
    EXPECT_EQ (KVUMeter::findOpaqueFrameBox (single, 20), juce::Rectangle<int> (5, 3, 3, 4));

    const auto clear = juce::Image (juce::Image::ARGB, 20, 40, true);
    // With nothing opaque the whole frame is the box, so a clear strip is not trimmed away to
    // nothing. A null image keeps the frame height but has a width of 0.
    EXPECT_EQ (KVUMeter::findOpaqueFrameBox (clear, 20), juce::Rectangle<int> (0, 0, 20, 20));
    EXPECT_EQ (KVUMeter::findOpaqueFrameBox (juce::Image(), 20), juce::Rectangle<int> (0, 0, 0, 20));
}

//==============================================================================
class KVUMeterDesignTest : public ControlDesignFixture
{
protected:
    KVUMeterDesignTest()
        : ControlDesignFixture ("vu-meter-tests")
    {
    }

    void TearDown() override
    {
        // The design is destroyed while the canvas it sits on still exists. The undo manager is
        // one shared instance, so its history is emptied to keep steps on this test's node out of
        // the next test.
        design.reset();
        canvas.reset();
        KUndoManager::getInstance()->clearUndoHistory();
        ControlDesignFixture::TearDown();
    }

    /** The canvas's default VU meter node, with the given properties over it; opacity left out
        when asked. */
    juce::ValueTree defaultNode (bool withOpacity = true)
    {
        juce::ValueTree n (IDs::VUMETER);
        // The press test expects this number back from the canvas when the design is selected.
        n.setProperty (IDs::compIndex, 4, nullptr);
        n.setProperty (IDs::vuMeterIndex, 0, nullptr);
        n.setProperty (IDs::x, 10, nullptr);
        n.setProperty (IDs::y, 20, nullptr);
        n.setProperty (IDs::w, 64, nullptr);
        n.setProperty (IDs::h, 64, nullptr);

        // An absent property and an opacity of 1 are separate cases for the design, so the node
        // can be made without one.
        if (withOpacity)
            n.setProperty (IDs::opacity, 1, nullptr);

        n.setProperty (IDs::stripImageName, "default_vumeter", nullptr);
        n.setProperty (IDs::stripImagePath,
                       assets.getChildFile ("Images/default_vumeter.png").getFullPathName(), nullptr);
        n.setProperty (IDs::imageWidth, 256, nullptr);
        n.setProperty (IDs::frameHeight, 256, nullptr);
        n.setProperty (IDs::minReading, -60, nullptr);
        n.setProperty (IDs::maxReading, 12, nullptr);
        n.setProperty (IDs::linkID, "L Out", nullptr);
        return n;
    }

    // Has to run before make() in tests that expect ten frames: the design loads the file while
    // building its meter, and a missing file brings in the generated 32-frame strip.
    void writeDefaultStrip()
    {
        writePng (assets.getChildFile ("Images/default_vumeter.png"), makeStrip (10, 256, 256));
    }

    // Builds the design in the order tests depend on: node into the GUI tree, design from the
    // node, canvas as parent, meter, then bounds. The canvas is created here, so a test can set
    // its level only afterwards. The member shares its data with the tree passed in, so later
    // changes to it reach the design.
    KVUMeterDesign& make (const juce::ValueTree& n, bool onCanvas = true)
    {
        node = n;
        gui.appendChild (node, nullptr);
        design = std::make_unique<KVUMeterDesign> (node);

        if (onCanvas)
        {
            canvas = std::make_unique<VUMeterLevelCanvas>();
            canvas->addAndMakeVisible (*design);
        }

        design->updateMeter();

        // As the canvas's layout pass does.
        design->setBounds ((int) node[IDs::x], (int) node[IDs::y], (int) node[IDs::w], (int) node[IDs::h]);
        return *design;
    }

    juce::ValueTree node;
    std::unique_ptr<VUMeterLevelCanvas> canvas;
    std::unique_ptr<KVUMeterDesign> design;
};

TEST_F (KVUMeterDesignTest, StillInTheDesignerMovingInPreview)
{
    writeDefaultStrip();
    auto& d = make (defaultNode());
    // Half-way up the range, so a moving meter would leave frame 0 and a still one is told apart
    // from it.
    canvas->level = -24.0f;

    ASSERT_NE (d.getMeter(), nullptr);
    EXPECT_EQ (d.getBounds(), juce::Rectangle<int> (10, 20, 64, 64));
    EXPECT_EQ (d.getMeter()->getNumFrames(), 10);
    EXPECT_TRUE (d.getMeter()->isStill());
    EXPECT_FALSE (takesClicks (*d.getMeter()));

    // Waiting first shows that the level did reach the still meter, so frame 0 is not just a poll
    // that has yet to happen.
    vuMeterAwaitLevel (*d.getMeter(), -24.0f);
    EXPECT_EQ (frameAtCentre (d, 10), 0);

    d.setPreviewMode (true);
    ASSERT_NE (d.getMeter(), nullptr);
    EXPECT_TRUE (takesClicks (*d.getMeter()));
    vuMeterAwaitLevel (*d.getMeter(), -24.0f);
    EXPECT_EQ (frameAtCentre (d, 10), 4); // (int) (36 / 72 x 9)

    // Above the highest reading of 12, so the meter stops at its last frame.
    canvas->level = 20.0f;
    vuMeterAwaitLevel (*d.getMeter(), 20.0f);
    EXPECT_EQ (frameAtCentre (d, 10), 9);
    ASSERT_FALSE (canvas->askedMeterLinks.empty());
    EXPECT_EQ (canvas->askedMeterLinks.back(), "L Out");

    d.setPreviewMode (false);
    vuMeterAwaitLevel (*d.getMeter(), 20.0f);
    EXPECT_EQ (frameAtCentre (d, 10), 0);
}

TEST_F (KVUMeterDesignTest, AMissingOpacityLeavesTheStripOpaqueAndEqualReadingsShowTheFirstFrame)
{
    writeDefaultStrip();
    auto n = defaultNode (false);
    // Makes both readings -60. The level of 0 set below lies above both, yet an empty range gives
    // frame 0, not the last one.
    n.setProperty (IDs::maxReading, -60, nullptr);
    auto& d = make (n);
    d.setPreviewMode (true);
    canvas->level = 0.0f;
    vuMeterAwaitLevel (*d.getMeter(), 0.0f);

    EXPECT_EQ (d.getMeter()->getStripImage().getPixelAt (128, 128).getAlpha(), 255);
    EXPECT_EQ (frameAtCentre (d, 10), 0);

    // Without any readings at all too.
    node.removeProperty (IDs::minReading, nullptr);
    // The design follows its node, so no updateMeter() call is needed after these changes.
    node.removeProperty (IDs::maxReading, nullptr);
    vuMeterAwaitLevel (*d.getMeter(), 0.0f);
    EXPECT_EQ (frameAtCentre (d, 10), 0);

    // An opacity of 0.5 halves the alpha.
    node.setProperty (IDs::opacity, 0.5, nullptr);
    EXPECT_NEAR (d.getMeter()->getStripImage().getPixelAt (128, 128).getAlpha(), 128, 1);
}

TEST_F (KVUMeterDesignTest, PngStripsFromTheAssetsFolder)
{
    // An ARGB strip whose content is the middle third of each frame's width is trimmed; an RGB
    // strip is used whole, and an opacity leaves it opaque.
    const auto argb =
        writePng (assets.getChildFile ("third.png"), makeVUMeterStrip (10, 30, 20, { 10, 0, 10, 20 }));
    // Has the same area painted as the ARGB file; just the pixel format differs, so any difference
    // in the result comes from that.
    const auto rgb = writePng (assets.getChildFile ("plain.png"),
                               makeVUMeterStrip (10, 30, 20, { 10, 0, 10, 20 }, juce::Image::RGB));
    // Guards the case itself: if the PNG were read back with an alpha channel, the RGB checks
    // below would test nothing.
    ASSERT_EQ (juce::ImageFileFormat::loadFrom (rgb).getFormat(), juce::Image::RGB);

    auto n = defaultNode();
    n.setProperty (IDs::stripImageName, "third", nullptr);
    n.setProperty (IDs::stripImagePath, argb.getFullPathName(), nullptr);
    n.setProperty (IDs::frameHeight, 20, nullptr);
    auto& d = make (n);

    ASSERT_NE (d.getMeter(), nullptr);
    EXPECT_EQ (d.getMeter()->getFrameWidth(), 10);
    EXPECT_EQ (d.getMeter()->getNumFrames(), 10);
    EXPECT_EQ (snapshot (d).getPixelAt (1, 32), frameColour (0)); // the third stretched over the design

    node.setProperty (IDs::opacity, 0.4, nullptr);
    // The strip's name still says "third", so getting the RGB image shows that a usable path
    // decides over the name.
    node.setProperty (IDs::stripImagePath, rgb.getFullPathName(), nullptr);
    ASSERT_NE (d.getMeter(), nullptr);
    EXPECT_EQ (d.getMeter()->getStripImage().getFormat(), juce::Image::RGB);
    EXPECT_EQ (d.getMeter()->getFrameWidth(), 30);
    EXPECT_EQ (d.getMeter()->getStripImage().getPixelAt (15, 10), frameColour (0));
    EXPECT_EQ (snapshot (d).getPixelAt (1, 32), juce::Colours::black); // RGB's "clear" is black
}

TEST_F (KVUMeterDesignTest, StripFilesAreFoundInTheAssetsFolder)
{
    const auto file = writePng (assets.getChildFile ("meter strip.png"), makeStrip (10, 16, 8));

    // A path stored on another system is found by its file name and left as it was.
    auto n = defaultNode();
    n.setProperty (IDs::stripImageName, "meter strip", nullptr);
    n.setProperty (IDs::stripImagePath, "C:\\Users\\someone\\skins\\meter strip.png", nullptr);
    n.setProperty (IDs::frameHeight, 8, nullptr);
    auto& d = make (n);
    EXPECT_EQ (d.getMeter()->getNumFrames(), 10);
    EXPECT_EQ (node[IDs::stripImagePath].toString(), "C:\\Users\\someone\\skins\\meter strip.png");

    // Without a path the strip's name is the file's; its full path is written back, without undo.
    KUndoManager::getInstance()->clearUndoHistory();
    // The name is changed while the old path still stands, and emptying the path then leaves the
    // name to find the file by.
    node.setProperty (IDs::stripImageName, "meter strip.png", nullptr);
    node.setProperty (IDs::stripImagePath, "", nullptr);
    EXPECT_EQ (d.getMeter()->getNumFrames(), 10);
    EXPECT_EQ (node[IDs::stripImagePath].toString(), file.getFullPathName());
    EXPECT_FALSE (KUndoManager::getInstance()->canUndo());

    // The canvas's attached image wins over every file, until the strip's name or path changes.
    d.setEmbeddedImages ({ { "meter strip.png", makeStrip (5, 16, 8), 1.0f } });
    // Attached images are handed over first and then used by this update.
    d.updateMeter();
    EXPECT_EQ (d.getMeter()->getNumFrames(), 5);
    // A change of reading must not drop the attached image; the path change below does, and the
    // file's ten frames return.
    node.setProperty (IDs::minReading, -40, nullptr);
    EXPECT_EQ (d.getMeter()->getNumFrames(), 5);
    node.setProperty (IDs::stripImagePath, "meter strip.png", nullptr);
    EXPECT_TRUE (d.getEmbeddedImages().empty());
    EXPECT_EQ (d.getMeter()->getNumFrames(), 10);
}

TEST_F (KVUMeterDesignTest, WithoutALoadableImageTheGeneratedStripStandsIn)
{
    const auto strip = KVUMeterDesign::createGeneratedStrip (64);
    EXPECT_EQ (strip.getBounds(), juce::Rectangle<int> (0, 0, 216, 32 * 64));
    EXPECT_EQ (strip.getFormat(), juce::Image::ARGB);
    EXPECT_EQ (strip.getPixelAt (0, 0).getAlpha(), 0); // cleared outside the plates

    // Frame 0 is sampled near its left end and the last frame near its right end: row 31 x 64 + 32
    // is the middle of frame 31. The lit part runs from green to red.
    const auto first = strip.getPixelAt (8, 32);
    const auto last = strip.getPixelAt (200, 31 * 64 + 32);
    EXPECT_GT (first.getGreen(), 200);
    EXPECT_LT (first.getRed(), 60);
    EXPECT_GT (last.getRed(), 200);
    EXPECT_LT (last.getGreen(), 60);
    EXPECT_EQ (strip.getPixelAt (200, 32), juce::Colour (0xff202833)); // frame 0 lights only its start

    struct Case
    {
        int frameHeight;
        int generatedFrameHeight;
    };

    // A height of 0 or less becomes 64, a small one such as 10 is raised to 24, and 40 is used as
    // it is.
    for (const auto c : { Case{ 0, 64 }, Case{ -3, 64 }, Case{ 10, 24 }, Case{ 40, 40 } })
    {
        SCOPED_TRACE (c.frameHeight);
        // Takes out the previous pass's node, so the tree holds one meter at a time.
        gui.removeAllChildren (nullptr);
        auto n = defaultNode();
        n.setProperty (IDs::stripImageName, "nowhere", nullptr);
        n.setProperty (IDs::stripImagePath, "/no/such/folder/nowhere.png", nullptr);
        n.setProperty (IDs::frameHeight, c.frameHeight, nullptr);
        auto& d = make (n);

        ASSERT_NE (d.getMeter(), nullptr);
        const auto* meter = d.getMeter();
        EXPECT_EQ (meter->getNumFrames(), 32);
        // The meter trims the plates' clear margin of at most two pixels a side.
        EXPECT_GE (meter->getFrameHeight(), c.generatedFrameHeight - 4);
        EXPECT_LE (meter->getFrameHeight(), c.generatedFrameHeight);
        // The generated strip is 216 wide, and two clear pixels trimmed from each side leave at
        // least 212.
        EXPECT_GE (meter->getFrameWidth(), 212);
        EXPECT_EQ (meter->getStripImage().getHeight(), 32 * meter->getFrameHeight());
    }
}

TEST_F (KVUMeterDesignTest, PressesSelectMoveAndOpenTheMenu)
{
    writeDefaultStrip();
    auto& d = make (defaultNode());
    KUndoManager::getInstance()->clearUndoHistory();

    // Every right-click shows one "Move to Layer" sub-menu and then also selects.
    for (int i = 0; i < 3; ++i)
    {
        // Building the menu again and again must not add the layer sub-menu a second time.
        EXPECT_EQ (countSubMenus (d.buildMenuForOpening()), 1);
        EXPECT_EQ (menuItemTexts (d.buildMenuForOpening()),
                   "VU Meter Actions:|Duplicate VU Meter|Remove VU Meter|Move to Layer");
    }

    // This press opens a real menu, which is dismissed below so that it does not stay open into
    // the drag.
    d.mouseDown (pressAt (d, { 30.0f, 30.0f }, rightButton));
    ASSERT_EQ (canvas->selections.size(), 1u);
    EXPECT_EQ (canvas->selections[0], std::make_pair (4, false));
    juce::PopupMenu::dismissAllActiveMenus();

    // A press and a drag in preview too move the design as one step.
    d.setPreviewMode (true);
    d.mouseDown (pressAt (d, { 30.0f, 30.0f }));
    // The pointer goes from (30, 30) to (45, 40), an offset of (15, 10), which takes the node from
    // (10, 20) to (25, 30).
    d.mouseDrag (mouseEvent (d, juce::Point<int> (45, 40), juce::Point<int> (30, 30)));
    EXPECT_EQ (d.getBounds().getPosition(), juce::Point<int> (10, 20)); // the canvas places it...
    EXPECT_EQ ((int) node[IDs::x], 25);                                 // ...from the node
    EXPECT_EQ ((int) node[IDs::y], 30);
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Move VU Meter");
}

TEST_F (KVUMeterDesignTest, LevelsAndRemovalWithoutACanvas)
{
    writeDefaultStrip();
    auto& d = make (defaultNode(), false);
    EXPECT_EQ (d.readLevel ("L Out"), KVUMeterDesign::levelWithoutCanvas);

    d.setPreviewMode (true);
    // Without a canvas the meter still polls through the design and gets the fixed fallback of
    // -12.
    vuMeterAwaitLevel (*d.getMeter(), -12.0f);
    EXPECT_EQ (d.getMeter()->getCurrentLevel(), -12.0f);

    d.setVUMeterIndex (3);
    EXPECT_EQ ((int) node[IDs::vuMeterIndex], 3);

    d.handleMenuResult (DesignWrapper::removeResult);
    // The fixture's own handle keeps the removed node alive, so its missing parent can be checked.
    EXPECT_FALSE (node.getParent().isValid());
}
} // namespace
