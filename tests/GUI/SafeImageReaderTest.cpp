/*
 * Checks the image reader on files from the fixtures, the fuzz folders and the resources. Good
 * files must decode to what JUCE's own loader gives, and refused ones must yield an invalid image,
 * with a reason where the caller passes a string for it. Further tests cover the size prefix of
 * base64 text and the cache, which must hand back the same image while somebody still holds it.
 */
#include "GUI/SafeImageReader.h"

#include "TestPaths.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
juce::File imageFolder (const char* kind)
{
    return juce::File (KAVRINO_FIXTURES_DIR)
        .getChildFile ("../../fuzz")
        .getChildFile (kind)
        .getChildFile ("image_file");
}

/** Every PNG, JPEG and GIF the tests and the tree hold as files. */
juce::Array<juce::File> imageFiles()
{
    juce::Array<juce::File> files;
    for (const auto& folder : { juce::File (KAVRINO_FIXTURES_DIR), imageFolder ("corpus"),
                                juce::File (KAVRINO_FIXTURES_DIR).getChildFile ("../../Resources") })
        files.addArray (folder.findChildFiles (juce::File::findFiles, true, "*.png;*.jpg;*.jpeg;*.gif"));
    return files;
}

// Returns the widest gap in one channel of one pixel: alpha 255 against 255 and red 10 against 12
// gives 2. The loops follow the size of a alone, so the caller compares the bounds separately.
int largestDifference (const juce::Image& a, const juce::Image& b)
{
    int most = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            for (auto [u, v] :
                 { std::pair (p.getAlpha(), q.getAlpha()), std::pair (p.getRed(), q.getRed()),
                   std::pair (p.getGreen(), q.getGreen()), std::pair (p.getBlue(), q.getBlue()) })
                most = std::max (most, std::abs (int (u) - int (v)));
        }
    return most;
}
} // namespace

TEST (SafeImageReader, EveryImageFileDecodesAsJucesOwnLoaderDecodedIt)
{
    const auto files = imageFiles();
    // A wrong path gives an empty list, and the loop below would then pass without decoding
    // anything.
    ASSERT_GE (files.size(), 14);
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        const auto ours = SafeImageReader::loadImageFile (file);
        const auto juces = juce::ImageFileFormat::loadFrom (file);
        ASSERT_TRUE (ours.isValid());
        ASSERT_TRUE (juces.isValid());
        EXPECT_EQ (ours.getBounds(), juces.getBounds());
        EXPECT_EQ (ours.getFormat(), juces.getFormat());
        // The same libjpeg decodes both: only the colour conversion could differ.
        const bool jpeg = file.hasFileExtension ("jpg;jpeg");
        // PNG and GIF must match exactly, while JPEG may be off by two levels in a channel.
        EXPECT_LE (largestDifference (ours, juces), jpeg ? 2 : 0);
    }
}

TEST (SafeImageReader, RefusedBytesGiveAnInvalidImageAndAReason)
{
    for (const auto& file : imageFolder ("reproducers").findChildFiles (juce::File::findFiles, false))
    {
        juce::String reason;
        EXPECT_FALSE (SafeImageReader::loadImageFile (file, &reason).isValid()) << file.getFileName();
        EXPECT_TRUE (reason.isNotEmpty()) << file.getFileName();
    }

    juce::String reason;
    EXPECT_FALSE (SafeImageReader::loadImageFile (juce::File ("/no/such/image.png"), &reason).isValid());
    EXPECT_TRUE (reason.isNotEmpty());
}

TEST (SafeImageReader, Base64TextIsDecodedOnlyWhenItsSizeFitsItsCharacters)
{
    juce::MemoryBlock png;
    ASSERT_TRUE (imageFolder ("corpus").getChildFile ("rgba.png").loadFileAsData (png));
    // JUCE's encoding is the byte count in decimal, a dot, then the characters, so the count can
    // be falsified separately.
    const auto text = png.toBase64Encoding();

    const auto image = SafeImageReader::loadBase64Image (text);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colours::red);

    const auto characters = text.fromFirstOccurrenceOf (".", false, false);
    // In order: a size beyond 32 bits, one beyond a signed 32-bit int, a negative one, twice the
    // real size, none, one with a letter in it, zero with no characters, and text without a dot.
    for (const auto& bad :
         { juce::String ("99999999999." + characters), "4000000000." + characters,
           juce::String ("-5." + characters), juce::String (png.getSize() * 2) + "." + characters,
           juce::String ("." + characters), juce::String ("12x." + characters), juce::String ("0."),
           juce::String ("just text") })
        EXPECT_FALSE (SafeImageReader::loadBase64Image (bad).isValid()) << bad.substring (0, 20);
}

TEST (SafeImageReader, CachedFilesAreReadOnceWhileInUse)
{
    const auto folder = TestSupport::freshFolder ("cached-images");
    const auto file = folder.getChildFile ("cached.png");
    ASSERT_TRUE (imageFolder ("corpus").getChildFile ("rgba.png").copyFileTo (file));

    const auto first = SafeImageReader::loadCachedImageFile (file);
    ASSERT_TRUE (first.isValid());
    ASSERT_TRUE (imageFolder ("corpus").getChildFile ("grey.png").copyFileTo (file));
    // Image equality compares the shared pixel data and not the colours. The file now holds other
    // content and first is still alive, so only a cached image can be equal.
    EXPECT_EQ (SafeImageReader::loadCachedImageFile (file), first) << "the same image, not read again";

    const auto bad = folder.getChildFile ("bad.gif");
    ASSERT_TRUE (imageFolder ("reproducers").getChildFile ("overrun_35_bytes.gif").copyFileTo (bad));
    EXPECT_FALSE (SafeImageReader::loadCachedImageFile (bad).isValid());
    EXPECT_FALSE (SafeImageReader::loadCachedImageFile (bad).isValid()) << "a refused image stays refused";
}
