/*
 * Runs the canvas's layer operations against an in-memory project tree and checks what they leave
 * in it. Each fixture test lays out layers and components, calls an operation on the canvas or a
 * free function on the GUI node, then reads the result back from the same tree. Layers are
 * addressed by flat index, their front-to-back position with group nesting ignored, while groups
 * and stored assignments use id strings. Component numbers start at 1. The undo manager is one
 * shared instance, so its history has to be cleared around each fixture test.
 */
#include "Canvas/GUIView.h"

#include <GUI/GuiLayoutTree.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

namespace
{
// Member order matters: the JUCE initialiser is constructed first and destroyed last, and gui is
// looked up in root, so root has to come before it.
struct CanvasLayersTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juceGui;
    juce::ValueTree root = createBlankProjectRoot();
    // A ValueTree is a handle to shared data, so this is the very node the canvas edits through
    // root. Writes from either side are visible at once, without fetching it again.
    juce::ValueTree gui = root.getChildWithName (IDs::GUI);
    std::unique_ptr<GUIView> canvas;

    void SetUp() override
    {
        // The history outlives a single test. A step left by an earlier one would make the canUndo
        // checks below pass or fail for the wrong reason.
        KUndoManager::getInstance()->clearUndoHistory();
        canvas = std::make_unique<GUIView> (root, nullptr);
        canvas->setSize (1000, 600);
    }

    void TearDown() override
    {
        // Destroys the canvas while the tree and the JUCE initialiser still exist, since the
        // fixture's members are only destroyed after TearDown.
        canvas.reset();
        KUndoManager::getInstance()->clearUndoHistory();
    }

    // Looked up on each call and not kept in a member, because a repair may create a new list node
    // after the old one was removed. The result is an invalid tree while there is no list.
    juce::ValueTree layers() const { return gui.getChildWithName (IDs::LAYERS); }

    /** A component appended straight to the GUI node, numbered after the others. A label by
        default: its layer takes no group from its name. */
    juce::ValueTree addComponent (const juce::String& name, const juce::String& layerId,
                                  const juce::Identifier& type = IDs::LABEL, const juce::String& linkId = {})
    {
        juce::ValueTree node (type);
        // The new node has no parent yet, so it is not in the count: with two components present
        // it becomes number 3. The null undo manager here and below keeps the test's setup out of
        // the history, which the canUndo checks depend on.
        node.setProperty (IDs::compIndex, getComponentNodes (gui).size() + 1, nullptr);
        node.setProperty (IDs::x, 10, nullptr);
        node.setProperty (IDs::y, 10, nullptr);
        node.setProperty (IDs::w, 40, nullptr);
        node.setProperty (IDs::h, 40, nullptr);
        node.setProperty (IDs::name, name, nullptr);
        node.setProperty (IDs::layerID, layerId, nullptr);

        // With no link the property is left out altogether, not stored as an empty string.
        if (linkId.isNotEmpty())
            node.setProperty (IDs::linkID, linkId, nullptr);

        gui.appendChild (node, nullptr);
        return node;
    }

    /** Empty layers named in front-to-back order (each add goes to the front). */
    void addEmptyLayers (const juce::StringArray& frontToBack)
    {
        // Walks from the last name to the first. For A, B it adds B and then A in front of it,
        // giving A, B. The decrement happens inside the condition, so an empty array adds nothing.
        for (int i = frontToBack.size(); --i >= 0;)
            canvas->addEmptyLayer (frontToBack[i]);
    }

    // Group names do not appear here: A, a group holding B and C, then D reads as A, B, C, D. Use
    // childNames when the nesting matters.
    juce::StringArray flatLayerNames() const
    {
        juce::StringArray names;

        for (const auto& layer : getFlattenedLayers (gui))
            names.add (layer[IDs::layerName].toString());

        return names;
    }

    /** Names of a node's direct children, groups in brackets: "A [G] D". */
    static juce::String childNames (const juce::ValueTree& parent)
    {
        juce::StringArray names;

        for (const auto& child : parent)
        {
            const auto name = child[IDs::layerName].toString();
            names.add (child.hasType (IDs::LAYERGROUP) ? "[" + name + "]" : name);
        }

        return names.joinIntoString (" ");
    }

    // Gives -1 for a name that is not there, and the first match when a name occurs twice. Tests
    // call it again after each regrouping, because moving a group shifts the flat indices of the
    // layers around it.
    int flatIndexOf (const juce::String& layerName) const { return flatLayerNames().indexOf (layerName); }

    // The stored layerIndex has to equal the position in the flattened list. Groups take no number
    // of their own, so the count runs on straight through their layers. Operations that reorder,
    // add or delete layers must renumber for this to hold.
    void expectLayerIndicesFollowTheOrder() const
    {
        const auto flat = getFlattenedLayers (gui);

        for (int i = 0; i < flat.size(); ++i)
            EXPECT_EQ ((int) flat[i][IDs::layerIndex], i) << flat[i][IDs::layerName].toString();
    }

    // regex_match has to cover the whole string, so an id that is too short, too long or has
    // upper-case hex digits fails.
    static bool looksLikeId (const juce::String& id, const std::string& prefix)
    {
        return std::regex_match (id.toStdString(), std::regex (prefix + "[0-9a-f]{32}"));
    }
};
} // namespace

TEST_F (CanvasLayersTest, AnEmptyActiveLayerIsReusedThenTheNextComponentGetsANewFrontLayer)
{
    canvas->addEmptyLayer ("New Layer");
    // Moves all three settings off their defaults, so that the checks after the reuse can tell a
    // reset from values nobody touched.
    canvas->setLayerVisible (0, false);
    canvas->setLayerLocked (0, true);
    canvas->setLayerOpacity (0, 0.3f);

    // The active layer holds no component, so addLayer renames it, resets its settings and returns
    // its existing id, and the layer count stays at 1.
    const auto first = canvas->addLayer ("Knob 1");
    EXPECT_EQ (canvas->countLayers(), 1);
    EXPECT_EQ (first, canvas->getLayerId (0));
    EXPECT_EQ (canvas->getLayerName (0), "Knob 1");
    const auto reused = getLayerAtFlatIndex (gui, 0);
    EXPECT_TRUE ((bool) reused[IDs::layerVisible]);
    EXPECT_FALSE ((bool) reused[IDs::layerLocked]);
    EXPECT_DOUBLE_EQ ((double) reused[IDs::opacity], 1.0);

    // Fills the layer. Without a component on it, the next addLayer would reuse it again and no
    // second layer would appear.
    addComponent ("Knob 1", first);

    const auto second = canvas->addLayer ("Knob 2");
    EXPECT_NE (second, first);
    EXPECT_TRUE (looksLikeId (second, "layer_")) << second;
    EXPECT_EQ (flatLayerNames().joinIntoString (","), "Knob 2,Knob 1");
    EXPECT_EQ (canvas->getLayerId (0), second);
    EXPECT_EQ (canvas->getActiveLayerIndex(), 0);
    // Component 1 did not change layers; its layer moved from index 0 to 1 when the new one went
    // in front.
    EXPECT_EQ (canvas->getLayerIndexOfComponent (1), 1);
    expectLayerIndicesFollowTheOrder();
}

TEST_F (CanvasLayersTest, DeletingTheOnlyLayerRemovesItsComponentsAndLeavesTheActiveIndexAtZero)
{
    const auto id = canvas->addLayer ("Knob 1");
    addComponent ("Knob 1", id);
    addComponent ("Knob 2", id);

    canvas->deleteLayer (0);

    EXPECT_EQ (canvas->countLayers(), 0);
    EXPECT_TRUE (getComponentNodes (gui).isEmpty());
    EXPECT_EQ (canvas->getActiveLayerIndex(), 0);
    // The list node itself survives with no children, so later additions still have a parent.
    EXPECT_TRUE (layers().isValid());
}

TEST_F (CanvasLayersTest, DeletingALayerClampsTheActiveIndexAndKeepsOtherComponents)
{
    addEmptyLayers ({ "A", "B", "C" });
    addComponent ("on B", canvas->getLayerId (1));
    addComponent ("on C", canvas->getLayerId (2));
    // Index 2 is the last of three layers. Once that layer is deleted the highest valid index is
    // 1, so the active index has to drop with it.
    canvas->setActiveLayerIndex (2);

    canvas->deleteLayer (2);

    EXPECT_EQ (flatLayerNames().joinIntoString (","), "A,B");
    EXPECT_EQ (canvas->getActiveLayerIndex(), 1);
    ASSERT_EQ (getComponentNodes (gui).size(), 1);
    EXPECT_EQ (getComponentNodes (gui)[0][IDs::layerID].toString(), canvas->getLayerId (1));
    expectLayerIndicesFollowTheOrder();
}

TEST_F (CanvasLayersTest, DeletingALayerClearsTheUndoHistoryOnlyWhenComponentsWentWithIt)
{
    addEmptyLayers ({ "Empty", "Doomed", "Kept" });
    auto kept = addComponent ("Kept", canvas->getLayerId (2));
    addComponent ("Doomed", canvas->getLayerId (1));

    beginUndoTransaction ("Nudge");
    // This step concerns a component that survives both deletions, so whether it can still be
    // undone depends only on whether deleteLayer cleared the history.
    kept.setProperty (IDs::x, 77, KUndoManager::getInstance());

    canvas->deleteLayer (0);
    EXPECT_TRUE (KUndoManager::getInstance()->canUndo()) << "no component went";

    // "Empty" is gone, so index 0 now means "Doomed". Its component is removed with it, and that
    // clears the whole history, including the step for the surviving component.
    canvas->deleteLayer (0);
    EXPECT_FALSE (KUndoManager::getInstance()->canUndo());
    EXPECT_EQ (flatLayerNames().joinIntoString (","), "Kept");
    EXPECT_EQ (getComponentNodes (gui).size(), 1);
}

TEST_F (CanvasLayersTest, DissolvingAGroupPutsItsLayersInItsPlaceInTheirOrder)
{
    addEmptyLayers ({ "A", "B", "C", "D" });
    canvas->groupLayers ({ 1, 2 });
    const auto groupId = getLayerGroups (gui)[0][IDs::layerGroupID].toString();
    // A new group goes to the front, giving [Group 1] A D, so A is dropped onto the group to put
    // the group in the middle. An index of -1 or an empty id marks the unused half of each pair:
    // the source is a layer and the target is a group.
    canvas->moveLayerItem (flatIndexOf ("A"), {}, -1, groupId);
    ASSERT_EQ (childNames (layers()), "A [Group 1] D");

    canvas->deleteLayerGroup (groupId);

    EXPECT_EQ (childNames (layers()), "A B C D");
    EXPECT_TRUE (getLayerGroups (gui).isEmpty());
    expectLayerIndicesFollowTheOrder();
}

TEST_F (CanvasLayersTest, MovingAGroupOntoALayerInsideItChangesNothing)
{
    addEmptyLayers ({ "A", "B", "C" });
    canvas->groupLayers ({ 1, 2 });
    const auto groupId = getLayerGroups (gui)[0][IDs::layerGroupID].toString();
    const auto before = layers().toXmlString();

    // The group is at the front with B and C inside, so C has flat index 1. Carrying the move out
    // would make the group a descendant of itself, so it has to be refused with the XML unchanged.
    canvas->moveLayerItem (-1, groupId, flatIndexOf ("C"), {});

    EXPECT_EQ (layers().toXmlString(), before);
}

TEST_F (CanvasLayersTest, DraggingALayerDropsItJustBeforeTheTarget)
{
    struct Case
    {
        int source, target;
        const char* expected;
    };

    // The target's position shifts when the source is taken out from in front of it. For 0 onto 2,
    // removing A moves C from position 2 to 1, and inserting there gives B A C D. Dragging towards
    // the front has no such shift: 3 onto 0 gives D A B C.
    const Case cases[] = {
        { 0, 2, "B A C D" }, // first onto third of the same parent: second
        { 3, 0, "D A B C" }, { 1, 3, "A C B D" }, { 2, 2, "A B C D" }, // onto itself
        { 9, 0, "A B C D" },                                           // no such source
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.source) + " onto " + juce::String (c.target));

        // Each case starts from a fresh A B C D, so the expected strings do not depend on the case
        // before.
        while (canvas->countLayers() > 0)
            canvas->deleteLayer (0);

        addEmptyLayers ({ "A", "B", "C", "D" });
        canvas->moveLayerItem (c.source, {}, c.target, {});

        EXPECT_EQ (childNames (layers()), c.expected);
        expectLayerIndicesFollowTheOrder();
    }
}

TEST_F (CanvasLayersTest, DraggingALayerOntoOneInAGroupMovesItIntoTheGroup)
{
    addEmptyLayers ({ "A", "B", "C" });
    canvas->groupLayers ({ 1, 2 });
    const auto group = getLayerGroups (gui)[0];

    // The target's parent decides where the layer goes. The tree is [Group 1] A with B and C
    // inside; dropping A onto C places it before C in the group, and only the group remains at the
    // top level.
    canvas->moveLayerItem (flatIndexOf ("A"), {}, flatIndexOf ("C"), {});

    EXPECT_EQ (childNames (layers()), "[Group 1]");
    EXPECT_EQ (childNames (group), "B A C");
    expectLayerIndicesFollowTheOrder();
}

TEST_F (CanvasLayersTest, GroupingRepeatedIndicesMovesEachLayerOnceInAscendingOrder)
{
    addEmptyLayers ({ "A", "B", "C", "D" });

    // Index 2 counts once and the indices are taken in ascending order, so the group holds A then
    // C, whatever order the caller gave.
    canvas->groupLayers ({ 2, 0, 2 });

    ASSERT_EQ (getLayerGroups (gui).size(), 1);
    const auto group = getLayerGroups (gui)[0];
    EXPECT_EQ (childNames (layers()), "[Group 1] B D");
    EXPECT_EQ (childNames (group), "A C");
    EXPECT_TRUE (looksLikeId (group[IDs::layerGroupID].toString(), "layerGroup_"));
    EXPECT_TRUE ((bool) group[IDs::layerGroupExpanded]);
    expectLayerIndicesFollowTheOrder();

    // The flat order is now A, C, B, D, because the group stands in front, so index 3 is D. Its
    // new group goes ahead of Group 1 and is therefore first in getLayerGroups.
    canvas->groupLayers ({ 3 });
    EXPECT_EQ (childNames (layers()), "[Group 2] [Group 1] B");
    EXPECT_EQ (childNames (getLayerGroups (gui)[0]), "D");

    // The four layers have indices 0 to 3, so none of these three names a layer. Neither this call
    // nor the empty one may leave an empty group behind.
    canvas->groupLayers ({ 4, 7, -1 });
    canvas->groupLayers ({});
    EXPECT_EQ (getLayerGroups (gui).size(), 2) << "no layer named, no group";
}

TEST_F (CanvasLayersTest, MovingALayerIntoAGroupAndBackToTheTopLevel)
{
    addEmptyLayers ({ "A", "B" });
    canvas->addEmptyLayerGroup ("G");
    const auto groupId = getLayerGroups (gui)[0][IDs::layerGroupID].toString();
    EXPECT_EQ (canvas->getActiveLayerIndex(), 0);

    canvas->moveLayerIntoGroup (flatIndexOf ("A"), groupId);
    EXPECT_EQ (childNames (layers()), "[G] B");

    // An unknown group id leaves the layer where it is. It must not be treated like the empty id
    // below, which means the top level and puts the layer at its end.
    canvas->moveLayerIntoGroup (flatIndexOf ("A"), "layerGroup_unknown");
    EXPECT_EQ (childNames (layers()), "[G] B");

    canvas->moveLayerIntoGroup (flatIndexOf ("A"), {});
    EXPECT_EQ (childNames (layers()), "[G] B A");
    expectLayerIndicesFollowTheOrder();
}

TEST_F (CanvasLayersTest, TheRepairTellsApartLayersWithTheSameIdAndGivesEveryComponentALayer)
{
    auto layersNode = layers();
    const juce::String sharedId = "layer_0123456789abcdef0123456789abcdef";

    // Two layers share one id and the second has a blank name. They carry no visibility, lock or
    // index properties either, so the repair has to fill those in.
    for (auto name : { "Knob 1", "" })
    {
        juce::ValueTree layer (IDs::LAYER);
        layer.setProperty (IDs::layerID, sharedId, nullptr);
        layer.setProperty (IDs::layerName, name, nullptr);
        layersNode.appendChild (layer, nullptr);
    }

    juce::ValueTree group (IDs::LAYERGROUP);
    layersNode.appendChild (group, nullptr);

    addComponent ("Knob 1", sharedId, IDs::KNOB);
    auto orphan = addComponent ("Cutoff Knob", "layer_nowhere", IDs::LABEL);
    // IMAGES is not a component, so a layerID on it is stray data that the repair removes.
    gui.getChildWithName (IDs::IMAGES).setProperty (IDs::layerID, sharedId, nullptr);

    canvas->repairLayerSystem();

    const auto flat = getFlattenedLayers (gui);
    ASSERT_EQ (flat.size(), 3);
    EXPECT_EQ (flat[0][IDs::layerName].toString(), "Cutoff Knob");
    EXPECT_EQ (orphan[IDs::layerID].toString(), canvas->getLayerId (0));
    // The first layer in order keeps the shared id, so the knob that refers to it stays on that
    // layer. The later one gets a new id.
    EXPECT_EQ (flat[1][IDs::layerID].toString(), sharedId);
    EXPECT_EQ (flat[1][IDs::layerName].toString(), "Knob 1");
    EXPECT_NE (flat[2][IDs::layerID].toString(), sharedId);
    EXPECT_TRUE (looksLikeId (flat[2][IDs::layerID].toString(), "layer_"));
    // Numbered 2 because the named layer before it counts too. The layer made for the orphan ends
    // up in front but does not shift the number.
    EXPECT_EQ (flat[2][IDs::layerName].toString(), "Layer 2");
    EXPECT_TRUE ((bool) flat[2][IDs::layerVisible]);
    EXPECT_FALSE ((bool) flat[2][IDs::layerLocked]);

    EXPECT_EQ (group[IDs::layerName].toString(), "Group 1");
    EXPECT_TRUE (looksLikeId (group[IDs::layerGroupID].toString(), "layerGroup_"));
    EXPECT_TRUE ((bool) group[IDs::layerGroupExpanded]);
    EXPECT_FALSE (gui.getChildWithName (IDs::IMAGES).hasProperty (IDs::layerID));
    expectLayerIndicesFollowTheOrder();
}

TEST_F (CanvasLayersTest, ARepairWithoutALayerListCreatesIt)
{
    // Takes away both the list and the stored active index, so the repair has to rebuild them from
    // a tree that holds only a component without a layer.
    gui.removeChild (layers(), nullptr);
    gui.removeProperty (IDs::activeLayerIndex, nullptr);
    addComponent ("Knob 1", {});

    canvas->repairLayerSystem();

    ASSERT_TRUE (layers().isValid());
    EXPECT_EQ (canvas->countLayers(), 1);
    EXPECT_EQ (canvas->getLayerIndexOfComponent (1), 0);
    EXPECT_EQ (canvas->getActiveLayerIndex(), 0);
}

TEST_F (CanvasLayersTest, MovingAComponentToALayerIsOneUndoStepOfItsOwn)
{
    addEmptyLayers ({ "A", "B" });
    auto knob = addComponent ("Knob 1", canvas->getLayerId (1));

    // Leaves a named transaction with a change in it. If the move did not begin its own
    // transaction, it would join this one and a single undo would revert both the layer and x.
    beginUndoTransaction ("Nudge");
    knob.setProperty (IDs::x, 55, KUndoManager::getInstance());

    canvas->moveComponentToLayer (1, 0);
    EXPECT_EQ (knob[IDs::layerID].toString(), canvas->getLayerId (0));
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Move to Layer");

    // The first undo restores only the layer, with x still 55. The second takes x back to the 10
    // that addComponent wrote.
    KUndoManager::getInstance()->undo();
    EXPECT_EQ (knob[IDs::layerID].toString(), canvas->getLayerId (1));
    EXPECT_EQ ((int) knob[IDs::x], 55);

    KUndoManager::getInstance()->undo();
    EXPECT_EQ ((int) knob[IDs::x], 10);
}

TEST_F (CanvasLayersTest, MovingAComponentToALayerIgnoresUnknownTargets)
{
    addEmptyLayers ({ "A" });
    auto knob = addComponent ("Knob 1", canvas->getLayerId (0));
    const auto before = gui.toXmlString();

    // Component numbers 0 and 5 do not exist, and neither do layers 3 and -1 with only one layer.
    // Nothing may change, and no undo step may appear.
    for (auto [compIndex, flatIndex] :
         std::initializer_list<std::pair<int, int>>{ { 0, 0 }, { 5, 0 }, { 1, 3 }, { 1, -1 } })
        canvas->moveComponentToLayer (compIndex, flatIndex);

    EXPECT_EQ (gui.toXmlString(), before);
    EXPECT_FALSE (KUndoManager::getInstance()->canUndo());
}

TEST_F (CanvasLayersTest, BringingToFrontAndSendingToBackMoveTheComponentsLayer)
{
    addEmptyLayers ({ "A", "B", "C" });
    addComponent ("on A", canvas->getLayerId (0));
    addComponent ("on B", canvas->getLayerId (1));
    addComponent ("on C", canvas->getLayerId (2));

    struct Case
    {
        bool toFront;
        int compIndex;
        const char* expected;
        int active;
    };

    // The cases build on each other, each starting from the order the previous one left. From C A
    // B, sending component 3 back gives A B C with index 2 active; sending component 1 back then
    // gives B C A, again with index 2 active.
    const Case cases[] = {
        { true, 3, "C A B", 0 },  { true, 3, "C A B", 0 }, // already at the front
        { false, 3, "A B C", 2 },                          // the moved layer stays active
        { false, 1, "B C A", 2 }, { true, 1, "A B C", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.toFront ? "front " : "back ") + juce::String (c.compIndex));

        if (c.toFront)
            canvas->bringComponentToFront (c.compIndex);
        else
            canvas->sendComponentToBack (c.compIndex);

        EXPECT_EQ (childNames (layers()), c.expected);
        EXPECT_EQ (canvas->getActiveLayerIndex(), c.active);
        expectLayerIndicesFollowTheOrder();
    }
}

// A source outside the list returns false and leaves the tree as it was, while a target past the
// end is clamped: moving 0 to 5 in a list of two puts A last.
TEST_F (CanvasLayersTest, MovingInTheOrderRefusesASourceOutsideIt)
{
    addEmptyLayers ({ "A", "B" });
    const auto before = layers().toXmlString();

    EXPECT_FALSE (moveLayerInOrder (gui, 2, 0));
    EXPECT_FALSE (moveLayerInOrder (gui, -1, 0));
    EXPECT_EQ (layers().toXmlString(), before);

    EXPECT_TRUE (moveLayerInOrder (gui, 0, 5));
    EXPECT_EQ (childNames (layers()), "B A");
}

TEST_F (CanvasLayersTest, AComponentsLayerIsGroupedByItsChosenNameElseItsLinkCategory)
{
    struct Case
    {
        juce::Identifier type;
        const char* name;
        const char* link;
        const char* expectedGroup; // "" for none
    };

    // The name is trimmed before it is compared, so the second row joins the first one's group.
    // "Knob 3" and "Button 2" do not count as chosen names, so the link decides: reverbMix gives
    // Reverb, and no link gives no group. A label is never grouped, even with a fitting name and
    // link.
    const Case cases[] = {
        { IDs::KNOB, "Cutoff", "", "Cutoff" },
        { IDs::FADER, "  Cutoff ", "reverbMix", "Cutoff" }, // the same group again
        { IDs::KNOB, "Knob 3", "reverbMix", "Reverb" },
        { IDs::DROPDOWN, "", "delayTime", "Delay" },
        { IDs::BUTTON, "Button 2", "", "" },
        { IDs::LABEL, "Cutoff", "reverbMix", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type.toString() + " '" + c.name + "' " + c.link);
        const auto layerId = canvas->addLayer (c.name);
        // The component also keeps the layer from being empty, so the next addLayer makes a new
        // layer and does not reuse this one.
        auto node = addComponent (c.name, layerId, c.type, c.link);

        canvas->groupComponentLayerByName (node);

        // The layer is found again by id because grouping may have changed its parent and its flat
        // index.
        const auto parent = findLayerById (gui, layerId).getParent();

        if (juce::String (c.expectedGroup).isEmpty())
            EXPECT_TRUE (parent.hasType (IDs::LAYERS));
        else
            EXPECT_EQ (parent[IDs::layerName].toString(), c.expectedGroup);

        expectLayerIndicesFollowTheOrder();
    }

    // Six layers end up in three groups: Cutoff with two, Reverb and Delay with one each. The
    // button's and the label's layers stay at the top level.
    EXPECT_EQ (getLayerGroups (gui).size(), 3);
    EXPECT_EQ (findLayerGroupByName (gui, "Cutoff").getNumChildren(), 2);
}

TEST_F (CanvasLayersTest, LayerAndGroupSettersWriteTheirFlagsAndClamp)
{
    addEmptyLayers ({ "A", "B" });
    canvas->addEmptyLayerGroup ("G");
    const auto groupId = getLayerGroups (gui)[0][IDs::layerGroupID].toString();
    const auto group = getLayerGroups (gui)[0];
    // These handles point at the live nodes, so the checks below see what each setter writes
    // without another lookup.
    const auto a = getLayerAtFlatIndex (gui, 0);

    canvas->setLayerVisible (0, false);
    canvas->setLayerLocked (0, true);
    canvas->renameLayer (0, "Renamed");
    EXPECT_FALSE ((bool) a[IDs::layerVisible]);
    EXPECT_TRUE ((bool) a[IDs::layerLocked]);
    EXPECT_EQ (canvas->getLayerName (0), "Renamed");

    struct Case
    {
        float value;
        double stored;
    };

    // Opacity is limited to the range 0 to 1. The value inside the range, 0.25, is exact in
    // binary, so it survives the step from float to double and can be compared directly.
    for (const auto& c : { Case{ 1.7f, 1.0 }, Case{ -0.5f, 0.0 }, Case{ 0.25f, 0.25 } })
    {
        canvas->setLayerOpacity (0, c.value);
        canvas->setLayerGroupOpacity (groupId, c.value);
        EXPECT_DOUBLE_EQ ((double) a[IDs::opacity], c.stored);
        EXPECT_DOUBLE_EQ ((double) group[IDs::opacity], c.stored);
    }

    canvas->setLayerGroupVisible (groupId, false);
    canvas->setLayerGroupLocked (groupId, true);
    canvas->setLayerGroupExpanded (groupId, false);
    EXPECT_FALSE ((bool) group[IDs::layerVisible]);
    EXPECT_TRUE ((bool) group[IDs::layerLocked]);
    EXPECT_FALSE ((bool) group[IDs::layerGroupExpanded]);

    // With two layers the valid indices are 0 and 1, so 9 is stored as 1 and -3 as 0.
    for (auto [wanted, stored] : std::initializer_list<std::pair<int, int>>{ { 9, 1 }, { -3, 0 }, { 1, 1 } })
    {
        canvas->setActiveLayerIndex (wanted);
        EXPECT_EQ (canvas->getActiveLayerIndex(), stored) << wanted;
    }

    // None of the setters used above records an undo step, renameLayer included.
    EXPECT_FALSE (KUndoManager::getInstance()->canUndo());
}

TEST_F (CanvasLayersTest, LookupsAnswerForUnknownIndicesAndIds)
{
    addEmptyLayers ({ "A" });
    addComponent ("on A", canvas->getLayerId (0));
    addComponent ("nowhere", "layer_gone");

    EXPECT_EQ (canvas->getLayerName (1), "");
    EXPECT_EQ (canvas->getLayerId (-1), "");
    EXPECT_EQ (canvas->getLayerIndexOfComponent (1), 0);
    // Component 2 exists but its layer id matches no layer, and component 0 does not exist at all.
    // Both cases answer -1.
    EXPECT_EQ (canvas->getLayerIndexOfComponent (2), -1);
    EXPECT_EQ (canvas->getLayerIndexOfComponent (0), -1);
    EXPECT_FALSE (canvas->isLayerEmpty (canvas->getLayerId (0)));
    // An unknown id counts as empty because no component refers to it, but an empty id never does.
    // Callers can therefore not use this to test whether a layer exists.
    EXPECT_TRUE (canvas->isLayerEmpty ("layer_unused"));
    EXPECT_FALSE (canvas->isLayerEmpty ({}));
    EXPECT_FALSE (findLayerGroupByName (gui, "A").isValid());
}

TEST_F (CanvasLayersTest, SelectingALayersContentsReplacesTheSelection)
{
    addEmptyLayers ({ "A", "B" });
    addComponent ("one", canvas->getLayerId (0));
    addComponent ("two", canvas->getLayerId (1));
    addComponent ("three", canvas->getLayerId (0));
    canvas->getSelection().add (2);

    canvas->selectLayerContents (0);
    EXPECT_EQ (canvas->getSelection(), juce::Array<int> ({ 1, 3 }));

    // An index without a layer leaves the selection alone; it does not clear it.
    canvas->selectLayerContents (5);
    EXPECT_EQ (canvas->getSelection(), juce::Array<int> ({ 1, 3 }));
}

TEST_F (CanvasLayersTest, SelectionMenuMovesAreUndoStepsOfTheirOwn)
{
    addEmptyLayers ({ "A", "B" });
    auto one = addComponent ("one", canvas->getLayerId (1));
    auto two = addComponent ("two", canvas->getLayerId (1));
    canvas->getSelection().addArray ({ 1, 2 });

    beginUndoTransaction ("Nudge");
    one.setProperty (IDs::x, 55, KUndoManager::getInstance());

    // The result encodes the menu choice as a base plus a position: 20000 plus a flat layer index,
    // 10000 plus a position in the tab id list. So 20000 is layer 0, and 10001 with two tabs is
    // "tab_b".
    canvas->getLayers().handleSelectionMenuResult (20000, {}, {});
    EXPECT_EQ (one[IDs::layerID].toString(), canvas->getLayerId (0));
    EXPECT_EQ (two[IDs::layerID].toString(), canvas->getLayerId (0));
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Move Selection to Layer");

    canvas->getLayers().handleSelectionMenuResult (10001, { "tab_a", "tab_b" }, {});
    EXPECT_EQ (one[IDs::parentTabId].toString(), "tab_b");
    EXPECT_EQ (two[IDs::parentTabId].toString(), "tab_b");
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Assign to Tab Container");

    // Each menu action is undone alone, for all selected components together. The first undo
    // removes the tab assignment, the second restores the layers, and the earlier nudge to 55
    // stays.
    KUndoManager::getInstance()->undo();
    EXPECT_FALSE (one.hasProperty (IDs::parentTabId));
    KUndoManager::getInstance()->undo();
    EXPECT_EQ (one[IDs::layerID].toString(), canvas->getLayerId (1));
    EXPECT_EQ ((int) one[IDs::x], 55);

    const auto before = gui.toXmlString();
    // 20009 would be layer 9 and 10005 the sixth tab. Neither exists, so the tree has to stay as
    // it is.
    canvas->getLayers().handleSelectionMenuResult (20009, {}, {});
    canvas->getLayers().handleSelectionMenuResult (10005, { "tab_a" }, {});
    EXPECT_EQ (gui.toXmlString(), before);
}

TEST_F (CanvasLayersTest, SelectionLayersGoIntoAGroup)
{
    addEmptyLayers ({ "A", "B", "C" });
    addComponent ("A", canvas->getLayerId (0));
    addComponent ("C", canvas->getLayerId (2));
    addComponent ("C", canvas->getLayerId (2));
    canvas->getSelection().addArray ({ 3, 1, 2 });

    // Result 4 groups the layers of the selected components. Components 3, 1 and 2 lie on C, A and
    // C, so the group receives C once and then A. Unlike groupLayers called with indices, this
    // keeps the order of selection.
    canvas->getLayers().handleSelectionMenuResult (4, {}, {});

    ASSERT_EQ (getLayerGroups (gui).size(), 1);
    EXPECT_EQ (childNames (layers()), "[Group 1] B");
    EXPECT_EQ (childNames (getLayerGroups (gui)[0]), "C A") << "in selection order";

    canvas->addEmptyLayerGroup ("Target");
    const auto targetId = findLayerGroupByName (gui, "Target")[IDs::layerGroupID].toString();
    canvas->getSelection().clear();
    canvas->getSelection().add (1);
    // 30000 plus a position picks from the group ids passed in, so 30001 is the second entry, the
    // target. Only the layer of component 1 moves there.
    canvas->getLayers().handleSelectionMenuResult (30001, {}, { "layerGroup_other", targetId });

    EXPECT_EQ (childNames (findLayerGroupByName (gui, "Target")), "A");
    expectLayerIndicesFollowTheOrder();

    canvas->getSelection().clear();
    canvas->groupSelectionLayers();
    EXPECT_EQ (getLayerGroups (gui).size(), 3) << "an empty selection still makes its group";
}

TEST_F (CanvasLayersTest, DuplicatingALayersComponentsDuplicatesEachOfThem)
{
    addEmptyLayers ({ "A", "B" });
    addComponent ("one", canvas->getLayerId (0));
    addComponent ("two", canvas->getLayerId (1));
    addComponent ("three", canvas->getLayerId (0));

    canvas->duplicateLayerComponents (0);

    juce::StringArray names;

    for (const auto& node : getComponentNodes (gui))
        names.add (node[IDs::name].toString());

    // The three originals plus a copy of each of the two on layer A make five. The component on B
    // is not copied.
    EXPECT_EQ (names.size(), 5) << names.joinIntoString (",");
    const auto count = [&names] (const char* name)
    { return std::count (names.begin(), names.end(), juce::String (name)); };
    EXPECT_EQ (count ("one"), 2);
    EXPECT_EQ (count ("two"), 1);
    EXPECT_EQ (count ("three"), 2);
}

//==============================================================================
namespace
{
// Builds nodes directly in the tree, so blank names, repeated ids and missing ids can be set up as
// wanted. An empty id leaves the property out, while the name is written even when blank. No
// layerIndex is set, so a repair or renumberLayers has to follow before the indices can be relied
// on.
juce::ValueTree appendLayerNode (juce::ValueTree parent, const juce::Identifier& type, const juce::String& id,
                                 const juce::String& name)
{
    juce::ValueTree node (type);

    if (id.isNotEmpty())
        node.setProperty (type == IDs::LAYER ? IDs::layerID : IDs::layerGroupID, id, nullptr);

    node.setProperty (IDs::layerName, name, nullptr);
    parent.appendChild (node, nullptr);
    return node;
}
} // namespace

TEST_F (CanvasLayersTest, TheRepairNamesGroupsAndLayersInDepthFirstOrderWithSharedIdSets)
{
    // [ (G) [ (L) (G) [ (L) ] ] (L) "Kept" [ "Inner" ] ], every blank name and some shared ids.
    auto layersNode = layers();
    layersNode.removeAllChildren (nullptr);
    const juce::String groupId = "layerGroup_00000000000000000000000000000001";
    const juce::String layerId = "layer_00000000000000000000000000000001";

    // The inner group repeats the outer one's id and its layer repeats an id from one level up. A
    // check that only compared siblings would miss both, so the ids already seen have to be
    // carried through the whole walk.
    auto outer = appendLayerNode (layersNode, IDs::LAYERGROUP, groupId, "");
    auto first = appendLayerNode (outer, IDs::LAYER, layerId, "");
    auto inner = appendLayerNode (outer, IDs::LAYERGROUP, groupId, "");
    auto second = appendLayerNode (inner, IDs::LAYER, layerId, "");
    auto third = appendLayerNode (layersNode, IDs::LAYER, {}, "");
    auto kept = appendLayerNode (layersNode, IDs::LAYERGROUP, {}, "Kept");
    // These three settings differ from the defaults, so the checks at the end show whether the
    // repair overwrote existing values.
    kept.setProperty (IDs::layerGroupExpanded, false, nullptr);
    auto named = appendLayerNode (kept, IDs::LAYER, {}, "Inner");
    named.setProperty (IDs::layerVisible, false, nullptr);
    named.setProperty (IDs::opacity, 0.5, nullptr);

    canvas->repairLayerSystem();

    struct Expected
    {
        juce::ValueTree node;
        const char* name;
    };

    for (const auto& e :
         { Expected{ outer, "Group 1" }, Expected{ first, "Layer 1" }, Expected{ inner, "Group 2" },
           Expected{ second, "Layer 2" }, Expected{ third, "Layer 3" }, Expected{ kept, "Kept" },
           Expected{ named, "Inner" } })
        EXPECT_EQ (e.node[IDs::layerName].toString(), e.name);

    EXPECT_EQ (outer[IDs::layerGroupID].toString(), groupId);
    EXPECT_EQ (first[IDs::layerID].toString(), layerId);

    juce::StringArray layerIds, groupIds;

    // Repeated ids are added only once, so the list size is the number of distinct ids: four for
    // the four layers and three for the three groups.
    for (const auto& layer : getFlattenedLayers (gui))
        layerIds.addIfNotAlreadyThere (layer[IDs::layerID].toString());

    for (const auto& group : getLayerGroups (gui))
    {
        EXPECT_TRUE (looksLikeId (group[IDs::layerGroupID].toString(), "layerGroup_"));
        groupIds.addIfNotAlreadyThere (group[IDs::layerGroupID].toString());
    }

    EXPECT_EQ (layerIds.size(), 4);
    EXPECT_EQ (groupIds.size(), 3);

    // Missing settings get their defaults; set ones stay.
    EXPECT_TRUE ((bool) inner[IDs::layerGroupExpanded]);
    EXPECT_FALSE ((bool) kept[IDs::layerGroupExpanded]);
    EXPECT_TRUE ((bool) second[IDs::layerVisible]);
    EXPECT_FALSE ((bool) second[IDs::layerLocked]);
    EXPECT_DOUBLE_EQ ((double) second[IDs::opacity], 1.0);
    EXPECT_FALSE ((bool) named[IDs::layerVisible]);
    EXPECT_DOUBLE_EQ ((double) named[IDs::opacity], 0.5);
    expectLayerIndicesFollowTheOrder();
    // Filling in names, ids and defaults is not something the user can undo.
    EXPECT_FALSE (KUndoManager::getInstance()->canUndo());
}

TEST_F (CanvasLayersTest, TheRepairGivesOrphansLayersAndNamesExistingLayersAfterTheirComponents)
{
    addEmptyLayers ({ "Spare", "Old name" });
    ASSERT_EQ (canvas->getActiveLayerIndex(), 0);
    const auto spareId = canvas->getLayerId (0);
    const auto namedLayerId = canvas->getLayerId (1);

    auto named = addComponent ("Named", namedLayerId);
    auto firstOrphan = addComponent ("First", {});
    auto secondOrphan = addComponent ("Second", "layer_gone");

    juce::ValueTree font (IDs::FONT);
    gui.appendChild (font, nullptr);
    // A font is not a component. The repair strips both properties, and the layer id must not make
    // the spare layer count as occupied, or the first orphan could not take it.
    font.setProperty (IDs::compIndex, 9, nullptr);
    font.setProperty (IDs::layerID, spareId, nullptr);

    canvas->repairLayerSystem();

    // The first orphan takes the empty active layer; the second gets a new front layer.
    EXPECT_EQ (flatLayerNames().joinIntoString (","), "Second,First,Named");
    EXPECT_EQ (firstOrphan[IDs::layerID].toString(), spareId);
    EXPECT_EQ (secondOrphan[IDs::layerID].toString(), canvas->getLayerId (0));
    EXPECT_EQ (named[IDs::layerID].toString(), namedLayerId);
    EXPECT_EQ (canvas->getActiveLayerIndex(), 0);
    EXPECT_FALSE (font.hasProperty (IDs::compIndex));
    EXPECT_FALSE (font.hasProperty (IDs::layerID));
    // The orphans keep the numbers they had; the repair only removes the stray 9 from the font.
    EXPECT_EQ ((int) secondOrphan[IDs::compIndex], 3);
    expectLayerIndicesFollowTheOrder();

    // Only the renaming of an existing layer is an undo step.
    ASSERT_TRUE (KUndoManager::getInstance()->canUndo());
    KUndoManager::getInstance()->undo();
    // The undone step renamed the layer at index 2 after its component. The new front layer and
    // both assignments remain, hence still three layers.
    EXPECT_EQ (canvas->getLayerName (2), "Old name");
    EXPECT_EQ (canvas->countLayers(), 3);
}

TEST_F (CanvasLayersTest, TheActiveLayerIndexStaysInsideTheList)
{
    struct Case
    {
        int layers, wanted, stored;
    };

    // The range is 0 to the layer count minus one: with three layers 99 is stored as 2 and -3 as
    // 0. With no layers there is no valid index, and 0 is stored.
    for (const auto& c :
         { Case{ 3, -3, 0 }, Case{ 3, 99, 2 }, Case{ 3, 1, 1 }, Case{ 0, 5, 0 }, Case{ 0, -1, 0 } })
    {
        SCOPED_TRACE (juce::String (c.wanted) + " on " + juce::String (c.layers));

        while (canvas->countLayers() > 0)
            canvas->deleteLayer (0);

        for (int i = 0; i < c.layers; ++i)
            canvas->addEmptyLayer ("L" + juce::String (i));

        canvas->setActiveLayerIndex (c.wanted);
        // Reads the property itself, so it is the stored value that has to be in range, not just
        // the one a getter returns.
        EXPECT_EQ ((int) gui[IDs::activeLayerIndex], c.stored);
    }
}

TEST_F (CanvasLayersTest, RenamingKeepsTheNameVerbatim)
{
    addEmptyLayers ({ "A" });

    // Neither trimming nor a fallback name is applied. The empty name comes last, so the final
    // check sees one layer whose name is empty after the failed rename of index 3.
    for (auto name : { "  padded  ", "" })
    {
        canvas->renameLayer (0, name);
        EXPECT_EQ (canvas->getLayerName (0), name);
    }

    canvas->renameLayer (3, "nowhere");
    EXPECT_EQ (flatLayerNames().joinIntoString (","), "");
}

TEST_F (CanvasLayersTest, SendingToBackMovesTheWholeLayerAndMakesItActive)
{
    addEmptyLayers ({ "A", "B" });
    auto group = appendLayerNode (layers(), IDs::LAYERGROUP, makeNewLayerGroupId(), "G");
    appendLayerNode (group, IDs::LAYER, makeNewLayerId(), "C");
    // The nodes appended above have no layerIndex, so the list is numbered here to give A, B and C
    // the indices 0, 1 and 2.
    renumberLayers (layers());

    const auto one = addComponent ("on A", canvas->getLayerId (0));
    const auto two = addComponent ("also on A", canvas->getLayerId (0));
    const auto three = addComponent ("on B", canvas->getLayerId (1));

    canvas->sendComponentToBack (2);

    // It lands after the last layer, in that layer's group, with every component on it.
    EXPECT_EQ (flatLayerNames().joinIntoString (","), "B,C,A");
    EXPECT_EQ (childNames (group), "C A");
    EXPECT_EQ (canvas->getLayerIndexOfComponent (1), 2);
    EXPECT_EQ (canvas->getLayerIndexOfComponent (2), 2);
    EXPECT_EQ (canvas->getActiveLayerIndex(), 2);
    expectLayerIndicesFollowTheOrder();

    // The canvas restacks: both now stand behind the component on B.
    const auto zOrder = [this] (const juce::ValueTree& node)
    {
        auto* design = canvas->getDesigns().findDesignForNode (node);
        return design != nullptr ? canvas->getIndexOfChildComponent (design) : -1;
    };

    ASSERT_GE (zOrder (three), 0);
    EXPECT_LT (zOrder (one), zOrder (three));
    EXPECT_LT (zOrder (two), zOrder (three));

    // Nothing moves for a missing index, an unknown component or one without a layer.
    addComponent ("no layer", {});
    // Sets the active index to 1 so that a call that wrongly made another layer active would show
    // up in the XML comparison.
    canvas->setActiveLayerIndex (1);
    const auto before = gui.toXmlString();

    // 0 and -2 are no component numbers, 17 is unknown, and 4 is the component just added without
    // a layer.
    for (auto compIndex : { 0, -2, 17, 4 })
        canvas->sendComponentToBack (compIndex);

    EXPECT_EQ (gui.toXmlString(), before);
}

TEST_F (CanvasLayersTest, SendingTheOnlyLayerToBackKeepsItFirstAndActive)
{
    addEmptyLayers ({ "Only" });
    addComponent ("one", canvas->getLayerId (0));
    // Writes an index far outside the list straight into the tree. The layer cannot move any
    // further, yet the call still has to store its real index, 0.
    gui.setProperty (IDs::activeLayerIndex, 4, nullptr);

    canvas->sendComponentToBack (1);

    EXPECT_EQ (flatLayerNames().joinIntoString (","), "Only");
    EXPECT_EQ ((int) gui[IDs::activeLayerIndex], 0);
}

TEST_F (CanvasLayersTest, MovingALayerAndRefreshingPutsItAtTheWantedPosition)
{
    // The knob comes with a layer of its own. The three empty layers then go in front of it one by
    // one, which leaves it at index 3.
    canvas->addKnob (100, 100);
    addEmptyLayers ({ "A", "B", "C" });
    auto* knob = canvas->getDesigns().findDesignForNode (getComponentNodes (gui)[0]);
    ASSERT_NE (knob, nullptr);

    struct Case
    {
        int from, to;
        const char* before;
        const char* expected;
    };

    // Here the second number is the final position, not a layer to land in front of: moving 1 to 3
    // puts A last, at index 3. The cases form a chain, so each "before" is the previous
    // "expected".
    const Case cases[] = {
        { 3, 0, "A,B,C,Knob 1", "Knob 1,A,B,C" },
        { 1, 3, "Knob 1,A,B,C", "Knob 1,B,C,A" },
        { 3, 1, "Knob 1,B,C,A", "Knob 1,A,B,C" },
        { 2, 9, "Knob 1,A,B,C", "Knob 1,A,C,B" }, // past the end: last
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + " to " + juce::String (c.to));
        ASSERT_EQ (flatLayerNames().joinIntoString (","), c.before);
        // Hides the component behind the canvas's back. Only a refresh makes it visible again, so
        // this shows whether the refresh ran.
        knob->setVisible (false);

        canvas->moveLayerAndRefresh (c.from, c.to);

        EXPECT_EQ (flatLayerNames().joinIntoString (","), c.expected);
        EXPECT_TRUE (knob->isVisible()) << "the canvas is refreshed";
        expectLayerIndicesFollowTheOrder();
    }

    const auto before = layers().toXmlString();
    canvas->moveLayerAndRefresh (4, 0);
    EXPECT_EQ (layers().toXmlString(), before);
}

TEST_F (CanvasLayersTest, SelectingALayersContentsSelectsTheFirstOneFirst)
{
    addEmptyLayers ({ "A", "Empty" });
    addComponent ("one", canvas->getLayerId (0));
    addComponent ("two", {});
    addComponent ("three", canvas->getLayerId (0));

    juce::Array<int> announced;
    canvas->onComponentSelected = [&announced] (const juce::String&, int compIndex)
    { announced.add (compIndex); };

    canvas->selectLayerContents (0);
    EXPECT_EQ (canvas->getSelection(), juce::Array<int> ({ 1, 3 }));
    // Selection listeners hear of component 1 before component 3, so the first component on the
    // layer is announced first.
    EXPECT_EQ (announced.getFirst(), 1);
    EXPECT_TRUE (announced.contains (3));

    // A layer without components clears the selection.
    canvas->selectLayerContents (1);
    // An existing but empty layer clears the selection and sets the stored selected component to
    // 0, which stands for none because numbering starts at 1.
    EXPECT_TRUE (canvas->getSelection().isEmpty());
    EXPECT_EQ ((int) gui[IDs::selectedComp], 0);

    // A layer without an id leaves it alone.
    appendLayerNode (layers(), IDs::LAYER, {}, "No id");
    canvas->getSelection().add (2);
    canvas->selectLayerContents (flatIndexOf ("No id"));
    EXPECT_EQ (canvas->getSelection(), juce::Array<int> ({ 2 }));
}

TEST_F (CanvasLayersTest, TheSixSettersRefreshTheCanvasEvenWhenNothingIsFound)
{
    canvas->addKnob (100, 100);
    const auto knob = getComponentNodes (gui)[0];
    auto* design = canvas->getDesigns().findDesignForNode (knob);
    ASSERT_NE (design, nullptr);

    // Each call names a layer or group that does not exist. The canvas must refresh all the same,
    // which is checked by hiding the knob's design before each call.
    const std::function<void()> setters[] = {
        [this] { canvas->setLayerVisible (7, false); },
        [this] { canvas->setLayerLocked (7, true); },
        [this] { canvas->setLayerOpacity (-1, 0.0f); },
        [this] { canvas->setLayerGroupVisible ("layerGroup_none", false); },
        [this] { canvas->setLayerGroupLocked ({}, true); },
        [this] { canvas->setLayerGroupOpacity ("layerGroup_none", 0.0f); },
    };

    for (size_t i = 0; i < std::size (setters); ++i)
    {
        SCOPED_TRACE ((int) i);
        design->setVisible (false);
        setters[i]();
        EXPECT_TRUE (design->isVisible());
    }

    // The failed lookups must not fall back to the one real layer, so its visible flag is still
    // set.
    EXPECT_TRUE ((bool) getLayerAtFlatIndex (gui, 0)[IDs::layerVisible]);
}

// Uses a plain TEST because the fixture would build a full project. The root here has no GUI
// child, and none of the calls may create one or write a property to the root, not even the
// repair, which does create a missing layer list when the GUI node exists.
TEST (CanvasLayersWithoutAGuiTree, EveryOperationDoesNothing)
{
    juce::ScopedJuceInitialiser_GUI juceGui;
    juce::ValueTree root (IDs::KAVRINO_STATE);
    GUIView canvas (root, nullptr);
    canvas.setSize (400, 300);

    canvas.repairLayerSystem();
    canvas.renameLayer (0, "A");
    canvas.moveLayerAndRefresh (0, 1);
    canvas.selectLayerContents (0);
    canvas.sendComponentToBack (1);
    canvas.bringComponentToFront (1);
    canvas.setActiveLayerIndex (3);
    canvas.setLayerVisible (0, false);
    canvas.setLayerLocked (0, true);
    canvas.setLayerOpacity (0, 0.5f);
    canvas.setLayerGroupVisible ("layerGroup_x", false);
    canvas.setLayerGroupLocked ("layerGroup_x", true);
    canvas.setLayerGroupOpacity ("layerGroup_x", 0.5f);
    canvas.setLayerGroupExpanded ("layerGroup_x", false);

    EXPECT_EQ (root.getNumChildren(), 0);
    EXPECT_EQ (root.getNumProperties(), 0);
    EXPECT_EQ (canvas.countLayers(), 0);
}
