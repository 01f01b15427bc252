/*
 * Tests two small steps around template files: saving a JUCE image as a PNG, and turning a list of
 * points into a var array of objects. The PNG tests work in a folder of their own and read the
 * result back through SafeImageReader, so success is judged by size and pixels and not just by the
 * returned bool. The point test touches no files.
 */
#include "Assets/PngFileWriter.h"
#include "Assets/PointLists.h"
#include "TestSupport.h"

#include <GUI/SafeImageReader.h>

#include <gtest/gtest.h>

namespace
{
juce::Image generatedTestImage (int w, int h, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    g.fillAll (colour);
    return image;
}
} // namespace

TEST (TemplateFileStepsTest, APngReplacesWhateverTheFileHeldAndItsFolderIsMade)
{
    const auto folder = TestSupport::freshFolder ("GeneratedImages");
    const auto file = folder.getChildFile ("deep/er/button_on.png");

    ASSERT_TRUE (saveImageAsPng (generatedTestImage (64, 32, juce::Colours::red), file));
    // The same image must encode to the same size each time, so this is the yardstick for the
    // rewrite below: a leftover tail of the 200000 bytes would show as a larger file.
    const auto firstSize = file.getSize();

    // A much longer earlier file: none of its tail may stay behind the new image.
    ASSERT_TRUE (file.replaceWithData (juce::MemoryBlock (200000, true).getData(), 200000));
    ASSERT_TRUE (saveImageAsPng (generatedTestImage (64, 32, juce::Colours::red), file));
    EXPECT_EQ (file.getSize(), firstSize);

    const auto decoded = SafeImageReader::loadImageFile (file);
    ASSERT_TRUE (decoded.isValid());
    EXPECT_EQ (decoded.getWidth(), 64);
    EXPECT_EQ (decoded.getHeight(), 32);
    EXPECT_EQ (decoded.getPixelAt (10, 10).getARGB(), juce::Colours::red.getARGB());
}

TEST (TemplateFileStepsTest, NothingIsWrittenForAnInvalidImageOrAFileThatCannotOpen)
{
    const auto folder = TestSupport::freshFolder ("GeneratedImagesFailing");
    const auto file = folder.getChildFile ("empty.png");
    // A default-constructed juce::Image is null. The save must report failure and leave nothing
    // behind, not even an empty file.
    EXPECT_FALSE (saveImageAsPng (juce::Image(), file));
    EXPECT_FALSE (file.exists());

    // A regular file where the folder should be: neither folder nor file can be made.
    const auto blocker = folder.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    EXPECT_FALSE (
        saveImageAsPng (generatedTestImage (8, 8, juce::Colours::blue), blocker.getChildFile ("a.png")));
}

TEST (TemplateFileStepsTest, PointListsBecomeArraysOfXYObjectsInOrder)
{
    const auto empty = pointListToVar ({});
    ASSERT_TRUE (empty.isArray());
    EXPECT_EQ (empty.size(), 0);

    juce::Array<juce::Point<float>> points;
    for (const auto& point : { juce::Point<float> (0.25f, 0.5f), juce::Point<float> (1.0f, 0.0f),
                               juce::Point<float> (0.1f, 0.9f) })
        points.add (point);
    const auto list = pointListToVar (points);
    ASSERT_TRUE (list.isArray());
    ASSERT_EQ (list.size(), 3);

    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        auto* object = list[i].getDynamicObject();
        ASSERT_NE (object, nullptr);
        EXPECT_EQ (object->getProperties().size(), 2);
        EXPECT_EQ (object->getProperties().getName (0).toString(), "x");
        // Coordinates are stored as doubles. Widening a float is exact, so plain equality holds:
        // 0.1f is compared as the widened float, not as the double 0.1.
        EXPECT_TRUE (object->getProperty ("x").isDouble());
        EXPECT_EQ ((double) object->getProperty ("x"), (double) points[i].x);
        EXPECT_EQ ((double) object->getProperty ("y"), (double) points[i].y);
    }
}
