/*
 * Checks how project trees are saved to XML files and read back, and the trace log kept of project
 * openings. A small tree made by a helper goes through the writer, and the tests compare the
 * file's text, the tree read from it and the root type reported for it. The failure cases look at
 * what is left on disk: the old target must survive and no temporary file may remain. Those checks
 * count folder entries, so each test works in a folder of its own name.
 */
#include "Common/Services/ProjectFiles.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace
{
juce::File projectFilesFolder (const juce::String& name)
{
    return TestSupport::freshFolder ("project-files/" + name);
}

// The smallest tree the tests need: a KAVRINO_STATE root with a version, a named INSTRUMENT and an
// empty GUI child.
juce::ValueTree makeProject (const juce::String& instrumentName)
{
    juce::ValueTree root ("KAVRINO_STATE");
    root.setProperty ("kavrinoVersion", "2.5.8", nullptr);
    juce::ValueTree instrument ("INSTRUMENT");
    instrument.setProperty ("instrumentName", instrumentName, nullptr);
    root.appendChild (instrument, nullptr);
    root.appendChild (juce::ValueTree ("GUI"), nullptr);
    return root;
}
} // namespace

TEST (ProjectFiles, WritesXmlThatReadsBackAsTheSameTree)
{
    const auto file = projectFilesFolder ("roundtrip").getChildFile ("Song.kvrno");
    const auto project = makeProject ("Piano");

    ASSERT_TRUE (writeValueTreeToFile (project, file));

    const auto text = file.loadFileAsString();
    // The line ends are part of the check: the file uses CRLF, after the declaration and after the
    // root's tag alike.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_TRUE (text.contains ("\r\n<KAVRINO_STATE kavrinoVersion=\"2.5.8\">\r\n"));

    const auto read = readProjectStateFromFile (file);
    EXPECT_TRUE (read.isEquivalentTo (project));
    EXPECT_EQ (readProjectFile (file).rootType, "KAVRINO_STATE");

    // Only the target is left: the temporary file replaced it.
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST (ProjectFiles, RefusesWhatIsNotAProject)
{
    const auto folder = projectFilesFolder ("roots");

    struct Case
    {
        const char* name;
        const char* content; // null: no file at all
        const char* rootType;
    };

    // STATE and PRESET are well-formed XML with another root, so no project comes back but the
    // root's name is still reported. Text that can't be parsed, an empty file and a missing one
    // all give an empty root type.
    const Case cases[] = {
        { "old.kvrno", "<?xml version=\"1.0\"?><STATE><INSTRUMENT/></STATE>", "STATE" },
        { "foreign.kvrno", "<?xml version=\"1.0\"?><PRESET/>", "PRESET" },
        { "garbage.kvrno", "this is not xml <<<", "" },
        { "empty.kvrno", "", "" },
        { "missing.kvrno", nullptr, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.getChildFile (c.name);

        // A null content creates no file, which makes the missing.kvrno case differ from the empty
        // one.
        if (c.content != nullptr)
        {
            ASSERT_TRUE (file.replaceWithText (c.content));
        }

        EXPECT_FALSE (readProjectStateFromFile (file).isValid());
        EXPECT_EQ (readProjectFile (file).rootType, juce::String (c.rootType));
    }
}

TEST (ProjectFiles, FailedWriteLeavesTheTargetAsItWas)
{
    const auto folder = projectFilesFolder ("failed");

    // An invalid tree has no XML: nothing is written, the old file stays.
    const auto file = folder.getChildFile ("Song.kvrno");
    ASSERT_TRUE (file.replaceWithText ("old content"));
    EXPECT_FALSE (writeValueTreeToFile (juce::ValueTree(), file));
    EXPECT_EQ (file.loadFileAsString(), "old content");

    // A target that cannot be replaced (a folder holding a file) keeps what it holds, and no
    // temporary file is left beside it.
    const auto blocked = folder.getChildFile ("Blocked.kvrno");
    ASSERT_TRUE (blocked.createDirectory());
    ASSERT_TRUE (blocked.getChildFile ("inside.txt").replaceWithText ("keep"));
    EXPECT_FALSE (writeValueTreeToFile (makeProject ("Piano"), blocked));
    EXPECT_EQ (blocked.getChildFile ("inside.txt").loadFileAsString(), "keep");
    // The two entries are Song.kvrno and the Blocked.kvrno folder. The count doesn't go into
    // subfolders, so inside.txt is not in it, and a leftover temporary file would make it three.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);

    // A folder that does not exist.
    EXPECT_FALSE (writeValueTreeToFile (makeProject ("Piano"),
                                        folder.getChildFile ("nowhere").getChildFile ("a.kvrno")));
}

TEST (ProjectFiles, TraceAppendsOneTimedLinePerCall)
{
    const auto trace = getProjectOpenTraceFile();
    EXPECT_EQ (trace, juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                          .getChildFile ("Kavrino/Logs/KavrinoProjectOpenTrace.txt"));

    // Removes lines from earlier runs, since the match below covers the whole file. It also means
    // the first call has to create the folder again.
    trace.getParentDirectory().deleteRecursively();
    writeProjectOpenTrace ("first step");
    writeProjectOpenTrace ("second step");

    const auto text = trace.loadFileAsString().toStdString();
    // The day has no leading zero, the month is three letters, the year four digits and the hour
    // one or two digits; minutes and seconds have two each.
    const std::string stamp ("[1-9][0-9]? [A-Z][a-z]{2} [0-9]{4} [0-9]{1,2}:[0-9]{2}:[0-9]{2} - ");
    const std::regex whole (stamp + "first step\r\n" + stamp + "second step\r\n");
    // regex_match must cover the whole text, so an extra line, a wrong order or a missing CRLF
    // fails.
    EXPECT_TRUE (std::regex_match (text, whole)) << text;
}
