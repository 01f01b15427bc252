/*
 * Checks SafeImageDecoder against image files kept on disk and against a few byte strings written
 * in the code. Files from the corpus folder must decode to the format, size and colours listed in
 * the table that seeds() returns, while files from the reproducers folder must be refused with a
 * reason and no pixels. Both kinds are loaded as raw bytes and handed to the decoder as a pointer
 * and a length. The same table also drives the truncation test, so a new entry there is covered by
 * both tests.
 */
#include "System/SafeImageDecoder.h"

#include "TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// The path climbs two levels from the fixtures folder to reach fuzz/<kind>/image_file, so moving
// either folder breaks the lookup.
juce::File fuzzFolder (const char* kind)
{
    return juce::File (KAVRINO_FIXTURES_DIR)
        .getChildFile ("../../fuzz")
        .getChildFile (kind)
        .getChildFile ("image_file");
}

// A failed load is recorded with EXPECT, because gtest's ASSERT macros cannot be used in a
// function that returns a value. The caller then carries on with whatever the block holds.
juce::MemoryBlock bytesOf (const juce::String& name, const char* kind = "corpus")
{
    juce::MemoryBlock block;
    EXPECT_TRUE (fuzzFolder (kind).getChildFile (name).loadFileAsData (block)) << name;
    return block;
}

SafeImageDecoder::Result decodeBlock (const juce::MemoryBlock& block)
{
    return SafeImageDecoder::decode (block.getData(), block.getSize());
}

// Gives the largest difference in any one of the four bytes, not their sum: 0xffff0000 against
// 0xfffa0300 differs by 0, 5, 3 and 0, so the result is 5. Each byte becomes an int before the
// subtraction, since an unsigned difference would wrap instead of going negative.
int channelDistance (std::uint32_t a, std::uint32_t b)
{
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8)
        most = std::max (most, std::abs (int ((a >> shift) & 0xff) - int ((b >> shift) & 0xff)));
    return most;
}

// The colour has alpha in its top byte and is not premultiplied: half-transparent green is
// 0x8000ff00, with green still at 0xff.
struct Pixel
{
    int x, y;
    std::uint32_t argb;
};

struct Seed
{
    const char* name;
    SafeImageDecoder::Format format;
    int width, height;
    bool hasAlpha;
    int tolerance; // JPEG's lossy coding leaves a few steps
    std::vector<Pixel> pixels;
};

using F = SafeImageDecoder::Format;

// Built once, on the first call. PNG and GIF entries have tolerance 0 and so must match exactly.
const std::vector<Seed>& seeds()
{
    static const std::vector<Seed> table{
        { "rgba.png",
          F::png,
          4,
          3,
          true,
          0,
          { { 0, 0, 0xffff0000 }, { 1, 0, 0x8000ff00 }, { 2, 0, 0x000000ff }, { 3, 1, 0x04010203 } } },
        { "palette.png",
          F::png,
          8,
          8,
          false,
          0,
          { { 0, 0, 0xffff0000 }, { 1, 0, 0xff00ff00 }, { 3, 0, 0xff090909 } } },
        { "palette_trns.png",
          F::png,
          8,
          8,
          true,
          0,
          { { 0, 0, 0x00ff0000 }, { 1, 0, 0x8000ff00 }, { 2, 0, 0xff0000ff } } },
        { "grey.png", F::png, 4, 2, false, 0, { { 1, 0, 0xff555555 }, { 3, 1, 0xff040404 } } },
        { "grey_alpha.png", F::png, 2, 2, true, 0, { { 0, 0, 0xff323232 }, { 1, 0, 0x00646464 } } },
        { "grey1.png", F::png, 8, 2, false, 0, { { 0, 0, 0xffffffff }, { 1, 0, 0xff000000 } } },
        { "rgb16.png",
          F::png,
          2,
          2,
          false,
          0,
          { { 0, 0, 0xffff0000 }, { 1, 0, 0xff008000 }, { 1, 1, 0xff12569a } } },
        { "interlaced.png", F::png, 9, 9, false, 0, { { 8, 8, 0xffe0e04d }, { 3, 5, 0xff548c4d } } },
        { "static.gif",
          F::gif,
          4,
          3,
          false,
          0,
          { { 0, 0, 0xffff0000 }, { 3, 0, 0xffffffff }, { 2, 1, 0xff00ff00 } } },
        { "transparent.gif", F::gif, 4, 2, true, 0, { { 0, 0, 0x00000000 }, { 1, 0, 0xff00ff00 } } },
        { "interlaced.gif",
          F::gif,
          3,
          10,
          false,
          0,
          { { 0, 0, 0xff000000 }, { 0, 1, 0xffffffff }, { 2, 9, 0xffffffff }, { 1, 8, 0xff000000 } } },
        { "baseline.jpg",
          F::jpeg,
          16,
          16,
          false,
          12,
          { { 2, 2, 0xffff0000 }, { 13, 2, 0xff00ff00 }, { 2, 13, 0xff0000ff }, { 13, 13, 0xffffffff } } },
        { "progressive.jpg",
          F::jpeg,
          16,
          16,
          false,
          12,
          { { 2, 2, 0xffff0000 }, { 13, 2, 0xff00ff00 }, { 2, 13, 0xff0000ff }, { 13, 13, 0xffffffff } } },
        { "grey.jpg", F::jpeg, 8, 8, false, 24, { { 0, 0, 0xffc8c8c8 }, { 7, 7, 0xff282828 } } },
    };
    return table;
}
} // namespace

TEST (SafeImageDecoder, EverySeedDecodesToItsSizeAndKnownPixels)
{
    for (const auto& seed : seeds())
    {
        SCOPED_TRACE (seed.name);
        const auto result = decodeBlock (bytesOf (seed.name));
        ASSERT_TRUE (result.ok()) << result.error;
        EXPECT_EQ (result.format, seed.format);
        EXPECT_EQ (result.width, seed.width);
        EXPECT_EQ (result.height, seed.height);
        EXPECT_EQ (result.hasAlpha, seed.hasAlpha);
        // Must stop the test on a mismatch, because the loop below indexes the pixels using the
        // expected size.
        ASSERT_EQ (result.pixels.size(), size_t (seed.width * seed.height));
        for (const auto& p : seed.pixels)
        {
            // Rows are stored top to bottom without padding: in a 9 x 9 image, pixel (8, 8) is
            // index 8 * 9 + 8 = 80, the last of 81.
            const auto got = result.pixels[size_t (p.y * seed.width + p.x)];
            EXPECT_LE (channelDistance (got, p.argb), seed.tolerance)
                << p.x << "," << p.y << ": " << juce::String::toHexString ((int) got);
        }
        // An image reported as having no alpha must be fully opaque everywhere, not just at the
        // listed pixels.
        if (! seed.hasAlpha)
        {
            for (const auto pixel : result.pixels)
                ASSERT_EQ (pixel >> 24, 0xffu);
        }
    }
}

TEST (SafeImageDecoder, EveryReproducerIsRefusedWithAReason)
{
    const auto files = fuzzFolder ("reproducers").findChildFiles (juce::File::findFiles, false);
    // Without a minimum count, a missing or empty folder would let the loop below pass without
    // checking anything.
    ASSERT_GE (files.size(), 20);
    for (const auto& file : files)
    {
        juce::MemoryBlock block;
        ASSERT_TRUE (file.loadFileAsData (block));
        const auto result = decodeBlock (block);
        EXPECT_FALSE (result.ok()) << file.getFileName();
        EXPECT_TRUE (result.pixels.empty()) << file.getFileName();
        EXPECT_TRUE (result.error.isNotEmpty()) << file.getFileName();
    }
}

TEST (SafeImageDecoder, DeclaredSizesAreCheckedBeforeDecoding)
{
    struct Case
    {
        // File name in the reproducers folder.
        const char* name;
        // A fragment the error text must contain, so a refusal for some other reason fails the
        // test.
        const char* reason;
    };
    const Case cases[] = {
        { "overrun_35_bytes.gif", "GIF" },
        { "huge_screen.gif", "too large (65535 x 65535)" },
        { "zero_screen.gif", "no pixels" },
        { "zero_frame.gif", "no pixels" },
        { "frame_outside_screen.gif", "outside its screen" },
        { "huge_declared.png", "more pixels than its bytes" },
        { "too_wide.png", "too large (70000 x 1)" },
        { "zero_size.png", "no pixels" },
        { "huge_declared.jpg", "too large (16000 x 16000)" },
        { "implausible_size.jpg", "more pixels than its bytes" },
        { "many_scans.jpg", "too many scans" },
    };
    for (const auto& c : cases)
        EXPECT_TRUE (decodeBlock (bytesOf (c.name, "reproducers")).error.contains (c.reason)) << c.name;

    // 16384 * 4096 is 67108864, exactly 64 * 1024 * 1024, and is still accepted; one more row goes
    // over.
    EXPECT_EQ (SafeImageDecoder::checkDeclaredSize (16384, 4096), juce::String());
    EXPECT_TRUE (SafeImageDecoder::checkDeclaredSize (16384, 4097).isNotEmpty()) << "over 64 megapixels";
    // Only 16385 pixels in total, so this refusal comes from the length of a side and not from the
    // area.
    EXPECT_TRUE (SafeImageDecoder::checkDeclaredSize (16385, 1).isNotEmpty());
    EXPECT_TRUE (SafeImageDecoder::checkDeclaredSize (1, 0).isNotEmpty());
}

TEST (SafeImageDecoder, ACutShortSeedIsRefusedOrDecodesWhole)
{
    for (const auto& seed : seeds())
    {
        SCOPED_TRACE (seed.name);
        const auto block = bytesOf (seed.name);
        const auto whole = decodeBlock (block);
        // Tries every proper prefix, including the empty one; the full length is left out because
        // it is the reference.
        for (size_t length = 0; length < block.getSize(); ++length)
        {
            const auto part = SafeImageDecoder::decode (block.getData(), length);
            if (part.ok())
            {
                // A cut may remove only trailing bytes that the picture does not need. Success is
                // therefore allowed, but only with pixels identical to the whole file's, never a
                // partly filled image.
                ASSERT_EQ (part.pixels, whole.pixels) << "cut at " << length;
            }
            else
            {
                ASSERT_TRUE (part.pixels.empty() && part.error.isNotEmpty()) << "cut at " << length;
            }
        }
    }
}

TEST (SafeImageDecoder, OtherBytesAreNoImage)
{
    // Includes empty input and the bare beginnings of the GIF and PNG signatures, which are too
    // short to count as either format.
    for (const auto& text : { "", "GIF8", "\x89PNG", "BM\x10\0\0\0", "<svg/>" })
    {
        const auto result = SafeImageDecoder::decode (text, std::strlen (text));
        EXPECT_EQ (result.format, F::unknown) << text;
        EXPECT_FALSE (result.ok());
    }
    // A null pointer must be refused even when the length claims there are bytes.
    EXPECT_FALSE (SafeImageDecoder::decode (nullptr, 10).ok());
}
