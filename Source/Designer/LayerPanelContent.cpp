/*
 * Draws the given rows as a list of equal heights and turns clicks, drags, double-clicks and menu
 * choices into listener calls. Row data is not edited here: a toggle or drop is only sent out, and
 * its outcome shows once setRows brings new rows. The selection is either a sorted set of layer
 * positions, with an active one and an anchor, or a single group id; choosing one kind clears the
 * other. mouseDown records the pressed row and the part under it, which mouseDrag and mouseUp read
 * to tell an opacity drag from a row drag. Hit tests, tooltips and painting share getRowGeometry,
 * so they agree on where each part lies.
 */
#include "Designer/LayerPanelContent.h"

#include "Common/Services/AppDialogs.h"

#include <Parameters/ListenerCalls.h>

#include <algorithm>

namespace
{
// Looks a theme colour up by its place in the table below, so the table's order must stay in step
// with the numbers used in updateColours. Out-of-range slots are clamped: 20 gives the last entry.
juce::Colour layerContentSlot (int slot)
{
    const auto& c = ThemeManager::getInstance().currentColours;
    const juce::Colour slots[] = { c.background, c.panelBackground, c.text,    c.textOnAccent,
                                   c.surface,    c.accent,          c.control, c.controlHighlight,
                                   c.positive,   c.surfaceAlt,      c.field,   c.border,
                                   c.selection };
    return slots[juce::jlimit (0, 12, slot)];
}

// Sorting first puts equal values side by side, which std::unique needs. For 3, 1, 3 the sorted
// array is 1, 3, 3 and the unique part ends at index 2, so everything from there is cut. The count
// passed is larger than the tail, but removeRange stops at the end of the array.
void layerContentSortUnique (juce::Array<int>& positions)
{
    std::sort (positions.begin(), positions.end());
    positions.removeRange ((int) (std::unique (positions.begin(), positions.end()) - positions.begin()),
                           positions.size());
}

// Menu item ids.
enum
{
    // Ids start at 1 because a popup menu reports 0 when it is dismissed.
    layerMenuRename = 1,
    layerMenuVisibility = 2,
    layerMenuLock = 3,
    // One id with two meanings: Ungroup on a group row, Delete Layer on a layer row.
    layerMenuUngroupOrDelete = 4,
    layerMenuMoveToTop = 5,
    layerMenuMoveToBottom = 6,
    layerMenuSelectContents = 7,
    layerMenuDuplicate = 8,
    layerMenuGroupSelection = 9,
    layerMenuRemoveOrphans = 10,
    // The first id of the Move to Group submenu; groups are numbered upwards from 7001, clear of
    // the fixed ids above.
    layerMenuRoot = 7000
};
} // namespace

LayerPanelContent::LayerPanelContent (AppDialogs& dialogsToUse)
    : dialogs (dialogsToUse)
{
    setOpaque (true);
    ThemeManager::getInstance().addListener (this);
    updateColours();
}

LayerPanelContent::~LayerPanelContent() { ThemeManager::getInstance().removeListener (this); }

void LayerPanelContent::addListener (LayerPanelListener* listener) { listeners.add (listener); }

void LayerPanelContent::removeListener (LayerPanelListener* listener) { listeners.remove (listener); }

void LayerPanelContent::setRows (std::vector<LayerRow> newRows)
{
    // Compared before the move below, which replaces the old rows.
    const bool changed = newRows != rows;
    rows = std::move (newRows);
    // The height follows the row count, which gives the viewport its scroll range. Selection,
    // anchor and pressed row are left alone, so a stored row index may be out of range afterwards;
    // that is why its users check isValidRow.
    setSize (getWidth(), (int) rows.size() * rowHeight);

    if (changed)
        repaint();
}

// Makes one layer the whole selection; a negative position selects nothing. No listener is called,
// unlike in selectLayerRow, so an owner can set this without getting a notification back.
void LayerPanelContent::setActiveLayer (int position)
{
    activePosition = position;
    anchor = position;
    selectedGroupId.clear();
    selection.clearQuick();

    if (position >= 0)
        selection.add (position);

    repaint();
}

// Takes positions in any order and with repeats: 4, 2, 4 becomes 2, 4, and the highest, 4, becomes
// active. The anchor stays where the last click put it, and no listener is called.
void LayerPanelContent::setSelection (const juce::Array<int>& positions)
{
    selection = positions;
    layerContentSortUnique (selection);
    selectedGroupId.clear();
    activePosition = selection.isEmpty() ? -1 : selection.getLast();
    repaint();
}

//==============================================================================
LayerRowGeometry LayerPanelContent::getRowGeometry (int rowIndex, int width, int depth)
{
    // The row is cut from left to right, each column taking its full width or whatever is left.
    // The numbers below follow row 0 at width 300 and depth 1.
    const int y = rowHeight * rowIndex;
    LayerRowGeometry geometry;
    geometry.row = { 0, y, width, rowHeight };

    // Leaves 2 pixels at each side, so b = 296; a width below 5 gives 0 and not a negative rest.
    const int b = width >= 5 ? width - 4 : 0;
    const int c1 = juce::jmin (b, 20);
    // With c1 = 20 the 16-pixel handle starts at 2 + 2 = 4, centred in its column.
    geometry.handle = { 2 + (c1 - 16) / 2, y + 7, 16, 16 };
    const int c2 = juce::jmin (b - c1, 18);
    geometry.arrow = { c1 + 2 + (c2 - 16) / 2, y + 7, 16, 16 };

    // x = 20 + 2 + 18 = 40 and r = 296 - 20 - 18 = 258.
    int x = c1 + 2 + c2;
    int r = b - c1 - c2;
    // Indenting starts only here, so handles and arrows line up at every depth. The cap by r keeps
    // deep nesting from making the rest negative. In the example x becomes 52 and r becomes 246.
    const int indent = juce::jmin (r, 12 * depth);
    x += indent;
    r -= indent;

    const int c3 = juce::jmin (r, 24);
    geometry.eye = { x + (c3 - 20) / 2, y + 5, 20, 20 };
    const int c4 = juce::jmin (r - c3, 24);
    geometry.lock = { x + c3 + (c4 - 20) / 2, y + 5, 20, 20 };

    // What the eye and lock leave for name and bar: 246 - 48 = 198.
    const int g = r - c3 - c4;
    // The bar is served before the name, so on a narrow row the name vanishes first: at g = 54 it
    // is 0 wide while the bar still has its 50.
    const int barWidth = juce::jmin (g, 50);
    // The bar ends at the right margin: 52 + 246 - 50 = 248, up to 298.
    geometry.opacity = { x + r - barWidth, y + 7, barWidth, 16 };
    // The name starts at 102 and is 198 - 50 - 4 = 144 wide, which leaves a 2-pixel gap before the
    // bar at 248.
    geometry.name = { x + c3 + c4 + 2, y + 2, juce::jmax (0, g - barWidth - 4), 26 };
    return geometry;
}

LayerRowGeometry LayerPanelContent::getRowGeometry (int rowIndex) const
{
    return getRowGeometry (rowIndex, getWidth(), isValidRow (rowIndex) ? rows[(size_t) rowIndex].depth : 0);
}

int LayerPanelContent::getRowAt (int y) const
{
    // Integer division rounds towards zero, so without this check a y just above the list would
    // count as row 0.
    if (y < 0)
        return -1;

    const int index = y / rowHeight;
    return isValidRow (index) ? index : -1;
}

bool LayerPanelContent::isRowSelected (int rowIndex) const
{
    if (! isValidRow (rowIndex))
        return false;

    const auto& row = rows[(size_t) rowIndex];

    // An empty selectedGroupId means that no group is chosen, so a group with an empty id must not
    // match it.
    if (row.isGroup)
        return selectedGroupId.isNotEmpty() && row.groupId == selectedGroupId;

    // With no explicit selection the active layer alone counts as selected.
    return selection.isEmpty() ? row.position == activePosition : selection.contains (row.position);
}

// Counts only the layers that have a row at present, not the group rows.
int LayerPanelContent::countLayerRows() const
{
    return (int) std::count_if (rows.begin(), rows.end(), [] (const LayerRow& r) { return ! r.isGroup; });
}

//==============================================================================
void LayerPanelContent::selectLayerRow (int position, juce::ModifierKeys modifiers)
{
    if (position < 0)
        return;

    const bool shift = modifiers.isShiftDown();
    const bool ctrl = modifiers.isCtrlDown() || modifiers.isCommandDown();
    // Shift needs an anchor to measure from; without one the click is handled as a ctrl or plain
    // click.
    const bool rangeFromAnchor = shift && anchor >= 0;

    if (rangeFromAnchor)
    {
        // The range is taken over rows as displayed, not over position numbers, so it covers what
        // the user sees between the two clicks. With rows layer 0, a group, layer 1, layer 2, an
        // anchor at 0 and a shift-click on 2 select 0, 1 and 2; the group row is skipped.
        int anchorRow = -1, clickedRow = -1;

        for (int i = 0; i < (int) rows.size(); ++i)
        {
            if (rows[(size_t) i].isGroup)
                continue;

            if (anchorRow < 0 && rows[(size_t) i].position == anchor)
                anchorRow = i;

            if (clickedRow < 0 && rows[(size_t) i].position == position)
                clickedRow = i;
        }

        // The anchor may sit in a collapsed group: then the selection stays as it was.
        if (anchorRow >= 0 && clickedRow >= 0)
        {
            // With ctrl held as well, the range is added to the existing selection.
            if (! ctrl)
                selection.clearQuick();

            for (int i = juce::jmin (anchorRow, clickedRow); i <= juce::jmax (anchorRow, clickedRow); ++i)
                if (! rows[(size_t) i].isGroup)
                    selection.add (rows[(size_t) i].position);
        }
    }
    else if (ctrl)
    {
        // The active layer is shown as selected even when the set is empty, so it has to join the
        // set first: active 2 and a ctrl-click on 4 give 2, 4.
        if (selection.isEmpty() && activePosition >= 0)
            selection.add (activePosition);

        // Ctrl toggles the clicked layer, but the last remaining one cannot be toggled off.
        if (! selection.contains (position))
            selection.add (position);
        else if (selection.size() >= 2)
            selection.removeAllInstancesOf (position);
    }
    else
    {
        selection.clearQuick();
        selection.add (position);
    }

    layerContentSortUnique (selection);
    activePosition = position;
    selectedGroupId.clear();

    // A range leaves the anchor in place, so repeated shift-clicks start from the same layer: from
    // anchor 2, a click on 5 and then one on 3 end with the range from 2 to 3.
    if (! rangeFromAnchor)
        anchor = position;

    // Listeners get a copy, because one of them may call setSelection and change the member while
    // the others are still being told.
    const auto selected = selection;
    callListeners (listeners, [&] (LayerPanelListener& l) { l.layerSelectionChanged (selected); });
    repaint();
}

// Choosing a group empties the layer selection, which also makes canDeleteSelection false. No
// listener is told; the choice is kept only for display here.
void LayerPanelContent::selectGroupRow (const LayerRow& row)
{
    selectedGroupId = row.groupId;
    activePosition = -1;
    selection.clearQuick();
    repaint();
}

bool LayerPanelContent::canDeleteSelection() const
{
    if (activePosition < 0 && selection.isEmpty())
        return false;

    const int layerRows = countLayerRows();
    // At least as many layer rows must be listed as are selected: three selected layers with only
    // two layer rows listed gives false.
    return layerRows > 0 && layerRows >= juce::jmax (1, selection.size());
}

void LayerPanelContent::deleteSelectedLayers()
{
    if (! canDeleteSelection())
        return;

    // Worked on as a copy, since a listener may change the selection while the requests go out.
    auto positions = selection;

    if (positions.isEmpty())
        positions.add (activePosition);

    layerContentSortUnique (positions);
    // Read once before the loop, as a listener's refresh may replace the rows meanwhile.
    const int limit = countLayerRows();

    // Highest first, so that each request still names a layer that was selected.
    for (int i = positions.size(), made = 0; --i >= 0 && made < limit; ++made)
    {
        // For a selection of 1 and 3 the request for 3 goes first; removing it does not shift 1,
        // whereas the other order would turn 3 into 2.
        const int position = positions[i];
        callListeners (listeners, [position] (LayerPanelListener& l) { l.layerDeleteRequested (position); });
    }
}

void LayerPanelContent::requestAddLayer()
{
    callListeners (listeners, [] (LayerPanelListener& l) { l.addLayerRequested(); });
}

void LayerPanelContent::requestAddGroup()
{
    callListeners (listeners, [] (LayerPanelListener& l) { l.addGroupRequested(); });
}

//==============================================================================
void LayerPanelContent::showRenamePopup (int rowIndex)
{
    // A double-click below the last row arrives as -1 and ends here.
    if (! isValidRow (rowIndex))
        return;

    // A copy, because the rows may be replaced before the answer comes; the new name then still
    // goes to the id or position the window was opened for.
    const auto row = rows[(size_t) rowIndex];
    AppDialogs::TextRequest request;
    request.title = row.isGroup ? "Rename Group" : "Rename Layer";
    request.message = "Enter new name:";
    request.text = row.name;
    request.editorName = "name";

    // The answer is dropped if this component is deleted before it arrives.
    juce::WeakReference<LayerPanelContent> safeThis (this);
    dialogs.askForText (request,
                        [safeThis, row] (bool ok, const juce::String& text)
                        {
                            auto* content = safeThis.get();

                            if (! ok || content == nullptr)
                                return;

                            // Groups are addressed by id, layers by their position.
                            if (row.isGroup)
                                callListeners (content->listeners, [&] (LayerPanelListener& l)
                                               { l.groupRenamed (row.groupId, text); });
                            else
                                callListeners (content->listeners, [&] (LayerPanelListener& l)
                                               { l.layerRenamed (row.position, text); });
                        });
}

void LayerPanelContent::showLayerContextMenu (int rowIndex, juce::Point<int> position)
{
    if (! isValidRow (rowIndex))
        return;

    const auto row = rows[(size_t) rowIndex];
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addItem (layerMenuRename, row.isGroup ? "Rename Group" : "Rename Layer");
    menu.addSeparator();
    menu.addItem (layerMenuVisibility, row.visible ? "Hide" : "Show");
    menu.addItem (layerMenuLock, row.locked ? "Unlock" : "Lock");
    menu.addSeparator();
    menu.addItem (layerMenuRemoveOrphans, "Remove Orphaned Layers");
    menu.addSeparator();

    // Remembers which group each submenu item stands for, since a menu reports only a number.
    juce::StringArray groupIdsByItem;

    if (row.isGroup)
    {
        menu.addItem (layerMenuUngroupOrDelete, "Ungroup");
    }
    else
    {
        menu.addItem (layerMenuSelectContents, "Select Contents");
        menu.addItem (layerMenuDuplicate, "Duplicate Layer");
        menu.addItem (layerMenuGroupSelection, "Group Selection");
        menu.addSeparator();
        // mouseDown has already settled the selection for the clicked row, so this test reflects
        // it.
        menu.addItem (layerMenuUngroupOrDelete, "Delete Layer", canDeleteSelection());
        menu.addSeparator();

        juce::PopupMenu groups;
        groups.addItem (layerMenuRoot, "Root");

        for (const auto& other : rows)
        {
            // Groups without an id are left out, as an empty id in layerMovedToGroup is what the
            // Root item sends.
            if (other.isGroup && other.groupId.isNotEmpty())
            {
                // The id is added before the item is numbered, so the first group gets 7000 + 1
                // and sits at index 0.
                groupIdsByItem.add (other.groupId);
                groups.addItem (layerMenuRoot + groupIdsByItem.size(), other.name);
            }
        }

        menu.addSubMenu ("Move to Group", groups);
        menu.addSeparator();
        menu.addItem (layerMenuMoveToTop, "Move to Top", row.position > 0);
        menu.addItem (layerMenuMoveToBottom, "Move to Bottom");
    }

    const auto screenPoint = localPointToGlobal (position);
    const auto options = juce::PopupMenu::Options().withTargetScreenArea (
        juce::Rectangle<int> (screenPoint.x, screenPoint.y, 1, 1));

    juce::WeakReference<LayerPanelContent> safeThis (this);
    // Row and group ids are captured by value, so the submenu numbers still match their groups if
    // the rows are replaced while the menu is open.
    dialogs.showMenu (menu, options,
                      [safeThis, rowIndex, row, groupIdsByItem] (int result)
                      {
                          if (auto* content = safeThis.get(); content != nullptr && result != 0)
                              content->handleContextMenuResult (result, rowIndex, row, groupIdsByItem);
                      });
}

// Decodes a choice in stages: first the items both kinds of row have, then the group's own item,
// then those of layers. Groups must return before the layer stage, because the shared id would
// otherwise be read as Delete Layer.
void LayerPanelContent::handleContextMenuResult (int result, int rowIndex, const LayerRow& row,
                                                 const juce::StringArray& groupIdsByItem)
{
    const int position = row.position;

    switch (result)
    {
        case layerMenuRename:
            showRenamePopup (rowIndex);
            return;
        case layerMenuVisibility:
            sendVisibility (row);
            return;
        case layerMenuLock:
            sendLock (row);
            return;
        case layerMenuRemoveOrphans:
            callListeners (listeners, [] (LayerPanelListener& l) { l.removeOrphanedLayersRequested(); });
            return;
        default:
            break;
    }

    if (row.isGroup)
    {
        if (result == layerMenuUngroupOrDelete)
            callListeners (listeners, [&] (LayerPanelListener& l) { l.ungroupRequested (row.groupId); });

        return;
    }

    switch (result)
    {
        case layerMenuSelectContents:
            callListeners (listeners,
                           [position] (LayerPanelListener& l) { l.layerContentsSelectRequested (position); });
            return;
        case layerMenuDuplicate:
            callListeners (listeners,
                           [position] (LayerPanelListener& l) { l.layerDuplicateRequested (position); });
            return;
        case layerMenuGroupSelection:
            callListeners (listeners, [] (LayerPanelListener& l) { l.groupSelectionRequested(); });
            return;
        case layerMenuUngroupOrDelete:
            // Tested again, since the selection may have changed after the menu was built. Only
            // the clicked layer is requested here, whereas deleteSelectedLayers goes through the
            // whole selection.
            if (canDeleteSelection())
                callListeners (listeners,
                               [position] (LayerPanelListener& l) { l.layerDeleteRequested (position); });
            return;
        case layerMenuMoveToTop:
            callListeners (listeners, [position] (LayerPanelListener& l) { l.layerMoved (position, 0); });
            return;
        case layerMenuMoveToBottom:
        {
            // The last position still listed: layers in collapsed groups below it do not count.
            int last = -1;

            // Takes the largest position, not that of the lowest row: listed positions 0, 3 and 4
            // give 4. With no layer listed, last stays -1 and nothing is sent.
            for (const auto& other : rows)
                if (! other.isGroup)
                    last = juce::jmax (last, other.position);

            if (last >= 0)
                callListeners (listeners,
                               [position, last] (LayerPanelListener& l) { l.layerMoved (position, last); });

            return;
        }
        default:
            break;
    }

    // Undoes the numbering of the submenu: 7000 sends an empty id, 7002 gives index 1, the second
    // group. Unknown results fall outside the index range and are ignored.
    if (result == layerMenuRoot)
        callListeners (listeners, [position] (LayerPanelListener& l) { l.layerMovedToGroup (position, {}); });
    else if (const int index = result - layerMenuRoot - 1; index >= 0 && index < groupIdsByItem.size())
        callListeners (listeners, [&] (LayerPanelListener& l)
                       { l.layerMovedToGroup (position, groupIdsByItem[index]); });
}

//==============================================================================
void LayerPanelContent::sendVisibility (const LayerRow& row)
{
    // Sends the opposite of the state in the given row; the row itself is not changed, so the eye
    // redraws differently only after new rows arrive.
    if (row.isGroup)
        callListeners (listeners, [&] (LayerPanelListener& l)
                       { l.groupVisibilityChanged (row.groupId, ! row.visible); });
    else
        callListeners (listeners, [&] (LayerPanelListener& l)
                       { l.layerVisibilityChanged (row.position, ! row.visible); });
}

void LayerPanelContent::sendLock (const LayerRow& row)
{
    if (row.isGroup)
        callListeners (listeners,
                       [&] (LayerPanelListener& l) { l.groupLockChanged (row.groupId, ! row.locked); });
    else
        callListeners (listeners,
                       [&] (LayerPanelListener& l) { l.layerLockChanged (row.position, ! row.locked); });
}

void LayerPanelContent::sendOpacity (const LayerRow& row, const juce::Rectangle<int>& bar, int x)
{
    // A bar of 4 pixels or less has no track to point at: it sends nothing.
    const int track = bar.getWidth() - 4;

    if (track <= 0)
        return;

    // The 2 pixels at each end match the inset that paintRow draws. For a bar at 248 with width 50
    // the track is 46, so x = 273 gives 23 / 46 = 0.5. The clamp lets a drag run past either end
    // and hold 0 or 1.
    const float value = juce::jlimit (0.0f, 1.0f, (float) (x - bar.getX() - 2) / (float) track);

    if (row.isGroup)
        callListeners (listeners,
                       [&] (LayerPanelListener& l) { l.groupOpacityChanged (row.groupId, value); });
    else
        callListeners (listeners,
                       [&] (LayerPanelListener& l) { l.layerOpacityChanged (row.position, value); });
}

//==============================================================================
void LayerPanelContent::mouseDown (const juce::MouseEvent& e)
{
    const int rowIndex = getRowAt (e.y);

    if (rowIndex < 0)
        return;

    // Copies: a listener's refresh replaces the rows.
    const auto row = rows[(size_t) rowIndex];
    const auto geometry = getRowGeometry (rowIndex);
    const auto point = e.getPosition();

    // Tested before the parts of the row, so a right-click on the eye or lock opens the menu and
    // does not toggle.
    if (e.mods.isRightButtonDown())
    {
        // A right-click on a layer that is already selected keeps a multi-selection, so the menu
        // can still act on it; an unselected layer becomes the only one selected.
        if (row.isGroup)
            selectGroupRow (row);
        else if (! isRowSelected (rowIndex))
            selectLayerRow (row.position, {});

        showLayerContextMenu (rowIndex, point);
        return;
    }

    // Tested for groups only; on a layer, a press in this column falls through to selecting the
    // row.
    if (row.isGroup && geometry.arrow.contains (point))
    {
        if (row.groupId.isNotEmpty())
            callListeners (listeners, [&] (LayerPanelListener& l)
                           { l.groupExpandedChanged (row.groupId, ! row.expanded); });

        return;
    }

    // Presses on the eye, lock and opacity bar return early and so leave the selection untouched.
    if (geometry.eye.contains (point))
    {
        sendVisibility (row);
        return;
    }

    if (geometry.lock.contains (point))
    {
        sendLock (row);
        return;
    }

    if (geometry.opacity.contains (point))
    {
        // The value is sent at once, so a click without a drag already sets it. The part name
        // stored below is what makes mouseDrag go on sending opacity.
        sendOpacity (row, geometry.opacity, e.x);
        pressedRow = rowIndex;
        hoverRow = rowIndex;
        hoverPart = "opacity";
        repaint();
        return;
    }

    const bool ctrl = e.mods.isCtrlDown() || e.mods.isCommandDown();
    const bool plain = e.mods.isLeftButtonDown() && ! e.mods.isShiftDown() && ! ctrl;

    if (row.isGroup)
    {
        selectGroupRow (row);
    }
    else
    {
        selectedGroupId.clear();

        // A plain press on a member of a multi-selection keeps it, so that it can be dragged.
        if (! (plain && selection.contains (row.position) && selection.size() >= 2))
            selectLayerRow (row.position, e.mods);
    }

    // Only a plain left press arms a drag. Setting the part to "drag" sends mouseDrag down the row
    // path, wherever on the row the press fell.
    if (plain)
    {
        pressedRow = rowIndex;
        dropRow = rowIndex;
        hoverRow = rowIndex;
        hoverPart = "drag";
        repaint();
    }
}

void LayerPanelContent::mouseDrag (const juce::MouseEvent& e)
{
    // Stops drags that no press has armed, where pressedRow is -1, and those whose row is gone
    // after a refresh.
    if (! isValidRow (pressedRow))
        return;

    if (hoverPart == "opacity")
    {
        // Uses the pressed row, not the one under the mouse, so the drag may wander up or down.
        // The row is read anew each time because a listener may have replaced the rows since the
        // last step.
        const auto row = rows[(size_t) pressedRow];
        sendOpacity (row, getRowGeometry (pressedRow).opacity, e.x);
        return;
    }

    dragging = true;
    // Outside the rows this is -1; then no drop line is drawn and a release sends nothing.
    dropRow = getRowAt (e.y);
    repaint();
}

void LayerPanelContent::mouseUp (const juce::MouseEvent&)
{
    // Ends an opacity drag before the drop code; the values were already sent during the drag.
    if (hoverPart == "opacity" && pressedRow >= 0)
    {
        pressedRow = -1;
        return;
    }

    if (dragging && isValidRow (pressedRow) && isValidRow (dropRow))
    {
        // Copies, because a listener's refresh replaces the rows while the call is still using
        // them.
        const auto source = rows[(size_t) pressedRow];
        const auto target = rows[(size_t) dropRow];
        const bool onItself =
            source.isGroup == target.isGroup &&
            (source.isGroup ? source.groupId == target.groupId : source.position == target.position);

        if (! onItself)
        {
            // A layer dropped on a group that has an id joins that group. Other pairs, such as
            // layer on layer or group on group, go out as rowDropped for the listener to sort out.
            if (! source.isGroup && target.isGroup && target.groupId.isNotEmpty())
                callListeners (listeners, [&] (LayerPanelListener& l)
                               { l.layerMovedToGroup (source.position, target.groupId); });
            else
                callListeners (listeners, [&] (LayerPanelListener& l) { l.rowDropped (source, target); });
        }
    }

    // Reached after a plain click as well, which disarms the press made in mouseDown.
    dragging = false;
    pressedRow = -1;
    dropRow = -1;
    repaint();
}

void LayerPanelContent::mouseMove (const juce::MouseEvent& e)
{
    const int rowIndex = getRowAt (e.y);

    if (rowIndex < 0)
    {
        clearHoverPart();
        return;
    }

    const auto geometry = getRowGeometry (rowIndex);
    const auto point = e.getPosition();
    const bool isGroup = rows[(size_t) rowIndex].isGroup;

    // The strings set here are the ones paintRow compares against. JUCE calls mouseMove only while
    // no button is held, so the part that mouseDown stored survives the drag.
    if (geometry.handle.contains (point))
        setHoverPart ("drag", rowIndex);
    else if (isGroup && geometry.arrow.contains (point))
        setHoverPart ("expand", rowIndex);
    else if (geometry.eye.contains (point))
        setHoverPart ("visibility", rowIndex);
    else if (geometry.lock.contains (point))
        setHoverPart ("lock", rowIndex);
    else if (geometry.opacity.contains (point))
        setHoverPart ("opacity", rowIndex);
    else
        clearHoverPart();
}

void LayerPanelContent::mouseDoubleClick (const juce::MouseEvent& e) { showRenamePopup (getRowAt (e.y)); }

void LayerPanelContent::setHoverPart (const juce::String& part, int rowIndex)
{
    // The mouse moves many times within one part; without this check each move would repaint the
    // list.
    if (part == hoverPart && rowIndex == hoverRow)
        return;

    hoverPart = part;
    hoverRow = rowIndex;
    repaint();
}

void LayerPanelContent::clearHoverPart()
{
    if (hoverPart.isEmpty() && hoverRow < 0)
        return;

    hoverPart.clear();
    hoverRow = -1;
    repaint();
}

juce::String LayerPanelContent::getTooltipAt (juce::Point<int> point) const
{
    const int rowIndex = getRowAt (point.y);

    if (rowIndex < 0)
        return {};

    const auto& row = rows[(size_t) rowIndex];
    const auto geometry = getRowGeometry (rowIndex);

    // The arrow column has a tooltip on group rows only; over a layer it matches nothing and the
    // result is empty.
    if (row.isGroup && geometry.arrow.contains (point))
        return row.expanded ? "Collapse group" : "Expand group";

    if (geometry.handle.contains (point))
        return row.isGroup ? "Drag to reorder group" : "Drag to reorder layer";

    if (geometry.eye.contains (point))
        return "Show/hide";

    if (geometry.lock.contains (point))
        return "Lock/unlock (prevents editing)";

    if (geometry.opacity.contains (point))
        return "Opacity";

    if (geometry.name.contains (point))
        return "Double-click to rename. Right-click for options.";

    return {};
}

juce::String LayerPanelContent::getTooltip() { return getTooltipAt (getMouseXYRelative()); }

//==============================================================================
void LayerPanelContent::updateColours()
{
    backgroundColour = layerContentSlot (0);
    const auto stripe = layerContentSlot (4);
    oddStripeColour = stripe;
    // Even rows are slightly brighter, capped at full brightness: 0.2 becomes 0.25.
    evenStripeColour = stripe.withBrightness (juce::jmin (1.0f, stripe.getBrightness() + 0.05f));
    // Translucent, so the background that paint fills first shows through a selected row.
    selectedColour = layerContentSlot (5).withAlpha (0.25f);
    textColour = layerContentSlot (2);
    dropColour = layerContentSlot (5).withAlpha (0.5f);
    hoverColour = layerContentSlot (6);
}

void LayerPanelContent::themeChanged()
{
    updateColours();
    repaint();
}

void LayerPanelContent::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);

    // Only rows touching the area to be redrawn are painted, which keeps scrolling a long list
    // cheap.
    const auto clip = g.getClipBounds();

    for (int i = 0; i < (int) rows.size(); ++i)
        if (clip.intersects (juce::Rectangle<int> (0, i * rowHeight, getWidth(), rowHeight)))
            paintRow (g, i, rows[(size_t) i]);

    if (dragging && isValidRow (dropRow))
    {
        g.setColour (dropColour);
        // The drop line is 4 pixels high and straddles the target row's top edge, 2 above and 2
        // below.
        g.fillRect (0, rowHeight * dropRow - 2, getWidth(), 4);
    }
}

void LayerPanelContent::paintRow (juce::Graphics& g, int rowIndex, const LayerRow& row)
{
    const auto geometry = getRowGeometry (rowIndex);
    const bool hoverHere = hoverRow == rowIndex;

    // Selection replaces the stripe, and stripes follow the row index, so they alternate across
    // groups and layers alike.
    g.setColour (isRowSelected (rowIndex) ? selectedColour
                                          : (rowIndex % 2 == 0 ? evenStripeColour : oddStripeColour));
    g.fillRect (geometry.row);

    g.setFont (16.0f);
    g.setColour (textColour.withAlpha (0.7f));
    g.drawText ("#", geometry.handle, juce::Justification::centred, false);

    if (hoverHere && hoverPart == "drag")
    {
        g.setColour (hoverColour);
        g.fillRect (geometry.handle);
        g.setColour (textColour);
        // The sign is drawn again because the hover fill has just covered the first one.
        g.drawText ("#", geometry.handle, juce::Justification::centred, false);
    }

    if (row.isGroup)
    {
        g.setFont (14.0f);
        g.setColour (textColour.withAlpha (0.7f));
        g.drawText (row.expanded ? "v" : ">", geometry.arrow, juce::Justification::centred, false);
    }

    const bool orphaned = ! row.isGroup && row.orphaned;
    g.setFont (juce::Font (14.0f, orphaned ? juce::Font::italic : juce::Font::plain));
    g.setColour (orphaned ? juce::Colour (0xfff08080) : textColour);
    g.drawText (row.name, geometry.name, juce::Justification::centredLeft, true);

    // Eye.
    if (hoverHere && hoverPart == "visibility")
    {
        g.setColour (hoverColour);
        g.fillRect (geometry.eye);
    }

    g.setColour (row.visible ? textColour : textColour.withAlpha (0.5f));
    // The 20-pixel square shrinks to a 12-pixel outline; the filled pupil loses 0.32 of that on
    // every side and is 4.32 wide.
    const auto eyeOutline = geometry.eye.toFloat().reduced (4.0f);
    g.drawEllipse (eyeOutline, 1.6f);
    g.fillEllipse (eyeOutline.reduced (eyeOutline.getWidth() * 0.32f, eyeOutline.getHeight() * 0.32f));

    // Lock.
    if (hoverHere && hoverPart == "lock")
    {
        g.setColour (hoverColour);
        g.fillRect (geometry.lock);
    }

    g.setColour (row.locked ? textColour : textColour.withAlpha (0.5f));
    auto lockArea = geometry.lock.toFloat().reduced (5.0f);
    lockArea.setSize (juce::jmax (0.0f, lockArea.getWidth()), juce::jmax (0.0f, lockArea.getHeight()));
    const float w = lockArea.getWidth(), h = lockArea.getHeight();
    // The body takes the lower two thirds of the lock area, which leaves the top for the shackle.
    g.drawRoundedRectangle (lockArea.withTrimmedTop (h / 3.0f), 2.0f, 1.6f);
    juce::Path shackle;
    shackle.addArc (lockArea.getX(), lockArea.getY(), w, h / 2.0f, juce::MathConstants<float>::pi,
                    juce::MathConstants<float>::twoPi, true);
    g.strokePath (shackle, juce::PathStrokeType (1.6f));

    // Opacity bar.
    g.setColour (hoverHere && hoverPart == "opacity" ? hoverColour.withAlpha (0.3f)
                                                     : juce::Colours::black.withAlpha (0.2f));
    g.fillRect (geometry.opacity);
    const auto inner = geometry.opacity.reduced (2);
    g.setColour (textColour);
    g.drawRect (inner, 1);
    // The fill mirrors sendOpacity: the inner bar of a 50-pixel bar is 46 wide, so an opacity of
    // 0.5 fills 23 pixels, up to where the click that set it landed.
    g.fillRect (inner.withWidth ((int) ((float) inner.getWidth() * row.opacity)));
}
