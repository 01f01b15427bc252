/*
 * Keeps one card per template in a scrolling viewport and forwards card clicks to a single
 * callback. Only resized places the cards and sizes the content, so a card added later has no
 * bounds until the next resize.
 */
#include "FXEditor/TemplatesTab.h"

#include "FXEditor/FXAssetCatalogues.h"

TemplatesTab::TemplatesTab (bool fillFromCatalogue)
{
    // False leaves ownership here: content is a member, which the viewport must not delete.
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);

    if (fillFromCatalogue)
        populateCatalog();
}

void TemplatesTab::addTemplate (const FXTemplateItem& item)
{
    records.push_back (item);

    auto* card = cards.add (new TemplateGridItem (item));
    card->onClick = [this] (const FXTemplateItem& clicked)
    {
        if (onTemplateSelected)
            onTemplateSelected (clicked);
    };
    content.addAndMakeVisible (card);
}

void TemplatesTab::populateCatalog()
{
    for (const auto& item : FXAssetCatalogues::templates())
        addTemplate (item);
}

void TemplatesTab::paint (juce::Graphics& g) { g.fillAll (juce::Colour (35, 35, 40)); }

void TemplatesTab::resized()
{
    viewport.setBounds (getLocalBounds());

    const auto width = viewport.getWidth();
    // A width of 568 gives 4 columns, cells of 560 / 4 = 140 and cards 136 wide; below 280 there
    // is one column.
    const auto columns = juce::jmax (1, width / 140);
    const auto cell = (width - 8) / columns;
    int x = 4, y = 4, column = 0;

    for (auto* card : cards)
    {
        if (column == columns)
        {
            column = 0;
            x = 4;
            y += 144;
        }

        card->setBounds (x, y, cell - 4, 140);
        x += cell;
        ++column;
    }

    content.setSize (width, y + 148);
}
