/*
 * Checks how KavrinoAppParameters keeps the app's state (last edited project, recent list, window
 * title, site address) and moves it between memory and an XML file. A typical test writes a state
 * tree to disk, constructs the object so that it loads that file, acts on it and reads the file
 * back with savedState(). Saves come from an async update, which needs the message loop pumped,
 * from a direct saveAppData() call, or from destruction, so many tests close an inner scope before
 * they look at the file. The paths used lie below TestSupport::testHome(), and that folder and the
 * installed folder provider are shared between tests, so the fixture resets both.
 */
#include "Parameters/KavrinoAppParameters.h"
#include "Parameters/AppDataLocation.h"
#include "Parameters/Identifiers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
class KavrinoAppParametersTest : public ::testing::Test
{
protected:
    // Cleaning here as well as in TearDown() covers files left by a run that was cut short. With
    // no state file on disk, each test starts as a first run unless it writes one itself.
    void SetUp() override
    {
        clean();
        ASSERT_TRUE (projects().createDirectory());
    }

    void TearDown() override
    {
        // The provider outlives the test object, so one left installed would send the next test's
        // state file to a different folder.
        setApplicationDataFolderProvider ({});
        clean();
    }

    // Besides the fixture's own use, the ninth-project test calls this between its cases. The
    // "elsewhere" path is a folder in one test and a plain file in others, hence the two kinds of
    // delete.
    static void clean()
    {
        firm().deleteRecursively();
        projects().deleteRecursively();
        const auto elsewhere = TestSupport::testHome().getChildFile ("elsewhere");
        elsewhere.deleteRecursively();
        elsewhere.deleteFile();
    }

    static juce::File firm() { return TestSupport::testHome().getChildFile (".config/Halvorquinte"); }
    // The current location is one folder deeper than the legacy one, with the same file name. The
    // migration test depends on the two paths being distinct.
    static juce::File stateFile() { return firm().getChildFile ("Kavrino/KavrinoAppData.xml"); }
    static juce::File legacyFile() { return firm().getChildFile ("KavrinoAppData.xml"); }
    static juce::File projects() { return TestSupport::testHome().getChildFile ("projects"); }

    // The tests need the file to exist, not to hold a real project: loading drops recent entries
    // whose file is gone, and hasLastProject() is false for a missing file.
    static juce::File makeProject (const juce::String& name)
    {
        auto file = projects().getChildFile (name);
        file.replaceWithText ("<KAVRINO_STATE/>");
        return file;
    }

    // Builds the root node without recent entries. Both file name properties get the same text, so
    // pass "null" for a state without a project.
    static juce::ValueTree stateTree (bool loaded, const juce::String& lastEdited)
    {
        juce::ValueTree tree (IDs::KAVRINO_APP_STATE);
        tree.setProperty (IDs::lastEditedFileName, lastEdited, nullptr);
        tree.setProperty (IDs::currentLoadedFileName, lastEdited, nullptr);
        tree.setProperty (IDs::existingProjectIsLoaded, loaded, nullptr);
        return tree;
    }

    // The time is passed as raw text, so a test can also store one that does not parse. Entries
    // are appended, so call order becomes the order in the file, which decides between equal
    // times.
    static void addEntry (juce::ValueTree& tree, const juce::File& file, const juce::String& lastOpenedAt)
    {
        juce::ValueTree entry (IDs::RECENTLY_OPENED);
        entry.setProperty (IDs::projectName, file.getFileName(), nullptr);
        entry.setProperty (IDs::projectFilePath, file.getFullPathName(), nullptr);
        entry.setProperty (IDs::lastOpenedAt, lastOpenedAt, nullptr);
        tree.appendChild (entry, nullptr);
    }

    // The folder is created first because a cleaned home has none. A failed ASSERT leaves only
    // this helper; the calling test carries on, with the failure recorded.
    static void writeTo (const juce::File& target, const juce::ValueTree& tree)
    {
        target.getParentDirectory().createDirectory();
        ASSERT_TRUE (tree.createXml()->writeTo (target));
    }

    // Gives an invalid tree when the file is missing or does not parse. Reading a property of such
    // a tree yields an empty value, so wait conditions can poll this before the first save has
    // happened.
    static juce::ValueTree savedState()
    {
        if (auto xml = juce::parseXML (stateFile()))
            return juce::ValueTree::fromXml (*xml);

        return {};
    }

    // Text that is not an ISO 8601 time gives the zero time, which is earlier than any date used
    // in these tests.
    static juce::Time openedAt (const juce::ValueTree& entry)
    {
        return juce::Time::fromISO8601 (entry[IDs::lastOpenedAt].toString());
    }

    // Lists the paths in stored child order, without sorting, so compare it with an ordered list
    // only where the file order is known.
    static juce::StringArray recentPaths (const juce::ValueTree& state)
    {
        juce::StringArray result;

        for (auto child : state)
            if (child.hasType (IDs::RECENTLY_OPENED))
                result.add (child[IDs::projectFilePath].toString());

        return result;
    }

    // Lists the paths in the order the app hands them out, which is newest first and may differ
    // from the order in the file.
    static juce::StringArray recentPaths (const KavrinoAppParameters& app)
    {
        juce::StringArray result;

        for (auto& entry : app.getRecentProjects())
            result.add (KavrinoAppParameters::getRecentProjectPath (entry));

        return result;
    }
};
} // namespace

TEST_F (KavrinoAppParametersTest, FirstRunWritesNothingUntilDestruction)
{
    {
        KavrinoAppParameters app (nullptr);

        EXPECT_EQ (app.getTitleBarText(), "Kavrino");
        EXPECT_FALSE (app.hasLastProject());
        EXPECT_EQ (app.getLastEditedFile(), juce::File());
        EXPECT_TRUE (app.getRecentProjects().isEmpty());

        // The dirty flag and title updates alone do not save.
        app.projectDirty = true;
        app.updateWindowTitle();
        EXPECT_EQ (app.getTitleBarText(), "Kavrino*");
        TestSupport::pumpMessages (30); // a save, if one were queued, would run in the meantime
        EXPECT_FALSE (stateFile().exists());
    }

    // The inner scope has ended, so this reads what the destructor wrote. Values read from XML are
    // text, which is why the false flag is compared with "0".
    const auto saved = savedState();
    ASSERT_TRUE (saved.hasType (IDs::KAVRINO_APP_STATE));
    EXPECT_EQ (saved[IDs::lastEditedFileName].toString(), "null");
    EXPECT_EQ (saved[IDs::currentLoadedFileName].toString(), "null");
    EXPECT_EQ (saved[IDs::existingProjectIsLoaded].toString(), "0");
    EXPECT_EQ (saved.getNumChildren(), 0);
}

TEST_F (KavrinoAppParametersTest, OpenedProjectIsSavedOnAsyncUpdateAndRestoredNextRun)
{
    const auto song = makeProject ("Song.kvrno");
    // A second of slack on either side keeps the comparison from depending on how finely the
    // opening time is stored.
    const auto before = juce::Time::getCurrentTime() - juce::RelativeTime::seconds (1);

    {
        KavrinoAppParameters app (nullptr);
        app.setCurrentProjectFile (song);

        // setCurrentProjectFile() only queues the work: until messages are pumped, neither the
        // file nor the title has changed.
        EXPECT_FALSE (stateFile().exists());
        EXPECT_EQ (app.getTitleBarText(), "Kavrino");

        // One async update sets the title and then saves.
        TestSupport::pumpUntil (
            [&] {
                // Waits for the title and the file together, since the save follows the title. The
                // checks after the wait repeat the condition, so the test does not rely on how the
                // wait ended.
                return app.getTitleBarText() == "Kavrino - Song" &&
                       savedState().hasType (IDs::KAVRINO_APP_STATE);
            });
        EXPECT_EQ (app.getTitleBarText(), "Kavrino - Song");

        const auto saved = savedState();
        ASSERT_TRUE (saved.hasType (IDs::KAVRINO_APP_STATE));
        EXPECT_EQ (saved[IDs::lastEditedFileName].toString(), song.getFullPathName());
        EXPECT_EQ (saved[IDs::currentLoadedFileName].toString(), song.getFullPathName());
        EXPECT_EQ (saved[IDs::existingProjectIsLoaded].toString(), "1");

        ASSERT_EQ (saved.getNumChildren(), 1);
        const auto entry = saved.getChild (0);
        EXPECT_TRUE (entry.hasType (IDs::RECENTLY_OPENED));
        EXPECT_EQ (entry[IDs::projectName].toString(), "Song.kvrno");
        EXPECT_EQ (entry[IDs::projectFilePath].toString(), song.getFullPathName());

        const auto opened = openedAt (entry);
        EXPECT_GE (opened, before);
        EXPECT_LE (opened, juce::Time::getCurrentTime() + juce::RelativeTime::seconds (1));
    }

    // A second object stands in for the next start of the app. It restores the last project and
    // the recent list, yet the title stays plain because no project has been opened in this run.
    KavrinoAppParameters next (nullptr);
    EXPECT_TRUE (next.hasLastProject());
    EXPECT_EQ (next.getLastEditedFile(), song);
    EXPECT_EQ (next.getTitleBarText(), "Kavrino");

    const auto recent = next.getRecentProjects();
    ASSERT_EQ (recent.size(), 1);
    EXPECT_EQ (KavrinoAppParameters::getRecentProjectPath (recent[0]), song.getFullPathName());
    EXPECT_EQ (KavrinoAppParameters::getRecentProjectName (recent[0]), "Song.kvrno");
}

TEST_F (KavrinoAppParametersTest, TitleFollowsProjectAndDirtyFlag)
{
    const auto song = makeProject ("Song.kvrno");
    KavrinoAppParameters app (nullptr);

    app.setCurrentProjectFile (song);
    TestSupport::pumpUntil ([&] { return app.getTitleBarText() == "Kavrino - Song"; });
    EXPECT_EQ (app.getTitleBarText(), "Kavrino - Song");

    // exchange() returns the previous value, so one call checks that opening left the flag clear
    // and then sets it.
    EXPECT_FALSE (app.projectDirty.exchange (true));
    app.updateWindowTitle();
    EXPECT_EQ (app.getTitleBarText(), "Kavrino - Song*");

    // Saving the project records it again, which clears the flag.
    app.setCurrentProjectFile (song);
    // The flag is cleared at once inside the call, while the title loses its asterisk only with
    // the async update awaited below.
    EXPECT_FALSE (app.projectDirty.load());
    TestSupport::pumpUntil ([&] { return app.getTitleBarText() == "Kavrino - Song"; });
    EXPECT_EQ (app.getTitleBarText(), "Kavrino - Song");

    // A new project holds nothing unsaved yet.
    app.setUntitledProject ("Untitled");
    // Unlike setCurrentProjectFile(), this call sets the title immediately, so no messages are
    // pumped before the check.
    EXPECT_EQ (app.getTitleBarText(), "Kavrino - Untitled");
    EXPECT_FALSE (app.projectDirty.load());
    EXPECT_FALSE (app.hasLastProject());
    EXPECT_EQ (app.getLastEditedFile(), juce::File());
    // An untitled project has no file to list, so the recent list still holds just the song.
    EXPECT_EQ (recentPaths (app), juce::StringArray (song.getFullPathName()));

    // The async update sets the title again and then saves.
    TestSupport::pumpUntil ([] { return savedState()[IDs::currentLoadedFileName].toString() == "none"; });
    EXPECT_EQ (app.getTitleBarText(), "Kavrino - Untitled");

    const auto saved = savedState();
    // Two different markers are stored for an untitled project: "null" for the last edited file
    // and "none" for the loaded one. On the first run both were "null".
    EXPECT_EQ (saved[IDs::lastEditedFileName].toString(), "null");
    EXPECT_EQ (saved[IDs::currentLoadedFileName].toString(), "none");
    EXPECT_EQ (saved[IDs::existingProjectIsLoaded].toString(), "0");
}

TEST_F (KavrinoAppParametersTest, TitleGoesToTheMainWindow)
{
    // No title bar buttons and no place on the desktop: the window exists only to receive its
    // name. It is declared before the app object, so it is still alive when that object is
    // destroyed.
    juce::DocumentWindow window ("Kavrino", juce::Colours::black, 0, false);
    KavrinoAppParameters app (&window);

    app.setCurrentProjectFile (makeProject ("Song.kvrno"));
    TestSupport::pumpUntil ([&] { return window.getName() == "Kavrino - Song"; });
    EXPECT_EQ (window.getName(), "Kavrino - Song");

    // Setting the flag does not touch the title by itself. updateWindowTitle() has to follow, and
    // it takes effect without pumping.
    app.projectDirty = true;
    app.updateWindowTitle();
    EXPECT_EQ (window.getName(), "Kavrino - Song*");
}

TEST_F (KavrinoAppParametersTest, SameProjectTwiceKeepsOneEntryAndRefreshesItsTime)
{
    const auto song = makeProject ("Song.kvrno");
    KavrinoAppParameters app (nullptr);

    app.setCurrentProjectFile (song);
    // Taken as a Time value, not as a tree: copies of a ValueTree refer to the same node, so a
    // kept entry could show the refreshed time later.
    const auto firstTime = openedAt (app.getRecentProjects()[0]);

    juce::Thread::sleep (20); // so the two opening times differ
    app.setCurrentProjectFile (song);

    const auto recent = app.getRecentProjects();
    ASSERT_EQ (recent.size(), 1);
    EXPECT_GT (openedAt (recent[0]), firstTime);

    // A listed project whose file has gone is still refreshed; an unlisted missing file is ignored.
    ASSERT_TRUE (song.deleteFile());
    juce::Thread::sleep (20); // so the refreshed time differs
    // Read before the refresh for the same reason: recent[0] may share its node with the app's own
    // entry.
    const auto beforeRefresh = openedAt (recent[0]);
    app.addRecentProject (song);
    app.addRecentProject (projects().getChildFile ("Missing.kvrno"));

    // One path in the list proves both halves: the deleted song kept its entry, and the missing
    // file that was never listed gained none.
    EXPECT_EQ (recentPaths (app), juce::StringArray (song.getFullPathName()));
    EXPECT_GT (openedAt (app.getRecentProjects()[0]), beforeRefresh);

    TestSupport::pumpUntil ([] { return recentPaths (savedState()).size() == 1; });
    EXPECT_EQ (recentPaths (savedState()).size(), 1);
}

// The list holds at most eight entries after an addition. Each case fills it with P0 to P7, opens
// a ninth project and checks which entry made room. In the first case P3 dates from 2001 and the
// rest from 2020, so P3 goes; in the last, "yesterday" reads as time zero, so P5 goes.
TEST_F (KavrinoAppParametersTest, NinthProjectRemovesTheOldestEntry)
{
    struct Case
    {
        const char* name;
        // With -1 no loop index matches, so all eight entries share the common time and the tie is
        // settled by list position: P0 goes.
        int oldIndex; // the entry given oldTime; the others get the common time
        const char* oldTime;
        int expectedRemoved;
    };

    const Case cases[] = {
        { "oldest in the middle", 3, "2001-01-01T00:00:00.000Z", 3 },
        { "equal times: the first in the list goes", -1, "", 0 },
        { "a time that does not parse counts as zero", 5, "yesterday", 5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // SetUp() runs once per test, not once per case, so the files of the previous case have to
        // be removed here.
        clean();
        projects().createDirectory();

        juce::Array<juce::File> files;
        auto tree = stateTree (false, "null");

        // The projects are created on disk as well as listed, since an entry without its file
        // would be dropped on load and the list would not be full.
        for (int i = 0; i < 8; ++i)
        {
            files.add (makeProject ("P" + juce::String (i) + ".kvrno"));
            addEntry (tree, files.getLast(), i == c.oldIndex ? c.oldTime : "2020-06-01T12:00:00.000Z");
        }

        writeTo (stateFile(), tree);
        const auto ninth = makeProject ("Ninth.kvrno");

        {
            KavrinoAppParameters app (nullptr);
            ASSERT_EQ (app.getRecentProjects().size(), 8);

            app.setCurrentProjectFile (ninth);

            const auto paths = recentPaths (app);
            EXPECT_EQ (paths.size(), 8);
            EXPECT_FALSE (paths.contains (files[c.expectedRemoved].getFullPathName()));
            // The ninth project was opened just now, so it is newer than the 2020 entries and
            // comes first.
            EXPECT_EQ (paths[0], ninth.getFullPathName());
        }

        // Read after the app object is gone, so the save is finished. Only membership is checked
        // here, not the order in the file.
        const auto saved = recentPaths (savedState());
        EXPECT_EQ (saved.size(), 8);
        EXPECT_FALSE (saved.contains (files[c.expectedRemoved].getFullPathName()));
        EXPECT_TRUE (saved.contains (ninth.getFullPathName()));
    }
}

TEST_F (KavrinoAppParametersTest, OverlongListIsKeptUntilTheNextAdditionPrunesIt)
{
    auto tree = stateTree (false, "null");
    juce::Array<juce::File> files;

    for (int i = 0; i < 11; ++i)
    {
        files.add (makeProject ("P" + juce::String (i) + ".kvrno"));
        // The days run from 10 for P0 to 20 for P10, so a lower index means an older entry.
        addEntry (tree, files.getLast(), "2020-06-" + juce::String (10 + i) + "T12:00:00.000Z");
    }

    writeTo (stateFile(), tree);

    KavrinoAppParameters app (nullptr);
    // Loading alone does not shorten a list that exceeds the limit.
    EXPECT_EQ (app.getRecentProjects().size(), 11);

    app.addRecentProject (makeProject ("New.kvrno"));

    // Adding New makes twelve entries, and pruning to eight removes four rather than just one: P0
    // to P3, the oldest. P4 to P10 and New remain.
    const auto paths = recentPaths (app);
    ASSERT_EQ (paths.size(), 8);

    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE (paths.contains (files[i].getFullPathName())) << i;
}

TEST_F (KavrinoAppParametersTest, RecentListIsNewestFirstAndStableForEqualTimes)
{
    const auto a = makeProject ("A.kvrno");
    const auto b = makeProject ("B.kvrno");
    const auto c = makeProject ("C.kvrno");
    const auto d = makeProject ("D.kvrno");
    const auto e = makeProject ("E.kvrno");

    auto tree = stateTree (false, "null");
    addEntry (tree, a, "2020-05-01T10:00:00.000Z");
    addEntry (tree, b, "2021-01-01T10:00:00.000Z");
    addEntry (tree, c, "2020-05-01T10:00:00.000Z");
    addEntry (tree, d, "not a time");
    addEntry (tree, e, "2021-01-01T10:00:00.000Z");
    writeTo (stateFile(), tree);

    KavrinoAppParameters app (nullptr);

    // B and E share the newest time and keep their file order, then A and C do the same. D comes
    // last because its text does not parse and counts as time zero.
    const juce::StringArray expected{ b.getFullPathName(), e.getFullPathName(), a.getFullPathName(),
                                      c.getFullPathName(), d.getFullPathName() };
    EXPECT_EQ (recentPaths (app), expected);
}

TEST_F (KavrinoAppParametersTest, LoadDropsEntriesWhoseFileIsGoneAndKeepsOtherChildren)
{
    const auto kept = makeProject ("Kept.kvrno");
    // Only the path is formed; the file is never created, so loading has to drop this entry.
    const auto gone = projects().getChildFile ("Gone.kvrno");

    auto tree = stateTree (false, "null");
    addEntry (tree, gone, "2020-01-01T00:00:00.000Z");
    addEntry (tree, kept, "2020-01-01T00:00:00.000Z");
    tree.appendChild (juce::ValueTree ("SOMETHING_ELSE"), nullptr);

    // This entry's path is the marker "null" instead of a full path, and it must be dropped too.
    juce::ValueTree relative (IDs::RECENTLY_OPENED);
    relative.setProperty (IDs::projectFilePath, "null", nullptr);
    tree.appendChild (relative, nullptr);

    writeTo (stateFile(), tree);

    {
        KavrinoAppParameters app (nullptr);
        EXPECT_EQ (recentPaths (app), juce::StringArray (kept.getFullPathName()));
    }

    const auto saved = savedState();
    EXPECT_EQ (recentPaths (saved), juce::StringArray (kept.getFullPathName()));
    // A child of another type is no recent entry, but it has to survive loading and saving
    // unchanged in the tree.
    EXPECT_TRUE (saved.getChildWithName ("SOMETHING_ELSE").isValid());
}

TEST_F (KavrinoAppParametersTest, HasLastProjectNeedsLoadedFlagAndRealExistingFile)
{
    const auto song = makeProject ("Song.kvrno");

    struct Case
    {
        bool loaded;
        juce::String lastEdited;
        bool expected;
    };

    // Only the first case gives true: the flag is set and the path names an existing file. The
    // others each spoil one condition: flag off, a marker instead of a path, a file that is gone,
    // an empty name.
    const Case cases[] = {
        { true, song.getFullPathName(), true },
        { false, song.getFullPathName(), false },
        { true, "null", false },
        { true, "none", false },
        { true, projects().getChildFile ("Gone.kvrno").getFullPathName(), false },
        { true, "", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.lastEdited + (c.loaded ? " loaded" : " not loaded"));
        // The app object of the previous case may save when it is destroyed, so the file is
        // written anew for each case before the next object loads it.
        writeTo (stateFile(), stateTree (c.loaded, c.lastEdited));

        KavrinoAppParameters app (nullptr);
        EXPECT_EQ (app.hasLastProject(), c.expected);
    }
}

TEST_F (KavrinoAppParametersTest, LegacyFileIsCopiedOnlyWhileTargetIsMissing)
{
    const auto song = makeProject ("Song.kvrno");
    const auto other = makeProject ("Other.kvrno");

    auto legacy = stateTree (true, song.getFullPathName());
    addEntry (legacy, song, "2020-01-01T00:00:00.000Z");
    writeTo (legacyFile(), legacy);
    // Comparing whole texts shows that the file is copied as it is, not loaded and saved again.
    // The comparison is made while the object is alive, before destruction can save over the copy.
    const auto legacyText = legacyFile().loadFileAsString();

    {
        KavrinoAppParameters app (nullptr);
        EXPECT_TRUE (stateFile().existsAsFile());
        EXPECT_EQ (stateFile().loadFileAsString(), legacyText);
        EXPECT_TRUE (app.hasLastProject());
        EXPECT_EQ (app.getLastEditedFile(), song);
        EXPECT_EQ (recentPaths (app), juce::StringArray (song.getFullPathName()));
    }

    EXPECT_EQ (legacyFile().loadFileAsString(), legacyText);

    // With the target in place, a changed legacy file is no longer read.
    writeTo (legacyFile(), stateTree (true, other.getFullPathName()));
    // Calling the locate function again would repeat the copy if it ignored the existing target;
    // the next object still finds the song, not the other project.
    EXPECT_EQ (KavrinoAppParameters::locateAppDataFile(), stateFile());

    KavrinoAppParameters next (nullptr);
    EXPECT_EQ (next.getLastEditedFile(), song);
}

TEST_F (KavrinoAppParametersTest, UnreadableFileIsKeptBesideAndDefaultsAreUsed)
{
    // Three ways to be unreadable: plain text, an empty file, and XML that breaks off inside an
    // attribute.
    const juce::String badContents[] = { "this is not xml", "",
                                         "<KAVRINO_APP_STATE lastEditedFileName=\"/x" };
    const auto song = makeProject ("Song.kvrno");
    const auto folder = stateFile().getParentDirectory();

    // There is no clean-up between passes, so the kept files pile up: one after the first pass,
    // two after the second, three after the third.
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (badContents[i]);
        folder.createDirectory();
        ASSERT_TRUE (stateFile().replaceWithText (badContents[i]));

        {
            KavrinoAppParameters app (nullptr);
            EXPECT_FALSE (app.hasLastProject());
            EXPECT_TRUE (app.getRecentProjects().isEmpty());

            // Every bad file is kept, none overwrites an earlier one.
            const auto keptFiles = folder.findChildFiles (juce::File::findFiles, false, "*.unreadable");
            ASSERT_EQ (keptFiles.size(), i + 1);
            // The first bad file gets the plain ".unreadable" name. Later ones need a different
            // name with the same ending, so this one must still hold the first text.
            const auto firstKept = folder.getChildFile ("KavrinoAppData.xml.unreadable");
            EXPECT_EQ (firstKept.loadFileAsString(), badContents[0]);

            juce::StringArray keptTexts;
            for (auto& kept : keptFiles)
                keptTexts.add (kept.loadFileAsString());
            EXPECT_TRUE (keptTexts.contains (badContents[i]));

            app.setCurrentProjectFile (song);
            // Waiting for the song's path shows that saving works again after the bad file was set
            // aside.
            TestSupport::pumpUntil (
                [&] { return savedState()[IDs::lastEditedFileName].toString() == song.getFullPathName(); });
        }

        const auto saved = savedState();
        ASSERT_TRUE (saved.hasType (IDs::KAVRINO_APP_STATE));
        EXPECT_EQ (saved[IDs::lastEditedFileName].toString(), song.getFullPathName());
        EXPECT_EQ (recentPaths (saved), juce::StringArray (song.getFullPathName()));
    }
}

TEST_F (KavrinoAppParametersTest, FileWithoutReadPermissionIsKeptBeside)
{
    // Root can read files whatever their mode, so the condition under test could not be produced.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads any file";

    const auto song = makeProject ("Song.kvrno");
    writeTo (stateFile(), stateTree (true, song.getFullPathName()));
    ASSERT_EQ (chmod (stateFile().getFullPathName().toRawUTF8(), 0), 0);

    {
        KavrinoAppParameters app (nullptr);
        EXPECT_FALSE (app.hasLastProject());
    }

    const auto kept = stateFile().getSiblingFile ("KavrinoAppData.xml.unreadable");
    ASSERT_TRUE (kept.existsAsFile());
    // The kept file still has mode 0, so the test must restore read permission before it can check
    // the contents.
    chmod (kept.getFullPathName().toRawUTF8(), 0644);
    EXPECT_TRUE (kept.loadFileAsString().contains (song.getFullPathName()));
    // The old content was set aside, so the file now in its place holds the defaults saved
    // afterwards.
    EXPECT_EQ (savedState()[IDs::lastEditedFileName].toString(), "null");
}

TEST_F (KavrinoAppParametersTest, SaveIntoAnUnusableFolderFailsQuietly)
{
    // A plain file where the folder should be: nothing can be created below it.
    const auto blocker = TestSupport::testHome().getChildFile ("elsewhere");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
    setApplicationDataFolderProvider ([blocker] { return blocker; });

    KavrinoAppParameters app (nullptr);
    app.setUntitledProject ("Untitled");
    // The return value reports the failure. TearDown() removes the provider only after the app
    // object is gone, so a save at destruction meets the same blocked path and must not throw
    // either.
    EXPECT_FALSE (app.saveAppData());
    EXPECT_EQ (blocker.loadFileAsString(), "not a folder");
}

TEST_F (KavrinoAppParametersTest, FailedSaveLeavesTheOldFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root ignores folder permissions";

    writeTo (stateFile(), stateTree (false, "null"));
    const auto oldText = stateFile().loadFileAsString();
    const auto folder = stateFile().getParentDirectory();

    // The object loads the file while the folder still has normal permissions; only the later save
    // meets the restriction.
    KavrinoAppParameters app (nullptr);
    app.setUntitledProject ("Untitled");

    // Mode 0555 blocks creating files in the folder but leaves the existing file itself writable.
    // The save is expected to fail because it needs to create a file beside the old one.
    ASSERT_EQ (chmod (folder.getFullPathName().toRawUTF8(), 0555), 0);
    const auto saved = app.saveAppData();
    // Permissions are restored before any check, so that the last save can succeed and TearDown()
    // can delete the folder.
    chmod (folder.getFullPathName().toRawUTF8(), 0755);

    EXPECT_FALSE (saved);
    EXPECT_EQ (stateFile().loadFileAsString(), oldText);
    EXPECT_TRUE (app.saveAppData());
}

TEST_F (KavrinoAppParametersTest, StateFileFollowsTheInstalledFolderProvider)
{
    const auto elsewhere = TestSupport::testHome().getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());

    // Without a provider, the fallback folder is created on demand.
    EXPECT_EQ (locateAppDataFile(), stateFile());
    EXPECT_TRUE (stateFile().getParentDirectory().isDirectory());

    // The legacy file stays in the default folder while the provider points elsewhere, so finding
    // a copy there shows that migration follows the provider.
    writeTo (legacyFile(), stateTree (false, "none"));
    setApplicationDataFolderProvider ([elsewhere] { return elsewhere; });

    // A provided folder is used directly, without the Kavrino subfolder that the fallback location
    // has.
    EXPECT_EQ (KavrinoAppParameters::locateAppDataFile(), elsewhere.getChildFile ("KavrinoAppData.xml"));
    EXPECT_TRUE (elsewhere.getChildFile ("KavrinoAppData.xml").existsAsFile()); // the legacy copy

    {
        KavrinoAppParameters app (nullptr);
        app.setUntitledProject ("Untitled");
    }

    EXPECT_FALSE (stateFile().exists());
    auto xml = juce::parseXML (elsewhere.getChildFile ("KavrinoAppData.xml"));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("currentLoadedFileName"), "none");
}

TEST_F (KavrinoAppParametersTest, SiteAddressIsASettingThatSurvivesASave)
{
    {
        KavrinoAppParameters params (nullptr);
        EXPECT_EQ (params.getSiteAddress(), KavrinoAppParameters::defaultSiteAddress);
    }

    auto tree = stateTree (false, "null");
    // The padding spaces check that the address is trimmed when it is read.
    tree.setProperty (IDs::siteAddress, "  https://example.test  ", nullptr);
    writeTo (stateFile(), tree);

    {
        KavrinoAppParameters params (nullptr);
        EXPECT_EQ (params.getSiteAddress(), "https://example.test");
        ASSERT_TRUE (params.saveAppData());
    }

    // A third object reads what saveAppData() wrote, so the address has made the full trip through
    // the file.
    KavrinoAppParameters reread (nullptr);
    EXPECT_EQ (reread.getSiteAddress(), "https://example.test");
}
