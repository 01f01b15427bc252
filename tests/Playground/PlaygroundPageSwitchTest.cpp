#include "PlaygroundFixturePlugins.h"
#include "PlaygroundPageTestAccess.h"
#include "TestSupport.h"

#include "App/FakeAppDialogs.h"
#include "App/MainWindowAsUser.h"
#include "Playground/Playground.h"

#include <gtest/gtest.h>

namespace
{
using Access = PlaygroundPageTestAccess;

// The key press goes to the command target of the focused window: on the shared display another
// test process's new window can take that focus between the page switch and the key.
[[maybe_unused]] const bool pageSwitchOnItsOwnDisplay = TestSupport::needsOwnDisplay ("PlaygroundPageSwitch");

/** The program's window with a plug-in loaded on its Playground. */
class PlaygroundPageSwitch : public MainWindowAsUser
{
protected:
    Playground* loadOnThePlayground (const juce::File& bundle)
    {
        mc->setPage (MainComponent::playgroundPage);
        Playground* page = nullptr;
        for (auto* child : mc->getChildren())
            if (auto* found = dynamic_cast<Playground*> (child))
                page = found;
        if (page == nullptr)
            return nullptr;

        dialogs.queuedFiles.push_back (bundle);
        Access::browse (*page).triggerClick();
        const auto embedded = TestSupport::pumpUntil (
            [&]
            { return Access::editor (*page) != nullptr && mc->getPlaygroundEngine()->isProcessingEnabled(); },
            30000);
        return embedded ? page : nullptr;
    }
};
} // namespace

// The editor is a native window: on another page it must neither show nor take the program's keys.
TEST_F (PlaygroundPageSwitch, TheEditorLeavesWithThePageAndTheProgramsKeysWorkMeanwhile)
{
    const auto vst3 = PlaygroundFixturePlugins::freshUserVST3Folder();
    const auto bundle = PlaygroundFixturePlugins::stage (vst3, "Page Keys", true);
    auto* page = loadOnThePlayground (bundle);
    ASSERT_NE (page, nullptr);
    auto* editor = Access::editor (*page);
    ASSERT_TRUE (editor->isShowing());
    ASSERT_NE (editor->getPeer(), nullptr);
    editor->grabKeyboardFocus();

    mc->setPage (MainComponent::sampleEditorPage);
    TestSupport::pumpMessages (50);
    EXPECT_FALSE (page->isVisible());
    ASSERT_EQ (Access::editor (*page), editor) << "the plug-in stays loaded";
    // Without a window of the program to sit in, its native window is unmapped.
    EXPECT_EQ (editor->getPeer(), nullptr);
    EXPECT_FALSE (editor->hasKeyboardFocus (true));

    const auto project = TestSupport::freshFolder ("playground-keys").getChildFile ("Keys.kvrno");
    dialogs.queuedFiles.push_back (project);
    auto* peer = window->getPeer();
    ASSERT_NE (peer, nullptr);
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress ('s', juce::ModifierKeys::commandModifier, 0)));
    ASSERT_FALSE (dialogs.requests.empty());
    EXPECT_TRUE (dialogs.requests.back().forSaving);
    EXPECT_TRUE (project.existsAsFile());
    EXPECT_TRUE (mc->getPlaygroundEngine()->hasPlugin());

    mc->setPage (MainComponent::playgroundPage);
    TestSupport::pumpMessages (50);
    EXPECT_EQ (Access::editor (*page), editor);
    EXPECT_TRUE (editor->isShowing());
    EXPECT_EQ (editor->getParentComponent(), Access::viewport (*page).getViewedComponent());
    EXPECT_EQ (editor->getPeer(), window->getPeer());
    EXPECT_TRUE (Access::editorInfo (*page).endsWith (" base)")) << Access::editorInfo (*page);
}

namespace
{
/** A stand-in for the host program's probe that takes two seconds before it answers. */
juce::File playgroundSlowProbe()
{
    const auto script = TestSupport::freshFolder ("playground-slow-probe").getChildFile ("probe.sh");
    script.replaceWithText ("#!/bin/sh\nsleep 2\necho \"probe: stand-in\"\n", false, false, "\n");
    script.setExecutePermission (true);
    return script;
}

/** Notes the time of every tick. */
struct PlaygroundTickTimes : juce::Timer
{
    void timerCallback() override { ticks.push_back (juce::Time::getMillisecondCounterHiRes()); }
    std::vector<double> ticks;
};
} // namespace

// The probe runs in a child process that the page waits for off the message thread.
TEST (PlaygroundSlowProbe, TimersKeepRunningWhileTheProbeTakesTwoSeconds)
{
    const auto vst3 = PlaygroundFixturePlugins::freshUserVST3Folder();
    const auto bundle = PlaygroundFixturePlugins::stage (vst3, "Slow Keys", true);

    PlaygroundEngine engine;
    engine.setProbeProgram (playgroundSlowProbe(), 10000);
    juce::MidiKeyboardState keyboardState;
    FakeAppDialogs dialogs;
    Playground page (engine, keyboardState, dialogs);
    page.setSize (1280, 800);
    page.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    page.setVisible (true);

    PlaygroundTickTimes timer;
    timer.startTimer (20);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    dialogs.queuedFiles.push_back (bundle);
    Access::browse (page).triggerClick();
    ASSERT_TRUE (
        TestSupport::pumpUntil ([&] { return Access::status (page) == "Loading plugin in Playground..."; }))
        << Access::status (page);
    // The page repaints its loading state first, which a busy machine takes a while over.
    const auto waiting = juce::Time::getMillisecondCounterHiRes() + 250.0;
    EXPECT_EQ (page.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::WaitCursor));

    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return engine.isProcessingEnabled(); }, 20000))
        << Access::status (page);
    timer.stopTimer();
    const auto loaded = juce::Time::getMillisecondCounterHiRes();
    EXPECT_GE (loaded - start, 1900.0) << "the stand-in answered early";
    EXPECT_EQ (Access::status (page), "Loaded: PlaygroundFixtureSynth - Kavrino Tests");
    EXPECT_EQ (page.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    // While the stand-in sleeps, the message thread is free: ticks keep coming through the probe.
    // A message thread that waited for the probe would show one gap of the probe's whole two
    // seconds; the bound is half of that, since a busy machine may hold any process back for a
    // few hundred ms (on a quiet one the widest gap stays under 100 ms).
    double last = waiting, widest = 0.0, widestAt = 0.0;
    int during = 0;
    for (const auto tick : timer.ticks)
    {
        if (tick < waiting)
            continue;
        if (tick > start + 1900.0)
            break;
        if (tick - last > widest)
        {
            widest = tick - last;
            widestAt = last - waiting;
        }
        last = tick;
        ++during;
    }
    EXPECT_LT (widest, 1000.0) << during << " ticks; the widest gap began " << widestAt
                               << " ms into the probe";
    EXPECT_GE (during, 10);
}
