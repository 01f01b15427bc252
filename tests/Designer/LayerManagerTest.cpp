/*
 * Drives a LayerManager beside a real GUIView, both working on the same project tree, with
 * simulated mouse input and faked dialogs. A click on a list row or header button reaches the
 * manager, which changes the LAYERS subtree or the canvas selection, and the tests then read back
 * the rows, the tree and the canvas. Rows and tree are turned into short strings so that a whole
 * layout is compared at once. Layers are addressed by flat position, counted from the front
 * through all groups, open or collapsed. The undo history is shared by the process, so the fixture
 * clears it around each test.
 */
#include "Designer/LayerManager.h"
#include "Canvas/GUIView.h"

#include "../App/FakeAppDialogs.h"
#include "LayerPanelTestSupport.h"

#include <GUI/ContainerPanel.h>
#include <GUI/GuiLayoutTree.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include <gtest/gtest.h>

namespace
{
// The ID is built from the name, so managerLayer ("A") gets layer_A. addLabel and compIndexOf
// build the same string, which is why layer names in a test must be unique and why lookups still
// work after a rename.
juce::ValueTree managerLayer (const juce::String& name)
{
    juce::ValueTree layer (IDs::LAYER);
    layer.setProperty (IDs::layerName, name, nullptr)
        .setProperty (IDs::layerID, "layer_" + name, nullptr)
        .setProperty (IDs::layerVisible, true, nullptr)
        .setProperty (IDs::layerLocked, false, nullptr)
        .setProperty (IDs::opacity, 1.0, nullptr);
    return layer;
}

// Nested calls build the tree from the inside out. Each child must have no parent yet, since
// appendChild takes a node that is not already in another tree.
juce::ValueTree managerGroup (const juce::String& name, bool expanded,
                              std::initializer_list<juce::ValueTree> children)
{
    juce::ValueTree group (IDs::LAYERGROUP);
    group.setProperty (IDs::layerName, name, nullptr)
        .setProperty (IDs::layerGroupID, "group_" + name, nullptr)
        .setProperty (IDs::layerGroupExpanded, expanded, nullptr)
        .setProperty (IDs::layerVisible, true, nullptr)
        .setProperty (IDs::layerLocked, false, nullptr)
        .setProperty (IDs::opacity, 1.0, nullptr);

    // Taking each child by value copies just the handle, so the node itself is appended; the
    // elements of an initializer_list are const.
    for (auto child : children)
        group.appendChild (child, nullptr);

    return group;
}

/** The rows as text: "L4 E" for a layer, "[G1]" for a group, "+" per depth, "(c)" collapsed,
    "(o)" orphaned. */
juce::String managerRowsText (const std::vector<LayerRow>& rows)
{
    juce::StringArray parts;

    for (const auto& row : rows)
    {
        juce::String text = juce::String::repeatedString ("+", row.depth);
        // Only layers carry a number, their flat position. Group rows take up a row but no
        // position, so row index and position can differ.
        text << (row.isGroup ? "[" + row.name + "]" : "L" + juce::String (row.position) + " " + row.name);
        if (row.isGroup && ! row.expanded)
            text << "(c)";
        if (row.orphaned)
            text << "(o)";
        parts.add (text);
    }

    return parts.joinIntoString (" ");
}

/** The LAYERS subtree as text: names, groups in brackets with their contents. */
juce::String managerStructure (const juce::ValueTree& node)
{
    // Recurses into groups regardless of their expanded flag, unlike the row text, so a collapsed
    // group still shows its layers. An empty group comes out as "[Empty: ]", with the space after
    // the colon.
    juce::StringArray parts;

    for (const auto& child : node)
    {
        if (child.hasType (IDs::LAYERGROUP))
            parts.add ("[" + child[IDs::layerName].toString() + ": " + managerStructure (child) + "]");
        else if (child.hasType (IDs::LAYER))
            parts.add (child[IDs::layerName].toString());
    }

    return parts.joinIntoString (" ");
}

juce::String managerPositions (const juce::Array<int>& positions)
{
    juce::StringArray parts;
    for (auto p : positions)
        parts.add (juce::String (p));
    return parts.joinIntoString (",");
}

// Holds the project tree, a canvas and a manager in one window. Members are destroyed in reverse
// order, so the tree, the keyboard state and the dialogs outlive the canvas and the manager that
// were given them.
struct LayerManagerTest : ::testing::Test
{
    juce::MidiKeyboardState keyboard;
    juce::ValueTree root = createBlankProjectRoot();
    juce::ValueTree gui = root.getChildWithName (IDs::GUI);
    FakeAppDialogs dialogs;
    juce::Component window;
    std::unique_ptr<GUIView> canvas;
    std::unique_ptr<LayerManager> manager;
    PeerMouse mouse{ window };

    /** Layers A, [G1: B, [G2 collapsed: C, D]], E, F, U: one label on A, B, C and D, two
        unnamed labels on E, none on F (orphaned) and U (an old layer known by its layerUuid). */
    void SetUp() override
    {
        // The undo manager is a singleton, so steps left by an earlier test would still be there.
        KUndoManager::getInstance()->clearUndoHistory();

        auto layers = gui.getOrCreateChildWithName (IDs::LAYERS, nullptr);
        // Any layers the blank project brings are dropped, so that A is at position 0.
        layers.removeAllChildren (nullptr);
        layers.appendChild (managerLayer ("A"), nullptr);
        layers.appendChild (
            managerGroup ("G1", true,
                          { managerLayer ("B"),
                            managerGroup ("G2", false, { managerLayer ("C"), managerLayer ("D") }) }),
            nullptr);
        layers.appendChild (managerLayer ("E"), nullptr);
        layers.appendChild (managerLayer ("F"), nullptr);
        auto old = managerLayer ("U");
        old.removeProperty (IDs::layerID, nullptr);
        old.setProperty (IDs::layerUuid, "uuid-u", nullptr);
        layers.appendChild (old, nullptr);

        // The labels are 60 wide and start 100 apart, so they never overlap and a click in the
        // middle of one can hit no other.
        addLabel ("A", "A", 10);
        addLabel ("B", "B", 110);
        addLabel ("C", "C", 210);
        addLabel ("D", "D", 310);
        addLabel ({}, "E", 410);
        addLabel ({}, "E", 510);

        // The canvas sits at the window's origin, left of the manager, so a label's x and y can be
        // used directly as window coordinates.
        canvas = std::make_unique<GUIView> (root, &keyboard);
        canvas->setBounds (0, 0, 1000, 600);
        window.addAndMakeVisible (*canvas);
        window.setBounds (0, 0, 1300, 600);
        // A component has a native peer only while it is on the desktop, so this must come before
        // any simulated mouse input.
        window.addToDesktop (0);
        window.setVisible (true);
        openManager();
        // Tests that check canUndo or the step names need to start from an empty history, whatever
        // the construction above has recorded.
        KUndoManager::getInstance()->clearUndoHistory();
    }

    void TearDown() override
    {
        // The manager was given a raw pointer to the canvas, so it goes first.
        manager.reset();
        canvas.reset();
        window.removeFromDesktop();
        KUndoManager::getInstance()->clearUndoHistory();
    }

    void openManager()
    {
        manager = std::make_unique<LayerManager> (root, canvas.get(), dialogs);
        manager->setBounds (1000, 0, 300, 600);
        window.addAndMakeVisible (*manager);
    }

    /** A label with the name (none when empty), text = the layer's name, on that layer. */
    juce::ValueTree addLabel (const juce::String& name, const juce::String& layerName, int x)
    {
        juce::ValueTree node (IDs::LABEL);
        // One more than the number of components so far, which gives SetUp's labels 1 to 6: A, B,
        // C and D get 1 to 4, the two on E get 5 and 6.
        node.setProperty (IDs::compIndex, getComponentNodes (gui).size() + 1, nullptr)
            .setProperty (IDs::x, x, nullptr)
            .setProperty (IDs::y, 20, nullptr)
            .setProperty (IDs::w, 60, nullptr)
            .setProperty (IDs::h, 40, nullptr)
            .setProperty (IDs::text, layerName, nullptr)
            .setProperty (IDs::layerID, "layer_" + layerName, nullptr);

        // Without a name the property is left out altogether rather than set to an empty string.
        if (name.isNotEmpty())
            node.setProperty (IDs::name, name, nullptr);

        gui.appendChild (node, nullptr);
        return node;
    }

    juce::ValueTree layers() const { return gui.getChildWithName (IDs::LAYERS); }
    LayerPanelContent& content() { return manager->getLayerPanel().getContent(); }
    juce::String rowsText() { return managerRowsText (content().getRows()); }

    // Returns the row index, not the flat position. A missing name records a failure and falls
    // back to row 0, so the test goes on instead of indexing out of range.
    int rowOf (const juce::String& name)
    {
        const auto& rows = content().getRows();
        for (int i = 0; i < (int) rows.size(); ++i)
            if (rows[(size_t) i].name == name)
                return i;
        ADD_FAILURE() << "no row " << name;
        return 0;
    }

    juce::Point<int> inWindow (juce::Point<int> p) { return window.getLocalPoint (&content(), p); }
    juce::Point<int> nameOf (const juce::String& row)
    {
        // The geometry is read afresh on each call, so a point stays right after rows have moved,
        // provided it is asked for after the move and not kept.
        return inWindow (content().getRowGeometry (rowOf (row)).name.getCentre());
    }
    // The part is a pointer to a member of LayerRowGeometry, so one helper serves the arrow, the
    // eye and the lock.
    juce::Point<int> partOf (const juce::String& row, juce::Rectangle<int> LayerRowGeometry::*part)
    {
        return inWindow ((content().getRowGeometry (rowOf (row)).*part).getCentre());
    }

    // The count goes down only on nodes of the wanted layer, because && skips nth-- for the
    // others. For ("E", 1) the first label on E lowers nth from 1 to 0 and the second one matches,
    // giving 6. With no match the result is 0, an index that no label here has.
    int compIndexOf (const juce::String& layerName, int nth = 0)
    {
        for (const auto& node : getComponentNodes (gui))
            if (node[IDs::layerID].toString() == "layer_" + layerName && nth-- == 0)
                return node[IDs::compIndex];
        return 0;
    }

    juce::Array<int> canvasSelection() const
    {
        // Sorted so that comparisons don't depend on the order in which components were selected.
        auto selected = canvas->getSelectedComponentNodes();
        selected.sort();
        return selected;
    }

    const juce::ModifierKeys ctrl{ juce::ModifierKeys::ctrlModifier };
};
} // namespace

TEST_F (LayerManagerTest, ListsLayersAndGroupsWithFlatPositionsThroughCollapsedGroups)
{
    // E is L4 although only A and B are listed before it, because C and D keep positions 2 and 3
    // inside the collapsed G2.
    EXPECT_EQ (rowsText(), "L0 A [G1] +L1 B +[G2](c) L4 E L5 F(o) L6 U");

    // The arrow opens the group; its layers show with the positions they had all along.
    mouse.click (partOf ("G2", &LayerRowGeometry::arrow));
    EXPECT_TRUE ((bool) findLayerGroupById (layers(), "group_G2")[IDs::layerGroupExpanded]);
    EXPECT_EQ (rowsText(), "L0 A [G1] +L1 B +[G2] ++L2 C ++L3 D L4 E L5 F(o) L6 U");

    // The rows follow the canvas's own layer operations.
    canvas->addEmptyLayer ("New Layer");
    // The new layer goes in at position 0, so each older layer's number rises by one, including
    // those inside groups.
    EXPECT_EQ (rowsText(), "L0 New Layer(o) L1 A [G1] +L2 B +[G2] ++L3 C ++L4 D L5 E L6 F(o) L7 U");
    EXPECT_EQ (content().getActivePosition(), 0) << "the new layer is the active one";

    auto& tabs = manager->getTabs();
    EXPECT_EQ (tabs.getTabNames(), juce::StringArray ({ "Layers", "Containers" }));
    EXPECT_EQ (tabs.getTabBarDepth(), 28);
    EXPECT_EQ (tabs.getTabBackgroundColour (1), juce::Colour (0xff2a2a2a));
    EXPECT_EQ (tabs.getTabContentComponent (1), &manager->getContainerPanel());
    EXPECT_EQ (tabs.getBounds(), manager->getLocalBounds());
}

TEST_F (LayerManagerTest, WithoutACanvasOrLayersItMakesTheListAndOnlyRefreshes)
{
    auto bare = createBlankProjectRoot();
    auto bareGui = bare.getChildWithName (IDs::GUI);
    // The blank project has a LAYERS node of its own; it is taken out so that the constructor has
    // to make one.
    bareGui.removeChild (bareGui.getChildWithName (IDs::LAYERS), nullptr);

    LayerManager alone (bare, nullptr, dialogs);
    EXPECT_TRUE (bareGui.getChildWithName (IDs::LAYERS).isValid());
    EXPECT_TRUE (alone.getLayerPanel().getContent().getRows().empty());
    EXPECT_EQ (alone.getLayerPanel().getContent().getActivePosition(), -1);

    // Appended behind the manager's back. The three requests that follow leave the tree as it is
    // without a canvas, so X stays even though it is orphaned, but the row list is brought up to
    // date.
    bareGui.getChildWithName (IDs::LAYERS).appendChild (managerLayer ("X"), nullptr);
    alone.addLayerRequested();
    alone.layerDeleteRequested (0);
    alone.removeOrphanedLayersRequested();
    EXPECT_EQ (managerRowsText (alone.getLayerPanel().getContent().getRows()), "L0 X(o)");
}

TEST_F (LayerManagerTest, SelectionFollowsTheListAndTheCanvasBothWays)
{
    // Two layers from the list: all their components; the active layer is the higher one.
    mouse.click (nameOf ("A"));
    mouse.click (nameOf ("E"), ctrl);
    EXPECT_EQ (managerPositions (manager->getSelection()), "0,4");
    // A has one label and E has two, so three components are expected from two selected layers.
    EXPECT_EQ (managerPositions (canvasSelection()),
               managerPositions ({ compIndexOf ("A"), compIndexOf ("E"), compIndexOf ("E", 1) }));
    EXPECT_EQ (canvas->getActiveLayerIndex(), 4);
    EXPECT_EQ (managerPositions (content().getSelection()), "0,4");

    // A click on the canvas selects the component's row.
    const auto b = findComponentNode (gui, compIndexOf ("B"));
    // Half of the label's 60 by 40 size is added to reach its centre; for B at 110, 20 that is the
    // point 140, 40.
    mouse.click ({ (int) b[IDs::x] + 30, (int) b[IDs::y] + 20 });
    EXPECT_EQ (managerPositions (canvasSelection()), juce::String (compIndexOf ("B")));
    EXPECT_EQ (managerPositions (manager->getSelection()), "1");
    EXPECT_EQ (managerPositions (content().getSelection()), "1");

    // With nothing selected on the canvas, the list shows the active layer only.
    canvas->setActiveLayerIndex (4);
    canvas->clearSelection();
    // The manager's selection and the highlighted rows are separate things: the first is empty
    // here, while the list falls back to the active layer.
    EXPECT_TRUE (manager->getSelection().isEmpty());
    EXPECT_EQ (managerPositions (content().getSelection()), "4");
    EXPECT_EQ (content().getActivePosition(), 4);

    // A layer without components selects nothing on the canvas, and stays selected in the list.
    mouse.click (nameOf ("F"));
    // The empty canvas selection must not make the list drop F again, which is the feedback this
    // case guards against.
    EXPECT_TRUE (canvasSelection().isEmpty());
    EXPECT_EQ (managerPositions (content().getSelection()), "5");
    EXPECT_EQ (canvas->getActiveLayerIndex(), 5);
}

TEST_F (LayerManagerTest, DropsMoveLayersBeforeTheTargetOrIntoAGroup)
{
    // Three selected layers dropped on a fourth land before it, in their list order.
    mouse.click (nameOf ("A"));
    mouse.click (nameOf ("B"), ctrl);
    mouse.click (nameOf ("E"), ctrl);
    const auto before = managerStructure (layers());

    // The drop target is part of the dragged selection, so there is no place to insert before and
    // the tree must stay the same.
    mouse.drag (nameOf ("E"), nameOf ("A")); // onto one of themselves
    EXPECT_EQ (managerStructure (layers()), before);

    mouse.drag (nameOf ("E"), nameOf ("F"));
    // B leaves G1 and becomes a sibling of F at the top level. C and D then come first in flat
    // order, which is why A is numbered 2 in the rows below.
    EXPECT_EQ (managerStructure (layers()), "[G1: [G2: C D]] A B E F U");
    EXPECT_EQ (rowsText(), "[G1] +[G2](c) L2 A L3 B L4 E L5 F(o) L6 U");

    // One layer onto a group row goes to the group's end; onto a layer, just above it, in its group.
    mouse.click (nameOf ("F"));
    // The click before this replaced the selection of three, so the drag carries F alone.
    mouse.drag (nameOf ("F"), nameOf ("G1"));
    EXPECT_EQ (managerStructure (layers()), "[G1: [G2: C D] F] A B E U");

    mouse.click (nameOf ("U"));
    mouse.drag (nameOf ("U"), nameOf ("F"));
    EXPECT_EQ (managerStructure (layers()), "[G1: [G2: C D] U F] A B E");

    // A group goes with its contents; never into itself.
    mouse.drag (nameOf ("G1"), nameOf ("E"));
    EXPECT_EQ (managerStructure (layers()), "A B [G1: [G2: C D] U F] E");
    // U lies inside G1 at this point, so the drop would put the group into its own contents and is
    // refused.
    mouse.drag (nameOf ("G1"), nameOf ("U"));
    EXPECT_EQ (managerStructure (layers()), "A B [G1: [G2: C D] U F] E");

    // "Move to Group" and "Move to Top" from the menu.
    mouse.click (nameOf ("E"), {}, true);
    ASSERT_TRUE (dialogs.chooseMenuItem (7000 + 2)); // G2, the second group listed
    EXPECT_EQ (managerStructure (layers()), "A B [G1: [G2: C D E] U F]");
    mouse.click (nameOf ("F"), {}, true);
    ASSERT_TRUE (dialogs.chooseMenuItem (5));
    EXPECT_EQ (managerStructure (layers()), "F A B [G1: [G2: C D E] U]");
    // The flat order is now F, A, B, C, D, E, U, so entry 6 is U. Its stored layerIndex must
    // match, which shows that the indices are renumbered after a move.
    EXPECT_EQ ((int) getFlattenedLayers (gui)[6][IDs::layerIndex], 6);
}

TEST_F (LayerManagerTest, HidesLocksAndFadesLayersAndGroups)
{
    mouse.click (partOf ("A", &LayerRowGeometry::eye));
    mouse.click (partOf ("B", &LayerRowGeometry::lock));
    mouse.click (partOf ("G1", &LayerRowGeometry::eye));
    const auto bar = content().getRowGeometry (rowOf ("E")).opacity;
    // The click lands 25 pixels from the bar's left edge, and that must give an opacity of 0.5.
    // With a tolerance of 1e-6, a change to the bar's width or inset breaks the check below.
    mouse.click (inWindow ({ bar.getX() + 2 + 23, bar.getCentreY() }));

    const auto flat = getFlattenedLayers (gui);
    EXPECT_FALSE ((bool) flat[0][IDs::layerVisible]);
    EXPECT_TRUE ((bool) flat[1][IDs::layerLocked]);
    EXPECT_FALSE ((bool) findLayerGroupById (layers(), "group_G1")[IDs::layerVisible]);
    EXPECT_NEAR ((double) flat[4][IDs::opacity], 0.5, 1e-6);
    EXPECT_EQ (rowsText(), "L0 A [G1] +L1 B +[G2](c) L4 E L5 F(o) L6 U");
    EXPECT_FALSE (content().getRows()[0].visible);
    // Row 4 and flat position 4 are both E by coincidence: the rows of G1 and G2 add two, and the
    // hidden C and D take two away.
    EXPECT_NEAR (content().getRows()[4].opacity, 0.5f, 1e-6f);

    // The canvas applies them: the hidden layer's and group's components are faded or hidden.
    const auto a = getComponentLayerState (gui, findComponentNode (gui, compIndexOf ("A")));
    // C's own visible flag is still true. It is hidden through G1, two levels up, which shows that
    // the state is combined over all enclosing groups.
    const auto c = getComponentLayerState (gui, findComponentNode (gui, compIndexOf ("C")));
    EXPECT_FALSE (a.visible);
    EXPECT_FALSE (c.visible);
    EXPECT_FALSE (KUndoManager::getInstance()->canUndo()) << "layer edits in the list are not undoable";
}

TEST_F (LayerManagerTest, RenamingALayerRenamesItsLabelsAsOneUndoStep)
{
    auto before = findComponentNode (gui, compIndexOf ("A"));
    // This step is a marker: the undo of the rename must stop short of it, and later renames that
    // write no step must leave it on top.
    beginUndoTransaction ("Before");
    before.setProperty (IDs::x, 77, KUndoManager::getInstance());

    mouse.doubleClick (nameOf ("E"));
    ASSERT_EQ (dialogs.textRequests.size(), 1u);
    EXPECT_EQ (dialogs.textRequests[0].text, "E");
    ASSERT_TRUE (dialogs.answerText (true, "Title"));

    EXPECT_EQ (getFlattenedLayers (gui)[4][IDs::layerName].toString(), "Title");
    // Found through the layer ID, which the rename leaves alone, so the lookup by the old name E
    // still works.
    const int e1 = compIndexOf ("E"), e2 = compIndexOf ("E", 1);
    EXPECT_EQ (findComponentNode (gui, e1)[IDs::text].toString(), "Title");
    EXPECT_EQ (findComponentNode (gui, e2)[IDs::text].toString(), "Title");
    EXPECT_EQ (findComponentNode (gui, compIndexOf ("A"))[IDs::text].toString(), "A");
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Rename Layer");

    KUndoManager::getInstance()->undo();
    EXPECT_EQ (findComponentNode (gui, e1)[IDs::text].toString(), "E");
    EXPECT_EQ (findComponentNode (gui, e2)[IDs::text].toString(), "E");
    EXPECT_EQ ((int) before[IDs::x], 77) << "the step before stays";

    // A group's rename goes straight to its name; a layer without labels writes no step.
    mouse.doubleClick (nameOf ("G1"));
    ASSERT_TRUE (dialogs.answerText (true, "Controls"));
    EXPECT_EQ (findLayerGroupById (layers(), "group_G1")[IDs::layerName].toString(), "Controls");
    mouse.doubleClick (nameOf ("F"));
    ASSERT_TRUE (dialogs.answerText (true, "Spare"));
    EXPECT_EQ (getFlattenedLayers (gui)[5][IDs::layerName].toString(), "Spare");
    // The undone rename no longer counts as an undo step, and neither the group's rename nor F's
    // added one, so the marker step is the next to undo.
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Before");
}

TEST_F (LayerManagerTest, DeletingALayerWithComponentsAsksFirstAndCancelChangesNothing)
{
    const auto before = managerStructure (layers());
    const auto components = getComponentNodes (gui).size();

    mouse.click (nameOf ("E"), {}, true);
    ASSERT_TRUE (dialogs.chooseMenuItem (4));
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    EXPECT_EQ (dialogs.alerts[0].message, "Delete layer E and its 2 components?");
    ASSERT_EQ (dialogs.alerts[0].buttons.size(), 2u);
    EXPECT_EQ (dialogs.alerts[0].buttons[1].text, "Cancel");
    EXPECT_EQ (managerStructure (layers()), before) << "nothing goes before the answer";

    // The argument is the dialog's result and not a button index: 0 cancels, although Cancel is
    // button 1 in the list.
    ASSERT_TRUE (dialogs.answerAlert (0));
    EXPECT_EQ (managerStructure (layers()), before);
    EXPECT_EQ (getComponentNodes (gui).size(), components);

    mouse.click (nameOf ("E"), {}, true);
    ASSERT_TRUE (dialogs.chooseMenuItem (4));
    // Result 1 confirms, and the two labels on E go together with their layer.
    ASSERT_TRUE (dialogs.answerAlert (1));
    EXPECT_EQ (managerStructure (layers()), "A [G1: B [G2: C D]] F U");
    EXPECT_EQ (getComponentNodes (gui).size(), components - 2);

    // A layer without components goes at once.
    mouse.click (nameOf ("F"), {}, true);
    ASSERT_TRUE (dialogs.chooseMenuItem (4));
    // Still the two alerts raised for E, so deleting F asked nothing.
    EXPECT_EQ (dialogs.alerts.size(), 2u);
    EXPECT_EQ (managerStructure (layers()), "A [G1: B [G2: C D]] U");
}

TEST_F (LayerManagerTest, TheHeaderDeletesExactlyTheSelectedLayers)
{
    // Positions 1, 3 and 4: B, D (inside the collapsed group) and E.
    mouse.click (partOf ("G2", &LayerRowGeometry::arrow));
    // G2 was opened just so that D has a row to click. It is closed again afterwards, and D must
    // stay selected while it has no row.
    mouse.click (nameOf ("B"));
    mouse.click (nameOf ("D"), ctrl);
    mouse.click (nameOf ("E"), ctrl);
    mouse.click (partOf ("G2", &LayerRowGeometry::arrow));
    ASSERT_EQ (managerPositions (content().getSelection()), "1,3,4");

    // One confirming answer for each of the three layers, ready before the click because the
    // alerts come one after another within it.
    dialogs.queuedAlertAnswers = { 1, 1, 1 };
    // The delete button is found by its distance from the right edge of the 300 wide panel, so a
    // change to the header's layout moves this point.
    mouse.click (window.getLocalPoint (&manager->getLayerPanel(), juce::Point<int> (300 - 15, 15)));

    EXPECT_EQ (managerStructure (layers()), "A [G1: [G2: C]] F U");
    ASSERT_EQ (dialogs.alerts.size(), 3u);
    // The order is from the highest position down: E at 4, D at 3, B at 1. Deleting B first would
    // move D to 2 and E to 3, and the remaining positions would then point at the wrong layers.
    EXPECT_EQ (dialogs.alerts[0].message, "Delete layer E and its 2 components?");
    EXPECT_EQ (dialogs.alerts[1].message, "Delete layer D and its 1 components?");
    EXPECT_EQ (dialogs.alerts[2].message, "Delete layer B and its 1 components?");
    // Of six components, two went with E and one each with D and B, which leaves those on A and C.
    EXPECT_EQ (getComponentNodes (gui).size(), 2);
}

TEST_F (LayerManagerTest, RemovingOrphanedLayersIsOneUndoStep)
{
    // Added without the undo manager, so the removal below is the only step in the history.
    layers().appendChild (managerGroup ("Empty", true, {}), nullptr);
    const auto before = managerStructure (layers());
    EXPECT_NE (rowsText().indexOf ("L5 F(o)"), -1);

    mouse.click (nameOf ("A"), {}, true);
    ASSERT_TRUE (dialogs.chooseMenuItem (10));

    // The orphan and the empty group go; a layer known only by its layerUuid stays.
    EXPECT_EQ (managerStructure (layers()), "A [G1: B [G2: C D]] E U");
    EXPECT_EQ (rowsText().indexOf ("(o)"), -1);
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Remove Orphaned Layers");

    KUndoManager::getInstance()->undo();
    EXPECT_EQ (managerStructure (layers()), before);
    EXPECT_NE (rowsText().indexOf ("L5 F(o)"), -1);
    // Nothing is left after a single undo, so both removals were in the same step.
    EXPECT_FALSE (KUndoManager::getInstance()->canUndo());

    // Layers move without the undo manager meanwhile: a redo still takes out just those two.
    canvas->moveLayerAndRefresh (6, 0);
    // U has moved from position 6 to the front. F was child 3 of LAYERS when it was removed and is
    // child 4 now, with E at 3, so a redo that went by the old child index would take out E.
    ASSERT_EQ (managerStructure (layers()), "U A [G1: B [G2: C D]] E F [Empty: ]");
    KUndoManager::getInstance()->redo();
    EXPECT_EQ (managerStructure (layers()), "U A [G1: B [G2: C D]] E");
}

TEST_F (LayerManagerTest, AddGroupMakesAnEmptyGroupOrGroupsTheSelectedLayers)
{
    const auto groupButton =
        window.getLocalPoint (&manager->getLayerPanel(), juce::Point<int> (300 - 75, 15));

    ASSERT_TRUE (manager->getSelection().isEmpty());
    mouse.click (groupButton);
    // With nothing selected the new group is empty and goes to the front. It has no layers, so it
    // shifts no flat position.
    EXPECT_EQ (managerStructure (layers()), "[New Group: ] A [G1: B [G2: C D]] E F U");

    mouse.click (nameOf ("A"));
    mouse.click (nameOf ("E"), ctrl);
    mouse.click (groupButton);
    // The selected layers move into the new group in list order, even from places that aren't
    // adjacent. Its number is one more than the three groups already there, New Group, G1 and the
    // nested G2.
    EXPECT_EQ (managerStructure (layers()), "[Group 4: A E] [New Group: ] [G1: B [G2: C D]] F U");

    // A component selected on the canvas: its layer is the selection, and goes into a new group.
    canvas->selectComponent (compIndexOf ("B"), false);
    // B is at position 2 now: A and E hold 0 and 1 inside Group 4, and the empty New Group counts
    // for nothing.
    EXPECT_EQ (managerPositions (manager->getSelection()), "2");
    mouse.click (groupButton);
    EXPECT_EQ (managerStructure (layers()), "[Group 5: B] [Group 4: A E] [New Group: ] [G1: [G2: C D]] F U");

    // "Add Layer" from the add menu: a new empty layer in front.
    mouse.click (window.getLocalPoint (&manager->getLayerPanel(), juce::Point<int> (300 - 45, 15)));
    ASSERT_TRUE (dialogs.chooseMenuItem (1));
    // The new layer is at flat position 0, ahead of the layers in the groups made above.
    EXPECT_EQ (getFlattenedLayers (gui)[0][IDs::layerName].toString(), "New Layer");
}
