#include "FXEditor/CatalogueTab.h"

CatalogueTab::CatalogueTab (std::vector<Row> rowsToShow, CatalogueLayoutSizes sizesToUse)
    : rows (std::move (rowsToShow))
    , sizes (sizesToUse)
{
    juce::StringArray categories;

    for (const auto& row : rows)
    {
        if (! categories.contains (row.category))
        {
            categories.add (row.category);
            auto* header = headers.add (new CollapsibleCategoryHeader (row.category));
            header->onToggle = [this] (bool) { layoutItems(); };
            content.addAndMakeVisible (header);
        }

        content.addAndMakeVisible (items.add (new juce::Component (row.name)));
    }

    searchBox.onTextChange = [this] { layoutItems(); };
    addAndMakeVisible (searchBox);

    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);
}

void CatalogueTab::resized()
{
    auto area = getLocalBounds();
    searchBox.setBounds (area.removeFromTop (30).reduced (4, 2));
    viewport.setBounds (area);
    layoutItems();
}

void CatalogueTab::layoutItems()
{
    std::vector<CatalogueLayoutEntry> layoutEntries;
    layoutEntries.reserve (rows.size());

    for (size_t i = 0; i < rows.size(); ++i)
        layoutEntries.push_back ({ rows[i].name, rows[i].category, rows[i].searchText, items[(int) i] });

    layoutCatalogueEntries (layoutEntries,
                            juce::Array<CollapsibleCategoryHeader*> (headers.begin(), headers.size()),
                            searchBox.getText(), viewport, content, sizes);
}
