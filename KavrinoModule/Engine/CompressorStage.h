#pragma once

#include "DSP/DynamicsProcessor.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

/**
    The chain's compressor: one soft-knee dynamics processor per channel for up to two channels,
    mixed with the dry signal by a percentage.
*/
class CompressorStage
{
public:
    /** The number of channels the stage holds processors for. */
    static constexpr int maxChannels = 2;

    /** Both processors are reset for 44100 Hz; threshold -20 dB, ratio 1, knee 0.6 dB, attack 15 ms,
        release 50 ms, make-up 0 dB, mix 0 %.
    */
    CompressorStage();

    /** Resets each processor for the rate and applies the settings to it. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Each channel through its processor, mixed with the dry signal; a bypassed context is left as it is. */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    /** Resets each processor for the stored sample rate. */
    void reset() noexcept;

    /** Stores the settings as given and applies them to every channel's processor. */
    void setParameters (float newThresholdDb, float newRatio, float newKneeDb, float newAttackMs,
                        float newReleaseMs, float newMakeupDb, float newMixPercent) noexcept;

    /** The threshold in dB. */
    float getThresholdDb() const noexcept { return thresholdDb; }

    /** The compression ratio. */
    float getRatio() const noexcept { return ratio; }

    /** The knee width in dB. */
    float getKneeDb() const noexcept { return kneeDb; }

    /** The attack time in ms. */
    float getAttackMs() const noexcept { return attackMs; }

    /** The release time in ms. */
    float getReleaseMs() const noexcept { return releaseMs; }

    /** The make-up gain in dB. */
    float getMakeupDb() const noexcept { return makeupDb; }

    /** The compressed share of the output in percent (100 and above: compressed only). */
    float getMixPercent() const noexcept { return mixPercent; }

    /** One channel's dynamics processor. */
    const KDSP::DynamicsProcessor& getProcessor (int channel) const noexcept;

    /** The sample rate of the last preparation. */
    double getSampleRate() const noexcept { return sampleRate; }

private:
    void applySettings() noexcept;

    juce::uint32 numChannels = 2;
    double sampleRate = 44100.0;
    std::array<KDSP::DynamicsProcessor, maxChannels> processors;
    float thresholdDb = -20.0f;
    float ratio = 1.0f;
    float kneeDb = 0.6f;
    float attackMs = 15.0f;
    float releaseMs = 50.0f;
    float makeupDb = 0.0f;
    float mixPercent = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompressorStage)
};
