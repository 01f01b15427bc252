#include "Assets/FirstStartArtwork.h"
#include "Assets/FirstStartArtworkManifest.h"
#include "Assets/GuiAssetFolders.h"
#include "Assets/ProfessionalTemplateImages.h"
#include "ProfessionalArtworkNames.h"
#include "ScopedAppDataFolder.h"
#include "TestSupport.h"

#include <GUI/SafeImageReader.h>

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

namespace
{
struct ScopedArtworkFolder
{
    explicit ScopedArtworkFolder (const juce::File& folder)
    {
        setFirstStartArtworkFolderProvider ([folder] { return folder; });
    }
    ~ScopedArtworkFolder() { setFirstStartArtworkFolderProvider ({}); }
};

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    (void) file.loadFileAsData (bytes);
    return bytes;
}

/** Where a start writes the file of a place, for the application data folder given. */
juce::File startFileOf (const juce::String& place, const ScopedAppDataFolder& appData)
{
    const auto folder = place.upToLastOccurrenceOf ("/", false, false);
    const auto name = place.fromLastOccurrenceOf ("/", false, false);

    if (folder == "ProfessionalTemplates")
        return appData.art().getChildFile (name);
    if (folder == "ProjectTemplates")
        return appData.projects().getChildFile (name);
    if (folder == "Images")
        return appData.images().getChildFile (name);
    return getUserGuiAssetsFolder()
        .getChildFile (folder.fromFirstOccurrenceOf ("GuiAssets/", false, false))
        .getChildFile (name);
}

void runFirstStartSteps()
{
    generateProfessionalTemplateImages();
    ensureBundledGuiLibraryAssets();
}
} // namespace

// The build's artwork must be what a start without it paints, file for file and byte for byte, or a
// new user would see other pictures than before.
TEST (FirstStartArtwork, TheBuildsArtworkIsWhatAStartWithoutItPaints)
{
    const auto built = getFirstStartArtworkFolder();
    ASSERT_NE (built, juce::File()) << "the build's KavrinoFirstStartArtwork target makes it";

    const auto fresh = TestSupport::freshFolder ("artwork-fresh");
    ASSERT_TRUE (writeFirstStartArtwork (fresh));
    // A difference here after changing a painter: build KavrinoFirstStartArtwork again.

    const auto builtManifest = FirstStartArtworkManifest::readFrom (built);
    const auto freshManifest = FirstStartArtworkManifest::readFrom (fresh);
    ASSERT_EQ (builtManifest.entries.size(), freshManifest.entries.size());

    for (const auto& [place, entry] : freshManifest.entries)
    {
        SCOPED_TRACE (place);
        EXPECT_EQ (bytesOf (fresh.getChildFile (place)), bytesOf (built.getChildFile (place)));
        EXPECT_TRUE (builtManifest.vouchesFor (place, bytesOf (fresh.getChildFile (place))));
    }

    // Every picture of the templates' table, the chooser pictures, the default knob and the built-in
    // library images are there.
    for (const auto* name : professionalArtworkNames)
        EXPECT_EQ (freshManifest.entries.count ("ProfessionalTemplates/" + juce::String (name)), 1u) << name;
    for (const auto* place :
         { "ProjectTemplates/Default.png", "ProjectTemplates/Kavrino Guitar Texture Lab.png",
           "Images/default_knob.png", "GuiAssets/Backgrounds/kavrino_eq_showcase_bg.png" })
        EXPECT_EQ (freshManifest.entries.count (place), 1u) << place;
    EXPECT_GT (freshManifest.entries.size(), 100u);
}

TEST (FirstStartArtwork, AStartCopiesWhatTheManifestVouchesForAndPaintsTheRest)
{
    const auto built = getFirstStartArtworkFolder();
    ASSERT_NE (built, juce::File());
    const auto premade = TestSupport::freshFolder ("artwork-premade");
    ASSERT_TRUE (built.copyDirectoryTo (premade));
    auto manifest = FirstStartArtworkManifest::readFrom (premade);

    // A file of other bytes that the manifest vouches for is copied as it is: nothing repaints it.
    const juce::String stand ("ProjectTemplates/Default.png");
    const juce::String standIn ("a picture the manifest vouches for, so the start copies it");
    ASSERT_TRUE (premade.getChildFile (stand).replaceWithText (standIn));
    manifest.entries[stand] = { (juce::int64) standIn.getNumBytesAsUTF8(),
                                FirstStartArtworkManifest::hashOf (standIn.toRawUTF8(),
                                                                   standIn.getNumBytesAsUTF8()) };

    // A changed byte, and a file the manifest does not list, are painted instead.
    const juce::String changed ("ProfessionalTemplates/kavrino_professional_synth_knob.png");
    auto changedBytes = bytesOf (premade.getChildFile (changed));
    changedBytes[changedBytes.getSize() / 2] = (char) (changedBytes[changedBytes.getSize() / 2] ^ 0x5a);
    ASSERT_TRUE (
        premade.getChildFile (changed).replaceWithData (changedBytes.getData(), changedBytes.getSize()));
    const juce::String unlisted ("GuiAssets/Images/UI/kavrino_panel_overlay_01.png");
    manifest.entries.erase (unlisted);
    ASSERT_TRUE (manifest.writeTo (premade));

    const ScopedArtworkFolder useIt (premade);
    const ScopedAppDataFolder appData ("artwork-start");
    ASSERT_TRUE (getUserGuiAssetsFolder().deleteRecursively());
    runFirstStartSteps();

    EXPECT_EQ (startFileOf (stand, appData).loadFileAsString(), standIn);

    // The rest is copied, but for the two painted again; a knob strip and an overlay carry no text,
    // so painted here, in a test's look, they are the build's pictures too.
    for (const auto& [place, entry] : FirstStartArtworkManifest::readFrom (built).entries)
    {
        if (place == stand)
            continue;
        SCOPED_TRACE (place);
        EXPECT_EQ (bytesOf (startFileOf (place, appData)), bytesOf (built.getChildFile (place)));
    }
    EXPECT_TRUE (getUserGuiAssetsFolder()
                     .getChildFile ("Images/Backgrounds/kavrino_eq_showcase_bg.png")
                     .existsAsFile());
}

// The guitar texture picture is drawn over the background on disk: over a user's own one it is
// painted, since the build's picture shows the built-in one.
TEST (FirstStartArtwork, TheGuitarTexturePictureIsPaintedOverAUsersOwnBackground)
{
    const auto built = getFirstStartArtworkFolder();
    ASSERT_NE (built, juce::File());
    const ScopedAppDataFolder appData ("artwork-guitar");

    juce::Image own (juce::Image::RGB, 1180, 680, false);
    juce::Random random (80);
    for (int y = 0; y < own.getHeight(); ++y)
        for (int x = 0; x < own.getWidth(); ++x)
            own.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt() | 0xff000000u));
    const auto background = appData.art().getChildFile ("kavrino_guitar_texture_bg.png");
    ASSERT_TRUE (background.getParentDirectory().createDirectory());
    {
        juce::FileOutputStream stream (background);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (own, stream));
    }
    ASSERT_GE (background.getSize(), 131072);
    const auto ownBytes = bytesOf (background);

    generateProfessionalTemplateImages();

    const auto preview = appData.projects().getChildFile ("Kavrino Guitar Texture Lab.png");
    EXPECT_EQ (bytesOf (background), ownBytes);
    EXPECT_TRUE (SafeImageReader::loadImageFile (preview).isValid());
    EXPECT_NE (bytesOf (preview),
               bytesOf (built.getChildFile ("ProjectTemplates/Kavrino Guitar Texture Lab.png")));
}

TEST (FirstStartArtwork, TheManifestKeepsOnlyWellFormedEntries)
{
    const struct
    {
        const char* name;
        const char* text;
        std::vector<juce::String> places;
    } cases[] = {
        { "missing", nullptr, {} },
        { "not XML", "PNG and more", {} },
        { "another root",
          "<OTHER><FILE place=\"a/b.png\" size=\"1\" hash=\"0000000000000001\"/></OTHER>",
          {} },
        { "bad entries",
          "<FIRST_START_ARTWORK>"
          "<FILE place=\"a/good.png\" size=\"3\" hash=\"00000000000000ff\"/>"
          "<FILE place=\"\" size=\"3\" hash=\"00000000000000ff\"/>"
          "<FILE place=\"a/negative.png\" size=\"-3\" hash=\"00000000000000ff\"/>"
          "<FILE place=\"a/short.png\" size=\"3\" hash=\"ff\"/>"
          "<FILE place=\"a/letters.png\" size=\"3\" hash=\"00000000000000zz\"/>"
          "<OTHER place=\"a/other.png\" size=\"3\" hash=\"00000000000000ff\"/>"
          "</FIRST_START_ARTWORK>",
          { "a/good.png" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto folder = TestSupport::freshFolder (juce::String ("manifest-") + c.name);
        if (c.text != nullptr)
        {
            ASSERT_TRUE (FirstStartArtworkManifest::fileIn (folder).replaceWithText (c.text));
        }

        std::vector<juce::String> places;
        for (const auto& [place, entry] : FirstStartArtworkManifest::readFrom (folder).entries)
            places.push_back (place);
        EXPECT_EQ (places, c.places);
    }

    // What is written is read back; the bytes must match in size and hash.
    FirstStartArtworkManifest written;
    const juce::MemoryBlock bytes ("picture", 7);
    written.entries["ProjectTemplates/Default.png"] = { 7, FirstStartArtworkManifest::hashOf ("picture", 7) };
    const auto folder = TestSupport::freshFolder ("manifest-round-trip");
    ASSERT_TRUE (written.writeTo (folder));
    const auto read = FirstStartArtworkManifest::readFrom (folder);
    EXPECT_TRUE (read.vouchesFor ("ProjectTemplates/Default.png", bytes));
    EXPECT_FALSE (read.vouchesFor ("ProjectTemplates/Other.png", bytes));
    EXPECT_FALSE (read.vouchesFor ("ProjectTemplates/Default.png", juce::MemoryBlock ("picturE", 7)));
    EXPECT_FALSE (read.vouchesFor ("ProjectTemplates/Default.png", juce::MemoryBlock ("picture!", 8)));
}
