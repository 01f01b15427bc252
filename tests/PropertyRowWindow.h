#pragma once

#include "TestSupport.h"

#include <Parameters/KUndoManager.h>

#include <juce_gui_basics/juce_gui_basics.h>

/** A property row in a window of its own on the desktop, driven by mouse events the way the
    window system delivers them. The row is owned by the caller. */
class PropertyRowWindow
{
public:
    PropertyRowWindow (juce::PropertyComponent& rowToShow, int width = 420)
        : row (rowToShow)
    {
        window.setBounds (0, 0, width, row.getPreferredHeight());
        row.setBounds (window.getLocalBounds());
        window.addAndMakeVisible (row);
        window.addToDesktop (0);
        window.setVisible (true);
    }

    ~PropertyRowWindow()
    {
        window.removeChildComponent (&row);
        window.removeFromDesktop();
    }

    /** A press at from, moves to to in steps, a release there; in the component's coordinates. */
    void drag (juce::Component& on, juce::Point<int> from, juce::Point<int> to, int steps = 4)
    {
        press (on, from, juce::ModifierKeys::leftButtonModifier);

        for (int i = 1; i <= steps; ++i)
            press (on, from + (to - from) * i / steps, juce::ModifierKeys::leftButtonModifier);

        press (on, to, {});
    }

    juce::Component& getWindow() noexcept { return window; }

private:
    void press (juce::Component& on, juce::Point<int> at, juce::ModifierKeys buttons)
    {
        auto* peer = window.getPeer();

        if (peer == nullptr)
            return;

        eventTime += 100;
        peer->handleMouseEvent (
            juce::MouseInputSource::InputSourceType::mouse, window.getLocalPoint (&on, at).toFloat(), buttons,
            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, eventTime);
    }

    juce::Component window;
    juce::PropertyComponent& row;
    juce::int64 eventTime = juce::Time::currentTimeMillis();
};

/** Types the text into the editor key by key, as the keyboard would. */
inline void typeIntoEditor (juce::TextEditor& editor, const juce::String& text)
{
    for (auto c : text)
        editor.keyPressed (juce::KeyPress ((int) c, {}, c));
}

/** The undo history's step names, oldest first. */
inline juce::StringArray undoStepNames()
{
    auto names = KUndoManager::getInstance()->getUndoDescriptions();
    juce::StringArray oldestFirst;

    for (int i = names.size(); --i >= 0;)
        oldestFirst.add (names[i]);

    return oldestFirst;
}
