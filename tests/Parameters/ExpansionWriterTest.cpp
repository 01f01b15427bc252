/*
 * Checks the writing side of expansions: creating a folder, saving metadata and banner, adding
 * presets and copying samples. Most tests write through the function under test and then read the
 * result from disk, often into a second Expansion, so that values held only in memory cannot pass
 * for saved ones. Three rules recur: what already exists under a name is replaced only when it is
 * the same item, a link in the way is never written through, and names that JUCE would read as
 * paths are refused before anything is written.
 */
#include "Parameters/Expansion.h"
#include "Parameters/SafeReaders.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
// Named after the running test, which keeps the tests apart. GoogleTest has a current test only
// while one runs, so this must not be called from a static initialiser.
juce::File writerFolder()
{
    return TestSupport::freshFolder (
        "expansion-writer/" + juce::String (testing::UnitTest::GetInstance()->current_test_info()->name()));
}

// With an empty name the property is left out altogether; reading it back then gives an empty
// string.
juce::ValueTree namedPreset (const juce::String& name)
{
    juce::ValueTree preset ("PRESET");
    if (name.isNotEmpty())
        preset.setProperty ("presetName", name, nullptr);
    return preset;
}

/** The attribute names of the file's root element, in file order. */
juce::StringArray attributeNames (const juce::File& xmlFile)
{
    juce::StringArray names;
    // A file that cannot be parsed gives an empty list, which fails the comparison instead of
    // crashing.
    if (const auto xml = SafeReaders::parseXmlFile (xmlFile))
        for (int i = 0; i < xml->getNumAttributes(); ++i)
            names.add (xml->getAttributeName (i));
    return names;
}

// The fixed values are the ones the skeleton test compares, so the two must change together. The
// result is an empty File when the name is refused.
juce::File newExpansionIn (const juce::File& parent, const juce::String& name = "Warm Keys")
{
    return createExpansionFolder (parent, name, "Ann", "2.1", "Soft keys", "KVRN", "prod-7",
                                  "https://example.com/wk");
}
} // namespace

TEST (ExpansionFileNames, PresetNamesBecomeShortFolderNames)
{
    const struct
    {
        juce::String typed, folder;
    } cases[] = {
        { "Drums|Vol 1", "Drums_Vol_1" },
        { "__Lead  Pad__", "Lead_Pad" },
        { "   ", "Preset" },
        { "???", "Preset" },
        { "a/b\\c", "a_b_c" },
        { juce::String::repeatedString ("x", 100), juce::String::repeatedString ("x", 80) },
    };

    for (const auto& c : cases)
        EXPECT_EQ (sanitisePresetFileName (c.typed), c.folder) << c.typed;
}

TEST (ExpansionFileNames, NamesJuceWouldReadAsPathsAreRefused)
{
    // The check returns a message for the user, and an empty string means the name may be used.
    // Surrounding spaces do not hide a path name, as " .. " shows.
    for (const auto* refused : { ".", "..", " .. ", "~", "~x", "~/Documents" })
        EXPECT_TRUE (checkExpansionFileName (refused).contains ("cannot be used")) << refused;

    // Three dots and a tilde at the end mean nothing special in a path. The empty name passes as
    // well, since sanitising turns it into "Preset".
    for (const auto* allowed : { "Drums Vol 1", "a.b", "...", "x~", "Drums|Vol 1", "" })
        EXPECT_EQ (checkExpansionFileName (allowed), "") << allowed;
}

TEST (ExpansionFolderCreation, SkeletonAndMetadataInTheirOrder)
{
    // The parent does not exist yet, so creating the expansion has to make it too.
    const auto parent = writerFolder().getChildFile ("not yet there");
    const auto folder = newExpansionIn (parent, "Drums|Vol 1");

    // Only the folder name is sanitised; the metadata further down still holds "Drums|Vol 1" as
    // typed.
    EXPECT_EQ (folder, parent.getChildFile ("Drums_Vol_1"));
    for (const auto* sub : { "Presets", "Samples", "GUI", "GUI/Images" })
        EXPECT_TRUE (folder.getChildFile (sub).isDirectory()) << sub;

    const auto metadataFile = folder.getChildFile ("expansion.xml");
    EXPECT_TRUE (metadataFile.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_EQ (attributeNames (metadataFile).joinIntoString (" "),
               "expansionName expansionAuthor expansionVersion expansionDescription expansionUuid "
               "compatiblePluginId kellsmarketProductId kellsmarketMarketplaceUrl");

    Expansion record;
    ASSERT_TRUE (record.loadFromFolder (folder));
    EXPECT_EQ (record.name, "Drums|Vol 1");
    EXPECT_EQ (record.author, "Ann");
    EXPECT_EQ (record.version, "2.1");
    EXPECT_EQ (record.description, "Soft keys");
    EXPECT_EQ (record.compatiblePluginId, "KVRN");
    EXPECT_EQ (record.productId, "prod-7");
    EXPECT_EQ (record.marketplaceUrl, "https://example.com/wk");
    // 32 lowercase hex digits without dashes.
    EXPECT_EQ (record.uuid.length(), 32);
    EXPECT_TRUE (record.uuid.containsOnly ("0123456789abcdef")) << record.uuid;
}

TEST (ExpansionFolderCreation, FreshUuidsAlwaysReadBack)
{
    // A uuid such as "1e1234567890..." would read as an overlong number and hide its expansion.
    ASSERT_EQ (SafeReaders::parseXml ("<U v=\"1e1234567890abcdef0123456789abcd\"/>"), nullptr);

    // Whether a uuid has the unreadable shape is a matter of chance, so one sample would show
    // little. Each is parsed as an attribute of the element it is stored in.
    for (int i = 0; i < 20000; ++i)
    {
        const auto uuid = makeExpansionUuid();
        ASSERT_EQ (uuid.length(), 32);
        ASSERT_TRUE (uuid.containsOnly ("0123456789abcdef")) << uuid;
        ASSERT_NE (SafeReaders::parseXml ("<EXPANSION expansionUuid=\"" + uuid + "\"/>"), nullptr) << uuid;
    }
}

TEST (ExpansionFolderCreation, TakenNamesAreNumberedAndPathNamesRefused)
{
    const auto parent = writerFolder();
    const auto first = newExpansionIn (parent);
    const auto installed = first.getChildFile ("expansion.xml").loadFileAsString();

    const auto second = newExpansionIn (parent);
    // Expansion folders are numbered after a space, unlike preset folders and sample copies, which
    // use an underscore.
    EXPECT_EQ (second, parent.getChildFile ("Warm_Keys 2"));
    EXPECT_EQ (first.getChildFile ("expansion.xml").loadFileAsString(), installed);

    // A link in the way counts as taken: nothing is written through it.
    const auto elsewhere = writerFolder().getSiblingFile ("elsewhere");
    elsewhere.createDirectory();
    ASSERT_TRUE (elsewhere.createSymbolicLink (parent.getChildFile ("Linked"), true));
    EXPECT_EQ (newExpansionIn (parent, "Linked"), parent.getChildFile ("Linked 2"));
    EXPECT_FALSE (elsewhere.getChildFile ("expansion.xml").exists());

    // Taken one level above parent, because ".." would place the new files there.
    const auto before =
        SafeReaders::findChildFiles (parent.getParentDirectory(), juce::File::findFilesAndDirectories, false);
    for (const auto* name : { "..", ".", "~x" })
        EXPECT_EQ (newExpansionIn (parent, name), juce::File()) << name;
    EXPECT_EQ (
        SafeReaders::findChildFiles (parent.getParentDirectory(), juce::File::findFilesAndDirectories, false),
        before);
}

TEST (ExpansionMetadata, SaveKeepsWhatItDoesNotKnowAndTheUuid)
{
    const auto folder = writerFolder().getChildFile ("Pack");
    folder.createDirectory();
    // Holds an attribute and a child element that saveMetadata has no parameter for; both must
    // still be there after the save.
    folder.getChildFile ("expansion.xml")
        .replaceWithText ("<EXPANSION expansionName=\"Old\" compatiblePluginProductId=\"pp-1\" "
                          "expansionUuid=\"0123abcd\"><NOTES text=\"keep\"/></EXPANSION>");

    Expansion record;
    ASSERT_TRUE (record.loadFromFolder (folder));
    // The accented letter takes two bytes in UTF-8, so a wrong encoding on either the way out or
    // the way in would change the name.
    ASSERT_TRUE (record.saveMetadata (juce::CharPointer_UTF8 ("New \xc3\xa9"), "Bo", "3", "Desc", "KVRN",
                                      "prod", "https://x.test"));

    Expansion reread;
    ASSERT_TRUE (reread.loadFromFolder (folder));
    EXPECT_EQ (reread.name, juce::String (juce::CharPointer_UTF8 ("New \xc3\xa9")));
    EXPECT_EQ (reread.marketplaceUrl, "https://x.test");
    EXPECT_EQ (reread.uuid, "0123abcd");
    EXPECT_EQ (reread.metadata.getProperty ("compatiblePluginProductId").toString(), "pp-1");
    EXPECT_EQ (reread.metadata.getChildWithName ("NOTES").getProperty ("text").toString(), "keep");

    // A file without a uuid gets one at the save; a record without a folder writes nothing.
    reread.metadata.removeProperty ("expansionUuid", nullptr);
    ASSERT_TRUE (reread.saveMetadata ("N", "", "", "", "", "", ""));
    EXPECT_EQ (reread.uuid.length(), 32);

    Expansion empty;
    EXPECT_FALSE (empty.writeMetadataFile());
    EXPECT_FALSE (empty.saveMetadata ("N", "", "", "", "", "", ""));
}

TEST (ExpansionBanner, WrittenAsPngReplacingALinkRatherThanItsTarget)
{
    const auto work = writerFolder();
    Expansion record;
    ASSERT_TRUE (record.loadFromFolder (newExpansionIn (work)));

    // An invalid image is refused, so the caller gets false instead of an unusable banner.
    EXPECT_FALSE (record.writeBanner ({}));

    const auto outside = work.getChildFile ("outside.png");
    outside.replaceWithText ("not mine");
    // The link stands where the banner goes. Writing through it would overwrite outside.png, so
    // the link itself has to be replaced.
    ASSERT_TRUE (outside.createSymbolicLink (record.folder.getChildFile ("banner.png"), true));

    juce::Image image (juce::Image::ARGB, 12, 6, true);
    image.setPixelAt (3, 2, juce::Colours::red);
    ASSERT_TRUE (record.writeBanner (image));

    EXPECT_EQ (outside.loadFileAsString(), "not mine");
    const auto banner = record.folder.getChildFile ("banner.png");
    EXPECT_FALSE (banner.isSymbolicLink());

    Expansion reread;
    ASSERT_TRUE (reread.loadFromFolder (record.folder));
    ASSERT_TRUE (reread.banner.isValid());
    EXPECT_EQ (reread.banner.getWidth(), 12);
    // PNG is lossless and the pixel is opaque, so the colour must match exactly.
    EXPECT_EQ (reread.banner.getPixelAt (3, 2), juce::Colours::red);
}

TEST (ExpansionPresetFiles, NamesAndFoldersOfAddedPresets)
{
    Expansion record;
    ASSERT_TRUE (record.loadFromFolder (newExpansionIn (writerFolder())));
    const auto presets = record.folder.getChildFile ("Presets");

    // The file name decides the folder, with its extension dropped whatever its case. If it is
    // blank the preset's own name is used, and if that is empty too, "Preset". In the first row
    // "Bright Lead.XML" therefore wins over "Bright".
    const struct
    {
        const char* fileName;
        const char* presetName;
        const char* folder;
    } cases[] = {
        { "Bright Lead.XML", "Bright", "Bright_Lead" },
        { "  ", "Warm Pad", "Warm_Pad" },
        { "", "", "Preset" },
        { "Drums|Vol 1.xml", "Kit", "Drums_Vol_1" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        juce::String error;
        ASSERT_TRUE (record.addPresetFile (namedPreset (c.presetName), c.fileName, &error)) << error;
        const auto written =
            Expansion::readPresetFile (presets.getChildFile (c.folder).getChildFile ("preset.xml"));
        // The name inside the preset is not adapted to the folder: the last row still reads "Kit".
        EXPECT_EQ (written.getProperty ("presetName").toString(), c.presetName);
    }

    EXPECT_EQ (record.getPresetFiles().size(), 4);
}

TEST (ExpansionPresetFiles, AFolderIsReplacedOnlyByThePresetOfItsName)
{
    Expansion record;
    ASSERT_TRUE (record.loadFromFolder (newExpansionIn (writerFolder())));
    const auto presets = record.folder.getChildFile ("Presets");
    const auto presetIn = [&presets] (const char* folder)
    { return Expansion::readPresetFile (presets.getChildFile (folder).getChildFile ("preset.xml")); };

    auto lead = namedPreset ("Lead Pad");
    // The gain tells the first version of the preset from the second, which has the same name.
    lead.setProperty ("masterGain", 1, nullptr);
    ASSERT_TRUE (record.addPresetFile (lead, "Lead Pad"));

    // "Lead|Pad" sanitises alike but is another preset: it takes the next free name.
    ASSERT_TRUE (record.addPresetFile (namedPreset ("Lead|Pad"), "Lead|Pad"));
    ASSERT_TRUE (record.addPresetFile (namedPreset ("Lead?Pad"), "Lead?Pad"));
    EXPECT_EQ (presetIn ("Lead_Pad").getProperty ("presetName").toString(), "Lead Pad");
    EXPECT_EQ (presetIn ("Lead_Pad_2").getProperty ("presetName").toString(), "Lead|Pad");
    EXPECT_EQ (presetIn ("Lead_Pad_3").getProperty ("presetName").toString(), "Lead?Pad");

    // The same preset again replaces its own folder, wherever it went.
    lead.setProperty ("masterGain", 2, nullptr);
    ASSERT_TRUE (record.addPresetFile (lead, "Lead Pad"));
    // The search passes Lead_Pad and Lead_Pad_2, whose presets have other names, and stops at
    // Lead_Pad_3, where the name matches. Comparing folder names alone could not tell these three
    // apart.
    ASSERT_TRUE (record.addPresetFile (namedPreset ("Lead?Pad").setProperty ("x", 1, nullptr), "Lead?Pad"));
    EXPECT_EQ ((int) presetIn ("Lead_Pad").getProperty ("masterGain"), 2);
    EXPECT_EQ ((int) presetIn ("Lead_Pad_3").getProperty ("x"), 1);
    EXPECT_FALSE (presets.getChildFile ("Lead_Pad_4").exists());

    // A folder the sample writer filled first, without a preset yet, is the preset's own.
    const auto ahead = record.findPresetFolderFor (namedPreset ("Bass"), "Bass");
    EXPECT_EQ (ahead, presets.getChildFile ("Bass"));
    ahead.getChildFile ("Samples").createDirectory();
    // Asking again gives the same folder although it now exists, so samples copied before the
    // preset is saved end up beside it.
    EXPECT_EQ (record.findPresetFolderFor (namedPreset ("Bass"), "Bass"), ahead);
    ASSERT_TRUE (record.addPresetFile (namedPreset ("Bass"), "Bass"));
    EXPECT_EQ (presetIn ("Bass").getProperty ("presetName").toString(), "Bass");

    // An unreadable preset there is kept too.
    presets.getChildFile ("Broken").createDirectory();
    // The name of a preset that does not parse cannot be compared, so its folder counts as
    // belonging to another preset.
    presets.getChildFile ("Broken/preset.xml").replaceWithText ("<PRESET");
    EXPECT_EQ (record.findPresetFolderFor (namedPreset ("Broken"), "Broken"),
               presets.getChildFile ("Broken_2"));

    juce::String error;
    EXPECT_FALSE (record.addPresetFile (namedPreset ("x"), "..", &error));
    EXPECT_TRUE (error.contains ("cannot be used")) << error;
    // The extension is dropped before the check or not, the tilde in front is enough for a
    // refusal.
    EXPECT_FALSE (record.addPresetFile (namedPreset ("x"), "~x.xml", &error));
}

TEST (ExpansionSampleCopies, IdenticalCopiesAreReusedOthersNumbered)
{
    const auto work = writerFolder();
    const auto samples = work.getChildFile ("Samples");
    samples.createDirectory();

    // Every source is called kick.wav and all three contents are ten bytes long, so neither name
    // nor size can tell them apart; the bytes have to be compared.
    const auto source = [&work] (const char* folder, const char* content)
    {
        const auto file = work.getChildFile (folder).getChildFile ("kick.wav");
        file.getParentDirectory().createDirectory();
        file.replaceWithText (content);
        return file;
    };
    const auto a = source ("a", "first kick");
    const auto b = source ("b", "other kick");
    const auto c = source ("c", "third kick");

    EXPECT_EQ (copyIntoFolderReusingIdentical (a, samples), samples.getChildFile ("kick.wav"));
    EXPECT_EQ (copyIntoFolderReusingIdentical (b, samples), samples.getChildFile ("kick_2.wav"));
    // Repeating both copies creates nothing new: a matches kick.wav at once, while b differs from
    // it and matches kick_2.wav.
    EXPECT_EQ (copyIntoFolderReusingIdentical (a, samples), samples.getChildFile ("kick.wav"));
    EXPECT_EQ (copyIntoFolderReusingIdentical (b, samples), samples.getChildFile ("kick_2.wav"));

    // A link in the way is neither reused nor written through, even when it shows the same bytes.
    ASSERT_TRUE (c.createSymbolicLink (samples.getChildFile ("kick_3.wav"), true));
    // The first two copies differ from c and kick_3.wav is a link, which leaves kick_4.wav as the
    // first free name.
    EXPECT_EQ (copyIntoFolderReusingIdentical (c, samples), samples.getChildFile ("kick_4.wav"));
    EXPECT_EQ (c.loadFileAsString(), "third kick");
    EXPECT_EQ (samples.getChildFile ("kick_2.wav").loadFileAsString(), "other kick");

    EXPECT_EQ (copyIntoFolderReusingIdentical (work.getChildFile ("missing.wav"), samples), juce::File());
    const auto pipe = work.getChildFile ("pipe.wav");
    // Opening a pipe for reading waits until someone writes to it, so the kind of file has to be
    // checked before it is opened.
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0644), 0);
    EXPECT_EQ (copyIntoFolderReusingIdentical (pipe, samples), juce::File()); // never blocks on it
    // The destination must already exist; a missing one gives an empty File.
    EXPECT_EQ (copyIntoFolderReusingIdentical (a, work.getChildFile ("no folder")), juce::File());
}
