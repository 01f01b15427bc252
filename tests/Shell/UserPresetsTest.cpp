/*
 * Drives an ExportedPluginProcessor through saving, overwriting and updating user presets, then
 * checks the files, the message and the preset in effect. The fixture writes a small instrument
 * into a temporary bundle, points the resources override at it and only then builds the processor.
 * It then takes a snapshot of the presets folder; the checks for new files compare against that
 * snapshot, and teardown deletes what is not in it. A second folder outside the presets folder and
 * a trash under the test home let the tests tell a file that may be moved from one that must stay.
 * The last test builds its own processor on an empty bundle.
 */
#include "ExportedPluginProcessor.h"
#include "ShellIdentity.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <unistd.h>

namespace
{
// Child order matters here: the save test reads child 0 as the LAYER and child 1 as the control
// values. The value 0.25 has an exact float form, so it survives the trip through XML text.
juce::ValueTree makeLeadPreset()
{
    juce::ValueTree preset ("PRESET");
    preset.setProperty ("presetName", "Lead", nullptr);
    preset.setProperty ("attack", 0.25f, nullptr);

    juce::ValueTree layer ("LAYER");
    layer.setProperty ("layerGain", 0.0f, nullptr);
    preset.appendChild (layer, nullptr);

    juce::ValueTree controls ("KavrinoControlValues");
    juce::ValueTree control ("Control");
    control.setProperty ("id", "cutoff", nullptr);
    control.setProperty ("value", 0.5f, nullptr);
    controls.appendChild (control, nullptr);
    preset.appendChild (controls, nullptr);
    return preset;
}

// "Lead" comes first, and the tests expect it to be the preset in effect after construction.
// "Second" is there to show that updating an instrument file edits the first preset and leaves its
// sibling alone.
juce::ValueTree makeInstrument()
{
    juce::ValueTree instrument ("INSTRUMENT");
    juce::ValueTree presets ("PRESETS");
    presets.appendChild (makeLeadPreset(), nullptr);
    juce::ValueTree second ("PRESET");
    second.setProperty ("presetName", "Second", nullptr);
    presets.appendChild (second, nullptr);
    instrument.appendChild (presets, nullptr);
    return instrument;
}

// Gives an invalid tree when the file is missing or does not parse. Properties of an invalid tree
// read as empty, so callers check isValid or hasType first to get a clear failure.
juce::ValueTree readTree (const juce::File& file)
{
    const auto xml = juce::parseXML (file);
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}

// Creates missing parent folders first, so callers can name a deep path directly. It has to return
// void because ASSERT_TRUE returns without a value; a failure leaves this helper, not the calling
// test.
void writeUserTree (const juce::ValueTree& tree, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (tree.createXml()->writeTo (file));
}

// Whether this folder exists is a test condition: with it a rename moves the old file here,
// without it the old file stays where it was.
juce::File trashFolder() { return TestSupport::testHome().getChildFile (".local/share/Trash/files"); }

// Lists files and folders at every depth. The set is sorted, and a folder's path is a prefix of
// the paths inside it, so a folder comes before its contents; TearDown walks the set backwards
// because of this.
std::set<juce::String> allPathsBelow (const juce::File& folder)
{
    std::set<juce::String> paths;
    for (const auto& entry :
         juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
        paths.insert (entry.getFile().getFullPathName());
    return paths;
}

/** A processor playing the built-in "Lead" preset, with the presets folder put back as found. */
class UserPresetsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Picks a free name but creates nothing yet, so a folder left by another run is not
        // reused.
        resources = juce::File::getSpecialLocation (juce::File::tempDirectory)
                        .getNonexistentChildFile ("user-presets-bundle", "");
        resources.createDirectory();
        makeInstrument().createXml()->writeTo (resources.getChildFile ("InstrumentState.xml"));
        // Has to be set before the processor is constructed, or the processor would not start on
        // the instrument written above.
        setResourcesFolderOverrideForTesting (resources);
        processor = std::make_unique<ExportedPluginProcessor>();

        presets = processor->getUserPresetsFolder();
        // A fatal failure here makes the framework skip the test body, while TearDown still runs.
        ASSERT_TRUE (presets.isDirectory());
        // Taken after construction, so whatever the processor itself puts in the folder does not
        // count as new.
        before = allPathsBelow (presets);
        outside = TestSupport::testHome().getChildFile ("tmp").getNonexistentChildFile ("elsewhere", "");
        outside.createDirectory();
        // Tests start with no trash at all; those that need one create it themselves.
        trashFolder().getParentDirectory().deleteRecursively();
    }

    void TearDown() override
    {
        // The processor goes first, while the override and the bundle it was built on are still in
        // place.
        processor.reset();
        setResourcesFolderOverrideForTesting ({});
        resources.deleteRecursively();
        outside.deleteRecursively();
        trashFolder().getParentDirectory().deleteRecursively();

        // Only what the test made goes; deepest paths first.
        const auto after = allPathsBelow (presets);
        // If USER was there before but USER/General was not, the files in General go first, then
        // General, and USER stays.
        for (auto it = after.rbegin(); it != after.rend(); ++it)
            if (before.count (*it) == 0)
                juce::File (*it).deleteRecursively();
    }

    // Includes folders, so a refused save can be shown to have left not even an empty category
    // folder behind.
    std::set<juce::String> newPaths() const
    {
        std::set<juce::String> added;
        for (const auto& p : allPathsBelow (presets))
            if (before.count (p) == 0)
                added.insert (p);
        return added;
    }

    // Leaves folders out, because a successful save may also create its category and folder
    // directories. Tests can then compare the result with a set holding just the expected preset.
    std::set<juce::String> newFiles() const
    {
        std::set<juce::String> files;
        for (const auto& p : newPaths())
            if (juce::File (p).existsAsFile())
                files.insert (p);
        return files;
    }

    // The relative path has the form category/folder/name.preset, for example
    // "USER/General/Pad.preset".
    juce::File userFile (const juce::String& relative) const { return presets.getChildFile (relative); }

    /** Saves a user preset in USER/General and makes it the preset in effect, as the browser does. */
    juce::File saveAndLoad (const juce::String& name)
    {
        // The name goes unchanged into the path below, so it must be one that needs no sanitising.
        // The checks are EXPECT because this method returns a value, and ASSERT works only in void
        // functions.
        EXPECT_TRUE (processor->saveUserPreset (name, {}, {}, {}));
        const auto file = userFile ("USER/General/" + name + ".preset");
        // Saving alone does not change the preset in effect. Loading gives it a presetSourceFile,
        // which the overwrite tests need in order to rewrite this file and not save a new one.
        processor->loadUserPresetFile (file);
        EXPECT_EQ (processor->getWorkingPreset()["presetSourceFile"].toString(), file.getFullPathName());
        return file;
    }

    juce::File resources, presets, outside;
    std::set<juce::String> before;
    std::unique_ptr<ExportedPluginProcessor> processor;
};
} // namespace

//==============================================================================
TEST_F (UserPresetsTest, SaveWritesTheSanitisedFileAndKeepsTheName)
{
    // The outer spaces are trimmed, giving "Bass: Deep/Wide?" as the stored name. In the file name
    // the colon, slash and question mark each become an underscore. The blank folder counts as
    // empty and turns into "General".
    ASSERT_TRUE (processor->saveUserPreset ("  Bass: Deep/Wide?  ", "", " ", " warm, wide "));
    EXPECT_TRUE (processor->getUserPresetMessage().isEmpty());

    const auto file = userFile ("USER/General/Bass_ Deep_Wide_.preset");
    ASSERT_TRUE (file.existsAsFile());
    // Comparing the whole set also shows that no temporary file or second copy stays beside the
    // preset.
    EXPECT_EQ (newFiles(), std::set<juce::String>{ file.getFullPathName() });

    // The raw text is checked because parsing would hide the declaration and the CRLF line ends.
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    EXPECT_TRUE (text.contains ("\r\n<PRESET "));

    const auto saved = readTree (file);
    ASSERT_TRUE (saved.hasType ("PRESET"));
    EXPECT_EQ (saved["presetName"].toString(), "Bass: Deep/Wide?");
    EXPECT_EQ (saved["presetCategory"].toString(), "USER");
    EXPECT_EQ (saved["presetFolder"].toString(), "General");
    EXPECT_EQ (saved["presetTags"].toString(), "warm, wide");
    EXPECT_EQ (saved["presetSource"].toString(), "USER");
    EXPECT_EQ (saved["presetSourceFile"].toString(), file.getFullPathName());
    EXPECT_FALSE ((bool) saved["presetFavorite"]);
    // Presence is checked apart from the value, since a missing property would also convert to 0.
    EXPECT_TRUE (saved.hasProperty ("presetRating"));
    EXPECT_EQ ((int) saved["presetRating"], 0);
    EXPECT_FLOAT_EQ ((float) saved["attack"], 0.25f);
    ASSERT_EQ (saved.getNumChildren(), 2);
    EXPECT_TRUE (saved.getChild (0).hasType ("LAYER"));
    EXPECT_TRUE (saved.getChild (1).hasType ("KavrinoControlValues"));
    EXPECT_EQ (saved.getChild (1).getChild (0)["id"].toString(), "cutoff");

    // The preset in effect keeps its own metadata.
    const auto& working = processor->getWorkingPreset();
    EXPECT_EQ (working["presetName"].toString(), "Lead");
    EXPECT_EQ (working["presetSource"].toString(), "SYSTEM");
    EXPECT_FALSE (working.hasProperty ("presetSourceFile"));

    // The same name again replaces the file.
    ASSERT_TRUE (processor->saveUserPreset ("Bass: Deep/Wide?", "", "", "second"));
    EXPECT_EQ (newFiles(), std::set<juce::String>{ file.getFullPathName() });
    EXPECT_EQ (readTree (file)["presetTags"].toString(), "second");
}

TEST_F (UserPresetsTest, EmptyNamesTakeTheirDefaults)
{
    // Surrounding dots go from a category or folder, so ".." names no level above.
    ASSERT_TRUE (processor->saveUserPreset ("", " . ", "..", ""));
    // The empty name becomes "New Preset", " . " becomes "USER" and ".." becomes "General", in the
    // path and in the metadata alike.
    const auto file = userFile ("USER/General/New Preset.preset");
    ASSERT_TRUE (file.existsAsFile());
    const auto saved = readTree (file);
    EXPECT_EQ (saved["presetName"].toString(), "New Preset");
    EXPECT_EQ (saved["presetCategory"].toString(), "USER");
    EXPECT_EQ (saved["presetFolder"].toString(), "General");
    EXPECT_EQ (newFiles(), std::set<juce::String>{ file.getFullPathName() });

    ASSERT_TRUE (processor->saveUserPreset ("Pad", "My/Keys", ". Soft .", ""));
    // Only the path is altered: "My/Keys" gives the folder My_Keys and ". Soft ." gives Soft. The
    // metadata keeps both as they were typed.
    const auto pad = readTree (userFile ("My_Keys/Soft/Pad.preset"));
    ASSERT_TRUE (pad.isValid());
    EXPECT_EQ (pad["presetCategory"].toString(), "My/Keys");
    EXPECT_EQ (pad["presetFolder"].toString(), ". Soft .");
}

TEST_F (UserPresetsTest, SavingAnExpansionPresetDropsItsIndices)
{
    // The 0 and 2 are the values that come back below as presetExpansionIndex and
    // presetExpansionPresetIndex.
    ASSERT_TRUE (processor->applyPreset (makeLeadPreset(), -1, "EXPANSION", 0, 2, {}));
    ASSERT_TRUE (processor->saveUserPreset ("From Pack", "", "", ""));

    const auto saved = readTree (userFile ("USER/General/From Pack.preset"));
    ASSERT_TRUE (saved.isValid());
    EXPECT_EQ (saved["presetSource"].toString(), "USER");
    EXPECT_FALSE (saved.hasProperty ("presetExpansionIndex"));
    EXPECT_FALSE (saved.hasProperty ("presetExpansionPresetIndex"));

    // The indices are dropped from what is written, not from the preset in effect, which must
    // still know its place in the expansion.
    const auto& working = processor->getWorkingPreset();
    EXPECT_EQ (working["presetSource"].toString(), "EXPANSION");
    EXPECT_EQ ((int) working["presetExpansionIndex"], 0);
    EXPECT_EQ ((int) working["presetExpansionPresetIndex"], 2);
}

TEST_F (UserPresetsTest, OverwriteRewritesTheOwnFileInPlace)
{
    const auto file = saveAndLoad ("Pad");
    // Read after the load, so the change made by loading is not part of the count at the end.
    const auto counter = processor->getStateChangeCounter();

    struct Case
    {
        // The first number is passed in and the second is what the file must hold. Ratings are
        // held to 0 to 5, so 9 is stored as 5, -1 as 0, and 3 stays 3.
        int rating, stored;
        bool favourite;
    };

    for (const auto c : { Case{ 9, 5, true }, Case{ -1, 0, false }, Case{ 3, 3, true } })
    {
        // Empty name, category and folder keep the values of the loaded preset, so the target is
        // again USER/General/Pad.preset and no second file appears.
        ASSERT_TRUE (processor->overwriteUserPreset ("", "", "", " soft ", c.favourite, c.rating));
        EXPECT_TRUE (processor->getUserPresetMessage().isEmpty());
        EXPECT_EQ (newFiles(), std::set<juce::String>{ file.getFullPathName() });

        const auto saved = readTree (file);
        EXPECT_EQ ((int) saved["presetRating"], c.stored) << c.rating;
        EXPECT_EQ ((bool) saved["presetFavorite"], c.favourite);
        EXPECT_EQ (saved["presetTags"].toString(), "soft");
        EXPECT_EQ (saved["presetName"].toString(), "Pad");
        EXPECT_EQ (saved["presetSourceFile"].toString(), file.getFullPathName());
        EXPECT_EQ (saved.getNumChildren(), 2);

        // The rewritten preset is the one in effect.
        EXPECT_EQ ((int) processor->getWorkingPreset()["presetRating"], c.stored);
        EXPECT_EQ (processor->getWorkingPreset()["presetSourceFile"].toString(), file.getFullPathName());
    }

    // Each of the three successful overwrites moves the counter by exactly one.
    EXPECT_EQ (processor->getStateChangeCounter(), counter + 3);
}

TEST_F (UserPresetsTest, RenameMovesTheOldFileToTheTrash)
{
    ASSERT_TRUE (trashFolder().createDirectory());
    const auto oldFile = saveAndLoad ("Old");

    // The new name gives a different target path, so the new file is written and the old one is
    // then surplus.
    ASSERT_TRUE (processor->overwriteUserPreset ("New", "", "", "", false, 2));
    EXPECT_TRUE (processor->getUserPresetMessage().isEmpty()) << processor->getUserPresetMessage();

    const auto newFile = userFile ("USER/General/New.preset");
    EXPECT_TRUE (newFile.existsAsFile());
    EXPECT_FALSE (oldFile.exists());
    EXPECT_TRUE (trashFolder().getChildFile ("Old.preset").existsAsFile());
    EXPECT_EQ (processor->getWorkingPreset()["presetSourceFile"].toString(), newFile.getFullPathName());
    EXPECT_EQ (processor->getWorkingPreset()["presetName"].toString(), "New");
}

TEST_F (UserPresetsTest, RenameWithoutATrashKeepsTheOldFileAndSaysSo)
{
    const auto oldFile = saveAndLoad ("Old");
    // States the condition that sets this test apart from the previous one: there is no trash to
    // move the old file to.
    ASSERT_FALSE (trashFolder().exists());

    // Still succeeds, because the new file was written. The old file that stays behind is reported
    // through the message, not through the return value.
    ASSERT_TRUE (processor->overwriteUserPreset ("New", "Moved", "", "", false, 0));

    EXPECT_TRUE (userFile ("Moved/General/New.preset").existsAsFile());
    EXPECT_TRUE (oldFile.existsAsFile());
    EXPECT_TRUE (processor->getUserPresetMessage().contains (oldFile.getFullPathName()))
        << processor->getUserPresetMessage();

    // The next operation starts with a clean message.
    ASSERT_TRUE (processor->saveUserPreset ("Other", "", "", ""));
    EXPECT_TRUE (processor->getUserPresetMessage().isEmpty());
}

TEST_F (UserPresetsTest, AFileFromElsewhereIsRewrittenAtItsMetadataPathAndLeftAlone)
{
    ASSERT_TRUE (trashFolder().createDirectory());

    auto preset = makeLeadPreset();
    // The target is built from these three properties, giving Mine/Sub/Outside.preset, and not
    // from the place the file was loaded from.
    preset.setProperty ("presetName", "Outside", nullptr);
    preset.setProperty ("presetCategory", "Mine", nullptr);
    preset.setProperty ("presetFolder", "Sub", nullptr);
    const auto loaded = outside.getChildFile ("Outside.preset");
    writeUserTree (preset, loaded);
    const auto original = loaded.loadFileAsString();

    processor->loadUserPresetFile (loaded);
    ASSERT_EQ (processor->getWorkingPreset()["presetSourceFile"].toString(), loaded.getFullPathName());
    ASSERT_TRUE (processor->overwriteUserPreset ("", "", "", "", true, 4));

    const auto target = userFile ("Mine/Sub/Outside.preset");
    ASSERT_TRUE (target.existsAsFile());
    EXPECT_EQ ((int) readTree (target)["presetRating"], 4);
    EXPECT_EQ (loaded.loadFileAsString(), original);
    // The trash exists here, so its being empty shows that no move took place, not that a move was
    // impossible.
    EXPECT_TRUE (allPathsBelow (trashFolder()).empty());
}

TEST_F (UserPresetsTest, ALinkInTheFolderPointingOutsideIsNotRemoved)
{
    ASSERT_TRUE (trashFolder().createDirectory());

    auto preset = makeLeadPreset();
    preset.setProperty ("presetName", "Linked", nullptr);
    const auto real = outside.getChildFile ("Real.preset");
    writeUserTree (preset, real);
    const auto link = userFile ("USER/General/Linked.preset");
    ASSERT_TRUE (link.getParentDirectory().createDirectory());
    ASSERT_EQ (symlink (real.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

    // The link's own path lies in the presets folder but the file behind it does not. The renamed
    // preset is written, and both the link and its target must stay.
    ASSERT_TRUE (processor->updatePresetFile (link, "Renamed", "", "", "", false, 1));

    EXPECT_TRUE (userFile ("USER/General/Renamed.preset").existsAsFile());
    // existsAsFile follows links, so the link itself has to be checked with isSymbolicLink.
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_TRUE (real.existsAsFile());
    EXPECT_TRUE (allPathsBelow (trashFolder()).empty());
}

TEST_F (UserPresetsTest, OverwritingABuiltInPresetSavesANewFile)
{
    const auto counter = processor->getStateChangeCounter();
    // Without a source file there is nothing to rewrite, and the overwrite below acts as a plain
    // save.
    ASSERT_FALSE (processor->getWorkingPreset().hasProperty ("presetSourceFile"));

    ASSERT_TRUE (processor->overwriteUserPreset ("", "Leads", "", "bright", true, 4));

    // The empty name falls back to that of the preset in effect, "Lead", whereas saveUserPreset
    // with an empty name uses "New Preset".
    const auto file = userFile ("Leads/General/Lead.preset");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (newFiles(), std::set<juce::String>{ file.getFullPathName() });

    const auto saved = readTree (file);
    EXPECT_EQ (saved["presetName"].toString(), "Lead");
    EXPECT_EQ (saved["presetCategory"].toString(), "Leads");
    EXPECT_EQ (saved["presetTags"].toString(), "bright");
    // The favourite flag and the rating of 4 passed above are not stored: a newly saved file
    // starts as no favourite with rating 0.
    EXPECT_FALSE ((bool) saved["presetFavorite"]);
    EXPECT_EQ ((int) saved["presetRating"], 0);

    // Saving anew leaves the preset in effect as it was.
    EXPECT_EQ (processor->getStateChangeCounter(), counter);
    EXPECT_EQ (processor->getWorkingPreset()["presetSource"].toString(), "SYSTEM");
    EXPECT_FALSE (processor->getWorkingPreset().hasProperty ("presetCategory"));
}

TEST_F (UserPresetsTest, OverwritingAnExpansionFileSavesAUserPreset)
{
    // An expansion preset read from its own file: the user file says "USER" and the pack's file stays.
    auto preset = makeLeadPreset();
    preset.setProperty ("presetName", "Pack Lead", nullptr);
    const auto packFile = outside.getChildFile ("Pack/Lead.preset");
    writeUserTree (preset, packFile);
    // Gives the preset a source file and an expansion origin together. The origin decides: the
    // overwrite goes to the user folder although a file to rewrite is known.
    ASSERT_TRUE (processor->applyPreset (preset, -1, "EXPANSION", 1, 3, packFile));

    ASSERT_TRUE (processor->overwriteUserPreset ("", "", "", "", false, 5));

    const auto saved = readTree (userFile ("USER/General/Pack Lead.preset"));
    ASSERT_TRUE (saved.isValid());
    EXPECT_EQ (saved["presetSource"].toString(), "USER");
    EXPECT_FALSE (saved.hasProperty ("presetExpansionIndex"));
    EXPECT_FALSE (saved.hasProperty ("presetExpansionPresetIndex"));
    EXPECT_TRUE (packFile.existsAsFile());
}

TEST_F (UserPresetsTest, UpdatingAnInstrumentFileRewritesTheWholeTree)
{
    ASSERT_TRUE (trashFolder().createDirectory());

    auto instrument = makeInstrument();
    // Child 0 is PRESETS and its child 0 is the first preset. ValueTree handles share their data,
    // so the properties set here are also in instrument when it is written.
    auto first = instrument.getChild (0).getChild (0);
    first.setProperty ("presetExpansionIndex", 4, nullptr);
    first.setProperty ("presetExpansionPresetIndex", 5, nullptr);
    const auto file = userFile ("USER/General/Inst.preset");
    writeUserTree (instrument, file);

    const auto counter = processor->getStateChangeCounter();
    // The name and tags are trimmed, the empty folder becomes "General", and the rating of 9 is
    // stored as 5.
    ASSERT_TRUE (processor->updatePresetFile (file, " Keys One ", "Keys", "", " tag ", true, 9));

    const auto target = userFile ("Keys/General/Keys One.preset");
    ASSERT_TRUE (target.existsAsFile());
    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (trashFolder().getChildFile ("Inst.preset").existsAsFile());

    const auto saved = readTree (target);
    ASSERT_TRUE (saved.hasType ("INSTRUMENT"));
    const auto presetsNode = saved.getChildWithName ("PRESETS");
    ASSERT_EQ (presetsNode.getNumChildren(), 2);

    const auto edited = presetsNode.getChild (0);
    EXPECT_EQ (edited["presetName"].toString(), "Keys One");
    EXPECT_EQ (edited["presetCategory"].toString(), "Keys");
    EXPECT_EQ (edited["presetFolder"].toString(), "General");
    EXPECT_EQ (edited["presetTags"].toString(), "tag");
    EXPECT_EQ (edited["presetSource"].toString(), "USER");
    EXPECT_EQ (edited["presetSourceFile"].toString(), target.getFullPathName());
    EXPECT_TRUE ((bool) edited["presetFavorite"]);
    EXPECT_EQ ((int) edited["presetRating"], 5);
    EXPECT_FALSE (edited.hasProperty ("presetExpansionIndex"));
    EXPECT_FALSE (edited.hasProperty ("presetExpansionPresetIndex"));
    EXPECT_EQ (edited.getNumChildren(), 2);

    // The second preset must come through the rewrite unchanged, without any of the metadata given
    // to the first.
    const auto second = presetsNode.getChild (1);
    EXPECT_EQ (second["presetName"].toString(), "Second");
    EXPECT_FALSE (second.hasProperty ("presetCategory"));

    // Only the file changes; the preset in effect does not.
    EXPECT_EQ (processor->getStateChangeCounter(), counter);
    EXPECT_EQ (processor->getWorkingPreset()["presetName"].toString(), "Lead");

    // Same place again: the file is rewritten in place, an empty name keeps the stored one.
    ASSERT_TRUE (processor->updatePresetFile (target, "", "Keys", "General", "", false, -1));
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_EQ ((int) readTree (target).getChild (0).getChild (0)["presetRating"], 0);
    EXPECT_EQ (readTree (target).getChild (0).getChild (0)["presetName"].toString(), "Keys One");
}

TEST_F (UserPresetsTest, UpdatingANamelessPresetNamesItPreset)
{
    // The root is neither PRESET nor INSTRUMENT and has no presetName. The update must keep the
    // root type and fall back to the name "Preset".
    juce::ValueTree bare ("FX_PRESET");
    bare.setProperty ("delayMix", 0.3f, nullptr);
    const auto file = outside.getChildFile ("bare.xml");
    writeUserTree (bare, file);

    ASSERT_TRUE (processor->updatePresetFile (file, "", "", "", "", false, 0));

    const auto saved = readTree (userFile ("USER/General/Preset.preset"));
    ASSERT_TRUE (saved.hasType ("FX_PRESET"));
    EXPECT_EQ (saved["presetName"].toString(), "Preset");
    EXPECT_TRUE (file.existsAsFile());
}

TEST_F (UserPresetsTest, NamesThatCannotBePathNamesAreRefused)
{
    auto preset = makeLeadPreset();
    const auto stored = userFile ("USER/General/Stored.preset");
    preset.setProperty ("presetName", "Stored", nullptr);
    writeUserTree (preset, stored);
    const auto storedText = stored.loadFileAsString();
    before = allPathsBelow (presets);

    struct Case
    {
        const char* name;
        const char* category;
        const char* folder;
    };

    // Refused are parts that begin with a tilde, names made only of dots and spaces, and control
    // characters in any part. Dots alone are refused for a name, while a category or folder of
    // dots takes its default. "A\x07" and "B" are separate literals because B is a hex digit and
    // would otherwise join the escape.
    const Case cases[] = {
        { "Fine", "~evil", "" },
        { "Fine", "", "~evil" },
        { "~evil", "", "" },
        { "..", "", "" },
        { " . ", "", "" },
        { "\x01\x02", "", "" },
        { "A\x07"
          "B",
          "", "" },
        { "Fine", "Ca\x1bt", "" },
        { "Fine", "", "F\x7f" },
    };

    for (const auto& c : cases)
    {
        // Names the failing case in the test output, since all cases share the same checks.
        SCOPED_TRACE (juce::String (c.name) + " | " + c.category + " | " + c.folder);

        EXPECT_FALSE (processor->saveUserPreset (c.name, c.category, c.folder, ""));
        EXPECT_TRUE (processor->getUserPresetMessage().isNotEmpty());

        EXPECT_FALSE (processor->updatePresetFile (stored, c.name, c.category, c.folder, "", false, 0));
        EXPECT_TRUE (processor->getUserPresetMessage().isNotEmpty());
        // A refused update must also leave the source file as it was, down to its text.
        EXPECT_EQ (stored.loadFileAsString(), storedText);

        EXPECT_TRUE (newPaths().empty());
    }

    // A stored category that is not a plain name refuses the rewrite of the file in effect.
    auto bad = makeLeadPreset();
    bad.setProperty ("presetName", "Bad", nullptr);
    bad.setProperty ("presetCategory", "~evil", nullptr);
    const auto badFile = outside.getChildFile ("Bad.preset");
    writeUserTree (bad, badFile);
    processor->loadUserPresetFile (badFile);
    EXPECT_FALSE (processor->overwriteUserPreset ("", "", "", "", false, 0));
    // The arguments above are all empty, so "~evil" can reach the message only from the loaded
    // preset's stored category.
    EXPECT_TRUE (processor->getUserPresetMessage().contains ("~evil"));
    EXPECT_TRUE (newPaths().empty());
}

TEST_F (UserPresetsTest, UnreadableFilesAreNotUpdated)
{
    const auto text = outside.getChildFile ("notes.preset");
    ASSERT_TRUE (text.replaceWithText ("this is not XML"));
    const auto empty = outside.getChildFile ("empty.preset");
    ASSERT_TRUE (empty.create());
    const auto folder = outside.getChildFile ("folder.preset");
    ASSERT_TRUE (folder.createDirectory());

    // Covers text that is not XML, a file of zero length, a folder named like a preset, a path
    // with nothing there and a File without a path.
    for (const auto& file : { text, empty, folder, outside.getChildFile ("missing.preset"), juce::File() })
    {
        SCOPED_TRACE (file.getFullPathName());
        EXPECT_FALSE (processor->updatePresetFile (file, "X", "", "", "", false, 0));
        EXPECT_TRUE (processor->getUserPresetMessage().isNotEmpty());
    }

    EXPECT_TRUE (newPaths().empty());
    EXPECT_EQ (text.loadFileAsString(), "this is not XML");
}

TEST_F (UserPresetsTest, AFailedWriteLeavesTheOldFileWhole)
{
    auto preset = makeLeadPreset();
    preset.setProperty ("presetName", "Keep", nullptr);
    const auto file = userFile ("USER/General/Keep.preset");
    writeUserTree (preset, file);
    const auto original = file.loadFileAsString();

    // The target is a folder with something in it, so it cannot be replaced.
    const auto blocker = userFile ("USER/General/Blocked.preset");
    // Creating the inner file also creates its parents, which makes Blocked.preset a folder that
    // is not empty.
    ASSERT_TRUE (blocker.getChildFile ("inside").create());

    // The name "Blocked" leads to the path taken by that folder. The old file may go only once the
    // new one is written, so a failed write must leave it unchanged.
    EXPECT_FALSE (processor->updatePresetFile (file, "Blocked", "", "", "", true, 3));
    EXPECT_TRUE (processor->getUserPresetMessage().isNotEmpty());
    EXPECT_EQ (file.loadFileAsString(), original);
    EXPECT_TRUE (blocker.isDirectory());

    // A category path taken by a plain file cannot become a folder.
    ASSERT_TRUE (userFile ("Taken").create());
    EXPECT_FALSE (processor->saveUserPreset ("X", "Taken", "", ""));
    EXPECT_FALSE (userFile ("Taken/General/X.preset").exists());
}

// Does not use the fixture, whose bundle would supply presets. An empty bundle leaves no valid
// active preset, so both saving and overwriting must refuse.
TEST (UserPresetsWithoutPresets, NothingToSaveIsRefused)
{
    const auto resources = juce::File::getSpecialLocation (juce::File::tempDirectory)
                               .getNonexistentChildFile ("empty-bundle", "");
    resources.createDirectory();
    setResourcesFolderOverrideForTesting (resources);

    {
        // The inner scope destroys the processor before the override is cleared and the bundle
        // folder deleted, the same order as in the fixture's TearDown.
        ExportedPluginProcessor processor;
        const auto presets = processor.getUserPresetsFolder();
        const auto before = allPathsBelow (presets);

        ASSERT_FALSE (processor.getActivePresetState().isValid());
        EXPECT_FALSE (processor.saveUserPreset ("Any", "", "", ""));
        EXPECT_FALSE (processor.overwriteUserPreset ("Any", "", "", "", true, 3));
        EXPECT_EQ (allPathsBelow (presets), before);
    }

    setResourcesFolderOverrideForTesting ({});
    resources.deleteRecursively();
}
