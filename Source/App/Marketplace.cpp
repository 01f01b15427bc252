/*
 * Builds a store page from one constant table and lays it out by slicing rectangles. The product
 * grid makes a card for each table entry, and the banner takes its title from the first one. On a
 * resize the page gives the search bar, sidebar, banner and viewport their strips, then sets the
 * grid's width; the grid works out columns and rows from that width and raises its own height,
 * which the viewport scrolls. The cards paint their text themselves, so the heights in their paint
 * and resized have to agree.
 */
#include "App/Marketplace.h"

namespace
{
struct MarketplaceProduct
{
    const char* title;
    const char* vendor;
    const char* price;
    juce::uint32 accent;
};

// The built-in showcase, in grid order.
constexpr MarketplaceProduct marketplaceCatalogue[] = {
    { "Ennoray", "Vemrist", "$49.99", 0xff800080 },    { "Sylvenne", "Talquor", "$29.99", 0xff00ffff },
    { "Quorrel", "Ostrivane", "$39.99", 0xffffa500 },  { "Mistrane", "Brumelt", "$59.99", 0xffff0000 },
    { "Pallowen", "Kesperon", "$19.99", 0xffffc0cb },  { "Vistrelle", "Yarrowin", "$99.99", 0xffffd700 },
    { "Ombrisk", "Pellucor", "FREE", 0xff00ff00 },     { "Tallerin", "Zindral", "$24.99", 0xff0000ff },
    { "Corveau", "Morquette", "$34.99", 0xff008080 },  { "Drismet", "Havelin", "$44.99", 0xffdc143c },
    { "Feldrane", "Trellisca", "$54.99", 0xff8b4513 }, { "Yonvarre", "Obrenna", "$79.99", 0xff2f4f4f },
};

constexpr juce::uint32 marketplaceBlue = 0xff3a7bd5;
constexpr juce::uint32 marketplaceField = 0xff2a2a2a;
constexpr juce::uint32 marketplaceOutline = 0xff3a3a3a;
constexpr juce::uint32 marketplaceDivider = 0xff333333;

// A pitch is the card size plus a 16-pixel gap: 220 + 16 = 236 across and 280 + 16 = 296 down.
// Change a card size and its pitch together, or the cards overlap or drift apart.
constexpr int marketplaceCardPitchX = 236, marketplaceCardPitchY = 296, marketplaceGridMargin = 16;
constexpr int marketplaceCardWidth = 220, marketplaceCardHeight = 280;
} // namespace

//==============================================================================
Marketplace::SearchBar::SearchBar()
{
    searchField.setTextToShowWhenEmpty ("Search instruments, effects, samples...", juce::Colour (0xff888888));
    searchField.setColour (juce::TextEditor::backgroundColourId, juce::Colour (marketplaceField));
    searchField.setColour (juce::TextEditor::outlineColourId, juce::Colour (marketplaceOutline));
    searchField.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    addAndMakeVisible (searchField);

    filtersButton.setColour (juce::TextButton::buttonColourId, juce::Colour (marketplaceOutline));
    addAndMakeVisible (filtersButton);

    sortSelector.addItem ("Most Popular", 1);
    sortSelector.addItem ("Newest", 2);
    sortSelector.addItem ("Price: Low to High", 3);
    sortSelector.addItem ("Price: High to Low", 4);
    sortSelector.addItem ("Best Rated", 5);
    sortSelector.setSelectedId (1, juce::dontSendNotification);
    sortSelector.setColour (juce::ComboBox::backgroundColourId, juce::Colour (marketplaceField));
    addAndMakeVisible (sortSelector);
}

void Marketplace::SearchBar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1a1a1a));
    g.setColour (juce::Colour (marketplaceDivider));
    g.drawLine (0.0f, (float) (getHeight() - 1), (float) getWidth(), (float) (getHeight() - 1));
}

void Marketplace::SearchBar::resized()
{
    auto area = getLocalBounds().reduced (12, 8);
    sortSelector.setBounds (area.removeFromRight (150));
    area.removeFromRight (10);
    filtersButton.setBounds (area.removeFromRight (80));
    area.removeFromRight (10);
    searchField.setBounds (area);
}

//==============================================================================
Marketplace::CategorySidebar::CategorySidebar()
{
    titleLabel.setText ("Categories", juce::dontSendNotification);
    titleLabel.setFont (juce::Font (16.0f, juce::Font::bold));
    titleLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (titleLabel);

    for (const auto* name : { "All Products", "Instruments", "Synths", "Samplers", "Effects", "Sound Packs",
                              "Presets", "Templates", "Free" })
    {
        auto* button = categoryButtons.add (new juce::TextButton (name));
        button->setClickingTogglesState (true);
        // Toggling and the shared group id work together: switching one button on switches its
        // siblings in the group off, and clicking the one that is on leaves it on.
        button->setRadioGroupId (1);
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (marketplaceBlue));
        button->setColour (juce::TextButton::textColourOffId, juce::Colour (0xffcccccc));
        button->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        addAndMakeVisible (button);
    }

    // Joining a radio group turns nothing on, so the first category is selected here; without it
    // the list would start with no choice.
    categoryButtons.getFirst()->setToggleState (true, juce::dontSendNotification);
}

void Marketplace::CategorySidebar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1e1e1e));
    g.setColour (juce::Colour (marketplaceDivider));
    g.drawRect (getLocalBounds(), 1);
}

void Marketplace::CategorySidebar::resized()
{
    auto area = getLocalBounds().reduced (12);
    titleLabel.setBounds (area.removeFromTop (30));
    area.removeFromTop (10);

    // Each button gets a 36-pixel slot less 2 at the top and bottom, so it is 32 high with 4
    // between neighbours. The nine slots end 376 pixels down (12 + 30 + 10 + 324).
    for (auto* button : categoryButtons)
        button->setBounds (area.removeFromTop (36).reduced (0, 2));
}

//==============================================================================
Marketplace::FeaturedBanner::FeaturedBanner()
{
    titleLabel.setText ("Featured: " + juce::String (marketplaceCatalogue[0].title) + " Collection",
                        juce::dontSendNotification);
    titleLabel.setFont (juce::Font (24.0f, juce::Font::bold));
    titleLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (titleLabel);

    subtitleLabel.setText ("50+ vintage synth presets. Limited time: 30% off!", juce::dontSendNotification);
    subtitleLabel.setFont (juce::Font (14.0f, juce::Font::plain));
    subtitleLabel.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.8f));
    addAndMakeVisible (subtitleLabel);

    exploreButton.setColour (juce::TextButton::buttonColourId, juce::Colours::white);
    exploreButton.setColour (juce::TextButton::textColourOffId, juce::Colour (marketplaceBlue));
    addAndMakeVisible (exploreButton);
}

void Marketplace::FeaturedBanner::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    g.setGradientFill (juce::ColourGradient (juce::Colour (marketplaceBlue), 0.0f, 0.0f,
                                             juce::Colour (0xff8e44ad), width, height, false));
    g.fillRoundedRectangle (getLocalBounds().toFloat().reduced (12.0f, 8.0f), 12.0f);

    g.setColour (juce::Colours::white.withAlpha (0.1f));
    g.fillEllipse (width - 150.0f, -50.0f, 200.0f, 200.0f);
    g.fillEllipse (width - 80.0f, height - 100.0f, 150.0f, 150.0f);
}

void Marketplace::FeaturedBanner::resized()
{
    auto area = getLocalBounds().reduced (30, 20);
    // The button's strip is cut at full height first, then the button is centred in it: in a
    // 140-pixel banner the strip is 100 high, leaving 32 above and below the 36.
    exploreButton.setBounds (area.removeFromRight (100).withSizeKeepingCentre (100, 36));
    area.removeFromRight (20);
    titleLabel.setBounds (area.removeFromTop (40));
    subtitleLabel.setBounds (area.removeFromTop (30));
}

//==============================================================================
Marketplace::ProductCard::ProductCard (const juce::String& titleToUse, const juce::String& vendorToUse,
                                       const juce::String& priceToUse, juce::Colour accentToUse)
    : title (titleToUse)
    , vendor (vendorToUse)
    , price (priceToUse)
    , accent (accentToUse)
{
    getButton.setColour (juce::TextButton::buttonColourId, juce::Colour (marketplaceBlue));
    previewButton.setColour (juce::TextButton::buttonColourId, juce::Colour (marketplaceOutline));
    addAndMakeVisible (getButton);
    addAndMakeVisible (previewButton);
}

juce::String Marketplace::ProductCard::ratingText (float ratingToShow)
{
    // The cast drops the fraction and the clamp keeps both repeat counts between 0 and 5: 3.9
    // gives "***-- 3.9", while 7 gives five stars, no dash and "7.0".
    const auto whole = juce::jlimit (0, 5, (int) ratingToShow);
    return juce::String::repeatedString ("*", whole) + juce::String::repeatedString ("-", 5 - whole) + " " +
           juce::String (ratingToShow, 1);
}

void Marketplace::ProductCard::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();

    g.setColour (juce::Colour (hovered ? 0xff2a2a2a : 0xff222222));
    g.fillRoundedRectangle (bounds.toFloat(), 8.0f);

    // The artwork: the accent fading to a darker accent, with a faint word on it.
    auto rest = bounds;
    const auto artwork = rest.removeFromTop (juce::jmin (rest.getHeight(), 120));
    g.setGradientFill (juce::ColourGradient (accent, (float) artwork.getCentreX(), (float) artwork.getY(),
                                             accent.darker (0.5f), (float) artwork.getCentreX(),
                                             (float) artwork.getBottom(), false));
    g.fillRoundedRectangle (artwork.toFloat().reduced (2.0f), 6.0f);
    g.setColour (juce::Colours::white.withAlpha (0.3f));
    g.setFont (juce::Font (40.0f));
    g.drawText ("Audio", artwork, juce::Justification::centred, true);

    rest.removeFromTop (8);
    // Each call cuts its row off the top of rest, which it holds by reference, so the calls must
    // stay in display order. The text is indented by 10 pixels on each side, with the width
    // floored at zero for very narrow cards.
    const auto line = [&] (const juce::String& text, juce::Colour colour, juce::Font font, int lineHeight)
    {
        const auto row = rest.removeFromTop (lineHeight);
        g.setColour (colour);
        g.setFont (font);
        g.drawText (text, row.getX() + 10, row.getY(), juce::jmax (0, row.getWidth() - 20), row.getHeight(),
                    juce::Justification::centredLeft, true);
    };
    line (title, juce::Colours::white, juce::Font (14.0f, juce::Font::bold), 22);
    line ("by " + vendor, juce::Colour (0xffcccccc), juce::Font (12.0f), 18);
    line (ratingText (rating), juce::Colour (0xffffd700), juce::Font (12.0f), 18);
    line (price, juce::Colour (0xff90ee90), juce::Font (16.0f, juce::Font::bold), 24);

    g.setColour (juce::Colour (hovered ? 0xff4a4a4a : marketplaceDivider));
    g.drawRoundedRectangle (bounds.toFloat().reduced (1.0f), 8.0f, 1.0f);
}

void Marketplace::ProductCard::resized()
{
    auto area = getLocalBounds().reduced (10);
    // With the 10 already trimmed this ends at 210, where the painted part ends: 120 + 8 + 22 + 18
    // + 18 + 24. On a 280-pixel card the buttons' row then spans 238 to 270.
    area.removeFromTop (200); // the painted artwork and text
    auto row = area.removeFromBottom (32);
    getButton.setBounds (row.removeFromLeft (row.getWidth() / 2).reduced (2));
    previewButton.setBounds (row.reduced (2));
}

void Marketplace::ProductCard::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void Marketplace::ProductCard::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

//==============================================================================
Marketplace::ProductGrid::ProductGrid()
{
    for (const auto& product : marketplaceCatalogue)
        addAndMakeVisible (cards.add (
            new ProductCard (product.title, product.vendor, product.price, juce::Colour (product.accent))));
}

int Marketplace::ProductGrid::columnsForWidth (int width)
{
    // Integer division drops a part column: 1280 gives 1264 / 236 = 5. Anything under 488 gives
    // one column, and the floor of one keeps resized from dividing by zero.
    return juce::jmax (1, (width - marketplaceGridMargin) / marketplaceCardPitchX);
}

void Marketplace::ProductGrid::resized()
{
    const auto columns = columnsForWidth (getWidth());
    // Rounds up so that a part-filled last row counts: 12 cards in 5 columns make (12 + 4) / 5 = 3
    // rows, needing 3 * 296 + 16 = 904 pixels.
    const auto rows = (cards.size() + columns - 1) / columns;
    const auto neededHeight = rows * marketplaceCardPitchY + marketplaceGridMargin;

    // Growing lays the cards out again, through this call.
    if (neededHeight > getHeight())
    {
        // The nested call finds the height sufficient and places the cards, so it goes one level
        // deep; returning here avoids placing them twice.
        setSize (getWidth(), neededHeight);
        return;
    }

    // With 5 columns, card 7 lands in column 2 of row 1, at x = 2 * 236 + 16 = 488 and y = 296 +
    // 16 = 312.
    for (int i = 0; i < cards.size(); ++i)
        cards[i]->setBounds ((i % columns) * marketplaceCardPitchX + marketplaceGridMargin,
                             (i / columns) * marketplaceCardPitchY + marketplaceGridMargin,
                             marketplaceCardWidth, marketplaceCardHeight);
}

//==============================================================================
Marketplace::Marketplace()
{
    addAndMakeVisible (searchBar);
    addAndMakeVisible (sidebar);
    addAndMakeVisible (banner);
    // The false keeps the viewport from deleting the grid, which is a member of this class.
    viewport.setViewedComponent (&grid, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);
    // Promises that paint covers every pixel, so nothing behind is drawn; the solid fillAll in
    // paint keeps that promise.
    setOpaque (true);
}

Marketplace::~Marketplace() = default;

void Marketplace::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff141414)); }

void Marketplace::resized()
{
    auto area = getLocalBounds();
    // The order shapes the page: the bar spans the full width, the sidebar the height below it,
    // and the banner only what is right of the sidebar. At 1500 by 900 the viewport gets 1300 by
    // 704.
    searchBar.setBounds (area.removeFromTop (56));
    sidebar.setBounds (area.removeFromLeft (200));
    banner.setBounds (area.removeFromTop (140));
    viewport.setBounds (area);

    // Leaves 20 pixels for the vertical scroll bar and keeps the grid's present height, which its
    // own resized raises when needed.
    grid.setSize (juce::jmax (0, viewport.getWidth() - 20), grid.getHeight());
    // setSize calls resized only when the size changed, so this direct call makes sure the cards
    // are placed either way; a repeat gives the same bounds.
    grid.resized();
}
