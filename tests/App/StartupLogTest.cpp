/*
 * Writes startup log lines to the real file and reads its bytes back, which shows line ends and
 * encoding exactly. Both tests delete the file first, so lines from earlier runs cannot count.
 */
#include "App/StartupLog.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
juce::File startupLogFile() { return TestSupport::testHome().getChildFile ("tmp/Kavrino_startup.log"); }

using TestSupport::fileBytes;

juce::String timeText (juce::Time t) { return t.toString (true, true, true, false); }
} // namespace

TEST (StartupLogTest, AppendsTimeStampedCrLfLinesToTheTempFolderFile)
{
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
    // Stops the test if the writer's temp folder is not the one read here.
    ASSERT_EQ (temp.getChildFile ("Kavrino_startup.log"), startupLogFile());
    startupLogFile().deleteFile();
    ASSERT_TRUE (startupLogFile().replaceWithText ("earlier run\r\n"));

    const auto before = juce::Time::getCurrentTime();
    writeStartupLog ("Main::initialise begin");
    writeStartupLog (juce::String::fromUTF8 ("MainWindow ctor done \xc3\xa9"));
    const auto after = juce::Time::getCurrentTime();

    const auto bytes = fileBytes (startupLogFile());
    // Searching backwards from position 0 can only match at the very start.
    ASSERT_EQ (bytes.rfind ("earlier run\r\n", 0), 0u) << "the file is appended to, never truncated";

    juce::StringArray lines;
    // 13 is the length of "earlier run" with its CR and LF. Splitting at LF leaves the CR on each
    // line and an empty third entry.
    lines.addTokens (juce::String::fromUTF8 (bytes.data() + 13, (int) bytes.size() - 13), "\n", {});
    ASSERT_EQ (lines.size(), 3);
    EXPECT_TRUE (lines[2].isEmpty());

    const juce::String messages[] = { "Main::initialise begin",
                                      juce::String::fromUTF8 ("MainWindow ctor done \xc3\xa9") };

    for (int i = 0; i < 2; ++i)
    {
        const auto suffix = " " + messages[i] + "\r";
        ASSERT_TRUE (lines[i].endsWith (suffix)) << lines[i];

        const auto stamp = lines[i].dropLastCharacters (suffix.length());
        // The second may change between the two readings, so either is accepted.
        EXPECT_TRUE (stamp == timeText (before) || stamp == timeText (after)) << stamp;
        EXPECT_TRUE (stamp.endsWith ("am") || stamp.endsWith ("pm")) << stamp;
    }
}

TEST (StartupLogTest, NewFileHasNoByteOrderMark)
{
    startupLogFile().deleteFile();
    writeStartupLog ("Main::initialise begin");

    const auto bytes = fileBytes (startupLogFile());
    ASSERT_FALSE (bytes.empty());
    EXPECT_TRUE (bytes[0] >= '1' && bytes[0] <= '9') << bytes; // the day of month comes first
    // 25 is the message's 22 characters, the space before it, CR and LF.
    EXPECT_EQ (bytes.substr (bytes.size() - 25), " Main::initialise begin\r\n");
}
