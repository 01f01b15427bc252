/*
 * Keeps a searchable list of rows in step with its search box and headers. Typing, toggling a
 * header and resizing all end in layoutItems(), which asks the subclass for its entries and passes
 * them to layoutCatalogueEntries.
 */
#include "FXEditor/CatalogueTab.h"

CatalogueTab::CatalogueTab (const juce::String& searchHint, CatalogueLayoutSizes sizesToUse)
    : sizes (sizesToUse)
{
    // False leaves ownership here: content is a member, so the viewport must not delete it.
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);

    searchBox.setTextToShowWhenEmpty (searchHint, juce::Colour (100, 100, 105));
    searchBox.setColour (juce::TextEditor::backgroundColourId, juce::Colour (50, 50, 55));
    searchBox.setColour (juce::TextEditor::outlineColourId, juce::Colour (70, 70, 75));
    searchBox.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    searchBox.onTextChange = [this] { layoutItems(); };
    addAndMakeVisible (searchBox);
}

void CatalogueTab::addCategory (const juce::String& name, juce::Colour colour)
{
    currentCategory = name;
    // Headers pair with categories by position, so add them in the order of the entries.
    auto* header = headers.add (new CollapsibleCategoryHeader (name, colour));
    header->onToggle = [this] (bool) { layoutItems(); };
    content.addAndMakeVisible (header);
}

void CatalogueTab::paint (juce::Graphics& g) { g.fillAll (juce::Colour (35, 35, 40)); }

void CatalogueTab::resized()
{
    auto area = getLocalBounds();
    searchBox.setBounds (area.removeFromTop (28).reduced (4));
    viewport.setBounds (area);
    // Comes last because the layout reads the viewport's new size.
    layoutItems();
}

void CatalogueTab::layoutItems()
{
    layoutCatalogueEntries (getLayoutEntries(),
                            juce::Array<CollapsibleCategoryHeader*> (headers.begin(), headers.size()),
                            searchBox.getText(), viewport, content, sizes);
}
