#pragma once

#include "IAudioSignalProcessor.h"

#include <juce_core/juce_core.h>

namespace KDSP
{
/** What an AudioDetector measures. */
enum DetectorMode : int
{
    Peak = 0,
    MeanSquare = 1,
    Rms = 2
};

/** The settings of an AudioDetector. */
struct AudioDetectorSettings
{
    double attackMs = 0.0;
    double releaseMs = 0.0;
    int mode = Peak;          ///< a DetectorMode
    bool outputInDb = false;  ///< when false the envelope is returned as a linear value
    bool clampToUnity = true; ///< limits the envelope to 1.0
};

/**
    An envelope follower with separate attack and release times, in peak, mean-square or RMS
    mode, returning a linear envelope or its level in dB (-96 dB for silence).

    A time constant is the time in which a step is followed to within 36.8 % of its distance;
    a time of 0 follows the input instantly.
*/
class AudioDetector : public IAudioSignalProcessor
{
public:
    AudioDetector() = default;

    /** Takes the rate (recalculating the coefficients if it changed) and clears the envelope; returns true.
     */
    bool reset (double newSampleRate) override;

    /** Returns the envelope of x (linear or dB, by the settings). */
    double processSample (double x) override;

    /** Stores the rate and recalculates both coefficients, unless the rate is unchanged. */
    void setSampleRate (double newSampleRate) override;

    /** Sets the attack time in ms; unless force is set, an unchanged time is not recalculated. */
    void setAttackTime (double attackMs, bool force = false);

    /** Sets the release time in ms; unless force is set, an unchanged time is not recalculated. */
    void setReleaseTime (double releaseMs, bool force = false);

    /** Stores the settings and recalculates both coefficients. */
    void setParameters (const AudioDetectorSettings& newSettings);

    /** The stored settings. */
    AudioDetectorSettings getParameters() const noexcept { return settings; }

    /** The envelope after the last sample (mean square in Rms mode, before the root). */
    double getLastEnvelope() const noexcept { return lastEnvelope; }

    /** The stored sample rate. */
    double getSampleRate() const noexcept { return sampleRate; }

    /** The one-pole coefficient used while the input rises. */
    double getAttackCoefficient() const noexcept { return attackCoefficient; }

    /** The one-pole coefficient used while the input falls. */
    double getReleaseCoefficient() const noexcept { return releaseCoefficient; }

private:
    double coefficientFor (double timeMs) const noexcept;

    AudioDetectorSettings settings;
    double attackCoefficient = 0.0;
    double releaseCoefficient = 0.0;
    double sampleRate = 44100.0;
    double lastEnvelope = 0.0;

    JUCE_LEAK_DETECTOR (AudioDetector)
};
} // namespace KDSP
