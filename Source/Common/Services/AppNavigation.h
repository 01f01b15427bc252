#pragma once

#include "Common/Services/ThemeManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

//==============================================================================
/** A page button of the navigation bar: an icon recoloured to the theme and the page's name. */
class NavButton : public juce::Button, public ThemeChangeListener
{
public:
    /** The icon may be null; it is drawn in black and recoloured when painted. */
    NavButton (const juce::String& buttonText, std::unique_ptr<juce::Drawable> iconToUse);
    ~NavButton() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;
    void themeChanged() override;

    const juce::Drawable* getIcon() const noexcept { return icon.get(); }

private:
    std::unique_ptr<juce::Drawable> icon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NavButton)
};

//==============================================================================
/** A text toggle of the navigation bar. */
class NavToggleButton : public juce::ToggleButton, public ThemeChangeListener
{
public:
    explicit NavToggleButton (const juce::String& buttonText);
    ~NavToggleButton() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;
    void themeChanged() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NavToggleButton)
};

//==============================================================================
/** The "Connect" toggle: marked with a green outline while Connect mode is armed. */
class ConnectArmButton : public NavToggleButton
{
public:
    ConnectArmButton();

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnectArmButton)
};

//==============================================================================
/**
    The page bar below the top bar: one button per page on the left, the designer's "Outlines",
    "Connect" and "Test" toggles on the right. It only reports clicks; the owner switches pages.
*/
class AppNavigation : public juce::Component, public ThemeChangeListener
{
public:
    /** The program's page numbers; the marketplace has no button. */
    enum Page
    {
        home = 0,
        guiDesigner = 1,
        sampleEditor = 2,
        fxEditor = 3,
        synthEditor = 4,
        expansions = 5,
        playground = 6,
        marketplace = 7,
        settings = 8
    };

    AppNavigation();
    ~AppNavigation() override;

    /** Each is called only when set. */
    std::function<void (Page)> onPageSelected;
    std::function<void (bool)> onConnectArmChanged;
    std::function<void (bool)> onTestModeChanged;
    std::function<void (bool)> onShowOutlinesChanged;

    /** The page buttons, "Home" (0) to "Settings" (7). */
    const juce::OwnedArray<NavButton>& getPageButtons() const noexcept { return pageButtons; }
    /** The page shown by a button; -1 for an index outside the list. */
    static int getPageForButton (int buttonIndex) noexcept;

    /** Switches the page button on, the others of the group off, without notification. */
    void selectPageButton (int buttonIndex);
    /** Lights the button of the page shown, without notification; none for a page without one. */
    void showPage (int page);

    ConnectArmButton& getConnectButton() noexcept { return connectButton; }
    NavToggleButton& getOutlinesButton() noexcept { return outlinesButton; }
    NavToggleButton& getTestButton() noexcept { return testButton; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void themeChanged() override;

private:
    ConnectArmButton connectButton;
    NavToggleButton outlinesButton{ "Outlines" };
    NavToggleButton testButton{ "Test" };
    juce::OwnedArray<NavButton> pageButtons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppNavigation)
};
