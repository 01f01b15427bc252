#pragma once

#include <juce_data_structures/juce_data_structures.h>

class GUIView;

/**
    The designer's layers and layer groups under the GUI node's LAYERS child: every component
    carries one layer's id; a layer's or group's visibility, lock and opacity apply to all
    components on it. Writes go without undo unless said.
*/
class CanvasLayers
{
public:
    explicit CanvasLayers (GUIView& canvas);

    juce::String addLayer (const juce::String& name);
    void addEmptyLayer (const juce::String& name);
    void addEmptyLayerGroup (const juce::String& name);
    void groupLayers (const juce::Array<int>& flatIndices);
    void groupSelectionLayers();
    void moveSelectionLayersIntoGroup (const juce::String& groupId);
    void moveLayerIntoGroup (int flatIndex, const juce::String& groupId);
    void moveLayerItem (int sourceIndex, const juce::String& sourceGroupId, int targetIndex,
                        const juce::String& targetGroupId);
    void deleteLayer (int flatIndex);
    void deleteLayerGroup (const juce::String& groupId);
    void duplicateLayerComponents (int flatIndex);
    void moveComponentToLayer (int compIndex, int flatIndex);
    void groupComponentLayerByName (const juce::ValueTree& componentNode);
    int getActiveLayerIndex() const;
    int countLayers() const;
    juce::String getLayerName (int flatIndex) const;
    juce::String getLayerId (int flatIndex) const;
    int getLayerIndexOfComponent (int compIndex) const;
    bool isLayerEmpty (const juce::String& layerId) const;

    void ensureLayersNode();
    void repairLayerSystem();
    void renameLayer (int flatIndex, const juce::String& name);
    void setLayerVisible (int flatIndex, bool visible);
    void setLayerLocked (int flatIndex, bool locked);
    void setLayerOpacity (int flatIndex, float opacity);
    void setLayerGroupVisible (const juce::String& groupId, bool visible);
    void setLayerGroupLocked (const juce::String& groupId, bool locked);
    void setLayerGroupOpacity (const juce::String& groupId, float opacity);
    void setLayerGroupExpanded (const juce::String& groupId, bool expanded);
    void setActiveLayerIndex (int index);
    void selectLayerContents (int flatIndex);
    void syncLayerName (const juce::ValueTree& componentNode);

    /** Moves the component's layer to the front (bring) or the back (send) of the layer order. */
    void bringComponentToFront (int compIndex);
    void sendComponentToBack (int compIndex);

    /** Carries out a result of the selection menu: 1-4, 10000+ tabs, 20000+ layers, 30000+
        groups (the tab and group tables are the menu builder's). */
    void handleSelectionMenuResult (int result, const juce::StringArray& tabIdsByResult,
                                    const juce::StringArray& groupIdsByResult);

private:
    GUIView& canvas;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CanvasLayers)
};

/** The i-th layer of the flattened order, or an invalid node. */
juce::ValueTree getLayerAtFlatIndex (const juce::ValueTree& guiNode, int flatIndex);

/** The group of that exact name anywhere under LAYERS, or an invalid node. */
juce::ValueTree findLayerGroupByName (const juce::ValueTree& guiNode, const juce::String& name);

/** Writes layerIndex = position in the flattened order to every LAYER, without undo. */
void renumberLayers (juce::ValueTree layersNode);

/** Takes the layer at flat position `from` out of its parent and inserts it before the layer then
    at position `to` (after the last when `to` is past the end); false, changing nothing, when
    `from` is outside the order. */
bool moveLayerInOrder (juce::ValueTree guiNode, int from, int to);

/** "layer_" or "layerGroup_" followed by 32 lower-case hexadecimal digits of a random UUID. */
juce::String makeNewLayerId();
juce::String makeNewLayerGroupId();

/** 32 lower-case hexadecimal digits of a random version-4 UUID, without dashes. */
juce::String makeHexUuid();
