/*
 * Checks the store page twice over: by the bounds its parts take at given sizes, and by the pixels
 * it paints. The layout tests set a size and compare rectangles, and the card arithmetic proved on
 * the grid alone returns inside the whole view. The category test drives real button clicks
 * through the message queue, so it has to pump messages before it looks. The snapshot test renders
 * the view into an image without any window; each change of scroll position or hover needs a new
 * picture before pixels are compared, which the two colour helpers do with a tolerance.
 */
#include "App/Marketplace.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using MarketRect = juce::Rectangle<int>;

/** Whether two colours differ by at most the tolerance in each channel. */
bool marketColourNear (juce::Colour actual, juce::Colour expected, int tolerance)
{
    // The channels promote to int before the subtraction, so a darker actual value gives a
    // negative difference instead of wrapping. With tolerance 2, 0x1a against 0x1e differs by 4
    // and fails.
    return std::abs (actual.getRed() - expected.getRed()) <= tolerance &&
           std::abs (actual.getGreen() - expected.getGreen()) <= tolerance &&
           std::abs (actual.getBlue() - expected.getBlue()) <= tolerance &&
           std::abs (actual.getAlpha() - expected.getAlpha()) <= tolerance;
}

/** Whether text in the colour was drawn on the background in the area: some pixel lies at least
    half way from the background to the colour, on the line between them (anti-aliased edges). */
bool marketAreaHasText (const juce::Image& image, MarketRect area, juce::Colour background,
                        juce::Colour colour)
{
    // getBottom() and getRight() lie one past the area, so the area's last row and column are
    // still visited.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            // Only red measures the coverage, so the two colours must differ in red or this
            // divides by zero. For fill 0x22 (34) and price text 0x90 (144), a pixel with red 89
            // gives (89 - 34) / (144 - 34) = 0.5, just enough.
            const auto coverage = (pixel.getFloatRed() - background.getFloatRed()) /
                                  (colour.getFloatRed() - background.getFloatRed());
            // The other channels must fit the same mix; otherwise a foreign colour that merely has
            // enough red would pass as text. Above a coverage of 1, interpolatedWith() returns the
            // text colour itself, so a pixel with far more red fails too.
            if (coverage >= 0.5f &&
                marketColourNear (pixel, background.interpolatedWith (colour, coverage), 8))
                return true;
        }

    return false;
}

::testing::AssertionResult marketPixelIs (const juce::Image& image, juce::Point<int> at,
                                          juce::Colour expected, int tolerance = 2)
{
    const auto actual = image.getPixelAt (at.x, at.y);
    if (marketColourNear (actual, expected, tolerance))
        return ::testing::AssertionSuccess();

    // Returned instead of asserted, so the failure is reported at the caller's line, with the
    // position and both colours in it.
    return ::testing::AssertionFailure() << "at " << at.toString() << ": " << actual.toDisplayString (true)
                                         << ", expected " << expected.toDisplayString (true);
}
} // namespace

// A card is 220 by 280 with a gap of 16, so columns repeat every 236 pixels and rows every 296. At
// width 740, (740 - 16) / 236 gives 3 columns, and twelve cards make 4 rows: 4 * 296 + 16 = 1200.
// 251 and 252 lie on either side of the first full column, and neither they nor width 0 may fall
// below one column. A grid that starts taller than its rows, 2000 here, keeps its height.
TEST (MarketplaceGrid, ColumnsRowsAndHeightFollowTheWidth)
{
    struct Case
    {
        int width, startHeight, columns, height;
    };

    for (const auto& c : { Case{ 740, 0, 3, 1200 }, Case{ 251, 0, 1, 12 * 296 + 16 }, Case{ 252, 0, 1, 3568 },
                           Case{ 0, 0, 1, 3568 }, Case{ 1000, 0, 4, 904 }, Case{ 740, 2000, 3, 2000 },
                           Case{ 3000, 0, 12, 312 } })
    {
        SCOPED_TRACE (juce::String (c.width) + " from " + juce::String (c.startHeight));
        Marketplace::ProductGrid grid;
        grid.setSize (c.width, c.startHeight);
        // setSize() calls resized() only when the size changes. A new grid is already 0 by 0, so
        // that case would never be laid out without this call.
        grid.resized();

        EXPECT_EQ (Marketplace::ProductGrid::columnsForWidth (c.width), c.columns);
        EXPECT_EQ (grid.getHeight(), c.height);
        ASSERT_EQ (grid.cards.size(), 12);

        // Cards fill row by row: in three columns card 4 is in column 1 of row 1, at (252, 312).
        for (int i = 0; i < grid.cards.size(); ++i)
            EXPECT_EQ (grid.cards[i]->getBounds(),
                       MarketRect ((i % c.columns) * 236 + 16, (i / c.columns) * 296 + 16, 220, 280))
                << i;
    }
}

TEST (MarketplaceView, LaysOutItsPartsAndGivesTheGridTheViewportsWidth)
{
    Marketplace view;
    EXPECT_TRUE (view.isOpaque());
    view.setSize (960, 800);

    EXPECT_EQ (view.getSearchBar().getBounds(), MarketRect (0, 0, 960, 56));
    EXPECT_EQ (view.getSidebar().getBounds(), MarketRect (0, 56, 200, 744));
    EXPECT_EQ (view.getBanner().getBounds(), MarketRect (200, 56, 760, 140));
    EXPECT_EQ (view.getViewport().getBounds(), MarketRect (200, 196, 760, 604));
    EXPECT_EQ (view.getViewport().getViewedComponent(), &view.getGrid());

    // 740 pixels: three columns of four rows.
    EXPECT_EQ (view.getGrid().getWidth(), 740);
    // Taller than the viewport's 604 pixels, which is why the vertical scroll bar shows below.
    EXPECT_EQ (view.getGrid().getHeight(), 1200);
    EXPECT_EQ (view.getGrid().cards[11]->getBounds(), MarketRect (488, 904, 220, 280));
    EXPECT_FALSE (view.getViewport().getHorizontalScrollBar().isVisible());
    EXPECT_TRUE (view.getViewport().getVerticalScrollBar().isVisible());

    // Search bar: 150 sort, 10, 80 filters, 10, the field.
    auto& bar = view.getSearchBar();
    // Laid out from the right edge, 12 in: 960 - 12 - 150 = 798, then 798 - 10 - 80 = 708. The
    // field takes what is left, from 12 to 698.
    EXPECT_EQ (bar.sortSelector.getBounds(), MarketRect (798, 8, 150, 40));
    EXPECT_EQ (bar.filtersButton.getBounds(), MarketRect (708, 8, 80, 40));
    EXPECT_EQ (bar.searchField.getBounds(), MarketRect (12, 8, 686, 40));
    EXPECT_EQ (bar.sortSelector.getSelectedId(), 1);
    EXPECT_EQ (bar.sortSelector.getNumItems(), 5);
    EXPECT_EQ (bar.searchField.getTextToShowWhenEmpty(), "Search instruments, effects, samples...");

    // Sidebar buttons: 32 high, 4 apart, below the title.
    auto& sidebar = view.getSidebar();
    ASSERT_EQ (sidebar.categoryButtons.size(), 9);
    EXPECT_EQ (sidebar.categoryButtons[0]->getBounds(), MarketRect (12, 54, 176, 32));
    EXPECT_EQ (sidebar.categoryButtons[8]->getBounds(), MarketRect (12, 54 + 8 * 36, 176, 32));

    // Banner: the button at the right, centred; the title and subtitle at its left.
    auto& banner = view.getBanner();
    // 760 - 30 - 100 = 630 across and (140 - 36) / 2 = 52 down. The labels end at 610, 20 before
    // the button.
    EXPECT_EQ (banner.exploreButton.getBounds(), MarketRect (630, 52, 100, 36));
    EXPECT_EQ (banner.titleLabel.getBounds(), MarketRect (30, 20, 580, 40));
    EXPECT_EQ (banner.subtitleLabel.getBounds(), MarketRect (30, 60, 580, 30));
    EXPECT_EQ (banner.titleLabel.getText(), "Featured: Ennoray Collection");

    // A card: the buttons share the row below the painted part.
    auto& card = *view.getGrid().cards[0];
    EXPECT_EQ (card.getButton.getBounds(), MarketRect (12, 240, 96, 28));
    EXPECT_EQ (card.previewButton.getBounds(), MarketRect (112, 240, 96, 28));

    // A narrow view still shows one column.
    view.setSize (300, 800);
    // 300 - 200 for the sidebar - 20 = 80, the same 20 that made 760 into 740. The card keeps its
    // 220 pixels although the grid is narrower.
    EXPECT_EQ (view.getGrid().getWidth(), 80);
    EXPECT_EQ (view.getGrid().cards[1]->getBounds(), MarketRect (16, 312, 220, 280));
}

TEST (MarketplaceView, CategoriesAreOneRadioGroupStartingAtAllProducts)
{
    Marketplace view;
    auto& buttons = view.getSidebar().categoryButtons;
    juce::StringArray names;
    for (auto* button : buttons)
        names.add (button->getButtonText());
    EXPECT_EQ (names, juce::StringArray ({ "All Products", "Instruments", "Synths", "Samplers", "Effects",
                                           "Sound Packs", "Presets", "Templates", "Free" }));

    // Joins the names of all lit buttons, so two lit at once or none at all fail the comparison as
    // well.
    const auto onButtons = [&buttons]
    {
        juce::StringArray on;
        for (auto* button : buttons)
            if (button->getToggleState())
                on.add (button->getButtonText());
        return on.joinIntoString (",");
    };
    EXPECT_EQ (onButtons(), "All Products");

    // triggerClick() only posts the click, so the toggle changes once messages are pumped.
    buttons[1]->triggerClick();
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return onButtons() == "Instruments"; })) << onButtons();

    // Clicked again it stays on.
    buttons[1]->triggerClick();
    // Waiting for "Instruments" would succeed at once here, before the click is handled. The
    // callback is posted after the click and so arrives after it: once it has run, the click has
    // had its effect.
    bool later = false;
    juce::MessageManager::callAsync ([&later] { later = true; });
    ASSERT_TRUE (TestSupport::pumpUntil ([&later] { return later; }));
    EXPECT_EQ (onButtons(), "Instruments");
}

// The stars count whole points and the number is rounded by itself, so 2.99 shows two stars beside
// "3.0". Outside 0 to 5 the stars stop at none or five, while the number stays as given.
TEST (MarketplaceCard, RatingTextHasFiveMarksAndTheValue)
{
    struct Case
    {
        float rating;
        const char* text;
    };

    for (const auto& c :
         { Case{ 4.5f, "****- 4.5" }, Case{ 0.0f, "----- 0.0" }, Case{ 5.0f, "***** 5.0" },
           Case{ 2.99f, "**--- 3.0" }, Case{ 9.0f, "***** 9.0" }, Case{ -1.0f, "----- -1.0" } })
        EXPECT_EQ (Marketplace::ProductCard::ratingText (c.rating), juce::String (c.text)) << c.rating;
}

TEST (MarketplaceView, SnapshotShowsTheStoreFront)
{
    Marketplace view;
    view.setSize (960, 800);
    const auto shot = [&view] { return view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f); };
    auto image = shot();
    ASSERT_EQ (image.getWidth(), 960);

    // The bars and the page background.
    EXPECT_TRUE (marketPixelIs (image, { 4, 4 }, juce::Colour (0xff1a1a1a)));
    EXPECT_TRUE (marketPixelIs (image, { 400, 55 }, juce::Colour (0xff333333), 40)); // the line under the bar
    EXPECT_TRUE (marketPixelIs (image, { 100, 700 }, juce::Colour (0xff1e1e1e)));
    EXPECT_TRUE (marketPixelIs (image, { 0, 700 }, juce::Colour (0xff333333))); // the sidebar's border
    EXPECT_TRUE (
        marketPixelIs (image, { 204, 200 + 4 }, juce::Colour (0xff141414))); // left of the first card

    // The banner: the gradient inside its rounded rectangle, the page colour in its corner.
    const auto bannerTopLeft = view.getBanner().getPosition();
    EXPECT_TRUE (marketPixelIs (image, bannerTopLeft + juce::Point<int> (2, 2), juce::Colour (0xff141414)));
    {
        const juce::ColourGradient gradient (juce::Colour (0xff3a7bd5), 0.0f, 0.0f, juce::Colour (0xff8e44ad),
                                             760.0f, 140.0f, false);
        // The gradient runs along the banner's diagonal, so a point's colour depends on its
        // projection onto that line: (40 * 760 + 100 * 140) / (760² + 140²) is about 0.074.
        const juce::Point<int> at (40, 100);
        const auto t = (at.x * 760.0 + at.y * 140.0) / (760.0 * 760.0 + 140.0 * 140.0);
        EXPECT_TRUE (marketPixelIs (image, bannerTopLeft + at, gradient.getColourAtPosition (t), 4));
    }

    // The first card: its artwork from the accent down to the darker accent, its fill, its price.
    auto& card = *view.getGrid().cards[0];
    // Converts at each call, so the result follows the scroll position. Unscrolled, card point (6,
    // 4) lies at (200 + 16 + 6, 196 + 16 + 4) = (222, 216).
    const auto inView = [&view, &card] (int x, int y)
    { return view.getLocalPoint (&card, juce::Point<int> (x, y)); };
    const juce::Colour accent (0xff800080);
    EXPECT_TRUE (marketPixelIs (image, inView (6, 4), accent, 6));
    EXPECT_TRUE (marketPixelIs (image, inView (6, 115), accent.darker (0.5f), 6));
    const juce::Colour cardFill (0xff222222);
    EXPECT_TRUE (marketPixelIs (image, inView (5, 222), cardFill));
    const MarketRect priceLine (view.getLocalPoint (&card, juce::Point<int> (10, 186)), inView (120, 210));
    EXPECT_TRUE (marketAreaHasText (image, priceLine, cardFill, juce::Colour (0xff90ee90)));
    const MarketRect ratingLine (inView (10, 168), inView (120, 186));
    EXPECT_TRUE (marketAreaHasText (image, ratingLine, cardFill, juce::Colour (0xffffd700)));

    // "FREE" is a price like any other.
    auto& freeCard = *view.getGrid().cards[6];
    // Card 6 starts row 2 at 2 * 296 + 16 = 608 in the grid, which is 804 in the view and below
    // its 800 pixels. Scrolled by one row it starts at 508, and its price line ends at 718.
    EXPECT_EQ (freeCard.price, "FREE");
    // The seventh card is scrolled out of view at first.
    view.getViewport().setViewPosition (0, 296);
    image = shot();
    const MarketRect freePriceShown (view.getLocalPoint (&freeCard, juce::Point<int> (10, 186)),
                                     view.getLocalPoint (&freeCard, juce::Point<int> (120, 210)));
    ASSERT_LT (freePriceShown.getBottom(), 800);
    EXPECT_TRUE (marketAreaHasText (image, freePriceShown, cardFill, juce::Colour (0xff90ee90)));
    // Back to the top, since the hover checks read the first card, which the scrolling had moved
    // partly behind the banner.
    view.getViewport().setViewPosition (0, 0);

    // A hovered card is lighter, with a lighter outline; leaving restores it.
    const auto now = juce::Time::getCurrentTime();
    // Made by hand and passed straight to the card, so the result does not depend on where the
    // real mouse is.
    const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f,
                                  0.0f, 0.0f, &card, &card, now, {}, now, 1, false);
    card.mouseEnter (event);
    EXPECT_TRUE (card.hovered);
    image = shot();
    EXPECT_TRUE (marketPixelIs (image, inView (5, 222), juce::Colour (0xff2a2a2a)));
    card.mouseExit (event);
    EXPECT_FALSE (card.hovered);
    image = shot();
    EXPECT_TRUE (marketPixelIs (image, inView (5, 222), cardFill));
}
