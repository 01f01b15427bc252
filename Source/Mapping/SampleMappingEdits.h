#pragma once

#include <Parameters/LayerParameters.h>

#include <vector>

/** Moves root and keys of each listed sample by the semitones, each bound clamped into 0..127 on
    its own (a range pushed against an edge narrows); one "Set Root Note" step per sample. */
void transposeSamples (LayerParameters& layer, const std::vector<int>& sampleIndices, int semitones);

/** Shifts the key and velocity ranges of each listed sample, keeping each width and stopping
    each at the edges on its own. The writes join the open undo transaction. */
void moveSamplesKeepingWidths (LayerParameters& layer, const std::vector<int>& sampleIndices, int keyDelta,
                               int velocityDelta);

/** The settings of a sample whose file cannot be found: whole sample played, loop and one-shot
    off, neutral gain, pan, tune and fades, full decay and sustain. One undo step per setting. */
void resetSampleToBuiltInDefaults (SampleParameters& sample);

/** The neutral settings that both a new sample and a reset one get after their ranges and loop
    mode: no loop fade, no one-shot, neutral gain, pan, tune and fades, full decay and sustain. */
void applyNeutralSampleSettings (SampleParameters& sample);
