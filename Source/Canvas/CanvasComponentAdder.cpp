#include "Canvas/CanvasComponentAdder.h"

#include "Canvas/GUIView.h"

// Stub: to be built.
CanvasComponentAdder::CanvasComponentAdder (GUIView& canvasToUse)
    : canvas (canvasToUse)
{
}

void CanvasComponentAdder::addKnob (int, int) {}

void CanvasComponentAdder::addFader (int, int) {}

void CanvasComponentAdder::addButton (int, int) {}

void CanvasComponentAdder::addCheckbox (int, int) {}

void CanvasComponentAdder::addDropDown (int, int) {}

void CanvasComponentAdder::addLabel (int, int) {}

void CanvasComponentAdder::addMeter (int, int) {}

void CanvasComponentAdder::addExpansionBrowser (int, int) {}

void CanvasComponentAdder::addPresetBrowser (int, int) {}

void CanvasComponentAdder::addPresetNavigator (int, int) {}

void CanvasComponentAdder::addVUMeter (int, int) {}

void CanvasComponentAdder::addAnalyzer (int, int) {}

void CanvasComponentAdder::addKeyboard (int, int) {}

void CanvasComponentAdder::addDrumPad (int, int) {}

void CanvasComponentAdder::addMidiMeter (int, int) {}

void CanvasComponentAdder::addVendorButton (int, int) {}

void CanvasComponentAdder::addStaticImage (int, int) {}

void CanvasComponentAdder::addVisualEQ (int, int) {}

void CanvasComponentAdder::addGranularVisual (int, int) {}

void CanvasComponentAdder::addTabbedContainer (int, int) {}

void CanvasComponentAdder::addPanelContainer (int, int) {}

void CanvasComponentAdder::addLed (int, int) {}

void CanvasComponentAdder::addPluginToolbar (int, int) {}

void CanvasComponentAdder::addStepSequencer (int, int) {}

void CanvasComponentAdder::addPatternGrid (int, int) {}

void CanvasComponentAdder::addArpStepBuilder (int, int) {}

void CanvasComponentAdder::addPanelSwitcher (int, int) {}

void CanvasComponentAdder::addComponentById (int, int, int) {}

void CanvasComponentAdder::addComponentToPanel (const juce::String&, int, int, int) {}

void CanvasComponentAdder::addComponentToTab (int, int, int) {}

void CanvasComponentAdder::announceLinkTarget (const juce::String&) {}
