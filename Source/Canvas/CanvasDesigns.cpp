#include "Canvas/CanvasDesigns.h"

#include "Canvas/GUIView.h"

// Stub: to be built.
CanvasDesigns::CanvasDesigns (GUIView& canvasToUse)
    : canvas (canvasToUse)
{
}
CanvasDesigns::~CanvasDesigns() = default;

bool CanvasDesigns::hasLoaderFor (const juce::ValueTree&) { return false; }
void CanvasDesigns::loadNode (juce::ValueTree&) {}

void CanvasDesigns::loadKnob (juce::ValueTree&) {}

void CanvasDesigns::loadFader (juce::ValueTree&) {}

void CanvasDesigns::loadButton (juce::ValueTree&) {}

void CanvasDesigns::loadDropDown (juce::ValueTree&) {}

void CanvasDesigns::loadLabel (juce::ValueTree&) {}

void CanvasDesigns::loadMeter (juce::ValueTree&) {}

void CanvasDesigns::loadAssetBrowser (juce::ValueTree&) {}

void CanvasDesigns::loadVUMeter (juce::ValueTree&) {}

void CanvasDesigns::loadAnalyzer (juce::ValueTree&) {}

void CanvasDesigns::loadKeyboard (juce::ValueTree&) {}

void CanvasDesigns::loadDrumPad (juce::ValueTree&) {}

void CanvasDesigns::loadMidiMeter (juce::ValueTree&) {}

void CanvasDesigns::loadVendorButton (juce::ValueTree&) {}

void CanvasDesigns::loadStaticImage (juce::ValueTree&) {}

void CanvasDesigns::loadVisualEQ (juce::ValueTree&) {}

void CanvasDesigns::loadGranularVisual (juce::ValueTree&) {}

void CanvasDesigns::loadTabbedContainer (juce::ValueTree&) {}

void CanvasDesigns::loadPanelContainer (juce::ValueTree&) {}

void CanvasDesigns::loadPluginToolbar (juce::ValueTree&) {}

void CanvasDesigns::loadLed (juce::ValueTree&) {}

void CanvasDesigns::loadStepSequencer (juce::ValueTree&) {}

void CanvasDesigns::loadPatternGrid (juce::ValueTree&) {}

void CanvasDesigns::loadPanelSwitcher (juce::ValueTree&) {}

DesignWrapper* CanvasDesigns::findDesignForNode (const juce::ValueTree&) const { return {}; }

void CanvasDesigns::removeDesignForNode (const juce::ValueTree&) {}

void CanvasDesigns::forEachDesign (const std::function<void (DesignWrapper&)>&) const {}

void CanvasDesigns::clearAllButVisualEQsAndPanelSwitchers() {}

void CanvasDesigns::applyModes (bool, bool) {}
