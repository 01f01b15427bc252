#pragma once

#include "AudioFilter.h"

#include <juce_core/juce_core.h>

#include <array>

namespace Kavrino::DSP
{
/** The settings of one dynamic EQ band. */
struct DynamicEQBandSettings
{
    bool enabled = true;
    float frequency = 1000.0f; ///< Hz
    float q = 1.0f;
    float threshold = -20.0f; ///< dB
    float ratio = 4.0f;
    float attack = 10.0f;   ///< ms
    float release = 100.0f; ///< ms
    float maxGain = 12.0f;  ///< dB, the largest boost or cut
    int mode = 0;           ///< 0 cuts above the threshold, 1 boosts above it, 2 cuts below it
};

/**
    One dynamic EQ band: a band-pass detector per channel drives a stereo-linked envelope in dB,
    and a constant-Q peak per channel at the same frequency applies the gain that the envelope
    calls for.
*/
class DynamicEQBand
{
public:
    /** Default settings and undesigned filters at 44.1 kHz. */
    DynamicEQBand() = default;

    /** Stores the rate (a rate that is not finite or not above 1000 counts as 44100), clears the
        filters and the envelope and designs every filter for the rate. */
    void prepare (double newSampleRate);

    /** Stores sanitised settings; the detector and time constants are recalculated only when
        frequency, q, attack or release changed. */
    void setSettings (const DynamicEQBandSettings& newSettings);

    /** Recalculates the time constants and gives the detectors their band-pass design. */
    void updateCoefficients();

    /** Runs the band over channels 0 and 1 in place. */
    void process (float* left, float* right, int numSamples) noexcept;

    /** The stored settings. */
    const DynamicEQBandSettings& getSettings() const noexcept { return settings; }

    /** The envelope in dB. */
    float getEnvelope() const noexcept { return envelope; }

    /** The band's rate. */
    double getSampleRate() const noexcept { return sampleRate; }

    /** Detector filter 0 or 1. */
    const KDSP::AudioFilter& getDetectorFilter (int channel) const noexcept
    {
        return detectorFilters[(size_t) channel];
    }

    /** EQ filter 0 or 1. */
    const KDSP::AudioFilter& getEQFilter (int channel) const noexcept { return eqFilters[(size_t) channel]; }

    /** Settings with non-finite values replaced by their defaults and every value held to the
        range the band works in at that rate. */
    static DynamicEQBandSettings sanitize (const DynamicEQBandSettings& s, double rate) noexcept;

    /** The gain in dB the band applies for an envelope level in dB. */
    static float computeGainDb (const DynamicEQBandSettings& s, float envelopeDb) noexcept;

private:
    static double usableRate (double rate) noexcept;

    /** The most samples processChunk takes at once; its scratch lives on the stack. */
    static constexpr int chunkSize = 64;

    /** The fast path over up to chunkSize samples: the detectors and envelope over the chunk
        first, then the EQ's designs, then the EQ filters, each a loop of its own so that the
        level and gain calculations of neighbouring samples overlap. The arithmetic is
        processSamples' own. It works on copies and returns false, changing nothing, when a
        value turns non-finite: processSamples then takes the chunk. */
    bool processChunk (float* left, float* right, int numSamples,
                       const KDSP::AudioFilterSettings& eq) noexcept;

    /** One sample at a time, with the non-finite rules. */
    void processSamples (float* left, float* right, int numSamples, KDSP::AudioFilterSettings eq) noexcept;

    DynamicEQBandSettings settings;
    std::array<KDSP::AudioFilter, 2> detectorFilters;
    std::array<KDSP::AudioFilter, 2> eqFilters;
    double sampleRate = 44100.0;
    float envelope = 0.0f;
    float attackCoefficient = 0.0f;
    float releaseCoefficient = 0.0f;

    JUCE_LEAK_DETECTOR (DynamicEQBand)
};
} // namespace Kavrino::DSP
