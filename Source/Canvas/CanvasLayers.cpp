#include "Canvas/CanvasLayers.h"

#include "Canvas/GUIView.h"

// Stub: to be built.
CanvasLayers::CanvasLayers (GUIView& canvasToUse)
    : canvas (canvasToUse)
{
}

juce::String CanvasLayers::addLayer (const juce::String&) { return {}; }

void CanvasLayers::addEmptyLayer (const juce::String&) {}

void CanvasLayers::addEmptyLayerGroup (const juce::String&) {}

void CanvasLayers::groupLayers (const juce::Array<int>&) {}

void CanvasLayers::groupSelectionLayers() {}

void CanvasLayers::moveSelectionLayersIntoGroup (const juce::String&) {}

void CanvasLayers::moveLayerIntoGroup (int, const juce::String&) {}

void CanvasLayers::moveLayerItem (int, const juce::String&, int, const juce::String&) {}

void CanvasLayers::deleteLayer (int) {}

void CanvasLayers::deleteLayerGroup (const juce::String&) {}

void CanvasLayers::duplicateLayerComponents (int) {}

void CanvasLayers::moveComponentToLayer (int, int) {}

void CanvasLayers::groupComponentLayerByName (const juce::ValueTree&) {}

int CanvasLayers::getActiveLayerIndex() const { return 0; }

int CanvasLayers::countLayers() const { return 0; }

juce::String CanvasLayers::getLayerName (int) const { return {}; }

juce::String CanvasLayers::getLayerId (int) const { return {}; }

int CanvasLayers::getLayerIndexOfComponent (int) const { return 0; }

bool CanvasLayers::isLayerEmpty (const juce::String&) const { return false; }

void CanvasLayers::ensureLayersNode() {}

void CanvasLayers::repairLayerSystem() {}

void CanvasLayers::renameLayer (int, const juce::String&) {}

void CanvasLayers::setLayerVisible (int, bool) {}

void CanvasLayers::setLayerLocked (int, bool) {}

void CanvasLayers::setLayerOpacity (int, float) {}

void CanvasLayers::setLayerGroupVisible (const juce::String&, bool) {}

void CanvasLayers::setLayerGroupLocked (const juce::String&, bool) {}

void CanvasLayers::setLayerGroupOpacity (const juce::String&, float) {}

void CanvasLayers::setLayerGroupExpanded (const juce::String&, bool) {}

void CanvasLayers::setActiveLayerIndex (int) {}

void CanvasLayers::selectLayerContents (int) {}

void CanvasLayers::syncLayerName (const juce::ValueTree&) {}

void CanvasLayers::bringComponentToFront (int) {}

void CanvasLayers::sendComponentToBack (int) {}

void CanvasLayers::handleSelectionMenuResult (int, const juce::StringArray&, const juce::StringArray&) {}

juce::ValueTree getLayerAtFlatIndex (const juce::ValueTree&, int) { return {}; }

juce::ValueTree findLayerGroupByName (const juce::ValueTree&, const juce::String&) { return {}; }

void renumberLayers (juce::ValueTree) {}

bool moveLayerInOrder (juce::ValueTree, int, int) { return false; }

juce::String makeNewLayerId() { return "layer_" + makeHexUuid(); }

juce::String makeNewLayerGroupId() { return "layerGroup_" + makeHexUuid(); }

juce::String makeHexUuid() { return juce::Uuid().toDashedString().removeCharacters ("-").toLowerCase(); }
