/*
 * Exercises canvas editing (deleting, duplicating, copying, pasting, moving and clearing), then
 * clicks in the live modes, meter levels and the background folder lookup. The canvas tests first
 * build nodes with the fixture's add, then call open to put a view over the same value tree, act
 * through that view and read the outcome back from gui. Undo runs through one shared manager, so
 * the fixture empties its history before and after a test. Component numbers passed to the view
 * are 1-based compIndex values, while positions in getComponentNodes are 0-based.
 */
#include "Canvas/GUIView.h"

#include <GUI/GuiLayoutTree.h>
#include <Parameters/AssetsLocation.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Builds a detached node. An empty name leaves the name property out altogether, so a nameless
// component differs from one whose name is an empty string.
juce::ValueTree editingNode (const juce::Identifier& type, int x, int y, int w, int h,
                             const juce::String& name = {})
{
    juce::ValueTree node (type);
    node.setProperty (IDs::x, x, nullptr);
    node.setProperty (IDs::y, y, nullptr);
    node.setProperty (IDs::w, w, nullptr);
    node.setProperty (IDs::h, h, nullptr);

    if (name.isNotEmpty())
        node.setProperty (IDs::name, name, nullptr);

    return node;
}

// The pages sit in a TABS child, one TAB per id and in the given order. Components are not nested
// in a page; they point to it through parentTabId.
juce::ValueTree editingTabbedContainer (int x, int y, const juce::StringArray& tabIds)
{
    auto node = editingNode (IDs::TABBEDCONTAINER, x, y, 300, 200);
    juce::ValueTree tabs (IDs::TABS);

    for (const auto& id : tabIds)
        tabs.appendChild (juce::ValueTree (IDs::TAB).setProperty (IDs::tabId, id, nullptr), nullptr);

    node.appendChild (tabs, nullptr);
    return node;
}

// The size is stored twice, as w/h like other components and as width/height. Height is fixed at
// 150 and y at 20, which the position checks below rely on. An empty panelId is still written as a
// property.
juce::ValueTree editingPanel (int x, int width, const juce::String& title, const juce::String& panelId)
{
    auto node = editingNode (IDs::PanelContainer, x, 20, width, 150);
    node.setProperty (IDs::width, width, nullptr);
    node.setProperty (IDs::height, 150, nullptr);
    node.setProperty (IDs::title, title, nullptr);
    node.setProperty (IDs::panelId, panelId, nullptr);
    return node;
}

/** The XML of every component child of the GUI node, in child order, without the numbers the
    canvas keeps up to date itself (compIndex and the kinds' list positions). */
juce::String editingComponentsXml (const juce::ValueTree& gui)
{
    static const juce::Identifier* const bookkeeping[] = {
        &IDs::compIndex,     &IDs::knobIndex,  &IDs::faderIndex, &IDs::buttonIndex,
        &IDs::dropDownIndex, &IDs::labelIndex, &IDs::drumIndex,  &IDs::tabbedContainerIndex,
    };

    juce::String text;

    for (const auto& node : getComponentNodes (gui))
    {
        // A ValueTree is a handle to shared data, so the properties are stripped from a copy.
        // Removing them from the node itself would change the tree under test.
        auto stripped = node.createCopy();

        for (const auto* property : bookkeeping)
            stripped.removeProperty (*property, nullptr);

        text << stripped.toXmlString();
    }

    return text;
}

/** compIndex of every component child, in child order ("1 2 3"). */
std::string editingNumbers (const juce::ValueTree& gui)
{
    juce::StringArray numbers;

    for (const auto& node : getComponentNodes (gui))
        numbers.add (node[IDs::compIndex].toString());

    return numbers.joinIntoString (" ").toStdString();
}

// Returns the ids in page order. A container without a TABS child gives an empty array, because
// iterating an invalid tree yields nothing.
juce::StringArray editingTabIdsOf (const juce::ValueTree& container)
{
    juce::StringArray ids;

    for (const auto& tab : container.getChildWithName (IDs::TABS))
        ids.add (tab[IDs::tabId].toString());

    return ids;
}

// Matches 32 lower-case hex digits, the form juce::Uuid::toString produces. The length check also
// rejects an empty string, which containsOnly would accept.
bool editingIsHexId (const juce::String& id)
{
    return id.length() == 32 && id.containsOnly ("0123456789abcdef");
}

// The manager is a singleton shared by the whole process, so steps left by one test would be seen
// by the next unless the history is cleared.
juce::UndoManager& editingUndo() { return *KUndoManager::getInstance(); }

/** A template of one label: pasting it counts as a template paste. */
juce::ValueTree editingLabelTemplate()
{
    juce::ValueTree tree (IDs::Template);
    tree.setProperty (IDs::version, 1, nullptr);
    tree.appendChild (editingNode (IDs::LABEL, 0, 0, 80, 20, "From template"), nullptr);
    return tree;
}
} // namespace

// Order of use: add the nodes, call open once, then edit through the returned view. Tests that
// loop over cases call SetUp and TearDown themselves for a fresh project per case; the extra calls
// the framework makes are harmless, since SetUp replaces root and gui and TearDown accepts a null
// canvas.
class CanvasEditingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editingUndo().clearUndoHistory();
        root = createBlankProjectRoot();
        // gui is a handle into root, not a copy, so nodes appended to it are part of the project
        // the canvas opens.
        gui = root.getChildWithName (IDs::GUI);
    }

    void TearDown() override
    {
        // The canvas goes first, while the tree and keyboard state it was built on still exist.
        canvas.reset();
        editingUndo().clearUndoHistory();
    }

    /** Appends a component with the next compIndex (before the canvas is opened). */
    juce::ValueTree add (juce::ValueTree node)
    {
        // Numbers run from 1 in the order of the add calls, which is why tests can refer to
        // components by literal numbers. The null undo manager keeps the setup out of the history.
        // The returned handle shares the node, so callers can go on setting properties on it.
        node.setProperty (IDs::compIndex, getComponentNodes (gui).size() + 1, nullptr);
        gui.appendChild (node, nullptr);
        return node;
    }

    GUIView& open()
    {
        canvas = std::make_unique<GUIView> (root, &keyboardState);
        canvas->setSize (1000, 600);
        // Cleared after construction, so canUndo and the step names in a test reflect what the
        // test did and not what opening the canvas may have recorded.
        editingUndo().clearUndoHistory();
        return *canvas;
    }

    // Looks at direct children of the GUI node, which is where components live, including those
    // that belong to a panel or tab.
    int countOfType (const juce::Identifier& type) const
    {
        int n = 0;

        for (const auto& child : gui)
            n += child.hasType (type) ? 1 : 0;

        return n;
    }

    juce::ValueTree root, gui;
    juce::MidiKeyboardState keyboardState;
    // Declared last and therefore destroyed first, before the keyboard state whose address it was
    // given.
    std::unique_ptr<GUIView> canvas;
};

//==============================================================================
TEST_F (CanvasEditingTest, DeletingAGridTakesItsPadsAndUndoBringsAllBack)
{
    // Numbers in this test: 1 knob, 2 grid, 3 pad tied to the grid by bundle id, 4 pad on the
    // grid's layer, 5 pad with neither tie. Deleting 2 must take 3 and 4 along and leave 1 and 5.
    juce::ValueTree layers = gui.getChildWithName (IDs::LAYERS);
    layers.appendChild (juce::ValueTree (IDs::LAYER)
                            .setProperty (IDs::layerID, "layer_grid", nullptr)
                            .setProperty (IDs::layerName, "Grid", nullptr),
                        nullptr);

    add (editingNode (IDs::KNOB, 600, 40, 54, 54, "Other"));
    auto grid = add (editingNode (IDs::PatternGrid, 100, 100, 392, 182));
    grid.setProperty (IDs::patternGridBundleId, "bundle1", nullptr)
        .setProperty (IDs::layerID, "layer_grid", nullptr);
    // Placed far from the grid and given no layer here, so the shared bundle id is what makes it
    // the grid's pad.
    add (editingNode (IDs::DRUMPAD, 900, 500, 60, 60))
        .setProperty (IDs::patternGridBundleId, "bundle1", nullptr);
    // Has no bundle id. Its bounds equal those of the next pad, 18 pixels below the grid's bottom
    // edge (100 + 182 = 282), so the layer is what tells the two apart.
    add (editingNode (IDs::DRUMPAD, 120, 300, 60, 60)).setProperty (IDs::layerID, "layer_grid", nullptr);
    add (editingNode (IDs::DRUMPAD, 120, 300, 60, 60)); // right below, but on another layer

    auto& view = open();
    const auto before = editingComponentsXml (gui);
    const auto layersBefore = gui.getChildWithName (IDs::LAYERS).toXmlString();

    // An empty step name falls back to "Delete Component", as the undo description below shows.
    view.deleteComponent (2, {});

    ASSERT_EQ (getComponentNodes (gui).size(), 2);
    EXPECT_EQ (getComponentNodes (gui)[0][IDs::name].toString(), "Other");
    EXPECT_TRUE (getComponentNodes (gui)[1].hasType (IDs::DRUMPAD));
    EXPECT_EQ (editingUndo().getUndoDescription(), "Delete Component");
    EXPECT_EQ ((int) gui[IDs::selectedComp], 0);

    // The survivors were 1 and 5; the numbers close up so that compIndex stays gapless in child
    // order.
    EXPECT_EQ (editingNumbers (gui), "1 2");

    undoLastTransaction();
    // Equal XML in child order means the three removed nodes came back at their old places with
    // their old properties. The numbers are compared separately because editingComponentsXml
    // strips them.
    EXPECT_EQ (editingComponentsXml (gui), before);
    EXPECT_EQ (gui.getChildWithName (IDs::LAYERS).toXmlString(), layersBefore);
    EXPECT_EQ (editingNumbers (gui), "1 2 3 4 5");

    redoLastTransaction();
    EXPECT_EQ (getComponentNodes (gui).size(), 2);
}

TEST_F (CanvasEditingTest, DeletingAPadOfAGridRemovesOnlyThatPad)
{
    add (editingNode (IDs::PatternGrid, 100, 100, 392, 182))
        .setProperty (IDs::patternGridBundleId, "b", nullptr);
    add (editingNode (IDs::DRUMPAD, 100, 300, 60, 60)).setProperty (IDs::patternGridBundleId, "b", nullptr);
    add (editingNode (IDs::DRUMPAD, 170, 300, 60, 60)).setProperty (IDs::patternGridBundleId, "b", nullptr);
    auto& view = open();

    // Pads share the grid's bundle id, but the link works one way: the grid takes its pads, a pad
    // takes nothing. Number 2 is the pad at x 100, so the one at x 170 must remain. A given step
    // name is used as it is.
    view.deleteComponent (2, "Remove Pad");

    EXPECT_EQ (countOfType (IDs::PatternGrid), 1);
    EXPECT_EQ (countOfType (IDs::DRUMPAD), 1);
    EXPECT_EQ ((int) getComponentNodes (gui)[1][IDs::x], 170);
    EXPECT_EQ (editingUndo().getUndoDescription(), "Remove Pad");
}

TEST_F (CanvasEditingTest, DeletingAnUnknownComponentChangesNothingAndBeginsNoStep)
{
    add (editingNode (IDs::KNOB, 10, 10, 54, 54));
    auto& view = open();
    const auto before = gui.toXmlString();

    // With a single component the valid number is 1, so these are zero, a negative, one past the
    // end and one far beyond.
    for (int compIndex : { 0, -1, 2, 99 })
    {
        // The number is also put in the selection, so a stale selected entry must not make the
        // deletion go ahead either.
        view.getSelection().add (compIndex);
        view.deleteComponent (compIndex, "Should not appear");
        view.getSelection().clear();
    }

    EXPECT_EQ (gui.toXmlString(), before);
    EXPECT_FALSE (editingUndo().canUndo());
    // A transaction that begins without recording an action leaves canUndo false, so the name has
    // to be checked as well to show that no step was begun.
    EXPECT_NE (editingUndo().getCurrentTransactionName(), "Should not appear");
}

TEST_F (CanvasEditingTest, DeletingTheSelectionCleansItAndNamesTheStep)
{
    struct Case
    {
        juce::Array<int> selection;
        int selectedComp;
        int remaining;
        const char* stepName;
    };

    // Four knobs exist in each case. The first selection cleans down to one component, leaving 3
    // and the singular step name although the raw list has three entries. The second removes two,
    // leaving 2 and the plural name. So the name follows the cleaned count, not the raw one.
    const Case cases[] = {
        { { 3, 3, 7 }, 0, 3, "Delete Component" }, // 7 is gone; 3 goes once
        { { 1, 4 }, 0, 2, "Delete Components" },
        { {}, 2, 3, "Delete Component" }, // the primary selection stands in
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stepName);
        // Gives each case a new project with four knobs, so numbers and history do not carry over.
        SetUp();

        for (int i = 0; i < 4; ++i)
            add (editingNode (IDs::KNOB, 10 + 60 * i, 10, 54, 54, "K" + juce::String (i + 1)));

        gui.setProperty (IDs::selectedComp, c.selectedComp, nullptr);
        auto& view = open();
        view.getSelection() = c.selection;
        const auto before = editingComponentsXml (gui);

        view.deleteSelectedComponents();

        EXPECT_EQ (getComponentNodes (gui).size(), c.remaining);
        EXPECT_EQ (editingUndo().getUndoDescription(), c.stepName);
        EXPECT_TRUE (view.getSelection().isEmpty());
        EXPECT_EQ ((int) gui[IDs::selectedComp], 0);

        // A single undo restores everything, also for two knobs, so a deletion of several
        // components is one transaction.
        undoLastTransaction();
        EXPECT_EQ (editingComponentsXml (gui), before);
        EXPECT_EQ (editingNumbers (gui), "1 2 3 4");
        TearDown();
    }
}

TEST_F (CanvasEditingTest, TheCleanedSelectionDropsStaleAndRepeatedEntries)
{
    add (editingNode (IDs::KNOB, 10, 10, 54, 54));
    add (editingNode (IDs::KNOB, 70, 10, 54, 54));
    auto& view = open();

    // With two knobs the valid numbers are 1 and 2. The result keeps the order of first appearance
    // and is not sorted: 2 stays, the second 2 and 9 drop out, 1 stays, 0 drops out.
    view.getSelection() = { 2, 2, 9, 1, 0 };
    EXPECT_EQ (view.getSelectedComponentNodes(), juce::Array<int> ({ 2, 1 }));

    view.getSelection().clear();
    // With an empty selection list, selectedComp stands in as a selection of one.
    gui.setProperty (IDs::selectedComp, 1, nullptr);
    EXPECT_EQ (view.getSelectedComponentNodes(), juce::Array<int> ({ 1 }));

    // Must reset both the list and selectedComp; with the latter left at 1, the fallback above
    // would still report a selected component.
    view.clearSelection();
    EXPECT_TRUE (view.getSelectedComponentNodes().isEmpty());
    EXPECT_EQ ((int) gui[IDs::selectedComp], 0);
}

//==============================================================================
TEST_F (CanvasEditingTest, DuplicatingAKnobPutsTheCopyBesideItOnANewFrontLayer)
{
    auto source = add (editingNode (IDs::KNOB, 100, 40, 54, 54, "Cutoff"));
    source.setProperty (IDs::linkID, "Filter Cutoff", nullptr);
    auto& view = open();
    const auto sourceXml = source.toXmlString();
    // Taken before duplicating. The new design goes to the end of a 0-based list, so the old size
    // is the index the copy should carry.
    const auto knobDesigns = view.getDesigns().knobs.size();

    view.duplicateComponent (1);

    const auto nodes = getComponentNodes (gui);
    ASSERT_EQ (nodes.size(), 2);
    const auto copy = nodes[1];
    // The copy sits flush against the source's right edge: 100 + 54 = 154, with y unchanged.
    EXPECT_EQ ((int) copy[IDs::x], 154);
    EXPECT_EQ ((int) copy[IDs::y], 40);
    EXPECT_EQ (copy[IDs::name].toString(), "Cutoff");
    EXPECT_EQ (copy[IDs::linkID].toString(), "Filter Cutoff");
    EXPECT_EQ ((int) copy[IDs::compIndex], 2);
    EXPECT_EQ ((int) copy[IDs::knobIndex], knobDesigns);
    // Layer 0 is the front one. The layer takes the "Copy" suffix while the component itself keeps
    // its plain name.
    EXPECT_EQ (view.getLayerName (0), "Cutoff Copy");
    EXPECT_EQ (copy[IDs::layerID].toString(), view.getLayerId (0));
    EXPECT_NE (copy[IDs::layerID].toString(), source[IDs::layerID].toString());
    // Compares the whole source node, so duplicating must not touch its layer, number or list
    // index either.
    EXPECT_EQ (source.toXmlString(), sourceXml);
    EXPECT_EQ (editingUndo().getUndoDescription(), "Duplicating component");

    undoLastTransaction();
    ASSERT_EQ (getComponentNodes (gui).size(), 1);
    EXPECT_EQ (source.toXmlString(), sourceXml);
}

TEST_F (CanvasEditingTest, KindsThatAreNotDuplicatedStillOpenTheStep)
{
    const juce::Identifier* kinds[] = { &IDs::StepSequencer, &IDs::PatternGrid, &IDs::PanelSwitcher,
                                        &IDs::PluginToolbar };

    for (const auto* kind : kinds)
    {
        SCOPED_TRACE (kind->toString());
        SetUp();
        add (editingNode (*kind, 50, 50, 300, 100));
        auto& view = open();
        const auto before = gui.toXmlString();

        // 1 is the component itself and 5 does not exist; both leave the tree alone.
        for (int compIndex : { 1, 5 })
        {
            editingUndo().clearUndoHistory();
            view.duplicateComponent (compIndex);

            EXPECT_EQ (gui.toXmlString(), before);
            // Nothing was recorded, so there is no undo description to read; the current
            // transaction name is where the step shows. This differs from deleteComponent, which
            // begins no step when it has nothing to do.
            EXPECT_EQ (editingUndo().getCurrentTransactionName(), "Duplicating component");
        }

        TearDown();
    }
}

TEST_F (CanvasEditingTest, DuplicatingAPanelContainerGivesItANewIdAndTitle)
{
    add (editingPanel (10, 200, "Panel 1", "p1"));
    // The knob belongs to the panel through parentPanelId, not by being nested in it, so copying
    // the panel node alone leaves it behind.
    add (editingNode (IDs::KNOB, 20, 40, 54, 54)).setProperty (IDs::parentPanelId, "p1", nullptr);
    auto& view = open();
    const auto panelDesigns = view.getDesigns().panelContainers.size();

    view.duplicateComponent (1);

    const auto nodes = getComponentNodes (gui);
    ASSERT_EQ (nodes.size(), 3);
    const auto copy = nodes[2];
    EXPECT_TRUE (copy.hasType (IDs::PanelContainer));
    // Panels are spaced by 20 pixels, unlike the knob above that sits flush: 10 + 200 + 20 = 230.
    EXPECT_EQ ((int) copy[IDs::x], 230);
    EXPECT_EQ (copy[IDs::title].toString(), "Panel 1 Copy");
    // The copy needs an id of its own; with "p1" on both, the knob's parentPanelId would point to
    // two panels.
    EXPECT_TRUE (editingIsHexId (copy[IDs::panelId].toString()));
    EXPECT_EQ ((int) copy[IDs::index], panelDesigns);
    EXPECT_EQ (view.getLayerName (0), "Panel 1 Copy");
    EXPECT_EQ (copy[IDs::layerID].toString(), view.getLayerId (0));
    EXPECT_EQ (countOfType (IDs::KNOB), 1); // the panel's contents stay with the source
}

TEST_F (CanvasEditingTest, ADuplicatedTabbedContainerHasPagesOfItsOwn)
{
    add (editingTabbedContainer (100, 100, { "t1", "t2" }));
    auto onTab = add (editingNode (IDs::KNOB, 120, 150, 54, 54));
    onTab.setProperty (IDs::parentTabId, "t1", nullptr);
    auto& view = open();

    // The page ids have to be replaced in the copy. If it kept "t1", the knob on that page would
    // belong to both containers and would be dragged along when either one moved.
    view.duplicateComponent (1);

    const auto nodes = getComponentNodes (gui);
    ASSERT_EQ (nodes.size(), 3);
    const auto copy = nodes[2];
    const auto copyTabs = editingTabIdsOf (copy);
    ASSERT_EQ (copyTabs.size(), 2);

    for (const auto& id : copyTabs)
    {
        EXPECT_TRUE (editingIsHexId (id));
        EXPECT_FALSE (id == "t1" || id == "t2");
    }

    EXPECT_NE (copyTabs[0], copyTabs[1]);
    EXPECT_EQ (editingTabIdsOf (nodes[0]), juce::StringArray ({ "t1", "t2" }));
    EXPECT_EQ (countOfType (IDs::KNOB), 1);

    // Moving the copy leaves the source's page contents where they are.
    view.moveTabChildrenWithContainer ((int) copy[IDs::compIndex], { 30, 30 });
    // The knob's parentTabId is still "t1", which the copy no longer has, so the copy's move by
    // (30, 30) passes it by.
    EXPECT_EQ ((int) onTab[IDs::x], 120);
    EXPECT_EQ ((int) onTab[IDs::y], 150);
}

//==============================================================================
TEST_F (CanvasEditingTest, DuplicatingASelectionPastesBesideItAndKeepsTheClipboard)
{
    add (editingNode (IDs::KNOB, 100, 50, 54, 54, "A"));
    add (editingNode (IDs::KNOB, 246, 80, 54, 54, "B"));
    add (editingNode (IDs::FADER, 700, 300, 40, 150, "Held"));
    auto& view = open();

    // Something of the user's own on the clipboard, and a template pasted since that copy.
    view.getSelection() = { 3 };
    view.copySelectionToClipboard();
    view.pasteTemplate (editingLabelTemplate(), { 600, 500 });
    // Makes the counter non-zero on purpose. An ordinary copy resets it to 0, so a later value of
    // 1 shows that duplicating does not disturb it.
    ASSERT_EQ (view.getEditing().getPasteCounter(), 1);
    const auto heldClipboard = view.getClipboard().toXmlString();
    const auto before = editingComponentsXml (gui);

    view.getSelection() = { 1, 2 };
    view.duplicateSelection();

    const auto nodes = getComponentNodes (gui);
    // Three original components, one label from the template and two copies, so the copies are at
    // positions 4 and 5.
    ASSERT_EQ (nodes.size(), 6);
    // The selection is shifted as a group by its width plus 20. It spans x 100 to 300, so the
    // shift is 200 + 20 = 220: A goes from 100 to 320 and B from 246 to 466. Both keep their y,
    // and the distance between them stays the same.
    EXPECT_EQ ((int) nodes[4][IDs::x], 320);
    EXPECT_EQ ((int) nodes[4][IDs::y], 50);
    EXPECT_EQ ((int) nodes[5][IDs::x], 466);
    EXPECT_EQ ((int) nodes[5][IDs::y], 80);
    EXPECT_EQ (nodes[4][IDs::name].toString(), "A");
    EXPECT_EQ (nodes[5][IDs::name].toString(), "B");
    EXPECT_EQ (editingUndo().getUndoDescription(), "Paste components");
    // The fader copied earlier is still what a later paste would insert, even though duplicating
    // reports itself as a paste step.
    EXPECT_EQ (view.getClipboard().toXmlString(), heldClipboard);
    EXPECT_EQ (view.getEditing().getPasteCounter(), 1);

    undoLastTransaction();
    EXPECT_EQ (editingComponentsXml (gui), before);
}

TEST_F (CanvasEditingTest, PastingGivesNewIdsAndKeepsContainersWithTheirContents)
{
    add (editingPanel (10, 200, "Panel 1", "p1"));
    add (editingNode (IDs::KNOB, 30, 60, 54, 54, "In Panel")).setProperty (IDs::parentPanelId, "p1", nullptr);
    add (editingTabbedContainer (300, 100, { "t1" }));
    add (editingNode (IDs::KNOB, 320, 150, 54, 54)).setProperty (IDs::parentTabId, "t1", nullptr);
    // Refers to a panel that is not among the copied nodes, so there is no new id to translate to
    // and the reference must pass through unchanged.
    add (editingNode (IDs::KNOB, 500, 150, 54, 54)).setProperty (IDs::parentPanelId, "elsewhere", nullptr);
    auto& view = open();

    view.getSelection() = { 1, 2, 3, 4, 5 };
    view.copySelectionToClipboard();
    view.pasteComponents (400, 300);

    const auto nodes = getComponentNodes (gui);
    ASSERT_EQ (nodes.size(), 10);
    const auto panel = nodes[5], inPanel = nodes[6], tabs = nodes[7], onTab = nodes[8], outside = nodes[9];

    // The group's top-left (10, 20) lands on (400, 300).
    EXPECT_EQ ((int) panel[IDs::x], 400);
    EXPECT_EQ ((int) panel[IDs::y], 300);
    // Everything moves by the same offset, (400 - 10, 300 - 20) = (390, 280), so the knob at (320,
    // 150) lands on (710, 430).
    EXPECT_EQ ((int) onTab[IDs::x], 710);
    EXPECT_EQ ((int) onTab[IDs::y], 430);

    const auto newPanelId = panel[IDs::panelId].toString();
    EXPECT_TRUE (editingIsHexId (newPanelId));
    // References are rewritten to the new id of the panel pasted with them. Without that, the
    // pasted knob would still belong to the original panel.
    EXPECT_EQ (inPanel[IDs::parentPanelId].toString(), newPanelId);
    EXPECT_EQ (outside[IDs::parentPanelId].toString(), "elsewhere");
    EXPECT_EQ (inPanel[IDs::name].toString(), "In Panel");

    const auto newTabId = editingTabIdsOf (tabs)[0];
    EXPECT_TRUE (editingIsHexId (newTabId));
    EXPECT_EQ (onTab[IDs::parentTabId].toString(), newTabId);

    for (int i = 0; i < nodes.size(); ++i)
        EXPECT_EQ ((int) nodes[i][IDs::compIndex], i + 1);

    // Each pasted node has a layer of its own.
    EXPECT_EQ (view.getLayerName (0), getComponentDisplayName (nodes[4]) + " Copy");
    // The node pasted last ends up with the front layer, index 0.
    EXPECT_EQ (outside[IDs::layerID].toString(), view.getLayerId (0));
}

TEST_F (CanvasEditingTest, PastingWithoutAPositionStepsAwayFromTheOriginals)
{
    add (editingNode (IDs::KNOB, 100, 40, 54, 54));
    auto& view = open();

    view.pasteComponents (-1, -1); // an empty clipboard pastes nothing
    EXPECT_EQ (getComponentNodes (gui).size(), 1);
    EXPECT_FALSE (editingUndo().canUndo());

    view.getSelection() = { 1 };
    view.copySelectionToClipboard();

    // Clipboard pastes leave the counter alone; each template paste moves the next one further.
    for (int templatesPasted = 0; templatesPasted <= 2; ++templatesPasted)
    {
        // Pasting twice checks that a repeated clipboard paste lands on the same spot as the one
        // before it, since the counter has not moved.
        for (int again = 0; again < 2; ++again)
        {
            view.pasteComponents (-1, -1);
            const auto pasted = getComponentNodes (gui).getLast();
            // The step is 20 * (counter + 1) on both axes. From (100, 40) a counter of 0 gives
            // (120, 60), 1 gives (140, 80) and 2 gives (160, 100).
            EXPECT_EQ ((int) pasted[IDs::x], 100 + 20 * (templatesPasted + 1));
            EXPECT_EQ ((int) pasted[IDs::y], 40 + 20 * (templatesPasted + 1));
            EXPECT_EQ (view.getEditing().getPasteCounter(), templatesPasted);
        }

        // Raises the counter by one for the next round. The last round leaves it at 3, so the
        // reset checked after the loop is a real change.
        view.pasteTemplate (editingLabelTemplate(), { 500, 400 });
    }

    // A copy starts the steps again.
    view.copySelectionToClipboard();
    // Resetting makes the next paste without a position start again at the smallest step of 20.
    EXPECT_EQ (view.getEditing().getPasteCounter(), 0);
}

TEST_F (CanvasEditingTest, EachCallerPlacesThePasteItsOwnWay)
{
    // The group's corner is (60, 80): the smallest x is the label's, which has no size, and the
    // smallest y the knob's.
    add (editingNode (IDs::KNOB, 100, 80, 54, 54, "Knob"));
    // Built by hand because editingNode would write w and h. A node without a size must still
    // count towards the group's corner.
    juce::ValueTree sizeless (IDs::LABEL);
    sizeless.setProperty (IDs::x, 60, nullptr);
    sizeless.setProperty (IDs::y, 200, nullptr);
    add (sizeless);
    auto& view = open();

    // Goes through the view's key handling, so the shortcut is checked together with the placement
    // it asks for.
    const auto ctrlV = [&view]
    { return view.keyPressed (juce::KeyPress ('v', juce::ModifierKeys::ctrlModifier, 0)); };

    struct Case
    {
        const char* what;
        int templatePastesBefore;
        std::function<void()> paste;
        juce::Point<int> knob, label;
    };

    // Pastes without a position add 20 * (counter + 1): the knob at (100, 80) goes to (120, 100)
    // for a counter of 0. Pastes with a position move the corner (60, 80) there: for (20, 20) the
    // offset is (-40, -60), so the knob lands on (60, 20) and the label on (20, 140). One
    // coordinate of -1 is enough to count as no position, whereas (0, 0) is a real target.
    const Case cases[] = {
        { "Ctrl+V right after a copy", 0, [&] { EXPECT_TRUE (ctrlV()); }, { 120, 100 }, { 80, 220 } },
        { "Ctrl+V after one template paste", 1, [&] { EXPECT_TRUE (ctrlV()); }, { 140, 120 }, { 100, 240 } },
        { "Ctrl+V after two template pastes",
          2,
          [&] { view.pasteComponents (-1, -1); },
          { 160, 140 },
          { 120, 260 } },
        { "the Paste command", 1, [&] { view.pasteComponents (20, 20); }, { 60, 20 }, { 20, 140 } },
        { "the add menu's Paste",
          0,
          [&]
          {
              view.setLastMousePosition ({ 300, 250 });
              // The corner goes to the last mouse position: (300, 250) less (60, 80) is an offset
              // of (240, 170), which takes the knob to (340, 250).
              view.getInteraction().handleAddMenuResult (30);
          },
          { 340, 250 },
          { 300, 370 } },
        { "only x given", 0, [&] { view.pasteComponents (300, -1); }, { 120, 100 }, { 80, 220 } },
        { "the corner itself", 0, [&] { view.pasteComponents (0, 0); }, { 40, 0 }, { 0, 120 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // One canvas serves all cases, and a paste selects its copies, so the two originals are
        // selected again. Copying them also puts the counter back to 0, so the template pastes
        // that follow set it exactly.
        view.getSelection() = { 1, 2 };
        view.copySelectionToClipboard();

        for (int i = 0; i < c.templatePastesBefore; ++i)
            view.pasteTemplate (editingLabelTemplate(), { 700, 500 });

        // Counted after the template pastes, because their labels are components too; the next two
        // nodes are then the pasted knob and label in selection order.
        const auto before = getComponentNodes (gui).size();
        c.paste();

        const auto nodes = getComponentNodes (gui);
        ASSERT_EQ (nodes.size(), before + 2);
        EXPECT_EQ (getNodeBounds (nodes[before]).getPosition(), c.knob);
        EXPECT_EQ (getNodeBounds (nodes[before + 1]).getPosition(), c.label);
        EXPECT_EQ (editingUndo().getUndoDescription(), "Paste components");
        EXPECT_EQ (view.getEditing().getPasteCounter(), c.templatePastesBefore);
    }
}

TEST_F (CanvasEditingTest, PastedPanelsAndTabsTakeTheirContentsAlong)
{
    // The trailing numbers are the compIndex values. The set mixes nested panels, references to
    // copied and uncopied panels, empty ids and a repeated id, so one paste has to sort out every
    // kind of link at once.
    add (editingPanel (10, 300, "Outer", "pA"));                                                         // 1
    add (editingPanel (30, 200, "Inner", "pB")).setProperty (IDs::parentPanelId, "pA", nullptr);         // 2
    add (editingNode (IDs::KNOB, 40, 60, 54, 54)).setProperty (IDs::parentPanelId, "pB", nullptr);       // 3
    // On a button panelId points to a panel, while on a PanelContainer it is the panel's own id.
    // It is therefore treated as a reference and follows "pA" to its new id.
    add (editingNode (IDs::BUTTON, 400, 20, 80, 30)).setProperty (IDs::panelId, "pA", nullptr);          // 4
    add (editingNode (IDs::STATICIMAGE, 400, 60, 40, 40)).setProperty (IDs::panelId, "pOther", nullptr); // 5
    // An empty id must not be used as a lookup key. If it were, this panel and the next would end
    // up sharing one new id, the way the two "pA" panels do.
    add (editingPanel (500, 100, "Unnamed 1", ""));                                                      // 6
    add (editingPanel (620, 100, "Unnamed 2", ""));                                                      // 7
    add (editingPanel (740, 100, "Same id", "pA"));                                                      // 8
    add (editingTabbedContainer (10, 300, { "t1", "t2" }));                                              // 9
    add (editingNode (IDs::LABEL, 20, 350, 80, 20)).setProperty (IDs::parentTabId, "t2", nullptr);       // 10
    add (editingNode (IDs::KNOB, 200, 350, 54, 54)).setProperty (IDs::parentTabId, "tOther", nullptr);   // 11
    auto& view = open();

    view.getSelection() = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
    view.copySelectionToClipboard();
    view.pasteComponents (-1, -1);

    const auto nodes = getComponentNodes (gui);
    ASSERT_EQ (nodes.size(), 22);
    // Maps an original's number to its copy. The eleven copies follow the eleven originals in the
    // same order, so original 3 is at 11 + 3 - 1 = 13.
    const auto pasted = [&nodes] (int original) { return nodes[11 + original - 1]; };

    const auto outer = pasted (1)[IDs::panelId].toString(), inner = pasted (2)[IDs::panelId].toString();
    EXPECT_TRUE (editingIsHexId (outer));
    EXPECT_TRUE (editingIsHexId (inner));
    EXPECT_NE (outer, inner);
    EXPECT_EQ (pasted (2)[IDs::parentPanelId].toString(), outer);
    EXPECT_EQ (pasted (3)[IDs::parentPanelId].toString(), inner);
    EXPECT_EQ (pasted (4)[IDs::panelId].toString(), outer);
    EXPECT_EQ (pasted (5)[IDs::panelId].toString(), "pOther");
    EXPECT_EQ (pasted (8)[IDs::panelId].toString(), outer); // a repeated old id: the first new one

    // Unnamed panels get ids of their own.
    const auto unnamed1 = pasted (6)[IDs::panelId].toString(), unnamed2 = pasted (7)[IDs::panelId].toString();
    EXPECT_TRUE (editingIsHexId (unnamed1));
    EXPECT_TRUE (editingIsHexId (unnamed2));
    EXPECT_NE (unnamed1, unnamed2);
    EXPECT_NE (unnamed1, outer);

    const auto tabIds = editingTabIdsOf (pasted (9));
    ASSERT_EQ (tabIds.size(), 2);
    EXPECT_TRUE (editingIsHexId (tabIds[0]));
    EXPECT_TRUE (editingIsHexId (tabIds[1]));
    EXPECT_NE (tabIds[0], tabIds[1]);
    // Pages are matched one by one: "t2" was the second page, so the label follows the second new
    // id.
    EXPECT_EQ (pasted (10)[IDs::parentTabId].toString(), tabIds[1]);
    EXPECT_EQ (pasted (11)[IDs::parentTabId].toString(), "tOther");

    // The originals keep theirs, and each pasted panel sits at the end of the panel list.
    EXPECT_EQ (nodes[0][IDs::panelId].toString(), "pA");
    EXPECT_EQ (editingTabIdsOf (nodes[8]), juce::StringArray ({ "t1", "t2" }));
    auto& panels = canvas->getDesigns().panelContainers;
    // Five of the eleven originals are panels (1, 2, 6, 7 and 8), and their copies double that.
    ASSERT_EQ (panels.size(), 10);
    const int pastedPanels[] = { 1, 2, 6, 7, 8 };

    for (int i = 0; i < 5; ++i)
    {
        const auto panel = pasted (pastedPanels[i]);
        // The copies take list positions 5 to 9 in paste order, so the copy of original 6, third
        // in the array, has index 7.
        EXPECT_EQ ((int) panel[IDs::index], 5 + i);
        // Comparing ValueTrees checks that both handles refer to the same node, not that the
        // contents look alike. The design at an index must wrap the very node that carries that
        // index.
        EXPECT_EQ (panels[5 + i]->getNode(), panel);
    }

    // A knob pasted alone stays in the panel it was copied from.
    view.getSelection() = { 3 };
    // Panel "pB" is not on the clipboard this time, so the reference is not translated.
    view.copySelectionToClipboard();
    view.pasteComponents (600, 400);
    EXPECT_EQ (getComponentNodes (gui).getLast()[IDs::parentPanelId].toString(), "pB");
}

TEST_F (CanvasEditingTest, ThreeKnobsPastedOntoFiveAreNumberedAndSelected)
{
    add (editingNode (IDs::FADER, 10, 10, 40, 150));

    for (int i = 0; i < 5; ++i)
        add (editingNode (IDs::KNOB, 60 + 60 * i, 10, 54, 54, "Knob " + juce::String (i + 1)));

    auto& view = open();
    // Out of order on purpose. The fader is 1, so Knob n has number n + 1, and this selection
    // means Knob 4, Knob 1, Knob 3.
    view.getSelection() = { 5, 2, 4 };
    view.copySelectionToClipboard();
    view.pasteComponents (-1, -1);

    EXPECT_EQ (editingNumbers (gui), "1 2 3 4 5 6 7 8 9");

    auto& knobs = canvas->getDesigns().knobs;
    ASSERT_EQ (knobs.size(), 8);
    // Collects the list positions met so far, to show that no two knobs share one.
    juce::Array<int> seen;

    for (const auto& node : getComponentNodes (gui))
    {
        if (! node.hasType (IDs::KNOB))
            continue;

        const auto index = (int) node[IDs::knobIndex];
        EXPECT_FALSE (seen.contains (index)) << index;
        seen.add (index);
        // Stops the test before the next line would dereference a design that is not there.
        ASSERT_NE (knobs[index], nullptr);
        EXPECT_EQ (knobs[index]->getNode(), node);
    }

    seen.sort();
    // Five old and three new knobs fill 0 to 7 without gaps. The fader does not take part, because
    // each kind has its own list.
    EXPECT_EQ (seen, juce::Array<int> ({ 0, 1, 2, 3, 4, 5, 6, 7 }));

    // The copies, in clipboard order, replace the selection; the last is selectedComp.
    EXPECT_EQ (view.getSelection(), juce::Array<int> ({ 7, 8, 9 }));
    EXPECT_EQ ((int) gui[IDs::selectedComp], 9);
    const juce::String names[] = { "Knob 4", "Knob 1", "Knob 3" };

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (view.findComponentNode (7 + i)[IDs::name].toString(), names[i]);
}

TEST_F (CanvasEditingTest, EachPastedComponentSitsOnACopyLayerThatUndoRemoves)
{
    add (editingNode (IDs::KNOB, 100, 40, 54, 54, "Cutoff"));
    auto label = add (editingNode (IDs::LABEL, 200, 40, 80, 20));
    label.setProperty (IDs::text, "Title", nullptr);
    auto& view = open();
    const auto before = editingComponentsXml (gui);
    // Counts the view's child components, so the undo check below notices a design left on screen
    // after its node is gone.
    const auto designsBefore = view.getChildren().size();

    view.getSelection() = { 1, 2 };
    view.copySelectionToClipboard();
    view.pasteComponents (-1, -1);

    const auto nodes = getComponentNodes (gui);
    ASSERT_EQ (nodes.size(), 4);
    juce::StringArray copyLayers;

    for (int i = 0; i < 2; ++i)
    {
        const auto& original = nodes[i];
        const auto& copy = nodes[2 + i];
        const auto layerId = copy[IDs::layerID].toString();
        SCOPED_TRACE (getComponentDisplayName (original));

        EXPECT_EQ (findLayerById (gui, layerId)[IDs::layerName].toString(),
                   getComponentDisplayName (original) + " Copy");
        // Two components pasted together must not end up sharing one new layer.
        EXPECT_FALSE (copyLayers.contains (layerId));
        EXPECT_NE (layerId, original[IDs::layerID].toString());
        copyLayers.add (layerId);

        // The component's own name stays as it was.
        EXPECT_EQ (copy[IDs::name], original[IDs::name]);
        EXPECT_EQ (copy[IDs::text], original[IDs::text]);
    }

    ASSERT_TRUE (editingUndo().canUndo());
    EXPECT_EQ (editingUndo().getUndoDescription(), "Paste components");
    undoLastTransaction();

    // One step takes both components, their designs and their layers.
    EXPECT_EQ (editingComponentsXml (gui), before);
    EXPECT_EQ (view.getChildren().size(), designsBefore);
    EXPECT_EQ (canvas->getDesigns().knobs.size(), 1);
    EXPECT_EQ (canvas->getDesigns().labels.size(), 1);

    for (const auto& layerId : copyLayers)
        EXPECT_FALSE (findLayerById (gui, layerId).isValid()) << layerId;

    // A redo brings the copies back on their own layers.
    redoLastTransaction();
    const auto redone = getComponentNodes (gui);
    ASSERT_EQ (redone.size(), 4);

    // The ids were collected before the undo, so redo has to restore the same layers and not
    // create new ones.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ (redone[2 + i][IDs::layerID].toString(), copyLayers[i]);

    for (const auto& layerId : copyLayers)
        EXPECT_TRUE (findLayerById (gui, layerId).isValid()) << layerId;
}

TEST_F (CanvasEditingTest, CopyingTakesEachSelectedComponentOnce)
{
    add (editingNode (IDs::KNOB, 100, 40, 54, 54, "One"));
    add (editingNode (IDs::FADER, 200, 40, 40, 150, "Two"));
    auto& view = open();

    view.getSelection() = { 1 };
    view.copySelectionToClipboard();
    view.pasteTemplate (editingLabelTemplate(), { 500, 400 });
    // Starting from 1 lets the checks below tell a counter that was left alone from one that was
    // reset.
    ASSERT_EQ (view.getEditing().getPasteCounter(), 1);

    // Nothing selected: an empty clipboard, the counter as it was.
    view.clearSelection();
    view.copySelectionToClipboard();
    // Copying nothing still replaces the earlier clipboard, which held one knob, with an empty one
    // of the same type.
    EXPECT_TRUE (view.getClipboard().hasType (IDs::Clipboard));
    EXPECT_EQ (view.getClipboard().getNumChildren(), 0);
    EXPECT_EQ (view.getEditing().getPasteCounter(), 1);

    // 9 does not exist and the second 2 is a repeat, leaving 2 and 1. The clipboard keeps this
    // selection order rather than the child order, so "Two" comes first.
    view.getSelection() = { 2, 9, 1, 2 };
    view.copySelectionToClipboard();
    ASSERT_EQ (view.getClipboard().getNumChildren(), 2);
    EXPECT_EQ (view.getClipboard().getChild (0)[IDs::name].toString(), "Two");
    EXPECT_EQ (view.getClipboard().getChild (1)[IDs::name].toString(), "One");
    EXPECT_EQ (view.getEditing().getPasteCounter(), 0);
}

//==============================================================================
TEST_F (CanvasEditingTest, MovingATabbedContainerMovesThePagesComponents)
{
    add (editingTabbedContainer (100, 100, { "t1", "t2" }));
    auto first = add (editingNode (IDs::KNOB, 120, 150, 54, 54));
    first.setProperty (IDs::parentTabId, "t1", nullptr);
    auto second = add (editingNode (IDs::FADER, 200, 150, 40, 100));
    second.setProperty (IDs::parentTabId, "t2", nullptr);
    auto free = add (editingNode (IDs::KNOB, 600, 150, 54, 54));
    auto& view = open();

    // The caller opens the transaction; the move records into it. That lets one undo put the
    // components of both pages back.
    beginUndoTransaction ("Move");
    view.moveTabChildrenWithContainer (1, { 15, -5 });

    EXPECT_EQ (getNodeBounds (first).getPosition(), juce::Point<int> (135, 145));
    // Components on every page move, not just those on one page: this fader is on "t2" and shifts
    // by the same (15, -5), from (200, 150) to (215, 145).
    EXPECT_EQ (getNodeBounds (second).getPosition(), juce::Point<int> (215, 145));
    EXPECT_EQ (getNodeBounds (free).getPosition(), juce::Point<int> (600, 150));

    // A knob is not a container: nothing else moves.
    view.moveTabChildrenWithContainer (4, { 15, -5 });
    EXPECT_EQ (getNodeBounds (first).getPosition(), juce::Point<int> (135, 145));

    undoLastTransaction();
    EXPECT_EQ (getNodeBounds (first).getPosition(), juce::Point<int> (120, 150));
    EXPECT_EQ (getNodeBounds (second).getPosition(), juce::Point<int> (200, 150));
}

//==============================================================================
TEST_F (CanvasEditingTest, ASwitchedButtonActsOnlyInALiveMode)
{
    struct Case
    {
        const char* linkId;
        bool preview, test;
        bool presetShown, expansionShown;
        juce::String toggled;
    };

    // Browser links are recognised without regard to case and with the word toggle at either end,
    // and they do not reach onParameterToggled. Another link id does, with the value 1 for an on
    // button. With neither mode set, nothing happens. The expansion browser starts visible and
    // must still be visible in the third case, so switching a button on does not flip it.
    const Case cases[] = {
        { "TogglePresetBrowser", true, false, true, false, {} },
        { "presetBrowserToggle", false, true, true, false, {} },
        { "EXPANSIONBROWSERTOGGLE", true, false, false, true, {} },
        { "Filter Cutoff", true, false, false, true, "Filter Cutoff=1" },
        { "TogglePresetBrowser", false, false, false, true, {} },
        { "Filter Cutoff", false, false, false, true, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.linkId) + (c.preview ? " preview" : c.test ? " test" : " edit"));
        SetUp();
        auto preset = add (editingNode (IDs::ASSETBROWSER, 10, 10, 300, 200));
        preset.setProperty (IDs::browserMode, "preset", nullptr).setProperty (IDs::visible, false, nullptr);
        auto expansion = add (editingNode (IDs::ASSETBROWSER, 320, 10, 300, 200));
        expansion.setProperty (IDs::browserMode, "expansion", nullptr)
            .setProperty (IDs::visible, true, nullptr);
        add (editingNode (IDs::BUTTON, 10, 400, 80, 30)).setProperty (IDs::linkID, c.linkId, nullptr);

        auto& view = open();
        juce::String toggled;
        // Appends instead of assigning, so a second call for the same click would show up in the
        // comparison.
        view.onParameterToggled = [&] (const juce::String& id, float v) { toggled << id << "=" << v; };
        view.setPreviewMode (c.preview);
        view.setTestMode (c.test);

        // The two browsers were added first, which makes the button number 3.
        view.onDesignButtonToggled (3, true);

        EXPECT_EQ ((bool) preset[IDs::visible], c.presetShown);
        EXPECT_EQ ((bool) expansion[IDs::visible], c.expansionShown);
        EXPECT_EQ (toggled, c.toggled);
        TearDown();
    }
}

TEST_F (CanvasEditingTest, AClickedLabelOpensItsPanelAndThenTheBrowser)
{
    auto panel = add (editingPanel (500, 200, "Panel", "pX"));
    panel.setProperty (IDs::visible, false, nullptr);
    auto preset = add (editingNode (IDs::ASSETBROWSER, 10, 10, 300, 200));
    preset.setProperty (IDs::browserMode, "preset", nullptr).setProperty (IDs::visible, false, nullptr);
    auto label = add (editingNode (IDs::LABEL, 10, 400, 80, 20));
    // Carries both a panel and a browser link, so a single click has two effects to check.
    label.setProperty (IDs::panelId, "pX", nullptr).setProperty (IDs::linkID, "togglePresetBrowser", nullptr);
    add (editingNode (IDs::LABEL, 10, 440, 80, 20)); // no link, no panel

    auto& view = open();
    int toggles = 0;
    view.onParameterToggled = [&] (const juce::String&, float) { ++toggles; };

    view.onDesignLabelClicked (3, true); // edit mode: nothing
    EXPECT_FALSE ((bool) panel[IDs::visible]);

    view.setPreviewMode (true);
    view.onDesignLabelClicked (3, true);
    EXPECT_TRUE ((bool) panel[IDs::visible]);
    EXPECT_TRUE ((bool) preset[IDs::visible]);

    view.setPreviewMode (false);
    view.setTestMode (true);
    // Taken after the first click has opened the panel and the browser, so it also shows that the
    // next two clicks do not close them.
    const auto before = gui.toXmlString();
    view.onDesignLabelClicked (4, true);
    view.onDesignLabelClicked (1, true); // not a label
    EXPECT_EQ (gui.toXmlString(), before);
    // Neither the browser link nor the panel is reported as a parameter change.
    EXPECT_EQ (toggles, 0);
}

TEST_F (CanvasEditingTest, MeterLevelComesFromTheProviderElseMinus60)
{
    auto& view = open();
    // No provider is set yet, so the level falls back to -60 instead of calling an empty
    // std::function.
    EXPECT_EQ (view.getMeterLevel ("L Out"), -60.0f);

    // Set after the canvas was opened and used from the next call on. The meter's name is passed
    // through, so the provider can answer differently for each one.
    view.meterLevelProvider = [] (const juce::String& name) { return name == "R Out" ? -3.0f : -12.0f; };
    EXPECT_EQ (view.getMeterLevel ("R Out"), -3.0f);
    EXPECT_EQ (view.getMeterLevel ("L Out"), -12.0f);
}

//==============================================================================
TEST_F (CanvasEditingTest, ClearingTheCanvasLeavesABareGuiNodeAndNoHistory)
{
    add (editingNode (IDs::KNOB, 100, 40, 54, 54, "Cutoff"));
    add (editingNode (IDs::FADER, 200, 40, 40, 150));
    add (editingPanel (400, 200, "Panel 1", "p1"));
    auto& view = open();

    view.getSelection() = { 1 };
    view.copySelectionToClipboard();
    // Leaves something in the history, so that the final canUndo check has steps to lose.
    view.deleteComponent (2, {});
    ASSERT_TRUE (editingUndo().canUndo());
    view.getSelection() = { 1, 2 };
    gui.setProperty (IDs::selectedComp, 1, nullptr);
    // Builds the expected result on a detached copy: the same properties as now, no children, and
    // selectedComp back at 0. Comparing XML with it shows that clearing keeps the GUI node's other
    // properties.
    auto propertiesBefore = gui.createCopy();
    propertiesBefore.removeAllChildren (nullptr);
    propertiesBefore.setProperty (IDs::selectedComp, 0, nullptr);

    view.clearCanvas();

    // The count covers all children, so the layer list goes along with the components.
    EXPECT_EQ (gui.getNumChildren(), 0);
    EXPECT_EQ (gui.toXmlString(), propertiesBefore.toXmlString());
    EXPECT_EQ ((int) gui[IDs::selectedComp], 0);
    EXPECT_TRUE (view.getSelection().isEmpty());
    // The knob copied before clearing is still there, so it can be pasted into the emptied canvas.
    EXPECT_EQ (view.getClipboard().getNumChildren(), 1);
    // Clearing wipes the history and is itself no step, so it cannot be undone.
    EXPECT_FALSE (editingUndo().canUndo());

    int designs = 0;
    view.getDesigns().forEachDesign ([&] (DesignWrapper&) { ++designs; });
    EXPECT_EQ (designs, 0);
    // No component may stay behind in the view after the design lists are empty.
    EXPECT_EQ (view.getNumChildComponents(), 0);
}

//==============================================================================
TEST_F (CanvasEditingTest, BackgroundImagesComeFromTheFirstFolderThatExists)
{
    const auto assets = TestSupport::freshFolder ("editing-assets");
    setGuiAssetsFolderProvider ([assets] { return assets; });

    // Neither folder exists yet, so the answer is the plain "Backgrounds" path although nothing is
    // there. Callers cannot take the returned folder's existence for granted.
    EXPECT_EQ (getAssetImageFolder(), assets.getChildFile ("Backgrounds"));

    assets.getChildFile ("Images/Backgrounds").createDirectory();
    EXPECT_EQ (getAssetImageFolder(), assets.getChildFile ("Images/Backgrounds"));

    assets.getChildFile ("Backgrounds").createDirectory();
    // Both folders exist now and the one directly under the assets folder wins. The lookup runs
    // again on each call, so folders created later are picked up.
    EXPECT_EQ (getAssetImageFolder(), assets.getChildFile ("Backgrounds"));

    // The provider is set through a free function and outlives this test, so it is removed to keep
    // later tests from looking in this folder.
    setGuiAssetsFolderProvider ({});
}
