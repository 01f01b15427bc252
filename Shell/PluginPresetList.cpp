/*
 * Lists an expansion's readable presets and turns a press into a row number for onPresetChosen.
 * setExpansion reads the preset files once into rows, and painting and hit testing work from that
 * copy. A row also carries the position of its file, since rows and files stop matching as soon as
 * one file is unreadable.
 */
#include "PluginPresetList.h"

#include "Parameters/Expansion.h"
#include "Parameters/Identifiers.h"

std::vector<ExpansionPresetRow> getExpansionPresetRows (const Expansion& expansion)
{
    std::vector<ExpansionPresetRow> rows;
    const auto files = expansion.getPresetFiles();

    for (int i = 0; i < files.size(); ++i)
    {
        const auto& file = files.getReference (i);
        // An unreadable file gets no row but still uses up its index: of three files with a bad
        // second one, the rows carry the indices 0 and 2. A preset without a name property shows
        // its file name.
        if (const auto tree = Expansion::readPresetFile (file); tree.isValid())
            rows.push_back (
                { tree.getProperty (IDs::presetName, file.getFileNameWithoutExtension()).toString(), i });
    }

    return rows;
}

juce::StringArray getExpansionPresetNames (const Expansion& expansion)
{
    juce::StringArray names;
    for (const auto& row : getExpansionPresetRows (expansion))
        names.add (row.name);
    return names;
}

//==============================================================================
void PluginPresetList::setExpansion (const Expansion* expansionToShow, int rowToSelect)
{
    expansion = expansionToShow;
    // Sets the highlight without reporting a choice; a number outside the rows highlights nothing.
    selectedRow = rowToSelect;
    rows = expansion != nullptr ? getExpansionPresetRows (*expansion) : std::vector<ExpansionPresetRow>();
    repaint();
}

int PluginPresetList::getPresetFileIndex (int row) const
{
    if (expansion == nullptr || row < 0)
        return -1;

    return row < (int) rows.size() ? rows[(size_t) row].fileIndex : -1;
}

int PluginPresetList::getRowAt (juce::Point<int> position) const
{
    // The header is ruled out before the division, which rounds toward zero: a point just above
    // the first row would otherwise count as row 0.
    if (expansion == nullptr || position.y < headerHeight)
        return -1;

    const auto row = (position.y - headerHeight) / rowHeight;
    return row < (int) rows.size() ? row : -1;
}

void PluginPresetList::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF1E1E1E));

    if (expansion == nullptr || rows.empty())
    {
        g.setColour (juce::Colour (0xFF808080));
        g.setFont (12.0f);
        g.drawText (expansion == nullptr ? "Select an expansion" : "No presets", getLocalBounds(),
                    juce::Justification::centred);
        return;
    }

    auto area = getLocalBounds().reduced (4);
    g.setColour (juce::Colours::white);
    g.setFont (12.0f);
    g.drawText ("Presets:", area.removeFromTop (juce::jmin (20, area.getHeight())),
                juce::Justification::centredLeft);
    // The rows start at y 28, after a border of 4, a heading of 20 and this gap of 4. getRowAt
    // counts from headerHeight, so the two have to agree for a press to hit the row that is drawn
    // there.
    area.removeFromTop (juce::jmin (4, area.getHeight()));

    g.setFont (11.0f);

    // Stops at the first row that would start below the bottom edge; rows further down are not
    // drawn.
    for (int i = 0; i < (int) rows.size() && area.getY() + i * rowHeight < getHeight(); ++i)
    {
        const juce::Rectangle<int> row (area.getX(), area.getY() + i * rowHeight, area.getWidth(), rowHeight);

        if (i == selectedRow)
        {
            g.setColour (juce::Colour (0xFF3A5A8A));
            g.fillRoundedRectangle (row.reduced (1).toFloat(), 3.0f);
        }

        g.setColour (i == selectedRow ? juce::Colours::white : juce::Colour (0xFFCCCCCC));
        g.drawText ("  " + rows[(size_t) i].name, row, juce::Justification::centredLeft);
    }
}

void PluginPresetList::mouseDown (const juce::MouseEvent& event)
{
    const auto row = getRowAt (event.getPosition());
    if (row < 0)
        return;

    // Highlighted before the callback, which may itself replace the list's contents. Pressing the
    // highlighted row again reports it again.
    selectedRow = row;
    repaint();

    if (onPresetChosen)
        onPresetChosen (row);
}
