/*
 * Tests the search for missing samples, the folder scan that finds replacements and the dialog
 * that joins both, on real files and a real sampler. A project is built from stored paths, the
 * dialog or a bare scan runs over it, and the paths then held by the samples are compared. A fake
 * records chooser and progress requests, so a user's steps become click, answer, wait. Scans run
 * on their own thread, and their outcome reaches the dialog through the message loop. The undo
 * history and the remembered folder are shared by the process and cleared before each test.
 */
#include "App/FakeAppDialogs.h"
#include "Mapping/FolderScanThread.h"
#include "Mapping/LastSampleFolder.h"
#include "Mapping/MissingSampleDialog.h"
#include "Mapping/MissingSamples.h"
#include "TestSupport.h"

#include <Engine/SamplerProcessor.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <thread>

namespace
{
using RelinkPresets = std::vector<std::vector<std::vector<juce::String>>>;

// Takes juce::String elements, so literals and joined strings can be mixed in one expected list.
juce::StringArray relinkStrings (std::initializer_list<juce::String> texts)
{
    juce::StringArray array;
    for (const auto& text : texts)
        array.add (text);
    return array;
}

/** A file of the given size below the folder, its folders made first. */
juce::File writeRelinkFile (const juce::File& folder, const juce::String& relativePath, int numBytes = 64)
{
    const auto file = folder.getChildFile (relativePath);
    file.getParentDirectory().createDirectory();
    // The content is zeros and no audio; for these tests only the name and the size matter. The
    // default of 64 bytes counts as a present file, while 1 or 0 bytes count as missing.
    juce::MemoryBlock bytes ((size_t) numBytes, true);
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}

juce::ValueTree relinkSampleTree (int sampleIndex, int sampleID, const juce::String& storedPath)
{
    // Created without a file and given its path as plain text below, so an empty, relative or
    // foreign path is stored exactly as written.
    auto sample = createSampleTree (sampleIndex, juce::File(), 60, 0, 127, 0, 127);
    sample.setProperty (IDs::sampleID, sampleID, nullptr);
    // The name is what follows the last '/'. A path without one, such as one with backslashes, is
    // used whole.
    sample.setProperty (IDs::sampleName, storedPath.fromLastOccurrenceOf ("/", false, false), nullptr);
    sample.setProperty (IDs::sampleFilePath, storedPath, nullptr);
    return sample;
}

/** An instrument whose presets hold layers of samples with the given stored paths, each
    sample's ID its position in the whole instrument; and the sampler over it. */
struct RelinkProject
{
    // IDs run on through all presets and layers, while the sample index is counted anew in each
    // layer. The nested lists {{a, b}, {c}} in one preset give the IDs 0, 1 and 2, with c in the
    // second layer.
    explicit RelinkProject (const RelinkPresets& presets)
    {
        instrument.setProperty (IDs::selectedPresetIndex, 0, nullptr);
        int nextID = 0;

        for (size_t p = 0; p < presets.size(); ++p)
        {
            auto preset = createDefaultPresetState ("Preset " + juce::String ((int) p + 1));

            for (size_t l = 0; l < presets[p].size(); ++l)
            {
                auto layer = createDefaultLayerState ((int) l, "Layer");
                for (const auto& path : presets[p][l])
                    layer.appendChild (relinkSampleTree (layer.getNumChildren(), nextID++, path), nullptr);
                preset.appendChild (layer, nullptr);
            }

            instrument.appendChild (preset, nullptr);
        }

        // Built last, over the finished tree, so it starts with all the samples in place.
        sampler = std::make_unique<SamplerProcessor> (instrument);
    }

    /** The paths stored in the samples, in the sampler's order. */
    juce::StringArray storedPaths() const
    {
        juce::StringArray paths;
        for (auto* sample : sampler->getAllSamples())
            paths.add (sample->getSampleFilePath());
        return paths;
    }

    // The index is a position in the sampler's present list. Once a sample is removed, those after
    // it move down by one.
    SampleParameters& sample (int index) const { return *sampler->getAllSamples()[(size_t) index]; }

    juce::ValueTree instrument{ IDs::INSTRUMENT };
    std::unique_ptr<SamplerProcessor> sampler;
};

// Searches the direct children only and compares the whole caption, so a button with another
// caption gives nullptr. Tests use this to check the caption and to get the button in one step.
juce::TextButton* relinkButtonWithText (juce::Component& root, const juce::String& text)
{
    for (auto* child : root.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child);
            button != nullptr && button->getButtonText() == text)
            return button;
    return nullptr;
}

// Takes the first label directly inside root. A label added to the dialog ahead of the title would
// be taken for the title.
juce::Label* relinkTitleOf (juce::Component& root)
{
    for (auto* child : root.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child);
            label != nullptr && label->getParentComponent() == &root)
            return label;
    return nullptr;
}

// A dialog without a list gives an empty array, the same as a list without rows.
juce::StringArray relinkRowTexts (const MissingSampleDialog& dialog)
{
    juce::StringArray texts;
    if (auto* list = dialog.getList())
        for (int i = 0; i < list->getNumRows(); ++i)
            texts.add (list->getRow (i)->getText());
    return texts;
}

/** The dialog in a modal dialog window on the desktop, clicked the way the window system
    delivers mouse events; records the window's modal result. */
class RelinkDialogWindow
{
public:
    explicit RelinkDialogWindow (MissingSampleDialog& dialog)
        : window ("Missing Samples found", juce::Colour (0xff708090), true, true)
    {
        window.setUsingNativeTitleBar (false);
        // The dialog belongs to the test and is not owned by the window, which takes its size from
        // it.
        window.setContentNonOwned (&dialog, true);
        window.setVisible (true);
        // The callback stores the result when the modal state ends. The last argument keeps JUCE
        // from deleting the window at that point, since it is a member here.
        window.enterModalState (false, juce::ModalCallbackFunction::create ([this] (int r) { result = r; }),
                                false);
    }

    ~RelinkDialogWindow()
    {
        if (window.isCurrentlyModal())
            window.exitModalState (0);
        // Only detaches the dialog. Tests declare it before this object, so it is destroyed after
        // the window.
        window.clearContentComponent();
    }

    // A press followed by a release at the centre, because a JUCE button acts when the mouse goes
    // up. The events are handled before this returns, so a chooser request can be checked straight
    // away.
    void click (juce::Component& on)
    {
        const auto centre = on.getLocalBounds().getCentre();
        send (on, centre, juce::ModifierKeys::leftButtonModifier);
        send (on, centre, {});
    }

    /** The modal result once the window was closed; -1 while it is open. */
    int waitForResult()
    {
        // The modal callback arrives through the message loop after the click, so messages have to
        // be pumped before result is set.
        TestSupport::pumpUntil ([this] { return result >= 0; });
        return result;
    }

    juce::DialogWindow window;
    int result = -1;

private:
    // The point is relative to the clicked component and is converted to the window's coordinates,
    // which are the ones its peer expects.
    void send (juce::Component& on, juce::Point<int> at, juce::ModifierKeys buttons)
    {
        if (auto* peer = window.getPeer())
        {
            eventTime += 100;
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                    window.getLocalPoint (&on, at).toFloat(), buttons,
                                    juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, eventTime);
        }
    }

    juce::int64 eventTime = juce::Time::currentTimeMillis();
};

/** Runs one scan on its thread to its end. */
std::vector<FolderScanThread::Result> runRelinkScan (const std::vector<SampleParameters*>& missing,
                                                     const juce::File& folder,
                                                     AppDialogs::ProgressWindow* window = nullptr)
{
    // Works without a dialog and, by default, without a progress window, so a scan has to accept a
    // null window.
    FolderScanThread scan (missing, folder, window);
    scan.startThread (juce::Thread::Priority::normal);
    // The results are read only after the thread has ended, when nothing writes to them any more.
    // The 20 s are a limit for a scan that hangs and not an expected duration.
    EXPECT_TRUE (scan.waitForThreadToExit (20000));
    return scan.getResults();
}

void waitUntilScanApplied (MissingSampleDialog& dialog)
{
    // Pumps messages instead of blocking, since the end of the scan has to pass through the
    // message loop to reach the dialog.
    TestSupport::pumpUntil ([&dialog] { return ! dialog.isScanning(); });
}

class MissingSampleRelinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder carries the name of the running test, so a scan cannot come upon files of
        // another test.
        root = TestSupport::freshFolder (
            "relink/" + juce::String (::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A folder remembered by an earlier test would change where the chooser starts, and older
        // undo steps would show up in the undo descriptions that tests compare.
        LastSampleFolder::getDefaultFile().deleteFile();
        KUndoManager::getInstance()->clearUndoHistory();
    }

    juce::File root;
    // A fixture member, so it outlives the dialogs that tests create with a reference to it.
    FakeAppDialogs dialogs;
};
} // namespace

TEST_F (MissingSampleRelinkTest, MissingSamplesAreEmptyUnknownTinyOrRelativePathsInProjectOrder)
{
    // The sizes 2, 1 and 0 sit around the limit: two bytes make a present file, a single byte is
    // already too few.
    const auto present = writeRelinkFile (root, "present.wav", 2);
    const auto tiny = writeRelinkFile (root, "tiny.wav", 1);
    const auto empty = writeRelinkFile (root, "empty.wav", 0);

    // Path, missing.
    const std::vector<std::pair<juce::String, bool>> cases{
        { present.getFullPathName(), false },
        { "  " + present.getFullPathName() + " ", false },
        { tiny.getFullPathName(), true },
        { empty.getFullPathName(), true },
        { root.getChildFile ("gone.wav").getFullPathName(), true },
        { root.getFullPathName(), true }, // a folder
        { {}, true },
        { "   ", true },
        { "present.wav", true }, // relative: names nothing here
    };

    for (const auto& [path, missing] : cases)
        EXPECT_EQ (isMissingSamplePath (path), missing) << path;

    // Every preset and layer, in order, duplicates kept.
    const auto gone = root.getChildFile ("gone.wav").getFullPathName();
    // The IDs are 0 for gone, 1 for present, 2 for tiny, 3 for the empty path and 4 for gone again
    // in the second preset. Only 1 may be absent from the result.
    RelinkProject project (RelinkPresets{ { { gone, present.getFullPathName() }, { tiny.getFullPathName() } },
                                          { { {}, gone } } });
    juce::StringArray found;
    for (auto* sample : findMissingSamples (project.sampler.get()))
        found.add (juce::String (sample->getSampleID()));

    EXPECT_EQ (found, relinkStrings ({ "0", "2", "3", "4" }));
    // No sampler gives an empty list, which the dialog relies on when it is opened without one.
    EXPECT_TRUE (findMissingSamples (nullptr).empty());
}

TEST_F (MissingSampleRelinkTest, NothingMissingGivesTheCountZeroAndDisabledButtons)
{
    const auto present = writeRelinkFile (root, "present.wav");
    RelinkProject project (RelinkPresets{ { { present.getFullPathName() } } });

    // A sampler with nothing missing and no sampler at all have to give the same dialog.
    for (auto* processor : { project.sampler.get(), static_cast<SamplerProcessor*> (nullptr) })
    {
        MissingSampleDialog dialog (processor, dialogs);
        EXPECT_EQ (dialog.getWidth(), 600);
        EXPECT_EQ (dialog.getHeight(), 400);
        ASSERT_NE (relinkTitleOf (dialog), nullptr);
        EXPECT_EQ (relinkTitleOf (dialog)->getText(), "Project has 0 missing sample files:");

        // With nothing to do both buttons carry these captions in place of the usual ones, so
        // finding them by text is part of the check.
        auto* choose = relinkButtonWithText (dialog, "No missing samples found");
        auto* scan = relinkButtonWithText (dialog, "No action needed");
        ASSERT_NE (choose, nullptr);
        ASSERT_NE (scan, nullptr);
        EXPECT_FALSE (choose->isEnabled());
        EXPECT_FALSE (scan->isEnabled());
        EXPECT_TRUE (relinkButtonWithText (dialog, "Cancel")->isEnabled());
        EXPECT_EQ (relinkRowTexts (dialog).size(), 0);
    }
}

TEST_F (MissingSampleRelinkTest, LayoutPutsTitleRowsAndButtonColumnsInPlace)
{
    const auto gone = root.getChildFile ("gone.wav").getFullPathName();
    // The same path twice and an empty one between: each sample gets its own row, and equal paths
    // are not merged.
    RelinkProject project (RelinkPresets{ { { gone, {}, gone } } });
    MissingSampleDialog dialog (project.sampler.get(), dialogs);

    EXPECT_EQ (relinkTitleOf (dialog)->getText(), "Project has 3 missing sample files:");
    EXPECT_EQ (relinkRowTexts (dialog),
               relinkStrings ({ "Sample 0 : " + gone, "Sample 1 : ", "Sample 2 : " + gone }));

    auto* cancel = relinkButtonWithText (dialog, "Cancel");
    auto* scan = relinkButtonWithText (dialog, "Scan Folder for All Samples");
    auto* choose = relinkButtonWithText (dialog, "Choose file to replace gone.wav");
    ASSERT_TRUE (cancel != nullptr && scan != nullptr && choose != nullptr);

    // Width, then the three buttons' bounds: columns (W / 12) * 4, the same, the rest, inset by 3.
    const std::map<int, std::array<juce::Rectangle<int>, 3>> layouts{
        { 600, { { { 3, 368, 194, 29 }, { 203, 368, 194, 29 }, { 403, 368, 194, 29 } } } },
        { 100, { { { 3, 368, 26, 29 }, { 35, 368, 26, 29 }, { 67, 368, 30, 29 } } } },
    };

    // At width 100, 100 / 12 is 8 in whole numbers, so two columns are 32 wide and the third takes
    // the remaining 36. The inset of 3 on each side leaves 26, 26 and 30. At width 600 all three
    // columns are 200 wide and the buttons 194.
    for (const auto& [width, bounds] : layouts)
    {
        dialog.setSize (width, 400);
        EXPECT_EQ (relinkTitleOf (dialog)->getBounds(), juce::Rectangle<int> (0, 0, width, 24));
        EXPECT_EQ (cancel->getBounds(), bounds[0]) << width;
        EXPECT_EQ (scan->getBounds(), bounds[1]) << width;
        EXPECT_EQ (choose->getBounds(), bounds[2]) << width;
        ASSERT_NE (dialog.getList(), nullptr);
        // The title takes 24 and the button row 35 (29 plus the inset above and below), which
        // leaves 400 - 24 - 35 = 341 for the list.
        EXPECT_EQ (dialog.getList()->getBounds(), juce::Rectangle<int> (0, 24, width, 341));
        // Rows are 26 high and placed relative to the list, so the third one starts at 2 * 26 =
        // 52.
        EXPECT_EQ (dialog.getList()->getRow (2)->getBounds(), juce::Rectangle<int> (0, 52, width, 26));
    }
}

TEST_F (MissingSampleRelinkTest, ChooserRelinksTheFirstSampleAndClosesTheWindowWhenNoneIsLeft)
{
    const auto oldA = root.getChildFile ("old/a.wav").getFullPathName();
    const auto oldB = root.getChildFile ("old/b.wav").getFullPathName();
    RelinkProject project (RelinkPresets{ { { oldA, oldB } } });
    MissingSampleDialog dialog (project.sampler.get(), dialogs);
    RelinkDialogWindow window (dialog);
    auto* choose = relinkButtonWithText (dialog, "Choose file to replace a.wav");
    ASSERT_NE (choose, nullptr);

    window.click (*choose);
    ASSERT_EQ (dialogs.requests.size(), 1u);
    EXPECT_EQ (dialogs.requests[0].title, "Choose a file to replace a.wav");
    EXPECT_EQ (dialogs.requests[0].patterns, "*.wav;*.mp3;*.aiff;*.aif;*.flac;*.ogg");
    EXPECT_EQ (dialogs.requests[0].startFile, juce::File());
    EXPECT_FALSE (dialogs.requests[0].chooseFolder);

    // Dismissed, or a file that is not there: nothing changes.
    ASSERT_TRUE (dialogs.answerChooser ({}));
    // The button can be used again after a dismissed chooser, so no request is left pending.
    window.click (*choose);
    ASSERT_TRUE (dialogs.answerChooser (root.getChildFile ("new/none.wav")));
    EXPECT_EQ (project.storedPaths(), relinkStrings ({ oldA, oldB }));
    EXPECT_EQ (dialog.getMissingSamples().size(), 2u);

    // The name differs from the old one on purpose: a file chosen by hand needs no matching name,
    // and the sample takes its name and extension from the new file.
    const auto newA = writeRelinkFile (root, "new/A take.flac");
    window.click (*choose);
    ASSERT_TRUE (dialogs.answerChooser (newA));
    EXPECT_EQ (project.storedPaths(), relinkStrings ({ newA.getFullPathName(), oldB }));
    const auto relinked = project.sample (0).getState();
    EXPECT_EQ (relinked[IDs::sampleName].toString(), "A take.flac");
    EXPECT_EQ (relinked[IDs::sampleFileExtension].toString(), ".flac");
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Set Sample File");
    // The remaining row keeps the number 1 although it is now first, because the number belongs to
    // the sample and not to the row.
    EXPECT_EQ (relinkRowTexts (dialog), relinkStrings ({ "Sample 1 : " + oldB }));
    // One sample is still missing, so the window has to stay open.
    EXPECT_EQ (window.result, -1);

    // The button keeps its first text, but now targets the sample that is first.
    EXPECT_EQ (choose->getButtonText(), "Choose file to replace a.wav");
    window.click (*choose);
    EXPECT_EQ (dialogs.requests.back().title, "Choose a file to replace b.wav");
    ASSERT_TRUE (dialogs.answerChooser (writeRelinkFile (root, "new/b.wav")));
    EXPECT_TRUE (dialog.getMissingSamples().empty());
    EXPECT_EQ (window.waitForResult(), MissingSampleDialog::closeResult);

    // Each relink is one undo step.
    ASSERT_TRUE (KUndoManager::getInstance()->undo());
    // Only the last relink is taken back: b has its old path again, while a keeps the new one.
    EXPECT_EQ (project.storedPaths(), relinkStrings ({ newA.getFullPathName(), oldB }));
}

TEST_F (MissingSampleRelinkTest, CancelClosesTheWindowAndARemovedSampleIsNeitherRelinkedNorListed)
{
    const auto oldA = root.getChildFile ("old/a.wav").getFullPathName();
    const auto oldB = root.getChildFile ("old/b.wav").getFullPathName();
    RelinkProject project (RelinkPresets{ { { oldA, oldB } } });
    MissingSampleDialog dialog (project.sampler.get(), dialogs);
    RelinkDialogWindow window (dialog);

    // The chooser is opened for the first sample, which is then removed while the chooser is still
    // open. The answer therefore arrives for a sample that is no longer in the project.
    dialog.launchChooserForSample (project.sample (0));
    project.sampler->getSelectedPreset()->getLayer (0)->removeSample (0);
    ASSERT_TRUE (dialogs.answerChooser (writeRelinkFile (root, "new/a.wav")));
    // The late answer must not go to old/b.wav, which has moved into the first position.
    EXPECT_EQ (project.storedPaths(), relinkStrings ({ oldB }));
    // Runs the layout again, after which the removed sample's row has to be gone.
    dialog.resized();
    EXPECT_EQ (relinkRowTexts (dialog), relinkStrings ({ "Sample 1 : " + oldB }));

    window.click (*relinkButtonWithText (dialog, "Cancel"));
    EXPECT_EQ (window.waitForResult(), MissingSampleDialog::closeResult);
}

TEST_F (MissingSampleRelinkTest, ScanMatchesByNameThenStemThenLooseKey)
{
    // One scan with one missing sample. The scan tries the full name first, then the name without
    // its extension, then the loose key. With snare.wav and sub/snare.flac on disk, a stored
    // snare.wav takes the first, although the other is indexed later. Among files with equal names
    // the one indexed last is taken.
    struct Case
    {
        const char* what;
        std::vector<const char*> files;
        juce::String storedPath;
        const char* expected; // below the scanned folder; empty for no match
    };

    // The loose key ignores case and drops spaces, '-' and '_'. "Kick_01" and "kick 01" both
    // become "kick01", and "room tom" becomes "roomtom", which is contained in "bigroomtom". A
    // name made only of dropped characters leaves an empty key, on either side of the comparison.
    const std::vector<Case> cases{
        // Depth first: a folder's own files, then its subfolders in order, each before the next.
        { "last indexed wins",
          { "kick.wav", "alpha/kick.wav", "alpha/deep/kick.wav", "beta/kick.wav" },
          "/gone/kick.wav",
          "beta/kick.wav" },
        { "exact name before stem", { "snare.wav", "sub/snare.flac" }, "/gone/snare.wav", "snare.wav" },
        { "exact stem", { "snare.flac" }, "/gone/snare.wav", "snare.flac" },
        { "loose key", { "kick 01.flac", "ride.wav" }, "/gone/Kick_01.wav", "kick 01.flac" },
        { "loose key inside a candidate", { "Big-Room Tom.mp3" }, "/gone/room tom.wav", "Big-Room Tom.mp3" },
        // The exact keys are compared with case, the loose key without.
        { "loose key ignores case", { "HAT.wav" }, "/gone/hat.aif", "HAT.wav" },
        { "extensions ignore case", { "CLAP.WAV" }, "/gone/CLAP.WAV", "CLAP.WAV" },
        { "another system's separators", { "hat.wav" }, "C:\\Samples\\hat.wav", "hat.wav" },
        { "kinds not indexed", { "pad.aif", "pad.wave", "pad.ogg" }, "/gone/pad.aif", "" },
        // Empty texts match nothing: as contained in every text they would give a random file.
        { "no path", { "kick.wav" }, "", "" },
        { "no stem", { "kick.wav" }, "/gone/kick", "" },
        { "empty loose key", { "kick.wav" }, "/gone/-_ .wav", "" },
        { "empty candidate", { "-_.wav", ".wav" }, "/gone/zzz.wav", "" },
    };

    for (const auto& c : cases)
    {
        // The description, with its spaces replaced, names the folder, so each case scans only its
        // own files.
        const auto folder =
            TestSupport::freshFolder ("relink/cases/" + juce::String (c.what).replace (" ", "-"));
        for (const auto* file : c.files)
            writeRelinkFile (folder, file);

        RelinkProject project (RelinkPresets{ { { c.storedPath } } });
        const auto results = runRelinkScan (project.sampler->getAllSamples(), folder);

        // A sample without a match has no entry in the results, rather than an entry with an empty
        // path.
        if (juce::String (c.expected).isEmpty())
        {
            EXPECT_TRUE (results.empty()) << c.what;
            continue;
        }

        ASSERT_EQ (results.size(), 1u) << c.what;
        // A result points at the sampler's own sample object, so the project has to live as long
        // as the results are used.
        EXPECT_EQ (results[0].sample, &project.sample (0)) << c.what;
        EXPECT_EQ (results[0].path, folder.getChildFile (c.expected).getFullPathName()) << c.what;
    }
}

TEST_F (MissingSampleRelinkTest, ScanSurvivesAFolderLinkCycleAndSkipsNamesThatAreNotText)
{
    writeRelinkFile (root, "loop/deep/tom.wav");
    // The link leads from loop/deep back up to loop. A scan that followed it without a check would
    // go through loop/deep/back/deep/back and so on without end.
    ASSERT_TRUE (root.getChildFile ("loop").createSymbolicLink (root.getChildFile ("loop/deep/back"), true));

    // A name that is not UTF-8 is skipped, not read.
    const auto raw = root.getFullPathName().toStdString() + "/tom\xff.wav";
    if (auto* f = std::fopen (raw.c_str(), "wb"))
        std::fclose (f);

    RelinkProject project (RelinkPresets{ { { "/gone/tom.wav" } } });
    const auto results = runRelinkScan (project.sampler->getAllSamples(), root);
    ASSERT_EQ (results.size(), 1u);
    // The file could also be reached through the link as loop/deep/back/deep/tom.wav; the direct
    // path is the one expected.
    EXPECT_EQ (results[0].path, root.getChildFile ("loop/deep/tom.wav").getFullPathName());
}

TEST_F (MissingSampleRelinkTest, ScanThroughTheDialogRemembersTheFolderAndAppliesItsResults)
{
    writeRelinkFile (root, "drums/kick.wav");
    writeRelinkFile (root, "drums/snare.flac");
    writeRelinkFile (root, "keys/piano.mp3");
    const auto gone = [] (const char* name) { return "/old place/" + juce::String (name); };
    // Covers the outcomes side by side: kick.wav is found by its full name, snare.wav through
    // snare.flac, and lost.wav not at all. The piano file is indexed but wanted by no sample.
    RelinkProject project (RelinkPresets{ { { gone ("kick.wav"), gone ("snare.wav"), gone ("lost.wav") } } });
    MissingSampleDialog dialog (project.sampler.get(), dialogs);
    RelinkDialogWindow window (dialog);

    window.click (*relinkButtonWithText (dialog, "Scan Folder for All Samples"));
    ASSERT_EQ (dialogs.requests.size(), 1u);
    EXPECT_EQ (dialogs.requests[0].title, "Select folder to scan for samples");
    EXPECT_TRUE (dialogs.requests[0].chooseFolder);
    EXPECT_TRUE (dialogs.requests[0].patterns.isEmpty());
    // SetUp deleted the remembered folder, so the chooser falls back to the documents folder.
    EXPECT_EQ (dialogs.requests[0].startFile,
               juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));

    ASSERT_TRUE (dialogs.answerChooser (root));
    // The folder is stored once the chooser is answered, without waiting for the scan, as the bare
    // path with no line end.
    EXPECT_EQ (TestSupport::fileBytes (LastSampleFolder::getDefaultFile()),
               root.getFullPathName().toStdString());
    ASSERT_EQ (dialogs.progressWindows.size(), 1u);
    const auto log = dialogs.progressWindows[0];
    EXPECT_EQ (log->title, "Scanning for samples...");

    waitUntilScanApplied (dialog);
    ASSERT_FALSE (dialog.isScanning());
    {
        // The scan thread writes to this log through the progress window, so it is read under the
        // log's lock.
        const juce::ScopedLock sl (log->lock);
        EXPECT_FALSE (log->open);
        EXPECT_EQ (
            log->statuses,
            relinkStrings ({ "Scanning folder for audio files...", "Scanning " + root.getFileName() + "...",
                             "Scanning drums...", "Scanning keys...", "Matching 3 audio files..." }));
        // Searching the folders takes the bar to 0.5 and matching fills the second half. Step i of
        // 3 reports 0.5 + 0.5 * i / 3, which gives 0.5, 0.667 and 0.833, so 0.5 appears twice.
        EXPECT_EQ (log->progress, juce::Array<double> ({ 0.0, 0.5, 0.5, 0.5 + 0.5 / 3.0, 0.5 + 1.0 / 3.0 }));
    }

    EXPECT_EQ (
        project.storedPaths(),
        relinkStrings ({ root.getChildFile ("drums/kick.wav").getFullPathName(),
                         root.getChildFile ("drums/snare.flac").getFullPathName(), gone ("lost.wav") }));
    EXPECT_EQ (relinkRowTexts (dialog), relinkStrings ({ "Sample 2 : " + gone ("lost.wav") }));
    // One undo step for each relinked sample; the one without a match adds none.
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescriptions(),
               relinkStrings ({ "Set Sample File", "Set Sample File" }));
    EXPECT_EQ (window.result, -1);

    // The next scan's chooser opens where the last one searched; the last sample closes the window.
    window.click (*relinkButtonWithText (dialog, "Scan Folder for All Samples"));
    EXPECT_EQ (dialogs.requests.back().startFile, root);
    const auto elsewhere = TestSupport::freshFolder ("relink/elsewhere");
    writeRelinkFile (elsewhere, "lost.wav");
    ASSERT_TRUE (dialogs.answerChooser (elsewhere));
    waitUntilScanApplied (dialog);
    // Only lost.wav was still missing, so the second scan has to leave the first two samples alone
    // and fill in the third.
    EXPECT_EQ (project.storedPaths()[2], elsewhere.getChildFile ("lost.wav").getFullPathName());
    EXPECT_EQ (window.waitForResult(), MissingSampleDialog::closeResult);
}

TEST_F (MissingSampleRelinkTest, RememberedFolderIsUsedOnlyWhenItNamesAFolder)
{
    const auto file = LastSampleFolder::getDefaultFile();
    EXPECT_EQ (file, juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                         .getChildFile ("Kavrino/last_sample_folder.txt"));
    // SetUp removed the file, and a file that is not there reads as an empty juce::File.
    EXPECT_EQ (LastSampleFolder::read (file), juce::File());

    ASSERT_TRUE (LastSampleFolder::write (file, root));
    EXPECT_EQ (LastSampleFolder::read (file), root);

    const auto aFile = writeRelinkFile (root, "file.wav");
    // Held as std::string so that bytes which are no valid text reach the file unchanged. White
    // space around the path is dropped. The explicit length 5 keeps the zero byte and the "tmp"
    // after it: a reader that stopped at the zero would see "/", an existing folder, and wrongly
    // accept it.
    const std::vector<std::pair<std::string, bool>> texts{
        { " \r\n" + root.getFullPathName().toStdString() + "\n\t", true },
        { root.getChildFile ("gone").getFullPathName().toStdString(), false },
        { aFile.getFullPathName().toStdString(), false },
        { "relink", false },
        { "", false },
        { root.getFullPathName().toStdString() + "\xff", false }, // not UTF-8
        { std::string ("/\0tmp", 5), false },
    };

    for (const auto& [text, usable] : texts)
    {
        ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));
        EXPECT_EQ (LastSampleFolder::read (file), usable ? root : juce::File()) << text;
    }

    // Dismissed or given a file: no scan and nothing remembered.
    file.deleteFile();
    const auto gone = root.getChildFile ("old/kick.wav").getFullPathName();
    RelinkProject project (RelinkPresets{ { { gone } } });
    MissingSampleDialog dialog (project.sampler.get(), dialogs);
    // An empty file is what a dismissed chooser answers; the other answer exists but is no folder.
    for (const auto& answer : { juce::File(), aFile })
    {
        dialog.scanFolderForSamples();
        ASSERT_TRUE (dialogs.answerChooser (answer));
        EXPECT_FALSE (dialog.isScanning());
    }
    EXPECT_TRUE (dialogs.progressWindows.empty());
    // The file was deleted before the loop, so its absence shows that neither answer was stored.
    EXPECT_FALSE (file.exists());
}

TEST_F (MissingSampleRelinkTest, ScanAskedToStopEndsWithoutMatching)
{
    writeRelinkFile (root, "a/kick.wav");
    writeRelinkFile (root, "b/kick.wav");
    RelinkProject project (RelinkPresets{ { { "/gone/kick.wav" } } });

    // The status callback runs on the thread that reports the status, so the current thread is the
    // scan. It gets its stop request at a known point, on entering the first subfolder, without
    // any timing.
    dialogs.onProgressStatus = [] (const juce::String& status)
    {
        if (status == "Scanning a...")
            juce::Thread::getCurrentThread()->signalThreadShouldExit();
    };
    // No dialog is involved, so the test owns the progress window. The scan is given a plain
    // pointer to it, and the window, declared first, is destroyed after the scan.
    auto window = dialogs.showProgressWindow ("Scanning for samples...");
    const auto log = dialogs.progressWindows.back();

    std::atomic<int> ended{ 0 };
    FolderScanThread scan (project.sampler->getAllSamples(), root, window.get());
    // Set before the thread starts. The counter is atomic because the callback may run on the
    // scan's thread.
    scan.onScanEnded = [&ended] { ++ended; };
    scan.startThread (juce::Thread::Priority::normal);
    ASSERT_TRUE (scan.waitForThreadToExit (20000));

    EXPECT_TRUE (scan.getResults().empty());
    // A stopped scan reports its end exactly once too, so this callback alone does not mean that
    // there are results.
    EXPECT_EQ (ended.load(), 1);
    const juce::ScopedLock sl (log->lock);
    // Neither the second subfolder nor the matching step appears, so the request takes effect
    // before the next folder is entered.
    EXPECT_EQ (log->statuses, relinkStrings ({ "Scanning folder for audio files...",
                                               "Scanning " + root.getFileName() + "...", "Scanning a..." }));
}

TEST_F (MissingSampleRelinkTest, DeletingTheDialogMidScanStopsTheThreadAndAppliesNothing)
{
    writeRelinkFile (root, "a/kick.wav");
    writeRelinkFile (root, "b/kick.wav");
    const auto gone = root.getChildFile ("old/kick.wav").getFullPathName();
    RelinkProject project (RelinkPresets{ { { gone } } });

    // The scan waits in its first subfolder until it is asked to stop (or 10 s pass).
    juce::WaitableEvent reached;
    // Holds the scan thread inside the callback, so the dialog is certain to be deleted while the
    // scan is running. The loop also ends on its own, so a stop request that never comes fails the
    // test instead of hanging it.
    dialogs.onProgressStatus = [&reached] (const juce::String& status)
    {
        if (status != "Scanning a...")
            return;
        // Tells the test that the scan has reached the subfolder and may now be interrupted.
        reached.signal();
        for (int i = 0; i < 2000 && ! juce::Thread::currentThreadShouldExit(); ++i)
            juce::Thread::sleep (5);
    };

    // On the heap, so the test can choose the moment of its destruction.
    auto dialog = std::make_unique<MissingSampleDialog> (project.sampler.get(), dialogs);
    dialog->scanFolderForSamples();
    ASSERT_TRUE (dialogs.answerChooser (root));
    ASSERT_TRUE (dialog->isScanning());
    // Blocks this thread without pumping messages, so the scan has to get this far without help
    // from the message loop.
    ASSERT_TRUE (reached.wait (10000));

    // Had the thread not stopped, it would go on into "b" once the wait above gave up.
    dialog = nullptr;

    // Gives messages still queued by the scan a chance to run after the dialog is gone; they must
    // change nothing.
    TestSupport::pumpMessages (50);
    EXPECT_EQ (project.storedPaths(), relinkStrings ({ gone }));
    const auto log = dialogs.progressWindows.back();
    const juce::ScopedLock sl (log->lock);
    // Deleting the dialog also has to close its progress window.
    EXPECT_FALSE (log->open);
    EXPECT_EQ (log->statuses.indexOf ("Scanning b..."), -1);
}

TEST_F (MissingSampleRelinkTest, NativeProgressWindowIsModalWhileItLivesAndTakesValuesFromAnyThread)
{
    const auto native = AppDialogs::createNative();
    auto window = native->showProgressWindow ("Scanning for samples...");

    std::thread worker (
        [&window]
        {
            // 21 updates from 0 / 20.0 = 0 to 20 / 20.0 = 1. The divisor is a double, since
            // whole-number division would give 0 until the last step.
            for (int i = 0; i <= 20; ++i)
            {
                window->setStatusMessage ("Scanning set " + juce::String (i) + "...");
                window->setProgress (i / 20.0);
            }
        });
    // Blocks the message thread, so the worker's calls have to return without waiting for it;
    // otherwise neither thread could go on.
    worker.join();
    // The window may become modal only after messages have run, hence the wait before it is looked
    // up.
    TestSupport::pumpUntil (
        [&] {
            return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()) !=
                   nullptr;
        });

    auto* modal = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (modal, nullptr);
    EXPECT_EQ (modal->getName(), "Scanning for samples...");
    bool hasBar = false;
    for (auto* child : modal->getChildren())
        hasBar = hasBar || dynamic_cast<juce::ProgressBar*> (child) != nullptr;
    EXPECT_TRUE (hasBar);
    // There is no button to dismiss it with, so it stays until its owner lets it go.
    EXPECT_EQ (modal->getNumButtons(), 0);

    // Releasing the object is what closes the window. The wait after it allows for a modal state
    // that ends only once messages have run.
    window = nullptr;
    TestSupport::pumpUntil ([&] { return juce::Component::getNumCurrentlyModalComponents() == 0; });
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
}
