/*
 * Runs the sample browser panel against real folders on disk and checks its lists, labels, layout,
 * file operations and callbacks. The fixture wipes the default library root before each test, and
 * its browsers report hand-overs and previews into recorded lists and send their questions to a
 * fake dialog object. A test therefore acts on the browser, answers the pending request, and then
 * compares disk, list and records. The folder tree is scanned on a thread of its own, so checks on
 * tree items have to wait for the scan first. Button clicks also arrive later as messages, and
 * need the same waiting.
 */
#include "Mapping/SampleBrowser.h"
#include "../App/FakeAppDialogs.h"
#include "Mapping/SampleImportFixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace
{
// Makes the folder first, parents included, so a test can name a nested place such as samples/loud
// in one call. The name needs no extension: one test writes a WAV called plain "Rhodes" just to
// occupy that name.
juce::File writeBrowserWav (const juce::File& folder, const juce::String& name)
{
    folder.createDirectory();
    return SampleImportFixtures::writeSilentWav (folder.getChildFile (name), 300);
}

// The folder must exist already, since unlike the WAV helper this one does not make it. The text
// is no real sound bank, which is enough for tests in which the browser goes by the extension.
juce::File writeBrowserBytes (const juce::File& folder, const juce::String& name)
{
    auto file = folder.getChildFile (name);
    file.replaceWithText ("bank bytes");
    return file;
}

// The event carries the same component as target and originator, and the same point and time for
// press and position, with the dragged flag false. That makes it a click in place; pass 2 as the
// click count for a double click.
juce::MouseEvent browserMouseEvent (juce::Component& on, juce::ModifierKeys mods, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (
        juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f }, mods,
        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
        juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
        juce::MouseInputSource::defaultTiltY, &on, &on, now, { 5.0f, 5.0f }, now, clicks, false);
}

/** The number of the process's threads, as the system counts them. */
int browserThreadCount()
{
    // Linux keeps one directory per live thread under this path, so counting directories counts
    // threads. The tests that use it therefore depend on that file system being there.
    return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
}

/** Waits until the process has that many threads. */
bool browserThreadCountReturnsTo (int expected)
{
    // Polls instead of reading once, because the system may drop a finished thread's directory
    // slightly after the call that stopped the thread has returned.
    return TestSupport::waitUntil ([expected] { return browserThreadCount() == expected; });
}

// Browsers made here hold a pointer to the fixture's dialogs and callbacks that capture the
// fixture, so a browser must not outlive it. The tests keep theirs in local variables, which go
// before the fixture does.
struct SampleBrowserFixture : public ::testing::Test
{
    SampleBrowserFixture()
    {
        // Wipes whatever an earlier test left in the default root, links and odd names included,
        // so that counts such as "six folders" hold. The folders are then made again at once,
        // which lets tests put files into them before a browser exists.
        SampleLibrary::getDefaultRoot().deleteRecursively();
        SampleLibrary().createFolders();
        outside = TestSupport::freshFolder ("browser-outside");
    }

    /** A browser with recorded callbacks and answered dialogs. */
    std::unique_ptr<SampleBrowser> makeBrowser()
    {
        auto made = std::make_unique<SampleBrowser>();
        made->setDialogs (&dialogs);
        made->setSize (320, 700);
        // One entry is added per hand-over, not per file, so the size of the outer array tells how
        // often the browser called back and each inner array shows the files and their order.
        made->onSamplesImported = [this] (const juce::Array<juce::File>& files) { imported.add (files); };
        // Plays and stops go into one list, so a test can check their order as well as their
        // number.
        made->onPreviewFile = [this] (const juce::File& file) { calls.add ("play " + file.getFileName()); };
        made->onStopPreview = [this] { calls.add ("stop"); };
        return made;
    }

    juce::File root() const { return SampleLibrary::getDefaultRoot(); }

    // Keeps the browser's own order, so comparing the result with a literal list checks the
    // sorting too.
    juce::StringArray fileNames (const SampleBrowser& b) const
    {
        juce::StringArray names;
        for (const auto& f : b.getFiles())
            names.add (f.getFileName());
        return names;
    }

    // Replaces the selection and notifies the list's model, which is what sets off the preview.
    // Ranges in a SparseSet exclude their end, so row 2 goes in as 2 to 3, and { 0, 2 } selects
    // rows 0 and 2 without row 1.
    void selectRows (SampleBrowser& b, std::initializer_list<int> rows)
    {
        juce::SparseSet<int> set;
        for (int r : rows)
            set.addRange ({ r, r + 1 });
        b.getFileList().setSelectedRows (set);
    }

    /** Waits until the tree's top level shows the number of folders. */
    bool waitForTree (SampleBrowser& b, int folders)
    {
        return TestSupport::pumpUntil (
            [&b, folders]
            {
                // While the scan runs the tree may show a folder twice for a moment.
                auto* rootItem = b.getFolderTree().getRootItem();
                // No root item yet means the tree has nothing to count, so the wait goes on.
                if (rootItem == nullptr)
                    return false;

                juce::StringArray names;
                for (int n = 0; n < rootItem->getNumSubItems(); ++n)
                    names.addIfNotAlreadyThere (rootItem->getSubItem (n)->getUniqueName());
                // Both counts have to match. With five of six folders found and one shown twice
                // there are 6 items but 5 names, and the item count alone would end the wait too
                // early.
                return rootItem->getNumSubItems() == folders && names.size() == folders;
            });
    }

    // Tree items carry the folder's full path as their unique name, so that is what is compared.
    // Only the top level is searched, and the result is null until the scan has found the folder,
    // so wait for the tree before relying on it.
    juce::TreeViewItem* treeItemFor (SampleBrowser& b, const juce::String& name)
    {
        if (auto* rootItem = b.getFolderTree().getRootItem())
            for (int i = 0; i < rootItem->getNumSubItems(); ++i)
                if (auto* item = rootItem->getSubItem (i))
                    if (item->getUniqueName() == root().getChildFile (name).getFullPathName())
                        return item;
        return nullptr;
    }

    FakeAppDialogs dialogs;
    juce::File outside;
    // Outer array: one element per callback. Inner array: the files that callback received.
    juce::Array<juce::Array<juce::File>> imported;
    juce::StringArray calls;
};
} // namespace

// The expectations after construction are the starting state other tests build on: the root is
// shown, the category is 0, the preview is off and the scan thread is running.
TEST_F (SampleBrowserFixture, ConstructionMakesTheLibraryAndShowsItsRoot)
{
    auto browser = makeBrowser();

    for (const auto* name : { "One Shots", "Loops", "Effects", "Foley", "Drums", "Instruments" })
        EXPECT_TRUE (root().getChildFile (name).isDirectory()) << name;

    EXPECT_EQ (root(), juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                           .getChildFile ("Kavrino/GuiAssets/Samples"));
    EXPECT_EQ (browser->getLibraryRoot(), root());
    EXPECT_EQ (browser->getCurrentFolder(), root());
    EXPECT_EQ (browser->getCategory(), 0);
    EXPECT_EQ (browser->getPathLabel().getText(), "Samples");
    EXPECT_FALSE (browser->getPreviewToggle().getToggleState());
    EXPECT_EQ (browser->getTabBar().getTabNames(), juce::StringArray ("Samples"));
    EXPECT_EQ (browser->getSearchBox().getTextToShowWhenEmpty(), "Search for anything");
    EXPECT_EQ (browser->getTreeThread().getThreadName(), "SampleBrowserTree");
    EXPECT_TRUE (browser->getTreeThread().isThreadRunning());

    // The tree lists the six folders and no file, on 22-pixel rows.
    writeBrowserWav (root(), "top.wav");
    // top.wav was written after the browser was made, so the tree is scanned again; the count must
    // stay at six because files do not belong in it.
    browser->refreshFolderTree();
    EXPECT_TRUE (waitForTree (*browser, 6));
    EXPECT_EQ (browser->getFolderTree().getItemHeight(), 22);
    EXPECT_FALSE (browser->getFolderTree().isRootItemVisible());

    // A second browser finds the folders in place and leaves what they hold.
    writeBrowserWav (root().getChildFile ("Loops"), "keep.wav");
    // Cleared before the next one is made: a plain assignment would build the second browser while
    // the first was still alive, and the test is about finding folders left by an earlier one.
    browser = nullptr;
    browser = makeBrowser();
    EXPECT_TRUE (root().getChildFile ("Loops/keep.wav").existsAsFile());
}

TEST_F (SampleBrowserFixture, ListsSupportedFilesSortedAndTheLabelFollowsTheFolder)
{
    const auto drums = root().getChildFile ("Drums");
    drums.createDirectory();
    writeBrowserWav (drums, "b.wav");
    writeBrowserWav (drums, "A.WAV");
    writeBrowserBytes (drums, "c.sf2");
    writeBrowserBytes (drums, "d.SFZ");
    writeBrowserBytes (drums, "e.sf3");
    writeBrowserBytes (drums, "notes.txt");
    writeBrowserBytes (drums, "f.wave");
    // A folder with an audio extension shows that the name alone does not qualify an entry. Of the
    // eight entries written here, this one and notes.txt must be missing from the list.
    drums.getChildFile ("Sub.wav").createDirectory();

    auto browser = makeBrowser();
    browser->goToFolder (drums);

    // Upper-case extensions count as well: A.WAV and d.SFZ are listed beside their lower-case
    // neighbours.
    EXPECT_EQ (fileNames (*browser),
               juce::StringArray ({ "A.WAV", "b.wav", "c.sf2", "d.SFZ", "e.sf3", "f.wave" }));
    EXPECT_EQ (browser->getFileList().getModel()->getNumRows(), 6);
    EXPECT_EQ (browser->getFileList().getRowHeight(), 24);
    EXPECT_EQ (browser->getPathLabel().getText(), "Samples / Drums");

    // Only the step from the root is set off with spaces; below it the path keeps its slashes, so
    // Drums/Kit reads "Samples / Drums/Kit".
    drums.getChildFile ("Kit").createDirectory();
    browser->goToFolder (drums.getChildFile ("Kit"));
    EXPECT_EQ (browser->getPathLabel().getText(), "Samples / Drums/Kit");

    // Outside the library there is no relative path to show, so the label falls back to the full
    // one.
    browser->goToFolder (outside);
    EXPECT_EQ (browser->getPathLabel().getText(), outside.getFullPathName());

    // A folder that does not exist clears both the label and the list, so nothing of the previous
    // folder stays on show.
    browser->goToFolder (outside.getChildFile ("gone"));
    EXPECT_EQ (browser->getPathLabel().getText(), "");
    EXPECT_TRUE (browser->getFiles().isEmpty());
}

TEST_F (SampleBrowserFixture, AnSfzComesWithItsSamplesInTheirLayout)
{
    // As the SFZ's author laid them out: a samples folder, backslashes, a shared folder beside
    // the SFZ's own, and a sample that is not there.
    const auto kit = outside.getChildFile ("Kits/Rhodes");
    writeBrowserWav (kit.getChildFile ("samples"), "A1 soft.wav");
    writeBrowserWav (kit.getChildFile ("samples/loud"), "A1.wav");
    writeBrowserWav (outside.getChildFile ("Kits/Shared"), "noise.wav");
    const auto sfz = kit.getChildFile ("Rhodes.sfz");
    // The default path is put in front of each sample name. So loud\A1.wav means
    // samples/loud/A1.wav below the kit, and ..\..\Shared\noise.wav climbs out of samples and out
    // of Rhodes, ending at Kits/Shared/noise.wav.
    ASSERT_TRUE (sfz.replaceWithText ("<control> default_path=samples\\\n"
                                      "<region> sample=A1 soft.wav\n"
                                      "<region> sample=loud\\A1.wav\n"
                                      "<region> sample=..\\..\\Shared\\noise.wav\n"
                                      "<region> sample=missing.wav\n"));

    const auto instruments = root().getChildFile ("Instruments");
    // Takes the name "Rhodes" with a file, which forces the import to choose "Rhodes2" for the
    // folder it makes.
    writeBrowserWav (instruments, "Rhodes");
    auto browser = makeBrowser();
    browser->goToFolder (instruments);
    browser->importIntoLibrary ({ sfz });

    // In a folder of its own (the SFZ's name was taken), below the one that holds them all.
    const auto folder = instruments.getChildFile ("Rhodes2");
    // The samples reach up to Kits/Shared, so the deepest folder holding the SFZ and its samples
    // is Kits. The layout is copied from there down, which puts the SFZ in Rhodes/ and the noise
    // in Shared/ below the new folder.
    const auto copy = folder.getChildFile ("Rhodes/Rhodes.sfz");
    ASSERT_EQ (imported.size(), 1);
    EXPECT_EQ (imported[0], juce::Array<juce::File> ({ copy }));
    // The text must stay untouched. Its relative paths still resolve because the files around it
    // keep their places relative to it.
    EXPECT_EQ (copy.loadFileAsString(), sfz.loadFileAsString());
    EXPECT_TRUE (folder.getChildFile ("Rhodes/samples/A1 soft.wav").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("Rhodes/samples/loud/A1.wav").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("Shared/noise.wav").existsAsFile());
    // Four files: the SFZ and the three samples that exist.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, true).size(), 4)
        << "nothing for the missing one";

    // A sample named by an absolute path stays where it is: the copy finds it there.
    const auto absolute = writeBrowserWav (outside.getChildFile ("Elsewhere"), "abs.wav");
    const auto near = writeBrowserWav (outside.getChildFile ("Pad"), "near.wav");
    const auto pad = near.getSiblingFile ("Pad.sfz");
    // Mixes an absolute path with a relative one, so that one import shows both treatments:
    // abs.wav is left alone and near.wav is copied.
    ASSERT_TRUE (
        pad.replaceWithText ("<region> sample=" + absolute.getFullPathName() + "\n<region> sample=near.wav"));
    browser->importIntoLibrary ({ pad });
    ASSERT_EQ (imported.size(), 2);
    // Here the SFZ and its relative sample share one folder, so the copy lies directly in Pad,
    // without the extra level that Rhodes needed. The absolute sample does not widen the common
    // folder.
    EXPECT_EQ (imported[1], juce::Array<juce::File> ({ instruments.getChildFile ("Pad/Pad.sfz") }));
    EXPECT_EQ (instruments.getChildFile ("Pad").findChildFiles (juce::File::findFiles, true).size(), 2);

    // An SFZ none of whose samples is there is not copied: the import gets it to say why.
    const auto lost = outside.getChildFile ("Lost.sfz");
    ASSERT_TRUE (lost.replaceWithText ("<region> sample=nowhere.wav"));
    browser->importIntoLibrary ({ lost });
    ASSERT_EQ (imported.size(), 3);
    // The callback receives the original file, not a copy, and the library gets neither a folder
    // nor a file named after it.
    EXPECT_EQ (imported[2], juce::Array<juce::File> ({ lost }));
    EXPECT_FALSE (instruments.getChildFile ("Lost").exists());
    EXPECT_FALSE (instruments.getChildFile ("Lost.sfz").exists());
}

TEST_F (SampleBrowserFixture, ImportCopiesUnderFreeNamesAndHandsTheCopiesOn)
{
    const auto oneShots = root().getChildFile ("One Shots");
    auto browser = makeBrowser();
    browser->goToFolder (oneShots);
    writeBrowserWav (oneShots, "kick.wav");
    writeBrowserWav (oneShots, "tom1.wav");

    const auto kick = writeBrowserWav (outside, "kick.wav");
    const auto tom = writeBrowserWav (outside, "tom1.wav");
    const auto text = writeBrowserBytes (outside, "readme.txt");
    const auto bank = writeBrowserBytes (outside, "piano.sf2");

    // Five files go in and three come out: the text file is not a supported kind and gone.wav does
    // not exist. Both are passed over without stopping the rest.
    browser->importIntoLibrary ({ kick, text, outside.getChildFile ("gone.wav"), tom, bank });

    ASSERT_EQ (imported.size(), 1);
    // The order of the request is kept. A taken name gets a number, so kick.wav becomes kick2.wav;
    // a name already ending in a digit gets an underscore first, so tom1.wav becomes tom1_2.wav
    // and does not read as tom12.
    EXPECT_EQ (imported[0], juce::Array<juce::File> ({ oneShots.getChildFile ("kick2.wav"),
                                                       oneShots.getChildFile ("tom1_2.wav"),
                                                       oneShots.getChildFile ("piano.sf2") }));
    EXPECT_TRUE (oneShots.getChildFile ("kick2.wav").existsAsFile());
    EXPECT_EQ (oneShots.getChildFile ("kick2.wav").getSize(), kick.getSize());
    EXPECT_FALSE (oneShots.getChildFile ("readme.txt").exists());
    EXPECT_TRUE (fileNames (*browser).contains ("kick2.wav")) << "the list is refreshed";

    // Nothing copied: no hand-over, no message.
    browser->importIntoLibrary ({ text });
    EXPECT_EQ (imported.size(), 1);
    EXPECT_TRUE (dialogs.messages.empty());

    // The button's chooser starts in the current folder; when that is gone the category folder
    // takes the copies, made anew.
    browser->folderSelected (root().getChildFile ("Loops"));
    // Selecting a folder as the user would sets the category, which going to a folder does not.
    // The step matters below: the category is what leads back to Loops once the current folder is
    // gone.
    EXPECT_EQ (browser->getCategory(), 3);
    const auto loops = root().getChildFile ("Loops");
    loops.getChildFile ("Gone").createDirectory();
    browser->goToFolder (loops.getChildFile ("Gone"));
    loops.getChildFile ("Gone").deleteRecursively();
    loops.deleteRecursively();

    browser->getImportButton().triggerClick();
    // A triggered click is delivered as a message and not within the call, so the request is not
    // there until messages have run.
    TestSupport::pumpUntil ([&] { return dialogs.requests.size() == 1u; });
    ASSERT_EQ (dialogs.requests.size(), 1u);
    EXPECT_EQ (dialogs.requests[0].title, "Import samples, SFZ, SF2, or SF3 files");
    EXPECT_EQ (dialogs.requests[0].patterns,
               "*.wav;*.wave;*.mp3;*.flac;*.ogg;*.aiff;*.aif;*.sfz;*.sf2;*.sf3");
    // Neither the current folder nor Loops exists at this point, yet the chooser is pointed at
    // Loops, the folder of category 3.
    EXPECT_EQ (dialogs.requests[0].startFile, loops);
    EXPECT_FALSE (dialogs.requests[0].forSaving);
    ASSERT_TRUE (dialogs.answerChooser (kick));
    EXPECT_TRUE (loops.getChildFile ("kick.wav").existsAsFile());
    ASSERT_EQ (imported.size(), 2);
    EXPECT_EQ (imported[1], juce::Array<juce::File> ({ loops.getChildFile ("kick.wav") }));

    // A dismissed chooser does nothing.
    browser->importSelectedFiles();
    // An empty file stands for a dismissed chooser.
    ASSERT_TRUE (dialogs.answerChooser ({}));
    EXPECT_EQ (imported.size(), 2);
}

TEST_F (SampleBrowserFixture, DragTextListsTheSelectedExistingFilesInRowOrder)
{
    const auto drums = root().getChildFile ("Drums");
    const auto wav = writeBrowserWav (drums, "a.wav");
    const auto bank = writeBrowserBytes (drums, "b.sf2");
    const auto other = writeBrowserWav (drums, "c.wav");

    auto browser = makeBrowser();
    browser->goToFolder (drums);
    auto* model = browser->getFileList().getModel();

    juce::SparseSet<int> rows;
    // The end is excluded, so this is rows 0 and 1: a.wav and b.sf2.
    rows.addRange ({ 0, 2 });
    // The format is a fixed first line followed by one full path per line. Whoever receives the
    // drop has to split it the same way, so a change here has to be made on both sides.
    EXPECT_EQ (model->getDragSourceDescription (rows).toString(),
               "KavrinoSampleFiles\n" + wav.getFullPathName() + "\n" + bank.getFullPathName());

    // A file gone since the list was read is left out; with none left there is no drag.
    other.deleteFile();
    juce::SparseSet<int> gone;
    gone.addRange ({ 2, 3 });
    // The list has not been read again, so row 2 still stands for the deleted c.wav. A void
    // description is how a list box is told not to start a drag.
    EXPECT_TRUE (model->getDragSourceDescription (gone).isVoid());
    // Now rows 0 to 2 are selected; the missing third file drops out and the text equals the
    // earlier one.
    rows.addRange ({ 2, 3 });
    EXPECT_EQ (model->getDragSourceDescription (rows).toString(),
               "KavrinoSampleFiles\n" + wav.getFullPathName() + "\n" + bank.getFullPathName());
}

TEST_F (SampleBrowserFixture, DraggingSelectedRowsWithTheMouseOffersTheText)
{
    const auto drums = root().getChildFile ("Drums");
    const auto wav = writeBrowserWav (drums, "a.wav");
    const auto bank = writeBrowserBytes (drums, "b.sf2");

    auto browser = makeBrowser();
    browser->goToFolder (drums);
    // The browser needs a window of its own, because the mouse events below are fed in through the
    // window's peer and so take the path real ones do.
    browser->addToDesktop (0);
    browser->setVisible (true);
    selectRows (*browser, { 0, 1 });
    browser->getFileList().updateContent();
    TestSupport::pumpMessages (50);

    auto* peer = browser->getPeer();
    ASSERT_NE (peer, nullptr);
    auto& list = browser->getFileList();
    const auto rowArea = list.getRowPosition (1, true);
    ASSERT_FALSE (rowArea.isEmpty());
    // The peer expects positions relative to the window, and the browser fills it, so the centre
    // of row 1 is converted from the list to the browser.
    const auto start = browser->getLocalPoint (&list, rowArea.getCentre()).toFloat();
    auto time = juce::Time::currentTimeMillis();
    // Each event is stamped 50 ms after the one before, so the sequence has the rising times of a
    // real gesture even though it is sent at once.
    const auto send = [&] (juce::Point<float> at, juce::ModifierKeys mods)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, time += 50);
    };

    send (start, juce::ModifierKeys::leftButtonModifier);
    // Four moves of 10 pixels each, 40 in all. A drag starts only after the mouse has left the
    // press point by some distance, so a single small move might not do.
    for (int i = 1; i <= 4; ++i)
        send (start + juce::Point<float> (0.0f, 10.0f * (float) i), juce::ModifierKeys::leftButtonModifier);

    EXPECT_TRUE (browser->isDragAndDropActive());
    EXPECT_EQ (browser->getCurrentDragDescription().toString(),
               "KavrinoSampleFiles\n" + wav.getFullPathName() + "\n" + bank.getFullPathName());
    // The press landed on a row that was already selected. Reducing the selection to that row at
    // once would have offered one file instead of two.
    EXPECT_EQ (list.getNumSelectedRows(), 2) << "dragging keeps the selection";

    // The drag ends once the button is up (the drag image checks on its timer).
    send (start + juce::Point<float> (0.0f, 40.0f), {});
    TestSupport::pumpUntil ([&] { return ! browser->isDragAndDropActive(); });
    EXPECT_FALSE (browser->isDragAndDropActive());

    // The drag image snaps back in an animation of the desktop's; it must be over before the
    // process ends, or the animator's window outlives the display.
    auto& animator = juce::Desktop::getInstance().getAnimator();
    TestSupport::pumpUntil ([&] { return ! animator.isAnimating(); });
    EXPECT_FALSE (animator.isAnimating());
    browser->removeFromDesktop();
}

TEST_F (SampleBrowserFixture, RenameMovesInsideTheFolderAndRefusesNamesThatLeaveIt)
{
    const auto drums = root().getChildFile ("Drums");
    const auto kick = writeBrowserWav (drums, "kick.wav");
    const auto snare = writeBrowserWav (drums, "snare.wav");
    auto browser = makeBrowser();
    browser->goToFolder (drums);

    browser->renameItem (kick, false);
    ASSERT_EQ (dialogs.textRequests.size(), 1u);
    // Refers into the recorded list, so it is read before another prompt is added to it.
    const auto& prompt = dialogs.textRequests[0];
    EXPECT_EQ (prompt.title, "Rename");
    EXPECT_EQ (prompt.message, "Enter new name:");
    EXPECT_EQ (prompt.editorName, "name");
    EXPECT_EQ (prompt.editorLabel, "Name:");
    EXPECT_EQ (prompt.text, "kick.wav");
    EXPECT_EQ (prompt.okButtonText, "Rename");
    // Surrounding spaces are trimmed: the file ends up as boom.wav.
    ASSERT_TRUE (dialogs.answerText (true, "  boom.wav "));
    EXPECT_FALSE (kick.exists());
    EXPECT_TRUE (drums.getChildFile ("boom.wav").existsAsFile());
    EXPECT_EQ (fileNames (*browser), juce::StringArray ({ "boom.wav", "snare.wav" }));

    // An existing name: nothing happens, nothing is said.
    const auto boom = drums.getChildFile ("boom.wav");
    browser->renameItem (boom, false);
    ASSERT_TRUE (dialogs.answerText (true, "snare.wav"));
    EXPECT_TRUE (boom.existsAsFile());
    EXPECT_TRUE (snare.existsAsFile());
    EXPECT_TRUE (dialogs.messages.empty());

    // Cancel leaves it.
    browser->renameItem (boom, false);
    ASSERT_TRUE (dialogs.answerText (false));
    EXPECT_TRUE (boom.existsAsFile());

    // Lists everything from the root's parent down, not from the root, so that an item moved one
    // level out of the library would show up. Sorting makes two listings comparable, since
    // directory order is not fixed.
    const auto everything = [this]
    {
        juce::StringArray paths;
        for (const auto& f :
             root().getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, true))
            paths.add (f.getFullPathName());
        paths.sort (false);
        return paths;
    };
    const auto before = everything();

    struct Case
    {
        const char* name;
        bool treeFolder;
    };
    // Three blanks trim to an empty name. The tilde and the leading slash matter because JUCE
    // takes such text as an absolute path and would leave the folder altogether. The backslash is
    // refused too, although Linux allows it in names. The last two cases go through the prompt for
    // tree folders.
    for (const auto& c :
         { Case{ "../x", false }, Case{ "a/b", false }, Case{ "", false }, Case{ "   ", false },
           Case{ ".", false }, Case{ "..", false }, Case{ "a\\b", false }, Case{ "~", false },
           Case{ "/tmp/x", false }, Case{ "../Loops2", true }, Case{ "..", true } })
    {
        const auto item = c.treeFolder ? root().getChildFile ("Foley") : boom;
        // Cleared per case so that exactly one message can be expected; a message left from the
        // previous case would hide a missing one.
        dialogs.messages.clear();
        browser->renameItem (item, c.treeFolder);
        ASSERT_TRUE (dialogs.answerText (true, c.name)) << c.name;
        EXPECT_TRUE (item.exists()) << c.name;
        // A name that cannot be used is reported, unlike a name already taken, which the step
        // above expects to pass in silence.
        ASSERT_EQ (dialogs.messages.size(), 1u) << c.name;
        EXPECT_EQ (dialogs.messages[0].icon, juce::MessageBoxIconType::WarningIcon);
        EXPECT_EQ (dialogs.messages[0].title, "Rename failed");
        EXPECT_TRUE (dialogs.messages[0].text.contains ("cannot be used")) << dialogs.messages[0].text;
    }
    EXPECT_FALSE (root().getChildFile ("x").exists());
    EXPECT_FALSE (root().getChildFile ("Loops2").exists());
    EXPECT_FALSE (root().getParentDirectory().getChildFile ("Loops2").exists());
    EXPECT_EQ (everything(), before) << "nothing moved";

    // A folder of the tree: the list follows it when it showed the folder or one inside it.
    const auto kit = drums.getChildFile ("Kit");
    kit.getChildFile ("Inner").createDirectory();
    browser->goToFolder (kit.getChildFile ("Inner"));
    browser->renameItem (kit, true);
    ASSERT_EQ (dialogs.textRequests.back().title, "Rename Folder");
    ASSERT_TRUE (dialogs.answerText (true, "Set"));
    EXPECT_TRUE (drums.getChildFile ("Set/Inner").isDirectory());
    // The list showed Kit/Inner, and after the rename it shows Set itself, not Set/Inner.
    EXPECT_EQ (browser->getCurrentFolder(), drums.getChildFile ("Set"));
    EXPECT_EQ (browser->getPathLabel().getText(), "Samples / Drums/Set");

    // The root itself and what lies outside the library are never offered.
    const auto prompts = dialogs.textRequests.size();
    browser->renameItem (root(), true);
    browser->renameItem (writeBrowserWav (outside, "far.wav"), false);
    EXPECT_EQ (dialogs.textRequests.size(), prompts);
}

TEST_F (SampleBrowserFixture, DeleteRemovesLinksAsLinksAndMovesTheListUp)
{
    const auto drums = root().getChildFile ("Drums");
    const auto kick = writeBrowserWav (drums, "kick.wav");
    const auto target = writeBrowserWav (outside, "target.wav");
    const auto link = drums.getChildFile ("linked.wav");
    // The file link and the folder link below both point outside the library, so a delete that
    // followed either would destroy something the test can check.
    ASSERT_TRUE (target.createSymbolicLink (link, true));

    const auto outsideFolder = outside.getChildFile ("Keep");
    outsideFolder.createDirectory();
    const auto keptFile = writeBrowserWav (outsideFolder, "kept.wav");
    const auto linkedFolder = drums.getChildFile ("LinkedFolder");
    ASSERT_TRUE (outsideFolder.createSymbolicLink (linkedFolder, true));

    auto browser = makeBrowser();
    browser->goToFolder (drums);
    // LinkedFolder is absent because the list shows files, and a link to a folder counts as a
    // folder.
    ASSERT_EQ (fileNames (*browser), juce::StringArray ({ "kick.wav", "linked.wav" }));

    // Cancel keeps the file.
    browser->deleteItem (kick, false);
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    EXPECT_EQ (dialogs.alerts[0].title, "Delete");
    EXPECT_EQ (dialogs.alerts[0].message, "Delete selected item?");
    EXPECT_EQ (dialogs.alerts[0].icon, juce::MessageBoxIconType::WarningIcon);
    ASSERT_EQ (dialogs.alerts[0].buttons.size(), 2u);
    EXPECT_EQ (dialogs.alerts[0].buttons[0].text, "Delete");
    EXPECT_EQ (dialogs.alerts[0].buttons[1].text, "Cancel");
    // Answers with the result value stored in the button itself, so the test does not depend on
    // which numbers the browser assigns.
    ASSERT_TRUE (dialogs.answerAlert (dialogs.alerts[0].buttons[1].result));
    EXPECT_TRUE (kick.existsAsFile());

    browser->deleteItem (kick, false);
    ASSERT_TRUE (dialogs.answerAlert (dialogs.alerts.back().buttons[0].result));
    EXPECT_FALSE (kick.exists());

    // The link goes, its target stays.
    browser->deleteItem (link, false);
    ASSERT_TRUE (dialogs.answerAlert (dialogs.alerts.back().buttons[0].result));
    // Both questions are needed: exists() looks through a link to its target, so it is false for a
    // link whose target is missing, while isSymbolicLink() still sees the link.
    EXPECT_FALSE (link.exists() || link.isSymbolicLink());
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_TRUE (browser->getFiles().isEmpty());
    EXPECT_TRUE (dialogs.messages.empty());

    // A linked folder in the tree: the link goes, nothing inside its target is touched.
    browser->goToFolder (linkedFolder);
    browser->deleteItem (linkedFolder, true);
    EXPECT_EQ (dialogs.alerts.back().title, "Delete Folder");
    EXPECT_EQ (dialogs.alerts.back().message, "Delete folder and all contents?");
    ASSERT_TRUE (dialogs.answerAlert (dialogs.alerts.back().buttons[0].result));
    EXPECT_FALSE (linkedFolder.exists() || linkedFolder.isSymbolicLink());
    EXPECT_TRUE (keptFile.existsAsFile());
    // The list was showing the linked folder itself, so it moves up to the folder that held the
    // link, not to the target's parent.
    EXPECT_EQ (browser->getCurrentFolder(), drums);

    // A real folder goes with what it holds (a link inside it as a link); the list moves up.
    const auto kit = drums.getChildFile ("Kit");
    kit.getChildFile ("Deep").createDirectory();
    writeBrowserWav (kit.getChildFile ("Deep"), "x.wav");
    // A trap for the recursive delete: walking through Out instead of removing it would take
    // kept.wav along.
    ASSERT_TRUE (outsideFolder.createSymbolicLink (kit.getChildFile ("Out"), true));
    browser->goToFolder (kit.getChildFile ("Deep"));
    browser->deleteItem (kit, true);
    ASSERT_TRUE (dialogs.answerAlert (dialogs.alerts.back().buttons[0].result));
    EXPECT_FALSE (kit.exists());
    EXPECT_TRUE (keptFile.existsAsFile());
    // The list stood two levels down, in Kit/Deep. It goes to the parent of the deleted folder,
    // the nearest one that still exists.
    EXPECT_EQ (browser->getCurrentFolder(), drums);
    EXPECT_EQ (browser->getPathLabel().getText(), "Samples / Drums");

    // Nothing outside the library, and never the root.
    const auto alerts = dialogs.alerts.size();
    browser->deleteItem (target, false);
    browser->deleteItem (root(), true);
    // No further confirmation was asked, so neither call got as far as deleting.
    EXPECT_EQ (dialogs.alerts.size(), alerts);
    EXPECT_TRUE (root().isDirectory());
}

TEST_F (SampleBrowserFixture, NewFolderIsMadeInTheCurrentFolderOnlyUnderAPlainName)
{
    const auto drums = root().getChildFile ("Drums");
    auto browser = makeBrowser();
    browser->goToFolder (drums);

    browser->getNewFolderButton().triggerClick();
    TestSupport::pumpUntil ([&] { return dialogs.textRequests.size() == 1u; });
    ASSERT_EQ (dialogs.textRequests.size(), 1u);
    const auto& prompt = dialogs.textRequests[0];
    EXPECT_EQ (prompt.title, "Create New Folder");
    EXPECT_EQ (prompt.message, "Enter folder name:");
    EXPECT_EQ (prompt.editorName, "folderName");
    EXPECT_EQ (prompt.editorLabel, "Folder name:");
    EXPECT_EQ (prompt.text, "");
    EXPECT_EQ (prompt.okButtonText, "Create");
    // The blanks around the name are trimmed, as in renaming, and the folder is called Kit.
    ASSERT_TRUE (dialogs.answerText (true, " Kit "));
    EXPECT_TRUE (drums.getChildFile ("Kit").isDirectory());
    EXPECT_TRUE (dialogs.messages.empty());

    // Goes straight to what the button does, so the prompt is there without waiting for a click to
    // arrive.
    browser->createNewFolder();
    ASSERT_TRUE (dialogs.answerText (true, "Kit"));
    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_EQ (dialogs.messages[0].title, "Error");
    EXPECT_EQ (dialogs.messages[0].text, "A folder with that name already exists.");

    // Had they been accepted from Drums, "../x" would land in the root and "../../y" in the root's
    // parent, while "a/b" would leave a folder "a" behind. The checks after the loop look in just
    // those places.
    for (const auto* name : { "../x", "a/b", "", ".", "..", "a\\b", "~", "/tmp/kavrino-x", "../../y" })
    {
        dialogs.messages.clear();
        browser->createNewFolder();
        ASSERT_TRUE (dialogs.answerText (true, name)) << name;
        ASSERT_EQ (dialogs.messages.size(), 1u) << name;
        EXPECT_EQ (dialogs.messages[0].title, "Error");
        EXPECT_TRUE (dialogs.messages[0].text.contains ("cannot be used"));
    }
    EXPECT_FALSE (root().getChildFile ("x").exists());
    EXPECT_FALSE (root().getParentDirectory().getChildFile ("y").exists());
    EXPECT_FALSE (drums.getChildFile ("a").exists());
    EXPECT_FALSE (juce::File ("/tmp/kavrino-x").exists());

    // Cancel makes nothing.
    browser->createNewFolder();
    ASSERT_TRUE (dialogs.answerText (false));
    // Kit alone: the cancelled prompt and the refused names made nothing.
    EXPECT_EQ (drums.findChildFiles (juce::File::findDirectories, false).size(), 1);

    // A name taken by a file is taken too; a folder that cannot be made is reported.
    writeBrowserBytes (drums, "taken");
    dialogs.messages.clear();
    browser->createNewFolder();
    ASSERT_TRUE (dialogs.answerText (true, "taken"));
    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_EQ (dialogs.messages[0].text, "A folder with that name already exists.");

    const auto locked = drums.getChildFile ("Locked");
    locked.createDirectory();
    locked.setReadOnly (true);
    browser->goToFolder (locked);
    dialogs.messages.clear();
    browser->createNewFolder();
    ASSERT_TRUE (dialogs.answerText (true, "Inner"));
    // Write access is restored before the outcome is checked, so a failing check does not leave
    // behind a folder that later cleaning up would stumble over.
    locked.setReadOnly (false);
    if (! locked.getChildFile ("Inner").exists()) // root can write anywhere
    {
        ASSERT_EQ (dialogs.messages.size(), 1u);
        EXPECT_EQ (dialogs.messages[0].text, "Could not create folder.");
    }
}

TEST_F (SampleBrowserFixture, PreviewPlaysAudioRowsOnlyAndSoundBanksNeverPreview)
{
    const auto drums = root().getChildFile ("Drums");
    writeBrowserWav (drums, "A.WAV");
    writeBrowserBytes (drums, "b.sf2");
    writeBrowserBytes (drums, "c.sfz");
    writeBrowserBytes (drums, "d.sf3");
    auto browser = makeBrowser();
    browser->goToFolder (drums);

    // Toggle off: an audio row stops the preview.
    selectRows (*browser, { 0 });
    // Selecting a row reports even with the preview off: one stop and no play.
    EXPECT_EQ (calls, juce::StringArray ("stop"));

    calls.clear();
    browser->getPreviewToggle().triggerClick();
    TestSupport::pumpUntil ([&] { return calls == juce::StringArray ("play A.WAV"); });
    EXPECT_EQ (calls, juce::StringArray ("play A.WAV")) << "turning on previews the selected audio row";

    // Sound bank rows leave a running preview alone, whichever is selected.
    for (int row : { 1, 2, 3 })
    {
        // Cleared per row, because the expectation is that selecting a bank makes no call at all,
        // neither play nor stop.
        calls.clear();
        selectRows (*browser, { row });
        EXPECT_TRUE (calls.isEmpty()) << row;
    }

    // The lowest selected row decides.
    calls.clear();
    // Row 0 is A.WAV and row 2 is c.sfz. The audio row comes first, so it is played although a
    // bank is selected with it.
    selectRows (*browser, { 0, 2 });
    EXPECT_EQ (calls, juce::StringArray ("play A.WAV"));

    // Off, then on with a bank selected: the preview stops both times.
    selectRows (*browser, { 1 });
    calls.clear();
    browser->getPreviewToggle().triggerClick();
    // Waits for the first stop before clicking again, so the two clicks are handled one at a time
    // and each stop can be put down to its own click.
    TestSupport::pumpUntil ([&] { return calls.size() == 1; });
    browser->getPreviewToggle().triggerClick();
    TestSupport::pumpUntil ([&] { return calls == juce::StringArray ({ "stop", "stop" }); });
    EXPECT_EQ (calls, juce::StringArray ({ "stop", "stop" }));

    // No callbacks set: nothing happens.
    browser->onPreviewFile = nullptr;
    browser->onStopPreview = nullptr;
    selectRows (*browser, { 0 });
    browser->previewFile (drums.getChildFile ("A.WAV"));
}

TEST_F (SampleBrowserFixture, DoubleClickImportsTheFileWhereItLies)
{
    const auto drums = root().getChildFile ("Drums");
    const auto bank = writeBrowserBytes (drums, "b.sf2");
    auto browser = makeBrowser();
    browser->goToFolder (drums);

    browser->getFileList().getModel()->listBoxItemDoubleClicked (
        0, browserMouseEvent (browser->getFileList(), juce::ModifierKeys::leftButtonModifier, 2));
    ASSERT_EQ (imported.size(), 1);
    // The file lies in the library already, so its own path is handed on and no copy is made.
    EXPECT_EQ (imported[0], juce::Array<juce::File> ({ bank }));
    EXPECT_EQ (drums.findChildFiles (juce::File::findFiles, false).size(), 1) << "no copy";

    // A folder reaching the handler is opened.
    browser->rowDoubleClicked (drums.getParentDirectory().getChildFile ("Foley"));
    // Opening a folder this way imports nothing, which is why the import count stays at 1 below.
    EXPECT_EQ (browser->getCurrentFolder(), root().getChildFile ("Foley"));
    EXPECT_EQ (imported.size(), 1);
}

TEST_F (SampleBrowserFixture, TreeSelectionSetsTheCategoryAndUpStaysInTheLibrary)
{
    auto browser = makeBrowser();
    // The items are looked up by name next, and the lookup gives null for a folder the scan has
    // not reached.
    ASSERT_TRUE (waitForTree (*browser, 6));

    struct Case
    {
        const char* folder;
        int category;
    };
    // The category numbers follow neither the order of the folders nor their position in the tree,
    // and two folders share 0, the value a new browser starts with.
    for (const auto& c : { Case{ "One Shots", 4 }, Case{ "Loops", 3 }, Case{ "Foley", 5 },
                           Case{ "Effects", 6 }, Case{ "Drums", 0 }, Case{ "Instruments", 0 } })
    {
        calls.clear();
        auto* item = treeItemFor (*browser, c.folder);
        ASSERT_NE (item, nullptr) << c.folder;
        // The second flag deselects the other items, so the tree behaves as after a plain click
        // and one folder is selected at a time.
        item->setSelected (true, true);
        EXPECT_EQ (browser->getCurrentFolder(), root().getChildFile (c.folder)) << c.folder;
        EXPECT_EQ (browser->getCategory(), c.category) << c.folder;
        EXPECT_EQ (calls, juce::StringArray ("stop")) << c.folder;
    }

    // Re-selecting the folder shown, or a folder the browser selects itself, changes nothing.
    calls.clear();
    // Instruments is still shown from the last round of the loop, so this repeats the current
    // selection and must not stop a preview.
    browser->folderSelected (root().getChildFile ("Instruments"));
    EXPECT_TRUE (calls.isEmpty());

    // "Up" at the root does nothing; below it, it climbs and selects the parent in the tree.
    browser->folderSelected (root().getChildFile ("Foley"));
    // Foley, just selected, leaves the category at 5. The checks below lean on that value: it has
    // to survive moves through Loops and Drums.
    const auto deep = root().getChildFile ("Loops/Kit/Deep");
    deep.createDirectory();
    browser->goToFolder (deep);
    browser->getUpButton().triggerClick();
    TestSupport::pumpUntil ([&] { return browser->getCurrentFolder() == root().getChildFile ("Loops/Kit"); });
    EXPECT_EQ (browser->getCurrentFolder(), root().getChildFile ("Loops/Kit"));
    browser->goUp();
    EXPECT_EQ (browser->getCurrentFolder(), root().getChildFile ("Loops"));
    EXPECT_EQ (browser->getFolderTree().getSelectedFolder(), root().getChildFile ("Loops"));
    // Loops chosen by the user would give 3. The browser selected it while climbing, so the 5 from
    // Foley stays.
    EXPECT_EQ (browser->getCategory(), 5) << "the browser's own selection is not a user's";
    browser->goUp();
    EXPECT_EQ (browser->getCurrentFolder(), root());
    browser->goUp();
    EXPECT_EQ (browser->getCurrentFolder(), root());

    // Outside the library "Up" stops.
    browser->goToFolder (outside);
    browser->goUp();
    EXPECT_EQ (browser->getCurrentFolder(), outside);

    // A double click in the tree opens the folder and selects it without a category change.
    calls.clear();
    // Drums would set category 0 if it counted as a user's selection. Neither that nor a stop may
    // happen.
    browser->openFolder (root().getChildFile ("Drums"));
    EXPECT_EQ (browser->getCurrentFolder(), root().getChildFile ("Drums"));
    EXPECT_EQ (browser->getFolderTree().getSelectedFolder(), root().getChildFile ("Drums"));
    EXPECT_EQ (browser->getCategory(), 5);
    EXPECT_TRUE (calls.isEmpty());
}

TEST_F (SampleBrowserFixture, ContextMenusOfferLibraryItemsOnly)
{
    const auto drums = root().getChildFile ("Drums");
    const auto kick = writeBrowserWav (drums, "kick.wav");
    auto browser = makeBrowser();
    browser->goToFolder (drums);
    ASSERT_TRUE (waitForTree (*browser, 6));

    // A right click on a row: "Rename" and "Delete"; choosing one opens its prompt.
    browser->getFileList().getModel()->listBoxItemClicked (
        0, browserMouseEvent (browser->getFileList(), juce::ModifierKeys::rightButtonModifier));
    // The handler is called directly with a made-up event, and the fake dialogs keep the menu
    // instead of showing it.
    ASSERT_EQ (dialogs.menus.size(), 1u);
    juce::StringArray items;
    for (juce::PopupMenu::MenuItemIterator it (dialogs.menus[0]); it.next();)
        items.add (it.getItem().text);
    EXPECT_EQ (items, juce::StringArray ({ "Rename", "Delete" }));
    // 2 picks "Delete", which the alert that follows confirms.
    ASSERT_TRUE (dialogs.chooseMenuItem (2));
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    EXPECT_EQ (dialogs.alerts[0].title, "Delete");

    // A left click opens nothing.
    browser->getFileList().getModel()->listBoxItemClicked (
        0, browserMouseEvent (browser->getFileList(), juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (dialogs.menus.size(), 1u);

    // A right click on a folder of the tree.
    auto* item = treeItemFor (*browser, "Foley");
    ASSERT_NE (item, nullptr);
    // The event names the tree as its component rather than the item, since tree items are not
    // components themselves.
    item->itemClicked (browserMouseEvent (browser->getFolderTree(), juce::ModifierKeys::rightButtonModifier));
    ASSERT_EQ (dialogs.menus.size(), 2u);
    items.clear();
    for (juce::PopupMenu::MenuItemIterator it (dialogs.menus[1]); it.next();)
        items.add (it.getItem().text);
    EXPECT_EQ (items, juce::StringArray ({ "Rename Folder", "Delete Folder" }));
    ASSERT_TRUE (dialogs.chooseMenuItem (1));
    ASSERT_EQ (dialogs.textRequests.size(), 1u);
    EXPECT_EQ (dialogs.textRequests[0].title, "Rename Folder");
    EXPECT_EQ (dialogs.textRequests[0].text, "Foley");

    // Never for the root or for what lies outside it; a dismissed menu does nothing.
    browser->showFolderContextMenu (root());
    browser->showEntryContextMenu (outside.getChildFile ("x.wav"));
    EXPECT_EQ (dialogs.menus.size(), 2u);
    browser->showEntryContextMenu (kick);
    // 0 is what JUCE reports for a menu closed without a choice.
    ASSERT_TRUE (dialogs.chooseMenuItem (0));
    EXPECT_EQ (dialogs.textRequests.size(), 1u);
    EXPECT_EQ (dialogs.alerts.size(), 1u);
}

TEST_F (SampleBrowserFixture, LayoutFollowsTheBounds)
{
    auto browser = makeBrowser();
    browser->setBounds (0, 0, 300, 700);

    EXPECT_EQ (browser->getTabBar().getBounds(), juce::Rectangle<int> (0, 0, 300, 28));
    EXPECT_EQ (browser->getSearchBox().getBounds(), juce::Rectangle<int> (4, 32, 292, 20));
    EXPECT_EQ (browser->getPathLabel().getBounds(), juce::Rectangle<int> (6, 56, 288, 20));
    // The buttons stand in a row with gaps of 4: 4 + 70 + 4 = 78 for the second and 78 + 80 + 4 =
    // 162 for the third.
    EXPECT_EQ (browser->getImportButton().getBounds(), juce::Rectangle<int> (4, 78, 70, 26));
    EXPECT_EQ (browser->getNewFolderButton().getBounds(), juce::Rectangle<int> (78, 78, 80, 26));
    EXPECT_EQ (browser->getUpButton().getBounds(), juce::Rectangle<int> (162, 78, 50, 26));
    EXPECT_EQ (browser->getPreviewToggle().getBounds(), juce::Rectangle<int> (4, 678, 292, 20));

    // 700 - 106 - 24 = 570 remain; a third is 190.
    EXPECT_EQ (browser->getFolderViewport().getBounds(), juce::Rectangle<int> (0, 106, 300, 190));
    // 12 pixels narrower than the viewport that shows it, while its height may exceed the
    // viewport's, which is what makes it scroll.
    EXPECT_EQ (browser->getFolderTree().getWidth(), 288);
    EXPECT_GE (browser->getFolderTree().getHeight(), 190);
    // Starts where the tree ends, 106 + 190 = 296, and takes the other 570 - 190 = 380 pixels.
    // That ends at 676, 2 above the preview toggle.
    EXPECT_EQ (browser->getFileList().getBounds(), juce::Rectangle<int> (0, 296, 300, 380));

    // Small: the tree keeps 140 pixels while there are; it never shrinks.
    browser->setBounds (0, 0, 300, 400);
    // 400 - 106 - 24 = 270 remain and a third would be 90, so the minimum of 140 applies.
    EXPECT_EQ (browser->getFolderViewport().getHeight(), 140);
    EXPECT_GE (browser->getFolderTree().getHeight(), 190);
    browser->setBounds (0, 0, 100, 200);
    // Only 70 pixels remain, fewer than the minimum, so the tree takes all of them and leaves the
    // file list none.
    EXPECT_EQ (browser->getFolderViewport().getHeight(), 200 - 106 - 24);
    // The button would begin at 162, beyond the panel's width of 100, so its width is cut to zero
    // and does not go negative.
    EXPECT_EQ (browser->getUpButton().getWidth(), 0);

    // The panel paints its background; a row paints without a window.
    const auto snapshot = browser->createComponentSnapshot ({ 0, 0, 100, 200 });
    // The toggle ends at 198 in a panel 200 high, so row 199 shows the bare background.
    EXPECT_EQ (snapshot.getPixelAt (50, 199).getARGB(), 0xff1a1a1au);
}

TEST_F (SampleBrowserFixture, TheScanThreadStopsWhenTheBrowserGoesMidScan)
{
    // Enough folders that the first scan is still running when the browser goes.
    for (int i = 0; i < 3000; ++i)
        root().getChildFile ("Folder " + juce::String (i)).createDirectory();

    // Whatever threads the first browser starts once for the process are running from here on.
    makeBrowser() = nullptr;
    TestSupport::pumpMessages (50);

    for (int round = 0; round < 3; ++round)
    {
        // Counted anew in each round, after the first browser has come and gone, so that the
        // difference is down to this round's browser alone.
        const int threadsBefore = browserThreadCount();
        auto browser = makeBrowser();
        EXPECT_TRUE (browser->getTreeThread().isThreadRunning());
        // A browser costs exactly one thread, the one that scans for the tree.
        EXPECT_EQ (browserThreadCount(), threadsBefore + 1);
        // 0, 5 and 10 ms in the three rounds, so the browser is destroyed at different stages of
        // the scan.
        TestSupport::pumpMessages (round * 5);

        const auto start = juce::Time::getMillisecondCounterHiRes();
        // Destruction has to stop and wait for the scan thread, so the time taken here is the time
        // the scan needs to notice the request.
        browser = nullptr;
        const auto took = juce::Time::getMillisecondCounterHiRes() - start;

        EXPECT_LT (took, 800.0) << "the thread never had to be stopped by force";
        EXPECT_TRUE (browserThreadCountReturnsTo (threadsBefore)) << browserThreadCount();
        TestSupport::pumpMessages (10);
    }
}

TEST_F (SampleBrowserFixture, NamesThatAreNotUTF8AreSkippedAndTheTreeFollowsTheDisk)
{
    const auto drums = root().getChildFile ("Drums");
    writeBrowserWav (drums, "good.wav");
    // Written through the standard library because a juce::String holds valid Unicode and could
    // not carry these bytes. 0xff and 0xfe do not occur in UTF-8 at all, and the 0xc3 of the
    // folder below opens a two-byte character that never ends.
    const std::string badFile = drums.getFullPathName().toStdString() + "/bad\xff\xfe.wav";
    std::ofstream (badFile) << "bytes";
    const auto badFolderPath = root().getFullPathName().toStdString() + "/Bad\xc3";
    ASSERT_EQ (::mkdir (badFolderPath.c_str(), 0755), 0);

    auto browser = makeBrowser();
    browser->goToFolder (drums);
    EXPECT_EQ (fileNames (*browser), juce::StringArray ("good.wav"));
    // Seven folders are on disk and six are expected, so the count would not match if the bad one
    // were shown.
    EXPECT_TRUE (waitForTree (*browser, 6)) << "the folder with the bad name is not shown";

    // A new folder and a rename show in the tree once it has been scanned again.
    browser->goToFolder (root());
    browser->createNewFolder();
    ASSERT_TRUE (dialogs.answerText (true, "Kits"));
    EXPECT_TRUE (waitForTree (*browser, 7));
    EXPECT_NE (treeItemFor (*browser, "Kits"), nullptr);
    browser->renameItem (root().getChildFile ("Kits"), true);
    ASSERT_TRUE (dialogs.answerText (true, "Sets"));
    // Waits for the name, not the number: there are seven folders before and after the rename, so
    // a count could be met by the old tree.
    TestSupport::pumpUntil ([&] { return treeItemFor (*browser, "Sets") != nullptr; });
    EXPECT_NE (treeItemFor (*browser, "Sets"), nullptr);
    EXPECT_EQ (treeItemFor (*browser, "Kits"), nullptr);

    // Deleting the folder takes the badly named file with it.
    browser->deleteItem (drums, true);
    ASSERT_TRUE (dialogs.answerAlert (dialogs.alerts.back().buttons[0].result));
    // A directory can be removed only when empty, so its absence shows that the delete also
    // reached the entry whose name cannot be decoded.
    EXPECT_FALSE (drums.exists());
    struct stat info;
    // Asks the system with the raw bytes, as juce::File could not name this path; a result other
    // than 0 means that the entry was not found.
    EXPECT_NE (::lstat (badFile.c_str(), &info), 0);
    ::rmdir (badFolderPath.c_str());
}
