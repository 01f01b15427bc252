#include "EnsembleChorusVoice.h"

#include <cmath>

namespace
{
// States below about -300 dB are set to 0 so that a silent input ends in exact silence rather
// than in subnormal numbers (the recursions here would otherwise settle on the smallest one).
float flushTiny (float v) noexcept { return std::abs (v) < 1.0e-15f ? 0.0f : v; }

// Half the buffer, in samples; a rate or delay too small (or not a number) still gives one sample.
int nominalDelaySamples (float rate, float ms) noexcept
{
    const auto n = std::floor (rate * ms * 0.001f);
    return n >= 1.0f ? (int) juce::jmin (n, (float) (1 << 24)) : 1;
}
} // namespace

EnsembleChorusVoice::EnsembleChorusVoice (float newSampleRate, bool startsUp, float newRateHz,
                                          float newDelayMs)
    : bufferLength (2 * nominalDelaySamples (newSampleRate, newDelayMs))
    , writePosition (bufferLength - 1)
    , rateHz (newRateHz)
    , sampleRate (newSampleRate)
    , delayMs (newDelayMs)
    , lfoValue (startsUp ? 1.0f : -1.0f)
{
    buffer.allocate ((size_t) bufferLength, true);
    setLfoIncrementFromRate (rateHz);
}

void EnsembleChorusVoice::setLfoIncrementFromRate (float newRateHz) noexcept
{
    // A negative rate would run the triangle away from its turning points; more than two steps
    // per sample would jump past both. Neither changes a sane setting.
    const auto increment = std::abs (newRateHz * 4.0f / sampleRate);
    lfoIncrement = std::isfinite (increment) ? juce::jmin (increment, 2.0f) : 0.0f;
}

void EnsembleChorusVoice::setDepth (float newDepth) noexcept
{
    depth = newDepth > 0.0f ? juce::jmin (newDepth, 1.0f) : 0.0f;
}

float EnsembleChorusVoice::process (const float* input) noexcept
{
    if (lfoValue >= 1.0f)
        lfoDirection = -1.0f;
    else if (lfoValue <= -1.0f)
        lfoDirection = 1.0f;

    lfoValue += lfoDirection * lfoIncrement;

    // The triangle overshoots its turning points by up to one step; the sweep stays within them.
    const auto sweep = juce::jlimit (-1.0f, 1.0f, lfoValue);
    auto d = (sweep * 0.3f + 0.4f) * delayMs * sampleRate * 0.001f * depth;

    if (! (d > 0.0f))
        d = 0.0f;
    else
        d = juce::jmin (d, (float) (bufferLength - 1));

    lastDelaySamples = d;

    const auto n = (int) std::floor (d);
    auto r = writePosition - n;

    if (r < 0)
        r += bufferLength;

    auto r1 = r - 1;

    if (r1 < 0)
        r1 += bufferLength;

    const auto frac = d - (float) n;
    const auto c = 1.0f - frac;

    auto y = c * buffer[r] + buffer[r1] - c * allPassState;
    allPassState = y = flushTiny (y);

    y = 0.24872541f * y + 0.7512746f * smoothState;
    smoothState = y = flushTiny (y);
    lastOutput = y;

    buffer[writePosition] = *input;

    if (++writePosition >= bufferLength)
        writePosition = 0;

    return y;
}
