/*
 * Opens a real GUIView over a project tree and checks which designs it shows, how opaque they are,
 * whether they take the mouse and in what order they stack. The tests put nodes and layers into
 * the tree, call open(), and reach the design built for a node through designOf(). After that they
 * drive the canvas in two ways: by writing tree properties and running
 * updateComponentVisibility(), or through canvas calls such as setPreviewMode() and
 * setPanelShown(), which have to refresh the designs themselves. The ValueTree handles a test
 * keeps refer to the same nodes as the canvas, so what the canvas writes is read back through
 * them. Panel switching with its undo steps and layer reordering are checked on the same fixture.
 */
#include "Canvas/GUIView.h"

#include "GUI/ControlTestHelpers.h"

#include <GUI/GuiLayoutTree.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
/** A blank project whose canvas is shown in a window; layers, groups and nodes are added to the
    tree before the canvas is opened. */
struct CanvasVisibilityTest : ::testing::Test
{
    // The undo manager is one shared instance, so steps left by an earlier test would still be
    // there and could answer canUndo() or getUndoDescription() in this one.
    CanvasVisibilityTest() { KUndoManager::getInstance()->clearUndoHistory(); }

    ~CanvasVisibilityTest() override
    {
        // An open menu may still refer to designs, so menus go first, then the canvas with its
        // designs. The history is cleared last, which also drops whatever was recorded while the
        // canvas was taken down.
        juce::PopupMenu::dismissAllActiveMenus();
        canvas.reset();
        KUndoManager::getInstance()->clearUndoHistory();
    }

    // The order of the calls is the stacking order: the layer added first is the front one and has
    // flat index 0. The id serves as the name too, and the null undo manager keeps the set-up out
    // of the undo history.
    static juce::ValueTree addLayerTo (juce::ValueTree parent, const juce::String& id, bool visible = true,
                                       bool locked = false, double opacity = 1.0)
    {
        juce::ValueTree layer (IDs::LAYER, { { IDs::layerID, id },
                                             { IDs::layerName, id },
                                             { IDs::layerVisible, visible },
                                             { IDs::layerLocked, locked },
                                             { IDs::opacity, opacity } });
        parent.appendChild (layer, nullptr);
        return layer;
    }

    // Returns a handle to the node in the tree, not a copy, so passing the result as the parent of
    // another call nests a layer or a further group inside it.
    static juce::ValueTree addGroupTo (juce::ValueTree parent, const juce::String& id, bool visible = true,
                                       bool locked = false, double opacity = 1.0)
    {
        juce::ValueTree group (IDs::LAYERGROUP, { { IDs::layerGroupID, id },
                                                  { IDs::layerName, id },
                                                  { IDs::layerVisible, visible },
                                                  { IDs::layerLocked, locked },
                                                  { IDs::opacity, opacity },
                                                  { IDs::layerGroupExpanded, true } });
        parent.appendChild (group, nullptr);
        return group;
    }

    /** Appends a component node with the next compIndex, 60 x 60 at a place of its own. */
    juce::ValueTree add (const juce::Identifier& type, const juce::String& layerId,
                         const juce::NamedValueSet& properties = {})
    {
        // Counted before the node is appended, so the first node gets compIndex 1 and the place 0,
        // 0. Rows hold twelve nodes at a pitch of 70, which leaves gaps of 10 between them: the
        // thirteenth has count 12 and goes to x = 0, y = 70. A full row ends at 11 * 70 + 60 =
        // 830, inside the canvas width of 1000.
        const auto count = getComponentNodes (gui).size();
        juce::ValueTree node (type);
        node.setProperty (IDs::compIndex, count + 1, nullptr)
            .setProperty (IDs::x, (count % 12) * 70, nullptr)
            .setProperty (IDs::y, (count / 12) * 70, nullptr)
            .setProperty (IDs::w, 60, nullptr)
            .setProperty (IDs::h, 60, nullptr)
            .setProperty (IDs::width, 60, nullptr)
            .setProperty (IDs::height, 60, nullptr)
            .setProperty (IDs::layerID, layerId, nullptr);

        // Applied after the defaults, so a test can replace any of them, for example x and y to
        // lay one control over another.
        for (const auto& property : properties)
            node.setProperty (property.name, property.value, nullptr);

        // Appended once every property is in place, so a canvas that is already open gets the node
        // complete rather than property by property.
        gui.appendChild (node, nullptr);
        return node;
    }

    juce::ValueTree addPanel (const juce::String& layerId, const juce::String& panelId,
                              const juce::NamedValueSet& properties = {})
    {
        auto panel = add (IDs::PanelContainer, layerId, properties);
        // Written after add() has put the node into the tree, so this id wins over a panelId given
        // in the properties.
        panel.setProperty (IDs::panelId, panelId, nullptr);
        return panel;
    }

    juce::ValueTree addTabbedContainer (const juce::String& layerId, const juce::StringArray& tabIds)
    {
        // Page 0 is the current one at the start; a control names its page by putting one of these
        // tab ids into its parentTabId.
        auto container = add (IDs::TABBEDCONTAINER, layerId, { { IDs::activeTabIndex, 0 } });
        juce::ValueTree tabs (IDs::TABS);

        for (const auto& id : tabIds)
            tabs.appendChild (juce::ValueTree (IDs::TAB, { { IDs::tabId, id }, { IDs::tabName, id } }),
                              nullptr);

        container.appendChild (tabs, nullptr);
        return container;
    }

    // Has to run before designOf() or stackIndexOf(), since there is no canvas until then. Layout
    // and visibility passes see the tree as it stands at this moment, so properties written later
    // need updateComponentVisibility() or a canvas call that refreshes.
    void open()
    {
        canvas = std::make_unique<GUIView> (root, nullptr);
        window.setBounds (0, 0, 1100, 800);
        canvas->setBounds (0, 0, 1000, 700);
        window.addAndMakeVisible (*canvas);
        window.addToDesktop (0);
        window.setVisible (true);
    }

    // Gives nullptr when the canvas holds no design for the node, which is why tests assert on the
    // result before using it.
    juce::Component* designOf (const juce::ValueTree& node) const
    {
        return canvas->getDesigns().findComponentForNode (node);
    }

    // A higher index is nearer the front. JUCE answers -1 for a component that is not a direct
    // child of the canvas.
    int stackIndexOf (const juce::ValueTree& node) const
    {
        return canvas->getIndexOfChildComponent (designOf (node));
    }

    /** The LAYERS tree as text: layer ids, a group's layers in brackets after its id. */
    static juce::String outline (const juce::ValueTree& parent)
    {
        // Recurses into groups and skips children of other types. Layers A and D around a group G
        // with B and C give "A G[B C] D"; a group without layers gives "G[]".
        juce::StringArray parts;

        for (const auto& child : parent)
        {
            if (child.hasType (IDs::LAYER))
                parts.add (child[IDs::layerID].toString());
            else if (child.hasType (IDs::LAYERGROUP))
                parts.add (child[IDs::layerGroupID].toString() + "[" + outline (child) + "]");
        }

        return parts.joinIntoString (" ");
    }

    // Members are built in this order and destroyed in reverse, so JUCE is running before the
    // first component exists and until the last is gone, and the trees and the window outlive the
    // canvas.
    juce::ScopedJuceInitialiser_GUI juceGui;
    juce::ValueTree root = createBlankProjectRoot();
    // gui and layers are handles into root, not copies: what is appended to them becomes part of
    // the project the canvas opens.
    juce::ValueTree gui = root.getChildWithName (IDs::GUI);
    juce::ValueTree layers = gui.getChildWithName (IDs::LAYERS);
    juce::Component window;
    std::unique_ptr<GUIView> canvas;
};
} // namespace

//==============================================================================
TEST_F (CanvasVisibilityTest, LayerAndGroupStatesCombineIntoEachDesign)
{
    addLayerTo (layers, "plain");
    addLayerTo (addGroupTo (layers, "g_hidden", false), "in_hidden_group");
    addLayerTo (addGroupTo (layers, "g_locked", true, true), "in_locked_group");
    // Opacities multiply down the nesting: 0.5 for the outer group, 0.5 for the inner one and 0.8
    // for the layer give 0.2 for a control on "deep".
    auto outer = addGroupTo (layers, "g_outer", true, false, 0.5);
    addLayerTo (addGroupTo (outer, "g_inner", true, false, 0.5), "deep", true, false, 0.8);
    // Out-of-range values multiply first; only the product is clamped.
    addLayerTo (addGroupTo (layers, "g_boost", true, false, 0.4), "boosted", true, false, 2.0);

    struct Case
    {
        const char* what;
        juce::ValueTree node;
        bool shown;
        float alpha;
        bool clicks;
    };

    // A braced list is evaluated in order, so the rows also fix the compIndex of each node, 1 to
    // 10. A control's own opacity is limited before it meets the layer's: 1.7 counts as 1, and
    // times 0.4 * 2.0 = 0.8 that gives 0.8, where multiplying the raw values would give 1.36 and
    // end at 1. The alpha of a hidden row is a filler that is not compared.
    const Case cases[] = {
        { "plain", add (IDs::KNOB, "plain"), true, 1.0f, true },
        { "hidden group, visible layer", add (IDs::KNOB, "in_hidden_group"), false, 1.0f, false },
        { "locked group", add (IDs::FADER, "in_locked_group"), true, 1.0f, false },
        { "nested opacities", add (IDs::BUTTON, "deep"), true, 0.2f, true },
        { "product clamped", add (IDs::LABEL, "boosted"), true, 0.8f, true },
        { "own opacity -0.5", add (IDs::KNOB, "plain", { { IDs::opacity, -0.5 } }), true, 0.0f, true },
        { "own opacity 1.7", add (IDs::KNOB, "boosted", { { IDs::opacity, 1.7 } }), true, 0.8f, true },
        { "no layer", add (IDs::KNOB, "plain"), true, 1.0f, true },
        { "layer not listed", add (IDs::KNOB, "plain"), true, 1.0f, true },
        { "own visible false", add (IDs::KNOB, "plain", { { IDs::visible, false } }), false, 1.0f, false },
    };

    open();

    // The layer repair gives every component a listed layer; these lose theirs afterwards.
    auto noLayer = cases[7].node, unlisted = cases[8].node;
    // noLayer and unlisted are handles to the nodes of rows 7 and 8, so a row inserted above those
    // two shifts the indices. Without a listed layer a control is treated as shown, opaque and
    // unlocked.
    noLayer.setProperty (IDs::layerID, "", nullptr);
    unlisted.setProperty (IDs::layerID, "layer_gone", nullptr);
    canvas->updateComponentVisibility();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto* design = designOf (c.node);
        ASSERT_NE (design, nullptr);
        EXPECT_EQ (design->isVisible(), c.shown);
        EXPECT_EQ (takesClicks (*design), c.clicks);

        // JUCE keeps a component's alpha in 8 bits, so the value read back can be slightly off and
        // is compared with a tolerance.
        if (c.shown)
        {
            EXPECT_NEAR (design->getAlpha(), c.alpha, 0.01f);
        }
    }

    // Editing switched off: nothing takes the mouse on the design canvas ...
    canvas->setEditingAllowed (false);
    // The mouse flags of the designs are set by the pass, so it is run again after the switch.
    canvas->updateComponentVisibility();

    for (const auto& c : cases)
        EXPECT_FALSE (takesClicks (*designOf (c.node))) << c.what;

    // ... while live every shown control does, on a locked layer too.
    canvas->setPreviewMode (true);

    // Editing is still switched off here, so a live control takes the mouse regardless of that
    // setting. No pass is run by hand either: setPreviewMode() has to bring the designs up to date
    // itself. The row "locked group" is the one that changes from its design value, from no clicks
    // to clicks.
    for (const auto& c : cases)
    {
        EXPECT_EQ (designOf (c.node)->isVisible(), c.shown) << c.what << " (preview)";
        EXPECT_EQ (takesClicks (*designOf (c.node)), c.shown) << c.what << " (preview)";
    }
}

TEST_F (CanvasVisibilityTest, HiddenPanelsStayAsGhostsOnlyOnTheDesignCanvas)
{
    addLayerTo (layers, "plain");
    addLayerTo (layers, "locked", true, true);

    // A hidden panel is drawn at 0.35 of its normal alpha while editing, so its own opacity of 0.8
    // gives 0.8 * 0.35 = 0.28.
    auto hidden = addPanel ("plain", "p_hidden", { { IDs::visible, false }, { IDs::opacity, 0.8 } });
    auto inHidden = add (IDs::KNOB, "plain", { { IDs::parentPanelId, "p_hidden" } });
    // The two rules combine here: the panel stays as a ghost at 1.0 * 0.35, but its locked layer
    // keeps the mouse away from it.
    auto hiddenLocked = addPanel ("locked", "p_locked", { { IDs::visible, false } });
    auto shown = addPanel ("plain", "p_shown");
    auto inShown = add (IDs::KNOB, "plain", { { IDs::parentPanelId, "p_shown" } });
    // A panel inside a hidden panel is not hidden by it; a panel name nobody has changes nothing.
    auto nested = addPanel ("plain", "p_nested", { { IDs::parentPanelId, "p_hidden" } });
    auto orphan = add (IDs::KNOB, "plain", { { IDs::parentPanelId, "p_missing" } });
    open();

    // Holds the expectations for both states of the canvas: the design values apply while editing,
    // liveShown to preview and test mode alike.
    struct Case
    {
        const char* what;
        juce::ValueTree node;
        bool designShown;
        float designAlpha;
        bool designClicks;
        bool liveShown;
    };

    const Case cases[] = {
        { "hidden panel", hidden, true, 0.28f, true, false },
        { "inside the hidden panel", inHidden, false, 1.0f, false, false },
        { "hidden panel on a locked layer", hiddenLocked, true, 0.35f, false, false },
        { "shown panel", shown, true, 1.0f, true, true },
        { "inside the shown panel", inShown, true, 1.0f, true, true },
        { "panel inside the hidden panel", nested, true, 1.0f, true, true },
        { "unknown panel", orphan, true, 1.0f, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto* design = designOf (c.node);
        ASSERT_NE (design, nullptr);
        EXPECT_EQ (design->isVisible(), c.designShown);
        EXPECT_EQ (takesClicks (*design), c.designClicks);

        // For a hidden design the alpha in the table means nothing, so it is not compared.
        if (c.designShown)
        {
            EXPECT_NEAR (design->getAlpha(), c.designAlpha, 0.01f);
        }
    }

    // Pointers to the two setters, so the same checks run once for each live mode.
    for (const auto setMode : { &GUIView::setPreviewMode, &GUIView::setTestMode })
    {
        // Both modes are switched off first, so that the second round tests its mode alone and not
        // on top of the first.
        canvas->setPreviewMode (false);
        canvas->setTestMode (false);
        (canvas.get()->*setMode) (true);

        for (const auto& c : cases)
            EXPECT_EQ (designOf (c.node)->isVisible(), c.liveShown)
                << c.what << (canvas->isPreviewMode() ? " (preview)" : " (test)");
    }
}

// A panel stands above every control that does not name it as its panel, also one placed over
// it. While editing the panel is what a press there picks; live, it does nothing with a click and
// lets it through to the control, as the exported plug-in's panel does.
TEST_F (CanvasVisibilityTest, ALivePanelLetsClicksThroughToTheControlsPlacedOverIt)
{
    addLayerTo (layers, "plain");
    auto panel = addPanel ("plain", "p_under");
    // The panel has to reach under the knob, so the 60 x 60 place from add() is replaced. Both
    // pairs of size properties are written, as add() does, to keep them in step.
    for (const auto& [property, value] :
         { std::pair{ IDs::x, 0 }, std::pair{ IDs::y, 0 }, std::pair{ IDs::w, 300 }, std::pair{ IDs::h, 300 },
           std::pair{ IDs::width, 300 }, std::pair{ IDs::height, 300 } })
        panel.setProperty (property, value, nullptr);
    auto knob = add (IDs::KNOB, "plain", { { IDs::x, 100 }, { IDs::y, 100 } });
    open();

    // The panel was added first and is still above the knob, so the order of the nodes does not
    // decide this. If the knob were on top, the picks below would prove nothing about clicks
    // passing through the panel.
    ASSERT_GT (stackIndexOf (panel), stackIndexOf (knob));
    // The point 130, 130 is the middle of the knob, which covers 100 to 160 both ways, and lies
    // inside the 300 x 300 panel as well. The hit may be a child inside a design, so a descendant
    // counts as that design.
    const auto picked = [this] (const juce::ValueTree& node)
    {
        auto* hit = canvas->getComponentAt (juce::Point<int> (130, 130));
        auto* design = designOf (node);
        return hit != nullptr && (hit == design || design->isParentOf (hit));
    };

    EXPECT_TRUE (picked (panel));

    for (const auto setMode : { &GUIView::setPreviewMode, &GUIView::setTestMode })
    {
        canvas->setPreviewMode (false);
        canvas->setTestMode (false);
        (canvas.get()->*setMode) (true);
        SCOPED_TRACE (canvas->isPreviewMode() ? "preview" : "test");

        // Both flags start as the opposite of what is expected, so the checks can't pass on the
        // initial values.
        bool self = true, children = false;
        designOf (panel)->getInterceptsMouseClicks (self, children);
        // The panel itself refuses the mouse while its child components may still take it. That
        // makes the hit test go on to the knob behind.
        EXPECT_FALSE (self);
        EXPECT_TRUE (children);
        EXPECT_TRUE (picked (knob));
    }

    // Leaving the live modes must give the panel its mouse back, or it could no longer be picked
    // for editing.
    canvas->setPreviewMode (false);
    canvas->setTestMode (false);
    EXPECT_TRUE (picked (panel));
}

TEST_F (CanvasVisibilityTest, TabsShowTheContentsOfTheCurrentPageOnly)
{
    addLayerTo (layers, "plain");
    auto container = addTabbedContainer ("plain", { "t1", "t2" });
    auto onFirst = add (IDs::KNOB, "plain", { { IDs::parentTabId, "t1" } });
    auto onSecond = add (IDs::KNOB, "plain", { { IDs::parentTabId, "t2" } });
    // No tab carries this id, so the control is on neither page and stays hidden through both
    // checks.
    auto onNoTab = add (IDs::KNOB, "plain", { { IDs::parentTabId, "t_nowhere" } });
    // A panel on the second page hides its contents with it, and is a ghost while it does.
    auto panel = addPanel ("plain", "p_tab", { { IDs::parentTabId, "t2" } });
    // Names the panel but no tab. It depends on the page through the panel: with page t2 away, the
    // panel counts as hidden and takes its contents with it.
    auto inPanel = add (IDs::KNOB, "plain", { { IDs::parentPanelId, "p_tab" } });
    open();

    struct Expected
    {
        bool first, second, noTab, inPanel;
        float panelAlpha;
    };

    // Captures by reference and looks up the designs on every call, so it reads the state the last
    // page switch left behind.
    const auto check = [&] (const Expected& e, const char* page)
    {
        SCOPED_TRACE (page);
        EXPECT_EQ (designOf (onFirst)->isVisible(), e.first);
        EXPECT_EQ (designOf (onSecond)->isVisible(), e.second);
        EXPECT_EQ (designOf (onNoTab)->isVisible(), e.noTab);
        EXPECT_EQ (designOf (inPanel)->isVisible(), e.inPanel);
        // The panel is visible on both pages, so the alpha is what tells them apart: 0.35 as a
        // ghost on the first page, 1 on its own.
        EXPECT_TRUE (designOf (panel)->isVisible());
        EXPECT_NEAR (designOf (panel)->getAlpha(), e.panelAlpha, 0.01f);
    };

    check ({ true, false, false, false, 0.35f }, "first page");

    // The container's own page switch tells the canvas, which runs the pass.
    auto* design = dynamic_cast<KTabbedContainerDesign*> (designOf (container));
    ASSERT_NE (design, nullptr);
    // The cast gives null for a design of another type, and the page view is a separate object;
    // both are asserted because the next line uses them.
    ASSERT_NE (design->getTabView(), nullptr);
    design->getTabView()->setCurrentTabIndex (1);
    // The switch is also stored in the container's node, which the test holds a handle to.
    EXPECT_EQ ((int) container[IDs::activeTabIndex], 1);
    check ({ false, true, false, true, 1.0f }, "second page");
}

// A pattern grid or step sequencer keeps its own drawing whatever its layer says, but on a tab
// page it goes with the page: shown only there, and above the container like the page's other
// contents, not seen through every other page.
TEST_F (CanvasVisibilityTest, GridsAndSequencersOnAPageShowOnlyWithThatPage)
{
    addLayerTo (layers, "plain");
    auto container = addTabbedContainer ("plain", { "t1", "t2" });
    auto knobOnFirst = add (IDs::KNOB, "plain", { { IDs::parentTabId, "t1" } });
    auto grid = add (IDs::PatternGrid, "plain", { { IDs::parentTabId, "t2" } });
    auto sequencer = add (IDs::StepSequencer, "plain", { { IDs::parentTabId, "t2" } });
    // Has no parentTabId, so no page governs it: it must stay visible through the switch and keep
    // its place behind the container.
    auto looseGrid = add (IDs::PatternGrid, "plain");
    open();

    // Stops the test before the checks below dereference a design that was not created.
    for (const auto& node : { grid, sequencer, looseGrid })
        ASSERT_NE (designOf (node), nullptr) << node.getType().toString();

    EXPECT_TRUE (designOf (knobOnFirst)->isVisible());
    EXPECT_FALSE (designOf (grid)->isVisible());
    EXPECT_FALSE (designOf (sequencer)->isVisible());
    EXPECT_TRUE (designOf (looseGrid)->isVisible());

    auto* design = dynamic_cast<KTabbedContainerDesign*> (designOf (container));
    ASSERT_NE (design, nullptr);
    ASSERT_NE (design->getTabView(), nullptr);
    design->getTabView()->setCurrentTabIndex (1);

    // No visibility pass is run by hand: the page switch alone has to hide the first page's knob
    // and show the grid and the sequencer.
    EXPECT_FALSE (designOf (knobOnFirst)->isVisible());
    EXPECT_TRUE (designOf (grid)->isVisible());
    EXPECT_TRUE (designOf (sequencer)->isVisible());
    EXPECT_TRUE (designOf (looseGrid)->isVisible());
    // Being visible is not enough, since a grid behind the container would be covered by it; the
    // contents of a page have to lie above.
    EXPECT_GT (stackIndexOf (grid), stackIndexOf (container));
    EXPECT_GT (stackIndexOf (sequencer), stackIndexOf (container));
    // One on no page stays where it was, behind the container.
    EXPECT_LT (stackIndexOf (looseGrid), stackIndexOf (container));
}

TEST_F (CanvasVisibilityTest, StackingFollowsTheLayersWithContainersRightBelowTheirContents)
{
    // Added from front to back, which gives the flat indices front 0, mid 1 and back 2; the group
    // takes no index of its own.
    addLayerTo (layers, "front");
    addLayerTo (addGroupTo (layers, "g_mid"), "mid");
    addLayerTo (layers, "back");

    // In child order; a panel's content comes before the panel, a page's after the container.
    auto panelContent = add (IDs::KNOB, "front", { { IDs::parentPanelId, "p" } });
    // The nodes alternate between the layers, so the expected order can't come from the tree order
    // alone. Within a layer the tree order does count: backA comes before backB and lies below it.
    auto backA = add (IDs::KNOB, "back");
    auto front = add (IDs::FADER, "front");
    auto mid = add (IDs::BUTTON, "mid");
    auto backB = add (IDs::LABEL, "back");
    auto loose = add (IDs::KNOB, "back");
    auto panel = addPanel ("back", "p");
    auto container = addTabbedContainer ("back", { "t1", "t2" });
    // On the second page while the first is current, so this control is hidden and still needs its
    // place above the container.
    auto pageContent = add (IDs::KNOB, "front", { { IDs::parentTabId, "t2" } });
    // Sequencers, grids and toolbars stay as they are, whatever their layer says.
    auto sequencer = add (IDs::StepSequencer, "front");
    auto grid = add (IDs::PatternGrid, "front");
    auto toolbar = add (IDs::PluginToolbar, "front");
    open();

    loose.setProperty (IDs::layerID, "", nullptr); // on no listed layer: behind the layered ones
    // Child 0 is the layer "front". Hiding and fading it shows two things: its ordinary controls
    // keep their place in the stack while hidden, and the sequencer, grid and toolbar on it stay
    // visible at alpha 1.
    layers.getChild (0).setProperty (IDs::layerVisible, false, nullptr);
    layers.getChild (0).setProperty (IDs::opacity, 0.3, nullptr);
    canvas->updateComponentVisibility();

    // Compares neighbours in the list, so designs that are not listed may lie anywhere in between.
    const auto expectBackToFront = [this] (const juce::Array<juce::ValueTree>& order)
    {
        for (int i = 1; i < order.size(); ++i)
            EXPECT_LT (stackIndexOf (order[i - 1]), stackIndexOf (order[i]))
                << order[i - 1].getType().toString() << " #" << (int) order[i - 1][IDs::compIndex]
                << " below " << order[i].getType().toString() << " #" << (int) order[i][IDs::compIndex];
    };

    for (const auto& untouched : { sequencer, grid, toolbar })
    {
        SCOPED_TRACE (untouched.getType().toString());
        ASSERT_NE (designOf (untouched), nullptr);
        EXPECT_TRUE (designOf (untouched)->isVisible());
        EXPECT_FLOAT_EQ (designOf (untouched)->getAlpha(), 1.0f);
        // backA is the rearmost of the layered controls, so being below it means being below all
        // of them.
        EXPECT_LT (stackIndexOf (untouched), stackIndexOf (backA));
    }

    EXPECT_LT (stackIndexOf (loose), stackIndexOf (backA));
    // The panel and the container are on the back layer and still lie above the control of the
    // front layer. Each is followed directly by its own contents.
    expectBackToFront ({ backA, backB, mid, front, panel, panelContent, container, pageContent });

    // The back layer moved to the front of the order: the containers stay on top.
    ASSERT_TRUE (canvas->moveLayerInOrder (layers, 2, 0));
    // The move rearranges the layers in the tree; the pass then turns the new order into child
    // indices.
    canvas->updateComponentVisibility();
    EXPECT_LT (stackIndexOf (loose), stackIndexOf (mid));
    expectBackToFront ({ mid, front, backA, backB, panel, panelContent, container, pageContent });
}

//==============================================================================
TEST_F (CanvasVisibilityTest, ShowingAPanelOfAToggleGroupSwitchesOffTheOthersAndTheirOpeners)
{
    addLayerTo (layers, "plain");
    // p1 is without a visible property, which counts as shown. That is why such panels are read
    // below with a default of true.
    auto p1 = addPanel ("plain", "p1", { { IDs::panelToggleGroup, "g" } });
    auto p2 = addPanel ("plain", "p2", { { IDs::panelToggleGroup, "g" }, { IDs::visible, false } });
    auto p3 = addPanel ("plain", "p3", { { IDs::panelToggleGroup, "g" }, { IDs::visible, false } });
    auto otherGroup = addPanel ("plain", "p4", { { IDs::panelToggleGroup, "h" } });
    // A second panel that kept the id is not the one switched.
    auto p2Copy = addPanel ("plain", "p2", { { IDs::panelToggleGroup, "g" }, { IDs::visible, false } });

    // Every opener starts switched on, so an opener that ends up off was switched off by the
    // canvas.
    const auto opener = [this] (const juce::Identifier& type, const char* panelId) {
        return add (type, "plain", { { IDs::panelId, panelId }, { IDs::toggleState, true } });
    };

    struct Opener
    {
        juce::ValueTree node;
        bool onAfterShow;
    };

    // Openers of p1 and p3 go off, as both panels share group "g" with p2, and p3's does so
    // although p3 was hidden already. The opener of p2 itself and that of p4, in group "h", stay
    // on. The kind of control makes no difference.
    const Opener openers[] = {
        { opener (IDs::BUTTON, "p1"), false },      { opener (IDs::LABEL, "p1"), false },
        { opener (IDs::STATICIMAGE, "p3"), false }, { opener (IDs::BUTTON, "p2"), true },
        { opener (IDs::BUTTON, "p4"), true },
    };

    open();
    canvas->setPreviewMode (true);
    canvas->setPanelShown ("p2", true);

    // The whole switch, panels and openers together, is recorded under this one name.
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Show Panel");
    EXPECT_FALSE ((bool) p1[IDs::visible]);
    EXPECT_TRUE ((bool) p2[IDs::visible]);
    EXPECT_FALSE ((bool) p3[IDs::visible]);
    EXPECT_TRUE ((bool) otherGroup.getProperty (IDs::visible, true));
    EXPECT_FALSE ((bool) p2Copy[IDs::visible]);
    // Preview mode is needed for this check: on the design canvas a hidden panel stays visible as
    // a ghost.
    EXPECT_FALSE (designOf (p1)->isVisible());
    EXPECT_TRUE (designOf (p2)->isVisible());
    EXPECT_FALSE (designOf (p2Copy)->isVisible());

    for (const auto& o : openers)
        EXPECT_EQ ((bool) o.node[IDs::toggleState], o.onAfterShow)
            << o.node.getType().toString() << " for " << o.node[IDs::panelId].toString();

    // One step takes it all back.
    undoLastTransaction();
    // Read with the default because undoing may remove the property again instead of storing true.
    EXPECT_TRUE ((bool) p1.getProperty (IDs::visible, true));
    EXPECT_FALSE ((bool) p2[IDs::visible]);
    EXPECT_FALSE ((bool) p3[IDs::visible]);

    for (const auto& o : openers)
        EXPECT_TRUE ((bool) o.node[IDs::toggleState]);

    // Hiding a panel leaves the rest of its group and their openers as they are.
    canvas->setPanelShown ("p1", false);
    // Hiding works on the named panel alone: p3 does not come up in its place, and p1's own
    // openers stay on as well.
    EXPECT_FALSE ((bool) p1[IDs::visible]);
    EXPECT_FALSE ((bool) p3[IDs::visible]);

    for (const auto& o : openers)
        EXPECT_TRUE ((bool) o.node[IDs::toggleState]);
}

TEST_F (CanvasVisibilityTest, PanelsAreFoundByIdThenByTitle)
{
    addLayerTo (layers, "plain");
    // Its title "Settings" is the id of the next panel. This one comes first in the tree, so
    // finding the other shows that ids are compared before titles.
    auto byId = addPanel ("plain", "pa", { { IDs::title, "Settings" } });
    auto idLikeTitle = addPanel ("plain", "Settings", { { IDs::title, "Other" } });
    auto mixer = addPanel ("plain", "pd", { { IDs::title, "Mixer" } });
    open();
    auto untitled = addPanel ("plain", "", { { IDs::title, "Untitled" } });
    untitled.setProperty (IDs::panelId, "", nullptr); // its design gave it an id

    struct Case
    {
        const char* key;
        const char* panelId;
    };

    // "mixer" finds nothing, so titles are matched by exact case. "Untitled" does match a title,
    // but the id of that panel is empty, so the answer looks the same as for a panel that does not
    // exist.
    const Case cases[] = { { "", "" },        { "pa", "pa" },     { "Settings", "Settings" },
                           { "Mixer", "pd" }, { "Untitled", "" }, { "nothing", "" },
                           { "mixer", "" } };

    for (const auto& c : cases)
        EXPECT_EQ (canvas->resolvePanelId (c.key), juce::String (c.panelId)) << "'" << c.key << "'";

    // The live drop-down and the panel switcher show panels by either.
    canvas->showPanel ("Mixer", false);
    EXPECT_FALSE ((bool) mixer[IDs::visible]);
    // The two other panels were not touched and have no visible property, hence the default.
    EXPECT_TRUE ((bool) byId.getProperty (IDs::visible, true));
    EXPECT_TRUE ((bool) idLikeTitle.getProperty (IDs::visible, true));

    // Hiding the mixer panel left an undo step. It has to go first so that canUndo() speaks for
    // the next two calls alone.
    KUndoManager::getInstance()->clearUndoHistory();
    canvas->showPanel ("", false);
    canvas->showPanel ("Untitled", false);
    EXPECT_FALSE (KUndoManager::getInstance()->canUndo());
    EXPECT_TRUE ((bool) untitled.getProperty (IDs::visible, true));
}

TEST_F (CanvasVisibilityTest, BrowserPanelsSwitchByModeAndByThePresetBrowserId)
{
    addLayerTo (layers, "plain");
    // Two preset browsers, so that switching by mode has to reach both and not just the first one
    // found.
    auto presetA = add (IDs::ASSETBROWSER, "plain", { { IDs::browserMode, "preset" } });
    auto presetB = add (IDs::ASSETBROWSER, "plain", { { IDs::browserMode, "preset" } });
    auto expansion = add (IDs::ASSETBROWSER, "plain"); // no mode: an expansion browser
    open();

    // The steps build on each other: each starts from the state the one before left, so their
    // order can't be changed.
    struct Step
    {
        const char* what;
        std::function<void()> act;
        bool presetShown, expansionShown;
        const char* undoName;
    };

    // PRESET_BROWSER stands for the browsers in preset mode and leaves the expansion browser
    // alone. Showing one kind through setBrowserVisible() hides the other, as the third step does,
    // while hiding a kind does not bring the other back: after the fourth step both are hidden. A
    // mode other than "preset" counts as expansion.
    const Step steps[] = {
        { "hide the preset browser panel", [this] { canvas->setPanelShown ("PRESET_BROWSER", false); }, false,
          true, "Hide Panel" },
        { "show it again", [this] { canvas->setPanelShown ("PRESET_BROWSER", true); }, true, true,
          "Show Panel" },
        { "show the expansion browsers", [this] { canvas->setBrowserVisible ("expansion", true); }, false,
          true, "Show Browser" },
        { "hide them", [this] { canvas->setBrowserVisible ("anything else", false); }, false, false,
          "Hide Browser" },
        { "show the preset browsers", [this] { canvas->setBrowserVisible ("preset", true); }, true, false,
          "Show Browser" },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.act();

        for (const auto& preset : { presetA, presetB })
        {
            EXPECT_EQ ((bool) preset.getProperty (IDs::visible, true), step.presetShown);
            // The canvas is in neither live mode here, so a hidden browser disappears while
            // editing too, unlike a hidden panel.
            EXPECT_EQ (designOf (preset)->isVisible(), step.presetShown);
        }

        EXPECT_EQ ((bool) expansion.getProperty (IDs::visible, true), step.expansionShown);
        EXPECT_EQ (designOf (expansion)->isVisible(), step.expansionShown);
        EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), step.undoName);
    }
}

TEST_F (CanvasVisibilityTest, ALiveStaticImageOpensItsPanelInPreviewAndTestMode)
{
    addLayerTo (layers, "plain");
    auto panel = addPanel ("plain", "p1", { { IDs::visible, false } });
    auto image = add (IDs::STATICIMAGE, "plain", { { IDs::panelId, "p1" } });
    open();

    auto* design = designOf (image);
    ASSERT_NE (design, nullptr);
    // Calls the handler directly with the release at the point of the press, so it counts as a
    // click and not as the end of a drag.
    const auto click = [design]
    { design->mouseUp (mouseEvent (*design, juce::Point<int> (5, 5), juce::Point<int> (5, 5))); };

    // On the design canvas a click is an edit, and the notification alone does nothing.
    click();
    // Calls the notification directly, so the canvas itself has to ignore it while editing, even
    // if a design were to send it.
    canvas->staticImageToggled ((int) image[IDs::compIndex], true);
    EXPECT_FALSE ((bool) panel[IDs::visible]);

    for (const auto setMode : { &GUIView::setPreviewMode, &GUIView::setTestMode })
    {
        canvas->setPreviewMode (false);
        canvas->setTestMode (false);
        (canvas.get()->*setMode) (true);
        // Starts each mode from an image that is off, so the first click switches it on and opens
        // the panel and the second closes it again.
        image.setProperty (IDs::toggleState, false, nullptr);

        click();
        EXPECT_TRUE ((bool) image[IDs::toggleState]);
        EXPECT_TRUE ((bool) panel[IDs::visible]);
        EXPECT_TRUE (designOf (panel)->isVisible());

        click();
        EXPECT_FALSE ((bool) panel[IDs::visible]);
        EXPECT_FALSE (designOf (panel)->isVisible());
    }
}

//==============================================================================
TEST_F (CanvasVisibilityTest, MovingALayerInTheStackJoinsTheGroupOfItsNewNeighbour)
{
    // from and to are positions in the flat order, which counts layers through the groups and
    // leaves the groups themselves out.
    struct Case
    {
        int from, to;
        bool moved;
        const char* expected;
    };

    // Flat order A B C D, with B and C in group G.
    const Case cases[] = {
        { 0, 2, true, "G[B C] A D" },  { 3, 1, true, "A G[D B C]" },   { 0, 9, true, "G[B C] D A" },
        { 1, 3, true, "A G[C] D B" },  { 2, 0, true, "C A G[B] D" },   { 0, -1, false, "A G[B C] D" },
        { 4, 0, false, "A G[B C] D" }, { -1, 0, false, "A G[B C] D" },
    };

    open();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + " -> " + juce::String (c.to));
        // Empties the LAYERS node instead of replacing it, so the open canvas and the handle keep
        // pointing at the same node in each round.
        layers.removeAllChildren (nullptr);
        addLayerTo (layers, "A");
        auto group = addGroupTo (layers, "G");
        addLayerTo (group, "B");
        addLayerTo (group, "C");
        addLayerTo (layers, "D");

        EXPECT_EQ (canvas->moveLayerInOrder (layers, c.from, c.to), c.moved);
        EXPECT_EQ (outline (layers), c.expected);

        // A move renumbers the layers in flat order. Refused moves are left out because
        // addLayerTo() writes no layerIndex.
        if (c.moved)
        {
            const auto flat = getFlattenedLayers (gui);

            for (int i = 0; i < flat.size(); ++i)
                EXPECT_EQ ((int) flat[i][IDs::layerIndex], i);
        }
    }

    // The only layer, taken out of its group, lands in LAYERS itself.
    layers.removeAllChildren (nullptr);
    addLayerTo (addGroupTo (layers, "G"), "A");
    // With the layer taken out there is no neighbour left whose group it could join. The move from
    // 0 to 0 still counts as a move, and the emptied group stays in the tree.
    EXPECT_TRUE (canvas->moveLayerInOrder (layers, 0, 0));
    EXPECT_EQ (outline (layers), "G[] A");
    // An invalid tree has no layers to move and is refused.
    EXPECT_FALSE (canvas->moveLayerInOrder (juce::ValueTree(), 0, 0));
}
