/*
 * Checks what the renderer makes of the container nodes in a GUI tree: panels, tabbed containers
 * with their pages, the plugin toolbar and asset browsers. A test adds its nodes, calls build()
 * and then looks the controls up, by the index of the root child they came from or, for nested
 * nodes, by the node itself. Parents and bounds show where a control ended up: a node gives its
 * place in window coordinates, while a component's bounds are relative to its parent. The later
 * steps change a panel, a tab or the toolbar's box and check what follows from it.
 */
#include "GUIRendererTestFixtures.h"

#include "ExportPanelContainer.h"
#include "ExportPluginToolbar.h"
#include "ExportTabbedContainer.h"
#include "GUI/KKnob.h"
#include "RendererContainerLoaders.h"

using namespace GUIRendererTestFixtures;

namespace
{
// Makes one TAB per id in the order given, which is also the order of the tab indices: with t1 and
// t2, index 1 is t2.
juce::ValueTree containerLoadersTabs (std::initializer_list<const char*> ids)
{
    juce::ValueTree tabs (IDs::TABS);
    for (auto* id : ids)
        tabs.appendChild (node (IDs::TAB, { { "tabId", id } }), nullptr);
    return tabs;
}

/** The control registered for a node, wherever the node sits in the tree. */
template <typename Type> Type* containerLoadersControlOf (const GUIRenderer& r, const juce::ValueTree& n)
{
    // Comparing ValueTrees with == asks whether they are the same node, not whether their contents
    // match, so two knobs with equal properties are told apart. The result is null if the node has
    // no registered control or if its control is of another type.
    for (int i = 0; i < GUIRendererTestAccess::numRegistered (r); ++i)
        if (GUIRendererTestAccess::registeredNode (r, i) == n)
            return dynamic_cast<Type*> (GUIRendererTestAccess::registered (r, i));
    return nullptr;
}
} // namespace

TEST_F (RendererFixture, PanelIdsComeFromTheirPropertiesOrTheirIndexAndAreWrittenIntoTheNode)
{
    struct Case
    {
        std::initializer_list<std::pair<const char*, juce::var>> properties;
        juce::String id;
    };

    // The rows give the order of precedence: panelId, containerId, id, then compIndex. Texts are
    // trimmed and a blank one counts as absent, so the second row falls through to "c". An index
    // of 0 is valid, but -1 gives no id.
    const Case cases[] = {
        { { { "panelId", " a " } }, "a" },
        { { { "panelId", " " }, { "containerId", "c" }, { "id", "i" } }, "c" },
        { { { "id", "i" }, { "compIndex", 4 } }, "i" },
        { { { "compIndex", 3 } }, "panel_3" },
        { { { "compIndex", 0 } }, "panel_0" },
        { { { "compIndex", -1 } }, "" },
        { {}, "" },
    };

    for (const auto& c : cases)
    {
        auto n = node ("Panel", c.properties);
        EXPECT_EQ (RendererContainerLoaders::resolvePanelId (n), c.id) << n.toXmlString();
        add (n);
    }
    // No node spells out "panel_3"; the knob can find its parent only through the id made from
    // compIndex 3.
    add (node ("KNOB", { { "parentPanelId", "panel_3" } }));
    auto& r = build();

    const auto root = processor->getGuiState();
    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        const auto child = root.getChild (i);
        if (cases[i].id.isEmpty())
        {
            // A panel without an id keeps its node free of the property instead of getting an
            // empty one.
            EXPECT_FALSE (child.hasProperty (IDs::panelId)) << i;
        }
        else
        {
            EXPECT_EQ (child.getProperty (IDs::panelId).toString(), cases[i].id) << i;
            EXPECT_TRUE (r.isPanelVisible (cases[i].id)) << i;
        }
        EXPECT_NE (controlFor<ExportPanelContainer> (i), nullptr) << i; // every panel is made
    }

    // The knob was added after the seven cases, so it is child 7, and child 3 is the panel with
    // compIndex 3.
    EXPECT_EQ (controlFor<KKnob> ((int) std::size (cases))->getParentComponent(),
               controlFor<ExportPanelContainer> (3));
}

TEST_F (RendererFixture, PanelsHoldTheirChildNodesShowAsTheirVisibleSaysAndCloseTheirGroup)
{
    auto outer = placedNode ("PanelContainer", { 100, 50, 80, 40 },
                             { { "panelId", "p1" }, { "panelToggleGroup", "g" } });
    outer.appendChild (placedNode ("KNOB", { 110, 60, 20, 10 }, { { "parentPanelId", "p1" } }), nullptr);
    add (outer);
    add (placedNode ("Panel", { 0, 0, 50, 50 },
                     { { "panelId", "p2" }, { "panelToggleGroup", "g" }, { "visible", false } }));
    add (placedNode ("Panel", { 0, 50, 50, 50 }, { { "panelId", "p3" }, { "visible", false } }));
    auto& r = build (200, 100);

    const auto root = processor->getGuiState();
    auto* p1 = controlFor<ExportPanelContainer> (0);
    auto* p2 = controlFor<ExportPanelContainer> (1);
    // The knob is nested in the panel's node, so it has no root index of its own and is looked up
    // by node.
    auto* knob = containerLoadersControlOf<KKnob> (r, root.getChild (0).getChild (0));
    ASSERT_NE (knob, nullptr);
    EXPECT_EQ (knob->getParentComponent(), p1);
    // The window position less the panel's origin: 110 - 100 and 60 - 50.
    EXPECT_EQ (knob->getBounds(), juce::Rectangle<int> (10, 10, 20, 10));
    EXPECT_TRUE (p1->isVisible());
    EXPECT_FALSE (p2->isVisible());
    EXPECT_FALSE (controlFor<ExportPanelContainer> (2)->isVisible());

    r.setPanelVisible ("p2", true, nullptr); // closes p1, its group mate
    EXPECT_TRUE (p2->isVisible());
    EXPECT_FALSE (p1->isVisible());
    // Closing a group mate is written into its node too, not only applied to the component.
    EXPECT_FALSE ((bool) root.getChild (0).getProperty (IDs::visible));

    r.setPanelVisible ("p3", true, nullptr); // no group: p2 stays open
    EXPECT_TRUE (p2->isVisible());
}

TEST_F (RendererFixture, TabChildrenLandInTheirTabsPageAndFollowTheCurrentTab)
{
    auto tabs = placedNode (IDs::TABBEDCONTAINER, { 20, 10, 160, 80 });
    tabs.appendChild (containerLoadersTabs ({ "t1", "t2" }), nullptr);
    // This knob is a child of the container node, after TABS, hence getChild (1) below.
    tabs.appendChild (placedNode ("KNOB", { 30, 50, 20, 10 }, { { "parentPanelId", "t2" } }), nullptr);
    add (placedNode ("KNOB", { 40, 60, 20, 10 }, { { "parentPanelId", "t1" } })); // 0, loaded after the tabs
    // Unlike parentPanelId, parentTabId leaves the knob on the renderer and only ties its
    // visibility to the tab.
    add (placedNode ("KNOB", { 60, 60, 20, 10 }, { { "parentTabId", "t2" } }));   // 1, on the renderer
    add (tabs);                                                                   // 2
    auto& r = build (200, 100);

    auto* container = controlFor<ExportTabbedContainer> (2);
    ASSERT_NE (container, nullptr);
    auto* inT1 = controlFor<KKnob> (0);
    auto* overT2 = controlFor<KKnob> (1);
    auto* inT2 = containerLoadersControlOf<KKnob> (r, processor->getGuiState().getChild (2).getChild (1));
    ASSERT_NE (inT2, nullptr);

    EXPECT_EQ (inT1->getParentComponent(), container->getContentForTabId ("t1"));
    EXPECT_EQ (inT2->getParentComponent(), container->getContentForTabId ("t2"));
    EXPECT_EQ (overT2->getParentComponent(), &r);
    // Converted back from the page to the renderer, the bounds must equal those in the node,
    // however much room the tab bar takes.
    EXPECT_EQ (r.getLocalArea (inT1->getParentComponent(), inT1->getBounds()),
               juce::Rectangle<int> (40, 60, 20, 10));
    EXPECT_FALSE (overT2->isVisible()); // its tab is not the current one

    // Changing the tab shows the other page's controls in their window places at once.
    container->setCurrentTabIndex (1);
    EXPECT_TRUE (overT2->isVisible());
    EXPECT_EQ (container->getCurrentContentComponent(), container->getContentForTabId ("t2"));
    EXPECT_EQ (r.getLocalArea (inT2->getParentComponent(), inT2->getBounds()),
               juce::Rectangle<int> (30, 50, 20, 10));

    container->setCurrentTabIndex (0);
    EXPECT_FALSE (overT2->isVisible());
}

TEST_F (RendererFixture, TheToolbarsChoiceResizesTheWindow)
{
    add (placedNode ("PluginToolbar", { 0, 0, 100, 30 }, { { "toolbarScales", "150, 75" } }));
    add (placedNode ("pluginToolbar", { 0, 0, 100, 30 })); // another letter case: nothing
    auto& r = build (200, 100);
    FillingEditorWindow window (*processor);
    window.addAndMakeVisible (r);
    window.setSize (200, 100);

    EXPECT_EQ (GUIRendererTestAccess::numRegistered (r), 1);
    auto* toolbar = controlFor<ExportPluginToolbar> (0);
    ASSERT_NE (toolbar, nullptr);

    // The item id is the scale in percent, so 150 turns 200 x 100 into 300 x 150. The synchronous
    // notification lets the size be read straight afterwards.
    toolbar->getSettingsBox().setSelectedId (150, juce::sendNotificationSync);
    EXPECT_EQ (window.getWidth(), 300);
    EXPECT_EQ (window.getHeight(), 150);
    EXPECT_EQ (toolbar->getBounds(), juce::Rectangle<int> (0, 0, 150, 45)); // it scales with the window

    // This entry of the same box is not a scale, so the window must keep its size.
    toolbar->getSettingsBox().setSelectedId (ExportPluginToolbar::pluginInfoItemId,
                                             juce::sendNotificationSync);
    EXPECT_EQ (window.getWidth(), 300);

    toolbar->getSettingsBox().setSelectedId (100, juce::sendNotificationSync);
    EXPECT_EQ (window.getWidth(), 200);

    // Detached while both exist: the window is a local and goes at the end of the test, before the
    // fixture's renderer.
    window.removeChildComponent (&r);
}

TEST_F (RendererFixture, AssetBrowserNodesMakeNoControls)
{
    add (node (IDs::ASSETBROWSER, { { "browserMode", "preset" } }));
    add (node (IDs::ASSETBROWSER, { { "browserMode", "Preset" } }));
    add (node (IDs::ASSETBROWSER, {}));
    auto& r = build();
    // Neither the letter case of browserMode nor its absence makes a difference.
    EXPECT_EQ (GUIRendererTestAccess::numOwned (r), 0);
}
