#pragma once

#include "FXEditor/CollapsibleCategoryHeader.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** One entry of a catalogue tab as the layout sees it. */
struct CatalogueLayoutEntry
{
    juce::String name;
    juce::String category;
    /** The third searchable text: a parameter id or a description. */
    juce::String searchText;
    juce::Component* item = nullptr;
};

/** The item sizes of one catalogue tab. */
struct CatalogueLayoutSizes
{
    int itemHeight = 0;
    int itemStep = 0;
    int endMargin = 0;
};

/**
    Places the category headers and entry items of a catalogue tab into the viewport's content:
    entries in order, a header before the first entry of each category (headers[i] for the i-th
    category; surplus categories go without one), items hidden in collapsed categories unless a
    search is running, and only what matches the search (lower-cased substring) shown.
*/
void layoutCatalogueEntries (const std::vector<CatalogueLayoutEntry>& entries,
                             const juce::Array<CollapsibleCategoryHeader*>& headers,
                             const juce::String& searchText, juce::Viewport& viewport,
                             juce::Component& content, CatalogueLayoutSizes sizes);
