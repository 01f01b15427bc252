/*
 * Checks the level meter by what it paints: a meter is built from a red unlit image and a green
 * lit image, sized, given time for its timer to read the level, then photographed and measured.
 * The lit fixture stores the row number in its blue channel, so counting red rows from the top
 * gives the level, and the blue values show whether the lit part was shifted. The first half
 * drives KMeter directly with a level callback. The second half drives KMeterDesign through a
 * value tree node, whose property changes decide which meter is shown. Levels arrive only after
 * messages are pumped, while property changes are checked at once.
 */
#include "GUI/KMeter.h"
#include "GUI/KMeterDesign.h"
#include "Parameters/AssetsLocation.h"
#include "Parameters/Identifiers.h"
#include "Parameters/KUndoManager.h"
#include "TestSupport.h"

#include "GUI/ControlImages.h"

#include "ControlTestHelpers.h"
#include "FakeDesignCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
// Pure opaque red. Lit fixture rows have no red and full green, so an exact comparison with this
// colour is enough to tell an unlit row from a lit one.
const juce::Colour meterOffColour{ 0xffff0000 };

/** Row y of the lit fixture is green with blue = y, so a snapshot tells which source row it shows. */
juce::Colour onRowColour (int y)
{
    // The row number has to fit in eight bits, so this marking works for fixtures of up to 256
    // rows. The tests here use 48 and 96.
    return juce::Colour ((juce::uint8) 0, (juce::uint8) 0xff, (juce::uint8) y);
}

juce::File writeFixture (const juce::String& name, const juce::Image& image)
{
    return writePng (TestSupport::testHome().getChildFile ("meter-fixtures").getChildFile (name), image);
}

juce::Image loadPng (const juce::File& file) { return juce::ImageFileFormat::loadFrom (file); }

// Goes through a PNG file, so the meter gets pixels that a real image loader produced. Each call
// overwrites the same meter_on.png, and the opacity test below relies on that file name.
juce::Image makeOnImage (int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, onRowColour (y));
    return loadPng (writeFixture ("meter_on.png", image));
}

juce::Image makeOffImage (int width, int height)
{
    return loadPng (writeFixture ("meter_off.png", solidImage (meterOffColour, width, height)));
}

/** How many rows from the top show the unlit image, with every lit row showing the source row expected. */
int countUnlitRows (const juce::Image& shot, int sourceHeight)
{
    // Doubles as the row where the next unlit row is expected. With 48 unlit rows it equals y for
    // rows 0 to 47. A red row at 60 would then compare 48 with 60 and fail, which proves the lit
    // part is one block reaching the bottom.
    int unlit = 0;
    for (int y = 0; y < shot.getHeight(); ++y)
    {
        // One column is enough, because the fixtures have the same colour across a whole row.
        const auto c = shot.getPixelAt (shot.getWidth() / 2, y);
        if (c == meterOffColour)
        {
            EXPECT_EQ (unlit, y) << "unlit row " << y << " below a lit one";
            ++unlit;
        }
        else
        {
            EXPECT_EQ (c.getGreen(), 0xff) << "row " << y;
            // Source rows and meter rows match one to one only at equal heights. A scaled meter
            // skips this check, and its caller compares chosen rows with a tolerance instead.
            if (shot.getHeight() == sourceHeight)
            {
                EXPECT_EQ ((int) c.getBlue(), y) << "row " << y << " shows the wrong source row";
            }
        }
    }
    return unlit;
}

/** The meter reads its level on its timer, which a loaded machine runs late: pumps until it has,
    then once more so that the repaint follows. */
void pumpUntilLevel (const KMeter& meter, float level)
{
    // Exact float comparison works because the meter is expected to report the very value its
    // source returned. A NaN level can't be awaited this way, since it never equals itself.
    TestSupport::pumpUntil ([&meter, level] { return meter.getCurrentLevel() == level; });
    TestSupport::pumpMessages (20);
}

struct LevelCase
{
    // Becomes the suffix of the generated test name, so googletest needs it to be unique in the
    // list and made of letters, digits or underscores.
    const char* name;
    float minReading, maxReading, level;
    int expectedUnlitRows; // of a 96-row meter drawn from a 96-row image
};

class KMeterLevelTest : public testing::TestWithParam<LevelCase>
{
};

TEST_P (KMeterLevelTest, RevealsTheLitRowsFromTheBottom)
{
    const auto& c = GetParam();
    // The meter's callback reads this local by reference. It is declared before the meter so that
    // it is destroyed after it.
    float level = c.level;
    KMeter meter ([&level] { return level; }, makeOffImage (8, 96), makeOnImage (8, 96), c.minReading,
                  c.maxReading, false, 1.0f);
    meter.setSize (8, 96);

    // NaN compares unequal to everything, itself included, so this case waits for the picture
    // instead of the reported level. The level comparison further down is left out for the same
    // reason.
    if (std::isnan (c.level))
        TestSupport::pumpUntil ([&] { return countUnlitRows (snapshot (meter), 96) == c.expectedUnlitRows; });
    else
        pumpUntilLevel (meter, c.level);

    if (! std::isnan (c.level))
    {
        EXPECT_EQ (meter.getCurrentLevel(), c.level);
    }
    EXPECT_EQ (countUnlitRows (snapshot (meter), 96), c.expectedUnlitRows);
}

const float notANumber = std::numeric_limits<float>::quiet_NaN();
const float infinity = std::numeric_limits<float>::infinity();

// The unlit rows are 96 minus the lit share of the range. For "half", (-24 + 60) / 72 is 0.5, so
// 48 rows are lit and 48 unlit; for "quarter", 0.25 of 96 lights 24 rows and leaves 72. Levels
// beyond either end are clamped to 0 or 96 rows. Equal, reversed or infinite readings give no
// usable range and must light nothing, whatever the level.
INSTANTIATE_TEST_SUITE_P (Levels, KMeterLevelTest,
                          testing::Values (LevelCase{ "half", -60.0f, 12.0f, -24.0f, 48 },
                                           LevelCase{ "quarter", 0.0f, 1.0f, 0.25f, 72 },
                                           LevelCase{ "belowMinimum", -60.0f, 12.0f, -80.0f, 96 },
                                           LevelCase{ "atMinimum", -60.0f, 12.0f, -60.0f, 96 },
                                           LevelCase{ "aboveMaximum", -60.0f, 12.0f, 18.0f, 0 },
                                           LevelCase{ "atMaximum", -60.0f, 12.0f, 12.0f, 0 },
                                           LevelCase{ "equalReadings", 5.0f, 5.0f, 7.0f, 96 },
                                           LevelCase{ "missingReadings", 0.0f, 0.0f, -12.0f, 96 },
                                           LevelCase{ "reversedReadings", 12.0f, -60.0f, 0.0f, 96 },
                                           LevelCase{ "levelNotANumber", -60.0f, 12.0f, notANumber, 96 },
                                           LevelCase{ "levelInfinite", -60.0f, 12.0f, infinity, 0 },
                                           LevelCase{ "readingInfinite", -infinity, 12.0f, 0.0f, 96 }),
                          [] (const testing::TestParamInfo<LevelCase>& levelCase)
                          { return std::string (levelCase.param.name); });

TEST (KMeterTest, ScalesTheRevealedRowsToTheMeterHeight)
{
    // A 48-row image on a 96-row meter: half the range lights the bottom 48 meter rows.
    KMeter meter ([] { return -24.0f; }, makeOffImage (8, 48), makeOnImage (8, 48), -60.0f, 12.0f, false,
                  1.0f);
    // Twice the height of the images, so each source row covers two meter rows.
    meter.setSize (8, 96);

    pumpUntilLevel (meter, -24.0f);

    const auto shot = snapshot (meter);
    // The boundary lies at meter row 48. Rows 46 and 49 are tested rather than its direct
    // neighbours, because scaling may blend the colours there.
    EXPECT_EQ (shot.getPixelAt (4, 46), meterOffColour);
    EXPECT_EQ (shot.getPixelAt (4, 49).getGreen(), 0xff);
    // Meter row 94 falls on source row 47, the last of the 48, so the lit image is stretched over
    // the whole height and not drawn at its own size. The tolerance allows for rounding while
    // scaling.
    EXPECT_NEAR ((int) shot.getPixelAt (4, 94).getBlue(), 47, 1);
    EXPECT_NEAR (countUnlitRows (shot, 48), 48, 1);
}

TEST (KMeterTest, FullDisplayShowsTheWholeLitImageWhateverTheLevel)
{
    // The level lies below the range and would leave all 96 rows unlit. The true after the
    // readings asks for the full display, which has to win over the level.
    KMeter meter ([] { return -90.0f; }, makeOffImage (8, 96), makeOnImage (8, 96), -60.0f, 12.0f, true,
                  1.0f);
    meter.setSize (8, 96);
    // -90 differs from the -60 a new meter starts with, so reaching it proves that the timer has
    // run before the picture is taken.
    TestSupport::pumpUntil ([&meter] { return meter.getCurrentLevel() == -90.0f; }); // polled once

    EXPECT_EQ (countUnlitRows (snapshot (meter), 96), 0);
}

TEST (KMeterTest, FollowsTheLevelSourceAndStartsAtMinusSixty)
{
    float level = -60.0f;
    KMeter meter ([&level] { return level; }, makeOffImage (8, 96), makeOnImage (8, 96), -60.0f, 12.0f, false,
                  1.0f);
    meter.setSize (8, 96);
    // Read before any message is pumped, so this is the meter's own starting value and not one
    // fetched from the source.
    EXPECT_EQ (meter.getCurrentLevel(), -60.0f);
    EXPECT_EQ (countUnlitRows (snapshot (meter), 96), 96);

    level = 12.0f;
    pumpUntilLevel (meter, 12.0f);
    EXPECT_EQ (meter.getCurrentLevel(), 12.0f);
    EXPECT_EQ (countUnlitRows (snapshot (meter), 96), 0);
}

TEST (KMeterTest, WithoutALitImageShowsTheUnlitOne)
{
    // At level 0 the lit share would be 60 / 72, or 80 of the 96 rows. Row 90 would then be green,
    // so red there shows that the unlit image stands in for the missing lit one.
    KMeter meter ([] { return 0.0f; }, makeOffImage (8, 96), {}, -60.0f, 12.0f, false, 1.0f);
    meter.setSize (8, 96);
    TestSupport::pumpUntil ([&meter] { return meter.getCurrentLevel() == 0.0f; }); // polled once
    EXPECT_EQ (snapshot (meter).getPixelAt (4, 90), meterOffColour);
}

// Builds an image with a faint wash everywhere and one solid rectangle. Image::clear replaces
// pixels instead of blending, so the rectangle ends up with exactly the given colour. An empty
// rectangle leaves just the wash, which gives the "nothingOpaque" case.
juce::Image imageWithOpaqueArea (int width, int height, juce::Rectangle<int> opaque, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), colour.withAlpha ((juce::uint8) 8)); // faint, still counts as clear
    image.clear (opaque, colour);
    return image;
}

struct CropCase
{
    const char* name;
    juce::Image first, second;
    juce::Rectangle<int> expectedFirst, expectedSecond; // sizes after cropping, at the origin
};

TEST (KMeterTest, CropsBothImagesToTheUnionOfTheirOpaqueAreas)
{
    const juce::Rectangle<int> fullA{ 0, 0, 10, 100 };
    // In "union" the first area spans x 2 to 8 and y 10 to 90, the second x 1 to 7 and y 20 to 80.
    // Together they span x 1 to 8 and y 10 to 90, hence 7 by 80 for both images, which keeps them
    // aligned. If nothing is opaque, the full size stays. If one image is invalid, the valid one
    // is left uncropped at 10 by 100, although its own opaque area is smaller.
    const CropCase cases[] = {
        { "union",
          imageWithOpaqueArea (10, 100, { 2, 10, 6, 80 }, meterOffColour),
          imageWithOpaqueArea (10, 100, { 1, 20, 6, 60 }, juce::Colours::green),
          { 0, 0, 7, 80 },
          { 0, 0, 7, 80 } },
        { "fullyOpaque", imageWithOpaqueArea (10, 100, fullA, meterOffColour),
          imageWithOpaqueArea (10, 100, { 1, 20, 6, 60 }, juce::Colours::green), fullA, fullA },
        { "nothingOpaque", imageWithOpaqueArea (10, 100, {}, meterOffColour),
          imageWithOpaqueArea (10, 100, {}, juce::Colours::green), fullA, fullA },
        { "oneInvalid",
          {},
          imageWithOpaqueArea (10, 100, { 1, 20, 6, 60 }, juce::Colours::green),
          {},
          fullA },
        { "bothInvalid", {}, {}, {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // cropToOpaqueArea changes its arguments in place and the cases are const, so it works on
        // local image handles.
        auto first = c.first, second = c.second;
        KMeter::cropToOpaqueArea (first, second);
        EXPECT_EQ (first.getBounds(), c.expectedFirst);
        EXPECT_EQ (second.getBounds(), c.expectedSecond);
    }
}

TEST (KMeterTest, OpaqueBoundsUseAlphaNineAndAbove)
{
    // Two pixels on either side of the threshold. If alpha 8 counted as opaque, the area would
    // grow to start at (1, 1) and measure 3 by 4.
    juce::Image image (juce::Image::ARGB, 10, 10, true);
    image.setPixelAt (3, 4, juce::Colours::white.withAlpha ((juce::uint8) 9));
    image.setPixelAt (1, 1, juce::Colours::white.withAlpha ((juce::uint8) 8));
    EXPECT_EQ (getOpaqueArea (image), juce::Rectangle<int> (3, 4, 1, 1));

    // An RGB image has no alpha channel, so its whole area counts as opaque, even though its
    // pixels were cleared. A null image gives an empty area.
    EXPECT_EQ (getOpaqueArea (juce::Image (juce::Image::RGB, 5, 6, true)), juce::Rectangle<int> (0, 0, 5, 6));
    EXPECT_TRUE (getOpaqueArea ({}).isEmpty());
}

TEST (KMeterTest, OpacityFadesPrivateCopiesAndLeavesCachedImagesWhole)
{
    // Called for its side effect of writing meter_on.png; the returned image is not needed.
    makeOnImage (8, 96);
    const auto file = TestSupport::testHome().getChildFile ("meter-fixtures/meter_on.png");
    auto cached = juce::ImageCache::getFromFile (file);
    ASSERT_TRUE (cached.isValid());

    // Copies of a juce::Image share their pixels, and the cache hands out such a shared image.
    // Fading it in place would also fade it for other users of the cache, so the meter has to fade
    // a copy of its own.
    KMeter meter ([] { return 12.0f; }, makeOffImage (8, 96), cached, -60.0f, 12.0f, true, 0.5f);
    meter.setSize (8, 96);

    // The cached image must still be fully opaque, while the meter shows half of 255, about 128.
    // The tolerance covers rounding.
    EXPECT_EQ (juce::ImageCache::getFromFile (file).getPixelAt (0, 10).getAlpha(), 0xff);
    EXPECT_NEAR ((int) snapshot (meter).getPixelAt (4, 10).getAlpha(), 128, 2);

    // An image without alpha stays opaque (and does not trip an assertion).
    juce::Image rgb (juce::Image::RGB, 4, 4, true);
    KMeter::applyOpacity (rgb, 0.5f);
    EXPECT_EQ (rgb.getPixelAt (0, 0).getAlpha(), 0xff);
}

//==============================================================================
// The design wrapper

/** The shared canvas with a level source for the meters. */
struct LevelCanvas : FakeDesignCanvas
{
    // The base class is asked first even if its answer is then dropped, so that what it does on a
    // request, such as noting the link in askedMeterLinks, still happens when a provider is set.
    float getMeterLevel (const juce::String& linkID) const override
    {
        const auto level = FakeDesignCanvas::getMeterLevel (linkID);
        return provider != nullptr ? provider (linkID) : level;
    }

    std::function<float (const juce::String&)> provider;
};

// Keeps a list rather than the last index, so a test can also see that exactly one request was
// sent.
struct MeterDuplicateRecorder : KMeterDesign::Listener
{
    void duplicateMeter (int compIndex) override { requests.push_back (compIndex); }
    std::vector<int> requests;
};

class KMeterDesignTest : public ControlDesignFixture
{
protected:
    KMeterDesignTest()
        : ControlDesignFixture ("meter-design-assets")
    {
    }

    void SetUp() override
    {
        ControlDesignFixture::SetUp();
        // The images are written again under names of their own, because makeOnImage and
        // makeOffImage reuse their files on later calls.
        onFile = writeFixture ("lit.png", makeOnImage (8, 96));
        offFile = writeFixture ("unlit.png", makeOffImage (8, 96));

        // Properties are set without an undo manager. Link, opacity and toggle state are left out
        // on purpose of the defaults: tests that need them add them later. The index 7 is the
        // value the duplicate request must report.
        meterNode.setProperty (IDs::compIndex, 7, nullptr)
            .setProperty (IDs::x, 10, nullptr)
            .setProperty (IDs::y, 20, nullptr)
            .setProperty (IDs::w, 8, nullptr)
            .setProperty (IDs::h, 96, nullptr)
            .setProperty (IDs::onImageName, "lit", nullptr)
            .setProperty (IDs::onImagePath, onFile.getFullPathName(), nullptr)
            .setProperty (IDs::offImageName, "unlit", nullptr)
            .setProperty (IDs::offImagePath, offFile.getFullPathName(), nullptr)
            .setProperty (IDs::minReading, -60.0f, nullptr)
            .setProperty (IDs::maxReading, 12.0f, nullptr);
        // Gives the node a parent, which the remove command in the menu test has to detach it
        // from.
        gui.appendChild (meterNode, nullptr);
    }

    /** Built as the canvas's loader does, optionally on the canvas. */
    std::unique_ptr<KMeterDesign> makeDesign (FakeDesignCanvas* canvas = nullptr)
    {
        auto design = std::make_unique<KMeterDesign> (meterNode);
        // The canvas doesn't take ownership. Tests declare the canvas before the design, so the
        // design is destroyed first and leaves its parent while that still exists.
        if (canvas != nullptr)
            canvas->addAndMakeVisible (*design);
        design->updateMeter();
        design->setBounds (10, 20, 8, 96);
        return design;
    }

    /** Rows from the top that show the unlit image, once the meter has polled its level and shows the
        expected rows (or the wait gave up). */
    static int unlitRowsOf (KMeterDesign& design, int expected)
    {
        TestSupport::pumpUntil ([&design, expected]
                                { return countUnlitRows (snapshot (design), 96) == expected; });
        // Counted afresh, so that after a wait that gave up the caller's comparison reports the
        // number of rows really shown.
        return countUnlitRows (snapshot (design), 96);
    }

    juce::File onFile, offFile;
    // A ValueTree is a handle to shared data, so a property set through this member reaches the
    // design built from it.
    juce::ValueTree meterNode{ IDs::METER };
};

TEST_F (KMeterDesignTest, ShowsTheFullyLitMeterWhileNotLive)
{
    auto design = makeDesign();
    ASSERT_NE (design->getMeter(), nullptr);
    EXPECT_EQ (unlitRowsOf (*design, 0), 0);
}

TEST_F (KMeterDesignTest, LiveMeterOffACanvasShowsMinusTwelve)
{
    auto design = makeDesign();
    design->setLiveMode (true);

    // (-12 + 60) / 72 of 96 rows are lit.
    EXPECT_EQ (unlitRowsOf (*design, 32), 32);
    EXPECT_EQ (design->getMeter()->getCurrentLevel(), -12.0f);
    bool clicks = false, childClicks = false;
    design->getMeter()->getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_TRUE (clicks);
}

TEST_F (KMeterDesignTest, LiveMeterAsksTheCanvasForTheLevelOfItsLink)
{
    LevelCanvas canvas;
    // Two different levels make the link visible in the picture: -24 lights half the meter, 12
    // lights it fully.
    canvas.provider = [] (const juce::String& link) { return link == "R Out" ? 12.0f : -24.0f; };
    auto design = makeDesign (&canvas);
    design->setLiveMode (true);

    EXPECT_EQ (unlitRowsOf (*design, 48), 48);
    ASSERT_FALSE (canvas.askedMeterLinks.empty());
    // The node has no linkID yet, so the request has to fall back to "L Out".
    EXPECT_EQ (canvas.askedMeterLinks.back(), "L Out");

    meterNode.setProperty (IDs::linkID, "R Out", nullptr);
    EXPECT_EQ (unlitRowsOf (*design, 0), 0);

    canvas.provider = nullptr; // a canvas without a provider reads -60
    EXPECT_EQ (unlitRowsOf (*design, 96), 96);
}

TEST_F (KMeterDesignTest, RedrawsFromChangedReadings)
{
    LevelCanvas canvas;
    canvas.provider = [] (const juce::String&) { return 0.0f; };
    auto design = makeDesign (&canvas);
    design->setLiveMode (true);
    // Level 0 in -60 to 12 lights 60 / 72 of 96 rows, or 80, and leaves 16. With the maximum
    // raised to 36 the share is 60 / 96, so 60 rows are lit and 36 are not.
    EXPECT_EQ (unlitRowsOf (*design, 16), 16);

    meterNode.setProperty (IDs::maxReading, 36.0f, nullptr);
    EXPECT_EQ (unlitRowsOf (*design, 36), 36);

    // Equal or missing readings show the lowest frame.
    meterNode.setProperty (IDs::maxReading, -60.0f, nullptr);
    EXPECT_EQ (unlitRowsOf (*design, 96), 96);
    meterNode.removeProperty (IDs::minReading, nullptr);
    meterNode.removeProperty (IDs::maxReading, nullptr);
    EXPECT_EQ (unlitRowsOf (*design, 96), 96);
}

TEST_F (KMeterDesignTest, RebuildsOnlyForThePropertiesItShows)
{
    auto design = makeDesign();
    design->setLiveMode (true);
    // Waits for a level other than the starting -60; otherwise a rebuilt meter couldn't be told
    // from the old one.
    TestSupport::pumpUntil ([&design] { return design->getMeter()->getCurrentLevel() == -12.0f; });
    ASSERT_EQ (design->getMeter()->getCurrentLevel(), -12.0f);

    // A fresh meter would start again from -60.
    meterNode.setProperty (IDs::toggleState, true, nullptr);
    meterNode.setProperty (IDs::x, 30, nullptr);
    EXPECT_EQ (design->getMeter()->getCurrentLevel(), -12.0f);

    // This property does rebuild the meter. Listeners of the tree are called during setProperty
    // and no message is pumped before the check, so the new meter still reads its starting -60.
    // The meter is fetched again because the old pointer is no longer valid.
    meterNode.setProperty (IDs::frameHeight, 10, nullptr);
    EXPECT_EQ (design->getMeter()->getCurrentLevel(), -60.0f);
}

TEST_F (KMeterDesignTest, PaintsTheMissingImagesNoteBeforeTheFirstMeter)
{
    // updateMeter is deliberately not called, so there is no meter yet and the wrapper paints
    // itself.
    KMeterDesign design (meterNode);
    design.setBounds (0, 0, 120, 60);
    const auto shot = design.createComponentSnapshot (design.getLocalBounds(), false, 1.0f);

    EXPECT_EQ (shot.getPixelAt (0, 0), juce::Colour (juce::Colours::white)); // the outline
    const auto fill = shot.getPixelAt (5, 5);
    // ARGB images store colours premultiplied by alpha, so reading back a translucent grey can be
    // off by one.
    EXPECT_NEAR ((int) fill.getAlpha(), 77, 1);
    EXPECT_NEAR ((int) fill.getRed(), 0x80, 1);
    EXPECT_EQ (fill.getRed(), fill.getBlue());
}

TEST_F (KMeterDesignTest, MissingImagesGivePlaceholders)
{
    meterNode.setProperty (IDs::onImagePath, assets.getChildFile ("gone.png").getFullPathName(), nullptr);
    // The name has to change as well, because images are also looked up by name in the asset
    // folders.
    meterNode.setProperty (IDs::onImageName, "gone", nullptr);
    auto design = makeDesign();
    // The same size as the placeholder, so it is drawn without scaling and the tested pixel is its
    // centre.
    design->setBounds (0, 0, 39, 149);

    const auto shot = snapshot (*design);
    const auto centre = shot.getPixelAt (19, 74);
    EXPECT_GT (centre.getGreen(), centre.getRed()); // the lit placeholder's green, not the unlit red
    EXPECT_GT (centre.getGreen(), centre.getBlue());

    const auto placeholder = KMeterDesign::makeMeterPlaceholder (juce::Colour (0xff2d3540));
    EXPECT_EQ (placeholder.getBounds(), juce::Rectangle<int> (0, 0, 39, 149));
    EXPECT_GT (placeholder.getPixelAt (19, 2).getBrightness(),
               placeholder.getPixelAt (19, 146).getBrightness());
}

TEST_F (KMeterDesignTest, FindsImagesByDefaultNameAndByFileNameInTheAssetFolders)
{
    const auto images = assets.getChildFile ("Images");
    images.createDirectory();
    ASSERT_TRUE (onFile.copyFileTo (images.getChildFile ("default_onmeter.png")));
    ASSERT_TRUE (offFile.copyFileTo (assets.getChildFile ("unlit.png")));

    meterNode.setProperty (IDs::onImageName, "default_onmeter", nullptr);
    meterNode.setProperty (IDs::onImagePath, "/nowhere/default_onmeter.png", nullptr);
    meterNode.setProperty (IDs::offImagePath, "C:\\Elsewhere\\unlit.png", nullptr); // found by file name
    // With the original gone, the unlit image can come only from the copy in the assets folder.
    // The cache is emptied of unused images too, or it could still supply the deleted file.
    offFile.deleteFile();
    juce::ImageCache::releaseUnusedImages();

    auto design = makeDesign();
    design->setLiveMode (true); // level -12: both images visible
    EXPECT_EQ (unlitRowsOf (*design, 32), 32);
}

TEST_F (KMeterDesignTest, EmbeddedImagesWinUntilAnImagePropertyChanges)
{
    juce::Image blue (juce::Image::ARGB, 8, 96, true);
    blue.clear (blue.getBounds(), juce::Colours::blue);
    auto design = std::make_unique<KMeterDesign> (meterNode);
    // Set before updateMeter, which picks the images. The entry's name matches the node's
    // onImageName, and blue occurs in neither fixture file.
    design->setEmbeddedImages ({ { "lit", blue, 1.0f } });
    design->updateMeter();
    design->setBounds (0, 0, 8, 96);
    EXPECT_EQ (snapshot (*design).getPixelAt (4, 50), juce::Colour (juce::Colours::blue));

    // A ValueTree doesn't notify when a property is set to the value it already has. The path is
    // changed by a trailing space and then put back, so the design sees a change and ends with the
    // valid file.
    meterNode.setProperty (IDs::onImagePath, onFile.getFullPathName() + " ", nullptr);
    meterNode.setProperty (IDs::onImagePath, onFile.getFullPathName(), nullptr);
    EXPECT_TRUE (design->getEmbeddedImages().empty());
    EXPECT_EQ (snapshot (*design).getPixelAt (4, 50), onRowColour (50));
}

TEST_F (KMeterDesignTest, MissingOpacityReadsAsOpaque)
{
    auto design = makeDesign();
    EXPECT_EQ (snapshot (*design).getPixelAt (4, 50).getAlpha(), 0xff);

    meterNode.setProperty (IDs::opacity, 0.5f, nullptr);
    EXPECT_NEAR ((int) snapshot (*design).getPixelAt (4, 50).getAlpha(), 128, 2);
}

TEST_F (KMeterDesignTest, CopiesLegacySizeWithoutUndoAndWritesTheIndex)
{
    meterNode.removeProperty (IDs::w, nullptr);
    meterNode.removeProperty (IDs::h, nullptr);
    meterNode.setProperty (IDs::width, 24, nullptr).setProperty (IDs::height, 90, nullptr);
    // Empties the shared undo history, so that canUndo at the end speaks just for the size copy
    // and the index written here.
    KUndoManager::getInstance()->clearUndoHistory();

    auto design = makeDesign();
    design->setMeterIndex (3);

    EXPECT_EQ ((int) meterNode[IDs::w], 24);
    EXPECT_EQ ((int) meterNode[IDs::h], 90);
    EXPECT_EQ ((int) meterNode[IDs::meterIndex], 3);
    EXPECT_FALSE (KUndoManager::getInstance()->canUndo());
}

TEST_F (KMeterDesignTest, MenuOffersDuplicateRemoveAndOneLayerSubMenu)
{
    FakeDesignCanvas canvas;
    auto design = makeDesign (&canvas);

    int subMenus = 0;
    // Opens the menu several times to show that it is built anew, without adding another layer
    // submenu at each opening.
    for (int opening = 0; opening < 3; ++opening)
    {
        const auto menu = design->buildMenuForOpening();
        subMenus = countSubMenus (menu);
        EXPECT_EQ (menuItemTexts (menu), "Meter Actions:|Duplicate Meter|Remove Meter|Move to Layer");
    }
    EXPECT_EQ (subMenus, 1);

    MeterDuplicateRecorder recorder;
    design->addListener (&recorder);
    design->handleMenuResult (DesignWrapper::duplicateResult);
    EXPECT_EQ (recorder.requests, std::vector<int>{ 7 });
    // The recorder is declared after the design and so is destroyed first. It must be removed
    // before that, or the design would keep a dangling listener.
    design->removeListener (&recorder);

    // Comes last because it detaches the node from its parent, which the earlier steps still count
    // on.
    design->handleMenuResult (DesignWrapper::removeResult);
    EXPECT_FALSE (meterNode.getParent().isValid());
}
} // namespace
