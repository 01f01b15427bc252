#include "BandCompressor.h"

#include <cmath>

namespace Kavrino::DSP
{
void BandCompressor::setSettings (const BandCompressorSettings& newSettings)
{
    const auto timesChanged =
        newSettings.attack != settings.attack || newSettings.release != settings.release;
    settings = newSettings;

    if (timesChanged)
        updateCoefficients();
}

void BandCompressor::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    envelope = 0.0f;
    updateCoefficients();
}

void BandCompressor::updateCoefficients()
{
    const auto rate = (float) sampleRate;
    attackCoefficient = 1.0f - std::exp (-1.0f / (settings.attack * 0.001f * rate));
    releaseCoefficient = 1.0f - std::exp (-1.0f / (settings.release * 0.001f * rate));
}

float BandCompressor::computeGainDb (float envelopeDb) const noexcept
{
    // A ratio of 0 or below has no meaning; such a band leaves the level alone.
    const auto ratio = settings.ratio > 0.0f ? settings.ratio : 1.0f;
    const auto slope = 1.0f / ratio - 1.0f;
    const auto knee = settings.knee;
    const auto over = envelopeDb - settings.threshold;

    auto reduction = 0.0f;

    if (knee > 0.0f && knee / 2.0f > std::abs (over))
        reduction = slope * (over + knee / 2.0f) * (over + knee / 2.0f) / (2.0f * knee);
    else if (over > 0.0f)
        reduction = slope * over;

    auto gain = reduction + settings.makeupGain;

    if (settings.autoMakeup)
        gain += (1.0f - 1.0f / ratio) * (-settings.threshold) * 0.5f;

    return gain;
}

void BandCompressor::process (float* left, float* right, int numSamples) noexcept
{
    if (settings.mute)
    {
        juce::FloatVectorOperations::clear (left, numSamples);
        juce::FloatVectorOperations::clear (right, numSamples);
        return;
    }

    if (! settings.enabled)
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto peak = juce::jmax (std::abs (left[i]), std::abs (right[i]));
        const auto level = peak > 0.0f ? 20.0f * std::log10 (peak) : -100.0f;
        const auto k = level > envelope ? attackCoefficient : releaseCoefficient;
        envelope = envelope + (level - envelope) * k;

        const auto gain = std::pow (10.0f, computeGainDb (envelope) / 20.0f);
        left[i] *= gain;
        right[i] *= gain;
    }
}
} // namespace Kavrino::DSP
