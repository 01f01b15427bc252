/*
 * Checks what decides whether a control is shown, and in which order controls are stacked: its
 * layer, the panel it belongs to and the tab it sits on. The tests change the state in the
 * processor's tree or in a fake tab component, then run a pass through resized(), timerCallback()
 * or updateVisibility() and look at the controls. The numbers behind the add() calls are the child
 * indices that controlFor() and getChild() use, so a node put in between shifts them.
 */
#include "GUIRendererTestFixtures.h"

#include "ExportClickableLabel.h"
#include "GUI/KKnob.h"

using namespace GUIRendererTestFixtures;

namespace
{
juce::ValueTree layer (const juce::String& id, bool visible, double opacity)
{
    return node (IDs::LAYER, { { "layerID", id }, { "layerVisible", visible }, { "opacity", opacity } });
}

// A tab component reduced to what the renderer asks of it through TabPages: the ids of its pages
// and the current one. Setting current outside the list gives an empty id, which means that no tab
// is current.
struct FakeTabs : public juce::Component, public GUIRenderer::TabPages
{
    juce::StringArray ids;
    int current = 0;

    juce::StringArray getTabIds() const override { return ids; }
    juce::String getCurrentTabId() const override
    {
        return juce::isPositiveAndBelow (current, ids.size()) ? ids[current] : juce::String();
    }
};
} // namespace

TEST_F (RendererFixture, LayersSetStackingOrderOpacityAndHideWithTheirLayer)
{
    juce::ValueTree layers (IDs::LAYERS);
    // A layer inside a group must be found as well as one directly under LAYERS. The layer listed
    // first ends up in front.
    juce::ValueTree group ("LAYERGROUP");
    group.appendChild (layer ("front", true, 0.5), nullptr);
    layers.appendChild (group, nullptr);
    layers.appendChild (layer ("back", true, 1.0), nullptr);
    add (layers);
    add (node ("KNOB", { { "layerID", "back" } }));                      // 1
    add (node ("KNOB", { { "layerID", "front" }, { "opacity", 0.5 } })); // 2
    add (node ("KNOB", { { "layerID", "back" } }));                      // 3
    add (node ("KNOB", { { "visible", false }, { "opacity", 0.3 } }));   // 4: no layer
    add (node ("KNOB", { { "layerID", "ghost" } }));                     // 5: names no layer
    auto& r = build();

    // A higher child index is drawn further in front. Controls with no layer or an unknown one lie
    // at the back, and those sharing a layer keep their order in the tree, as 1 and 3 do.
    const auto z = [&r, this] (int child) { return r.getIndexOfChildComponent (controlFor<KKnob> (child)); };
    EXPECT_LT (z (4), z (5));
    EXPECT_LT (z (5), z (1));
    EXPECT_LT (z (1), z (3));
    EXPECT_LT (z (3), z (2));
    // Layer opacity times the control's own: 0.5 * 0.5 = 0.25. The tolerance is needed because a
    // component stores its alpha in 8 bits.
    EXPECT_NEAR (controlFor<KKnob> (2)->getAlpha(), 0.25f, 0.01f);
    EXPECT_FLOAT_EQ (controlFor<KKnob> (1)->getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ (controlFor<KKnob> (4)->getAlpha(), 1.0f); // only layers set alpha
    EXPECT_TRUE (controlFor<KKnob> (4)->isVisible());          // a root control ignores its own visible

    // Child 0 is LAYERS, and its child 1 is "back", since the group takes index 0.
    processor->getGuiState().getChild (0).getChild (1).setProperty ("layerVisible", false, nullptr);
    r.resized();
    EXPECT_FALSE (controlFor<KKnob> (1)->isVisible());
    EXPECT_FALSE (controlFor<KKnob> (3)->isVisible());
    EXPECT_TRUE (controlFor<KKnob> (2)->isVisible());
    EXPECT_TRUE (controlFor<KKnob> (5)->isVisible());

    processor->getGuiState().getChild (0).getChild (1).setProperty ("layerVisible", true, nullptr);
    r.resized();
    EXPECT_FALSE (controlFor<KKnob> (1)->isVisible()); // the layer pass never shows a control
}

// A control shows only while its panel and the panels around that one are open. The open state is
// kept in the panel node's visible property, so clicks and direct edits of the tree have the same
// effect.
TEST_F (RendererFixture, PanelsHideTheirControlsAndToggleGroupsCloseEachOther)
{
    juce::ValueTree layers (IDs::LAYERS);
    layers.appendChild (layer ("hidden", false, 1.0), nullptr);
    add (layers);                                           // 0
    add (node ("PanelContainer", { { "panelId", "p1" } })); // 1
    // The id may come from panelId, containerId or id, and spaces around it are trimmed: the nodes
    // below refer to this panel as "p2".
    add (node ("Panel",
               { { "containerId", " p2 " }, { "visible", false }, { "panelToggleGroup", "g" } })); // 2
    add (node ("PANEL", { { "id", "p3" }, { "panelToggleGroup", "g" } }));                         // 3
    add (node ("Panel", { { "panelId", "p4" }, { "parentPanelId", "p2" } }));    // 4: nested in p2
    add (node ("KNOB", { { "parentPanelId", "p1" } }));                          // 5
    add (node ("KNOB", { { "parentPanelId", "p2" } }));                          // 6
    add (node ("KNOB", { { "parentPanelId", "p4" } }));                          // 7
    add (node ("KNOB", { { "parentPanelId", "nowhere" } }));                     // 8
    add (node ("KNOB", { { "parentPanelId", "p1" }, { "layerID", "hidden" } })); // 9
    add (node ("BUTTON", { { "opensPanelId", "p3" } }));                         // 10
    add (node ("BUTTON", { { "targetPanelId", "p2" } }));                        // 11
    add (node ("LABEL", { { "panelTarget", "p2" },
                          { "dynamicTextEnabled", true },
                          { "dynamicTextOn", "Hide" },
                          { "dynamicTextOff", "Show" } })); // 12
    auto& r = build();

    // Plain components act as the panels. Component i belongs to root child i + 1, so index 1 is
    // p2 and index 2 is p3. addPanel() puts each one in the renderer's maps, in place of any
    // component already there under that id.
    juce::Component panelComponents[4];
    const auto root = processor->getGuiState();
    for (int i = 0; i < 4; ++i)
        GUIRendererTestAccess::addPanel (r, panelComponents[i], root.getChild (i + 1),
                                         root.getChild (i + 1).getProperty ("panelToggleGroup"));

    r.timerCallback();
    EXPECT_TRUE (panelComponents[0].isVisible());
    EXPECT_FALSE (panelComponents[1].isVisible());
    EXPECT_TRUE (controlFor<KKnob> (5)->isVisible());
    EXPECT_FALSE (controlFor<KKnob> (6)->isVisible());
    EXPECT_FALSE (controlFor<KKnob> (7)->isVisible()); // its panel's parent is closed
    EXPECT_FALSE (controlFor<KKnob> (8)->isVisible());
    EXPECT_FALSE (controlFor<KKnob> (9)->isVisible());
    // p3 has no visible property, and a panel without one counts as open. An empty or unknown id
    // counts as closed, which is why knob 8 is hidden.
    EXPECT_TRUE (r.isPanelVisible ("p3"));
    EXPECT_FALSE (r.isPanelVisible ("p2"));
    EXPECT_FALSE (r.isPanelVisible (""));
    EXPECT_FALSE (r.isPanelVisible ("nowhere"));

    auto* openP3 = controlFor<juce::Button> (10);
    auto* openP2 = controlFor<juce::Button> (11);
    EXPECT_TRUE (openP3->getClickingTogglesState()); // panel buttons latch
    // Set without notification, so the button looks pressed but its click handler doesn't run.
    openP3->setToggleState (true, juce::dontSendNotification);

    // Opening p2 closes p3, its group mate, and turns off the button that opens p3.
    openP2->setToggleState (true, juce::dontSendNotification);
    // A real click flips a latching button before onClick runs; the test does these two steps by
    // hand in the same order.
    openP2->onClick();
    EXPECT_TRUE ((bool) root.getChild (2).getProperty ("visible"));
    EXPECT_FALSE ((bool) root.getChild (3).getProperty ("visible"));
    EXPECT_FALSE (openP3->getToggleState());
    EXPECT_TRUE (openP2->getToggleState());
    EXPECT_TRUE (panelComponents[1].isVisible());
    EXPECT_FALSE (panelComponents[2].isVisible());
    EXPECT_TRUE (controlFor<KKnob> (6)->isVisible());
    EXPECT_TRUE (controlFor<KKnob> (7)->isVisible());
    EXPECT_TRUE (panelComponents[0].isVisible()); // no group: left alone

    // The label switches p2 and shows its state.
    auto* label = controlFor<ExportClickableLabel> (12);
    // p2 is open at this point, so the first click closes it and the text becomes "Show"; the
    // second opens it again.
    label->onClick();
    EXPECT_FALSE (r.isPanelVisible ("p2"));
    EXPECT_EQ (label->getText(), "Show");
    label->onClick();
    EXPECT_TRUE (r.isPanelVisible ("p2"));
    EXPECT_EQ (label->getText(), "Hide");

    // A panel closed in the tree hides its controls at the next tick.
    root.getChild (1).setProperty ("visible", false, nullptr);
    r.timerCallback();
    EXPECT_FALSE (controlFor<KKnob> (5)->isVisible());

    // The panels are locals and die before the renderer, so they are taken out of it first.
    for (auto& panel : panelComponents)
        r.removeChildComponent (&panel);
}

TEST_F (RendererFixture, TabChildrenShowOnlyWhileTheirTabIsCurrent)
{
    add (node ("KNOB", { { "parentTabId", "t1" } }));
    add (node ("KNOB", { { "parentTabId", "t2" } }));
    add (node ("KNOB", { { "parentTabId", "unknown" }, { "visible", false } }));
    add (node ("KNOB", { { "parentTabId", "unknown" } }));
    auto& r = build();

    FakeTabs tabs;
    tabs.ids = { "t1", "t2" };
    r.addAndMakeVisible (tabs);
    // Registering the component lets the visibility pass find its pages. The node's position
    // doesn't matter here.
    r.registerComponent (&tabs, node ("TABBEDCONTAINER", {}));

    r.updateVisibility();
    EXPECT_TRUE (controlFor<KKnob> (0)->isVisible());
    EXPECT_FALSE (controlFor<KKnob> (1)->isVisible());
    EXPECT_FALSE (controlFor<KKnob> (2)->isVisible()); // with a tab parent its own visible counts
    // A tab id that no tab component knows doesn't hide the control, unlike an unknown panel id.
    EXPECT_TRUE (controlFor<KKnob> (3)->isVisible());
    // The knobs stay children of the renderer and not of the tabs, so the pass has to show and
    // hide them itself.
    EXPECT_EQ (controlFor<KKnob> (0)->getParentComponent(), &r);

    tabs.current = 1;
    r.updateVisibility();
    EXPECT_FALSE (controlFor<KKnob> (0)->isVisible());
    EXPECT_TRUE (controlFor<KKnob> (1)->isVisible());

    // Index 5 is past the two ids, so the fake returns an empty current id.
    tabs.current = 5; // no current tab: every known tab's children hide
    r.updateVisibility();
    EXPECT_FALSE (controlFor<KKnob> (0)->isVisible());
    EXPECT_FALSE (controlFor<KKnob> (1)->isVisible());
    EXPECT_TRUE (controlFor<KKnob> (3)->isVisible());

    // The fake is a local too and must leave the renderer before it is destroyed.
    r.removeChildComponent (&tabs);
}
