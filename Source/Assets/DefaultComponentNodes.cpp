#include "Assets/DefaultComponentNodes.h"

// Stub: to be built.
juce::ValueTree createDefaultButtonNode (int, int, int, int, int, int) { return {}; }
juce::ValueTree createDefaultMidiMeterNode (int, int, int, int, int, int) { return {}; }
juce::ValueTree createDefaultDrumPadNode (int, int, int, int, int, int) { return {}; }
juce::ValueTree createDefaultExpansionBrowserNode (int, int, int, int, int, int) { return {}; }
juce::ValueTree createDefaultMeterNode (int, int, int, int, int, int) { return {}; }
juce::ValueTree createDefaultVUMeterNode (int, int, int, int, int, int) { return {}; }
juce::Rectangle<int> fitDefaultBoundsToCanvas (int, int, int, int, int, int) { return {}; }
