#pragma once

#include "TestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <typeinfo>

/** The pop-up menu window on the desktop, newest first, or null when no menu is open. */
inline juce::Component* findOpenMenuWindow()
{
    for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
        if (auto* c = juce::Desktop::getInstance().getComponent (i);
            juce::String (typeid (*c).name()).contains ("MenuWindow"))
            return c;

    return nullptr;
}

/** The item of an open menu window whose accessible title reads the text, or null. */
inline juce::Component* findMenuItem (juce::Component& menuWindow, const juce::String& text)
{
    for (auto* child : menuWindow.getChildren())
    {
        if (auto* handler = child->getAccessibilityHandler();
            handler != nullptr && handler->getTitle() == text)
            return child;

        if (auto* found = findMenuItem (*child, text))
            return found;
    }

    return nullptr;
}

/** Moves down the open menu with the keys until the item reads the text; false when it never does. */
inline bool walkMenuDownTo (juce::Component& menuWindow, const juce::String& text)
{
    auto* item = findMenuItem (menuWindow, text);
    const auto selected = [item]
    {
        auto* handler = item != nullptr ? item->getAccessibilityHandler() : nullptr;
        return handler != nullptr && handler->getCurrentState().isSelected();
    };

    for (int i = 0; item != nullptr && i < 40 && ! selected(); ++i)
        menuWindow.keyPressed (juce::KeyPress (juce::KeyPress::downKey));

    return selected();
}

/** Walks down the open menu to the item and opens its submenu with the right key: the submenu's
    window once it shows, or null. */
inline juce::Component* openSubmenu (juce::Component& menuWindow, const juce::String& item)
{
    if (! walkMenuDownTo (menuWindow, item))
        return nullptr;

    menuWindow.keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    juce::Component* submenu = nullptr;
    TestSupport::pumpUntil (
        [&]
        {
            submenu = findOpenMenuWindow();
            return submenu != nullptr && submenu != &menuWindow;
        });
    return submenu != &menuWindow ? submenu : nullptr;
}
