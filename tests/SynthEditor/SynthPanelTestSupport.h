#pragma once

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

/** Finds the first property row labelled so anywhere below the component. */
inline juce::PropertyComponent* findPropertyRow (juce::Component& root, const juce::String& label)
{
    for (auto* child : root.getChildren())
    {
        if (auto* row = dynamic_cast<juce::PropertyComponent*> (child);
            row != nullptr && row->getName() == label)
            return row;

        if (auto* found = findPropertyRow (*child, label))
            return found;
    }

    return nullptr;
}

/** The row labelled so inside the section of that title (a property panel's section component
    carries its title as its name); several sections may have a row of the same label. */
inline juce::PropertyComponent* findSectionRow (juce::Component& root, const juce::String& section,
                                                const juce::String& label)
{
    for (auto* child : root.getChildren())
    {
        if (child->getName() == section && dynamic_cast<juce::PropertyComponent*> (child) == nullptr)
            if (auto* row = findPropertyRow (*child, label))
                return row;

        if (auto* found = findSectionRow (*child, section, label))
            return found;
    }

    return nullptr;
}

/** The first child of the given type below the component. */
template <typename Type> Type* findChildOfType (juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        if (auto* typed = dynamic_cast<Type*> (child))
            return typed;

        if (auto* found = findChildOfType<Type> (*child))
            return found;
    }

    return nullptr;
}

/** The combo box of the property row labelled so below the component; a missing one fails the test. */
inline juce::ComboBox& comboOfRow (juce::Component& root, const juce::String& label)
{
    auto* row = findPropertyRow (root, label);
    EXPECT_NE (row, nullptr) << label;
    auto* combo = row != nullptr ? findChildOfType<juce::ComboBox> (*row) : nullptr;
    EXPECT_NE (combo, nullptr) << label;
    return *combo;
}

/** A component on the desktop that takes mouse input the way the window system delivers it. */
class DesktopMouseWindow
{
public:
    DesktopMouseWindow (juce::Component& content, int width, int height)
        : shown (content)
    {
        window.setBounds (0, 0, width, height);
        content.setBounds (window.getLocalBounds());
        window.addAndMakeVisible (content);
        window.addToDesktop (0);
        window.setVisible (true);
    }

    ~DesktopMouseWindow()
    {
        window.removeChildComponent (&shown);
        window.removeFromDesktop();
    }

    /** A press, moves in steps, a release; positions in the target's coordinates. */
    void drag (juce::Component& on, juce::Point<int> from, juce::Point<int> to, int steps = 4)
    {
        send (on, from, juce::ModifierKeys::leftButtonModifier);

        for (int i = 1; i <= steps; ++i)
            send (on, from + (to - from) * i / steps, juce::ModifierKeys::leftButtonModifier);

        send (on, to, {});
    }

    void click (juce::Component& on, juce::Point<int> at) { drag (on, at, at, 0); }

    /** One turn of the mouse wheel over the point, no button down. */
    void wheel (juce::Component& on, juce::Point<int> at, float deltaY)
    {
        send (on, at, {});
        if (auto* peer = window.getPeer())
            peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse,
                                    window.getLocalPoint (&on, at).toFloat(), eventTime += 100,
                                    juce::MouseWheelDetails{ 0.0f, deltaY, false, false, false });
    }

private:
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

    juce::Component window;
    juce::Component& shown;
    juce::int64 eventTime = juce::Time::currentTimeMillis();
};
