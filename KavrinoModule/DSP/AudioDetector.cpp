/*
 * Follows the level of a signal with a one-pole smoother that rises and falls at separate speeds.
 * The times and the rate give two coefficients; processSample rectifies or squares the input,
 * picks a coefficient by comparing with lastEnvelope, and stores the new envelope before
 * converting it for output.
 */
#include "AudioDetector.h"
#include "Denormals.h"

#include <cmath>
#include <limits>

namespace KDSP
{
namespace
{
// ln (0.368): after one time constant a step is followed to within 36.8 % of its distance.
constexpr double timeConstantLog = 0.9996723408132061;
constexpr double silenceDb = -96.0;
} // namespace

bool AudioDetector::reset (double newSampleRate)
{
    setSampleRate (newSampleRate);
    lastEnvelope = 0.0;
    return true;
}

void AudioDetector::setSampleRate (double newSampleRate)
{
    if (newSampleRate == sampleRate)
        return;

    sampleRate = newSampleRate;
    // The times are unchanged here, so without force both setters would return early and keep the
    // coefficients of the old rate.
    setAttackTime (settings.attackMs, true);
    setReleaseTime (settings.releaseMs, true);
}

double AudioDetector::coefficientFor (double timeMs) const noexcept
{
    const auto samples = timeMs * sampleRate * 0.001;

    // No time (or no rate) means an instant follower rather than a division by zero.
    if (! (samples > 0.0))
        return 0.0;

    // For example, 10 ms at 44100 Hz is 441 samples, giving a coefficient of about 0.9977.
    return std::exp (-timeConstantLog / samples);
}

void AudioDetector::setAttackTime (double attackMs, bool force)
{
    if (! force && attackMs == settings.attackMs)
        return;

    settings.attackMs = attackMs;
    attackCoefficient = coefficientFor (attackMs);
}

void AudioDetector::setReleaseTime (double releaseMs, bool force)
{
    if (! force && releaseMs == settings.releaseMs)
        return;

    settings.releaseMs = releaseMs;
    releaseCoefficient = coefficientFor (releaseMs);
}

void AudioDetector::setParameters (const AudioDetectorSettings& newSettings)
{
    settings = newSettings;
    setAttackTime (settings.attackMs, true);
    setReleaseTime (settings.releaseMs, true);
}

double AudioDetector::processSample (double x)
{
    auto v = std::abs (x);

    if (settings.mode == MeanSquare || settings.mode == Rms)
        v *= v;

    // An infinite level would turn the one-pole update into inf - inf.
    v = juce::jmin (v, std::numeric_limits<double>::max());

    const auto coefficient = v > lastEnvelope ? attackCoefficient : releaseCoefficient;
    // A coefficient of 0 jumps straight to v; with 0.9, an envelope of 0 and v = 1 the result is
    // 0.1.
    auto e = coefficient * (lastEnvelope - v) + v;

    if (e != 0.0 && std::abs (e) < smallestNormalFloat)
        e = 0.0;

    if (settings.clampToUnity)
        e = juce::jmin (e, 1.0);

    e = juce::jmax (e, 0.0);
    // Stored before the root and the decibel step, so the next comparison with v stays in the same
    // domain.
    lastEnvelope = e;

    if (settings.mode == Rms)
        e = std::sqrt (e);

    if (! settings.outputInDb)
        return e;

    return e <= 0.0 ? silenceDb : 20.0 * std::log10 (e);
}
} // namespace KDSP
