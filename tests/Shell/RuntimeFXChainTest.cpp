/*
 * Checks the audio path of RuntimeFXChain by feeding it known signals and comparing the output, or
 * what the stages hold afterwards, with numbers worked out by hand. The helpers build a prepared
 * chain, push a signal through it in blocks and take the peak of a result; only the left channel
 * is returned. Each test builds its own chain, so nothing carries over between tests. Repeated
 * runs on one chain do continue from its history, and the feedback, limiter and tail tests depend
 * on that.
 */
#include "RuntimeFXChain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
constexpr double chainRate = 48000.0;
constexpr int chainBlock = 512;

std::unique_ptr<RuntimeFXChain> makeChain (double sampleRate = chainRate)
{
    auto chain = std::make_unique<RuntimeFXChain>();
    chain->prepare (sampleRate, chainBlock);
    return chain;
}

/** Runs a mono signal through the chain in blocks, both channels carrying it. */
std::vector<float> run (RuntimeFXChain& chain, const std::vector<float>& input)
{
    std::vector<float> output;
    juce::AudioBuffer<float> buffer (2, chainBlock);
    for (size_t start = 0; start < input.size(); start += (size_t) chainBlock)
    {
        const auto n = (int) juce::jmin ((size_t) chainBlock, input.size() - start);
        buffer.setSize (2, n, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample (ch, i, input[start + (size_t) i]);
        chain.process (buffer);
        for (int i = 0; i < n; ++i)
            output.push_back (buffer.getSample (0, i));
    }
    return output;
}

float peakOf (const std::vector<float>& v, size_t from = 0)
{
    float peak = 0.0f;
    for (size_t i = from; i < v.size(); ++i)
        peak = juce::jmax (peak, std::abs (v[i]));
    return peak;
}
} // namespace

TEST (RuntimeFXChain, EveryMixAtZeroPassesTheInputClamped)
{
    auto chain = makeChain();
    juce::Random random (7);
    juce::AudioBuffer<float> buffer (2, chainBlock), expected (2, chainBlock);

    // All eight blocks share one chain, so a bad sample kept in some stage's history would spoil a
    // later block.
    for (int block = 0; block < 8; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < chainBlock; ++i)
            {
                // Spans -1.5 to +1.5, so roughly a third of the samples lie outside the range and
                // exercise the clamp.
                const auto x = 3.0f * (random.nextFloat() - 0.5f);
                buffer.setSample (ch, i, x);
                expected.setSample (ch, i, juce::jlimit (-1.0f, 1.0f, x));
            }
        // Non-finite input is expected as 0, not as the nearest limit. It is written after the
        // random fill, which would otherwise overwrite it.
        buffer.setSample (1, 17, std::numeric_limits<float>::quiet_NaN());
        expected.setSample (1, 17, 0.0f);
        buffer.setSample (0, 99, std::numeric_limits<float>::infinity());
        expected.setSample (0, 99, 0.0f);

        chain->process (buffer);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < chainBlock; ++i)
                ASSERT_NEAR (buffer.getSample (ch, i), expected.getSample (ch, i), 1.0e-5f) << ch << " " << i;
    }
}

TEST (RuntimeFXChain, MonoBufferIsProcessedAsItsOwnPair)
{
    auto chain = makeChain();
    chain->setLimiterOnOff (true);
    juce::AudioBuffer<float> buffer (1, 64);
    // The absolute level is 1 throughout, so 0.965 must show on the first sample too, with no
    // attack ramp.
    for (int i = 0; i < 64; ++i)
        buffer.setSample (0, i, (i % 2) ? 1.0f : -1.0f);
    chain->process (buffer);
    for (int i = 0; i < 64; ++i)
        EXPECT_NEAR (std::abs (buffer.getSample (0, i)), 0.965f, 1.0e-6f);
}

TEST (RuntimeFXChain, OneSampleDelayWithFullFeedbackComesOneSampleLate)
{
    auto chain = makeChain();
    chain->delayStage.setParameters (0.0f, 85.0f, 100.0f); // a time not above 0 gives 1 sample

    std::vector<float> impulse (8, 0.0f);
    impulse[0] = 1.0f;
    // At 100 % mix only the delayed signal comes out: nothing at sample 0, the impulse at 1, and
    // then each further trip through the line scales it by 0.85, giving 0.85 and 0.7225.
    const auto out = run (*chain, impulse);

    EXPECT_EQ (chain->delayStage.delaySamples, 1);
    EXPECT_FLOAT_EQ (out[0], 0.0f);
    EXPECT_FLOAT_EQ (out[1], 1.0f);
    EXPECT_NEAR (out[2], 0.85f, 1.0e-6f);
    EXPECT_NEAR (out[3], 0.85f * 0.85f, 1.0e-6f);

    // Loud input with the maximum feedback never leaves the lines outside [-1, +1].
    run (*chain, std::vector<float> (4000, 1.0f));
    // Without a limit, a steady 1.0 with 0.85 feedback would build up towards 1 / (1 - 0.85),
    // about 6.7, so the bound shows that the line's contents are held.
    for (size_t i = 0; i < chain->delayStage.left.size(); ++i)
        ASSERT_LE (std::abs (chain->delayStage.left[i]), 1.0f);
}

TEST (RuntimeFXChain, DelayLineKeepsItsLengthAtHigherRates)
{
    auto chain = makeChain (96000.0);
    chain->setDelayMix (50.0f);
    // 2000 ms at 96 kHz would need 192000 samples. The line has 88200, so the delay stops at
    // 88199, about 0.919 s.
    chain->setDelayTime (2000.0f);
    run (*chain, std::vector<float> (16, 0.0f));

    EXPECT_EQ ((int) chain->delayStage.left.size(), 88200);
    EXPECT_EQ (chain->delayStage.delaySamples, 88199);
    EXPECT_NEAR (chain->delayStage.delaySamples / 96000.0, 0.92, 0.005);
}

namespace
{
/** The delay a chorus unit applies, sample by sample, measured on a slow ramp. */
std::pair<double, double> chorusDelayRangeMs (double sampleRate, float depthPercent)
{
    auto chain = makeChain (sampleRate);
    chain->setChorusRate (1.0f);
    chain->setChorusDepth (depthPercent);
    chain->setChorusMix (100.0f);
    auto& unit = chain->chorusUnits[0];

    // Scaled so that the ramp climbs 0.048 per second at any rate. A delay of d samples lowers the
    // output by d * slope: 15 ms at 48 kHz is 720 samples, a difference of 0.00072.
    const double slope = 1.0e-6 * 48000.0 / sampleRate;
    double low = 1.0e9, high = -1.0e9;
    const int total = (int) (2.0 * sampleRate);
    for (int i = 0; i < total; ++i)
    {
        const auto x = (float) (slope * i);
        const auto y = unit.processSample (x, unit.rate.load(), unit.depth.load(), unit.mix.load());
        // 30 ms exceeds the longest delay of 25 ms. Before that the line can return its initial
        // zeros, which would be misread as a delay.
        if (i > (int) (0.03 * sampleRate)) // past the silent start of the line
        {
            const auto delayMs = (x - y) / slope / sampleRate * 1000.0;
            low = juce::jmin (low, delayMs);
            high = juce::jmax (high, delayMs);
        }
    }
    return { low, high };
}
} // namespace

TEST (RuntimeFXChain, ChorusSwingsBetweenFiveAndTwentyFiveMilliseconds)
{
    struct Case
    {
        double sampleRate;
        float depth;
        double low, high;
    };
    // Depth widens the swing around 15 ms by up to 10 ms on each side. At 192 kHz the 25 ms end
    // needs 4800 samples.
    const Case cases[] = {
        { 48000.0, 0.0f, 15.0, 15.0 },   { 48000.0, 100.0f, 5.0, 25.0 },
        { 192000.0, 100.0f, 5.0, 25.0 }, // the line holds the whole swing at 192 kHz
        { 192000.0, 300.0f, 5.0, 25.0 }, // a depth above 100 % is held at 100 %
        { 44100.0, 100.0f, 5.0, 25.0 },
    };
    for (const auto& c : cases)
    {
        const auto [low, high] = chorusDelayRangeMs (c.sampleRate, c.depth);
        EXPECT_NEAR (low, c.low, 0.05) << c.sampleRate << " " << c.depth;
        EXPECT_NEAR (high, c.high, 0.05) << c.sampleRate << " " << c.depth;
    }
}

TEST (RuntimeFXChain, PhaserSweepStaysInsideTheAudibleRange)
{
    for (auto centre : { 20.0f, 1000.0f, 20000.0f })
        for (auto depth : { 0.0f, 0.5f, 1.0f })
            for (int k = 0; k <= 100; ++k)
            {
                const auto f =
                    RuntimeFXChain::PhaserStage::sweptFrequency (centre, depth, (float) k / 100.0f);
                ASSERT_GE (f, 20.0f);
                ASSERT_LE (f, 20000.0f);
            }

    // Whatever it is given, the unit runs with clamped values and a bounded output.
    auto chain = makeChain (32000.0);
    // Percentages are clamped and stored as fractions. At 32 kHz half the rate is 16 kHz, below
    // the stored centre of 20 kHz, so the noise run also covers a centre above that limit.
    chain->setPhaserCenterFrequency (1.0e6f);
    chain->setPhaserDepth (500.0f);
    chain->setPhaserFeedback (500.0f);
    chain->setPhaserRate (100.0f);
    chain->setPhaserMix (100.0f);
    EXPECT_FLOAT_EQ (chain->phaserUnits[0].centre.load(), 20000.0f);
    EXPECT_FLOAT_EQ (chain->phaserUnits[1].depth.load(), 1.0f);
    EXPECT_FLOAT_EQ (chain->phaserUnits[0].feedback.load(), 0.98f);
    EXPECT_FLOAT_EQ (chain->phaserUnits[0].rate.load(), 10.0f);

    juce::Random random (3);
    std::vector<float> noise (32000);
    for (auto& x : noise)
        x = random.nextFloat() - 0.5f;
    const auto out = run (*chain, noise);
    EXPECT_LE (peakOf (out), 1.0f);
    // The unit's own state is checked as well, because the chain turns non-finite results into
    // silence and the output peak alone would hide them.
    EXPECT_TRUE (std::isfinite (chain->phaserUnits[0].lastOutput));
}

TEST (RuntimeFXChain, LimiterHoldsTheCeilingAndRecoversInEightyMilliseconds)
{
    auto chain = makeChain();
    chain->setLimiterOnOff (true);

    std::vector<float> square (4800);
    for (size_t i = 0; i < square.size(); ++i)
        square[i] = (i / 24) % 2 ? 1.0f : -1.0f;
    const auto loud = run (*chain, square);
    for (auto y : loud)
        ASSERT_NEAR (std::abs (y), 0.965f, 1.0e-6f);

    // One time constant is 3840 samples. The run is one sample longer so that index tau exists;
    // the gain expected there is about 0.9871.
    const int tau = (int) (0.08 * chainRate);
    const auto quiet = run (*chain, std::vector<float> ((size_t) tau + 1, 0.1f));
    // gain = 1 - (1 - 0.965) e^(-t / 80 ms); the gain used for sample k has recovered k + 1 steps.
    const auto expectedGain = 1.0 - 0.035 * std::exp (-(double) (tau + 1) / tau);
    EXPECT_NEAR (quiet[(size_t) tau] / 0.1, expectedGain, 1.0e-4);
    EXPECT_GT (quiet[(size_t) tau], quiet[0]);
}

TEST (RuntimeFXChain, NonFiniteResultSilencesTheSampleAndClearsTheTails)
{
    auto chain = makeChain();
    chain->setDelayTime (100.0f);
    chain->setDelayFeedback (50.0f);
    chain->setDelayMix (50.0f);
    chain->setReverbMix (50.0f);

    juce::Random random (11);
    std::vector<float> noise (4800);
    for (auto& x : noise)
        x = random.nextFloat() - 0.5f;
    // Fills the 4800-sample delay once. The assertion that follows proves there is a tail to
    // clear; otherwise the zero checks below would show nothing.
    run (*chain, noise);
    ASSERT_GT (peakOf (chain->delayStage.left), 0.0f);

    // A broken EQ design makes the end of the chain non-finite.
    RuntimeFXChain::EQDesign broken;
    broken.bands[1].b0 = std::numeric_limits<double>::quiet_NaN();
    chain->eqStage.published.publish (broken);
    const auto silenced = run (*chain, noise);
    EXPECT_EQ (peakOf (silenced), 0.0f);
    EXPECT_EQ (peakOf (chain->delayStage.left), 0.0f);
    EXPECT_EQ (peakOf (chain->delayStage.right), 0.0f);

    // With the EQ sound again, silence in gives silence out: no delay or reverb tail is left.
    chain->updateEQCoefficients (125.0f, 0.0f, 0.707f, 1000.0f, 0.0f, 0.707f, 8000.0f, 0.0f, 0.707f);
    // 9600 samples are twice the 4800-sample delay, so a leftover echo would have come out by the
    // end.
    const auto after = run (*chain, std::vector<float> (9600, 0.0f));
    EXPECT_EQ (peakOf (after), 0.0f);
}

TEST (RuntimeFXChain, ResetClearsHistoryButKeepsSettings)
{
    auto chain = makeChain();
    chain->setDelayTime (10.0f);
    chain->setDelayMix (100.0f);
    chain->setChorusMix (50.0f);
    run (*chain, std::vector<float> (2000, 0.5f));

    // The 2000 samples before this exceed the 480-sample delay, so there is real history to clear.
    chain->reset();
    EXPECT_EQ (peakOf (chain->delayStage.left), 0.0f);
    EXPECT_EQ (peakOf (chain->chorusUnits[0].line), 0.0f);
    EXPECT_EQ (chain->chorusUnits[0].phase, 0.0);
    EXPECT_FLOAT_EQ (chain->delayStage.mix.load(), 1.0f);
    EXPECT_EQ (peakOf (run (*chain, std::vector<float> (1024, 0.0f))), 0.0f);
}

TEST (RuntimeFXChain, ProcessIsSafeBeforePrepare)
{
    RuntimeFXChain chain; // never prepared: the lines do not exist yet and their stages are skipped
    chain.setDelayMix (50.0f);
    chain.setChorusMix (50.0f);
    const auto out = run (chain, std::vector<float> (1024, 0.25f));
    EXPECT_LE (peakOf (out), 1.0f);
}
