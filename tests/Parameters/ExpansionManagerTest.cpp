/*
 * Builds small expansion packages and imports them through ExpansionManager, checking the
 * installed folders, the selection, the listener calls and the error text. The fixture gives the
 * manager an Expansions folder inside a work folder and records announcements in ImportListener.
 * Good packages must add a folder and select it; bad ones must leave the folder tree, the list and
 * the selection as they were. In both cases no import folder may stay behind in the system's temp
 * folder. The last test covers how folder names are cleaned and numbered.
 */
#include "Parameters/ExpansionManager.h"
#include "ExpansionPackageMaker.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using ExpansionPackageMaker::Entry;
using ExpansionPackageMaker::metadataText;
using ExpansionPackageMaker::presetText;

// Counts list changes and keeps the selected indexes in order of arrival, so a test can tell a
// missing call from a repeated one.
struct ImportListener : public ExpansionManager::Listener
{
    void expansionsChanged() override { ++changes; }
    void expansionSelected (int index) override { selections.add (index); }
    int changes = 0;
    juce::Array<int> selections;
};

/** Everything below a folder (links not followed), as sorted relative paths. */
juce::StringArray contentsOf (const juce::File& folder)
{
    // Directory order is not fixed, so the paths are sorted to make two listings comparable. The
    // link suffix makes a file replaced by a link count as a difference.
    juce::StringArray paths;
    for (const auto& entry : juce::RangedDirectoryIterator (
             folder, true, "*", juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::no))
        paths.add (entry.getFile().getRelativePathFrom (folder) +
                   (entry.getFile().isSymbolicLink() ? " (link)" : ""));
    paths.sort (false);
    return paths;
}

juce::StringArray leftoverImportFolders()
{
    // Looks in the system's temp folder and not in the work folder, so an import folder left there
    // by an earlier run is reported as well.
    juce::StringArray names;
    for (const auto& f : juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .findChildFiles (juce::File::findDirectories, false, "KavrinoExpansionImport_*"))
        names.add (f.getFileName());
    return names;
}

class ExpansionPackageImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A folder named after the running test keeps the tests out of each other's files.
        work = TestSupport::freshFolder (
            "expansion-import/" +
            juce::String (testing::UnitTest::GetInstance()->current_test_info()->name()));
        expansions = work.getChildFile ("Expansions");
        manager.setExpansionsFolder (expansions);
        manager.addListener (&listener);
    }

    // The listener is declared after the manager and so destroyed before it; removing it here
    // leaves the manager no pointer to a dead listener.
    void TearDown() override { manager.removeListener (&listener); }

    juce::File package (const juce::String& name, const std::vector<Entry>& entries,
                        bool truncated = false) const
    {
        return ExpansionPackageMaker::write (work.getChildFile ("packages").getChildFile (name), entries,
                                             truncated);
    }

    juce::File work, expansions;
    ExpansionManager manager;
    ImportListener listener;
};
} // namespace

TEST_F (ExpansionPackageImport, GoodPackageInstallsIntoANewFolderAndIsSelected)
{
    const auto good =
        package ("Warm.kvexp", { { "Warm_Keys/expansion.xml", metadataText ("Warm Keys", "0123abcd") },
                                 { "Warm_Keys/Presets/Pad/preset.xml", presetText ("Pad") },
                                 { "Warm_Keys/.hidden", "kept" } });
    ASSERT_TRUE (good.existsAsFile());

    // The expansions folder does not exist yet: the import makes it.
    juce::String error;
    auto* installed = manager.importExpansionPackage (good, &error);
    ASSERT_NE (installed, nullptr) << error;
    EXPECT_TRUE (error.isEmpty());
    EXPECT_EQ (installed->name, "Warm Keys");
    EXPECT_EQ (installed->folder, expansions.getChildFile ("Warm_Keys"));
    EXPECT_EQ (installed->getPresetTrees().size(), 1u);
    EXPECT_TRUE (installed->folder.getChildFile (".hidden").existsAsFile());
    EXPECT_EQ (manager.getSelectedExpansion(), installed);
    // One announcement with index 0, not merely a last value of 0.
    EXPECT_EQ (listener.selections, juce::Array<int> ({ 0 }));
    EXPECT_GE (listener.changes, 1);

    // Never over an installed one: a second import lands beside it. The uuid finds the first.
    auto* again = manager.importExpansionPackage (good, &error);
    ASSERT_NE (again, nullptr) << error;
    EXPECT_TRUE (expansions.getChildFile ("Warm_Keys 2").isDirectory());
    EXPECT_EQ (manager.getNumExpansions(), 2);

    // expansion.xml at the archive's top level is found as well.
    auto* topLevel = manager.importExpansionPackage (
        package ("Top.zip", { { "expansion.xml", metadataText ("Top") } }), &error);
    ASSERT_NE (topLevel, nullptr) << error;
    EXPECT_EQ (topLevel->folder, expansions.getChildFile ("Top"));
    EXPECT_EQ (manager.getSelectedExpansion(), topLevel);

    EXPECT_TRUE (leftoverImportFolders().isEmpty()) << leftoverImportFolders().joinIntoString (", ");
}

TEST_F (ExpansionPackageImport, BadPackagesFailWithTheirMessageAndChangeNothing)
{
    // One installed expansion that must stay as it is.
    expansions.getChildFile ("Kept").createDirectory();
    expansions.getChildFile ("Kept/expansion.xml").replaceWithText (metadataText ("Kept"));
    manager.scanExpansions();
    // Gives the failing imports a selection to disturb.
    manager.selectExpansion (0);

    const auto outside = work.getChildFile ("escaped.txt");
    const auto absolute = work.getChildFile ("absolute.txt");
    // A valid entry in itself, so a case that uses it can fail only through its other entry or the
    // cut.
    const Entry meta{ "Bad/expansion.xml", metadataText ("Bad") };

    struct Case
    {
        const char* label;
        std::vector<Entry> entries;
        bool truncated;
        const char* message;
    };

    // Bad/../../escaped.txt goes down one folder and up two, ending one above the package's root.
    // In the folder link case the link comes first, so writing the next entry would go through it
    // into the work folder. C:/ counts as absolute even where paths have no drive letters.
    const std::vector<Case> cases{
        { "a link", { meta, { "Bad/Presets/p.xml", "/etc/passwd", true } }, false, "symbolic link" },
        { "a link to a folder", { { "Bad", work.getFullPathName(), true }, meta }, false, "symbolic link" },
        { "../", { meta, { "../escaped.txt", "x" } }, false, "outside its folder" },
        { "../ inside a path", { meta, { "Bad/../../escaped.txt", "x" } }, false, "outside its folder" },
        { "an absolute entry", { meta, { absolute.getFullPathName(), "x" } }, false, "absolute path" },
        { "a drive letter", { meta, { "C:/absolute.txt", "x" } }, false, "absolute path" },
        { "truncated",
          { meta, { "Bad/Presets/p.xml", juce::String::repeatedString (presetText ("P"), 50) } },
          true,
          "The package does not contain a Kavrino expansion." },
        { "no expansion",
          { { "Bad/readme.txt", "x" } },
          false,
          "The package does not contain a Kavrino expansion." },
        { "two levels down",
          { { "A/Bad/expansion.xml", metadataText ("Bad") } },
          false,
          "The package does not contain a Kavrino expansion." },
        { "unreadable metadata",
          { { "Bad/expansion.xml", "<EXPANSION" } },
          false,
          "The expansion metadata could not be read." },
        { "a name of two dots",
          { { "Bad/expansion.xml", metadataText ("..") } },
          false,
          "The expansion name cannot be used as a folder name: .." },
    };

    const auto before = contentsOf (expansions);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Turns the label into a file name: "../" gives "___.kvexp".
        const auto bad = package (juce::String (c.label).replaceCharacters (" ./:", "____") + ".kvexp",
                                  c.entries, c.truncated);
        ASSERT_TRUE (bad.existsAsFile());

        // Drops what earlier calls recorded, such as the selection made before the loop.
        listener.selections.clear();
        juce::String error;
        EXPECT_EQ (manager.importExpansionPackage (bad, &error), nullptr);
        // Some of the messages are fragments, so they are looked for inside the text.
        EXPECT_TRUE (error.contains (c.message)) << error;

        EXPECT_EQ (contentsOf (expansions), before);
        EXPECT_FALSE (outside.exists());
        EXPECT_FALSE (absolute.exists());
        EXPECT_EQ (manager.getNumExpansions(), 1);
        EXPECT_EQ (manager.getSelectedIndex(), 0);
        EXPECT_TRUE (listener.selections.isEmpty());
        EXPECT_TRUE (leftoverImportFolders().isEmpty());
    }

    juce::String error;
    EXPECT_EQ (manager.importExpansionPackage (work.getChildFile ("missing.kvexp"), &error), nullptr);
    EXPECT_EQ (error, "The selected expansion package does not exist.");
}

TEST (ExpansionFileNames, ReservedCharactersAndUniqueFolders)
{
    EXPECT_EQ (sanitiseExpansionFileName ("???"), "___");
    EXPECT_EQ (sanitiseExpansionFileName ("  "), "Expansion");
    EXPECT_EQ (sanitiseExpansionFileName (" Drums|Vol 1 "), "Drums_Vol_1");
    EXPECT_EQ (sanitiseExpansionFileName ("a/b\\c:d*e\"f<g>h"), "a_b_c_d_e_f_g_h");

    const auto folder = TestSupport::freshFolder ("expansion-names");
    Expansion record;
    record.name = "Pads";
    EXPECT_EQ (makeUniqueExpansionFolder (folder, record), folder.getChildFile ("Pads"));
    // With Pads a folder and Pads 2 a file, the first free name is Pads 3; the numbering starts at
    // 2.
    folder.getChildFile ("Pads").createDirectory();
    folder.getChildFile ("Pads 2").replaceWithText ("a file takes the name too");
    EXPECT_EQ (makeUniqueExpansionFolder (folder, record), folder.getChildFile ("Pads 3"));
}
