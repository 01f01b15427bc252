/*
 * Decides which components are shown, how opaque they are and how they stack, from properties in
 * the layout tree. updateVisibility combines a node's own flag, its layer, the selected tabs and
 * the panel a control sits in. setPanelVisible stores the new state in the panel's node before it
 * runs that pass, so the state outlives the next timer tick. Raising components comes after
 * showing them, and the browsers are raised again at the end.
 */
#include "GUIRenderer.h"

#include "ExportGranularVisualComponent.h"
#include "Parameters/Identifiers.h"

namespace
{

bool isPanelNode (const juce::ValueTree& node)
{
    const auto type = node.getType().toString();
    return type.equalsIgnoreCase ("Panel") || type.equalsIgnoreCase ("PanelContainer");
}

/** LAYER nodes depth-first in child order; a LAYER is taken and not searched further. */
void collectLayers (const juce::ValueTree& node, juce::Array<juce::ValueTree>& layers)
{
    for (const auto& child : node)
    {
        if (child.hasType (IDs::LAYER))
            layers.add (child);
        else
            collectLayers (child, layers);
    }
}

juce::Array<juce::ValueTree> collectLayers (const juce::ValueTree& root)
{
    juce::Array<juce::ValueTree> layers;
    // Only a direct LAYERS child counts; without one the list is empty and no layer rule applies.
    if (const auto layersNode = root.getChildWithName (IDs::LAYERS); layersNode.isValid())
        collectLayers (layersNode, layers);
    return layers;
}

// A missing opacity means fully opaque, and values outside 0 to 1 are clamped.
float readOpacity (const juce::ValueTree& node)
{
    return juce::jlimit (0.0f, 1.0f, (float) node.getProperty (IDs::opacity, 1.0));
}
} // namespace

//==============================================================================
juce::ValueTree GUIRenderer::findLayerNode (const juce::String& layerId) const
{
    // With duplicate ids the first layer in depth-first order wins; an unknown id gives an invalid
    // tree, which isNodeShown checks for.
    for (const auto& layer : collectLayers (tree))
        if (layer.getProperty (IDs::layerID).toString() == layerId)
            return layer;
    return {};
}

bool GUIRenderer::isNodeShown (const juce::ValueTree& node) const
{
    if (! (bool) node.getProperty (IDs::visible, true))
        return false;

    const auto layerId = node.getProperty (IDs::layerID).toString();
    if (layerId.isEmpty())
        return true;

    // A node that names an unknown layer is still shown; only a layer that exists and is switched
    // off hides it.
    const auto layer = findLayerNode (layerId);
    return ! layer.isValid() || (bool) layer.getProperty (IDs::layerVisible, true);
}

void GUIRenderer::applyLayerVisibility()
{
    if (! tree.isValid() || ! tree.getChildWithName (IDs::LAYERS).isValid())
        return;

    const auto layers = collectLayers (tree);

    // Last to first: each layer's controls come to the front in turn, so the first layer ends up on top.
    for (int i = layers.size(); --i >= 0;)
    {
        const auto& layer = layers.getReference (i);
        const auto layerId = layer.getProperty (IDs::layerID).toString();
        // Nodes without a layer also read as an empty id, so a layer without one would claim them
        // all.
        if (layerId.isEmpty())
            continue;

        const bool layerVisible = layer.getProperty (IDs::layerVisible, true);
        const auto layerOpacity = readOpacity (layer);

        // Only direct children of the tree are visited. Each is raised in turn, so within a layer
        // a later child ends up above an earlier one.
        for (const auto& child : tree)
        {
            if (child.getProperty (IDs::layerID).toString() != layerId)
                continue;

            // Comparing ValueTrees tests whether both refer to the same node, not whether their
            // contents are equal, so identical copies are not confused.
            const auto it = std::find_if (registrations.begin(), registrations.end(),
                                          [&child] (const Registration& r) { return r.node == child; });
            if (it == registrations.end() || it->component == nullptr)
                continue;

            // The two opacities multiply: a control at 0.5 in a layer at 0.5 is drawn at 0.25.
            it->component->setAlpha (readOpacity (child) * layerOpacity);
            // A hidden layer hides its controls, but a visible one does not show them, since their
            // own flag, tab or panel may still keep them hidden.
            if (! layerVisible)
                it->component->setVisible (false);
            it->component->toFront (false);
        }
    }
}

// Works in three passes: gather the tabs, settle the state of every panel, then apply the result
// to the components. The panels must be settled first because controls look up their parent's
// state.
void GUIRenderer::updateVisibility()
{
    if (! tree.isValid())
        return;

    juce::StringArray knownTabs, activeTabs;
    for (const auto& reg : registrations)
    {
        if (auto* tabs = dynamic_cast<TabPages*> (reg.component))
        {
            knownTabs.addArray (tabs->getTabIds());
            activeTabs.add (tabs->getCurrentTabId());
        }
    }

    const auto tabRuleHolds = [&] (const juce::ValueTree& node)
    {
        // A tab id that no TabPages has does not hide anything. With tabs A and B and A selected,
        // a node on B is hidden while a node naming C stays shown.
        const auto tabId = node.getProperty (IDs::parentTabId).toString();
        return tabId.isEmpty() || ! knownTabs.contains (tabId) || activeTabs.contains (tabId);
    };

    std::map<juce::String, bool> own;
    std::map<juce::String, juce::String> parentOf;

    for (const auto& reg : registrations)
    {
        if (! isPanelNode (reg.node))
            continue;

        const auto id = getPanelId (reg.node);
        if (id.isEmpty())
            continue;

        // Each panel starts from its own rules alone; the loop below adds the effect of its
        // parents.
        own[id] = isNodeShown (reg.node) && tabRuleHolds (reg.node);
        parentOf[id] = reg.node.getProperty (IDs::parentPanelId).toString();
    }

    // A panel inside a closed panel is closed too; a few visits cover the depths layouts use.
    for (int visit = 0; visit < 4; ++visit)
    {
        bool changed = false;

        // The map runs in id order, not in nesting order, so a child can be visited before its
        // parent. With A inside B inside a closed C, the first visit closes B, the second closes A
        // and the third finds no change.
        for (auto& [id, shown] : own)
        {
            const auto& parent = parentOf[id];
            if (parent.isEmpty())
                continue;

            const auto p = own.find (parent);
            // A parent that is not among the registered panels counts as closed. States only go
            // from shown to closed, so the loop cannot swing back and forth.
            const bool next = shown && p != own.end() && p->second;
            changed = changed || next != shown;
            shown = next;
        }

        if (! changed)
            break;
    }

    for (const auto& reg : registrations)
    {
        if (reg.component == nullptr)
            continue;

        const auto tabId = reg.node.getProperty (IDs::parentTabId).toString();
        const auto parentPanel = reg.node.getProperty (IDs::parentPanelId).toString();
        const bool isPanel = isPanelNode (reg.node);

        // Components with no tab and no parent panel, other than panels, keep the visibility they
        // already have.
        if (tabId.isEmpty() && parentPanel.isEmpty() && ! isPanel)
            continue;

        bool v = isNodeShown (reg.node) && tabRuleHolds (reg.node);

        if (! isPanel && parentPanel.isNotEmpty())
        {
            // The settled state is preferred, then the flag of a panel known only by its node; a
            // parent found in neither place hides the control.
            if (const auto it = own.find (parentPanel); it != own.end())
                v = v && it->second;
            else if (const auto node = panelNodes.find (parentPanel); node != panelNodes.end())
                v = v && (bool) node->second.getProperty (IDs::visible, true);
            else
                v = false;
        }

        reg.component->setVisible (v);
    }

    // Runs after the loop because it replaces the visibility the loop gave the granular views. It
    // also raises them, so the browsers have to be raised once more afterwards.
    updateGranularVisuals();
    keepBrowsersOnTop();
}

void GUIRenderer::updateGranularVisuals()
{
    // Granular views float above everything, on the renderer, following the panel they were
    // designed in.
    for (const auto& reg : registrations)
    {
        auto* view = dynamic_cast<ExportGranularVisualComponent*> (reg.component);
        if (view == nullptr)
            continue;

        if (! isGranularVisualAllowed (reg.node, tree))
        {
            view->setVisible (false);
            continue;
        }

        // The view shows when its own flag is set and the panel it names, if there is one, is
        // visible.
        bool v = false;
        if (const auto panel = reg.node.getProperty (IDs::parentPanelId).toString();
            panel.isEmpty() || isPanelVisible (panel))
            v = reg.node.getProperty (IDs::visible, true);

        // As a child of the renderer the view is no longer clipped by its panel or hidden along
        // with it, which is why the panel is checked by id. The move comes before the bounds are
        // applied, because bounds are relative to the parent.
        if (view->getParentComponent() != this)
            addChildComponent (view);

        view->setVisible (v);
        view->setAlwaysOnTop (true);
        view->setAlpha (juce::jlimit (0.0f, 1.0f, (float) reg.node.getProperty (IDs::opacity, 1.0f)));
        applyNodeBounds (view, reg.node);
        view->toFront (false);
        view->repaint();
    }
}

bool GUIRenderer::isPanelVisible (const juce::String& panelId) const
{
    if (panelId.isEmpty())
        return false;

    // The stored flag wins over the component's state; the component is asked only when the panel
    // has no node, and an unknown panel counts as hidden.
    if (const auto node = panelNodes.find (panelId); node != panelNodes.end())
        return node->second.getProperty (IDs::visible, true);

    if (const auto panel = panels.find (panelId); panel != panels.end() && panel->second != nullptr)
        return panel->second->isVisible();

    return false;
}

void GUIRenderer::setPanelVisible (const juce::String& panelId, bool visible, juce::Button* source)
{
    if (panelId.isEmpty())
        return;

    // The map entry is a handle to a shared node, so this changes the node itself. No undo manager
    // is passed, so the change is not undoable.
    if (const auto node = panelNodes.find (panelId); node != panelNodes.end())
        node->second.setProperty (IDs::visible, visible, nullptr);

    if (const auto panel = panels.find (panelId); panel != panels.end() && panel->second != nullptr)
        panel->second->setVisible (visible);

    if (visible)
    {
        const auto group = toggleGroups.find (panelId);

        // Opening a panel closes the others of its group; closing one leaves them as they are. If
        // A and B share a group, opening A clears B's flag, hides B and switches off the buttons
        // that target B.
        if (group != toggleGroups.end() && group->second.isNotEmpty())
        {
            for (const auto& [otherId, otherGroup] : toggleGroups)
            {
                if (otherId == panelId || otherGroup != group->second)
                    continue;

                if (const auto node = panelNodes.find (otherId); node != panelNodes.end())
                    node->second.setProperty (IDs::visible, false, nullptr);
                if (const auto panel = panels.find (otherId);
                    panel != panels.end() && panel->second != nullptr)
                    panel->second->setVisible (false);

                for (const auto& reg : registrations)
                    if (auto* button = dynamic_cast<juce::Button*> (reg.component);
                        button != nullptr && readPanelTarget (reg.node) == otherId)
                        button->setToggleState (false, juce::dontSendNotification);
            }
        }
    }

    if (source != nullptr)
        source->setToggleState (visible, juce::dontSendNotification);

    // Brings the panel components in line with their stored flags before updateVisibility applies
    // the layer and tab rules on top.
    for (const auto& [id, node] : panelNodes)
        if (const auto panel = panels.find (id); panel != panels.end() && panel->second != nullptr)
            panel->second->setVisible (node.getProperty (IDs::visible, true));

    updateVisibility();
    updateGranularVisuals();

    // Has to follow the visibility pass, because bringPanelToFront skips components that are still
    // hidden.
    if (visible)
        bringPanelToFront (panelId);

    repaint();
}

void GUIRenderer::bringPanelToFront (const juce::String& panelId)
{
    if (panelId.isEmpty())
        return;

    if (const auto panel = panels.find (panelId);
        panel != panels.end() && panel->second != nullptr && panel->second->isVisible())
        panel->second->toFront (false);

    // The panel was raised first, so its controls land above it, in registration order.
    for (const auto& reg : registrations)
        if (reg.component != nullptr && reg.component->isVisible() &&
            reg.node.getProperty (IDs::parentPanelId).toString() == panelId)
            reg.component->toFront (false);

    keepBrowsersOnTop();
}
