/*
 * Compares the image table compiled into BinaryData with a list rebuilt from naming rules.
 * expectedImages gives the names, sizes and colour types in table order; one test compares names,
 * another reads the PNG headers directly and decodes with JUCE, and a third requires
 * SafeImageReader to give the same pixel bytes as JUCE. The rest check the lookups by name,
 * including what they return for unknown names. The order of the add calls matters, since the
 * table is compared index by index.
 */
#include "KavrinoImages.h"

#include <GUI/SafeImageReader.h>

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Colour type codes as they stand in a PNG header: 2 is truecolour, 6 is truecolour with alpha.
constexpr int rgb = 2;
constexpr int rgba = 6;

struct ExpectedImage
{
    std::string stem; // the name without "_png" or ".png"
    int width, height, colourType;
};

// Pads numbers below ten, so 7 gives "07" and 12 gives "12".
std::string twoDigits (int n) { return (n < 10 ? "0" : "") + std::to_string (n); }

// The table, family by family, in list order.
std::vector<ExpectedImage> expectedImages()
{
    // The families add up to 50 + 20 + 5 + 5 + 5 + 12 + 3 + 8 = 108 images.
    std::vector<ExpectedImage> all;
    const auto add = [&all] (const std::string& name, int w, int h, int type) {
        all.push_back ({ "kavrino_" + name, w, h, type });
    };

    for (int i = 1; i <= 50; ++i)
        add ("background_" + twoDigits (i), 1180, 680, rgba);

    const char* themes[] = { "space_nebula",  "underwater_depth", "neon_city",     "jungle_light",
                             "speaker_wall",  "modular_synth",    "desert_sunset", "cyber_grid",
                             "tape_machine",  "piano_macro",      "crystal_glass", "stage_lights",
                             "vinyl_grooves", "aurora_mountains", "canyon_echo",   "coral_reef",
                             "drum_machine",  "brass_circuits",   "cloud_ambient", "control_room" };

    // Numbering goes on from the first family: i = 0 gives 51 and i = 19 gives 70, so 71 is free
    // to serve as an unknown name below.
    for (int i = 0; i < 20; ++i)
        add ("background_" + std::to_string (51 + i) + "_" + themes[i], 1280, 720, rgb);

    for (const auto* n : { "carbon_block", "channel_led", "chrome_rail", "frosted_glass", "rubber_grip" })
        add (std::string ("lib_fader_") + n, 92, 138, rgba);

    for (const auto* n :
         { "brushed_nickel", "copper_studio", "ivory_boutique", "neon_pulse", "stealth_matte" })
        add (std::string ("lib_knob_") + n, 128, 12928, rgba);

    for (const auto* n : { "amber_classic", "blue_rms", "cyan_led", "peak_red", "spectrum" })
        add (std::string ("lib_meter_") + n, 256, 8192, rgba);

    for (int i = 1; i <= 12; ++i)
        add ("panel_overlay_" + twoDigits (i), 640, 220, rgba);

    add ("eq_showcase_bg", 1180, 680, rgb);
    add ("guitar_texture_bg", 1180, 680, rgb);
    add ("power_eq_bg", 1000, 750, rgba);

    for (const auto* kind : { "fx", "synth" })
    {
        const auto prefix = std::string ("professional_") + kind;
        add (prefix + "_bg", 1180, 680, rgba);
        add (prefix + "_fader", 92, 138, rgba);
        add (prefix + "_knob", 128, 12928, rgba);
        add (prefix + "_vu", 256, 8192, rgba);
    }

    return all;
}

// Goes through unsigned char because a plain char may be signed, and a byte such as 0x9c would
// then spread ones over the higher bits. The bytes 00 00 04 9c give 4 * 256 + 156 = 1180.
uint32_t bigEndian32 (const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*> (p);
    return (uint32_t (b[0]) << 24) | (uint32_t (b[1]) << 16) | (uint32_t (b[2]) << 8) | uint32_t (b[3]);
}

TEST (EmbeddedImages, TableListsEveryImageByResourceAndFileNameInOrder)
{
    const auto expected = expectedImages();
    // Both sizes must be right before the loop, which indexes the two tables up to
    // expected.size().
    ASSERT_EQ (expected.size(), 108u);
    ASSERT_EQ (BinaryData::namedResourceListSize, 108);

    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (std::string (BinaryData::namedResourceList[i]), expected[i].stem + "_png") << i;
        EXPECT_EQ (std::string (BinaryData::resourceFilenames[i]), expected[i].stem + ".png") << i;
    }
}

TEST (EmbeddedImages, EveryImageIsAPngOfItsPixelSizeAndColourTypeThatJuceDecodes)
{
    static const char signature[] = "\x89PNG\r\n\x1a\n";

    for (const auto& image : expectedImages())
    {
        SCOPED_TRACE (image.stem);
        const auto name = image.stem + "_png";

        int size = -1;
        const auto* data = BinaryData::getNamedResource (name.c_str(), size);
        ASSERT_NE (data, nullptr);
        // The signature takes 8 bytes and the IHDR chunk 25 (length 4, type 4, data 13, checksum
        // 4), so past 33 the fixed offsets read below are inside the data.
        ASSERT_GT (size, 33);
        ASSERT_EQ (std::memcmp (data, signature, 8), 0);

        // The first chunk is IHDR: width, height, bit depth, colour type.
        EXPECT_EQ (std::string (data + 12, 4), "IHDR");
        EXPECT_EQ (bigEndian32 (data + 16), uint32_t (image.width));
        EXPECT_EQ (bigEndian32 (data + 20), uint32_t (image.height));
        EXPECT_EQ (int (data[24]), 8);
        EXPECT_EQ (int (data[25]), image.colourType);

        const auto decoded = juce::ImageFileFormat::loadFrom (data, size_t (size));
        ASSERT_TRUE (decoded.isValid());
        EXPECT_EQ (decoded.getWidth(), image.width);
        EXPECT_EQ (decoded.getHeight(), image.height);
        EXPECT_EQ (decoded.hasAlphaChannel(), image.colourType == rgba);
    }
}

TEST (EmbeddedImages, TheImageReaderDecodesEveryImageToJucesPixels)
{
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        SCOPED_TRACE (BinaryData::namedResourceList[i]);
        int size = 0;
        const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
        const auto ours = SafeImageReader::loadImage (data, size_t (size));
        const auto juces = juce::ImageFileFormat::loadFrom (data, size_t (size));
        ASSERT_TRUE (ours.isValid());
        ASSERT_EQ (ours.getBounds(), juces.getBounds());
        // Bytes can be compared only when both images store pixels in the same format.
        ASSERT_EQ (ours.getFormat(), juces.getFormat());

        const juce::Image::BitmapData a (ours, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData b (juces, juce::Image::BitmapData::readOnly);
        // Rows are compared one at a time and only over the width, since a line may end in padding
        // that is not part of the picture.
        for (int y = 0; y < ours.getHeight(); ++y)
            ASSERT_EQ (std::memcmp (a.getLinePointer (y), b.getLinePointer (y),
                                    size_t (ours.getWidth() * a.pixelStride)),
                       0)
                << "row " << y;
    }
}

TEST (EmbeddedImages, FileNameLookupFindsTheFileNameOfAResourceName)
{
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        EXPECT_STREQ (BinaryData::getNamedResourceFilename (BinaryData::namedResourceList[i]),
                      BinaryData::resourceFilenames[i]);

    EXPECT_STREQ (BinaryData::getNamedResourceFilename ("kavrino_lib_knob_neon_pulse_png"),
                  "kavrino_lib_knob_neon_pulse.png");

    // The lookup takes the full resource name: the file name with its dot and the stem without
    // _png are both unknown to it.
    for (const auto* unknown : { "kavrino_lib_knob_neon_pulse.png", "kavrino_lib_knob_neon_pulse", "", "x" })
        EXPECT_EQ (BinaryData::getNamedResourceFilename (unknown), nullptr) << unknown;

    EXPECT_EQ (BinaryData::getNamedResourceFilename (nullptr), nullptr);
}

TEST (EmbeddedImages, NamesOtherThanResourceNamesFindNothingAndSetSizeZero)
{
    const char* notResourceNames[] = {
        "kavrino_background_01.png", // the file name
        "kavrino_background_01",     // the short name
        "KAVRINO_BACKGROUND_01_PNG", // another case
        "kavrino_background_01_png ", "kavrino_background_71_png", "", nullptr,
    };

    for (const auto* name : notResourceNames)
    {
        // Starts at a value no lookup should leave, so a size that was never written shows up.
        int size = 12345;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr) << (name != nullptr ? name : "(null)");
        EXPECT_EQ (size, 0) << (name != nullptr ? name : "(null)");
    }

    int size = 0;
    const auto* data = BinaryData::getNamedResource ("kavrino_background_01_png", size);
    ASSERT_NE (data, nullptr);
    // Compares addresses: the lookup hands out the embedded array itself, not a copy.
    EXPECT_EQ (data, BinaryData::kavrino_background_01_png);
    EXPECT_EQ (size, BinaryData::kavrino_background_01_pngSize);
}
} // namespace
