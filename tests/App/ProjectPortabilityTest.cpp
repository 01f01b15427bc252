/*
 * Checks that a saved project carries its images and fonts inside its own file. The test builds a
 * project from a knob strip and an imported font, saves it, moves the file, deletes the sources
 * and empties the font library. It then opens the moved file in a new component, decodes what the
 * tree holds and saves again, expecting the same bytes. The order matters: as long as the sources
 * or the library entry exist, the data could come from there.
 */
#include "App/MainComponent.h"
#include "FakeAppDialogs.h"
#include "TestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/EmbeddedImageNames.h>
#include <Parameters/FontLibrary.h>
#include <Parameters/Identifiers.h>
#include <gtest/gtest.h>

namespace
{
const juce::File systemFont ("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");

// The folder is made first, because a FileOutputStream creates the file but not its parent
// directories.
juce::File writePng (const juce::File& file, int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), juce::Colours::orange);
    file.getParentDirectory().createDirectory();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
    return file;
}

// Gives an invalid image, of width and height 0, when the text is not in JUCE's base64 form, so
// the size checks fail instead of crashing.
juce::Image decode (const juce::ValueTree& imageNode)
{
    juce::MemoryBlock bytes;
    if (! bytes.fromBase64Encoding (imageNode[IDs::imageData].toString()))
        return {};
    return juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
}
} // namespace

// A project made here, moved to another folder after its image and font files are gone, opens
// there with its images and fonts, and saving it there keeps them.
TEST (ProjectPortability, ImagesAndFontsTravelWithTheProject)
{
    if (! systemFont.existsAsFile())
        GTEST_SKIP() << "the DejaVu fonts are not installed";

    const auto work = TestSupport::freshFolder ("portability");
    const auto sources = work.getChildFile ("sources");
    // The 128 by 200 strip comes back as 64 by 100 below: half in each direction, which makes it
    // as wide as the knob.
    const auto strip = writePng (sources.getChildFile ("knob strip.png"), 128, 200);
    const auto fontCopy = sources.getChildFile ("Imported.ttf");
    ASSERT_TRUE (systemFont.copyFileTo (fontCopy));

    auto& fonts = FontLibrary::getAssets();
    ASSERT_TRUE (fonts.importFontFile (fontCopy));
    // Read back rather than written out, since the label must use the name the library gave the
    // font.
    const auto fontName = fonts.getImportedFonts().getLast().displayName;

    FakeAppDialogs dialogs;
    auto mc = std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);
    auto gui = mc->getState().getChildWithName (IDs::GUI);

    juce::ValueTree knob (IDs::KNOB);
    knob.setProperty (IDs::x, 10, nullptr);
    knob.setProperty (IDs::y, 10, nullptr);
    knob.setProperty (IDs::w, 64, nullptr);
    knob.setProperty (IDs::h, 64, nullptr);
    knob.setProperty (IDs::stripImagePath, strip.getFullPathName(), nullptr);
    knob.setProperty (IDs::stripImageName, "knob strip", nullptr);
    knob.setProperty (IDs::frameHeight, 100, nullptr);
    gui.appendChild (knob, nullptr);

    juce::ValueTree label (IDs::LABEL);
    label.setProperty (IDs::labelTypeface, fontName, nullptr);
    gui.appendChild (label, nullptr);

    const auto first = work.getChildFile ("here/Project.kvrno");
    first.getParentDirectory().createDirectory();
    dialogs.queuedFiles.push_back (first);
    mc->saveProjectAs();
    ASSERT_TRUE (first.existsAsFile());
    mc = nullptr;

    // Another folder, and none of the source files any more.
    const auto moved = work.getChildFile ("elsewhere/Project.kvrno");
    moved.getParentDirectory().createDirectory();
    ASSERT_TRUE (first.moveFileTo (moved));
    ASSERT_TRUE (sources.deleteRecursively());
    // The library is shared by the whole process and outlives the component, so the font imported
    // above would still be known without this.
    fonts.clear();

    // Taken before the opening, so it also shows whether opening or saving rewrites anything.
    const auto movedBytes = TestSupport::fileBytes (moved);
    mc = std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);
    mc->loadProjectFromFile (moved.getFullPathName());

    const auto openedGui = mc->getState().getChildWithName (IDs::GUI);
    const auto image = findEmbeddedImage (openedGui.getChildWithName (IDs::IMAGES), "knob strip");
    ASSERT_TRUE (image.isValid());
    const auto decoded = decode (image);
    EXPECT_EQ (decoded.getWidth(), 64);
    EXPECT_EQ (decoded.getHeight(), 100);

    const auto font = openedGui.getChildWithName (IDs::FONT);
    ASSERT_TRUE (font.isValid());
    EXPECT_EQ (font[IDs::fontName].toString(), fontName);
    juce::MemoryBlock fontBytes, original;
    ASSERT_TRUE (fontBytes.fromBase64Encoding (font[IDs::fontData].toString()));
    ASSERT_TRUE (systemFont.loadFileAsData (original));
    EXPECT_EQ (fontBytes, original);

    // Saved there, without the files, it keeps what it carries.
    mc->saveProject();
    // The one request is the Save As made before the move.
    EXPECT_TRUE (dialogs.requests.size() == 1) << "saving over the opened file needs no chooser";
    EXPECT_EQ (TestSupport::fileBytes (moved), movedBytes);
}
