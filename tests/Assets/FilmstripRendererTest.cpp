/*
 * Exercises the filmstrip renderer from its sizing and lookup helpers up to whole strips compared
 * with stored pictures. A typical test builds a small picture of known colours, makes one renderer
 * call, and reads the result back through pixel probes or the centroid of a marker colour, which
 * turns a drawing into a position or an angle. Geometry tests switch matte removal off so that the
 * picture keeps its known size, while the golden test leaves it on. An environment variable turns
 * the golden comparison into a rewrite of the stored files, and such a run compares nothing with
 * them.
 */
#include "Assets/FilmstripRenderer.h"
#include "FilmstripFixtures.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>

namespace
{
// ARGB rather than RGB, because matte removal, trimming and erasing show their result in the alpha
// channel, which an RGB image lacks.
juce::Image solidPicture (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), colour);
    return image;
}

/** Settings that keep an opaque test picture whole (no matte removal). */
FilmstripSettings wholePictureSettings (int kind, int mode, int frameSize, int frameCount)
{
    FilmstripSettings settings;
    settings.kind = kind;
    settings.mode = mode;
    settings.frameSize = frameSize;
    settings.frameCount = frameCount;
    // A one-colour picture matches its own corners, so matte removal would erase it completely.
    settings.removeMatte = false;
    return settings;
}

// Starts fully transparent, so after drawing, a pixel's alpha tells whether and how strongly it
// was painted.
juce::Image emptyPicture (int width, int height)
{
    return juce::Image (juce::Image::ARGB, width, height, true);
}

const juce::Colour markerGreen (0xff00e000);

/** Centroid of the pixels of area that match, or nothing when none does. */
std::optional<juce::Point<float>> centroidOfMatching (const juce::Image& image, juce::Rectangle<int> area,
                                                      const std::function<bool (juce::Colour)>& matches)
{
    // Adding 0.5 measures from pixel centres. Columns 30 to 33 give (30.5 + 31.5 + 32.5 + 33.5) /
    // 4 = 32, the true middle of a 64-pixel frame, where bare indices would give 31.5.
    double sx = 0, sy = 0;
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (matches (image.getPixelAt (x, y)))
            {
                sx += x + 0.5;
                sy += y + 0.5;
                ++count;
            }

    // An empty optional avoids dividing by zero and lets callers use the result as a plain test of
    // whether anything was drawn.
    if (count == 0)
        return std::nullopt;
    return juce::Point<float> ((float) (sx / count), (float) (sy / count));
}

/** Degrees clockwise from straight up, as the renderer's angles run. */
float clockwiseFromUp (juce::Point<float> from, juce::Point<float> to)
{
    // Image y grows downward, so from.y - to.y is the upward part, and passing x first makes up
    // the zero direction. A target straight to the right gives atan2 (1, 0) = 90. Results lie in
    // -180 to 180, so a turn of 330 comes back as -30.
    return juce::radiansToDegrees (std::atan2 (to.x - from.x, from.y - to.y));
}

// The marker tests ask for high alpha and a clear gap between channels, so blended edge pixels
// drop out of a centroid while a colour shifted slightly by resampling still counts.
bool isMarkerRed (juce::Colour c)
{
    return c.getAlpha() > 200 && c.getRed() > 180 && c.getGreen() < 80 && c.getBlue() < 80;
}
bool isMarkerBlue (juce::Colour c)
{
    return c.getAlpha() > 200 && c.getBlue() > 180 && c.getRed() < 80 && c.getGreen() < 120;
}
bool isMarkerGreen (juce::Colour c)
{
    return c.getAlpha() > 200 && c.getGreen() > 180 && c.getRed() < 80 && c.getBlue() < 80;
}
// The green floor of 110 keeps a pure red mark in the source picture, whose green is 0, from being
// counted as pointer.
bool isPointerOrange (juce::Colour c)
{
    return c.getAlpha() > 200 && c.getRed() > 220 && c.getGreen() > 110 && c.getGreen() < 180 &&
           c.getBlue() < 60;
}
bool isNeedleAmber (juce::Colour c)
{
    return c.getAlpha() > 200 && c.getRed() > 230 && c.getGreen() > 150 && c.getGreen() < 200 &&
           c.getBlue() < 110;
}
// Accepts even alpha 1, so a negative check with it demands a wholly untouched pixel.
bool hasAnyAlpha (juce::Colour c) { return c.getAlpha() > 0; }

juce::Image afterPngRoundTrip (const juce::Image& image)
{
    // PNG stores colour without premultiplied alpha, while an ARGB juce::Image holds it
    // premultiplied. Sending the fresh render through the same encoding as the golden gives both
    // the same rounding, which would otherwise show up as false differences on half-transparent
    // pixels.
    juce::MemoryOutputStream bytes;
    juce::PNGImageFormat().writeImageToStream (image, bytes);
    return juce::PNGImageFormat::loadFrom (bytes.getData(), bytes.getDataSize());
}

juce::File goldenStripFile (const juce::String& name)
{
    return juce::File (KAVRINO_FIXTURES_DIR).getChildFile ("Filmstrips").getChildFile (name + ".png");
}

/*
    Goldens: tests/fixtures/Filmstrips/<mode keyword>.png. After an intended change of the
    drawing, write them again with
        KAVRINO_WRITE_FILMSTRIP_GOLDENS=1 ./build/tests/CanvasTests --gtest_filter='FilmstripGoldens.*'
    and look at every changed picture before committing it.
*/
void expectMatchesGoldenStrip (const juce::Image& rendered, const juce::String& name)
{
    const auto file = goldenStripFile (name);
    const auto actual = afterPngRoundTrip (rendered);

    // The variable's presence is what counts: setting it to 0 also selects writing.
    if (std::getenv ("KAVRINO_WRITE_FILMSTRIP_GOLDENS") != nullptr)
    {
        file.getParentDirectory().createDirectory();
        // juce::FileOutputStream continues at the end of an existing file, so without the delete
        // the new PNG would land behind the old one and readers would still see the old picture.
        file.deleteFile();
        juce::FileOutputStream out (file);
        // A failed ASSERT returns from this helper only. The calling loop goes on to its next
        // mode, so one run can report several bad goldens.
        ASSERT_TRUE (out.openedOk() && juce::PNGImageFormat().writeImageToStream (rendered, out));
        return;
    }

    const auto golden = juce::ImageFileFormat::loadFrom (file);
    ASSERT_TRUE (golden.isValid()) << "missing golden " << file.getFullPathName();
    // Sizes must agree before the loop, which walks the golden's size and reads the actual picture
    // at the same coordinates.
    ASSERT_EQ (golden.getBounds(), actual.getBounds());

    // The resampling filter may round differently between builds: allow small steps on a
    // few pixels, never a wrong shape or colour.
    int offPixels = 0, largest = 0;
    for (int y = 0; y < golden.getHeight(); ++y)
        for (int x = 0; x < golden.getWidth(); ++x)
        {
            const auto a = actual.getPixelAt (x, y), b = golden.getPixelAt (x, y);
            // A pixel's step is its largest channel difference, not the sum: differences of 2, 3,
            // 3 and 1 count as 3 and pass, while a single channel off by 4 makes the pixel count
            // as off.
            const int diff =
                juce::jmax (std::abs (a.getAlpha() - b.getAlpha()), std::abs (a.getRed() - b.getRed()),
                            std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()));
            largest = juce::jmax (largest, diff);
            if (diff > 3)
                ++offPixels;
        }

    // One pixel in 200 may be off: a 48 x 240 knob strip has 11520 pixels, so integer division
    // allows 57. The second limit stops even one of those from being a plainly different colour.
    EXPECT_LE (offPixels, golden.getWidth() * golden.getHeight() / 200) << "largest step " << largest;
    EXPECT_LE (largest, 48);
}
} // namespace

TEST (FilmstripGoldens, EveryMotionModeMatchesItsGoldenStrip)
{
    const auto dial = FilmstripFixtures::makeDial();
    const auto face = FilmstripFixtures::makeMeterFace();
    const auto tallFace = FilmstripFixtures::makeMeterFace (40, 100);
    const auto cap = FilmstripFixtures::makeFaderCap();

    struct Case
    {
        int kind, mode;
        const juce::Image& source;
    };
    using namespace FilmstripModeId;
    const Case cases[] = {
        { FilmstripKindId::knob, rotate, dial },          { FilmstripKindId::knob, splitInner, dial },
        { FilmstripKindId::knob, pointer, dial },         { FilmstripKindId::knob, maskedRegion, dial },
        { FilmstripKindId::meter, meterVertical, face },  { FilmstripKindId::meter, meterHorizontal, face },
        { FilmstripKindId::meter, meterNeedle, face },    { FilmstripKindId::meter, meterLedBar, tallFace },
        { FilmstripKindId::faderThumb, faderThumb, cap },
    };

    const FilmstripRenderer renderer;
    for (const auto& c : cases)
    {
        // The keyword is also the file name of the golden, so renaming a mode's keyword means
        // renaming its PNG.
        const juce::String keyword = getFilmstripMode (c.mode).keyword;
        SCOPED_TRACE (keyword);

        // The builder's defaults, at a small frame: the matte comes off, the default mask and pivot.
        FilmstripSettings settings;
        settings.kind = c.kind;
        settings.mode = c.mode;
        settings.frameSize = 48;
        settings.frameCount = 5;
        // Percentages run downward from the top of the face, so 74 puts the pivot in its lower
        // part and leaves room above it for the needle.
        if (c.mode == meterNeedle)
            settings.pivotYPercent = 74.0;

        const auto render = renderer.renderAsset (settings, c.source);
        ASSERT_TRUE (render.strip.isValid());

        // The fader thumb reports one frame although frameCount is 5, so the count has to come
        // from the method for the cell height to be right. A knob strip gives 240 / 5 = 48.
        const int frames = settings.getFrameCount();
        const int cell = render.strip.getHeight() / frames;
        // Catches a strip height that the division rounded down, which would misplace the cells of
        // the later frames.
        ASSERT_EQ (cell * frames, render.strip.getHeight());

        // Every frame draws something, and the sweep's ends look different.
        for (int i = 0; i < frames; ++i)
            EXPECT_TRUE (centroidOfMatching (render.strip, { 0, i * cell, render.strip.getWidth(), cell },
                                             hasAnyAlpha))
                << "frame " << i;
        // A single fader frame has no sweep whose ends could differ. With five frames of 48 the
        // last cell starts at row 4 x 48 = 192.
        if (frames > 1)
        {
            const auto first = render.strip.getClippedImage ({ 0, 0, render.strip.getWidth(), cell });
            const auto last =
                render.strip.getClippedImage ({ 0, (frames - 1) * cell, render.strip.getWidth(), cell });
            int differing = 0;
            for (int y = 0; y < cell; ++y)
                for (int x = 0; x < render.strip.getWidth(); ++x)
                    differing += first.getPixelAt (x, y) != last.getPixelAt (x, y) ? 1 : 0;
            EXPECT_GT (differing, 20);
        }

        expectMatchesGoldenStrip (render.strip, keyword);
    }
}

TEST (FilmstripGeometry, StripAndPreviewSizesFollowKindFrameAndSource)
{
    struct Case
    {
        const char* what;
        int kind, mode, sourceWidth, sourceHeight;
        double frame, frames;
        juce::Rectangle<int> strip, preview;
    };
    using namespace FilmstripModeId;
    // Meter width follows the source's aspect: 128 x 100 / 400 = 32. The same sum gives 3.2 for
    // the 10-wide source, raised to 24, and 2560 for the 2000-wide one, lowered to 1024. Fader
    // thumbs are fitted into a square of the frame size, then raised to at least 12 high and 18
    // wide: 300 x 40 fits as 64 x 8.5, 20 x 400 as 3.2 x 64. Knob frames stay within 32 to 512
    // pixels, a count of 1 becomes 2, and 2.6 rounds to 3.
    const Case cases[] = {
        { "meter keeps the aspect",
          FilmstripKindId::meter,
          meterNeedle,
          100,
          400,
          128,
          4,
          { 32, 512 },
          { 32, 128 } },
        { "meter width lower clamp",
          FilmstripKindId::meter,
          meterVertical,
          10,
          400,
          128,
          4,
          { 24, 512 },
          { 24, 128 } },
        { "meter width upper clamp",
          FilmstripKindId::meter,
          meterHorizontal,
          2000,
          100,
          128,
          4,
          { 1024, 512 },
          { 1024, 128 } },
        { "fader height raised",
          FilmstripKindId::faderThumb,
          faderThumb,
          300,
          40,
          64,
          64,
          { 64, 12 },
          { 64, 12 } },
        { "fader width raised",
          FilmstripKindId::faderThumb,
          faderThumb,
          20,
          400,
          64,
          64,
          { 18, 64 },
          { 18, 64 } },
        { "fader square", FilmstripKindId::faderThumb, faderThumb, 10, 10, 32, 2, { 32, 32 }, { 32, 32 } },
        { "knob", FilmstripKindId::knob, rotate, 50, 70, 64, 2, { 64, 128 }, { 64, 64 } },
        { "knob frame and count clamped up",
          FilmstripKindId::knob,
          pointer,
          50,
          50,
          20,
          1,
          { 32, 64 },
          { 32, 32 } },
        { "knob frame clamped down, rounded count",
          FilmstripKindId::knob,
          rotate,
          50,
          50,
          600,
          2.6,
          { 512, 1536 },
          { 512, 512 } },
        { "unknown kind draws a knob", 7, 0, 50, 50, 40.4, 3, { 40, 120 }, { 40, 40 } },
    };

    const FilmstripRenderer renderer;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The helper takes whole numbers, so the zeros are overwritten below with the row's
        // values, which may be fractions such as 40.4.
        auto settings = wholePictureSettings (c.kind, c.mode, 0, 0);
        settings.frameSize = c.frame;
        settings.frameCount = c.frames;
        const auto render = renderer.renderAsset (
            settings, solidPicture (c.sourceWidth, c.sourceHeight, juce::Colours::grey));
        ASSERT_TRUE (render.strip.isValid() && render.previewFrame.isValid() && render.prepared.isValid());
        EXPECT_EQ (render.strip.getBounds(), c.strip);
        EXPECT_EQ (render.previewFrame.getBounds(), c.preview);
        // With matte removal off the source is not trimmed, so its size comes through unchanged
        // whatever the frame size.
        EXPECT_EQ (render.prepared.getBounds(), juce::Rectangle<int> (c.sourceWidth, c.sourceHeight));
    }

    // The fitting helper alone gives 64 x 40 / 300 = 8.5, rounded to 9. The fader row with the
    // same source expects 12, so that minimum belongs to the renderer and not to this function.
    EXPECT_EQ (fitImageSize (solidPicture (300, 40, juce::Colours::grey), 64, 64),
               juce::Rectangle<int> (64, 9));
}

// The 64 x 32 source already has the strip's size, so drawing it one pixel inside leaves the
// outermost rows and columns clear. The nine frames asked for are ignored for this kind.
TEST (FilmstripGeometry, FaderThumbIsTheSourceFittedOnePixelInside)
{
    const FilmstripRenderer renderer;
    const auto render = renderer.renderAsset (
        wholePictureSettings (FilmstripKindId::faderThumb, FilmstripModeId::faderThumb, 64, 9),
        solidPicture (64, 32, markerGreen));
    ASSERT_EQ (render.strip.getBounds(), juce::Rectangle<int> (64, 32));
    // juce::Image compares by shared pixel data, not by content: this holds only if the preview is
    // the strip itself, and an identical-looking copy would fail.
    EXPECT_TRUE (render.previewFrame == render.strip);
    EXPECT_EQ (render.strip.getPixelAt (0, 16).getAlpha(), 0);
    EXPECT_EQ (render.strip.getPixelAt (32, 0).getAlpha(), 0);
    EXPECT_TRUE (isMarkerGreen (render.strip.getPixelAt (32, 16)));
}

// The strip is 256 x 512 = 131072 rows high, which at four bytes a pixel takes 256 MiB, so this
// test needs far more memory than its neighbours. The probes go to the last frame, which starts at
// row 255 x 512 = 130560, to show that drawing reaches the end.
TEST (FilmstripGeometry, LargestKnobStripHas256FramesOf512Pixels)
{
    const FilmstripRenderer renderer;
    const auto render =
        renderer.renderAsset (wholePictureSettings (FilmstripKindId::knob, FilmstripModeId::rotate, 512, 256),
                              solidPicture (8, 8, juce::Colours::grey));
    ASSERT_TRUE (render.strip.isValid());
    EXPECT_EQ (render.strip.getBounds(), juce::Rectangle<int> (512, 131072));
    EXPECT_TRUE (hasAnyAlpha (render.strip.getPixelAt (256, 255 * 512 + 256)));
    EXPECT_FALSE (hasAnyAlpha (render.strip.getPixelAt (1, 255 * 512 + 1)));
}

TEST (FilmstripMask, NormalisedRectangleAndPathInTheFrame)
{
    struct Case
    {
        const char* what;
        int shape;
        double x, y, w, h;
        // Fractions of the area, each limited to 0..1. Two points form no polygon, so the mask
        // falls back to the rectangle. In the polygon row (1.5, -0.2) becomes (1, 0), which maps
        // to (210, 20).
        std::vector<juce::Point<float>> pen;
        juce::Rectangle<float> normalised, pathBounds; // path bounds in (10, 20, 200, 100)
    };
    // x and y are the mask's centre in percent, w and h its size. The defaults put the left edge
    // at 0.68 - 0.34 / 2 = 0.51, which maps to 10 + 0.51 x 200 = 112. A centre of 120 is first
    // limited to 100, so a width of 40 spans 80 to 120 and is cut to 80 to 100. The square takes
    // the shorter mapped side, 26, about the same centre at x = 146, hence its left edge at 133.
    const Case cases[] = {
        { "defaults",
          FilmstripMaskShapeId::rectangle,
          68,
          38,
          34,
          26,
          {},
          { 0.51f, 0.25f, 0.34f, 0.26f },
          { 112, 45, 68, 26 } },
        { "clipped to the left half",
          FilmstripMaskShapeId::rectangle,
          0,
          50,
          100,
          100,
          {},
          { 0, 0, 0.5f, 1 },
          { 10, 20, 100, 100 } },
        { "clipped on the right",
          FilmstripMaskShapeId::rectangle,
          120,
          50,
          40,
          20,
          {},
          { 0.8f, 0.4f, 0.2f, 0.2f },
          { 170, 60, 40, 20 } },
        { "size at least 1 percent",
          FilmstripMaskShapeId::rectangle,
          50,
          50,
          0,
          -5,
          {},
          { 0.495f, 0.495f, 0.01f, 0.01f },
          { 109, 69.5f, 2, 1 } },
        { "pen with two points is the rectangle",
          FilmstripMaskShapeId::pen,
          68,
          38,
          34,
          26,
          { { 0.1f, 0.1f }, { 0.9f, 0.9f } },
          { 0.51f, 0.25f, 0.34f, 0.26f },
          { 112, 45, 68, 26 } },
        { "pen polygon, points clamped",
          FilmstripMaskShapeId::pen,
          68,
          38,
          34,
          26,
          { { 0.2f, 0.5f }, { 1.5f, -0.2f }, { 0.6f, 0.9f } },
          { 0.51f, 0.25f, 0.34f, 0.26f },
          { 50, 20, 160, 90 } },
        { "ellipse",
          FilmstripMaskShapeId::ellipse,
          68,
          38,
          34,
          26,
          {},
          { 0.51f, 0.25f, 0.34f, 0.26f },
          { 112, 45, 68, 26 } },
        { "square on the shorter side",
          FilmstripMaskShapeId::square,
          68,
          38,
          34,
          26,
          {},
          { 0.51f, 0.25f, 0.34f, 0.26f },
          { 133, 45, 26, 26 } },
        { "unknown shape is a rectangle",
          9,
          68,
          38,
          34,
          26,
          {},
          { 0.51f, 0.25f, 0.34f, 0.26f },
          { 112, 45, 68, 26 } },
    };

    const FilmstripRenderer renderer;
    // The tolerance is a parameter because the units differ: 0.0001 for fractions of the frame,
    // and 0.02 for pixels, the same error across the 200-pixel width.
    const auto near = [] (juce::Rectangle<float> a, juce::Rectangle<float> b, float tolerance)
    {
        return std::abs (a.getX() - b.getX()) <= tolerance && std::abs (a.getY() - b.getY()) <= tolerance &&
               std::abs (a.getWidth() - b.getWidth()) <= tolerance &&
               std::abs (a.getHeight() - b.getHeight()) <= tolerance;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        FilmstripSettings settings;
        settings.maskShape = c.shape;
        settings.maskXPercent = c.x;
        settings.maskYPercent = c.y;
        settings.maskWidthPercent = c.w;
        settings.maskHeightPercent = c.h;
        settings.penPoints = c.pen;

        const auto normalised = renderer.getNormalisedMaskRect (settings);
        EXPECT_TRUE (near (normalised, c.normalised, 1.0e-4f)) << normalised.toString();
        const auto bounds = renderer.buildMaskPath (settings, { 10, 20, 200, 100 }).getBounds();
        EXPECT_TRUE (near (bounds, c.pathBounds, 0.02f)) << bounds.toString();
    }

    // An ellipse and a rectangle have the same bounds, so the table cannot tell them apart. The
    // default mask's centre, (112 + 34, 45 + 13) = (146, 58), must be inside, a point just in from
    // the corner must not.
    FilmstripSettings ellipse;
    ellipse.maskShape = FilmstripMaskShapeId::ellipse;
    const auto path = renderer.buildMaskPath (ellipse, { 10, 20, 200, 100 });
    EXPECT_TRUE (path.contains (146, 58));
    EXPECT_FALSE (path.contains (113, 46)); // the mapped rectangle's corner
}

TEST (FilmstripMatte, PixelsNearTheCornerColourVanishAndTheEdgeFades)
{
    struct Case
    {
        float tolerance;
        int distance; // from the white matte
        int alpha;
    };
    // Up to the tolerance alpha is 0; beyond it alpha rises linearly over the feather and then
    // stays at 255. The feathers match 0.35 times the tolerance, 11.9 for 34 and 35 for 100, but 8
    // at tolerance 0. Distance 130 at tolerance 100 thus gives 30 / 35 x 255 = 219.
    const Case cases[] = {
        { 34, 0, 0 },      { 34, 20, 0 },     { 34, 34, 0 },    { 34, 40, 129 }, // (40 - 34) / 11.9 of 255
        { 34, 45, 236 },   { 34, 46, 255 },   { 34, 120, 255 },                  //
        { 0, 0, 0 },       { 0, 6, 191 },     { 0, 9, 255 },                     // feather 8 at tolerance 0
        { 100, 130, 219 }, { 100, 136, 255 },                                    // feather 35
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("tolerance " + juce::String (c.tolerance) + ", distance " + juce::String (c.distance));
        auto image = solidPicture (3, 3, juce::Colours::white);
        // The corners stay white and set the matte, so changing the centre cannot shift it.
        // Lowering red alone makes the colour distance equal to the row's number.
        image.setPixelAt (1, 1, juce::Colour ((juce::uint8) (255 - c.distance), 255, 255));
        removeCornerMatte (image, c.tolerance);
        const auto pixel = image.getPixelAt (1, 1);
        EXPECT_NEAR (pixel.getAlpha(), c.alpha, 1);
        // Premultiplied storage keeps too few steps at low alpha to recover the colour, and
        // nothing of it at 0, so the colour is compared only where alpha is high.
        if (c.alpha > 100)
        {
            EXPECT_NEAR (pixel.getRed(), 255 - c.distance, 2);
        }
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    }
}

// The corners average (0 + 255 + 255 + 0) / 4 = 127.5, cut to 127. Red, black and white each lie
// about 220 from that grey, well beyond tolerance and feather, so the corners themselves survive
// and only the planted grey pixel goes.
TEST (FilmstripMatte, UnlikeCornersGiveAGreyMatteAndLittleIsLost)
{
    auto image = solidPicture (6, 6, juce::Colours::red);
    image.setPixelAt (0, 0, juce::Colours::black);
    image.setPixelAt (5, 0, juce::Colours::white);
    image.setPixelAt (0, 5, juce::Colours::white);
    image.setPixelAt (5, 5, juce::Colours::black);
    image.setPixelAt (2, 3, juce::Colour (127, 127, 127)); // the average, rounded down
    removeCornerMatte (image, 34.0f);

    int vanished = 0;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            vanished += image.getPixelAt (x, y).getAlpha() == 0 ? 1 : 0;
    EXPECT_EQ (vanished, 1);
    EXPECT_EQ (image.getPixelAt (2, 3).getAlpha(), 0);
}

// With one column the left and right corners are the same pixel, so white and black are each read
// twice and again average to 127. The right-hand corner's index must not step outside the image.
TEST (FilmstripMatte, OnePixelWideImageSamplesItsOnlyColumn)
{
    auto image = solidPicture (1, 3, juce::Colours::white);
    image.setPixelAt (0, 1, juce::Colour (127, 127, 127));
    image.setPixelAt (0, 2, juce::Colours::black);
    removeCornerMatte (image, 10.0f);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (0, 1).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (0, 2).getAlpha(), 255);
}

TEST (FilmstripTrim, KeepsWhatIsVisibleWithATwoPixelBorder)
{
    struct Case
    {
        const char* what;
        juce::Rectangle<int> block;
        int alpha;
        juce::Rectangle<int> kept; // in the 40 x 40 source; empty when the image comes back unchanged
    };
    // The cut-off lies between alpha 8 and 9. The 3 x 4 block gains two pixels on each side and
    // becomes 7 x 8 at (8, 10). At an image edge the border is cut, not padded: the 2 x 1 block in
    // the corner keeps 2 + 2 by 1 + 2, or 4 x 3.
    const Case cases[] = {
        { "opaque block", { 10, 12, 3, 4 }, 255, { 8, 10, 7, 8 } },
        { "alpha 9 counts", { 10, 12, 3, 4 }, 9, { 8, 10, 7, 8 } },
        { "alpha 8 is empty", { 10, 12, 3, 4 }, 8, {} },
        { "border clipped at the corner", { 0, 0, 2, 1 }, 255, { 0, 0, 4, 3 } },
        { "border clipped at the far edge", { 37, 39, 3, 1 }, 255, { 35, 37, 5, 3 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto image = emptyPicture (40, 40);
        image.clear (c.block, juce::Colours::red.withAlpha ((juce::uint8) c.alpha));
        const auto trimmed = trimTransparentBorder (image);

        if (c.kept.isEmpty())
        {
            // Equality means the same pixel data, so an unchanged image must be handed back
            // without a copy.
            EXPECT_TRUE (trimmed == image);
            continue;
        }

        ASSERT_EQ (trimmed.getBounds(), c.kept.withZeroOrigin());
        EXPECT_EQ (trimmed.getFormat(), juce::Image::ARGB);
        // The block's corner in the trimmed image's coordinates: (10, 12) - (8, 10) = (2, 2), the
        // width of the border.
        const auto inside = c.block.getPosition() - c.kept.getPosition();
        EXPECT_EQ (trimmed.getPixelAt (inside.x, inside.y),
                   image.getPixelAt (c.block.getX(), c.block.getY()));
        // The first pixel normally belongs to the clear border. Where the block sits in the
        // image's own corner no border fits, and the block's alpha shows instead.
        EXPECT_EQ (trimmed.getPixelAt (0, 0).getAlpha(),
                   c.kept.getPosition() == c.block.getPosition() ? c.alpha : 0);
    }

    // With nothing visible there is no rectangle to keep, so the input comes back at full size
    // instead of an empty image.
    const auto transparent = emptyPicture (20, 10);
    EXPECT_TRUE (trimTransparentBorder (transparent) == transparent);
}

TEST (FilmstripPrepare, WorksOnACopyAndTrimsAfterTheMatte)
{
    const auto dial = FilmstripFixtures::makeDial();
    const FilmstripRenderer renderer;

    FilmstripSettings settings;
    const auto prepared = renderer.prepareSourceImage (settings, dial);
    ASSERT_TRUE (prepared.isValid());
    // Copying a juce::Image shares its pixels, so the preparation must work on pixels of its own;
    // otherwise the caller's picture would lose its matte too.
    EXPECT_EQ (dial.getPixelAt (0, 0), juce::Colours::white);
    // The disc spans 8 % .. 92 % of 72 px; two pixels are kept around it.
    EXPECT_NEAR (prepared.getWidth(), 61 + 4, 2);
    EXPECT_EQ (prepared.getPixelAt (0, 0).getAlpha(), 0);

    // The opaque white surround now stays, leaving nothing transparent to trim, and the full 72 x
    // 72 size is kept. A null source still gives null images rather than blank ones.
    settings.removeMatte = false;
    EXPECT_EQ (renderer.prepareSourceImage (settings, dial).getBounds(), dial.getBounds());
    EXPECT_FALSE (renderer.prepareSourceImage (settings, {}).isValid());

    const auto nothing = renderer.renderAsset (settings, {});
    EXPECT_FALSE (nothing.strip.isValid() || nothing.previewFrame.isValid() || nothing.prepared.isValid());
}

TEST (FilmstripKnob, FramesTurnClockwiseFromTheStartToTheEndOfTheSweep)
{
    // A dark square with a red dot at its top centre.
    auto source = solidPicture (60, 60, juce::Colour (0xff303030));
    source.clear ({ 26, 2, 8, 8 }, juce::Colours::red);

    struct Case
    {
        int mode;
        double start, sweep;
        int frames;
        std::vector<float> angles;
    };
    using namespace FilmstripModeId;
    // Frame i of n stands at start + sweep x i / (n - 1), so both ends are included: the middle of
    // three is -135 + 270 x 1 / 2 = 0. The last row ends at 30 + 300 = 330, written as -30.
    const Case cases[] = {
        { rotate, -135, 270, 3, { -135, 0, 135 } },
        { rotate, 0, 90, 2, { 0, 90 } },
        { pointer, -135, 270, 3, { -135, 0, 135 } },
        { pointer, 30, 300, 2, { 30, -30 } },
    };

    const FilmstripRenderer renderer;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (getFilmstripMode (c.mode).keyword) + " " + juce::String (c.start) +
                      " + " + juce::String (c.sweep));
        auto settings = wholePictureSettings (FilmstripKindId::knob, c.mode, 64, c.frames);
        settings.startDegrees = c.start;
        settings.sweepDegrees = c.sweep;
        const auto strip = renderer.renderAsset (settings, source).strip;
        ASSERT_EQ (strip.getHeight(), 64 * c.frames);

        for (int i = 0; i < c.frames; ++i)
        {
            // Pointer mode is followed by the colour of its drawn pointer, rotation by the red dot
            // in the source. The search stays within one 64-pixel cell so that a neighbour's
            // marker cannot pull the centroid.
            const auto marker = centroidOfMatching (strip, { 0, i * 64, 64, 64 },
                                                    c.mode == pointer ? isPointerOrange : isMarkerRed);
            ASSERT_TRUE (marker) << "frame " << i;
            auto angle = clockwiseFromUp ({ 32.0f, (float) i * 64.0f + 32.0f }, *marker);
            // std::remainder folds the difference into -180 to 180: a measured 179 against an
            // expected -179 counts as -2, not 358.
            EXPECT_NEAR (std::remainder (angle - c.angles[(size_t) i], 360.0f), 0.0f, 6.0f) << "frame " << i;
        }
    }
}

TEST (FilmstripKnob, ATurnedPictureNeverSpillsIntoTheNextFrame)
{
    // A full square at 45 degrees reaches past its cell; the next frame, at 90, leaves its
    // 3-pixel top margin empty.
    auto settings = wholePictureSettings (FilmstripKindId::knob, FilmstripModeId::rotate, 32, 2);
    settings.startDegrees = 45;
    settings.sweepDegrees = 45;
    const FilmstripRenderer renderer;
    const auto strip = renderer.renderAsset (settings, solidPicture (40, 40, juce::Colours::grey)).strip;

    // Inside the margin the picture is 26 wide, so at 45 degrees its corner reaches 13 x 1.414 =
    // 18.4 below the centre at 16, to row 34.4. Unclipped, it would paint rows 32 to 34 of the
    // second frame. Paint at row 30 proves that the corner does point that way.
    EXPECT_TRUE (hasAnyAlpha (strip.getPixelAt (16, 30)));
    for (int y = 32; y < 35; ++y)
        EXPECT_FALSE (hasAnyAlpha (strip.getPixelAt (16, y))) << "row " << y;
    // Shows that the second frame was drawn, so the clear rows above are its margin and not a
    // blank cell.
    EXPECT_TRUE (hasAnyAlpha (strip.getPixelAt (16, 40)));
}

TEST (FilmstripKnob, SplitInnerTurnsOnlyTheInnerCircle)
{
    // A red mark near the corner (the shell) and a blue one just above the centre (the inner part).
    auto source = solidPicture (60, 60, juce::Colour (0xff303030));
    source.clear ({ 4, 4, 6, 6 }, juce::Colours::red);
    source.clear ({ 27, 20, 6, 6 }, juce::Colours::blue);

    auto settings = wholePictureSettings (FilmstripKindId::knob, FilmstripModeId::splitInner, 64, 2);
    settings.startDegrees = 180;
    settings.sweepDegrees = 90;
    settings.innerPercent = 50;
    juce::Image frame = emptyPicture (64, 64);
    {
        juce::Graphics g (frame);
        // The last argument is the position in the sweep: 0 gives the start angle of 180, and the
        // sweep of 90 plays no part. The Graphics object has its own block because a context may
        // finish its drawing only when destroyed, which must happen before pixels are read.
        FilmstripRenderer().drawKnobFrame (g, settings, source, 64, 0.0f);
    }

    const auto shell = centroidOfMatching (frame, frame.getBounds(), isMarkerRed);
    const auto inner = centroidOfMatching (frame, frame.getBounds(), isMarkerBlue);
    ASSERT_TRUE (shell && inner);
    // The source is scaled by 58 / 60 and set 3 pixels in, so the red mark's centre at 7 lands
    // near 9.8; had the shell turned too, it would be near 54. The blue mark moves from about y =
    // 25 to about 39.
    EXPECT_LT (shell->x, 16.0f);
    EXPECT_LT (shell->y, 16.0f);
    EXPECT_NEAR (inner->x, 32.0f, 2.0f);
    EXPECT_GT (inner->y, 36.0f); // turned half round, below the centre
}

TEST (FilmstripKnob, MaskedRegionTurnsTheMaskedPartAboutThePivot)
{
    // Red top-left quarter; the mask sits over it; turned half round about the frame's centre.
    auto source = solidPicture (58, 58, juce::Colours::grey);
    source.clear ({ 0, 0, 29, 29 }, juce::Colours::red);

    for (const bool hide : { true, false })
    {
        SCOPED_TRACE (hide ? "hide original" : "keep original");
        auto settings = wholePictureSettings (FilmstripKindId::knob, FilmstripModeId::maskedRegion, 64, 2);
        // The 58-pixel source sits 3 pixels in at scale 1. A centre of 25 % is 3 + 14.5 = 17.5 and
        // a size of 30 % is 17.4, so the mask covers about 8.8 to 26.2 on both axes. Turned by 180
        // degrees about (32, 32), it lands on 37.8 to 55.2.
        settings.maskXPercent = 25;
        settings.maskYPercent = 25;
        settings.maskWidthPercent = 30;
        settings.maskHeightPercent = 30;
        settings.startDegrees = 180;
        settings.hideOriginalInsideMask = hide;

        auto frame = emptyPicture (64, 64);
        {
            juce::Graphics g (frame);
            FilmstripRenderer().drawKnobFrame (g, settings, source, 64, 0.0f);
        }

        // Hiding cuts a fully transparent hole where the part came from. Keeping leaves the still
        // picture in place, so red shows both here and at the turned position.
        const auto original = frame.getPixelAt (17, 17);
        if (hide)
        {
            EXPECT_EQ (original.getAlpha(), 0);
        }
        else
        {
            EXPECT_TRUE (isMarkerRed (original));
        }
        EXPECT_TRUE (isMarkerRed (frame.getPixelAt (46, 46))); // the moved part
        EXPECT_TRUE (isMarkerRed (frame.getPixelAt (8, 28)));  // red outside the mask stays
        // This point is grey in the source and outside both the mask and its turned copy, so it
        // must come through unchanged.
        EXPECT_NEAR (frame.getPixelAt (40, 20).getGreen(), 128, 2);
        EXPECT_EQ (frame.getPixelAt (40, 20).getAlpha(), 255);
    }
}

TEST (FilmstripMeter, RevealModesLightTheirPartOfTheFace)
{
    struct Case
    {
        const char* what;
        int mode;
        float value;
        juce::Point<int> probe;
        int alpha;
    };
    using namespace FilmstripModeId;
    // A 64 x 64 frame: face (2, 2, 60, 60); default mask (32.6, 17, 20.4, 15.6).
    const Case cases[] = {
        { "bottom half lit", meterVertical, 0.5f, { 32, 45 }, 255 },
        { "top half dim", meterVertical, 0.5f, { 32, 20 }, 56 },
        { "nothing lit at 0", meterVertical, 0.0f, { 32, 58 }, 56 },
        { "all lit at 1", meterVertical, 1.0f, { 32, 4 }, 255 },
        { "value clamped", meterVertical, 1.7f, { 32, 4 }, 255 },
        { "left quarter lit", meterHorizontal, 0.25f, { 8, 32 }, 255 },
        { "right part dim", meterHorizontal, 0.25f, { 40, 32 }, 56 },
        { "bar lit in the mask's lower half", meterLedBar, 0.5f, { 42, 29 }, 255 },
        { "bar dim in the mask's upper half", meterLedBar, 0.5f, { 42, 20 }, 71 },
        { "bar dim outside the mask", meterLedBar, 1.0f, { 10, 50 }, 71 },
        { "needle face fully drawn", meterNeedle, 0.5f, { 10, 10 }, 255 },
        { "a knob mode draws the needle", rotate, 0.5f, { 10, 10 }, 255 },
    };

    // The face is opaque and the frame starts clear, so the alpha read back is the opacity used:
    // 56 is about 22 % of 255, 71 about 28 %. At 0.5 the vertical split is at row 2 + 30 = 32, and
    // at 0.25 the horizontal one is at column 2 + 15 = 17. The bar mode splits inside the mask, at
    // 17 + 15.6 / 2 = 24.8, and stays dim outside it even at 1.
    const auto face = solidPicture (64, 64, juce::Colours::green);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The kind stays meter even for the row with a knob mode, which shows that drawMeterFrame
        // falls back to the needle for a mode it does not know.
        const auto settings = wholePictureSettings (FilmstripKindId::meter, c.mode, 64, 2);
        auto frame = emptyPicture (64, 64);
        {
            juce::Graphics g (frame);
            FilmstripRenderer().drawMeterFrame (g, settings, face, 64, 64, c.value);
        }
        EXPECT_NEAR (frame.getPixelAt (c.probe.x, c.probe.y).getAlpha(), c.alpha, 3);
    }
}

TEST (FilmstripMeter, NeedleSweepsAboutThePivot)
{
    auto settings = wholePictureSettings (FilmstripKindId::meter, FilmstripModeId::meterNeedle, 104, 2);
    settings.startDegrees = -60;
    settings.sweepDegrees = 120;
    settings.pivotYPercent = 80;
    const auto face = solidPicture (100, 100, juce::Colour (0xff202020));
    // A frame of 104 less 2 pixels on each side shows the 100-pixel face at scale 1, so
    // percentages read as pixels and the pivot is (52, 82).
    const juce::Point<float> pivot (2.0f + 50.0f, 2.0f + 80.0f);

    for (const auto& [value, angle] :
         { std::pair<float, float>{ 0.0f, -60.0f }, { 0.5f, 0.0f }, { 1.0f, 60.0f } })
    {
        SCOPED_TRACE (value);
        auto frame = emptyPicture (104, 104);
        {
            juce::Graphics g (frame);
            FilmstripRenderer().drawMeterFrame (g, settings, face, 104, 104, value);
        }
        // The centroid of a straight needle lies on its axis, so its direction from the pivot is
        // the needle's angle, here -60 + 120 x value. The distance limits rule out a mark that
        // merely sits on the pivot.
        const auto needle = centroidOfMatching (frame, frame.getBounds(), isNeedleAmber);
        ASSERT_TRUE (needle);
        EXPECT_NEAR (clockwiseFromUp (pivot, *needle), angle, 6.0f);
        EXPECT_GT (needle->getDistanceFrom (pivot), 8.0f); // the tip lies 42 px out
        EXPECT_LT (needle->getDistanceFrom (pivot), 42.0f);
    }
}

TEST (FilmstripFader, PreviewThumbRunsFromTheTrackBottomToItsTop)
{
    // 120 x 200: the track is 140.4 high from y 29.8 to 170.2, centred at x 60.
    const auto thumb = solidPicture (40, 20, markerGreen);
    // The value places the thumb's centre, not its edge: y = 170.2 - 140.4 x value, so 0.5 gives
    // 100. At either end half the thumb hangs over the track.
    for (const auto& [value, centre] :
         { std::pair<float, float>{ 0.0f, 170.2f }, { 0.5f, 100.0f }, { 1.0f, 29.8f } })
    {
        SCOPED_TRACE (value);
        auto image = emptyPicture (120, 200);
        {
            juce::Graphics g (image);
            FilmstripRenderer().drawFaderPreview (g, thumb, 120, 200, value);
        }
        const auto found = centroidOfMatching (image, image.getBounds(), isMarkerGreen);
        ASSERT_TRUE (found);
        EXPECT_NEAR (found->x, 60.0f, 1.0f);
        EXPECT_NEAR (found->y, centre, 1.0f);
    }
}

TEST (FilmstripPreview, StaticPreviewCentresOneFrameAboveItsCaptionChip)
{
    const FilmstripRenderer renderer;
    const auto source = solidPicture (50, 50, markerGreen);
    const auto settings = wholePictureSettings (FilmstripKindId::knob, FilmstripModeId::rotate, 128, 64);

    auto untouched = emptyPicture (200, 100);
    {
        // Each call lacks one of the two pictures, and either gap must leave the area untouched,
        // caption chip included.
        juce::Graphics g (untouched);
        renderer.drawStaticPreview (g, settings, {}, source, untouched.getBounds());
        renderer.drawStaticPreview (g, settings, source, {}, untouched.getBounds());
    }
    EXPECT_FALSE (centroidOfMatching (untouched, untouched.getBounds(), hasAnyAlpha));

    auto image = emptyPicture (200, 100);
    {
        juce::Graphics g (image);
        renderer.drawStaticPreview (g, settings, source, source, image.getBounds());
    }
    const auto frame = centroidOfMatching (image, image.getBounds(), isMarkerGreen);
    ASSERT_TRUE (frame);
    EXPECT_NEAR (frame->x, 100.0f, 1.5f);
    EXPECT_FALSE (hasAnyAlpha (image.getPixelAt (40, 40))); // the frame is 100 wide, centred
    // This point lies left of the frame, which starts at x = 50, so it shows the chip alone over a
    // clear background; 209 is about 82 % of 255.
    const auto chip = image.getPixelAt (10, 88);
    EXPECT_NEAR (chip.getAlpha(), 209, 3);
    EXPECT_NEAR (chip.getRed(), 0x1a, 1);
    EXPECT_FALSE (hasAnyAlpha (image.getPixelAt (2, 88))); // chip starts 4 in
}

TEST (FilmstripPreview, StaticPreviewFrameFollowsTheKindAndShowsTheMaskOfAMaskedKnob)
{
    struct Case
    {
        const char* what;
        int kind, mode, sourceWidth, sourceHeight;
        int visibleX, emptyX; // probed on row 40 of a 200 x 100 area
        bool tinted;          // the mask overlay over (117, 38)
    };
    using namespace FilmstripModeId;
    // Frames are centred at x = 100. A width of 100 spans 50 to 150, so 60 is painted and 45
    // clear. The 100 x 400 meter is 100 x 100 / 400 = 25 wide, from 87.5 to 112.5, which puts 85
    // just outside.
    const Case cases[] = {
        { "knob frame 100 wide", FilmstripKindId::knob, rotate, 50, 50, 60, 45, false },
        { "masked knob with its mask", FilmstripKindId::knob, maskedRegion, 50, 50, 60, 45, true },
        { "meter frame 25 wide", FilmstripKindId::meter, meterVertical, 100, 400, 100, 85, false },
        { "fader track 100 wide", FilmstripKindId::faderThumb, faderThumb, 40, 20, 62, 45, false },
    };

    const FilmstripRenderer renderer;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto settings = wholePictureSettings (c.kind, c.mode, 128, 64);
        // Keeps the picture within one degree of upright whichever frame the preview shows, so the
        // probes meet a nearly unturned square.
        settings.startDegrees = 0;
        settings.sweepDegrees = 1;
        const auto source = solidPicture (c.sourceWidth, c.sourceHeight, juce::Colours::grey);
        auto image = emptyPicture (200, 100);
        {
            juce::Graphics g (image);
            renderer.drawStaticPreview (g, settings, source, source, image.getBounds());
        }
        EXPECT_TRUE (hasAnyAlpha (image.getPixelAt (c.visibleX, 40)));
        EXPECT_FALSE (hasAnyAlpha (image.getPixelAt (c.emptyX, 40)));
        if (c.kind == FilmstripKindId::knob)
        {
            // The default mask's centre falls at (50 + 68, 38), next to this probe. The grey
            // source has equal red and blue, so a gap above 60 can come only from the overlay's
            // tint.
            const auto probe = image.getPixelAt (117, 38);
            EXPECT_EQ (probe.getRed() - probe.getBlue() > 60, c.tinted) << probe.toString();
        }
    }
}

TEST (FilmstripPreview, MaskOverlayShowsMaskPivotAndPenPoints)
{
    FilmstripSettings settings;
    settings.maskShape = FilmstripMaskShapeId::pen;
    settings.penPoints = { { 0.1f, 0.1f }, { 0.9f, 0.1f }, { 0.5f, 0.9f } };
    settings.pivotXPercent = 20;
    settings.pivotYPercent = 80;
    settings.maskOpacityPercent = 100; // drawn at 0.9

    for (const bool showPoints : { true, false })
    {
        SCOPED_TRACE (showPoints);
        auto image = emptyPicture (100, 100);
        {
            juce::Graphics g (image);
            FilmstripRenderer().drawMaskOverlay (g, settings, { 0, 0, 100, 100 }, showPoints);
        }
        // (50, 40) lies inside the triangle of pen points, where 0.9 x 255 gives 230. At row 80
        // the triangle spans only about x 45 to 55, so (90, 80) is outside.
        EXPECT_NEAR (image.getPixelAt (50, 40).getAlpha(), 230, 3);
        EXPECT_FALSE (hasAnyAlpha (image.getPixelAt (90, 80)));
        EXPECT_EQ (image.getPixelAt (10, 10).getRed() > 240 && image.getPixelAt (10, 10).getBlue() > 200,
                   showPoints);                               // a white pen handle
        // Six pixels right of the pivot at (20, 80) and clear of the triangle, so the blue cannot
        // come from the mask.
        EXPECT_GT (image.getPixelAt (26, 80).getBlue(), 180); // the pivot cross
    }
}

TEST (FilmstripDrawing, CheckerboardSquaresAreWholeAndFollowTheirAbsolutePosition)
{
    auto image = emptyPicture (40, 40);
    {
        juce::Graphics g (image);
        // Squares are 8 pixels wide and laid from the area's corner, at x = 3, 11, 19 and y = 5,
        // 13. They are not cut, so painting runs to x = 27 and y = 21, beyond the area's own 23
        // and 15. The colour follows the parity of x / 8 + y / 8, in whole division of the
        // square's absolute corner.
        drawCheckerboard (g, { 3, 5, 20, 10 });
    }
    const juce::Colour odd (0xff1a1a1a), even (0xff222222);

    struct Probe
    {
        int x, y;
        std::optional<juce::Colour> colour;
    };
    const Probe probes[] = {
        { 3, 5, even },   // square (3, 5): 0 + 0
        { 11, 5, odd },   // (11, 5): 1 + 0
        { 25, 6, even },  // (19, 5): 2 + 0, past the area's right edge
        { 4, 19, odd },   // (3, 13): 0 + 1, past the area's bottom
        { 12, 14, even }, // (11, 13): 1 + 1
        { 27, 6, {} },    // right of the last square
        { 2, 6, {} },     // left of the area
        { 4, 21, {} },    // below the last row
    };
    for (const auto& p : probes)
    {
        SCOPED_TRACE (juce::String (p.x) + ", " + juce::String (p.y));
        if (p.colour)
        {
            EXPECT_EQ (image.getPixelAt (p.x, p.y), *p.colour);
        }
        else
        {
            EXPECT_FALSE (hasAnyAlpha (image.getPixelAt (p.x, p.y)));
        }
    }
}

TEST (FilmstripDrawing, EraseTakesTheMaskCoverageFromAlphaOnly)
{
    auto image = solidPicture (10, 10, juce::Colours::red);
    juce::Path mask;
    // Spans x 2.5 to 6.5 and y 2 to 6, so pixel column 2 is half covered, columns 3 to 5 fully,
    // and row 6 is the first one below the mask.
    mask.addRectangle (2.5f, 2.0f, 4.0f, 4.0f);
    eraseMaskFromImage (image, mask);

    EXPECT_EQ (image.getPixelAt (4, 3).getAlpha(), 0);
    const auto half = image.getPixelAt (2, 3);
    // Half coverage takes half of 255. The colour still reads as full red because premultiplied
    // red shrinks along with alpha; painting over the pixel would have changed it.
    EXPECT_NEAR (half.getAlpha(), 127, 2);
    EXPECT_NEAR (half.getRed(), 255, 3);
    EXPECT_EQ (half.getGreen(), 0);
    EXPECT_EQ (image.getPixelAt (8, 8), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (4, 6), juce::Colours::red);
}

TEST (FilmstripDrawing, EmptyImagesDrawNothingAndSizesFallBack)
{
    auto image = emptyPicture (20, 20);
    {
        juce::Graphics g (image);
        // A null picture, then a target of zero width: each must return without drawing.
        drawImageRotatedInBounds (g, {}, { 0, 0, 20, 20 }, 0.5f, 1.0f);
        drawImageRotatedInBounds (g, solidPicture (4, 4, juce::Colours::red), { 5, 5, 0, 10 }, 0.0f, 1.0f);
    }
    EXPECT_FALSE (centroidOfMatching (image, image.getBounds(), hasAnyAlpha));

    // A null image has no proportions, so the caller's own size comes back. A 1000 x 1 line in a
    // 30-wide box would be 0.03 high and is raised to 1, which avoids an image of no height.
    EXPECT_EQ (scaledImageSide ({}, 77), 77);
    EXPECT_EQ (fitImageSize ({}, 30, 40), juce::Rectangle<int> (30, 40));
    EXPECT_EQ (fitImageSize (solidPicture (1000, 1, juce::Colours::red), 30, 40),
               juce::Rectangle<int> (30, 1));

    // Opacity and fitting: a 10 x 20 picture into a 40 x 40 box is 20 x 40, centred.
    {
        juce::Graphics g (image);
        // In this 20 x 20 box the 10 x 20 picture fits at scale 1 and covers x 5 to 15, which
        // leaves column 3 clear. Opacity 0.5 gives alpha 128 on the still blank image.
        drawImageRotatedInBounds (g, solidPicture (10, 20, juce::Colours::red), { 0, 0, 20, 20 }, 0.0f, 0.5f);
    }
    EXPECT_NEAR (image.getPixelAt (10, 10).getAlpha(), 128, 2);
    EXPECT_FALSE (hasAnyAlpha (image.getPixelAt (3, 10)));
}

TEST (FilmstripTables, UnknownIdsReadAsTheFirstEntry)
{
    // Entries are found by id, not by position: mode 9 is meter-led-bar, the eighth in the table.
    // Kind 0, mode 10 and shape -1 match no entry and read as the first.
    EXPECT_EQ (getFilmstripKind (0).id, FilmstripKindId::knob);
    EXPECT_STREQ (getFilmstripKind (3).assetKind, "FaderImage");
    EXPECT_STREQ (getFilmstripMode (10).keyword, "rotate");
    EXPECT_STREQ (getFilmstripMode (9).keyword, "meter-led-bar");
    EXPECT_STREQ (getFilmstripMaskShape (-1).keyword, "rectangle");
    EXPECT_STREQ (getFilmstripMaskShape (4).caption, "Pen Tool");

    juce::StringArray keywords;
    for (const auto& mode : getFilmstripModes())
        keywords.add (mode.keyword);
    // Pins the table's order as well as the keywords, which also name the golden files.
    EXPECT_EQ (keywords.joinIntoString (" "), "rotate split-inner pointer masked-region meter-vertical "
                                              "meter-horizontal meter-needle meter-led-bar fader-thumb");

    FilmstripSettings fader;
    fader.kind = FilmstripKindId::faderThumb;
    fader.frameCount = 64;
    // The field was set to 64, yet the method answers 1 for this kind, so strip sizes must be
    // worked out from the method and not from the field.
    EXPECT_EQ (fader.getFrameCount(), 1);
}
