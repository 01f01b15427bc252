#include "Canvas/CanvasInteraction.h"

#include "Canvas/GUIView.h"

// Stub: to be built.
CanvasInteraction::CanvasInteraction (GUIView& canvasToUse)
    : canvas (canvasToUse)
{
}

void CanvasInteraction::mouseDown (const juce::MouseEvent&) {}

void CanvasInteraction::mouseDrag (const juce::MouseEvent&) {}

void CanvasInteraction::mouseUp (const juce::MouseEvent&) {}

bool CanvasInteraction::keyPressed (const juce::KeyPress&) { return false; }

bool CanvasInteraction::keyStateChanged (bool) { return false; }

void CanvasInteraction::paint (juce::Graphics&) {}

void CanvasInteraction::paintOverChildren (juce::Graphics&) {}

void CanvasInteraction::handleAddMenuResult (int) {}
