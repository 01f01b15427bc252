/*
 * Checks a log held in memory as one growing text. Lines arrive in two ways: through the KLog
 * listener callback, which keeps levels from 2 upwards under a fixed tag, and through a direct
 * writer that takes the tag from its caller. Both ways end in the same text, which can be read,
 * cleared or copied to the clipboard and must stay whole when several threads write at once.
 */
#include "Parameters/KMemoryLog.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <thread>
#include <vector>

namespace
{
juce::String timeText (juce::Time t) { return t.toString (true, true, true, true); }

// Checks one line: the local time (taken between before and after), " <tag> ", the message, "\n".
void expectLine (const juce::String& line, juce::Time before, juce::Time after, const juce::String& tag,
                 const juce::String& message)
{
    const auto suffix = " <" + tag + "> " + message + "\n";
    // A failed ASSERT leaves just this helper, which is enough to keep the cut below from working
    // on a line with another ending.
    ASSERT_TRUE (line.endsWith (suffix)) << line;

    const auto stamp = line.dropLastCharacters (suffix.length());
    // The text is exact to the second. If the clock ticks during the call, say from 13:05:07 to
    // 13:05:08, the stamp matches one of the two ends.
    EXPECT_TRUE (stamp == timeText (before) || stamp == timeText (after)) << stamp;
}
} // namespace

TEST (KMemoryLogTest, OnlyWarningsAndErrorsAreKeptTaggedVEDAvadev)
{
    struct Case
    {
        int level;
        bool kept;
    };

    // The threshold is 2 with no upper end: 42 is kept like an error, and -1 is dropped like a
    // debug message.
    const Case cases[] = {
        { -1, false }, { 0, false }, { 1, false }, { 2, true }, { 3, true }, { 42, true }
    };

    for (const auto& c : cases)
    {
        KMemoryLog log;
        const auto before = juce::Time::getCurrentTime();
        log.logMessage ("disk nearly full", c.level);
        const auto after = juce::Time::getCurrentTime();

        if (! c.kept)
        {
            EXPECT_TRUE (log.getText().isEmpty()) << c.level;
            continue;
        }

        SCOPED_TRACE (c.level);
        // The first newline being the last character proves that exactly one line was added.
        EXPECT_EQ (log.getText().indexOfChar ('\n'), log.getText().length() - 1);
        expectLine (log.getText(), before, after, "VEDAvadev", "disk nearly full");
    }
}

TEST (KMemoryLogTest, TaggedLinesAccumulateInOrderUntilCleared)
{
    KMemoryLog log;
    const auto before = juce::Time::getCurrentTime();
    KMemoryLog::writeTagged (log, "Export", "Packaging started");
    KMemoryLog::writeTagged (log, "ServerExportClient", "Upload 50%");
    log.logMessage ("ignored", 1);
    log.logMessage ("Build failed", 3);
    const auto after = juce::Time::getCurrentTime();

    juce::StringArray lines;
    lines.addTokens (log.getText(), "\n", {});
    ASSERT_EQ (lines.size(), 4); // three lines and the empty rest after the last "\n"
    EXPECT_TRUE (lines[3].isEmpty());

    // Splitting removed the newline, so it is put back for the helper, which checks it as part of
    // the ending.
    expectLine (lines[0] + "\n", before, after, "Export", "Packaging started");
    expectLine (lines[1] + "\n", before, after, "ServerExportClient", "Upload 50%");
    expectLine (lines[2] + "\n", before, after, "VEDAvadev", "Build failed");
    EXPECT_FALSE (log.getText().contains ("\r"));

    log.clearExportLogLines();
    EXPECT_TRUE (log.getText().isEmpty());

    KMemoryLog::writeTagged (log, "Export", "again");
    EXPECT_TRUE (log.getText().endsWith ("<Export> again\n"));
}

TEST (KMemoryLogTest, RegistersWithKLogForItsLifetime)
{
    auto log = std::make_unique<KMemoryLog>();
    // Taken while the object is alive; after the reset the pointer is merely compared, not
    // followed.
    KLog::KLogListener* asListener = log.get();
    EXPECT_TRUE (KLog::getLogFile().getListeners().contains (asListener));

    log.reset();
    EXPECT_FALSE (KLog::getLogFile().getListeners().contains (asListener));
}

TEST (KMemoryLogTest, ConcurrentWritersLoseNoLines)
{
    KMemoryLog log;
    constexpr int threads = 4;
    constexpr int linesPerThread = 500;

    std::vector<std::thread> writers;

    for (int t = 0; t < threads; ++t)
        writers.emplace_back (
            [&log, t]
            {
                for (int i = 0; i < linesPerThread; ++i)
                    KMemoryLog::writeTagged (log, "Export", juce::String (t) + "-" + juce::String (i));
            });

    // This thread writes through the other entry point and reads now and then, so both ways in and
    // the reader compete for the text. The total is (4 + 1) * 500 = 2500 lines.
    for (int i = 0; i < linesPerThread; ++i)
    {
        if (i % 100 == 0)
            (void) log.getText();
        log.logMessage ("warn " + juce::String (i), 2);
    }

    for (auto& w : writers)
        w.join();

    juce::StringArray lines;
    lines.addLines (log.getText().trimEnd());
    EXPECT_EQ (lines.size(), (threads + 1) * linesPerThread);

    // A line without a finished tag would mean that two writers had mixed their text.
    for (const auto& line : lines)
        EXPECT_TRUE (line.contains ("> ")) << line;
}

TEST (KMemoryLogTest, CopiesWholeTextToClipboard)
{
    // The X11 clipboard needs a display.
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display";

    KMemoryLog log;
    KMemoryLog::writeTagged (log, "Export", "one");
    KMemoryLog::writeTagged (log, "Export", "two");

    // Held across the copy and the read, because the clipboard is shared beyond this process.
    const TestSupport::ClipboardLock clipboard;
    log.copyExportLogToClipboard();
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), log.getText());
}
