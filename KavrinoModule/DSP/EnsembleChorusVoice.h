#pragma once

#include <juce_core/juce_core.h>

/**
    One voice of the ensemble chorus: a delay line of twice the nominal delay, read through an
    all-pass interpolator at a position swept by a triangle LFO, then lightly smoothed.

    All arithmetic is in single precision. The voice keeps its depth within 0..1 and its LFO
    within -1..1, so a read never reaches farther back than 0.7 of the nominal delay.
*/
class EnsembleChorusVoice
{
public:
    /** Builds the voice with a zeroed buffer of 2 N samples, N = floor (sampleRate * delayMs / 1000)
        (at least 1); the LFO starts at +1 when startsUp, else at -1. Allocates. */
    EnsembleChorusVoice (float sampleRate, bool startsUp, float rateHz, float delayMs);

    /** Processes one input sample and returns the voice output. */
    float process (const float* input) noexcept;

    /** Sets the LFO rate: the triangle runs from -1 to 1 and back rateHz times a second. */
    void setLfoIncrementFromRate (float rateHz) noexcept;

    /** Sets the sweep depth, kept within 0..1. */
    void setDepth (float newDepth) noexcept;

    /** The sweep depth, 0..1. */
    float getDepth() const noexcept { return depth; }

    /** The LFO step per sample. */
    float getLfoIncrement() const noexcept { return lfoIncrement; }

    /** The LFO value, -1..1 (give or take one step at the turning points). */
    float getLfoValue() const noexcept { return lfoValue; }

    /** The rate the voice was built with. */
    float getRateHz() const noexcept { return rateHz; }

    /** The sample rate the voice was built for. */
    float getSampleRate() const noexcept { return sampleRate; }

    /** The nominal delay in ms. */
    float getDelayMs() const noexcept { return delayMs; }

    /** N: half the buffer length. */
    int getNominalDelaySamples() const noexcept { return bufferLength / 2; }

    /** The buffer length, 2 N. */
    int getBufferLength() const noexcept { return bufferLength; }

    /** The position written next. */
    int getWritePosition() const noexcept { return writePosition; }

    /** The delay in samples used by the last process call. */
    float getLastDelaySamples() const noexcept { return lastDelaySamples; }

    /** The output of the last process call. */
    float getLastOutput() const noexcept { return lastOutput; }

private:
    juce::HeapBlock<float> buffer;
    int bufferLength = 2;
    int writePosition = 1;
    float rateHz = 0.0f;
    float sampleRate = 0.0f;
    float delayMs = 0.0f;
    float depth = 0.3f;
    float lfoValue = 1.0f;
    float lfoIncrement = 0.0f;
    float lfoDirection = 1.0f;
    float allPassState = 0.0f;
    float smoothState = 0.0f;
    float lastOutput = 0.0f;
    float lastDelaySamples = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnsembleChorusVoice)
};
