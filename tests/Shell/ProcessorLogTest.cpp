/*
 * Checks the text log that writeProcessorLog appends to, byte for byte, and the DebugLabel
 * component that shows a message beside a level name. The log tests share one folder under the
 * test home; the fixture deletes it before and after a test, so a test starts without a log file
 * and sets up for itself what should already be there. Times are passed in as fixed local times to
 * keep the expected text independent of the clock, except where the default argument is tested.
 * The label tests use no files.
 */
#include "ProcessorLog.h"
#include "Parameters/KLog.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using TestSupport::fileBytes;

juce::File firmFolder() { return TestSupport::testHome().getChildFile (".config/Quenlark"); }

class ProcessorLogTest : public ::testing::Test
{
protected:
    // The folder is deleted, not just emptied, so the first write of a test also has to make the
    // missing parent folders.
    void SetUp() override { firmFolder().deleteRecursively(); }
    void TearDown() override { firmFolder().deleteRecursively(); }

    static juce::File logFile()
    {
        return firmFolder().getChildFile ("Kavrino/Logs/Kavrino_Processor_Log.txt");
    }
};
} // namespace

TEST_F (ProcessorLogTest, FileLivesUnderTheFirmFolderOfUserApplicationData)
{
    EXPECT_EQ (getProcessorLogFile(), logFile());
    // Four steps up from the file, past Logs, Kavrino and Quenlark, must reach JUCE's own
    // application data folder, which checks the path independently of testHome().
    EXPECT_EQ (getProcessorLogFile()
                   .getParentDirectory()
                   .getParentDirectory()
                   .getParentDirectory()
                   .getParentDirectory(),
               juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));
}

TEST_F (ProcessorLogTest, TimeTextIsDayMonthYearAndTwelveHourClock)
{
    // The cases cover the edges of the twelve-hour clock: hour 0 reads 12am and hour 12 reads
    // 12pm. Day and hour have no leading zero, minutes and seconds do, and 999 milliseconds are
    // cut off instead of rounding 59 seconds up.
    struct Case
    {
        juce::Time time;
        const char* expected;
    };

    // juce::Time takes 0-based months.
    const Case cases[] = {
        { juce::Time (2026, 2, 5, 21, 4, 7, 0, true), "5 Mar 2026 9:04:07pm" },
        { juce::Time (2026, 2, 5, 9, 4, 7, 0, true), "5 Mar 2026 9:04:07am" },
        { juce::Time (2026, 11, 31, 0, 0, 0, 0, true), "31 Dec 2026 12:00:00am" },
        { juce::Time (2026, 0, 1, 12, 30, 59, 999, true), "1 Jan 2026 12:30:59pm" },
        { juce::Time (2027, 6, 14, 23, 59, 5, 0, true), "14 Jul 2027 11:59:05pm" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (processorLogTimeText (c.time), c.expected);
}

TEST_F (ProcessorLogTest, LinesAreAppendedInCallOrderWithCrLf)
{
    const juce::Time second (2026, 2, 5, 21, 4, 7, 0, true);

    writeProcessorLog ("loadSamplesForPreset: 3 layers", second);
    writeProcessorLog ("Drop rejected: not an audio file", second);
    // The line feed inside the message becomes CR LF as well, and the second half gets no time of
    // its own.
    writeProcessorLog ("two\nlines", second);

    EXPECT_EQ (fileBytes (logFile()), "5 Mar 2026 9:04:07pm: loadSamplesForPreset: 3 layers\r\n"
                                      "5 Mar 2026 9:04:07pm: Drop rejected: not an audio file\r\n"
                                      "5 Mar 2026 9:04:07pm: two\r\nlines\r\n");
}

TEST_F (ProcessorLogTest, KeepsEarlierContentAndWritesNoByteOrderMark)
{
    ASSERT_TRUE (logFile().getParentDirectory().createDirectory());
    ASSERT_TRUE (logFile().replaceWithText ("from an earlier session\r\n"));

    // The bytes c3 a9 are one UTF-8 character and must reach the file unchanged.
    writeProcessorLog (juce::String::fromUTF8 ("Kick \xc3\xa9.wav"),
                       juce::Time (2026, 2, 5, 21, 4, 7, 0, true));

    EXPECT_EQ (fileBytes (logFile()),
               "from an earlier session\r\n5 Mar 2026 9:04:07pm: Kick \xc3\xa9.wav\r\n");
}

TEST_F (ProcessorLogTest, CurrentTimeIsUsedByDefault)
{
    // The second may change during the write, so the time is taken on both sides and either text
    // is accepted.
    const auto before = processorLogTimeText (juce::Time::getCurrentTime());
    writeProcessorLog ("now");
    const auto after = processorLogTimeText (juce::Time::getCurrentTime());

    const auto line = juce::String (fileBytes (logFile()));
    EXPECT_TRUE (line == before + ": now\r\n" || line == after + ": now\r\n") << line;
}

TEST_F (ProcessorLogTest, AFolderThatCannotBeMadeDropsTheLineQuietly)
{
    // A file where the "Logs" folder should be.
    ASSERT_TRUE (firmFolder().getChildFile ("Kavrino").createDirectory());
    ASSERT_TRUE (firmFolder().getChildFile ("Kavrino/Logs").replaceWithText ("in the way"));

    writeProcessorLog ("lost");

    EXPECT_EQ (fileBytes (firmFolder().getChildFile ("Kavrino/Logs")), "in the way");
    EXPECT_FALSE (logFile().exists());
}

//==============================================================================
TEST (DebugLabelTest, ShowsTheMessageAndTheLevelNameInRed)
{
    DebugLabel label ("Sample missing", 2);

    EXPECT_EQ (label.getMessageLabel().getName(), "message_label");
    EXPECT_EQ (label.getLevelLabel().getName(), "level_label");
    EXPECT_EQ (label.getMessageLabel().getText(), "Sample missing");
    EXPECT_EQ (label.getLevelLabel().getText(), "Level: Warning");
    EXPECT_EQ (label.getLevelLabel().findColour (juce::Label::textColourId), juce::Colour (0xffff0000));
    EXPECT_EQ (label.getNumChildComponents(), 2);
    EXPECT_TRUE (label.getMessageLabel().isVisible());
    EXPECT_TRUE (label.getLevelLabel().isVisible());
    EXPECT_EQ (label.getLevelLabel().getParentComponent(), &label);
    // A negative level reads as Error. The temporary label lives to the end of the statement, long
    // enough for the comparison.
    EXPECT_EQ (DebugLabel ("x", -1).getLevelLabel().getText(), "Level: Error");
    EXPECT_FLOAT_EQ (label.getFontHeight(), label.getLevelLabel().getFont().getHeight());
}

TEST (DebugLabelTest, LevelTakesItsTextWidthAtTheRightAndTheMessageTheRest)
{
    DebugLabel label ("Sample missing", 1);
    const auto textWidth = label.getLevelLabel().getFont().getStringWidth ("Level: Status");
    // Keeps textWidth - 5 below a positive width.
    ASSERT_GT (textWidth, 10);

    label.setSize (textWidth + 200, 24);
    EXPECT_EQ (label.getLevelLabel().getBounds(), juce::Rectangle<int> (200, 0, textWidth, 24));
    EXPECT_EQ (label.getMessageLabel().getBounds(), juce::Rectangle<int> (0, 0, 200, 24));

    // Narrower than the level text: the level label gets everything.
    label.setSize (textWidth - 5, 18);
    EXPECT_EQ (label.getLevelLabel().getBounds(), juce::Rectangle<int> (0, 0, textWidth - 5, 18));
    EXPECT_EQ (label.getMessageLabel().getWidth(), 0);
}
