/*
 * Turns the tree of layers and groups into flat rows for display, and clears out layers that no
 * component uses. Both jobs walk the tree recursively and judge a layer by the set from
 * collectUsedLayerIds, which holds the layer ids found on the GUI node's direct children. The set
 * is passed in, so one scan of the components serves the whole walk.
 */
#include "Designer/LayerListModel.h"

#include "Canvas/CanvasLayerActions.h"

#include <Parameters/Identifiers.h>

namespace
{
// A node that lacks these properties reads as visible, unlocked and fully opaque.
LayerRow layerListModelReadCommon (const juce::ValueTree& node, int depth)
{
    LayerRow row;
    row.name = node[IDs::layerName].toString();
    row.visible = node.getProperty (IDs::layerVisible, true);
    row.locked = node.getProperty (IDs::layerLocked, false);
    row.opacity = (float) (double) node.getProperty (IDs::opacity, 1.0);
    row.depth = depth;
    return row;
}

// `position` is shared by reference through the whole recursion, so it numbers the layers across
// groups. With a collapsed group of two layers followed by a single layer, the listed rows are the
// group and that layer, yet the layer's position is 2, because the hidden ones took 0 and 1.
void layerListModelBuild (const juce::ValueTree& node, int& position,
                          const LayerListModel::LayerIdSet& usedIds, int depth, bool parentShown,
                          std::vector<LayerRow>& rows)
{
    for (const auto& child : node)
    {
        if (child.hasType (IDs::LAYERGROUP))
        {
            auto row = layerListModelReadCommon (child, depth);
            row.isGroup = true;
            row.expanded = child.getProperty (IDs::layerGroupExpanded, true);
            row.groupId = child[IDs::layerGroupID].toString();

            if (parentShown)
                rows.push_back (row);

            // The walk enters collapsed groups too, only to count their layers. Hiding is passed
            // down: an expanded group inside a collapsed one stays unlisted.
            layerListModelBuild (child, position, usedIds, depth + 1, parentShown && row.expanded, rows);
        }
        else if (child.hasType (IDs::LAYER))
        {
            auto row = layerListModelReadCommon (child, depth);
            row.position = position++;
            row.layerId = child[IDs::layerID].toString();
            // A layer without an id is not marked as orphaned, in line with the removal below,
            // which leaves it alone.
            row.orphaned = row.layerId.isNotEmpty() && usedIds.count (row.layerId) == 0;

            if (parentShown)
                rows.push_back (row);
        }
    }
}

void layerListModelRemoveOrphans (juce::ValueTree& gui, juce::ValueTree node,
                                  const LayerListModel::LayerIdSet& usedIds, juce::UndoManager& undo)
{
    // Runs backwards, so taking out child i does not shift the children still to be visited.
    for (int i = node.getNumChildren(); --i >= 0;)
    {
        auto child = node.getChild (i);

        if (child.hasType (IDs::LAYERGROUP))
        {
            // The contents go first, so a group that held nothing but orphans is empty by the next
            // check and leaves in the same pass, as do its emptied parents.
            layerListModelRemoveOrphans (gui, child, usedIds, undo);

            // A group without an id cannot be found again: it is taken out by its place.
            if (child.getNumChildren() == 0)
            {
                if (const auto id = child[IDs::layerGroupID].toString(); id.isNotEmpty())
                    CanvasLayerActions::removeLayerGroup (gui, id, undo);
                else
                    node.removeChild (child, &undo);
            }
        }
        else if (child.hasType (IDs::LAYER))
        {
            const auto id = child[IDs::layerID].toString();

            // Found again by its id on undo and redo: layers move around without the undo manager.
            if (id.isNotEmpty() && usedIds.count (id) == 0)
                CanvasLayerActions::removeLayer (gui, id, undo);
        }
    }
}
} // namespace

namespace LayerListModel
{
LayerIdSet collectUsedLayerIds (const juce::ValueTree& gui)
{
    LayerIdSet ids;

    for (const auto& child : gui)
        if (const auto id = child[IDs::layerID].toString(); id.isNotEmpty())
            ids.insert (id);

    return ids;
}

std::vector<LayerRow> buildRows (const juce::ValueTree& layersNode, const LayerListModel::LayerIdSet& usedIds)
{
    std::vector<LayerRow> rows;
    int position = 0;
    layerListModelBuild (layersNode, position, usedIds, 0, true, rows);
    return rows;
}

int countComponentsOnLayer (const juce::ValueTree& gui, const juce::String& layerKey)
{
    // Without this check an empty key would match each child that has no layerID, since a missing
    // property reads as an empty string.
    if (layerKey.isEmpty())
        return 0;

    int count = 0;

    for (const auto& child : gui)
        if (child[IDs::layerID].toString() == layerKey)
            ++count;

    return count;
}

void removeOrphanedLayers (juce::ValueTree gui, juce::ValueTree layersNode, juce::UndoManager& undo)
{
    // The used ids are gathered once, before anything is removed.
    layerListModelRemoveOrphans (gui, layersNode, collectUsedLayerIds (gui), undo);
}
} // namespace LayerListModel
