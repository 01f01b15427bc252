/*
 * Exercises the project snapshot functions against real files on disk, so names, folder layout and
 * copied bytes are checked as a user would find them. Each test empties its own folder, writes a
 * project with a known revision number, asks for a snapshot and then compares names and bytes.
 * Most tests pass a fixed time to createVersionSnapshotAt so that the full file name can be
 * predicted, while the first one goes through createVersionSnapshot and the real clock. A returned
 * juce::File with an empty path means that no snapshot was made.
 */
#include "App/ProjectVersionSnapshots.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Compared byte for byte with the written README, so the CRLF line ends are part of the expected
// content.
const juce::String readmeBytes =
    "Kavrino project versions are automatic snapshots created before a project file is "
    "overwritten.\r\nOpen any .kvrno file in this folder to recover that saved state.\r\n";

/** A fresh folder per test, holding the projects. */
juce::File freshProjectsFolder (const juce::String& name)
{
    // The name must differ between tests, and between the blocks of one test, because the folder
    // is wiped here. Leftovers from an earlier run would break the checks that no versions folder
    // exists and would push snapshots on to numbered names.
    auto folder = TestSupport::testHome().getChildFile ("projects").getChildFile (name);
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

/** Writes a small project tree whose content tells the saves apart. */
void writeProject (const juce::File& file, int revision)
{
    // Only the revision attribute varies, so equal revisions give equal bytes and different
    // revisions give different ones. Tests rely on this to recreate an earlier save for
    // comparison.
    juce::XmlElement root ("KAVRINO_STATE");
    root.setAttribute ("kavrinoVersion", "2.5.8");
    root.createNewChildElement ("INSTRUMENT")->setAttribute ("revision", revision);
    // ASSERT_TRUE needs a function returning void, and a failure leaves only this helper: the
    // calling test is marked failed but carries on.
    ASSERT_TRUE (root.writeTo (file));
}

std::string bytesOf (const juce::File& file)
{
    // The size is passed on explicitly, so zero bytes would not cut the result short. A file that
    // cannot be loaded gives an empty string.
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return std::string (static_cast<const char*> (block.getData()), block.getSize());
}

juce::StringArray namesIn (const juce::File& folder)
{
    // Lists one level only, folders and hidden entries included. Directory order is not defined,
    // so the case-sensitive sort is what lets tests index the result or compare it with a fixed
    // list.
    juce::StringArray names;

    for (const auto& entry :
         juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());

    names.sort (false);
    return names;
}

/** Every path below the folder, with its bytes for files. */
juce::StringArray treeOf (const juce::File& folder)
{
    // A folder becomes "path/" and a file "path bytes", so comparing the lists from before and
    // after a call reveals an added, removed or altered entry at any depth.
    juce::StringArray lines;

    for (const auto& entry :
         juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
    {
        const auto& f = entry.getFile();
        lines.add (f.getRelativePathFrom (folder) +
                   (f.isDirectory() ? "/" : " " + juce::String (bytesOf (f))));
    }

    lines.sort (false);
    return lines;
}

// Months count from zero here, so 0 is January. The last argument selects local time, which is
// also what the snapshot names use, so the expected names hold in any time zone.
const juce::Time fixedTime (2026, 0, 2, 3, 4, 5, 0, true); // 2 January 2026, 03:04:05 local
} // namespace

TEST (ProjectVersionSnapshotsTest, FirstSaveMakesNothingSecondMakesSnapshotAndReadme)
{
    const auto folder = freshProjectsFolder ("first");
    const auto project = folder.getChildFile ("My Song.kvrno");

    createVersionSnapshot (project, "autosave");
    EXPECT_FALSE (folder.getChildFile ("Kavrino Versions").exists())
        << "nothing to keep before the first save";

    writeProject (project, 1);
    // The second may tick over during the call, for example from 03:04:05 to 03:04:06, so the name
    // may match the time read on either side of it.
    const auto before = juce::Time::getCurrentTime();
    createVersionSnapshot (project, "autosave");
    const auto after = juce::Time::getCurrentTime();

    const auto versions = folder.getChildFile ("Kavrino Versions").getChildFile ("My Song");
    ASSERT_TRUE (versions.isDirectory());
    const auto names = namesIn (versions);
    ASSERT_EQ (names.size(), 2) << names.joinIntoString (", ");
    // Digits sort before capital letters, so the snapshot, whose name starts with the year, comes
    // first and the README second.
    EXPECT_EQ (names[1], "README.txt");

    const auto& snapshotName = names[0];
    EXPECT_TRUE (snapshotName == before.formatted ("%Y%m%d-%H%M%S") + "-autosave.kvrno" ||
                 snapshotName == after.formatted ("%Y%m%d-%H%M%S") + "-autosave.kvrno")
        << snapshotName;
    EXPECT_EQ (bytesOf (versions.getChildFile (snapshotName)), bytesOf (project));
    EXPECT_EQ (juce::String (bytesOf (versions.getChildFile ("README.txt"))), readmeBytes);
}

TEST (ProjectVersionSnapshotsTest, NamesFollowTheTimeAndReason)
{
    const auto folder = freshProjectsFolder ("names");
    const auto project = folder.getChildFile ("Song.kvrno");
    writeProject (project, 1);

    EXPECT_EQ (createVersionSnapshotAt (project, "autosave", fixedTime).getFileName(),
               "20260102-030405-autosave.kvrno");
    // December is month 11 and must come out as 12, which shows that the zero-based month is
    // shifted in the name.
    EXPECT_EQ (createVersionSnapshotAt (project, "save-as", juce::Time (2026, 11, 31, 23, 59, 58, 0, true))
                   .getFileName(),
               "20261231-235958-save-as.kvrno");
}

TEST (ProjectVersionSnapshotsTest, SavesWithinOneSecondGetNumberedNamesAndKeepEarlierContent)
{
    const auto folder = freshProjectsFolder ("same-second");
    const auto project = folder.getChildFile ("Song.kvrno");
    // Asked for before the project file exists, so the folder must follow from the path alone.
    const auto versions = getProjectVersionsFolder (project);

    // A reason ending in a digit takes an underscore before the number.
    const struct
    {
        const char* reason;
        // Expected names for three saves at the same time: the first has no number and the second
        // gets 2, not 1. Without the underscore, the second "take2" snapshot would be called
        // "take22", the same as the first one for a reason "take22".
        const char* names[3];
    } rows[] = {
        { "autosave",
          { "20260102-030405-autosave.kvrno", "20260102-030405-autosave2.kvrno",
            "20260102-030405-autosave3.kvrno" } },
        { "take2",
          { "20260102-030405-take2.kvrno", "20260102-030405-take2_2.kvrno",
            "20260102-030405-take2_3.kvrno" } },
    };

    // Both rows share one folder and one time, yet "take2" starts again without a number: only a
    // clash of the whole name adds one.
    for (const auto& r : rows)
    {
        for (int i = 0; i < 3; ++i)
        {
            writeProject (project, i);
            const auto snapshot = createVersionSnapshotAt (project, r.reason, fixedTime);
            EXPECT_EQ (snapshot.getFileName(), r.names[i]) << r.reason << " " << i;
            EXPECT_EQ (snapshot.getParentDirectory(), versions);
        }

        // Every snapshot still holds the content of its own save.
        for (int i = 0; i < 3; ++i)
        {
            // Writing revision i again recreates the bytes of that save, so a snapshot overwritten
            // by a later one would differ here.
            writeProject (project, i);
            EXPECT_EQ (bytesOf (versions.getChildFile (r.names[i])), bytesOf (project)) << r.names[i];
        }
    }

    EXPECT_EQ (namesIn (versions).size(), 7) << "six snapshots and the README";
}

TEST (ProjectVersionSnapshotsTest, SaveAsOntoExistingFileSnapshotsThatFile)
{
    const auto folder = freshProjectsFolder ("save-as");
    const auto current = folder.getChildFile ("Current.kvrno");
    const auto existing = folder.getChildFile ("Other.kvrno");
    writeProject (current, 1);
    writeProject (existing, 2);

    createVersionSnapshot (folder.getChildFile ("Brand New.kvrno"), "save-as");
    EXPECT_FALSE (folder.getChildFile ("Kavrino Versions").exists()) << "save as to a new file keeps nothing";

    // The file about to be overwritten is the one passed in, not the project that is currently
    // open.
    const auto snapshot = createVersionSnapshotAt (existing, "save-as", fixedTime);
    EXPECT_EQ (snapshot, folder.getChildFile ("Kavrino Versions/Other/20260102-030405-save-as.kvrno"));
    EXPECT_EQ (bytesOf (snapshot), bytesOf (existing));
    EXPECT_EQ (namesIn (folder.getChildFile ("Kavrino Versions")), juce::StringArray ("Other"));
}

TEST (ProjectVersionSnapshotsTest, ReasonKeepsOnlyLettersDigitsDashAndUnderscore)
{
    // Unwanted characters are dropped, not replaced, so "a b/c\d-e_f!9" closes up to "abcd-e_f9".
    // If nothing is left, the reason becomes "save". Dots and slashes go too, so a reason cannot
    // add path parts, and the accented letter in the last row shows that only plain ASCII letters
    // count.
    const struct
    {
        juce::String reason, filtered;
    } rows[] = {
        { "autosave", "autosave" },
        { "save-as", "save-as" },
        { "", "save" },
        { "  !?. ,;", "save" },
        { "../..", "save" },
        { "a b/c\\d-e_f!9", "abcd-e_f9" },
        { juce::String::fromUTF8 ("caf\xc3\xa9 2"), "caf2" },
    };

    for (const auto& r : rows)
        EXPECT_EQ (filterSnapshotReason (r.reason), r.filtered) << r.reason;

    const auto folder = freshProjectsFolder ("reasons");
    const auto project = folder.getChildFile ("Song.kvrno");
    writeProject (project, 1);
    // The same filter must run inside the snapshot call, so callers may pass a raw reason.
    EXPECT_EQ (createVersionSnapshotAt (project, " ** ", fixedTime).getFileName(),
               "20260102-030405-save.kvrno");
    EXPECT_EQ (createVersionSnapshotAt (project, "../auto save!", fixedTime).getFileName(),
               "20260102-030405-autosave.kvrno");
}

TEST (ProjectVersionSnapshotsTest, ProjectNamesThatWouldLeaveTheVersionsFolderMakeNoSnapshot)
{
    const auto folder = freshProjectsFolder ("odd-names");

    // "..kvrno" and "...kvrno" name the folders "." and "..": the versions folder itself and
    // the project folder.
    for (const auto* name : { "..kvrno", "...kvrno" })
    {
        const auto project = folder.getChildFile (name);
        writeProject (project, 1);
        // Taken after the project is written, so the later comparison shows only what the snapshot
        // calls did.
        const auto treeBefore = treeOf (folder);

        EXPECT_EQ (getProjectVersionsFolder (project).getFullPathName(), juce::String()) << name;
        EXPECT_EQ (createVersionSnapshotAt (project, "autosave", fixedTime).getFullPathName(), juce::String())
            << name;
        EXPECT_EQ (treeOf (folder), treeBefore) << name;
        project.deleteFile();
    }

    // ".kvrno" is a hidden file without extension: its folder keeps the whole name.
    const auto hidden = folder.getChildFile (".kvrno");
    writeProject (hidden, 1);
    EXPECT_EQ (createVersionSnapshotAt (hidden, "autosave", fixedTime),
               folder.getChildFile ("Kavrino Versions/.kvrno/20260102-030405-autosave.kvrno"));

    // Dots inside the name are an ordinary name.
    const auto dotted = folder.getChildFile ("My Song.v1.kvrno");
    // Only the last extension is removed, so "My Song.v1.kvrno" keeps its ".v1" in the folder
    // name.
    writeProject (dotted, 1);
    EXPECT_EQ (createVersionSnapshotAt (dotted, "autosave", fixedTime),
               folder.getChildFile ("Kavrino Versions/My Song.v1/20260102-030405-autosave.kvrno"));
}

TEST (ProjectVersionSnapshotsTest, FailuresSkipTheSnapshotAndLeaveEverythingElseAlone)
{
    {
        // The versions folder cannot be made: a file holds its name.
        const auto folder = freshProjectsFolder ("blocked");
        const auto project = folder.getChildFile ("Song.kvrno");
        writeProject (project, 1);
        ASSERT_TRUE (folder.getChildFile ("Kavrino Versions").replaceWithText ("not a folder"));
        const auto treeBefore = treeOf (folder);

        EXPECT_EQ (createVersionSnapshotAt (project, "autosave", fixedTime), juce::File());
        EXPECT_EQ (treeOf (folder), treeBefore);
    }
    {
        // The project "file" is a folder: nothing to copy.
        const auto folder = freshProjectsFolder ("folder-project");
        const auto project = folder.getChildFile ("Song.kvrno");
        ASSERT_TRUE (project.createDirectory());
        EXPECT_EQ (createVersionSnapshotAt (project, "autosave", fixedTime), juce::File());
        // Not even an empty versions folder may remain, so the project has to be checked before
        // any folder is made.
        EXPECT_FALSE (folder.getChildFile ("Kavrino Versions").exists());
    }
    {
        // A folder holding the first name counts as taken; a README that is a folder is
        // left alone and the snapshot is still made.
        const auto folder = freshProjectsFolder ("taken");
        const auto project = folder.getChildFile ("Song.kvrno");
        writeProject (project, 1);
        const auto versions = getProjectVersionsFolder (project);
        // Creating keep.txt also creates its parent folders, which turns the snapshot name itself
        // into a folder. The README name is occupied in the same way on the next line.
        ASSERT_TRUE (versions.getChildFile ("20260102-030405-autosave.kvrno/keep.txt").create());
        ASSERT_TRUE (versions.getChildFile ("README.txt/keep.txt").create());

        const auto snapshot = createVersionSnapshotAt (project, "autosave", fixedTime);
        EXPECT_EQ (snapshot.getFileName(), "20260102-030405-autosave2.kvrno");
        EXPECT_EQ (bytesOf (snapshot), bytesOf (project));
        EXPECT_TRUE (versions.getChildFile ("20260102-030405-autosave.kvrno/keep.txt").existsAsFile());
        EXPECT_TRUE (versions.getChildFile ("README.txt/keep.txt").existsAsFile());
    }
    {
        // The copy itself fails: the versions folder leads somewhere nothing can be created.
        const auto folder = freshProjectsFolder ("copy-fails");
        const auto project = folder.getChildFile ("Song.kvrno");
        writeProject (project, 1);
        const auto projectBytes = bytesOf (project);
        // The parent must exist before the link can be placed in it. The link makes the project's
        // versions folder look like an existing directory, so the attempt gets as far as the copy,
        // and /proc, which is specific to Linux, refuses new files.
        ASSERT_TRUE (folder.getChildFile ("Kavrino Versions").createDirectory());
        ASSERT_TRUE (
            juce::File ("/proc/self").createSymbolicLink (getProjectVersionsFolder (project), false));

        EXPECT_EQ (createVersionSnapshotAt (project, "autosave", fixedTime).getFullPathName(),
                   juce::String());
        EXPECT_EQ (bytesOf (project), projectBytes);
        EXPECT_EQ (namesIn (folder), juce::StringArray ("Kavrino Versions", "Song.kvrno"));
    }
}

TEST (ProjectVersionSnapshotsTest, ReadmeIsWrittenOnceAndSnapshotsAreNeverPruned)
{
    const auto folder = freshProjectsFolder ("many");
    const auto project = folder.getChildFile ("Song.kvrno");
    writeProject (project, 0);
    const auto versions = getProjectVersionsFolder (project);

    // The folder and a README with other text are in place before the first snapshot, so the final
    // check shows that existing notes are kept.
    ASSERT_TRUE (versions.createDirectory());
    ASSERT_TRUE (versions.getChildFile ("README.txt").replaceWithText ("my own notes"));

    constexpr int saves = 60;

    for (int i = 0; i < saves; ++i)
    {
        writeProject (project, i);
        // One minute is added per save, from 03:04:05 up to 04:03:05, so the 60 names are distinct
        // without numbering.
        EXPECT_NE (createVersionSnapshotAt (project, "autosave", fixedTime + juce::RelativeTime::minutes (i)),
                   juce::File());
    }

    // All 60 snapshots plus the README, 61 entries, must still be there.
    EXPECT_EQ (namesIn (versions).size(), saves + 1);
    EXPECT_EQ (versions.getChildFile ("README.txt").loadFileAsString(), "my own notes");
}
