#pragma once

#include "Designer/LayerRow.h"

#include <juce_data_structures/juce_data_structures.h>

#include <unordered_set>
#include <vector>

/** What the layer manager reads from and writes to the LAYERS subtree itself. */
namespace LayerListModel
{
/** A set of layer ids: the list is rebuilt on every tree change, a drag's included. */
using LayerIdSet = std::unordered_set<juce::String>;

/** Every non-empty layerID of the GUI node's children. */
LayerIdSet collectUsedLayerIds (const juce::ValueTree& gui);

/** One row per group and layer under the node, depth first, leaving out the contents of
    collapsed groups; a layer row's position counts every layer, listed or not. */
std::vector<LayerRow> buildRows (const juce::ValueTree& layersNode, const LayerIdSet& usedIds);

/** The number of children of the GUI node on the layer with this key (0 for an empty key). */
int countComponentsOnLayer (const juce::ValueTree& gui, const juce::String& layerKey);

/** Removes every layer whose layerID no component uses, and every group left empty, as steps of
    the open transaction; layers without a layerID stay. */
void removeOrphanedLayers (juce::ValueTree gui, juce::ValueTree layersNode, juce::UndoManager& undo);
} // namespace LayerListModel
