/*
 * Lists the PNG strips of three library folders, one tab per folder, and describes a dragged row
 * for the drop target. Each category page reads its folder into entries, and the list box then
 * draws and drags from that vector alone, so files added later appear only after a refresh. The
 * folder name picks the directory and also travels, with the component hint, in the drag
 * description. The outer page owns the category pages; its tabs merely show them.
 */
#include "Assets/LibraryBrowserPage.h"

#include "Assets/AssetDragDescriptions.h"
#include "Assets/GuiAssetFolders.h"

#include <GUI/SafeImageReader.h>
#include <Parameters/SafeReaders.h>

using LibraryBrowserPage = GuiAssetsBrowser::LibraryBrowserPage;

//==============================================================================
LibraryBrowserPage::CategoryPage::DragListBox::DragListBox (CategoryPage& owner)
    : AssetDragListBox (&owner)
{
}

void LibraryBrowserPage::CategoryPage::DragListBox::mouseDrag (const juce::MouseEvent& e)
{
    startDragOfRow (rowAt (e), e);
}

//==============================================================================
LibraryBrowserPage::CategoryPage::CategoryPage (const juce::String& folderNameToUse,
                                                const juce::String& componentHintToUse)
    : folderName (folderNameToUse)
    , componentHint (componentHintToUse)
{
    list.setRowHeight (50);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colour (0xff1a1a1a));
    addAndMakeVisible (list);
    refresh();
}

void LibraryBrowserPage::CategoryPage::refresh()
{
    // Cleared before the folder is checked, so a missing folder gives an empty list rather than
    // the old rows.
    entries.clear();
    const auto folder = getUserGuiImagesFolder().getChildFile (folderName);

    if (folder.isDirectory())
    {
        // The safe listing skips names that are not UTF-8, and gives them sorted by path.
        for (const auto& file : SafeReaders::findChildFiles (folder, juce::File::findFiles, false))
        {
            // The extension is lower-cased first, so "A.PNG" is listed too.
            if (file.getFileExtension().toLowerCase() != ".png")
                continue;

            // A picture that cannot be decoded still gets its row, with size 0 by 0 and a null
            // thumbnail; painting then shows a grey square.
            Entry entry{ file.getFileNameWithoutExtension(), file, {}, 0, 0 };

            if (const auto image = SafeImageReader::loadImageFile (file); image.isValid())
            {
                // The size kept is that of the whole strip, not of the thumbnail, because the drag
                // description passes it on.
                entry.width = image.getWidth();
                entry.height = image.getHeight();
                // A 64 by 6400 strip gives 64, so the clip is its top 64 by 64; a 6400 by 64 strip
                // also gives 64, so the clip is all of it, squeezed to 40 by 40.
                const auto side = juce::jmin (entry.width, entry.height);

                // The first frame of a vertical strip, the whole of a horizontal one.
                if (side > 0)
                    entry.thumbnail = image.getClippedImage ({ 0, 0, entry.width, side })
                                          .rescaled (40, 40, juce::Graphics::lowResamplingQuality);
            }

            entries.push_back (std::move (entry));
        }
    }

    // The list box must be told after the vector has changed, or it would go on using the old row
    // count.
    list.updateContent();
    repaint();
}

void LibraryBrowserPage::CategoryPage::resized() { list.setBounds (getLocalBounds()); }

int LibraryBrowserPage::CategoryPage::getNumRows() { return (int) entries.size(); }

void LibraryBrowserPage::CategoryPage::paintListBoxItem (int row, juce::Graphics& g, int width, int height,
                                                         bool selected)
{
    // A list box may ask for rows past the last one, so the index is checked before it is used.
    if (row < 0 || row >= (int) entries.size())
        return;

    const auto& entry = entries[(size_t) row];
    AssetDragListBox::paintRowBackground (g, width, height, selected);

    if (entry.thumbnail.isValid())
    {
        g.drawImageWithin (entry.thumbnail, 5, 5, 40, 40, juce::RectanglePlacement::centred);
    }
    else
    {
        g.setColour (juce::Colour (0xff2a2a2a));
        g.fillRect (5, 5, 40, 40);
    }

    g.setColour (juce::Colour (0xffd0d0d0));
    g.setFont (juce::Font (14.0f));
    g.drawText (entry.name, 55, 0, width - 60, height, juce::Justification::centredLeft, true);
}

juce::var LibraryBrowserPage::CategoryPage::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    // An empty var keeps the list box from starting a drag.
    if (! list.mayDescribeRows() || rows.isEmpty())
        return {};

    // Only the first selected row is described, even if several are selected.
    const auto row = rows[0];

    if (row < 0 || row >= (int) entries.size())
        return {};

    const auto& entry = entries[(size_t) row];
    return AssetDragDescriptions::forLibraryImage (entry.file, entry.width, entry.height, folderName,
                                                   componentHint);
}

//==============================================================================
LibraryBrowserPage::LibraryBrowserPage()
{
    const std::pair<const char*, const char*> folders[] = { { "Knobs", "knob" },
                                                            { "Faders", "fader" },
                                                            { "Meters", "vumeter" } };

    for (const auto& [folder, hint] : folders)
    {
        // The vector keeps ownership: the false passed to addTab stops the tabs from deleting the
        // page.
        categories.push_back (std::make_unique<CategoryPage> (folder, hint));
        tabs.addTab (folder, juce::Colours::transparentBlack, categories.back().get(), false);
    }

    addAndMakeVisible (tabs);
}

LibraryBrowserPage::~LibraryBrowserPage() = default;

void LibraryBrowserPage::refreshAll()
{
    for (auto& category : categories)
        category->refresh();
}

void LibraryBrowserPage::resized() { tabs.setBounds (getLocalBounds()); }
