/*
 * Shapes the level of a signal sample by sample: the detector reads a level in dB from the input
 * or the stored sidechain sample, a static curve maps it to an output level, and the difference
 * becomes a linear gain on the input. With the sidechain enabled, processSidechainSample has to
 * come before processSample, or the previous sidechain sample is detected again. The metering
 * values share one settings struct with the parameters, so setParameters overwrites them too.
 */
#include "DynamicsProcessor.h"
#include "Denormals.h"

#include <cmath>

namespace KDSP
{
namespace
{
// As a linear gain this underflows to exactly 0, so a closed gate is silent.
constexpr double gateFloorDb = -1.0e34;
} // namespace

bool DynamicsProcessor::reset (double newSampleRate)
{
    sidechainSample = 0.0;
    detector.reset (newSampleRate);

    auto detectorSettings = detector.getParameters();
    // The curve and its threshold are in dB, and levels above 0 dB must reach it unclamped.
    detectorSettings.outputInDb = true;
    detectorSettings.clampToUnity = false;
    detector.setParameters (detectorSettings);
    return true;
}

void DynamicsProcessor::setParameters (const DynamicsSettings& newSettings)
{
    settings = newSettings;
    detector.setAttackTime (settings.attackMs, true);
    detector.setReleaseTime (settings.releaseMs, true);
}

void DynamicsProcessor::setSidechainEnabled (bool enabled) { settings.sidechainEnabled = enabled; }

double DynamicsProcessor::processSidechainSample (double x)
{
    sidechainSample = x;
    return x;
}

double DynamicsProcessor::processSample (double x)
{
    const auto d = detector.processSample (settings.sidechainEnabled ? sidechainSample : x);
    const auto g = computeGain (d);
    return flushBelowNormal (std::pow (10.0, settings.outputGainDb / 20.0) * g * x);
}

double DynamicsProcessor::outputLevelDb (double d) const noexcept
{
    const auto t = settings.thresholdDb;
    const auto w = settings.kneeWidthDb;
    const auto r = settings.ratio;
    const auto limitOrGate = settings.hardLimitOrGate;

    // A knee without width is a hard knee; the knee formulas would divide by zero.
    const auto soft = settings.softKnee && w > 0.0;

    if (settings.mode == Compressor)
    {
        if (! soft)
        {
            if (d <= t)
                return d;

            return limitOrGate ? t : t + (d - t) / r;
        }

        if (2.0 * (d - t) < -w)
            return d;

        if (2.0 * std::abs (d - t) <= w)
        {
            const auto k = d - t + w / 2.0;

            if (limitOrGate)
                return d - k * k / (2.0 * w);

            // At d = t = -10 dB with r = 4 and w = 10, k is 5 and the output is -10 - 0.75 * 25 /
            // 20 = -10.94 dB.
            return d + (1.0 / r - 1.0) * k * k / (2.0 * w);
        }

        return limitOrGate ? t : t + (d - t) / r;
    }

    if (settings.mode == DownwardExpander)
    {
        // A gate ignores the knee and switches hard at the threshold.
        if (! soft || limitOrGate)
        {
            if (d >= t)
                return d;

            return limitOrGate ? gateFloorDb : t + (d - t) * r;
        }

        // Quadratic knee, continuous with unity above it and with the ratio line below it.
        if (2.0 * (d - t) > w)
            return d;

        if (2.0 * (d - t) >= -w)
        {
            const auto k = d - t - w / 2.0;
            return d - (r - 1.0) * k * k / (2.0 * w);
        }

        return t + (d - t) * r;
    }

    return 0.0;
}

double DynamicsProcessor::computeGain (double detectedDb)
{
    const auto o = outputLevelDb (detectedDb);

    settings.gainReductionDb = o - detectedDb;
    settings.gainReduction = flushBelowNormal (std::pow (10.0, settings.gainReductionDb / 20.0));
    return settings.gainReduction;
}
} // namespace KDSP
