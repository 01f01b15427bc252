/*
 * Checks how a sample's stored path becomes a file, which names may serve as folder or file names,
 * and where the expansions folder is found. The sample tests install a resolver that stays in
 * force after the installing call returns, so their fixture removes it after each test. The folder
 * tests create real folders on disk, and their fixture deletes them before and after each test.
 * Inside such a test the folders build up from step to step, so each expected result depends on
 * the steps before it. Where nothing may be found, the expected answer is the empty juce::File().
 */
#include "Parameters/SampleFileLocation.h"
#include "Parameters/DefaultTrees.h"
#include "Parameters/ExpansionFolders.h"
#include "Parameters/Identifiers.h"
#include "Parameters/SampleParameters.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
juce::File documentsFolder() { return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory); }

// ASSERT_TRUE returns from this helper only, so after a failure here the calling test is marked
// failed but still runs on.
void makeFolder (const juce::File& folder)
{
    ASSERT_TRUE (folder.createDirectory().wasOk()) << folder.getFullPathName();
}

// Every path below the folder, relative to it, sorted.
juce::StringArray entriesBelow (const juce::File& folder)
{
    juce::StringArray result;

    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true))
        result.add (f.getRelativePathFrom (folder));

    // Sorted because the search promises no order; two listings can then be compared directly. The
    // false makes the sort case-sensitive.
    result.sort (false);
    return result;
}

//==============================================================================
class SampleFileLocationTest : public ::testing::Test
{
protected:
    // Without this, a test that stopped early would leave its resolver installed for later tests,
    // with a captured reference to a local that no longer exists.
    void TearDown() override { setSampleFileResolver ({}); }
};

TEST_F (SampleFileLocationTest, WithoutResolverTheStoredPathIsTheFile)
{
    auto tree = createSampleTree (0, juce::File ("/nowhere/kick.wav"), 60, 0, 127, 0, 127);
    SampleParameters sample (tree, 0, 0);

    EXPECT_EQ (locateSampleFile (sample), juce::File ("/nowhere/kick.wav"));

    // An empty or relative path names no file rather than one in the working folder.
    for (const auto* stored : { "", "kick.wav", "samples/kick.wav" })
    {
        SCOPED_TRACE (stored);
        // The wrapper was built before this change and is not rebuilt, so the lookup has to follow
        // the tree's current value.
        tree.setProperty (IDs::sampleFilePath, stored, nullptr);
        EXPECT_EQ (locateSampleFile (sample), juce::File());
    }
}

TEST_F (SampleFileLocationTest, InstalledResolverAnswersUntilRemoved)
{
    auto tree = createSampleTree (0, juce::File ("/nowhere/kick.wav"), 60, 0, 127, 0, 127);
    SampleParameters sample (tree, 0, 0);
    SampleParameters* seen = nullptr;

    setSampleFileResolver (
        [&seen] (SampleParameters& s)
        {
            seen = &s;
            return juce::File ("/elsewhere/found.wav");
        });

    EXPECT_EQ (locateSampleFile (sample), juce::File ("/elsewhere/found.wav"));
    // Comparing addresses shows that the resolver gets the caller's own object and not a copy.
    EXPECT_EQ (seen, &sample);

    setSampleFileResolver ({});
    EXPECT_EQ (locateSampleFile (sample), juce::File ("/nowhere/kick.wav"));
}

//==============================================================================
TEST (ExpansionFolderNames, PlainPathNames)
{
    // Dots are refused only when they are the whole name, as in "." or "..", so "..hidden" and
    // "name.." pass. Wildcards and spaces pass too.
    for (const auto* name : { "Acme", "Drums Vol 1", "a.b", "..hidden", "name..", "kick*.wav" })
        EXPECT_TRUE (isPlainPathName (name)) << name;

    for (const auto* name : { "", ".", "..", "a/b", "a\\b", "../x", "/abs", "~", "~root", "Acme/" })
        EXPECT_FALSE (isPlainPathName (name)) << name;
}

TEST (ExpansionFolderNames, ABackslashIsAnUnderscoreInTheFileStemAndTheRestIsCheckedAsBefore)
{
    struct Case
    {
        const char* name;
        const char* stem;
        bool canNameFiles;
    };

    const Case cases[] = {
        { "Acme", "Acme", true },    { "a\\b", "a_b", true },
        { "\\", "_", true },         { "..\\up", ".._up", true },
        { "Pads\\", "Pads_", true }, { "say \"hi\"; now", "say \"hi\"; now", true },
        { "", "", false },           { ".", ".", false },
        { "..", "..", false },       { "a/b", "a/b", false },
        { "a\\/b", "a_/b", false },  { "/abs", "/abs", false },
        { "~root", "~root", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (makeNameFileStem (c.name), c.stem);
        // Stems can be fed back in without changing further: "a\b" gives "a_b", which has no
        // backslash left to replace.
        EXPECT_EQ (makeNameFileStem (makeNameFileStem (c.name)), c.stem) << "a stem is its own stem";
        EXPECT_EQ (canNameFiles (c.name), c.canNameFiles);
    }
}

//==============================================================================
class ExpansionFoldersTest : public ::testing::Test
{
protected:
    // Cleaning first as well removes what an interrupted earlier run left behind, since an
    // existing folder changes which one is chosen.
    void SetUp() override { clean(); }
    void TearDown() override { clean(); }

    void clean()
    {
        // Deletes these folders with everything in them from the documents folder. A test that
        // creates another top-level name there must add it to this list.
        for (const auto* name : { "Kavrino", "Acme", "Evil", "Escape" })
            documentsFolder().getChildFile (name).deleteRecursively();

        tree().deleteRecursively();
    }

    static juce::File tree() { return TestSupport::testHome().getChildFile ("expansion-folders"); }
};

TEST_F (ExpansionFoldersTest, UserExpansionsFolderChoosesAndCreates)
{
    const auto docs = documentsFolder();
    const auto candidate = docs.getChildFile ("Acme/Keys/Expansions");
    const auto shared = docs.getChildFile ("Kavrino/Expansions");

    // Neither exists: the candidate is created with its parents.
    EXPECT_EQ (getUserExpansionsFolder ("Acme", "Keys"), candidate);
    EXPECT_TRUE (candidate.isDirectory());

    // The candidate exists: it wins over the shared folder.
    makeFolder (shared);
    EXPECT_EQ (getUserExpansionsFolder ("Acme", "Keys"), candidate);

    // Missing candidate, shared folder present: the shared one, nothing created.
    EXPECT_EQ (getUserExpansionsFolder ("Acme", "Pads"), shared);
    EXPECT_FALSE (docs.getChildFile ("Acme/Pads").exists());

    // An empty second name drops that level.
    ASSERT_TRUE (shared.deleteRecursively());
    // The shared folder had to go first; while it exists it is preferred over creating a missing
    // candidate, as the "Pads" step shows.
    EXPECT_EQ (getUserExpansionsFolder ("Acme", {}), docs.getChildFile ("Acme/Expansions"));
    EXPECT_TRUE (docs.getChildFile ("Acme/Expansions").isDirectory());
}

TEST_F (ExpansionFoldersTest, NamesThatLeaveTheDocumentsFolderAreRefused)
{
    // Taken before any call, so the comparison at the end shows that refused names also create
    // nothing below the test home.
    const auto homeBefore = entriesBelow (TestSupport::testHome());

    struct Case
    {
        const char* first;
        const char* second;
    };

    for (const auto& c :
         { Case{ "..", "Keys" }, Case{ "Acme", ".." }, Case{ "../Escape", "Keys" }, Case{ "Acme", "a/b" },
           Case{ "/tmp", "Keys" }, Case{ "~", "Keys" }, Case{ ".", "" }, Case{ "Acme", "x\\y" } })
    {
        SCOPED_TRACE (juce::String (c.first) + " | " + c.second);
        // A backslash is refused here, although canNameFiles accepts it: "x\y" is not turned into
        // "x_y" for a folder.
        EXPECT_EQ (getUserExpansionsFolder (c.first, c.second), juce::File());
    }

    EXPECT_EQ (entriesBelow (TestSupport::testHome()), homeBefore);
}

TEST_F (ExpansionFoldersTest, WalkTriesSixParentsAtMost)
{
    // tree/l0/l1/.../l7, started at the deepest folder.
    auto start = tree();
    juce::Array<juce::File> levels;

    for (int i = 0; i < 8; ++i)
    {
        start = start.getChildFile ("l" + juce::String (i));
        levels.add (start);
    }

    // Creating the deepest folder creates all the levels above it.
    makeFolder (start);

    // levels[1] is the sixth parent of levels[7]; levels[0] the seventh.
    makeFolder (levels[0].getChildFile ("Expansions"));
    // Starting at l7, six parents up is l1 (7 - 6 = 1), so the folder in l0 is one step out of
    // reach.
    EXPECT_EQ (findFolderInOrAbove (start, { "Expansions" }), juce::File());

    makeFolder (levels[1].getChildFile ("Assets/Expansions"));
    EXPECT_EQ (findFolderInOrAbove (start, { "Expansions", "Assets/Expansions" }),
               levels[1].getChildFile ("Assets/Expansions"));

    // In one folder the first path given wins; a nearer folder wins over a farther one.
    makeFolder (levels[1].getChildFile ("Expansions"));
    EXPECT_EQ (findFolderInOrAbove (start, { "Expansions", "Assets/Expansions" }),
               levels[1].getChildFile ("Expansions"));

    makeFolder (levels[4].getChildFile ("Assets/Expansions"));
    // Distance counts before list order: levels[4], three parents up, matches only the second
    // path, yet beats levels[1], which holds both.
    EXPECT_EQ (findFolderInOrAbove (start, { "Expansions", "Assets/Expansions" }),
               levels[4].getChildFile ("Assets/Expansions"));

    // A file of that name is not a folder.
    ASSERT_TRUE (start.getChildFile ("Expansions").create().wasOk());
    // The file sits in the starting folder under the first path, so the walk must pass over it and
    // carry on upwards.
    EXPECT_EQ (findFolderInOrAbove (start, { "Expansions", "Assets/Expansions" }),
               levels[4].getChildFile ("Assets/Expansions"));

    EXPECT_EQ (findFolderInOrAbove ({}, { "Expansions" }), juce::File());
}

TEST_F (ExpansionFoldersTest, WalkNeverTriesTheRoot)
{
    // The root holds "etc"; a walk from a folder two levels below it must not find it.
    const auto rootEtc = juce::File ("/etc");

    if (! rootEtc.isDirectory())
        GTEST_SKIP() << "no /etc folder";

    makeFolder (tree());
    auto belowRoot = tree();

    // The root is its own parent, so the loop stops once the parent is the root. From /tmp/x it
    // moves to /tmp, whose parent and grandparent are both /, and ends there.
    while (belowRoot.getParentDirectory().getParentDirectory() != belowRoot.getParentDirectory())
        belowRoot = belowRoot.getParentDirectory();

    // belowRoot is now a folder directly below the root, such as /tmp.
    ASSERT_FALSE (belowRoot.getChildFile ("etc").exists());
    // The root is just one parent up, well within the six allowed, so the limit cannot explain the
    // empty result.
    EXPECT_EQ (findFolderInOrAbove (belowRoot, { "etc" }), juce::File());
    EXPECT_EQ (findFolderInOrAbove (tree(), { "etc" }), juce::File());
}

TEST_F (ExpansionFoldersTest, ExpansionsFolderNearProgramElseUserFolder)
{
    const auto program = tree().getChildFile ("install/bin");
    makeFolder (program);

    // With one name equal to the shared folder's and no second name, candidate and shared folder
    // are the same path.
    EXPECT_EQ (getExpansionsFolderFrom (program, "Kavrino", {}),
               documentsFolder().getChildFile ("Kavrino/Expansions"));

    makeFolder (tree().getChildFile ("install/Assets/Expansions"));
    // The match lies beside bin, under its parent install, so the search has to climb one level
    // before the user folder is considered.
    EXPECT_EQ (getExpansionsFolderFrom (program, "Kavrino", {}),
               tree().getChildFile ("install/Assets/Expansions"));
}
} // namespace
