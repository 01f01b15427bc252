/*
 * Checks where MainComponent puts its parts, first as plain arithmetic and then on a live
 * component. The MainComponentLayout tests call the static getPageTitle and computeLayout with
 * hand-made input, so they need no component. The MainComponentPages fixture builds one for each
 * test, switches pages with setPage, reaches inner state through MainComponentTestAccess, and
 * checks visibility, bounds, dragging and painted pixels. Both halves rest on the same numbers, a
 * top band 118 high and a title row of 30, so a change to either size shows up in several tests.
 */
#include "App/MainComponent.h"
#include "FakeAppDialogs.h"
#include "MainComponentTestAccess.h"
#include "TestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using Rect = juce::Rectangle<int>;
using Access = MainComponentTestAccess;

// Sets only the bounds and the page; the rest keeps the defaults of LayoutInput. The cases below
// count on those: a left panel 300 wide and a closed template drawer.
MainComponent::LayoutInput inputFor (int page, Rect bounds = { 0, 0, 1500, 900 })
{
    MainComponent::LayoutInput input;
    input.bounds = bounds;
    input.page = page;
    return input;
}

// Compares position as well as size, so an empty rectangle at the wrong place still fails. EXPECT
// rather than ASSERT lets one run report every part that differs. The parts are listed by hand: a
// rectangle added to Layout goes unchecked until it gets a line here.
void expectSameLayout (const MainComponent::Layout& actual, const MainComponent::Layout& expected,
                       const std::string& name)
{
    const auto check = [&] (const char* part, Rect a, Rect e)
    { EXPECT_EQ (a.toString(), e.toString()) << name << ": " << part; };

    check ("menuBar", actual.menuBar, expected.menuBar);
    check ("topBar", actual.topBar, expected.topBar);
    check ("navigation", actual.navigation, expected.navigation);
    check ("page", actual.page, expected.page);
    check ("leftPanel", actual.leftPanel, expected.leftPanel);
    check ("leftResizeBar", actual.leftResizeBar, expected.leftResizeBar);
    check ("showAssetBrowserButton", actual.showAssetBrowserButton, expected.showAssetBrowserButton);
    check ("rightDock", actual.rightDock, expected.rightDock);
    check ("showPropertiesButton", actual.showPropertiesButton, expected.showPropertiesButton);
    check ("pageTitle", actual.pageTitle, expected.pageTitle);
    check ("alignmentToolbar", actual.alignmentToolbar, expected.alignmentToolbar);
    check ("templateDrawer", actual.templateDrawer, expected.templateDrawer);
    check ("tutorialBadge", actual.tutorialBadge, expected.tutorialBadge);
}

/** The fixed band at the top of a window of the given width. */
MainComponent::Layout band (int width)
{
    // Rectangles not set here stay at 0, 0, 0, 0. A case therefore also states that each part it
    // does not mention must be left empty.
    MainComponent::Layout l;
    l.menuBar = { 0, 0, width, 28 };
    l.topBar = { 0, 28, width, 40 };
    // The band ends at 28 + 40 + 50 = 118, which is where the page area starts in the cases below.
    l.navigation = { 0, 68, width, 50 };
    return l;
}
} // namespace

//==============================================================================
TEST (MainComponentLayout, PageTitlesFollowThePageTable)
{
    // Pages 0 and 6 go without a title, and 9 and -1, on either side of the listed pages, must
    // give an empty string too.
    const std::vector<std::pair<int, const char*>> titles{ { 0, "" },
                                                           { 1, "GUI Designer" },
                                                           { 2, "Sample Editor" },
                                                           { 3, "FX Editor" },
                                                           { 4, "Synth Editor" },
                                                           { 5, "Expansions" },
                                                           { 6, "" },
                                                           { 7, "Marketplace" },
                                                           { 8, "Settings" },
                                                           { 9, "" },
                                                           { -1, "" } };

    for (const auto& [page, title] : titles)
        EXPECT_EQ (MainComponent::getPageTitle (page), juce::String (title)) << "page " << page;
}

TEST (MainComponentLayout, ComputeLayoutCases)
{
    struct Case
    {
        std::string name;
        MainComponent::LayoutInput input;
        MainComponent::Layout expected;
    };

    std::vector<Case> cases;

    for (int page : { 0, 6 })
    {
        Case c{ "untitled full page " + std::to_string (page), inputFor (page), band (1500) };
        // Without a title the page takes all that is below the band: 900 - 118 = 782.
        c.expected.page = { 0, 118, 1500, 782 };
        cases.push_back (c);
    }

    for (int page : { 5, 7, 8 })
    {
        Case c{ "titled full page " + std::to_string (page), inputFor (page), band (1500) };
        // The title row takes 30 off the top of the page, so the page starts at 118 + 30 = 148 and
        // is 900 - 148 = 752 high.
        c.expected.pageTitle = { 0, 118, 1500, 30 };
        c.expected.page = { 0, 148, 1500, 752 };
        cases.push_back (c);
    }

    {
        // Stale side-panel flags never give a full page panels or buttons.
        Case c{ "playground ignores panel flags", inputFor (6), band (1500) };
        c.input.leftPanelAvailable = c.input.leftPanelVisible = true;
        c.input.rightDockVisible = c.input.showPropertiesVisible = true;
        c.input.dockWidth = 320;
        c.expected.page = { 0, 118, 1500, 782 };
        cases.push_back (c);
    }

    {
        Case c{ "sample editor, both panels open", inputFor (2), band (1500) };
        c.input.leftPanelAvailable = c.input.leftPanelVisible = true;
        c.input.rightDockVisible = true;
        c.input.dockWidth = 320;
        // The left panel and the dock run the full 782 beside the title row. The title and the
        // page share what is between them: from 300 + 4 = 304 to 1500 - 320 = 1180, which is 876
        // wide.
        c.expected.leftPanel = { 0, 118, 300, 782 };
        c.expected.leftResizeBar = { 300, 118, 4, 782 };
        c.expected.rightDock = { 1180, 118, 320, 782 };
        c.expected.pageTitle = { 304, 118, 876, 30 };
        c.expected.page = { 304, 148, 876, 752 };
        cases.push_back (c);
    }

    {
        Case c{ "gui designer, both collapsed, drawer expanded", inputFor (1), band (1500) };
        // Available but not visible means collapsed: a column of 50 replaces the panel and holds
        // the button, inset by 4 on each side, so 50 - 8 = 42 wide and 782 - 8 = 774 high.
        c.input.leftPanelAvailable = true;
        c.input.showPropertiesVisible = true;
        c.input.templateDrawerExpanded = true;
        c.expected.showAssetBrowserButton = { 4, 122, 42, 774 };
        // The button lies over the page content and takes no width from it: x is 1500 - 4 - 46 =
        // 1450 and y is 148 + 4 = 152, while the title still reaches 1500.
        c.expected.showPropertiesButton = { 1450, 152, 46, 24 };
        c.expected.pageTitle = { 50, 118, 1450, 30 };
        // Only page 1 gets a toolbar and a drawer in these cases. The toolbar takes 36 below the
        // title and the expanded drawer 180 at the bottom, which leaves the page 720 - 184 = 536.
        c.expected.alignmentToolbar = { 50, 148, 1450, 36 };
        c.expected.templateDrawer = { 50, 720, 1450, 180 };
        c.expected.page = { 50, 184, 1450, 536 };
        cases.push_back (c);
    }

    {
        Case c{ "gui designer, wide panel, drawer closed", inputFor (1), band (1500) };
        c.input.leftPanelAvailable = c.input.leftPanelVisible = true;
        c.input.leftPanelWidth = 600;
        c.input.rightDockVisible = true;
        c.input.dockWidth = 400;
        c.expected.leftPanel = { 0, 118, 600, 782 };
        c.expected.leftResizeBar = { 600, 118, 4, 782 };
        c.expected.rightDock = { 1100, 118, 400, 782 };
        c.expected.pageTitle = { 604, 118, 496, 30 };
        c.expected.alignmentToolbar = { 604, 148, 496, 36 };
        // A closed drawer keeps a strip of 28 at the bottom, 900 - 28 = 872, so the page ends
        // there and is 872 - 184 = 688 high.
        c.expected.templateDrawer = { 604, 872, 496, 28 };
        c.expected.page = { 604, 184, 496, 688 };
        cases.push_back (c);
    }

    {
        // The Props button sits left of the dock's column when both are given.
        Case c{ "fx editor, left collapsed, props beside dock", inputFor (3), band (1500) };
        c.input.leftPanelAvailable = true;
        c.input.rightDockVisible = c.input.showPropertiesVisible = true;
        c.input.dockWidth = 300;
        c.expected.showAssetBrowserButton = { 4, 122, 42, 774 };
        c.expected.rightDock = { 1200, 118, 300, 782 };
        // Measured from the dock's left edge instead of the window's: 1200 - 4 - 46 = 1150.
        c.expected.showPropertiesButton = { 1150, 152, 46, 24 };
        c.expected.pageTitle = { 50, 118, 1150, 30 };
        c.expected.page = { 50, 148, 1150, 752 };
        cases.push_back (c);
    }

    {
        // With leftPanelAvailable left unset there is neither a panel nor a collapsed column, so
        // the title and the page start at x 0.
        Case c{ "synth editor, no left panel", inputFor (4), band (1500) };
        c.input.rightDockVisible = true;
        c.input.dockWidth = 320;
        c.expected.rightDock = { 1180, 118, 320, 782 };
        c.expected.pageTitle = { 0, 118, 1180, 30 };
        c.expected.page = { 0, 148, 1180, 752 };
        cases.push_back (c);
    }

    {
        Case c{ "narrower than the left panel", inputFor (2, { 0, 0, 250, 600 }), band (250) };
        c.input.leftPanelAvailable = c.input.leftPanelVisible = true;
        c.input.rightDockVisible = true;
        c.input.dockWidth = 320;
        // The panel wants 300 but gets the 250 there are. The parts after it shrink to zero width
        // at x 250 and never go negative, while they keep their heights.
        c.expected.leftPanel = { 0, 118, 250, 482 };
        c.expected.leftResizeBar = { 250, 118, 0, 482 };
        c.expected.rightDock = { 250, 118, 0, 482 };
        c.expected.pageTitle = { 250, 118, 0, 30 };
        c.expected.page = { 250, 148, 0, 452 };
        cases.push_back (c);
    }

    {
        Case c{ "dock takes what the left panel leaves", inputFor (2, { 0, 0, 400, 600 }), band (400) };
        c.input.leftPanelAvailable = c.input.leftPanelVisible = true;
        c.input.rightDockVisible = true;
        c.input.dockWidth = 320;
        c.expected.leftPanel = { 0, 118, 300, 482 };
        c.expected.leftResizeBar = { 300, 118, 4, 482 };
        // The dock asks for 320, but only 400 - 304 = 96 is left. The side panels are served
        // before the page, which ends up with no width.
        c.expected.rightDock = { 304, 118, 96, 482 };
        c.expected.pageTitle = { 304, 118, 0, 30 };
        c.expected.page = { 304, 148, 0, 452 };
        cases.push_back (c);
    }

    {
        Case c{ "collapsed column narrower than 50", inputFor (3, { 0, 0, 30, 600 }), band (30) };
        c.input.leftPanelAvailable = true;
        // The column shrinks from 50 to the window's 30, and the inset of 4 on each side still
        // applies: 30 - 8 = 22.
        c.expected.showAssetBrowserButton = { 4, 122, 22, 474 };
        c.expected.pageTitle = { 30, 118, 0, 30 };
        c.expected.page = { 30, 148, 0, 452 };
        cases.push_back (c);
    }

    {
        Case c{ "tutorial badge", inputFor (0), band (1500) };
        c.input.tutorialMode = true;
        c.expected.page = { 0, 118, 1500, 782 };
        // The badge sits 14 from the left and 14 from the bottom, 900 - 14 - 26 = 860. It lies
        // over the page, which keeps its full height.
        c.expected.tutorialBadge = { 14, 860, 160, 26 };
        cases.push_back (c);
    }

    {
        Case c{ "window lower than the top band", inputFor (1, { 0, 0, 800, 100 }), band (800) };
        // The menu bar and the top bar use 68 of the 100, so the navigation is cut to 32.
        // Everything below it collapses to zero height at y 100.
        c.expected.navigation = { 0, 68, 800, 32 };
        c.expected.pageTitle = { 0, 100, 800, 0 };
        c.expected.alignmentToolbar = { 0, 100, 800, 0 };
        c.expected.templateDrawer = { 0, 100, 800, 0 };
        c.expected.page = { 0, 100, 800, 0 };
        cases.push_back (c);
    }

    for (const auto& c : cases)
        expectSameLayout (MainComponent::computeLayout (c.input), c.expected, c.name);
}

//==============================================================================
class MainComponentPages : public ::testing::Test
{
protected:
    // Has to stay above mc: members are initialised in order of declaration, and mc's initialiser
    // uses dialogs.
    FakeAppDialogs dialogs;
    // The tests never set a starting size; they count on the component making itself 1500 by 900
    // when it is built.
    std::unique_ptr<MainComponent> mc =
        std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);

    // Taken at scale 1, so pixel coordinates in the image equal the component's own coordinates.
    juce::Image snapshot() { return mc->createComponentSnapshot (mc->getLocalBounds(), true, 1.0f); }

    // Wants an exact ARGB match and stops at the first pixel that differs. An empty area counts as
    // matching, so a check that something was drawn also fails when the area has no size.
    bool allPixelsAre (const juce::Image& image, Rect area, juce::Colour colour)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getARGB() != colour.getARGB())
                    return false;

        return true;
    }
};

TEST_F (MainComponentPages, SetPageAppliesTheTableOfEachPage)
{
    struct Expected
    {
        int page;
        bool title, leftBar, showButton, propsButton, expansions;
    };

    // Panels open, dock collapsed: the Props button stands for the dock.
    Access::rightPanelCollapsed (*mc) = true;

    // The order of the rows matters, since one component walks through them all. Pages 4 and 3
    // collapse the left panel and page 1 leaves a collapse in place, so page 1 has to come first
    // to be seen with its resize bar. The last row returns to page 0 to show that the parts of the
    // editor pages are hidden again.
    const std::vector<Expected> table{
        { 0, false, false, false, false, false }, { 1, true, true, false, true, false },
        { 2, true, true, false, true, false },    { 5, true, false, false, false, true },
        { 6, false, false, false, false, false }, { 7, true, false, false, false, false },
        { 8, true, false, false, false, false },  { 4, true, false, false, true, false },
        { 3, true, false, true, true, false },    { 0, false, false, false, false, false },
    };

    for (const auto& e : table)
    {
        mc->setPage (e.page);
        const auto where = "page " + std::to_string (e.page);

        EXPECT_EQ (mc->getCurrentPage(), e.page) << where;
        // This copy of the page number has to be up to date as soon as setPage returns, just like
        // getCurrentPage.
        EXPECT_EQ (Access::pageForAudio (*mc).load(), e.page) << where;
        // Compared on untitled pages too, where the text must be emptied and not just hidden.
        EXPECT_EQ (Access::pageTitle (*mc).getText(), MainComponent::getPageTitle (e.page)) << where;
        EXPECT_EQ (Access::pageTitle (*mc).isVisible(), e.title) << where;
        EXPECT_EQ (Access::leftResizeBar (*mc)->isVisible(), e.leftBar) << where;
        EXPECT_EQ (Access::showAssetBrowserButton (*mc).isVisible(), e.showButton) << where;
        EXPECT_EQ (Access::showPropertiesButton (*mc).isVisible(), e.propsButton) << where;
        EXPECT_EQ (Access::expansionsPage (*mc).isVisible(), e.expansions) << where;
    }
}

TEST_F (MainComponentPages, EditorPagesCollapseAndReopenTheLeftPanel)
{
    // A reference to the component's own flag, so each check below sees what the latest setPage
    // left in it.
    auto& collapsed = Access::assetBrowserCollapsed (*mc);

    // The steps form one sequence: each page starts from the collapse state the page before it
    // left.
    mc->setPage (1);
    EXPECT_FALSE (collapsed);

    mc->setPage (3);
    EXPECT_TRUE (collapsed);
    EXPECT_TRUE (Access::showAssetBrowserButton (*mc).isVisible());
    EXPECT_EQ (Access::showAssetBrowserButton (*mc).getBounds(), Rect (4, 122, 42, 774));

    // Page 2 opens the panel by itself, although page 3 has just collapsed it.
    mc->setPage (2);
    EXPECT_FALSE (collapsed);
    EXPECT_TRUE (Access::leftResizeBar (*mc)->isVisible());
    EXPECT_FALSE (Access::showAssetBrowserButton (*mc).isVisible());

    // The Synth Editor collapses it without offering it; the designer keeps the collapse.
    mc->setPage (4);
    EXPECT_TRUE (collapsed);
    EXPECT_FALSE (Access::leftResizeBar (*mc)->isVisible());
    EXPECT_FALSE (Access::showAssetBrowserButton (*mc).isVisible());

    mc->setPage (1);
    EXPECT_TRUE (collapsed);
    EXPECT_TRUE (Access::showAssetBrowserButton (*mc).isVisible());
}

TEST_F (MainComponentPages, ResizedPlacesTheExistingParts)
{
    mc->setPage (2);
    EXPECT_EQ (Access::leftResizeBar (*mc)->getBounds(), Rect (300, 118, 4, 782));
    // The dock takes its 460 pixels at the right.
    EXPECT_EQ (mc->getRightDockPanel()->getBounds(), Rect (1040, 118, 460, 782));
    // The title fills the gap between the resize bar and the dock: 1040 - 304 = 736.
    EXPECT_EQ (Access::pageTitle (*mc).getBounds(), Rect (304, 118, 736, 30));

    // Writing the flag moves nothing by itself; the setPage after it applies the new state.
    Access::rightPanelCollapsed (*mc) = true;
    mc->setPage (4);
    EXPECT_EQ (Access::showPropertiesButton (*mc).getBounds(), Rect (1450, 152, 46, 24));
    EXPECT_EQ (Access::pageTitle (*mc).getBounds(), Rect (0, 118, 1500, 30));

    mc->setPage (5);
    EXPECT_EQ (Access::expansionsPage (*mc).getBounds(), Rect (0, 148, 1500, 752));
    EXPECT_EQ (Access::pageTitle (*mc).getBounds(), Rect (0, 118, 1500, 30));

    // The resize alone must lay out the open page again: 700 - 148 = 552 high, with no setPage in
    // between.
    mc->setSize (1200, 700);
    EXPECT_EQ (Access::expansionsPage (*mc).getBounds(), Rect (0, 148, 1200, 552));

    mc->setPage (7);
    // A page that is left loses its bounds as well as its visibility.
    EXPECT_TRUE (Access::expansionsPage (*mc).getBounds().isEmpty());
}

TEST_F (MainComponentPages, ResizeBarDragStopsAt300And600)
{
    mc->setPage (2);
    auto* bar = Access::leftResizeBar (*mc);
    ASSERT_NE (bar, nullptr);
    EXPECT_EQ (bar->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));

    // Both start at the opposite of the expected value, so the checks pass only if the call has
    // written them.
    bool clicksSelf = false, clicksChildren = true;
    bar->getInterceptsMouseClicks (clicksSelf, clicksChildren);
    EXPECT_TRUE (clicksSelf);
    EXPECT_FALSE (clicksChildren);

    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    // Builds an event in the bar's own coordinates. The distance dragged is x - downX, and the
    // event counts as a drag only when the two differ.
    const auto event = [&] (float x, float downX)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (source, { x, 10.0f }, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, bar, bar, now,
                                 { downX, 10.0f }, now, 1, x != downX);
    };

    struct Drag
    {
        int startWidth;
        std::vector<float> moves;
        int expectedWidth;
    };

    // The width is the start width plus the latest move, held between 300 and 600: 300 + 500 = 800
    // gives 600, and 300 - 100 = 200 gives 300. Moves do not add up: in the fifth drag 450 + 400
    // stops at 600, then 450 - 50 gives 400, where adding to the stopped width would give 550.
    const std::vector<Drag> drags{
        { 300, { 150.0f }, 450 },
        { 300, { 500.0f }, 600 },
        { 300, { -100.0f }, 300 },
        { 450, { -80.0f }, 370 },
        // Past the stop and back: the width follows the pointer again from the drag start.
        { 450, { 400.0f, -50.0f }, 400 },
        { 600, { -1000.0f, 10.0f }, 600 },
    };

    for (const auto& d : drags)
    {
        // The width is set directly and the bar placed with resized() before the press, because
        // the drag has to start from this width.
        Access::leftPanelWidth (*mc) = d.startWidth;
        mc->resized();
        bar->mouseDown (event (2.0f, 2.0f));

        // Every move is given relative to the press at 2, not to the move before it: 2 + 150
        // against 2 is a drag of 150.
        for (auto move : d.moves)
            bar->mouseDrag (event (2.0f + move, 2.0f));

        EXPECT_EQ (Access::leftPanelWidth (*mc), d.expectedWidth) << "from " << d.startWidth;
        // The owner laid itself out again: the bar follows the panel's edge.
        EXPECT_EQ (bar->getX(), d.expectedWidth) << "from " << d.startWidth;
    }
}

TEST_F (MainComponentPages, SnapshotsShowTheLayoutOfEachPage)
{
    // The images are saved for people to look at; the test itself judges only the pixels it reads
    // from memory.
    const auto screens = TestSupport::testHome().getChildFile ("screens");
    ASSERT_TRUE (screens.createDirectory());
    const auto background = Access::backgroundColour (*mc);
    const auto border = ThemeManager::getInstance().currentColours.border;

    for (int page : { 0, 1, 2, 3, 5, 8 })
    {
        mc->setPage (page);
        const auto image = snapshot();
        const auto where = "page " + std::to_string (page);
        ASSERT_EQ (image.getWidth(), 1500) << where;
        ASSERT_EQ (image.getHeight(), 900) << where;

        const auto titleArea = Access::pageTitle (*mc).getBounds();

        if (MainComponent::getPageTitle (page).isNotEmpty())
        {
            // One pixel unlike the background is enough, so this shows that something was drawn
            // but not which text.
            EXPECT_FALSE (allPixelsAre (image, titleArea, background)) << where << ": title drawn";
        }
        else if (page == MainComponent::homePageNumber)
        {
            // The home page's own background, left of its scroll bar, above its hero card's edge.
            EXPECT_TRUE (allPixelsAre (image, { 0, 118, 1490, 19 },
                                       ThemeManager::getInstance().currentColours.background))
                << where << ": no title";
            EXPECT_FALSE (Access::pageTitle (*mc).isVisible()) << where;
        }
        else
        {
            EXPECT_TRUE (allPixelsAre (image, { 0, 118, 1500, 30 }, background)) << where << ": no title";
        }

        // The top band holds the top bar's grey and the navigation bar's panel colour. Where no
        // page exists yet, the background shows; the designer's pages show its canvas there, in
        // the blank design's black, and the Settings page its first tab's colour.
        EXPECT_EQ (image.getPixelAt (750, 60).getARGB(), 0xff282828u) << where;
        // Halfway down the navigation strip: 68 + 50 / 2 = 93.
        EXPECT_EQ (image.getPixelAt (1000, 93).getARGB(),
                   ThemeManager::getInstance().currentColours.panelBackground.getARGB())
            << where;
        const bool designerPage =
            page == MainComponent::guiDesignerPage || page == MainComponent::fxEditorPage;
        // The Expansions page draws its own list there.
        if (page == MainComponent::settingsPage)
        {
            // Low enough to stay below the device selector's rows once it exists.
            EXPECT_EQ (image.getPixelAt (900, 880).getARGB(), 0xff222222u) << where;
        }
        else if (page == MainComponent::homePageNumber)
        {
            // The home page fills the page area.
            ASSERT_NE (Access::homePage (*mc), nullptr);
            EXPECT_TRUE (Access::homePage (*mc)->isVisible()) << where;
            EXPECT_EQ (Access::homePage (*mc)->getBounds(), juce::Rectangle<int> (0, 118, 1500, 782))
                << where;
        }
        else if (page != MainComponent::expansionsPageNumber)
        {
            // On page 2 this point lies between the resize bar's end at 304 and the dock's edge at
            // 1040, so it shows the page and no side panel.
            EXPECT_EQ (image.getPixelAt (900, 500).getARGB(),
                       designerPage ? juce::Colours::black.getARGB() : background.getARGB())
                << where;
        }

        if (page == 2)
        {
            // The bar covers x 300 to 303 but draws its line in column 302 only; the columns
            // checked beside it must show the background.
            EXPECT_EQ (image.getPixelAt (302, 500).getARGB(), border.getARGB()) << "resize bar line";
            EXPECT_EQ (image.getPixelAt (300, 500).getARGB(), background.getARGB()) << "left of the line";
            EXPECT_EQ (image.getPixelAt (303, 500).getARGB(), background.getARGB()) << "right of the line";
        }

        if (page == 3)
        {
            EXPECT_FALSE (allPixelsAre (image, Access::showAssetBrowserButton (*mc).getBounds(), background))
                << "Show button drawn";
        }

        const auto file = screens.getChildFile ("page-" + juce::String (page) + ".png");
        // FileOutputStream writes on at the end of an existing file, so an image from an earlier
        // run has to be deleted first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out)) << where;
    }
}

TEST_F (MainComponentPages, PaintFillsTheBackgroundColourAfterAThemeChange)
{
    auto& theme = ThemeManager::getInstance();
    mc->setPage (2);

    // The page leaves the strip right of its editing buttons to the main component.
    const juce::Point<int> uncovered (950, 660);
    // The theme belongs to the shared ThemeManager and not to mc, so the component has to pick up
    // the change from there.
    theme.setTheme (0);
    EXPECT_EQ (snapshot().getPixelAt (uncovered.x, uncovered.y).getARGB(),
               Access::backgroundColour (*mc).getARGB());

    const auto changed = juce::Colour (0xff204060);
    // Written past the theme on purpose, to tell two sources apart: the open strip and the bar's
    // edge must follow this member, while the bar's line keeps the theme's border colour.
    Access::backgroundColour (*mc) = changed;
    const auto image = snapshot();
    EXPECT_EQ (image.getPixelAt (uncovered.x, uncovered.y).getARGB(), changed.getARGB());
    EXPECT_EQ (image.getPixelAt (300, 500).getARGB(), changed.getARGB());
    EXPECT_EQ (image.getPixelAt (302, 500).getARGB(), theme.currentColours.border.getARGB())
        << "the resize bar follows the theme";

    theme.setTheme (1);
    // The expected colour is read from the component after the switch, so the check does not
    // depend on which colour theme 1 brings.
    EXPECT_EQ (snapshot().getPixelAt (900, 500).getARGB(), Access::backgroundColour (*mc).getARGB());
}
