#pragma once

#include "App/MainComponent.h"
#include "App/MainWindow.h"
#include "FakeAppDialogs.h"
#include "FakeAudioDevice.h"
#include "MainComponentTestAccess.h"
#include "TestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/KavrinoAppParameters.h>

#include <gtest/gtest.h>

/**
    The program's main window on a blank project, with a fake audio device in place of a sound
    card, for the tests that drive it as a user would: mouse events go through the window's peer.
*/
class MainWindowAsUser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KavrinoAppParameters::locateAppDataFile().deleteFile();
        beforeWindowOpens();
        window = std::make_unique<MainWindow> ("Kavrino", createProjectRoot(), dialogs);
        mc = window->getMainComponent();
        ASSERT_NE (mc, nullptr);
        mc->getDeviceManager().closeAudioDevice();
        MainComponentTestAccess::audioHost (*mc).audioDeviceAboutToStart (&device);
        // Start-up's own notices (no audio device here) are not under test.
        dialogs.messages.clear();
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        window = nullptr;
        KUndoManager::getInstance()->clearUndoHistory();
        KavrinoAppParameters::locateAppDataFile().deleteFile();
    }

    /** The project the window opens with. */
    virtual juce::ValueTree createProjectRoot() { return createBlankProjectRoot(); }

    /** What the program finds on disk when it starts (saved projects, its state file). */
    virtual void beforeWindowOpens() {}

    /** One mouse event at a point of the component, as the window system delivers it. */
    void mouse (juce::Component& on, juce::Point<int> at, juce::ModifierKeys buttons)
    {
        if (auto* peer = window->getPeer())
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                    window->getLocalPoint (&on, at).toFloat(), buttons,
                                    juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, eventTime += 100);
    }

    /** A press, moves in steps and a release, in the component's coordinates. */
    void drag (juce::Component& on, juce::Point<int> from, juce::Point<int> to, int steps)
    {
        mouse (on, from, {});
        mouse (on, from, juce::ModifierKeys::leftButtonModifier);

        for (int i = 1; i <= steps; ++i)
            mouse (on, from + (to - from) * i / steps, juce::ModifierKeys::leftButtonModifier);

        mouse (on, to, {});
    }

    /** A press and release at the component's centre. */
    void click (juce::Component& on)
    {
        drag (on, on.getLocalBounds().getCentre(), on.getLocalBounds().getCentre(), 0);
    }

    /** A press and release of the button at a point of the component. */
    void click (juce::Component& on, juce::Point<int> at,
                juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier)
    {
        mouse (on, at, {});
        mouse (on, at, button);
        mouse (on, at, {});
    }

    /** A key through the window's peer; the window is brought to the front first when another
        window took the focus, as a user does. */
    bool press (const juce::KeyPress& key)
    {
        if (! mc->hasKeyboardFocus (true))
        {
            window->toFront (true);
            TestSupport::pumpUntil ([this] { return mc->hasKeyboardFocus (true); }, 5000);
        }

        auto* peer = window->getPeer();
        return peer != nullptr && peer->handleKeyPress (key);
    }

    FakeAppDialogs dialogs;
    FakeAudioDevice device{ 48000.0, 256 };
    std::unique_ptr<MainWindow> window;
    MainComponent* mc = nullptr;
    juce::int64 eventTime = juce::Time::currentTimeMillis();
};
