#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstring>
#include <vector>

// Small measuring tools for the offline render tests.
namespace RenderHelpers
{
/** A sine of the given frequency, in a one-channel buffer. */
inline juce::AudioBuffer<float> makeSine (double frequency, double sampleRate, int numSamples,
                                          float gain = 0.5f)
{
    juce::AudioBuffer<float> buffer (1, numSamples);
    for (int i = 0; i < numSamples; ++i)
        buffer.setSample (
            0, i, gain * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));
    return buffer;
}

/** Frequency of a roughly periodic signal from its rising zero crossings (with interpolation). */
inline double estimateFrequency (const float* data, int numSamples, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;

    for (int i = 1; i < numSamples; ++i)
    {
        if (data[i - 1] <= 0.0f && data[i] > 0.0f)
        {
            const auto t = (double) (i - 1) + (double) (-data[i - 1]) / (double) (data[i] - data[i - 1]);
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    }

    if (crossings < 2)
        return 0.0;

    return sampleRate * (crossings - 1) / (last - first);
}

/** The largest jump between neighbouring samples: a click shows up as a large value. */
inline float largestStep (const float* data, int numSamples)
{
    float largest = 0.0f;
    for (int i = 1; i < numSamples; ++i)
        largest = std::max (largest, std::abs (data[i] - data[i - 1]));
    return largest;
}

/** True when both buffers have the same size and the same bits in every sample. */
inline bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch),
                         sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;

    return true;
}
} // namespace RenderHelpers
