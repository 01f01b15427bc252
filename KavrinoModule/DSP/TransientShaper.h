#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace Kavrino::DSP
{
/** The transient shaper's settings as read from the state. */
struct TransientShaperSettings
{
    float attackAmount = 0.0f;  ///< percent, -100 to 100
    float sustainAmount = 0.0f; ///< percent, -100 to 100
    float attackTime = 5.0f;    ///< ms, release time of the fast envelope
    float releaseTime = 50.0f;  ///< ms, time constant of the slow envelope
    float outputGain = 0.0f;    ///< dB
    bool enabled = true;

    /** True when the shaper is enabled and at least one amount or the gain is not neutral. */
    bool isActive() const noexcept;
};

/**
    Raises or lowers the attack and the sustain of a stereo signal from the difference between
    a fast and a slow envelope of its peak level; both channels get the same gain.
*/
class TransientShaper
{
public:
    TransientShaper() = default;

    /** Stores the rate and block size, clears the envelopes and recalculates the coefficients. */
    void prepare (double newSampleRate, int newMaximumBlockSize);

    /** Copies the settings; the coefficients are recalculated when a time changed. */
    void applySettings (const TransientShaperSettings& newSettings);

    /** The stored settings. */
    const TransientShaperSettings& getSettings() const noexcept { return settings; }

    /** Recalculates the envelope coefficients for the shaper's rate. */
    void updateCoefficients();

    /** Shapes channels 0 and 1 in place when enabled; a block of fewer than two channels passes unchanged. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** The rate the shaper is prepared for. */
    double getSampleRate() const noexcept { return sampleRate; }

    /** The block size given to prepare. */
    int getMaximumBlockSize() const noexcept { return maximumBlockSize; }

    /** The transient measure (fast minus slow envelope, smoothed), linear. */
    float getTransient() const noexcept { return transient; }

private:
    TransientShaperSettings settings;
    double sampleRate = 44100.0;
    int maximumBlockSize = 512;
    float fastEnvelope = 0.0f;
    float slowEnvelope = 0.0f;
    float transient = 0.0f;
    float fastReleaseCoefficient = 0.0f;
    float slowCoefficient = 0.0f;
    float transientRiseCoefficient = 0.0f;
    float transientFallCoefficient = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransientShaper)
};
} // namespace Kavrino::DSP
