/*
 * Shows a searchable list of font names whose rows can be dragged out. The constructor and every
 * edit of the search text run refreshFontList, which rebuilds shownNames; painting, the row count
 * and the drag description all index that one array, so a row number is valid only until the next
 * refresh.
 */
#include "Assets/FontPage.h"

#include "Assets/AssetDragDescriptions.h"

#include <Parameters/FontLibrary.h>

using FontPage = GuiAssetsBrowser::FontPage;

FontPage::BrowserListBox::BrowserListBox (FontPage& owner)
    : AssetDragListBox (&owner)
{
}

void FontPage::BrowserListBox::mouseDrag (const juce::MouseEvent& e) { startDragOfRow (rowAt (e), e); }

//==============================================================================
FontPage::FontPage()
{
    searchField.setTextToShowWhenEmpty ("Search fonts", juce::Colour (0xff666666));
    searchField.onTextChange = [this] { refreshFontList(); };
    addAndMakeVisible (searchField);

    list.setRowHeight (24);
    addAndMakeVisible (list);
    // The text callback fires only on edits, so the first fill is done by hand.
    refreshFontList();
}

FontPage::~FontPage() = default;

void FontPage::refreshFontList()
{
    allNames = FontLibrary::getFontNames();
    const auto search = searchField.getText().trim().toLowerCase();

    shownNames.clearQuick();
    for (const auto& name : allNames)
        if (search.isEmpty() || name.toLowerCase().contains (search))
            shownNames.add (name);

    // The row count may have changed, so the list is told first; the repaint covers a search that
    // swaps the names but leaves their number the same.
    list.updateContent();
    list.repaint();
}

void FontPage::paint (juce::Graphics& g)
{
    g.fillAll (ThemeManager::getInstance().currentColours.panelBackground);
}

void FontPage::resized()
{
    auto area = getLocalBounds().reduced (4);
    searchField.setBounds (area.removeFromTop (28));
    list.setBounds (area);
}

int FontPage::getNumRows() { return shownNames.size(); }

void FontPage::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // A list box may ask to paint rows beyond the end of its model.
    if (row < 0 || row >= shownNames.size())
        return;

    const auto& colours = ThemeManager::getInstance().currentColours;
    g.fillAll (selected ? colours.accent.withAlpha (0.35f) : colours.panelBackground.withAlpha (0.4f));
    g.setColour (juce::Colour (0xff2a2a2a));
    g.fillRect (0, height - 1, width, 1);

    g.setColour (colours.text);
    g.setFont (juce::Font (13.0f));
    g.drawText (shownNames[row], 8, 0, width - 16, height, juce::Justification::centredLeft, true);
}

// Describes the first of the given rows only. A void result tells the list box that there is
// nothing to drag.
juce::var FontPage::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    if (! list.mayDescribeRows() || rows.isEmpty())
        return {};

    const auto row = rows[0];

    if (row < 0 || row >= shownNames.size())
        return {};

    return AssetDragDescriptions::forFont (shownNames[row]);
}
