/*
 * Checks the shared day log and the separate trace files by calling their writers and comparing
 * the raw bytes, and checks how the log tells its listeners. The log is one object shared by the
 * tests in a process, so tests take a listener count or file size first and judge what they add to
 * it. Creating a recorder subscribes it and destroying it unsubscribes it, so its scope decides
 * what it hears. The test that renames the day file puts the name back for those that follow,
 * while the trace tests delete their folder before and after.
 */
#include "Parameters/KLog.h"
#include "Parameters/AppDataLocation.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace
{
// JUCE on Linux keeps user application data in .config under the home folder, so the paths built
// from this match what the code under test resolves there.
juce::File userAppData() { return TestSupport::testHome().getChildFile (".config"); }

// The raw bytes, so that a byte-order mark or a lone "\n" would show.
using TestSupport::fileBytes;

// A fixed local time, so trace lines can be compared byte for byte.
const juce::Time fixedTime (2023, 11, 4, 13, 5, 7, 0, true);

// Has no registration code of its own: the base class adds it to the log's list on construction
// and takes it off on destruction.
struct LogRecorder : public KLog::KLogListener
{
    void logMessage (const juce::String& message, int level) override
    {
        received.add (message + ":" + juce::String (level));
    }

    juce::StringArray received;
};

// The trace writers append, so a file left by another test would break the exact byte comparisons.
// Clearing the folder on both sides also makes each test create it anew.
class KLogTraceTest : public ::testing::Test
{
protected:
    void SetUp() override { traceFolder().deleteRecursively(); }
    void TearDown() override { traceFolder().deleteRecursively(); }

    static juce::File traceFolder() { return userAppData().getChildFile ("Kavrino/Logs"); }
};
} // namespace

TEST (KLogTest, LogFileNameUsesMonthAndDayWithoutLeadingZero)
{
    struct Case
    {
        int month; // 0-based, as juce::Time takes it
        int day;
        const char* expected;
    };

    // The year used below is 2024, a leap year, so month 1 with day 29 is a real date and gives
    // Feb29 instead of rolling over into March.
    const Case cases[] = { { 11, 4, "kavrinoLogDec4.md" },
                           { 0, 1, "kavrinoLogJan1.md" },
                           { 8, 30, "kavrinoLogSep30.md" },
                           { 1, 29, "kavrinoLogFeb29.md" } };

    // One minute before midnight in local time: a name built from UTC would already show the next
    // day in zones behind UTC.
    for (const auto& c : cases)
        EXPECT_EQ (KLog::createLogFileName (juce::Time (2024, c.month, c.day, 23, 59, 0, 0, true)),
                   c.expected);

    EXPECT_EQ (KLog::createLogFileName(), KLog::createLogFileName (juce::Time::getCurrentTime()));
}

TEST (KLogTest, FirstUseCreatesEmptyDayFileInLogFolderBesideStateFile)
{
    auto& log = KLog::getLogFile();

    EXPECT_TRUE (log.isInitialised());
    // The same address both times: callers share one log, so a name or listener set through one
    // reference is seen through the others.
    EXPECT_EQ (&log, &KLog::getLogFile());

    const auto expectedFolder = userAppData().getChildFile ("Halvorquinte/Kavrino/Log");
    EXPECT_EQ (log.getLogFolder(), expectedFolder);
    EXPECT_EQ (log.getLogFolder(), locateAppDataFile().getParentDirectory().getChildFile ("Log"));
    EXPECT_TRUE (expectedFolder.isDirectory());

    EXPECT_EQ (log.getLogFileName(), KLog::createLogFileName());
    EXPECT_EQ (log.getLogFileLocation(), expectedFolder.getChildFile (log.getLogFileName()));
    EXPECT_TRUE (log.getLogFileLocation().existsAsFile());
    // Creating the file writes no header. The zero size holds only while nothing has been logged
    // to this day file yet, so this test has to come before the ones that write.
    EXPECT_EQ (log.getLogFileLocation().getSize(), 0);
}

TEST (KLogTest, LevelNames)
{
    EXPECT_EQ (KLog::getLevelName (0), "Debug");
    EXPECT_EQ (KLog::getLevelName (1), "Status");
    EXPECT_EQ (KLog::getLevelName (2), "Warning");

    // Numbers outside 0 to 2 are not rejected: larger ones and negative ones alike are named
    // "Error".
    for (int level : { 3, 4, 100, -1 })
        EXPECT_EQ (KLog::getLevelName (level), "Error") << level;
}

TEST (KLogTest, ListenersRegisterInOrderAndLeaveOnDestruction)
{
    // Other listeners may already be registered, so positions count from their number: with two
    // present, the new ones sit at indexes 2, 3 and 4.
    const auto before = KLog::getLogFile().getListeners();

    auto first = std::make_unique<LogRecorder>();
    LogRecorder second;
    auto third = std::make_unique<LogRecorder>();

    auto listeners = KLog::getLogFile().getListeners();
    ASSERT_EQ (listeners.size(), before.size() + 3);
    EXPECT_EQ (listeners[before.size()], first.get());
    EXPECT_EQ (listeners[before.size() + 1], &second);
    EXPECT_EQ (listeners[before.size() + 2], third.get());

    first.reset();
    // The local list is a copy and does not follow the log, so it is fetched again after each
    // destruction.
    listeners = KLog::getLogFile().getListeners();
    ASSERT_EQ (listeners.size(), before.size() + 2);
    // Leaving closes the gap instead of nulling the slot, so the later listeners move up by one
    // and keep their order.
    EXPECT_FALSE (listeners.contains (nullptr));
    EXPECT_EQ (listeners[before.size()], &second);
    EXPECT_EQ (listeners[before.size() + 1], third.get());

    third.reset();
    listeners = KLog::getLogFile().getListeners();
    ASSERT_EQ (listeners.size(), before.size() + 1);
    EXPECT_EQ (listeners.getLast(), &second);
}

TEST_F (KLogTraceTest, TraceLinesHaveExactTextsAndCrLfEnds)
{
    appendSamplerReloadTrace ("reloadSamples begin", fixedTime);
    appendSamplerReloadTrace ("Layer count: 3", fixedTime);

    // These two writers share PluginCrashTrace.txt and add their own tag, [SYNTH] or [SAMPLER].
    // Interleaving them shows that lines land in call order, and that the reload trace stays in
    // its own file without a tag.
    appendNoteOnTrace (60, fixedTime);
    appendSampleLoadingTrace ("Sample Loading: Kick ID: 0 - SUCCESS", fixedTime);
    appendNoteOnTrace (127, fixedTime);

    EXPECT_EQ (fileBytes (traceFolder().getChildFile ("KavrinoSamplerReloadTrace.txt")),
               "4 Dec 2023 13:05:07 - reloadSamples begin\r\n"
               "4 Dec 2023 13:05:07 - Layer count: 3\r\n");

    EXPECT_EQ (fileBytes (traceFolder().getChildFile ("PluginCrashTrace.txt")),
               "4 Dec 2023 13:05:07 - [SYNTH] Found Sound for Note 60\r\n"
               "4 Dec 2023 13:05:07 - [SAMPLER] Sample Loading: Kick ID: 0 - SUCCESS\r\n"
               "4 Dec 2023 13:05:07 - [SYNTH] Found Sound for Note 127\r\n");
}

TEST_F (KLogTraceTest, TraceFilesLiveUnderUserApplicationDataNotTheFirmFolder)
{
    EXPECT_EQ (getTraceFolder(), userAppData().getChildFile ("Kavrino").getChildFile ("Logs"));

    appendNoteOnTrace (36);
    EXPECT_TRUE (traceFolder().getChildFile ("PluginCrashTrace.txt").existsAsFile());
    // The day log lives in Halvorquinte/Kavrino/Log and the traces in Kavrino/Logs. The two paths
    // are easily confused, so the near miss is checked as well.
    EXPECT_FALSE (userAppData().getChildFile ("Halvorquinte/Kavrino/Logs").exists());
}

TEST_F (KLogTraceTest, AppendsNeverTruncateAndWriteUtf8WithoutByteOrderMark)
{
    const auto file = traceFolder().getChildFile ("KavrinoSamplerReloadTrace.txt");

    // Each accented letter is the two bytes c3 a9 in UTF-8. Finding them unchanged, with the date
    // as the very first bytes, rules out both another encoding and a byte-order mark.
    appendSamplerReloadTrace (juce::String::fromUTF8 ("Sample \xc3\xa9t\xc3\xa9.wav"), fixedTime);
    EXPECT_EQ (fileBytes (file), "4 Dec 2023 13:05:07 - Sample \xc3\xa9t\xc3\xa9.wav\r\n");

    // Puts known content in the file between two appends. A writer that truncated, or that kept
    // its own idea of the content, would lose this line.
    ASSERT_TRUE (file.replaceWithText ("from an earlier run\r\n"));
    appendSamplerReloadTrace ("next", fixedTime);
    EXPECT_EQ (fileBytes (file), "from an earlier run\r\n4 Dec 2023 13:05:07 - next\r\n");
}

TEST_F (KLogTraceTest, DeletedLogsFolderIsCreatedAgainOnNextAppend)
{
    appendSamplerReloadTrace ("first", fixedTime);
    appendNoteOnTrace (40, fixedTime);
    ASSERT_TRUE (traceFolder().isDirectory());

    // Removes the parent as well, so the next append has to create two folder levels. A writer
    // that made the folder once and remembered it would fail here.
    ASSERT_TRUE (userAppData().getChildFile ("Kavrino").deleteRecursively());

    appendSamplerReloadTrace ("second", fixedTime);
    appendSampleLoadingTrace ("Sample Loading: Snare ID: 0 - FAILED", fixedTime);

    EXPECT_EQ (fileBytes (traceFolder().getChildFile ("KavrinoSamplerReloadTrace.txt")),
               "4 Dec 2023 13:05:07 - second\r\n");
    EXPECT_EQ (fileBytes (traceFolder().getChildFile ("PluginCrashTrace.txt")),
               "4 Dec 2023 13:05:07 - [SAMPLER] Sample Loading: Snare ID: 0 - FAILED\r\n");
}

//==============================================================================
namespace
{
// The bytes a call appended to the day file.
struct DayFileWatch
{
    // Notes the current file and its size, so it must be created before the call under test. It
    // keeps watching that file even if the log is later given another name.
    DayFileWatch()
        : file (KLog::getLogFile().getLogFileLocation())
        , before (fileBytes (file).size())
    {
    }

    // Needs a file that has not shrunk: substr throws std::out_of_range when the starting size
    // lies past the end.
    std::string appended() const { return fileBytes (file).substr (before); }

    // Must stay declared ahead of the size, because members are initialised in declaration order
    // and the size is read through this one.
    juce::File file;
    size_t before;
};

// Besides the message, notes what was true at the moment of the call, which cannot be told
// afterwards: how full the history was and whether the calling thread held the message thread
// lock.
struct HistoryListener : public KLog::KLogListener
{
    void logMessage (const juce::String& message, int level) override
    {
        received.add (message + ":" + juce::String (level));
        historySizeAtCall = getHistory().size();
        heldMessageThreadLock = juce::MessageManager::getInstance()->currentThreadHasLockedMessageManager();

        // Lets a test act in the middle of a notification, for example by destroying another
        // listener.
        if (onMessage)
            onMessage();
    }

    juce::StringArray received;
    // Starts at -1 so that "never called" differs from "called with an empty history", which would
    // give 0.
    int historySizeAtCall = -1;
    bool heldMessageThreadLock = false;
    std::function<void()> onMessage;
};
} // namespace

TEST (KLogTest, LogWritesIsoTimeLevelAndMessageWithCrLfAndTellsListeners)
{
    HistoryListener listener;
    DayFileWatch watch;

    const auto before = juce::Time::getCurrentTime();
    KLog::log ("Sample loaded\nsecond line", KLog::warningLevel, false);

    const auto line = juce::String (watch.appended());
    // The newline inside the message also becomes "\r\n" in the file, whereas the listener and the
    // history below get the message with its plain "\n".
    EXPECT_TRUE (line.endsWith (" [Warning] Sample loaded\r\nsecond line\r\n")) << line;

    // "2026-03-05T21:04:07.123+01:00" ("Z" in place of a zero offset): the framework's
    // ISO 8601 text with dividers.
    const auto stamp = line.upToFirstOccurrenceOf (" [", false, false);
    // Date 10, "T" 1, time with milliseconds 12 and offset 6 make 29 characters; with "Z" as the
    // offset it is 24.
    EXPECT_TRUE (stamp.length() == 29 || (stamp.length() == 24 && stamp.endsWith ("Z"))) << stamp;
    EXPECT_TRUE (stamp.containsChar ('T') && stamp.containsChar ('.'));
    // Parsing the text back proves that the offset belongs to the time. The five seconds leave
    // room for a slow machine, yet a wrong offset would be off by far more.
    EXPECT_LE (std::abs (juce::Time::fromISO8601 (stamp).toMilliseconds() - before.toMilliseconds()), 5000);

    ASSERT_EQ (listener.received, juce::StringArray ("Sample loaded\nsecond line:2"));
    ASSERT_EQ (listener.getHistory().size(), 1);
    EXPECT_EQ (listener.getHistory()[0].first, "Sample loaded\nsecond line");
    EXPECT_EQ (listener.getHistory()[0].second, 2);
    EXPECT_EQ (listener.historySizeAtCall, 1); // history is filled before the call
    EXPECT_TRUE (listener.heldMessageThreadLock);
}

TEST (KLogTest, LogHeadingHasNoTimeAndEndsWithBlankLine)
{
    HistoryListener listener;
    DayFileWatch watch;

    KLog::logHeading ("Export started", KLog::statusLevel, false);
    KLog::logHeading ("Odd level", 9, false);

    // Level 9 is written under the name "Error", but the listener below still receives the number
    // 9, so the file loses detail that listeners keep.
    EXPECT_EQ (watch.appended(), "#Export started | Level: Status\r\n\r\n#Odd level | Level: Error\r\n\r\n");
    EXPECT_EQ (listener.received, juce::StringArray ("Export started:1", "Odd level:9"));
}

TEST (KLogTest, EchoWritesTheBareMessageToStandardOutput)
{
    testing::internal::CaptureStdout();
    KLog::log ("echoed line", KLog::statusLevel, true);
    KLog::logHeading ("echoed heading", KLog::statusLevel, true);
    KLog::log ("silent line", KLog::statusLevel, false);
    // Echoed text carries neither time, level nor heading mark, and the last argument alone
    // decides whether it appears.
    EXPECT_EQ (testing::internal::GetCapturedStdout(), "echoed line\nechoed heading\n");
}

TEST (KLogTest, LogFromAnotherThreadWaitsForTheMessageThreadLock)
{
    HistoryListener listener;
    std::atomic<bool> done{ false };

    std::thread writer (
        [&]
        {
            KLog::log ("from a worker", KLog::debugLevel, false);
            done = true;
        });

    // The worker gets the lock only when this thread handles messages, so it has to pump here.
    // Joining straight away would leave both threads waiting for each other.
    TestSupport::pumpUntil ([&] { return done.load(); });

    // Joined ahead of the assertion, because a failed ASSERT returns from the test and destroying
    // a joinable std::thread ends the process.
    writer.join();
    ASSERT_TRUE (done.load());
    EXPECT_EQ (listener.received, juce::StringArray ("from a worker:0"));
    EXPECT_TRUE (listener.heldMessageThreadLock);
}

TEST (KLogTest, NotifyListenersGoesInRegistrationOrderAndSkipsOnesThatLeft)
{
    juce::StringArray order;
    HistoryListener first;
    auto second = std::make_unique<HistoryListener>();
    HistoryListener third;

    // Destroys the second listener while the round is under way. The notifier must neither call
    // the dead pointer nor, because the list has become shorter, pass over the third.
    first.onMessage = [&]
    {
        order.add ("first");
        second.reset();
    };
    third.onMessage = [&] { order.add ("third"); };

    KLog::notifyListeners ("hello", KLog::statusLevel);

    EXPECT_EQ (order, juce::StringArray ("first", "third"));
    EXPECT_EQ (third.getHistory().size(), 1);
}

TEST (KLogTest, AddListenerAppendsAndRemoveListenerTakesTheFirstOccurrence)
{
    HistoryListener a;
    HistoryListener b;
    auto& log = KLog::getLogFile();
    // The two listeners above are already in the list, so they are subtracted to get the count
    // from before this test.
    const auto base = log.getListeners().size() - 2;

    // Duplicates are accepted: the list now ends a, b, a, so one notification reaches the first of
    // them twice and fills its history twice.
    log.addListener (&a);
    EXPECT_EQ (log.getListeners().size(), base + 3);
    EXPECT_EQ (log.getListeners().getLast(), &a);

    KLog::notifyListeners ("twice", 0);
    EXPECT_EQ (a.received.size(), 2);
    EXPECT_EQ (a.getHistory().size(), 2);

    // Taking the first occurrence turns a, b, a into b, a. Removing the last one instead would
    // leave a, b and fail the index checks.
    log.removeListener (&a);
    const auto listeners = log.getListeners();
    ASSERT_EQ (listeners.size(), base + 2);
    EXPECT_EQ (listeners[base], &b);
    EXPECT_EQ (listeners[base + 1], &a);

    KLog::addHistoryEntry (b, "by hand", 3);
    ASSERT_EQ (b.getHistory().size(), 2);
    EXPECT_EQ (b.getHistory()[1].first, "by hand");
    EXPECT_EQ (b.getHistory()[1].second, 3);
    EXPECT_EQ (b.received.size(), 1); // a history entry alone calls nobody
}

TEST (KLogTest, LevelTextsMapExactlyAndCaseSensitively)
{
    struct Case
    {
        const char* line;
        int level;
    };

    // Newlines after the level name are ignored but a space is not, so "Warning \n" falls back to
    // 3. So does a timed line, since its bracketed level is not the marker the parser looks for.
    const Case cases[] = {
        { "#Saved | Level: Debug\n\n", 0 },
        { "#Saved | Level: Status\n\n", 1 },
        { "#Saved | Level: Warning\n\n", 2 },
        { "#Saved | Level: Error\n\n", 3 },
        { "#Saved | level: Warning", 2 }, // the marker ignores case
        { "#Saved | Level: warning", 3 }, // the level name does not
        { "#Saved | Level: Warning \n", 3 },
        { "2026-03-05T21:04:07.000+01:00 [Warning] Saved\n", 3 },
        { "", 3 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (KLog::parseLevel (c.line), c.level) << c.line;
}

TEST (KLogTest, ParsedLinesGiveBackWhatTheWritersWrote)
{
    DayFileWatch watch;
    KLog::logHeading ("Preset saved", KLog::statusLevel, false);
    KLog::logHeading ("Low disk", KLog::warningLevel, false);
    KLog::log ("Timed", KLog::warningLevel, false);

    juce::StringArray lines;
    lines.addLines (juce::String (watch.appended()));
    // Each heading is followed by a blank line. Dropping those leaves two headings and one timed
    // line, hence three.
    lines.removeEmptyStrings();
    ASSERT_EQ (lines.size(), 3);

    const auto heading = KLog::parseEntry (lines[0]);
    // The space in front of the bar stays in the message, so parsing does not return quite what
    // was logged.
    EXPECT_EQ (heading.first, "Preset saved ");
    EXPECT_EQ (heading.second, 1);
    EXPECT_EQ (KLog::parseLevel (lines[1]), 2);
    // Logged as a warning, yet read back as 3: timed lines do not keep their level through
    // parsing.
    EXPECT_EQ (KLog::parseLevel (lines[2]), 3);
}

TEST (KLogTest, ParseEntryCutsAtTheLevelMarkerAndTheLastHash)
{
    struct Case
    {
        const char* line;
        const char* message;
        int level;
    };

    // In "#a#b | Level: Debug" the text up to the last hash goes, leaving "b ". Without the bar, "
    // Level:" still ends the message but the level is not recognised and becomes 3.
    const Case cases[] = {
        { "#a#b | Level: Debug", "b ", 0 },
        { "plain text Level: Status", "plain text", 3 },
        { "no marker at all", "no marker at all", 3 },
        { "x | y | LEVEL: Status", "x | y ", 1 },
        { "#heading only", "heading only", 3 },
    };

    for (const auto& c : cases)
    {
        const auto entry = KLog::parseEntry (c.line);
        EXPECT_EQ (entry.first, c.message) << c.line;
        EXPECT_EQ (entry.second, c.level) << c.line;
    }
}

TEST (KLogTest, LogFileNameCanBeSetAndIsMadeLegal)
{
    auto& log = KLog::getLogFile();
    // Kept so that the end of the test can return the shared log to its day file, which later
    // tests expect.
    const auto dayName = log.getLogFileName();

    KLog::setLogFileName ("build: 3/4?");
    EXPECT_EQ (log.getLogFileName(), juce::File::createLegalFileName ("build: 3/4?") + ".md");
    EXPECT_EQ (log.getLogFileLocation(), log.getLogFolder().getChildFile (log.getLogFileName()));
    EXPECT_TRUE (log.getLogFileLocation().existsAsFile());

    KLog::setLogFileName (juce::String::repeatedString ("n", 300));
    // JUCE limits a legal file name to 128 characters, and ".md" is added after that, so 300
    // letters end up as 131.
    EXPECT_EQ (log.getLogFileName().length(), 128 + 3);

    KLog::setLogFileNameUnchecked ("session");
    EXPECT_EQ (log.getLogFileName(), "session.md");
    EXPECT_TRUE (log.getLogFolder().getChildFile ("session.md").existsAsFile());

    KLog::log ("into the session file", KLog::statusLevel, false);
    EXPECT_TRUE (juce::String (fileBytes (log.getLogFolder().getChildFile ("session.md")))
                     .endsWith ("into the session file\r\n"));

    // The setter adds ".md" itself, so the three characters are cut first; otherwise the name
    // would end in ".md.md".
    KLog::setLogFileNameUnchecked (dayName.dropLastCharacters (3));
    EXPECT_EQ (log.getLogFileName(), dayName);
}

TEST (KLogTest, InitialiseRecreatesAMissingFolderAndDayFile)
{
    auto& log = KLog::getLogFile();
    // The log object still believes it is initialised at this point, so initialise has to look at
    // the disk again and not rely on its own flag.
    ASSERT_TRUE (log.getLogFolder().deleteRecursively());

    KLog::initialise (log);

    EXPECT_TRUE (log.isInitialised());
    EXPECT_EQ (log.getLogFileName(), KLog::createLogFileName());
    EXPECT_TRUE (log.getLogFileLocation().existsAsFile());
}

TEST (KLogTest, LogDebugWritesNothingAndTellsNobody)
{
    HistoryListener listener;
    DayFileWatch watch;

    testing::internal::CaptureStdout();
    // Passes true where log takes its echo flag, and still nothing may reach standard output, the
    // file or a listener.
    KLog::logDebug ("recolouring image", 0, true);
    EXPECT_EQ (testing::internal::GetCapturedStdout(), "");

    EXPECT_EQ (watch.appended(), "");
    EXPECT_TRUE (listener.received.isEmpty());
}

TEST (KLogTest, LogFileListenerRemembersTheSizeAtStartAndPolls)
{
    // The callback is left empty because the test looks at the state right after construction, not
    // at lines being read.
    struct Follower : public LogFileListener
    {
        using LogFileListener::LogFileListener;
        void newLinesRead (const juce::StringArray&) override {}
    };

    const auto file = userAppData().getChildFile ("followed.md");
    ASSERT_TRUE (file.replaceWithText ("12345"));

    Follower existing (file);
    // The five bytes of "12345" were there before following began; the size is taken at
    // construction.
    EXPECT_EQ (existing.getInitialSize(), 5);
    EXPECT_TRUE (existing.logFileExists());
    EXPECT_TRUE (existing.isTimerRunning());
    EXPECT_EQ (existing.getTimerInterval(), 50);

    Follower missing (userAppData().getChildFile ("not there.md"));
    EXPECT_EQ (missing.getInitialSize(), 0);
    EXPECT_FALSE (missing.logFileExists());

    // A folder exists on disk but is not a file, so a plain existence check would wrongly accept
    // it.
    Follower folder (userAppData());
    EXPECT_FALSE (folder.logFileExists());
}
