/*
 * Checks a level detector, a dynamics processor built on it and a peak limiter against values
 * worked out by formula, mostly in decibels. The processor passes its input, or a stored sidechain
 * sample, to its detector, turns the detected level into a gain and applies that together with the
 * output gain. It reports the reduction through its own parameters, which many tests read back.
 * Resetting the processor also lifts the detector's limit at 1.0, so tests with louder input reset
 * first. The last test runs extreme values through all three.
 */
#include "CleanSamples.h"
#include "DSP/AudioDetector.h"
#include "DSP/DynamicsProcessor.h"
#include "DSP/PeakLimiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <utility>
#include <vector>

namespace
{
// Amplitude decibels, 20 for a factor of ten: -20 dB is 0.1 and 6 dB is about 1.995.
double dbToGain (double db) { return std::pow (10.0, db / 20.0); }

/** Samples, counted from the first sample of a step, after which one time constant has passed. */
double samplesFor (double ms, double rate) { return ms * rate * 0.001; }

/** The number of the first sample (1-based) for which the predicate on the envelope holds; -1 if none. */
template <typename Predicate>
int firstSampleWhere (KDSP::AudioDetector& detector, double input, int maxSamples, Predicate predicate)
{
    for (int n = 1; n <= maxSamples; ++n)
    {
        // The detector keeps its state between calls, so a second search continues from the
        // envelope the first one left. The predicate sees the envelope itself, which in Rms mode
        // is the smoothed square and not its root.
        detector.processSample (input);

        if (predicate (detector.getLastEnvelope()))
            return n;
    }

    // A negative result lies more than one sample from each expected count used here, so a step
    // that never arrives fails the comparison.
    return -1;
}

// By default the detector gives a linear level held to at most 1.0. Tests that need decibels or
// levels above full scale change the last two arguments.
KDSP::AudioDetectorSettings detectorSettings (double attackMs, double releaseMs, int mode, bool inDb = false,
                                              bool clamp = true)
{
    KDSP::AudioDetectorSettings s;
    s.attackMs = attackMs;
    s.releaseMs = releaseMs;
    s.mode = mode;
    s.outputInDb = inDb;
    s.clampToUnity = clamp;
    return s;
}
} // namespace

//==============================================================================
TEST (AudioDetector, ZeroTimesFollowTheInputExactly)
{
    // Signs, silence and levels above 1 are mixed, so clamping is switched off below. With both
    // times at 0 there is no smoothing, and the 0.0 after 0.1 must read 0 at once.
    const std::vector<double> input{ 0.25, -0.75, 0.1, 0.0, -2.0, 3.5, -0.5, 1e-3 };

    for (int mode : { KDSP::Peak, KDSP::MeanSquare, KDSP::Rms })
    {
        SCOPED_TRACE (mode);
        KDSP::AudioDetector detector;
        detector.reset (48000.0);
        detector.setParameters (detectorSettings (0.0, 0.0, mode, false, false));

        for (auto x : input)
        {
            const auto expected = mode == KDSP::MeanSquare ? x * x : std::abs (x);
            // The tolerance grows with the value: squaring 3.5 gives 12.25, where rounding is
            // larger than near 0.001. The Rms path squares and takes a root, so it may miss the
            // magnitude by the last digit.
            EXPECT_NEAR (detector.processSample (x), expected, 1e-15 * (1.0 + expected)) << "x = " << x;
        }
    }
}

TEST (AudioDetector, DbOutputIsMinus96ForSilence)
{
    KDSP::AudioDetector detector;
    detector.reset (44100.0);
    detector.setParameters (detectorSettings (0.0, 0.0, KDSP::Peak, true));

    EXPECT_EQ (detector.processSample (0.0), -96.0);
    EXPECT_NEAR (detector.processSample (0.5), 20.0 * std::log10 (0.5), 1e-12);
    EXPECT_EQ (detector.processSample (0.0), -96.0);

    // A fresh envelope is silent too, whatever the mode.
    detector.setParameters (detectorSettings (10.0, 100.0, KDSP::Rms, true));
    detector.reset (44100.0);
    EXPECT_EQ (detector.processSample (0.0), -96.0);
}

TEST (AudioDetector, ClampToUnityByDefaultButNotAfterDynamicsReset)
{
    KDSP::AudioDetector detector;
    detector.reset (44100.0);
    EXPECT_TRUE (detector.getParameters().clampToUnity);

    for (auto x : { 0.5, 4.0, -10.0, 1e6 })
        EXPECT_LE (detector.processSample (x), 1.0);

    EXPECT_EQ (detector.processSample (4.0), 1.0);

    KDSP::DynamicsProcessor dynamics;
    dynamics.reset (44100.0);
    // This is the processor's own detector. Its reset has selected decibels and removed the limit
    // at 1.0, since a compressor must know how far a level lies above 0 dB: 4.0 has to read about
    // 12.04 dB, not 0.
    auto& inner = dynamics.getDetector();
    EXPECT_FALSE (inner.getParameters().clampToUnity);
    EXPECT_TRUE (inner.getParameters().outputInDb);
    EXPECT_NEAR (inner.processSample (4.0), 20.0 * std::log10 (4.0), 1e-12);
}

namespace
{
struct TimeConstantCase
{
    double ms;
    double rate;
};

// GoogleTest finds this function by the argument's type, so it must stay in the same namespace as
// the struct. It makes a failing case show its time and rate instead of raw bytes.
void PrintTo (const TimeConstantCase& c, std::ostream* os) { *os << c.ms << " ms at " << c.rate << " Hz"; }
} // namespace

class AudioDetectorTimeConstant : public ::testing::TestWithParam<TimeConstantCase>
{
};

// After one time constant a step has 1 - 0.368 = 0.632 of its way behind it. For 10 ms at 44100 Hz
// that is sample 441. One sample of tolerance covers fractional counts such as 4.41 for 0.1 ms.
TEST_P (AudioDetectorTimeConstant, AttackStepReaches63PercentInTheAttackTime)
{
    const auto c = GetParam();
    KDSP::AudioDetector detector;
    detector.reset (c.rate);
    detector.setParameters (detectorSettings (c.ms, 0.0, KDSP::Peak));

    const auto expected = samplesFor (c.ms, c.rate);
    // The cast applies to the expected count before the multiplication: 4.41 becomes 4 and gives a
    // limit of 50 samples, so very short times still get some room.
    const auto n = firstSampleWhere (detector, 1.0, (int) expected * 10 + 10,
                                     [] (double e) { return e >= 1.0 - 0.368; });
    EXPECT_NEAR ((double) n, expected, 1.0);
}

TEST_P (AudioDetectorTimeConstant, ReleaseStepFallsTo37PercentInTheReleaseTime)
{
    const auto c = GetParam();
    KDSP::AudioDetector detector;
    detector.reset (c.rate);
    detector.setParameters (detectorSettings (0.0, c.ms, KDSP::Peak));
    // With an attack time of 0 one sample takes the envelope to exactly 1. The assertion after it
    // guards the starting point, without which the 0.368 level would mean nothing.
    detector.processSample (1.0);
    ASSERT_EQ (detector.getLastEnvelope(), 1.0);

    const auto expected = samplesFor (c.ms, c.rate);
    const auto n =
        firstSampleWhere (detector, 0.0, (int) expected * 10 + 10, [] (double e) { return e <= 0.368; });
    EXPECT_NEAR ((double) n, expected, 1.0);
}

TEST_P (AudioDetectorTimeConstant, RateChangeKeepsTheTimeInMilliseconds)
{
    // Designed at another rate first: the new rate must recalculate both coefficients.
    const auto c = GetParam();
    KDSP::AudioDetector detector;
    // Picks a design rate that differs from the tested one, since resetting to the same rate would
    // not show a recalculation.
    detector.reset (c.rate == 44100.0 ? 96000.0 : 44100.0);
    detector.setParameters (detectorSettings (c.ms, c.ms, KDSP::Peak));
    detector.reset (c.rate);

    const auto expected = samplesFor (c.ms, c.rate);
    auto n = firstSampleWhere (detector, 1.0, (int) expected * 10 + 10,
                               [] (double e) { return e >= 1.0 - 0.368; });
    EXPECT_NEAR ((double) n, expected, 1.0);

    // The attack search stopped near 0.632. Removing the attack time lets a single sample lift the
    // envelope to 1, so the release is timed from a known level.
    detector.setAttackTime (0.0);
    detector.processSample (1.0);
    n = firstSampleWhere (detector, 0.0, (int) expected * 10 + 10, [] (double e) { return e <= 0.368; });
    EXPECT_NEAR ((double) n, expected, 1.0);
}

// The times run from 4.41 samples to 15998.4 samples. Each of the three tests above is run for all
// six cases.
INSTANTIATE_TEST_SUITE_P (
    Times, AudioDetectorTimeConstant,
    ::testing::Values (TimeConstantCase{ 10.0, 44100.0 }, TimeConstantCase{ 5.0, 48000.0 },
                       TimeConstantCase{ 25.0, 96000.0 }, TimeConstantCase{ 1.0, 192000.0 },
                       TimeConstantCase{ 0.1, 44100.0 }, TimeConstantCase{ 333.3, 48000.0 }));

TEST (AudioDetector, MeanSquareAndRmsSmoothThePower)
{
    // Rms is the root of the smoothed square, not the smoothed magnitude.
    KDSP::AudioDetector ms, rms;
    for (auto* d : { &ms, &rms })
        d->reset (48000.0);

    // Both detectors get the same times and input, so their internal envelopes must agree bit for
    // bit and differ just in the output stage. The peak of 0.8 squares to 0.64, which stays below
    // the limit at 1.0.
    ms.setParameters (detectorSettings (1.0, 1.0, KDSP::MeanSquare));
    rms.setParameters (detectorSettings (1.0, 1.0, KDSP::Rms));

    for (int i = 0; i < 500; ++i)
    {
        const auto x = 0.8 * std::sin (0.05 * i);
        const auto m = ms.processSample (x);
        EXPECT_NEAR (rms.processSample (x), std::sqrt (m), 1e-15);
        EXPECT_EQ (rms.getLastEnvelope(), m);
    }
}

//==============================================================================
namespace
{
// Sets the shape of the gain curve and leaves the other fields at their defaults. The last flag
// has two meanings: it turns the compressor into a limiter and the downward expander into a gate.
KDSP::DynamicsSettings dynamicsSettings (double thresholdDb, double ratio, double kneeDb, bool softKnee,
                                         int mode = KDSP::Compressor, bool limitOrGate = false)
{
    KDSP::DynamicsSettings s;
    s.thresholdDb = thresholdDb;
    s.ratio = ratio;
    s.kneeWidthDb = kneeDb;
    s.softKnee = softKnee;
    s.mode = mode;
    s.hardLimitOrGate = limitOrGate;
    return s;
}

/** The output level in dB that the gain computer gives for the detected level d. */
double outputDb (KDSP::DynamicsProcessor& p, double d)
{
    // The call must come first, because computeGain stores the reduction that the next line reads.
    // The gate's cut is tested through the returned gain instead, since a gain of 0 has no finite
    // decibel value.
    p.computeGain (d);
    return d + p.getParameters().gainReductionDb;
}
} // namespace

TEST (DynamicsProcessor, DefaultsAsDocumented)
{
    KDSP::DynamicsProcessor p;
    const auto s = p.getParameters();
    EXPECT_EQ (s.ratio, 50.0);
    EXPECT_EQ (s.thresholdDb, -10.0);
    EXPECT_EQ (s.kneeWidthDb, 10.0);
    EXPECT_FALSE (s.hardLimitOrGate);
    EXPECT_TRUE (s.softKnee);
    EXPECT_FALSE (s.sidechainEnabled);
    EXPECT_EQ (s.mode, KDSP::Compressor);
    EXPECT_EQ (s.attackMs, 0.0);
    EXPECT_EQ (s.releaseMs, 0.0);
    EXPECT_EQ (s.outputGainDb, 0.0);
    // The two reduction fields are results kept among the settings. Gain 1 and 0 dB mean that
    // nothing has been reduced yet.
    EXPECT_EQ (s.gainReduction, 1.0);
    EXPECT_EQ (s.gainReductionDb, 0.0);
}

TEST (DynamicsProcessor, SoftKneeCompressorCurve)
{
    for (double r : { 1.0, 2.0, 4.0, 20.0, 50.0 })
    {
        SCOPED_TRACE (r);
        KDSP::DynamicsProcessor p;
        // The knee of 10 dB is centred on the threshold and spans -15 to -5 dB. With ratio 4, the
        // level at the threshold is lowered by 0.75 * 25 / 20 = 0.9375 dB, and an input of 6 dB
        // comes out at -10 + 16 / 4 = -6 dB. Ratio 1 must change nothing.
        p.setParameters (dynamicsSettings (-10.0, r, 10.0, true));

        // Below the knee: untouched.
        EXPECT_EQ (p.computeGain (-16.0), 1.0);
        EXPECT_EQ (p.getParameters().gainReductionDb, 0.0);
        EXPECT_EQ (outputDb (p, -40.0), -40.0);

        // At the threshold: the quadratic knee.
        EXPECT_NEAR (outputDb (p, -10.0), -10.0 + (1.0 / r - 1.0) * 25.0 / 20.0, 1e-12);
        // The linear gain is stored beside the decibel value, and both must describe the same
        // reduction.
        EXPECT_NEAR (p.getParameters().gainReduction, dbToGain ((1.0 / r - 1.0) * 25.0 / 20.0), 1e-12);

        // Above the knee: the ratio.
        for (double d : { -4.0, 0.0, 6.0, 30.0 })
            EXPECT_NEAR (outputDb (p, d), -10.0 + (d + 10.0) / r, 1e-12) << d;

        // Continuous at both knee edges.
        for (double edge : { -15.0, -5.0 })
            EXPECT_NEAR (outputDb (p, edge - 1e-9), outputDb (p, edge + 1e-9), 1e-7) << edge;
    }
}

TEST (DynamicsProcessor, SoftKneeLimiterHoldsTheThreshold)
{
    KDSP::DynamicsProcessor p;
    // As a limiter the ratio of 4 is ignored and the curve is flat above the knee. The knee
    // formula uses 0 in place of 1 / ratio, so an input at the threshold comes out 1.25 dB lower,
    // at -11.25 dB.
    p.setParameters (dynamicsSettings (-10.0, 4.0, 10.0, true, KDSP::Compressor, true));

    EXPECT_EQ (outputDb (p, -20.0), -20.0);
    EXPECT_NEAR (outputDb (p, -10.0), -10.0 - 25.0 / 20.0, 1e-12);
    EXPECT_EQ (outputDb (p, 0.0), -10.0);
    EXPECT_EQ (outputDb (p, 24.0), -10.0);

    for (double edge : { -15.0, -5.0 })
        EXPECT_NEAR (outputDb (p, edge - 1e-9), outputDb (p, edge + 1e-9), 1e-7) << edge;
}

TEST (DynamicsProcessor, HardKneeCompressorAndLimiter)
{
    // A soft knee of width 0 is a hard knee, and must not divide by zero at the threshold.
    for (auto [soft, knee] : { std::pair{ false, 10.0 }, std::pair{ true, 0.0 } })
    {
        SCOPED_TRACE (soft);
        KDSP::DynamicsProcessor p;
        p.setParameters (dynamicsSettings (-20.0, 4.0, knee, soft));
        // A level exactly at the threshold counts as not over it, so the output must equal the
        // input without rounding.
        EXPECT_EQ (outputDb (p, -20.0), -20.0);
        EXPECT_EQ (outputDb (p, -30.0), -30.0);
        // 0 dB is 20 dB over the threshold. A ratio of 4 leaves 5 dB of that, hence -15 dB.
        EXPECT_NEAR (outputDb (p, 0.0), -15.0, 1e-12);

        // The same processor is switched to limiting, so the new settings must replace the old
        // curve. An input of 3 dB now stops at the threshold.
        p.setParameters (dynamicsSettings (-20.0, 4.0, knee, soft, KDSP::Compressor, true));
        EXPECT_EQ (outputDb (p, -20.0), -20.0);
        EXPECT_EQ (outputDb (p, -25.0), -25.0);
        EXPECT_EQ (outputDb (p, 3.0), -20.0);
    }
}

TEST (DynamicsProcessor, HardExpanderAndGate)
{
    KDSP::DynamicsProcessor p;
    // Below the threshold the distance is multiplied by the ratio: 10 dB under becomes 30 dB
    // under, which is -60 dB. At or above it the level passes unchanged.
    p.setParameters (dynamicsSettings (-30.0, 3.0, 10.0, false, KDSP::DownwardExpander));
    EXPECT_EQ (outputDb (p, -30.0), -30.0);
    EXPECT_EQ (outputDb (p, -5.0), -5.0);
    EXPECT_NEAR (outputDb (p, -40.0), -60.0, 1e-12);

    // The gate ignores the soft knee and cuts everything below the threshold.
    p.setParameters (dynamicsSettings (-30.0, 3.0, 10.0, true, KDSP::DownwardExpander, true));
    // With a knee from -35 to -25 dB, a soft curve would already act at -29. The gain of exactly 1
    // shows that the knee isn't used, and -30 itself still passes because the gate closes strictly
    // below the threshold.
    EXPECT_EQ (p.computeGain (-29.0), 1.0);
    EXPECT_EQ (p.computeGain (-30.0), 1.0);
    EXPECT_EQ (p.computeGain (-31.0), 0.0);
    EXPECT_EQ (p.getParameters().gainReduction, 0.0);
}

TEST (DynamicsProcessor, SoftKneeExpanderIsContinuous)
{
    const double t = -30.0, w = 10.0;

    for (double r : { 1.0, 2.0, 20.0, 50.0 })
    {
        SCOPED_TRACE (r);
        KDSP::DynamicsProcessor p;
        p.setParameters (dynamicsSettings (t, r, w, true, KDSP::DownwardExpander));

        EXPECT_EQ (outputDb (p, t + w / 2.0 + 0.1), t + w / 2.0 + 0.1);
        // Half the knee lies above the threshold, so the expander already acts there: with ratio 2
        // the cut is 10 / 8 = 1.25 dB. On the next line, 20 dB under becomes 40 dB under.
        EXPECT_NEAR (outputDb (p, t), t - (r - 1.0) * w / 8.0, 1e-12);
        EXPECT_NEAR (outputDb (p, t - 20.0), t - 20.0 * r, 1e-9);

        // The two points are 2e-9 dB apart in, but below the knee a ratio of 50 makes them 1e-7
        // apart out. That needs a wider tolerance than the compressor's test.
        for (double edge : { t - w / 2.0, t + w / 2.0 })
            EXPECT_NEAR (outputDb (p, edge - 1e-9), outputDb (p, edge + 1e-9), 1e-6) << edge;

        // Never above the input level and rising with it.
        double previous = -std::numeric_limits<double>::infinity();
        // Walks from -50 to -10 dB, across the whole knee and both straight parts. A wrong sign or
        // a kink in the curve would show as a falling output or as one above the input.
        for (double d = t - 2.0 * w; d <= t + 2.0 * w; d += 0.01)
        {
            const auto o = outputDb (p, d);
            EXPECT_LE (o, d + 1e-12);
            EXPECT_GE (o, previous - 1e-12);
            previous = o;
        }
    }
}

TEST (DynamicsProcessor, ProcessAppliesGainOutputGainAndMeters)
{
    KDSP::DynamicsProcessor p;
    p.reset (48000.0);
    auto s = dynamicsSettings (-10.0, 4.0, 0.0, false);
    s.outputGainDb = 6.0;
    p.setParameters (s);

    // 2.0 is +6 dB: the detector is unclamped after reset.
    const auto d = 20.0 * std::log10 (2.0);
    // The reduction is the output level minus the input level: 6.02 dB is 16.02 over the
    // threshold, a quarter of that remains, and the result is about -12.02 dB.
    const auto reductionDb = -10.0 + (d + 10.0) / 4.0 - d;
    EXPECT_NEAR (p.processSample (2.0), 2.0 * dbToGain (6.0) * dbToGain (reductionDb), 1e-12);
    // The meters leave out the 6 dB of output gain, which is applied to the sample but isn't part
    // of the reduction.
    EXPECT_NEAR (p.getParameters().gainReductionDb, reductionDb, 1e-12);
    EXPECT_NEAR (p.getParameters().gainReduction, dbToGain (reductionDb), 1e-12);

    // -0.1 is -20 dB, below the threshold, so it gets the output gain alone and keeps its sign.
    // With both times at 0 nothing is left of the loud sample before it.
    EXPECT_NEAR (p.processSample (-0.1), -0.1 * dbToGain (6.0), 1e-12);
    EXPECT_EQ (p.getParameters().gainReductionDb, 0.0);
    EXPECT_EQ (p.processSample (0.0), 0.0);
}

TEST (DynamicsProcessor, AttackAndReleaseReachTheDetector)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        KDSP::DynamicsProcessor p;
        p.reset (rate);
        // Starting from the current parameters changes the two times and keeps everything else.
        auto s = p.getParameters();
        s.attackMs = 10.0;
        s.releaseMs = 50.0;
        p.setParameters (s);

        // A step through the processor: the detector envelope follows with the given times.
        int n = 0;
        // The limit of 100000 samples ends the loop if the envelope never gets there. It's far
        // above the largest expected count, 4800 samples for 50 ms at 96000 Hz.
        while (p.getDetector().getLastEnvelope() < 1.0 - 0.368 && n < 100000)
        {
            p.processSample (1.0);
            ++n;
        }
        EXPECT_NEAR ((double) n, samplesFor (10.0, rate), 1.0);

        // One second is 100 attack times, enough to bring the envelope from 0.632 practically to
        // 1, the level from which the release is timed.
        for (int i = 0; i < (int) rate; ++i)
            p.processSample (1.0);

        n = 0;
        while (p.getDetector().getLastEnvelope() > 0.368 && n < 100000)
        {
            p.processSample (0.0);
            ++n;
        }
        EXPECT_NEAR ((double) n, samplesFor (50.0, rate), 1.0);

        // Reset keeps the times, and the envelope starts again from silence.
        p.reset (rate);
        EXPECT_EQ (p.getDetector().getParameters().attackMs, 10.0);
        EXPECT_EQ (p.getDetector().getParameters().releaseMs, 50.0);
        EXPECT_EQ (p.getDetector().getLastEnvelope(), 0.0);
    }
}

TEST (DynamicsProcessor, SidechainDrivesTheDetector)
{
    // A threshold of -20 dB, ratio 4 and a hard knee make the sums easy. The quiet input of 0.01
    // is -40 dB and would not be compressed by its own level.
    KDSP::DynamicsProcessor p;
    p.reset (44100.0);
    p.setParameters (dynamicsSettings (-20.0, 4.0, 0.0, false));

    // Without the sidechain a quiet input passes.
    EXPECT_EQ (p.processSidechainSample (1.0), 1.0);
    // The key given above is stored and returned unchanged, but it has no influence while the
    // sidechain is off.
    EXPECT_NEAR (p.processSample (0.01), 0.01, 1e-15);

    // With it, the loud sidechain compresses the quiet input: 0 dB key, 20 dB over, 15 dB reduction.
    p.setSidechainEnabled (true);
    EXPECT_TRUE (p.getParameters().sidechainEnabled);
    EXPECT_NEAR (p.processSample (0.01), 0.01 * dbToGain (-15.0), 1e-12);

    // Reset clears the stored key.
    p.reset (44100.0);
    // By its own level, about -6 dB, this input would be compressed. It passes unchanged because
    // the sidechain is still on and the detector now hears the cleared key, which is silence.
    EXPECT_NEAR (p.processSample (0.5), 0.5, 1e-15);
}

//==============================================================================
TEST (PeakLimiter, UnityTimesMakeUpGainBelowThreshold)
{
    KDSP::PeakLimiter defaults;
    EXPECT_EQ (defaults.getThresholdDb(), -3.0);
    EXPECT_EQ (defaults.getMakeUpGainDb(), 0.0);

    for (double makeUp : { 0.0, 6.0, -3.0 })
    {
        SCOPED_TRACE (makeUp);
        KDSP::PeakLimiter limiter;
        limiter.reset (48000.0);
        limiter.setThresholdDb (-10.0);
        limiter.setMakeUpGainDb (makeUp);
        EXPECT_EQ (limiter.getMakeUpGainDb(), makeUp);

        for (int i = 0; i < 2000; ++i)
        {
            // The sine peaks at -10.5 dB, half a decibel under the threshold, so the gain must be
            // the make-up gain alone from the first sample on.
            const auto x = dbToGain (-10.5) * std::sin (0.01 * i);
            EXPECT_NEAR (limiter.processSample (x), x * dbToGain (makeUp), 1e-12) << i;
        }
    }
}

TEST (PeakLimiter, SteadyLevelIsPulledBackToTheThreshold)
{
    KDSP::PeakLimiter limiter;
    limiter.reset (44100.0);
    limiter.setThresholdDb (-10.0);
    limiter.setMakeUpGainDb (3.0);

    double y = 0.0;
    // One second of constant 0.9, about -0.9 dB, gives the detector time to settle, and then the
    // last output is compared. Make-up gain comes after limiting, so the level ends at -7 dB,
    // about 0.447.
    for (int i = 0; i < 44100; ++i)
        y = limiter.processSample (0.9);

    EXPECT_NEAR (y, dbToGain (-10.0 + 3.0), 1e-9);
}

namespace
{
struct LimiterCase
{
    // The ceiling that the test expects is the sum of the first two fields.
    double thresholdDb, makeUpDb, rate;
};

void PrintTo (const LimiterCase& c, std::ostream* os)
{
    *os << "threshold " << c.thresholdDb << " dB, make-up " << c.makeUpDb << " dB at " << c.rate << " Hz";
}

// Gives a quarter of a second of one of four signals, each meant to catch a limiter that reacts
// too late. A kind other than 0, 1 or 2 gives the bursts.
std::vector<double> testSignal (int kind, double rate)
{
    std::vector<double> s ((size_t) (rate / 4), 0.0);
    // The seed is set in each call, so the noise depends on nothing but the rate.
    juce::Random random (1234);

    for (size_t i = 0; i < s.size(); ++i)
    {
        switch (kind)
        {
            case 0:
                s[i] = i < s.size() / 4 ? 0.0 : 1.0;
                break; // step
            case 1:
                // A single sample at +20 dB, with silence before it: the limiter has no earlier
                // sample from which to lower its gain.
                s[i] = i == s.size() / 4 ? 10.0 : 0.0;
                break; // impulse
            case 2:
                // Maps 0 to 1 onto -4 to 4, so peaks reach about +12 dB.
                s[i] = 4.0 * (2.0 * random.nextDouble() - 1.0);
                break; // loud noise
            default:
                // Integer division splits the signal into blocks of 200 samples, alternating
                // between a quiet constant and a sine of up to +18 dB. The limiter has to recover
                // and clamp down again and again.
                s[i] = (i / 200) % 2 == 0 ? 0.05 : -8.0 * std::sin (0.3 * (double) i);
                break; // bursts
        }
    }

    return s;
}
} // namespace

class PeakLimiterCeiling : public ::testing::TestWithParam<LimiterCase>
{
};

TEST_P (PeakLimiterCeiling, NoSampleExceedsTheCeiling)
{
    const auto c = GetParam();
    // Decibels add where gains multiply: a threshold of -10 dB with 6 dB of make-up gives -4 dB, a
    // gain of about 0.631.
    const auto ceiling = dbToGain (c.thresholdDb + c.makeUpDb);

    for (int kind = 0; kind < 4; ++kind)
    {
        SCOPED_TRACE (kind);
        // Each signal gets a new limiter, so an envelope raised by the previous one can't hide a
        // late reaction.
        KDSP::PeakLimiter limiter;
        limiter.reset (c.rate);
        limiter.setThresholdDb (c.thresholdDb);
        limiter.setMakeUpGainDb (c.makeUpDb);

        double peak = 0.0;
        for (auto x : testSignal (kind, c.rate))
            peak = juce::jmax (peak, std::abs (limiter.processSample (x)));

        // The slack is relative and allows for rounding alone, as one ceiling is near 0.004 and
        // another is 1.
        EXPECT_LE (peak, ceiling * (1.0 + 1e-12));
        EXPECT_GT (peak, 0.5 * ceiling); // limited, not muted
    }
}

INSTANTIATE_TEST_SUITE_P (Settings, PeakLimiterCeiling,
                          ::testing::Values (LimiterCase{ -10.0, 0.0, 44100.0 },
                                             LimiterCase{ -3.0, 0.0, 48000.0 },
                                             LimiterCase{ 0.0, 0.0, 96000.0 },
                                             LimiterCase{ -10.0, 6.0, 192000.0 },
                                             LimiterCase{ -60.0, 12.0, 44100.0 }));

//==============================================================================
TEST (DynamicsExtremes, NoNanInfinityOrDenormals)
{
    const double huge = std::numeric_limits<float>::max();
    // The values aim at the limits of double: 1e200 squared overflows, 1e-160 squared is subnormal
    // and 1e-300 squared becomes 0, which strains the two power modes. 1e-40 is normal as a double
    // but subnormal as a float.
    const std::vector<double> burst{ 0.0,  1e-40, 1e-30, 1e-300, 1e-160, 0.5,
                                     -1.0, 1e30,  -huge, huge,   1e200,  1e-20 };

    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        // Covers no smoothing, a time of a few samples, and 10000 seconds, where the envelope
        // hardly moves from one sample to the next.
        for (double time : { 0.0, 0.1, 1.0e7 })
        {
            for (int detectorMode : { KDSP::Peak, KDSP::MeanSquare, KDSP::Rms })
            {
                KDSP::AudioDetector detector;
                detector.reset (rate);
                detector.setParameters (detectorSettings (time, time, detectorMode, true, false));

                // Results are gathered in one flag so that a case gives one message. Because &&
                // stops at the first false, no further samples are processed once a bad one has
                // been seen.
                bool clean = true;
                for (int round = 0; round < 3; ++round)
                    for (auto x : burst)
                        clean = clean && std::isfinite (detector.processSample (x));

                // The release tail reaches exactly 0 instead of running through subnormals.
                for (int i = 0; i < 20000; ++i)
                    clean = clean && isCleanSample (detector.processSample (0.0)) &&
                            isCleanSample (detector.getLastEnvelope());

                EXPECT_TRUE (clean) << rate << " " << time << " " << detectorMode;
            }

            // The loops give 72 processors for each rate and time. The soft knee is on throughout,
            // so the width of 0 tests that it acts as a hard knee, without a division by zero.
            for (double ratio : { 1.0, 20.0, 50.0 })
                for (double knee : { 0.0, 10.0 })
                    for (double threshold : { -60.0, -10.0, 0.0 })
                        for (int mode : { KDSP::Compressor, KDSP::DownwardExpander })
                            for (bool limitOrGate : { false, true })
                            {
                                KDSP::DynamicsProcessor p;
                                p.reset (rate);
                                auto s = dynamicsSettings (threshold, ratio, knee, true, mode, limitOrGate);
                                s.attackMs = time;
                                s.releaseMs = time;
                                s.outputGainDb = 24.0;
                                // Expansion is the hardest case for the gain: with ratio 50, a
                                // level 20 dB under the threshold is cut by 980 dB, a gain of
                                // 1e-49, which is below the normal range of a float.
                                p.setParameters (s);

                                bool clean = true;
                                for (int round = 0; round < 2; ++round)
                                    for (auto x : burst)
                                        clean = clean && isCleanSample (p.processSample (x * 1e-3)) &&
                                                isCleanSample (p.getParameters().gainReduction);

                                // Quiet tails: the gain and the output decay without subnormals.
                                for (int i = 0; i < 2000; ++i)
                                    clean = clean && isCleanSample (p.processSample (1e-7 / (1.0 + i))) &&
                                            isCleanSample (p.getParameters().gainReduction);

                                EXPECT_TRUE (clean) << rate << " " << time << " " << ratio << " " << knee
                                                    << " " << threshold << " " << mode << " " << limitOrGate;
                            }
        }

        for (double threshold : { -60.0, -10.0, 0.0 })
        {
            KDSP::PeakLimiter limiter;
            // The limiter is given no attack or release times, so it's tested once per rate and
            // threshold.
            limiter.reset (rate);
            limiter.setThresholdDb (threshold);
            limiter.setMakeUpGainDb (24.0);

            bool clean = true;
            for (int round = 0; round < 3; ++round)
                for (auto x : burst)
                    clean = clean && isCleanSample (limiter.processSample (x));

            // A long, very faint tail after the loud bursts lets the envelope fall while the 24 dB
            // of make-up gain, a factor of about 15.8, is still applied.
            for (int i = 0; i < 20000; ++i)
                clean = clean && isCleanSample (limiter.processSample (1e-35 * std::sin ((double) i)));

            EXPECT_TRUE (clean) << rate << " " << threshold;
        }
    }
}
