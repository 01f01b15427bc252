/*
 * Draws the navigation bar and reports its clicks: a row of page buttons built from one table, and
 * three toggles at the right end. The page buttons form a radio group, so switching one on
 * switches the others off; a click is passed to onPageSelected, whereas selectPageButton() and
 * showPage() move the highlight without reporting. The toggles pass their new state to callbacks
 * of their own. Theme colours are read from ThemeManager at each painting, so a change of theme
 * needs no more than a repaint.
 */
#include "Common/Services/AppNavigation.h"

namespace
{
constexpr int navPageButtonWidth = 120;
// Eight page buttons of 120 make 960 pixels; the toggles start 350 from the right edge, so the two
// groups stay clear of each other from a bar width of 1310.
constexpr int navToggleAreaWidth = 370;
constexpr int navIconWidth = 30;
// A non-zero number is needed, as 0 means no group in JUCE; it must not be shared with other radio
// buttons in this same bar.
constexpr int navPageRadioGroup = 1001;
constexpr float navFontHeight = 14.0f;
const juce::Colour navConnectArmedOutline (0xff32cd32);

// The icons are drawn in black only, so that painting can recolour them to the theme.
constexpr const char* navHouseIcon =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)svg"
    R"svg(<path fill="#000000" d="M12 2 L1 12 H4 V22 H10 V15 H14 V22 H20 V12 H23 Z"/></svg>)svg";

constexpr const char* navFrameIcon =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)svg"
    R"svg(<rect x="2" y="2" width="20" height="20" rx="2" fill="none" stroke="#000000" stroke-width="2"/>)svg"
    R"svg(<rect x="7" y="7" width="10" height="10" fill="none" stroke="#000000" stroke-width="1.5"/>)svg"
    R"svg(<circle cx="7" cy="7" r="2" fill="#000000"/><circle cx="17" cy="7" r="2" fill="#000000"/>)svg"
    R"svg(<circle cx="7" cy="17" r="2" fill="#000000"/><circle cx="17" cy="17" r="2" fill="#000000"/></svg>)svg";

constexpr const char* navLayersIcon =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)svg"
    R"svg(<path fill="#000000" d="M12 2 L23 7.5 L12 13 L1 7.5 Z"/>)svg"
    R"svg(<path fill="none" stroke="#000000" stroke-width="2" d="M1 12 L12 17.5 L23 12"/>)svg"
    R"svg(<path fill="none" stroke="#000000" stroke-width="2" d="M1 16.5 L12 22 L23 16.5"/></svg>)svg";

constexpr const char* navGearIcon =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><g fill="#000000">)svg"
    R"svg(<rect x="10" y="0.5" width="4" height="5"/>)svg"
    R"svg(<rect x="10" y="0.5" width="4" height="5" transform="rotate(45 12 12)"/>)svg"
    R"svg(<rect x="10" y="0.5" width="4" height="5" transform="rotate(90 12 12)"/>)svg"
    R"svg(<rect x="10" y="0.5" width="4" height="5" transform="rotate(135 12 12)"/>)svg"
    R"svg(<rect x="10" y="0.5" width="4" height="5" transform="rotate(180 12 12)"/>)svg"
    R"svg(<rect x="10" y="0.5" width="4" height="5" transform="rotate(225 12 12)"/>)svg"
    R"svg(<rect x="10" y="0.5" width="4" height="5" transform="rotate(270 12 12)"/>)svg"
    R"svg(<rect x="10" y="0.5" width="4" height="5" transform="rotate(315 12 12)"/></g>)svg"
    R"svg(<circle cx="12" cy="12" r="5.5" fill="none" stroke="#000000" stroke-width="4"/></svg>)svg";

struct NavPageEntry
{
    AppNavigation::Page page;
    const char* text;
    const char* icon;
};

// The row order gives the button order, and a button's index is its row. Page values come from the
// table, not from the index, so rows may be moved without changing what a button reports. The
// first row is the one switched on at start.
const NavPageEntry navPageEntries[] = {
    { AppNavigation::home, "Home", navHouseIcon },
    { AppNavigation::guiDesigner, "GUI Designer", navFrameIcon },
    { AppNavigation::sampleEditor, "Sample Editor", navLayersIcon },
    { AppNavigation::fxEditor, "FX Editor", navGearIcon },
    { AppNavigation::synthEditor, "Synth Editor", navGearIcon },
    { AppNavigation::expansions, "Expansions", navGearIcon },
    { AppNavigation::playground, "Playground", navGearIcon },
    { AppNavigation::settings, "Settings", navGearIcon },
};

// Returns an empty pointer when the text is not well-formed XML or holds no SVG; NavButton then
// shows its text only.
std::unique_ptr<juce::Drawable> parseNavIcon (const char* svg)
{
    if (auto xml = juce::parseXML (juce::String (svg)))
        return juce::Drawable::createFromSVG (*xml);

    return {};
}

const ThemeColours& navColours() { return ThemeManager::getInstance().currentColours; }

// The button's bounds less one pixel on every side, never negative.
juce::Rectangle<float> navToggleHighlightArea (const juce::Component& c)
{
    return c.getLocalBounds().reduced (1).toFloat();
}

void drawNavToggleText (juce::Graphics& g, const juce::Button& b)
{
    g.setColour (navColours().text);
    g.setFont (navFontHeight);
    g.drawText (b.getButtonText(), b.getLocalBounds(), juce::Justification::centred, true);
}
} // namespace

//==============================================================================
NavButton::NavButton (const juce::String& buttonText, std::unique_ptr<juce::Drawable> iconToUse)
    : juce::Button (buttonText)
    , icon (std::move (iconToUse))
{
    ThemeManager::getInstance().addListener (this);
}

NavButton::~NavButton() { ThemeManager::getInstance().removeListener (this); }

void NavButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                             bool shouldDrawButtonAsDown)
{
    const auto& colours = navColours();
    const bool on = getToggleState();
    auto bounds = getLocalBounds();

    // The selected look comes first, so hovering or pressing changes nothing on the button of the
    // current page.
    if (on)
    {
        g.setColour (colours.panelBackground.brighter (0.1f));
        g.fillRect (bounds);
        g.setColour (colours.accent);
        g.fillRect (bounds.withTop (bounds.getBottom() - 4));
    }
    else if (shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown)
    {
        g.setColour (colours.panelBackground.brighter (0.05f));
        g.fillRect (bounds);
    }

    // Cuts the icon column off bounds, so what is left is the text area: a button 120 wide gives 0
    // to 30 to the icon, drawn in 5 to 25, and 30 to 120 to the text. The column is kept free even
    // without an icon, which keeps the labels aligned.
    const auto iconArea = bounds.removeFromLeft (navIconWidth);

    if (icon != nullptr)
    {
        const auto target = iconArea.reduced (5).toFloat();
        if (! target.isEmpty())
        {
            // The stored icon stays black, so each paint can recolour a copy.
            auto tinted = icon->createCopy();
            tinted->replaceColour (juce::Colours::black, on ? colours.accent : colours.textOnAccent);
            tinted->drawWithin (g, target, juce::RectanglePlacement::centred, 1.0f);
        }
    }

    g.setColour (on ? colours.accent : colours.text);
    g.setFont (navFontHeight);
    g.drawText (getButtonText(), bounds, juce::Justification::centredLeft, true);
}

void NavButton::themeChanged() { repaint(); }

//==============================================================================
NavToggleButton::NavToggleButton (const juce::String& buttonText)
    : juce::ToggleButton (buttonText)
{
    ThemeManager::getInstance().addListener (this);
}

NavToggleButton::~NavToggleButton() { ThemeManager::getInstance().removeListener (this); }

void NavToggleButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    const bool on = getToggleState();

    if (on || shouldDrawButtonAsHighlighted)
    {
        // Switched on beats hover: 0.08 when on, whether or not the mouse is over it, 0.04 for
        // hover alone.
        g.setColour (navColours().panelBackground.brighter (on ? 0.08f : 0.04f));
        g.fillRoundedRectangle (navToggleHighlightArea (*this), 4.0f);
    }

    drawNavToggleText (g, *this);
}

void NavToggleButton::themeChanged() { repaint(); }

//==============================================================================
ConnectArmButton::ConnectArmButton()
    : NavToggleButton ("Connect")
{
}

void ConnectArmButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    const bool on = getToggleState();
    const auto area = navToggleHighlightArea (*this);

    // Armed wins over hover, so that pointing at an armed button does not make it look disarmed.
    if (on || shouldDrawButtonAsHighlighted)
    {
        g.setColour (navColours().panelBackground.withAlpha (on ? 0.08f : 0.04f));
        g.fillRoundedRectangle (area, 4.0f);
    }

    drawNavToggleText (g, *this);

    if (on)
    {
        g.setColour (navConnectArmedOutline);
        g.drawRoundedRectangle (area, 4.0f, 2.0f);
    }
}

//==============================================================================
AppNavigation::AppNavigation()
{
    for (const auto& entry : navPageEntries)
    {
        auto* button = pageButtons.add (new NavButton (entry.text, parseNavIcon (entry.icon)));
        button->setTooltip (entry.text);
        button->setClickingTogglesState (true);
        // Within a group a click on the button that is already on leaves it on, so the user cannot
        // end up with no page selected.
        button->setRadioGroupId (navPageRadioGroup);

        // The group also sends a click to the button it switches off; only the one switched
        // on (or clicked again) reports its page.
        const auto page = entry.page;
        button->onClick = [this, button, page]
        {
            if (button->getToggleState() && onPageSelected != nullptr)
                onPageSelected (page);
        };
        addAndMakeVisible (button);
    }

    connectButton.setClickingTogglesState (true);
    connectButton.onClick = [this]
    {
        if (onConnectArmChanged != nullptr)
            onConnectArmChanged (connectButton.getToggleState());
    };
    addAndMakeVisible (connectButton);

    outlinesButton.setClickingTogglesState (true);
    // Starts switched on without a report, so whoever sets onShowOutlinesChanged has to begin with
    // outlines shown.
    outlinesButton.setToggleState (true, juce::dontSendNotification);
    outlinesButton.setTooltip ("Show connected asset outlines");
    outlinesButton.onClick = [this]
    {
        if (onShowOutlinesChanged != nullptr)
            onShowOutlinesChanged (outlinesButton.getToggleState());
    };
    addAndMakeVisible (outlinesButton);

    testButton.setClickingTogglesState (true);
    testButton.onClick = [this]
    {
        if (onTestModeChanged != nullptr)
            onTestModeChanged (testButton.getToggleState());
    };
    addAndMakeVisible (testButton);

    // No callback is set yet, so this reports nothing.
    pageButtons.getFirst()->setToggleState (true, juce::sendNotification);

    ThemeManager::getInstance().addListener (this);
}

AppNavigation::~AppNavigation() { ThemeManager::getInstance().removeListener (this); }

int AppNavigation::getPageForButton (int buttonIndex) noexcept
{
    // Gives -1 for an index outside the table, in place of reading past it; with the eight rows, 0
    // to 7 are valid.
    if (buttonIndex < 0 || buttonIndex >= juce::numElementsInArray (navPageEntries))
        return -1;

    return navPageEntries[buttonIndex].page;
}

void AppNavigation::selectPageButton (int buttonIndex)
{
    // An index out of range yields a null pointer and is ignored. Switching one button on also
    // switches off the rest of its group, and nothing reaches onPageSelected.
    if (auto* button = pageButtons[buttonIndex])
        button->setToggleState (true, juce::dontSendNotification);
}

// Looks the page up through the same table the clicks use. A page that has no button leaves the
// whole row switched off, instead of keeping the highlight on a page that is no longer shown.
void AppNavigation::showPage (int page)
{
    for (int i = 0; i < pageButtons.size(); ++i)
    {
        if (getPageForButton (i) == page)
        {
            selectPageButton (i);
            return;
        }
    }

    for (auto* button : pageButtons)
        button->setToggleState (false, juce::dontSendNotification);
}

void AppNavigation::resized()
{
    // Each call shortens pageArea from the left. In a bar of 900 the eighth button starts at 840
    // and gets the remaining 60, as the rectangle never gives out more than it has.
    auto pageArea = getLocalBounds();
    for (auto* button : pageButtons)
        button->setBounds (pageArea.removeFromLeft (navPageButtonWidth));

    // The toggles are placed from the right edge whatever the page buttons took, so a narrow
    // bar overlaps them.
    auto toggles = getLocalBounds().removeFromRight (navToggleAreaWidth).reduced (10, 8);
    // Placed from the right inwards. In a bar 1400 wide the reduced area runs from 1040 to 1390:
    // testButton takes 1300 to 1390, connectButton 1180 to 1290, outlinesButton 1050 to 1170, and
    // 10 pixels at the left stay unused.
    testButton.setBounds (toggles.removeFromRight (90));
    toggles.removeFromRight (10);
    connectButton.setBounds (toggles.removeFromRight (110));
    toggles.removeFromRight (10);
    outlinesButton.setBounds (toggles.removeFromRight (120));
}

void AppNavigation::paint (juce::Graphics& g) { g.fillAll (navColours().panelBackground); }

void AppNavigation::themeChanged() { repaint(); }
