#include "App/AppSettings.h"
#include "App/AppUpdateChecker.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct AppSettingsFixture : public ::testing::Test
{
    AppSettingsFixture()
    {
        AppSettings::closeFiles();
        file.deleteFile();
        aside.deleteFile();
    }

    ~AppSettingsFixture() override
    {
        AppSettings::closeFiles();
        file.deleteFile();
        aside.deleteFile();
    }

    const juce::File file = AppSettings::getSettingsFile();
    const juce::File aside = file.getSiblingFile ("Kavrino.settings.unreadable");
};

TEST_F (AppSettingsFixture, LivesInTheUserApplicationDataFolder)
{
    const auto config = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    EXPECT_EQ (config, TestSupport::testHome().getChildFile (".config"));
    EXPECT_EQ (file, config.getChildFile ("Kavrino").getChildFile ("Kavrino.settings"));
}

TEST_F (AppSettingsFixture, TheSkippedVersionSurvivesANewRead)
{
    EXPECT_EQ (AppUpdateChecker::getSkippedVersion(), "");
    AppUpdateChecker::setSkippedVersion ("2.6.0");
    // Saved at once, before anything closes the file.
    EXPECT_TRUE (file.loadFileAsString().contains ("skippedUpdateVersion"));

    AppSettings::closeFiles();
    EXPECT_EQ (AppUpdateChecker::getSkippedVersion(), "2.6.0");

    AppUpdateRelease release;
    for (const auto& [version, skipped] : std::vector<std::pair<juce::String, bool>>{
             { "2.6.0", true }, { "v2.6", true }, { "2.6.0.0", true }, { "2.6.1", false }, { "", false } })
    {
        release.version = version;
        EXPECT_EQ (AppUpdateChecker::isSkipped (release), skipped) << version;
    }

    // Skipping another version replaces it.
    AppUpdateChecker::setSkippedVersion ("2.7");
    AppSettings::closeFiles();
    EXPECT_EQ (AppUpdateChecker::getSkippedVersion(), "2.7");
}

TEST_F (AppSettingsFixture, ADamagedFileIsPutAsideUnread)
{
    const char good[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>"
                        "<VALUE name=\"skippedUpdateVersion\" val=\"2.9\"/></PROPERTIES>\n";
    // A processing instruction inside the root (JUCE's reader never ends on it), a NUL byte, bad UTF-8.
    const std::vector<std::string> damaged{
        "<PROPERTIES><?x?><VALUE name=\"skippedUpdateVersion\" val=\"2.9\"/></PROPERTIES>",
        std::string ("<PROPERTIES><VALUE name=\"skippedUpdateVersion\" val=\"2.9\"/>") + '\0' +
            "</PROPERTIES>",
        "<PROPERTIES><VALUE name=\"skippedUpdateVersion\" val=\"\xff\xfe\"/></PROPERTIES>",
        // Nested values that JUCE cannot write back on one line (an element after text that holds
        // elements of its own or wraps its attributes): it would crash while reading them.
        "<PROPERTIES><VALUE name=\"nested\">x<A><B/></A></VALUE></PROPERTIES>",
        "<PROPERTIES><VALUE name=\"nested\"><A>t<B>u<C/></B></A></VALUE></PROPERTIES>",
        "<PROPERTIES><VALUE name=\"nested\"><A>t<B "
        "a=\"0123456789012345678901234567890123456789012345678901234567890\" "
        "b=\"1\"/></A></VALUE></PROPERTIES>",
    };

    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithData (good, sizeof (good) - 1));
    EXPECT_EQ (AppUpdateChecker::getSkippedVersion(), "2.9");

    for (const auto& bytes : damaged)
    {
        AppSettings::closeFiles();
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
        EXPECT_EQ (AppUpdateChecker::getSkippedVersion(), "");
        EXPECT_EQ (TestSupport::fileBytes (aside), bytes);

        // The settings start empty and save as usual.
        AppUpdateChecker::setSkippedVersion ("3.0");
        AppSettings::closeFiles();
        EXPECT_EQ (AppUpdateChecker::getSkippedVersion(), "3.0");
    }
}
} // namespace
