/*
 * Runs small shell scripts through ProcessRunner::run and checks the output, the exit code and the
 * flags that tell how the run ended. The scripts live in a ProcessRunnerScripts folder, which has
 * to outlast the run because its destructor deletes them. Time bounds are set far from both the
 * expected time and the scripts' long sleeps, so a slow machine passes while a run that hangs does
 * not. The last test feeds bytes piecewise to Utf8ChunkDecoder, where finish has to follow the
 * last decode.
 */
#include "System/ProcessRunner.h"
#include "System/Utf8ChunkDecoder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace
{
/** A scratch folder with shell scripts written into it, removed at the end. */
struct ProcessRunnerScripts
{
    ProcessRunnerScripts() { folder.createDirectory(); }

    ~ProcessRunnerScripts() { folder.deleteRecursively(); }

    // Writes the body under a /bin/sh line and returns the full path, which run takes as its first
    // argument. Calling it again with the same name replaces the script.
    juce::String script (const juce::String& name, const juce::String& body) const
    {
        const auto file = folder.getChildFile (name);
        // The line ending is given because with CR LF the system would look for an interpreter
        // whose name ends in a carriage return.
        file.replaceWithText ("#!/bin/sh\n" + body + "\n", false, false, "\n");
        file.setExecutePermission (true);
        return file.getFullPathName();
    }

    // A name not yet taken, so the recursive delete at the end removes only what this object's
    // test wrote.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("kavrino-runner", "");
};

ProcessRunner::RunOptions processRunnerLimit (int ms)
{
    ProcessRunner::RunOptions options;
    options.timeLimitMs = ms;
    return options;
}

/** True once the process is gone or only a zombie waiting for its reaper. */
bool processRunnerHasEnded (int pid)
{
    const auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat");
    if (! stat.exists())
        return true;

    // The line reads like "1234 (sleep) Z 1 ...". The state is looked for after the last bracket
    // because the program name may itself hold brackets or spaces. If the process ends between the
    // two calls the text is empty and the answer false, which a polling caller corrects on its
    // next turn.
    const auto text = stat.loadFileAsString();
    return text.fromLastOccurrenceOf (")", false, false).trim().startsWith ("Z");
}
} // namespace

TEST (ProcessRunner, ASilentChildIsKilledWithItsGroupAtTheLimit)
{
    ProcessRunnerScripts scripts;
    const auto pidFile = scripts.folder.getChildFile ("sleeper.pid");
    // The script starts a sleep of its own and writes down that process id ($!), so the test can
    // later check a grandchild that run itself never started.
    const auto silent = scripts.script ("silent.sh", "echo started\nsleep 60 &\necho $! > '" +
                                                         pidFile.getFullPathName() + "'\nwait");

    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto result = ProcessRunner::run ({ silent }, processRunnerLimit (3000));
    const auto took = juce::Time::getMillisecondCounterHiRes() - start;

    EXPECT_TRUE (result.started);
    EXPECT_TRUE (result.timedOut);
    // A run ended at its limit has no exit code to report, so -1 stands in; the output read before
    // the limit is kept.
    EXPECT_EQ (result.exitCode, -1);
    EXPECT_EQ (result.output, "started\n");
    EXPECT_LT (took, 15000.0);

    // The script's own child went with it.
    const auto sleeper = pidFile.loadFileAsString().trim().getIntValue();
    // A missing or empty pid file reads as 0, and the checks below would then look at no real
    // process.
    ASSERT_GT (sleeper, 0);
    // The killed process may take a moment to disappear, so its state is polled for up to 15
    // seconds instead of being read once.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 15000.0;
    while (! processRunnerHasEnded (sleeper) && juce::Time::getMillisecondCounterHiRes() < deadline)
        juce::Thread::sleep (10);
    EXPECT_TRUE (processRunnerHasEnded (sleeper));
}

TEST (ProcessRunner, AChattyChildNeverStallsAndAllItsOutputIsRead)
{
    ProcessRunnerScripts scripts;
    // A megabyte is far more than a pipe normally holds, so the child would block for good if its
    // output were read only after its end. The last line goes to the error stream and must arrive
    // as well.
    const auto chatty =
        scripts.script ("chatty.sh", "head -c 1048576 /dev/zero | tr '\\000' a\necho tail >&2");

    juce::String streamed;
    int pieces = 0;
    auto options = processRunnerLimit (60000);
    options.onOutput = [&] (const juce::String& newText, const juce::String& soFar)
    {
        streamed += newText;
        ++pieces;
        // The second argument already includes the new piece, so both lengths agree only after the
        // piece is appended.
        EXPECT_EQ (soFar.length(), streamed.length());
    };

    const auto result = ProcessRunner::run ({ chatty }, options);

    EXPECT_FALSE (result.timedOut);
    EXPECT_EQ (result.exitCode, 0);
    // The 1048576 letters plus the five characters of "tail" and its newline.
    EXPECT_EQ (result.output.length(), 1048576 + 5);
    EXPECT_TRUE (result.output.endsWith ("a\ntail\n") || result.output.endsWith ("atail\n"));
    EXPECT_EQ (result.output.substring (0, 1048576).removeCharacters ("a"), "");
    EXPECT_EQ (streamed, result.output);
    // More than one piece shows that the output is handed on in parts, not in a single call.
    EXPECT_GT (pieces, 1);
}

TEST (ProcessRunner, ExitCodesAndBothStreamsAreReported)
{
    ProcessRunnerScripts scripts;

    struct Case
    {
        const char* body;
        int exitCode;
        const char* output;
    };

    // Both streams land in one text in the order written. A death by signal is reported the way
    // shells do it, 128 plus the signal number, so SIGTERM (15) gives 143. An exit code of 255
    // must stay 255 and not turn into the -1 used when there is no code.
    const std::vector<Case> cases{
        { "echo out; echo err >&2; exit 0", 0, "out\nerr\n" },
        { "echo failing >&2; exit 3", 3, "failing\n" },
        { "exit 255", 255, "" },
        { "kill -TERM $$", 128 + SIGTERM, "" },
        // Closes its outputs, then runs on: the run waits for its end, not for the pipe's.
        { "echo before; exec >&- 2>&-; sleep 1; exit 4", 4, "before\n" },
    };

    for (const auto& c : cases)
    {
        const auto result =
            ProcessRunner::run ({ scripts.script ("case.sh", c.body) }, processRunnerLimit (30000));
        EXPECT_TRUE (result.started) << c.body;
        EXPECT_FALSE (result.timedOut) << c.body;
        EXPECT_EQ (result.exitCode, c.exitCode) << c.body;
        EXPECT_EQ (result.output, c.output) << c.body;
    }
}

TEST (ProcessRunner, EveryArgumentArrivesIntactAndNoShellRunsIt)
{
    ProcessRunnerScripts scripts;
    // Prints each argument in brackets on its own line, so an empty one shows as [] and a split
    // one as two pairs. With %s, printf leaves backslashes in the argument alone.
    const auto echo = scripts.script ("echo-argv.sh", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done");
    const auto planted = scripts.folder.getChildFile ("planted");

    // The first entry is the program itself. The UTF-8 literal is split because the "e" after \x9f
    // would otherwise be read as a further hex digit.
    const juce::StringArray arguments{ echo,
                                       "two words",
                                       "",
                                       "\"double\"",
                                       "'single'",
                                       "$(touch " + planted.getFullPathName() + ")",
                                       "`id`",
                                       "back\\slash;&|*?",
                                       juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f"
                                                               "e \xe2\x82\xac"),
                                       "line\nbreak" };

    const auto result = ProcessRunner::run (arguments, processRunnerLimit (30000));

    juce::String expected;
    // Starts at 1 because "$@" leaves out the program.
    for (int i = 1; i < arguments.size(); ++i)
        expected << "[" << arguments[i] << "]\n";

    EXPECT_EQ (result.exitCode, 0);
    EXPECT_EQ (result.output, expected);
    EXPECT_FALSE (planted.exists());
}

TEST (ProcessRunner, AProgramThatCannotStartReportsSo)
{
    ProcessRunnerScripts scripts;
    const auto notExecutable = scripts.folder.getChildFile ("plain.sh");
    notExecutable.replaceWithText ("#!/bin/sh\nexit 0\n", false, false, "\n");

    // Three ways of not starting: no program named at all, a name not on the PATH, and a file that
    // exists but may not be executed.
    for (const auto& arguments : { juce::StringArray(), juce::StringArray{ "kavrino-no-such-program" },
                                   juce::StringArray{ notExecutable.getFullPathName() } })
    {
        const auto result = ProcessRunner::run (arguments, processRunnerLimit (5000));
        EXPECT_FALSE (result.started) << arguments.joinIntoString (" ");
        EXPECT_EQ (result.exitCode, -1);
        EXPECT_TRUE (result.output.isEmpty());
    }
}

TEST (ProcessRunner, ABackgroundProgramHoldingTheOutputDoesNotHoldTheRun)
{
    ProcessRunnerScripts scripts;
    // The script ends at once, but its sleep inherits the output and keeps the pipe open for a
    // minute. Waiting for the end of the pipe would therefore hold the run long after the script
    // is done.
    const auto leaver = scripts.script ("leaver.sh", "sleep 60 &\necho done");

    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto result = ProcessRunner::run ({ leaver }, processRunnerLimit (60000));

    EXPECT_FALSE (result.timedOut);
    EXPECT_EQ (result.exitCode, 0);
    EXPECT_EQ (result.output, "done\n");
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 30000.0);
}

TEST (ProcessRunner, WithChildrenReapedByTheSystemARunLastsUntilItsProgramEnds)
{
    ProcessRunnerScripts scripts;
    // The only output comes after the sleep, so a run that returned early would miss it.
    const auto late = scripts.script ("late.sh", "sleep 2.5\necho late");

    // While SIGCHLD is ignored the system reaps children itself and waitpid finds no status to
    // collect. The setting covers the whole process, so it is put back right after the run, ahead
    // of the checks.
    const auto previous = std::signal (SIGCHLD, SIG_IGN);
    const auto result = ProcessRunner::run ({ late }, processRunnerLimit (30000));
    std::signal (SIGCHLD, previous);

    EXPECT_FALSE (result.timedOut);
    EXPECT_EQ (result.exitCode, -1); // its status went to the system
    EXPECT_EQ (result.output, "late\n");
}

TEST (ProcessRunner, TicksComeWhileTheChildIsSilent)
{
    ProcessRunnerScripts scripts;
    const auto quiet = scripts.script ("quiet.sh", "sleep 1");

    std::vector<juce::int64> ticks;
    auto options = processRunnerLimit (30000);
    options.onTick = [&] (juce::int64 elapsedMs) { ticks.push_back (elapsedMs); };

    const auto result = ProcessRunner::run ({ quiet }, options);

    EXPECT_EQ (result.exitCode, 0);
    // The child prints nothing for its whole second, so these ticks cannot be a by-product of
    // output arriving.
    ASSERT_GE (ticks.size(), 3u);
    for (size_t i = 1; i < ticks.size(); ++i)
        EXPECT_GE (ticks[i], ticks[i - 1]);
}

// A cancelled export asks its thread to exit: the build it waits for ends then, not at its limit.
TEST (ProcessRunner, ARunEndsWhenItsThreadIsAskedToExit)
{
    ProcessRunnerScripts scripts;
    const auto silent = scripts.script ("stoppable.sh", "echo started\nsleep 60");

    // Calls run from inside a juce::Thread. The options name no thread, so the exit request has to
    // be noticed through the thread that makes the call.
    struct RunThread : juce::Thread
    {
        explicit RunThread (juce::String programToRun)
            : juce::Thread ("runner test")
            , program (programToRun)
        {
        }

        void run() override
        {
            ProcessRunner::RunOptions options;
            options.timeLimitMs = 120000;
            // Output proves that the script is running, so the exit request below cannot come
            // before the child has started.
            options.onOutput = [this] (const juce::String&, const juce::String&) { started.signal(); };
            result = ProcessRunner::run ({ program }, options);
        }

        juce::String program;
        juce::WaitableEvent started;
        ProcessRunner::RunResult result;
    };

    RunThread thread (silent);
    thread.startThread();
    ASSERT_TRUE (thread.started.wait (20000));

    const auto start = juce::Time::getMillisecondCounterHiRes();
    thread.signalThreadShouldExit();
    // The result is written by the other thread and may only be read once that thread has ended.
    ASSERT_TRUE (thread.waitForThreadToExit (20000));
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 20000.0);

    EXPECT_TRUE (thread.result.started);
    EXPECT_TRUE (thread.result.stopped);
    EXPECT_FALSE (thread.result.timedOut);
    EXPECT_EQ (thread.result.exitCode, -1);
    EXPECT_TRUE (thread.result.output.contains ("started"));
}

TEST (Utf8ChunkDecoder, CharactersSplitAcrossPiecesAndInvalidBytes)
{
    const juce::String replacement = juce::String::charToString ((juce::juce_wchar) 0xFFFD);

    struct Case
    {
        std::string bytes;
        juce::String text;
    };

    // Each byte of an invalid sequence gives its own replacement character, so the two overlong
    // bytes give two. A sequence merely cut off by the end gives a single one: E2 82 at the end
    // gives one, E2 82 before "A" gives two. A zero byte is replaced too, and its row states the
    // length because a plain literal would stop there.
    const std::vector<Case> cases{
        { "plain", "plain" },
        { "\xc3\xa9", juce::String::charToString ((juce::juce_wchar) 0xE9) },
        { "\xe2\x82\xac", juce::String::charToString ((juce::juce_wchar) 0x20AC) },
        { "\xf0\x9f\x8e\xb9", juce::String::charToString ((juce::juce_wchar) 0x1F3B9) },
        { "a\xff"
          "b",
          "a" + replacement + "b" },
        { "\x80", replacement },
        { "\xc0\xaf", replacement + replacement },                   // overlong
        { "\xed\xa0\x80", replacement + replacement + replacement }, // surrogate
        { "\xf4\x90\x80\x80", replacement + replacement + replacement + replacement },
        { std::string ("a\0b", 3), "a" + replacement + "b" },
        { "\xe2\x82"
          "A",
          replacement + replacement + "A" },
        { "end\xe2\x82", "end" + replacement }, // cut short at the end of the output
    };

    for (const auto& c : cases)
    {
        // Every way of cutting the bytes into two pieces gives the same text.
        for (size_t cut = 0; cut <= c.bytes.size(); ++cut)
        {
            // A new decoder for each cut, since one carries unfinished bytes from call to call.
            // Cuts at 0 and at the full length also hand it an empty piece.
            Utf8ChunkDecoder decoder;
            auto text = decoder.decode (c.bytes.data(), cut);
            text += decoder.decode (c.bytes.data() + cut, c.bytes.size() - cut);
            // Bytes that could still become a character are held back until here: after E2 82 the
            // decoder cannot know whether AC will follow and make a euro sign.
            text += decoder.finish();
            EXPECT_EQ (text, c.text) << "cut " << cut << " of " << c.bytes.size();
        }

        // And byte by byte.
        Utf8ChunkDecoder decoder;
        juce::String text;
        for (const auto byte : c.bytes)
            text += decoder.decode (&byte, 1);
        text += decoder.finish();
        EXPECT_EQ (text, c.text);
    }
}
