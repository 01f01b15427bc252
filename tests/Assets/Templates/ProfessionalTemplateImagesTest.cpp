/*
 * Lets the image step paint into a scoped app data folder and checks which pictures it makes,
 * which it leaves alone and when it makes one again. Junk of an exact size stands in for a damaged
 * file: after another run a file either still holds that junk or decodes as a picture. The step
 * decides by file size or mere existence, so the byte counts in the tables sit on its limits. The
 * last test calls the writer of embedded images directly, with its own folder.
 */
#include "Assets/ProfessionalTemplateImages.h"
#include "ProfessionalArtworkNames.h"
#include "ScopedAppDataFolder.h"
#include "TestSupport.h"

#include <GUI/SafeImageReader.h>
#include <KavrinoImages.h>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{

// Lists folders as well as files, so a stray subfolder also breaks the comparisons for equality.
std::set<juce::String> fileNamesIn (const juce::File& folder)
{
    std::set<juce::String> names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
        names.insert (f.getFileName());
    return names;
}

// Repeats a to z, so byte 26 is an "a" again. The content follows from the size alone, which lets
// holdsJunk rebuild it without keeping a copy.
juce::MemoryBlock junk (size_t bytes)
{
    juce::MemoryBlock block (bytes);
    for (size_t i = 0; i < bytes; ++i)
        block[i] = (char) ('a' + i % 26);
    return block;
}

// Does not create the parent folder, which must exist already. The temporary block lives until the
// whole expression is done, so the pointer stays valid during the write.
void writeJunk (const juce::File& file, size_t bytes)
{
    ASSERT_TRUE (file.replaceWithData (junk (bytes).getData(), bytes));
}

// False if the file cannot be read, has another length or differs in a single byte.
bool holdsJunk (const juce::File& file, size_t bytes)
{
    juce::MemoryBlock read;
    return file.loadFileAsData (read) && read == junk (bytes);
}

// An invalid image means the file did not decode, which is how the tests tell a picture from junk.
juce::Image imageIn (const juce::File& file) { return SafeImageReader::loadImageFile (file); }

// The order does not matter, as the names are compared as a set. There is no Kavrino Pad Lab.png,
// and the test of damaged files relies on that.
const char* const previewNames[] = {
    "Kavrino Synth Showcase.png",   "Kavrino FX Showcase.png",          "Kavrino EQ Mastering Showcase.png",
    "Kavrino Advanced EQ Lab.png",  "Kavrino Power EQ Lab.png",         "Kavrino Guitar Texture Lab.png",
    "Kavrino Drum Machine Lab.png", "Kavrino Walkthrough Showcase.png", "Default.png",
};
} // namespace

TEST (ProfessionalTemplateImages, FirstRunPaintsEveryFileOnceAndTracesTheDefaultKnob)
{
    const ScopedAppDataFolder appData ("images-first");
    juce::StringArray trace;
    generateProfessionalTemplateImages ([&] (const juce::String& line) { trace.add (line); });

    std::set<juce::String> expectedArt (std::begin (professionalArtworkNames),
                                        std::end (professionalArtworkNames));
    std::set<juce::String> expectedPreviews (std::begin (previewNames), std::end (previewNames));
    // Exact equality holds because this step alone runs here. The layouts' buttons, which the
    // project template tests find in the same folder, are not painted by it.
    EXPECT_EQ (fileNamesIn (appData.art()), expectedArt);
    EXPECT_EQ (fileNamesIn (appData.projects()), expectedPreviews);
    EXPECT_EQ (fileNamesIn (appData.images()), std::set<juce::String>{ "default_knob.png" });
    EXPECT_EQ (trace, juce::StringArray{ "Generating default_knob.png in Assets/Images" });

    // Every file is a picture; the sizes the templates rely on.
    const std::map<juce::String, std::pair<int, int>> sizes = {
        { "kavrino_eq_showcase_bg.png", { 1180, 680 } },    { "kavrino_power_eq_bg.png", { 1000, 750 } },
        { "kavrino_guitar_texture_bg.png", { 1180, 680 } }, { "kavrino_eq_hotspot_knob.png", { 128, 128 } },
        { "kavrino_eq_hotspot_fader.png", { 92, 138 } },
    };
    for (const auto* name : professionalArtworkNames)
    {
        SCOPED_TRACE (name);
        const auto image = imageIn (appData.art().getChildFile (name));
        ASSERT_TRUE (image.isValid());
        // Five names have a fixed size to check. For the others it is enough that they decode.
        if (const auto size = sizes.find (name); size != sizes.end())
        {
            EXPECT_EQ (std::make_pair (image.getWidth(), image.getHeight()), size->second);
        }
    }
    for (const auto* name : previewNames)
        EXPECT_TRUE (imageIn (appData.projects().getChildFile (name)).isValid()) << name;
    // The painted default knob has the square frames a new knob asks for (frameHeight 256).
    const auto defaultKnob = imageIn (appData.images().getChildFile ("default_knob.png"));
    // The 64 frames lie in one column, 256 x 64 = 16384 pixels tall.
    EXPECT_EQ (std::make_pair (defaultKnob.getWidth(), defaultKnob.getHeight()),
               std::make_pair (256, 256 * 64));

    // The hotspots are wholly transparent.
    const auto hotspot = imageIn (appData.art().getChildFile ("kavrino_eq_hotspot_fader.png"));
    // Samples every seventh pixel both ways: 14 columns by 20 rows, or 280 points of the 92 x 138
    // image.
    for (int y = 0; y < hotspot.getHeight(); y += 7)
        for (int x = 0; x < hotspot.getWidth(); x += 7)
            ASSERT_EQ (hotspot.getPixelAt (x, y).getAlpha(), 0);

    // A second run writes nothing: every file keeps the old time it is given here.
    const juce::Time longAgo (2001, 0, 1, 12, 0);
    juce::Array<juce::File> written;
    for (const auto& folder : { appData.art(), appData.projects(), appData.images() })
        written.addArray (folder.findChildFiles (juce::File::findFiles, false));
    for (const auto& f : written)
        ASSERT_TRUE (f.setLastModificationTime (longAgo)) << f.getFullPathName();

    // Without this the line from the first run would still be in the list and the check for an
    // empty trace would fail.
    trace.clear();
    generateProfessionalTemplateImages ([&] (const juce::String& line) { trace.add (line); });
    EXPECT_TRUE (trace.isEmpty());
    for (const auto& f : written)
        EXPECT_EQ (f.getLastModificationTime(), longAgo) << f.getFileName();
}

// Three rules meet here. Ordinary pictures are repainted below 1024 bytes, so 1023 is replaced and
// 1024 stays. Two backgrounds need 131072 bytes, so 131071 is still too small. The hotspots and
// the default knob are kept at any size, even 1 byte.
TEST (ProfessionalTemplateImages, DamagedFilesAreRepaintedByTheirSizeRule)
{
    const ScopedAppDataFolder appData ("images-rules");
    // Creates the folders as well, which writeJunk needs.
    generateProfessionalTemplateImages();

    // Each file replaced by junk of a size; repainted files are pictures again, kept ones still junk.
    const struct
    {
        juce::File file;
        size_t bytes;
        bool repainted;
    } cases[] = {
        { appData.art().getChildFile ("kavrino_professional_synth_bg_v8.png"), 500, true },
        { appData.art().getChildFile ("kavrino_professional_fx_knob.png"), 1023, true },
        { appData.art()
              .getChildFile ("kavrino_professional_fx_knob.png")
              .getSiblingFile ("kavrino_professional_fx_vu.png"),
          1024, false },
        { appData.art().getChildFile ("kavrino_drum_machine_lab_bg.png"), 2000, false },
        { appData.art().getChildFile ("kavrino_eq_showcase_bg.png"), 2000, false },
        { appData.projects().getChildFile ("Kavrino Pad Lab.png"), 10, false }, // not one of the step's files
        { appData.projects().getChildFile ("Default.png"), 500, true },
        // The embedded backgrounds are made again until they reach 131072 bytes.
        { appData.art().getChildFile ("kavrino_power_eq_bg.png"), 2000, true },
        { appData.art().getChildFile ("kavrino_guitar_texture_bg.png"), 131071, true },
        // Hotspots and the default knob only when missing.
        { appData.art().getChildFile ("kavrino_eq_hotspot_knob.png"), 10, false },
        { appData.art().getChildFile ("kavrino_eq_hotspot_fader.png"), 1, false },
        { appData.images().getChildFile ("default_knob.png"), 10, false },
    };

    for (const auto& c : cases)
        writeJunk (c.file, c.bytes);

    juce::StringArray trace;
    generateProfessionalTemplateImages ([&] (const juce::String& line) { trace.add (line); });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName() + " of " + juce::String ((int) c.bytes) + " bytes");
        // The junk must be untouched, byte for byte, for a file to count as kept. A replaced file
        // must also decode, so junk of another kind would not pass.
        EXPECT_EQ (! holdsJunk (c.file, c.bytes), c.repainted);
        if (c.repainted)
        {
            EXPECT_TRUE (imageIn (c.file).isValid());
        }
    }
    // The default knob was 10 bytes of junk and was kept, so no line about generating it may
    // appear.
    EXPECT_TRUE (trace.isEmpty());

    // Deleted hotspots are written again.
    ASSERT_TRUE (appData.art().getChildFile ("kavrino_eq_hotspot_knob.png").deleteFile());
    // The file held junk before it was deleted, so a width of 128 can only come from a newly
    // written hotspot.
    generateProfessionalTemplateImages();
    EXPECT_EQ (imageIn (appData.art().getChildFile ("kavrino_eq_hotspot_knob.png")).getWidth(), 128);
}

TEST (ProfessionalTemplateImages, FoldersInTheWayLeaveTheRestPainted)
{
    // A file where ProjectTemplates should be: its pictures cannot be written, the artwork still is.
    const ScopedAppDataFolder appData ("images-blocked");
    // Has to come before the step, because a file cannot take the name of a folder that already
    // exists.
    writeJunk (appData.projects(), 5);
    generateProfessionalTemplateImages();

    // The blocking file must be neither deleted nor replaced by a folder.
    EXPECT_TRUE (holdsJunk (appData.projects(), 5));
    EXPECT_EQ (fileNamesIn (appData.art()).size(), std::size (professionalArtworkNames));
    EXPECT_TRUE (appData.images().getChildFile ("default_knob.png").existsAsFile());
}

// A name matches an embedded image in full or as the part after an underscore, whatever its case:
// "guitar_texture_bg" is found, "uitar_texture_bg" is not. The start of a name, as in
// "kavrino_power_eq", is not enough.
TEST (ProfessionalTemplateImages, EmbeddedImageIsWrittenAtTheAskedSizeByNameOrSuffix)
{
    const auto folder = TestSupport::freshFolder ("embedded");

    const struct
    {
        const char* name;
        int w, h;
        bool written;
    } cases[] = {
        { "kavrino_power_eq_bg", 1000, 750, true },
        { "kavrino_eq_showcase_bg", 1000, 750, true }, // drawn at 1180 x 680, rescaled
        { "KAVRINO_GUITAR_TEXTURE_BG", 1180, 680, true },
        { "guitar_texture_bg", 64, 48, true },         // a suffix after "_"
        { "kavrino_power_eq_bg_png", 100, 75, false }, // keys drop the "_png"
        { "uitar_texture_bg", 64, 48, false },         // not after "_"
        { "kavrino_power_eq", 64, 48, false },
        { "no_such_image", 64, 48, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The "made" folder does not exist at first, so the function has to create it. A name that
        // is not found must leave no file behind.
        const auto file = folder.getChildFile (juce::String ("made/") + c.name + ".png");
        EXPECT_EQ (writeEmbeddedImageResource (file, c.name, c.w, c.h), c.written);
        EXPECT_EQ (file.existsAsFile(), c.written);
        if (c.written)
        {
            const auto image = imageIn (file);
            EXPECT_EQ (image.getWidth(), c.w);
            EXPECT_EQ (image.getHeight(), c.h);
        }
    }

    // At its own size the picture is the resource's, pixel for pixel.
    int size = 0;
    // BinaryData itself wants the name with "_png", the very form that writeEmbeddedImageResource
    // turns down in the table above.
    const auto* data = BinaryData::getNamedResource ("kavrino_power_eq_bg_png", size);
    ASSERT_NE (data, nullptr);
    const auto resource = SafeImageReader::loadImage (data, (size_t) size);
    const auto written = imageIn (folder.getChildFile ("made/kavrino_power_eq_bg.png"));
    // Equal bounds come first, since the loops below use 1000 x 750 as fixed limits for both
    // images.
    ASSERT_EQ (resource.getBounds(), written.getBounds());
    // Steps of 37 and 41 give 21 rows of 25 points, 525 comparisons spread over the picture.
    for (int y = 0; y < 750; y += 37)
        for (int x = 0; x < 1000; x += 41)
            ASSERT_EQ (written.getPixelAt (x, y).getARGB(), resource.getPixelAt (x, y).getARGB())
                << x << "," << y;

    // An unwritable destination: false.
    const auto blocker = folder.getChildFile ("blocker");
    // A file stands where the parent folder would have to be. The image name is one that worked
    // above, so the failure comes from the destination.
    writeJunk (blocker, 3);
    EXPECT_FALSE (
        writeEmbeddedImageResource (blocker.getChildFile ("x.png"), "kavrino_power_eq_bg", 1000, 750));
}
