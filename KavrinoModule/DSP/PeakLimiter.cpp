/*
 * Limits one sample at a time by turning the detector's dB level into a gain, then clipping to a
 * ceiling. The setters refresh the cached linear gains, and reset configures the detector, so it
 * has to run before processing.
 */
#include "PeakLimiter.h"
#include "Denormals.h"

#include <cmath>

namespace KDSP
{
// Brings the ceiling in line with the default threshold: -3 dB gives about 0.708, not the member's
// initial 1.0.
PeakLimiter::PeakLimiter() { updateGains(); }

bool PeakLimiter::reset (double newSampleRate)
{
    detector.setSampleRate (newSampleRate);

    AudioDetectorSettings detectorSettings;
    detectorSettings.attackMs = 5.0;
    detectorSettings.releaseMs = 25.0;
    detectorSettings.mode = Peak;
    detectorSettings.outputInDb = true;
    detectorSettings.clampToUnity = false;
    detector.setParameters (detectorSettings);
    return true;
}

void PeakLimiter::setThresholdDb (double newThresholdDb) noexcept
{
    thresholdDb = newThresholdDb;
    updateGains();
}

void PeakLimiter::setMakeUpGainDb (double newMakeUpGainDb) noexcept
{
    makeUpGainDb = newMakeUpGainDb;
    updateGains();
}

void PeakLimiter::updateGains() noexcept
{
    makeUpGain = std::pow (10.0, makeUpGainDb / 20.0);
    ceiling = std::pow (10.0, (thresholdDb + makeUpGainDb) / 20.0);
}

double PeakLimiter::processSample (double x)
{
    const auto d = detector.processSample (x);
    // At a level of +3 dB and a threshold of -3 dB the exponent is -6 / 20, a gain of about 0.5;
    // below the threshold it is 0, so only make-up remains.
    const auto y = makeUpGain * x * std::pow (10.0, (juce::jmin (d, thresholdDb) - d) / 20.0);

    // The detector's attack lags a transient, so the gain alone would let its first samples through.
    const auto limited = juce::jlimit (-ceiling, ceiling, y);
    return std::abs (limited) < smallestNormalFloat ? 0.0 : limited;
}
} // namespace KDSP
