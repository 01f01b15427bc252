/*
 * Checks how the GUI assets folder is picked. A folder counts as usable by the files in it, a walk
 * up from the module or the executable looks for such a folder near the program, and per-user
 * folders serve when that walk finds nothing. The fixture builds a temporary tree and passes the
 * start files to the code under test, which keeps them beyond a single test, so they have to be
 * reset afterwards. The per-user cases write to the application data folder itself, which also has
 * to be emptied between tests.
 */
#include "Parameters/AssetsLocation.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// This lies outside the temporary tree. Files that tests put here go away because TearDown deletes
// the Kavrino and Halvorquinte folders whole, including anything else found in them.
juce::File userData() { return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory); }

// createDirectory also makes missing parents and succeeds on an existing folder, so deep paths and
// repeated calls both work. A failed ASSERT leaves this helper alone: the failure is recorded, but
// the calling test runs on.
void touch (const juce::File& file)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText ("x"));
}

/** A temporary tree for the rule, with the start files stood in, and clean per-user folders. */
class GuiAssetsFolderRule : public testing::Test
{
protected:
    juce::File root = TestSupport::freshFolder ("rule-tree");

    void TearDown() override
    {
        // The start files are held outside the fixture. Without this reset the next test would
        // begin with paths into the tree that is deleted below.
        setGuiAssetsStartFiles ({}, {});
        // A usable folder left here would be found by later tests that expect the plain
        // Kavrino/Assets answer.
        userData().getChildFile ("Kavrino").deleteRecursively();
        userData().getChildFile ("Halvorquinte").deleteRecursively();
        root.deleteRecursively();
    }

    /** A module file at the path below the tree, with a missing executable. */
    juce::File startFrom (const juce::String& modulePath)
    {
        const auto module = root.getChildFile (modulePath);
        touch (module);
        // The executable is deliberately a path that does not exist, so a folder found near the
        // program can come from the module alone.
        setGuiAssetsStartFiles (module, root.getChildFile ("no/such/program"));
        return module;
    }
};

TEST_F (GuiAssetsFolderRule, UsableFolders)
{
    struct Case
    {
        const char* file; // made below the folder; nullptr for none
        bool usable;
    };

    // The named default images count directly in the folder or in Images. In Backgrounds or
    // Images/Backgrounds a file of another kind counts too, as notes.txt shows, but it must lie
    // directly there: Backgrounds/Abstract/a.png is one level too deep.
    const Case cases[] = {
        { "default_knob.png", true },
        { "default_vertfader.png", true },
        { "default_onButton.png", true },
        { "default_bg.png", true },
        { "Images/default_bg.png", true },
        { "Images/Backgrounds/a.png", true },
        { "Backgrounds/notes.txt", true },
        { "default_offButton.png", false },
        { "Images/Knobs/default_knob.png", false },
        { "Backgrounds/Abstract/a.png", false },
        { "Images/Backgrounds/User/a.png", false },
        { "Fonts/a.ttf", false },
        { nullptr, false },
    };

    for (const auto& c : cases)
    {
        // The rows share one folder name, so each must start empty: a default_knob.png left from
        // the first row would make the later false rows usable.
        const auto folder = TestSupport::freshFolder ("usable");
        if (c.file != nullptr)
            touch (folder.getChildFile (c.file));

        EXPECT_EQ (isUsableAssetsFolder (folder), c.usable) << (c.file != nullptr ? c.file : "(empty)");
    }

    EXPECT_FALSE (isUsableAssetsFolder (root.getChildFile ("missing")));
    touch (root.getChildFile ("plain"));
    EXPECT_FALSE (isUsableAssetsFolder (root.getChildFile ("plain")));
}

TEST_F (GuiAssetsFolderRule, BackgroundsCountByAFileAmongManySubFolders)
{
    // Whatever order the folder lists in, sub-folders before the one file must not end the look.
    const auto folder = TestSupport::freshFolder ("usable");
    for (int i = 0; i < 24; ++i)
        touch (folder.getChildFile ("Backgrounds/Set" + juce::String (i) + "/a.png"));
    // A link to a folder must be treated like a sub-folder, not counted as the one file that makes
    // Backgrounds qualify.
    ASSERT_TRUE (folder.getChildFile ("Backgrounds/Set0")
                     .createSymbolicLink (folder.getChildFile ("Backgrounds/Linked"), true));

    EXPECT_FALSE (isUsableAssetsFolder (folder));

    touch (folder.getChildFile ("Backgrounds/one.png"));
    EXPECT_TRUE (isUsableAssetsFolder (folder));
}

TEST_F (GuiAssetsFolderRule, WalksUpEightFoldersFromTheStart)
{
    struct Case
    {
        const char* assets; // the assets folder made below the tree
        bool found;
    };

    // The module sits in a/b/c/d/e/f/g/h: "h" is the first folder tested, "a" the eighth.
    const Case cases[] = {
        { "a/b/c/d/e/f/g/h/Assets", true },
        { "a/b/c/d/e/f/g/h/Resources/Assets", true },
        { "a/b/c/d/e/f/g/h/KavrinoPCFinal/Resources/Assets", true },
        { "a/b/c/d/e/f/g/h/Contents/Resources/Assets", true },
        { "a/b/c/d/Assets", true },
        { "a/Assets", true },
        { "a/KavrinoPCFinal/Resources/Assets", true },
        { "Assets", false },
        { "a/b/c/d/e/f/g/h/Other/Assets", false },
    };

    for (const auto& c : cases)
    {
        // Rows must not see each other's folders. The Assets in h from the first row is nearer
        // than a/Assets, for example, and would win there. The module file goes too, so startFrom
        // makes it again.
        root.deleteRecursively();
        const auto module = startFrom ("a/b/c/d/e/f/g/h/module.so");
        const auto assets = root.getChildFile (c.assets);
        touch (assets.getChildFile ("default_knob.png"));

        EXPECT_EQ (findAssetsFolderNear (module), c.found ? assets : juce::File()) << c.assets;
        // With nothing usable near the module, the answer is the per-user default path, although
        // no such folder exists in this test.
        EXPECT_EQ (getGuiAssetsFolder(), c.found ? assets : userData().getChildFile ("Kavrino/Assets"))
            << c.assets;
    }
}

TEST_F (GuiAssetsFolderRule, TheNearestQualifyingFolderWinsInTheTestedOrder)
{
    const auto module = startFrom ("bin/Kavrino");
    const auto bin = module.getParentDirectory();

    // Beside the module: Assets before Resources/Assets; an unusable one is passed over.
    bin.getChildFile ("Assets").createDirectory();
    touch (bin.getChildFile ("Resources/Assets/default_bg.png"));
    // This one is usable from the start but lies one folder further up, so both places beside the
    // module must win over it.
    touch (root.getChildFile ("Assets/default_knob.png"));
    EXPECT_EQ (findAssetsFolderNear (module), bin.getChildFile ("Resources/Assets"));
    // A start that is itself a folder is searched first, before its parent. Starting at the parent
    // would give the Assets folder in root instead.
    EXPECT_EQ (findAssetsFolderNear (bin), bin.getChildFile ("Resources/Assets"));

    touch (bin.getChildFile ("Assets/Images/Backgrounds/a.png"));
    EXPECT_EQ (findAssetsFolderNear (module), bin.getChildFile ("Assets"));

    // A start path that does not exist gives no result, even though a usable Assets folder lies
    // above it in root.
    EXPECT_EQ (findAssetsFolderNear (root.getChildFile ("missing/file")), juce::File());
    EXPECT_EQ (findAssetsFolderNear (juce::File()), juce::File());
}

TEST_F (GuiAssetsFolderRule, AssetsBesideTheModuleWinOverEveryPerUserFolder)
{
    const auto module = startFrom ("program/Kavrino");
    for (const auto* path : { "Kavrino/Assets", "Kavrino/GuiAssets", "Halvorquinte/Kavrino/Assets" })
        touch (userData().getChildFile (path).getChildFile ("default_knob.png"));

    EXPECT_EQ (getGuiAssetsFolder(), userData().getChildFile ("Kavrino/Assets"));

    // The same per-user folders are still usable here, so the changed answer is due to the new
    // folder beside the module.
    touch (module.getSiblingFile ("Assets/default_knob.png"));
    EXPECT_EQ (getGuiAssetsFolder(), module.getSiblingFile ("Assets"));
}

TEST_F (GuiAssetsFolderRule, TheExecutableIsTriedAfterTheModuleAndStandsInForAMissingOne)
{
    const auto module = root.getChildFile ("plugin/X.so");
    const auto program = root.getChildFile ("host/bin/host");
    touch (module);
    touch (program);
    // The walk from the module finds nothing at this point, so the lookup goes on to the
    // executable.
    touch (program.getSiblingFile ("Resources/Assets/default_knob.png"));
    setGuiAssetsStartFiles (module, program);
    EXPECT_EQ (getGuiAssetsFolder(), program.getSiblingFile ("Resources/Assets"));

    touch (module.getSiblingFile ("Assets/default_knob.png"));
    EXPECT_EQ (getGuiAssetsFolder(), module.getSiblingFile ("Assets"));

    // A module file that does not exist is replaced by the executable.
    setGuiAssetsStartFiles (root.getChildFile ("plugin/gone.so"), program);
    // The Assets folder beside the missing module is still there and usable. That it is not
    // returned shows that no walk starts from a module path without a file.
    EXPECT_EQ (getGuiAssetsFolder(), program.getSiblingFile ("Resources/Assets"));
}

TEST_F (GuiAssetsFolderRule, AStagedLinuxBundleFindsItsResourcesAssets)
{
    const auto module = startFrom ("X.vst3/Contents/x86_64-linux/X.so");
    const auto assets = root.getChildFile ("X.vst3/Contents/Resources/Assets");
    // The walk tests x86_64-linux first and finds nothing, then Contents, where Resources/Assets
    // matches. One image in Images/Backgrounds is enough to qualify it.
    touch (assets.getChildFile ("Images/Backgrounds/only.png"));

    EXPECT_EQ (findAssetsFolderNear (module), assets);
    EXPECT_EQ (getGuiAssetsFolder(), assets);
}

TEST_F (GuiAssetsFolderRule, PerUserFallbacksInOrder)
{
    startFrom ("program/Kavrino");
    const auto user = userData();
    const char* const order[] = { "Kavrino/Assets", "Kavrino/GuiAssets", "Halvorquinte/Kavrino/Assets",
                                  "Halvorquinte/Kavrino/Resources/Assets" };

    // All four folders qualify at the start. The loop below then disables the current winner each
    // time, so the next one in the order has to take over.
    for (const auto* path : order)
        touch (user.getChildFile (path).getChildFile ("Backgrounds/a.png"));

    for (const auto* path : order)
    {
        EXPECT_EQ (getGuiAssetsFolder(), user.getChildFile (path)) << path;
        // Emptied, the folder stays but no longer qualifies.
        user.getChildFile (path).getChildFile ("Backgrounds/a.png").deleteFile();
    }

    // Nothing qualifies: the library folder when it exists, else Kavrino/Assets, never created.
    EXPECT_EQ (getGuiAssetsFolder(), user.getChildFile ("Kavrino/GuiAssets"));
    // This removes both Kavrino folders. The two under Halvorquinte still exist but are empty, and
    // they are not used as a last resort.
    user.getChildFile ("Kavrino").deleteRecursively();
    EXPECT_EQ (getGuiAssetsFolder(), user.getChildFile ("Kavrino/Assets"));
    EXPECT_FALSE (user.getChildFile ("Kavrino/Assets").exists());
}

TEST_F (GuiAssetsFolderRule, AStandInFolderOverridesTheRule)
{
    startFrom ("program/Kavrino");
    // The folder is never created, so the provider's answer is taken without the usable-folder
    // check.
    const auto standIn = root.getChildFile ("stand-in");
    setGuiAssetsFolderProvider ([standIn] { return standIn; });
    EXPECT_EQ (getGuiAssetsFolder(), standIn);
    // An empty function brings the normal rule back. TearDown does not clear the provider, so this
    // line has to be reached; the check above is an EXPECT, which does not end the test on
    // failure.
    setGuiAssetsFolderProvider ({});
    EXPECT_EQ (getGuiAssetsFolder(), userData().getChildFile ("Kavrino/Assets"));
}

} // namespace
