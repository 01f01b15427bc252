#pragma once

#include "DrumSequencer.h"

/**
    Applies one drum control id and its value to the drum step sequencer: the transport
    ("drumTransportPlay", "drumTransportStop"), the step count ("drumSteps") and the grid
    cells ("drumStep:p:t", "drumRatchet:p:t", "drumRatchetToggle:p:t"); ids are compared
    without regard to case. Returns true when the id was a drum id that was applied.
    Message thread; the audio thread picks the change up on its next block.
*/
bool handleDrumSequencerControl (DrumSequencer& drumState, const juce::String& id, float value);
