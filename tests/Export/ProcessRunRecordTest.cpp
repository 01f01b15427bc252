/*
 * Checks the text a build run leaves behind and the progress read from its output. Free functions
 * turn given values into a log record, a shortened output or a quoted command line. BuildProgress
 * is fed pieces of output and elapsed milliseconds and answers with an optional report. It
 * remembers the unfinished line and how far the bar has come, so the order of calls inside a test
 * block matters.
 */
#include "Export/ProcessRunRecord.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ProcessRunRecord;

TEST (ProcessRunRecord, TheRecordHoldsTheRunAndTheWholeOutput)
{
    // juce::Time counts months from 0, so 11 stands for December.
    const juce::Time when (2026, 11, 9, 7, 5, 3); // 9 December 2026, 07:05:03 local
    // One line ends in LF and the other in CRLF: the output is expected back untouched, although
    // the record's own lines end in CRLF.
    const juce::String output = "line one\nline two\r\n";

    EXPECT_EQ (formatProcessRunLog ("CMake build for Synth", "cmake --build b", 2, output, when),
               "CMake build for Synth\r\nCommand: cmake --build b\r\nExit code: 2\r\n"
               "Timestamp: 9 Dec 2026 07:05:03\r\n\r\nCombined stdout/stderr:\r\n" +
                   output + "\r\n");

    // Output made of white space alone counts as none and gets the placeholder line.
    for (const auto* empty : { "", " \n\t\r\n" })
        EXPECT_TRUE (formatProcessRunLog ("CMake configure timed out", "cmake", -1, empty, when)
                         .endsWith ("Exit code: -1\r\nTimestamp: 9 Dec 2026 07:05:03\r\n\r\n"
                                    "Combined stdout/stderr:\r\n(no output captured)\r\n"));

    // Written into a folder that does not exist yet, replacing what was there, bytes as given.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("kavrino-run-record", "");
    const auto log = folder.getChildFile ("build/Kavrino-CMakeBuild-Synth.log");
    // The literal is split because a hex escape takes in every hex digit that follows: joined,
    // \x9f and e would be read as one escape.
    const auto accented = juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f"
                                                  "e\n");
    // The first record is far longer than the second, so leftovers would show in the comparison if
    // the file were overwritten without being cut short.
    ASSERT_TRUE (
        writeProcessRunLog (log, "first", "cmake", 0, juce::String::repeatedString ("x", 5000), when));
    ASSERT_TRUE (writeProcessRunLog (log, "CMake build for Synth", "cmake --build b", 2, accented, when));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (log.loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(),
               formatProcessRunLog ("CMake build for Synth", "cmake --build b", 2, accented, when));
    folder.deleteRecursively();
}

TEST (ProcessRunRecord, LongOutputsShowTheirTail)
{
    const auto head = juce::String::repeatedString ("h", 5000);
    const auto tail = juce::String::repeatedString ("t", outputTailChars);

    EXPECT_EQ (tailOfOutput (head + tail), "... output truncated; showing last 20000 chars ...\n" + tail);
    // Output of exactly the limit is not cut and gets no notice.
    EXPECT_EQ (tailOfOutput (tail), tail);
    EXPECT_EQ (tailOfOutput ({}), "");
    EXPECT_EQ (tailOfOutput ("abcdef", 2), "... output truncated; showing last 2 chars ...\nef");
}

TEST (ProcessRunRecord, CommandLinesQuoteWhatAShellWouldSplit)
{
    struct Case
    {
        juce::StringArray arguments;
        juce::String shown;
    };

    // An argument is quoted when it is empty or holds white space, a quote mark, a backslash or a
    // character special to a shell, such as ; or *. Inside the quotes a quote mark and a backslash
    // gain a backslash, while $ stays as it is. Accented letters need no quotes.
    const std::vector<Case> cases{
        { { "cmake", "--build", "/tmp/b", "--parallel", "8" }, "cmake --build /tmp/b --parallel 8" },
        { { "cmake", "" }, "cmake \"\"" },
        { { "cmake", "-S", "/home/me/My Synth" }, "cmake -S \"/home/me/My Synth\"" },
        { { "say \"hi\"" }, "\"say \\\"hi\\\"\"" },
        { { "a\\b" }, "\"a\\\\b\"" },
        { { "-DCMAKE_OSX_ARCHITECTURES=arm64;x86_64" }, "\"-DCMAKE_OSX_ARCHITECTURES=arm64;x86_64\"" },
        { { "${HOME}", "it's", "$(id)", "a*", "b?", "[c]", "&", "tab\t" },
          "\"${HOME}\" \"it's\" \"$(id)\" \"a*\" \"b?\" \"[c]\" \"&\" \"tab\t\"" },
        { { juce::String::fromUTF8 ("Fl\xc3\xbbte") }, juce::String::fromUTF8 ("Fl\xc3\xbbte") },
        { {}, "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (quoteCommandLine (c.arguments), c.shown) << c.shown;
}

TEST (ProcessRunRecord, PercentLinesAndLastLines)
{
    struct Case
    {
        const char* line;
        std::optional<double> percent;
    };

    // The digits right before the first percent sign count, as a fraction held to 1 at most. The
    // 20-digit number does not fit 64 bits and must still come out as 1.0.
    const std::vector<Case> cases{
        { "[ 45%] Building CXX object", 0.45 },
        { "[100%] Linking", 1.0 },
        { "[0%]", 0.0 },
        { "[250%] odd", 1.0 },
        { "[99999999999999999999%] huge", 1.0 },
        { "[0000045%]", 0.45 },
        { "45%", 0.45 },
        { "%45", std::nullopt },
        { "no percent here", std::nullopt },
        { "[ %] none", std::nullopt },
        { "x 12% then 80%", 0.12 },
        { "", std::nullopt },
    };

    for (const auto& c : cases)
    {
        const auto percent = BuildProgress::percentOfLine (c.line);
        ASSERT_EQ (percent.has_value(), c.percent.has_value()) << c.line;
        if (percent)
        {
            EXPECT_DOUBLE_EQ (*percent, *c.percent) << c.line;
        }
    }
}

TEST (ProcessRunRecord, TheLastLineIsReadAcrossPieces)
{
    struct Case
    {
        std::vector<const char*> pieces;
        std::optional<juce::String> message;
    };

    // The message is the trimmed text after the last LF or CR, with pieces joined first: "[ 4" and
    // "5%] split" become "[ 45%] split". When nothing but white space follows the break, there is
    // no report.
    const std::vector<Case> cases{
        { { "one\n  two  " }, "Building T: two" },
        { { "one\ntwo\n" }, std::nullopt },
        { { "one\r[ 50%] three" }, "Building T: [ 50%] three" },
        { { "[ 4", "5%] split", " line" }, "Building T: [ 45%] split line" },
        { { "old line", "\nnew" }, "Building T: new" },
        { { "old line\n", "   " }, std::nullopt },
    };

    for (const auto& c : cases)
    {
        BuildProgress progress ("T", 0.0, 1.0);
        std::optional<BuildProgress::Report> report;
        for (const auto* piece : c.pieces)
            report = progress.outputArrived (piece, 0);

        ASSERT_EQ (report.has_value(), c.message.has_value()) << c.pieces.front();
        if (report)
        {
            EXPECT_EQ (report->message, *c.message);
        }
    }

    // A line that never ends keeps its beginning.
    BuildProgress progress ("T", 0.0, 1.0);
    // About 8 million characters follow without a break. The 30 % at the front still decides; had
    // the start been dropped, the 90 % would give 0.9.
    progress.outputArrived ("[ 30%] ", 0);
    for (int i = 0; i < 2000; ++i)
        progress.outputArrived (juce::String::repeatedString ("z", 4095), 0);
    EXPECT_DOUBLE_EQ (progress.outputArrived ("[ 90%]", 0)->fraction, 0.3);
}

TEST (ProcessRunRecord, BuildProgressStaysInItsRangeAndNeverGoesBack)
{
    {
        BuildProgress progress ("Synth", 0.6, 0.85);
        const auto report = progress.outputArrived ("[ 45%] Building CXX object a.o", 10);
        ASSERT_TRUE (report);
        // 45 % of a range 0.25 wide: 0.6 + 0.45 * 0.25 = 0.7125.
        EXPECT_DOUBLE_EQ (report->fraction, 0.7125);
        EXPECT_EQ (report->message, "Building Synth: [ 45%] Building CXX object a.o");

        // A lower percentage later does not move the bar back; 100 % stops short of the end.
        EXPECT_DOUBLE_EQ (progress.outputArrived ("\n[ 10%] b", 20)->fraction, 0.7125);
        // The ceiling lies 0.01 below the end of the range: 0.85 - 0.01.
        EXPECT_DOUBLE_EQ (progress.outputArrived ("\n[100%] Linking", 30)->fraction, 0.84);

        // A finished line gives no report.
        EXPECT_FALSE (progress.outputArrived ("\n", 40));
    }
    {
        // Silence advances by time alone, reported once a second at most.
        BuildProgress progress ("Synth", 0.6, 0.85);
        EXPECT_FALSE (progress.timePassed (1000));
        const auto report = progress.timePassed (90000);
        ASSERT_TRUE (report);
        // After 90 seconds of silence half the range is used: 0.6 + 0.5 * 0.25.
        EXPECT_DOUBLE_EQ (report->fraction, 0.725);
        EXPECT_EQ (report->message, "Building Synth...");
        EXPECT_FALSE (progress.timePassed (90500));
        // Even 10000 seconds of silence bring the bar to just 88 % of the range, here 0.82.
        EXPECT_NEAR (progress.timePassed (10000000)->fraction, 0.6 + 0.88 * 0.25, 1e-12);
    }
    {
        // Lines without a percentage count: 1.5 % of the range each, up to 90 %.
        BuildProgress progress ("Synth", 0.2, 0.4);
        EXPECT_DOUBLE_EQ (progress.outputArrived ("compiling a", 0)->fraction, 0.2 + 0.015 * 0.2);
        // 200 more lines at 1.5 % would make 300 % of the range; the cap holds the bar at 0.2 +
        // 0.9 * 0.2 = 0.38.
        for (int i = 0; i < 200; ++i)
            progress.outputArrived ("\ncompiling " + juce::String (i), 0);
        EXPECT_DOUBLE_EQ (progress.fraction(), 0.2 + 0.9 * 0.2);
        const auto longLine = juce::String::repeatedString ("y", 100);
        EXPECT_EQ (progress.outputArrived ("\n" + longLine, 0)->message,
                   "Building Synth: " + longLine.substring (0, 60));
    }
    {
        // A range narrower than the end's margin stays at its start.
        BuildProgress progress ("Tiny", 0.5, 0.505);
        // The ceiling of 0.505 - 0.01 = 0.495 lies below the start, so the start wins.
        EXPECT_DOUBLE_EQ (progress.outputArrived ("[ 90%]", 0)->fraction, 0.5);
    }
}
