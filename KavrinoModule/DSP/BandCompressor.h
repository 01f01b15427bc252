#pragma once

#include <juce_core/juce_core.h>

namespace Kavrino::DSP
{
/** The settings of one multiband compressor band, as read from the state. */
struct BandCompressorSettings
{
    bool enabled = true;
    bool solo = false; ///< stored for the editor; no effect on the sound
    bool mute = false;
    float threshold = -20.0f; ///< dB
    float ratio = 4.0f;
    float attack = 10.0f;    ///< ms
    float release = 100.0f;  ///< ms
    float knee = 6.0f;       ///< dB
    float makeupGain = 0.0f; ///< dB
    bool autoMakeup = false;
};

/** A stereo-linked peak compressor with a soft knee for one band of the multiband dynamics. */
class BandCompressor
{
public:
    BandCompressor() = default;

    /** Stores the settings; the time constants are recalculated when attack or release changed. */
    void setSettings (const BandCompressorSettings& newSettings);

    /** The stored settings. */
    const BandCompressorSettings& getSettings() const noexcept { return settings; }

    /** Stores the rate, clears the envelope and recalculates the time constants. */
    void prepare (double newSampleRate);

    /** Recalculates the attack and release coefficients for the band's rate. */
    void updateCoefficients();

    /** Compresses one band's two channels in place. A muted band becomes silent. */
    void process (float* left, float* right, int numSamples) noexcept;

    /** The gain in dB (reduction plus make-up) for an envelope level in dB. */
    float computeGainDb (float envelopeDb) const noexcept;

    /** The envelope in dB. */
    float getEnvelope() const noexcept { return envelope; }

    /** The band's rate. */
    double getSampleRate() const noexcept { return sampleRate; }

private:
    BandCompressorSettings settings;
    double sampleRate = 44100.0;
    float envelope = 0.0f;
    float attackCoefficient = 0.0f;
    float releaseCoefficient = 0.0f;

    JUCE_LEAK_DETECTOR (BandCompressor)
};
} // namespace Kavrino::DSP
