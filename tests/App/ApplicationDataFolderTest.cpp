#include "App/ApplicationDataFolder.h"
#include "TestSupport.h"

#include <Parameters/AppDataLocation.h>

#include <gtest/gtest.h>

namespace
{
class ApplicationDataFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clean();
        setProgramFilesFolderForTesting (programFiles());
    }

    void TearDown() override
    {
        setProgramFilesFolderForTesting ({});
        setApplicationDataFolderProvider ({});
        clean();
    }

    static void clean()
    {
        userFirm().deleteRecursively();
        programFiles().deleteRecursively();
    }

    static juce::File userFirm() { return TestSupport::testHome().getChildFile (".config/Halvorquinte"); }
    static juce::File userFolder() { return userFirm().getChildFile ("Kavrino"); }
    static juce::File programFiles() { return TestSupport::testHome().getChildFile ("programfiles"); }
    static juce::File olderFolder() { return programFiles().getChildFile ("Halvorquinte/Kavrino"); }

    static void write (const juce::File& file, const juce::String& text)
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (text));
    }

    // Every file below the folder, as relative path -> content.
    static juce::StringPairArray contentsOf (const juce::File& folder)
    {
        juce::StringPairArray result;

        for (auto& f : folder.findChildFiles (juce::File::findFiles, true))
            result.set (f.getRelativePathFrom (folder), f.loadFileAsString());

        return result;
    }

    void fillOlderFolder()
    {
        write (olderFolder().getChildFile ("KavrinoAppData.xml"), "<KAVRINO_APP_STATE/>");
        write (olderFolder().getChildFile ("Instruments/Piano/Piano.kvrno"), "piano");
        write (olderFolder().getChildFile ("Instruments/Piano/Samples/deep/C4.txt"), "c4");
        write (olderFolder().getChildFile (".hidden"), "hidden");
        olderFolder().getChildFile ("EmptyFolder").createDirectory();
    }
};
} // namespace

TEST_F (ApplicationDataFolderTest, CreatesFolderUnderUserApplicationData)
{
    const auto folder = getApplicationDataFolder();

    EXPECT_EQ (folder, userFolder());
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_FALSE (programFiles().exists());
}

TEST_F (ApplicationDataFolderTest, FirstStartCopiesOlderFolderRecursivelyAndLeavesIt)
{
    fillOlderFolder();
    const auto olderContents = contentsOf (olderFolder());
    ASSERT_EQ (olderContents.size(), 4);

    EXPECT_EQ (getApplicationDataFolder(), userFolder());

    EXPECT_EQ (contentsOf (userFolder()), olderContents);
    EXPECT_TRUE (userFolder().getChildFile ("EmptyFolder").isDirectory());
    EXPECT_EQ (contentsOf (olderFolder()), olderContents);
}

TEST_F (ApplicationDataFolderTest, SecondStartLeavesBothPlacesAlone)
{
    fillOlderFolder();
    getApplicationDataFolder();

    write (userFolder().getChildFile ("KavrinoAppData.xml"), "<KAVRINO_APP_STATE changed=\"1\"/>");
    write (olderFolder().getChildFile ("AddedLater.txt"), "later");
    const auto userContents = contentsOf (userFolder());
    const auto olderContents = contentsOf (olderFolder());

    getApplicationDataFolder();

    EXPECT_EQ (contentsOf (userFolder()), userContents);
    EXPECT_EQ (contentsOf (olderFolder()), olderContents);
    EXPECT_FALSE (userFolder().getChildFile ("AddedLater.txt").exists());
}

TEST_F (ApplicationDataFolderTest, ExistingEmptyUserFolderIsNotFilledFromOlderFolder)
{
    fillOlderFolder();
    ASSERT_TRUE (userFolder().createDirectory());

    getApplicationDataFolder();

    EXPECT_EQ (contentsOf (userFolder()).size(), 0);
}

TEST_F (ApplicationDataFolderTest, InstalledHookGivesTheModuleThisFolder)
{
    fillOlderFolder();
    installApplicationDataFolderHook();

    // The module's first look at the folder runs the migration too.
    EXPECT_EQ (resolveApplicationDataFolder(), userFolder());
    EXPECT_EQ (locateAppDataFile(), userFolder().getChildFile ("KavrinoAppData.xml"));
    EXPECT_EQ (locateAppDataFile().loadFileAsString(), "<KAVRINO_APP_STATE/>");
}
