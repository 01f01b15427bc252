/*
 * Drives the Playground page as a user would: it presses the page's buttons, answers its file
 * dialogs from a queue and reads the outcome from the status line, the plugin list and the engine.
 * Most tests share a rig that puts a real page and engine on screen without the rest of the
 * program; one goes through the whole main component and pulls audio blocks by hand. Clicks, loads
 * and scans finish in the message loop, so checks on them come after pumping it. Plug-in bundles
 * are staged before the page is made, and a dialog's answer is queued before the click that asks
 * for it.
 */
#include "PlaygroundFixturePlugins.h"
#include "TestSupport.h"

#include "App/FakeAppDialogs.h"
#include "App/MainComponent.h"
#include "App/MainComponentTestAccess.h"
#include "FakeAudioDevice.h"
#include "Playground/Playground.h"
#include "Playground/PlaygroundPluginProbe.h"
#include "PlaygroundPageTestAccess.h"

#include <Parameters/DefaultTrees.h>
#include <gtest/gtest.h>

namespace
{
using Access = PlaygroundPageTestAccess;

/** The engine the shell makes, a keyboard and the page on screen, with the dialogs answered by the test. */
struct PlaygroundPageRig
{
    // The engine gets its probe program and audio format before the page is built on it. The page
    // needs a native window of its own, because a component, and so an embedded editor, counts as
    // showing only when a window stands at the top of its parents.
    PlaygroundPageRig()
    {
        engine.setProbeProgram (PlaygroundPluginProbe::defaultProgram(), 10000);
        engine.prepareToPlay (44100.0, 512);
        page = std::make_unique<Playground> (engine, keyboardState, dialogs);
        page->setSize (1280, 800);
        page->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        page->setVisible (true);
    }

    // The page works on the rig's engine, keyboard and dialogs, so it must go while they still
    // exist. As the last member it would be destroyed first in any case; the reset keeps that true
    // if the members are ever reordered.
    ~PlaygroundPageRig() { page = nullptr; }

    /** Presses the button as a click does, through the message loop. */
    void press (juce::Button& button)
    {
        // triggerClick only posts the click. Without the pumping, a check straight after the press
        // would still see the state from before it.
        button.triggerClick();
        TestSupport::pumpMessages (20);
    }

    // Waits twice, since the "Found " text alone does not show that the page takes clicks again;
    // the Scan button must be enabled too. A failed ASSERT leaves only this helper, and the
    // calling test runs on.
    void scan()
    {
        press (Access::scan (*page));
        ASSERT_TRUE (
            TestSupport::pumpUntil ([this] { return Access::status (*page).startsWith ("Found "); }, 20000))
            << Access::status (*page);
        ASSERT_TRUE (TestSupport::pumpUntil ([this] { return Access::scan (*page).isEnabled(); }));
    }

    /** Browses to the bundle and waits until the load's outcome is on the status line. */
    void browseAndLoad (const juce::File& bundle)
    {
        dialogs.queuedFiles.push_back (bundle);
        press (Access::browse (*page));
        // Waits for an outcome other than a plain "Loaded: ", so this helper suits plug-ins that
        // fail to load or have no usable editor. Skipping "Loaded: " also keeps the wait from
        // ending on the text an earlier load left behind. The page's opening text would end it at
        // once, so the press above must already have replaced that with the loading text.
        ASSERT_TRUE (TestSupport::pumpUntil (
            [this]
            {
                const auto text = Access::status (*page);
                return text.isNotEmpty() && text != "Loading plugin in Playground..." &&
                       ! text.startsWith ("Loaded: ");
            },
            20000))
            << Access::status (*page);
    }

    /** The trace lines written since the rig was made, without their times. */
    juce::StringArray newTraceLines() const
    {
        // Reads only what lies past the size noted at the start, then cuts each line after its
        // first " - ", so a time followed by " - embed: begin" becomes "embed: begin". A later " -
        // " in the same line is kept.
        juce::StringArray lines;
        lines.addLines (TestSupport::textAfter (Playground::getLoadTraceFile(), traceStart));
        lines.removeEmptyStrings();
        for (auto& line : lines)
            line = line.fromFirstOccurrenceOf (" - ", false, false);
        return lines;
    }

    // The trace file is shared by all pages, so its size in bytes is noted before this rig's page
    // exists; lines of earlier rigs lie before that point. A file that does not exist yet has size
    // 0.
    const juce::int64 traceStart = Playground::getLoadTraceFile().getSize();
    PlaygroundEngine engine;
    juce::MidiKeyboardState keyboardState;
    FakeAppDialogs dialogs;
    std::unique_ptr<Playground> page;
};
} // namespace

// Checks the list in its three states: nothing scanned, filled by a scan, and narrowed by a
// search. An empty list has different texts for "nothing scanned" and "nothing matches".
TEST (PlaygroundPage, ScanFillsTheListAndTheSearchNarrowsIt)
{
    // The fresh folder is filled before the rig is made. The exact count of 2 below holds only if
    // the scan meets nothing but these two bundles.
    const auto vst3 = PlaygroundFixturePlugins::freshUserVST3Folder();
    PlaygroundFixturePlugins::stage (vst3, "Sine Keys", true);
    PlaygroundFixturePlugins::stage (vst3, "Wide Echo", false);

    PlaygroundPageRig rig;
    auto& page = *rig.page;
    auto& list = Access::pluginList (page);
    EXPECT_EQ (Access::status (page), "No plugin loaded. Plugins open inside the Playground panel.");
    EXPECT_EQ (list.getNumItems(), 0);
    EXPECT_EQ (list.getTextWhenNothingSelected(), "(no scanned plugins)");

    // Load with nothing listed asks for a choice first.
    page.loadSelectedPlugin();
    EXPECT_EQ (Access::status (page),
               juce::String::fromUTF8 ("Select a plugin first, or click Browse File…"));

    // The refusal above needed no pumping: it is on the status line when the call returns. The
    // scan, by contrast, is waited for.
    rig.scan();
    EXPECT_EQ (Access::status (page), "Found 2 VST3 plugin(s).");
    ASSERT_EQ (list.getNumItems(), 2);
    EXPECT_EQ (list.getSelectedItemIndex(), 0);
    juce::StringArray labels;
    for (int i = 0; i < list.getNumItems(); ++i)
        labels.add (list.getItemText (i));
    // Sorted before comparing, so the test does not depend on the order in which the scan lists
    // the bundles. Until a plug-in has been loaded, its label is made from the bundle's file name,
    // not from the name the plug-in gives itself.
    labels.sort (false);
    EXPECT_EQ (labels, juce::StringArray ("Sine Keys - VST3", "Wide Echo - VST3"));

    // The selection outlives a search that keeps it listed.
    list.setSelectedItemIndex (1, juce::dontSendNotification);
    const auto chosen = list.getText();
    auto& search = Access::search (page);
    // The first word of the chosen label in capitals, "SINE" or "WIDE", matches exactly one of the
    // two rows whichever was chosen, and shows that case does not matter.
    search.setText (chosen.upToFirstOccurrenceOf (" ", false, false).toUpperCase(), true);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return list.getNumItems() == 1; }));
    search.setText ({}, true);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return list.getNumItems() == 2; }));
    EXPECT_EQ (list.getText(), chosen);

    search.setText ("no such plugin anywhere", true);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return list.getNumItems() == 0; }));
    EXPECT_EQ (list.getTextWhenNothingSelected(), "(no matching plugins)");
    EXPECT_EQ (list.getText(), "");

    // The search also reads the file path, trimmed and in any case.
    search.setText ("  wide ECHO.vst3 ", true);
    // The label "Wide Echo - VST3" does not contain "wide echo.vst3", so only the file path can
    // match here. The previous search had cleared the selection; the single row left is selected
    // without a click and stays selected when the full list returns.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return list.getNumItems() == 1; }));
    EXPECT_EQ (list.getText(), "Wide Echo - VST3");

    search.setText ({}, true);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return list.getNumItems() == 2; }));
    EXPECT_EQ (list.getText(), "Wide Echo - VST3");
}

// Follows one load from the Browse button to the embedded editor and back to an empty page, with
// the trace file as the record of the order of the steps.
TEST (PlaygroundPage, EmbedsTheInstrumentsEditorAndTracesEachStep)
{
    const auto vst3 = PlaygroundFixturePlugins::freshUserVST3Folder();
    const auto bundle = PlaygroundFixturePlugins::stage (vst3, "Sine Keys", true);

    PlaygroundPageRig rig;
    auto& page = *rig.page;
    rig.dialogs.queuedFiles.push_back (bundle);
    rig.press (Access::browse (page));

    ASSERT_EQ (rig.dialogs.requests.size(), 1u);
    EXPECT_EQ (rig.dialogs.requests[0].title, "Select a VST3 plugin");
    EXPECT_EQ (rig.dialogs.requests[0].startFile, vst3);
    EXPECT_EQ (rig.dialogs.requests[0].patterns, "*.vst3");

    // Processing is switched on after the editor has been created, scaled and resized, as the
    // trace below shows, so this one wait covers the editor too.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return rig.engine.isProcessingEnabled(); }, 20000))
        << Access::status (page);
    EXPECT_EQ (Access::status (page), "Loaded: PlaygroundFixtureSynth - Kavrino Tests");
    ASSERT_NE (Access::editor (page), nullptr);
    EXPECT_TRUE (Access::editor (page)->isShowing());
    EXPECT_TRUE (Access::editorInfo (page).endsWith (" base)")) << Access::editorInfo (page);
    // Embedded in the page, where the list now shows the loaded bundle.
    EXPECT_EQ (Access::editor (page)->getParentComponent(), Access::viewport (page).getViewedComponent());
    // No scan ran in this test: the load alone added the row.
    EXPECT_EQ (Access::pluginList (page).getNumItems(), 1);

    const auto lines = rig.newTraceLines();
    ASSERT_EQ (lines.size(), 8) << lines.joinIntoString ("\n");
    EXPECT_EQ (lines[0], "embed: begin");
    EXPECT_EQ (lines[1], "embed: create editor");
    EXPECT_EQ (lines[2], "embed: editor created");
    // The numbers are left open here; an "x" standing as its own word shows that a width and a
    // height were written.
    EXPECT_TRUE (lines[3].startsWith ("embed: natural size ")) << lines[3];
    EXPECT_TRUE (lines[3].containsWholeWord ("x"));
    EXPECT_EQ (lines[4], "embed: apply scale");
    EXPECT_EQ (lines[5], "embed: resized");
    EXPECT_EQ (lines[6], "embed: enable processing");
    EXPECT_EQ (lines[7], "embed: done");

    // Each line starts with the local time: "19 Dec 2026 13:45:07 - ".
    juce::StringArray raw;
    raw.addLines (TestSupport::textAfter (Playground::getLoadTraceFile(), rig.traceStart));
    const auto stamp = raw[0].upToFirstOccurrenceOf (" - ", false, false);
    // Day, month, year and time make four words, and the time takes eight characters, as in
    // "13:45:07".
    EXPECT_EQ (juce::StringArray::fromTokens (stamp, " ", {}).size(), 4) << stamp;
    EXPECT_EQ (stamp.fromLastOccurrenceOf (" ", false, false).length(), 8) << stamp;
    // Splitting the text into lines drops the line endings, so the raw bytes are searched for the
    // carriage return and line feed.
    EXPECT_TRUE (TestSupport::fileBytes (Playground::getLoadTraceFile()).find ("embed: done\r\n") !=
                 std::string::npos);

    // Unloading takes the editor away first and keeps the block quiet.
    rig.page->unloadCurrentPlugin();
    EXPECT_EQ (Access::status (page), "Plugin unloaded.");
    EXPECT_EQ (Access::editor (page), nullptr);
    EXPECT_EQ (Access::editorInfo (page), "No editor");
    EXPECT_FALSE (rig.engine.isProcessingEnabled());
    EXPECT_FALSE (rig.engine.hasPlugin());
    EXPECT_TRUE (Access::browse (page).isEnabled());

    // With nothing loaded, Unload still ends the same way.
    rig.page->unloadCurrentPlugin();
    EXPECT_EQ (Access::status (page), "Plugin unloaded.");
    EXPECT_TRUE (Access::scan (page).isEnabled());
}

// Both plug-ins stay loaded without an editor, but they differ in sound: one that has no editor is
// processed, one whose editor throws is kept silent. The trace ends at its third line in both
// cases, before any size or scale step.
TEST (PlaygroundPage, PlugInsWithoutOrWithABrokenEditorShowWhy)
{
    const struct
    {
        const char* behaviour;
        const char* status;
        bool processing;
        const char* lastTrace;
    } cases[] = {
        { "no-editor", "PlaygroundFixtureSynth loaded (this plugin has no editor).", true,
          "embed: no editor" },
        { "throw-editor", "Plugin loaded, but its editor could not be opened: fixture editor failed", false,
          "embed: editor exception fixture editor failed" },
    };

    // A fresh folder and a new rig for each case keep the list, the status line and the start of
    // the trace apart from the case before.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.behaviour);
        const auto vst3 = PlaygroundFixturePlugins::freshUserVST3Folder();
        const auto bundle = PlaygroundFixturePlugins::stage (vst3, "Odd Keys", true, c.behaviour);

        PlaygroundPageRig rig;
        // Neither expected text starts with "Loaded: " with its colon, which the wait in this
        // helper would skip: "PlaygroundFixtureSynth loaded (" and "Plugin loaded, but" both end
        // it.
        rig.browseAndLoad (bundle);
        EXPECT_EQ (Access::status (*rig.page), c.status);
        EXPECT_EQ (rig.engine.isProcessingEnabled(), c.processing);
        EXPECT_TRUE (rig.engine.hasPlugin());
        EXPECT_EQ (Access::editor (*rig.page), nullptr);
        EXPECT_EQ (Access::editorInfo (*rig.page), "No editor");
        EXPECT_EQ (rig.newTraceLines(),
                   juce::StringArray ("embed: begin", "embed: create editor", c.lastTrace));
    }
}

// Puts an unload between the moment the engine holds the plug-in and the moment the page handles
// the result. The late result must then neither embed an editor nor replace the "Plugin unloaded."
// text.
TEST (PlaygroundPage, AnUnloadBeforeTheLoadsOutcomeArrivesEmbedsNothing)
{
    const auto vst3 = PlaygroundFixturePlugins::freshUserVST3Folder();
    PlaygroundFixturePlugins::stage (vst3, "Sine Keys", true);

    PlaygroundPageRig rig;
    auto& page = *rig.page;
    rig.scan();

    // The load has happened; its outcome waits in the message queue when Unload is pressed.
    const auto pageHook = rig.engine.onPluginLoaded;
    bool hostedWhenUnloaded = false;
    // The page's own hook runs first, as it would without the test, and the unload follows within
    // the same call, before the message loop can deliver the outcome. Noting hasPlugin between the
    // two proves that there was a plug-in to unload.
    rig.engine.onPluginLoaded = [&]
    {
        pageHook();
        hostedWhenUnloaded = rig.engine.hasPlugin();
        page.unloadCurrentPlugin();
    };
    page.loadSelectedPlugin();
    EXPECT_EQ (Access::status (page), "Loading plugin in Playground...");
    EXPECT_FALSE (Access::browse (page).isEnabled());

    // A second load is refused while one is pending.
    page.loadSelectedPlugin();
    EXPECT_EQ (Access::status (page), "A plugin is already loading. Wait for it to finish or unload first.");

    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return hostedWhenUnloaded; }, 20000)) << Access::status (page);
    // The wrapper refers to locals that are destroyed before the rig, so the engine gets the
    // page's own hook back.
    rig.engine.onPluginLoaded = pageHook;

    // A message posted now is handled behind those already queued, so once the flag is set the
    // load's outcome has had its turn. The further pumping gives time to anything that outcome
    // posted itself.
    std::atomic<bool> after{ false };
    juce::MessageManager::callAsync ([&after] { after = true; });
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return after.load(); }));
    TestSupport::pumpMessages (50);

    EXPECT_EQ (Access::status (page), "Plugin unloaded.");
    EXPECT_EQ (Access::editor (page), nullptr);
    EXPECT_FALSE (rig.engine.isProcessingEnabled());
    // "embed: begin" is the first thing an embedding writes, so an empty trace shows that none was
    // even started.
    EXPECT_TRUE (rig.newTraceLines().isEmpty()) << rig.newTraceLines().joinIntoString ("\n");
    EXPECT_TRUE (Access::browse (page).isEnabled());
}

// Covers the sample player beside the plug-in: playing with nothing loaded, the length on the
// label, play and pause, and a file that cannot be read.
TEST (PlaygroundPage, TheTestSampleShowsItsLengthAndPlaysFromTheStart)
{
    const auto folder = TestSupport::freshFolder ("playground-page-sample");
    const auto wav = folder.getChildFile ("Drum Loop.wav");
    {
        juce::AudioBuffer<float> audio (1, 55125); // 1.25 s at 44100 Hz
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (0, i, 0.25f * std::sin ((float) i * 0.05f));
        juce::WavAudioFormat format;
        // The writer owns the stream. Leaving the block destroys it, which completes the WAV
        // header and closes the file before the page opens it.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (new juce::FileOutputStream (wav), 44100.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    PlaygroundPageRig rig;
    auto& page = *rig.page;

    rig.press (Access::play (page));
    EXPECT_EQ (Access::status (page), "Load a sample first.");

    rig.dialogs.queuedFiles.push_back (wav);
    rig.press (Access::loadSample (page));
    ASSERT_EQ (rig.dialogs.requests.size(), 1u);
    EXPECT_EQ (rig.dialogs.requests[0].title, "Select an audio sample");
    EXPECT_EQ (rig.dialogs.requests[0].patterns, "*.wav;*.aif;*.aiff;*.flac;*.ogg;*.mp3");
    EXPECT_EQ (Access::sampleText (page), "Drum Loop.wav  (1.25s)");

    rig.press (Access::play (page));
    EXPECT_TRUE (rig.engine.isSamplePlaying());
    // The engine is already playing after the press, while the button's text follows later, so
    // only the text is waited for.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return Access::play (page).getButtonText() == "Pause"; }));

    // Pause stops and rewinds.
    rig.engine.setSamplePosition (1000);
    // Nothing in this test pulls audio blocks, so the position would stay at 0 by itself. Moving
    // it to 1000 beforehand is what makes the check for 0 prove a rewind.
    rig.press (Access::play (page));
    EXPECT_FALSE (rig.engine.isSamplePlaying());
    EXPECT_EQ (rig.engine.getSamplePosition(), 0);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return Access::play (page).getButtonText() == "Play"; }));

    // A file that is no sample leaves the label and says why.
    const auto notAudio = folder.getChildFile ("notes.wav");
    // The name fits the dialog's patterns, so the refusal has to come from the content.
    notAudio.replaceWithText ("not audio");
    rig.dialogs.queuedFiles.push_back (notAudio);
    rig.press (Access::loadSample (page));
    EXPECT_TRUE (Access::status (page).startsWith ("Sample load failed: ")) << Access::status (page);
    EXPECT_EQ (Access::sampleText (page), "Drum Loop.wav  (1.25s)");
}

// Loads a working instrument, then one that crashes while loading, and expects the first to be
// still hosted, shown and audible.
TEST (PlaygroundPage, AFailedLoadLeavesTheInstrumentPlayingWithItsEditor)
{
    const auto vst3 = PlaygroundFixturePlugins::freshUserVST3Folder();
    const auto keys = PlaygroundFixturePlugins::stage (vst3, "Sine Keys", true);
    const auto crash = PlaygroundFixturePlugins::stage (vst3, "Crash Keys", true, "crash-on-load");

    PlaygroundPageRig rig;
    auto& page = *rig.page;
    rig.dialogs.queuedFiles.push_back (keys);
    rig.press (Access::browse (page));
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return rig.engine.isProcessingEnabled(); }, 20000))
        << Access::status (page);

    // The status line still reads "Loaded: " from the first instrument at this point; the helper
    // skips that text and waits for the failure.
    rig.browseAndLoad (crash);
    EXPECT_TRUE (Access::status (page).startsWith (
        "Load failed: Plugin DLL found but could not be loaded (possible crash during scan): "))
        << Access::status (page);
    EXPECT_EQ (rig.engine.getLoadedPluginName(), "PlaygroundFixtureSynth");
    EXPECT_TRUE (rig.engine.isProcessingEnabled());
    ASSERT_NE (Access::editor (page), nullptr);
    EXPECT_TRUE (Access::editor (page)->isShowing());
    EXPECT_TRUE (Access::browse (page).isEnabled());
    // The name and the flag could outlive a broken instance; a rendered block above zero shows
    // that the instrument itself still works.
    EXPECT_GT (PlaygroundFixturePlugins::playOneBlock (*rig.engine.getPluginInstance()), 0.0f);
}

// Repeats the crash case through the whole program, with sound taken from the audio host's device
// callback and notes coming from the program's own keyboard.
TEST (PlaygroundPage, AsUserTheProgramEmbedsTheInstrumentAndKeepsItPlayingPastACrashingLoad)
{
    const auto vst3 = PlaygroundFixturePlugins::freshUserVST3Folder();
    PlaygroundFixturePlugins::stage (vst3, "Sine Keys", true);
    PlaygroundFixturePlugins::stage (vst3, "Crash Keys", true, "crash-on-load");

    FakeAppDialogs dialogs;
    auto mc = std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);
    mc->setSize (1500, 900);
    mc->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    mc->setVisible (true);

    auto& host = MainComponentTestAccess::audioHost (*mc);
    FakeAudioDevice device{ 44100.0, 256 };
    // The fake device only supplies the format, 44100 Hz in blocks of 256. No audio thread runs:
    // the host renders when playBlock calls it.
    host.audioDeviceAboutToStart (&device);
    // Renders one block without inputs and returns the peak of the left channel. The buffer is
    // cleared first, so a value above zero can only be something the host wrote.
    auto playBlock = [&]
    {
        juce::AudioBuffer<float> output (2, 256);
        output.clear();
        host.audioDeviceIOCallbackWithContext (nullptr, 0, output.getArrayOfWritePointers(), 2, 256, {});
        return output.getMagnitude (0, 0, 256);
    };

    mc->setPage (MainComponent::playgroundPage);
    Playground* page = nullptr;
    for (auto* child : mc->getChildren())
        if (auto* found = dynamic_cast<Playground*> (child))
            page = found;
    ASSERT_NE (page, nullptr);
    ASSERT_TRUE (page->isShowing());

    Access::scan (*page).triggerClick();
    ASSERT_TRUE (
        TestSupport::pumpUntil ([&] { return Access::status (*page) == "Found 2 VST3 plugin(s)."; }, 20000))
        << Access::status (*page);

    auto& list = Access::pluginList (*page);
    // Selects by label, because the order of the rows is not fixed. If no row has the label, the
    // selection stays as it was and the comparison returns false.
    auto pick = [&] (const juce::String& label)
    {
        for (int i = 0; i < list.getNumItems(); ++i)
            if (list.getItemText (i) == label)
                list.setSelectedItemIndex (i, juce::sendNotificationSync);
        return list.getText() == label;
    };

    ASSERT_TRUE (pick ("Sine Keys - VST3"));
    Access::load (*page).triggerClick();
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return Access::editor (*page) != nullptr; }, 20000))
        << Access::status (*page);
    EXPECT_TRUE (Access::editor (*page)->isShowing());
    EXPECT_EQ (Access::status (*page), "Loaded: PlaygroundFixtureSynth - Kavrino Tests");
    // The row picked under its file's name now names the plug-in as the status line does.
    EXPECT_EQ (list.getText(), "PlaygroundFixtureSynth - Kavrino Tests");

    // The note is held across the failing load, so the second block tests that the same note still
    // sounds, not that a new one can be started.
    mc->getKeyboardState().noteOn (1, 60, 1.0f);
    EXPECT_GT (playBlock(), 0.0f);

    ASSERT_TRUE (pick ("Crash Keys - VST3"));
    Access::load (*page).triggerClick();
    ASSERT_TRUE (
        TestSupport::pumpUntil ([&] { return Access::status (*page).startsWith ("Load failed: "); }, 30000))
        << Access::status (*page);
    EXPECT_TRUE (Access::status (*page).contains ("possible crash")) << Access::status (*page);
    EXPECT_NE (Access::editor (*page), nullptr);
    EXPECT_GT (playBlock(), 0.0f);

    mc->getKeyboardState().noteOff (1, 60, 0.0f);
    // The device is destroyed before the main component when the test ends, so the host is told to
    // let go of it first.
    host.audioDeviceStopped();
}

// Picks the bundle folder, then the module three levels down inside it, and expects the same
// plug-in from both.
TEST (PlaygroundPage, BrowsePicksABundleFolderOrTheModuleInsideIt)
{
    const auto vst3 = PlaygroundFixturePlugins::freshUserVST3Folder();
    const auto bundle = PlaygroundFixturePlugins::stage (vst3, "Folder Keys", true);

    // On Linux the bundle is a folder: the chooser must be able to pick one as it is.
    for (const auto& picked : { bundle, bundle.getChildFile ("Contents/x86_64-linux/Folder Keys.so") })
    {
        SCOPED_TRACE (picked.getFullPathName());
        PlaygroundPageRig rig;
        rig.dialogs.queuedFiles.push_back (picked);
        rig.press (Access::browse (*rig.page));
        ASSERT_EQ (rig.dialogs.requests.size(), 1u);
        EXPECT_TRUE (rig.dialogs.requests[0].filesAndFolders);
        EXPECT_FALSE (rig.dialogs.requests[0].forSaving);

        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return rig.engine.isProcessingEnabled(); }, 20000))
            << Access::status (*rig.page);
        EXPECT_EQ (Access::status (*rig.page), "Loaded: PlaygroundFixtureSynth - Kavrino Tests");
        // Whichever was picked, the engine records the bundle's path, so the module inside does
        // not become a second entry for the same plug-in.
        EXPECT_EQ (rig.engine.getKnownPluginFile (0), bundle.getFullPathName());
        EXPECT_NE (Access::editor (*rig.page), nullptr);
    }
}

// Deletes staged bundles from disk step by step and compares the message and the rows left after
// each flush.
TEST (PlaygroundPage, FlushMissingCountsTheEntriesItRemoves)
{
    const auto vst3 = PlaygroundFixturePlugins::freshUserVST3Folder();
    juce::Array<juce::File> bundles;
    for (const auto* name : { "Flush A", "Flush B", "Flush C", "Flush D", "Flush E" })
        bundles.add (PlaygroundFixturePlugins::stage (vst3, name, false));

    PlaygroundPageRig rig;
    auto& page = *rig.page;
    rig.scan();
    ASSERT_EQ (Access::pluginList (page).getNumItems(), 5);

    // The steps build on each other: 5 rows, then 4 after one deletion, 1 after three more, still
    // 1 after none, and 0 after the last. One removed entry has its own singular wording.
    const struct
    {
        int deleteNow;
        const char* status;
        int rowsLeft;
    } cases[] = {
        { 0, "No missing plugin entries found.", 5 },  { 1, "Removed 1 missing plugin entry.", 4 },
        { 3, "Removed 3 missing plugin entries.", 1 }, { 0, "No missing plugin entries found.", 1 },
        { 1, "Removed 1 missing plugin entry.", 0 },
    };
    // Runs on across the cases, so no bundle is deleted twice. The deletions add up to 0 + 1 + 3 +
    // 0 + 1 = 5, exactly the bundles staged; a case that deletes more needs another bundle.
    int deleted = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.status);
        for (int i = 0; i < c.deleteNow; ++i)
            ASSERT_TRUE (bundles[deleted++].deleteRecursively());
        rig.press (Access::flush (page));
        EXPECT_EQ (Access::status (page), c.status);
        EXPECT_EQ (Access::pluginList (page).getNumItems(), c.rowsLeft);
        EXPECT_EQ (rig.engine.getKnownPlugins().getNumTypes(), c.rowsLeft);
    }
    EXPECT_EQ (Access::pluginList (page).getTextWhenNothingSelected(), "(no scanned plugins)");
}

// Checks the fixed percentages and both limits of Fit: it does not enlarge an editor that already
// fits, and it shrinks one that does not.
TEST (PlaygroundPage, TheScaleListOffersFitAndFivePercentages)
{
    const auto vst3 = PlaygroundFixturePlugins::freshUserVST3Folder();
    const auto bundle = PlaygroundFixturePlugins::stage (vst3, "Scale Keys", true);

    PlaygroundPageRig rig;
    auto& page = *rig.page;
    auto& list = Access::scaleList (page);
    EXPECT_EQ (list.getSelectedId(), 1);
    EXPECT_EQ (list.getText(), "Fit");

    rig.dialogs.queuedFiles.push_back (bundle);
    rig.press (Access::browse (page));
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return Access::editor (page) != nullptr; }, 20000))
        << Access::status (page);

    // The fixture's editor is 320 x 200, smaller than the page's viewport: Fit never enlarges it.
    const struct
    {
        const char* text;
        int id;
        float scale;
    } items[] = {
        { "Fit", 1, 1.0f },    { "50%", 50, 0.5f },    { "75%", 75, 0.75f },
        { "100%", 100, 1.0f }, { "125%", 125, 1.25f }, { "150%", 150, 1.5f },
    };
    // Must hold before the loop, which uses the list's row number as an index into the table.
    ASSERT_EQ (list.getNumItems(), (int) std::size (items));
    for (int i = 0; i < list.getNumItems(); ++i)
    {
        const auto& item = items[i];
        SCOPED_TRACE (item.text);
        EXPECT_EQ (list.getItemText (i), item.text);
        EXPECT_EQ (list.getItemId (i), item.id);
        // Notifying synchronously applies the scale before the next line reads it. A percentage's
        // id is the percentage itself, while Fit has id 1.
        list.setSelectedId (item.id, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (Access::scale (page), item.scale);
        // However the editor took the size, the content holds it and the viewport scrolls over it.
        auto* content = Access::viewport (page).getViewedComponent();
        ASSERT_NE (content, nullptr);
        EXPECT_GE (content->getWidth(), Access::editor (page)->getWidth());
        EXPECT_GE (content->getHeight(), Access::editor (page)->getHeight());
        // The base size stays the editor's natural one at every scale, so 150% still reads 320 x
        // 200.
        EXPECT_TRUE (Access::editorInfo (page).endsWith ("(320 x 200 base)")) << Access::editorInfo (page);
    }

    // In a viewport smaller than the editor, Fit shrinks it, never below a quarter.
    list.setSelectedId (1, juce::sendNotificationSync);
    page.setSize (700, 420);
    const auto view = Access::viewport (page).getBounds();
    // Guards the check below: with a viewport at least as large as the editor, Fit would give 1.0
    // and prove no shrinking.
    ASSERT_LT (view.getHeight(), 200) << view.toString();
    // The tighter side decides. A view of 640 x 150 would give the smaller of 2.0 and 0.75, so
    // 0.75; one of 640 x 40 would give 0.2, raised to the lower limit of 0.25.
    const float expected = juce::jlimit (
        0.25f, 1.0f, juce::jmin ((float) view.getWidth() / 320.0f, (float) view.getHeight() / 200.0f));
    EXPECT_FLOAT_EQ (Access::scale (page), expected);
}
