/*
 * Draws the rows of the browser's file list and turns the user's gestures on them into calls on
 * the owner. The model keeps no list itself: a row number is an index into owner.files. Row
 * numbers are checked against the current size of that array before indexing, so a row outside it
 * is ignored.
 */
#include "Mapping/SampleBrowser.h"

SampleBrowser::FileListBox::FileListBox (FileListModel& modelToUse)
    : juce::ListBox ("Sample files", &modelToUse)
{
    setMultipleSelectionEnabled (true);
    setRowHeight (24);
    setColour (juce::ListBox::backgroundColourId, juce::Colour (0xff1a1a1a));
}

int SampleBrowser::FileListModel::getNumRows() { return owner.files.size(); }

void SampleBrowser::FileListModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height,
                                                     bool selected)
{
    if (! juce::isPositiveAndBelow (row, owner.files.size()))
        return;

    const auto& file = owner.files.getReference (row);

    g.fillAll (selected ? juce::Colour (0xff3a3a5a) : juce::Colour (0xff1a1a1a));

    // Centres the 14 pixel icon in the row: a height of 24 gives y0 = 5.
    const float y0 = (float) (height - 14) / 2.0f;

    if (file.isDirectory())
    {
        juce::Path folder;
        folder.addRoundedRectangle (6.0f, y0 + 2.0f, 14.0f, 12.0f, 2.0f);
        // The tab is 4 pixels high and the body starts 2 pixels below it, so the two overlap into
        // one shape.
        folder.addRoundedRectangle (6.0f, y0, 7.0f, 4.0f, 1.0f);
        g.setColour (juce::Colour (0xffddaa33));
        g.fillPath (folder);
    }
    else
    {
        g.setColour (juce::Colour (0xff6699cc));
        g.fillRoundedRectangle (6.0f, y0, 14.0f, 14.0f, 2.0f);

        g.setColour (juce::Colour (0xff1a1a1a));
        g.drawLine (9.0f, y0 + 5.0f, 9.0f, y0 + 9.0f, 1.5f);
        g.drawLine (13.0f, y0 + 3.0f, 13.0f, y0 + 11.0f, 1.5f);
        g.drawLine (17.0f, y0 + 5.0f, 17.0f, y0 + 9.0f, 1.5f);
    }

    g.setColour (juce::Colour (0xffcccccc));
    g.setFont (12.5f);
    // The icon ends at x = 20, so the name starts 6 pixels after it; width - 34 leaves 8 pixels
    // free at the right edge.
    g.drawText (file.getFileName(), 26, 0, width - 34, height, juce::Justification::centredLeft, true);
}

void SampleBrowser::FileListModel::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu() && juce::isPositiveAndBelow (row, owner.files.size()))
        owner.showEntryContextMenu (owner.files[row]);
}

void SampleBrowser::FileListModel::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    if (juce::isPositiveAndBelow (row, owner.files.size()))
        owner.rowDoubleClicked (owner.files[row]);
}

void SampleBrowser::FileListModel::selectedRowsChanged (int) { owner.fileSelectionChanged(); }

juce::var SampleBrowser::FileListModel::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    juce::Array<juce::File> dragged;

    // rows[i] is the i-th selected row, not row i: with rows 2, 3 and 7 selected, i = 2 gives 7.
    for (int i = 0; i < rows.size(); ++i)
        if (juce::isPositiveAndBelow (rows[i], owner.files.size()))
            dragged.add (owner.files[rows[i]]);

    return makeDragDescription (dragged);
}
