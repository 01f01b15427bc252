/*
 * Drives a LayerPanel inside a desktop window with mouse events and checks what comes out: the
 * lines a recording listener collects, the panel's own state, its drawn pixels, and the menus and
 * text windows kept by the dialogs object. The fixture builds the panel, opens the window and
 * loads six standard rows. Tests take a target from the row geometry and convert it to window
 * coordinates. Row numbers and layer positions differ, because a group takes a row but no
 * position. State carries over between the cases of a table, so recorded calls are cleared before
 * the step being measured.
 */
#include "Designer/LayerPanel.h"

#include "../App/FakeAppDialogs.h"
#include "LayerPanelTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// The position is the layer's place among the layers, not its row in the list, so the caller has
// to count it. The id is made from the name, so two layers of one name would share an id.
LayerRow panelLayer (int position, const juce::String& name, int depth = 0)
{
    LayerRow row;
    row.position = position;
    row.name = name;
    row.depth = depth;
    row.layerId = "layer_" + name;
    return row;
}

// Passing false for expanded only sets the flag. The caller must leave the members out of the
// list, as the standard rows do for G2.
LayerRow panelGroup (const juce::String& id, const juce::String& name, int depth = 0, bool expanded = true)
{
    LayerRow row;
    row.isGroup = true;
    row.groupId = id;
    row.name = name;
    row.depth = depth;
    row.expanded = expanded;
    return row;
}

/** A, [G1: B, C], D, [G2 collapsed: two layers not listed]. */
std::vector<LayerRow> panelStandardRows()
{
    // Rows 0 to 5 are A, G1, B, C, D and G2. The two unlisted layers of G2 account for positions 4
    // and 5, so a layer added below the group continues at 6.
    return { panelLayer (0, "A"),    panelGroup ("g1", "G1"), panelLayer (1, "B", 1),
             panelLayer (2, "C", 1), panelLayer (3, "D"),     panelGroup ("g2", "G2", 0, false) };
}

// Keeps the order of the array, so comparing with "0,2,3" checks the order of the selection as
// well as its content.
juce::String panelSelectionText (const juce::Array<int>& positions)
{
    juce::StringArray parts;
    for (auto p : positions)
        parts.add (juce::String (p));
    return parts.joinIntoString (",");
}

/** The menu as text: "id text" per item, "(off)" when disabled, "---" for separators and the
    sub-menu's items in brackets. */
juce::String panelMenuListing (const juce::PopupMenu& menu)
{
    juce::StringArray parts;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        // An entry with a sub-menu is listed without its id or enabled state. Its items go through
        // this same function and keep their own ids.
        if (item.isSeparator)
            parts.add ("---");
        else if (item.subMenu != nullptr)
            parts.add ("> " + item.text + " [" + panelMenuListing (*item.subMenu) + "]");
        else
            parts.add (juce::String (item.itemID) + " " + item.text + (item.isEnabled ? "" : " (off)"));
    }

    return parts.joinIntoString (" | ");
}

// The panel is given the listener's address, but members are destroyed in reverse order, listener
// before panel. TearDown therefore destroys the panel first, while the listener, the dialogs and
// the window still exist. The mouse keeps a reference to the window, so the window must be
// declared before it.
struct LayerPanelTest : ::testing::Test
{
    FakeAppDialogs dialogs;
    juce::Component window;
    std::unique_ptr<LayerPanel> panel;
    RecordingLayerListener listener;
    PeerMouse mouse{ window };

    void SetUp() override
    {
        panel = std::make_unique<LayerPanel> (dialogs);
        panel->addListener (&listener);
        // If the second call counted, every report would appear twice and the exact list
        // comparisons in the tests would fail.
        panel->addListener (&listener); // held once
        open (300);
        panel->setRows (panelStandardRows());
    }

    void TearDown() override
    {
        panel.reset();
        window.removeFromDesktop();
    }

    // May be called again to change the width. The window joins the desktop only the first time,
    // and that gives it the peer through which the mouse events are sent.
    void open (int width)
    {
        window.setBounds (0, 0, width, 400);
        panel->setBounds (0, 0, width, 400);
        window.addAndMakeVisible (*panel);

        if (! window.isOnDesktop())
            window.addToDesktop (0);

        window.setVisible (true);
    }

    LayerPanelContent& content() { return panel->getContent(); }

    // Converts through the component tree, so the 30 pixel header above the content is included
    // without being added by hand.
    juce::Point<int> inWindow (juce::Point<int> contentPoint)
    {
        return window.getLocalPoint (&content(), contentPoint);
    }

    // These helpers take a row number, not a layer position. At the fixture's width of 300 each
    // part has a real area, so its centre lies inside it.
    juce::Point<int> nameOf (int row) { return inWindow (content().getRowGeometry (row).name.getCentre()); }
    juce::Point<int> eyeOf (int row) { return inWindow (content().getRowGeometry (row).eye.getCentre()); }
    juce::Point<int> lockOf (int row) { return inWindow (content().getRowGeometry (row).lock.getCentre()); }
    juce::Point<int> arrowOf (int row) { return inWindow (content().getRowGeometry (row).arrow.getCentre()); }

    /** The calls other than the selection reports. */
    std::vector<std::string> requests() const
    {
        std::vector<std::string> result;
        // rfind with start 0 matches only at the beginning of the line. "selection 1" is dropped,
        // while "selectContents 1" and "groupSelection" stay.
        for (const auto& call : listener.calls)
            if (call.rfind ("selection", 0) != 0)
                result.push_back (call);
        return result;
    }
};
} // namespace

TEST_F (LayerPanelTest, RowGeometryFollowsTheWidthAndTheDepth)
{
    struct Case
    {
        int width, depth;
        int handleX, arrowX, eyeX, lockX, nameX, nameW, barX, barW;
    };

    // At width 300 the name runs from 90 to 246 and the bar from 248 to 298. Two levels of depth
    // move eye, lock and name by 24 pixels, and the name pays for it: 156 - 24 = 132. The handle,
    // the arrow and the bar do not move with the depth.
    const Case cases[] = {
        { 300, 0, 4, 23, 42, 66, 90, 156, 248, 50 }, { 300, 2, 4, 23, 66, 90, 114, 132, 248, 50 },
        { 150, 0, 4, 23, 42, 66, 90, 6, 98, 50 }, // the name goes first
        { 144, 0, 4, 23, 42, 66, 90, 0, 92, 50 }, // 54 left after eye and lock: no name
        { 120, 0, 4, 23, 42, 66, 90, 0, 88, 30 }, // then the bar
        { 60, 0, 4, 23, 39, 48, 60, 0, 58, 0 },   // eye and lock last
        { 4, 0, -6, -6, -8, -8, 4, 0, 2, 0 },     // no margin below 5
    };

    for (const auto& c : cases)
    {
        // Row 2 starts at 2 * 30 = 60, so the handle at 67 sits 7 pixels down and the eye at 65
        // sits 5 pixels down, whatever the width.
        const auto g = LayerPanelContent::getRowGeometry (2, c.width, c.depth);
        const auto where = "W " + std::to_string (c.width) + " depth " + std::to_string (c.depth);
        EXPECT_EQ (g.row, juce::Rectangle<int> (0, 60, c.width, 30)) << where;
        EXPECT_EQ (g.handle.getX(), c.handleX) << where;
        EXPECT_EQ (g.arrow.getX(), c.arrowX) << where;
        EXPECT_EQ (g.eye.getX(), c.eyeX) << where;
        EXPECT_EQ (g.lock.getX(), c.lockX) << where;
        EXPECT_EQ (g.name.getX(), c.nameX) << where;
        EXPECT_EQ (g.name.getWidth(), c.nameW) << where;
        EXPECT_EQ (g.opacity.getX(), c.barX) << where;
        EXPECT_EQ (g.opacity.getWidth(), c.barW) << where;
        EXPECT_EQ (g.handle.getY(), 67) << where;
        EXPECT_EQ (g.eye.getY(), 65) << where;
    }

    // The content takes the viewport's width, 30 pixels a row.
    EXPECT_EQ (content().getWidth(), 300);
    EXPECT_EQ (content().getHeight(), 6 * 30);
    // Six rows cover y from 0 to 179. The pixel at 179 still belongs to row 5, and 180 is already
    // past the end.
    EXPECT_EQ (content().getRowAt (179), 5);
    EXPECT_EQ (content().getRowAt (180), -1);
    EXPECT_EQ (content().getRowAt (-1), -1);
}

TEST_F (LayerPanelTest, PlainShiftAndCtrlClicksSelectAsTheTableSays)
{
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    const auto ctrlShift =
        juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier);

    struct Click
    {
        int row;
        juce::ModifierKeys keys;
    };

    struct Case
    {
        const char* name;
        int startActive; // setActiveLayer before the clicks
        std::vector<Click> clicks;
        const char* selection;
        int active;
        const char* lastReport;
    };

    // Clicks name rows, results name positions: row 4 is position 3. In the ctrl+shift case the
    // second click leaves 0 and 3 selected with 3 as the anchor, and the click on position 2 then
    // adds the range 2 to 3. A layer removed by ctrl still becomes the active one. With the anchor
    // at 4, inside collapsed G2, a shift click on A leaves 4 selected and makes 0 active.
    const std::vector<Case> cases = {
        { "plain", -1, { { 4, {} } }, "3", 3, "selection 3" },
        { "plain replaces", -1, { { 0, {} }, { 4, {} } }, "3", 3, "selection 3" },
        { "shift spans a group row", -1, { { 0, {} }, { 4, shift } }, "0,1,2,3", 3, "selection 0,1,2,3" },
        { "ctrl adds", -1, { { 0, {} }, { 3, ctrl } }, "0,2", 2, "selection 0,2" },
        { "ctrl removes", -1, { { 0, {} }, { 3, ctrl }, { 3, ctrl } }, "0", 2, "selection 0" },
        { "ctrl keeps the only one", -1, { { 0, {} }, { 0, ctrl } }, "0", 0, "selection 0" },
        { "ctrl+shift adds a range",
          -1,
          { { 0, {} }, { 4, ctrl }, { 3, ctrlShift } },
          "0,2,3",
          2,
          "selection 0,2,3" },
        { "anchor in a collapsed group", 4, { { 0, shift } }, "4", 0, "selection 4" },
    };

    for (const auto& c : cases)
    {
        // Replaces the selection and anchor left by the previous case. The calls are cleared
        // afterwards, so only reports caused by the clicks are checked.
        panel->setActiveLayer (c.startActive);
        listener.calls.clear();

        for (const auto& click : c.clicks)
            mouse.click (nameOf (click.row), click.keys);

        EXPECT_EQ (panelSelectionText (content().getSelection()), c.selection) << c.name;
        EXPECT_EQ (content().getActivePosition(), c.active) << c.name;
        ASSERT_FALSE (listener.calls.empty()) << c.name;
        EXPECT_EQ (listener.calls.back(), c.lastReport) << c.name;
        EXPECT_TRUE (requests().empty()) << c.name;
    }

    // A group row is shown selected, and the layers no longer are; no one is told.
    listener.calls.clear();
    // Row 1 is the group G1. The last table case left a layer selected, so the empty selection
    // below shows that the click really cleared it.
    mouse.click (nameOf (1));
    EXPECT_EQ (content().getSelectedGroupId(), "g1");
    EXPECT_TRUE (content().getSelection().isEmpty());
    EXPECT_EQ (content().getActivePosition(), -1);
    EXPECT_TRUE (content().isRowSelected (1));
    EXPECT_FALSE (content().isRowSelected (0));
    EXPECT_TRUE (listener.calls.empty());
}

TEST_F (LayerPanelTest, DragsReportAMoveIntoAGroupADropOrNothing)
{
    struct Case
    {
        int from, to;
        std::vector<std::string> expected;
    };

    // L stands before a layer position and G: before a group id. A layer let go on a group row
    // asks to join that group, while a group let go on another group is an ordinary drop.
    // Releasing on the starting row sends nothing.
    const Case cases[] = {
        { 0, 1, { "layerMovedToGroup 0 'g1'" } },
        { 0, 4, { "rowDropped L0 L3" } },
        { 0, 0, {} },
        { 1, 4, { "rowDropped G:g1 L3" } },
        { 1, 1, {} },
        { 1, 5, { "rowDropped G:g1 G:g2" } },
        { 4, 2, { "rowDropped L3 L1" } },
    };

    for (const auto& c : cases)
    {
        listener.calls.clear();
        mouse.drag (nameOf (c.from), nameOf (c.to));
        EXPECT_EQ (requests(), c.expected) << c.from << " -> " << c.to;
        // The release has to end the drag even when nothing was sent, or the next case would start
        // with a stale pressed row.
        EXPECT_FALSE (content().isDragging());
        EXPECT_EQ (content().getPressedRow(), -1);
    }

    // A plain press on a member of a multi-selection keeps it, so that all of it is dragged.
    mouse.click (nameOf (0));
    mouse.click (nameOf (4), juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    listener.calls.clear();
    // Row 4 is position 3, already selected together with 0. Comparing all calls, not just the
    // requests, also shows that the press reported no new selection.
    mouse.drag (nameOf (4), nameOf (2));
    EXPECT_EQ (panelSelectionText (content().getSelection()), "0,3");
    EXPECT_EQ (listener.calls, std::vector<std::string>{ "rowDropped L3 L1" });
}

TEST_F (LayerPanelTest, TheEyeLockArrowAndOpacityBarSendTheOppositeOrTheValue)
{
    auto rows = panelStandardRows();
    // A hidden layer and a locked one are needed to see both directions: a click on a hidden
    // layer's eye must send 1 and on a visible layer's eye 0.
    rows[0].visible = false;
    rows[4].locked = true;
    panel->setRows (rows);

    mouse.click (eyeOf (0));
    mouse.click (eyeOf (4));
    mouse.click (lockOf (4));
    mouse.click (lockOf (1));
    mouse.click (arrowOf (1));
    mouse.click (arrowOf (5));
    mouse.click (eyeOf (5));

    EXPECT_EQ (requests(), (std::vector<std::string>{ "layerVisibility 0 1", "layerVisibility 3 0",
                                                      "layerLock 3 0", "groupLock g1 1", "groupExpanded g1 0",
                                                      "groupExpanded g2 1", "groupVisibility g2 0" }));
    EXPECT_TRUE (content().getSelection().isEmpty()) << "these presses select nothing";

    // The bar maps its inner width to 0..1, clamped; a drag keeps sending.
    listener.calls.clear();
    const auto bar = content().getRowGeometry (4).opacity;
    const auto y = bar.getCentreY();
    // The bar is 50 wide with a border of 2 on each side, which leaves 46 for the value. A press
    // 23 pixels into that gives 23 / 46 = 0.50. The next two points lie 30 pixels outside the bar
    // and are clamped to 1 and 0.
    mouse.send (inWindow ({ bar.getX() + 2 + 23, y }), PeerMouse::left);
    mouse.send (inWindow ({ bar.getRight() + 30, y }), PeerMouse::left, 50);
    mouse.send (inWindow ({ bar.getX() - 30, y }), PeerMouse::left, 50);
    // The release sends no value of its own: four events, three reports.
    mouse.send (inWindow ({ bar.getX() - 30, y }), {}, 50);
    EXPECT_EQ (requests(), (std::vector<std::string>{ "layerOpacity 3 0.50", "layerOpacity 3 1.00",
                                                      "layerOpacity 3 0.00" }));
    EXPECT_EQ (content().getPressedRow(), -1);

    listener.calls.clear();
    const auto groupBar = content().getRowGeometry (1).opacity;
    // The press is 46 pixels into an inner width of 46, exactly the upper end, so it gives 1.00
    // without clamping.
    mouse.click (inWindow ({ groupBar.getX() + 2 + 46, groupBar.getCentreY() }));
    EXPECT_EQ (requests(), std::vector<std::string>{ "groupOpacity g1 1.00" });
}

TEST_F (LayerPanelTest, AnOpacityBarOfFourPixelsOrLessSendsNothing)
{
    struct Case
    {
        int width, barWidth;
        bool sends;
    };

    // The bar is W - 90 wide between 90 and 140.
    const Case cases[] = { { 93, 3, false }, { 94, 4, false }, { 96, 6, true } };

    for (const auto& c : cases)
    {
        // Narrows the panel that is already open. The rows stay loaded, and the bar must be
        // measured again because it moves with the width.
        open (c.width);
        listener.calls.clear();
        const auto bar = content().getRowGeometry (0).opacity;
        ASSERT_EQ (bar.getWidth(), c.barWidth) << c.width;

        mouse.send (inWindow ({ bar.getX() + 1, bar.getCentreY() }), PeerMouse::left);
        mouse.send (inWindow ({ bar.getX() + 3, bar.getCentreY() }), PeerMouse::left, 50);
        mouse.send (inWindow ({ bar.getX() + 3, bar.getCentreY() }), {}, 50);

        EXPECT_EQ (! requests().empty(), c.sends) << c.width;

        // Besides being present, the requests must all be opacity changes of layer 0, so a press
        // on the bar cannot also act as a click on another part.
        for (const auto& call : requests())
            EXPECT_EQ (call.rfind ("layerOpacity 0 ", 0), 0u) << call;

        EXPECT_FALSE (content().isDragging()) << "a press on the bar never drags the row";
    }
}

TEST_F (LayerPanelTest, ADoubleClickOnTheEyeTogglesTwiceThenRenames)
{
    mouse.doubleClick (eyeOf (0));
    // Both lines say 0 because the panel reads the flag from the rows it was given and does not
    // flip it itself. Only a new setRows call would change the next value sent.
    EXPECT_EQ (requests(), (std::vector<std::string>{ "layerVisibility 0 0", "layerVisibility 0 0" }));
    ASSERT_EQ (dialogs.textRequests.size(), 1u);
    EXPECT_EQ (dialogs.textRequests[0].title, "Rename Layer");
    EXPECT_EQ (dialogs.textRequests[0].message, "Enter new name:");
    EXPECT_EQ (dialogs.textRequests[0].text, "A");
    EXPECT_EQ (dialogs.textRequests[0].editorName, "name");

    listener.calls.clear();
    ASSERT_TRUE (dialogs.answerText (true, "Front"));
    // Opens the window directly for a group, then for layer B, then for a row past the end. An
    // empty group name is still passed on, a cancelled window sends nothing, and row 6 opens no
    // window.
    content().showRenamePopup (1);
    EXPECT_EQ (dialogs.textRequests.back().title, "Rename Group");
    ASSERT_TRUE (dialogs.answerText (true, ""));
    content().showRenamePopup (2);
    ASSERT_TRUE (dialogs.answerText (false));
    content().showRenamePopup (6);
    EXPECT_EQ (dialogs.textRequests.size(), 3u) << "no window for a row that is not there";

    EXPECT_EQ (requests(), (std::vector<std::string>{ "layerRenamed 0 'Front'", "groupRenamed g1 ''" }));
}

TEST_F (LayerPanelTest, EachRowKindHasItsMenuAndItsItemsAct)
{
    mouse.click (nameOf (2), {}, true);
    EXPECT_EQ (listener.calls, std::vector<std::string>{ "selection 1" })
        << "a right click selects the layer";
    ASSERT_EQ (dialogs.menus.size(), 1u);
    // Destinations are numbered from 7000: the root first, then the groups in list order, so G2 is
    // 7002. The collapsed group is offered too.
    EXPECT_EQ (
        panelMenuListing (dialogs.menus.back()),
        "1 Rename Layer | --- | 2 Hide | 3 Lock | --- | 10 Remove Orphaned Layers | --- | 7 Select Contents "
        "| "
        "8 Duplicate Layer | 9 Group Selection | --- | 4 Delete Layer | --- | > Move to Group [7000 Root | "
        "7001 G1 | 7002 G2] | --- | 5 Move to Top | 6 Move to Bottom");

    struct Case
    {
        int row, item;
        std::string expected;
    };

    // Row 2 is layer B at position 1. Moving to the root is sent as an empty group id. Item 4
    // means delete on a layer but ungroup on a group, so an id has a meaning only together with
    // its row.
    const Case cases[] = {
        { 2, 2, "layerVisibility 1 0" },
        { 2, 3, "layerLock 1 1" },
        { 2, 10, "removeOrphans" },
        { 2, 7, "selectContents 1" },
        { 2, 8, "duplicate 1" },
        { 2, 9, "groupSelection" },
        { 2, 4, "delete 1" },
        { 2, 7000, "layerMovedToGroup 1 ''" },
        { 2, 7002, "layerMovedToGroup 1 'g2'" },
        { 2, 5, "layerMoved 1 0" },
        { 2, 6, "layerMoved 1 3" }, // the last listed, not the layers in the collapsed group
        { 1, 4, "ungroup g1" },
        { 1, 2, "groupVisibility g1 0" },
        { 1, 3, "groupLock g1 1" },
    };

    for (const auto& c : cases)
    {
        // The menu has to be opened anew for each item. Clearing the calls after the click leaves
        // only what the chosen item sends.
        mouse.click (nameOf (c.row), {}, true);
        listener.calls.clear();
        ASSERT_TRUE (dialogs.chooseMenuItem (c.item));
        EXPECT_EQ (requests(), std::vector<std::string>{ c.expected }) << c.item;
    }

    // This and the next check depend on the table ending with group row 1: its menu is the last
    // one opened, and it is the last row selected.
    EXPECT_EQ (content().getSelectedGroupId(), "g1") << "a right click on a group row selects it";
    EXPECT_EQ (panelMenuListing (dialogs.menus.back()),
               "1 Rename Group | --- | 2 Hide | 3 Lock | --- | 10 Remove Orphaned Layers | --- | 4 Ungroup");

    // At the top "Move to Top" is off; a dismissed menu does nothing.
    mouse.click (nameOf (0), {}, true);
    EXPECT_NE (panelMenuListing (dialogs.menus.back()).indexOf ("5 Move to Top (off)"), -1);
    listener.calls.clear();
    // Item 0 is JUCE's result for a menu closed without a choice, so no real item may use it.
    ASSERT_TRUE (dialogs.chooseMenuItem (0));
    EXPECT_TRUE (requests().empty());

    // "Rename" opens the rename window for the row.
    mouse.click (nameOf (4), {}, true);
    ASSERT_TRUE (dialogs.chooseMenuItem (1));
    ASSERT_EQ (dialogs.textRequests.size(), 1u);
    EXPECT_EQ (dialogs.textRequests[0].text, "D");
}

TEST_F (LayerPanelTest, TheHeaderDeletesTheSelectionFromTheHighestAndAddsThroughItsMenu)
{
    // These are window coordinates and need no conversion, because the panel sits at 0,0 in the
    // window and the header is not part of the scrolled content.
    const juce::Point<int> group (300 - 75, 15), add (300 - 45, 15), del (300 - 15, 15);

    panel->setActiveLayer (-1);
    EXPECT_FALSE (content().canDeleteSelection());
    EXPECT_EQ (panel->getTooltipAt (del), "Select a layer to delete");
    mouse.click (del);
    EXPECT_TRUE (listener.calls.empty());

    auto rows = panelStandardRows();
    rows.push_back (panelLayer (6, "E"));
    rows.push_back (panelLayer (7, "F"));
    panel->setRows (rows);
    // The list is unordered and holds 4 twice. Position 4 lies in collapsed G2, so a layer with no
    // visible row can be selected, and it becomes active.
    panel->setSelection ({ 4, 1, 3, 4 });
    EXPECT_EQ (content().getActivePosition(), 4);
    EXPECT_EQ (panel->getTooltipAt (del), "Delete selected layer");
    mouse.click (del);
    // Each layer is asked for once, highest first. Removing 4 leaves 3 and 1 where they are,
    // whereas removing 1 first would shift the others down by one.
    EXPECT_EQ (requests(), (std::vector<std::string>{ "delete 4", "delete 3", "delete 1" }));

    // Only the active layer: that one.
    listener.calls.clear();
    // This also has to drop the earlier selection of three layers, or the click would delete more
    // than layer 2.
    panel->setActiveLayer (2);
    mouse.click (del);
    EXPECT_EQ (requests(), std::vector<std::string>{ "delete 2" });

    listener.calls.clear();
    mouse.click (group);
    mouse.click (add);
    // One menu after two clicks: the group button asks for a group at once, and only the add
    // button opens a menu.
    ASSERT_EQ (dialogs.menus.size(), 1u);
    EXPECT_EQ (panelMenuListing (dialogs.menus.back()), "1 Add Layer | 2 Add Group");
    ASSERT_TRUE (dialogs.chooseMenuItem (1));
    mouse.click (add);
    ASSERT_TRUE (dialogs.chooseMenuItem (2));
    mouse.click (add);
    ASSERT_TRUE (dialogs.chooseMenuItem (0));
    mouse.click ({ 100, 15 }); // the title: nothing
    EXPECT_EQ (requests(), (std::vector<std::string>{ "addGroup", "addLayer", "addGroup" }));

    EXPECT_EQ (panel->getTooltipAt (group), "Add Group");
    EXPECT_EQ (panel->getTooltipAt (add), "Add (Layer/Group)");
    EXPECT_EQ (panel->getTooltipAt ({ 100, 15 }), "");
}

TEST_F (LayerPanelTest, TooltipsNameThePartUnderTheMouse)
{
    const auto& g0 = content().getRowGeometry (0);
    const auto& g1 = content().getRowGeometry (1);
    auto collapsed = content().getRowGeometry (5);

    // The arrow's tooltip depends on the group's state, and a layer row has none at that spot. The
    // last point is 5 pixels below the sixth row, where there is no row at all.
    const std::pair<juce::Point<int>, const char*> cases[] = {
        { g0.handle.getCentre(), "Drag to reorder layer" },
        { g1.handle.getCentre(), "Drag to reorder group" },
        { g1.arrow.getCentre(), "Collapse group" },
        { collapsed.arrow.getCentre(), "Expand group" },
        { g0.arrow.getCentre(), "" },
        { g0.eye.getCentre(), "Show/hide" },
        { g0.lock.getCentre(), "Lock/unlock (prevents editing)" },
        { g0.opacity.getCentre(), "Opacity" },
        { g0.name.getCentre(), "Double-click to rename. Right-click for options." },
        { { 5, 6 * 30 + 5 }, "" },
    };

    for (const auto& [point, text] : cases)
        EXPECT_EQ (content().getTooltipAt (point), text) << point.toString();

    // Hover follows the mouse.
    mouse.move (inWindow (g0.eye.getCentre()));
    EXPECT_EQ (content().getHoverPart(), "visibility");
    EXPECT_EQ (content().getHoverRow(), 0);
    mouse.move (inWindow (g1.arrow.getCentre()));
    EXPECT_EQ (content().getHoverPart(), "expand");
    mouse.move (inWindow (g0.name.getCentre()));
    EXPECT_EQ (content().getHoverPart(), "");
}

TEST_F (LayerPanelTest, ASnapshotShowsSelectedRowsGroupsAndAnOrphan)
{
    auto rows = panelStandardRows();
    rows[4].orphaned = true;
    rows[4].opacity = 0.5f;
    panel->setRows (rows);
    panel->setSelection ({ 1 });

    // At scale 1.0 one image pixel is one component pixel, so row geometry can be used to address
    // the image once the header's 30 pixels are added.
    const auto shot = panel->createComponentSnapshot (panel->getLocalBounds(), true, 1.0f);
    {
        const auto file = TestSupport::testHome().getChildFile ("layer-panel.png");
        // A FileOutputStream continues at the end of an existing file, so an old picture has to go
        // first. The block closes the stream as soon as the image is written.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (shot, out));
    }

    const auto& colours = ThemeManager::getInstance().currentColours;
    const auto selected = colours.background.overlaidWith (colours.accent.withAlpha (0.25f));
    // Column 299 lies right of the opacity bar, which ends at 298, so the pixel shows only the
    // row's background.
    const auto rowPixel = [&] (int row) { return shot.getPixelAt (299, 30 + row * 30 + 15); };

    EXPECT_EQ (shot.getPixelAt (5, 5), colours.field) << "the header band";
    // Blending the accent over the background rounds each channel, so the selected colour may be
    // off by 2.
    const auto near = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2 &&
               std::abs (a.getBlue() - b.getBlue()) <= 2;
    };
    EXPECT_TRUE (near (rowPixel (2), selected)) << rowPixel (2).toDisplayString (true);
    EXPECT_EQ (rowPixel (3), colours.surface) << "odd rows";
    EXPECT_NE (rowPixel (0), colours.surface) << "even rows are lighter";

    // The orphan's name is drawn in its light red.
    const auto name = content().getRowGeometry (4).name.translated (0, 30);
    int reddish = 0;

    // Text is smoothed and its exact pixels depend on the font, so clearly red pixels are counted
    // instead of checking one fixed point.
    for (int x = name.getX(); x < name.getRight(); ++x)
        for (int y = name.getY(); y < name.getBottom(); ++y)
            if (const auto p = shot.getPixelAt (x, y);
                p.getRed() > 200 && p.getGreen() < 160 && p.getBlue() < 160)
                ++reddish;

    EXPECT_GT (reddish, 5);

    // Half the bar is filled for opacity 0.5.
    const auto bar = content().getRowGeometry (4).opacity.translated (0, 30).reduced (2);
    // The inner bar is 46 wide and half of it, 23 pixels, is filled. The two samples are 5 and 41
    // pixels in, well clear of the edge between filled and empty.
    EXPECT_EQ (shot.getPixelAt (bar.getX() + 5, bar.getCentreY()), colours.text);
    EXPECT_NE (shot.getPixelAt (bar.getRight() - 5, bar.getCentreY()), colours.text);
}
