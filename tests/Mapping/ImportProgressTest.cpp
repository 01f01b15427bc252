/*
 * Tests importing through the mapping page: the progress window, cancelling, closing the page
 * mid-import, queued batches and the thread that changes the tree. Where a test has to act in the
 * middle of an import, holdAt names a status; the progress callback sets held and waits on
 * release, while the test pumps messages until held is true, acts and signals release.
 * windowDelayMs, a static value shared by the tests, decides whether a window opens. The last two
 * tests call the bank reader and the native dialogs directly.
 */
#include "App/FakeAppDialogs.h"
#include "ImportPageFixture.h"
#include "Mapping/SampleImportFixtures.h"
#include "Mapping/SampleImportQueue.h"
#include "Mapping/SoundFontReader.h"
#include "SoundFontWriter.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
namespace sfw = SoundFontWriter;

// This lies in the user's application data and not in the test's folder, so what one test writes
// here is still there for the next; SetUp deletes it.
juce::File importProgressBankRoot()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Kavrino")
        .getChildFile ("ImportedSoundFonts");
}

/** Every file and folder below the imported banks' root, as relative paths. */
juce::StringArray importProgressBankTree()
{
    juce::StringArray paths;
    for (const auto& entry :
         importProgressBankRoot().findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
        paths.add (entry.getRelativePathFrom (importProgressBankRoot()));
    // findChildFiles promises no order, and CancelKeepsTheWavsOfAnEarlierImportOfTheSameBank
    // compares two listings for equality.
    paths.sort (false);
    return paths;
}

// Two zones, so that the bank writes two WAVs.
sfw::Bank importProgressBank()
{
    sfw::Bank bank;
    bank.samples = { { "s1", sfw::tone (500, 0.01) }, { "s2", sfw::tone (400, 0.02) } };
    bank.instruments = { { "Keys", { { { sfw::gen (53, 0) } }, { { sfw::gen (53, 1) } } } } };
    bank.presets = { { "Piano", 0, { { { sfw::gen (41, 0) } } } } };
    return bank;
}

/** The page with dialogs; the progress window's delay is set per test and put back after. */
class ImportProgressTest : public ImportPageFixture
{
protected:
    void SetUp() override
    {
        makePage ("import-progress");
        importProgressBankRoot().deleteRecursively();
        editor->setDialogs (&dialogs);
        // The worker can be held at a status until the test lets it go.
        dialogs.onProgressStatus = [this] (const juce::String& status)
        {
            if (holdAt.isNotEmpty() && status.startsWith (holdAt))
            {
                // Set before the wait, so a test that sees held knows that the worker has gone no
                // further than this status.
                held = true;
                release.wait (10000);
            }
        };
    }

    void TearDown() override
    {
        // A failed ASSERT leaves a test early, perhaps with the worker still held; it has to be
        // let go before the editor is destroyed.
        release.signal();
        SampleImportQueue::windowDelayMs = savedDelay;
        // The base resets the editor here, while dialogs still exists. Members of this class are
        // destroyed before those of the base, so an editor left to the destructors would outlive
        // the dialogs it was given.
        ImportPageFixture::TearDown();
    }

    juce::File silent (const juce::String& name)
    {
        return SampleImportFixtures::writeSilentWav (folder.getChildFile (name));
    }

    juce::File bank (const juce::String& name = "Bank.sf2")
    {
        return sfw::write (importProgressBank(), folder.getChildFile (name));
    }

    bool waitForImportEnd()
    {
        // Pumps instead of blocking, since the import changes the tree on the message thread and
        // could not end while that thread stood still.
        return TestSupport::pumpUntil ([this] { return ! editor->isImporting(); });
    }

    /** Runs the message loop until everything posted so far has been delivered. */
    static void deliverPostedMessages()
    {
        bool delivered = false;
        // Messages run in the order they were posted, so when this one runs the earlier ones have
        // run.
        juce::MessageManager::callAsync ([&delivered] { delivered = true; });
        TestSupport::pumpUntil ([&delivered] { return delivered; });
    }

    FakeAppDialogs dialogs;
    const int savedDelay = SampleImportQueue::windowDelayMs;
    // A prefix, so the count after the file name can be left out; empty holds nothing. Set it
    // before importFiles, because the worker's callback reads it without a lock.
    juce::String holdAt;
    std::atomic<bool> held{ false };
    // Resets itself after one wait, and keeps a signal that comes before the wait.
    juce::WaitableEvent release;
};
} // namespace

TEST_F (ImportProgressTest, ALongImportShowsTheFileBeingReadAndTheCount)
{
    SampleImportQueue::windowDelayMs = 0;
    editor->importFiles ({ silent ("c.wav"), silent ("a.wav"), silent ("b.wav") });

    ASSERT_EQ (dialogs.progressWindows.size(), 1u);
    const auto log = dialogs.progressWindows[0];
    EXPECT_EQ (log->title, "Importing samples...");
    EXPECT_NE (log->onCancel, nullptr);

    ASSERT_TRUE (waitForImportEnd());
    EXPECT_EQ (layer().getNumSamples(), 3);

    // The log is also written during the import, so it is read under its lock.
    const juce::ScopedLock sl (log->lock);
    EXPECT_FALSE (log->open);
    // The files were given as c, a, b and are read by name.
    EXPECT_EQ (log->statuses, juce::StringArray ({ "Reading a.wav (1 of 3)", "Reading b.wav (2 of 3)",
                                                   "Reading c.wav (3 of 3)" }));
    ASSERT_FALSE (log->progress.isEmpty());
    EXPECT_EQ (log->progress.getLast(), 1.0);
    for (int i = 1; i < log->progress.size(); ++i)
        EXPECT_LE (log->progress[i - 1], log->progress[i]);
}

TEST_F (ImportProgressTest, AShortImportShowsNoWindowAndIsDoneOnReturn)
{
    // A minute is far longer than these files take, so the import ends before a window is due.
    SampleImportQueue::windowDelayMs = 60000;
    editor->importFiles ({ silent ("Bell_C5.wav"), bank() });

    EXPECT_TRUE (dialogs.progressWindows.empty());
    EXPECT_FALSE (editor->isImporting());
    // One sample from the WAV and two from the bank's zones.
    EXPECT_EQ (layer().getNumSamples(), 3);
}

TEST_F (ImportProgressTest, CancelAddsNothingAndTakesBackTheWrittenWavs)
{
    SampleImportQueue::windowDelayMs = 0;
    const auto treeBefore = instrumentTree.toXmlString();

    // The bank is read first, then the worker is held at the next file while Cancel is pressed.
    holdAt = "Reading zed.wav";
    editor->importFiles ({ silent ("zed.wav"), bank() });
    ASSERT_TRUE (TestSupport::pumpUntil ([this] { return held.load(); }));
    EXPECT_EQ (importProgressBankTree().size(), 3); // the bank's folder and its two WAVs

    // Cancel has to come before the release; let go first, the worker could finish the batch
    // before the cancel arrived.
    ASSERT_TRUE (dialogs.progressWindows.back()->pressCancel());
    release.signal();
    ASSERT_TRUE (waitForImportEnd());

    EXPECT_EQ (instrumentTree.toXmlString(), treeBefore);
    EXPECT_TRUE (importProgressBankTree().isEmpty());
    EXPECT_TRUE (dialogs.messages.empty());
    EXPECT_FALSE (dialogs.progressWindows.back()->open);
}

TEST_F (ImportProgressTest, CancelKeepsTheWavsOfAnEarlierImportOfTheSameBank)
{
    const auto soundFont = bank();
    ASSERT_TRUE (editor->importSoundFont (soundFont));
    const auto filesBefore = importProgressBankTree();
    const auto treeBefore = instrumentTree.toXmlString();
    ASSERT_EQ (filesBefore.size(), 3);

    SampleImportQueue::windowDelayMs = 0;
    holdAt = "Reading zed.wav";
    // This reads the same bank again, so taking back this batch's files must not touch those of
    // the first import, which the layer still uses.
    editor->importFiles ({ silent ("zed.wav"), soundFont });
    ASSERT_TRUE (TestSupport::pumpUntil ([this] { return held.load(); }));
    ASSERT_TRUE (dialogs.progressWindows.back()->pressCancel());
    release.signal();
    ASSERT_TRUE (waitForImportEnd());

    EXPECT_EQ (instrumentTree.toXmlString(), treeBefore);
    EXPECT_EQ (importProgressBankTree(), filesBefore);
    for (int i = 0; i < layer().getNumSamples(); ++i)
        EXPECT_TRUE (juce::File (layer().getSample (i)->getSampleFilePath()).existsAsFile());
}

TEST_F (ImportProgressTest, APageClosedDuringTheImportAddsNothingAndLeavesNoWav)
{
    SampleImportQueue::windowDelayMs = 0;
    holdAt = "Reading zed.wav";
    editor->importFiles ({ silent ("zed.wav"), bank() });
    ASSERT_TRUE (TestSupport::pumpUntil ([this] { return held.load(); }));

    release.signal();
    // The file check below comes with no messages pumped in between, so the destructor itself has
    // to see the worker finished and its WAVs removed.
    editor = nullptr;

    EXPECT_EQ (layer().getNumSamples(), 0);
    EXPECT_TRUE (importProgressBankTree().isEmpty());
    // A result the worker posted before the page closed would arrive now.
    deliverPostedMessages();
    EXPECT_EQ (layer().getNumSamples(), 0);
}

TEST_F (ImportProgressTest, TheTreeChangesOnlyOnTheMessageThread)
{
    struct ThreadRecorder : juce::ValueTree::Listener
    {
        void record()
        {
            ++changes;
            if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
                ++offMessageThread;
        }
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { record(); }
        void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { record(); }
        void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { record(); }
        std::atomic<int> changes{ 0 }, offMessageThread{ 0 };
    } recorder;

    const auto sfzFile = folder.getChildFile ("set.sfz");
    silent ("hit.wav");
    ASSERT_TRUE (sfzFile.replaceWithText ("<region> sample=hit.wav lokey=10 hikey=20\n"));

    instrumentTree.addListener (&recorder);
    SampleImportQueue::windowDelayMs = 0;
    editor->importFiles ({ silent ("Tone_A3.wav"), sfzFile, bank() });
    ASSERT_TRUE (waitForImportEnd());
    instrumentTree.removeListener (&recorder);

    // One from the WAV, one from the SFZ region and two from the bank; hit.wav comes in only
    // through the region.
    EXPECT_EQ (layer().getNumSamples(), 4);
    // Without a recorded change, the zero below would prove nothing.
    EXPECT_GT (recorder.changes.load(), 0);
    EXPECT_EQ (recorder.offMessageThread.load(), 0);
}

TEST_F (ImportProgressTest, WithoutDialogsTheSameFilesGiveTheSameLayerAtOnce)
{
    const auto sfzFile = folder.getChildFile ("set.sfz");
    silent ("hit.wav");
    ASSERT_TRUE (sfzFile.replaceWithText ("<region> sample=hit.wav key=40 loop_mode=loop_continuous\n"));
    const juce::Array<juce::File> files{ silent ("Tone_A3.wav"), sfzFile, bank(), silent ("plain.wav"),
                                         folder.getChildFile ("notes.txt") };
    ASSERT_TRUE (files.getLast().replaceWithText ("not audio"));

    SampleImportQueue::windowDelayMs = 0;
    editor->importFiles (files);
    ASSERT_TRUE (waitForImportEnd());
    const auto withDialogs = layer().getState().toXmlString();
    ASSERT_EQ (dialogs.messages.size(), 1u);
    const auto warning = dialogs.messages[0].text;

    // A second, identical instrument and a page without dialogs.
    juce::ValueTree otherTree (IDs::INSTRUMENT);
    otherTree.appendChild (juce::ValueTree (IDs::PRESET), nullptr);
    InstrumentParameters other (otherTree);
    other.getSelectedPreset()->addLayer();
    MappingEditor plainPage (other, keyboard);
    plainPage.importFiles (files);

    // The delay is still 0 here, but a page without dialogs has no window to show and finishes
    // before it returns.
    EXPECT_FALSE (plainPage.isImporting());
    EXPECT_EQ (other.getSelectedPreset()->getLayer (0)->getState().toXmlString(), withDialogs);
    EXPECT_TRUE (warning.contains ("notes.txt"));
}

TEST_F (ImportProgressTest, TheChooserReturnsBeforeTheImportRuns)
{
    SampleImportQueue::windowDelayMs = 60000;
    editor->launchSampleFileChooser();
    ASSERT_TRUE (dialogs.answerChooser (silent ("Bell_C5.wav")));

    // The answer only posts the import, which runs once messages are pumped below.
    EXPECT_EQ (layer().getNumSamples(), 0);
    EXPECT_FALSE (editor->isImporting());

    ASSERT_TRUE (TestSupport::pumpUntil ([this] { return layer().getNumSamples() == 1; }));
    // C5 in the file name gives 12 × (5 + 1) = 72, so C4 is 60.
    EXPECT_EQ ((int) layer().getSample (0)->getState()[IDs::rootNote], 72);
}

TEST_F (ImportProgressTest, ABatchAskedForWhileOneRunsWaitsForIt)
{
    SampleImportQueue::windowDelayMs = 0;
    holdAt = "Reading first.wav";
    int ended = 0;
    editor->importFiles ({ silent ("first.wav") }, [&ended] { ++ended; });
    ASSERT_TRUE (TestSupport::pumpUntil ([this] { return held.load(); }));

    editor->importFiles ({ silent ("Bell_C5.wav") }, [&ended] { ++ended; });
    EXPECT_EQ (dialogs.progressWindows.size(), 1u);

    release.signal();
    ASSERT_TRUE (waitForImportEnd());
    // Both callbacks have run when isImporting turns false, so it stays true across the two
    // batches.
    EXPECT_EQ (ended, 2);
    ASSERT_EQ (layer().getNumSamples(), 2);
    EXPECT_TRUE (layer().getSample (0)->getSampleFilePath().endsWith ("first.wav"));
    EXPECT_TRUE (layer().getSample (1)->getSampleFilePath().endsWith ("Bell_C5.wav"));
}

TEST_F (ImportProgressTest, ABankAskedToStopWritesNoMoreAndTakesBackItsWavs)
{
    const auto soundFont = bank();
    for (const int allowedWavs : { 0, 1 })
    {
        SCOPED_TRACE (allowedWavs);
        importProgressBankRoot().deleteRecursively();

        std::atomic<int> asked{ 0 };
        SoundFontExtraction extraction;
        // Counts the questions asked: with 0 the first one stops the bank, with 1 the first passes
        // (0 >= 1 is false) and the second stops it, when a WAV may already have been written.
        extraction.shouldStop = [&asked, allowedWavs] { return asked++ >= allowedWavs; };
        std::vector<SoundFontImportedSample> result;

        EXPECT_FALSE (SoundFontReader::extractBank (soundFont, {}, result, extraction));
        EXPECT_TRUE (extraction.stopped);
        EXPECT_TRUE (result.empty());
        EXPECT_TRUE (importProgressBankTree().isEmpty());
    }
}

TEST_F (ImportProgressTest, TheNativeWindowsCancelButtonAndEscapeCallCancelAndDeletingCallsNothing)
{
    const auto native = AppDialogs::createNative();
    const auto modalAlert = []
    { return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()); };

    for (const bool byKey : { false, true })
    {
        SCOPED_TRACE (byKey);
        int cancels = 0;
        auto window =
            native->showCancellableProgressWindow ("Importing samples...", [&cancels] { ++cancels; });
        TestSupport::pumpUntil ([&] { return modalAlert() != nullptr; });

        auto* modal = modalAlert();
        ASSERT_NE (modal, nullptr);
        ASSERT_EQ (modal->getNumButtons(), 1);
        juce::Button* cancel = nullptr;
        for (auto* child : modal->getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child))
                cancel = button;
        ASSERT_NE (cancel, nullptr);
        EXPECT_EQ (cancel->getButtonText(), "Cancel");

        if (byKey)
            static_cast<juce::Component*> (modal)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        else
            cancel->triggerClick();

        // triggerClick only posts the click, so it needs the loop to arrive.
        TestSupport::pumpUntil ([&cancels] { return cancels > 0; });
        EXPECT_EQ (cancels, 1);
        // Cancelling hides the window but does not delete it; it lives until window is reset.
        EXPECT_FALSE (modal->isVisible());

        window = nullptr;
        deliverPostedMessages();
        EXPECT_EQ (cancels, 1);
    }

    int cancels = 0;
    auto window = native->showCancellableProgressWindow ("Importing samples...", [&cancels] { ++cancels; });
    // Deleted before any message has run, so a window not yet modal must not turn up afterwards.
    window = nullptr;
    deliverPostedMessages();
    EXPECT_EQ (cancels, 0);
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
}
