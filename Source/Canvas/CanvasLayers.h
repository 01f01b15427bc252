#pragma once

#include <juce_data_structures/juce_data_structures.h>

class GUIView;

/**
    The designer's layers and layer groups under the GUI node's LAYERS child: every component
    carries one layer's id; a layer's or group's visibility, lock and opacity apply to all
    components on it. Layer i is the i-th LAYER of the flattened order (0 is the front); groups
    are addressed by their layerGroupID. Writes go without undo unless said.
*/
class CanvasLayers
{
public:
    explicit CanvasLayers (GUIView& canvas);

    /** The layer for a newly added component: the active layer when nothing uses it yet
        (renamed and reset), else a new front layer made active. Returns its id (empty without
        a GUI node); the caller writes it into the component's layerID. */
    juce::String addLayer (const juce::String& name);

    /** A new empty front layer, made active. */
    void addEmptyLayer (const juce::String& name);

    /** A new empty group at the front of LAYERS; the active layer stays. */
    void addEmptyLayerGroup (const juce::String& name);

    /** Moves the layers at these flat indices (sorted, repeats and unknown ones dropped) into a
        new group "Group n"; nothing is created when no index names a layer. */
    void groupLayers (const juce::Array<int>& flatIndices);

    /** Creates a new group (even for an empty selection) and moves the selection's layers into it. */
    void groupSelectionLayers();

    /** Moves the layers of the selected components into an existing group. */
    void moveSelectionLayersIntoGroup (const juce::String& groupId);

    /** Moves one layer to the end of a group, or of LAYERS itself for an empty id. */
    void moveLayerIntoGroup (int flatIndex, const juce::String& groupId);

    /** The layer panel's reorder: the source lands just before the target. Each side is the
        group of the id when the id is not empty, else the layer at the index. */
    void moveLayerItem (int sourceIndex, const juce::String& sourceGroupId, int targetIndex,
                        const juce::String& targetGroupId);

    /** Removes the layer and every component on it, without undo; removing components clears
        the undo history (its steps address nodes by position). */
    void deleteLayer (int flatIndex);

    /** Dissolves a group: its children take its place in its parent. */
    void deleteLayerGroup (const juce::String& groupId);

    /** Duplicates every component on the layer with the canvas's single duplicate. */
    void duplicateLayerComponents (int flatIndex);

    /** Puts one component on a layer, as one undo step "Move to Layer". */
    void moveComponentToLayer (int compIndex, int flatIndex);

    /** Files the component's layer into a group named after the component (a chosen name, else
        its link's category). */
    void groupComponentLayerByName (const juce::ValueTree& componentNode);

    /** activeLayerIndex of the GUI node, 0 when absent. */
    int getActiveLayerIndex() const;

    /** The number of layers in the flat order (groups not counted). */
    int countLayers() const;

    /** The layer's layerName, or empty. */
    juce::String getLayerName (int flatIndex) const;

    /** The layer's id (layerID, else layerUuid), or empty. */
    juce::String getLayerId (int flatIndex) const;

    /** The flat index of the component's layer, or -1. */
    int getLayerIndexOfComponent (int compIndex) const;

    /** True when no component carries the id; false for an empty id. */
    bool isLayerEmpty (const juce::String& layerId) const;

    /** Creates activeLayerIndex and LAYERS when missing; a newly made LAYERS is then repaired. */
    void ensureLayersNode();

    /** Makes the layer system consistent, without undo: unique ids and names on every layer and
        group, a layer for every component without a valid one, layer names and groups synced. */
    void repairLayerSystem();

    /** The setters of a layer or group (opacity clamped to 0..1); all but the rename and the
        expanded flag re-apply the visibility, even when no such layer or group exists. */
    void renameLayer (int flatIndex, const juce::String& name);
    void setLayerVisible (int flatIndex, bool visible);
    void setLayerLocked (int flatIndex, bool locked);
    void setLayerOpacity (int flatIndex, float opacity);
    void setLayerGroupVisible (const juce::String& groupId, bool visible);
    void setLayerGroupLocked (const juce::String& groupId, bool locked);
    void setLayerGroupOpacity (const juce::String& groupId, float opacity);
    void setLayerGroupExpanded (const juce::String& groupId, bool expanded);

    /** Writes activeLayerIndex, clamped to the layers there are. */
    void setActiveLayerIndex (int index);

    /** Replaces the selection with the components on the layer; a layer without an id (or no
        layer at that position) leaves the selection alone. */
    void selectLayerContents (int flatIndex);

    /** Names the component's layer after the component (undoable) and files it into its group. */
    void syncLayerName (const juce::ValueTree& componentNode);

    /** Moves the layer at flat position `from` to position `to` (see moveLayerInOrder) and
        re-applies the visibility when it moved. */
    void moveLayerAndRefresh (int from, int to);

    /** Moves the component's layer, with every component on it, to the front (bring) or the back
        (send) of the layer order and makes it the active layer. */
    void bringComponentToFront (int compIndex);
    void sendComponentToBack (int compIndex);

    /** Carries out a result of the selection menu: 1-4, 10000+ tabs, 20000+ layers, 30000+
        groups (the tab and group tables are the menu builder's). */
    void handleSelectionMenuResult (int result, const juce::StringArray& tabIdsByResult,
                                    const juce::StringArray& groupIdsByResult);

private:
    GUIView& canvas;
    bool repairing = false;

    juce::ValueTree getLayersNode() const;
    bool createLayersNodeIfMissing();
    juce::ValueTree insertFrontLayer (const juce::String& name);
    juce::ValueTree insertFrontGroup (const juce::String& name);
    juce::String nextGroupName() const;
    void syncLayerNameUsing (const juce::ValueTree& componentNode, juce::UndoManager* undoManager);
    void moveComponentLayer (int compIndex, bool toFront);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CanvasLayers)
};

/** The i-th layer of the flattened order, or an invalid node. */
juce::ValueTree getLayerAtFlatIndex (const juce::ValueTree& guiNode, int flatIndex);

/** The group of that exact name anywhere under LAYERS, or an invalid node. */
juce::ValueTree findLayerGroupByName (const juce::ValueTree& guiNode, const juce::String& name);

/** Writes layerIndex = position in the flattened order to every LAYER, without undo. */
void renumberLayers (juce::ValueTree layersNode);

/** Takes the layer at flat position `from` out of its parent and inserts it before the layer then
    at position `to` (after the last when `to` is past the end), into that layer's parent; the
    only layer goes to LAYERS itself. Renumbers layerIndex, without undo. False, changing
    nothing, when `to` is negative or `from` is outside the order. */
bool moveLayerInOrder (juce::ValueTree guiNode, int from, int to);

/** "layer_" or "layerGroup_" followed by 32 lower-case hexadecimal digits of a random UUID. */
juce::String makeNewLayerId();
juce::String makeNewLayerGroupId();

/** 32 lower-case hexadecimal digits of a random version-4 UUID, without dashes. */
juce::String makeHexUuid();
