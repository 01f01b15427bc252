/*
 * Turns one audio block into peak, RMS and held-peak readings for two meters. Peak and RMS come
 * from this block alone, while the held peak carries over between calls and relies on sampleRate
 * for its rate of fall.
 */
#include "OutputMeters.h"

#include <cmath>

float OutputMeters::toDecibels (double level) noexcept
{
    if (! std::isfinite (level) || level <= 1.0e-8)
        return -96.0f;

    return juce::jlimit (-96.0f, 18.0f, (float) (20.0 * std::log10 (level)));
}

void OutputMeters::measureBlock (const juce::AudioBuffer<float>& buffer) noexcept
{
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    if (numSamples <= 0 || numChannels <= 0)
    {
        reset();
        return;
    }

    for (int i = 0; i < 2; ++i)
    {
        const auto* samples = buffer.getReadPointer (juce::jmin (i, numChannels - 1));
        float peak = 0.0f;
        double sumOfSquares = 0.0;

        for (int n = 0; n < numSamples; ++n)
        {
            // Non-finite samples count as silence, so one NaN can't spoil the whole sum.
            const float x = std::isfinite (samples[n]) ? samples[n] : 0.0f;
            peak = juce::jmax (peak, std::abs (x));
            sumOfSquares += (double) x * (double) x;
        }

        auto& channel = channels[(size_t) i];
        const float peakDb = toDecibels (peak);
        // At 48000 Hz a block of 480 samples lowers the held peak by 24 * 480 / 48000 = 0.24 dB.
        const float fallen = channel.heldPeakDb - (float) (24.0 * numSamples / sampleRate);

        channel.peakDb = peakDb;
        channel.rmsDb = toDecibels (std::sqrt (sumOfSquares / numSamples));
        channel.heldPeakDb = peakDb >= channel.heldPeakDb ? peakDb : juce::jmax (peakDb, fallen);
    }
}
