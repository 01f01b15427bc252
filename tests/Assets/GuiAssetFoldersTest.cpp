/*
 * Checks how the per-user GUI library is filled, kept and looked up, and how pictures are encoded
 * and tool icons recoloured. The UserGuiLibrary fixture builds a small program folder on disk,
 * points the asset lookup at it through setGuiAssetsStartFiles and clears the library around each
 * test. Its tests place files of chosen sizes, run ensureBundledGuiLibraryAssets or a sibling, and
 * read the disk back. Zero-filled files play the part of existing user files, so a surviving one
 * can be told from a freshly written PNG. The last three tests need no fixture.
 */
#include "Assets/GuiAssetFolders.h"
#include "Common/Services/ImageEncoding.h"
#include "TestSupport.h"

#include <KavrinoImages.h>
#include <Parameters/AssetsLocation.h>

#include <gtest/gtest.h>

#include <map>

namespace
{
// Spells the path out instead of asking the code under test, so a moved library shows up as
// failing tests. The fixture deletes this folder with its contents before and after each test.
juce::File userLibrary()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Kavrino/GuiAssets");
}

juce::MemoryBlock pngOfSize (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), colour);
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream (image, stream);
    return stream.getMemoryBlock();
}

// Creates missing parent folders first, so callers can name nested paths. A failed ASSERT leaves
// just this helper, not the calling test, which runs on after the failure is recorded.
void writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
}

// The block is zero-filled, so the file has an exact size but does not decode as a picture. Tests
// rely on both: the size decides what is kept, and a valid image proves a replacement.
void writeFiller (const juce::File& file, size_t numBytes)
{
    juce::MemoryBlock bytes (numBytes, true);
    writeBytes (file, bytes);
}

/** The built-in image files the start-up step writes, by their folder below the library. */
std::map<juce::String, juce::StringArray> expectedStartupImages()
{
    std::map<juce::String, juce::StringArray> expected;

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const juce::String name (BinaryData::resourceFilenames[i]);

        // A background is expected in two folders, an overlay in one. For example
        // kavrino_background_01.png goes to Backgrounds and Images/Backgrounds,
        // kavrino_panel_overlay_03.png to Images/UI alone; other resources are left out.
        if (name.startsWith ("kavrino_background_") || name == "kavrino_eq_showcase_bg.png")
        {
            expected["Backgrounds"].add (name);
            expected["Images/Backgrounds"].add (name);
        }
        else if (name.startsWith ("kavrino_panel_overlay_"))
        {
            expected["Images/UI"].add (name);
        }
    }

    return expected;
}

// Does not look into subfolders, and gives an empty list for a missing folder. The sort is
// case-sensitive, so a list compared with this one has to be sorted with the same flag.
juce::StringArray fileNamesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
        names.add (file.getFileName());
    names.sort (false);
    return names;
}

/** A program folder whose installed assets hold one knob, one fader and one meter, and an empty
    per-user library. */
class UserGuiLibrary : public testing::Test
{
protected:
    // Must stay declared before installed, whose initialiser uses it.
    juce::File program = TestSupport::freshFolder ("program");
    juce::File installed = program.getChildFile ("Assets");

    // Deletes the library first, in case an aborted run left files there. The start files are set
    // last, once the folder tree they lead to exists.
    void SetUp() override
    {
        userLibrary().deleteRecursively();
        const auto executable = program.getChildFile ("Kavrino");
        executable.replaceWithText ("program");
        writeBytes (installed.getChildFile ("default_knob.png"), pngOfSize (8, 8, juce::Colours::grey));
        writeBytes (installed.getChildFile ("Images/Knobs/dial.png"),
                    pngOfSize (16, 160, juce::Colours::red));
        writeBytes (installed.getChildFile ("Images/Faders/cap.png"),
                    pngOfSize (10, 20, juce::Colours::blue));
        writeBytes (installed.getChildFile ("Images/Meters/bar.png"),
                    pngOfSize (20, 200, juce::Colours::green));
        setGuiAssetsStartFiles (executable, executable);
    }

    // The start files live outside the fixture, so they are reset to empty ones; otherwise later
    // tests would go on looking near a deleted program folder.
    void TearDown() override
    {
        setGuiAssetsStartFiles ({}, {});
        userLibrary().deleteRecursively();
        program.deleteRecursively();
    }
};

TEST_F (UserGuiLibrary, AFirstStartWritesTheBackgroundsOverlaysAndLibraryCopies)
{
    ASSERT_EQ (getGuiAssetsFolder(), installed);
    ensureBundledGuiLibraryAssets();

    const auto library = userLibrary();
    for (const auto& [folder, names] : expectedStartupImages())
    {
        auto sorted = names;
        sorted.sort (false);
        EXPECT_EQ (fileNamesIn (library.getChildFile (folder)), sorted) << folder;
    }

    // Fixed totals, because the loop above would also pass if the name filter matched nothing.
    // They need changing when a background or overlay is added to the resources.
    EXPECT_EQ (expectedStartupImages()["Backgrounds"].size(), 71);
    EXPECT_EQ (expectedStartupImages()["Images/UI"].size(), 12);

    // Re-encoded, decodable PNGs of the embedded pictures' size.
    const auto background = library.getChildFile ("Backgrounds/kavrino_background_51_space_nebula.png");
    const auto image = juce::ImageFileFormat::loadFrom (background);
    ASSERT_TRUE (image.isValid());
    // A written background must reach 1024 bytes: a smaller one would be replaced again at the
    // next start, as the next test shows.
    EXPECT_GE (background.getSize(), 1024);
    EXPECT_EQ (TestSupport::fileBytes (background),
               TestSupport::fileBytes (
                   library.getChildFile ("Images/Backgrounds/kavrino_background_51_space_nebula.png")));

    EXPECT_EQ (fileNamesIn (library.getChildFile ("Images/Knobs")), juce::StringArray ("dial.png"));
    EXPECT_EQ (fileNamesIn (library.getChildFile ("Images/Faders")), juce::StringArray ("cap.png"));
    EXPECT_EQ (fileNamesIn (library.getChildFile ("Images/Meters")), juce::StringArray ("bar.png"));

    // From the second start on the library itself qualifies as an assets folder.
    EXPECT_TRUE (isUsableAssetsFolder (library));
}

// Pins the size rule for backgrounds on both sides of its limit: 1023 bytes is replaced, 1024 is
// kept. An overlay is tried with 10 bytes, which leaves its exact limit open.
TEST_F (UserGuiLibrary, SmallBackgroundsAreReplacedAndOthersKept)
{
    const auto backgrounds = userLibrary().getChildFile ("Backgrounds");
    const auto copies = userLibrary().getChildFile ("Images/Backgrounds");
    writeFiller (backgrounds.getChildFile ("kavrino_background_01.png"), 1023);
    writeFiller (backgrounds.getChildFile ("kavrino_background_02.png"), 1024);
    writeFiller (userLibrary().getChildFile ("Images/UI/kavrino_panel_overlay_03.png"), 10);
    writeFiller (copies.getChildFile ("kavrino_background_02.png"), 7);

    ensureBundledGuiLibraryAssets();

    EXPECT_TRUE (
        juce::ImageFileFormat::loadFrom (backgrounds.getChildFile ("kavrino_background_01.png")).isValid());
    EXPECT_EQ (TestSupport::fileBytes (copies.getChildFile ("kavrino_background_01.png")),
               TestSupport::fileBytes (backgrounds.getChildFile ("kavrino_background_01.png")));
    EXPECT_EQ (backgrounds.getChildFile ("kavrino_background_02.png").getSize(), 1024);
    EXPECT_EQ (TestSupport::fileBytes (backgrounds.getChildFile ("kavrino_background_02.png")),
               std::string (1024, '\0'));
    // The copy of a kept background is the user's and stays.
    EXPECT_EQ (copies.getChildFile ("kavrino_background_02.png").getSize(), 7);
    EXPECT_TRUE (juce::ImageFileFormat::loadFrom (
                     userLibrary().getChildFile ("Images/UI/kavrino_panel_overlay_03.png"))
                     .isValid());
}

// Knobs are compared by bytes on disk with the installed file, not with a fixed limit as
// backgrounds are. One byte more keeps the user's file, one byte less gets it overwritten; the
// equal size is covered by the second-start test below.
TEST_F (UserGuiLibrary, ALargerKnobStaysAndASmallerOneIsOverwritten)
{
    const auto knobs = userLibrary().getChildFile ("Images/Knobs");
    const auto installedSize = installed.getChildFile ("Images/Knobs/dial.png").getSize();
    writeFiller (knobs.getChildFile ("dial.png"), (size_t) installedSize + 1);
    ensureBundledGuiLibraryAssets();
    EXPECT_EQ (knobs.getChildFile ("dial.png").getSize(), installedSize + 1);

    writeFiller (knobs.getChildFile ("dial.png"), (size_t) installedSize - 1);
    ensureBundledGuiLibraryAssets();
    EXPECT_EQ (TestSupport::fileBytes (knobs.getChildFile ("dial.png")),
               TestSupport::fileBytes (installed.getChildFile ("Images/Knobs/dial.png")));
}

TEST_F (UserGuiLibrary, ASecondStartWritesNothing)
{
    ensureBundledGuiLibraryAssets();

    // Every file is dated back; any write would date it now.
    const juce::Time longAgo (2001, 0, 1, 0, 0);
    const auto files = userLibrary().findChildFiles (juce::File::findFiles, true);
    // Guards against a loop over too few files. A first start leaves 71 + 71 + 12 pictures and one
    // knob, fader and meter, at least 157 in all.
    ASSERT_GT (files.size(), 150);
    for (const auto& file : files)
        ASSERT_TRUE (file.setLastModificationTime (longAgo));

    ensureBundledGuiLibraryAssets();

    // The count reveals new files, which the earlier list does not hold; the loop reveals
    // rewritten ones.
    EXPECT_EQ (userLibrary().findChildFiles (juce::File::findFiles, true).size(), files.size());
    for (const auto& file : files)
        EXPECT_EQ (file.getLastModificationTime(), longAgo) << file.getFullPathName();
}

TEST_F (UserGuiLibrary, ADeletedBackgroundIsWrittenAgainWithItsCopy)
{
    ensureBundledGuiLibraryAssets();
    const auto original = userLibrary().getChildFile ("Backgrounds/kavrino_background_07.png");
    const auto copy = userLibrary().getChildFile ("Images/Backgrounds/kavrino_background_07.png");
    writeFiller (copy, 5000);

    // An edited copy survives while the background itself is intact.
    ensureBundledGuiLibraryAssets();
    EXPECT_EQ (copy.getSize(), 5000);

    // With the background gone it is written again, and that write also replaces the copy,
    // although 5000 bytes is well above 1024. The copy follows the writing of its background, not
    // its own size.
    ASSERT_TRUE (original.deleteFile());
    ensureBundledGuiLibraryAssets();
    EXPECT_TRUE (original.existsAsFile());
    EXPECT_EQ (TestSupport::fileBytes (copy), TestSupport::fileBytes (original));
}

TEST_F (UserGuiLibrary, TheLayoutIsCreatedAndContentsKept)
{
    writeFiller (userLibrary().getChildFile ("Text/readme.txt"), 3);
    createGuiAssetsFolderLayout();

    for (const auto* path :
         { "Images", "Images/UI", "Images/Knobs", "Images/Faders", "Images/Meters", "Images/Buttons",
           "Images/Backgrounds", "Backgrounds", "Backgrounds/Abstract", "Backgrounds/Textures",
           "Backgrounds/Studio", "Backgrounds/User", "Text", "User" })
        EXPECT_TRUE (userLibrary().getChildFile (path).isDirectory()) << path;

    EXPECT_EQ (userLibrary().getChildFile ("Text/readme.txt").getSize(), 3);
    EXPECT_EQ (getUserGuiImagesFolder(), userLibrary().getChildFile ("Images"));
}

TEST_F (UserGuiLibrary, CopiesOnlyPngFilesDirectlyInTheSource)
{
    const auto source = TestSupport::freshFolder ("png-source");
    const auto target = TestSupport::freshFolder ("png-target");
    // The sources vary one thing at a time: an upper-case extension, another image type, and a PNG
    // one folder down. The target already holds a.png, so copying has to cope with an existing
    // name.
    writeFiller (source.getChildFile ("a.png"), 50);
    writeFiller (source.getChildFile ("B.PNG"), 50);
    writeFiller (source.getChildFile ("c.jpg"), 50);
    writeFiller (source.getChildFile ("Sub/d.png"), 50);
    writeFiller (target.getChildFile ("a.png"), 50);

    copyPngFilesToFolder (source, target);
    copyPngFilesToFolder (source.getChildFile ("missing"), target);

    auto expected = juce::StringArray ("a.png", "B.PNG");
    expected.sort (false);
    EXPECT_EQ (fileNamesIn (target), expected);
    EXPECT_FALSE (target.getChildFile ("Sub").exists());
}

TEST_F (UserGuiLibrary, FolderHasImageFiles)
{
    struct Case
    {
        const char* file;
        bool images;
    };

    // The files hold four zero bytes, so the answer comes from the extension, in any letter case,
    // and not from the contents. A file named just png has no extension, and a picture in a
    // subfolder does not count.
    const Case cases[] = { { "a.png", true },  { "a.JPG", true }, { "a.jpeg", true },
                           { "a.bmp", true },  { "a.Gif", true }, { "a.webp", true },
                           { "a.txt", false }, { "png", false },  { "Sub/a.png", false } };

    for (const auto& c : cases)
    {
        // Takes a new folder for each case, as a picture left from an earlier one would make a.txt
        // look like a match.
        const auto folder = TestSupport::freshFolder ("has-images");
        writeFiller (folder.getChildFile (c.file), 4);
        EXPECT_EQ (folderHasImageFiles (folder), c.images) << c.file;
    }

    EXPECT_FALSE (folderHasImageFiles (program.getChildFile ("Kavrino")));
    EXPECT_FALSE (folderHasImageFiles (program.getChildFile ("missing")));
}

TEST_F (UserGuiLibrary, TheImagesBrowserBaseFollowsTheLibrarysPictures)
{
    // No pictures in the library: the installed assets folder.
    EXPECT_EQ (chooseImagesBrowserBase(), installed);

    for (const auto* path : { "Images/a.png", "Images/Backgrounds/a.jpg", "Backgrounds/a.webp" })
    {
        // Clears the picture of the previous round, so each of the three places is shown to be
        // enough by itself.
        userLibrary().deleteRecursively();
        writeFiller (userLibrary().getChildFile (path), 4);
        EXPECT_EQ (chooseImagesBrowserBase(), userLibrary()) << path;
    }

    // Neither: the library, even when the assets folder does not exist.
    userLibrary().deleteRecursively();
    setGuiAssetsStartFiles (program.getChildFile ("elsewhere/none"), program.getChildFile ("elsewhere/none"));
    EXPECT_EQ (chooseImagesBrowserBase(), userLibrary());
}

TEST (ImageFileToBase64, EncodesJpegOnlyForJpegFileNames)
{
    juce::Image image (juce::Image::RGB, 12, 9, true);
    image.clear (image.getBounds(), juce::Colours::orange);

    struct Case
    {
        const char* fileName;
        bool jpeg;
    };

    // The files need not exist: the name alone selects the format. The other image types are
    // encoded as PNG, and so is /art/jpg, which has no extension.
    const Case cases[] = { { "/art/a.JPG", true },  { "/art/a.jpeg", true },  { "/art/a.Jpeg", true },
                           { "/art/a.png", false }, { "/art/a.webp", false }, { "/art/a.bmp", false },
                           { "/art/a.gif", false }, { "/art/jpg", false } };

    for (const auto& c : cases)
    {
        const auto text = imageFileToBase64 (image, juce::File (c.fileName));
        juce::MemoryBlock bytes;
        // fromBase64Encoding reads JUCE's own text form, which is the byte count, a dot and then
        // the data, not standard Base64. The last check in the loop compares that leading count.
        ASSERT_TRUE (bytes.fromBase64Encoding (text)) << c.fileName;
        ASSERT_GT (bytes.getSize(), 4u);
        const auto* b = static_cast<const juce::uint8*> (bytes.getData());
        // A JPEG stream opens with ff d8, a PNG with 89 and the letters PNG. Checking both flags
        // also fails a result that is neither.
        const bool isJpeg = b[0] == 0xff && b[1] == 0xd8;
        const bool isPng = b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G';
        EXPECT_EQ (isJpeg, c.jpeg) << c.fileName;
        EXPECT_EQ (isPng, ! c.jpeg) << c.fileName;
        EXPECT_EQ (text.upToFirstOccurrenceOf (".", false, false), juce::String ((int) bytes.getSize()));
    }

    EXPECT_EQ (imageFileToBase64 ({}, juce::File ("/art/a.png")), juce::String());
}

// Runs without the fixture, so the icons come from the installed folder. The names must match the
// files letter for letter, odd spellings such as Specturm Analyzer.svg included.
TEST (ToolIcons, EveryIconOfTheComponentListsIsInstalled)
{
    const auto icons = getResourceIconsFolder();
    for (const auto* name : { "Knob.svg", "Slider.svg", "Button.svg", "CheckMark.svg", "Drop Down Menu.svg",
                              "Label.svg", "Meter.svg", "vumeter.svg", "Midi Meter.svg", "gui_editor.svg",
                              "keyboard.svg", "drumpad.svg", "Specturm Analyzer.svg", "folder-plus.svg",
                              "Search.svg", "AudioMidi-Settings.svg", "Vendor.svg", "Static Image.svg" })
    {
        const auto icon = loadToolIcon (name, juce::Colour (0xffe8b060), 30);
        EXPECT_TRUE (icon.isValid()) << name;
        EXPECT_TRUE (icons.getChildFile (name).existsAsFile()) << name;
    }
}

TEST (ToolIcons, ARealIconIsRecolouredAndAMissingOneIsNull)
{
    EXPECT_TRUE (loadToolIcon ("No Such Icon.svg", juce::Colours::red, 30).isNull());
    EXPECT_TRUE (loadToolIcon ("", juce::Colours::red, 30).isNull());

    const juce::Colour colour (0xffe8b060);
    const auto icon = loadToolIcon ("Knob.svg", colour, 30);
    ASSERT_TRUE (icon.isValid());
    EXPECT_EQ (icon.getWidth(), 30);
    EXPECT_EQ (icon.getHeight(), 30);
    EXPECT_TRUE (icon.hasAlphaChannel());

    int opaque = 0, transparent = 0;
    for (int y = 0; y < icon.getHeight(); ++y)
        for (int x = 0; x < icon.getWidth(); ++x)
        {
            const auto pixel = icon.getPixelAt (x, y);
            if (pixel.getAlpha() == 0)
            {
                ++transparent;
                continue;
            }

            // Drawn strokes carry the colour only (edges just less opaque), never the black of the
            // file; where two strokes overlap, blending may round by a step.
            if (pixel.getAlpha() == 255)
            {
                ++opaque;
                // The colour is 232, 176, 96 in red, green and blue, so red may lie between 230
                // and 234. Black left over from the file would be far outside.
                EXPECT_NEAR (pixel.getRed(), colour.getRed(), 2) << x << "," << y;
                EXPECT_NEAR (pixel.getGreen(), colour.getGreen(), 2) << x << "," << y;
                EXPECT_NEAR (pixel.getBlue(), colour.getBlue(), 2) << x << "," << y;
            }
        }

    // Of the 900 pixels, more than 20 must be solid and more than 300 empty, which rules out a
    // blank image and a filled square. Half-transparent edge pixels are in neither count.
    EXPECT_GT (opaque, 20);
    EXPECT_GT (transparent, 300);
}

} // namespace
