#include "Canvas/CanvasVisibility.h"

#include "Canvas/GUIView.h"

#include <GUI/GuiLayoutTree.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/TreeValues.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{
const juce::String visibilityPresetBrowserPanelId{ "PRESET_BROWSER" };
const juce::String visibilityPresetMode{ "preset" };

constexpr double visibilityGhostAlpha = 0.35;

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

/** A layer id's state through its groups and its first place in the flat order (0 = front). */
struct VisibilityLayerInfo
{
    EffectiveLayerState state;
    int place = 0;
};

using VisibilityLayerTable = std::unordered_map<juce::String, VisibilityLayerInfo>;

// Each layer once per pass, not once per component; the first layer of an id wins, as in a
// lookup by id.
VisibilityLayerTable visibilityMakeLayerTable (const juce::ValueTree& gui)
{
    VisibilityLayerTable table;
    const auto layers = getFlattenedLayers (gui);

    for (int i = 0; i < layers.size(); ++i)
        if (const auto id = getLayerId (layers.getReference (i)); id.isNotEmpty())
            table.try_emplace (id,
                               VisibilityLayerInfo{ getEffectiveLayerState (layers.getReference (i)), i });

    return table;
}

/** One child of the GUI node as the pass sees it, read once. */
struct VisibilityEntry
{
    juce::ValueTree node;
    juce::Component* design = nullptr;
    const VisibilityLayerInfo* layer = nullptr; // null: on no listed layer
    bool panel = false, tabbed = false;
    bool containerOnly = false; // only its page or panel decides whether it shows
    int raisedAt = -1;
};

bool visibilityDrawsOwnPages (const juce::ValueTree& node)
{
    return node.hasType (IDs::StepSequencer) || node.hasType (IDs::PatternGrid) ||
           node.hasType (IDs::PluginToolbar);
}

juce::Component* visibilityFindDesign (const CanvasDesigns& designs, const juce::ValueTree& node)
{
    // These draw their own pages and stay as they are, whatever their layer says.
    if (visibilityDrawsOwnPages (node))
        return nullptr;

    return designs.findComponentForNode (node);
}

bool visibilityIsInContainer (const juce::ValueTree& node)
{
    return node[IDs::parentTabId].toString().isNotEmpty() || node[IDs::parentPanelId].toString().isNotEmpty();
}

std::vector<VisibilityEntry> visibilityMakeEntries (const juce::ValueTree& gui, const CanvasDesigns& designs,
                                                    const VisibilityLayerTable& layers)
{
    std::vector<VisibilityEntry> entries;
    entries.reserve ((size_t) gui.getNumChildren());

    // The spelling tests once per type, not once per child (types are pooled names).
    std::unordered_map<const void*, std::pair<bool, bool>> containerKindOfType;

    for (const auto& child : gui)
    {
        const auto type = child.getType();
        auto kind = containerKindOfType.find (type.getCharPointer().getAddress());

        if (kind == containerKindOfType.end())
            kind = containerKindOfType
                       .emplace (type.getCharPointer().getAddress(),
                                 std::make_pair (isAnyPanelNode (child), isAnyTabbedContainerNode (child)))
                       .first;

        VisibilityEntry entry;
        entry.node = child;
        entry.panel = kind->second.first;
        entry.tabbed = ! entry.panel && kind->second.second;

        if (isComponentNode (child) && visibilityDrawsOwnPages (child))
        {
            // One on a tab page or in a panel still goes with it: a grid on one page must not
            // show through the others.
            if (visibilityIsInContainer (child))
            {
                entry.design = designs.findComponentForNode (child);
                entry.containerOnly = true;
            }
        }
        else if (isComponentNode (child))
        {
            entry.design = visibilityFindDesign (designs, child);

            if (const auto found = layers.find (child[IDs::layerID].toString()); found != layers.end())
                entry.layer = &found->second;
        }

        entries.push_back (std::move (entry));
    }

    return entries;
}

/** The stacking from the entries: raising a design puts it in front of all raised before it. */
void visibilityStack (juce::Component& canvas, std::vector<VisibilityEntry>& entries)
{
    int raises = 0;

    const auto raise = [&raises] (VisibilityEntry& entry)
    {
        if (entry.design != nullptr)
            entry.raisedAt = raises++;
    };

    // Back to front through the layers, each layer's components in child order: the first layer
    // ends in front.
    std::vector<size_t> layered;

    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].layer != nullptr)
            layered.push_back (i);

    std::stable_sort (layered.begin(), layered.end(),
                      [&entries] (size_t a, size_t b)
                      { return entries[a].layer->place > entries[b].layer->place; });

    for (auto i : layered)
        raise (entries[i]);

    // Then every container above the rest, right below its own contents.
    std::unordered_map<juce::String, std::vector<size_t>> inPanel, onTab;

    for (size_t i = 0; i < entries.size(); ++i)
    {
        if (const auto id = entries[i].node[IDs::parentPanelId].toString(); id.isNotEmpty())
            inPanel[id].push_back (i);

        if (const auto id = entries[i].node[IDs::parentTabId].toString(); id.isNotEmpty())
            onTab[id].push_back (i);
    }

    for (auto& container : entries)
    {
        std::vector<size_t> contents;

        if (container.panel)
        {
            if (const auto found = inPanel.find (container.node[IDs::panelId].toString());
                found != inPanel.end())
                contents = found->second;
        }
        else if (container.tabbed)
        {
            // The pages' contents in child order, whichever page holds them.
            for (const auto& tab : getTabIds (container.node))
                if (const auto found = onTab.find (tab); found != onTab.end())
                    contents.insert (contents.end(), found->second.begin(), found->second.end());

            std::sort (contents.begin(), contents.end());
            contents.erase (std::unique (contents.begin(), contents.end()), contents.end());
        }
        else
        {
            continue;
        }

        raise (container);

        for (auto i : contents)
            raise (entries[i]);
    }

    // The wanted order, back to front: the canvas's other children keep their order behind the
    // raised designs, which follow in the order of their last raise.
    std::vector<std::pair<int, juce::Component*>> raised;
    std::unordered_set<juce::Component*> isRaised;

    for (const auto& entry : entries)
    {
        if (entry.raisedAt >= 0)
        {
            raised.emplace_back (entry.raisedAt, entry.design);
            isRaised.insert (entry.design);
        }
    }

    std::sort (raised.begin(), raised.end());

    std::vector<juce::Component*> wanted;
    wanted.reserve ((size_t) canvas.getNumChildComponents());

    for (auto* child : canvas.getChildren())
        if (isRaised.count (child) == 0)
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
} // namespace

CanvasVisibility::CanvasVisibility (GUIView& canvasToUse)
    : canvas (canvasToUse)
{
}

//==============================================================================
juce::Component* CanvasVisibility::findDesign (const juce::ValueTree& node) const
{
    return visibilityFindDesign (canvas.getDesigns(), node);
}

void CanvasVisibility::updateComponentVisibility()
{
    const auto& gui = canvas.getGuiNode();

    if (! gui.isValid())
        return;

    const auto layers = visibilityMakeLayerTable (gui);
    auto entries = visibilityMakeEntries (gui, canvas.getDesigns(), layers);

    // Every tab counts as inactive but the current page of each container.
    std::unordered_map<juce::String, bool> tabIsActive;

    for (const auto& entry : entries)
        if (entry.tabbed)
            for (const auto& id : getTabIds (entry.node))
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

    for (const auto& entry : entries)
        if (entry.panel)
            if (const auto id = entry.node[IDs::panelId].toString(); id.isNotEmpty())
                panelIsShown[id] =
                    isOnActiveTab (entry.node) && (bool) entry.node.getProperty (IDs::visible, true);

    const auto designMode = ! canvas.isPreviewMode() && ! canvas.isTestMode();
    const auto live = ! designMode;

    for (const auto& entry : entries)
    {
        auto* design = entry.design;

        if (design == nullptr)
            continue;

        const auto& child = entry.node;

        if (entry.containerOnly)
        {
            auto shown = isOnActiveTab (child);

            if (const auto panel = panelIsShown.find (child[IDs::parentPanelId].toString());
                panel != panelIsShown.end())
                shown = shown && panel->second;

            design->setVisible (shown);
            continue;
        }

        const auto layer = entry.layer != nullptr ? entry.layer->state : EffectiveLayerState{};

        auto visible =
            (bool) child.getProperty (IDs::visible, true) && layer.visible && isOnActiveTab (child);

        // A panel name no panel has changes nothing.
        if (! entry.panel)
            if (const auto panel = panelIsShown.find (child[IDs::parentPanelId].toString());
                panel != panelIsShown.end())
                visible = visible && panel->second;

        // A hidden panel stays on the design canvas, faint, so it can still be picked.
        const auto ghost = entry.panel && designMode;
        const auto shown = visible || ghost;

        auto alpha = juce::jlimit (0.0, 1.0, (double) child.getProperty (IDs::opacity, 1.0));

        if (visible)
            alpha = juce::jlimit (0.0, 1.0, alpha * layer.opacity);
        else if (ghost)
            alpha *= visibilityGhostAlpha;

        const auto clicks = shown && (live || (canvas.isEditingAllowed() && ! layer.locked));

        design->setVisible (shown);
        design->setAlpha ((float) alpha);
        // A live panel does nothing with a click, and stands above the controls placed over it
        // without being their panel: it lets the click through to them, as the plug-in's does.
        design->setInterceptsMouseClicks (clicks && ! (entry.panel && live), clicks);
    }

    visibilityStack (canvas, entries);
}

void CanvasVisibility::applyStacking()
{
    const auto& gui = canvas.getGuiNode();

    if (! gui.isValid())
        return;

    const auto layers = visibilityMakeLayerTable (gui);
    auto entries = visibilityMakeEntries (gui, canvas.getDesigns(), layers);
    visibilityStack (canvas, entries);
}

//==============================================================================
juce::String CanvasVisibility::resolvePanelId (const juce::String& key) const
{
    const auto& gui = canvas.getGuiNode();

    if (key.isEmpty() || ! gui.isValid())
        return {};

    for (const auto& child : gui)
        if (isAnyPanelNode (child) && child[IDs::panelId].toString() == key)
            return key;

    for (const auto& child : gui)
        if (isAnyPanelNode (child) && child[IDs::title].toString() == key)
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
        if (isAnyPanelNode (child) && child[IDs::panelId].toString() == panelId)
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

                if (! isAnyPanelNode (other) || otherId == panelId ||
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
