/*
 * Checks tutorial mode from its parts up to the running application: the key and tip lookup, the
 * height and placement of the panel, the manager that follows the pointer, and the painting. A
 * hovered component gives a key, the key a tip, and a component without a matching tip gets a
 * general help text. The manager, its panel and its badge are shared by all tests, so whoever
 * attaches a window must also detach it. The tests call tick() themselves instead of waiting for
 * the timer.
 */
#include "App/TutorialMode.h"
#include "App/MainComponent.h"
#include "FakeAppDialogs.h"
#include "TestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <gtest/gtest.h>

namespace
{
/** A property row of the inspector's kind, with a name and nothing else. */
class TutorialTestProperty : public juce::PropertyComponent
{
public:
    explicit TutorialTestProperty (const juce::String& name)
        : juce::PropertyComponent (name)
    {
    }
    // PropertyComponent leaves this pure virtual, so it has to exist; there is no value to
    // refresh.
    void refresh() override {}
};

/** Only always-on-top children (the tooltip window) are in front of the child. */
bool inFrontOfThePages (juce::Component& parent, juce::Component& child)
{
    // The index is negative when the component is not a child of this parent, which counts as not
    // in front.
    const int index = parent.getIndexOfChildComponent (&child);
    if (index < 0)
        return false;
    // Children with a higher index are drawn later and so lie in front; only those after the child
    // matter.
    for (int i = index + 1; i < parent.getNumChildComponents(); ++i)
        if (! parent.getChildComponent (i)->isAlwaysOnTop())
            return false;
    return true;
}

juce::String tutorialTitleFor (juce::Component& hovered)
{
    // The tip for the key wins; without one the general help for the component supplies the title.
    return findTutorialTip (getTutorialKey (&hovered)).value_or (getComponentHelpText (hovered)).title;
}
} // namespace

TEST (TutorialTips, KeysAndTipsOfTheHoveredComponent)
{
    juce::Component keyedParent, namedParent, bareParent;
    // A key can come from this property or, as on the next line, from the component ID. Both
    // parents lend theirs to children that have no text of their own.
    keyedParent.getProperties().set ("tutorialKey", "fx.looppreview");
    namedParent.setComponentID ("gui.testmode");

    TutorialTestProperty masterGain ("Master Gain"), opacity ("Opacity");
    juce::TextButton testMode ("Test Mode"), blankButtonInNamed, blankButtonInBare;
    // Name and text of the last label differ in case, so the expected key "label.Cutoff" shows
    // that the text is used and not the name.
    juce::Label emptyLabelInKeyed, emptyLabelInBare, cutoff ("cutoff", "Cutoff");
    juce::Slider slider;
    juce::Component plain, named;
    named.setName ("Wave View");

    namedParent.addChildComponent (blankButtonInNamed);
    keyedParent.addChildComponent (emptyLabelInKeyed);
    for (auto* child : std::initializer_list<juce::Component*>{ &blankButtonInBare, &emptyLabelInBare,
                                                                &slider, &plain, &named })
        bareParent.addChildComponent (child);

    struct Case
    {
        juce::Component* hovered;
        juce::String key, title;
    };

    // A key does not guarantee a tip of its own. "prop.Opacity" falls back to the general
    // "Property" tip, and "label.Cutoff" has no tip at all, so its title comes from the component
    // help. Blank buttons and labels take the key of their parent if it has one.
    const Case cases[] = {
        { &masterGain, "prop.Master Gain", "Master Gain" },
        { &opacity, "prop.Opacity", "Property" },
        { &testMode, "btn.Test Mode", "Test Mode" },
        { &blankButtonInNamed, "gui.testmode", "Test Mode" },
        { &emptyLabelInKeyed, "fx.looppreview", "FX Loop Preview" },
        { &cutoff, "label.Cutoff", "Cutoff" },
        // No key anywhere up the chain: the hovered component's own kind.
        { &blankButtonInBare, "", "Button" },
        { &emptyLabelInBare, "", "Label" },
        { &slider, "", "Slider / Knob Control" },
        { &plain, "", "UI Control" },
        { &named, "", "Wave View" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (getTutorialKey (c.hovered), c.key) << c.title;
        EXPECT_EQ (tutorialTitleFor (*c.hovered), c.title) << c.key;
    }

    EXPECT_EQ (getTutorialKey (nullptr), "");
    EXPECT_TRUE (findTutorialTip ("btn.test mode")->text.startsWith ("Enables full plugin behaviour"));
    EXPECT_TRUE (findTutorialTip ("gui.testmode")->text.startsWith ("Turns the GUI Designer"));
    // The help text is asked for directly here, so it describes properties in general although
    // this one also has its own tip.
    EXPECT_TRUE (getComponentHelpText (masterGain).text.startsWith ("A property in the Kavrino inspector."));
}

TEST (TutorialTips, LookupIgnoresCaseAndWhiteSpace)
{
    const auto controlLink = findTutorialTip ("prop.controllink");
    ASSERT_TRUE (controlLink.has_value());
    EXPECT_EQ (controlLink->title, "Control Link");

    // All three spellings reduce to "prop.controllink" once case and white space are dropped,
    // inside the key as well as at its ends. The whole tip is compared, not only its title.
    for (const auto* key : { "  PROP.Control Link\t", "prop.control\r\nlink", "Prop.ControlLink " })
        EXPECT_EQ (findTutorialTip (key), controlLink) << key;

    EXPECT_EQ (findTutorialTip ("prop.Ratchet (Repeats)")->title, "Ratchet");
    // An unknown key that starts with "prop." still gets the general property tip.
    EXPECT_EQ (findTutorialTip ("prop.anything")->title, "Property");

    // Other prefixes have no such fallback, and "props" lacks the dot that would make it a
    // property key. Keys of white space alone count as empty.
    for (const auto* key : { "", " \t\n", "btn.unknown", "label.Cutoff", "props" })
        EXPECT_FALSE (findTutorialTip (key).has_value()) << key;

    // Texts outside ASCII arrive whole.
    EXPECT_TRUE (
        findTutorialTip ("tutorial.mode")->text.endsWith (juce::String::fromUTF8 ("Help → Tutorial Mode.")));
    EXPECT_TRUE (
        findTutorialTip ("gui.drumpad")->text.contains (juce::String::fromUTF8 ("drum:0 … drum:15")));
}

TEST (TutorialPanel, HeightFollowsTheTextWithinItsLimits)
{
    EXPECT_EQ (TutorialMouseModal::heightForText (""), 100);
    // 2000 words need far more room than the panel may take, so the height stops at the upper
    // limit.
    EXPECT_EQ (TutorialMouseModal::heightForText (juce::String::repeatedString ("word ", 2000)), 320);

    // Two short lines and six blank-separated paragraphs: between the limits, taller for more.
    const int shortText = TutorialMouseModal::heightForText ("One\nTwo\nThree\nFour");
    const int longer = TutorialMouseModal::heightForText ("One\nTwo\nThree\nFour\nFive\nSix\nSeven\nEight");
    // Only the order is checked, since the exact heights depend on the font. Strict comparisons
    // make sure neither text has hit a limit.
    EXPECT_GT (shortText, 100);
    EXPECT_GT (longer, shortText);
    EXPECT_LT (longer, 320);
}

TEST (TutorialPanel, PlacementBesideThePointerStaysInsideTheUserArea)
{
    // The second display begins at x = 1920, so its cases also catch a placement that assumes an
    // area starting at 0.
    const juce::Rectangle<int> screen (0, 0, 1920, 1080), second (1920, 0, 1280, 1024);

    struct Case
    {
        const char* name;
        juce::Point<int> anchor;
        juce::Rectangle<int> area;
        juce::Rectangle<int> expected;
    };

    // The panel goes 20 right of and 22 below the pointer, and has to stay 8 inside the area. From
    // x = 1800 it would end at 2220, past 1912, so it flips to 1800 - 20 - 400 = 1380. From y =
    // 1000 it would end at 1162, past 1072, so it flips to 1000 - 24 - 140 = 836. If a flip leads
    // past the near edge, as 300 - 420 = -120 does, the result is held at 8. An empty area sets no
    // limits.
    const Case cases[] = {
        { "open space", { 500, 500 }, screen, { 520, 522, 400, 140 } },
        { "right edge flips left", { 1800, 500 }, screen, { 1380, 522, 400, 140 } },
        { "bottom edge flips up", { 500, 1000 }, screen, { 520, 836, 400, 140 } },
        { "corner flips both", { 1900, 1070 }, screen, { 1480, 906, 400, 140 } },
        { "top left corner", { 0, 0 }, screen, { 20, 22, 400, 140 } },
        { "flipped past the left edge is kept 8 in",
          { 300, 500 },
          { 0, 0, 600, 1080 },
          { 8, 522, 400, 140 } },
        { "second display", { 3150, 1000 }, second, { 2730, 836, 400, 140 } },
        { "larger than the area keeps the top left", { 100, 100 }, { 0, 0, 300, 100 }, { 8, 8, 400, 140 } },
        { "no display", { 5000, 5000 }, {}, { 5020, 5022, 400, 140 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (TutorialMouseModal::placePanel (c.anchor, 400, 140, c.area), c.expected) << c.name;

    // Wherever the pointer is, a panel that fits stays 8 pixels inside.
    for (int x = 0; x < screen.getRight(); x += 37)
        for (int y = 0; y < screen.getBottom(); y += 29)
            for (const int h : { 100, 320 })
                ASSERT_TRUE (
                    screen.reduced (8).contains (TutorialMouseModal::placePanel ({ x, y }, 400, h, screen)))
                    << x << ", " << y << ", " << h;
}

//==============================================================================
namespace
{
/** A window with a menu bar, a button and a property row, attached to tutorial mode. */
class TutorialWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.setBounds (100, 100, 800, 600);
        menuBar.setBounds (0, 0, 800, 24);
        button.setBounds (50, 100, 120, 30);
        property.setBounds (50, 200, 300, 25);
        for (auto* child : std::initializer_list<juce::Component*>{ &menuBar, &button, &property })
            window.addAndMakeVisible (child);

        window.addToDesktop (0);
        window.setVisible (true);
        // Gives the new window time to appear on the desktop before the pointer is moved over it.
        TestSupport::pumpMessages (50);

        manager.attach (&window);
        manager.setEnabled (true);
    }

    void TearDown() override
    {
        // The manager outlives the fixture, so it has to let go of the window before that member
        // is destroyed.
        manager.detach();
        window.removeFromDesktop();
    }

    /** Moves the pointer over a point of the window and runs the timer's tick; when the panel
        was under the pointer, the first tick moves it away and the second explains. */
    juce::Point<int> hover (juce::Point<int> local)
    {
        const auto screen = window.localPointToGlobal (local);
        juce::Desktop::setMousePosition (screen);
        manager.tick();
        manager.tick();
        // Returned in screen coordinates, which is how the panel stores its anchor.
        return screen;
    }

    TutorialModeManager& manager = TutorialModeManager::getInstance();
    // Initialised from the manager reference, so it must stay declared after it.
    TutorialMouseModal& panel = manager.getPanel();
    juce::Component window;
    juce::MenuBarComponent menuBar;
    juce::TextButton button{ "Test Mode" };
    TutorialTestProperty property{ "Master Gain" };
};
} // namespace

TEST_F (TutorialWindow, ThePanelExplainsWhatThePointerIsOverAndHidesOverTheMenuBar)
{
    auto& badge = manager.getBadge();
    EXPECT_EQ (badge.getParentComponent(), &window);
    EXPECT_TRUE (badge.isVisible());
    // The badge keeps 14 from the left and the bottom: 600 - 14 - 26 = 560.
    EXPECT_EQ (badge.getBounds(), juce::Rectangle<int> (14, 560, 160, 26));
    EXPECT_FALSE (panel.isVisible());

    const auto overButton = hover (button.getBounds().getCentre());
    ASSERT_TRUE (panel.isVisible());
    EXPECT_TRUE (panel.isOnDesktop());
    EXPECT_EQ (panel.title, "Test Mode");
    EXPECT_TRUE (panel.text.startsWith ("Enables full plugin behaviour"));
    EXPECT_EQ (panel.anchor, overButton);
    const auto area = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (overButton)->userArea;
    // The height depends on the text, so it is read from the panel; the width is always 400 here.
    EXPECT_EQ (panel.getBounds(), TutorialMouseModal::placePanel (overButton, 400, panel.height, area));

    // The panel now covers the property row: the pointer over it moves it first.
    const auto overProperty = window.localPointToGlobal (property.getBounds().getCentre());
    // With the window at (100, 100) the button's centre is at (210, 215), so the panel starts at
    // (230, 237). The centre of the property row, (300, 312), is then under it.
    ASSERT_TRUE (panel.getScreenBounds().contains (overProperty));
    juce::Desktop::setMousePosition (overProperty);
    manager.tick();
    // The first tick only moves the panel to a new anchor. The old title stays, because the
    // pointer was over the panel and not over the row.
    EXPECT_EQ (panel.title, "Test Mode");
    EXPECT_EQ (panel.anchor, overProperty);
    EXPECT_FALSE (panel.getScreenBounds().contains (overProperty));
    // With the panel out of the way, this tick finds the property row under the pointer.
    manager.tick();
    EXPECT_EQ (panel.title, "Master Gain");

    // The badge is a child of the window like the others and is explained in the same way.
    hover (badge.getBounds().getCentre());
    EXPECT_EQ (panel.title, "Tutorial Mode");

    hover (menuBar.getBounds().getCentre());
    EXPECT_FALSE (panel.isVisible());
    EXPECT_FALSE (panel.isOnDesktop());

    // Outside the window nothing is explained.
    hover (property.getBounds().getCentre());
    ASSERT_TRUE (panel.isVisible());
    // This is (50, 50) on a desktop where the window starts at (100, 100), so the pointer is over
    // neither the window nor its children.
    hover ({ -50, -50 });
    EXPECT_FALSE (panel.isVisible());

    // Off: the badge and the panel go; a tick then shows nothing.
    hover (button.getBounds().getCentre());
    manager.setEnabled (false);
    EXPECT_FALSE (badge.isVisible());
    EXPECT_FALSE (panel.isVisible());
    EXPECT_FALSE (panel.isOnDesktop());
    // The pointer is over a button that has a tip, so only the disabled mode can keep the panel
    // hidden.
    hover (button.getBounds().getCentre());
    EXPECT_FALSE (panel.isVisible());
}

TEST (TutorialMainComponent, TheMainComponentAttachesPlacesAndDetachesTheBadge)
{
    // Declared before the main component that is built with it, so it also outlives it.
    FakeAppDialogs dialogs;
    auto& manager = TutorialModeManager::getInstance();
    auto& badge = manager.getBadge();
    auto mc = std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);

    EXPECT_EQ (manager.getAttachedComponent(), mc.get());
    EXPECT_EQ (badge.getParentComponent(), mc.get());
    EXPECT_FALSE (manager.isEnabled()) << "tutorial mode starts off";

    manager.setEnabled (true);
    EXPECT_TRUE (badge.isVisible());
    // With the margin of 14 this makes the main component 900 high at the start: 900 - 14 - 26 =
    // 860.
    EXPECT_EQ (badge.getBounds(), juce::Rectangle<int> (14, 860, 160, 26));
    EXPECT_TRUE (inFrontOfThePages (*mc, badge));

    // Every page's layout leaves it in front at the bottom left.
    mc->setSize (1200, 700);
    // The badge follows the new height: 700 - 14 - 26 = 660.
    EXPECT_EQ (badge.getBounds(), juce::Rectangle<int> (14, 660, 160, 26));
    for (const int page : { 1, 6, 0 })
    {
        mc->setPage (page);
        // Called directly because the size has not changed; setting the same size again would not
        // run the layout.
        mc->resized();
        EXPECT_TRUE (inFrontOfThePages (*mc, badge)) << page;
    }

    mc = nullptr;
    // Destroying the main component must detach it, or the manager would keep a pointer to a
    // component that is gone. It also switches the mode off, so the next one starts without it.
    EXPECT_EQ (manager.getAttachedComponent(), nullptr);
    EXPECT_EQ (badge.getParentComponent(), nullptr);
    EXPECT_FALSE (manager.isEnabled());
    EXPECT_FALSE (badge.isVisible());
}

TEST (TutorialPaint, BadgeAndPanelPaintTheirColours)
{
    const auto near = [] (juce::Colour actual, juce::Colour expected)
    {
        // Each channel may be off by 3, which allows for rounding in drawing. Alpha is not
        // compared.
        return std::abs (actual.getRed() - expected.getRed()) <= 3 &&
               std::abs (actual.getGreen() - expected.getGreen()) <= 3 &&
               std::abs (actual.getBlue() - expected.getBlue()) <= 3;
    };

    TutorialModeBadge badge;
    badge.setSize (160, 26);
    const auto badgeImage = badge.createComponentSnapshot (badge.getLocalBounds(), true, 1.0f);
    // Halfway down and left of the stretch searched for text below, so this pixel shows the plain
    // fill.
    EXPECT_TRUE (near (badgeImage.getPixelAt (10, 13), juce::Colour (0xff1a8f4a)));
    EXPECT_TRUE (badgeImage.getPixelAt (0, 0).isTransparent()) << "rounded corners";
    bool hasText = false;
    // Where the letters fall depends on the font, so one bright pixel anywhere from x = 40 to 119
    // on the middle row is enough.
    for (int x = 40; x < 120; ++x)
        hasText = hasText || badgeImage.getPixelAt (x, 13).getBrightness() > 0.9f;
    EXPECT_TRUE (hasText);

    TutorialMouseModal panel;
    panel.title = "Title";
    panel.text = "Text";
    panel.setSize (400, 140);
    const auto panelImage = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
    // Taken 20 above the bottom edge, well below the single short line of text, so no letter
    // covers it.
    const auto body = panelImage.getPixelAt (200, 120);
    EXPECT_TRUE (near (body, juce::Colour (0xf0182030))) << body.toDisplayString (true);
    // Row 1 lies on the top edge, where the outline covers the body colour.
    EXPECT_TRUE (near (panelImage.getPixelAt (200, 1), juce::Colour (0xff3ecf6e))) << "outline";
    EXPECT_TRUE (panelImage.getPixelAt (0, 0).isTransparent());

    // Too small for any of it: nothing negative, nothing drawn out of place.
    panel.setSize (1, 1);
    (void) panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
}
