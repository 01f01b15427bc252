/*
 * Builds the renderer's containers and toolbar from layout nodes, and places its browsers. load
 * picks a loader by node type; a new component is given to the renderer to own, then registered
 * and attached. The tabbed and panel loaders enter themselves in the renderer's maps before they
 * pass their child nodes back to renderer.loadComponent, so nested containers come through here
 * again.
 */
#include "RendererContainerLoaders.h"

#include "ExportPanelContainer.h"
#include "ExportPluginToolbar.h"
#include "ExportPresetBrowser.h"
#include "ExportTabbedContainer.h"
#include "GUIRenderer.h"
#include "Parameters/Identifiers.h"

RendererContainerLoaders::RendererContainerLoaders (GUIRenderer& r)
    : renderer (r)
{
}

RendererContainerLoaders::~RendererContainerLoaders() = default;

// True means the node was taken, not that anything was made: an asset-browser node with an unknown
// mode, or whose browser the renderer lacks, also returns true.
bool RendererContainerLoaders::load (const juce::ValueTree& node)
{
    const auto& type = node.getType();
    const auto name = type.toString();

    if (type == IDs::TABBEDCONTAINER || name == "Tabs" || name == "Tab" || name == "TabbedContainer")
        loadTabbedContainer (node);
    else if (name == "Panel" || type == IDs::PanelContainer)
        loadPanelContainer (node);
    else if (type == IDs::PluginToolbar)
        loadPluginToolbar (node);
    else if (type == IDs::ASSETBROWSER)
        loadAssetBrowser (node);
    else
        return false;

    return true;
}

void RendererContainerLoaders::loadTabbedContainer (const juce::ValueTree& node)
{
    auto* container = renderer.own (new ExportTabbedContainer (node));
    renderer.registerComponent (container, node);
    renderer.attachToParent (container, node);

    // Pages are entered under their tab ids before the children load, so the ids can already be
    // looked up then. A tab without an id or a page is skipped.
    for (const auto& id : container->getTabIds())
        if (id.isNotEmpty())
            if (auto* page = container->getContentForTabId (id))
                renderer.containers[id] = page;

    // The ids are copied into the callback, but the renderer is reached through this, so the
    // loader has to outlive the container's tab changes.
    container->onTabChanged = [this, ids = container->getTabIds()]
    {
        // A page gets its place in the window only while it is the current one, so the components
        // inside the page now shown are placed again before the visibility pass.
        for (const auto& reg : renderer.registrations)
            if (reg.component != nullptr &&
                ids.contains (reg.node.getProperty (IDs::parentPanelId).toString()))
                renderer.applyNodeBounds (reg.component, reg.node);

        renderer.updateVisibility();
    };

    for (const auto& child : node)
        renderer.loadComponent (child);
}

juce::String RendererContainerLoaders::resolvePanelId (const juce::ValueTree& node)
{
    if (auto id = GUIRenderer::getPanelId (node); id.isNotEmpty())
        return id;

    // A missing compIndex reads as -1 and gives no id, while 3 gives "panel_3".
    if (const int index = node.getProperty (IDs::compIndex, -1); index >= 0)
        return "panel_" + juce::String (index);

    return {};
}

// The id is settled first, so the panel is built from a node that already carries it. Copies of a
// ValueTree share their data, which is why writing through a temporary copy changes the live node;
// the null undo manager keeps that write out of any undo history.
void RendererContainerLoaders::loadPanelContainer (const juce::ValueTree& node)
{
    const auto id = resolvePanelId (node);

    // The live tree keeps the id, so panel targets and visibility find the panel by it.
    if (id.isNotEmpty())
        juce::ValueTree (node).setProperty (IDs::panelId, id, nullptr);

    auto* panel = renderer.own (new ExportPanelContainer (node));
    renderer.registerComponent (panel, node);
    renderer.attachToParent (panel, node);
    panel->setVisible (node.getProperty (IDs::visible, true));

    // A panel without an id is still shown and filled, but has no entry in these maps. A later
    // panel with the same id takes over the entries.
    if (id.isNotEmpty())
    {
        renderer.containers[id] = panel;
        renderer.panels[id] = panel;
        renderer.panelNodes[id] = node;
        renderer.toggleGroups[id] = node.getProperty (IDs::panelToggleGroup).toString();
    }

    for (const auto& child : node)
        renderer.loadComponent (child);
}

void RendererContainerLoaders::loadPluginToolbar (const juce::ValueTree& node)
{
    auto* toolbar = renderer.own (new ExportPluginToolbar (node));
    toolbar->onScaleSelected = [this] (float factor) { renderer.setEditorScale (factor); };

    renderer.registerComponent (toolbar, node);
    renderer.attachToParent (toolbar, node);
}

void RendererContainerLoaders::loadAssetBrowser (const juce::ValueTree& node)
{
    // No component is made: the node decides where a browser appears when it is opened.
    const auto mode = node.getProperty (IDs::browserMode, "expansion").toString();

    if (mode == "preset")
    {
        if (auto* browser = renderer.presetBrowser.get())
        {
            renderer.layoutPresetBrowser (node);
            // When the tree has no DIALOGSTYLES child, getChildWithName gives an invalid tree and
            // applyStyle gets that.
            browser->applyStyle (renderer.tree.getChildWithName (IDs::DIALOGSTYLES), node);
            renderer.registerComponent (browser, node);
            browser->setVisible (false);
        }
    }
    else if (mode == "expansion")
    {
        if (auto* browser = renderer.expansionBrowser.get())
        {
            renderer.layoutExpansionBrowser (node);
            renderer.registerComponent (browser, node);
            browser->setVisible (false);
        }
    }
}
