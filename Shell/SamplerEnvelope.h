#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/**
    The sample voice's linear attack-decay-sustain-release envelope, stepped a block at a time.

    Its states, rates and arithmetic are those of juce::ADSR, value for value, so a voice sounds
    the same whichever of the two it runs; render() only walks each stage in a loop of its own
    instead of asking which stage it is in at every sample.
*/
class SamplerEnvelope
{
public:
    using Parameters = juce::ADSR::Parameters;

    SamplerEnvelope() noexcept { recalculateRates(); }

    /** Takes effect from the next recalculation, as juce::ADSR's does. */
    void setSampleRate (double newSampleRate) noexcept { sampleRate = newSampleRate; }

    void setParameters (const Parameters& newParameters) noexcept
    {
        parameters = newParameters;
        recalculateRates();
    }

    const Parameters& getParameters() const noexcept { return parameters; }
    bool isActive() const noexcept { return state != State::idle; }

    void reset() noexcept
    {
        envelopeVal = 0.0f;
        state = State::idle;
    }

    void noteOn() noexcept;
    void noteOff() noexcept;

    /** Writes the next values to dest and returns how many were written: numSamples, or fewer when
        the envelope ended, the last one written being the 0 it ended on. Idle, it writes one 0. */
    int render (float* dest, int numSamples) noexcept;

private:
    enum class State
    {
        idle,
        attack,
        decay,
        sustain,
        release
    };

    void recalculateRates() noexcept;
    void goToNextState() noexcept;

    State state = State::idle;
    Parameters parameters;
    double sampleRate = 44100.0;
    float envelopeVal = 0.0f, attackRate = 0.0f, decayRate = 0.0f, releaseRate = 0.0f;
};
