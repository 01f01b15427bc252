#pragma once

#include "AudioDetector.h"

namespace KDSP
{
/**
    A hard-knee peak limiter: unity gain below the threshold, levels above it pulled back to
    the threshold, then the make-up gain. No output sample exceeds the ceiling
    (threshold plus make-up gain), also while the detector is still catching up with a transient.
*/
class PeakLimiter : public IAudioSignalProcessor
{
public:
    PeakLimiter();

    /** Gives the detector the rate and its fixed 5 ms / 25 ms peak settings; the envelope is kept. Returns
     * true. */
    bool reset (double newSampleRate) override;

    /** One limited output sample. */
    double processSample (double x) override;

    /** Sets the threshold in dB (-3 by default). */
    void setThresholdDb (double newThresholdDb) noexcept;

    /** The threshold in dB. */
    double getThresholdDb() const noexcept { return thresholdDb; }

    /** Sets the make-up gain in dB (0 by default). */
    void setMakeUpGainDb (double newMakeUpGainDb) noexcept;

    /** The make-up gain in dB. */
    double getMakeUpGainDb() const noexcept { return makeUpGainDb; }

    /** The level detector. */
    AudioDetector& getDetector() noexcept { return detector; }

private:
    void updateGains() noexcept;

    AudioDetector detector;
    double thresholdDb = -3.0;
    double makeUpGainDb = 0.0;
    double makeUpGain = 1.0;
    double ceiling = 1.0;

    JUCE_LEAK_DETECTOR (PeakLimiter)
};
} // namespace KDSP
