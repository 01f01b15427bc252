/*
 * Tests the home page without a main window: its layout numbers, painted pixels, gallery cards,
 * the addresses its clicks open, and how it closes during a stalled download. The fixture builds a
 * 1200 x 900 page for a user without projects and waits for its catalogue run to end, so that
 * tests can hand in their own results through showCatalogResult. Painting records the card
 * rectangles, so a snapshot has to come before they are read or clicked. The HomePageCatalog tests
 * instead fetch from a local server whose address they save in the settings, and they delete those
 * settings at the end.
 */
#include "StandInServer.h"
#include "StandInXdgOpen.h"
#include "TestSupport.h"

#include "App/HomePage.h"
#include "Common/Services/ThemeManager.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{
const juce::String homeTestSite (kellsmarketWebsiteUrl);

// Slug and id stay unset, so an item made without an address can be linked by its title alone.
MarketplaceGalleryItem homeTestItem (const juce::String& title, const juce::String& url = {})
{
    MarketplaceGalleryItem item;
    item.title = title;
    item.description = title + " description";
    item.productUrl = url;
    return item;
}

// One solid colour, so a painted pixel can be compared without knowing how the cover was scaled or
// cropped.
juce::Image homeTestCover (juce::Colour colour)
{
    juce::Image image (juce::Image::RGB, 64, 64, true);
    image.clear (image.getBounds(), colour);
    return image;
}

// itemCount is the number of live products, galleryCount the number of cards asked for. With (3,
// 6) the page shows six cards, three of them placeholders; with (3, 1) it still shows all three
// products.
KellsmarketCatalogResult homeTestResult (int itemCount, int galleryCount)
{
    KellsmarketCatalogResult result;
    result.galleryCount = galleryCount;
    for (int i = 0; i < itemCount; ++i)
        result.items.add (
            homeTestItem ("Product " + juce::String (i), "https://example.test/p" + juce::String (i)));
    return result;
}

// Each channel is compared by itself and alpha is ignored. The tolerance absorbs rounding from
// blending: at 6, a red of 106 still matches 100, while 107 does not.
bool homeTestNear (juce::Colour actual, juce::Colour expected, int tolerance = 6)
{
    return std::abs (actual.getRed() - expected.getRed()) <= tolerance &&
           std::abs (actual.getGreen() - expected.getGreen()) <= tolerance &&
           std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
}

// Gives the colour expected where the page paints a translucent fill over an opaque one, such as
// the accent at 0.08 over surfaceAlt.
juce::Colour homeTestOver (juce::Colour under, juce::Colour over) { return under.overlaidWith (over); }

/** While it lives, HOME and XDG_CONFIG_HOME point at a fresh user without projects: the other
    tests of the run leave templates and projects in the shared one. */
class HomeTestEmptyUser
{
public:
    // The old values are read in the initialiser list, before the body overwrites the variables,
    // so the destructor has them to put back.
    HomeTestEmptyUser()
        : folder (TestSupport::freshFolder ("home-page/user"))
        , previousHome (juce::SystemStats::getEnvironmentVariable ("HOME", {}))
        , previousConfig (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {}))
    {
        folder.getChildFile (".config").createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", folder.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    }

    // The environment belongs to the whole process: left as it is, it would send the tests that
    // follow to this folder.
    ~HomeTestEmptyUser()
    {
        ::setenv ("HOME", previousHome.toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", previousConfig.toRawUTF8(), 1);
    }

    const juce::File folder;

private:
    const juce::String previousHome, previousConfig;
};

/** A home page at a known size whose catalogue run (against the closed test port) is over. */
struct HomePageFixture : public ::testing::Test
{
    void SetUp() override { makePage(); }

    void makePage()
    {
        // The old page goes before the new one is made. A plain assignment would build the second
        // page while the first, with its catalogue run, was still alive.
        page = nullptr;
        page = std::make_unique<HomePage>();
        page->setSize (1200, 900);
        // A run that ended later could replace the result a test has just passed to
        // showCatalogResult.
        ASSERT_TRUE (TestSupport::waitUntil ([this] { return ! content().isFetchingCatalog(); }, 20000));
    }

    HomePageLandingContent& content() { return page->getLandingContent(); }

    // Besides giving the picture, the painting records the gallery's card rectangles and places
    // the Browse Projects button. At scale 1.0 a pixel of the image has the same coordinates as
    // the content, so layout numbers serve directly as probe points.
    juce::Image snapshot()
    {
        return content().createComponentSnapshot (content().getLocalBounds(), true, 1.0f);
    }

    // Calls mouseUp directly with a single click that was not dragged, pressed and released at the
    // same point. The position is in the content's own coordinates, and no window is needed.
    void click (juce::Point<float> at)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent event (source, at, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &content(), &content(),
                                      now, at, now, 1, false);
        content().mouseUp (event);
    }

    // Declared before the page, so HOME already points at the empty user when SetUp builds the
    // page, and is restored only after the page has been destroyed.
    HomeTestEmptyUser user;
    std::unique_ptr<HomePage> page;
    // Expected colours are taken from the theme the page paints with, so the pixel checks hold no
    // copies of theme values.
    const ThemeColours& colours = ThemeManager::getInstance().currentColours;
};
} // namespace

//==============================================================================
TEST_F (HomePageFixture, LaysOutTheHeroSectionsAndButtons)
{
    const auto layout = HomePageLayout::forWidth (1200);
    using R = juce::Rectangle<int>;
    // The sections are stacked with 16 between them: the hero ends at 20 + 300 = 320, so the
    // account section starts at 336; that ends at 586, the gallery starts at 602 and ends at 992,
    // and the recent section starts at 1008. It ends at 1300, and a margin of 20 gives the
    // content's height of 1320. The width of 1160 is 1200 less 20 on each side.
    EXPECT_EQ (content().getBounds(), R (0, 0, 1200, 1320));
    EXPECT_EQ (layout.hero, R (20, 20, 1160, 300));
    EXPECT_EQ (layout.newProjectButton, R (38, 260, 140, 34));
    EXPECT_EQ (layout.openProjectButton, R (188, 260, 140, 34));
    EXPECT_EQ (layout.projectPanel, R (710, 46, 444, 248));
    // The list sits 14 inside the panel at the left, right and bottom: 710 + 14 = 724, 444 - 28 =
    // 416, and 122 + 158 = 280, which is 14 above the panel's end at 294.
    EXPECT_EQ (layout.projectList, R (724, 122, 416, 158));
    EXPECT_EQ (layout.accountSection, R (20, 336, 1160, 250));
    EXPECT_EQ (layout.gallerySection, R (20, 602, 1160, 390));
    EXPECT_EQ (layout.recentSection, R (20, 1008, 1160, 292));
    EXPECT_EQ (layout.loginButton, R (36, 533, 118, 32));
    EXPECT_EQ (layout.registerButton, R (162, 533, 128, 32));
    // The two upper buttons share the width of 569 with a gap of 8. The remaining 561 is odd, so
    // one gets 280 and the other 281, and both rows end at 1164.
    EXPECT_EQ (layout.browseSamplesButton, R (595, 498, 280, 32));
    EXPECT_EQ (layout.oneShotsButton, R (883, 498, 281, 32));
    EXPECT_EQ (layout.expansionsButton, R (595, 538, 569, 32));

    EXPECT_EQ (content().newProjectButton.getBounds(), layout.newProjectButton);
    EXPECT_EQ (content().openProjectButton.getBounds(), layout.openProjectButton);
    EXPECT_EQ (content().projectList.getBounds(), layout.projectList);
    EXPECT_EQ (content().loginButton.getBounds(), layout.loginButton);
    EXPECT_EQ (content().expansionsButton.getBounds(), layout.expansionsButton);
    EXPECT_EQ (content().projectList.getRowHeight(), 58);

    // Browse Projects is placed by the paint: 20 below the section's header, 160 x 24.
    snapshot();
    // The 1024 is the recent section's top at 1008 plus an inset of 16. With the header's 44 and
    // the gap of 20, the button's top is at 1088.
    EXPECT_EQ (content().browseProjectsButton.getBounds(), R (36, 1024 + 44 + 20, 160, 24));

    // The project column keeps between 360 and 460 pixels, and nothing is ever negative.
    EXPECT_EQ (HomePageLayout::forWidth (600).projectColumn.getWidth(), 360);
    EXPECT_EQ (HomePageLayout::forWidth (3000).projectColumn.getWidth(), 460);
    // These widths include some smaller than the margins: at 30, taking 20 off each side would
    // leave -10, so the layout has to stop at zero.
    for (int width : { 0, 30, 100, 300 })
    {
        SCOPED_TRACE (width);
        const auto small = HomePageLayout::forWidth (width);
        for (const auto& r : { small.hero, small.heroInner, small.newProjectButton, small.openProjectButton,
                               small.projectColumn, small.projectPanel, small.projectList,
                               small.accountSection, small.loginButton, small.registerButton,
                               small.browseSamplesButton, small.oneShotsButton, small.expansionsButton })
        {
            EXPECT_GE (r.getWidth(), 0);
            EXPECT_GE (r.getHeight(), 0);
        }
    }

    // The scroll bar is vertical only, 10 wide, over the content.
    EXPECT_TRUE (page->getViewport().isVerticalScrollBarShown());
    EXPECT_FALSE (page->getViewport().isHorizontalScrollBarShown());
    // The content is 1320 high in a page of 900, hence the bar. The content nevertheless keeps its
    // full width of 1200, as checked above, because the bar takes no room from it.
    EXPECT_EQ (page->getViewport().getScrollBarThickness(), 10);
}

TEST_F (HomePageFixture, PaintsTheHeroCardAndTheEmptyListText)
{
    // Holds because the fixture's user has a fresh home folder; the pixel checks below depend on
    // it.
    ASSERT_TRUE (content().getRecentProjects().isEmpty());
    const auto layout = HomePageLayout::forWidth (1200);
    const auto image = snapshot();

    // The probes keep clear of text and controls: y 316 is just above the hero's end at 320, y 290
    // lies between the list's end at 280 and the panel's at 294, and (5, 5) is in the outer
    // margin.
    EXPECT_TRUE (homeTestNear (image.getPixelAt (50, 316), colours.surfaceAlt));
    EXPECT_TRUE (homeTestNear (image.getPixelAt (layout.projectPanel.getCentreX(), 290),
                               homeTestOver (colours.surfaceAlt, colours.accent.withAlpha (0.08f))));
    EXPECT_TRUE (homeTestNear (image.getPixelAt (5, 5), colours.background));

    // Takes the area's top left pixel as the background and counts the pixels that differ from it
    // by more than 20 in some channel. The area must therefore begin on a blank pixel, or the
    // count would be turned round.
    const auto countTextPixels = [&] (juce::Rectangle<int> area)
    {
        int count = 0;
        const auto fill = image.getPixelAt (area.getX(), area.getY());
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += homeTestNear (image.getPixelAt (x, y), fill, 20) ? 0 : 1;
        return count;
    };

    // The headline, and the empty list's text in the middle of the list.
    EXPECT_GT (countTextPixels ({ 38, 74, 400, 48 }), 200);
    // The strip runs from y 192 to 232, since the list starts at 122 and 70 is trimmed. A first
    // row of 58 ends at 180, so a single project leaves the strip empty.
    const auto middle = layout.projectList.reduced (12, 0).withTrimmedTop (70).withHeight (40);
    EXPECT_GT (countTextPixels (middle), 50);

    // With a project the list shows rows instead, and the middle stays empty.
    const auto folder =
        juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("KavrinoProjects");
    ASSERT_TRUE (folder.createDirectory());
    const auto project = folder.getChildFile ("HomeOne.kvrno");
    ASSERT_TRUE (project.replaceWithText ("<KAVRINO_STATE/>"));
    // The page is built again so that its recent list takes in the file just written.
    makePage();
    ASSERT_EQ (content().getRecentProjects().size(), 1);
    EXPECT_EQ (content().getRecentProjects()[0].name, "HomeOne");
    const auto withRow = snapshot();
    int middlePixels = 0;
    const auto fill = withRow.getPixelAt (middle.getX(), middle.getY());
    for (int y = middle.getY(); y < middle.getBottom(); ++y)
        for (int x = middle.getX(); x < middle.getRight(); ++x)
            middlePixels += homeTestNear (withRow.getPixelAt (x, y), fill, 20) ? 0 : 1;
    EXPECT_EQ (middlePixels, 0);
    // Reached only after a failed check: the painting is kept as a picture to look at. The stream
    // opens an existing file at its end, so it is moved back to the start before writing.
    if (middlePixels != 0)
    {
        juce::FileOutputStream out (juce::File ("/tmp/home-debug.png"));
        out.setPosition (0);
        juce::PNGImageFormat().writeImageToStream (withRow, out);
    }
    EXPECT_TRUE (folder.deleteRecursively());
}

TEST_F (HomePageFixture, PaintsTheAccountSectionsTwoBoxes)
{
    const auto image = snapshot();
    // The points avoid the buttons: the register button ends at x 290, and the upper buttons on
    // the right start at y 498.
    EXPECT_TRUE (homeTestNear (image.getPixelAt (500, 545),
                               homeTestOver (colours.surfaceAlt, colours.accent.withAlpha (0.08f))));
    EXPECT_TRUE (homeTestNear (
        image.getPixelAt (880, 495),
        homeTestOver (colours.surfaceAlt, colours.accent.withRotatedHue (0.14f).withAlpha (0.08f))));
    // Between the boxes, the section's own fill.
    EXPECT_TRUE (homeTestNear (image.getPixelAt (586, 500), colours.surfaceAlt));
}

TEST_F (HomePageFixture, TheGalleryShowsLiveCardsThenPlaceholders)
{
    const juce::Colour cardFill (0xff111820);
    // Where the cards begin: the gallery section's top at 602, its inset of 16, the header's 44
    // and a gap of 14 make 676.
    const float areaTop = 602 + 16 + 44 + 14;

    // Before any item: four placeholders in a row, none clickable.
    {
        KellsmarketCatalogResult result;
        result.galleryCount = 4;
        content().showCatalogResult (result);
        const auto image = snapshot();
        const auto& cards = content().getCardRectangles();
        ASSERT_EQ (cards.size(), 4);
        for (const auto& card : cards)
            EXPECT_TRUE (card.isEmpty());
        // Cards are 273 wide with gaps of 12, so a new one starts every 285 pixels. The probes are
        // 250 into the first and the fourth card, at x 286 and 1141, and 4 below the top edge.
        EXPECT_TRUE (homeTestNear (image.getPixelAt (36 + 250, (int) areaTop + 4), cardFill));
        EXPECT_TRUE (homeTestNear (image.getPixelAt (36 + 3 * 285 + 250, (int) areaTop + 4), cardFill));
    }

    // A failure message stands above them in amber and moves the cards down.
    {
        KellsmarketCatalogResult result;
        result.message = KellsmarketCatalog::unreachableMessage;
        content().showCatalogResult (result);
        const auto image = snapshot();
        // This point lies near the right end of the message strip, away from its text. The strip
        // pushes the cards down by 48, so the next probe is at 676 + 48 + 4 = 728.
        EXPECT_TRUE (
            homeTestNear (image.getPixelAt (1140, (int) areaTop + 19),
                          homeTestOver (colours.surfaceAlt, juce::Colour (0xffffc857).withAlpha (0.1f))));
        EXPECT_TRUE (homeTestNear (image.getPixelAt (36 + 250, (int) areaTop + 48 + 4), cardFill));
    }

    // Three live items of six: the live cards are recorded, the rest are placeholders.
    {
        // The three fields each drive one part of the picture checked below: the cover on card 0,
        // the pill on card 1 and the spotlight row above the grid.
        auto result = homeTestResult (3, 6);
        result.items.getReference (0).coverImage = homeTestCover (juce::Colours::orange);
        result.items.getReference (1).featured = true;
        result.spotlightDeveloper = "Ada";
        content().showCatalogResult (result);
        EXPECT_EQ (content().getGalleryLimit(), 6);
        const auto image = snapshot();
        const auto& cards = content().getCardRectangles();
        ASSERT_EQ (cards.size(), 6);
        // Live cards come first and in item order, so exactly the indices 3 to 5 must be empty.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ (cards[i].isEmpty(), i >= 3) << i;

        // The spotlight row moves the grid down by 32; two rows of four columns.
        EXPECT_FLOAT_EQ (cards[0].getY(), areaTop + 32);
        // The section's 1160 less an inset of 16 on each side is 1128. Four columns have three
        // gaps of 12, which leaves 1092, or 273 for a card. The height works the same way: 300
        // less the spotlight row's 32 and one gap of 12 is 256, or 128 for each row. Card 2 then
        // starts at 36 + 2 x 285 = 606.
        EXPECT_FLOAT_EQ (cards[0].getWidth(), (1128.0f - 36.0f) / 4.0f);
        EXPECT_FLOAT_EQ (cards[0].getHeight(), (300.0f - 32.0f - 12.0f) / 2.0f);
        EXPECT_FLOAT_EQ (cards[2].getX(), 36.0f + 2.0f * (273.0f + 12.0f));

        // The cover fills the bottom of card 0's media box; card 1 shows its spotlight pill.
        const auto cover = cards[0].reduced (12.0f);
        EXPECT_TRUE (homeTestNear (image.getPixelAt ((int) cover.getCentreX(), (int) cover.getBottom() - 3),
                                   juce::Colours::orange));
        const auto pill = cards[1].reduced (12.0f);
        // The pill ends at the card's inner right edge and is taken as 78 wide, so the probe is 6
        // inside its left end, ahead of the text. Card 2 is probed at the same place to show that
        // the colour comes from the pill.
        EXPECT_TRUE (homeTestNear (image.getPixelAt ((int) pill.getRight() - 78 + 6, (int) pill.getY() + 11),
                                   homeTestOver (cardFill, juce::Colour (0xffffc857).withAlpha (0.16f)), 8));
        // Card 2 has neither, and shows no pill there.
        const auto plain = cards[2].reduced (12.0f);
        EXPECT_TRUE (homeTestNear (
            image.getPixelAt ((int) plain.getRight() - 78 + 6, (int) plain.getY() + 11), cardFill));
    }

    // Eight items fill two full rows.
    {
        content().showCatalogResult (homeTestResult (8, 8));
        snapshot();
        const auto& cards = content().getCardRectangles();
        ASSERT_EQ (cards.size(), 8);
        for (const auto& card : cards)
            EXPECT_FALSE (card.isEmpty());
        // Card 4 begins the second row, so it shares its left edge with card 0. The last card ends
        // where the section's inner area does, at 36 + 1128 = 1164.
        EXPECT_FLOAT_EQ (cards[4].getX(), cards[0].getX());
        EXPECT_GT (cards[4].getY(), cards[3].getBottom());
        EXPECT_FLOAT_EQ (cards[7].getRight(), 1164.0f);
    }

    // One item is one full-width card, two are two columns, three give four columns.
    for (const auto& [count, width] : { std::pair{ 1, 1128.0f }, { 2, 558.0f }, { 3, 273.0f } })
    {
        SCOPED_TRACE (count);
        content().showCatalogResult (homeTestResult (count, 1));
        snapshot();
        ASSERT_EQ (content().getCardRectangles().size(), count == 3 ? 3 : count);
        EXPECT_FLOAT_EQ (content().getCardRectangles()[0].getWidth(), width);
    }
}

// Shows the order in which an address is chosen: the item's own address, then its slug, then its
// id, and last a search for its title. The first row has all four and still gives the address,
// with the spaces around it removed.
TEST (HomePageGalleryUrl, FollowsTheItemsAddressOrTheSitesProductPage)
{
    struct Case
    {
        // An expected value that starts with a slash is completed with the site's address before
        // the comparison; the others are compared as they stand.
        const char *url, *slug, *id, *title, *expected;
    };

    // Without a leading http or https, in either letter case, the text becomes a path on the site,
    // so "javascript:alert(1)" ends up as a page name and not as a scheme. Slug, id and title are
    // escaped: an unescaped "&x=1" would start a second parameter instead of staying part of the
    // slug.
    const Case cases[] = {
        { " https://example.test/p/1 ", "s", "1", "T", "https://example.test/p/1" },
        { "HTTP://example.test/x", "", "", "T", "HTTP://example.test/x" },
        { "/product/warm-pad", "s", "", "T", "/product/warm-pad" },
        { "product/warm-pad", "", "", "T", "/product/warm-pad" },
        { "javascript:alert(1)", "", "", "T", "/javascript:alert(1)" },
        { "", "warm pad&x=1", "7", "T", "/Marketplace?product=warm%20pad%26x%3d1" },
        { "", "", "7/8", "T", "/Marketplace?product=7%2f8" },
        { "", "", "", "Warm Pad #2", "/Marketplace?search=Warm%20Pad%20%232" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.url);
        MarketplaceGalleryItem item;
        item.productUrl = c.url;
        item.slug = c.slug;
        item.id = c.id;
        item.title = c.title;
        const juce::String expected (c.expected);
        const auto url = HomePageLandingContent::makeGalleryItemUrl (item);
        // Letter case is ignored here because an escape means the same either way: %3d and %3D are
        // both the equals sign.
        if (expected.startsWith ("/"))
            EXPECT_EQ (url.toLowerCase(), (homeTestSite + expected).toLowerCase());
        else
            EXPECT_EQ (url, expected);
    }
}

TEST_F (HomePageFixture, OnlyALiveCardOpensItsAddressThroughTheOpener)
{
    // Stands in for the system's opener while it lives and records the arguments of each run, so
    // no browser starts.
    const StandInXdgOpen opener ("home-page/opener");
    auto result = homeTestResult (2, 4);
    // Without an address of its own, this item has to be opened by its slug, whose space must come
    // out as %20.
    result.items.getReference (1).productUrl = {};
    result.items.getReference (1).slug = "second one";
    content().showCatalogResult (result);
    snapshot();
    const auto cards = content().getCardRectangles();
    ASSERT_EQ (cards.size(), 4);

    // A placeholder card, a point outside every card, the right and bottom edges of a card.
    const float placeholderX = cards[1].getRight() + 12.0f + cards[1].getWidth() / 2.0f;
    click ({ placeholderX, cards[1].getCentreY() });
    click ({ 5.0f, 5.0f });
    // A rectangle contains its left and top edges but not its right and bottom ones, so these two
    // points lie just outside card 0.
    click ({ cards[0].getRight(), cards[0].getCentreY() });
    click ({ cards[0].getCentreX(), cards[0].getBottom() });

    // Card 1's top left corner is inside it.
    click (cards[1].getTopLeft());
    auto runs = opener.waitForRuns (1);
    // One run after five clicks shows that the four before it opened nothing.
    ASSERT_EQ (runs.size(), 1u);
    EXPECT_EQ (runs[0].arguments, juce::StringArray (homeTestSite + "/Marketplace?product=second%20one"));

    click (cards[0].getCentre());
    runs = opener.waitForRuns (2);
    ASSERT_EQ (runs.size(), 2u);
}

TEST_F (HomePageFixture, TheAccountButtonsOpenTheSitesPages)
{
    const StandInXdgOpen opener ("home-page/links");
    juce::StringArray expected;
    // Spelling out std::pair in the first entry gives the list its element type; the plain braces
    // after it rely on that.
    for (const auto& [button, path] :
         { std::pair{ &content().loginButton, "/login" },
           { &content().registerButton, "/register" },
           { &content().browseSamplesButton, "/Marketplace?type=samples" },
           { &content().oneShotsButton, "/Marketplace?type=samples&search=one-shots" },
           { &content().expansionsButton, "/Marketplace?type=expansions&kavrino=1" } })
    {
        // triggerClick posts the click instead of performing it, so the links open while messages
        // are pumped below.
        button->triggerClick();
        expected.add (homeTestSite + path);
    }

    TestSupport::pumpUntil ([&] { return opener.runs().size() >= 5; }, 20000);
    juce::StringArray opened;
    for (const auto& run : opener.runs())
        opened.addArray (run.arguments);
    // The openers run as separate processes and can finish in a different order from the clicks,
    // so both lists are sorted before they are compared.
    opened.sort (false);
    expected.sort (false);
    EXPECT_EQ (opened, expected);
}

TEST_F (HomePageFixture, TheProjectButtonsAndRowsCallTheirCallbacks)
{
    int newCalls = 0, openCalls = 0;
    page->onNewProject = [&] { ++newCalls; };
    page->onOpenProject = [&] { ++openCalls; };
    content().newProjectButton.triggerClick();
    content().openProjectButton.triggerClick();
    content().browseProjectsButton.triggerClick();
    // Browse Projects shares the callback of Open Project, so three clicks make one new call and
    // two open calls.
    TestSupport::pumpUntil ([&] { return newCalls == 1 && openCalls == 2; });
    EXPECT_EQ (newCalls, 1);
    EXPECT_EQ (openCalls, 2);

    // Without callbacks nothing happens; a row outside the list opens nothing.
    juce::StringArray opened;
    content().onOpenRecentProject = [&] (const juce::String& path) { opened.add (path); };
    const auto event =
        juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                          0.0f, &content(), &content(), {}, {}, {}, 2, false);
    // This user's list is empty, so row 0 is as much outside it as -1 is.
    content().listBoxItemDoubleClicked (0, event);
    content().listBoxItemDoubleClicked (-1, event);
    EXPECT_TRUE (opened.isEmpty());
}

// Closes the page while its background run waits for an answer, first for the catalogue and then
// for a cover. Destroying the page has to end the wait in both places, or closing the program
// would hang with the server.
TEST (HomePageCatalog, AStalledServerLetsThePageCloseWithinTheWait)
{
    StandInServer server;
    ASSERT_TRUE (server.isRunning());
    KellsmarketSettings settings;
    settings.apiBaseUrl = server.url ("/");
    saveKellsmarketSettings (settings);

    for (const juce::String stalledPath : { "/functions/kavrinoCatalog", "/slow-cover.png" })
    {
        SCOPED_TRACE (stalledPath);
        auto* cases = new juce::DynamicObject();
        auto cover = StandInServer::makeCase (200, "x");
        auto catalog =
            StandInServer::makeCase (200, "{\"products\": [{\"title\": \"Slow\", \"cover_image\": \"" +
                                              server.url ("/slow-cover.png") + "\"}]}");
        (stalledPath == "/slow-cover.png" ? cover : catalog).getDynamicObject()->setProperty ("stall", 120);
        cases->setProperty ("/slow-cover.png", cover);
        cases->setProperty ("/functions/kavrinoCatalog", catalog);
        ASSERT_TRUE (server.setCases (juce::var (cases)));
        // Without this, the second round could find a request left from the first and close its
        // page too early.
        ASSERT_TRUE (server.clearRequests());

        auto page = std::make_unique<HomePage>();
        page->setSize (1200, 900);
        // The page is closed only after the server has seen the request, so the run is known to be
        // waiting at that moment.
        EXPECT_TRUE (TestSupport::waitUntil (
            [&]
            {
                for (const auto& request : server.getRequests())
                    if (request["path"].toString().startsWith (stalledPath))
                        return true;
                return false;
            },
            20000));

        // The steady clock is not moved by changes to the system time, so the measured span is the
        // real one.
        const auto start = std::chrono::steady_clock::now();
        page = nullptr;
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - start);
        // Well inside the 1500 ms after which the thread would be killed.
        EXPECT_LT (took.count(), 1000);

        // The repaint it could have posted finds the page gone.
        TestSupport::pumpMessages (50);
    }

    // These tests use the shared user, not the fixture's empty one. A settings file left behind
    // would send later pages to a server that has gone.
    getKellsmarketSettingsFile().deleteFile();
}

TEST (HomePageCatalog, ShowsTheStandInsProductsFromTheSettingsAddress)
{
    StandInServer server;
    ASSERT_TRUE (server.isRunning());
    auto* cases = new juce::DynamicObject();
    cases->setProperty (
        "/functions/kavrinoCatalog",
        StandInServer::makeCase (200, "{\"products\": [{\"title\": \"One\"}, {\"title\": \"Two\"}, "
                                      "{\"title\": \"Three\"}]}"));
    ASSERT_TRUE (server.setCases (juce::var (cases)));
    KellsmarketSettings settings;
    settings.apiBaseUrl = server.url ("/");
    // Six cards for three products: half the gallery must remain placeholders.
    settings.homeGalleryLimit = 6;
    saveKellsmarketSettings (settings);

    HomePage page;
    page.setSize (1200, 900);
    // Checked before any messages are pumped: the limit is taken from the settings when the page
    // is built.
    EXPECT_EQ (page.getLandingContent().getGalleryLimit(), 6);
    // The page is not on screen, so nothing paints it by itself. Each try therefore takes a
    // snapshot, which refreshes the rectangles. A filled third card means that all three products
    // have arrived.
    ASSERT_TRUE (TestSupport::pumpUntil (
        [&]
        {
            page.getLandingContent().createComponentSnapshot (page.getLandingContent().getLocalBounds());
            const auto& cards = page.getLandingContent().getCardRectangles();
            return cards.size() == 6 && ! cards[2].isEmpty();
        },
        20000));
    EXPECT_TRUE (page.getLandingContent().getCardRectangles()[3].isEmpty());
    getKellsmarketSettingsFile().deleteFile();
}
