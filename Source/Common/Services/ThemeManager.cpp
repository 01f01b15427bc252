/*
 * Holds a light and a dark colour set and tells listeners when the current one changes. A single
 * shared instance serves all callers, and changing the theme or the listeners belongs on the
 * message thread.
 */
#include "Common/Services/ThemeManager.h"

#include "Parameters/ListenerCalls.h"

namespace
{
using C = juce::Colour;
} // namespace

// The dark set is current until setTheme first switches to another.
ThemeManager::ThemeManager()
    : lightColours{ C (0xffffffff), C (0xff625c8b), C (0xff000000), C (0xffffffff), C (0xffe6e6e6),
                    C (0xff0000ff), C (0xffadd8e6), C (0xffb4dbe8), C (0xff90ee90), C (0xffe6e6e6),
                    C (0xfff5f5f5), C (0xffb0b0b0), C (0xffe6e6e6), 14.0f }
    , darkColours{ C (0xff1d1d1f), C (0xff1d1d1f), C (0xffffffff), C (0xffffffff), C (0xff222222),
                   C (0xffff9500), C (0xff2a2a2a), C (0xff3a3a3a), C (0xff00ff00), C (0xff222222),
                   C (0xff000000), C (0xff696969), C (0xff3d2a1a), 14.0f }
    , currentColours (darkColours)
{
}

ThemeManager& ThemeManager::getInstance()
{
    // Created on the first call, so nothing is built before the manager is needed.
    static ThemeManager instance;
    return instance;
}

void ThemeManager::addListener (ThemeChangeListener* listener)
{
    JUCE_ASSERT_MESSAGE_THREAD
    listeners.add (listener);
}

void ThemeManager::removeListener (ThemeChangeListener* listener)
{
    JUCE_ASSERT_MESSAGE_THREAD
    listeners.remove (listener);
}

void ThemeManager::setTheme (int theme)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // Only 0 and 1 have a colour set; anything else would leave currentTheme naming no set.
    if ((theme != 0 && theme != 1) || theme == currentTheme)
        return;

    // Theme and colours are both updated before the listeners are called, so a listener that reads
    // them in themeChanged() gets the new values.
    currentTheme = (juce::uint8) theme;
    currentColours = theme == 0 ? lightColours : darkColours;
    callListeners (listeners, [] (ThemeChangeListener& l) { l.themeChanged(); });
}
