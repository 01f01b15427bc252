#include "DrumSequencerControl.h"

bool handleDrumSequencerControl (DrumSequencer&, const juce::String&, float) { return false; }
