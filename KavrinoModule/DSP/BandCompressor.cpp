#include "BandCompressor.h"

#include <cmath>
#include <limits>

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

    // In pieces, each a loop of its own: the levels of neighbouring samples are independent and
    // overlap, only the envelope runs from sample to sample. A gain repeated from the sample
    // before (a level below the knee gives the make-up alone) reuses its factor.
    constexpr int chunkSize = 64;
    float levels[chunkSize], gainsDb[chunkSize];
    auto lastGainDb = std::numeric_limits<float>::quiet_NaN();
    auto lastGain = 1.0f;

    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const auto n = juce::jmin (chunkSize, numSamples - start);
        auto* l = left + start;
        auto* r = right + start;

        for (int i = 0; i < n; ++i)
        {
            const auto peak = juce::jmax (std::abs (l[i]), std::abs (r[i]));
            // 20 log10 (peak) as 20 log10 (2) log2 (peak): log2 costs half as much.
            levels[i] = peak > 0.0f ? 6.0205999f * std::log2 (peak) : -100.0f;
        }

        // Noise makes the attack-or-release choice a coin toss, so it is an index, not a branch.
        const float times[] = { releaseCoefficient, attackCoefficient };

        for (int i = 0; i < n; ++i)
        {
            const auto level = levels[i];
            const auto k = times[level > envelope ? 1 : 0];
            envelope = envelope + (level - envelope) * k;
            gainsDb[i] = computeGainDb (envelope);
        }

        for (int i = 0; i < n; ++i)
        {
            if (gainsDb[i] != lastGainDb)
            {
                lastGainDb = gainsDb[i];
                lastGain = std::pow (10.0f, lastGainDb / 20.0f);
            }

            l[i] *= lastGain;
            r[i] *= lastGain;
        }
    }
}
} // namespace Kavrino::DSP
