#include "FXEditor/ModulesTab.h"

#include "FXEditor/CatalogueLayout.h"

ModulesTab::ModulesTab (const juce::Array<Entry>& entriesToShow)
    : entries (entriesToShow)
{
    juce::StringArray categories;

    for (const auto& entry : entries)
    {
        if (! categories.contains (entry.category))
        {
            categories.add (entry.category);
            auto* header = headers.add (new CollapsibleCategoryHeader (entry.category));
            header->onToggle = [this] (bool) { layoutItems(); };
            content.addAndMakeVisible (header);
        }

        content.addAndMakeVisible (items.add (new juce::Component (entry.name)));
    }

    searchBox.onTextChange = [this] { layoutItems(); };
    addAndMakeVisible (searchBox);

    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);
}

void ModulesTab::resized()
{
    auto area = getLocalBounds();
    searchBox.setBounds (area.removeFromTop (30).reduced (4, 2));
    viewport.setBounds (area);
    layoutItems();
}

void ModulesTab::layoutItems()
{
    std::vector<CatalogueLayoutEntry> layoutEntries;
    layoutEntries.reserve ((size_t) entries.size());

    for (int i = 0; i < entries.size(); ++i)
        layoutEntries.push_back ({ entries[i].name, entries[i].category, entries[i].description, items[i] });

    layoutCatalogueEntries (layoutEntries,
                            juce::Array<CollapsibleCategoryHeader*> (headers.begin(), headers.size()),
                            searchBox.getText(), viewport, content, { 56, 60, 0 });
}
