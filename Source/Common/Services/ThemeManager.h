#pragma once

#include <juce_graphics/juce_graphics.h>

/** One colour set of the program's theme. The order of the members is fixed: other code refers
    to the colours by their position (0 background ... 12 selection).
*/
struct ThemeColours
{
    juce::Colour background;       // 0: page backgrounds
    juce::Colour panelBackground;  // 1: navigation bar, canvases and browsers
    juce::Colour text;             // 2
    juce::Colour textOnAccent;     // 3
    juce::Colour surface;          // 4: cards
    juce::Colour accent;           // 5: selection outlines, the active page bar
    juce::Colour control;          // 6
    juce::Colour controlHighlight; // 7
    juce::Colour positive;         // 8
    juce::Colour surfaceAlt;       // 9: second surface
    juce::Colour field;            // 10: list and field backgrounds
    juce::Colour border;           // 11: borders and dividers
    juce::Colour selection;        // 12
    float baseSize = 14.0f;
};

//==============================================================================
/** Implemented by components that depend on the theme. A registered listener must call
    ThemeManager::removeListener in its own destructor.
*/
class ThemeChangeListener
{
public:
    virtual ~ThemeChangeListener() = default;

    /** Called on the message thread after the theme switched. */
    virtual void themeChanged() = 0;
};

//==============================================================================
/** The process-wide holder of the program's colour theme. Message thread only.

    Painting code reads currentColours and currentTheme directly; currentTheme changes only
    through setTheme().
*/
class ThemeManager
{
public:
    /** Starts in the dark theme. Use getInstance(): the program has one theme. */
    ThemeManager();

    /** The single instance, created on first use and destroyed at program exit. */
    static ThemeManager& getInstance();

    /** Adds a listener unless it is already registered. */
    void addListener (ThemeChangeListener* listener);

    /** Removes a listener; a notification in progress skips it if it has not been called yet. */
    void removeListener (ThemeChangeListener* listener);

    /** Switches to theme 0 (light) or 1 (dark) and tells every listener once. Setting the theme
        already in use, or any other number, changes nothing and calls no listener.
    */
    void setTheme (int theme);

    const ThemeColours lightColours;
    const ThemeColours darkColours;
    ThemeColours currentColours;
    juce::uint8 currentTheme = 1; // 0 light, 1 dark

private:
    juce::ListenerList<ThemeChangeListener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThemeManager)
};
