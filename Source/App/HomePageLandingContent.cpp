/*
 * Places, paints and answers clicks on a home page of fixed height. A pure layout function turns
 * the width into rectangles, which the resize step gives to the child components and the paint
 * step draws around, so both see the same numbers. A background thread fetches the catalogue once
 * and swaps its result in under a lock; painting and clicking work on copies taken under that
 * lock. Painting also records where cards and tiles landed, and the mouse handler tests clicks
 * against those records, so a paint must come before a card or tile can be hit.
 */
#include "App/HomePageLandingContent.h"

#include "Common/Services/ThemeManager.h"

#include <System/ExternalOpener.h>

namespace
{
// Read afresh at each call, so painting picks up whatever colours the theme manager holds at that
// moment.
const ThemeColours& homeColours() { return ThemeManager::getInstance().currentColours; }

// The hue turns by a fraction of the full circle: 0.14 is about 50 degrees.
juce::Colour homeRotatedAccent() { return homeColours().accent.withRotatedHue (0.14f); }

const juce::Colour homeAmber{ 0xffffc857 };

// Words for a gallery place that has no catalogue item. The tag also serves a live card whose item
// has no type.
struct HomePlaceholderCard
{
    const char* title;
    const char* tag;
};

// The array has one entry for each possible card. Lowering maxGalleryItems below the eight entries
// here stops the build, while raising it leaves the added entries with null texts until they are
// written.
const HomePlaceholderCard homePlaceholderCards[KellsmarketSettings::maxGalleryItems] = {
    { "Featured Plugin", "Plugin" },
    { "Expansion Pack", "Kavrino" },
    { "Sample Drop", "Samples" },
    { "Creator Toolkit", "Dev" },
    { "Sound Design Lab", "Design" },
    { "Synth Essentials", "Synth" },
    { "FX Chain", "FX" },
    { "Developer Pick", "Spotlight" },
};

const char* const homePlaceholderDescription =
    "Placeholder now. Replaced by live Kellsmarket products when catalog data is available.";

// Colours repeat after eight cards, so index 9 gets the same colour as index 1. Index 7 falls to
// the default case.
juce::Colour homeCardColour (int index)
{
    switch (index % 8)
    {
        case 0:
            return homeColours().accent;
        case 1:
            return homeRotatedAccent();
        case 2:
            return juce::Colour (0xff52ffa8);
        case 3:
            return homeAmber;
        case 4:
            return juce::Colour (0xff82aaff);
        case 5:
            return juce::Colour (0xffff6f91);
        case 6:
            return juce::Colour (0xff64d2ff);
        default:
            return juce::Colour (0xffd6ff7f);
    }
}

/** Cuts up to amount from the top of the area; never more than it has. */
juce::Rectangle<float> homeTakeTop (juce::Rectangle<float>& area, float amount)
{
    // Callers also drop the result just to leave a gap. With 9 pixels left, a request for 20 cuts
    // 9 and the next request cuts 0, so rows that no longer fit shrink to nothing instead of
    // running past the area.
    return area.removeFromTop (juce::jlimit (0.0f, area.getHeight(), amount));
}

/** A 22-pixel pill with its text centred, whatever the height of its row. */
void homeDrawPill (juce::Graphics& g, float x, float y, float width, juce::Colour colour,
                   const juce::String& text, float fontSize, float textHeight)
{
    const juce::Rectangle<float> pill (x, y, juce::jmax (0.0f, width), 22.0f);
    g.setColour (colour.withAlpha (0.16f));
    g.fillRoundedRectangle (pill, 11.0f);
    g.setColour (colour.withAlpha (0.8f));
    g.drawRoundedRectangle (pill, 11.0f, 1.0f);

    g.setFont (juce::Font (fontSize, juce::Font::bold));
    g.setColour (colour);
    // The text box takes the height of the row, not of the pill. In a 24-pixel row the text is
    // centred 12 pixels below y and the pill 11, and a row cut down to 0 leaves the text no
    // height.
    g.drawText (text, juce::Rectangle<float> (x, y, pill.getWidth(), juce::jmax (0.0f, textHeight)),
                juce::Justification::centred, true);
}

// Layout subtractions go through this, so a width too small for its parts gives 0 instead of a
// negative size.
int homeNonNegative (int value) { return juce::jmax (0, value); }

/** Whether a text begins with a prefix, in any case. */
bool homeStartsWithIgnoringCase (const juce::String& text, const char* prefix)
{
    return text.startsWithIgnoreCase (prefix);
}
} // namespace

//==============================================================================
HomePageLayout HomePageLayout::forWidth (int width)
{
    HomePageLayout layout;
    // The height is a constant, so the width alone decides the result. The numbers in the comments
    // below are for a width of 1000, which gives sections 960 wide starting at x = 20.
    const int contentHeight = HomePageLandingContent::contentHeight;
    const int sectionWidth = homeNonNegative (width - 40);

    layout.hero = { 20, 20, sectionWidth, juce::jmin (contentHeight - 40, 300) };
    layout.heroInner = layout.hero.reduced (18);
    const auto& inner = layout.heroInner;

    // The buttons stand in the lowest 50 pixels of the inner hero. That area runs from y = 38 to
    // 302, so the row starts at 252, and the 8-pixel trim above and below leaves buttons 34 high.
    const juce::Rectangle<int> buttonRow (inner.getX(),
                                          inner.getBottom() - juce::jmin (50, inner.getHeight()),
                                          inner.getWidth(), juce::jmin (50, inner.getHeight()));
    const int newWidth = juce::jmin (140, buttonRow.getWidth());
    layout.newProjectButton =
        juce::Rectangle<int> (buttonRow.getX(), buttonRow.getY(), newWidth, buttonRow.getHeight())
            .reduced (0, 8);
    const int openX = buttonRow.getX() + newWidth + 10;
    // The second button gets what is left of the row after the first and a gap of 10. In a row 100
    // wide the first takes all 100, the remainder is negative and the width becomes 0.
    const int openWidth = juce::jmin (140, homeNonNegative (buttonRow.getRight() - openX));
    layout.openProjectButton =
        juce::Rectangle<int> (openX, buttonRow.getY(), openWidth, buttonRow.getHeight()).reduced (0, 8);

    // Half the section, held between 360 and 460, but no wider than the inner hero. A section of
    // 960 gives 460, one of 660 gives 360 instead of 330, and one of 260 gives 224, the whole
    // inner width.
    const int columnWidth = juce::jmin (juce::jlimit (360, 460, sectionWidth / 2), inner.getWidth());
    layout.projectColumn = { inner.getRight() - columnWidth, inner.getY(), columnWidth, inner.getHeight() };
    layout.projectPanel = layout.projectColumn.reduced (8);

    const int heroHeight = layout.hero.getHeight();
    // Leaves 40 pixels of the hero above and below; the further offset of 62 clears the pill and
    // heading that paint() draws in the panel. With a hero of 300 the list runs from y = 122 to
    // 280, where the heading ends at 112 and the panel at 294. Changing the heading in paint()
    // means changing these numbers too.
    const int listSpace = homeNonNegative (heroHeight - 80);
    const int listOffset = juce::jmin (listSpace, 62);
    layout.projectList = { layout.projectPanel.getX() + 14, layout.hero.getY() + 40 + listOffset,
                           homeNonNegative (layout.projectPanel.getWidth() - 28), listSpace - listOffset };

    // The sections below the hero, each as high as its maximum or what is left above the margin.
    int y = layout.hero.getBottom() + 16;
    // Each call moves y on, so the order of the calls is the order of the sections down the page.
    // When less than the maximum is left, the section shrinks, to 0 if need be.
    const auto nextSection = [&] (int maximum)
    {
        const int height = juce::jlimit (0, maximum, contentHeight - 20 - y);
        const juce::Rectangle<int> section (20, y, sectionWidth, height);
        y += height + 16;
        return section;
    };
    // The tops come out at 336, 602 and 1008. The last section asks for 360 but gets 292, as the
    // bottom margin starts at 1300.
    layout.accountSection = nextSection (250);
    layout.gallerySection = nextSection (390);
    layout.recentSection = nextSection (360);

    // The account section's button docks, beside and under its two boxes of copy.
    const auto account = layout.accountSection.reduced (16);
    // These sums repeat the geometry of drawMarketplaceAccountSection: the same 16-pixel inset,
    // the 0.48 split and the gap of 18. If one side changes alone, the buttons leave the boxes
    // drawn for them.
    const int iw = account.getWidth();
    const int ih = account.getHeight();
    const int leftWidth = (int) std::floor (iw * 0.48);
    // The 58 is the section's heading: 26 for the title, 18 for the subtitle and a gap of 14. The
    // row may use only what is left below that, so a low section squeezes the buttons before they
    // reach the heading.
    const int rowHeight = juce::jlimit (0, 42, ih - 58);
    const int rowY = account.getBottom() - rowHeight;
    const int loginWidth = juce::jmin (leftWidth, 118);
    layout.loginButton = juce::Rectangle<int> (account.getX(), rowY, loginWidth, rowHeight).reduced (0, 5);
    // Takes what remains of the left box after the login button and a gap of 8, up to 128. With a
    // box of 445 and a login width of 118, 319 remain, so the full 128 is used.
    layout.registerButton =
        juce::Rectangle<int> (account.getX() + loginWidth + 8, rowY,
                              homeNonNegative (juce::jmin (leftWidth - loginWidth - 8, 128)), rowHeight)
            .reduced (0, 5);

    // The gap is limited to the space right of the left box, as in the drawing code. At a width of
    // 1000 the dock starts at x = 499 and is 465 wide.
    const int dockGap = juce::jmin (iw - leftWidth, 18);
    const int dockX = account.getX() + leftWidth + dockGap;
    const int dockWidth = homeNonNegative (iw - leftWidth - dockGap);
    // The 76 pixels hold a top margin of 4, two rows of 32 and a gap of 8 between them. The block
    // hangs from the bottom of the section, so its rows start at y = 498 and 538 and the second
    // ends at 570, level with the section's inner edge.
    const int blockHeight = juce::jlimit (0, 76, ih - 58);
    const int blockTop = account.getBottom() - blockHeight;
    const int firstRowY = blockTop + juce::jmin (4, blockHeight);
    const int firstRowHeight = juce::jlimit (0, 32, blockHeight - 8);
    // An even split with a minimum of 96 for the first button, which itself may not exceed the
    // dock. A dock of 465 gives 228 and 229; one of 150 gives 96 and 46.
    const int samplesWidth = juce::jmin (juce::jmax ((dockWidth - 8) / 2, 96), dockWidth);
    layout.browseSamplesButton = { dockX, firstRowY, samplesWidth, firstRowHeight };
    layout.oneShotsButton = { dockX + samplesWidth + 8, firstRowY,
                              homeNonNegative (dockWidth - samplesWidth - 8), firstRowHeight };
    // The second row is placed from the first row's real height, and its own height is cut at the
    // section's inner bottom edge.
    const int secondRowY = firstRowY + firstRowHeight + 8;
    layout.expansionsButton = { dockX, secondRowY, dockWidth,
                                juce::jlimit (0, 32, account.getBottom() - secondRowY) };
    return layout;
}

//==============================================================================
HomePageLandingContent::HomePageLandingContent()
    : juce::Thread ("KellsmarketHomeCatalog")
    , selfPointer (this)
{
    const auto& colours = homeColours();
    const auto setColours = [&colours] (juce::TextButton& button, juce::Colour background)
    {
        button.setColour (juce::TextButton::textColourOffId, colours.text);
        button.setColour (juce::TextButton::buttonColourId, background);
    };
    setColours (newProjectButton, colours.accent.withAlpha (0.35f));
    setColours (openProjectButton, colours.control.brighter (0.2f));
    setColours (loginButton, colours.accent.withAlpha (0.34f));
    setColours (registerButton, homeRotatedAccent().withAlpha (0.34f));
    setColours (browseSamplesButton, juce::Colour (0xff252b32));
    setColours (oneShotsButton, juce::Colour (0xff252b32));
    setColours (expansionsButton, juce::Colour (0xff2f2618));
    setColours (browseProjectsButton, colours.accent.withAlpha (0.35f));

    for (auto* button : { &newProjectButton, &openProjectButton, &loginButton, &registerButton,
                          &browseSamplesButton, &oneShotsButton, &expansionsButton, &browseProjectsButton })
        addAndMakeVisible (*button);

    // The list asks this object for its rows, which paintListBoxItem draws with fixed text
    // offsets. Those offsets belong to the row height set here, so change them together.
    projectList.setModel (this);
    projectList.setRowHeight (58);
    // The background is clear so that the message paint() draws beneath an empty list shows
    // through.
    projectList.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    projectList.setColour (juce::ListBox::outlineColourId, colours.border.withAlpha (0.55f));
    addAndMakeVisible (projectList);

    settings = loadKellsmarketSettings();
    // The catalogue is asked for without the key, so the thread never holds it.
    settings.apiKey = {};
    // Test runs keep the built-in address on this machine; a chosen address is used as it is.
    if (const auto testBase = juce::SystemStats::getEnvironmentVariable ("KAVRINO_KELLSMARKET_BASE", {});
        testBase.isNotEmpty() && settings.apiBaseUrl == juce::String (kellsmarketWebsiteUrl))
        settings.apiBaseUrl = testBase;
    // Sets how many cards to show until the catalogue result brings its own count.
    galleryLimit = settings.getGalleryCount();

    // The entries must be in place before updateContent(), which asks getNumRows() for the new
    // count.
    recentProjects = RecentProjects::build();
    projectList.updateContent();
    repaint();

    // Started last: the thread reads settings without a lock, so everything written to it above
    // has to be finished by now.
    startThread();
}

HomePageLandingContent::~HomePageLandingContent()
{
    // A stalled catalogue or cover request ends at once, so the wait never runs out and the
    // thread is never killed with the lock held.
    signalThreadShouldExit();
    // The exit flag is set first, so that when the request breaks off, the thread finds it should
    // leave instead of handing over a result. Only then does the wait begin, as stopThread()
    // forces the thread to end once its 1500 ms are used up.
    canceller.cancel();
    stopThread (1500);
    // Members are destroyed in reverse order, so recentProjects goes before projectList. Without a
    // model, the list can't ask getNumRows() for a count from an array that is already gone.
    projectList.setModel (nullptr);
}

// The body of the catalogue thread: one fetch, one handover, then the thread ends. The fetch is
// given both a stop test it can ask and the canceller through which the destructor interrupts it.
void HomePageLandingContent::run()
{
    const auto result = fetchKellsmarketCatalog (
        settings, [this] { return threadShouldExit(); }, &canceller);

    // Skips the handover when the content is being destroyed. If the exit signal comes just after
    // this test, the handover still finds its members alive, because the destructor waits for the
    // thread before they go.
    if (! threadShouldExit())
        showCatalogResult (result);
}

void HomePageLandingContent::showCatalogResult (const KellsmarketCatalogResult& result)
{
    // A stopped run leaves the gallery as it was, including any items already shown.
    if (result.stopped)
        return;

    {
        // Items, developer and message change together under the lock, so a paint sees either the
        // old set or the new one. The lock ends with this block, before the repaint is posted.
        const juce::ScopedLock sl (galleryLock);
        galleryItems = result.items;
        spotlightDeveloper = result.spotlightDeveloper;
        catalogMessage = result.message;
        // Held to at least 1, so a reported count of 0 still gives one card. It is atomic because
        // painting and getGalleryLimit() read it without the lock.
        galleryLimit = juce::jlimit (1, KellsmarketSettings::maxGalleryItems, result.galleryCount);
    }

    // Components are repainted on the message thread, so the request is queued there. The lambda
    // carries its own copy of the pointer, which turns null when the content is deleted; a call
    // that arrives late then does nothing.
    juce::MessageManager::callAsync (
        [safe = selfPointer]
        {
            if (auto* content = safe.getComponent())
                content->repaint();
        });
}

// Tries the item's address first, then slug, id and title. Whatever isn't an http or https address
// is put behind the site's address, so "mailto:x" becomes a path on the site and is not handed to
// another program.
juce::String HomePageLandingContent::makeGalleryItemUrl (const MarketplaceGalleryItem& item)
{
    const auto url = item.productUrl.trim();
    const juce::String site (kellsmarketWebsiteUrl);

    if (homeStartsWithIgnoringCase (url, "https://") || homeStartsWithIgnoringCase (url, "http://"))
        return url;

    // With the site's address in front, both "/packs/a" and "packs/a" end in "/packs/a". The joins
    // supply the slash themselves, so kellsmarketWebsiteUrl is expected to have none at its end.
    if (url.startsWith ("/"))
        return site + url;

    if (url.isNotEmpty())
        return site + "/" + url;

    // The names come from the server: each is one query value.
    const auto escaped = [] (const juce::String& text)
    { return juce::URL::addEscapeChars (text, true, false); };

    if (item.slug.isNotEmpty())
        return site + "/Marketplace?product=" + escaped (item.slug);

    if (item.id.isNotEmpty())
        return site + "/Marketplace?product=" + escaped (item.id);

    // The last resort is a search for the title; an empty title gives an empty search.
    return site + "/Marketplace?search=" + escaped (item.title);
}

//==============================================================================
int HomePageLandingContent::getNumRows() { return recentProjects.size(); }

void HomePageLandingContent::paintListBoxItem (int row, juce::Graphics& g, int width, int, bool selected)
{
    // A ListBox may also ask for rows beyond the last one to fill its height, and those are left
    // blank.
    if (! juce::isPositiveAndBelow (row, recentProjects.size()))
        return;

    const auto& colours = homeColours();
    const auto& entry = recentProjects.getReference (row);

    if (selected)
        g.fillAll (colours.accent.withAlpha (0.2f));

    const int textWidth = homeNonNegative (width - 40);
    g.setColour (colours.text);
    g.setFont (juce::Font (14.0f, juce::Font::bold));
    g.drawText (entry.name, 20, 8, textWidth, 20, juce::Justification::centredLeft, true);

    g.setColour (colours.text.withAlpha (0.72f));
    g.setFont (juce::Font (12.0f));
    g.drawText (entry.description, 20, 28, textWidth, 16, juce::Justification::centredLeft, true);

    g.setColour (colours.text.withAlpha (0.6f));
    g.setFont (juce::Font (11.0f));
    g.drawText (entry.type + " - " + juce::Time (entry.time).toString (true, false), 20, 46, textWidth, 14,
                juce::Justification::centredLeft, true);
}

void HomePageLandingContent::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    // Records the row of the last click for getSelectedRow(). A selection moved with the keyboard
    // doesn't pass through here and leaves the number as it was.
    selectedRow = row;
    projectList.selectRow (row, false, true);
}

void HomePageLandingContent::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    if (! juce::isPositiveAndBelow (row, recentProjects.size()))
        return;

    // A copy, as the project it opens may rebuild the pages and delete this content.
    const auto path = recentProjects.getReference (row).path;
    // The callback is copied as well: if it deletes this content, the member would be destroyed
    // while its function is still running. Nothing after the call touches a member.
    if (auto callback = onOpenRecentProject)
        callback (path);
}

//==============================================================================
void HomePageLandingContent::resized()
{
    // Places every child except browseProjectsButton, whose place depends on the section heading
    // and is set in drawRecentProjectsSection.
    const auto layout = HomePageLayout::forWidth (getWidth());
    newProjectButton.setBounds (layout.newProjectButton);
    openProjectButton.setBounds (layout.openProjectButton);
    projectList.setBounds (layout.projectList);
    loginButton.setBounds (layout.loginButton);
    registerButton.setBounds (layout.registerButton);
    browseSamplesButton.setBounds (layout.browseSamplesButton);
    oneShotsButton.setBounds (layout.oneShotsButton);
    expansionsButton.setBounds (layout.expansionsButton);
}

void HomePageLandingContent::paint (juce::Graphics& g)
{
    const auto& colours = homeColours();
    // Calculated from the same width as in resized(), so the painted panels line up with the child
    // components on top of them.
    const auto layout = HomePageLayout::forWidth (getWidth());
    g.fillAll (colours.background);

    const auto hero = layout.hero.toFloat();
    g.setColour (colours.surfaceAlt);
    g.fillRoundedRectangle (hero, 14.0f);
    g.setColour (colours.border.withAlpha (0.55f));
    g.drawRoundedRectangle (hero, 14.0f, 1.0f);

    auto inner = layout.heroInner.toFloat();
    {
        // Rows are cut from a copy, from the top down: 24, 12, 48, 48 and 42 make 174 pixels. The
        // text therefore ends at y = 212, clear of the button row at 252.
        auto copy = inner;
        const auto badgeRow = homeTakeTop (copy, 24.0f);
        homeDrawPill (g, badgeRow.getX(), badgeRow.getY(), juce::jmin (inner.getWidth(), 190.0f),
                      colours.accent, "KAVRINO COMMAND", 12.5f, badgeRow.getHeight());
        homeTakeTop (copy, 12.0f);

        g.setColour (colours.text);
        g.setFont (juce::Font (36.0f, juce::Font::bold));
        g.drawFittedText ("Build. Package. Launch.", homeTakeTop (copy, 48.0f).toNearestInt(),
                          juce::Justification::centredLeft, 1);

        g.setColour (colours.text.withAlpha (0.72f));
        g.setFont (juce::Font (15.0f));
        g.drawFittedText (
            "Design plugin interfaces, map samples, connect DSP, prepare expansions, and publish into "
            "Kellsmarket from one focused workspace.",
            homeTakeTop (copy, 48.0f).toNearestInt(), juce::Justification::topLeft, 2);
        g.drawFittedText (
            "Start with a clean project, then build toward a real product catalog instead of another "
            "unfinished preset folder.",
            homeTakeTop (copy, 42.0f).toNearestInt(), juce::Justification::topLeft, 2);
    }

    const auto panel = layout.projectPanel.toFloat();
    g.setColour (colours.accent.withAlpha (0.08f));
    g.fillRoundedRectangle (panel, 16.0f);
    g.setColour (colours.border.withAlpha (0.8f));
    g.drawRoundedRectangle (panel, 16.0f, 1.0f);
    {
        const float x = panel.getX() + 14.0f;
        const float y = panel.getY() + 14.0f;
        // Shrinks with a low panel: 28 pixels are kept for the margins and the pill's text gets
        // what is left, up to 22. A panel of 248 gives the full 22.
        const float pillHeight = juce::jmax (0.0f, juce::jmin (panel.getHeight() - 28.0f, 48.0f, 22.0f));
        homeDrawPill (g, x, y, juce::jmax (0.0f, juce::jmin (panel.getWidth() - 28.0f, 116.0f)),
                      homeRotatedAccent(), "PROJECTS", 11.0f, pillHeight);
        g.setColour (colours.text);
        g.setFont (juce::Font (17.0f, juce::Font::bold));
        g.drawFittedText (
            "Project Browser",
            juce::Rectangle<float> (x, y + 28.0f, juce::jmax (0.0f, panel.getWidth() - 28.0f), 24.0f)
                .toNearestInt(),
            juce::Justification::centredLeft, 1);
    }

    // Uses the list's own rectangle, so the message appears where the rows would be.
    if (recentProjects.isEmpty())
    {
        g.setColour (colours.text.withAlpha (0.72f));
        g.setFont (juce::Font (12.5f));
        g.drawFittedText (
            "No saved Kavrino projects yet. Create one or browse an existing project to pin it here.",
            layout.projectList.reduced (10), juce::Justification::centred, 4);
    }

    // Draws the card behind a section and calls the section's painter with the area inside a
    // 16-pixel inset. forWidth() insets the account section by the same amount to place its
    // buttons.
    const auto drawSection = [&] (juce::Rectangle<int> section, void (HomePageLandingContent::*painter) (
                                                                    juce::Graphics&, juce::Rectangle<float>))
    {
        const auto area = section.toFloat();
        g.setColour (colours.surfaceAlt);
        g.fillRoundedRectangle (area, 14.0f);
        g.setColour (colours.border.withAlpha (0.55f));
        g.drawRoundedRectangle (area, 14.0f, 1.0f);
        (this->*painter) (g, area.reduced (16.0f));
    };
    // The gallery and recent painters also rebuild the rectangles that mouseUp() tests. They run
    // in full on each paint, even for a partial repaint, so those lists are complete afterwards.
    drawSection (layout.accountSection, &HomePageLandingContent::drawMarketplaceAccountSection);
    drawSection (layout.gallerySection, &HomePageLandingContent::drawMarketplaceGallery);
    drawSection (layout.recentSection, &HomePageLandingContent::drawRecentProjectsSection);
}

void HomePageLandingContent::mouseUp (const juce::MouseEvent& event)
{
    juce::Array<MarketplaceGalleryItem> items;
    {
        // Copied so that the lock is free again before an address is opened; otherwise the
        // catalogue thread could be held up for as long as that takes.
        const juce::ScopedLock sl (galleryLock);
        items = galleryItems;
    }

    const auto position = event.getEventRelativeTo (this).position;
    // The rectangles date from the last paint, while the items may have been replaced since. With
    // 8 rectangles and 3 new items, only the first 3 are tested.
    const int count = juce::jmin (cardRectangles.size(), items.size());

    for (int i = 0; i < count; ++i)
    {
        // Placeholder cards have an empty rectangle, which contains no point, so they can't be hit
        // and the indexes still match the items.
        if (cardRectangles.getReference (i).contains (position))
        {
            openAddress (makeGalleryItemUrl (items.getReference (i)));
            return;
        }
    }

    // A tile opens on its first click; the second of a double click would open it again.
    if (event.getNumberOfClicks() > 1)
        return;

    for (int i = 0; i < juce::jmin (tileRectangles.size(), recentProjects.size()); ++i)
    {
        if (tileRectangles.getReference (i).contains (position))
        {
            // A copy, as the project it opens may rebuild the pages and delete this content.
            const auto path = recentProjects.getReference (i).path;
            // Copied for the same reason as the path: the callback may destroy the member it was
            // called from. The return below follows at once, without looking at the loop's arrays
            // again.
            if (auto callback = onOpenRecentProject)
                callback (path);
            return;
        }
    }
}

void HomePageLandingContent::openAddress (const juce::String& url)
{
    if (! ExternalOpener::openURL (url))
        if (auto callback = onAddressNotOpened)
            callback (url);
}

//==============================================================================
void HomePageLandingContent::drawSectionHeader (juce::Graphics& g, juce::Rectangle<float>& area,
                                                const juce::String& title, const juce::String& subtitle)
{
    // Cuts 44 pixels, 26 and 18, from the caller's area, which is passed by reference, so the
    // caller goes on drawing below the heading.
    const auto& colours = homeColours();
    g.setColour (colours.text);
    g.setFont (juce::Font (18.0f, juce::Font::bold));
    g.drawText (title, homeTakeTop (area, 26.0f), juce::Justification::centredLeft, true);

    g.setColour (colours.text.withAlpha (0.72f));
    g.setFont (juce::Font (13.5f));
    g.drawText (subtitle, homeTakeTop (area, 18.0f), juce::Justification::centredLeft, true);
}

void HomePageLandingContent::drawMarketplaceAccountSection (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto& colours = homeColours();
    drawSectionHeader (g, area, "Kellsmarket",
                       "Account, product, expansion, and marketplace paths for Kavrino builders");
    homeTakeTop (area, 14.0f);

    // The same split as in forWidth(), there rounded down to whole pixels. Both have to change
    // together.
    const auto leftBox = area.removeFromLeft (area.getWidth() * 0.48f);
    area.removeFromLeft (juce::jmin (area.getWidth(), 18.0f));
    const auto rightBox = area;

    // Returns what is left of the box below its copy, so that the caller can add a line there. In
    // a box of 160 the copy ends 98 pixels down, after 14 of margin, 24 of title and 60 of body.
    const auto drawBox = [&] (juce::Rectangle<float> box, juce::Colour fill, const juce::String& title,
                              const juce::String& body) -> juce::Rectangle<float>
    {
        g.setColour (fill);
        g.fillRoundedRectangle (box, 12.0f);
        g.setColour (colours.border.withAlpha (0.55f));
        g.drawRoundedRectangle (box, 12.0f, 1.0f);

        auto inside = box.withTrimmedLeft (14.0f).withTrimmedTop (14.0f).withTrimmedRight (14.0f);
        inside.setWidth (juce::jmax (0.0f, inside.getWidth()));
        g.setColour (colours.text);
        g.setFont (juce::Font (15.0f, juce::Font::bold));
        g.drawText (title, homeTakeTop (inside, juce::jmin (box.getHeight() - 28.0f, 24.0f)),
                    juce::Justification::centredLeft, true);

        g.setColour (colours.text.withAlpha (0.72f));
        g.setFont (juce::Font (12.5f));
        g.drawFittedText (body, homeTakeTop (inside, 60.0f).toNearestInt(), juce::Justification::topLeft, 3);
        return inside;
    };

    auto underLeft =
        drawBox (leftBox, colours.accent.withAlpha (0.08f), "Seller account",
                 "Sign in to your Kellsmarket seller account before you publish plug-ins or prepare "
                 "marketplace-ready expansion packs.");
    g.setColour (colours.accent.withAlpha (0.95f));
    g.setFont (juce::Font (11.5f, juce::Font::bold));
    // This line takes the 20 pixels from 98 to 118 in the box, and the login and register row of
    // forWidth() starts at 118.
    g.drawText ("Buttons below stay in their own dock so they never cover this copy.",
                homeTakeTop (underLeft, 20.0f), juce::Justification::centredLeft, true);

    drawBox (
        rightBox, homeRotatedAccent().withAlpha (0.08f), "Product fuel",
        "Jump straight to samples, one-shots, and Kavrino expansions so plugin builders can source content "
        "without leaving the workflow.");
}

void HomePageLandingContent::drawMarketplaceGallery (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto& colours = homeColours();
    drawSectionHeader (g, area, "Kellsmarket Gallery",
                       "Curated marketplace feed with category, keyword, spotlight, and developer filters");
    homeTakeTop (area, 14.0f);

    // Local copies let the long drawing below run without the lock, and the item pointers used
    // there stay valid even if a new result arrives meanwhile.
    juce::Array<MarketplaceGalleryItem> items;
    juce::String spotlight, message;
    {
        const juce::ScopedLock sl (galleryLock);
        items = galleryItems;
        spotlight = spotlightDeveloper;
        message = catalogMessage;
    }
    // Rebuilt below with one entry per card, in card order, so an index here is also an index into
    // the items.
    cardRectangles.clearQuick();

    if (spotlight.isNotEmpty())
    {
        const auto row = homeTakeTop (area, 24.0f);
        const auto colour = homeRotatedAccent();
        homeDrawPill (g, row.getX(), row.getY(), juce::jmin (row.getWidth(), 260.0f), colour,
                      "DEVELOPER SPOTLIGHT: " + spotlight, 11.0f, row.getHeight());
        homeTakeTop (area, 8.0f);
    }

    // The message shows only when there are no items. Its box and gap take up to 48 pixels from
    // the cards below.
    if (items.isEmpty() && message.isNotEmpty())
    {
        const auto box = homeTakeTop (area, 38.0f);
        g.setColour (homeAmber.withAlpha (0.1f));
        g.fillRoundedRectangle (box, 10.0f);
        g.setColour (homeAmber.withAlpha (0.62f));
        g.drawRoundedRectangle (box, 10.0f, 1.0f);
        g.setColour (homeAmber);
        g.setFont (juce::Font (11.5f, juce::Font::bold));
        g.drawFittedText (message, box.reduced (12.0f, 5.0f).toNearestInt(), juce::Justification::centredLeft,
                          2);
        homeTakeTop (area, 10.0f);
    }

    const int itemCount = items.size();
    // Shows at least the configured number of cards, and more if more items came: a limit of 4
    // with 1 item gives one live card and three placeholders, with 6 items six live cards. The
    // minimum of 1 also keeps columns above 0 for the divisions below.
    const int cardCount =
        juce::jlimit (1, KellsmarketSettings::maxGalleryItems, juce::jmax (galleryLimit.load(), itemCount));
    // One or two cards share the full width; from three on there are four columns, so three cards
    // leave the last place free. The rows are rounded up: 5 cards give (5 + 3) / 4 = 2.
    const int columns = cardCount < 3 ? cardCount : 4;
    const int rows = (cardCount + columns - 1) / columns;
    const float cardWidth =
        juce::jmax (0.0f, (area.getWidth() - (float) (columns - 1) * 12.0f) / (float) columns);
    const float cardHeight =
        juce::jmax (0.0f, (area.getHeight() - (float) (rows - 1) * 12.0f) / (float) rows);

    for (int i = 0; i < cardCount; ++i)
    {
        const bool live = i < itemCount;
        const auto colour = homeCardColour (i);
        const juce::Rectangle<float> card (area.getX() + (float) (i % columns) * (cardWidth + 12.0f),
                                           area.getY() + (float) (i / columns) * (cardHeight + 12.0f),
                                           cardWidth, cardHeight);
        // Null for a placeholder card, so each use below tests live before it follows the pointer.
        const auto* item = live ? &items.getReference (i) : nullptr;
        const auto& placeholder = homePlaceholderCards[i % KellsmarketSettings::maxGalleryItems];

        g.setColour (juce::Colour (0xff111820));
        g.fillRoundedRectangle (card, 12.0f);
        g.setColour (colour.withAlpha (0.62f));
        g.drawRoundedRectangle (card, 12.0f, 1.2f);
        cardRectangles.add (live ? card : juce::Rectangle<float>());

        auto inner = card.reduced (12.0f);
        inner.setSize (juce::jmax (0.0f, inner.getWidth()), juce::jmax (0.0f, inner.getHeight()));

        const auto tagRow = homeTakeTop (inner, 22.0f);
        const float tagWidth = juce::jmin (inner.getWidth(), 88.0f);
        const auto tag = live && item->type.isNotEmpty() ? item->type : juce::String (placeholder.tag);
        homeDrawPill (g, tagRow.getX(), tagRow.getY(), tagWidth, colour, tag, 11.0f, tagRow.getHeight());

        if (live && item->featured)
        {
            // Stands at the right end and may use only what the tag leaves. An inner width of 199
            // leaves 111, enough for the full 78; one of 120 leaves 32.
            const float width = juce::jmax (0.0f, juce::jmin (inner.getWidth() - tagWidth, 78.0f));
            homeDrawPill (g, tagRow.getRight() - width, tagRow.getY(), width, homeAmber, "SPOTLIGHT", 11.0f,
                          tagRow.getHeight());
        }

        homeTakeTop (inner, 8.0f);
        g.setColour (colours.text);
        g.setFont (juce::Font (13.0f, juce::Font::bold));
        g.drawText (live ? item->title : juce::String (placeholder.title), homeTakeTop (inner, 20.0f),
                    juce::Justification::centredLeft, true);

        if (live && (item->developer.isNotEmpty() || item->price.isNotEmpty()))
        {
            const auto row = homeTakeTop (inner, 16.0f);
            g.setColour (colour.withAlpha (0.95f));
            g.setFont (juce::Font (10.5f, juce::Font::bold));
            // The developer stands on the left and the price on the right. Without a developer the
            // price moves to the left, and the test below keeps it from being drawn twice.
            g.drawText (item->developer.isNotEmpty() ? item->developer : item->price, row,
                        juce::Justification::centredLeft, true);
            if (item->developer.isNotEmpty() && item->price.isNotEmpty())
                g.drawText (item->price, row, juce::Justification::centredRight, true);
        }

        homeTakeTop (inner, 5.0f);
        // About a quarter of what is left, between 30 and 42 pixels. With 221 left, a quarter
        // share of 53 is cut to 42; with 65 left, 15.6 is raised to 30. The picture area gets the
        // rest after a gap of 10.
        const auto descriptionBox =
            homeTakeTop (inner, juce::jlimit (30.0f, 42.0f, inner.getHeight() * 0.24f));
        g.setColour (colours.text.withAlpha (0.72f));
        g.setFont (juce::Font (11.0f));
        g.drawFittedText (live ? item->description : juce::String (homePlaceholderDescription),
                          descriptionBox.toNearestInt(), juce::Justification::topLeft, 2);

        homeTakeTop (inner, 10.0f);
        const auto media = inner;
        g.setColour (juce::Colour (0xff0b1118));
        g.fillRoundedRectangle (media, 10.0f);

        if (live && item->coverImage.isValid())
        {
            // Clips the cover to the rounded corners. The saved state is restored at the end of
            // this block, so the clip doesn't affect the outline or the cards that follow.
            juce::Graphics::ScopedSaveState saved (g);
            juce::Path outline;
            outline.addRoundedRectangle (media, 10.0f);
            g.reduceClipRegion (outline);
            // Keeps the picture's proportions and fits it whole into the area; the dark fill shows
            // where it doesn't reach the edges.
            g.drawImage (item->coverImage, media, juce::RectanglePlacement::centred);
        }

        if (live && item->coverImage.isValid())
        {
            g.setColour (colour.withAlpha (0.48f));
            g.drawRoundedRectangle (media, 10.0f, 1.0f);
            // A card with a cover is finished here. The rest of the loop draws the pattern for
            // cards without one.
            continue;
        }

        g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.42f), media.getTopLeft(),
                                                 colours.surface.withAlpha (0.18f), media.getBottomRight(),
                                                 false));
        g.fillRoundedRectangle (media, 10.0f);

        g.setColour (colours.text.withAlpha (0.12f));
        for (int line = 1; line <= 4; ++line)
        {
            const float y = media.getY() + (float) line * 12.0f;
            // Lines lie 12, 24, 36 and 48 pixels down, and those beyond the bottom are left out:
            // an area 25 high gets two. The width test keeps the left end of a line before its
            // right end, as both are drawn in by 10.
            if (y < media.getBottom() && media.getWidth() > 20.0f)
                g.drawHorizontalLine ((int) y, media.getX() + 10.0f, media.getRight() - 10.0f);
        }

        // Tells an item whose cover address gave no valid image from one without an address, which
        // keeps the plain pattern.
        if (live && item->coverUrl.isNotEmpty())
        {
            const float stripHeight = juce::jmax (0.0f, juce::jmin (media.getHeight() - 16.0f, 16.0f));
            const juce::Rectangle<float> strip (media.getX() + 8.0f, media.getBottom() - 8.0f - stripHeight,
                                                juce::jmax (0.0f, media.getWidth() - 16.0f), stripHeight);
            g.setColour (colour.withAlpha (0.9f));
            g.setFont (juce::Font (10.0f, juce::Font::bold));
            g.drawText ("IMAGE LOAD FAILED", strip, juce::Justification::centred, true);
        }

        g.setColour (colour.withAlpha (0.42f));
        g.drawRoundedRectangle (media, 10.0f, 1.0f);
    }
}

void HomePageLandingContent::drawRecentProjectsSection (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto& colours = homeColours();
    drawSectionHeader (g, area, "Recent Projects", "Your plugin projects");

    const float buttonBand = juce::jmin (area.getHeight() - 12.0f, 40.0f);
    // Done before the return for an empty list, so the button is there without any projects. It
    // has no place until the first paint; setting the same bounds again on later paints changes
    // nothing and so causes no further repaint.
    browseProjectsButton.setBounds (juce::Rectangle<float> (area.getX(), area.getY() + 20.0f,
                                                            juce::jmin (area.getWidth(), 160.0f),
                                                            juce::jmax (0.0f, buttonBand - 16.0f))
                                        .toNearestInt());

    tileRectangles.clearQuick();
    if (recentProjects.isEmpty())
        return;

    // Skips the button's band, then 20 pixels more. With the full band of 40 the tiles start 60
    // below the heading, 16 under the button's lower edge.
    const float firstRowY = area.getY() + juce::jmax (0.0f, buttonBand) + 12.0f + 8.0f;
    // Each column takes 192 pixels, a tile of 180 and a gap of 12. A width of 928 gives 4 columns,
    // and the minimum of 1 keeps the divisions below valid on a narrow page.
    const int columns = juce::jmax (1, (int) std::floor (area.getWidth() / 192.0f));

    for (int i = 0; i < recentProjects.size(); ++i)
    {
        const auto& entry = recentProjects.getReference (i);
        // Tiles fill row by row: with 4 columns, index 5 lands in the second column of the second
        // row.
        const juce::Rectangle<float> tile (area.getX() + 192.0f * (float) (i % columns),
                                           firstRowY + 132.0f * (float) (i / columns), 180.0f, 120.0f);
        // Recorded for every entry in the same order, so mouseUp() can use a tile's index to find
        // its project.
        tileRectangles.add (tile);
        g.setColour (colours.surfaceAlt.brighter (0.05f));
        g.fillRoundedRectangle (tile, 8.0f);
        g.setColour (colours.border.withAlpha (0.55f));
        g.drawRoundedRectangle (tile, 8.0f, 1.0f);

        g.setColour (colours.text);
        g.setFont (juce::Font (13.0f, juce::Font::bold));
        g.drawText (entry.name, tile.getX() + 12.0f, tile.getY() + 12.0f, 156.0f, 18.0f,
                    juce::Justification::centredLeft, true);
        g.setColour (colours.text.withAlpha (0.72f));
        g.setFont (juce::Font (11.0f));
        g.drawText (entry.type, tile.getX() + 12.0f, tile.getY() + 30.0f, 156.0f, 14.0f,
                    juce::Justification::centredLeft, true);
        g.setColour (colours.text.withAlpha (0.6f));
        g.setFont (juce::Font (10.0f));
        // Aligned to the bottom of its box, which ends 108 pixels down, so the date keeps 12
        // pixels from the tile's lower edge.
        g.drawText (juce::Time (entry.time).toString (true, false), tile.getX() + 12.0f, tile.getY() + 48.0f,
                    156.0f, 60.0f, juce::Justification::bottomLeft, true);
    }
}
