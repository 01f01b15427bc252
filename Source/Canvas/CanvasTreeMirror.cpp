#include "Canvas/CanvasTreeMirror.h"

#include "Canvas/GUIView.h"

#include <GUI/DesignGeometry.h>
#include <GUI/GuiLayoutTree.h>
#include <Parameters/AssetsLocation.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/TreeValues.h>

#include <set>

namespace
{
const juce::String mirrorPresetBrowserPanelId{ "PRESET_BROWSER" };
const juce::String mirrorPresetMode{ "preset" };

constexpr float mirrorHiddenPanelAlpha = 0.35f;

// Older layouts spell the container types in other cases.
bool mirrorIsPanel (const juce::ValueTree& node)
{
    return hasTypeIgnoringCase (node, IDs::PanelContainer) || hasTypeIgnoringCase (node, IDs::Panel);
}

bool mirrorIsTabbedContainer (const juce::ValueTree& node)
{
    return hasTypeIgnoringCase (node, IDs::TABBEDCONTAINER);
}

bool mirrorIsPresetBrowser (const juce::ValueTree& node)
{
    return node[IDs::browserMode].toString() == mirrorPresetMode;
}

juce::Point<int> mirrorPosition (const juce::ValueTree& node)
{
    return { readInt (node, IDs::x), readInt (node, IDs::y) };
}

void mirrorMoveBy (juce::ValueTree& node, juce::Point<int> delta)
{
    auto* undo = KUndoManager::getInstance();
    node.setProperty (IDs::x, readInt (node, IDs::x) + delta.x, undo);
    node.setProperty (IDs::y, readInt (node, IDs::y) + delta.y, undo);
}
} // namespace

CanvasTreeMirror::CanvasTreeMirror (GUIView& canvasToUse)
    : canvas (canvasToUse)
{
}

CanvasTreeMirror::~CanvasTreeMirror() = default;

//==============================================================================
void CanvasTreeMirror::loadAllComponents()
{
    auto& gui = canvas.getGuiNode();

    // Built even when the GUI node has no IMAGES child. The loaders' own renumbering, stacking
    // and layout run once at the end instead of once per design.
    if (gui.isValid())
    {
        const juce::ScopedValueSetter<bool> loading (loadingAll, true);

        for (int i = 0; i < gui.getNumChildren(); ++i)
        {
            auto child = gui.getChild (i);
            canvas.getDesigns().loadNode (child);
        }
    }

    refreshComponentOrder();
    updateComponentVisibility();
    canvas.loadBackgroundImage();
    canvas.resized();
}

void CanvasTreeMirror::refreshComponentOrder()
{
    auto& gui = canvas.getGuiNode();

    if (! gui.isValid() || loadingAll)
        return;

    const auto newIndexOf = renumberComponentNodes (gui, nullptr);

    juce::Array<int> followed;

    for (auto old : canvas.getSelection())
        if (auto found = newIndexOf.find (old); found != newIndexOf.end())
            followed.add (found->second);

    canvas.getSelection() = followed;

    lastKnownPositions.clear();

    for (const auto& component : getComponentNodes (gui))
        lastKnownPositions[readInt (component, IDs::compIndex)] = mirrorPosition (component);

    applyStacking();
    canvas.repaint();
}

void CanvasTreeMirror::updateComponentVisibility()
{
    const auto& gui = canvas.getGuiNode();

    if (! gui.isValid())
        return;

    auto& designs = canvas.getDesigns();

    // Every tab counts as inactive but the current page of each container.
    std::map<juce::String, bool> tabIsActive;

    for (const auto& child : gui)
        if (mirrorIsTabbedContainer (child))
            for (const auto& id : getTabIds (child))
                tabIsActive[id] = false;

    for (auto* container : designs.tabbedContainers)
        if (container != nullptr)
            if (const auto id = container->getTabId (container->getActiveTabIndex()); id.isNotEmpty())
                tabIsActive[id] = true;

    const auto isOnActiveTab = [&tabIsActive] (const juce::ValueTree& node)
    {
        const auto tab = node[IDs::parentTabId].toString();

        if (tab.isEmpty())
            return true;

        const auto found = tabIsActive.find (tab);
        return found != tabIsActive.end() && found->second;
    };

    std::map<juce::String, bool> panelIsShown;

    for (const auto& child : gui)
        if (mirrorIsPanel (child) && child[IDs::panelId].toString().isNotEmpty())
            panelIsShown[child[IDs::panelId].toString()] =
                isOnActiveTab (child) && (bool) child.getProperty (IDs::visible, true);

    const auto designMode = ! canvas.isPreviewMode() && ! canvas.isTestMode();

    // Each layer's state once, not once per component: the first layer of an id wins, as in a
    // lookup by id.
    std::map<juce::String, EffectiveLayerState> stateOfLayer;

    for (const auto& layer : getFlattenedLayers (gui))
        if (const auto id = getLayerId (layer); id.isNotEmpty())
            stateOfLayer.try_emplace (id, getEffectiveLayerState (layer));

    for (const auto& child : gui)
    {
        if (! isComponentNode (child))
            continue;

        const auto found = stateOfLayer.find (child[IDs::layerID].toString());
        const auto layer = found != stateOfLayer.end() ? found->second : EffectiveLayerState{};
        auto visible =
            (bool) child.getProperty (IDs::visible, true) && layer.visible && isOnActiveTab (child);

        if (! mirrorIsPanel (child))
            if (const auto panel = panelIsShown.find (child[IDs::parentPanelId].toString());
                panel != panelIsShown.end())
                visible = visible && panel->second;

        auto* design = designs.findComponentForNode (child);

        if (design == nullptr)
            continue;

        // A hidden panel stays on the design canvas, faint, so it can still be picked.
        const auto ghost = ! visible && designMode && mirrorIsPanel (child);
        const auto shown = visible || ghost;
        const auto ownAlpha = juce::jlimit (0.0, 1.0, (double) child.getProperty (IDs::opacity, 1.0));
        const auto alpha =
            visible ? juce::jlimit (0.0, 1.0, ownAlpha * layer.opacity) : ownAlpha * mirrorHiddenPanelAlpha;
        const auto clicks = shown && (! designMode || (canvas.isEditingAllowed() && ! layer.locked));

        design->setVisible (shown);
        design->setAlpha ((float) alpha);
        design->setInterceptsMouseClicks (clicks, clicks);
    }

    applyStacking();
}

// The first layer of the flat order ends in front; within a layer a later child stands above an
// earlier one; containers then go above everything, each right below its own contents.
void CanvasTreeMirror::applyStacking()
{
    const auto& gui = canvas.getGuiNode();
    auto& designs = canvas.getDesigns();

    // The wanted order, back to front: raising a design moves it to the end of the list.
    std::vector<juce::Component*> wanted;

    const auto raise = [&designs, &wanted] (const juce::ValueTree& node)
    {
        if (auto* design = designs.findComponentForNode (node))
        {
            if (auto found = std::find (wanted.begin(), wanted.end(), design); found != wanted.end())
                wanted.erase (found);

            wanted.push_back (design);
        }
    };

    std::map<juce::String, std::vector<juce::ValueTree>> childrenOfLayer;

    for (const auto& child : gui)
        if (const auto id = child[IDs::layerID].toString(); id.isNotEmpty())
            childrenOfLayer[id].push_back (child);

    const auto layers = getFlattenedLayers (gui);

    for (int i = layers.size(); --i >= 0;)
    {
        const auto id = getLayerId (layers.getReference (i));

        if (auto found = childrenOfLayer.find (id); id.isNotEmpty() && found != childrenOfLayer.end())
        {
            for (const auto& child : found->second)
                raise (child);

            // A layer listed twice stacks once, at its first place.
            childrenOfLayer.erase (found);
        }
    }

    for (const auto& container : gui)
    {
        if (mirrorIsPanel (container))
        {
            raise (container);
            const auto panelId = container[IDs::panelId].toString();

            if (panelId.isNotEmpty())
                for (const auto& child : gui)
                    if (child[IDs::parentPanelId].toString() == panelId)
                        raise (child);
        }
        else if (mirrorIsTabbedContainer (container))
        {
            raise (container);
            const auto tabIds = getTabIds (container);

            for (const auto& child : gui)
                if (const auto tab = child[IDs::parentTabId].toString();
                    tab.isNotEmpty() && tabIds.contains (tab))
                    raise (child);
        }
    }

    // Only the designs from the first one out of place are raised again, in order: a refresh
    // after one add touches one design, not all of them.
    const std::set<juce::Component*> inWanted (wanted.begin(), wanted.end());
    size_t matching = 0;

    for (auto* child : canvas.getChildren())
    {
        if (inWanted.count (child) == 0)
            continue;

        if (matching < wanted.size() && wanted[matching] == child)
            ++matching;
        else
            break;
    }

    for (auto i = matching; i < wanted.size(); ++i)
        wanted[i]->toFront (false);
}

//==============================================================================
void CanvasTreeMirror::renderAdjustedBackground()
{
    if (renderingAdjustedBackground)
        return;

    const auto& gui = canvas.getGuiNode();

    if ((bool) gui.getProperty (IDs::hueSaturationOn, false))
    {
        const auto width = canvas.getWidth();
        const auto height = canvas.getHeight();

        if (width > 0 && height > 0)
        {
            if (! adjustedBackground.isValid() || adjustedBackground.getWidth() != width ||
                adjustedBackground.getHeight() != height)
                adjustedBackground = juce::Image (juce::Image::ARGB, width, height, true);
            else
                adjustedBackground.clear (adjustedBackground.getBounds());

            {
                const juce::ScopedValueSetter<bool> rendering (renderingAdjustedBackground, true);
                juce::Graphics g (adjustedBackground);
                canvas.paintEntireComponent (g, true);
            }

            applyHueSaturation (adjustedBackground, (float) gui.getProperty (IDs::hue, 0.0f),
                                (float) gui.getProperty (IDs::saturation, 0.0f),
                                (float) gui.getProperty (IDs::lightness, 0.0f));
        }
    }
    else
    {
        adjustedBackground = {};
    }

    adjustedBackgroundDirty = false;
}

void CanvasTreeMirror::timerTick()
{
    const auto& gui = canvas.getGuiNode();

    if (gui.isValid() && (bool) gui.getProperty (IDs::hueSaturationOn, false) && adjustedBackgroundDirty)
    {
        renderAdjustedBackground();
        canvas.repaint();
    }
}

//==============================================================================
//==============================================================================
void CanvasTreeMirror::setBrowserVisible (const juce::String& mode, bool visible)
{
    auto& gui = canvas.getGuiNode();

    if (! gui.isValid())
        return;

    const auto wantPreset = mode == mirrorPresetMode;
    auto* undo = KUndoManager::getInstance();
    beginUndoTransaction (visible ? "Show Browser" : "Hide Browser");

    for (auto child : gui)
    {
        if (! child.hasType (IDs::ASSETBROWSER))
            continue;

        if (mirrorIsPresetBrowser (child) == wantPreset)
            child.setProperty (IDs::visible, visible, undo);
        else if (visible)
            child.setProperty (IDs::visible, false, undo);
    }

    // The designs follow their nodes' visible in the pass.
    updateComponentVisibility();
}

void CanvasTreeMirror::setPanelShown (const juce::String& panelId, bool shown)
{
    auto& gui = canvas.getGuiNode();

    if (! gui.isValid() || panelId.isEmpty())
        return;

    auto* undo = KUndoManager::getInstance();
    beginUndoTransaction (shown ? "Show Panel" : "Hide Panel");

    if (panelId == mirrorPresetBrowserPanelId)
    {
        for (auto child : gui)
            if (child.hasType (IDs::ASSETBROWSER) && mirrorIsPresetBrowser (child))
                child.setProperty (IDs::visible, shown, undo);
    }
    else
    {
        juce::StringArray toggleGroups;

        for (auto child : gui)
        {
            if (mirrorIsPanel (child) && child[IDs::panelId].toString() == panelId)
            {
                child.setProperty (IDs::visible, shown, undo);

                if (const auto group = child[IDs::panelToggleGroup].toString(); group.isNotEmpty())
                    toggleGroups.addIfNotAlreadyThere (group);
            }
        }

        // Switching off the controls that open the panels hidden here comes with the fuller
        // panel switching (a later issue).
        if (shown)
            for (auto child : gui)
                if (mirrorIsPanel (child) && child[IDs::panelId].toString() != panelId &&
                    toggleGroups.contains (child[IDs::panelToggleGroup].toString()))
                    child.setProperty (IDs::visible, false, undo);
    }

    updateComponentVisibility();
}

//==============================================================================
// The other property reactions (images, grid, background, visibility properties, value and
// selection callbacks, layer names) come with the fuller tree mirror (a later issue).
void CanvasTreeMirror::propertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree.getParent() != canvas.getGuiNode() || ! isComponentNode (tree))
        return;

    if (property == IDs::x || property == IDs::y)
        followPositionChange (tree);
    else if (property == IDs::w || property == IDs::h || property == IDs::width || property == IDs::height)
        canvas.getModes().applyDesignBounds (tree);
}

void CanvasTreeMirror::followPositionChange (juce::ValueTree& node)
{
    if (revertingLockedMove)
    {
        canvas.getModes().applyDesignBounds (node);
        return;
    }

    const auto compIndex = readInt (node, IDs::compIndex);
    const auto position = mirrorPosition (node);
    const auto known = lastKnownPositions.find (compIndex);

    if (compIndex > 0 && known != lastKnownPositions.end() &&
        getComponentLayerState (canvas.getGuiNode(), node).locked)
    {
        const juce::ScopedValueSetter<bool> reverting (revertingLockedMove, true);
        const GroupMoveSuspender suspender (*this);
        node.setProperty (IDs::x, known->second.x, nullptr);
        node.setProperty (IDs::y, known->second.y, nullptr);
        canvas.getModes().applyDesignBounds (node);
        return;
    }

    const auto delta = known != lastKnownPositions.end() ? position - known->second : juce::Point<int>();

    if (compIndex > 0)
        lastKnownPositions[compIndex] = position;

    canvas.getModes().applyDesignBounds (node);
    markAdjustedBackgroundDirty();

    if (propagating || compIndex <= 0 || delta.isOrigin())
        return;

    const GroupMoveSuspender suspender (*this);
    juce::Array<juce::ValueTree> moved{ node };
    const auto selected = canvas.getSelectedComponentNodes();

    // The tab pages of a tabbed container moved by the group come with the fuller group move
    // (a later issue).
    if (selected.size() >= 2 && selected.contains (compIndex))
    {
        for (auto index : selected)
        {
            if (index == compIndex)
                continue;

            if (auto other = canvas.findComponentNode (index); other.isValid() && ! moved.contains (other))
            {
                mirrorMoveBy (other, delta);
                moved.add (other);
            }
        }
    }

    // Panels carry their contents, nested panels included; what moved already moves once.
    for (int i = 0; i < moved.size(); ++i)
    {
        const auto panel = moved[i];
        const auto panelId = panel[IDs::panelId].toString();

        if (! mirrorIsPanel (panel) || panelId.isEmpty())
            continue;

        for (auto child : canvas.getGuiNode())
        {
            if (child[IDs::parentPanelId].toString() == panelId && ! moved.contains (child))
            {
                mirrorMoveBy (child, delta);
                moved.add (child);
            }
        }
    }
}

void CanvasTreeMirror::childAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (parent != canvas.getGuiNode())
    {
        canvas.resized();
        return;
    }

    canvas.getDesigns().loadNode (child);

    // A node that comes back (an undone delete) brings its old number, which another node may
    // hold by now (not every loader renumbers), and may sit on a hidden or locked layer.
    refreshComponentOrder();
    updateComponentVisibility();
    canvas.repaint();
}

void CanvasTreeMirror::childRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (parent != canvas.getGuiNode())
        return;

    canvas.getDesigns().removeDesignForNode (child);
    lastKnownPositions.erase (readInt (child, IDs::compIndex));

    // Purging the layers and images the node leaves unused comes with the fuller tree mirror (a
    // later issue).
}
