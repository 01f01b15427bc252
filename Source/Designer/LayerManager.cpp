/*
 * Shows the layers and containers in two tabs and keeps the layer list in step with the canvas.
 * Actions in the layer panel arrive through its listener calls, are passed on to the canvas, and
 * are followed by refresh, which rebuilds the rows from the tree. Changes to the tree from
 * elsewhere reach refresh through the ValueTree callbacks. `selection` holds flat layer positions,
 * while `syncing` stops it from being read back while the canvas selection is being rebuilt from
 * it. Positions shift when layers move, so operations on several layers first turn them into layer
 * ids. The canvas may be null, in which case the handlers leave the layers as they are.
 */
#include "Designer/LayerManager.h"

#include "Canvas/GUIView.h"
#include "Common/Services/AppDialogs.h"
#include "Designer/LayerListModel.h"

#include <GUI/ContainerPanel.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include <algorithm>

namespace
{
const juce::Colour layerManagerTabColour (0xff2a2a2a);
} // namespace

LayerManager::LayerManager (juce::ValueTree stateToUse, GUIView* canvasToUse, AppDialogs& dialogs)
    : state (std::move (stateToUse))
    , canvas (canvasToUse)
{
    gui = state.getChildWithName (IDs::GUI);
    layers = gui.getChildWithName (IDs::LAYERS);

    // LAYERS is added without an undo manager, so undo cannot take it away again.
    if (gui.isValid() && ! layers.isValid())
    {
        layers = juce::ValueTree (IDs::LAYERS);
        gui.appendChild (layers, nullptr);
    }

    tabs = std::make_unique<juce::TabbedComponent> (juce::TabbedButtonBar::TabsAtTop);
    tabs->setTabBarDepth (28);
    addAndMakeVisible (*tabs);

    layerPanel = std::make_unique<LayerPanel> (dialogs);
    layerPanel->addListener (this);
    containerPanel = std::make_unique<ContainerPanel> (gui, canvas);

    // The false keeps ownership here: the tabs only show the two panels, and this class deletes
    // them.
    tabs->addTab ("Layers", layerManagerTabColour, layerPanel.get(), false);
    tabs->addTab ("Containers", layerManagerTabColour, containerPanel.get(), false);

    if (canvas != nullptr)
    {
        // Needs a canvas to work on; without one `deletion` stays null and delete requests do
        // nothing. The repair runs before the listener is registered, so its changes to the tree
        // call nothing back.
        deletion = std::make_unique<LayerDeleteConfirmation> (*canvas, dialogs);
        canvas->repairLayerSystem();
    }

    refresh();
    refresh();

    // LAYERS lies under GUI, so this one registration hears both.
    gui.addListener (this);
}

LayerManager::~LayerManager()
{
    // Goes first, so that no tree change can call refresh while the panels are being taken down.
    gui.removeListener (this);
    containerPanel = nullptr;
    layerPanel = nullptr;
    tabs = nullptr;
}

void LayerManager::resized()
{
    if (tabs != nullptr)
        tabs->setBounds (getLocalBounds());
}

juce::ValueTree LayerManager::getLayersNode() const
{
    // The canvas may have made LAYERS anew since.
    if (auto current = gui.getChildWithName (IDs::LAYERS); current.isValid())
        return current;

    return layers;
}

//==============================================================================
void LayerManager::refresh()
{
    // Callers need not check for the panel: before it is made there is nothing to show.
    if (layerPanel == nullptr)
        return;

    layerPanel->setRows (
        LayerListModel::buildRows (getLayersNode(), LayerListModel::collectUsedLayerIds (gui)));

    // Layers with selected components take over the selection. If the canvas has none selected,
    // the old selection stays, so a layer without components can remain highlighted. During
    // syncing the canvas holds only part of the new selection, and reading it back would lose the
    // rest.
    if (! syncing)
        if (auto fromCanvas = getSelectedLayerIndices(); ! fromCanvas.isEmpty())
            selection = fromCanvas;

    // With no selection the highlight falls back on the active layer, or on -1 without a canvas.
    if (selection.isEmpty())
        layerPanel->setActiveLayer (canvas != nullptr ? canvas->getActiveLayerIndex() : -1);
    else
        layerPanel->setSelection (selection);
}

juce::Array<int> LayerManager::getSelectedLayerIndices() const
{
    juce::Array<int> positions;

    if (canvas == nullptr)
        return positions;

    // Several components on one layer give one entry, and components without a layer position are
    // skipped. Components on layers 4, 1 and 4 end up as {1, 4} after the sort.
    for (auto compIndex : canvas->getSelectedComponentNodes())
        if (const int position = canvas->getLayerIndexOfComponent (compIndex); position >= 0)
            positions.addIfNotAlreadyThere (position);

    std::sort (positions.begin(), positions.end());
    return positions;
}

int LayerManager::findLayerPosition (const juce::String& key) const
{
    // An empty key gives -1 rather than the first layer without an id; rowDropped relies on this
    // when the target is a group.
    if (canvas == nullptr || key.isEmpty())
        return -1;

    for (int i = 0, count = canvas->countLayers(); i < count; ++i)
        if (canvas->getLayerId (i) == key)
            return i;

    return -1;
}

void LayerManager::repaintCanvas()
{
    if (canvas != nullptr && canvas->isVisible())
        canvas->repaint();
}

void LayerManager::removeOrphanedLayers()
{
    auto layersNode = getLayersNode();

    if (! gui.isValid() || ! layersNode.isValid())
        return;

    // Opens a named transaction first, so the removals of layers and emptied groups are undone
    // together.
    beginUndoTransaction ("Remove Orphaned Layers");
    LayerListModel::removeOrphanedLayers (gui, layersNode, *KUndoManager::getInstance());

    // The repair follows the removal, and the list is rebuilt last, from the repaired tree.
    if (canvas != nullptr)
        canvas->repairLayerSystem();

    refresh();
}

//==============================================================================
void LayerManager::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Unlike refresh, this also accepts an empty result: deselecting the last component on the
    // canvas clears the layer selection. The refresh below runs for a change to any property in
    // the GUI subtree.
    if (tree == gui && property == IDs::selectedComp && ! syncing)
        selection = getSelectedLayerIndices();

    refresh();
}

// A new component may use a layer that counted as orphaned until now, so additions outside LAYERS
// matter to the rows as well; the same holds the other way round for removals.
void LayerManager::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) { refresh(); }

void LayerManager::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) { refresh(); }

//==============================================================================
void LayerManager::layerRenamed (int position, const juce::String& name)
{
    if (canvas != nullptr)
    {
        canvas->renameLayer (position, name);

        // The labels on the layer show its name: they follow, as one step that undo takes back.
        if (const auto key = canvas->getLayerId (position); gui.isValid() && key.isNotEmpty())
        {
            // Labels that differ are collected first, so a rename that changes no label text opens
            // no transaction.
            juce::Array<juce::ValueTree> labels;

            for (const auto& child : gui)
                if (child.hasType (IDs::LABEL) && child[IDs::layerID].toString() == key &&
                    child[IDs::text].toString() != name)
                    labels.add (child);

            if (! labels.isEmpty())
            {
                beginUndoTransaction ("Rename Layer");

                for (auto label : labels)
                    label.setProperty (IDs::text, name, KUndoManager::getInstance());
            }
        }
    }

    refresh();
}

void LayerManager::layerMoved (int from, int to)
{
    if (canvas == nullptr)
    {
        refresh();
        return;
    }

    const int count = canvas->countLayers();

    // With 3 layers, positions 0 to 2 are valid; a move to 3, or onto itself, is dropped before
    // the canvas sees it.
    if (from == to || from < 0 || to < 0 || from >= count || to >= count)
        return;

    canvas->moveLayerAndRefresh (from, to);
    refresh();
    canvas->updateComponentVisibility();
    repaintCanvas();
}

void LayerManager::layerMovedToGroup (int position, const juce::String& groupId)
{
    if (canvas != nullptr)
    {
        // The whole selection moves only if it has at least two layers and the dragged one is
        // among them. Dragging a layer from outside the selection moves that layer alone.
        if (selection.size() < 2 || ! selection.contains (position))
        {
            canvas->moveLayerIntoGroup (position, groupId);
        }
        else
        {
            // By key: each move changes the positions of the layers after it.
            juce::StringArray keys;

            // Layers without an id are left out, since they could not be found again after the
            // first move.
            for (auto selected : selection)
                if (const auto key = canvas->getLayerId (selected); key.isNotEmpty())
                    keys.add (key);

            for (const auto& key : keys)
                canvas->moveLayerIntoGroup (findLayerPosition (key), groupId);
        }
    }

    refresh();
}

// Selects the first component in tree order that sits on the layer. Children whose compIndex is
// missing or 0 are passed over. It uses the canvas unchecked, so callers must make sure there is
// one.
void LayerManager::selectFirstComponentOnLayer (int position)
{
    const auto key = canvas->getLayerId (position);

    if (key.isEmpty())
        return;

    for (const auto& child : gui)
    {
        if (const int compIndex = child.getProperty (IDs::compIndex, 0);
            compIndex > 0 && child[IDs::layerID].toString() == key)
        {
            canvas->selectComponent (compIndex, false);
            return;
        }
    }
}

void LayerManager::layerClicked (int position)
{
    if (canvas != nullptr)
    {
        // Clicking a layer that is already selected keeps a multiple selection; clicking any other
        // starts again with that layer alone.
        if (! selection.contains (position))
            selection = { position };

        canvas->setActiveLayerIndex (position);
        refresh();

        if (selection.size() == 1)
            selectFirstComponentOnLayer (selection[0]);
    }

    refresh();
}

// The row handlers from here on do not touch the rows themselves. refresh reads them from the tree
// again, so a change that did not get there, for lack of a canvas, disappears from the list.
void LayerManager::layerVisibilityChanged (int position, bool visible)
{
    if (canvas != nullptr)
        canvas->setLayerVisible (position, visible);

    refresh();
}

void LayerManager::layerLockChanged (int position, bool locked)
{
    if (canvas != nullptr)
        canvas->setLayerLocked (position, locked);

    refresh();
}

void LayerManager::layerOpacityChanged (int position, float opacity)
{
    if (canvas != nullptr)
        canvas->setLayerOpacity (position, opacity);

    refresh();
}

void LayerManager::layerDuplicateRequested (int position)
{
    if (canvas != nullptr)
        canvas->duplicateLayerComponents (position);

    refresh();
}

void LayerManager::layerContentsSelectRequested (int position)
{
    if (canvas != nullptr)
        canvas->selectLayerContents (position);

    refresh();
}

void LayerManager::groupSelectionRequested()
{
    if (canvas != nullptr)
    {
        // Layers selected in the list come first; only without them does the canvas group by its
        // own selection.
        if (selection.isEmpty())
            canvas->groupSelectionLayers();
        else
            canvas->groupLayers (selection);
    }

    refresh();
}

void LayerManager::layerSelectionChanged (const juce::Array<int>& positions)
{
    selection = positions;

    if (canvas != nullptr && gui.isValid())
    {
        // Clearing and selecting below may report back through valueTreePropertyChanged, which
        // would overwrite `selection` while the loop still walks it. The setter restores the old
        // value at the end of this block, before the closing refresh.
        const juce::ScopedValueSetter<bool> syncScope (syncing, true);

        // Of several layers, the last one in the list becomes the active layer.
        if (! selection.isEmpty())
            canvas->setActiveLayerIndex (selection.getLast());

        canvas->clearSelection();
        bool first = true;

        for (auto position : selection)
        {
            const auto key = canvas->getLayerId (position);

            if (key.isEmpty())
                continue;

            for (const auto& child : gui)
            {
                if (const int compIndex = child.getProperty (IDs::compIndex, 0);
                    compIndex > 0 && child[IDs::layerID].toString() == key)
                {
                    // The flag is false for the very first component and true for those after it.
                    // `first` is not reset per layer, so layers 0 and 2 form one joint selection.
                    canvas->selectComponent (compIndex, ! first);
                    first = false;
                }
            }
        }
    }

    refresh();
    layerPanel->setSelection (selection);
}

void LayerManager::rowDropped (const LayerRow& source, const LayerRow& target)
{
    if (canvas == nullptr)
    {
        refresh();
        return;
    }

    // Only a dragged layer row can take the selection along; a group row always moves by itself.
    const bool multiple = ! source.isGroup && selection.size() >= 2 && selection.contains (source.position);

    if (multiple)
    {
        // For a group the key stays empty, so findLayerPosition gives -1 for it in the loop, and
        // the group id names the target instead.
        const auto targetKey = target.isGroup ? juce::String() : canvas->getLayerId (target.position);
        juce::StringArray keys;

        for (auto selected : selection)
            if (const auto key = canvas->getLayerId (selected); key.isNotEmpty())
                keys.add (key);

        // Dropped on one of themselves: nothing to do.
        if (targetKey.isNotEmpty() && keys.contains (targetKey))
            return;

        // Both positions are looked up anew in each round, since the previous move may have
        // shifted the dragged layers and the target.
        for (const auto& key : keys)
        {
            const int from = findLayerPosition (key);
            const int targetPosition = findLayerPosition (targetKey);

            if (from >= 0)
                canvas->moveLayerItem (from, {}, targetPosition,
                                       target.isGroup ? target.groupId : juce::String());
        }
    }
    else
    {
        // Each side is given as a pair: a layer as its position with an empty group id, a group as
        // -1 with its id. Dropping layer 3 on a group passes 3, an empty string, -1 and the
        // group's id.
        canvas->moveLayerItem (
            source.isGroup ? -1 : source.position, source.isGroup ? source.groupId : juce::String(),
            target.isGroup ? -1 : target.position, target.isGroup ? target.groupId : juce::String());
    }

    refresh();
    repaintCanvas();
}

void LayerManager::addLayerRequested()
{
    if (canvas != nullptr)
        canvas->addEmptyLayer ("New Layer");

    refresh();
}

void LayerManager::layerDeleteRequested (int position)
{
    // A layer that holds components is deleted only after the user confirms, so the refresh below
    // may still list it.
    if (deletion != nullptr)
        deletion->requestDelete (position);

    refresh();
}

void LayerManager::addGroupRequested()
{
    if (canvas != nullptr)
    {
        // Three cases in order of weight: layers selected in the list are grouped; with nothing
        // selected there or on the canvas, an empty group is added; otherwise the canvas groups by
        // its selected components.
        if (! selection.isEmpty())
            canvas->groupLayers (selection);
        else if (canvas->getSelectedComponentNodes().isEmpty())
            canvas->addEmptyLayerGroup ("New Group");
        else
            canvas->groupSelectionLayers();
    }

    refresh();
}

void LayerManager::ungroupRequested (const juce::String& groupId)
{
    if (canvas != nullptr)
        canvas->deleteLayerGroup (groupId);

    refresh();
}

void LayerManager::groupRenamed (const juce::String& groupId, const juce::String& name)
{
    // The group is looked up by id in the current LAYERS node, and an unknown id changes nothing.
    // The name is written without an undo manager, so it is no undo step, unlike the label texts
    // in layerRenamed.
    if (canvas != nullptr)
        if (auto group = findLayerGroupById (getLayersNode(), groupId); group.isValid())
            group.setProperty (IDs::layerName, name, nullptr);

    refresh();
}

void LayerManager::groupExpandedChanged (const juce::String& groupId, bool expanded)
{
    if (canvas != nullptr)
        canvas->setLayerGroupExpanded (groupId, expanded);

    refresh();
}

void LayerManager::groupVisibilityChanged (const juce::String& groupId, bool visible)
{
    if (canvas != nullptr)
        canvas->setLayerGroupVisible (groupId, visible);

    refresh();
}

void LayerManager::groupLockChanged (const juce::String& groupId, bool locked)
{
    if (canvas != nullptr)
        canvas->setLayerGroupLocked (groupId, locked);

    refresh();
}

void LayerManager::groupOpacityChanged (const juce::String& groupId, float opacity)
{
    if (canvas != nullptr)
        canvas->setLayerGroupOpacity (groupId, opacity);

    refresh();
}

void LayerManager::removeOrphanedLayersRequested()
{
    // Stricter than removeOrphanedLayers, which can work on the tree alone: a request from the
    // panel needs a canvas.
    if (canvas != nullptr)
        removeOrphanedLayers();

    refresh();
}
