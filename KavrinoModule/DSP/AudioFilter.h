#pragma once

#include "Biquad.h"

#include <juce_core/juce_core.h>

namespace KDSP
{
/** The filter designs of AudioFilter; the values are stored in settings and presets. */
enum AudioFilterType : int
{
    OnePoleLowPass = 0,
    LowPass1 = 1,
    HighPass1 = 2,
    LowPass2 = 3,
    HighPass2 = 4,
    BandPass2 = 5,
    BandStop2 = 6,
    ButterworthLowPass2 = 7,
    ButterworthHighPass2 = 8,
    ButterworthBandPass2 = 9,
    ButterworthBandStop2 = 10,
    ResonantLowPass2 = 11,
    ResonantLowPass2Uncompensated = 12,
    LowShelf = 13,
    HighShelf = 14,
    PeakingNonConstantQ = 15,
    PeakingConstantQ = 16,
    LinkwitzRileyLowPass2 = 17,
    LinkwitzRileyHighPass2 = 18,
    AllPass1 = 19,
    AllPass2 = 20,
    ResonatorAllPole = 21,
    ResonatorWithZeros = 22,
    MatchedLowPass2A = 23,
    MatchedLowPass2B = 24,
    MatchedBandPass2A = 25,
    MatchedBandPass2B = 26,
    ImpulseInvariantLowPass1 = 27,
    ImpulseInvariantLowPass2 = 28,
    numAudioFilterTypes = 29
};

/** The parameters of one filter. */
struct AudioFilterSettings
{
    int type = LowPass1;      ///< an AudioFilterType
    double frequency = 100.0; ///< Hz
    double q = 0.707;
    double gainDb = 0.0; ///< used by the shelving and peaking types
};

/**
    One biquad section with a coefficient designer for 29 designs and a wet/dry output:
    y = c0 * section(x) + d0 * x.

    A freshly constructed filter has all coefficients 0 and outputs silence until it is
    first designed. Copyable, so owners can keep filters in growable arrays.
*/
class AudioFilter final : public IAudioSignalProcessor
{
public:
    AudioFilter() = default;

    /** Sets the TransposedCanonical form, stores the rate and clears the state; keeps the coefficients. */
    bool reset (double sampleRate) override;

    /** c0 * biquad(x) + d0 * x. Defined here so that block loops inline it. */
    double processSample (double x) override
    {
        return coefficients[coeffC0] * biquad.processSample (x) + coefficients[coeffD0] * x;
    }

    /** Stores the rate and always recalculates the coefficients. */
    void setSampleRate (double sampleRate) override;

    /** Stores new settings and recalculates, unless type, gain, frequency and q all equal the stored ones.
        A q of 0 or less is stored as 0.707. */
    void setParameters (const AudioFilterSettings& newSettings);

    /** Resets for a rate and designs for it with the given settings, also when they equal the
        stored ones (a rate change alone must redesign).
    */
    void prepare (double newSampleRate, const AudioFilterSettings& newSettings);

    /** The stored settings. */
    AudioFilterSettings getParameters() const noexcept { return settings; }

    /** Designs the coefficients for the stored settings and rate; false for an unknown type. */
    bool calculateCoefficients();

    /** Takes a new gain, as setParameters with the other settings kept would. A PeakingConstantQ
        filter whose frequency and rate are those of its last design (a dynamic band, moving its
        gain every sample) only recomputes what the gain changes, with calculateCoefficients'
        arithmetic; any other filter goes through setParameters. */
    void setGain (double gainDb);

    /** setGain for each gain of a run in turn, writing the design each one leaves (a0..b2 of
        the section, c0 and d0) to designs: a dynamic band's designs for a block in one call. */
    void setGains (const float* gainsDb, int numGains, FilterCoefficients* designs);

    /** a0, a1, a2, b1, b2, c0, d0. */
    const FilterCoefficients& getCoefficients() const noexcept { return coefficients; }

    /** The stored sample rate. */
    double getSampleRate() const noexcept { return sampleRate; }

    /** Takes another filter's rate, settings and coefficients, keeping this filter's state: a
        second channel that carries the same design needs no second calculation. */
    void copyDesignFrom (const AudioFilter& other) noexcept;

    /** The biquad section, for block loops (StereoSection) that run its state in registers. */
    const Biquad& getSection() const noexcept { return biquad; }
    Biquad& getSection() noexcept { return biquad; }

private:
    Biquad biquad;
    FilterCoefficients coefficients{};
    AudioFilterSettings settings;
    double sampleRate = 44100.0;

    // The angle functions of the last designed frequency and rate: a design that only changes
    // its gain (a dynamic band, per sample) reuses them.
    double trigFrequency = -1.0, trigRate = -1.0;
    double trigCos = 1.0, trigSin = 0.0, trigTan = 0.0;

    JUCE_LEAK_DETECTOR (AudioFilter)
};
} // namespace KDSP
