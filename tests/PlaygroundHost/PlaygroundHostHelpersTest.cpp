/*
 * Checks the host's helper functions directly, without starting the program. Tables of inputs
 * cover the rules for the command line, the plug-in's name, the window and editor sizes and the
 * channel counts. The trace tests format entries from fixed times, then append to the trace file
 * below the test home. The tests that append share that one file, so each of them deletes or
 * clears it first; entries left by one would otherwise count in the next.
 */
#include "HostTraceLines.h"
#include "HostWindow.h"
#include "HostedPluginComponent.h"
#include "PlaygroundHostCommandLine.h"
#include "PluginDisplayName.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

TEST (PlaygroundHostCommandLine, TakesTheFirstArgumentResolvedAgainstTheWorkingFolder)
{
    const juce::File cwd ("/work/here");
    struct Case
    {
        const char* commandLine;
        const char* expected; // empty: no plug-in file
    };
    // The first argument that is not empty wins: in the row with "" the empty quotes are dropped
    // and /second.vst3 is taken. A relative path starts at cwd, so ../up/Synth.vst3 climbs from
    // /work/here to /work/up/Synth.vst3.
    const Case cases[] = {
        { "", "" },
        { "   ", "" },
        { "/abs/Synth.vst3", "/abs/Synth.vst3" },
        { "Synth.vst3", "/work/here/Synth.vst3" },
        { "sub/Synth.vst3 --ignored more", "/work/here/sub/Synth.vst3" },
        { "\"/My Plugins/Big Synth.vst3\" extra", "/My Plugins/Big Synth.vst3" },
        { "  \"rel dir/A B.vst3\"  ", "/work/here/rel dir/A B.vst3" },
        { "\"\" /second.vst3", "/second.vst3" },
        { "../up/Synth.vst3", "/work/up/Synth.vst3" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (getPluginFileFromCommandLine (c.commandLine, cwd).getFullPathName(),
                   juce::String (c.expected))
            << "command line: [" << c.commandLine << "]";
}

TEST (PlaygroundHostCommandLine, SplitsQuotedPartsAndDropsEmptyArguments)
{
    // Joining with a bar shows where each argument ends: the quoted pair stays one part, and an
    // empty argument that was kept would show as two bars in a row.
    const auto arguments = splitPlaygroundHostArguments ("  one \"two words\"   \"\" three ");
    EXPECT_EQ (arguments.joinIntoString ("|"), "one|two words|three");
}

TEST (PlaygroundHostNames, SanitisedNamesDropPlaceholders)
{
    // A placeholder counts only when it is the whole name after trimming. So " () " becomes empty,
    // while "--" and "[x]" stay as they are.
    const std::pair<const char*, const char*> cases[] = {
        { "  Pad Synth  ", "Pad Synth" },
        { "[]", "" },
        { " () ", "" },
        { "{}", "" },
        { "-", "" },
        { "--", "--" },
        { "[x]", "[x]" },
        { "", "" },
        { "\t\n", "" },
    };

    for (const auto& [name, expected] : cases)
        EXPECT_EQ (sanitisePluginName (name), juce::String (expected)) << "name: [" << name << "]";
}

TEST (PlaygroundHostNames, DisplayNameFallsBackToDescriptiveNameThenFileName)
{
    struct Case
    {
        const char* name;
        const char* descriptive;
        const char* file;
        const char* expected;
    };
    // The descriptive name is held to the same placeholder rule as the name: with "[]" and "{}"
    // both are passed over and the file name without its extension is used.
    const Case cases[] = {
        { "Lead", "Lead Synth", "/p/File.vst3", "Lead" },
        { " - ", "Lead Synth", "/p/File.vst3", "Lead Synth" },
        { "-", "", "/p/My Synth.vst3", "My Synth" },
        { "[]", "{}", "/p/Other.vst3", "Other" },
        { "", "", "", "Unknown Plugin" },
    };

    for (const auto& c : cases)
    {
        juce::PluginDescription description;
        description.name = c.name;
        description.descriptiveName = c.descriptive;
        // A default File has an empty file name, which is what brings the last row to the fixed
        // text.
        const auto file = juce::String (c.file).isEmpty() ? juce::File() : juce::File (c.file);
        EXPECT_EQ (getPluginDisplayName (description, file), juce::String (c.expected))
            << "name: [" << c.name << "]";
    }
}

TEST (PlaygroundHostWindowSize, FitsTheEditorWithinTheDisplay)
{
    struct Case
    {
        juce::Rectangle<int> userArea;
        juce::Point<int> editor;
        juce::Point<int> expected;
    };
    // The rows agree with adding 24 to the editor's width and 128 to its height, then holding the
    // result to the display less 80 each way: 1600 x 1000 gives 1624 x 1128, cut to 1080 - 80 =
    // 1000 high. The lower limit wins over the display: 500 x 400 would allow 420 x 320, yet the
    // result is 640 x 420.
    const Case cases[] = {
        { { 1920, 1080 }, { 1600, 1000 }, { 1624, 1000 } },          // height min (1000, 1128)
        { { 1280, 800 }, { 900, 520 }, { 924, 648 } },               // the size before an editor exists
        { { 1920, 1080 }, { 300, 200 }, { 900, 560 } },              // small editors get the minimum
        { { 1280, 800 }, { 3000, 2000 }, { 1200, 720 } },            // large ones are held to the display
        { { 500, 400 }, { 3000, 2000 }, { 640, 420 } },              // a tiny display still gets the floor
        { { 100, 50, 1920, 1080 }, { 1600, 1000 }, { 1624, 1000 } }, // the area's position is no matter
    };

    for (const auto& c : cases)
        EXPECT_EQ (computeHostContentSize (c.userArea, c.editor), c.expected)
            << c.userArea.toString() << " editor " << c.editor.toString();
}

TEST (PlaygroundHostChannels, OutputsBelowThreeBecomeStereoAndInputsNeverGoNegative)
{
    struct Case
    {
        int ins, outs;
        juce::Point<int> expected;
    };
    // Outputs of 0 and 1 are raised to 2 and larger counts pass unchanged, so 3 stays 3. Inputs of
    // -1 become 0.
    const Case cases[] = {
        { 0, 0, { 0, 2 } }, { 0, 1, { 0, 2 } }, { 2, 2, { 2, 2 } },
        { 0, 3, { 0, 3 } }, { 1, 6, { 1, 6 } }, { -1, 6, { 0, 6 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (HostedPluginComponent::choosePlayChannels (c.ins, c.outs), c.expected)
            << c.ins << " in, " << c.outs << " out";
}

TEST (PlaygroundHostEditorSize, TinyEditorsGetTheDefaultSize)
{
    struct Case
    {
        int width, height;
        juce::Point<int> expected;
    };
    // The limit is 32 on either side, and one short side replaces both: 600 x 20 becomes 900 x
    // 520, not 600 x 520. The 31 and 32 rows hold the edge.
    const Case cases[] = {
        { 600, 20, { 900, 520 } },      { 20, 600, { 900, 520 } }, { 0, 0, { 900, 520 } },
        { 31, 400, { 900, 520 } },      { 32, 32, { 32, 32 } },    { 400, 300, { 400, 300 } },
        { 1600, 1000, { 1600, 1000 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (HostedPluginComponent::chooseEditorSize (c.width, c.height), c.expected)
            << c.width << " x " << c.height;
}

TEST (PlaygroundHostTrace, EntryHasTheDateTimeAndEndsWithCrLf)
{
    // 7 March 2025, 9:05:03 local time
    const juce::Time morning (2025, 2, 7, 9, 5, 3, 0, true);
    EXPECT_EQ (formatPlaygroundHostTraceEntry (morning, "load begin: /a b"),
               "7 Mar 2025 9:05:03 - load begin: /a b\r\n");

    // juce::Time counts months from 0, so 11 is December. An empty text still gets the separator
    // and the line end.
    const juce::Time evening (2024, 11, 31, 23, 59, 59, 0, true);
    EXPECT_EQ (formatPlaygroundHostTraceEntry (evening, ""), "31 Dec 2024 23:59:59 - \r\n");

    // The clock has 24 hours. Day and hour carry no leading zero, minutes and seconds do, so
    // midnight reads 0:00:00.
    const juce::Time midnight (2026, 0, 1, 0, 0, 0, 0, true);
    EXPECT_EQ (formatPlaygroundHostTraceEntry (midnight, "x"), "1 Jan 2026 0:00:00 - x\r\n");
}

TEST (PlaygroundHostTrace, AppendsToTheFileUnderTheUserFolderAndCreatesTheFolder)
{
    const auto logs = TestSupport::testHome().getChildFile (".config/Kavrino/Logs");
    // The whole folder goes, not just the file, so the first append has to create it.
    logs.deleteRecursively();
    EXPECT_EQ (getPlaygroundHostTraceFile(), logs.getChildFile ("PlaygroundHostTrace.txt"));

    appendPlaygroundHostTrace ("first");
    appendPlaygroundHostTrace ("second entry");

    // The raw bytes are compared, so a bare LF would show. These entries carry the current time,
    // hence a pattern; regex_match must cover the whole file, which rules out a third entry or a
    // changed order.
    const auto bytes = TestSupport::fileBytes (getPlaygroundHostTraceFile());
    const std::regex twoEntries (R"(\d{1,2} [A-Z][a-z]{2} \d{4} \d{1,2}:\d{2}:\d{2} - first\r\n)"
                                 R"(\d{1,2} [A-Z][a-z]{2} \d{4} \d{1,2}:\d{2}:\d{2} - second entry\r\n)");
    EXPECT_TRUE (std::regex_match (bytes, twoEntries)) << bytes;
    HostTraceLines::clear();
}

TEST (PlaygroundHostTrace, AnUnwritableTraceIsIgnored)
{
    // A folder where the file should be: nothing can be appended, and nothing throws.
    HostTraceLines::clear();
    getPlaygroundHostTraceFile().createDirectory();
    appendPlaygroundHostTrace ("lost");
    EXPECT_TRUE (getPlaygroundHostTraceFile().isDirectory());
    // The folder has to go again, or later appends would find it in place of their file.
    getPlaygroundHostTraceFile().deleteRecursively();
}

TEST (PlaygroundHostTrace, EntriesWrittenAtOnceAreAllKept)
{
    // Two hosts share one trace; here threads stand in for them.
    HostTraceLines::clear();
    constexpr int writers = 8, entriesEach = 40;
    std::vector<std::thread> threads;
    // Each thread gets its own copy of w, because the loop goes on changing it while the threads
    // run.
    for (int w = 0; w < writers; ++w)
        threads.emplace_back (
            [w]
            {
                for (int i = 0; i < entriesEach; ++i)
                    appendPlaygroundHostTrace ("writer " + juce::String (w) + " entry " + juce::String (i));
            });
    // Reading the trace is sound only after every writer has finished; destroying a thread that
    // was not joined would also end the test program.
    for (auto& t : threads)
        t.join();

    const auto texts = HostTraceLines::texts();
    // 8 writers with 40 entries each make 320. The order between writers is left open, so beyond
    // the total only each writer's last entry, number 39, is looked for.
    EXPECT_EQ (texts.size(), writers * entriesEach);
    for (int w = 0; w < writers; ++w)
        EXPECT_TRUE (
            texts.contains ("writer " + juce::String (w) + " entry " + juce::String (entriesEach - 1)));
}
