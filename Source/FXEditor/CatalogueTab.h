#pragma once

#include "FXEditor/CatalogueLayout.h"
#include "FXEditor/CollapsibleCategoryHeader.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/**
    What the asset panel's catalogue tabs share: a search box over a scrolling list of rows
    grouped under collapsible category headers. The tab is the drag container its rows start
    their drags through.
*/
class CatalogueTab : public juce::Component, public juce::DragAndDropContainer
{
public:
    /** Makes `name` the current category and adds its header; a toggle of it lays the rows out again. */
    void addCategory (const juce::String& name, juce::Colour colour);

    /** Places the headers and rows for the search text and the headers' open states. */
    void layoutItems();

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::TextEditor searchBox;
    juce::Component content;
    juce::Viewport viewport;
    juce::OwnedArray<CollapsibleCategoryHeader> headers;
    /** The category of the last header added; empty at start. */
    juce::String currentCategory;

protected:
    CatalogueTab (const juce::String& searchHint, CatalogueLayoutSizes sizes);

    /** The tab's rows in order, each with the texts the search looks at. */
    virtual std::vector<CatalogueLayoutEntry> getLayoutEntries() const = 0;

private:
    CatalogueLayoutSizes sizes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CatalogueTab)
};
