#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The built-in sound of a drum pad (0 kick, 1..3 snares, 4 and 11 hats, 5..7 toms, the rest
    tonal percussion): two identical channels of numSamples + 4 samples, the last four silent. */
juce::AudioBuffer<float> synthesiseFallbackDrum (int numSamples, double sampleRate, int pad);
