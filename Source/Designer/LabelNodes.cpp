#include "Designer/LabelNodes.h"

// Stub: to be built.
juce::ValueTree createLabelNode (int, int, int, int, int, int, double, const juce::String&) { return {}; }
