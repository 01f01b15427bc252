#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

/** Peak, held peak and RMS of both output channels, in dB (-96 = silence). The held peak falls
    at 24 dB per second of audio. A one-channel block feeds both meters. */
struct OutputMeters
{
    /** A level as dB: -96 for silence or a non-finite level, else clamped to -96..+18. */
    static float toDecibels (double level) noexcept;

    struct Channel
    {
        float peakDb = -96.0f;
        float heldPeakDb = -96.0f;
        float rmsDb = -96.0f;
    };

    double sampleRate = 44100.0;
    std::array<Channel, 2> channels{};

    void measureBlock (const juce::AudioBuffer<float>& buffer) noexcept;
    void reset() noexcept { channels = {}; }
};
