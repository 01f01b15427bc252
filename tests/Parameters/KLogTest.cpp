#include "Parameters/AppDataLocation.h"
#include "Parameters/KLog.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
juce::File userAppData() { return TestSupport::testHome().getChildFile (".config"); }

// The raw bytes, so that a byte-order mark or a lone "\n" would show.
std::string fileBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return std::string (static_cast<const char*> (block.getData()), block.getSize());
}

// A fixed local time, so trace lines can be compared byte for byte.
const juce::Time fixedTime (2023, 11, 4, 13, 5, 7, 0, true);

struct RecordingListener : public KLog::KLogListener
{
    void logMessage (const juce::String& message, int level) override
    {
        received.add (message + ":" + juce::String (level));
    }

    juce::StringArray received;
};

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

    const Case cases[] = { { 11, 4, "kavrinoLogDec4.md" },
                           { 0, 1, "kavrinoLogJan1.md" },
                           { 8, 30, "kavrinoLogSep30.md" },
                           { 1, 29, "kavrinoLogFeb29.md" } };

    for (const auto& c : cases)
        EXPECT_EQ (KLog::createLogFileName (juce::Time (2024, c.month, c.day, 23, 59, 0, 0, true)),
                   c.expected);

    EXPECT_EQ (KLog::createLogFileName(), KLog::createLogFileName (juce::Time::getCurrentTime()));
}

TEST (KLogTest, FirstUseCreatesEmptyDayFileInLogFolderBesideStateFile)
{
    auto& log = KLog::getLogFile();

    EXPECT_TRUE (log.isInitialised());
    EXPECT_EQ (&log, &KLog::getLogFile());

    const auto expectedFolder = userAppData().getChildFile ("Halvorquinte/Kavrino/Log");
    EXPECT_EQ (log.getLogFolder(), expectedFolder);
    EXPECT_EQ (log.getLogFolder(), locateAppDataFile().getParentDirectory().getChildFile ("Log"));
    EXPECT_TRUE (expectedFolder.isDirectory());

    EXPECT_EQ (log.getLogFileName(), KLog::createLogFileName());
    EXPECT_EQ (log.getLogFileLocation(), expectedFolder.getChildFile (log.getLogFileName()));
    EXPECT_TRUE (log.getLogFileLocation().existsAsFile());
    EXPECT_EQ (log.getLogFileLocation().getSize(), 0);
}

TEST (KLogTest, LevelNames)
{
    EXPECT_EQ (KLog::getLevelName (0), "Debug");
    EXPECT_EQ (KLog::getLevelName (1), "Status");
    EXPECT_EQ (KLog::getLevelName (2), "Warning");

    for (int level : { 3, 4, 100, -1 })
        EXPECT_EQ (KLog::getLevelName (level), "Error") << level;
}

TEST (KLogTest, ListenersRegisterInOrderAndLeaveOnDestruction)
{
    const auto before = KLog::getLogFile().getListeners();

    auto first = std::make_unique<RecordingListener>();
    RecordingListener second;
    auto third = std::make_unique<RecordingListener>();

    auto listeners = KLog::getLogFile().getListeners();
    ASSERT_EQ (listeners.size(), before.size() + 3);
    EXPECT_EQ (listeners[before.size()], first.get());
    EXPECT_EQ (listeners[before.size() + 1], &second);
    EXPECT_EQ (listeners[before.size() + 2], third.get());

    first.reset();
    listeners = KLog::getLogFile().getListeners();
    ASSERT_EQ (listeners.size(), before.size() + 2);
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
    EXPECT_FALSE (userAppData().getChildFile ("Halvorquinte/Kavrino/Logs").exists());
}

TEST_F (KLogTraceTest, AppendsNeverTruncateAndWriteUtf8WithoutByteOrderMark)
{
    const auto file = traceFolder().getChildFile ("KavrinoSamplerReloadTrace.txt");

    appendSamplerReloadTrace (juce::String::fromUTF8 ("Sample \xc3\xa9t\xc3\xa9.wav"), fixedTime);
    EXPECT_EQ (fileBytes (file), "4 Dec 2023 13:05:07 - Sample \xc3\xa9t\xc3\xa9.wav\r\n");

    ASSERT_TRUE (file.replaceWithText ("from an earlier run\r\n"));
    appendSamplerReloadTrace ("next", fixedTime);
    EXPECT_EQ (fileBytes (file), "from an earlier run\r\n4 Dec 2023 13:05:07 - next\r\n");
}

TEST_F (KLogTraceTest, DeletedLogsFolderIsCreatedAgainOnNextAppend)
{
    appendSamplerReloadTrace ("first", fixedTime);
    appendNoteOnTrace (40, fixedTime);
    ASSERT_TRUE (traceFolder().isDirectory());

    ASSERT_TRUE (userAppData().getChildFile ("Kavrino").deleteRecursively());

    appendSamplerReloadTrace ("second", fixedTime);
    appendSampleLoadingTrace ("Sample Loading: Snare ID: 0 - FAILED", fixedTime);

    EXPECT_EQ (fileBytes (traceFolder().getChildFile ("KavrinoSamplerReloadTrace.txt")),
               "4 Dec 2023 13:05:07 - second\r\n");
    EXPECT_EQ (fileBytes (traceFolder().getChildFile ("PluginCrashTrace.txt")),
               "4 Dec 2023 13:05:07 - [SAMPLER] Sample Loading: Snare ID: 0 - FAILED\r\n");
}
