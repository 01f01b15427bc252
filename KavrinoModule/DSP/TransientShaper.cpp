/*
 * Reshapes attacks and sustains by comparing two envelopes of the louder channel. The fast
 * envelope jumps to peaks and the slow one lags, so their smoothed difference is large at an onset
 * and small in a steady tone. That difference weights the attack and sustain amounts, whose
 * factors multiply with the output gain and apply equally to both channels. The envelopes carry
 * over between blocks until prepare clears them.
 */
#include "TransientShaper.h"

#include <cmath>

namespace Kavrino::DSP
{
namespace
{
constexpr float neutralAmount = 0.01f;

// The envelopes decay exponentially towards silence; below this they are simply silent, which
// keeps them out of the subnormal range.
constexpr float envelopeFloor = 1.0e-20f;

float flushTiny (float v) noexcept { return std::abs (v) < envelopeFloor ? 0.0f : v; }

float secondsCoefficient (float seconds, float rate) noexcept
{
    // One-pole step per sample: the remaining gap shrinks to 1/e after the given time. For 0.001 s
    // at 44100 Hz the result is about 0.0224.
    return 1.0f - std::exp (-1.0f / (seconds * rate));
}
} // namespace

bool TransientShaperSettings::isActive() const noexcept
{
    return enabled && (std::abs (attackAmount) > neutralAmount || std::abs (sustainAmount) > neutralAmount ||
                       std::abs (outputGain) > neutralAmount);
}

void TransientShaper::prepare (double newSampleRate, int newMaximumBlockSize)
{
    sampleRate = newSampleRate;
    maximumBlockSize = newMaximumBlockSize;
    fastEnvelope = slowEnvelope = transient = 0.0f;
    updateCoefficients();
}

void TransientShaper::applySettings (const TransientShaperSettings& newSettings)
{
    // Compared before settings is overwritten; the amounts and output gain need no coefficients
    // because process reads them afresh each block.
    const auto timesChanged =
        newSettings.attackTime != settings.attackTime || newSettings.releaseTime != settings.releaseTime;
    settings = newSettings;

    if (timesChanged)
        updateCoefficients();
}

void TransientShaper::updateCoefficients()
{
    const auto rate = (float) sampleRate;
    // The attack time sets how quickly the fast envelope falls, as its rise is immediate.
    fastReleaseCoefficient = secondsCoefficient (settings.attackTime * 0.001f, rate);
    slowCoefficient = secondsCoefficient (settings.releaseTime * 0.001f, rate);
    transientRiseCoefficient = secondsCoefficient (0.001f, rate);
    transientFallCoefficient = secondsCoefficient (settings.releaseTime * 0.5f * 0.001f, rate);
}

void TransientShaper::process (juce::AudioBuffer<float>& buffer) noexcept
{
    if (! settings.enabled || buffer.getNumChannels() < 2)
        return;

    juce::ScopedNoDenormals noDenormals;
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);

    const auto a = settings.attackAmount / 100.0f;
    const auto s = settings.sustainAmount / 100.0f;
    const auto shapeAttack = std::abs (settings.attackAmount) > neutralAmount;
    const auto shapeSustain = std::abs (settings.sustainAmount) > neutralAmount;
    const auto outputFactor = std::pow (10.0f, settings.outputGain / 20.0f);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto x = juce::jmax (std::abs (left[i]), std::abs (right[i]));

        fastEnvelope =
            x > fastEnvelope ? x : flushTiny (fastEnvelope + (x - fastEnvelope) * fastReleaseCoefficient);
        slowEnvelope = flushTiny (slowEnvelope + (x - slowEnvelope) * slowCoefficient);

        // Goes negative when the slow envelope is still above a fast one that has already dropped;
        // the limits below then give no attack weight and full sustain weight.
        const auto d = fastEnvelope - slowEnvelope;
        const auto k = d > transient ? transientRiseCoefficient : transientFallCoefficient;
        transient = flushTiny (transient + (d - transient) * k);

        auto attackFactor = 1.0f;

        if (shapeAttack)
        {
            // The weight saturates at a transient of 0.1. With a transient of 0.05 and a = 0.5 the
            // product is 0.25, giving a factor of 1.5; with a = -0.5 it is 0.75.
            const auto product = juce::jlimit (0.0f, 1.0f, 10.0f * transient) * a;
            attackFactor = 1.0f + (a > 0.0f ? product * 2.0f : product);
        }

        auto sustainFactor = 1.0f;

        if (shapeSustain)
        {
            // The weight is the complement of the attack's, so sustain shaping fades out as a
            // transient reaches 0.1. At full weight s = -1 leaves a factor of 0.2 rather than
            // silence, and s = 1 doubles the level.
            const auto product = juce::jlimit (0.0f, 1.0f, 1.0f - 10.0f * transient) * s;
            sustainFactor = 1.0f + (s <= 0.0f ? product * 0.8f : product);
        }

        const auto gain = outputFactor * sustainFactor * attackFactor;
        left[i] *= gain;
        right[i] *= gain;
    }
}
} // namespace Kavrino::DSP
