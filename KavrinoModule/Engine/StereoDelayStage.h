#pragma once

#include "DSP/RingDelayBuffer.h"

#include <juce_dsp/juce_dsp.h>

/**
    The chain's feedback delay for one or two channels. The right channel's delay is 3 % longer
    than the left's; delay times and feedback glide to new values over 0.1 s.
*/
class StereoDelayStage
{
public:
    /** Buffers of 1024 samples, no settings yet. */
    StereoDelayStage();

    /** Stores the stream format, makes the glides 0.1 s long and jumps them to their targets, re-creates
        both buffers for the longest delay at the new rate and prepares the mixer.
    */
    void prepare (const juce::dsp::ProcessSpec& newSpec);

    /** Delays one or two channels and mixes them with the dry signal; any other channel count, or a
        bypassed context, leaves the block as it is.
    */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    /** Resets the mixer only; the buffers keep their contents. */
    void reset() noexcept;

    /** Sets the delay time in ms, the wet proportion (0..1) and the feedback in percent.

        The time is kept within 0 .. maxDelayMs / rightTimeRatio, so that the longer right delay
        still fits the buffers, and the feedback within -99 .. 99 %, so the loop always decays.
    */
    void setParameters (float newTimeMs, float wetMix, float feedbackPercent) noexcept;

    /** The delay time last set, as given. */
    float getTimeMs() const noexcept { return timeMs; }

    /** The left delay the glide is heading for, in samples. */
    float getTargetDelayLeft() const noexcept { return delayLeft.getTargetValue(); }

    /** The left delay the glide has reached, in samples. */
    float getCurrentDelayLeft() const noexcept { return delayLeft.getCurrentValue(); }

    /** The right delay the glide is heading for, in samples. */
    float getTargetDelayRight() const noexcept { return delayRight.getTargetValue(); }

    /** The feedback the glide is heading for, in percent. */
    float getTargetFeedback() const noexcept { return feedback.getTargetValue(); }

    /** The length of each delay buffer in samples. */
    juce::uint32 getBufferLength() const noexcept { return bufferLeft.getLength(); }

    /** The longest delay the buffers are sized for, in ms (the right channel's). */
    static constexpr float maxDelayMs = 3500.0f;

    /** The right channel's delay over the left's. */
    static constexpr float rightTimeRatio = 1.03f;

private:
    void updateDelayTargets() noexcept;

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> feedback;
    float timeMs = 0.0f;
    float samplesPerMs = 44.1f;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> delayLeft, delayRight;
    RingDelayBuffer<float> bufferLeft, bufferRight;
    juce::dsp::ProcessSpec spec{ 44100.0, 512, 2 };
    juce::dsp::DryWetMixer<float> mixer{ 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoDelayStage)
};
