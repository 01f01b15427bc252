#include "Assets/TemplateArtworkPainters.h"
#include "Assets/PngFileWriter.h"
#include "ScopedAppDataFolder.h"
#include "TestSupport.h"

#include <GUI/SafeImageReader.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

// The painted artwork is probed at pixels the drawing fixes, with a small tolerance for
// anti-aliasing and rounding.

namespace
{
juce::Image paintAndLoad (const std::function<void (const juce::File&)>& painter, const juce::String& name)
{
    const auto file =
        TestSupport::freshFolder ("painters/" + name).getChildFile ("not/yet/there/" + name + ".png");
    painter (file);
    return SafeImageReader::loadImageFile (file);
}

float brightness (juce::Colour c) { return (c.getRed() + c.getGreen() + c.getBlue()) / 3.0f; }

::testing::AssertionResult near (juce::Colour actual, juce::Colour expected, int tolerance)
{
    const auto diff = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b); };
    if (diff (actual.getAlpha(), expected.getAlpha()) <= tolerance &&
        diff (actual.getRed(), expected.getRed()) <= tolerance &&
        diff (actual.getGreen(), expected.getGreen()) <= tolerance &&
        diff (actual.getBlue(), expected.getBlue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << actual.toString() << ", expected "
                                         << expected.toString() << " within " << tolerance;
}

// The point at distance r from (x, y) in a direction measured in degrees clockwise from 12 o'clock.
juce::Point<int> atAngle (float x, float y, float degrees, float r)
{
    const auto a = juce::degreesToRadians (degrees);
    return { (int) std::floor (x + r * std::sin (a)), (int) std::floor (y - r * std::cos (a)) };
}
} // namespace

TEST (TemplateArtworkPainters, EveryPainterWritesItsSizeAndKindIntoAFolderItMakes)
{
    const struct
    {
        const char* name;
        std::function<void (const juce::File&)> paint;
        int w, h;
        bool transparentCorner;
    } cases[] = {
        { "synth-bg", [] (auto& f) { paintProfessionalBackground (f, false); }, 1180, 680, false },
        { "fx-bg", [] (auto& f) { paintProfessionalBackground (f, true); }, 1180, 680, false },
        { "drum-bg", [] (auto& f) { paintDrumMachineLabBackground (f); }, 1180, 680, false },
        { "showcase", [] (auto& f) { paintShowcasePreview (f, true); }, 640, 360, false },
        { "eq", [] (auto& f) { paintEqPreview (f); }, 420, 240, false },
        { "drum-preview", [] (auto& f) { paintDrumMachineLabPreview (f); }, 420, 240, false },
        { "guitar", [] (auto& f) { paintGuitarTexturePreview (f); }, 640, 360, false },
        { "knob", [] (auto& f) { paintKnobFilmstrip (f, false); }, 128, 12928, true },
        { "pointer", [] (auto& f) { paintPointerKnobFilmstrip (f); }, 128, 12928, true },
        { "fader", [] (auto& f) { paintFaderThumb (f, true); }, 92, 138, true },
        { "meter", [] (auto& f) { paintMeterStrip (f, false); }, 256, 8192, true },
        { "toggle", [] (auto& f) { paintToggleButtonImage (f, "PRESETS", true, false); }, 260, 68, true },
        { "compact", [] (auto& f) { paintCompactToggleImage (f, "ARP", juce::Colours::orange, false); }, 176,
          46, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto image = paintAndLoad (c.paint, c.name);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), c.w);
        EXPECT_EQ (image.getHeight(), c.h);
        // Opaque pictures fill every pixel; the others start transparent and leave their corners so.
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), c.transparentCorner ? 0 : 255);
        EXPECT_EQ (image.getPixelAt (c.w - 1, c.h - 1).getAlpha(), c.transparentCorner ? 0 : 255);
    }
}

TEST (TemplateArtworkPainters, KnobPointerSweepsFromLowerLeftThroughTwoDegreesLeftOfUpToLowerRight)
{
    const auto strip = paintAndLoad ([] (auto& f) { paintKnobFilmstrip (f, false); }, "knob-sweep");
    ASSERT_EQ (strip.getHeight(), 128 * 101);

    const auto centreY = [] (int frame) { return 128.0f * (float) frame + 64.0f; };

    // Frame 50: the pointer's light pixels in the row 28 px above the centre sit 28 * tan 2deg
    // (about one pixel) left of the centre line, not on it.
    {
        const auto row = (int) centreY (50) - 28;
        double sum = 0.0, weight = 0.0;
        for (int x = 40; x < 88; ++x)
        {
            const auto b = brightness (strip.getPixelAt (x, row));
            if (b > 60.0f)
            {
                sum += (x + 0.5) * b;
                weight += b;
            }
        }
        ASSERT_GT (weight, 0.0);
        EXPECT_NEAR (sum / weight, 64.0 - 28.0 * std::tan (juce::degreesToRadians (2.0)), 0.35);
    }

    // Frame 0 points at 224 degrees (lower left), frame 100 at 132 degrees (lower right); the
    // mirrored direction of each stays dark.
    const struct
    {
        int frame;
        float lit, dark;
    } ends[] = { { 0, 224.0f, 136.0f }, { 100, 132.0f, 228.0f } };

    for (const auto& e : ends)
    {
        SCOPED_TRACE (e.frame);
        const auto lit = atAngle (64.0f, centreY (e.frame), e.lit, 22.0f);
        const auto dark = atAngle (64.0f, centreY (e.frame), e.dark, 22.0f);
        EXPECT_GT (brightness (strip.getPixelAt (lit.x, lit.y)), 170.0f);
        EXPECT_LT (brightness (strip.getPixelAt (dark.x, dark.y)), 80.0f);
    }

    // The value arc: empty at frame 0 on the right-hand side, the accent colour at frame 100.
    const auto arcPoint = atAngle (64.0f, centreY (100), 90.0f, 45.76f);
    EXPECT_GT (strip.getPixelAt (arcPoint.x, arcPoint.y).getBlue(), 150);
    const auto arcPointAtRest = atAngle (64.0f, centreY (0), 90.0f, 45.76f);
    EXPECT_LT (strip.getPixelAt (arcPointAtRest.x, arcPointAtRest.y).getBlue(), 100);
}

TEST (TemplateArtworkPainters, PointerKnobFrameFiftyPointsStraightRight)
{
    const auto strip = paintAndLoad ([] (auto& f) { paintPointerKnobFilmstrip (f); }, "pointer");
    const int c = 128 * 50 + 64;

    EXPECT_GT (brightness (strip.getPixelAt (64 + 30, c)), 170.0f);
    EXPECT_GT (strip.getPixelAt (64 + 30, c).getAlpha(), 200);
    // Nothing left of the hub, above or below it: the strip holds only pointer and hub.
    for (const auto p :
         { juce::Point<int> (64 - 30, c), juce::Point<int> (64, c - 30), juce::Point<int> (64, c + 30) })
        EXPECT_EQ (strip.getPixelAt (p.x, p.y).getAlpha(), 0) << p.toString();
}

TEST (TemplateArtworkPainters, MeterFrameZeroHasNoBarAndBarsEndRedFromFrameFiftyTwo)
{
    const auto strip = paintAndLoad ([] (auto& f) { paintMeterStrip (f, false); }, "meter");
    const auto rowOf = [] (int frame) { return 128 * frame + 64; };

    // Frame 0: the track is the same colour all along.
    const auto track = strip.getPixelAt (128, rowOf (0));
    for (int x = 27; x < 229; x += 3)
        EXPECT_TRUE (near (strip.getPixelAt (x, rowOf (0)), track, 1)) << x;

    const juce::Colour green (0xff24d889), red (0xffff3d5a), accent (0xff2ee8c7);
    const struct
    {
        int frame;
        juce::Colour end;
    } cases[] = { { 1, accent }, { 51, accent }, { 52, red }, { 63, red } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.frame);
        const auto w = 204.0f * (float) c.frame / 63.0f;
        // The bar starts green and, just before its end, has nearly reached its end colour.
        EXPECT_TRUE (near (strip.getPixelAt (27, rowOf (c.frame)), green, c.frame == 1 ? 40 : 8));
        if (c.frame > 1)
        {
            EXPECT_TRUE (near (strip.getPixelAt ((int) (26.0f + w) - 3, rowOf (c.frame)), c.end, 12));
        }
        // Past the end only the track shows (a full bar ends with the track).
        if (c.frame < 63)
        {
            EXPECT_TRUE (near (strip.getPixelAt ((int) (26.0f + w) + 3, rowOf (c.frame)), track, 1));
        }
    }
}

TEST (TemplateArtworkPainters, ToggleOffIsDarkWithTealEdgeAndOnIsTealToBlueWithDarkText)
{
    const auto off =
        paintAndLoad ([] (auto& f) { paintToggleButtonImage (f, "PRESETS", false, false); }, "off");
    const auto on = paintAndLoad ([] (auto& f) { paintToggleButtonImage (f, "PRESETS", true, false); }, "on");

    // Body, left of the label and right of the chevron.
    const auto offLeft = off.getPixelAt (10, 40), offRight = off.getPixelAt (248, 40);
    EXPECT_LT (brightness (offLeft), 45.0f);
    EXPECT_LT (brightness (offRight), 45.0f);

    const auto onLeft = on.getPixelAt (10, 40), onRight = on.getPixelAt (248, 40);
    EXPECT_GT (onLeft.getGreen(), 200);
    EXPECT_GT (onLeft.getGreen(), onLeft.getRed() + 120); // teal: 35f4cf
    EXPECT_GT (onRight.getBlue(), 220);
    EXPECT_GT (onRight.getBlue(), onRight.getGreen()); // blue: 7aa7ff
    EXPECT_GT (onRight.getGreen(), onRight.getRed());

    // The outline at the top edge: teal on the dark body, near white on the bright one.
    const auto offEdge = off.getPixelAt (130, 5);
    EXPECT_GT (offEdge.getGreen(), offEdge.getRed() + 25);
    EXPECT_GT (offEdge.getBlue(), offEdge.getRed() + 15);

    // The label: white letters on the off image, dark ones on the on image.
    float offBrightest = 0.0f, onDarkest = 255.0f;
    for (int y = 20; y < 48; ++y)
        for (int x = 22; x < 140; ++x)
        {
            offBrightest = juce::jmax (offBrightest, brightness (off.getPixelAt (x, y)));
            onDarkest = juce::jmin (onDarkest, brightness (on.getPixelAt (x, y)));
        }
    EXPECT_GT (offBrightest, 190.0f);
    EXPECT_LT (onDarkest, 60.0f);
}

TEST (TemplateArtworkPainters, CompactToggleOnBlendsTheAccentIntoItsBrighterSelf)
{
    const juce::Colour accent (0xff2080c0);
    const auto on =
        paintAndLoad ([&] (auto& f) { paintCompactToggleImage (f, "", accent, true); }, "compact-on");
    const auto off =
        paintAndLoad ([&] (auto& f) { paintCompactToggleImage (f, "", accent, false); }, "compact-off");

    // Over the shadow (black 0.34) the body (alpha 0.82 at its right end) keeps 0.82 / 0.8812 of its
    // colour; the right end is the accent made brighter by 0.24: 255 - (255 - c) / 1.24.
    const auto bright = [] (int c) { return 255 - (int) ((255 - c) / 1.24f); };
    const auto keep = 0.82f / (0.82f + 0.34f * 0.18f);
    const juce::Colour expectedRight ((juce::uint8) (bright (0x20) * keep),
                                      (juce::uint8) (bright (0x80) * keep),
                                      (juce::uint8) (bright (0xc0) * keep), (juce::uint8) (255 * 0.8812f));
    EXPECT_TRUE (near (on.getPixelAt (171, 30), expectedRight, 6));

    const auto keepLeft = 0.86f / (0.86f + 0.34f * 0.14f);
    const juce::Colour expectedLeft ((juce::uint8) (0x20 * keepLeft), (juce::uint8) (0x80 * keepLeft),
                                     (juce::uint8) (0xc0 * keepLeft),
                                     (juce::uint8) (255 * (0.86f + 0.34f * 0.14f)));
    EXPECT_TRUE (near (on.getPixelAt (4, 30), expectedLeft, 6));

    EXPECT_LT (brightness (off.getPixelAt (88, 30)), 40.0f);
}

// The Drum Machine Lab and the Pad Lab share this background and place their own title labels
// in its header: words painted there would show under the labels, and the Pad Lab would show the
// other template's title.
TEST (TemplateArtworkPainters, DrumMachineBackgroundLeavesTheTitleBoxesOfItsHeaderBlank)
{
    const auto image = paintAndLoad ([] (auto& f) { paintDrumMachineLabBackground (f); }, "drum-header");
    ASSERT_TRUE (image.isValid());

    const juce::Rectangle<int> boxes[] = { { 70, 48, 520, 42 }, { 72, 88, 700, 22 } };
    for (const auto& box : boxes)
    {
        float brightest = 0.0f;
        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
                brightest = juce::jmax (brightest, brightness (image.getPixelAt (x, y)));

        // The header's gradient runs between ff101b25 and ff0a0d12; text was near white.
        EXPECT_LT (brightest, 40.0f) << box.toString();
    }

    // The rest of the header stays: its orange outline at the left edge.
    EXPECT_GT (image.getPixelAt (50, 84).getRed(), 0x40);
}

TEST (TemplateArtworkPainters, AnUnwritableTargetIsLeftAloneWithoutFuss)
{
    const auto folder = TestSupport::freshFolder ("painters/unwritable");
    const auto blocker = folder.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("a file, not a folder"));

    paintFaderThumb (blocker.getChildFile ("thumb.png"), false);
    EXPECT_FALSE (blocker.getChildFile ("thumb.png").exists());
    EXPECT_EQ (blocker.loadFileAsString(), "a file, not a folder");
}

TEST (TemplateArtworkPainters, GuitarPreviewDrawsOverItsBackgroundOrFallsBackToTheGradient)
{
    const ScopedAppDataFolder appData ("painters-guitar");
    const auto background = appData.art().getChildFile ("kavrino_guitar_texture_bg.png");
    const auto paint = []
    { return paintAndLoad ([] (auto& f) { paintGuitarTexturePreview (f); }, "guitar-preview"); };

    // No background, or one that is no picture: the brown gradient, ff1b1510 at the top.
    const auto gradientTop = juce::Colour (0xff1b1510);
    EXPECT_TRUE (near (paint().getPixelAt (320, 2), gradientTop, 3));
    ASSERT_TRUE (background.replaceWithText ("not a png"));
    EXPECT_TRUE (near (paint().getPixelAt (320, 2), gradientTop, 3));

    // A picture of another size is stretched over the whole preview and darkened by black 0.3:
    // its left half white, its right half blue.
    juce::Image picture (juce::Image::RGB, 100, 50, false);
    picture.clear ({ 0, 0, 50, 50 }, juce::Colours::white);
    picture.clear ({ 50, 0, 50, 50 }, juce::Colour (0xff0000ff));
    ASSERT_TRUE (saveImageAsPng (picture, background));

    const auto preview = paint();
    EXPECT_TRUE (near (preview.getPixelAt (10, 350), juce::Colour (0xffb2b2b2), 3));
    EXPECT_TRUE (near (preview.getPixelAt (630, 350), juce::Colour (0xff0000b2), 3));
}
