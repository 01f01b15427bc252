/*
 * Checks a single triode stage first, then the preamp that chains four of them with a shelving
 * stage and input and output levels. The stage tests strip away filters and inversion so that the
 * output can be compared with the shaper formula sample by sample. Filter tests compare
 * coefficients with those of a fresh filter given the same settings, which shows up a design left
 * over from another rate. The preamp tests rely on reset setting the rate and the triode template,
 * and on setParameters then applying the user's values. A last test drives both with extreme
 * levels.
 */
#include "CleanSamples.h"
#include "DSP/ClassATubePre.h"
#include "DSP/TriodeClassA.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
/** A triode with only its shaper in the path. */
KDSP::TriodeClassA bareShaper (int shaper, double saturation, double asymmetry = 0.0)
{
    // Settings not assigned here keep their defaults, among them the output gain of 1. With both
    // filters off there is no filter memory in the path, so each output depends on its own input
    // alone.
    KDSP::TriodeSettings s;
    s.shaper = shaper;
    s.saturation = saturation;
    s.asymmetry = asymmetry;
    s.invertOutput = false;
    s.highPassEnabled = false;
    s.lowShelfEnabled = false;

    KDSP::TriodeClassA triode;
    triode.reset (44100.0);
    triode.setParameters (s);
    return triode;
}

// The sign of x times 1 - exp (-|k x|): for x = 0.5 and k = 2 this is 1 - exp (-1), about 0.632.
// Both x = 0 and k = 0 give 0.
double softClip (double x, double k)
{
    return (x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0)) * (1.0 - std::exp (-std::abs (k * x)));
}

/** Expects the filter to hold exactly the coefficients of a fresh filter designed with its settings at the
 * rate. */
void expectDesignedFor (const KDSP::AudioFilter& filter, double rate, const char* name)
{
    SCOPED_TRACE (name);
    // The reference is designed from nothing at the given rate. Comparing the reported rate alone
    // would miss a filter that took the new rate but kept its old coefficients.
    KDSP::AudioFilter fresh;
    fresh.reset (rate);
    fresh.setParameters (filter.getParameters());
    fresh.setSampleRate (rate);

    EXPECT_EQ (filter.getSampleRate(), rate);
    for (size_t i = 0; i < 7; ++i)
        EXPECT_DOUBLE_EQ (filter.getCoefficients()[i], fresh.getCoefficients()[i]) << "coefficient " << i;
}

// Goes through the high-pass and low shelf of each triode and both shelves of the tone stage. A
// filter added to the preamp has to be added here too, or a stale design in it goes unnoticed.
void expectEveryFilterDesignedFor (KDSP::ClassATubePre& pre, double rate)
{
    for (int i = 0; i < KDSP::ClassATubePre::numTriodes; ++i)
    {
        SCOPED_TRACE (i);
        expectDesignedFor (pre.getTriode (i).getOutputHighPass(), rate, "high-pass");
        expectDesignedFor (pre.getTriode (i).getOutputLowShelf(), rate, "low shelf");
    }

    expectDesignedFor (pre.getShelving().getLowShelf(), rate, "shelving low");
    expectDesignedFor (pre.getShelving().getHighShelf(), rate, "shelving high");
}
} // namespace

//==============================================================================
TEST (TriodeClassA, DefaultsAndConstructedFilters)
{
    // There is no reset before the checks: the constructor alone must leave both filters designed
    // for 44100 Hz, the low shelf included although it is disabled.
    KDSP::TriodeClassA triode;
    const auto s = triode.getParameters();
    EXPECT_EQ (s.shaper, KDSP::SoftClip);
    EXPECT_EQ (s.saturation, 1.0);
    EXPECT_EQ (s.asymmetry, 0.0);
    EXPECT_EQ (s.outputGain, 1.0);
    EXPECT_TRUE (s.invertOutput);
    EXPECT_TRUE (s.highPassEnabled);
    EXPECT_FALSE (s.lowShelfEnabled);
    EXPECT_EQ (s.highPassFrequency, 1.0);
    EXPECT_EQ (s.lowShelfFrequency, 80.0);
    EXPECT_EQ (s.lowShelfGainDb, 0.0);

    const auto hp = triode.getOutputHighPass().getParameters();
    EXPECT_EQ (hp.type, KDSP::HighPass1);
    EXPECT_EQ (hp.frequency, 1.0);
    const auto ls = triode.getOutputLowShelf().getParameters();
    EXPECT_EQ (ls.type, KDSP::LowShelf);
    EXPECT_EQ (ls.frequency, 80.0);
    EXPECT_EQ (ls.gainDb, 0.0);
    expectDesignedFor (triode.getOutputHighPass(), 44100.0, "high-pass");
    expectDesignedFor (triode.getOutputLowShelf(), 44100.0, "low shelf");
}

TEST (TriodeClassA, ShaperValues)
{
    const std::vector<double> inputs{ -3.0, -1.0, -0.25, 0.0, 0.1, 0.5, 1.0, 4.0 };

    for (double k : { 0.5, 1.0, 2.0, 7.5 })
    {
        SCOPED_TRACE (k);
        auto soft = bareShaper (KDSP::SoftClip, k);
        auto fuzz = bareShaper (KDSP::AsymmetricFuzz, k);

        for (auto x : inputs)
        {
            EXPECT_NEAR (soft.processSample (x), softClip (x, k), 1e-15) << x;
            // The fuzz divides by 1 - exp (-k) so that an input of 1 gives 1. Inputs beyond that
            // go above 1: with k = 0.5, x = 4 gives about 2.197, and the tolerance is wider to
            // match.
            EXPECT_NEAR (fuzz.processSample (x), softClip (x, k) / (1.0 - std::exp (-k)), 1e-14) << x;
        }

        EXPECT_EQ (soft.processSample (0.0), 0.0);
        EXPECT_EQ (fuzz.processSample (0.0), 0.0);
    }
}

// The sign of the asymmetry selects the half wave and its size sets the boost.
TEST (TriodeClassA, AsymmetryBoostsOneHalfWave)
{
    const double k = 2.0;

    for (double a : { 0.5, -0.5 })
    {
        SCOPED_TRACE (a);
        auto fuzz = bareShaper (KDSP::AsymmetricFuzz, k, a);
        // With a = 0.5 the boosted saturation is 2 x (1 + 2) = 6. Then 0.3 gives about 0.837,
        // while -0.3 keeps k = 2 and gives about -0.522. Each half is normalised with its own
        // saturation.
        const auto boosted = k * (1.0 + 4.0 * std::abs (a));
        const auto pos = a > 0.0 ? boosted : k;
        const auto neg = a < 0.0 ? boosted : k;

        EXPECT_NEAR (fuzz.processSample (0.3), softClip (0.3, pos) / (1.0 - std::exp (-pos)), 1e-14);
        EXPECT_NEAR (fuzz.processSample (-0.3), softClip (-0.3, neg) / (1.0 - std::exp (-neg)), 1e-14);
        EXPECT_EQ (fuzz.processSample (0.0), 0.0);
    }
}

TEST (TriodeClassA, ArcTangentMapsOneToOne)
{
    for (double k : { 0.01, 0.5, 1.0, 3.3, 10.0, 1000.0 })
    {
        auto triode = bareShaper (KDSP::ArcTangent, k);
        // Exact equality holds because atan (k) is divided by itself. Between the ends the curve
        // bends: with k = 1, an input of 0.5 gives about 0.590.
        EXPECT_EQ (triode.processSample (1.0), 1.0) << k;
        EXPECT_EQ (triode.processSample (-1.0), -1.0) << k;
        EXPECT_NEAR (triode.processSample (0.5), std::atan (0.5 * k) / std::atan (k), 1e-15) << k;
    }
}

TEST (TriodeClassA, ZeroSaturationIsLinearNotNan)
{
    // The normalised shapers tend to y = x as the saturation goes to 0.
    for (int shaper : { KDSP::ArcTangent, KDSP::AsymmetricFuzz })
    {
        // Evaluated directly, both formulas would be 0 / 0 here, so the shapers need a separate
        // path for zero saturation. The asymmetry of 0.3 changes nothing, since it only multiplies
        // the saturation.
        auto triode = bareShaper (shaper, 0.0, 0.3);
        for (auto x : { -0.7, 0.0, 0.2, 1.0 })
            EXPECT_EQ (triode.processSample (x), x) << shaper;
    }

    // The soft clipper has no normalising division, so 1 - exp (0) leaves it silent instead of
    // linear.
    auto soft = bareShaper (KDSP::SoftClip, 0.0);
    EXPECT_EQ (soft.processSample (0.8), 0.0);
}

TEST (TriodeClassA, UnknownShaperIsSilent)
{
    // 7 matches none of the shapers, and the stage must then give 0 instead of passing the input
    // through.
    auto triode = bareShaper (7, 1.0);
    EXPECT_EQ (triode.processSample (0.5), 0.0);
}

TEST (TriodeClassA, InversionAndOutputGain)
{
    auto triode = bareShaper (KDSP::SoftClip, 2.0);
    // Starting from the stage's current settings keeps the filters off, so gain and sign are the
    // only changes. An input of 0.4 gives -0.5 x 0.5507, about -0.275.
    auto s = triode.getParameters();
    s.invertOutput = true;
    s.outputGain = 0.5;
    triode.setParameters (s);

    EXPECT_NEAR (triode.processSample (0.4), -0.5 * softClip (0.4, 2.0), 1e-15);
    EXPECT_NEAR (triode.processSample (-0.4), 0.5 * softClip (0.4, 2.0), 1e-15);
}

// The low shelf is off by default but must be redesigned all the same, so that switching it on
// later does not bring in an old design. The rate given to reset has to survive setParameters.
TEST (TriodeClassA, SetParametersRedesignsTheOutputFilters)
{
    KDSP::TriodeClassA triode;
    triode.reset (48000.0);
    auto s = triode.getParameters();
    s.highPassFrequency = 20.0;
    s.lowShelfFrequency = 120.0;
    s.lowShelfGainDb = -6.0;
    triode.setParameters (s);

    EXPECT_EQ (triode.getOutputHighPass().getParameters().frequency, 20.0);
    EXPECT_EQ (triode.getOutputLowShelf().getParameters().frequency, 120.0);
    EXPECT_EQ (triode.getOutputLowShelf().getParameters().gainDb, -6.0);
    expectDesignedFor (triode.getOutputHighPass(), 48000.0, "high-pass");
    expectDesignedFor (triode.getOutputLowShelf(), 48000.0, "low shelf");
}

TEST (TriodeClassA, HighPassRemovesTheAsymmetricDcOffset)
{
    const double rate = 44100.0;

    // Returns the mean output over the last of four seconds. The 1 Hz high-pass has a time
    // constant of about 0.16 s, so three seconds are ample for it to settle.
    auto meanOfLastSecond = [rate] (bool highPass)
    {
        KDSP::TriodeClassA triode;
        triode.reset (rate);
        auto s = triode.getParameters();
        s.shaper = KDSP::AsymmetricFuzz;
        // Positive half waves get a saturation of 3 x (1 + 4 x 0.8) = 12.6 against 3 for negative
        // ones. That imbalance creates the offset.
        s.asymmetry = 0.8;
        s.saturation = 3.0;
        s.highPassEnabled = highPass;
        triode.setParameters (s);

        double sum = 0.0;
        const int total = (int) rate * 4;
        for (int i = 0; i < total; ++i)
        {
            const auto y = triode.processSample (
                0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 100.0 * i / rate));
            // The last second holds exactly 100 cycles of the 100 Hz tone, so the tone itself
            // averages out and only the offset is left.
            if (i >= total - (int) rate)
                sum += y;
        }
        return sum / rate;
    };

    const auto withoutHighPass = meanOfLastSecond (false);
    // Makes sure there is an offset to remove; without it the ratio below would prove nothing.
    // Magnitudes are compared because the stage inverts its output.
    EXPECT_GT (std::abs (withoutHighPass), 0.05);
    EXPECT_LT (std::abs (meanOfLastSecond (true)), std::abs (withoutHighPass) * 0.01);
}

//==============================================================================
TEST (ClassATubePre, ResetRestoresTheTriodeTemplate)
{
    KDSP::ClassATubePre pre;
    EXPECT_EQ (pre.getInputLevel(), 1.0);
    EXPECT_EQ (pre.getOutputLevel(), 1.0);

    KDSP::TubePreampSettings s;
    s.saturation = 2.5;
    s.asymmetry = 0.3;
    pre.setParameters (s);
    EXPECT_EQ (pre.getTriode (3).getParameters().saturation, 2.5);

    // Reset discards the user's saturation and asymmetry as well as setting the rate, so
    // setParameters has to follow it before the preamp sounds as set.
    pre.reset (48000.0);

    for (int i = 0; i < KDSP::ClassATubePre::numTriodes; ++i)
    {
        SCOPED_TRACE (i);
        const auto t = pre.getTriode (i).getParameters();
        EXPECT_EQ (t.shaper, KDSP::AsymmetricFuzz);
        EXPECT_EQ (t.saturation, 1.0);
        EXPECT_EQ (t.asymmetry, 0.0);
        EXPECT_EQ (t.outputGain, 1.0);
        EXPECT_TRUE (t.invertOutput);
        EXPECT_TRUE (t.highPassEnabled);
        EXPECT_TRUE (t.lowShelfEnabled);
        EXPECT_EQ (t.highPassFrequency, 1.0);
        EXPECT_EQ (t.lowShelfFrequency, 88.0);
        EXPECT_EQ (t.lowShelfGainDb, -12.0);
        // Reads the filter itself, since the stored settings could be right while the filter still
        // held another gain.
        EXPECT_EQ (pre.getTriode (i).getOutputLowShelf().getParameters().gainDb, -12.0);
    }

    // The next setParameters puts saturation and asymmetry back and keeps the template.
    pre.setParameters (s);

    // The settings are the same as before the reset. If setParameters skipped values that had not
    // changed since its last call, the triodes would stay at a saturation of 1.
    for (int i = 0; i < KDSP::ClassATubePre::numTriodes; ++i)
    {
        SCOPED_TRACE (i);
        const auto t = pre.getTriode (i).getParameters();
        EXPECT_EQ (t.saturation, 2.5);
        EXPECT_EQ (t.asymmetry, 0.3);
        EXPECT_EQ (t.shaper, KDSP::AsymmetricFuzz);
        EXPECT_EQ (t.lowShelfFrequency, 88.0);
    }
}

TEST (ClassATubePre, SetParametersSetsLevelsAndShelf)
{
    KDSP::ClassATubePre pre;
    pre.reset (44100.0);

    KDSP::TubePreampSettings s;
    s.inputLevelDb = 6.0;
    s.outputLevelDb = -12.0;
    s.saturation = 1.0;
    s.lowShelfFrequency = 150.0;
    s.lowShelfGainDb = 3.0;
    s.highShelfFrequency = 5000.0;
    s.highShelfGainDb = -4.5;
    pre.setParameters (s);

    // Levels are stored as linear gains: 6 dB is about 1.995 and -12 dB about 0.251.
    EXPECT_NEAR (pre.getInputLevel(), std::pow (10.0, 6.0 / 20.0), 1e-15);
    EXPECT_NEAR (pre.getOutputLevel(), std::pow (10.0, -12.0 / 20.0), 1e-15);

    const auto shelf = pre.getShelving().getParameters();
    EXPECT_EQ (shelf.lowShelfFrequency, 150.0);
    EXPECT_EQ (shelf.lowShelfGainDb, 3.0);
    EXPECT_EQ (shelf.highShelfFrequency, 5000.0);
    EXPECT_EQ (shelf.highShelfGainDb, -4.5);
    EXPECT_EQ (pre.getShelving().getHighShelf().getParameters().gainDb, -4.5);

    // Unchanged levels stay; a level change back to 0 dB restores unity.
    s.outputLevelDb = 0.0;
    pre.setParameters (s);
    EXPECT_NEAR (pre.getInputLevel(), std::pow (10.0, 6.0 / 20.0), 1e-15);
    EXPECT_EQ (pre.getOutputLevel(), 1.0);
}

// Rebuilds the chain from copies of its stages and compares sample by sample. The stages are
// nonlinear, so moving the shelving to another place would change the result.
TEST (ClassATubePre, ShelfSitsBetweenTheThirdAndFourthStage)
{
    KDSP::ClassATubePre pre;
    pre.reset (48000.0);

    KDSP::TubePreampSettings s;
    s.inputLevelDb = 12.0;
    s.outputLevelDb = -3.0;
    s.saturation = 2.0;
    s.asymmetry = 0.4;
    s.lowShelfFrequency = 200.0;
    s.lowShelfGainDb = 9.0;
    s.highShelfFrequency = 3000.0;
    s.highShelfGainDb = -9.0;
    pre.setParameters (s);

    // Copies taken before any sample carry the same designs and clear states.
    std::array<KDSP::TriodeClassA, 4> t{ pre.getTriode (0), pre.getTriode (1), pre.getTriode (2),
                                         pre.getTriode (3) };
    // A copy of its own, so running it here does not disturb the filter state inside the preamp.
    auto shelving = pre.getShelving();

    for (int i = 0; i < 4800; ++i)
    {
        // At 48 kHz these tones lie near 99 Hz and 2.4 kHz, one below the 200 Hz low shelf and one
        // near the 3 kHz high shelf, so both shelves affect the output.
        const auto x = 0.3 * std::sin (0.013 * i) + 0.2 * std::sin (0.31 * i);
        auto y = t[0].processSample (x * pre.getInputLevel());
        y = t[1].processSample (y);
        y = t[2].processSample (y);
        y = shelving.processSample (y);
        y = t[3].processSample (y) * pre.getOutputLevel();
        ASSERT_DOUBLE_EQ (pre.processSample (x), y) << i;
    }
}

// Carries the sample rate as the test parameter; the suite below runs the test once for each rate.
class ClassATubePreRate : public ::testing::TestWithParam<double>
{
};

TEST_P (ClassATubePreRate, EveryFilterIsDesignedForTheNewRate)
{
    const auto rate = GetParam();

    // Fresh object straight to the rate.
    {
        KDSP::ClassATubePre pre;
        pre.reset (rate);
        expectEveryFilterDesignedFor (pre, rate);
    }

    // Prepared at another rate with user settings, then moved to the new rate with nothing changed.
    KDSP::ClassATubePre pre;
    // Must differ from the rate under test, or the reset below would change nothing and a stale
    // design could not show.
    const auto otherRate = rate == 44100.0 ? 96000.0 : 44100.0;
    pre.reset (otherRate);

    KDSP::TubePreampSettings s;
    s.saturation = 1.0;
    s.highShelfFrequency = 4000.0;
    s.highShelfGainDb = 6.0;
    s.lowShelfFrequency = 120.0;
    s.lowShelfGainDb = -3.0;
    pre.setParameters (s);

    const auto before = pre.getTriode (2).getOutputLowShelf().getCoefficients();
    // The settings passed after the reset are the same as before it, so the new rate alone has to
    // cause the redesign, even where setParameters finds nothing to update.
    pre.reset (rate);
    pre.setParameters (s);
    expectEveryFilterDesignedFor (pre, rate);

    // The designs really depend on the rate, so the check above can fail.
    EXPECT_NE (before[KDSP::coeffA0], pre.getTriode (2).getOutputLowShelf().getCoefficients()[KDSP::coeffA0]);
}

INSTANTIATE_TEST_SUITE_P (Rates, ClassATubePreRate, ::testing::Values (44100.0, 48000.0, 96000.0, 192000.0));

//==============================================================================
TEST (TubeExtremes, NoNanInfinityOrDenormals)
{
    // The largest float, about 3.4e38, is still an ordinary double. In the same way 1e-40 is
    // subnormal as a float but not as a double, so the burst covers both ends of the float range.
    const double huge = std::numeric_limits<float>::max();
    const std::vector<double> burst{ 0.0, 1e-40, 1e-30, 1e-300, 0.5, -1.0, 1e30, -huge, huge, 1e-20 };

    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (double saturation : { 0.0, 1.0, 50.0 })
        {
            KDSP::ClassATubePre pre;
            pre.reset (rate);

            KDSP::TubePreampSettings s; // all 0, as a fresh record is
            s.saturation = saturation;
            // At a saturation of 50 this boosts the negative half to 50 x (1 + 4) = 250. Zero
            // saturation covers the linear limit of the shaper.
            s.asymmetry = saturation > 1.0 ? -1.0 : 0.0;
            // 48 dB is a gain of about 251, applied before the first stage. The low shelf
            // frequency is left at 0, so that design has to give usable coefficients too.
            s.inputLevelDb = 48.0;
            s.highShelfFrequency = 20000.0;
            s.highShelfGainDb = 48.0;
            pre.setParameters (s);

            // Gathers the results into one expectation per setting. Once it turns false the &&
            // skips further processing, which cannot change the outcome.
            bool clean = true;
            // Repeating the burst sends the small values through filters that still hold the state
            // left by the huge ones.
            for (int round = 0; round < 3; ++round)
                for (auto x : burst)
                    clean = clean && isCleanSample (pre.processSample (x));

            // The decaying tail flushes to 0 instead of going subnormal.
            for (int i = 0; i < (int) rate; ++i)
                clean = clean && isCleanSample (pre.processSample (i < 10 ? 1e-35 : 0.0));

            EXPECT_TRUE (clean) << rate << " " << saturation;
        }

        for (int shaper : { KDSP::SoftClip, KDSP::ArcTangent, KDSP::AsymmetricFuzz })
        {
            // The bare stage has no high-pass or shelf behind it, so a bad value from the shaper
            // shows directly.
            auto triode = bareShaper (shaper, 1.0);
            bool clean = true;
            for (auto x : burst)
                clean = clean && isCleanSample (triode.processSample (x));
            EXPECT_TRUE (clean) << shaper;
        }
    }
}
