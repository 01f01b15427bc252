/*
 * Builds small expansion folders on disk and checks how Expansion and ExpansionManager read them
 * back. The helpers in the unnamed namespace write the metadata, presets, plain files and links; a
 * test then loads the folder into a record, or lets a manager scan its parent, and compares
 * fields, file lists, skin paths or listener calls. Each test works in a folder of its own from
 * freshFolder, so no state passes between tests. The manager tests follow one order: add the
 * listener, set the folder, scan, and only then read or select, because setting the folder does
 * not fill the list.
 */
#include "Parameters/ExpansionManager.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
/** A fresh folder of the test's own below the test home. */
juce::File freshFolder (const juce::String& name)
{
    // getNonexistentChildFile only chooses a path, adding a number when the name is taken, so what
    // an earlier run left behind is never read. The folder itself has to be created afterwards.
    auto folder =
        TestSupport::testHome().getChildFile ("expansion-reader").getNonexistentChildFile (name, "");
    folder.createDirectory();
    return folder;
}

// The parent folders are made first, so a test can name a deep path such as "GUI/Images/knob.png"
// without preparing it. Returning the file lets a call stand directly inside an expectation.
juce::File writeText (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text);
    return file;
}

juce::File writeTree (const juce::File& file, const juce::ValueTree& tree)
{
    return writeText (file, tree.toXmlString());
}

// Builds an EXPANSION element whose attributes are all strings, in the order of the list. A key
// given twice would end up with the later value.
juce::ValueTree metadata (std::initializer_list<std::pair<const char*, const char*>> attributes)
{
    juce::ValueTree tree ("EXPANSION");
    for (const auto& [key, value] : attributes)
        tree.setProperty (key, value, nullptr);
    return tree;
}

// Writes nothing but expansion.xml, which is enough for loadFromFolder to accept the folder.
// Presets, banner and skin are left to the tests that need them. The default metadata suits tests
// where the name does not matter.
juce::File makeExpansion (const juce::File& parent, const juce::String& folderName,
                          const juce::ValueTree& meta = metadata ({ { "expansionName", "Pack" } }))
{
    const auto folder = parent.getChildFile (folderName);
    writeTree (folder.getChildFile ("expansion.xml"), meta);
    return folder;
}

juce::ValueTree presetNamed (const juce::String& name)
{
    juce::ValueTree preset ("PRESET");
    preset.setProperty ("presetName", name, nullptr);
    return preset;
}

/** The files' paths below root, joined by ", ". */
juce::String relativePaths (const juce::Array<juce::File>& files, const juce::File& root)
{
    juce::StringArray paths;
    // The order of the array is kept, so a single string comparison checks both which files were
    // found and how they were sorted.
    for (const auto& f : files)
        paths.add (f.getRelativePathFrom (root));
    return paths.joinIntoString (", ");
}

// The call is made on the target and takes the link's path as its argument, the reverse of how it
// reads at first. The target need not exist, which is how a dangling link is made below. The tests
// assert the result, since without the link they would prove nothing.
bool link (const juce::File& target, const juce::File& linkFile)
{
    linkFile.getParentDirectory().createDirectory();
    return target.createSymbolicLink (linkFile, true);
}

// Counts changes and records selected indices in order, so a test can notice a missing call as
// well as one too many.
struct CountingListener : public ExpansionManager::Listener
{
    void expansionsChanged() override { ++changes; }
    void expansionSelected (int index) override { selections.add (index); }

    int changes = 0;
    juce::Array<int> selections;
};
} // namespace

//==============================================================================
TEST (ExpansionReader, MetadataFieldsAndDefaults)
{
    const auto parent = freshFolder ("meta");

    Expansion full;
    // The attribute names are not always those of the fields: kellsmarketProductId fills productId
    // and kellsmarketMarketplaceUrl fills marketplaceUrl. These names are the file format, so
    // changing one would lose the value from existing expansions.
    ASSERT_TRUE (
        full.loadFromFolder (makeExpansion (parent, "Full",
                                            metadata ({ { "expansionName", "Warm Pads" },
                                                        { "expansionAuthor", "Ann" },
                                                        { "expansionVersion", "2.1" },
                                                        { "expansionDescription", "Soft" },
                                                        { "expansionUuid", "0123abcd" },
                                                        { "compatiblePluginId", "keys" },
                                                        { "kellsmarketProductId", "p-7" },
                                                        { "kellsmarketMarketplaceUrl", "https://x.test/p" },
                                                        { "unknownKey", "kept" } }))));
    EXPECT_TRUE (full.loaded);
    EXPECT_EQ (full.name, "Warm Pads");
    EXPECT_EQ (full.author, "Ann");
    EXPECT_EQ (full.version, "2.1");
    EXPECT_EQ (full.description, "Soft");
    EXPECT_EQ (full.uuid, "0123abcd");
    EXPECT_EQ (full.compatiblePluginId, "keys");
    EXPECT_EQ (full.productId, "p-7");
    EXPECT_EQ (full.marketplaceUrl, "https://x.test/p");
    // Attributes without a field of their own survive in the metadata tree.
    EXPECT_EQ (full.metadata.getProperty ("unknownKey").toString(), "kept");
    EXPECT_EQ (full.folder, parent.getChildFile ("Full"));
    EXPECT_FALSE (full.banner.isValid());

    // Any root element name is read.
    juce::ValueTree bare ("SOMETHING_ELSE");
    // With no attributes at all the name falls back to the folder's name and the version to "1.0",
    // while the other text fields stay empty.
    Expansion defaults;
    ASSERT_TRUE (defaults.loadFromFolder (makeExpansion (parent, "Folder Name", bare)));
    EXPECT_EQ (defaults.name, "Folder Name");
    EXPECT_EQ (defaults.version, "1.0");
    for (const auto* field : { &defaults.author, &defaults.description, &defaults.uuid,
                               &defaults.compatiblePluginId, &defaults.productId, &defaults.marketplaceUrl })
        EXPECT_TRUE (field->isEmpty());
}

TEST (ExpansionReader, FoldersThatAreNotExpansions)
{
    const auto parent = freshFolder ("not");

    // One record goes through every refused folder, so the check of loaded further down also shows
    // that none of the failed attempts before it set the flag.
    Expansion record;
    EXPECT_FALSE (record.loadFromFolder (parent.getChildFile ("missing")));
    EXPECT_FALSE (record.loadFromFolder (writeText (parent.getChildFile ("plain.txt"), "x")));

    parent.getChildFile ("NoMetadata").createDirectory();
    EXPECT_FALSE (record.loadFromFolder (parent.getChildFile ("NoMetadata")));

    writeText (parent.getChildFile ("Broken/expansion.xml"), "not xml at all");
    EXPECT_FALSE (record.loadFromFolder (parent.getChildFile ("Broken")));
    EXPECT_FALSE (record.loaded);

    // Metadata that is a link to a file elsewhere is not read.
    const auto elsewhere =
        writeTree (parent.getChildFile ("elsewhere.xml"), metadata ({ { "expansionName", "X" } }));
    // The target is well-formed metadata with a name, so nothing but the link can be the cause of
    // the refusal.
    ASSERT_TRUE (link (elsewhere, parent.getChildFile ("Linked/expansion.xml")));
    EXPECT_FALSE (record.loadFromFolder (parent.getChildFile ("Linked")));
}

TEST (ExpansionReader, BannerIsDecodedWhenItCanBe)
{
    const auto parent = freshFolder ("banner");
    const auto good = makeExpansion (parent, "Good");

    // The sides differ, so a swapped width and height would show.
    juce::Image image (juce::Image::ARGB, 12, 5, true);
    image.setPixelAt (3, 2, juce::Colours::red);
    juce::MemoryOutputStream png;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, png));
    good.getChildFile ("banner.png").replaceWithData (png.getData(), png.getDataSize());

    Expansion withBanner;
    ASSERT_TRUE (withBanner.loadFromFolder (good));
    ASSERT_TRUE (withBanner.banner.isValid());
    EXPECT_EQ (withBanner.banner.getWidth(), 12);
    EXPECT_EQ (withBanner.banner.getHeight(), 5);

    // A banner that cannot be decoded leaves the image invalid but does not stop the expansion
    // from loading: it is optional.
    const auto bad = makeExpansion (parent, "Bad");
    writeText (bad.getChildFile ("banner.png"), "not an image");
    Expansion withBadBanner;
    ASSERT_TRUE (withBadBanner.loadFromFolder (bad));
    EXPECT_FALSE (withBadBanner.banner.isValid());
}

//==============================================================================
TEST (ExpansionReader, PresetFilesBelowPresetsSortedWithoutRegardToCase)
{
    // The folders mix upper and lower case on purpose. Sorted by plain character codes, "bass"
    // would come after "Lead"; without regard to case it comes before.
    const auto folder = makeExpansion (freshFolder ("presets"), "Pack");
    writeTree (folder.getChildFile ("Presets/Lead/preset.xml"), presetNamed ("Lead"));
    writeTree (folder.getChildFile ("Presets/bass/preset.xml"), presetNamed ("Bass"));
    writeTree (folder.getChildFile ("Presets/Bass Deep/Sub/preset.xml"), presetNamed ("Sub"));
    writeText (folder.getChildFile ("Presets/Lead/notes.txt"), "not a preset");
    writeText (folder.getChildFile ("Presets/Lead/broken.xml"), "not xml at all");
    writeTree (folder.getChildFile ("Presets/top.xml"), presetNamed ("Top"));
    // Lies inside the expansion but not below Presets, so it must be missing from the list.
    writeTree (folder.getChildFile ("Other/elsewhere.xml"), presetNamed ("Elsewhere"));

    Expansion expansion;
    ASSERT_TRUE (expansion.loadFromFolder (folder));

    // "Bass Deep" and "bass" agree for four letters when case is ignored; then a space meets a
    // slash, and the space is lower. The text file is left out, whereas broken.xml is listed
    // because listing does not depend on parsing.
    EXPECT_EQ (relativePaths (expansion.getPresetFiles(), folder),
               "Presets/Bass Deep/Sub/preset.xml, Presets/bass/preset.xml, Presets/Lead/broken.xml, "
               "Presets/Lead/preset.xml, Presets/top.xml");

    // A space sorts before the slash.
    // The file that does not parse keeps its place among the files only.
    juce::StringArray names;
    // Five files give four trees. Code that pairs trees with files by index would therefore go
    // wrong after the first unreadable one.
    for (const auto& tree : expansion.getPresetTrees())
        names.add (tree.getProperty ("presetName").toString());
    EXPECT_EQ (names.joinIntoString (","), "Sub,Bass,Lead,Top");

    EXPECT_FALSE (Expansion::readPresetFile (folder.getChildFile ("Presets/Lead/broken.xml")).isValid());
    EXPECT_FALSE (Expansion::readPresetFile (folder.getChildFile ("Presets/none.xml")).isValid());

    // An expansion without a Presets folder is still valid and gives empty lists.
    Expansion empty;
    ASSERT_TRUE (empty.loadFromFolder (makeExpansion (freshFolder ("nopresets"), "Empty")));
    EXPECT_TRUE (empty.getPresetFiles().isEmpty());
    EXPECT_TRUE (empty.getPresetTrees().empty());
}

// Files reached through links count only where they really are.
TEST (ExpansionReader, PresetLinksLeadingOutOfTheExpansionAreLeftOut)
{
    const auto parent = freshFolder ("links");
    const auto folder = makeExpansion (parent, "Pack");
    const auto outside = parent.getChildFile ("Outside");
    writeTree (outside.getChildFile ("secret.xml"), presetNamed ("Secret"));
    writeTree (folder.getChildFile ("Presets/a.xml"), presetNamed ("A"));
    const auto kept = writeTree (folder.getChildFile ("Extra/kept.xml"), presetNamed ("Kept"));

    // Five links follow, each a different case: a file outside, a folder outside, a file inside
    // the expansion though not below Presets, a folder that contains the link itself, and a target
    // that does not exist.
    ASSERT_TRUE (link (outside.getChildFile ("secret.xml"), folder.getChildFile ("Presets/b.xml")));
    ASSERT_TRUE (link (outside, folder.getChildFile ("Presets/Out")));
    ASSERT_TRUE (link (kept, folder.getChildFile ("Presets/c.xml")));
    // Following this link would lead back into Presets again and again, listing a.xml once more at
    // every level.
    ASSERT_TRUE (link (folder.getChildFile ("Presets"), folder.getChildFile ("Presets/Loop")));
    ASSERT_TRUE (link (parent.getChildFile ("nowhere.xml"), folder.getChildFile ("Presets/d.xml")));

    Expansion expansion;
    ASSERT_TRUE (expansion.loadFromFolder (folder));
    // Only c.xml remains of the links, because its target is still within the expansion. It is
    // listed under the path of the link, not that of Extra/kept.xml.
    EXPECT_EQ (relativePaths (expansion.getPresetFiles(), folder), "Presets/a.xml, Presets/c.xml");

    EXPECT_TRUE (expansion.containsFile (folder.getChildFile ("Presets/a.xml")));
    // A file need not exist to count as contained, so a path can be checked before anything is
    // written to it.
    EXPECT_TRUE (expansion.containsFile (folder.getChildFile ("Samples/not-yet.wav")));
    EXPECT_FALSE (expansion.containsFile (folder.getChildFile ("Presets/b.xml")));
    EXPECT_FALSE (expansion.containsFile (folder.getChildFile ("Presets/Out/secret.xml")));
    // The path starts in the expansion but climbs out of it, so comparing the beginning of the
    // unresolved text would not be enough. The expansion folder itself and an empty File do not
    // count as contained either.
    EXPECT_FALSE (expansion.containsFile (folder.getChildFile ("../Outside/secret.xml")));
    EXPECT_FALSE (expansion.containsFile (folder));
    EXPECT_FALSE (expansion.containsFile ({}));

    // The name search stays inside as well.
    EXPECT_EQ (expansion.findFileByName ("kept.xml"), kept);
    // secret.xml can be reached through both b.xml's target and the Out folder, yet is not found.
    // An empty name gives an empty File too, not the first file met.
    EXPECT_EQ (expansion.findFileByName ("secret.xml"), juce::File());
    EXPECT_EQ (expansion.findFileByName ({}), juce::File());
}

//==============================================================================
TEST (ExpansionReader, SkinImagePathsAreReanchoredToTheSkinImages)
{
    const auto parent = freshFolder ("skin");
    const auto folder = makeExpansion (parent, "Pack");
    const auto images = folder.getChildFile ("GUI/Images");
    writeText (images.getChildFile ("knob.png"), "png");
    writeText (images.getChildFile ("fader.png"), "png");
    writeText (parent.getChildFile ("secret.png"), "png");
    // The link lies among the skin images but leads out of the expansion, so its name alone must
    // not be enough for a match.
    ASSERT_TRUE (link (parent.getChildFile ("secret.png"), images.getChildFile ("escape.png")));

    Expansion noSkin;
    ASSERT_TRUE (noSkin.loadFromFolder (folder));
    EXPECT_FALSE (noSkin.hasSkin());
    EXPECT_FALSE (noSkin.readSkin().isValid());

    juce::ValueTree gui ("GUI");
    // Skins carry absolute paths from the machine they were made on. Only the last part counts:
    // "/home/author/art/knob.png" is looked up as GUI/Images/knob.png, and the path with
    // backslashes is split in the same way.
    gui.setProperty ("bgImagePath", "/home/author/art/knob.png", nullptr);
    juce::ValueTree knob ("KNOB");
    knob.setProperty ("stripImagePath", "C:\\Users\\author\\fader.png", nullptr);
    // The next three values must come back unchanged: one names no existing image, one ends in
    // ".." and so names no file, and one matches only the link that leads outside.
    knob.setProperty ("onImagePath", "/home/author/art/missing.png", nullptr);
    knob.setProperty ("offImagePath", "/home/author/..", nullptr);
    knob.setProperty ("drumImagePath", "/home/author/escape.png", nullptr);
    // This property ends in Name, not Path, so it stays as it is although knob.png exists.
    knob.setProperty ("bgImageName", "knob.png", nullptr);
    // A child of a child shows that the whole tree is walked. Its bare file name is turned into a
    // full path as well, and its empty path stays empty.
    juce::ValueTree nested ("BUTTON");
    nested.setProperty ("faderImagePath", "knob.png", nullptr);
    nested.setProperty ("staticImagePath", "", nullptr);
    knob.appendChild (nested, nullptr);
    gui.appendChild (knob, nullptr);
    writeTree (folder.getChildFile ("GUI/skin.xml"), gui);

    Expansion expansion;
    ASSERT_TRUE (expansion.loadFromFolder (folder));
    ASSERT_TRUE (expansion.hasSkin());

    const auto skin = expansion.readSkin();
    ASSERT_TRUE (skin.isValid());
    const auto readKnob = skin.getChild (0);
    const auto readNested = readKnob.getChild (0);
    EXPECT_EQ (skin.getProperty ("bgImagePath").toString(),
               images.getChildFile ("knob.png").getFullPathName());
    EXPECT_EQ (readKnob.getProperty ("stripImagePath").toString(),
               images.getChildFile ("fader.png").getFullPathName());
    EXPECT_EQ (readKnob.getProperty ("onImagePath").toString(), "/home/author/art/missing.png");
    EXPECT_EQ (readKnob.getProperty ("offImagePath").toString(), "/home/author/..");
    EXPECT_EQ (readKnob.getProperty ("drumImagePath").toString(), "/home/author/escape.png");
    EXPECT_EQ (readKnob.getProperty ("bgImageName").toString(), "knob.png");
    EXPECT_EQ (readNested.getProperty ("faderImagePath").toString(),
               images.getChildFile ("knob.png").getFullPathName());
    EXPECT_EQ (readNested.getProperty ("staticImagePath").toString(), "");

    writeText (folder.getChildFile ("GUI/skin.xml"), "not xml at all");
    // hasSkin stays true for a skin.xml that does not parse, so callers must still check the tree
    // from readSkin, which reads the file again at this call.
    EXPECT_TRUE (expansion.hasSkin());
    EXPECT_FALSE (expansion.readSkin().isValid());
}

//==============================================================================
TEST (ExpansionManagerScan, ListsExpansionFoldersSortedAndTellsListeners)
{
    const auto root = freshFolder ("scan");
    // Created out of order, so that the listing shows the sorting. The empty folder, the loose
    // file and the broken metadata below must not take up an index.
    makeExpansion (root, "beta", metadata ({ { "expansionName", "Beta" } }));
    makeExpansion (root, "Alpha", metadata ({ { "expansionName", "Alpha" } }));
    makeExpansion (root, "B", metadata ({ { "expansionName", "B" } }));
    root.getChildFile ("Empty").createDirectory();
    writeText (root.getChildFile ("loose.txt"), "x");
    writeText (root.getChildFile ("Broken/expansion.xml"), "not xml at all");

    ExpansionManager manager;
    CountingListener listener;
    manager.addListener (&listener);
    // Adding the same listener again has no effect: the scan below still counts one change, not
    // two.
    manager.addListener (&listener);

    manager.setExpansionsFolder (root);
    // Setting the folder alone reads nothing; the list is filled by scanExpansions.
    EXPECT_EQ (manager.getNumExpansions(), 0);
    manager.scanExpansions();
    EXPECT_EQ (listener.changes, 1);

    juce::StringArray names;
    for (int i = 0; i < manager.getNumExpansions(); ++i)
        names.add (manager.getExpansion (i)->name);
    EXPECT_EQ (names, juce::StringArray ({ "Alpha", "B", "Beta" }));
    // Valid indices here are 0 to 2. Anything outside gives nullptr rather than the nearest entry.
    EXPECT_EQ (manager.getExpansion (3), nullptr);
    EXPECT_EQ (manager.getExpansion (-1), nullptr);

    // A folder that is gone empties the list without a call.
    manager.setExpansionsFolder (root.getChildFile ("gone"));
    manager.scanExpansions();
    EXPECT_EQ (manager.getNumExpansions(), 0);
    EXPECT_EQ (listener.changes, 1);

    // The listener is declared after the manager and so is destroyed before it; it must be removed
    // while both still exist.
    manager.removeListener (&listener);
}

TEST (ExpansionManagerScan, SelectionKeepsItsNumber)
{
    const auto root = freshFolder ("select");
    makeExpansion (root, "A", metadata ({ { "expansionName", "A" } }));
    makeExpansion (root, "B", metadata ({ { "expansionName", "B" } }));
    makeExpansion (root, "C", metadata ({ { "expansionName", "C" } }));

    ExpansionManager manager;
    CountingListener listener;
    manager.addListener (&listener);
    manager.setExpansionsFolder (root);
    manager.scanExpansions();
    EXPECT_EQ (manager.getSelectedIndex(), -1);
    EXPECT_EQ (manager.getSelectedExpansion(), nullptr);

    EXPECT_EQ (manager.selectExpansion (1), manager.getExpansion (1));
    // Selecting the same number again returns the expansion but does not call the listeners a
    // second time.
    EXPECT_EQ (manager.selectExpansion (1), manager.getExpansion (1));
    EXPECT_EQ (listener.selections, juce::Array<int> ({ 1 }));

    // With three expansions, 7 is out of range. The number is stored all the same, but the result
    // is nullptr and no listener hears of it.
    EXPECT_EQ (manager.selectExpansion (7), nullptr);
    EXPECT_EQ (manager.getSelectedIndex(), 7);
    EXPECT_EQ (manager.selectExpansion (7), nullptr);
    EXPECT_EQ (listener.selections, juce::Array<int> ({ 1 }));

    // A rescan keeps the number, which now names whatever sorts there.
    manager.selectExpansion (2);
    // Index 2 was C. Without A the list is B, C, so C moves to 1 and index 2 points past the end:
    // the selection does not follow the expansion.
    root.getChildFile ("A").deleteRecursively();
    manager.scanExpansions();
    EXPECT_EQ (manager.getSelectedIndex(), 2);
    EXPECT_EQ (manager.getSelectedExpansion(), nullptr);
    EXPECT_EQ (manager.selectExpansion (0)->name, "B");
    // Neither of the two calls with 7 appears, nor does the rescan, which left the selected number
    // alone.
    EXPECT_EQ (listener.selections, juce::Array<int> ({ 1, 2, 0 }));

    manager.removeListener (&listener);
}
