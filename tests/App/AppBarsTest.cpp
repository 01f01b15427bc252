/*
 * Checks the navigation bar, the top bar and their buttons without opening a window. A test builds
 * its own bar or button, gives it a size or state, and reads back bounds, toggle states, callbacks
 * or painted output. Clicks travel through JUCE's message queue, so tests that click must pump
 * messages before they judge the result. Painting is judged either from the pixels of an image or
 * from the list of filled paths that a recording context gathers. The theme lives in a singleton
 * that outlasts each test, so tests that switch it hold a guard that sets it back.
 */
#include "App/AppTopBar.h"
#include "Common/Services/AppNavigation.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using BarsRect = juce::Rectangle<int>;

/** Restores the dark theme the program starts in, whatever a test switched to. */
struct BarsThemeGuard
{
    // As a destructor this also runs when a failed ASSERT returns early, so the light theme cannot
    // leak into the tests that follow.
    ~BarsThemeGuard() { ThemeManager::getInstance().setTheme (1); }
};

/** Records every filled path with the colour it was filled in, and renders as usual. */
class BarsRecordingContext : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    // One filled path. Entries keep the order of painting, so a background comes before the
    // outline drawn over it.
    struct Fill
    {
        juce::Colour colour;
        juce::Rectangle<float> bounds;
    };

    explicit BarsRecordingContext (const juce::Image& target)
        : juce::LowLevelGraphicsSoftwareRenderer (target)
    {
    }

    void setFill (const juce::FillType& fill) override
    {
        // fillPath() is not told the colour, so the last one set is kept here for the next
        // recorded path.
        current = fill.colour;
        juce::LowLevelGraphicsSoftwareRenderer::setFill (fill);
    }

    void fillPath (const juce::Path& path, const juce::AffineTransform& transform) override
    {
        // The bounds are taken after the transform but before any clipping, so a shape larger than
        // the image is still recorded at its full size. Stroked outlines arrive here too, as the
        // filled shape of the line; the tests' exact counts rely on the button's text adding no
        // entry.
        fills.push_back ({ current, path.getBoundsTransformed (transform) });
        juce::LowLevelGraphicsSoftwareRenderer::fillPath (path, transform);
    }

    std::vector<Fill> fills;

private:
    juce::Colour current;
};

/** Counts the repaints a component asks for. */
struct BarsRepaintCounter : public juce::CachedComponentImage
{
    // Keeps a reference, so the counter's int must stay at its address for as long as the
    // component holds this object.
    explicit BarsRepaintCounter (int& countToUse)
        : count (countToUse)
    {
    }

    void paint (juce::Graphics&) override {}
    // The result is true on every call. JUCE takes true as leave to go on with the repaint, so it
    // also reaches the parent, and a button's repaint counts for a watched bar that holds it.
    bool invalidateAll() override { return ++count > 0; }
    bool invalidate (const juce::Rectangle<int>&) override { return ++count > 0; }
    void releaseResources() override {}

    int& count;
};

// Anti-aliased shapes and text reach their colour only where they cover a pixel whole, so the
// search allows a little of the background through.
bool barsImageHasColour (const juce::Image& image, BarsRect area, juce::Colour colour, int tolerance = 40)
{
    // The right and bottom edges are exclusive, and the scan stops at the first match, so a single
    // pixel is enough.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            // Each channel is compared alone and alpha is ignored. With a tolerance of 40, a red
            // of 100 matches anything from 60 to 140; with 0 the three channels must be equal.
            if (std::abs (p.getRed() - colour.getRed()) <= tolerance &&
                std::abs (p.getGreen() - colour.getGreen()) <= tolerance &&
                std::abs (p.getBlue() - colour.getBlue()) <= tolerance)
                return true;
        }

    return false;
}

// Calls paintButton() directly, so the hover state is the one passed in and no mouse or window is
// needed. Returns the recorded fills by value, since the context dies with this call.
std::vector<BarsRecordingContext::Fill> paintConnectButton (ConnectArmButton& button, bool over)
{
    // An image needs at least one pixel of width, even if the button has none.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, button.getWidth()), button.getHeight(), true);
    BarsRecordingContext context (image);
    juce::Graphics g (context);
    button.paintButton (g, over, false);
    return context.fills;
}

// The image starts fully transparent, so pixels the button leaves alone compare as transparent and
// not as leftover memory.
juce::Image snapshotConnectButton (ConnectArmButton& button, bool over)
{
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    juce::Graphics g (image);
    button.paintButton (g, over, false);
    return image;
}
} // namespace

//==============================================================================
TEST (AppBars, NavigationLaysOutPageButtonsFromTheLeftAndTogglesFromTheRight)
{
    struct Case
    {
        int width;
        std::vector<BarsRect> pageButtons; // the first three; the rest follow 120 apart
        // The toggles are placed from the right inside a 10-pixel margin, 10 apart. At width 300
        // the room ends at 290: test takes 200 to 290, connect 80 to 190, and outlines gets what
        // is left from 10 to 70, 60 wide instead of 120.
        BarsRect outlines, connect, test;
    };

    // Narrower than 370 the toggles still start at the right edge, and run out of room.
    const Case cases[] = {
        { 1500,
          { { 0, 0, 120, 50 }, { 120, 0, 120, 50 }, { 240, 0, 120, 50 } },
          { 1150, 8, 120, 34 },
          { 1280, 8, 110, 34 },
          { 1400, 8, 90, 34 } },
        { 300,
          { { 0, 0, 120, 50 }, { 120, 0, 120, 50 }, { 240, 0, 60, 50 } },
          { 10, 8, 60, 34 },
          { 80, 8, 110, 34 },
          { 200, 8, 90, 34 } },
        { 100,
          { { 0, 0, 100, 50 }, { 100, 0, 0, 50 }, { 100, 0, 0, 50 } },
          { 10, 8, 0, 34 },
          { 10, 8, 0, 34 },
          { 10, 8, 80, 34 } },
        { 10,
          { { 0, 0, 10, 50 }, { 10, 0, 0, 50 }, { 10, 0, 0, 50 } },
          { 10, 8, 0, 34 },
          { 10, 8, 0, 34 },
          { 10, 8, 0, 34 } },
    };

    AppNavigation nav;
    // An ASSERT, because the loops below dereference these elements by index.
    ASSERT_EQ (nav.getPageButtons().size(), 8);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        // The same bar is resized from case to case, so each layout must follow from the current
        // size alone, with nothing kept from the wider one before.
        nav.setSize (c.width, 50);

        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (nav.getPageButtons()[i]->getBounds(), c.pageButtons[(size_t) i]) << i;

        // Seven buttons come before the last, so it wants to start at 840. At width 1500 it gets
        // 840 and the full 120; at width 300 it is pushed to x = 300 with a width of 0, as 300 -
        // 840 is negative.
        const auto last = nav.getPageButtons().getLast()->getBounds();
        EXPECT_EQ (last.getX(), juce::jmin (c.width, 7 * 120));
        EXPECT_EQ (last.getWidth(), juce::jlimit (0, 120, c.width - 7 * 120));

        EXPECT_EQ (nav.getOutlinesButton().getBounds(), c.outlines);
        EXPECT_EQ (nav.getConnectButton().getBounds(), c.connect);
        EXPECT_EQ (nav.getTestButton().getBounds(), c.test);
    }
}

TEST (AppBars, TopBarLaysOutTheLabelAndTheButtonsFromTheRight)
{
    struct Case
    {
        int width;
        // The label takes its 260 pixels first, then the buttons share the rest from the right,
        // export before save, open and new. At width 300 the inner area runs from 10 to 290, the
        // label ends at 270, and export gets the last 20 while the others shrink to 0.
        BarsRect label, newButton, open, save, exportButton;
    };

    const Case cases[] = {
        { 1500,
          { 10, 10, 260, 20 },
          { 1100, 10, 90, 20 },
          { 1200, 10, 90, 20 },
          { 1300, 10, 90, 20 },
          { 1400, 10, 90, 20 } },
        { 300,
          { 10, 10, 260, 20 },
          { 270, 10, 0, 20 },
          { 270, 10, 0, 20 },
          { 270, 10, 0, 20 },
          { 270, 10, 20, 20 } },
        { 10, { 10, 10, 0, 20 }, { 10, 10, 0, 20 }, { 10, 10, 0, 20 }, { 10, 10, 0, 20 }, { 10, 10, 0, 20 } },
    };

    AppTopBar bar;
    // The whole text is compared, so this line has to change together with the version the label
    // shows.
    EXPECT_EQ (bar.getVersionLabel().getText(), "Kavrino 2.5.8");
    EXPECT_TRUE (bar.getVersionLabel().getFont().isBold());
    EXPECT_EQ (bar.getVersionLabel().getFont().getHeight(), 18.0f);
    EXPECT_EQ (bar.getExportButton().findColour (juce::TextButton::buttonColourId),
               juce::Colour (0xffffa500));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        bar.setSize (c.width, 40);
        EXPECT_EQ (bar.getVersionLabel().getBounds(), c.label);
        EXPECT_EQ (bar.getNewButton().getBounds(), c.newButton);
        EXPECT_EQ (bar.getOpenButton().getBounds(), c.open);
        EXPECT_EQ (bar.getSaveButton().getBounds(), c.save);
        EXPECT_EQ (bar.getExportButton().getBounds(), c.exportButton);
    }
}

TEST (AppBars, PageButtonsCarryTheirNamesIconsAndOneRadioGroup)
{
    AppNavigation nav;
    // In the order of the buttons: the index here is the button's index, which differs from the
    // page number after "Playground".
    const char* names[] = { "Home",         "GUI Designer", "Sample Editor", "FX Editor",
                            "Synth Editor", "Expansions",   "Playground",    "Settings" };

    for (int i = 0; i < 8; ++i)
    {
        auto& button = *nav.getPageButtons()[i];
        EXPECT_EQ (button.getButtonText(), names[i]);
        EXPECT_EQ (button.getName(), names[i]);
        EXPECT_EQ (button.getTooltip(), names[i]);
        // JUCE switches off the other buttons of a non-zero radio group under the same parent,
        // which is what keeps a single page lit.
        EXPECT_EQ (button.getRadioGroupId(), 1001);
        EXPECT_TRUE (button.getClickingTogglesState());
        EXPECT_NE (button.getIcon(), nullptr) << names[i];
        EXPECT_EQ (button.getToggleState(), i == 0) << "Home starts on";
    }

    EXPECT_EQ (nav.getOutlinesButton().getTooltip(), "Show connected asset outlines");
    // Outlines is the one toggle that starts on, so its first click reports false.
    EXPECT_TRUE (nav.getOutlinesButton().getToggleState());
    EXPECT_FALSE (nav.getConnectButton().getToggleState());
    EXPECT_FALSE (nav.getTestButton().getToggleState());
    EXPECT_EQ (nav.getConnectButton().getButtonText(), "Connect");
}

TEST (AppBars, ClicksReportPagesWithoutTheMarketplaceAndTogglesTheirNewState)
{
    AppNavigation nav;

    // No callback yet: a click only moves the highlight.
    nav.getPageButtons()[3]->triggerClick();
    // triggerClick() only posts a message, so the new state shows up later. The expectations after
    // the wait repeat its condition, so that running out of time fails the test.
    TestSupport::pumpUntil (
        [&]
        { return nav.getPageButtons()[3]->getToggleState() && ! nav.getPageButtons()[0]->getToggleState(); });
    EXPECT_TRUE (nav.getPageButtons()[3]->getToggleState());
    EXPECT_FALSE (nav.getPageButtons()[0]->getToggleState());

    std::vector<int> pages;
    nav.onPageSelected = [&pages] (AppNavigation::Page page) { pages.push_back (page); };
    for (auto* button : nav.getPageButtons())
        button->triggerClick();
    // The button already on reports its page again.
    nav.getPageButtons().getLast()->triggerClick();
    // Buttons 0 to 6 report their own index, but the eighth reports page 8, because page 7 is the
    // marketplace and has no button. The second 8 is the extra click on the button already lit.
    TestSupport::pumpUntil ([&] { return pages == std::vector<int> ({ 0, 1, 2, 3, 4, 5, 6, 8, 8 }); });
    EXPECT_EQ (pages, (std::vector<int>{ 0, 1, 2, 3, 4, 5, 6, 8, 8 }));
    EXPECT_TRUE (nav.getPageButtons().getLast()->getToggleState());
    for (int i = 0; i < 7; ++i)
        EXPECT_FALSE (nav.getPageButtons()[i]->getToggleState()) << i;

    std::vector<std::pair<juce::String, bool>> reports;
    nav.onConnectArmChanged = [&reports] (bool on) { reports.push_back ({ "connect", on }); };
    nav.onShowOutlinesChanged = [&reports] (bool on) { reports.push_back ({ "outlines", on }); };
    nav.onTestModeChanged = [&reports] (bool on) { reports.push_back ({ "test", on }); };
    // Connect is clicked twice to see it report both on and off. Waiting for each report before
    // the next click keeps the order of the list fixed.
    for (auto* toggle :
         std::initializer_list<juce::Button*>{ &nav.getConnectButton(), &nav.getOutlinesButton(),
                                               &nav.getTestButton(), &nav.getConnectButton() })
    {
        const auto before = reports.size();
        toggle->triggerClick();
        TestSupport::pumpUntil ([&] { return reports.size() > before; });
    }
    const std::vector<std::pair<juce::String, bool>> expected{
        { "connect", true }, { "outlines", false }, { "test", true }, { "connect", false }
    };
    EXPECT_EQ (reports, expected);

    // Switching a button from outside tells nobody.
    nav.selectPageButton (2);
    // No button has index 99. The call must leave button 2 lit rather than clear the group.
    nav.selectPageButton (99);
    EXPECT_TRUE (nav.getPageButtons()[2]->getToggleState());
    EXPECT_FALSE (nav.getPageButtons().getLast()->getToggleState());
    // Still the nine reports from the clicks above: seven from buttons 0 to 6 and two from the
    // last.
    EXPECT_EQ (pages.size(), 9u);

    // Button indexes and page numbers part here: index 7 is the settings page, numbered 8, and an
    // index past the last button gives -1.
    EXPECT_EQ (AppNavigation::getPageForButton (7), AppNavigation::settings);
    EXPECT_EQ (AppNavigation::getPageForButton (8), -1);
}

TEST (AppBars, ShowingAPageLightsItsButtonAloneAndTellsNobody)
{
    AppNavigation nav;
    int reports = 0;
    nav.onPageSelected = [&reports] (AppNavigation::Page) { ++reports; };

    // Page number, then the button index lit; -1: none (the marketplace has no button).
    const std::pair<int, int> cases[] = { { 8, 7 },  { 1, 1 }, { 0, 0 },  { 6, 6 },
                                          { 7, -1 }, { 2, 2 }, { 42, -1 } };

    for (const auto& [page, lit] : cases)
    {
        // A lit value of -1 equals no index, so the loop then expects every button off. Page 2
        // follows page 7 to show that a button can light again after none was lit.
        nav.showPage (page);
        for (int i = 0; i < nav.getPageButtons().size(); ++i)
            EXPECT_EQ (nav.getPageButtons()[i]->getToggleState(), i == lit)
                << "page " << page << ", button " << i;
    }

    // Gives a report sent through the message queue time to arrive before the count is checked.
    TestSupport::pumpMessages (20);
    EXPECT_EQ (reports, 0);
}

TEST (AppBars, SnapshotsInBothThemesPaintTheThemeColours)
{
    // Declared before the bars, so it is destroyed after them and the theme goes back once they
    // are gone.
    BarsThemeGuard guard;
    AppNavigation nav;
    nav.setSize (1500, 50);
    AppTopBar bar;
    bar.setSize (1500, 40);
    // Sample Editor on, Home off, Outlines on, Connect off.
    nav.selectPageButton (2);

    for (int theme : { 0, 1 })
    {
        SCOPED_TRACE (theme);
        ThemeManager::getInstance().setTheme (theme);
        const auto& colours = ThemeManager::getInstance().currentColours;
        // At scale 1 a pixel of the snapshot is a pixel of the bar, so the layout's coordinates
        // can be used as they are.
        const auto shot = nav.createComponentSnapshot (nav.getLocalBounds(), true, 1.0f);

        struct Sample
        {
            const char* what;
            int x, y;
            juce::Colour expected;
        };

        // The points follow from the 1500-pixel layout: page button i covers 120 * i to 120 * i +
        // 119, so x = 355 lies in button 2 and 115 in Home. The pages end at 960 and the toggles
        // begin at 1150, which leaves 1000 on bare background. Moving a button means moving its
        // points.
        const Sample samples[] = {
            { "bar between buttons and toggles", 1000, 25, colours.panelBackground },
            { "page button off", 115, 3, colours.panelBackground },
            { "page button on", 355, 3, colours.panelBackground.brighter (0.1f) },
            { "strip under the page on", 300, 48, colours.accent },
            { "no strip under a page off", 60, 48, colours.panelBackground },
            { "outlines toggle on", 1160, 12, colours.panelBackground.brighter (0.08f) },
            { "connect toggle off", 1290, 12, colours.panelBackground },
        };

        for (const auto& s : samples)
            EXPECT_EQ (shot.getPixelAt (s.x, s.y), s.expected) << s.what;

        // The black icons take the accent on the page shown and the text-on-accent colour elsewhere.
        EXPECT_TRUE (barsImageHasColour (shot, { 245, 5, 20, 40 }, colours.accent));
        EXPECT_FALSE (barsImageHasColour (shot, { 5, 5, 20, 40 }, colours.accent));
        EXPECT_TRUE (barsImageHasColour (shot, { 5, 5, 20, 40 }, colours.textOnAccent));
        // Tolerance 0, because the default of 40 would accept any colour up to (40, 40, 40) as
        // black.
        EXPECT_FALSE (barsImageHasColour (shot, { 5, 5, 20, 40 }, juce::Colours::black, 0));

        // The page text takes the accent when on and the text colour when off.
        EXPECT_TRUE (barsImageHasColour (shot, { 270, 15, 90, 20 }, colours.accent));
        EXPECT_TRUE (barsImageHasColour (shot, { 150, 15, 90, 20 }, colours.text));

        // The top bar keeps its own grey in both themes.
        const auto top = bar.createComponentSnapshot (bar.getLocalBounds(), true, 1.0f);
        EXPECT_EQ (top.getPixelAt (5, 5), juce::Colour (0xff282828));
        EXPECT_EQ (top.getPixelAt (700, 35), juce::Colour (0xff282828));
    }

    const auto light = ThemeManager::getInstance().lightColours;
    const auto dark = ThemeManager::getInstance().darkColours;
    // If both themes shared this colour, the samples above could pass without the theme having
    // switched.
    ASSERT_NE (light.panelBackground, dark.panelBackground);
}

TEST (AppBars, ConnectArmButtonOutlinesTheShrunkBoundsWhileArmed)
{
    struct Case
    {
        int width;
        // The width less one pixel on each side, held at 0: 110 gives 108, 4 gives 2, and 1 gives
        // 0 instead of -1. The height is the same for all cases, 34 - 2 = 32.
        float areaWidth;
    };

    // One pixel in from each side, never a negative size.
    for (const auto& c : { Case{ 4, 2.0f }, Case{ 1, 0.0f }, Case{ 110, 108.0f } })
    {
        SCOPED_TRACE (c.width);
        ConnectArmButton button;
        button.setSize (c.width, 34);
        const auto panel = ThemeManager::getInstance().currentColours.panelBackground;

        EXPECT_TRUE (paintConnectButton (button, false).empty()) << "off and not hovered: no background";

        const auto hovered = paintConnectButton (button, true);
        // An ASSERT, since the lines below index into the list and an empty one would be read out
        // of bounds.
        ASSERT_EQ (hovered.size(), 1u);
        EXPECT_EQ (hovered[0].colour, panel.withAlpha (0.04f));
        EXPECT_EQ (hovered[0].bounds, juce::Rectangle<float> (1.0f, 1.0f, c.areaWidth, 32.0f));

        // Sets the state without notifying listeners, so only the look changes.
        button.setToggleState (true, juce::dontSendNotification);
        const auto armed = paintConnectButton (button, false);
        ASSERT_EQ (armed.size(), 2u);
        EXPECT_EQ (armed[0].colour, panel.withAlpha (0.08f));
        EXPECT_EQ (armed[0].bounds, juce::Rectangle<float> (1.0f, 1.0f, c.areaWidth, 32.0f));

        // A 2-pixel line along that rectangle reaches one pixel beyond it on each side.
        EXPECT_EQ (armed[1].colour, juce::Colour (0xff32cd32));
        // For width 110 the centre is 1 + 108 / 2 = 55, and the outline may be 108 to 110 wide.
        // The small tolerances allow for float rounding in the stroked path.
        EXPECT_NEAR (armed[1].bounds.getCentreX(), 1.0f + c.areaWidth / 2.0f, 0.01f);
        EXPECT_LE (armed[1].bounds.getWidth(), c.areaWidth + 2.01f);
        EXPECT_GE (armed[1].bounds.getWidth(), c.areaWidth);
    }
}

TEST (AppBars, AHoveredArmedConnectButtonLooksArmed)
{
    ConnectArmButton button;
    button.setSize (110, 34);
    button.setToggleState (true, juce::dontSendNotification);

    const auto plain = snapshotConnectButton (button, false);
    const auto hovered = snapshotConnectButton (button, true);

    // Stops at the first pixel that differs, where EXPECT could report up to 3740 failures.
    for (int y = 0; y < 34; ++y)
        for (int x = 0; x < 110; ++x)
            ASSERT_EQ (plain.getPixelAt (x, y), hovered.getPixelAt (x, y)) << x << ", " << y;

    // The 2-pixel line is centred on x = 1 and so covers pixel 0 whole at mid-height. This also
    // shows that the two equal images are not simply blank.
    EXPECT_EQ (plain.getPixelAt (0, 17), juce::Colour (0xff32cd32));
}

TEST (AppBars, AThemeChangeRepaintsTheBarsAndEveryButton)
{
    BarsThemeGuard guard;
    AppNavigation nav;
    AppTopBar bar;
    nav.setSize (1500, 50);
    bar.setSize (1500, 40);
    // JUCE ignores repaint() on a component that is not visible, and these bars have no parent or
    // window that would show them.
    nav.setVisible (true);
    bar.setVisible (true);

    std::vector<juce::Component*> watched{ &nav, &bar, &nav.getConnectButton(), &nav.getOutlinesButton(),
                                           &nav.getTestButton() };
    for (auto* button : nav.getPageButtons())
        watched.push_back (button);

    // Sized in full before any counter is made: the counters refer to these elements, and growing
    // the vector would move them.
    std::vector<int> counts (watched.size(), 0);
    // The component takes ownership of the counter and deletes it when another image, or none, is
    // set.
    for (size_t i = 0; i < watched.size(); ++i)
        watched[i]->setCachedComponentImage (new BarsRepaintCounter (counts[i]));

    ThemeManager::getInstance().setTheme (0);

    for (size_t i = 0; i < watched.size(); ++i)
        EXPECT_GT (counts[i], 0) << watched[i]->getName();

    // The counts are declared after the bars and so are destroyed first. Taking the counters off
    // here keeps a late repaint from writing to a count that is gone.
    for (auto* c : watched)
        c->setCachedComponentImage (nullptr);
}

TEST (AppBars, ExportWithoutCallbackOrMainComponentDoesNothing)
{
    AppTopBar bar;
    // Compared with a count taken beforehand rather than with zero, so windows left open elsewhere
    // in the run do not matter.
    const int windowsBefore = juce::TopLevelWindow::getNumTopLevelWindows();

    // The other buttons without callbacks do nothing either.
    for (auto* button :
         { &bar.getNewButton(), &bar.getOpenButton(), &bar.getSaveButton(), &bar.getExportButton() })
        button->triggerClick();
    // The clicks are only posted so far; the wait lets them arrive and gives a window time to
    // open.
    TestSupport::pumpMessages (100);
    EXPECT_EQ (juce::TopLevelWindow::getNumTopLevelWindows(), windowsBefore);

    std::vector<juce::String> calls;
    bar.onNewProject = [&calls] { calls.push_back ("new"); };
    bar.onOpenProject = [&calls] { calls.push_back ("open"); };
    bar.onSaveProject = [&calls] { calls.push_back ("save"); };
    bar.onExportPlugin = [&calls] { calls.push_back ("export"); };
    for (auto* button :
         { &bar.getNewButton(), &bar.getOpenButton(), &bar.getSaveButton(), &bar.getExportButton() })
        button->triggerClick();
    // Posted clicks are delivered in the order they were triggered, so the list shows both that
    // each button reaches its own callback and that none fires twice.
    TestSupport::pumpUntil (
        [&] {
            return calls == std::vector<juce::String> ({ "new", "open", "save", "export" });
        });
    EXPECT_EQ (calls, (std::vector<juce::String>{ "new", "open", "save", "export" }));
}

TEST (AppBars, PageButtonsAndTogglesBrightenWhenOnOrHovered)
{
    const auto panel = ThemeManager::getInstance().currentColours.panelBackground;

    struct Case
    {
        bool toggle, on, over;
        juce::Colour expected; // transparent: nothing painted there
    };

    // Being on wins over the mouse: a page button that is on brightens by 0.1 hovered or not, and
    // hovering shows its own 0.05 only while the button is off. Toggles follow the same rule with
    // 0.08 and 0.04.
    const Case cases[] = {
        { false, false, false, juce::Colours::transparentBlack },
        { false, false, true, panel.brighter (0.05f) },
        { false, true, false, panel.brighter (0.1f) },
        { false, true, true, panel.brighter (0.1f) },
        { true, false, false, juce::Colours::transparentBlack },
        { true, false, true, panel.brighter (0.04f) },
        { true, true, false, panel.brighter (0.08f) },
        { true, true, true, panel.brighter (0.08f) },
    };

    NavButton page ("Home", nullptr);
    NavToggleButton toggle ("Outlines");
    page.setSize (120, 50);
    toggle.setSize (120, 34);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.toggle ? "toggle" : "page") + (c.on ? " on" : "") +
                      (c.over ? " over" : ""));
        // The cast gives both branches of the conditional the common type juce::Button; the two
        // classes have no direct conversion to each other.
        juce::Button& button = c.toggle ? static_cast<juce::Button&> (toggle) : page;
        button.setToggleState (c.on, juce::dontSendNotification);

        juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
        juce::Graphics g (image);
        // Called on the concrete types, because paintButton() is protected in juce::Button and
        // cannot be reached through the reference above.
        if (c.toggle)
            toggle.paintButton (g, c.over, false);
        else
            page.paintButton (g, c.over, false);

        // Away from the text, the icon, the rounded corners and the page strip.
        EXPECT_EQ (image.getPixelAt (110, 4), c.expected);
    }
}
