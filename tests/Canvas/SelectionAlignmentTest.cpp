/*
 * Runs alignment, distribution and restacking on a real GUIView and compares the resulting
 * component tree, layer order and undo history. A fixture builds a blank project from a short list
 * of components and layers, selects some of them, and turns the outcome into strings that are easy
 * to compare. Most behaviour is covered by one table of cases, each of which is also undone and
 * redone. The other tests look at a null canvas, at the guard property during an action, and at
 * how one undo step sits beside earlier edits. All of them share one undo manager, so each fixture
 * clears its history when it is built and when it goes.
 */
#include "Canvas/SelectionAlignment.h"

#include "Canvas/GUIView.h"

#include <GUI/GuiLayoutTree.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
/** A component of a case: its type, rectangle and layer (by name; a name no layer has is
    used as a layer id that matches nothing). Named A, B, C ... in child order. */
struct SelectionAlignmentComp
{
    // Becomes the type of the component's tree node, such as IDs::LABEL.
    juce::Identifier type;
    int x, y, w, h;
    juce::String layer;
};

// Labels of 50 x 50 without a layer, in the order given, so the expected positions follow from the
// x values alone.
std::vector<SelectionAlignmentComp> selectionAlignmentRow (std::initializer_list<int> xs, int y = 0)
{
    std::vector<SelectionAlignmentComp> comps;

    for (auto x : xs)
        comps.push_back ({ IDs::LABEL, x, y, 50, 50, "" });

    return comps;
}

/** Eleven labels (one in front, nine behind, one sharing its layer) and a knob with
    compIndex 12 on that shared layer. */
std::vector<SelectionAlignmentComp> selectionAlignmentSharedLayer()
{
    // With child order giving the compIndex, the front label is 1, the ones behind are 2 to 10,
    // the label on the shared layer is 11 and the knob 12.
    std::vector<SelectionAlignmentComp> comps{ { IDs::LABEL, 0, 0, 40, 40, "Front" } };

    for (int i = 0; i < 9; ++i)
        comps.push_back ({ IDs::LABEL, 50 * i, 100, 40, 40, "Back" });

    comps.push_back ({ IDs::LABEL, 0, 200, 40, 40, "Shared" });
    comps.push_back ({ IDs::KNOB, 100, 200, 60, 60, "Shared" });
    return comps;
}

// Four labels, each on a layer of its own. With the prefix "L" the names match the layers L1 to L4
// that the cases create. With "gone" no such layers exist, so the ids match nothing and stacking
// falls back to child order.
std::vector<SelectionAlignmentComp> selectionAlignmentOwnLayers (const char* prefix)
{
    std::vector<SelectionAlignmentComp> comps;

    // Counts from 1 so that the number in a layer's name equals the compIndex of its label.
    for (int i = 1; i <= 4; ++i)
        comps.push_back ({ IDs::LABEL, 60 * i, 0, 50, 50, juce::String (prefix) + juce::String (i) });

    return comps;
}

// Owns a project and its canvas for one case. Components get a compIndex from 1 and names from A
// in the same order, so compIndex 2 is B in the expected strings.
struct SelectionAlignmentFixture
{
    SelectionAlignmentFixture (const std::vector<SelectionAlignmentComp>& comps,
                               const juce::StringArray& layersFrontToBack)
    {
        KUndoManager::getInstance()->clearUndoHistory();
        canvas = std::make_unique<GUIView> (root, nullptr);
        canvas->setSize (1000, 600);

        // Each added layer goes in front of the ones before, so the list is added from its back
        // end to come out in the order written. The first in the list is added last and is then
        // the active layer.
        for (int i = layersFrontToBack.size(); --i >= 0;)
            canvas->addEmptyLayer (layersFrontToBack[i]);

        for (size_t i = 0; i < comps.size(); ++i)
        {
            const auto& c = comps[i];
            juce::ValueTree node (c.type);
            // Nothing here goes through the undo manager. A later check that no step is left
            // therefore speaks about the action and not about the setup.
            node.setProperty (IDs::compIndex, (int) i + 1, nullptr)
                .setProperty (IDs::x, c.x, nullptr)
                .setProperty (IDs::y, c.y, nullptr)
                .setProperty (IDs::w, c.w, nullptr)
                .setProperty (IDs::h, c.h, nullptr)
                .setProperty (IDs::name, juce::String::charToString ((juce::juce_wchar) ('A' + (int) i)),
                              nullptr);

            // The layers have to exist by now, as the name is looked up to get an id. An empty
            // name leaves the property off altogether.
            if (c.layer.isNotEmpty())
                node.setProperty (IDs::layerID, layerIdOf (c.layer), nullptr);

            gui().appendChild (node, nullptr);
        }
    }

    ~SelectionAlignmentFixture()
    {
        canvas.reset();
        KUndoManager::getInstance()->clearUndoHistory();
    }

    juce::ValueTree gui() { return root.getChildWithName (IDs::GUI); }

    // Gives the name back when no layer has it, which makes an id that belongs to no layer.
    juce::String layerIdOf (const juce::String& name)
    {
        for (const auto& layer : getFlattenedLayers (gui()))
            if (layer[IDs::layerName].toString() == name)
                return layer[IDs::layerID].toString();

        return name;
    }

    // The first component replaces the selection and the later ones are added to it. Order
    // matters, because alignment takes the first selected as its reference.
    void select (const std::vector<int>& compIndices)
    {
        for (size_t i = 0; i < compIndices.size(); ++i)
            canvas->selectComponent (compIndices[i], i > 0);
    }

    // Lists "x,y" for each component in child order, whatever the selection order was.
    juce::String positions()
    {
        juce::StringArray result;

        for (const auto& node : getComponentNodes (gui()))
            result.add (node[IDs::x].toString() + "," + node[IDs::y].toString());

        return result.joinIntoString (" ");
    }

    // Names from front to back, with layers inside groups listed in line with the others.
    juce::String layers()
    {
        juce::StringArray names;

        for (const auto& layer : getFlattenedLayers (gui()))
            names.add (layer[IDs::layerName].toString());

        return names.joinIntoString (", ");
    }

    juce::String children()
    {
        juce::StringArray names;

        for (const auto& node : getComponentNodes (gui()))
            names.add (node[IDs::name].toString());

        return names.joinIntoString (" ");
    }

    // Follows the order of the given indices, so two components on one layer show its name twice.
    juce::String layersOf (const std::vector<int>& compIndices)
    {
        juce::StringArray names;

        for (auto compIndex : compIndices)
            names.add (canvas->getLayerName (canvas->getLayerIndexOfComponent (compIndex)));

        return names.joinIntoString (", ");
    }

    // Declared first so that JUCE's GUI side is up before the canvas is built and shuts down after
    // it is gone.
    juce::ScopedJuceInitialiser_GUI juceGui;
    juce::ValueTree root = createBlankProjectRoot();
    std::unique_ptr<GUIView> canvas;
};

struct SelectionAlignmentCase
{
    const char* name;
    std::vector<SelectionAlignmentComp> comps;
    juce::StringArray layers;
    std::vector<int> selection;
    // The number of the command, as the case names show: 1 to 3 align left, center and right, 6
    // aligns the bottom, 7 and 8 distribute horizontally and vertically, 9 and 10 go to front and
    // back, 11 and 12 one place forward and backward.
    int action;
    // Aligns each cluster of the selection to its own edge. Columns at 100, 110 and 400, 420 end
    // at 100 and 400, where without it all four go to the first selected, at 110.
    bool group;
    // From here on a null string means that the case doesn't check that result.
    const char* positions = nullptr;
    // Selected layers keep their order among themselves: L4 and L2 sent to the front give L2, L4,
    // L1, L3. One place forward moves L2 past L1 and L4 past L3.
    const char* layerOrder = nullptr;
    const char* selectedLayers = nullptr;
    // Later children are in front. Bring to Front handles D before B and puts each at the end, so
    // A B C D becomes A C D B. Send to Back handles B, then D, each to the start, giving D B A C.
    // Moving forward, D is already last and stays, while B passes C.
    const char* childOrder = nullptr;
};
} // namespace

//==============================================================================
TEST (SelectionAlignment, AlignsDistributesAndRestacksTheSelection)
{
    // Center: (41 - 20) / 2 is 10, so the second label goes to 10 + 10 = 20; right: 10 + 41 - 20 =
    // 31. Distribution goes by position, not selection order: labels from 0 to 450 with widths of
    // 150 in total leave 300, two gaps of 150, so the middle one lands at 50 + 150 = 200. When the
    // widths exceed the span, the gap is zero and the labels sit edge to edge.
    const std::vector<SelectionAlignmentCase> cases{
        { "Align Left: the others move to the first selected",
          selectionAlignmentRow ({ 100, 300, 40 }),
          {},
          { 1, 2, 3 },
          1,
          false,
          "100,0 100,0 100,0" },
        { "Align Center Horizontally halves toward zero",
          { { IDs::LABEL, 10, 0, 41, 50, "" }, { IDs::LABEL, 200, 60, 20, 50, "" } },
          {},
          { 1, 2 },
          2,
          false,
          "10,0 20,60" },
        { "Align Right",
          { { IDs::LABEL, 10, 0, 41, 50, "" }, { IDs::LABEL, 200, 60, 20, 50, "" } },
          {},
          { 1, 2 },
          3,
          false,
          "10,0 31,60" },
        { "Align Bottom writes only y",
          { { IDs::LABEL, 10, 0, 40, 50, "" }, { IDs::LABEL, 200, 60, 20, 20, "" } },
          {},
          { 1, 2 },
          6,
          false,
          "10,0 200,30" },
        { "Distribute Horizontally spaces evenly",
          selectionAlignmentRow ({ 0, 70, 400 }),
          {},
          { 2, 3, 1 },
          7,
          false,
          "0,0 200,0 400,0" },
        { "Distribute Horizontally packs when there is no room",
          selectionAlignmentRow ({ 0, 10, 20 }),
          {},
          { 1, 2, 3 },
          7,
          false,
          "0,0 50,0 100,0" },
        { "Distribute Vertically",
          { { IDs::LABEL, 0, 400, 50, 50, "" },
            { IDs::LABEL, 0, 0, 50, 50, "" },
            { IDs::LABEL, 0, 70, 50, 50, "" } },
          {},
          { 1, 2, 3 },
          8,
          false,
          "0,400 0,0 0,200" },
        { "Distribute with two selected does nothing",
          selectionAlignmentRow ({ 0, 300, 20 }),
          {},
          { 1, 2 },
          7,
          false,
          "0,0 300,0 20,0" },
        { "Group: two columns align each to its own left",
          { { IDs::LABEL, 100, 0, 50, 50, "" },
            { IDs::LABEL, 110, 100, 50, 50, "" },
            { IDs::LABEL, 400, 0, 50, 50, "" },
            { IDs::LABEL, 420, 100, 50, 50, "" } },
          {},
          { 2, 1, 4, 3 },
          1,
          true,
          "100,0 100,100 400,0 400,100" },
        { "Without Group the same columns all go to the first selected",
          { { IDs::LABEL, 100, 0, 50, 50, "" },
            { IDs::LABEL, 110, 100, 50, 50, "" },
            { IDs::LABEL, 400, 0, 50, 50, "" },
            { IDs::LABEL, 420, 100, 50, 50, "" } },
          {},
          { 2, 1, 4, 3 },
          1,
          false,
          "110,0 110,100 110,0 110,100" },
        { "Group with no cluster falls back to the first selected",
          selectionAlignmentRow ({ 0, 300, 600 }),
          {},
          { 2, 1, 3 },
          1,
          true,
          "300,0 300,0 300,0" },
        { "One selected component is not aligned",
          selectionAlignmentRow ({ 0, 300 }),
          {},
          { 2 },
          1,
          false,
          "0,0 300,0" },
        { "Bring to Front moves a shared layer's knob to a layer of its own, then to the top",
          selectionAlignmentSharedLayer(),
          { "Front", "Shared", "Back" },
          { 12 },
          9,
          false,
          nullptr,
          "KNOB 12, Front, Shared, Back",
          "KNOB 12" },
        { "The new layer starts at the old one's place",
          selectionAlignmentSharedLayer(),
          { "Front", "Shared", "Back" },
          { 12 },
          12,
          false,
          nullptr,
          "Front, Shared, KNOB 12, Back",
          "KNOB 12" },
        { "An empty active layer is taken for the new layer, then goes to the top",
          selectionAlignmentSharedLayer(),
          { "Spare", "Front", "Shared", "Back" },
          { 12 },
          9,
          false,
          nullptr,
          "KNOB 12, Front, Shared, Back",
          "KNOB 12" },
        { "Send to Back through a new layer",
          selectionAlignmentSharedLayer(),
          { "Front", "Shared", "Back" },
          { 12, 1 },
          10,
          false,
          nullptr,
          "Shared, Back, Front, KNOB 12",
          "KNOB 12, Front" },
        { "Bring to Front keeps the selected layers' order",
          selectionAlignmentOwnLayers ("L"),
          { "L1", "L2", "L3", "L4" },
          { 4, 2 },
          9,
          false,
          nullptr,
          "L2, L4, L1, L3",
          "L4, L2" },
        { "Send to Back keeps the selected layers' order",
          selectionAlignmentOwnLayers ("L"),
          { "L1", "L2", "L3", "L4" },
          { 4, 2 },
          10,
          false,
          nullptr,
          "L1, L3, L2, L4",
          "L4, L2" },
        { "Bring to Front of the front layer changes nothing and leaves no undo step",
          selectionAlignmentOwnLayers ("L"),
          { "L1", "L2", "L3", "L4" },
          { 1 },
          9,
          false,
          nullptr,
          "L1, L2, L3, L4" },
        { "Bring Forward",
          selectionAlignmentOwnLayers ("L"),
          { "L1", "L2", "L3", "L4" },
          { 2, 4 },
          11,
          false,
          nullptr,
          "L2, L1, L4, L3" },
        { "Send Backward",
          selectionAlignmentOwnLayers ("L"),
          { "L1", "L2", "L3", "L4" },
          { 2, 4 },
          12,
          false,
          nullptr,
          "L1, L3, L2, L4" },
        { "Without layers Bring to Front reverses the moved children",
          selectionAlignmentOwnLayers ("gone"),
          {},
          { 2, 4 },
          9,
          false,
          nullptr,
          nullptr,
          nullptr,
          "A C D B" },
        { "Without layers Send to Back",
          selectionAlignmentOwnLayers ("gone"),
          {},
          { 2, 4 },
          10,
          false,
          nullptr,
          nullptr,
          nullptr,
          "D B A C" },
        { "Without layers Bring Forward",
          selectionAlignmentOwnLayers ("gone"),
          {},
          { 2, 4 },
          11,
          false,
          nullptr,
          nullptr,
          nullptr,
          "A C B D" },
        { "Without layers Send Backward",
          selectionAlignmentOwnLayers ("gone"),
          {},
          { 2, 4 },
          12,
          false,
          nullptr,
          nullptr,
          nullptr,
          "B A D C" },
    };

    auto* undo = KUndoManager::getInstance();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SelectionAlignmentFixture f (c.comps, c.layers);
        f.select (c.selection);
        // A deep copy taken after selecting, so whatever the selection writes belongs to the
        // starting state that undo has to bring back.
        const auto before = f.gui().createCopy();
        SelectionAlignment::alignSelectedComponents (f.canvas.get(), c.action, c.group);
        const auto after = f.gui().createCopy();

        // One undo step named after the action takes it all back, layers and the active one
        // included, and a redo does it again.
        if (after.isEquivalentTo (before))
        {
            // An action that changes nothing must not leave an empty step, or the user's next undo
            // would seem to do nothing.
            EXPECT_FALSE (undo->canUndo());
        }
        else
        {
            EXPECT_EQ (undo->getUndoDescription(), SelectionAlignment::getActionName (c.action));
            EXPECT_TRUE (undo->undo());
            EXPECT_TRUE (f.gui().isEquivalentTo (before)) << "after undo:\n"
                                                          << f.gui().toXmlString() << "\nbefore:\n"
                                                          << before.toXmlString();
            // Nothing left to undo shows that the action made one step and not several.
            EXPECT_FALSE (undo->canUndo());
            EXPECT_TRUE (undo->redo());
            EXPECT_TRUE (f.gui().isEquivalentTo (after)) << "after redo:\n"
                                                         << f.gui().toXmlString() << "\nexpected:\n"
                                                         << after.toXmlString();
        }

        // The tree has been undone and redone by now, so these checks look at the redone state as
        // well as at the action's own result.
        if (c.positions != nullptr)
        {
            EXPECT_EQ (f.positions(), c.positions);
        }

        if (c.layerOrder != nullptr)
        {
            EXPECT_EQ (f.layers(), c.layerOrder);
        }

        if (c.selectedLayers != nullptr)
        {
            EXPECT_EQ (f.layersOf (c.selection), c.selectedLayers);
        }

        if (c.childOrder != nullptr)
        {
            EXPECT_EQ (f.children(), c.childOrder);
        }

        // The guard wasn't there before the action, so it must be gone now, also after the undo
        // and redo.
        EXPECT_FALSE (f.gui().hasProperty (SelectionAlignment::guardProperty));
    }
}

TEST (SelectionAlignment, WithoutACanvasNothingHappens)
{
    // There is nothing to compare: the test passes if the call returns without touching the null
    // canvas.
    SelectionAlignment::alignSelectedComponents (nullptr, 1, false);
}

TEST (SelectionAlignment, TheGuardHoldsDuringTheActionAndIsRestoredOrRemoved)
{
    // Listens at the project root, where changes in the nodes below are reported too, and records
    // what the guard holds at the moment a component moves.
    struct Watcher : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override
        {
            // Removing a property is reported here as a change too, so the count covers the guard
            // being set as well as being taken away.
            if (property == SelectionAlignment::guardProperty)
                ++guardWrites;
            else if (property == IDs::x)
                guardDuringMoves.add (
                    tree.getRoot().getChildWithName (IDs::GUI)[SelectionAlignment::guardProperty]);
        }

        int guardWrites = 0;
        juce::Array<juce::var> guardDuringMoves;
    };

    struct Case
    {
        const char* name;
        juce::var before; // void: absent
        std::vector<int> selection;
        // Two writes make a full round: one switches the guard on, the other restores or removes
        // it.
        int expectedGuardWrites;
    };

    // The number 7 shows that the old value itself comes back and not just something that is also
    // true. With one component selected the action stops before it touches the guard.
    const std::vector<Case> cases{
        { "absent: removed afterwards", {}, { 1, 2 }, 2 },
        { "false: false again", false, { 1, 2 }, 2 },
        { "a number: the same number", 7, { 1, 2 }, 2 },
        { "one selected: never written", {}, { 1 }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SelectionAlignmentFixture f (selectionAlignmentRow ({ 0, 300 }), {});
        auto gui = f.gui();

        // A void value means the property is left off, which is a different start from holding
        // false.
        if (! c.before.isVoid())
            gui.setProperty (SelectionAlignment::guardProperty, c.before, nullptr);

        f.select (c.selection);
        Watcher watcher;
        // Attached after the starting value and the selection are in place, so the counts come
        // from the action alone. It has to be detached while the watcher is still alive.
        f.root.addListener (&watcher);
        SelectionAlignment::alignSelectedComponents (f.canvas.get(), 1, false);
        f.root.removeListener (&watcher);

        EXPECT_EQ (watcher.guardWrites, c.expectedGuardWrites);
        // Presence is checked apart from the value, since reading an absent property also gives a
        // void var.
        EXPECT_EQ (gui.hasProperty (SelectionAlignment::guardProperty), ! c.before.isVoid());
        EXPECT_TRUE (gui[SelectionAlignment::guardProperty] == c.before);

        for (const auto& value : watcher.guardDuringMoves)
            EXPECT_TRUE ((bool) value);

        // Of the labels at 0 and 300, the first is the reference and stays, so aligning writes x
        // just once. The size check also keeps the loop above from passing on an empty list.
        EXPECT_EQ (watcher.guardDuringMoves.size(), c.selection.size() > 1 ? 1 : 0);
    }
}

TEST (SelectionAlignment, OneUndoTakesBackExactlyOneAction)
{
    auto* undo = KUndoManager::getInstance();

    {
        // Each block has its own fixture, whose constructor clears the history, so steps from one
        // block can't reach the next.
        SelectionAlignmentFixture f (selectionAlignmentRow ({ 100, 300, 40 }), {});
        auto b = getComponentNodes (f.gui())[1];

        // The user's edit before, still open when the alignment comes.
        beginUndoTransaction ("Move");
        // Written through the undo manager, unlike the fixture's setup, to make a step that the
        // alignment must not join.
        b.setProperty (IDs::y, 77, undo);

        f.select ({ 1, 2, 3 });
        SelectionAlignment::alignSelectedComponents (f.canvas.get(), 1, false);
        // The 77 stays, as Align Left leaves y alone.
        EXPECT_EQ (f.positions(), "100,0 100,77 100,0");
        EXPECT_EQ (undo->getUndoDescription(), "Align Left");

        // The first undo takes back the alignment and leaves the 77; it takes the second to undo
        // the move.
        ASSERT_TRUE (undo->undo());
        EXPECT_EQ (f.positions(), "100,0 300,77 40,0");

        ASSERT_TRUE (undo->undo());
        EXPECT_EQ (f.positions(), "100,0 300,0 40,0");
    }

    {
        SelectionAlignmentFixture f (selectionAlignmentOwnLayers ("gone"), {});
        f.select ({ 2, 4 });
        SelectionAlignment::alignSelectedComponents (f.canvas.get(), 9, false);
        EXPECT_EQ (f.children(), "A C D B");
        EXPECT_EQ (undo->getUndoDescription(), "Bring to Front");

        ASSERT_TRUE (undo->undo());
        EXPECT_EQ (f.children(), "A B C D");
        // Two children were moved, yet a single undo empties the history.
        EXPECT_FALSE (undo->canUndo());
    }

    // A restack through layers, a new one among them, is one step too: the edit before stays.
    {
        SelectionAlignmentFixture f (selectionAlignmentSharedLayer(), { "Front", "Shared", "Back" });
        auto first = getComponentNodes (f.gui())[0];
        beginUndoTransaction ("Move");
        first.setProperty (IDs::y, 77, undo);

        f.select ({ 12 });
        SelectionAlignment::alignSelectedComponents (f.canvas.get(), 9, false);
        EXPECT_EQ (f.layers(), "KNOB 12, Front, Shared, Back");

        ASSERT_TRUE (undo->undo());
        EXPECT_EQ (f.layers(), "Front, Shared, Back");
        // The knob's own layer is gone again, and the knob is back on the layer it shares with
        // label 11.
        EXPECT_EQ (f.layersOf ({ 11, 12 }), "Shared, Shared");
        EXPECT_EQ ((int) first[IDs::y], 77);

        ASSERT_TRUE (undo->undo());
        EXPECT_EQ ((int) first[IDs::y], 0);
    }

    // A layer taken out of its group by the restack goes back into it.
    {
        SelectionAlignmentFixture f (selectionAlignmentOwnLayers ("L"), { "L1", "L2", "L3", "L4" });
        // Takes flat layer indices from 0, so 2 and 3 are L3 and L4. The new group goes to the
        // front, which puts both ahead of L1.
        f.canvas->groupLayers ({ 2, 3 });
        ASSERT_EQ (f.layers(), "L3, L4, L1, L2");
        // Looks the layer up afresh on each call, because its flat index and its parent change
        // with the restack and the undo.
        const auto parentOfL4 = [&f] {
            return getLayerAtFlatIndex (f.gui(), f.canvas->getLayerIndexOfComponent (4))
                .getParent()
                .getType();
        };
        // Confirms the starting point; without it the same check after the undo would prove
        // little.
        ASSERT_EQ (parentOfL4(), IDs::LAYERGROUP);
        f.select ({ 4 });
        const auto before = f.gui().createCopy();
        SelectionAlignment::alignSelectedComponents (f.canvas.get(), 10, false);
        ASSERT_EQ (f.layers(), "L3, L1, L2, L4");
        // At the very back L4 lies directly under the layer list and no longer in the group.
        ASSERT_EQ (parentOfL4(), IDs::LAYERS);

        ASSERT_TRUE (undo->undo());
        EXPECT_EQ (parentOfL4(), IDs::LAYERGROUP);
        // Compares the whole GUI tree, so the place of L4 inside the group has to be right as well
        // as its parent.
        EXPECT_TRUE (f.gui().isEquivalentTo (before)) << f.gui().toXmlString();
        // Grouping left no undo step of its own, so the restack was the only one.
        EXPECT_FALSE (undo->canUndo());
    }

    // The layer panel moves layers without the undo manager: after such a move the restack's undo
    // ends the history rather than putting its layers back among the moved ones, and never takes
    // back the edit before.
    {
        SelectionAlignmentFixture f (selectionAlignmentOwnLayers ("L"), { "L1", "L2", "L3", "L4" });
        auto first = getComponentNodes (f.gui())[0];
        beginUndoTransaction ("Move");
        first.setProperty (IDs::y, 77, undo);

        f.select ({ 4, 2 });
        SelectionAlignment::alignSelectedComponents (f.canvas.get(), 9, false);
        ASSERT_EQ (f.layers(), "L2, L4, L1, L3");
        // Moves the layer at flat index 3, which is L3 after the restack, to the front.
        f.canvas->moveLayerItem (3, {}, 0, {});
        ASSERT_EQ (f.layers(), "L3, L2, L4, L1");

        // The return value isn't checked; what counts is the state afterwards. The layers stay as
        // the panel left them, and the edit to y remains in place but can't be undone any more.
        undo->undo();
        EXPECT_FALSE (undo->canUndo());
        EXPECT_EQ (f.layers(), "L3, L2, L4, L1");
        EXPECT_EQ ((int) first[IDs::y], 77);
    }
}
