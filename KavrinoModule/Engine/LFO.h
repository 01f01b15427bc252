#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

/** Waveforms of the per-voice LFO: the first three choices of the preset's LFO type.
    Other values may be cast in; LFO::setType ignores them.
*/
enum class LfoType : int
{
    sine = 0,
    saw = 1,
    square = 2
};

/**
    The per-voice low-frequency oscillator of the sample voice.

    A phase in -pi..pi shaped by the waveform picked with setType; frequency changes glide
    linearly over 0.05 s. The owner prepares it with the voice's sample rate and takes one
    sample per output sample, singly or a run at a time. The sine is a polynomial accurate to
    single precision, so a run of values is computed without a call per sample.
*/
class LFO
{
public:
    LFO();

    /** Prepares for the given rate; a rate of 0 or less keeps the previous one. */
    void prepare (double newSampleRate, int maximumBlockSize);

    /** Same as above, from a JUCE process spec. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Restarts the phase and ends any frequency ramp. */
    void reset() noexcept;

    /** Picks sine, saw or square; any other type keeps the present one. */
    void setType (LfoType newType) noexcept;

    /** The waveform in use. */
    LfoType getType() const noexcept { return type; }

    /** Sets the target frequency in Hz, reached by a 0.05 s linear ramp (at once when force is true).
        Negative values become 0 and values above half the sample rate are limited to it.
    */
    void setFrequency (float newFrequencyHz, bool force = false) noexcept;

    /** The target frequency in Hz. */
    float getFrequency() const noexcept { return frequency.getTargetValue(); }

    /** Advances one sample and returns input + the waveform value (-1..1). */
    float processSample (float input) noexcept;

    /** One output sample with input 0. */
    float getNextSample() noexcept { return processSample (0.0f); }

    /** Writes the next numSamples outputs, as that many calls of getNextSample would. */
    void render (float* destination, int numSamples) noexcept;

    /** The rate the LFO runs at. */
    double getSampleRate() const noexcept { return sampleRate; }

    /** Where the LFO stands: a run rendered ahead can be taken back by restoring it. */
    struct Position
    {
        float phase = 0.0f;
        juce::SmoothedValue<float> frequency;
    };

    Position getPosition() const noexcept { return { phase, frequency }; }
    void setPosition (const Position& position) noexcept
    {
        phase = position.phase;
        frequency = position.frequency;
    }

private:
    float nextPhase (float increment) noexcept;
    int steadyRunLength (float increment, int limit) const noexcept;
    void shape (float* values, int numSamples) const noexcept;

    float phase = 0.0f; // 0..2 pi
    juce::SmoothedValue<float> frequency;
    float rate = 44100.0f;
    LfoType type = LfoType::sine;
    double sampleRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LFO)
};
