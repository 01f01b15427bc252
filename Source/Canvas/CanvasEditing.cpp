#include "Canvas/CanvasEditing.h"

#include "Canvas/GUIView.h"

// Stub: to be built.
CanvasEditing::CanvasEditing (GUIView& canvasToUse)
    : canvas (canvasToUse)
{
}

void CanvasEditing::deleteComponent (int, const juce::String&) {}

void CanvasEditing::deleteSelectedComponents() {}

void CanvasEditing::duplicateComponent (int) {}

void CanvasEditing::duplicateSelection() {}

void CanvasEditing::copySelectionToClipboard() {}

void CanvasEditing::pasteComponents (int, int) {}

void CanvasEditing::clearCanvas() {}

void CanvasEditing::clearSelection() {}

juce::Array<int> CanvasEditing::getSelectedComponentNodes() const { return {}; }

void CanvasEditing::moveTabChildrenWithContainer (int, juce::Point<int>) {}

void CanvasEditing::onDesignButtonToggled (int, bool) {}

void CanvasEditing::onDesignLabelClicked (int, bool) {}

float CanvasEditing::getMeterLevel (const juce::String&) const { return -60.0f; }

juce::File getAssetImageFolder() { return {}; }
