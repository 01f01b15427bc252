/*
 * Checks the preset selection ids, the search for a presets folder, the listing and naming of
 * preset files, and how a processor applies built-in, user and project presets. The id and name
 * tests are plain calls on values, while the folder tests work on real directories under the test
 * home, which their fixture wipes before and after each test. The processor tests write an
 * instrument state into a bundle folder, point the resources override at it and only then
 * construct the processor, so the state has to be on disk first. Results are read back through the
 * working preset, the current index and the state change counter.
 */
#include "PresetLists.h"
#include "ExportedPluginProcessor.h"
#include "ShellIdentity.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace
{
// Must name the same folder that findPresetsFolder takes for the user's documents, since the
// fallback tests compare its result with paths built from here.
juce::File documents() { return TestSupport::testHome().getChildFile ("Documents"); }

// Gives each test an empty module folder deep inside its own tree and no Documents folder, so the
// outcome of a search depends on the folders the test itself makes.
class PresetFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = TestSupport::testHome().getChildFile ("tmp/presetfolders");
        // An interrupted run may have skipped TearDown, and a leftover Presets folder would win a
        // search it should not take part in.
        root.deleteRecursively();
        documents().deleteRecursively();

        // root/l7/l6/l5/l4/Plug.vst3/Contents/x86_64-linux: the module's folder is the first searched.
        bundleHolder = root.getChildFile ("l7/l6/l5/l4");
        // The digits count folders from the module's own as the first: l4 is the fourth, l7 the
        // seventh, and root would be the eighth.
        moduleFolder = bundleHolder.getChildFile ("Plug.vst3/Contents/x86_64-linux");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // missing module folder.
        ASSERT_TRUE (moduleFolder.createDirectory());
    }

    // Runs after a failed assertion in the body too, so one failing test leaves no folders behind
    // for the next.
    void TearDown() override
    {
        root.deleteRecursively();
        documents().deleteRecursively();
    }

    // The folder n levels above the module's folder (0 = the module's folder itself).
    juce::File levelUp (int n) const
    {
        auto folder = moduleFolder;
        // Decrements before testing, so levelUp (2) takes two steps (n is 1, then 0) and levelUp
        // (0) takes none.
        while (--n >= 0)
            folder = folder.getParentDirectory();
        return folder;
    }

    juce::File root, bundleHolder, moduleFolder;
};

// A set lets a test compare a group of files without fixing their order. Files of the same name in
// different folders collapse into one entry, so sizes have to be checked on the list itself.
std::set<juce::String> namesOf (const juce::Array<juce::File>& files)
{
    std::set<juce::String> names;
    for (const auto& f : files)
        names.insert (f.getFileName());
    return names;
}
} // namespace

//==============================================================================
TEST (PresetSelectionTest, IdsEncodeAndDecodeTheThreeKindsOfPreset)
{
    using namespace PresetSelection;

    // Built-in ids start at 1000, expansion ids at 100000 with a block of 1000 per expansion, and
    // file ids at 1000000. Expansion 3, preset 17 is 100000 + 3 * 1000 + 17 = 103017.
    EXPECT_EQ (builtInId (0), 1000);
    EXPECT_EQ (builtInId (42), 1042);
    EXPECT_EQ (expansionId (0, 999), 100999);
    EXPECT_EQ (expansionId (1, 0), 101000);
    EXPECT_EQ (expansionId (3, 17), 103017);
    EXPECT_EQ (userFileId (0), 1000000);
    EXPECT_EQ (userFileId (12), 1000012);

    // One id with the target it decodes to. Fields that do not apply to the kind are expected to
    // be -1, so a caller cannot mistake them for a first entry.
    struct Case
    {
        int id;
        Kind kind;
        int index, expansion, preset;
    };

    // The rows sit on the borders of the ranges. 99999 is the last built-in id, 99999 - 1000 =
    // 98999, and 999999 is the last expansion id: 899999 splits into expansion 899 and preset 999.
    // Id 1 alone is the placeholder; its neighbours 0 and 2 decode to none.
    const Case cases[] = {
        { 0, Kind::none, -1, -1, -1 },          { 1, Kind::placeholder, -1, -1, -1 },
        { 2, Kind::none, -1, -1, -1 },          { 999, Kind::none, -1, -1, -1 },
        { -5, Kind::none, -1, -1, -1 },         { 1000, Kind::builtIn, 0, -1, -1 },
        { 1002, Kind::builtIn, 2, -1, -1 },     { 99999, Kind::builtIn, 98999, -1, -1 },
        { 100000, Kind::expansion, -1, 0, 0 },  { 100999, Kind::expansion, -1, 0, 999 },
        { 101000, Kind::expansion, -1, 1, 0 },  { 999999, Kind::expansion, -1, 899, 999 },
        { 1000000, Kind::userFile, 0, -1, -1 }, { 1000007, Kind::userFile, 7, -1, -1 },
    };

    for (const auto& c : cases)
    {
        const auto target = decode (c.id);
        // The id is streamed into each check because a failure inside the loop would otherwise not
        // tell which row it came from.
        EXPECT_EQ (target.kind, c.kind) << c.id;
        EXPECT_EQ (target.index, c.index) << c.id;
        EXPECT_EQ (target.expansionIndex, c.expansion) << c.id;
        EXPECT_EQ (target.expansionPresetIndex, c.preset) << c.id;
    }
}

// The second argument of currentId is the built-in index. It counts only when the preset does not
// name a complete expansion entry, and a negative one then gives 0, which means no entry is
// selected.
TEST (PresetSelectionTest, CurrentIdFollowsTheSourceOfThePresetInEffect)
{
    using PresetSelection::currentId;

    // A negative index leaves the property out instead of storing -1, so these cases test a
    // missing property.
    const auto preset = [] (const char* source, int expansion, int presetIndex)
    {
        juce::ValueTree tree ("PRESET");
        tree.setProperty ("presetSource", source, nullptr);
        if (expansion >= 0)
            tree.setProperty ("presetExpansionIndex", expansion, nullptr);
        if (presetIndex >= 0)
            tree.setProperty ("presetExpansionPresetIndex", presetIndex, nullptr);
        return tree;
    };

    // 100000 + 2 * 1000 + 5 = 102005.
    EXPECT_EQ (currentId (preset ("EXPANSION", 2, 5), -1), 102005);
    EXPECT_EQ (currentId (preset ("Expansion", 1, 3), -1), 101003); // the source in any letter case
    // Expansion 0 and preset 0 are valid indices, and they win over the built-in index 3 that is
    // passed along.
    EXPECT_EQ (currentId (preset ("EXPANSION", 0, 0), 3), 100000);
    EXPECT_EQ (currentId (preset ("EXPANSION", 1, -1), 3), 1003); // an index missing: not an expansion entry
    // The expansion index is missing here, and with no built-in index to fall back on the result
    // is 0.
    EXPECT_EQ (currentId (preset ("EXPANSION", -1, 4), -1), 0);
    EXPECT_EQ (currentId (preset ("SYSTEM", -1, -1), 2), 1002);
    EXPECT_EQ (currentId (preset ("USER", -1, -1), -1), 0); // a user file: no entry, the first is shown
    // An invalid tree has no source property, so the built-in index decides alone: 0 gives 1000
    // and -1 gives 0.
    EXPECT_EQ (currentId (juce::ValueTree(), 0), 1000);
    EXPECT_EQ (currentId (juce::ValueTree(), -1), 0);
}

// The target is an index into the built-in list, or -1 when the list is empty.
TEST (PresetSelectionTest, PreviousAndNextWrapAroundTheBuiltInList)
{
    using PresetSelection::navigationTarget;

    struct Case
    {
        int current, step, count, expected;
    };

    // A current index of -1 is expected to act like 0: with three presets, next gives 1 and
    // previous wraps from 0 to 2. The stale index 7 gives (7 + 1) % 3 = 2. With a count of 0 there
    // is nothing to wrap around, so the answer has to be -1.
    const Case cases[] = {
        { 2, +1, 3, 0 }, // last to first
        { 0, -1, 3, 2 }, // first to last
        { 0, +1, 3, 1 },   { 1, -1, 3, 0 },
        { -1, +1, 3, 1 }, // from a file or expansion preset: next is built-in 1
        { -1, -1, 3, 2 }, // and previous the last one
        { -1, +1, 1, 0 },  { 0, +1, 1, 0 },
        { 0, -1, 1, 0 },   { 7, +1, 3, 2 }, // an index from before the list shrank still lands inside it
        { 0, +1, 0, -1 },                   // nothing to go to
        { -1, -1, 0, -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (navigationTarget (c.current, c.step, c.count), c.expected)
            << c.current << " " << c.step << " " << c.count;
}

//==============================================================================
TEST_F (PresetFolderTest, PresetsBesideTheBundleWinOverTheDocumentsFolder)
{
    // Both candidates exist before the search, so the result shows which one has priority and not
    // merely which one was found.
    ASSERT_TRUE (documents().getChildFile ("Firm/Synth/Presets").createDirectory());
    // The folder holding the bundle is three levels above the module's folder, well inside the
    // range searched.
    const auto beside = bundleHolder.getChildFile ("Presets");
    ASSERT_TRUE (beside.createDirectory());

    EXPECT_EQ (findPresetsFolder ("Firm", "Synth", moduleFolder), beside);
}

// Each step adds a folder of higher priority and removes none, so every later search still has the
// earlier, losing candidates in reach. The steps depend on this order.
TEST_F (PresetFolderTest, NearestFolderWinsAndPresetsComesBeforeAssetsPresets)
{
    ASSERT_TRUE (levelUp (2).getChildFile ("Assets/Presets").createDirectory());
    EXPECT_EQ (findPresetsFolder ("Firm", "Synth", moduleFolder),
               levelUp (2).getChildFile ("Assets/Presets"));

    ASSERT_TRUE (levelUp (2).getChildFile ("Presets").createDirectory());
    EXPECT_EQ (findPresetsFolder ("Firm", "Synth", moduleFolder), levelUp (2).getChildFile ("Presets"));

    // Distance counts before the name: Assets/Presets one level up beats the plain Presets two
    // levels up.
    ASSERT_TRUE (levelUp (1).getChildFile ("Assets/Presets").createDirectory());
    EXPECT_EQ (findPresetsFolder ("Firm", "Synth", moduleFolder),
               levelUp (1).getChildFile ("Assets/Presets"));
}

// Seven folders are levels 0 to 6. Level 7 is the fixture's root, the first one out of reach, and
// level 6 is the last that still counts.
TEST_F (PresetFolderTest, OnlySevenFoldersAreSearched)
{
    ASSERT_TRUE (levelUp (7).getChildFile ("Presets").createDirectory());
    const auto fallback = findPresetsFolder ("Firm", "Synth", moduleFolder);
    EXPECT_EQ (fallback, documents().getChildFile ("Firm/Synth/Presets"));

    // The first search has already fallen back to Documents, yet a folder within reach of the
    // module still takes priority on the next call.
    ASSERT_TRUE (levelUp (6).getChildFile ("Assets/Presets").createDirectory());
    EXPECT_EQ (findPresetsFolder ("Firm", "Synth", moduleFolder),
               levelUp (6).getChildFile ("Assets/Presets"));
}

TEST_F (PresetFolderTest, AFilePresetsIsNotAFolder)
{
    // The file sits in the very first place searched, so a check for mere existence would return
    // it.
    ASSERT_TRUE (moduleFolder.getChildFile ("Presets").replaceWithText ("not a folder"));
    EXPECT_EQ (findPresetsFolder ("Firm", "Synth", moduleFolder),
               documents().getChildFile ("Firm/Synth/Presets"));
}

// Starting at the top leaves no folder to search, so the result must come from Documents straight
// away.
TEST_F (PresetFolderTest, TheFileSystemRootIsNeverSearched)
{
    // Nothing in "/" is looked at, whatever lies there.
    EXPECT_EQ (findPresetsFolder ("Firm", "Synth", juce::File ("/")),
               documents().getChildFile ("Firm/Synth/Presets"));
}

// The steps build on one another: the first call creates the plug-in's own folder, which then
// hides the shared one until the whole company folder is deleted.
TEST_F (PresetFolderTest, DocumentsFallbacksInOrder)
{
    const auto own = documents().getChildFile ("Firm/Synth/Presets");
    // This folder does not depend on the company and plug-in names passed in; it stays the same
    // for Firm and Synth.
    const auto shared = documents().getChildFile ("Kavrino/Presets");

    // Nothing anywhere: the plug-in's own folder is made.
    EXPECT_EQ (findPresetsFolder ("Firm", "Synth", moduleFolder), own);
    EXPECT_TRUE (own.isDirectory());

    // An existing shared folder is taken only when the plug-in's own does not exist.
    ASSERT_TRUE (shared.createDirectory());
    EXPECT_EQ (findPresetsFolder ("Firm", "Synth", moduleFolder), own);
    // Without this the folder made by the first call would win again and the shared one would
    // never be reached.
    ASSERT_TRUE (documents().getChildFile ("Firm").deleteRecursively());
    EXPECT_EQ (findPresetsFolder ("Firm", "Synth", moduleFolder), shared);
    // Taking the shared folder must not create the plug-in's own as a side effect, or the next
    // search would switch over to it.
    EXPECT_FALSE (own.exists());
}

TEST_F (PresetFolderTest, EmptyPluginNameUsesTheCompanyFolder)
{
    // The empty name adds no level to the path, so Presets lies directly in the company folder,
    // which is created like any other fallback.
    EXPECT_EQ (findPresetsFolder ("Firm", "", moduleFolder), documents().getChildFile ("Firm/Presets"));
    EXPECT_TRUE (documents().getChildFile ("Firm/Presets").isDirectory());
}

TEST_F (PresetFolderTest, AFolderThatCannotBeMadeIsStillReturned)
{
    ASSERT_TRUE (documents().createDirectory());
    // A plain file named Firm stands where a directory is needed, so nothing below it can be
    // created.
    ASSERT_TRUE (documents().getChildFile ("Firm").replaceWithText ("in the way"));

    const auto folder = findPresetsFolder ("Firm", "Synth", moduleFolder);
    EXPECT_EQ (folder, documents().getChildFile ("Firm/Synth/Presets"));
    // Callers may therefore get a folder that does not exist. Listing it has to give an empty list
    // and not fail.
    EXPECT_FALSE (folder.exists());
    EXPECT_TRUE (findUserPresetFiles (folder).isEmpty());
}

TEST_F (PresetFolderTest, WithoutAGivenFolderTheSearchStartsAtTheModule)
{
    // In the test process the "module" is the test executable; its build folders hold no presets.
    const auto folder = findPresetsFolder ("Firm", "Synth");
    EXPECT_TRUE (folder.isDirectory());
    // Either result is accepted because this search climbs through the real folders above the test
    // executable, which the fixture does not control.
    EXPECT_TRUE (folder == documents().getChildFile ("Firm/Synth/Presets") ||
                 folder.getFileName() == "Presets");
}

//==============================================================================
TEST_F (PresetFolderTest, UserPresetFilesArePresetsThenXmlButNoExpansionXml)
{
    const auto folder = documents().getChildFile ("Firm/Synth/Presets");
    // Four of these eight are to be listed. The expansion manifest is left out in either letter
    // case, and Warm.preset.bak is left out because its last extension is .bak.
    const char* files[] = {
        "Pads/Warm/Warm Pad.preset", "Lead.preset",       "Old/Legacy.xml", "Top.xml",
        "Exp/expansion.xml",         "Exp/EXPANSION.XML", "notes.txt",      "Pads/Warm.preset.bak"
    };

    // create() also makes missing parent folders, so the nested names need no preparation.
    for (const auto* name : files)
        ASSERT_TRUE (folder.getChildFile (name).create()) << name;

    const auto list = findUserPresetFiles (folder);
    // Fatal, because the checks below read fixed positions and mean nothing with another size.
    ASSERT_EQ (list.size(), 4);
    // Only the order of the two groups is fixed, .preset files before .xml files. Within a group
    // the names are compared as sets.
    EXPECT_EQ (namesOf ({ list[0], list[1] }), (std::set<juce::String>{ "Warm Pad.preset", "Lead.preset" }));
    EXPECT_EQ (namesOf ({ list[2], list[3] }), (std::set<juce::String>{ "Legacy.xml", "Top.xml" }));
    EXPECT_TRUE (list.contains (folder.getChildFile ("Pads/Warm/Warm Pad.preset")));

    EXPECT_TRUE (findUserPresetFiles (documents().getChildFile ("none here")).isEmpty());
}

TEST (PresetDisplayNameTest, NameTrimFavouriteAndRating)
{
    // Only the path is used here; the test never creates this file, so the name has to come from
    // the path or the tree.
    const juce::File file ("/presets/Bass/Sub Drop.preset");

    // A void var stands for a property that is left out of the preset.
    struct Case
    {
        juce::var name;
        juce::var favorite;
        juce::var rating;
        const char* expected;
    };

    // A rating above 5 is shown as 5, and one of 0 or below adds no suffix. A name of blanks only
    // becomes "Preset", while an absent name is replaced by the file's. The text "1" counts as a
    // favourite just as true does.
    const Case cases[] = {
        { "  Warm Pad ", {}, {}, "Warm Pad" },
        { "Warm Pad", true, 3, "* Warm Pad (3/5)" },
        { "Warm Pad", "1", 9, "* Warm Pad (5/5)" },
        { "Warm Pad", false, 0, "Warm Pad" },
        { "Warm Pad", {}, -2, "Warm Pad" },
        { "   ", {}, 1, "Preset (1/5)" },
        { {}, true, {}, "* Sub Drop" }, // no presetName: the file's name
    };

    for (const auto& c : cases)
    {
        juce::ValueTree preset ("PRESET");
        // Setting a void value would still add the property, and the case would no longer test a
        // missing one.
        if (! c.name.isVoid())
            preset.setProperty ("presetName", c.name, nullptr);
        if (! c.favorite.isVoid())
            preset.setProperty ("presetFavorite", c.favorite, nullptr);
        if (! c.rating.isVoid())
            preset.setProperty ("presetRating", c.rating, nullptr);

        EXPECT_EQ (presetFileDisplayName (preset, file), c.expected) << c.expected;
    }

    // A file that does not parse is listed under its file name.
    EXPECT_EQ (presetFileDisplayName ({}, file), "Sub Drop");
    // The file name without its extension is blank, so trimming leaves nothing and the general
    // name is used.
    EXPECT_EQ (presetFileDisplayName ({}, juce::File ("/presets/   .preset")), "Preset");
}

//==============================================================================
namespace
{
// An empty name leaves the property out, which is how the tests get a preset without a name.
juce::ValueTree namedPreset (const juce::String& type, const juce::String& name)
{
    juce::ValueTree preset (type);
    if (name.isNotEmpty())
        preset.setProperty ("presetName", name, nullptr);
    return preset;
}

// Puts the presets into a PRESETS container in the given order, so a name's position in the list
// is its built-in index.
juce::ValueTree instrumentWith (std::initializer_list<const char*> names)
{
    juce::ValueTree instrument ("INSTRUMENT");
    juce::ValueTree presets ("PRESETS");
    for (const auto* name : names)
        presets.appendChild (namedPreset ("PRESET", name), nullptr);
    instrument.appendChild (presets, nullptr);
    return instrument;
}

// Returns void because ASSERT_TRUE needs that. A failure leaves only this function and the calling
// test goes on. The tree must be valid, as createXml() gives null for an invalid one and the
// result is used at once.
void writeTree (const juce::ValueTree& tree, const juce::File& file)
{
    ASSERT_TRUE (tree.createXml()->writeTo (file));
}

/** A processor built from a bundle whose only side file is the given instrument state. */
class PresetListsProcessorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bundle = TestSupport::testHome().getChildFile ("tmp/presetlists-bundle");
        bundle.deleteRecursively();
        ASSERT_TRUE (bundle.createDirectory());
        // Set before any processor exists, because the processor looks for its instrument state
        // while it is being constructed.
        setResourcesFolderOverrideForTesting (bundle);
    }

    void TearDown() override
    {
        // The processor goes first, while the override and the bundle it was built from are still
        // in place.
        processor.reset();
        setResourcesFolderOverrideForTesting ({});
        bundle.deleteRecursively();
    }

    // Writes the state and then constructs the processor that reads it. An invalid tree writes
    // nothing but does not remove a file from an earlier call. The reference returned lasts until
    // the next call, which replaces the processor.
    ExportedPluginProcessor& make (const juce::ValueTree& instrument)
    {
        if (instrument.isValid())
            writeTree (instrument, bundle.getChildFile (ExportedPluginProcessor::instrumentStateFileName));

        processor = std::make_unique<ExportedPluginProcessor>();
        return *processor;
    }

    // Needs a processor from make(). Without a working preset the result is an empty string.
    juce::String workingName() const
    {
        return processor->getWorkingPreset().getProperty ("presetName").toString();
    }

    juce::File bundle;
    std::unique_ptr<ExportedPluginProcessor> processor;
};
} // namespace

TEST_F (PresetListsProcessorTest, NamesOfTheBuiltInPresets)
{
    juce::ValueTree oldContainer ("INSTRUMENT");
    juce::ValueTree presets ("Presets");
    presets.appendChild (namedPreset ("PRESET", "Old style"), nullptr);
    oldContainer.appendChild (presets, nullptr);

    // Here the presets lie directly under the instrument, mixed with a LAYER node that must not
    // count: the fx_preset node is the third child but is named "Preset 2".
    juce::ValueTree direct ("INSTRUMENT");
    direct.appendChild (namedPreset ("PRESET", "A"), nullptr);
    direct.appendChild (juce::ValueTree ("LAYER"), nullptr);
    direct.appendChild (namedPreset ("fx_preset", ""), nullptr);
    direct.appendChild (namedPreset ("PRESET", ""), nullptr);

    // An empty container must not hide presets that lie directly beside it.
    juce::ValueTree emptyContainer ("INSTRUMENT");
    emptyContainer.appendChild (juce::ValueTree ("PRESETS"), nullptr);
    emptyContainer.appendChild (namedPreset ("PRESET", "Direct"), nullptr);

    // The two lists differ when there is nothing to choose: names then holds the placeholder text,
    // while menu is empty.
    struct Case
    {
        const char* what;
        juce::ValueTree instrument;
        juce::StringArray names;
        juce::StringArray menu;
    };

    // Nameless presets are numbered by their position counted from 1, so the second of three
    // becomes "Preset 2". The placeholder is told by its text, so a sole preset that bears it is
    // kept out of the menu as well.
    const Case cases[] = {
        { "container",
          instrumentWith ({ "Warm", "", "Bright" }),
          { "Warm", "Preset 2", "Bright" },
          { "Warm", "Preset 2", "Bright" } },
        { "old container name", oldContainer, { "Old style" }, { "Old style" } },
        { "direct children", direct, { "A", "Preset 2", "Preset 3" }, { "A", "Preset 2", "Preset 3" } },
        { "empty container", emptyContainer, { "Direct" }, { "Direct" } },
        { "no presets", juce::ValueTree ("INSTRUMENT"), { "No Presets Found" }, {} },
        { "only preset named like the placeholder",
          instrumentWith ({ "No Presets Found" }),
          { "No Presets Found" },
          {} },
        { "no instrument state", juce::ValueTree(), { "No Presets Found" }, {} },
    };

    for (const auto& c : cases)
    {
        // make() writes nothing for an invalid tree, so without this the "no instrument state"
        // case would read the file of the case before it.
        bundle.getChildFile (ExportedPluginProcessor::instrumentStateFileName).deleteFile();
        auto& p = make (c.instrument);

        EXPECT_EQ (p.getPresetNames(), c.names) << c.what;
        EXPECT_EQ (p.getPresetNamesForMenu(), c.menu) << c.what;
    }
}

TEST_F (PresetListsProcessorTest, SelectingBuiltInPresetsByIndex)
{
    auto& p = make (instrumentWith ({ "A", "B", "C" }));
    ASSERT_EQ (p.getCurrentPresetIndex(), 0);

    EXPECT_TRUE (p.selectPreset (2));
    EXPECT_EQ (p.getCurrentPresetIndex(), 2);
    EXPECT_EQ (workingName(), "C");
    EXPECT_EQ (p.getWorkingPreset().getProperty ("presetSource").toString(), "SYSTEM");
    // The built-in index 2 gives 1000 + 2.
    EXPECT_EQ (PresetSelection::currentId (p.getActivePresetState(), p.getCurrentPresetIndex()), 1002);

    // Index and name would look the same if a refused request applied the current preset again, so
    // the counter is compared too.
    const auto counter = p.getStateChangeCounter();
    EXPECT_FALSE (p.selectPreset (3));
    EXPECT_FALSE (p.selectPreset (-1));
    p.loadPreset (-1);
    p.loadPreset (7);
    EXPECT_EQ (p.getStateChangeCounter(), counter);
    EXPECT_EQ (p.getCurrentPresetIndex(), 2);
    EXPECT_EQ (workingName(), "C");

    p.loadPreset (1);
    EXPECT_EQ (p.getCurrentPresetIndex(), 1);
    EXPECT_EQ (workingName(), "B");
}

TEST_F (PresetListsProcessorTest, NextAndPreviousWrapThroughTheProcessor)
{
    auto& p = make (instrumentWith ({ "A", "B", "C" }));
    // Takes the count from the menu list, which leaves out the placeholder. With no presets the
    // target would be -1, which selectPreset refuses.
    const auto step = [&p] (int direction)
    {
        const auto target = PresetSelection::navigationTarget (p.getCurrentPresetIndex(), direction,
                                                               p.getPresetNamesForMenu().size());
        return p.selectPreset (target);
    };

    ASSERT_TRUE (p.selectPreset (2));
    ASSERT_TRUE (step (+1));
    EXPECT_EQ (p.getCurrentPresetIndex(), 0);
    ASSERT_TRUE (step (-1));
    EXPECT_EQ (p.getCurrentPresetIndex(), 2);
}

TEST_F (PresetListsProcessorTest, UserPresetFilesAreAppliedAsUserPresets)
{
    auto& p = make (instrumentWith ({ "A", "B" }));
    const auto folder = findPresetsFolder ("Firm", "Synth", bundle);
    ASSERT_TRUE (folder.isDirectory());

    const auto file = folder.getChildFile ("Leads/Lead.preset");
    // Writing the file does not create its folder, so that has to exist beforehand.
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    writeTree (namedPreset ("PRESET", "My Lead"), file);

    const auto files = findUserPresetFiles (folder);
    ASSERT_EQ (files.size(), 1);
    // Goes from list position to id and back, so the file loaded below is found through the
    // decoded index.
    const auto target = PresetSelection::decode (PresetSelection::userFileId (0));
    ASSERT_EQ (target.kind, PresetSelection::Kind::userFile);

    p.loadUserPresetFile (files[target.index]);

    EXPECT_EQ (workingName(), "My Lead");
    // A user file has no place in the built-in list, hence index -1, and with no expansion source
    // either the current id comes out as 0.
    EXPECT_EQ (p.getCurrentPresetIndex(), -1);
    EXPECT_EQ (p.getWorkingPreset().getProperty ("presetSource").toString(), "USER");
    EXPECT_EQ (p.getWorkingPreset().getProperty ("presetSourceFile").toString(), file.getFullPathName());
    EXPECT_EQ (PresetSelection::currentId (p.getActivePresetState(), p.getCurrentPresetIndex()), 0);
    EXPECT_EQ (presetFileDisplayName (p.getWorkingPreset(), file), "My Lead");
}

TEST_F (PresetListsProcessorTest, AWholeProjectFileIsResolvedToItsFirstPreset)
{
    auto& p = make (instrumentWith ({ "A" }));

    // The preset lies three levels down, inside INSTRUMENT and PRESETS, so loading has to go
    // through the project to reach it.
    juce::ValueTree project ("KAVRINO_STATE");
    project.appendChild (instrumentWith ({ "From project", "Second" }), nullptr);
    const auto file = bundle.getChildFile ("project.xml");
    writeTree (project, file);

    p.loadPresetFile (file);

    EXPECT_EQ (workingName(), "From project");
    EXPECT_EQ (p.getCurrentPresetIndex(), -1);
    EXPECT_EQ (p.getPresetNames(), juce::StringArray ("A")); // the built-in list is not touched
}

TEST_F (PresetListsProcessorTest, UnusableFilesApplyNothing)
{
    auto& p = make (instrumentWith ({ "A", "B" }));
    // Selects the second preset, so that a failed load falling back to the first one would be
    // noticed.
    ASSERT_TRUE (p.selectPreset (1));
    const auto counter = p.getStateChangeCounter();

    const auto notXml = bundle.getChildFile ("broken.preset");
    ASSERT_TRUE (notXml.replaceWithText ("this is not <xml"));
    const auto empty = bundle.getChildFile ("empty.preset");
    ASSERT_TRUE (empty.create());
    // A directory with the .preset extension shows that a matching name is not enough.
    const auto aFolder = bundle.getChildFile ("folder.preset");
    ASSERT_TRUE (aFolder.createDirectory());

    for (const auto& file : { notXml, empty, aFolder, bundle.getChildFile ("missing.preset") })
    {
        p.loadUserPresetFile (file);
        p.loadPresetFile (file);
        EXPECT_EQ (p.getStateChangeCounter(), counter) << file.getFileName();
        EXPECT_EQ (p.getCurrentPresetIndex(), 1) << file.getFileName();
        EXPECT_EQ (workingName(), "B") << file.getFileName();
    }
}

TEST_F (PresetListsProcessorTest, ActivePresetIsTheWorkingPresetItself)
{
    auto& p = make (instrumentWith ({ "A", "B" }));
    ASSERT_TRUE (p.selectPreset (1));

    auto active = p.getActivePresetState();
    // ValueTree equality compares the underlying node and not its content, so an identical copy
    // would fail here.
    EXPECT_EQ (active, p.getWorkingPreset()); // the same tree, not a copy
    active.setProperty ("presetName", "Renamed", nullptr);
    EXPECT_EQ (workingName(), "Renamed");
}

TEST_F (PresetListsProcessorTest, WithoutAnyPresetTheActiveStateIsTheResolvedInstrument)
{
    // A valid instrument without presets leaves no working preset and an index of -1.
    auto& p = make (juce::ValueTree ("INSTRUMENT"));
    ASSERT_FALSE (p.getWorkingPreset().isValid());
    ASSERT_EQ (p.getCurrentPresetIndex(), -1);

    EXPECT_EQ (p.getActivePresetState(), p.getInstrumentState());

    // The file from the first processor has to go, or the second would load the same instrument.
    // From the next call on, p refers to a destroyed processor.
    ASSERT_TRUE (bundle.getChildFile (ExportedPluginProcessor::instrumentStateFileName).deleteFile());
    auto& none = make ({});
    EXPECT_FALSE (none.getActivePresetState().isValid());
}
