/*
 * Builds small GUI state trees, opens a GUIView on them and checks that the canvas and its designs
 * keep step with the tree. A test usually adds layers and component nodes first, creates the
 * canvas, then either writes to the tree or calls the canvas, and reads the result back from both
 * sides. Component nodes are siblings below the GUI node and refer to their layer, panel or tab
 * page by id, while the selection refers to components by number. The undo history is one shared
 * object, so it is cleared before a test starts and again after a canvas has loaded, which lets a
 * single undo stand for the step under test.
 */
#include "Canvas/GUIView.h"

#include <GUI/GuiLayoutTree.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/EmbeddedImageNames.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{
// The id serves as the layer's name as well. Components join the layer by carrying the same string
// in their own layerID, so ids must differ within one test. The returned tree is not attached to
// anything; the caller decides whether it goes directly below LAYERS or into a group.
juce::ValueTree mirrorTestLayer (const juce::String& id, bool visible = true, bool locked = false,
                                 double opacity = 1.0)
{
    return juce::ValueTree (IDs::LAYER, { { IDs::layerID, id },
                                          { IDs::layerName, id },
                                          { IDs::layerVisible, visible },
                                          { IDs::layerLocked, locked },
                                          { IDs::opacity, opacity } });
}

// A group is identified by layerGroupID and carries no layerID, so components are put on the
// layers inside it and never on the group. It starts empty and without a locked property; a test
// that needs a locked group sets layerLocked afterwards.
juce::ValueTree mirrorTestGroup (const juce::String& id, bool visible, double opacity)
{
    return juce::ValueTree (IDs::LAYERGROUP, { { IDs::layerGroupID, id },
                                               { IDs::layerName, id },
                                               { IDs::layerVisible, visible },
                                               { IDs::opacity, opacity } });
}

// The node has no compIndex and no parent yet. addComponent numbers and attaches it; tests that
// need a component-like node in another place append it themselves. The fixed size of 60 by 60 is
// what the bounds checks count on.
juce::ValueTree mirrorTestNode (const juce::Identifier& type, int x, int y, const juce::String& layerId)
{
    return juce::ValueTree (
        type, { { IDs::x, x }, { IDs::y, y }, { IDs::w, 60 }, { IDs::h, 60 }, { IDs::layerID, layerId } });
}

// ValueTree objects are handles to shared nodes, so gui, layers and the nodes a test keeps see the
// writes the canvas makes, and the other way round. The declaration order matters: layers is
// looked up in gui and must be initialised after it.
struct CanvasTreeMirrorTest : ::testing::Test
{
    juce::ValueTree root{ IDs::KAVRINO_STATE };
    juce::ValueTree gui = createDefaultGuiStateWithImages();
    juce::ValueTree layers = gui.getChildWithName (IDs::LAYERS);

    // KUndoManager is a single instance that outlives the fixture, so steps recorded by an earlier
    // test would otherwise still be there to undo.
    void SetUp() override
    {
        root.appendChild (gui, nullptr);
        KUndoManager::getInstance()->clearUndoHistory();
    }

    // Adds the component without the undo manager, so that setting up leaves no step behind. It
    // can be called before the canvas exists, and the returned handle stays usable for later
    // writes and checks.
    juce::ValueTree addComponent (const juce::Identifier& type, int x, int y, const juce::String& layerId)
    {
        auto node = mirrorTestNode (type, x, y, layerId);
        // The count includes bookkeeping children such as LAYERS and IMAGES, so these numbers rise
        // in child order but start above 1. The canvas renumbers components from 1 when it loads,
        // which is why tests can select { 1, 2 } after makeCanvas.
        node.setProperty (IDs::compIndex, gui.getNumChildren() + 1, nullptr);
        gui.appendChild (node, nullptr);
        return node;
    }

    // Call this after the nodes are in place when the test is about loading. The canvas gets a
    // real size here; a test that has to see it without an area constructs GUIView itself. As a
    // local of the test, the canvas is destroyed before the fixture's trees.
    std::unique_ptr<GUIView> makeCanvas()
    {
        auto canvas = std::make_unique<GUIView> (root, nullptr);
        canvas->setSize (800, 600);
        // The layer repair names the layers after their components; those steps are not the test's.
        KUndoManager::getInstance()->clearUndoHistory();
        return canvas;
    }

    // Finds the design through its node, so a check does not depend on list positions that shift
    // when components come and go. The pointer is not owned and is null when the node has no
    // design.
    static DesignWrapper* designOf (GUIView& canvas, const juce::ValueTree& node)
    {
        return canvas.getDesigns().findDesignForNode (node);
    }
};
} // namespace

TEST_F (CanvasTreeMirrorTest, LoadsAndPlacesDesignsWithoutAnImagesChild)
{
    // This has to happen before makeCanvas, since the point is that loading copes with a GUI node
    // that lacks the child.
    gui.removeChild (gui.getChildWithName (IDs::IMAGES), nullptr);
    layers.appendChild (mirrorTestLayer ("layer_a"), nullptr);
    auto knob = addComponent (IDs::KNOB, 30, 40, "layer_a");
    // A node without w takes its width from the older property.
    auto label = addComponent (IDs::LABEL, 100, 120, "layer_a");
    // Only the width falls back: the expected bounds take 90 from the older property and still 60
    // from h.
    label.removeProperty (IDs::w, nullptr);
    label.setProperty (IDs::width, 90, nullptr);

    auto canvas = makeCanvas();

    ASSERT_EQ (canvas->getDesigns().knobs.size(), 1);
    ASSERT_EQ (canvas->getDesigns().labels.size(), 1);
    // These are ASSERTs because the lines below dereference the designs; a missing one then fails
    // the test instead of crashing the run.
    ASSERT_NE (designOf (*canvas, knob), nullptr);
    ASSERT_NE (designOf (*canvas, label), nullptr);
    EXPECT_EQ (designOf (*canvas, knob)->getBounds(), juce::Rectangle<int> (30, 40, 60, 60));
    EXPECT_EQ (designOf (*canvas, label)->getBounds(), juce::Rectangle<int> (100, 120, 90, 60));

    // A later write of the geometry moves the design with it.
    knob.setProperty (IDs::h, 75, nullptr);
    EXPECT_EQ (designOf (*canvas, knob)->getBounds(), juce::Rectangle<int> (30, 40, 60, 75));
}

TEST_F (CanvasTreeMirrorTest, RenumberingKeepsTheSelectionOnItsNodes)
{
    layers.appendChild (mirrorTestLayer ("layer_a"), nullptr);
    auto first = addComponent (IDs::KNOB, 0, 0, "layer_a");
    auto second = addComponent (IDs::KNOB, 100, 0, "layer_a");
    auto third = addComponent (IDs::KNOB, 200, 0, "layer_a");
    auto canvas = makeCanvas();

    // Bookkeeping children carry no component numbers or layers.
    auto images = gui.getChildWithName (IDs::IMAGES);
    // Puts stray properties on a node that is not a component. refreshComponentOrder has to strip
    // them, as the two hasProperty checks further down show; otherwise the node could be taken for
    // a numbered member of layer_a.
    images.setProperty (IDs::compIndex, 9, nullptr);
    images.setProperty (IDs::layerID, "layer_a", nullptr);

    // The selection holds component numbers, so a removal has to translate it. Old number 3
    // follows its node and becomes 2, while old number 2 goes away with its node, giving { 2 }.
    // Left as they were, the numbers would include 3, which names nothing, and a 2 that now names
    // a different component.
    canvas->getSelection() = { 3, 2 };
    gui.setProperty (IDs::selectedComp, 3, nullptr);
    gui.removeChild (second, nullptr);
    canvas->refreshComponentOrder();

    EXPECT_EQ ((int) first[IDs::compIndex], 1);
    EXPECT_EQ ((int) third[IDs::compIndex], 2);
    EXPECT_EQ (canvas->getSelection(), juce::Array<int> ({ 2 }));
    EXPECT_EQ ((int) gui[IDs::selectedComp], 2);
    EXPECT_FALSE (images.hasProperty (IDs::compIndex));
    EXPECT_FALSE (images.hasProperty (IDs::layerID));
    EXPECT_EQ (canvas->getDesigns().knobs.size(), 2);

    // The selected node itself gone: selectedComp drops to 0.
    gui.removeChild (third, nullptr);
    canvas->refreshComponentOrder();
    EXPECT_TRUE (canvas->getSelection().isEmpty());
    EXPECT_EQ ((int) gui[IDs::selectedComp], 0);
}

// Sets up one component for each reason to hide, fade or lock it, then checks them all on one
// canvas, first in design mode and then in preview.
TEST_F (CanvasTreeMirrorTest, VisibilityFollowsLayersGroupsPanelsAndTabs)
{
    layers.appendChild (mirrorTestLayer ("shown"), nullptr);
    layers.appendChild (mirrorTestLayer ("hidden", false), nullptr);
    layers.appendChild (mirrorTestLayer ("locked", true, true), nullptr);
    auto hiddenGroup = mirrorTestGroup ("group_hidden", false, 1.0);
    hiddenGroup.appendChild (mirrorTestLayer ("in_hidden_group"), nullptr);
    layers.appendChild (hiddenGroup, nullptr);
    // The opacities of component, layer and group multiply. The faded knob's own 1.5 counts as 1,
    // so the result is 1 * 0.5 * 0.5 = 0.25; without the clamp it would be 0.375.
    auto fadedGroup = mirrorTestGroup ("group_faded", true, 0.5);
    fadedGroup.appendChild (mirrorTestLayer ("in_faded_group", true, false, 0.5), nullptr);
    layers.appendChild (fadedGroup, nullptr);

    auto plain = addComponent (IDs::KNOB, 0, 0, "shown");
    auto onHiddenLayer = addComponent (IDs::KNOB, 70, 0, "hidden");
    auto onLockedLayer = addComponent (IDs::KNOB, 140, 0, "locked");
    auto inHiddenGroup = addComponent (IDs::KNOB, 210, 0, "in_hidden_group");
    auto faded = addComponent (IDs::KNOB, 280, 0, "in_faded_group");
    faded.setProperty (IDs::opacity, 1.5, nullptr); // clamped to 1 before the layers apply
    auto ownFaded = addComponent (IDs::KNOB, 350, 0, "shown");
    ownFaded.setProperty (IDs::opacity, 0.4, nullptr);

    auto panel = addComponent (IDs::PanelContainer, 0, 200, "shown");
    panel.setProperty (IDs::panelId, "p1", nullptr);
    // A hidden panel is treated differently from its contents in design mode: the panel itself
    // stays on the canvas at alpha 0.35 and keeps taking clicks, while the knob inside disappears.
    // In preview both are gone.
    panel.setProperty (IDs::visible, false, nullptr);
    auto inHiddenPanel = addComponent (IDs::KNOB, 10, 230, "shown");
    inHiddenPanel.setProperty (IDs::parentPanelId, "p1", nullptr);

    auto tabs = addComponent (IDs::TABBEDCONTAINER, 300, 200, "shown");
    juce::ValueTree tabList (IDs::TABS);
    tabList.appendChild (juce::ValueTree (IDs::TAB, { { IDs::tabId, "t1" }, { IDs::tabName, "One" } }),
                         nullptr);
    tabList.appendChild (juce::ValueTree (IDs::TAB, { { IDs::tabId, "t2" }, { IDs::tabName, "Two" } }),
                         nullptr);
    tabs.appendChild (tabList, nullptr);
    // The index is a position in TABS, so 0 makes t1 the active page. Components name their page
    // by tabId instead, and an id that matches no tab is treated like an inactive page, so that
    // component is hidden.
    tabs.setProperty (IDs::activeTabIndex, 0, nullptr);
    tabs.setProperty (IDs::tabbedContainerIndex, 0, nullptr);
    auto onActiveTab = addComponent (IDs::KNOB, 310, 240, "shown");
    onActiveTab.setProperty (IDs::parentTabId, "t1", nullptr);
    auto onOtherTab = addComponent (IDs::KNOB, 380, 240, "shown");
    onOtherTab.setProperty (IDs::parentTabId, "t2", nullptr);
    auto onUnknownTab = addComponent (IDs::KNOB, 450, 240, "shown");
    onUnknownTab.setProperty (IDs::parentTabId, "nowhere", nullptr);

    auto canvas = makeCanvas();

    // editAlpha and editClicks are compared only when editShown is true. In the rows for hidden
    // components these two values are fillers that no check reads.
    struct Case
    {
        const char* what;
        juce::ValueTree node;
        bool editShown, editClicks;
        float editAlpha;
        bool previewShown;
    };

    const Case cases[] = {
        { "plain", plain, true, true, 1.0f, true },
        { "hidden layer", onHiddenLayer, false, false, 1.0f, false },
        { "locked layer", onLockedLayer, true, false, 1.0f, true },
        { "hidden group", inHiddenGroup, false, false, 1.0f, false },
        { "group opacities", faded, true, true, 0.25f, true },
        { "own opacity", ownFaded, true, true, 0.4f, true },
        { "hidden panel", panel, true, true, 0.35f, false },
        { "inside hidden panel", inHiddenPanel, false, false, 1.0f, false },
        { "active tab", onActiveTab, true, true, 1.0f, true },
        { "other tab", onOtherTab, false, false, 1.0f, false },
        { "unknown tab", onUnknownTab, false, false, 1.0f, false },
    };

    for (const auto& c : cases)
    {
        auto* design = designOf (*canvas, c.node);
        ASSERT_NE (design, nullptr) << c.what;
        EXPECT_EQ (design->isVisible(), c.editShown) << c.what;

        if (c.editShown)
        {
            // JUCE stores a component's alpha in 8 bits, so a value such as 0.35 comes back
            // rounded to the nearest of 256 levels. The tolerance of 0.01 covers that rounding and
            // still separates the expected values.
            EXPECT_NEAR (design->getAlpha(), c.editAlpha, 0.01f) << c.what;
            bool self = false, children = false;
            design->getInterceptsMouseClicks (self, children);
            EXPECT_EQ (self, c.editClicks) << c.what;
            EXPECT_EQ (children, c.editClicks) << c.what;
        }
    }

    // The same canvas switches mode with no write to the tree, so the designs' visibility has to
    // be worked out again by the switch itself.
    canvas->setPreviewMode (true);

    for (const auto& c : cases)
        EXPECT_EQ (designOf (*canvas, c.node)->isVisible(), c.previewShown) << c.what << " (preview)";

    // Live, a locked layer no longer keeps the mouse away.
    bool self = false, children = false;
    designOf (*canvas, onLockedLayer)->getInterceptsMouseClicks (self, children);
    EXPECT_TRUE (self);
}

// The component of the front layer is added first on purpose. Stacking by child order alone would
// put it at the bottom, so the first check passes only if layer order takes precedence; the second
// shows that within one layer a later component stands above an earlier one.
TEST_F (CanvasTreeMirrorTest, FirstLayerStandsAboveLaterLayersWhateverTheChildOrder)
{
    layers.appendChild (mirrorTestLayer ("front"), nullptr);
    layers.appendChild (mirrorTestLayer ("back"), nullptr);
    auto onFront = addComponent (IDs::KNOB, 0, 0, "front");
    auto onBackA = addComponent (IDs::KNOB, 20, 0, "back");
    auto onBackB = addComponent (IDs::KNOB, 40, 0, "back");
    auto canvas = makeCanvas();

    // In JUCE a higher child index is drawn later and so lies further in front.
    const auto stackIndex = [&] (const juce::ValueTree& node)
    { return canvas->getIndexOfChildComponent (designOf (*canvas, node)); };

    EXPECT_GT (stackIndex (onFront), stackIndex (onBackB));
    EXPECT_GT (stackIndex (onBackB), stackIndex (onBackA));

    // Moving the back layer to the front of the order restacks.
    layers.moveChild (1, 0, nullptr);
    canvas->updateComponentVisibility();
    EXPECT_GT (stackIndex (onBackA), stackIndex (onFront));
}

TEST_F (CanvasTreeMirrorTest, MovingOneSelectedComponentMovesTheSelectionInOneStep)
{
    layers.appendChild (mirrorTestLayer ("layer_a"), nullptr);
    auto moved = addComponent (IDs::KNOB, 10, 10, "layer_a");
    auto follower = addComponent (IDs::KNOB, 100, 50, "layer_a");
    auto bystander = addComponent (IDs::KNOB, 300, 300, "layer_a");
    auto canvas = makeCanvas();
    canvas->getSelection() = { 1, 2 };

    // Opens one transaction for the two writes and for the follower writes they trigger. The
    // single undo below then has to bring back both components, not only the one that was written
    // directly.
    beginUndoTransaction ("Move");
    // The follower takes over the difference, not the position: x goes from 10 to 25, so 100 + 15
    // = 115, and y from 10 to 6, so 50 - 4 = 46. The third knob is not selected and stays at 300.
    moved.setProperty (IDs::x, 25, KUndoManager::getInstance());
    moved.setProperty (IDs::y, 6, KUndoManager::getInstance());

    EXPECT_EQ ((int) follower[IDs::x], 115);
    EXPECT_EQ ((int) follower[IDs::y], 46);
    EXPECT_EQ ((int) bystander[IDs::x], 300);
    EXPECT_EQ (designOf (*canvas, follower)->getPosition(), juce::Point<int> (115, 46));

    undoLastTransaction();
    EXPECT_EQ ((int) moved[IDs::x], 10);
    EXPECT_EQ ((int) follower[IDs::x], 100);
    EXPECT_EQ ((int) follower[IDs::y], 50);

    // A nudge writes every component itself: the group move stays out of it.
    {
        // The suspension lasts as long as this object lives, hence the extra block. Both knobs are
        // still selected here, so without it the follower would move along with the write below.
        const CanvasTreeMirror::GroupMoveSuspender suspender (canvas->getMirror());
        moved.setProperty (IDs::x, 20, nullptr);
    }
    EXPECT_EQ ((int) follower[IDs::x], 100);

    // Alone in the selection, a component moves alone.
    canvas->getSelection() = { 1 };
    moved.setProperty (IDs::x, 50, nullptr);
    EXPECT_EQ ((int) follower[IDs::x], 100);
}

TEST_F (CanvasTreeMirrorTest, APanelCarriesItsContents)
{
    layers.appendChild (mirrorTestLayer ("layer_a"), nullptr);
    auto panel = addComponent (IDs::PanelContainer, 50, 50, "layer_a");
    panel.setProperty (IDs::panelId, "p1", nullptr);
    auto inside = addComponent (IDs::KNOB, 60, 80, "layer_a");
    inside.setProperty (IDs::parentPanelId, "p1", nullptr);
    auto outside = addComponent (IDs::KNOB, 400, 80, "layer_a");
    auto canvas = makeCanvas();

    // Selected together, the content still moves only once.
    canvas->getSelection() = { 1, 2 };
    // The panel moves by 10. The knob qualifies twice, as a selected component and as content of
    // the panel, yet goes from 60 to 70 and not to 80.
    panel.setProperty (IDs::x, 60, KUndoManager::getInstance());

    EXPECT_EQ ((int) inside[IDs::x], 70);
    EXPECT_EQ ((int) outside[IDs::x], 400);

    // With nothing selected the content still follows, here by -10 from 80 to 70, so carrying
    // contents does not depend on the selection.
    canvas->getSelection().clear();
    panel.setProperty (IDs::y, 40, KUndoManager::getInstance());
    EXPECT_EQ ((int) inside[IDs::y], 70);
}

TEST_F (CanvasTreeMirrorTest, AComponentOnALockedLayerSnapsBack)
{
    layers.appendChild (mirrorTestLayer ("locked", true, true), nullptr);
    layers.appendChild (mirrorTestLayer ("free"), nullptr);
    auto lockedKnob = addComponent (IDs::KNOB, 40, 30, "locked");
    auto freeKnob = addComponent (IDs::KNOB, 200, 30, "free");
    auto canvas = makeCanvas();

    // Each write is taken back on its own, in the tree and in the design. Checking only the design
    // would miss a node that kept 300 and would be placed there at the next load.
    lockedKnob.setProperty (IDs::x, 300, KUndoManager::getInstance());
    lockedKnob.setProperty (IDs::y, 5, KUndoManager::getInstance());

    EXPECT_EQ ((int) lockedKnob[IDs::x], 40);
    EXPECT_EQ ((int) lockedKnob[IDs::y], 30);
    EXPECT_EQ (designOf (*canvas, lockedKnob)->getPosition(), juce::Point<int> (40, 30));

    // Dragging a selected free one does not drag the locked one along either.
    canvas->getSelection() = { 1, 2 };
    // A locked member of the selection does not hold up the others: the free knob keeps its new x
    // of 210, and only the locked one is left out of the group move.
    freeKnob.setProperty (IDs::x, 210, KUndoManager::getInstance());
    EXPECT_EQ ((int) freeKnob[IDs::x], 210);
    EXPECT_EQ ((int) lockedKnob[IDs::x], 40);
}

TEST_F (CanvasTreeMirrorTest, SelectingByClickAndByTab)
{
    layers.appendChild (mirrorTestLayer ("layer_a"), nullptr);
    for (int i = 0; i < 3; ++i)
        addComponent (IDs::KNOB, i * 70, 0, "layer_a")
            .setProperty (IDs::linkID, "link" + juce::String (i + 1), nullptr);

    auto canvas = makeCanvas();
    juce::StringArray announced;
    // Records the id and the number of each report in order, so the comparison below also catches
    // a missing, doubled or swapped one.
    canvas->onComponentSelected = [&] (const juce::String& linkID, int compIndex)
    { announced.add (linkID + "/" + juce::String (compIndex)); };

    // The second argument decides between replacing the selection (false) and toggling the
    // component in it (true). selectedComp follows the component added last and, when that one is
    // toggled out, falls back to the one that remains.
    canvas->selectComponent (2, false);
    canvas->selectComponent (3, true);
    EXPECT_EQ (canvas->getSelection(), juce::Array<int> ({ 2, 3 }));
    EXPECT_EQ ((int) gui[IDs::selectedComp], 3);

    canvas->selectComponent (3, true); // toggled out again
    EXPECT_EQ (canvas->getSelection(), juce::Array<int> ({ 2 }));
    EXPECT_EQ ((int) gui[IDs::selectedComp], 2);

    canvas->selectComponent (1, false);
    EXPECT_EQ (canvas->getSelection(), juce::Array<int> ({ 1 }));
    // Each change of selectedComp is reported by the tree mirror, then the click itself.
    EXPECT_EQ (announced, juce::StringArray ({ "link2/2", "link2/2", "link3/3", "link3/3", "link2/2",
                                               "link3/3", "link1/1", "link1/1" }));

    struct Step
    {
        bool forward;
        int expected;
    };

    // From 1: back wraps to 3, forward wraps to 1.
    for (const auto& step : { Step{ false, 3 }, Step{ true, 1 }, Step{ true, 2 } })
    {
        EXPECT_TRUE (canvas->selectNextComponent (step.forward));
        EXPECT_EQ (canvas->getSelection(), juce::Array<int> ({ step.expected }));
    }

    // Nothing selected: forward starts at the first.
    canvas->getSelection().clear();
    gui.setProperty (IDs::selectedComp, 0, nullptr);
    EXPECT_TRUE (canvas->selectNextComponent (true));
    EXPECT_EQ ((int) gui[IDs::selectedComp], 1);
}

TEST_F (CanvasTreeMirrorTest, TabWithoutComponentsIsNotUsed)
{
    // The canvas is loaded without a component node. selectNextComponent then returns false and
    // leaves the selection empty, so a caller can tell that there was nothing to step to.
    auto canvas = makeCanvas();
    EXPECT_FALSE (canvas->selectNextComponent (true));
    EXPECT_TRUE (canvas->getSelection().isEmpty());
}

// p1 and p2 share a toggle group and p3 is in another, so showing p2 has to hide p1 and leave p3
// alone.
TEST_F (CanvasTreeMirrorTest, ShowingAPanelHidesTheOthersOfItsToggleGroup)
{
    layers.appendChild (mirrorTestLayer ("layer_a"), nullptr);
    const char* ids[] = { "p1", "p2", "p3" };
    const char* groups[] = { "g", "g", "other" };
    juce::Array<juce::ValueTree> panels;

    for (int i = 0; i < 3; ++i)
    {
        auto panel = addComponent (IDs::PanelContainer, i * 210, 0, "layer_a");
        panel.setProperty (IDs::panelId, ids[i], nullptr);
        panel.setProperty (IDs::panelToggleGroup, groups[i], nullptr);
        panels.add (panel);
    }

    auto canvas = makeCanvas();
    // Preview is needed for the isVisible checks below: in design mode a hidden panel stays on the
    // canvas at reduced alpha and would still count as visible.
    canvas->setPreviewMode (true);

    canvas->setPanelShown ("p2", true);
    EXPECT_FALSE ((bool) panels[0][IDs::visible]);
    EXPECT_TRUE ((bool) panels[1][IDs::visible]);
    // Asks for the property itself, because a missing one also converts to false. That it is
    // absent proves the third panel was not written at all.
    EXPECT_FALSE (panels[2].hasProperty (IDs::visible));
    EXPECT_FALSE (designOf (*canvas, panels[0])->isVisible());
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Show Panel");

    canvas->setPanelShown ("p2", false);
    EXPECT_FALSE ((bool) panels[1][IDs::visible]);
    EXPECT_FALSE (designOf (*canvas, panels[1])->isVisible());
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Hide Panel");

    // Takes back only the hiding. Showing and hiding are separate steps, so p2 is visible again,
    // as the show had left it.
    undoLastTransaction();
    EXPECT_TRUE ((bool) panels[1][IDs::visible]);
}

TEST_F (CanvasTreeMirrorTest, ShowingOneBrowserModeHidesTheOther)
{
    layers.appendChild (mirrorTestLayer ("layer_a"), nullptr);
    auto preset = addComponent (IDs::ASSETBROWSER, 0, 0, "layer_a");
    preset.setProperty (IDs::browserMode, "preset", nullptr);
    auto expansion = addComponent (IDs::ASSETBROWSER, 300, 0, "layer_a"); // no mode: expansion
    auto canvas = makeCanvas();

    struct Step
    {
        const char* mode;
        bool show;
        bool presetVisible, expansionVisible;
    };

    // The rows run in order on one canvas, each starting from what the last one left. The third
    // shows that hiding a mode does not bring the other one back, and the fourth that a mode can
    // be shown again from a state where both are hidden.
    const Step steps[] = {
        { "expansion", true, false, true },   { "preset", true, true, false },
        { "preset", false, false, false },    { "expansion", true, false, true },
        { "expansion", false, false, false },
    };

    for (const auto& step : steps)
    {
        canvas->setBrowserVisible (step.mode, step.show);
        // A browser without the property counts as shown, so the default of true is used for a
        // node that has not been written yet.
        EXPECT_EQ ((bool) preset.getProperty (IDs::visible, true), step.presetVisible) << step.mode;
        EXPECT_EQ ((bool) expansion.getProperty (IDs::visible, true), step.expansionVisible) << step.mode;
        EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(),
                   step.show ? "Show Browser" : "Hide Browser");
    }
}

//==============================================================================
namespace
{
// Every component numbered 1..n in child order, every design at the list position its node
// names, and the selection naming existing components only.
void expectMirrorBookkeeping (GUIView& canvas, const juce::String& step)
{
    auto& gui = canvas.getGuiNode();
    int expected = 1;

    for (const auto& node : getComponentNodes (gui))
    {
        EXPECT_EQ ((int) node[IDs::compIndex], expected++) << step;
        EXPECT_NE (canvas.getDesigns().findComponentForNode (node), nullptr)
            << step << ": " << node.getType().toString();
    }

    // The lambda is generic because the lists hold different design types. Positions count from 0
    // within one kind, unlike compIndex, which counts from 1 across all kinds.
    const auto expectListPositions = [&step] (const auto& list, const juce::Identifier& property)
    {
        for (int i = 0; i < list.size(); ++i)
            EXPECT_EQ ((int) list[i]->getNode()[property], i) << step << ": " << property.toString();
    };

    auto& designs = canvas.getDesigns();
    expectListPositions (designs.knobs, IDs::knobIndex);
    expectListPositions (designs.faders, IDs::faderIndex);
    expectListPositions (designs.labels, IDs::labelIndex);

    for (auto index : canvas.getSelection())
        EXPECT_TRUE (canvas.findComponentNode (index).isValid()) << step << ": selected " << index;
}

// Puts membership and order into one string, so a single comparison catches a lost, extra or
// misplaced component. A node without a name still adds an entry and shows up as a surplus
// separator.
juce::String mirrorNamesInOrder (const juce::ValueTree& gui)
{
    juce::StringArray names;

    for (const auto& node : getComponentNodes (gui))
        names.add (node[IDs::name].toString());

    return names.joinIntoString (" ");
}

// Returns the first match in child order. Names can repeat, for example after a paste, and the
// earlier node then wins. Without a match the tree is invalid, and reading a number property from
// it gives 0, so callers check isValid where that matters.
juce::ValueTree mirrorNamedNode (const juce::ValueTree& gui, const juce::String& name)
{
    for (const auto& node : getComponentNodes (gui))
        if (node[IDs::name].toString() == name)
            return node;

    return {};
}

// Writes a small transparent picture as PNG and stores it as base64 text, which makes the entry
// hold real image data. The entry's type is the key made from the name, since a name such as "3D
// Knob" contains a space and cannot serve as an identifier itself.
juce::ValueTree mirrorImageEntry (const juce::String& name)
{
    juce::Image image (juce::Image::ARGB, 4, 4, true);
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (image, png);
    return juce::ValueTree (
        getEmbeddedImageKey (name),
        { { IDs::imageData, png.getMemoryBlock().toBase64Encoding() }, { IDs::imageScale, 1.0 } });
}
} // namespace

// Runs a chain of edits on one canvas and checks numbering, list positions and selection after
// each. A row relies on the tree and the undo history left by the rows before it, so rows cannot
// be reordered or dropped without changing the expected names.
TEST_F (CanvasTreeMirrorTest, AddsDeletesPastesAndUndosKeepTheNumberingAndTheSelection)
{
    layers.appendChild (mirrorTestLayer ("layer_a"), nullptr);
    addComponent (IDs::KNOB, 0, 0, "layer_a").setProperty (IDs::name, "A", nullptr);
    addComponent (IDs::FADER, 100, 0, "layer_a").setProperty (IDs::name, "B", nullptr);
    addComponent (IDs::KNOB, 200, 0, "layer_a").setProperty (IDs::name, "C", nullptr);
    addComponent (IDs::LABEL, 300, 0, "layer_a").setProperty (IDs::name, "L", nullptr);
    auto canvas = makeCanvas();
    KUndoManager::getInstance()->clearUndoHistory();

    // Looks the number up at the time of the call, because deletes and undos shift it from one
    // step to the next.
    const auto compIndexOf = [this] (const juce::String& name)
    { return (int) mirrorNamedNode (gui, name)[IDs::compIndex]; };

    const auto selectByName = [&] (const juce::StringArray& names)
    {
        canvas->getSelection().clear();

        for (const auto& name : names)
            canvas->getSelection().add (compIndexOf (name));
    };

    // keepsSelection is false for the add and the paste, where the check that C and D remain
    // selected is skipped. The other bookkeeping checks still apply to those steps.
    struct Step
    {
        const char* what;
        std::function<void()> act;
        const char* namesAfter;
        bool keepsSelection = true;
    };

    // "delete two selected" acts on C and D because the loop has just selected them. The undo
    // after it restores both at once, which shows that deleting several components is one step.
    const Step steps[] = {
        { "add a knob",
          [&]
          {
              canvas->addKnob (500, 300);
              // Names the new knob without the undo manager, so the later undos meet only the
              // canvas's own steps. The new node is the last component in child order.
              getComponentNodes (gui).getLast().setProperty (IDs::name, "D", nullptr);
          },
          "A B C L D", false },
        { "delete the first knob", [&] { canvas->deleteComponent (compIndexOf ("A"), {}); }, "B C L D" },
        { "paste a copy of the label",
          [&]
          {
              // The label is selected only for the copy. C and D are selected again before
              // pasting, and the copy carries its name along, hence the second L at the end of the
              // expected names.
              selectByName ({ "L" });
              canvas->copySelectionToClipboard();
              selectByName ({ "C", "D" });
              canvas->pasteComponents (-1, -1);
          },
          "B C L D L", false },
        { "undo the paste", [] { undoLastTransaction(); }, "B C L D" },
        { "undo the delete", [] { undoLastTransaction(); }, "A B C L D" },
        { "redo the delete", [] { redoLastTransaction(); }, "B C L D" },
        { "delete two selected", [&] { canvas->deleteSelectedComponents(); }, "B L" },
        { "undo the two", [] { undoLastTransaction(); }, "B C L D" },
    };

    for (const auto& step : steps)
    {
        // The selection, held as numbers, follows C and D while they exist.
        const auto bothSelected =
            mirrorNamedNode (gui, "C").isValid() && mirrorNamedNode (gui, "D").isValid();

        if (bothSelected)
            selectByName ({ "C", "D" });

        step.act();

        EXPECT_EQ (mirrorNamesInOrder (gui), step.namesAfter) << step.what;
        expectMirrorBookkeeping (*canvas, step.what);

        if (bothSelected && step.keepsSelection && mirrorNamedNode (gui, "C").isValid())
        {
            EXPECT_EQ (canvas->getSelection(), juce::Array<int> ({ compIndexOf ("C"), compIndexOf ("D") }))
                << step.what;
        }
    }
}

// Knobs and panels are added alternately, so a position within a kind differs from the position
// among all children. The nodes are taken out of the tree directly, with no call to the canvas:
// the renumbering has to come from the removal itself.
TEST_F (CanvasTreeMirrorTest, ARemovalRenumbersTheRemainingDesignsOfItsKind)
{
    layers.appendChild (mirrorTestLayer ("layer_a"), nullptr);
    juce::Array<juce::ValueTree> knobs, panels, sequencers;

    for (int i = 0; i < 3; ++i)
    {
        knobs.add (addComponent (IDs::KNOB, i * 70, 0, "layer_a"));
        auto panel = addComponent (IDs::PanelContainer, i * 210, 100, "layer_a");
        panel.setProperty (IDs::panelId, "p" + juce::String (i), nullptr);
        panels.add (panel);
    }

    for (int i = 0; i < 2; ++i)
        sequencers.add (addComponent (IDs::StepSequencer, 0, 300 + i * 100, "layer_a"));

    auto canvas = makeCanvas();
    ASSERT_EQ (canvas->getDesigns().stepSequencers.size(), 2);

    gui.removeChild (knobs[1], nullptr);
    gui.removeChild (panels[0], nullptr);
    gui.removeChild (sequencers[0], nullptr);

    // Positions close up within each kind. Without the middle knob the last one goes from 2 to 1
    // and the first stays 0; without the first panel the other two go from 1 and 2 to 0 and 1.
    EXPECT_EQ ((int) knobs[0][IDs::knobIndex], 0);
    EXPECT_EQ ((int) knobs[2][IDs::knobIndex], 1);
    EXPECT_EQ ((int) panels[1][IDs::index], 0);
    EXPECT_EQ ((int) panels[2][IDs::index], 1);
    EXPECT_EQ ((int) sequencers[1][IDs::stepSequencerIndex], 0);
    EXPECT_EQ (canvas->getDesigns().knobs.size(), 2);
    EXPECT_EQ (canvas->getDesigns().panelContainers.size(), 2);
    EXPECT_EQ (canvas->getDesigns().stepSequencers.size(), 1);
    expectMirrorBookkeeping (*canvas, "after the removals");
}

TEST_F (CanvasTreeMirrorTest, ChildrenAddedBelowOtherNodesGetNoDesign)
{
    layers.appendChild (mirrorTestLayer ("layer_a"), nullptr);
    auto tabs = addComponent (IDs::TABBEDCONTAINER, 0, 0, "layer_a");
    tabs.appendChild (juce::ValueTree (IDs::TABS), nullptr);
    auto canvas = makeCanvas();
    // Taken as a baseline after loading, because the canvas already has the tabbed container's
    // design among its children.
    const auto designsBefore = canvas->getNumChildComponents();

    // Even a node that looks like a component, below anything but the GUI node.
    tabs.getChildWithName (IDs::TABS).appendChild (juce::ValueTree (IDs::TAB, { { IDs::tabId, "t1" } }),
                                                   nullptr);
    layers.appendChild (mirrorTestNode (IDs::KNOB, 0, 0, "layer_a"), nullptr);
    gui.getChildWithName (IDs::IMAGES).appendChild (mirrorTestNode (IDs::KNOB, 0, 0, "layer_a"), nullptr);

    EXPECT_EQ (canvas->getNumChildComponents(), designsBefore);
    EXPECT_EQ (canvas->getDesigns().knobs.size(), 0);
}

// Each row ends with the removal redone, so the next one works on a canvas that has lost the
// component and possibly its layer. This also shows that recorded steps hold up after earlier
// removals.
TEST_F (CanvasTreeMirrorTest, RemovingTheLastComponentOfALayerRemovesTheLayerInTheSameStep)
{
    auto group = mirrorTestGroup ("layerGroup_g", true, 1.0);
    group.appendChild (mirrorTestLayer ("grouped"), nullptr);
    layers.appendChild (mirrorTestLayer ("alone"), nullptr);
    layers.appendChild (group, nullptr);
    layers.appendChild (mirrorTestLayer ("shared"), nullptr);
    layers.appendChild (mirrorTestLayer ("hidden", false), nullptr);
    auto alone = addComponent (IDs::KNOB, 0, 0, "alone");
    auto grouped = addComponent (IDs::KNOB, 70, 0, "grouped");
    auto sharedA = addComponent (IDs::KNOB, 140, 0, "shared");
    addComponent (IDs::KNOB, 210, 0, "shared");
    auto hidden = addComponent (IDs::KNOB, 280, 0, "hidden");
    auto canvas = makeCanvas();

    struct Case
    {
        const char* what;
        juce::ValueTree node;
        const char* layerId;
        bool layerStays;
    };

    const Case cases[] = {
        { "a layer of its own", alone, "alone", false },
        { "a layer inside a group", grouped, "grouped", false },
        { "a layer that still holds another", sharedA, "shared", true },
        { "a hidden layer", hidden, "hidden", false },
    };

    for (const auto& c : cases)
    {
        // The text covers order, nesting and properties, so comparing it after the undo proves
        // that the layer came back at its old place, inside its group where it had one, and with
        // the same state.
        const auto xmlBefore = layers.toXmlString();
        // The number is read from the node at this moment, because the rows before have already
        // shifted it.
        canvas->deleteComponent ((int) c.node[IDs::compIndex], {});

        EXPECT_EQ (findLayerById (gui, c.layerId).isValid(), c.layerStays) << c.what;
        const auto flat = getFlattenedLayers (gui);

        // The layers that remain have to be numbered from 0 without a gap, in flattened order.
        for (int i = 0; i < flat.size(); ++i)
            EXPECT_EQ ((int) flat[i][IDs::layerIndex], i) << c.what;

        // Undone, the component finds its layer again where it was, with its state.
        undoLastTransaction();
        EXPECT_EQ (layers.toXmlString(), xmlBefore) << c.what;
        // Comparing ValueTrees with != asks whether they are different nodes, not whether their
        // contents differ. Only the knob on the hidden layer is expected to come back invisible,
        // since its layer returns hidden.
        EXPECT_EQ (designOf (*canvas, c.node)->isVisible(), c.node != hidden) << c.what;
        redoLastTransaction();
        EXPECT_EQ (findLayerById (gui, c.layerId).isValid(), c.layerStays) << c.what;
    }

    EXPECT_FALSE (group.getChildWithName (IDs::LAYER).isValid());
}

// Layers are added in front without the undo manager (the single adds, the layer panel); a
// recorded layer removal must still take out its own layer when it is redone.
TEST_F (CanvasTreeMirrorTest, ARedoneLayerRemovalTakesItsOwnLayerAfterLayersWereAddedInFront)
{
    layers.appendChild (mirrorTestLayer ("first"), nullptr);
    layers.appendChild (mirrorTestLayer ("second"), nullptr);
    auto first = addComponent (IDs::KNOB, 0, 0, "first");
    auto second = addComponent (IDs::KNOB, 70, 0, "second");
    auto canvas = makeCanvas();

    canvas->deleteComponent ((int) second[IDs::compIndex], {});
    ASSERT_FALSE (findLayerById (gui, "second").isValid());

    undoLastTransaction();
    ASSERT_TRUE (findLayerById (gui, "second").isValid());

    // Two new layers in front, outside the history.
    canvas->addEmptyLayer ("Front 1");
    canvas->addEmptyLayer ("Front 2");
    ASSERT_EQ (canvas->countLayers(), 4);

    redoLastTransaction();
    EXPECT_FALSE (findLayerById (gui, "second").isValid());
    EXPECT_TRUE (findLayerById (gui, "first").isValid());
    EXPECT_EQ (canvas->countLayers(), 3);
    // The remaining component must not have been moved to another layer by the redo.
    EXPECT_EQ (first[IDs::layerID].toString(), "first");

    const auto flat = getFlattenedLayers (gui);

    for (int i = 0; i < flat.size(); ++i)
        EXPECT_EQ ((int) flat[i][IDs::layerIndex], i);

    // And undone again, the layer comes back with its component.
    undoLastTransaction();
    EXPECT_TRUE (findLayerById (gui, "second").isValid());
    EXPECT_EQ (getComponentNodes (gui).size(), 2);
}

TEST_F (CanvasTreeMirrorTest, UnusedImagesLeaveWithTheirLastUserAndComeBackWithUndo)
{
    // Describes one component by its type and the property through which it names an image.
    // Identifiers are held as pointers into IDs, so the table refers to them without copying.
    struct Use
    {
        const juce::Identifier* type;
        const juce::Identifier* property;
        const char* image;
    };

    // The first use is the one deleted and the others stay. entryStays tells for each image name
    // whether its entry is still expected once that component is gone.
    struct Case
    {
        const char* what;
        Use removed;
        std::vector<Use> remaining;
        std::vector<std::pair<const char*, bool>> entryStays;
    };

    // Whether an image is still in use depends on the type and property together, not on the name
    // alone. A meter's on image keeps an entry that a button used as its off image, but a knob's
    // strip image named "cap" does not keep the fader image "cap".
    const Case cases[] = {
        { "the last knob of a strip",
          { &IDs::KNOB, &IDs::stripImageName, "strip" },
          {},
          { { "strip", false } } },
        { "a VU meter shares the strip",
          { &IDs::KNOB, &IDs::stripImageName, "strip" },
          { { &IDs::VUMETER, &IDs::stripImageName, "strip" } },
          { { "strip", true } } },
        { "another knob keeps its own strip",
          { &IDs::KNOB, &IDs::stripImageName, "strip" },
          { { &IDs::KNOB, &IDs::stripImageName, "other" } },
          { { "strip", false }, { "other", true } } },
        { "a meter still shows the off image",
          { &IDs::BUTTON, &IDs::offImageName, "off" },
          { { &IDs::METER, &IDs::onImageName, "off" } },
          { { "off", true } } },
        { "the last fader image", { &IDs::FADER, &IDs::faderImageName, "cap" }, {}, { { "cap", false } } },
        { "a knob does not keep a fader image",
          { &IDs::FADER, &IDs::faderImageName, "cap" },
          { { &IDs::KNOB, &IDs::stripImageName, "cap" } },
          { { "cap", false } } },
        { "the last drum pad image",
          { &IDs::DRUMPAD, &IDs::drumImageName, "pad" },
          {},
          { { "pad", false } } },
        { "a static image's are not looked at",
          { &IDs::STATICIMAGE, &IDs::staticImageName, "picture" },
          {},
          { { "picture", true } } },
        { "a name stored under its key",
          { &IDs::KNOB, &IDs::stripImageName, "3D Knob" },
          {},
          { { "3D Knob", false } } },
    };

    for (const auto& c : cases)
    {
        // Each case gets a tree and a canvas of its own and leaves the fixture's root alone, so no
        // entry or component carries over. The undo manager is still shared, which is why its
        // history is cleared again once the canvas is built.
        juce::ValueTree caseRoot (IDs::KAVRINO_STATE);
        auto caseGui = createDefaultGuiStateWithImages();
        caseRoot.appendChild (caseGui, nullptr);
        auto images = caseGui.getChildWithName (IDs::IMAGES);
        caseGui.getChildWithName (IDs::LAYERS).appendChild (mirrorTestLayer ("layer_a"), nullptr);

        const auto addUse = [&caseGui, &images] (const Use& use)
        {
            auto node = mirrorTestNode (*use.type, 0, 0, "layer_a");
            node.setProperty (*use.property, use.image, nullptr);
            node.setProperty (IDs::compIndex, getComponentNodes (caseGui).size() + 1, nullptr);
            caseGui.appendChild (node, nullptr);

            // Adds an entry only for the first use of a name, so components that share an image
            // share one entry as well.
            if (! findEmbeddedImage (images, use.image).isValid())
                images.appendChild (mirrorImageEntry (use.image), nullptr);

            return node;
        };

        auto removed = addUse (c.removed);

        for (const auto& use : c.remaining)
            addUse (use);

        GUIView canvas (caseRoot, nullptr);
        canvas.setSize (800, 600);
        KUndoManager::getInstance()->clearUndoHistory();

        const auto expectEntries = [&] (bool afterRemoval, const char* when)
        {
            // An entry is expected if it is marked to stay or if the removal is currently undone.
            // After an undo that means all listed entries, and after the delete or redo only the
            // marked ones.
            for (const auto& [name, stays] : c.entryStays)
                EXPECT_EQ (findEmbeddedImage (images, name).isValid(), stays || ! afterRemoval)
                    << c.what << " (" << when << "): " << name;
        };

        canvas.deleteComponent ((int) removed[IDs::compIndex], {});
        expectEntries (true, "deleted");

        // The image goes back with the component, so the knob shows it again; a redo replays the
        // purge once, and undoing that again still restores everything.
        undoLastTransaction();
        expectEntries (false, "undone");
        // The undo puts back the same node and not a copy, so the handle taken before the delete
        // has the GUI node as its parent again. That also lets the loop redo and undo the step
        // further.
        EXPECT_TRUE (removed.getParent() == caseGui) << c.what;
        redoLastTransaction();
        expectEntries (true, "redone");
        undoLastTransaction();
        expectEntries (false, "undone again");
    }
}

// Covers contents at two levels: the inner panel belongs to p1 and the last knob to p2, so the
// knob depends on the outer panel only through the inner one.
TEST_F (CanvasTreeMirrorTest, PanelMovesCarryTheirContentsInOneStep)
{
    layers.appendChild (mirrorTestLayer ("layer_a"), nullptr);
    auto panel = addComponent (IDs::PanelContainer, 50, 50, "layer_a");
    panel.setProperty (IDs::panelId, "p1", nullptr);
    auto inside = addComponent (IDs::KNOB, 60, 80, "layer_a");
    inside.setProperty (IDs::parentPanelId, "p1", nullptr);
    auto nested = addComponent (IDs::PanelContainer, 70, 90, "layer_a");
    nested.setProperty (IDs::panelId, "p2", nullptr);
    nested.setProperty (IDs::parentPanelId, "p1", nullptr);
    auto insideNested = addComponent (IDs::KNOB, 80, 100, "layer_a");
    insideNested.setProperty (IDs::parentPanelId, "p2", nullptr);
    auto unnamed = addComponent (IDs::PanelContainer, 400, 50, "layer_a");
    auto outside = addComponent (IDs::KNOB, 420, 80, "layer_a");
    outside.setProperty (IDs::parentPanelId, "", nullptr);
    auto canvas = makeCanvas();
    auto* undo = KUndoManager::getInstance();

    const auto positionOf = [] (const juce::ValueTree& node) { return getNodeBounds (node).getPosition(); };

    // The first move after loading already carries the contents.
    beginUndoTransaction ("Move panel");
    // The contents move by the panel's difference of 10 and 5. The knob in the inner panel goes
    // from (80, 100) to (90, 105): it moves once, although both the outer and the inner panel have
    // moved.
    panel.setProperty (IDs::x, 60, undo);
    panel.setProperty (IDs::y, 55, undo);

    EXPECT_EQ (positionOf (inside), juce::Point<int> (70, 85));
    EXPECT_EQ (positionOf (nested), juce::Point<int> (80, 95));
    EXPECT_EQ (positionOf (insideNested), juce::Point<int> (90, 105));
    EXPECT_EQ (positionOf (outside), juce::Point<int> (420, 80));
    EXPECT_EQ (designOf (*canvas, inside)->getPosition(), juce::Point<int> (70, 85));

    undoLastTransaction();
    EXPECT_EQ (positionOf (panel), juce::Point<int> (50, 50));
    EXPECT_EQ (positionOf (inside), juce::Point<int> (60, 80));
    EXPECT_EQ (positionOf (insideNested), juce::Point<int> (80, 100));
    // Nothing is left to undo, so the moves of the contents were recorded in the panel's own
    // transaction and not as steps of their own.
    EXPECT_FALSE (undo->canUndo());

    // After the undo the next move starts from where the panel is now.
    beginUndoTransaction ("Move panel");
    // The panel is back at 50, so this is a move by -5 and the knob goes from 60 to 55. Measured
    // from the undone position of 60 it would be -15 and the knob would end at 45.
    panel.setProperty (IDs::x, 45, undo);
    EXPECT_EQ (positionOf (inside), juce::Point<int> (55, 80));

    // Without a panelId a panel moves alone.
    beginUndoTransaction ("Move unnamed");
    unnamed.setProperty (IDs::x, 410, undo);
    EXPECT_EQ (positionOf (outside), juce::Point<int> (420, 80));
}

TEST_F (CanvasTreeMirrorTest, AGroupMoveTakesTabPagesAlongInOneStep)
{
    layers.appendChild (mirrorTestLayer ("layer_a"), nullptr);
    auto moved = addComponent (IDs::KNOB, 10, 10, "layer_a");
    auto container = addComponent (IDs::TABBEDCONTAINER, 200, 200, "layer_a");
    juce::ValueTree tabList (IDs::TABS);
    tabList.appendChild (juce::ValueTree (IDs::TAB, { { IDs::tabId, "t1" } }), nullptr);
    container.appendChild (tabList, nullptr);
    auto onPage = addComponent (IDs::KNOB, 210, 240, "layer_a");
    onPage.setProperty (IDs::parentTabId, "t1", nullptr);
    auto canvas = makeCanvas();
    // Selects the knob and the container but not the component on the page, so that one can move
    // only because its container does.
    canvas->getSelection() = { 1, 2 };
    // The container may have settled its place on loading.
    const int containerX = container[IDs::x], pageX = onPage[IDs::x];
    KUndoManager::getInstance()->clearUndoHistory();

    beginUndoTransaction ("Move");
    // A move by 20 from 10 to 30. The container gets it through the selection and the page
    // component through the container, and the one undo below has to bring all three back.
    moved.setProperty (IDs::x, 30, KUndoManager::getInstance());

    EXPECT_EQ ((int) container[IDs::x], containerX + 20);
    EXPECT_EQ ((int) onPage[IDs::x], pageX + 20);

    undoLastTransaction();
    EXPECT_EQ ((int) moved[IDs::x], 10);
    EXPECT_EQ ((int) container[IDs::x], containerX);
    EXPECT_EQ ((int) onPage[IDs::x], pageX);
    EXPECT_FALSE (KUndoManager::getInstance()->canUndo());
}

TEST_F (CanvasTreeMirrorTest, OnlyTopLevelLockedLayersSnapBackAndOnlyInDesignMode)
{
    auto lockedGroup = mirrorTestGroup ("layerGroup_locked", true, 1.0);
    lockedGroup.setProperty (IDs::layerLocked, true, nullptr);
    lockedGroup.appendChild (mirrorTestLayer ("in_locked_group"), nullptr);
    auto plainGroup = mirrorTestGroup ("layerGroup_plain", true, 1.0);
    plainGroup.appendChild (mirrorTestLayer ("locked_in_group", true, true), nullptr);
    layers.appendChild (mirrorTestLayer ("locked", true, true), nullptr);
    layers.appendChild (lockedGroup, nullptr);
    layers.appendChild (plainGroup, nullptr);

    struct Case
    {
        const char* what;
        const char* layerId;
        bool preview, test;
        bool snapsBack;
    };

    // Only a locked layer directly below LAYERS snaps its components back. A locked layer inside a
    // group and a free layer inside a locked group both let the write stand, and so do preview and
    // test mode.
    const Case cases[] = {
        { "locked layer, design mode", "locked", false, false, true },
        { "locked layer, preview", "locked", true, false, false },
        { "locked layer, test mode", "locked", false, true, false },
        { "locked layer inside a group", "locked_in_group", false, false, false },
        { "free layer of a locked group", "in_locked_group", false, false, false },
    };

    juce::Array<juce::ValueTree> nodes;

    // Keeps nodes and cases in the same order, since the loop below uses one index for both. The
    // nodes must exist before the canvas loads.
    for (const auto& c : cases)
        nodes.add (addComponent (IDs::KNOB, 40, 30, c.layerId));

    auto canvas = makeCanvas();

    for (int i = 0; i < nodes.size(); ++i)
    {
        const auto& c = cases[i];
        // Both modes are set in each round, also to false, so that the mode of the previous row
        // does not carry over.
        canvas->setPreviewMode (c.preview);
        canvas->setTestMode (c.test);
        nodes[i].setProperty (IDs::x, 300, KUndoManager::getInstance());

        EXPECT_EQ ((int) nodes[i][IDs::x], c.snapsBack ? 40 : 300) << c.what;
        EXPECT_EQ (designOf (*canvas, nodes[i])->getX(), c.snapsBack ? 40 : 300) << c.what;
    }
}

// Writes componentValue on one node after another and checks two results: which callback fired and
// what was printed. Both the callback strings and the trace lines are compared literally, so a
// change to a trace text has to be made here too.
TEST_F (CanvasTreeMirrorTest, ValueCallbacksFollowTheLinkAndTheSuppressFlag)
{
    layers.appendChild (mirrorTestLayer ("layer_a"), nullptr);

    struct Case
    {
        const char* what;
        const juce::Identifier* type;
        const char* linkId;
        bool suppressed;
        const char* fired; // "knob:id:value", "fader:id:value" or ""
        const char* traceLine;
    };

    // The literal "No Link" counts as having no link and fires nothing. A knob reports this in a
    // trace line of its own, whereas an unlinked fader prints only the general line naming its
    // type, as the button does.
    const Case cases[] = {
        { "linked knob", &IDs::KNOB, "filterCutoff", false, "knob:filterCutoff:0.25",
          "GUIView: Firing onKnobValueChanged for filterCutoff val: 0.25" },
        { "knob without link", &IDs::KNOB, "", false, "", "GUIView: Knob has no linkID" },
        { "knob with No Link", &IDs::KNOB, "No Link", false, "", "GUIView: Knob has no linkID" },
        { "suppressed knob", &IDs::KNOB, "filterCutoff", true, "", "" },
        { "linked fader", &IDs::FADER, "masterVolume", false, "fader:masterVolume:0.25",
          "GUIView: Firing onFaderValueChanged for masterVolume val: 0.25" },
        { "fader with No Link", &IDs::FADER, "No Link", false, "",
          "GUIView: componentValue changed on FADER" },
        { "suppressed fader", &IDs::FADER, "masterVolume", true, "", "" },
        { "a button", &IDs::BUTTON, "arpEnabled", false, "", "GUIView: componentValue changed on BUTTON" },
    };

    juce::Array<juce::ValueTree> nodes;

    for (const auto& c : cases)
    {
        auto node = addComponent (*c.type, 0, 0, "layer_a");
        node.setProperty (IDs::linkID, c.linkId, nullptr);
        // The flag belongs to the node, so it silences one component and leaves the others
        // reporting.
        node.setProperty (IDs::suppressComponentValueCallback, c.suppressed, nullptr);
        nodes.add (node);
    }

    auto canvas = makeCanvas();
    juce::StringArray fired;
    canvas->onKnobValueChanged = [&] (const juce::String& id, float v)
    { fired.add ("knob:" + id + ":" + juce::String (v)); };
    canvas->onFaderValueChanged = [&] (const juce::String& id, float v)
    { fired.add ("fader:" + id + ":" + juce::String (v)); };

    for (int i = 0; i < nodes.size(); ++i)
    {
        const auto& c = cases[i];
        fired.clear();
        // GoogleTest allows only one stdout capture at a time, so each start needs its
        // GetCapturedStdout before the next round. The write between the two must do its tracing
        // synchronously to be seen.
        testing::internal::CaptureStdout();
        // 0.25 is exact as a float, so it prints as "0.25" in the callback strings and the trace
        // without rounding digits.
        nodes[i].setProperty (IDs::componentValue, 0.25, nullptr);
        const juce::String trace (testing::internal::GetCapturedStdout());

        EXPECT_EQ (fired.joinIntoString (","), c.fired) << c.what;

        // Looks only for the canvas's prefix, so unrelated output does not fail a suppressed case.
        if (c.suppressed)
            EXPECT_FALSE (trace.contains ("GUIView: ")) << c.what;
        else
            EXPECT_TRUE (trace.contains (juce::String (c.traceLine) + "\n")) << c.what << "\n" << trace;
    }

    // Without a callback nothing is fired and the knob stays quiet about its link.
    canvas->onKnobValueChanged = nullptr;
    testing::internal::CaptureStdout();
    // Uses the knob whose missing link was traced above. The value has to differ from the earlier
    // 0.25, because a ValueTree sends no change message when a property is set to the value it
    // already has.
    nodes[1].setProperty (IDs::componentValue, 0.5, nullptr);
    EXPECT_FALSE (juce::String (testing::internal::GetCapturedStdout()).contains ("no linkID"));
}

TEST_F (CanvasTreeMirrorTest, SelectedCompReportsAnExistingComponent)
{
    layers.appendChild (mirrorTestLayer ("layer_a"), nullptr);
    addComponent (IDs::KNOB, 0, 0, "layer_a").setProperty (IDs::linkID, "first", nullptr);
    addComponent (IDs::FADER, 100, 0, "layer_a"); // no linkID: reported with an empty one
    auto canvas = makeCanvas();
    juce::StringArray reported;
    canvas->onComponentSelected = [&] (const juce::String& id, int index)
    { reported.add (id + "/" + juce::String (index)); };

    // 0 and 9 name no component and are passed over without a report. The last 1 is reported again
    // because the property held another value in between.
    for (int value : { 1, 2, 0, 9, 1 })
        gui.setProperty (IDs::selectedComp, value, nullptr);

    EXPECT_EQ (reported, juce::StringArray ({ "first/1", "/2", "first/1" }));
}

TEST_F (CanvasTreeMirrorTest, PaintIntoImageDrawsTheCanvasWithItsDesigns)
{
    gui.setProperty (IDs::bgColor, "ff102030", nullptr);
    layers.appendChild (mirrorTestLayer ("layer_a"), nullptr);
    auto panel = addComponent (IDs::PanelContainer, 100, 100, "layer_a");
    panel.setProperty (IDs::width, 200, nullptr);
    panel.setProperty (IDs::height, 150, nullptr);
    auto canvas = makeCanvas();

    // The image has the canvas's size, so the corner checks reach its outermost pixels, such as
    // (799, 599). It starts transparent, which means the background colour there must have been
    // painted.
    juce::Image image (juce::Image::ARGB, canvas->getWidth(), canvas->getHeight(), true);
    canvas->paintIntoImage (image);

    const auto background = juce::Colour (0xff102030);

    for (auto corner : { juce::Point<int> (0, 0), juce::Point<int> (799, 0), juce::Point<int> (0, 599),
                         juce::Point<int> (799, 599) })
        EXPECT_EQ (image.getPixelAt (corner.x, corner.y), background) << corner.toString();

    // Samples every fifth pixel, 40 by 30 points, from the panel's corner on. One differing point
    // is enough, so the check does not depend on how the panel looks in detail.
    int differing = 0;

    for (int y = 100; y < 250; y += 5)
        for (int x = 100; x < 300; x += 5)
            differing += image.getPixelAt (x, y) != background ? 1 : 0;

    EXPECT_GT (differing, 0) << "the panel's design is drawn";
}

TEST_F (CanvasTreeMirrorTest, HueSaturationCopyWaitsForAnAreaAndFollowsTheSwitch)
{
    gui.setProperty (IDs::bgColor, "ff4080c0", nullptr);
    gui.setProperty (IDs::hueSaturationOn, true, nullptr);
    gui.setProperty (IDs::saturation, 50.0, nullptr);
    // Not made through makeCanvas, because that sets a size and this test begins with a canvas
    // that has no area.
    auto canvas = std::make_unique<GUIView> (root, nullptr);
    auto& mirror = canvas->getMirror();

    // Marks the copy stale so that the render below has work to do. Without an area it makes no
    // image and must leave the mark set; if it cleared it, the copy would not be made once the
    // canvas has a size.
    mirror.markAdjustedBackgroundDirty();
    canvas->renderAdjustedBackground();
    EXPECT_TRUE (mirror.isAdjustedBackgroundDirty()) << "no area yet";
    EXPECT_FALSE (canvas->getAdjustedBackground().isValid());

    canvas->setSize (320, 200);
    canvas->renderAdjustedBackground();
    EXPECT_FALSE (mirror.isAdjustedBackgroundDirty());
    ASSERT_TRUE (canvas->getAdjustedBackground().isValid());
    EXPECT_EQ (canvas->getAdjustedBackground().getBounds(), juce::Rectangle<int> (0, 0, 320, 200));
    // With a saturation of 50 the copy's colour must differ from the plain background colour; an
    // equal pixel would mean the setting was not applied.
    EXPECT_NE (canvas->getAdjustedBackground().getPixelAt (5, 5), juce::Colour (0xff4080c0));

    // Each of the four settings marks the copy stale.
    for (auto* property : { &IDs::hue, &IDs::saturation, &IDs::lightness, &IDs::hueSaturationOn })
    {
        // Rendering first clears the mark, so the check after the write can only succeed because
        // of that one property.
        canvas->renderAdjustedBackground();
        gui.setProperty (*property, property == &IDs::hueSaturationOn ? juce::var (false) : juce::var (12.0),
                         nullptr);
        EXPECT_TRUE (mirror.isAdjustedBackgroundDirty()) << property->toString();
    }

    // With the switch off, rendering drops the copy made earlier instead of keeping an image that
    // no longer matches the settings.
    canvas->renderAdjustedBackground();
    EXPECT_FALSE (canvas->getAdjustedBackground().isValid()) << "released while off";
}
