#include "LFO.h"

namespace
{
// Captureless functions: installing one never allocates, so setType is safe between samples.
float sineWave (float x) { return std::sin (x); }
float sawWave (float x) { return x / juce::MathConstants<float>::pi; }
float squareWave (float x) { return x < 0.0f ? -1.0f : 1.0f; }
} // namespace

LFO::LFO()
{
    oscillator.initialise (sineWave);
    prepare (sampleRate, 512);
}

void LFO::prepare (double newSampleRate, int maximumBlockSize)
{
    // A zero rate would make the phase increment infinite and the oscillator's phase wrap never end.
    if (newSampleRate > 0.0)
        sampleRate = newSampleRate;

    const juce::dsp::ProcessSpec spec{ sampleRate, (juce::uint32) juce::jmax (1, maximumBlockSize), 1 };
    oscillator.prepare (spec);
}

void LFO::prepare (const juce::dsp::ProcessSpec& spec)
{
    prepare (spec.sampleRate, (int) spec.maximumBlockSize);
}

void LFO::reset() noexcept { oscillator.reset(); }

void LFO::setType (LfoType newType) noexcept
{
    switch (newType)
    {
        case LfoType::sine:
            oscillator.initialise (sineWave);
            break;
        case LfoType::saw:
            oscillator.initialise (sawWave);
            break;
        case LfoType::square:
            oscillator.initialise (squareWave);
            break;
        default:
            return;
    }

    type = newType;
}

void LFO::setFrequency (float newFrequencyHz, bool force) noexcept
{
    // The oscillator's phase only wraps upwards and loops once per cycle it skips, so keep the
    // frequency non-negative, finite and at most Nyquist.
    auto hz = std::isfinite (newFrequencyHz) ? newFrequencyHz : 0.0f;
    hz = juce::jlimit (0.0f, (float) (sampleRate * 0.5), hz);
    oscillator.setFrequency (hz, force);
}

float LFO::getFrequency() const noexcept { return oscillator.getFrequency(); }

float LFO::processSample (float input) noexcept { return oscillator.processSample (input); }
