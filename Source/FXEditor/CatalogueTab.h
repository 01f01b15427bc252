#pragma once

#include "FXEditor/CatalogueLayout.h"
#include "FXEditor/CollapsibleCategoryHeader.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/**
    What the asset panel's catalogue tabs share: a search box over a scrolling list of items
    grouped under collapsible category headers. The entries' item look and drags come with the
    FX editor.
*/
class CatalogueTab : public juce::Component
{
public:
    /** Places the headers and items for the search text and the headers' open states. */
    void layoutItems();

    void resized() override;

    juce::OwnedArray<CollapsibleCategoryHeader> headers;
    juce::OwnedArray<juce::Component> items;
    juce::TextEditor searchBox;
    juce::Viewport viewport;
    juce::Component content;

    /** One row per entry: its name, its category and the third text the search looks at. */
    struct Row
    {
        juce::String name, category, searchText;
    };

protected:
    /** One header per category in order of first appearance, one item per row. */
    CatalogueTab (std::vector<Row> rows, CatalogueLayoutSizes sizes);

private:
    std::vector<Row> rows;
    CatalogueLayoutSizes sizes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CatalogueTab)
};
