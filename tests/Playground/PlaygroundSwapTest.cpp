#include "PlaygroundEngineTestAccess.h"
#include "PlaygroundFixturePlugins.h"
#include "PlaygroundPageTestAccess.h"
#include "ShellTestHost.h"
#include "TestSupport.h"

#include "App/FakeAppDialogs.h"
#include "ExportFixtureProject.h"
#include "Playground/Playground.h"
#include "Playground/PlaygroundPluginProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using Access = PlaygroundPageTestAccess;

/** The page on screen over an engine whose blocks a thread of its own asks for, as the device does. */
struct PlaygroundSwapRig
{
    PlaygroundSwapRig()
    {
        engine.setProbeProgram (PlaygroundPluginProbe::defaultProgram(), 10000);
        engine.prepareToPlay (44100.0, 256);
        page = std::make_unique<Playground> (engine, keyboardState, dialogs);
        page->setSize (1280, 800);
        page->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        page->setVisible (true);

        audio = std::thread (
            [this]
            {
                juce::AudioBuffer<float> device (2, 256);
                juce::MidiBuffer midi;
                while (! stop.load())
                {
                    midi.clear();
                    if (noteDue.exchange (false))
                        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
                    device.clear();
                    engine.processBlock (device, midi);
                    ++blocks;
                    peak.store (juce::jmax (peak.load(), device.getMagnitude (0, 0, 256)));
                    std::this_thread::sleep_for (std::chrono::milliseconds (5));
                }
            });
    }

    ~PlaygroundSwapRig()
    {
        stop = true;
        audio.join();
        page = nullptr;
    }

    /** Browses to the bundle and waits until its editor is embedded and it plays. */
    void load (const juce::File& bundle)
    {
        dialogs.queuedFiles.push_back (bundle);
        Access::browse (*page).triggerClick();
        ASSERT_TRUE (TestSupport::pumpUntil (
            [this] { return Access::editor (*page) != nullptr && engine.isProcessingEnabled(); }, 30000))
            << Access::status (*page);
        // The list shows the plug-in the status line names, in the same words, whichever row was
        // picked before.
        EXPECT_TRUE (Access::pluginList (*page).getText().startsWith (engine.getLoadedPluginName() + " - "))
            << Access::pluginList (*page).getText();
        EXPECT_EQ (Access::status (*page), "Loaded: " + Access::pluginList (*page).getText());
    }

    PlaygroundEngine engine;
    juce::MidiKeyboardState keyboardState;
    FakeAppDialogs dialogs;
    std::unique_ptr<Playground> page;
    std::atomic<bool> stop{ false }, noteDue{ false };
    std::atomic<float> peak{ 0.0f };
    std::atomic<int> blocks{ 0 };
    std::thread audio;
};

// Long enough for the plug-in's timers and its window's events to reach the message loop.
constexpr int playgroundSwapPumpMs = 10000;
} // namespace

// An export is replaced by the effect shell and then unloaded; the message loop runs on after each
// step and never reaches a handler of a plug-in that is gone.
TEST (PlaygroundSwap, AnExportReplacedByTheEffectShellAndUnloadedLeavesTheLoopRunning)
{
    PlaygroundFixturePlugins::freshUserVST3Folder();
    ExportFixture::Files files;
    const auto exported =
        ExportFixture::exportFixtureHeadlessly (ExportFixture::createExportFixtureProject (files));
    ASSERT_TRUE (exported.error.isEmpty()) << exported.error << "\n" << exported.log;
    const auto synth = exported.installedBundle;
    ASSERT_TRUE (synth.isDirectory());
    ShellTestHost effect ("KavrinoFX.vst3");
    const auto fx = effect.stage ("Swap Effect");
    ASSERT_TRUE (fx.isDirectory()) << effect.getLastError();

    PlaygroundSwapRig rig;
    rig.load (synth);
    EXPECT_EQ (rig.engine.getLoadedPluginName(), ExportFixture::pluginName);
    // The export keeps quiet for its first 100 ms of audio; the note comes after them.
    const int loadedAt = rig.blocks.load();
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return rig.blocks.load() > loadedAt + 40; }));
    rig.noteDue = true;
    TestSupport::pumpMessages (playgroundSwapPumpMs);
    EXPECT_FALSE (rig.noteDue.load()) << "no block ran";

    rig.load (fx);
    EXPECT_TRUE (Access::editor (*rig.page)->isShowing());
    TestSupport::pumpMessages (playgroundSwapPumpMs);

    Access::unload (*rig.page).triggerClick();
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return Access::status (*rig.page) == "Plugin unloaded."; }));
    EXPECT_EQ (Access::editor (*rig.page), nullptr);
    EXPECT_FALSE (rig.engine.hasPlugin());
    TestSupport::pumpMessages (playgroundSwapPumpMs);
    EXPECT_TRUE (Access::browse (*rig.page).isEnabled());
    EXPECT_EQ (PlaygroundEngineTestAccess::numRetiring (rig.engine), 0);
    EXPECT_GT (rig.peak.load(), 0.0f) << "the export never sounded";
}

// The instance outlives the turn of the loop that let it go, and is deleted on a later one.
TEST (PlaygroundSwap, AnUnloadedInstanceIsDeletedOnALaterTurnOfTheLoop)
{
    const auto vst3 = PlaygroundFixturePlugins::freshUserVST3Folder();
    const auto bundle = PlaygroundFixturePlugins::stage (vst3, "Retired Keys", true);

    PlaygroundEngine engine;
    engine.setProbeProgram (PlaygroundPluginProbe::defaultProgram(), 10000);
    juce::String error;
    ASSERT_TRUE (engine.loadPlugin (bundle, error)) << error;
    engine.unloadPlugin();
    EXPECT_FALSE (engine.hasPlugin());
    EXPECT_EQ (PlaygroundEngineTestAccess::numRetiring (engine), 1);

    // A load in place of it retires the one it replaces too.
    ASSERT_TRUE (engine.loadPlugin (bundle, error)) << error;
    ASSERT_TRUE (engine.loadPlugin (bundle, error)) << error;
    EXPECT_GE (PlaygroundEngineTestAccess::numRetiring (engine), 1);
    EXPECT_TRUE (
        TestSupport::pumpUntil ([&] { return PlaygroundEngineTestAccess::numRetiring (engine) == 0; }));
    EXPECT_TRUE (engine.hasPlugin());
}
