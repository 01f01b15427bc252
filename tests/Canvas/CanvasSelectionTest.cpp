/*
 * Tests how clicks, drags and direct calls on a GUIView change its selection, links, menus and
 * snapping. A test adds component nodes to the GUI branch of a project tree, opens a canvas on
 * that tree, then sends mouse events through the window's peer or calls the canvas, and reads the
 * outcome back from both. Selection lives in two places: an ordered list in the canvas and the
 * primary component in the selectedComp property, where 0 means none. Held keys, open menus and
 * undo history are shared by the process, so the fixture resets them. openCanvas must run before a
 * click, which needs the peer.
 */
#include "Canvas/GUIView.h"

#include "GUI/ControlTestHelpers.h"

#include <GUI/GuiLayoutTree.h>
#include <GUI/PatternGridLayout.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace
{
/** A 1000 x 600 canvas alone in a window, clicked through the window's peer as the system
    would: the designs under the mouse take the press, Alt and Ctrl are the keys held. */
struct CanvasSelectionTest : ::testing::Test
{
    // The undo manager is a singleton, so steps left by an earlier test would make the canUndo
    // checks here fail.
    CanvasSelectionTest() { KUndoManager::getInstance()->clearUndoHistory(); }

    // Resets the shared state and destroys the canvas while the tree, the keyboard state and the
    // window still exist. The history is cleared last, after the canvas is gone, so that steps
    // recorded up to then are dropped too.
    ~CanvasSelectionTest() override
    {
        juce::ModifierKeys::currentModifiers = {};
        juce::PopupMenu::dismissAllActiveMenus();
        canvas.reset();
        KUndoManager::getInstance()->clearUndoHistory();
    }

    // Returns a handle that shares its data with root, so a change made through it is a change to
    // the canvas's own tree.
    juce::ValueTree gui() { return root.getChildWithName (IDs::GUI); }

    /** Appends a component node with the next compIndex (without undo). */
    juce::ValueTree addNode (const juce::Identifier& type, juce::Rectangle<int> bounds,
                             const juce::NamedValueSet& extra = {})
    {
        auto g = gui();
        juce::ValueTree node (type);
        // Counted before the node is appended, so the first one gets 1 and 0 stays free to mean no
        // selection. IMAGES and LAYERS also sit under GUI but do not count as components.
        node.setProperty (IDs::compIndex, getComponentNodes (g).size() + 1, nullptr)
            .setProperty (IDs::x, bounds.getX(), nullptr)
            .setProperty (IDs::y, bounds.getY(), nullptr)
            .setProperty (IDs::w, bounds.getWidth(), nullptr)
            .setProperty (IDs::h, bounds.getHeight(), nullptr);

        // Set after the bounds, so an extra of the same name replaces the value above. No undo
        // manager is passed, which keeps the history free for the steps that the tests look for.
        for (const auto& property : extra)
            node.setProperty (property.name, property.value, nullptr);

        g.appendChild (node, nullptr);
        return node;
    }

    // Gives canvas and window the same origin and size, so a node's x and y can be used directly
    // as a click position. addToDesktop creates the peer that sendMouse needs.
    void openCanvas()
    {
        canvas = std::make_unique<GUIView> (root, &keyboard);
        canvas->setBounds (0, 0, 1000, 600);
        window.setBounds (0, 0, 1000, 600);
        window.addAndMakeVisible (*canvas);
        window.addToDesktop (0);
        window.setVisible (true);
    }

    // Reports one mouse state: a button means it is down at that point, an empty value means it is
    // up. JUCE tells press, move and release apart by comparing this with the state before.
    // Without a peer the ASSERT leaves only this helper, and the calling test goes on.
    void sendMouse (juce::Point<int> at, juce::ModifierKeys buttons)
    {
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        // A second apart: no two presses make a double click.
        eventTime += 1000;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), buttons,
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, eventTime);
    }

    /** A press and release with the keys held, as the system reports them. */
    void click (juce::Point<int> at, juce::ModifierKeys keys = {}, bool right = false)
    {
        // The held keys go through the global state, and sendMouse gets the button alone. They are
        // cleared after the release, or the next click would still count as an Alt or Ctrl click.
        juce::ModifierKeys::currentModifiers = keys;
        sendMouse (at, right ? rightButton : leftButton);
        sendMouse (at, {});
        juce::ModifierKeys::currentModifiers = {};
    }

    // Press, move halfway, move to the end, release there. sendMouse adds 1000 ms to the clock and
    // 900 are taken back before each move, so the two moves come 100 and 200 ms after the press.
    // The release follows a full second after the last move.
    void drag (juce::Point<int> from, juce::Point<int> to, juce::ModifierKeys keys = {})
    {
        juce::ModifierKeys::currentModifiers = keys;
        sendMouse (from, leftButton);
        eventTime -= 900; // the moves of one gesture
        sendMouse (from + (to - from) / 2, leftButton);
        eventTime -= 900;
        sendMouse (to, leftButton);
        sendMouse (to, {});
        juce::ModifierKeys::currentModifiers = {};
    }

    // Computed from the stored properties, not from the component on screen, so it gives the new
    // centre once a drag has written a new position.
    static juce::Point<int> centreOf (const juce::ValueTree& node)
    {
        return { (int) node[IDs::x] + (int) node[IDs::w] / 2, (int) node[IDs::y] + (int) node[IDs::h] / 2 };
    }

    // Declared before canvas, as are root and window. Members are destroyed in reverse order, and
    // the canvas is given a pointer to this state.
    juce::MidiKeyboardState keyboard;
    juce::ValueTree root = createBlankProjectRoot();
    juce::Component window;
    std::unique_ptr<GUIView> canvas;
    juce::int64 eventTime = juce::Time::currentTimeMillis();
};

const juce::ModifierKeys selectionCtrl{ juce::ModifierKeys::ctrlModifier };
const juce::ModifierKeys selectionAlt{ juce::ModifierKeys::altModifier };

/** Every item of a menu and its sub-menus by id, and the headers and sub-menu names in order. */
void selectionCollectMenu (const juce::PopupMenu& menu, std::map<int, juce::String>& items,
                           juce::StringArray& headers)
{
    // The iterator walks a single level by default, so sub-menus are entered by the recursive
    // call. A sub-menu's name is added before its contents, which keeps the headers in reading
    // order. An id used twice would keep only the later text in the map.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSectionHeader)
            headers.add (item.text);
        else if (item.isSeparator)
            headers.add ("-");
        else if (item.subMenu != nullptr)
        {
            headers.add (item.text);
            selectionCollectMenu (*item.subMenu, items, headers);
        }
        else
            items[item.itemID] = item.text;
    }
}
} // namespace

//==============================================================================
TEST_F (CanvasSelectionTest, ClicksSelectByTheCtrlRules)
{
    // The knobs get compIndex 1 to 3 and sit at x 100, 250 and 400. At 60 px wide they do not
    // overlap, so a click on a centre hits just one.
    for (int i = 0; i < 3; ++i)
        addNode (IDs::KNOB, { 100 + i * 150, 100, 60, 60 });

    openCanvas();

    struct Case
    {
        const char* what;
        // The order counts: Ctrl appends a new member at the end, and after a Ctrl removal the
        // last entry left becomes primary. Taking 2 out of { 3, 1, 2 } leaves { 3, 1 }, so the
        // primary is 1 and not the highest index, 3.
        juce::Array<int> before;
        int clicked;
        bool ctrl;
        juce::Array<int> after;
        int selectedComp;
    };

    const std::vector<Case> cases{
        { "a plain click on a member keeps the selection", { 1, 2, 3 }, 2, false, { 1, 2, 3 }, 2 },
        { "a plain click elsewhere selects alone", { 1, 2 }, 3, false, { 3 }, 3 },
        { "Ctrl adds", { 1 }, 3, true, { 1, 3 }, 3 },
        { "Ctrl takes the only one out", { 2 }, 2, true, {}, 0 },
        { "Ctrl takes one of three out; the last one left is primary", { 1, 2, 3 }, 2, true, { 1, 3 }, 3 },
        { "Ctrl takes the last out; the one before it is primary", { 3, 1, 2 }, 2, true, { 3, 1 }, 1 },
    };

    for (const auto& c : cases)
    {
        // getSelection returns a reference to the canvas's own list, so this sets the starting
        // state without a click. selectedComp goes back to 0 as well, so that the result cannot be
        // left over from the row before.
        canvas->getSelection() = c.before;
        gui().setProperty (IDs::selectedComp, 0, nullptr);
        click (centreOf (canvas->findComponentNode (c.clicked)),
               c.ctrl ? selectionCtrl : juce::ModifierKeys());

        EXPECT_EQ (canvas->getSelection(), c.after) << c.what;
        EXPECT_EQ ((int) gui()[IDs::selectedComp], c.selectedComp) << c.what;
    }

    // The click takes the keyboard focus, for the arrow keys and Delete (checked when the window
    // has the display's focus before and after it: the tests share one display, and another
    // test's window can take it).
    auto* peer = canvas->getPeer();
    const auto focusedBefore = peer != nullptr && peer->isFocused();
    click (centreOf (canvas->findComponentNode (1)), juce::ModifierKeys());

    if (focusedBefore && peer->isFocused())
    {
        EXPECT_TRUE (canvas->hasKeyboardFocus (false));
    }

    // selectedComp is bookkeeping: nothing to undo.
    EXPECT_FALSE (KUndoManager::getInstance()->canUndo());
}

TEST_F (CanvasSelectionTest, SelectingTellsTheProgramTheLinkAndTracesIt)
{
    addNode (IDs::KNOB, { 100, 100, 60, 60 }, { { IDs::linkID, "filterCutoff" } });
    addNode (IDs::FADER, { 300, 100, 40, 150 }); // no linkID at all
    openCanvas();

    juce::StringArray told;
    // Records a call as linkID/compIndex, so the fader without a link appears as /2.
    canvas->onComponentSelected = [&] (const juce::String& linkID, int compIndex)
    { told.add (linkID + "/" + juce::String (compIndex)); };

    // gtest allows a single stdout capture at a time, so this one must be collected before the
    // second capture further down starts.
    testing::internal::CaptureStdout();
    // Traced through told: the first click moves selectedComp from 0 to 1 and gives two reports on
    // 1. Adding 2 gives two reports on 2. Taking 2 out makes 1 primary again, which gives one
    // report on 1 and then one on 2.
    click (centreOf (canvas->findComponentNode (1)));
    click (centreOf (canvas->findComponentNode (2)), selectionCtrl);
    click (centreOf (canvas->findComponentNode (2)), selectionCtrl); // out again: still told about 2
    canvas->selectComponent (7, false);                              // no such node: not told
    const auto out = juce::String (testing::internal::GetCapturedStdout());

    // Each click tells about the clicked one; a change of selectedComp also tells about the new
    // primary (the tree's own report), so taking 2 out again tells about 1 as well.
    EXPECT_EQ (told,
               juce::StringArray ({ "filterCutoff/1", "filterCutoff/1", "/2", "/2", "filterCutoff/1", "/2" }))
        << told.joinIntoString (" ");
    EXPECT_TRUE (
        out.contains ("[CONNECT] GUIView::selectComponent compIndex=1 onComponentSelected=SET\n"
                      "[CONNECT] GUIView firing onComponentSelected linkID=filterCutoff compIndex=1\n"))
        << out;
    EXPECT_TRUE (out.contains ("[CONNECT] GUIView firing onComponentSelected linkID= compIndex=2\n")) << out;
    EXPECT_TRUE (out.contains ("[CONNECT] GUIView::selectComponent compIndex=7 onComponentSelected=SET\n"));
    // The trace line for component 7 must not be followed by a firing line: the call is traced but
    // stops before the callback.
    EXPECT_FALSE (out.contains ("compIndex=7\n[CONNECT] GUIView firing"));

    // An empty callback must not be called, so the trace says NULL and no firing line follows.
    canvas->onComponentSelected = nullptr;
    testing::internal::CaptureStdout();
    canvas->selectComponent (1, false);
    const auto unset = juce::String (testing::internal::GetCapturedStdout());
    EXPECT_TRUE (
        unset.contains ("[CONNECT] GUIView::selectComponent compIndex=1 onComponentSelected=NULL\n"));
    EXPECT_FALSE (unset.contains ("firing"));
}

TEST_F (CanvasSelectionTest, SelectAllTakesEveryComponentInChildOrder)
{
    openCanvas();
    canvas->selectAllComponents(); // only IMAGES and LAYERS under GUI
    EXPECT_TRUE (canvas->getSelection().isEmpty());

    addNode (IDs::KNOB, { 10, 10, 50, 50 });
    addNode (IDs::LABEL, { 100, 10, 80, 20 });
    addNode (IDs::FADER, { 200, 10, 40, 120 });
    // Makes 2 the primary before the counter below is attached, so the report of this selection is
    // not counted.
    canvas->selectComponent (2, false);

    int told = 0;
    canvas->onComponentSelected = [&] (const juce::String&, int) { ++told; };
    // Selecting all fills the list but leaves the primary at 2, so selectedComp keeps its value
    // and the callback stays silent.
    canvas->selectAllComponents();

    EXPECT_EQ (canvas->getSelection(), juce::Array<int> ({ 1, 2, 3 }));
    EXPECT_EQ ((int) gui()[IDs::selectedComp], 2);
    EXPECT_EQ (told, 0);
}

TEST_F (CanvasSelectionTest, SettingALinkStoresItsCurrentFormAsOneStepWithTheOpenTransaction)
{
    auto knob = addNode (IDs::KNOB, { 100, 100, 60, 60 });
    openCanvas();

    // setComponentLinkID starts no transaction of its own, so both calls below are added to this
    // one.
    beginUndoTransaction ("Connect");
    knob.setProperty (IDs::name, "Cutoff", KUndoManager::getInstance());
    canvas->setComponentLinkID (1, "Delay Time"); // a display name of older projects
    EXPECT_EQ (knob[IDs::linkID].toString(), "delayTimeMSec");

    canvas->setComponentLinkID (1, "patternLane:3:2"); // no parameter: kept as it is
    EXPECT_EQ (knob[IDs::linkID].toString(), "patternLane:3:2");

    // The link joins the transaction that was open: one undo takes back the name and links.
    undoLastTransaction();
    EXPECT_FALSE (knob.hasProperty (IDs::linkID));
    EXPECT_FALSE (knob.hasProperty (IDs::name));

    testing::internal::CaptureStdout();
    // There is no component 5 here, so the call prints a message and changes nothing. The one
    // transaction has just been undone, so a step recorded by this call would show in canUndo.
    canvas->setComponentLinkID (5, "filterCutoff");
    const auto out = juce::String (testing::internal::GetCapturedStdout());
    EXPECT_TRUE (out.contains ("GUIView::setComponentLinkID: Invalid component index 5\n")) << out;
    EXPECT_FALSE (KUndoManager::getInstance()->canUndo());
}

//==============================================================================
// The two-click link: an Alt-click on a pattern grid's lane or cell, or on a step of a step
// sequencer, links the selected control at once or parks the id for the next control.
TEST_F (CanvasSelectionTest, AltClickOnALaneOrStepLinksTheSelectedControlOrParksTheLink)
{
    const auto knob = addNode (IDs::KNOB, { 20, 20, 60, 60 });          // 1
    const auto label = addNode (IDs::LABEL, { 20, 120, 80, 24 });       // 2
    const auto meter = addNode (IDs::METER, { 20, 200, 40, 120 });      // 3
    const auto grid = addNode (IDs::PatternGrid, { 300, 20, 500, 230 }, // 4
                               { { IDs::numSteps, 16 }, { IDs::numLanes, 4 }, { "lane2_linkID", "arpVel" } });
    const auto sequencer = addNode (IDs::StepSequencer, { 300, 350, 400, 100 }, // 5
                                    { { IDs::numSteps, 8 }, { IDs::linkID, "arpGate" } });
    openCanvas();

    juce::StringArray announced;
    canvas->onLinkTargetAnnounced = [&] (const juce::String& id) { announced.add (id); };

    // Must be given the same size, steps and lanes as the grid node above, or the computed click
    // points would miss the intended cells.
    const PatternGridLayout layout (500, 230, 16, 4);
    // The layout works in coordinates local to the grid, so the node's position, here (300, 20),
    // is added to reach canvas coordinates.
    const auto inGrid = [&grid] (juce::Point<float> local)
    { return local.toInt() + juce::Point<int> (grid[IDs::x], grid[IDs::y]); };
    const auto laneLabel = [&] (int lane) { return inGrid (layout.getLaneHeader (lane).getCentre()); };
    const auto cell = [&] (int lane, int step) { return inGrid (layout.getCell (lane, step).getCentre()); };
    // Eight steps over 400 px are 50 px each. Step 3 starts at 300 + 150 = 450, so its centre is
    // at x 475, and half the height of 100 gives y 400.
    const auto step = [&sequencer] (int s)
    { return juce::Point<int> ((int) sequencer[IDs::x] + s * 50 + 25, (int) sequencer[IDs::y] + 50); };

    struct Case
    {
        const char* what;
        int selected; // 0: nothing
        juce::Point<int> altClickAt;
        juce::String linked;  // the selected control's linkID afterwards ("" when not linked)
        juce::String pending; // pendingShortcutLink afterwards ("" when absent)
        juce::StringArray announced;
    };

    // An id holds the compIndex of the grid or sequencer, then the lane or step:
    // patternLane:4:1:step:5 is step 5 in lane 1 of component 4. The announced value is the link
    // that the clicked lane or sequencer holds itself: lane 2 has arpVel and the sequencer
    // arpGate, while lane 1 has none. When the id is parked nothing is announced, even for lane 2.
    const std::vector<Case> cases{
        { "a knob takes lane 2 at once", 1, laneLabel (2), "patternLane:4:2", "", { "arpVel" } },
        { "a label takes a cell", 2, cell (1, 5), "patternLane:4:1:step:5", "", {} },
        { "a knob takes a sequencer step", 1, step (3), "seqLane:5:step:3", "", { "arpGate" } },
        { "nothing selected: the lane waits", 0, laneLabel (2), "", "patternLane:4:2", {} },
        { "the grid itself selected: the cell waits", 4, cell (3, 15), "", "patternLane:4:3:step:15", {} },
        { "a meter cannot be linked: the step waits", 3, step (0), "", "seqLane:5:step:0", {} },
    };

    for (const auto& c : cases)
    {
        // The copies are handles to the same nodes, so this clears the link given by the row
        // before. They are taken by value because the originals are const and removeProperty is
        // not.
        for (auto node : { knob, label, meter })
            node.removeProperty (IDs::linkID, nullptr);

        gui().removeProperty (IDs::pendingShortcutLink, nullptr);
        announced.clearQuick();
        // Rows with nothing selected depend on this; otherwise the control from the previous row
        // would take the link.
        canvas->clearSelection();

        if (c.selected > 0)
            canvas->selectComponent (c.selected, false);

        click (c.altClickAt, selectionAlt);

        // For the row with nothing selected this looks up component 0, and linkID then reads as an
        // empty string.
        const auto selectedNode = canvas->findComponentNode (c.selected);
        EXPECT_EQ (selectedNode[IDs::linkID].toString(), c.linked) << c.what;
        EXPECT_EQ (gui()[IDs::pendingShortcutLink].toString(), c.pending) << c.what;
        // An absent property and an empty one both read as empty text, so this makes sure that no
        // empty property is left behind.
        EXPECT_EQ (gui().hasProperty (IDs::pendingShortcutLink), c.pending.isNotEmpty()) << c.what;
        EXPECT_EQ (announced, c.announced) << c.what;
        // The Alt-click did nothing more: the grid or sequencer was not selected.
        EXPECT_EQ ((int) gui()[IDs::selectedComp], c.selected) << c.what;
    }

    // A new lane Alt-click replaces the parked id.
    canvas->clearSelection();
    // The last row parked seqLane:5:step:0, so the property already holds an id when this click
    // arrives.
    click (laneLabel (0), selectionAlt);
    EXPECT_EQ (gui()[IDs::pendingShortcutLink].toString(), "patternLane:4:0");
}

TEST_F (CanvasSelectionTest, AParkedLinkGoesToTheNextControlAltClicked)
{
    auto knob = addNode (IDs::KNOB, { 20, 20, 60, 60 });                                                // 1
    auto fader = addNode (IDs::FADER, { 120, 20, 40, 150 });                                            // 2
    auto meter = addNode (IDs::METER, { 200, 20, 40, 150 });                                            // 3
    addNode (IDs::PatternGrid, { 300, 20, 500, 230 }, { { IDs::numSteps, 16 }, { IDs::numLanes, 4 } }); // 4
    openCanvas();

    // Nothing waiting: the Alt-click is an ordinary press, which selects the knob.
    click (centreOf (knob), selectionAlt);
    EXPECT_EQ (canvas->getSelection(), juce::Array<int> ({ 1 }));
    EXPECT_FALSE (knob.hasProperty (IDs::linkID));

    // With the knob still selected, the lane click would link it at once instead of parking the
    // id.
    canvas->clearSelection();
    const PatternGridLayout layout (500, 230, 16, 4);
    // The layout's local point is moved by the grid's position. The grid is component 4, so its
    // lane 2 parks as patternLane:4:2.
    click (layout.getLaneHeader (2).getCentre().toInt() + juce::Point<int> (300, 20), selectionAlt);
    ASSERT_EQ (gui()[IDs::pendingShortcutLink].toString(), "patternLane:4:2");

    // A control that cannot be linked leaves it waiting.
    EXPECT_FALSE (canvas->applyPendingShortcutLink (3));
    // No component 9 exists; the call reports failure just as it does for the meter.
    EXPECT_FALSE (canvas->applyPendingShortcutLink (9));
    EXPECT_FALSE (meter.hasProperty (IDs::linkID));

    // The fader takes it, and the press does nothing more: nothing is selected or moved.
    const auto faderBounds = canvas->getDesigns().findDesignForNode (fader)->getBounds();
    click (centreOf (fader), selectionAlt);
    EXPECT_EQ (fader[IDs::linkID].toString(), "patternLane:4:2");
    EXPECT_FALSE (gui().hasProperty (IDs::pendingShortcutLink));
    EXPECT_TRUE (canvas->getSelection().isEmpty());
    EXPECT_EQ (canvas->getDesigns().findDesignForNode (fader)->getBounds(), faderBounds);

    // One undo takes back the link and parks the id again; the one before it unparks it.
    undoLastTransaction();
    EXPECT_FALSE (fader.hasProperty (IDs::linkID));
    EXPECT_EQ (gui()[IDs::pendingShortcutLink].toString(), "patternLane:4:2");
    undoLastTransaction();
    EXPECT_FALSE (gui().hasProperty (IDs::pendingShortcutLink));
}

TEST_F (CanvasSelectionTest, EveryLinkableKindTakesAParkedLinkOnAnAltClick)
{
    struct Kind
    {
        juce::Identifier type;
        juce::Rectangle<int> bounds;
        bool takesIt;
    };

    // The order fixes the compIndex: the entry at position i becomes component i + 1. The
    // rectangles do not overlap, so a click reaches the intended control.
    const std::vector<Kind> kinds{
        { IDs::KNOB, { 20, 20, 60, 60 }, true },       { IDs::FADER, { 120, 20, 40, 150 }, true },
        { IDs::BUTTON, { 200, 20, 100, 30 }, true },   { IDs::DROPDOWN, { 200, 100, 120, 24 }, true },
        { IDs::LABEL, { 200, 180, 80, 24 }, true },    { IDs::METER, { 400, 20, 40, 150 }, false },
        { IDs::VUMETER, { 500, 20, 40, 150 }, false },
    };

    for (const auto& kind : kinds)
        addNode (kind.type, kind.bounds);

    openCanvas();

    for (size_t i = 0; i < kinds.size(); ++i)
    {
        auto node = canvas->findComponentNode ((int) i + 1);
        // A different id per kind shows that the control took this one and not a leftover. The
        // meter leaves its id parked, and the next round overwrites it. Component 9 is not on this
        // canvas, so an id is applied without its target having to exist.
        gui().setProperty (IDs::pendingShortcutLink, "seqLane:9:step:" + juce::String ((int) i), nullptr);
        click (centreOf (node), selectionAlt);

        const auto what = kinds[i].type.toString();
        EXPECT_EQ (node[IDs::linkID].toString(),
                   kinds[i].takesIt ? "seqLane:9:step:" + juce::String ((int) i) : juce::String())
            << what;
        // The parked id must be used up exactly when the control took it.
        EXPECT_EQ (gui().hasProperty (IDs::pendingShortcutLink), ! kinds[i].takesIt) << what;
    }
}

//==============================================================================
TEST_F (CanvasSelectionTest, SelectionMenuNumbersTabsLayersAndGroups)
{
    auto layers = gui().getChildWithName (IDs::LAYERS);
    const auto layer = [] (const juce::String& id) {
        return juce::ValueTree (IDs::LAYER, { { IDs::layerID, id }, { IDs::layerName, id } });
    };
    const auto group = [] (const juce::String& id) {
        return juce::ValueTree (IDs::LAYERGROUP, { { IDs::layerGroupID, id }, { IDs::layerName, id } });
    };

    // Builds top and layerGroup_1 side by side, with grouped and layerGroup_2 inside the first
    // group and deep inside the second. The nesting shows that the menu lists layers and groups
    // from all these levels, depth first.
    auto outer = group ("layerGroup_1");
    auto inner = group ("layerGroup_2");
    inner.appendChild (layer ("deep"), nullptr);
    outer.appendChild (layer ("grouped"), nullptr);
    outer.appendChild (inner, nullptr);
    layers.appendChild (layer ("top"), nullptr);
    layers.appendChild (outer, nullptr);

    for (int container = 0; container < 2; ++container)
    {
        auto node = addNode (IDs::TABBEDCONTAINER, { container * 300, 300, 250, 200 },
                             { { IDs::tabbedContainerIndex, container }, { IDs::layerID, "top" } });
        juce::ValueTree tabList (IDs::TABS);

        // The first container gets three tabs and the second two, so a mix-up of the two would
        // show. An id such as c1t0 names the container and the tab, both counted from 0.
        for (int t = 0; t < 3 - container; ++t)
            tabList.appendChild (juce::ValueTree (IDs::TAB, { { IDs::tabId, "c" + juce::String (container) +
                                                                                "t" + juce::String (t) } }),
                                 nullptr);

        node.appendChild (tabList, nullptr);
    }

    openCanvas();
    // Named after the layer repair, which names layers after their components.
    findLayerById (gui(), "top").setProperty (IDs::layerName, "top", nullptr);
    // Naming a single tab covers both labels: this one shows as Mix, while its unnamed neighbours
    // show their position, as in Tab 3.
    findComponentNode (gui(), 1).getChildWithName (IDs::TABS).getChild (1).setProperty (IDs::tabName, "Mix",
                                                                                        nullptr);
    outer.removeProperty (IDs::layerName, nullptr); // shown as "Group"
    // Not listed: nothing could find it again.
    layers.appendChild (group (""), nullptr);

    juce::StringArray tabIds, groupIds;
    std::map<int, juce::String> items;
    juce::StringArray headers;
    // The call fills the two arrays, and a menu id minus its base is the position in the array:
    // 10003 belongs to tabIds[3], which is c1t0, and 30001 to groupIds[1], which is layerGroup_2.
    selectionCollectMenu (canvas->getSelector().buildSelectionMenu (tabIds, groupIds), items, headers);

    EXPECT_EQ (headers, juce::StringArray ({ "Selection Actions:", "Assign to Tab Container", "Container 1",
                                             "Container 2", "Move Selection to Layer",
                                             "Move Selection to Layer Group", "-" }));
    // Tab ids run on from 10000 across both containers, while the labels start again in the second
    // one, so 10003 reads Tab 1. Layers count from 20000 and groups from 30000, which keeps the
    // three ranges and the small action ids apart.
    const std::map<int, juce::String> expected{ { 10000, "Tab 1" },
                                                { 10001, "Mix" },
                                                { 10002, "Tab 3" },
                                                { 10003, "Tab 1" },
                                                { 10004, "Tab 2" },
                                                { 20000, "top" },
                                                { 20001, "grouped" },
                                                { 20002, "deep" },
                                                { 30000, "Group" },
                                                { 30001, "layerGroup_2" },
                                                { 1, "Delete Selection" },
                                                { 2, "Duplicate Selection" },
                                                { 3, "Save Selection as Template..." },
                                                { 4, "Create Group from Selection" } };
    EXPECT_EQ (items, expected);
    EXPECT_EQ (tabIds, juce::StringArray ({ "c0t0", "c0t1", "c0t2", "c1t0", "c1t1" }));
    EXPECT_EQ (groupIds, juce::StringArray ({ "layerGroup_1", "layerGroup_2" }));
}

TEST_F (CanvasSelectionTest, SelectionMenuOfABareCanvasHoldsThePlainActionsOnly)
{
    openCanvas();
    // Done after opening, so that layers present by then are gone too. Without tab containers,
    // layers or groups, the three assignment sub-menus must be left out rather than shown empty.
    gui().getChildWithName (IDs::LAYERS).removeAllChildren (nullptr);

    juce::StringArray tabIds, groupIds;
    std::map<int, juce::String> items;
    juce::StringArray headers;
    selectionCollectMenu (canvas->getSelector().buildSelectionMenu (tabIds, groupIds), items, headers);

    EXPECT_EQ (headers, juce::StringArray ({ "Selection Actions:", "-" }));
    EXPECT_EQ (items.size(), 4u);
    EXPECT_TRUE (tabIds.isEmpty() && groupIds.isEmpty());
}

TEST_F (CanvasSelectionTest, SelectionMenuOpensOnlyForASelection)
{
    addNode (IDs::KNOB, { 100, 100, 60, 60 });
    addNode (IDs::KNOB, { 300, 100, 60, 60 });
    openCanvas();

    canvas->showSelectionContextMenu ({ 200, 200 });
    // dismissAllActiveMenus returns whether a menu was open, so it serves as the check and also
    // closes the menu before the next step.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());

    // selectedComp alone counts as the selection.
    gui().setProperty (IDs::selectedComp, 1, nullptr);
    canvas->showSelectionContextMenu ({ 200, 200 });
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());

    // A right-click on a member of a selection of two opens it too.
    canvas->getSelection() = { 1, 2 };
    // The empty braces stand for no held keys, and true picks the right button.
    click (centreOf (canvas->findComponentNode (2)), {}, true);
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_EQ (canvas->getSelection(), juce::Array<int> ({ 1, 2 }));
}

//==============================================================================
TEST_F (CanvasSelectionTest, SnapsToTheGridUnlessAltIsHeld)
{
    openCanvas();
    auto g = gui();
    g.setProperty (IDs::editorSnapToGrid, true, nullptr);
    g.setProperty (IDs::editorGridH, 20, nullptr);
    g.setProperty (IDs::editorGridOffsetX, 5, nullptr);
    g.setProperty (IDs::editorGridOffsetY, 0, nullptr);

    using Rect = juce::Rectangle<int>;

    struct Case
    {
        const char* what;
        Rect bounds;
        // True snaps x and y and leaves the size alone; false snaps width and height and leaves
        // the position alone.
        bool isMove;
        int gridW;
        Rect expected;
    };

    // A move rounds (position - offset) / cell: (16 - 5) / 20 = 0.55 gives 1 cell and x 25, while
    // (14 - 5) / 20 = 0.45 gives 0 and x 5. A resize rounds the size and ignores the offset: 10 /
    // 20 = 0.5 gives 0 and 30 / 20 = 1.5 gives 2, so a half goes to the even count.
    const std::vector<Case> cases{
        { "past half a cell: the next line", { 16, 0, 30, 30 }, true, 20, { 25, 0, 30, 30 } },
        { "before half a cell: the line before", { 14, 0, 30, 30 }, true, 20, { 5, 0, 30, 30 } },
        { "resize: half a cell of width is none", { 5, 0, 10, 20 }, false, 20, { 5, 0, 0, 20 } },
        { "resize: a cell and a half are two, whatever the origin",
          { 5, 0, 30, 20 },
          false,
          20,
          { 5, 0, 40, 20 } },
        { "a grid of 0 is 20", { 16, 0, 30, 30 }, true, 0, { 25, 0, 30, 30 } },
    };

    for (const auto& c : cases)
    {
        g.setProperty (IDs::editorGridW, c.gridW, nullptr);
        EXPECT_EQ (canvas->snapBoundsToGrid (c.bounds, g, c.isMove), c.expected) << c.what;
    }

    // Without Alt the move below would end at (25, 0). The last row left the grid width at 0,
    // which counts as 20, so snapping is still in force.
    juce::ModifierKeys::currentModifiers = selectionAlt;
    EXPECT_EQ (canvas->snapBoundsToGrid ({ 16, 3, 10, 10 }, g, true), Rect (16, 3, 10, 10));
    EXPECT_EQ (canvas->snapBoundsToGrid ({ 16, 3, 10, 10 }, g, false), Rect (16, 3, 10, 10));
    juce::ModifierKeys::currentModifiers = {};

    // Alt is released by now, so the setting alone must stop the snapping.
    g.setProperty (IDs::editorSnapToGrid, false, nullptr);
    EXPECT_EQ (canvas->snapBoundsToGrid ({ 16, 3, 10, 10 }, g, true), Rect (16, 3, 10, 10));
}

TEST_F (CanvasSelectionTest, DraggingALabelSnapsItsPositionAndAltFreesIt)
{
    // The label starts on the grid in both directions: 105 is the offset 5 plus five cells of 20,
    // and 100 is five cells with no offset.
    auto label = addNode (IDs::LABEL, { 105, 100, 80, 20 });
    auto g = gui();
    g.setProperty (IDs::editorSnapToGrid, true, nullptr);
    g.setProperty (IDs::editorGridW, 20, nullptr);
    g.setProperty (IDs::editorGridH, 20, nullptr);
    g.setProperty (IDs::editorGridOffsetX, 5, nullptr);
    g.setProperty (IDs::editorGridOffsetY, 0, nullptr);
    openCanvas();

    // 105 + 11 = 116 snaps to 125; y 100 + 9 = 109 to 100.
    drag ({ 140, 110 }, { 151, 119 });
    EXPECT_EQ ((int) label[IDs::x], 125);
    EXPECT_EQ ((int) label[IDs::y], 100);
    EXPECT_EQ ((int) label[IDs::w], 80);

    // The label now covers x 125 to 205, so a press at 160 hits it. The same 11 and 9 px are added
    // without rounding: 125 + 11 = 136 and 100 + 9 = 109.
    drag ({ 160, 110 }, { 171, 119 }, selectionAlt);
    EXPECT_EQ ((int) label[IDs::x], 136);
    EXPECT_EQ ((int) label[IDs::y], 109);
}

TEST_F (CanvasSelectionTest, ADragOntoAGridLineLeavesOneGuideThatTheCanvasDraws)
{
    auto label = addNode (IDs::LABEL, { 105, 100, 80, 20 });
    auto g = gui();
    g.setProperty (IDs::editorSnapToGrid, true, nullptr);
    g.setProperty (IDs::editorGridW, 20, nullptr);
    g.setProperty (IDs::editorGridH, 20, nullptr);
    g.setProperty (IDs::editorGridOffsetX, 5, nullptr);
    g.setProperty (IDs::editorGridOffsetY, 0, nullptr);
    openCanvas();
    // A reference to the live list, so it shows the state after each drag below without being
    // fetched again.
    const auto& guides = canvas->getMirror().snapGuides;
    // Renders the canvas and reads one pixel just left of x 125 and 5 px above the label, whose
    // bounds start at y 100 both before and after the first drag. A change there therefore comes
    // from something drawn outside the label's bounds.
    const auto pixelBesideTheLine = [this]
    { return canvas->createComponentSnapshot (canvas->getLocalBounds()).getPixelAt (124, 95); };
    // Taken before the first drag, as the reference for the comparison after it.
    const auto plain = pixelBesideTheLine();

    // x 116 is pulled onto the line at 125; y stays on its line, so it gets no guide.
    drag ({ 140, 110 }, { 151, 110 });
    ASSERT_EQ ((int) label[IDs::x], 125);
    // Stops the test unless there is exactly one guide, because guides[0] is read next.
    ASSERT_EQ (guides.size(), 1u);
    // For a vertical guide, position is an x value, while start and end are y values. They match
    // the label's top at 100 and its bottom at 100 + 20 = 120.
    EXPECT_FALSE (guides[0].horizontal);
    EXPECT_EQ (guides[0].position, 125.0f);
    EXPECT_EQ (guides[0].start, 100.0f);
    EXPECT_EQ (guides[0].end, 120.0f);
    EXPECT_NE (pixelBesideTheLine(), plain);

    // Alt frees the drag from the grid and from its guides.
    drag ({ 160, 110 }, { 171, 110 }, selectionAlt);
    EXPECT_EQ ((int) label[IDs::x], 136);
    EXPECT_TRUE (guides.empty());

    // Resizing snaps the size but shows no guide.
    drag ({ 136 + 79, 119 }, { 136 + 92, 125 });
    // The press was on the last pixel inside the bottom right corner, as the label spans x 136 to
    // 216 and y 100 to 120. The exact snapped width is not pinned down here, only that it changed.
    EXPECT_NE ((int) label[IDs::w], 80);
    EXPECT_TRUE (guides.empty());
}
