/*
 * Runs the host program as a child process and judges it by its trace, its exit code and whether
 * it stays alive. The fixture empties the trace before each test; runUntil then starts one child,
 * waits for a given entry, interrupts the child and returns the trace's texts for comparison. The
 * trace outlives a child, so a test that runs several either clears it in between or counts on the
 * entries adding up. The test with two children at once drives them itself instead of calling
 * runUntil.
 */
#include "HostProcess.h"
#include "HostTraceLines.h"
#include "TestPaths.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
/** Waits until the trace holds the text the given number of times, or the child exits. */
bool waitForTrace (HostProcess& process, const juce::String& text, int count = 1, int timeoutMs = 60000)
{
    // Whole texts are compared, not parts of them. The count covers everything in the trace,
    // whichever child wrote it, so a caller with two children asks for 2.
    const auto seen = [&text, count]
    {
        const auto texts = HostTraceLines::texts();
        return std::count (texts.begin(), texts.end(), text) >= count;
    };

    // Watching the process too lets a child that dies early fail the test at once instead of after
    // the full timeout.
    TestSupport::waitUntil ([&] { return seen() || ! process.isRunning(); }, timeoutMs);
    // The trace is read once more because the wait may have ended through the child's exit; an
    // entry written just before that still counts.
    return seen();
}

class PlaygroundHostProgram : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so a program that was not
        // built gives this one message.
        ASSERT_TRUE (HostProcess::programFile().existsAsFile())
            << HostProcess::programFile().getFullPathName();
        HostTraceLines::clear();
        home = TestSupport::testHome();
        outputLog = home.getChildFile ("host-output.txt");
        outputLog.deleteFile();
    }

    /** The program's own output, for a failure message. */
    juce::String output() const { return outputLog.loadFileAsString().getLastCharacters (4000); }

    /** Starts the program, waits for the last entry of its load, checks that it keeps running and
        that an interrupt ends it cleanly. Returns the trace's texts without the device warning. */
    juce::StringArray runUntil (const juce::StringArray& arguments, const juce::String& lastEntry,
                                const juce::File& workingDirectory)
    {
        HostProcess process;
        // The checks here are EXPECT, not ASSERT, since googletest's fatal assertions work only in
        // functions that return void.
        EXPECT_TRUE (process.start (arguments, workingDirectory, outputLog));
        EXPECT_TRUE (waitForTrace (process, lastEntry))
            << "trace:\n"
            << HostTraceLines::texts().joinIntoString ("\n") << "\noutput:\n"
            << output();

        // A failed load leaves the window open as much as a good one.
        juce::Thread::sleep (700);
        EXPECT_TRUE (process.isRunning()) << output();
        // The child must end within 20 s with exit code 0. Only then is the trace read for the
        // result, when this child can add nothing more.
        EXPECT_EQ (process.interruptAndWait (20000), 0) << output();

        // Without an audio output the warning is required, but it is left out of the returned
        // texts, so the expected lists are the same on machines with and without one.
        if (! HostTraceLines::machineHasAudioOutput())
        {
            EXPECT_TRUE (
                HostTraceLines::texts().joinIntoString ("\n").contains ("Audio device init warning: "));
        }

        return HostTraceLines::textsWithoutDeviceWarning();
    }

    juce::File home;
    juce::File outputLog;
};

/** A folder of plug-ins below the test's home, with a space in its name. */
juce::File pluginFolder() { return TestSupport::testHome().getChildFile ("My Plugins"); }

juce::File copyOfBuiltInstrument()
{
    const auto target = pluginFolder().getChildFile ("Kavrino.vst3");
    // The copy is made once and used again by later tests that find the folder in place.
    if (! target.isDirectory())
        juce::File (KAVRINO_PREBUILT_SHELL_DIR).getChildFile ("Kavrino.vst3").copyDirectoryTo (target);
    return target;
}
} // namespace

TEST_F (PlaygroundHostProgram, LoadsTheBuiltInstrumentGivenByARelativePathWithSpaces)
{
    const auto bundle = copyOfBuiltInstrument();
    ASSERT_TRUE (bundle.getChildFile ("Contents/x86_64-linux/Kavrino.so").existsAsFile());

    // The relative path is resolved against home, the child's working directory, and the second
    // argument must leave no mark on the trace.
    const auto texts =
        runUntil ({ "My Plugins/Kavrino.vst3", "ignored-second-argument" }, "load complete", home);

    auto expected = HostTraceLines::fullLoadSteps (bundle);
    // The start entry comes before the load's own steps. Comparing the joined lists checks order
    // and completeness together.
    expected.insert (0, "host start: " + bundle.getFullPathName());
    EXPECT_EQ (texts.joinIntoString ("\n"), expected.joinIntoString ("\n"));
}

TEST_F (PlaygroundHostProgram, FailedLoadsEndWithTheirStatusAndKeepTheWindowOpen)
{
    const auto plugins = TestSupport::freshFolder ("Failing Plugins");

    // A bundle folder with nothing in it, and one whose module is not a library at all.
    plugins.getChildFile ("Empty.vst3").createDirectory();
    const auto brokenModule = plugins.getChildFile ("Broken.vst3/Contents/x86_64-linux/Broken.so");
    brokenModule.getParentDirectory().createDirectory();
    juce::MemoryBlock garbage (4096);
    // The fixed seed gives the same 4096 bytes on every run, so a failure can be repeated.
    juce::Random random (17);
    for (size_t i = 0; i < garbage.getSize(); ++i)
        garbage[i] = (char) random.nextInt (256);
    ASSERT_TRUE (brokenModule.replaceWithData (garbage.getData(), garbage.getSize()));
    plugins.getChildFile ("Plain Folder").createDirectory();
    ASSERT_TRUE (plugins.getChildFile ("notes.txt").replaceWithText ("not a plug-in"));

    struct Case
    {
        juce::String argument; // empty: no argument at all
        juce::StringArray expected;
    };

    const auto missing = plugins.getChildFile ("Missing.vst3");
    // Expected texts for a path that exists but yields no plug-in: the search for types runs and
    // finds 0. The last text has only the file's name, where the first two have the full path.
    const auto noPluginIn = [&] (const juce::String& name)
    {
        const auto file = plugins.getChildFile (name);
        return juce::StringArray{ "host start: " + file.getFullPathName(),
                                  "load begin: " + file.getFullPathName(), "find types begin",
                                  "find types complete: 0", "No VST3 plugin found in " + name };
    };

    // The first two rows stop before the search for types because there is no file. With no
    // argument the path is empty, so those texts end right after the colon and space.
    const Case cases[] = {
        { {}, { "host start: ", "load begin: ", "Plugin file not found: " } },
        { missing.getFullPathName(),
          { "host start: " + missing.getFullPathName(), "load begin: " + missing.getFullPathName(),
            "Plugin file not found: " + missing.getFullPathName() } },
        { plugins.getChildFile ("Empty.vst3").getFullPathName(), noPluginIn ("Empty.vst3") },
        { plugins.getChildFile ("Broken.vst3").getFullPathName(), noPluginIn ("Broken.vst3") },
        { plugins.getChildFile ("Plain Folder").getFullPathName(), noPluginIn ("Plain Folder") },
        { plugins.getChildFile ("notes.txt").getFullPathName(), noPluginIn ("notes.txt") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("argument: [" + c.argument + "]");
        // Without this the texts of earlier cases would stand in front of this one's and the
        // comparison would fail.
        HostTraceLines::clear();
        // An empty string in the array would still be an argument, so the case without one needs
        // an empty array.
        const auto arguments = c.argument.isEmpty() ? juce::StringArray() : juce::StringArray (c.argument);
        // The last expected text is the load's final status, so it also serves as the entry to
        // wait for.
        EXPECT_EQ (runUntil (arguments, c.expected[c.expected.size() - 1], home).joinIntoString ("\n"),
                   c.expected.joinIntoString ("\n"));
    }
}

TEST_F (PlaygroundHostProgram, EachRunAppendsToTheSameTrace)
{
    ASSERT_TRUE (getPlaygroundHostTraceFile().getParentDirectory().createDirectory());
    // The entry is laid out like the program's own, so that texts() gives back just "earlier run".
    ASSERT_TRUE (getPlaygroundHostTraceFile().replaceWithText ("1 Jan 2020 0:00:00 - earlier run\r\n"));

    const auto missing = home.getChildFile ("missing.vst3").getFullPathName();
    runUntil ({ missing }, "Plugin file not found: " + missing, home);
    const auto texts = runUntil ({ missing }, "Plugin file not found: " + missing, home);

    // One earlier entry and two runs of three make 1 + 2 * 3 = 7, so the runs start at indexes 1
    // and 4. The fatal check also guards the indexing below.
    ASSERT_EQ (texts.size(), 7);
    EXPECT_EQ (texts[0], "earlier run");
    EXPECT_EQ (texts[1], "host start: " + missing);
    EXPECT_EQ (texts[4], "host start: " + missing);
    // Every entry, the program's as much as the earlier one, ends with CR LF.
    const auto bytes = TestSupport::fileBytes (getPlaygroundHostTraceFile());
    const auto count = [&bytes] (const std::string& what)
    {
        size_t n = 0;
        for (auto at = bytes.find (what); at != std::string::npos; at = bytes.find (what, at + 1))
            ++n;
        return n;
    };
    // Each CR LF contains one LF, so equal counts mean that no LF stands alone.
    EXPECT_EQ (count ("\r\n"), count ("\n"));
    // This uses the unfiltered texts, because a device warning has a line end in the file too.
    EXPECT_EQ (count ("\n"), (size_t) HostTraceLines::texts().size());
}

TEST_F (PlaygroundHostProgram, TwoRunsAtOnceAreIndependent)
{
    const auto bundle = copyOfBuiltInstrument();

    HostProcess first, second;
    ASSERT_TRUE (first.start ({ bundle.getFullPathName() }, home, outputLog));
    ASSERT_TRUE (second.start ({ bundle.getFullPathName() }, home, outputLog));

    // Only the first child's exit cuts this wait short; the count of 2 is what makes it wait for
    // both loads.
    EXPECT_TRUE (waitForTrace (first, "load complete", 2))
        << HostTraceLines::texts().joinIntoString ("\n") << "\n"
        << output();

    EXPECT_TRUE (first.isRunning());
    EXPECT_TRUE (second.isRunning());

    // Ending one leaves the other playing.
    EXPECT_EQ (first.interruptAndWait (20000), 0) << output();
    // The pause gives the second child time to fall over if it depended on the first.
    juce::Thread::sleep (500);
    EXPECT_TRUE (second.isRunning());
    EXPECT_EQ (second.interruptAndWait (20000), 0) << output();

    // The two children's entries may be mixed in any order, so they are counted rather than
    // compared as a list.
    const auto texts = HostTraceLines::texts();
    EXPECT_EQ (std::count (texts.begin(), texts.end(), "host start: " + bundle.getFullPathName()), 2);
    EXPECT_EQ (std::count (texts.begin(), texts.end(), HostTraceLines::loadedStatus), 2);
}
