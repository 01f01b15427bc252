#include "Canvas/CanvasTreeMirror.h"

#include "Canvas/GUIView.h"

// Stub: to be built.
CanvasTreeMirror::CanvasTreeMirror (GUIView& canvasToUse)
    : canvas (canvasToUse)
{
}
CanvasTreeMirror::~CanvasTreeMirror() = default;

void CanvasTreeMirror::loadAllComponents() {}

void CanvasTreeMirror::refreshComponentOrder() {}

void CanvasTreeMirror::updateComponentVisibility() {}

void CanvasTreeMirror::layoutDesigns() {}

void CanvasTreeMirror::loadBackgroundImage() {}

void CanvasTreeMirror::renderAdjustedBackground() {}

void CanvasTreeMirror::applyModes() {}

void CanvasTreeMirror::selectComponent (int, bool) {}

bool CanvasTreeMirror::selectNextComponent (bool) { return false; }

void CanvasTreeMirror::showSelectionContextMenu (juce::Point<int>) {}

void CanvasTreeMirror::setBrowserVisible (const juce::String&, bool) {}

void CanvasTreeMirror::setPanelShown (const juce::String&, bool) {}

juce::Rectangle<int> CanvasTreeMirror::snapBoundsToGrid (juce::Rectangle<int>, const juce::ValueTree&, bool)
{
    return {};
}

void CanvasTreeMirror::propertyChanged (juce::ValueTree&, const juce::Identifier&) {}

void CanvasTreeMirror::childAdded (juce::ValueTree&, juce::ValueTree&) {}

void CanvasTreeMirror::childRemoved (juce::ValueTree&, juce::ValueTree&, int) {}

void CanvasTreeMirror::timerTick() {}
