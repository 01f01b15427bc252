#pragma once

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
