#include "Canvas/CanvasNodeBuilders.h"

// Stub: to be built.
juce::ValueTree createKnobNode (int, int, int, int, int, int) { return {}; }
juce::ValueTree createFaderNode (int, int, int, int, int, int) { return {}; }
juce::ValueTree createDropDownNode (int, int, int, int, int, int) { return {}; }
juce::ValueTree createAnalyzerNode (int, int, int, int, int, int) { return {}; }
juce::ValueTree createKeyboardNode (int, int, int, int, int, int) { return {}; }
juce::ValueTree createVendorButtonNode (int, int, int, int, int, int) { return {}; }
juce::ValueTree createStaticImageNode (int, int, int, int, int, int) { return {}; }
juce::ValueTree createVisualEQNode (int, int, int, int, int, int) { return {}; }
juce::ValueTree createGranularVisualNode (int, int, int, int, int, int) { return {}; }
juce::ValueTree createPluginToolbarNode (int, int, int, int, int, int) { return {}; }
juce::ValueTree createStaticImageNodeForFile (const juce::File&, int, int, int, int, int, int) { return {}; }
