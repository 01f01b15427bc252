#pragma once

#include "DSP/PeakLimiter.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

/** The chain's limiter: one peak limiter per channel for up to two channels, at -10 dB with no make-up gain.
 */
class LimiterStage
{
public:
    /** The number of channels the stage holds limiters for. */
    static constexpr int maxChannels = 2;

    /** Both limiters are reset for 44100 Hz. */
    LimiterStage();

    /** Resets each limiter for the rate and sets its threshold to -10 dB and its make-up gain to 0 dB. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Each channel through its limiter; a bypassed context is left as it is. */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    /** Does nothing: the limiters keep their state. */
    void reset() noexcept {}

    /** One channel's limiter. */
    const KDSP::PeakLimiter& getLimiter (int channel) const noexcept;

    /** The sample rate of the last preparation. */
    double getSampleRate() const noexcept { return sampleRate; }

private:
    juce::uint32 numChannels = 2;
    double sampleRate = 44100.0;
    std::array<KDSP::PeakLimiter, maxChannels> limiters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LimiterStage)
};
