#include "Canvas/GUIView.h"

#include <GUI/GuiLayoutTree.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
juce::ValueTree mirrorTestLayer (const juce::String& id, bool visible = true, bool locked = false,
                                 double opacity = 1.0)
{
    return juce::ValueTree (IDs::LAYER, { { IDs::layerID, id },
                                          { IDs::layerName, id },
                                          { IDs::layerVisible, visible },
                                          { IDs::layerLocked, locked },
                                          { IDs::opacity, opacity } });
}

juce::ValueTree mirrorTestGroup (const juce::String& id, bool visible, double opacity)
{
    return juce::ValueTree (IDs::LAYERGROUP, { { IDs::layerGroupID, id },
                                               { IDs::layerName, id },
                                               { IDs::layerVisible, visible },
                                               { IDs::opacity, opacity } });
}

juce::ValueTree mirrorTestNode (const juce::Identifier& type, int x, int y, const juce::String& layerId)
{
    return juce::ValueTree (
        type, { { IDs::x, x }, { IDs::y, y }, { IDs::w, 60 }, { IDs::h, 60 }, { IDs::layerID, layerId } });
}

struct CanvasTreeMirrorTest : ::testing::Test
{
    juce::ValueTree root{ IDs::KAVRINO_STATE };
    juce::ValueTree gui = createDefaultGuiStateWithImages();
    juce::ValueTree layers = gui.getChildWithName (IDs::LAYERS);

    void SetUp() override
    {
        root.appendChild (gui, nullptr);
        KUndoManager::getInstance()->clearUndoHistory();
    }

    juce::ValueTree addComponent (const juce::Identifier& type, int x, int y, const juce::String& layerId)
    {
        auto node = mirrorTestNode (type, x, y, layerId);
        node.setProperty (IDs::compIndex, gui.getNumChildren() + 1, nullptr);
        gui.appendChild (node, nullptr);
        return node;
    }

    std::unique_ptr<GUIView> makeCanvas()
    {
        auto canvas = std::make_unique<GUIView> (root, nullptr);
        canvas->setSize (800, 600);
        return canvas;
    }

    static DesignWrapper* designOf (GUIView& canvas, const juce::ValueTree& node)
    {
        return canvas.getDesigns().findDesignForNode (node);
    }
};
} // namespace

TEST_F (CanvasTreeMirrorTest, LoadsAndPlacesDesignsWithoutAnImagesChild)
{
    gui.removeChild (gui.getChildWithName (IDs::IMAGES), nullptr);
    layers.appendChild (mirrorTestLayer ("layer_a"), nullptr);
    auto knob = addComponent (IDs::KNOB, 30, 40, "layer_a");
    // A node without w takes its width from the older property.
    auto label = addComponent (IDs::LABEL, 100, 120, "layer_a");
    label.removeProperty (IDs::w, nullptr);
    label.setProperty (IDs::width, 90, nullptr);

    auto canvas = makeCanvas();

    ASSERT_EQ (canvas->getDesigns().knobs.size(), 1);
    ASSERT_EQ (canvas->getDesigns().labels.size(), 1);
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
    images.setProperty (IDs::compIndex, 9, nullptr);
    images.setProperty (IDs::layerID, "layer_a", nullptr);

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

TEST_F (CanvasTreeMirrorTest, VisibilityFollowsLayersGroupsPanelsAndTabs)
{
    layers.appendChild (mirrorTestLayer ("shown"), nullptr);
    layers.appendChild (mirrorTestLayer ("hidden", false), nullptr);
    layers.appendChild (mirrorTestLayer ("locked", true, true), nullptr);
    auto hiddenGroup = mirrorTestGroup ("group_hidden", false, 1.0);
    hiddenGroup.appendChild (mirrorTestLayer ("in_hidden_group"), nullptr);
    layers.appendChild (hiddenGroup, nullptr);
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
    tabs.setProperty (IDs::activeTabIndex, 0, nullptr);
    tabs.setProperty (IDs::tabbedContainerIndex, 0, nullptr);
    auto onActiveTab = addComponent (IDs::KNOB, 310, 240, "shown");
    onActiveTab.setProperty (IDs::parentTabId, "t1", nullptr);
    auto onOtherTab = addComponent (IDs::KNOB, 380, 240, "shown");
    onOtherTab.setProperty (IDs::parentTabId, "t2", nullptr);
    auto onUnknownTab = addComponent (IDs::KNOB, 450, 240, "shown");
    onUnknownTab.setProperty (IDs::parentTabId, "nowhere", nullptr);

    auto canvas = makeCanvas();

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
            EXPECT_NEAR (design->getAlpha(), c.editAlpha, 0.01f) << c.what;
            bool self = false, children = false;
            design->getInterceptsMouseClicks (self, children);
            EXPECT_EQ (self, c.editClicks) << c.what;
            EXPECT_EQ (children, c.editClicks) << c.what;
        }
    }

    canvas->setPreviewMode (true);

    for (const auto& c : cases)
        EXPECT_EQ (designOf (*canvas, c.node)->isVisible(), c.previewShown) << c.what << " (preview)";

    // Live, a locked layer no longer keeps the mouse away.
    bool self = false, children = false;
    designOf (*canvas, onLockedLayer)->getInterceptsMouseClicks (self, children);
    EXPECT_TRUE (self);
}

TEST_F (CanvasTreeMirrorTest, FirstLayerStandsAboveLaterLayersWhateverTheChildOrder)
{
    layers.appendChild (mirrorTestLayer ("front"), nullptr);
    layers.appendChild (mirrorTestLayer ("back"), nullptr);
    auto onFront = addComponent (IDs::KNOB, 0, 0, "front");
    auto onBackA = addComponent (IDs::KNOB, 20, 0, "back");
    auto onBackB = addComponent (IDs::KNOB, 40, 0, "back");
    auto canvas = makeCanvas();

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

    beginUndoTransaction ("Move");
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
    panel.setProperty (IDs::x, 60, KUndoManager::getInstance());

    EXPECT_EQ ((int) inside[IDs::x], 70);
    EXPECT_EQ ((int) outside[IDs::x], 400);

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

    lockedKnob.setProperty (IDs::x, 300, KUndoManager::getInstance());
    lockedKnob.setProperty (IDs::y, 5, KUndoManager::getInstance());

    EXPECT_EQ ((int) lockedKnob[IDs::x], 40);
    EXPECT_EQ ((int) lockedKnob[IDs::y], 30);
    EXPECT_EQ (designOf (*canvas, lockedKnob)->getPosition(), juce::Point<int> (40, 30));

    // Dragging a selected free one does not drag the locked one along either.
    canvas->getSelection() = { 1, 2 };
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
    canvas->onComponentSelected = [&] (const juce::String& linkID, int compIndex)
    { announced.add (linkID + "/" + juce::String (compIndex)); };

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
    auto canvas = makeCanvas();
    EXPECT_FALSE (canvas->selectNextComponent (true));
    EXPECT_TRUE (canvas->getSelection().isEmpty());
}

TEST_F (CanvasTreeMirrorTest, SelectionMenuNumbersTabsLayersAndGroups)
{
    auto group = mirrorTestGroup ("layerGroup_1", true, 1.0);
    group.appendChild (mirrorTestLayer ("grouped"), nullptr);
    layers.appendChild (mirrorTestLayer ("top"), nullptr);
    layers.appendChild (group, nullptr);
    for (int container = 0; container < 2; ++container)
    {
        auto node = addComponent (IDs::TABBEDCONTAINER, container * 300, 0, "top");
        node.setProperty (IDs::tabbedContainerIndex, container, nullptr);
        juce::ValueTree tabList (IDs::TABS);

        for (int t = 0; t < 3 - container; ++t)
            tabList.appendChild (juce::ValueTree (IDs::TAB, { { IDs::tabId, "c" + juce::String (container) +
                                                                                "t" + juce::String (t) } }),
                                 nullptr);

        node.appendChild (tabList, nullptr);
    }

    auto canvas = makeCanvas();
    // Named after the layer repair, which names layers after their components.
    findLayerById (gui, "top").setProperty (IDs::layerName, "top", nullptr);
    group.removeProperty (IDs::layerName, nullptr); // shown as "Group"
    // Not listed: nothing could find it again.
    layers.appendChild (mirrorTestGroup ("", true, 1.0), nullptr);
    juce::StringArray tabIds, groupIds;
    const auto menu = canvas->getMirror().buildSelectionMenu (tabIds, groupIds);

    std::map<int, juce::String> items;
    juce::StringArray headers;

    std::function<void (const juce::PopupMenu&)> collect = [&] (const juce::PopupMenu& m)
    {
        for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
        {
            const auto& item = it.getItem();

            if (item.isSectionHeader)
                headers.add (item.text);
            else if (item.subMenu != nullptr)
            {
                headers.add (item.text);
                collect (*item.subMenu);
            }
            else if (item.itemID != 0)
                items[item.itemID] = item.text;
        }
    };
    collect (menu);

    EXPECT_EQ (headers, juce::StringArray ({ "Selection Actions:", "Assign to Tab Container", "Container 1",
                                             "Container 2", "Move Selection to Layer",
                                             "Move Selection to Layer Group" }));
    const std::map<int, juce::String> expected{ { 10000, "Tab 1" },
                                                { 10001, "Tab 2" },
                                                { 10002, "Tab 3" },
                                                { 10003, "Tab 1" },
                                                { 10004, "Tab 2" },
                                                { 20000, "top" },
                                                { 20001, "grouped" },
                                                { 30000, "Group" },
                                                { 1, "Delete Selection" },
                                                { 2, "Duplicate Selection" },
                                                { 3, "Save Selection as Template..." },
                                                { 4, "Create Group from Selection" } };
    EXPECT_EQ (items, expected);
    EXPECT_EQ (tabIds, juce::StringArray ({ "c0t0", "c0t1", "c0t2", "c1t0", "c1t1" }));
    EXPECT_EQ (groupIds, juce::StringArray ({ "layerGroup_1" }));
}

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
    canvas->setPreviewMode (true);

    canvas->setPanelShown ("p2", true);
    EXPECT_FALSE ((bool) panels[0][IDs::visible]);
    EXPECT_TRUE ((bool) panels[1][IDs::visible]);
    EXPECT_FALSE (panels[2].hasProperty (IDs::visible));
    EXPECT_FALSE (designOf (*canvas, panels[0])->isVisible());
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Show Panel");

    canvas->setPanelShown ("p2", false);
    EXPECT_FALSE ((bool) panels[1][IDs::visible]);
    EXPECT_FALSE (designOf (*canvas, panels[1])->isVisible());
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Hide Panel");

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

    const Step steps[] = {
        { "expansion", true, false, true },   { "preset", true, true, false },
        { "preset", false, false, false },    { "expansion", true, false, true },
        { "expansion", false, false, false },
    };

    for (const auto& step : steps)
    {
        canvas->setBrowserVisible (step.mode, step.show);
        EXPECT_EQ ((bool) preset.getProperty (IDs::visible, true), step.presetVisible) << step.mode;
        EXPECT_EQ ((bool) expansion.getProperty (IDs::visible, true), step.expansionVisible) << step.mode;
        EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(),
                   step.show ? "Show Browser" : "Hide Browser");
    }
}
