/*
 * Checks how RecentProjects::build turns an application data folder and a documents folder into
 * one list of recent projects. The fixture lays both out under a fresh root, and its helpers write
 * project files and KavrinoAppData.xml files with chosen times. A test then calls build() and
 * compares paths, names, descriptions, types and times. Files have to be on disk before build()
 * runs, and their times are fixed offsets from one base moment.
 */
#include "TestSupport.h"

#include "App/RecentProjects.h"

#include <gtest/gtest.h>

namespace
{
// One day in milliseconds, 86400000. It is 64-bit because multiples are used: 29 days are
// 2505600000, more than a 32-bit int holds.
const juce::int64 recentTestDay = 24LL * 60 * 60 * 1000;
// juce::Time counts months from 0, so this is noon on 10 January 2024, local time. A whole minute
// survives file systems that store times in seconds.
const juce::int64 recentTestBase = juce::Time (2024, 0, 10, 12, 0).toMilliseconds();

/** A fake user: its application data folder and documents folder in a fresh place. */
struct RecentProjectsFixture : public ::testing::Test
{
    // Members are initialised in the order they are declared, so root must stay ahead of the
    // folders derived from it. Those are just paths until a helper writes a file below them.
    juce::File root = TestSupport::freshFolder ("recent-projects");
    juce::File userData = root.getChildFile ("config");
    juce::File documents = root.getChildFile ("Documents");
    juce::File projects = documents.getChildFile ("KavrinoProjects");
    juce::File newStyle = userData.getChildFile ("Application Support/Halvorquinte/Kavrino");
    juce::File oldStyle = userData.getChildFile ("Halvorquinte/Kavrino");

    // Sets the modification time last, because writing the text would replace it with the present
    // moment. The EXPECT checks let the helper return a value; gtest's ASSERT macros need a void
    // function.
    juce::File writeFile (const juce::File& file, const juce::String& text, juce::int64 modified)
    {
        EXPECT_TRUE (file.getParentDirectory().createDirectory());
        EXPECT_TRUE (file.replaceWithText (text));
        EXPECT_TRUE (file.setLastModificationTime (juce::Time (modified)));
        return file;
    }

    // Empty rootAttributes still give valid XML, but no name, description or type, so the list
    // falls back on file and folder names.
    juce::File writeProject (const juce::File& file, const juce::String& rootAttributes, juce::int64 modified)
    {
        return writeFile (file, "<KAVRINO_STATE " + rootAttributes + "><INSTRUMENT/><GUI/></KAVRINO_STATE>",
                          modified);
    }

    void writeDataFile (const juce::File& folder, const juce::StringArray& entries)
    {
        writeFile (folder.getChildFile ("KavrinoAppData.xml"),
                   "<KavrinoAppData>" + entries.joinIntoString ("") + "</KavrinoAppData>", recentTestBase);
    }

    // The path goes into the attribute unescaped, so it must not hold a quote, an ampersand or an
    // angle bracket.
    static juce::String dataEntry (const juce::File& file, juce::int64 time)
    {
        return "<RECENTLY_OPENED projectFilePath=\"" + file.getFullPathName() + "\" lastOpenedAt=\"" +
               juce::Time (time).toISO8601 (true) + "\"/>";
    }

    juce::Array<RecentProjectEntry> build() { return RecentProjects::build (userData, documents); }
};
} // namespace

// The fixture creates neither the config nor the Documents folder, so build has to take folders
// that are not there as empty.
TEST_F (RecentProjectsFixture, NothingSavedGivesAnEmptyList) { EXPECT_TRUE (build().isEmpty()); }

TEST_F (RecentProjectsFixture, ReadsNamesDescriptionsAndTypesFromEachKindOfFile)
{
    struct Case
    {
        const char* file;
        const char* text;
        const char* name;
        const char* description;
        const char* type;
    };

    const Case cases[] = {
        { "Plain.kvrno", "<KAVRINO_STATE><INSTRUMENT/></KAVRINO_STATE>", "Plain", "KavrinoProjects",
          "Kavrino Project" },
        { "Named.kvrno", "<KAVRINO_STATE name=\"Warm Pad\" description=\"Soft keys\" type=\"Instrument\"/>",
          "Warm Pad", "Soft keys", "Instrument" },
        { "ByInstrument.kvrno", "<KAVRINO_STATE instrumentName=\"Bells\" pluginType=\"Effect\"/>", "Bells",
          "KavrinoProjects", "Effect" },
        // An empty name keeps the file's name; name wins over instrumentName even when empty.
        { "EmptyName.kvrno", "<KAVRINO_STATE name=\"\" instrumentName=\"Ignored\"/>", "EmptyName",
          "KavrinoProjects", "Kavrino Project" },
        // An old-style root without a project node gives its own properties.
        { "Old.kvrno", "<STATE name=\"Old Synth\" description=\"From 1.x\" type=\"Legacy\"/>", "Old Synth",
          "From 1.x", "Legacy" },
        // A project node under another root.
        { "Wrapped.kvrno", "<WRAP name=\"Outer\"><KAVRINO_STATE name=\"Inner\"/></WRAP>", "Inner",
          "KavrinoProjects", "Kavrino Project" },
        // Not XML at all, and XML the safe reader refuses: still listed under the file name.
        { "Broken.kvrno", "<KAVRINO_STATE name=\"Broken", "Broken", "KavrinoProjects", "Kavrino Project" },
        { "Instruction.kvrno", "<KAVRINO_STATE name=\"X\"><?pi?></KAVRINO_STATE>", "Instruction",
          "KavrinoProjects", "Kavrino Project" },
    };

    // Each file is a day older than the one before: Plain at base minus 1 day, Named minus 2, down
    // to Instruction at minus 8. As the list is newest first, entry i belongs to case i.
    juce::int64 time = recentTestBase;
    for (const auto& c : cases)
        writeFile (projects.getChildFile (c.file), c.text, time -= recentTestDay);

    const auto entries = build();
    ASSERT_EQ (entries.size(), (int) std::size (cases));

    for (int i = 0; i < entries.size(); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.file);
        const auto& entry = entries.getReference (i);
        EXPECT_EQ (entry.path, projects.getChildFile (c.file).getFullPathName());
        EXPECT_EQ (entry.name, c.name);
        EXPECT_EQ (entry.description, c.description);
        EXPECT_EQ (entry.type, c.type);
    }
}

TEST_F (RecentProjectsFixture, DataFilesComeFirstAndAFileIsListedOnceWithTheDataFilesTime)
{
    // Modified 10 days before the base but expected at one day after it, a time that comes from
    // the new-style data file.
    const auto listed =
        writeProject (projects.getChildFile ("Listed.kvrno"), "", recentTestBase - 10 * recentTestDay);
    const auto template1 = writeProject (oldStyle.getChildFile ("ProjectTemplates/Pads/Template.kvrno"), "",
                                         recentTestBase - 3 * recentTestDay);
    const auto instrument = writeProject (newStyle.getChildFile ("Instruments/Lead.kvrno"), "",
                                          recentTestBase - 5 * recentTestDay);
    const auto missing = projects.getChildFile ("Gone.kvrno");
    const auto notAProject = writeFile (root.getChildFile ("notes.txt"), "<KAVRINO_STATE/>", recentTestBase);

    // Listed in both data files and found by the search: the new-style file's time wins.
    writeDataFile (newStyle, { RecentProjectsFixture::dataEntry (listed, recentTestBase + recentTestDay),
                               RecentProjectsFixture::dataEntry (missing, recentTestBase),
                               RecentProjectsFixture::dataEntry (notAProject, recentTestBase),
                               "<RECENTLY_OPENED projectFilePath=\"relative/x.kvrno\"/>", "<OTHER/>" });
    writeDataFile (oldStyle,
                   { RecentProjectsFixture::dataEntry (listed, recentTestBase - 20 * recentTestDay),
                     RecentProjectsFixture::dataEntry (template1, recentTestBase + 2 * recentTestDay) });

    const auto entries = build();
    // Three remain: template1 and listed with a data file's time, instrument with its own
    // modification time. The missing file, the text file, the relative path and the OTHER element
    // add nothing.
    ASSERT_EQ (entries.size(), 3);
    EXPECT_EQ (entries[0].path, template1.getFullPathName());
    EXPECT_EQ (entries[0].time, recentTestBase + 2 * recentTestDay);
    EXPECT_EQ (entries[0].description, "Pads");
    EXPECT_EQ (entries[1].path, listed.getFullPathName());
    EXPECT_EQ (entries[1].time, recentTestBase + recentTestDay);
    EXPECT_EQ (entries[2].path, instrument.getFullPathName());
    EXPECT_EQ (entries[2].time, recentTestBase - 5 * recentTestDay);
}

TEST_F (RecentProjectsFixture, ABrokenDataFileIsSkippedAndAnEntryWithoutTimeTakesTheFilesTime)
{
    const auto project = writeProject (projects.getChildFile ("A.kvrno"), "", recentTestBase);
    // Cut off inside a tag, so it cannot be parsed; the old-style file must still be read.
    writeFile (newStyle.getChildFile ("KavrinoAppData.xml"),
               juce::String ("<KavrinoAppData><RECENTLY_OPENED"), recentTestBase);
    writeDataFile (oldStyle, { "<RECENTLY_OPENED projectFilePath=\"" + project.getFullPathName() + "\"/>" });

    const auto entries = build();
    ASSERT_EQ (entries.size(), 1);
    EXPECT_EQ (entries[0].time, recentTestBase);
}

TEST_F (RecentProjectsFixture, KeepsTheTwentyFourNewest)
{
    // P00 to P29, each a day newer than the last. Keeping 24 of 30 drops the six oldest, P00 to
    // P05, so the list runs from P29 down to P06.
    for (int i = 0; i < 30; ++i)
        writeProject (projects.getChildFile ("P" + juce::String (i).paddedLeft ('0', 2) + ".kvrno"), "",
                      recentTestBase + i * recentTestDay);

    const auto entries = build();
    ASSERT_EQ (entries.size(), RecentProjects::maxEntries);
    EXPECT_EQ (entries.getFirst().name, "P29");
    EXPECT_EQ (entries.getLast().name, "P06");
    for (int i = 1; i < entries.size(); ++i)
        EXPECT_GT (entries[i - 1].time, entries[i].time);
}

TEST_F (RecentProjectsFixture, TemplatesTheProgramWroteFollowTheUsersProjects)
{
    // The program rewrites its templates at every start: they are the newest files but no one's
    // recent work. A template a data file lists as opened keeps its place by that time.
    const auto project =
        writeProject (projects.getChildFile ("Song.kvrno"), "", recentTestBase - recentTestDay);
    // Lies in the program's own data folder too, but under Instruments, so it ranks by time with
    // the user's projects.
    const auto saved = writeProject (oldStyle.getChildFile ("Instruments/Saved.kvrno"), "",
                                     recentTestBase - 2 * recentTestDay);
    const auto written =
        writeProject (oldStyle.getChildFile ("ProjectTemplates/Showcase.kvrno"), "", recentTestBase);
    const auto writtenToo = writeProject (newStyle.getChildFile ("ProjectTemplates/Lab.kvrno"), "",
                                          recentTestBase + recentTestDay);
    // Modified nine days before the base, but the data file gives it the base time, ahead of Song
    // at minus one day.
    const auto opened = writeProject (oldStyle.getChildFile ("ProjectTemplates/Opened.kvrno"), "",
                                      recentTestBase - 9 * recentTestDay);
    writeDataFile (oldStyle, { RecentProjectsFixture::dataEntry (opened, recentTestBase) });

    juce::StringArray paths;
    for (const auto& entry : build())
        paths.add (entry.path);

    juce::StringArray expected;
    // By time alone Lab at plus one day would lead. Unlisted templates instead form a second group
    // at the end, newest first inside it: Lab, then Showcase at the base.
    for (const auto& file : { opened, project, saved, writtenToo, written })
        expected.add (file.getFullPathName());
    EXPECT_EQ (paths, expected);
}
