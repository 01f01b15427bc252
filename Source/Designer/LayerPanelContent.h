#pragma once

#include "Common/Services/ThemeManager.h"
#include "Designer/LayerPanelListener.h"
#include "Designer/LayerRow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class AppDialogs;

/** Where the parts of one row of the layer list lie. */
struct LayerRowGeometry
{
    juce::Rectangle<int> row, handle, arrow, eye, lock, opacity, name;
};

/**
    The rows of the layer list, 30 pixels each, inside the panel's viewport: selection, hover,
    reordering by dragging, the eye, lock and opacity controls, the context menu and the rename
    window. Every gesture goes to the listeners; the rows change only through setRows.
*/
class LayerPanelContent : public juce::Component, public ThemeChangeListener, public juce::TooltipClient
{
public:
    static constexpr int rowHeight = 30;

    /** The dialogs show the menus and the rename window; they must outlive the content. */
    explicit LayerPanelContent (AppDialogs& dialogs);
    ~LayerPanelContent() override;

    void addListener (LayerPanelListener* listener);
    void removeListener (LayerPanelListener* listener);

    /** Takes the rows and sizes itself to them; repaints when they differ. */
    void setRows (std::vector<LayerRow> newRows);
    const std::vector<LayerRow>& getRows() const noexcept { return rows; }

    /** The active position and the anchor become the position, the selection just it (empty for
        -1); the selected group is cleared. */
    void setActiveLayer (int position);

    /** The selection becomes the positions (sorted, without repeats) and the active position its
        last; the selected group is cleared; the anchor stays. */
    void setSelection (const juce::Array<int>& positions);

    const juce::Array<int>& getSelection() const noexcept { return selection; }
    int getActivePosition() const noexcept { return activePosition; }
    int getAnchor() const noexcept { return anchor; }
    const juce::String& getSelectedGroupId() const noexcept { return selectedGroupId; }
    const juce::String& getHoverPart() const noexcept { return hoverPart; }
    int getHoverRow() const noexcept { return hoverRow; }
    int getPressedRow() const noexcept { return pressedRow; }
    int getDropRow() const noexcept { return dropRow; }
    bool isDragging() const noexcept { return dragging; }

    /** The parts of row i of a content this wide, at this nesting depth. */
    static LayerRowGeometry getRowGeometry (int rowIndex, int width, int depth);
    LayerRowGeometry getRowGeometry (int rowIndex) const;

    /** The row at this y, or -1 above the first and below the last. */
    int getRowAt (int y) const;

    /** A layer row whose position is selected (or active, with nothing selected), or the group row
        of the selected group. */
    bool isRowSelected (int rowIndex) const;

    /** Selects a layer position as a click with these modifiers does, and tells the listeners. */
    void selectLayerRow (int position, juce::ModifierKeys modifiers);

    /** Whether the header's delete button has something to delete. */
    bool canDeleteSelection() const;

    /** Asks for the deletion of the selected layers (or the active one), highest position first. */
    void deleteSelectedLayers();

    /** The header's add requests, passed to the listeners. */
    void requestAddLayer();
    void requestAddGroup();

    /** The rename window for a row; nothing for an index outside the rows. */
    void showRenamePopup (int rowIndex);

    /** The context menu of a row at a point of this component. */
    void showLayerContextMenu (int rowIndex, juce::Point<int> position);

    /** The hover part of a row ("drag", "expand", "visibility", "lock", "opacity"). */
    void setHoverPart (const juce::String& part, int rowIndex);
    void clearHoverPart();

    /** The tooltip for a point of this component. */
    juce::String getTooltipAt (juce::Point<int> position) const;

    /** The fill of a hovered control, which the panel's header uses too. */
    juce::Colour getHoverColour() const noexcept { return hoverColour; }

    /** Reads the colours from the theme. */
    void updateColours();

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    juce::String getTooltip() override;
    void themeChanged() override;

private:
    AppDialogs& dialogs;
    std::vector<LayerRow> rows;
    int activePosition = -1;
    juce::Array<int> selection;
    juce::String selectedGroupId;
    int anchor = -1;
    int pressedRow = -1;
    int dropRow = -1;
    bool dragging = false;
    juce::String hoverPart;
    int hoverRow = -1;
    juce::ListenerList<LayerPanelListener> listeners;

    juce::Colour backgroundColour, evenStripeColour, oddStripeColour, selectedColour, textColour, dropColour,
        hoverColour;

    bool isValidRow (int rowIndex) const noexcept { return rowIndex >= 0 && rowIndex < (int) rows.size(); }
    int countLayerRows() const;
    void selectGroupRow (const LayerRow& row);
    void sendOpacity (const LayerRow& row, const juce::Rectangle<int>& bar, int x);
    void sendVisibility (const LayerRow& row);
    void sendLock (const LayerRow& row);
    void handleContextMenuResult (int result, int rowIndex, const LayerRow& row,
                                  const juce::StringArray& groupIdsByItem);
    void paintRow (juce::Graphics& g, int rowIndex, const LayerRow& row);

    JUCE_DECLARE_WEAK_REFERENCEABLE (LayerPanelContent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerPanelContent)
};
