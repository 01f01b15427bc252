#include "Canvas/CanvasVisibility.h"

#include "Canvas/GUIView.h"

#include <GUI/GuiLayoutTree.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/TreeValues.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace
{
const juce::String visibilityPresetBrowserPanelId{ "PRESET_BROWSER" };
const juce::String visibilityPresetMode{ "preset" };

constexpr double visibilityGhostAlpha = 0.35;

// Older layouts spell the container types in other cases.
bool visibilityIsPanel (const juce::ValueTree& node)
{
    return hasTypeIgnoringCase (node, IDs::PanelContainer) || hasTypeIgnoringCase (node, IDs::Panel);
}

bool visibilityIsTabbedContainer (const juce::ValueTree& node)
{
    return hasTypeIgnoringCase (node, IDs::TABBEDCONTAINER);
}

// A missing browserMode is an expansion browser.
bool visibilityIsPresetBrowser (const juce::ValueTree& node)
{
    return node.getProperty (IDs::browserMode, "expansion").toString() == visibilityPresetMode;
}

// The controls that open a panel and show its state as their own.
bool visibilityIsPanelOpener (const juce::ValueTree& node)
{
    return node.hasType (IDs::BUTTON) || node.hasType (IDs::LABEL) || node.hasType (IDs::STATICIMAGE);
}

void visibilityAddTo (std::unordered_map<juce::String, std::vector<int>>& table, const juce::String& key,
                      int childIndex)
{
    if (key.isNotEmpty())
        table[key].push_back (childIndex);
}
} // namespace

CanvasVisibility::CanvasVisibility (GUIView& canvasToUse)
    : canvas (canvasToUse)
{
}

//==============================================================================
juce::Component* CanvasVisibility::findDesign (const juce::ValueTree& node) const
{
    // These draw their own pages and stay as they are, whatever their layer says.
    if (node.hasType (IDs::StepSequencer) || node.hasType (IDs::PatternGrid) ||
        node.hasType (IDs::PluginToolbar))
        return nullptr;

    return canvas.getDesigns().findComponentForNode (node);
}

void CanvasVisibility::updateComponentVisibility()
{
    const auto& gui = canvas.getGuiNode();

    if (! gui.isValid())
        return;

    // Every tab counts as inactive but the current page of each container.
    std::unordered_map<juce::String, bool> tabIsActive;

    for (const auto& child : gui)
        if (visibilityIsTabbedContainer (child))
            for (const auto& id : getTabIds (child))
                tabIsActive[id] = false;

    for (auto* container : canvas.getDesigns().tabbedContainers)
        if (container != nullptr)
            if (const auto id = container->getTabId (container->getActiveTabIndex()); id.isNotEmpty())
                tabIsActive[id] = true;

    // A tab no container has hides what names it.
    const auto isOnActiveTab = [&tabIsActive] (const juce::ValueTree& node)
    {
        const auto tab = node[IDs::parentTabId].toString();

        if (tab.isEmpty())
            return true;

        const auto found = tabIsActive.find (tab);
        return found != tabIsActive.end() && found->second;
    };

    // A later panel of the same id overwrites an earlier one.
    std::unordered_map<juce::String, bool> panelIsShown;

    for (const auto& child : gui)
        if (visibilityIsPanel (child))
            if (const auto id = child[IDs::panelId].toString(); id.isNotEmpty())
                panelIsShown[id] = isOnActiveTab (child) && (bool) child.getProperty (IDs::visible, true);

    // Each layer's state once per pass, not once per component; the first layer of an id wins,
    // as in a lookup by id.
    std::unordered_map<juce::String, EffectiveLayerState> stateOfLayer;

    for (const auto& layer : getFlattenedLayers (gui))
        if (const auto id = getLayerId (layer); id.isNotEmpty())
            stateOfLayer.try_emplace (id, getEffectiveLayerState (layer));

    const auto designMode = ! canvas.isPreviewMode() && ! canvas.isTestMode();
    const auto live = ! designMode;

    for (const auto& child : gui)
    {
        if (! isComponentNode (child))
            continue;

        const auto found = stateOfLayer.find (child[IDs::layerID].toString());
        const auto layer = found != stateOfLayer.end() ? found->second : EffectiveLayerState{};
        const auto isPanel = visibilityIsPanel (child);

        auto visible =
            (bool) child.getProperty (IDs::visible, true) && layer.visible && isOnActiveTab (child);

        // A panel name no panel has changes nothing.
        if (! isPanel)
            if (const auto panel = panelIsShown.find (child[IDs::parentPanelId].toString());
                panel != panelIsShown.end())
                visible = visible && panel->second;

        auto* design = findDesign (child);

        if (design == nullptr)
            continue;

        // A hidden panel stays on the design canvas, faint, so it can still be picked.
        const auto ghost = isPanel && designMode;
        const auto shown = visible || ghost;

        auto alpha = juce::jlimit (0.0, 1.0, (double) child.getProperty (IDs::opacity, 1.0));

        if (visible)
            alpha = juce::jlimit (0.0, 1.0, alpha * layer.opacity);
        else if (ghost)
            alpha *= visibilityGhostAlpha;

        const auto clicks = shown && (live || (canvas.isEditingAllowed() && ! layer.locked));

        design->setVisible (shown);
        design->setAlpha ((float) alpha);
        design->setInterceptsMouseClicks (clicks, clicks);
    }

    applyStacking();
}

void CanvasVisibility::applyStacking()
{
    const auto& gui = canvas.getGuiNode();

    if (! gui.isValid())
        return;

    // Raising a design puts it in front of all raised before it: only its last raise counts.
    std::unordered_map<juce::Component*, int> lastRaise;
    int raises = 0;

    const auto raise = [this, &lastRaise, &raises] (const juce::ValueTree& node)
    {
        if (auto* design = findDesign (node))
            lastRaise[design] = raises++;
    };

    std::unordered_map<juce::String, std::vector<int>> childrenOfLayer, childrenOfPanel, childrenOfTab;

    for (int i = 0; i < gui.getNumChildren(); ++i)
    {
        const auto child = gui.getChild (i);
        visibilityAddTo (childrenOfLayer, child[IDs::layerID].toString(), i);
        visibilityAddTo (childrenOfPanel, child[IDs::parentPanelId].toString(), i);
        visibilityAddTo (childrenOfTab, child[IDs::parentTabId].toString(), i);
    }

    const auto raiseChildren = [&gui, &raise] (const std::vector<int>& indices)
    {
        for (auto i : indices)
            raise (gui.getChild (i));
    };

    // Back to front through the layers, so the first one ends in front. A layer id listed twice
    // ends where its first place puts it.
    const auto layers = getFlattenedLayers (gui);
    std::unordered_map<juce::String, int> firstPlaceOf;

    for (int i = 0; i < layers.size(); ++i)
        firstPlaceOf.try_emplace (getLayerId (layers.getReference (i)), i);

    for (int i = layers.size(); --i >= 0;)
    {
        const auto id = getLayerId (layers.getReference (i));

        if (id.isEmpty() || firstPlaceOf[id] != i)
            continue;

        if (const auto found = childrenOfLayer.find (id); found != childrenOfLayer.end())
            raiseChildren (found->second);
    }

    for (const auto& container : gui)
    {
        if (visibilityIsPanel (container))
        {
            raise (container);

            if (const auto found = childrenOfPanel.find (container[IDs::panelId].toString());
                found != childrenOfPanel.end())
                raiseChildren (found->second);
        }
        else if (visibilityIsTabbedContainer (container))
        {
            raise (container);

            // The pages' contents in child order, whichever page holds them.
            std::vector<int> contents;

            for (const auto& tab : getTabIds (container))
                if (const auto found = childrenOfTab.find (tab); found != childrenOfTab.end())
                    contents.insert (contents.end(), found->second.begin(), found->second.end());

            std::sort (contents.begin(), contents.end());
            contents.erase (std::unique (contents.begin(), contents.end()), contents.end());
            raiseChildren (contents);
        }
    }

    // The wanted order, back to front: the canvas's other children keep their order behind the
    // raised designs, which follow in the order of their last raise.
    std::vector<std::pair<int, juce::Component*>> raised;
    raised.reserve (lastRaise.size());

    for (const auto& [design, order] : lastRaise)
        raised.emplace_back (order, design);

    std::sort (raised.begin(), raised.end());

    std::vector<juce::Component*> wanted;

    for (auto* child : canvas.getChildren())
        if (lastRaise.count (child) == 0)
            wanted.push_back (child);

    const auto notRaised = wanted.size();

    for (const auto& entry : raised)
        wanted.push_back (entry.second);

    // Only the designs from the first one out of place are raised again: a pass after one edit
    // moves one design, not all of them.
    size_t inPlace = 0;
    const auto& children = canvas.getChildren();

    while (inPlace < wanted.size() && inPlace < (size_t) children.size() &&
           children.getUnchecked ((int) inPlace) == wanted[inPlace])
        ++inPlace;

    for (auto i = juce::jmax (inPlace, notRaised); i < wanted.size(); ++i)
        wanted[i]->toFront (false);
}

//==============================================================================
juce::String CanvasVisibility::resolvePanelId (const juce::String& key) const
{
    const auto& gui = canvas.getGuiNode();

    if (key.isEmpty() || ! gui.isValid())
        return {};

    for (const auto& child : gui)
        if (visibilityIsPanel (child) && child[IDs::panelId].toString() == key)
            return key;

    for (const auto& child : gui)
        if (visibilityIsPanel (child) && child[IDs::title].toString() == key)
            return child[IDs::panelId].toString();

    return {};
}

void CanvasVisibility::showPanel (const juce::String& key, bool show)
{
    if (const auto panelId = resolvePanelId (key); panelId.isNotEmpty())
        setPanelShown (panelId, show);
}

void CanvasVisibility::setPanelShown (const juce::String& panelId, bool shown)
{
    auto& gui = canvas.getGuiNode();

    if (! gui.isValid() || panelId.isEmpty())
        return;

    auto* undo = KUndoManager::getInstance();
    beginUndoTransaction (shown ? "Show Panel" : "Hide Panel");

    if (panelId == visibilityPresetBrowserPanelId)
    {
        for (auto child : gui)
            if (child.hasType (IDs::ASSETBROWSER) && visibilityIsPresetBrowser (child))
                child.setProperty (IDs::visible, shown, undo);

        for (auto* browser : canvas.getDesigns().assetBrowsers)
            if (browser != nullptr && visibilityIsPresetBrowser (browser->getNode()))
                browser->setVisible (shown);

        updateComponentVisibility();
        return;
    }

    // Only the first panel of the id: a copy that kept it is not switched along.
    juce::ValueTree panel;

    for (const auto& child : gui)
    {
        if (visibilityIsPanel (child) && child[IDs::panelId].toString() == panelId)
        {
            panel = child;
            break;
        }
    }

    if (panel.isValid())
    {
        const auto group = panel[IDs::panelToggleGroup].toString();

        // The others go first: a shown panel's design hides them itself, without undo, and an
        // undo would then not bring them back.
        if (shown && group.isNotEmpty())
        {
            for (auto other : gui)
            {
                const auto otherId = other[IDs::panelId].toString();

                if (! visibilityIsPanel (other) || otherId == panelId ||
                    other[IDs::panelToggleGroup].toString() != group)
                    continue;

                other.setProperty (IDs::visible, false, undo);

                if (auto* design = findDesign (other))
                    design->setVisible (false);

                // The controls that open it show as off; a panel without an id has none.
                if (otherId.isNotEmpty())
                    for (auto opener : gui)
                        if (visibilityIsPanelOpener (opener) && opener[IDs::panelId].toString() == otherId)
                            opener.setProperty (IDs::toggleState, false, undo);
            }
        }

        panel.setProperty (IDs::visible, shown, undo);

        if (auto* design = findDesign (panel))
            design->setVisible (shown);
    }

    updateComponentVisibility();
}

void CanvasVisibility::setBrowserVisible (const juce::String& mode, bool visible)
{
    auto& gui = canvas.getGuiNode();

    if (! gui.isValid())
        return;

    const auto wantPreset = mode == visibilityPresetMode;
    auto* undo = KUndoManager::getInstance();
    beginUndoTransaction (visible ? "Show Browser" : "Hide Browser");

    for (auto child : gui)
    {
        if (! child.hasType (IDs::ASSETBROWSER))
            continue;

        if (visibilityIsPresetBrowser (child) == wantPreset)
            child.setProperty (IDs::visible, visible, undo);
        else if (visible)
            child.setProperty (IDs::visible, false, undo);
    }

    for (auto* browser : canvas.getDesigns().assetBrowsers)
    {
        if (browser == nullptr)
            continue;

        const auto inMode = visibilityIsPresetBrowser (browser->getNode()) == wantPreset;

        if (visible)
            browser->setVisible (inMode);
        else if (inMode)
            browser->setVisible (false);
    }

    updateComponentVisibility();
}

void CanvasVisibility::staticImageToggled (int compIndex, bool newState)
{
    if (! canvas.isPreviewMode() && ! canvas.isTestMode())
        return;

    const auto node = canvas.findComponentNode (compIndex);

    if (node.hasType (IDs::STATICIMAGE))
        if (const auto panelId = node[IDs::panelId].toString(); panelId.isNotEmpty())
            setPanelShown (panelId, newState);
}
