#pragma once

#include <Engine/AudioModuleManager.h>

#include <cmath>

/** Renders blocks of the engine (a note on middle C at the start of the first when asked) and
    returns the RMS of the left channel over them. */
inline float renderEngineRms (AudioModuleManager& engine, int blockSize, int blocks, bool noteOn)
{
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    double sum = 0.0;

    for (int b = 0; b < blocks; ++b)
    {
        midi.clear();
        if (noteOn && b == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

        block.clear();
        engine.processBlock (block.getArrayOfWritePointers(), 2, blockSize, midi);
        const auto rms = block.getRMSLevel (0, 0, blockSize);
        sum += (double) rms * rms;
    }

    return (float) std::sqrt (sum / blocks);
}
