/*
 * Shows the component types as tabs of draggable rows. The constructor turns each group from
 * categoryEntries into a CategoryPage, which loads the icons and serves as the model of its own
 * list. A drag begins in DragListBox::mouseDown, which notes the row; mouseDrag waits for enough
 * movement and calls startDragOfRow, which comes back to the page's getDragSourceDescription for
 * the action code and name.
 */
#include "Assets/ComponentAssetsPage.h"

#include "Assets/AssetDragDescriptions.h"
#include "Assets/GuiAssetFolders.h"

using ComponentAssetsPage = GuiAssetsBrowser::ComponentAssetsPage;

//==============================================================================
ComponentAssetsPage::CategoryPage::DragListBox::DragListBox (CategoryPage& owner)
    : AssetDragListBox (&owner)
{
}

void ComponentAssetsPage::CategoryPage::DragListBox::mouseDown (const juce::MouseEvent& e)
{
    // The base class marks the press as held, which keeps the framework's rows from starting a
    // drag of their own. The row is noted now so that the drag carries the row pressed, even if
    // the pointer has slid onto a neighbour before the threshold is passed.
    AssetDragListBox::mouseDown (e);
    pendingDragRow = rowAt (e);
    dragStarted = false;

    if (pendingDragRow >= 0)
        selectRow (pendingDragRow);
}

void ComponentAssetsPage::CategoryPage::DragListBox::mouseDrag (const juce::MouseEvent& e)
{
    if (dragStarted || pendingDragRow < 0)
        return;

    // A move of 4 right and 4 down is about 5.7 pixels and still counts as a click; 5 and 5 is
    // about 7.1 and starts the drag.
    if (e.getOffsetFromDragStart().toFloat().getDistanceFromOrigin() <= dragThreshold)
        return;

    // Stays false when no drag could be started, so the next movement tries again.
    dragStarted = startDragOfRow (pendingDragRow, e);
}

//==============================================================================
ComponentAssetsPage::CategoryPage::CategoryPage (std::vector<Entry> entriesToUse)
    : entries (std::move (entriesToUse))
{
    // Iterates by reference because the loaded icon is stored in the entry itself.
    for (auto& entry : entries)
    {
        entry.icon = loadToolIcon (entry.iconFile, juce::Colour (0xffe8b060), 30);

        // An entry whose own icon does not load gets a general one. If that fails too, the image
        // stays invalid and paintListBoxItem draws a plain rounded square instead.
        if (! entry.icon.isValid())
            entry.icon = loadToolIcon ("gui_editor.svg", juce::Colour (0xff9ab0c4), 30);
    }

    list.setRowHeight (44);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colour (0xff1a1a1a));
    addAndMakeVisible (list);
    // The list member is constructed before entries, so it is told to read the row count only now
    // that the entries are in place.
    list.updateContent();
}

void ComponentAssetsPage::CategoryPage::resized() { list.setBounds (getLocalBounds()); }

int ComponentAssetsPage::CategoryPage::getNumRows() { return (int) entries.size(); }

void ComponentAssetsPage::CategoryPage::paintListBoxItem (int row, juce::Graphics& g, int width, int height,
                                                          bool selected)
{
    // A ListBox may also ask for rows past the end of the data to be painted, so the index is
    // checked before use.
    if (row < 0 || row >= (int) entries.size())
        return;

    const auto& entry = entries[(size_t) row];
    AssetDragListBox::paintRowBackground (g, width, height, selected);

    // Centres the icon vertically: in a row of 44 pixels it starts at y = 7.
    const juce::Rectangle<int> iconArea (8, (height - 30) / 2, 30, 30);

    if (entry.icon.isValid())
    {
        g.drawImageWithin (entry.icon, iconArea.getX(), iconArea.getY(), 30, 30,
                           juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
    }
    else
    {
        g.setColour (juce::Colour (0xff2a2a2a));
        g.fillRoundedRectangle (iconArea.toFloat(), 4.0f);
    }

    g.setColour (juce::Colour (0xffd8e4ef));
    g.setFont (juce::Font (13.5f));
    // The text starts 10 pixels after the icon (8 + 30 + 10 = 48) and stops 4 short of the right
    // edge, hence width - 52.
    g.drawText (entry.name, 48, 0, width - 52, height, juce::Justification::centredLeft, true);
}

juce::var ComponentAssetsPage::CategoryPage::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    // During a held press this answers only the list box's own request; the framework's rows get a
    // void description and start nothing.
    if (! list.mayDescribeRows() || rows.isEmpty())
        return {};

    const auto row = rows[0];

    if (row < 0 || row >= (int) entries.size())
        return {};

    return AssetDragDescriptions::forComponent (entries[(size_t) row].action, entries[(size_t) row].name);
}

//==============================================================================
std::vector<std::pair<juce::String, std::vector<ComponentAssetsPage::Entry>>>
ComponentAssetsPage::categoryEntries()
{
    // Each entry gives name, icon file, action code and an empty image that the CategoryPage
    // constructor fills. The code travels in the drag and does not depend on the position in the
    // list, so rows can be reordered but not renumbered freely. These codes differ from the ids in
    // ComponentTreeBrowser: "VU Meter" is 11 here and 8 there.
    return {
        { "UI",
          { { "Knob", "Knob.svg", 1, {} },
            { "Fader", "Slider.svg", 2, {} },
            { "Button", "Button.svg", 3, {} },
            { "Checkbox", "CheckMark.svg", 4, {} },
            { "Combo Box", "Drop Down Menu.svg", 5, {} },
            { "Label", "Label.svg", 6, {} },
            { "LED", "CheckMark.svg", 22, {} },
            { "Meter", "Meter.svg", 7, {} },
            { "VU Meter", "vumeter.svg", 11, {} },
            { "MIDI Meter", "Midi Meter.svg", 15, {} },
            { "Tabbed Container", "gui_editor.svg", 20, {} },
            { "Panel Container", "gui_editor.svg", 21, {} },
            { "Panel Switcher", "Drop Down Menu.svg", 27, {} } } },
        { "Sounds",
          { { "Keyboard", "keyboard.svg", 13, {} },
            { "Drum Pad", "drumpad.svg", 14, {} },
            { "Step Sequencer", "gui_editor.svg", 24, {} },
            { "Pattern Grid", "gui_editor.svg", 25, {} },
            { "Arp Step Builder", "gui_editor.svg", 26, {} } } },
        { "Effects",
          { { "Visual EQ", "Specturm Analyzer.svg", 18, {} },
            { "Spectrum Analyzer", "Specturm Analyzer.svg", 12, {} } } },
        { "Assets",
          { { "Expansion Browser", "folder-plus.svg", 8, {} },
            { "Preset Browser", "Search.svg", 9, {} },
            { "Preset Navigator", "Drop Down Menu.svg", 10, {} },
            { "Plugin Toolbar", "AudioMidi-Settings.svg", 23, {} },
            { "Vendor Button", "Vendor.svg", 16, {} },
            { "Static Image", "Static Image.svg", 17, {} } } },
    };
}

ComponentAssetsPage::ComponentAssetsPage()
{
    // The loop keeps the returned vector alive until it ends, and the non-const reference allows
    // the entries to be moved out of it.
    for (auto& [tabName, entries] : categoryEntries())
    {
        categories.push_back (std::make_unique<CategoryPage> (std::move (entries)));
        // The last argument tells the tabs not to delete the page, because categories owns it.
        tabs.addTab (tabName, juce::Colours::transparentBlack, categories.back().get(), false);
    }

    addAndMakeVisible (tabs);
}

ComponentAssetsPage::~ComponentAssetsPage() = default;

void ComponentAssetsPage::resized() { tabs.setBounds (getLocalBounds()); }
