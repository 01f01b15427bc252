/*
 * Feeds impulses, sines and fixed-seed noise through the chorus, compressor, limiter, delay, EQ
 * and tube stages and compares what comes out with worked-out numbers or with a bare processor run
 * beside the stage. A typical test sets parameters, calls prepare with a spec from makeSpec, fills
 * a buffer and hands it to render, which overwrites it in place, so tests that need the input copy
 * it first. Some tests change that order on purpose, because settings made before the first
 * prepare must survive it and settings made afterwards must reach the running stage. The
 * parameterised suites repeat one test body over the limits and branches of a setting.
 */
#include "Engine/ChorusStage.h"
#include "Engine/CompressorStage.h"
#include "Engine/LimiterStage.h"
#include "Engine/StereoDelayStage.h"
#include "Engine/ThreeBandEQStage.h"
#include "Engine/TubeDriveStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Serves both as the maximum block size announced in makeSpec and as the slice length in render,
// so no stage is handed a longer block than it was prepared for.
constexpr juce::uint32 stageBlock = 512;

juce::dsp::ProcessSpec makeSpec (double sampleRate, juce::uint32 numChannels)
{
    return { sampleRate, stageBlock, numChannels };
}

// Runs a stage over the whole buffer in blocks of blockSize samples.
template <typename Stage> void render (Stage& stage, juce::AudioBuffer<float>& buffer, bool bypassed = false)
{
    // The block only refers to the buffer's memory, so whatever the stage writes lands directly in
    // the caller's buffer.
    juce::dsp::AudioBlock<float> whole (buffer);

    for (size_t start = 0; start < whole.getNumSamples(); start += stageBlock)
    {
        // The last slice is cut to what is left: 48100 samples give 93 blocks of 512 and one of
        // 484. The stage keeps its state between slices, so delays and envelopes run on across the
        // block edges.
        auto sub = whole.getSubBlock (start, juce::jmin ((size_t) stageBlock, whole.getNumSamples() - start));
        juce::dsp::ProcessContextReplacing<float> context (sub);
        context.isBypassed = bypassed;
        stage.process (context);
    }
}

juce::AudioBuffer<float> makeImpulse (int numChannels, int numSamples)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    // A freshly sized AudioBuffer holds undefined samples, so without the clear the tests for
    // silence around the echoes would read garbage.
    buffer.clear();
    for (int ch = 0; ch < numChannels; ++ch)
        buffer.setSample (ch, 0, 1.0f);
    return buffer;
}

// Deterministic noise, a different stream per channel.
juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, float gain = 0.5f)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    // The seed is fixed, so two calls with the same arguments return identical samples.
    // ChorusStagePaths relies on this when it generates its input a second time to subtract it.
    juce::Random random (1234);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, gain * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}

// Every channel gets the same sine starting at phase zero. The phase is computed in double and
// only the result is narrowed to float, which keeps long buffers accurate.
juce::AudioBuffer<float> makeSine (int numChannels, int numSamples, double frequency, double sampleRate,
                                   float gain)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (
                ch, i,
                gain * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));
    return buffer;
}

float largestMagnitude (const juce::AudioBuffer<float>& buffer, int channel, int start = 0)
{
    return buffer.getMagnitude (channel, start, buffer.getNumSamples() - start);
}

// The strict comparison keeps the earliest of several equal peaks, and a silent channel yields 0.
// A result of 0 can therefore mean either a peak on the first sample or no signal at all.
int indexOfLargest (const juce::AudioBuffer<float>& buffer, int channel)
{
    int best = 0;
    for (int i = 1; i < buffer.getNumSamples(); ++i)
        if (std::abs (buffer.getSample (channel, i)) > std::abs (buffer.getSample (channel, best)))
            best = i;
    return best;
}

// The ASSERT macros leave only this helper, not the calling test, and stop at the first differing
// sample instead of reporting thousands. A tolerance of 0 demands equal values.
void expectBuffersNear (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected,
                        float tolerance)
{
    ASSERT_EQ (actual.getNumChannels(), expected.getNumChannels());
    ASSERT_EQ (actual.getNumSamples(), expected.getNumSamples());

    for (int ch = 0; ch < actual.getNumChannels(); ++ch)
        for (int i = 0; i < actual.getNumSamples(); ++i)
            ASSERT_NEAR (actual.getSample (ch, i), expected.getSample (ch, i), tolerance)
                << "channel " << ch << " sample " << i;
}

// Compares exactly, without a tolerance. Callers that pass floats to a stage and doubles here
// therefore need values such as 0.5 or 4.5 that both types represent exactly.
void expectSameSettings (const KDSP::AudioFilterSettings& a, const KDSP::AudioFilterSettings& b)
{
    EXPECT_EQ (a.type, b.type);
    EXPECT_EQ (a.frequency, b.frequency);
    EXPECT_EQ (a.q, b.q);
    EXPECT_EQ (a.gainDb, b.gainDb);
}

void expectSameSettings (const KDSP::TubePreampSettings& a, const KDSP::TubePreampSettings& b)
{
    EXPECT_EQ (a.inputLevelDb, b.inputLevelDb);
    EXPECT_EQ (a.saturation, b.saturation);
    EXPECT_EQ (a.asymmetry, b.asymmetry);
    EXPECT_EQ (a.outputLevelDb, b.outputLevelDb);
    EXPECT_EQ (a.lowShelfFrequency, b.lowShelfFrequency);
    EXPECT_EQ (a.lowShelfGainDb, b.lowShelfGainDb);
    EXPECT_EQ (a.highShelfFrequency, b.highShelfFrequency);
    EXPECT_EQ (a.highShelfGainDb, b.highShelfGainDb);
}
} // namespace

//==============================================================================
// Delay. At 48 kHz 500 ms are 24000 samples and the right channel's 515 ms 24720. A read of d
// samples back happens before the new sample is written, so an echo lands d + 1 samples later.

namespace
{
constexpr double delayRate = 48000.0;
constexpr int leftDelaySamples = 24000;
constexpr int rightDelaySamples = 24720;
} // namespace

// Pairs the feedback in percent, as a caller passes it, with the factor expected between one echo
// and the next.
struct DelayFeedbackCase
{
    float feedbackPercent;
    float expectedLoopGain;
};

class StereoDelayStageFeedback : public ::testing::TestWithParam<DelayFeedbackCase>
{
};

TEST_P (StereoDelayStageFeedback, ImpulseEchoesAtTheDelayTimeAndDecaysByTheFeedback)
{
    const auto [feedbackPercent, g] = GetParam();

    StereoDelayStage stage;
    // A mix of 1 removes the dry impulse, so sample 0 must come out silent and only echoes remain.
    // Setting the time before prepare lets the stage start at its target delay instead of gliding
    // towards it.
    stage.setParameters (500.0f, 1.0f, feedbackPercent);
    stage.prepare (makeSpec (delayRate, 2));

    EXPECT_FLOAT_EQ (stage.getTargetDelayLeft(), (float) leftDelaySamples);
    EXPECT_FLOAT_EQ (stage.getTargetDelayRight(), (float) rightDelaySamples);

    // Long enough for three echoes on the slower right channel: the third lands at 3 * 24721 =
    // 74163 in a buffer of 74263 samples.
    auto buffer = makeImpulse (2, 3 * (rightDelaySamples + 1) + 100);
    render (stage, buffer);

    const int delays[] = { leftDelaySamples + 1, rightDelaySamples + 1 };

    for (int ch = 0; ch < 2; ++ch)
    {
        const auto period = delays[ch];
        // The first echo has not been through the feedback path yet, so it keeps full level, and
        // each later one is multiplied by g once more. With 50 % that gives 1, 0.5, 0.25; with
        // -150 % it gives 1, -0.99, 0.9801.
        const float expected[] = { 1.0f, g, g * g };

        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR (buffer.getSample (ch, (k + 1) * period), expected[k], 1e-6f)
                << "channel " << ch << " echo " << k + 1;

        // Nothing but the echoes: zero them and the rest must be silent.
        for (int k = 1; k <= 3; ++k)
            if ((k * period) < buffer.getNumSamples())
                buffer.setSample (ch, k * period, 0.0f);

        // Also catches leakage between the sides, since a left echo at 24001 would show up in the
        // right channel. A fourth left echo would fall at 96004, beyond the end of the buffer, so
        // three are all there is to remove.
        EXPECT_EQ (largestMagnitude (buffer, ch), 0.0f) << "channel " << ch;
    }
}

// Both signs beyond 100 % are covered, because the limit must keep the sign: negative feedback
// still alternates the polarity of the echoes.
INSTANTIATE_TEST_SUITE_P (Feedback, StereoDelayStageFeedback,
                          ::testing::Values (DelayFeedbackCase{ 0.0f, 0.0f },
                                             DelayFeedbackCase{ 50.0f, 0.5f },
                                             // An unstable loop gain is held at 0.99.
                                             DelayFeedbackCase{ 150.0f, 0.99f },
                                             DelayFeedbackCase{ -150.0f, -0.99f }));

TEST (StereoDelayStage, MixerBlendsDryAndDelayedLinearly)
{
    StereoDelayStage stage;
    // A quarter wet leaves 1 - 0.25 = 0.75 of the dry impulse at sample 0 and 0.25 in the echo.
    // Feedback is zero, so there is just one echo.
    stage.setParameters (500.0f, 0.25f, 0.0f);
    stage.prepare (makeSpec (delayRate, 2));

    auto buffer = makeImpulse (2, rightDelaySamples + 100);
    render (stage, buffer);

    EXPECT_NEAR (buffer.getSample (0, 0), 0.75f, 1e-6f);
    EXPECT_NEAR (buffer.getSample (1, 0), 0.75f, 1e-6f);
    EXPECT_NEAR (buffer.getSample (0, leftDelaySamples + 1), 0.25f, 1e-6f);
    EXPECT_NEAR (buffer.getSample (1, rightDelaySamples + 1), 0.25f, 1e-6f);
    // Covers samples 1 to 24000, the whole gap between the dry impulse and the left echo at 24001.
    EXPECT_NEAR (buffer.getMagnitude (0, 1, leftDelaySamples), 0.0f, 1e-6f);
}

TEST (StereoDelayStage, MonoDelaysTheOneChannelByTheLeftTime)
{
    StereoDelayStage stage;
    stage.setParameters (500.0f, 1.0f, 50.0f);
    stage.prepare (makeSpec (delayRate, 1));

    auto buffer = makeImpulse (1, 2 * (leftDelaySamples + 1) + 100);
    render (stage, buffer);

    EXPECT_NEAR (buffer.getSample (0, leftDelaySamples + 1), 1.0f, 1e-6f);
    EXPECT_NEAR (buffer.getSample (0, 2 * (leftDelaySamples + 1)), 0.5f, 1e-6f);
    // The output is fully wet, so the first echo at 1.0 outweighs both the silent sample 0 and the
    // second echo at 0.5.
    EXPECT_EQ (indexOfLargest (buffer, 0), leftDelaySamples + 1);
}

// Pairs a requested time with the left delay that remains after limiting, both in milliseconds.
struct DelayLimitCase
{
    float timeMs;
    float expectedLeftMs;
};

class StereoDelayStageLimits : public ::testing::TestWithParam<DelayLimitCase>
{
};

// The buffers hold 3500 ms (rounded up to a power of two); longer times, up to the 10 s a caller may
// pass, must not read around the ring. The right channel's delay is the longer one, so it sets the limit.
TEST_P (StereoDelayStageLimits, DelaysStayInsideTheBuffers)
{
    const auto [timeMs, expectedLeftMs] = GetParam();

    StereoDelayStage stage;
    stage.setParameters (timeMs, 1.0f, 0.0f);
    stage.prepare (makeSpec (delayRate, 2));

    const auto samplesPerMs = (float) (delayRate / 1000.0);
    const auto left = stage.getTargetDelayLeft();
    const auto right = stage.getTargetDelayRight();

    // The getter returns the time as requested, even when it is negative or too long. Only the
    // target delays are limited.
    EXPECT_EQ (stage.getTimeMs(), timeMs);
    EXPECT_NEAR (left, expectedLeftMs * samplesPerMs, 0.05f);
    EXPECT_NEAR (right, left * StereoDelayStage::rightTimeRatio, 0.05f);
    // At 48 kHz the limit is 3500 * 48 = 168000 samples on the right, which leaves the left side
    // at 168000 / 1.03, about 163106.8.
    EXPECT_LE (right, StereoDelayStage::maxDelayMs * samplesPerMs + 0.05f);
    EXPECT_LE (right + 2.0f, (float) stage.getBufferLength());

    // The impulse comes out where the limited delay says, on both sides.
    auto buffer = makeImpulse (2, (int) right + 100);
    render (stage, buffer);

    // The limited delay can be fractional while an index is whole, hence the tolerance of one
    // sample. For the negative time the delay is 0 and the echo lands on sample 1.
    EXPECT_NEAR ((float) indexOfLargest (buffer, 0), left + 1.0f, 1.0f);
    EXPECT_NEAR ((float) indexOfLargest (buffer, 1), right + 1.0f, 1.0f);
}

// 3500 ms is limited just like 10000 ms, because its right side would need 3605 ms. 3000 ms needs
// 3090 ms there and passes unchanged, and a negative time becomes 0.
INSTANTIATE_TEST_SUITE_P (Times, StereoDelayStageLimits,
                          ::testing::Values (DelayLimitCase{ 10000.0f, 3500.0f / 1.03f },
                                             DelayLimitCase{ 3500.0f, 3500.0f / 1.03f },
                                             DelayLimitCase{ 3000.0f, 3000.0f },
                                             DelayLimitCase{ -5.0f, 0.0f }));

TEST (StereoDelayStage, PrepareRecomputesForTheNewRate)
{
    StereoDelayStage stage;

    // Set before any preparation: the construction rate of 44100 Hz applies, not 0.
    stage.setParameters (500.0f, 1.0f, 30.0f);
    EXPECT_FLOAT_EQ (stage.getTargetDelayLeft(), 22050.0f);
    // The target of 22050 samples is already longer than this small ring, so the limit on the
    // target follows from the maximum time and the rate, not from the current buffer length.
    EXPECT_EQ (stage.getBufferLength(), 1024u);

    stage.prepare (makeSpec (44100.0, 2));
    EXPECT_FLOAT_EQ (stage.getTargetDelayLeft(), 22050.0f);
    // The ring grows to the next power of two: 131072 is too short for 154351 samples, so it takes
    // 262144. At 96 kHz even that is too short for 336001, which leads to 524288.
    EXPECT_EQ (stage.getBufferLength(), 262144u); // 154351 samples rounded up

    stage.prepare (makeSpec (96000.0, 2));
    EXPECT_FLOAT_EQ (stage.getTargetDelayLeft(), 48000.0f);
    EXPECT_FLOAT_EQ (stage.getTargetDelayRight(), 49440.0f);
    // The feedback target is kept in percent and does not depend on the rate, unlike the delays.
    EXPECT_FLOAT_EQ (stage.getTargetFeedback(), 30.0f);
    EXPECT_EQ (stage.getBufferLength(), 524288u); // 336001 samples rounded up

    // The preparation jumps to the targets: the first echo is where the new rate puts it.
    auto buffer = makeImpulse (2, 48100);
    render (stage, buffer);
    // Only the left side is checked, as the right echo would land at 49441, after the end of the
    // 48100-sample buffer.
    EXPECT_EQ (indexOfLargest (buffer, 0), 48001);
}

TEST (StereoDelayStage, ANewTimeGlidesOverATenthOfASecond)
{
    StereoDelayStage stage;
    stage.setParameters (100.0f, 1.0f, 0.0f);
    stage.prepare (makeSpec (delayRate, 2));

    // Called after prepare, this moves the target only; the current delay stays at 4800 until
    // audio is processed.
    stage.setParameters (200.0f, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ (stage.getTargetDelayLeft(), 9600.0f);
    EXPECT_FLOAT_EQ (stage.getCurrentDelayLeft(), 4800.0f);

    auto buffer = makeNoise (2, 2400);
    render (stage, buffer);
    // The glide is linear and takes 4800 samples at 48 kHz, so going from 4800 to 9600 adds one
    // sample of delay per processed sample. After 2400 samples the delay is 7200.
    EXPECT_NEAR (stage.getCurrentDelayLeft(), 7200.0f, 0.1f); // half way after 50 ms

    buffer = makeNoise (2, 2400);
    render (stage, buffer);
    EXPECT_FLOAT_EQ (stage.getCurrentDelayLeft(), 9600.0f);
}

//==============================================================================
// 3-band EQ

TEST (ThreeBandEQStage, StartsWithFlatShelvesAndAConstantQPeak)
{
    ThreeBandEQStage stage;

    const struct
    {
        int type;
        double frequency;
    } expected[] = { { KDSP::LowShelf, 125.0 },
                     { KDSP::PeakingConstantQ, 1000.0 },
                     { KDSP::HighShelf, 8000.0 } };

    for (int band = 0; band < ThreeBandEQStage::numBands; ++band)
    {
        const auto s = stage.getBandSettings (band);
        EXPECT_EQ (s.type, expected[band].type);
        EXPECT_EQ (s.frequency, expected[band].frequency);
        // Compared with the double 0.707, which differs from 0.707f, so a default that had passed
        // through a float would fail here.
        EXPECT_EQ (s.q, 0.707);
        EXPECT_EQ (s.gainDb, 0.0);
    }
}

// Pairs the gain of the middle band with the filter type the stage must choose for it.
struct EQTypeCase
{
    float midDb;
    int expectedMidType;
};

class ThreeBandEQStageTypes : public ::testing::TestWithParam<EQTypeCase>
{
};

TEST_P (ThreeBandEQStageTypes, BandsTakeTheValuesAsGivenAndReachBothChannels)
{
    const auto [midDb, expectedMidType] = GetParam();

    ThreeBandEQStage stage;
    stage.prepare (makeSpec (48000.0, 2));
    // Out-of-range values reach the bands as they are: limiting them is the caller's job.
    stage.setParameters (90.0f, -30.0f, 0.5f, 1500.0f, midDb, 2.0f, 9000.0f, 4.5f, 25.0f);

    // The stage takes frequency, gain and Q for each band, but these settings list type,
    // frequency, Q and gain, so the last two change places. Mixing them up would give the low
    // shelf a Q of -30.
    const KDSP::AudioFilterSettings expected[] = {
        { KDSP::LowShelf, 90.0, 0.5, -30.0 },
        { expectedMidType, 1500.0, 2.0, (double) midDb },
        { KDSP::HighShelf, 9000.0, 25.0, 4.5 },
    };

    for (int band = 0; band < ThreeBandEQStage::numBands; ++band)
    {
        // The stored band settings and the filters of both channels are checked separately, since
        // a stage could remember a value without passing it on to every filter.
        expectSameSettings (stage.getBandSettings (band), expected[band]);

        for (int ch = 0; ch < ThreeBandEQStage::maxChannels; ++ch)
            expectSameSettings (stage.getFilter (band, ch).getParameters(), expected[band]);
    }
}

// A cut selects the non-constant-Q peak and a boost the constant-Q one. Zero belongs to the boost
// side, which matches the type the stage starts with.
INSTANTIATE_TEST_SUITE_P (MidGain, ThreeBandEQStageTypes,
                          ::testing::Values (EQTypeCase{ -3.0f, KDSP::PeakingNonConstantQ },
                                             EQTypeCase{ 3.0f, KDSP::PeakingConstantQ },
                                             EQTypeCase{ 0.0f, KDSP::PeakingConstantQ }));

TEST (ThreeBandEQStage, ZeroGainsPassTheSignalUnchanged)
{
    ThreeBandEQStage stage;
    // Frequencies and Q values differ from the defaults on purpose: with 0 dB in every band they
    // must have no effect on the signal.
    stage.setParameters (300.0f, 0.0f, 0.4f, 2500.0f, 0.0f, 3.0f, 6000.0f, 0.0f, 1.2f);
    stage.prepare (makeSpec (44100.0, 2));

    auto buffer = makeNoise (2, 4096);
    const auto input = buffer;
    render (stage, buffer);

    expectBuffersNear (buffer, input, 1e-6f);
}

TEST (ThreeBandEQStage, AMidBoostRaisesItsFrequency)
{
    // Both shelves stay at 0 dB, so the rise can only come from the middle band. The peak should
    // go from 0.25 to about 0.499.
    ThreeBandEQStage stage;
    stage.setParameters (125.0f, 0.0f, 0.707f, 1000.0f, 6.0f, 1.0f, 8000.0f, 0.0f, 0.707f);
    stage.prepare (makeSpec (48000.0, 1));

    auto buffer = makeSine (1, 48000, 1000.0, 48000.0, 0.25f);
    render (stage, buffer);

    // Past the onset the 1 kHz tone is 6 dB louder.
    EXPECT_NEAR (largestMagnitude (buffer, 0, 24000), 0.25f * juce::Decibels::decibelsToGain (6.0f), 0.005f);
}

TEST (ThreeBandEQStage, PrepareDesignsEveryFilterForTheNewRate)
{
    ThreeBandEQStage stage;
    // Set before the first preparation, then moved to a second rate with unchanged settings.
    stage.setParameters (200.0f, 4.0f, 0.8f, 1200.0f, -5.0f, 1.5f, 7000.0f, -2.0f, 0.9f);
    // The settings do not change between the two calls, so a stage that redesigned its filters
    // only on new settings would keep the 44.1 kHz coefficients and fail below.
    stage.prepare (makeSpec (44100.0, 2));
    stage.prepare (makeSpec (96000.0, 2));

    for (int band = 0; band < ThreeBandEQStage::numBands; ++band)
    {
        KDSP::AudioFilter fresh;
        fresh.reset (96000.0);
        // The reference takes the settings back from the stage, so values like 0.8f have gone
        // through the same float to double conversion. That is what allows the coefficients to be
        // compared for exact equality.
        fresh.setParameters (stage.getBandSettings (band));

        for (int ch = 0; ch < ThreeBandEQStage::maxChannels; ++ch)
        {
            const auto& filter = stage.getFilter (band, ch);
            EXPECT_EQ (filter.getSampleRate(), 96000.0);
            EXPECT_EQ (filter.getCoefficients(), fresh.getCoefficients())
                << "band " << band << " channel " << ch;
        }
    }
}

//==============================================================================
// Tube drive

namespace
{
KDSP::TubePreampSettings driveSettings()
{
    KDSP::TubePreampSettings s;
    s.inputLevelDb = 12.0;
    s.saturation = 1.0;
    s.asymmetry = 0.0;
    s.outputLevelDb = -6.0;
    s.lowShelfFrequency = 0.0;
    s.lowShelfGainDb = 0.0;
    s.highShelfFrequency = 5000.0;
    s.highShelfGainDb = -4.0;
    return s;
}
} // namespace

TEST (TubeDriveStage, SettingsReachEveryChannelsPreamp)
{
    TubeDriveStage stage;

    KDSP::TubePreampSettings initial;
    // Before any call the stage and both preamps must hold the default settings with a saturation
    // of 1.
    initial.saturation = 1.0;
    expectSameSettings (stage.getParameters(), initial);
    expectSameSettings (stage.getPreamp (0).getParameters(), initial);
    expectSameSettings (stage.getPreamp (1).getParameters(), initial);

    stage.prepare (makeSpec (48000.0, 2));
    stage.setParameters (driveSettings());

    expectSameSettings (stage.getParameters(), driveSettings());
    for (int ch = 0; ch < TubeDriveStage::maxChannels; ++ch)
    {
        expectSameSettings (stage.getPreamp (ch).getParameters(), driveSettings());
        // The preamp turns decibels into linear factors: 12 dB become about 3.98 and -6 dB about
        // 0.501.
        EXPECT_NEAR (stage.getPreamp (ch).getInputLevel(), std::pow (10.0, 12.0 / 20.0), 1e-12);
        EXPECT_NEAR (stage.getPreamp (ch).getOutputLevel(), std::pow (10.0, -6.0 / 20.0), 1e-12);
    }
}

TEST (TubeDriveStage, PrepareMatchesAPreampFreshlyResetForTheNewRate)
{
    TubeDriveStage stage;
    stage.setParameters (driveSettings()); // before the first preparation
    stage.prepare (makeSpec (44100.0, 2));
    stage.prepare (makeSpec (96000.0, 2));

    auto buffer = makeNoise (2, 2048, 0.3f);
    // Holds the input at first. The loop below replaces it sample by sample with the reference
    // output, reading each value before it is overwritten.
    auto expected = buffer;
    render (stage, buffer);

    for (int ch = 0; ch < 2; ++ch)
    {
        // The preamp carries state from sample to sample, so each channel needs a new one, reset
        // to the second rate. Anything left in the stage from its 44.1 kHz preparation would show
        // up as a difference.
        KDSP::ClassATubePre fresh;
        fresh.reset (96000.0);
        fresh.setParameters (driveSettings());

        for (int i = 0; i < expected.getNumSamples(); ++i)
            expected.setSample (ch, i, (float) fresh.processSample ((double) expected.getSample (ch, i)));
    }

    // No tolerance is allowed: the stage must do the same double arithmetic as the reference and
    // narrow to float only at the end.
    expectBuffersNear (buffer, expected, 0.0f);
}

//==============================================================================
// Limiter

TEST (LimiterStage, OutputNeverExceedsMinus10Dbfs)
{
    LimiterStage stage;
    stage.prepare (makeSpec (44100.0, 2));

    for (int ch = 0; ch < LimiterStage::maxChannels; ++ch)
    {
        EXPECT_EQ (stage.getLimiter (ch).getThresholdDb(), -10.0);
        EXPECT_EQ (stage.getLimiter (ch).getMakeUpGainDb(), 0.0);
    }

    // Silence, then a sudden loud tone: the transient is the hard part.
    auto buffer = makeSine (2, 44100, 440.0, 44100.0, 2.0f);
    buffer.clear (0, 1000);
    // Only the right channel gets this spike, twice the peak of the tone, directly after the
    // silence. The limiter has had no signal to react to and must still hold the very first loud
    // sample.
    buffer.setSample (1, 1000, 4.0f);
    render (stage, buffer);

    // -10 dB is about 0.316; the small factor only leaves room for float rounding.
    const auto ceiling = juce::Decibels::decibelsToGain (-10.0f) * (1.0f + 1e-6f);
    EXPECT_LE (largestMagnitude (buffer, 0), ceiling);
    EXPECT_LE (largestMagnitude (buffer, 1), ceiling);
    EXPECT_GT (largestMagnitude (buffer, 0), 0.25f); // limited, not silenced
}

TEST (LimiterStage, QuietSignalsPassUnchanged)
{
    LimiterStage stage;
    stage.prepare (makeSpec (48000.0, 2));

    // The peak of 0.1 lies 10 dB below the threshold, so the gain has to stay at 1 throughout.
    auto buffer = makeSine (2, 4800, 300.0, 48000.0, juce::Decibels::decibelsToGain (-20.0f));
    const auto input = buffer;
    render (stage, buffer);

    expectBuffersNear (buffer, input, 1e-7f);
}

//==============================================================================
// Compressor

TEST (CompressorStage, SettingsAreStoredAsGivenAndReachTheProcessors)
{
    CompressorStage stage;
    stage.setParameters (-30.0f, 4.0f, 3.0f, 10.0f, 100.0f, 6.0f, 50.0f); // before the first preparation
    stage.prepare (makeSpec (48000.0, 2));

    EXPECT_EQ (stage.getThresholdDb(), -30.0f);
    EXPECT_EQ (stage.getRatio(), 4.0f);
    EXPECT_EQ (stage.getKneeDb(), 3.0f);
    EXPECT_EQ (stage.getAttackMs(), 10.0f);
    EXPECT_EQ (stage.getReleaseMs(), 100.0f);
    EXPECT_EQ (stage.getMakeupDb(), 6.0f);
    EXPECT_EQ (stage.getMixPercent(), 50.0f);

    for (int ch = 0; ch < CompressorStage::maxChannels; ++ch)
    {
        const auto s = stage.getProcessor (ch).getParameters();
        EXPECT_EQ (s.thresholdDb, -30.0);
        EXPECT_EQ (s.ratio, 4.0);
        EXPECT_EQ (s.kneeWidthDb, 3.0);
        EXPECT_EQ (s.attackMs, 10.0);
        EXPECT_EQ (s.releaseMs, 100.0);
        // The makeup gain of the stage becomes the output gain of the processor.
        EXPECT_EQ (s.outputGainDb, 6.0);
        // Still a soft-knee compressor without sidechain.
        EXPECT_TRUE (s.softKnee);
        EXPECT_FALSE (s.hardLimitOrGate);
        EXPECT_FALSE (s.sidechainEnabled);
        EXPECT_EQ (s.mode, KDSP::Compressor);
    }

    // Values outside the ranges are the caller's to limit.
    stage.setParameters (5.0f, 40.0f, 12.0f, 0.0f, 1.0f, 30.0f, 150.0f);
    EXPECT_EQ (stage.getRatio(), 40.0f);
    // The getter still reports 150 %, although the blend itself stops at fully wet, as the
    // CompressorStageMix cases show.
    EXPECT_EQ (stage.getMixPercent(), 150.0f);
    EXPECT_EQ (stage.getProcessor (1).getParameters().kneeWidthDb, 12.0);
}

// Gives the mix in percent and the weights expected for the dry and the compressed signal.
struct CompressorMixCase
{
    float mixPercent;
    double dryWeight;
    double wetWeight;
};

class CompressorStageMix : public ::testing::TestWithParam<CompressorMixCase>
{
};

TEST_P (CompressorStageMix, OutputBlendsDryAndCompressed)
{
    const auto [mixPercent, dryWeight, wetWeight] = GetParam();
    constexpr double rate = 48000.0;

    CompressorStage stage;
    stage.setParameters (-30.0f, 4.0f, 3.0f, 5.0f, 50.0f, 2.0f, mixPercent);
    stage.prepare (makeSpec (rate, 2));

    auto buffer = makeSine (2, 9600, 200.0, rate, 0.8f);
    const auto input = buffer;
    render (stage, buffer);

    for (int ch = 0; ch < 2; ++ch)
    {
        KDSP::DynamicsProcessor reference;
        reference.reset (rate);
        // Starts from the processor's own settings, so the fields not set below, such as the knee
        // and sidechain switches, keep their defaults.
        auto s = reference.getParameters();
        s.thresholdDb = -30.0;
        s.ratio = 4.0;
        s.kneeWidthDb = 3.0;
        s.attackMs = 5.0;
        s.releaseMs = 50.0;
        s.outputGainDb = 2.0;
        reference.setParameters (s);

        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            const auto x = (double) input.getSample (ch, i);
            const auto w = reference.processSample (x);
            // The 2 dB of makeup gain are already part of w and do not touch the dry share. At 25
            // % the expected value is 0.75 * x + 0.25 * w.
            ASSERT_NEAR (buffer.getSample (ch, i), (float) (dryWeight * x + wetWeight * w), 1e-6f)
                << "channel " << ch << " sample " << i;
        }
    }

    // The compressed part really is quieter than the dry signal.
    EXPECT_LT (largestMagnitude (buffer, 0, 4800), 0.8f);
}

// The 150 % case expects the same weights as 100 %; without the limit the dry weight would become
// -0.5 and subtract the input.
INSTANTIATE_TEST_SUITE_P (Mix, CompressorStageMix,
                          ::testing::Values (CompressorMixCase{ 50.0f, 0.5, 0.5 },
                                             CompressorMixCase{ 25.0f, 0.75, 0.25 },
                                             CompressorMixCase{ 100.0f, 0.0, 1.0 },
                                             CompressorMixCase{ 150.0f, 0.0, 1.0 }));

//==============================================================================
// Chorus

TEST (ChorusStage, PrepareRebuildsTheFirstPairForTheRate)
{
    ChorusStage stage;
    EXPECT_EQ (stage.getMix(), 0.0f);
    EXPECT_EQ (stage.getRateHz(), 0.6f);
    EXPECT_EQ (stage.getDepth(), 0.3f);

    stage.prepare (makeSpec (96000.0, 2));

    EXPECT_EQ (stage.getSampleRate(), 96000.0);
    EXPECT_TRUE (stage.getEnsemble().isPairAEnabled());
    EXPECT_FALSE (stage.getEnsemble().isPairBEnabled());
    // The rate must reach all voices, including those of the disabled second pair.
    for (int v = 0; v < EnsembleChorus::numVoices; ++v)
        EXPECT_EQ (stage.getEnsemble().getVoice (v).getSampleRate(), 96000.0f);

    // Stored as given; the caller limits them.
    stage.setParameters (1.5f, 25.0f, -2.0f);
    EXPECT_EQ (stage.getMix(), 1.5f);
    EXPECT_EQ (stage.getRateHz(), 25.0f);
    EXPECT_EQ (stage.getDepth(), -2.0f);
}

TEST (ChorusStage, MixZeroLeavesTheInputUnchanged)
{
    // One and two channels take different paths through the ensemble, so both are tried, each with
    // a new stage.
    for (juce::uint32 channels : { 1u, 2u })
    {
        ChorusStage stage;
        stage.setParameters (0.0f, 2.0f, 1.0f);
        stage.prepare (makeSpec (44100.0, channels));

        auto buffer = makeNoise ((int) channels, 8192);
        const auto input = buffer;
        render (stage, buffer);

        expectBuffersNear (buffer, input, 0.0f);
    }
}

struct ChorusPathCase
{
    juce::uint32 channels;
    float mix;
};

class ChorusStagePaths : public ::testing::TestWithParam<ChorusPathCase>
{
};

TEST_P (ChorusStagePaths, OutputIsTheEnsembleMixedLinearlyWithTheDrySignal)
{
    const auto [channels, mix] = GetParam();
    constexpr double rate = 48000.0;

    ChorusStage stage;
    stage.setParameters (mix, 1.5f, 0.8f);
    stage.prepare (makeSpec (rate, channels));

    auto buffer = makeNoise ((int) channels, 8192);
    auto expected = buffer;
    render (stage, buffer);

    EnsembleChorus reference (rate);
    // Reproduces the state the stage has after prepare, with only the first pair running. A
    // different pair selection would give a different wet signal.
    reference.setPairAEnabled (true);
    reference.setPairBEnabled (false);
    reference.setRateAndDepth (1.5f, 0.8f);

    for (int i = 0; i < expected.getNumSamples(); ++i)
    {
        if (channels == 1)
        {
            const auto x = expected.getSample (0, i);
            expected.setSample (0, i, (1.0f - mix) * x + mix * reference.processMono (x));
        }
        else
        {
            const auto xL = expected.getSample (0, i);
            const auto xR = expected.getSample (1, i);
            // processStereo writes its result into its arguments, so it gets copies and xL and xR
            // remain available as the dry part.
            auto wetL = xL, wetR = xR;
            reference.processStereo (wetL, wetR);
            expected.setSample (0, i, (1.0f - mix) * xL + mix * wetL);
            expected.setSample (1, i, (1.0f - mix) * xR + mix * wetR);
        }
    }

    expectBuffersNear (buffer, expected, 1e-6f);

    // The ensemble really changed the signal.
    auto difference = buffer;
    // Adds the same noise with a gain of -1, which leaves only what the chorus changed. It works
    // because makeNoise repeats its sequence for equal arguments.
    for (int ch = 0; ch < (int) channels; ++ch)
        difference.addFrom (ch, 0, makeNoise ((int) channels, 8192), ch, 0, 8192, -1.0f);
    EXPECT_GT (largestMagnitude (difference, 0), 0.01f);
}

INSTANTIATE_TEST_SUITE_P (Paths, ChorusStagePaths,
                          ::testing::Values (ChorusPathCase{ 1, 1.0f }, ChorusPathCase{ 2, 1.0f },
                                             ChorusPathCase{ 1, 0.5f }, ChorusPathCase{ 2, 0.5f }));

//==============================================================================
// Every stage leaves a bypassed block alone; the chorus and the delay also leave blocks of other
// channel counts alone.

namespace
{
// Shared by the bypass test and the channel count test. The settings passed in must be ones that
// would clearly alter the noise, otherwise an unchanged buffer proves nothing.
template <typename Stage> void expectBlockUntouched (Stage& stage, int numChannels, bool bypassed)
{
    auto buffer = makeNoise (numChannels, 2048);
    const auto input = buffer;
    render (stage, buffer, bypassed);
    expectBuffersNear (buffer, input, 0.0f);
}
} // namespace

TEST (FXStages, BypassedContextsLeaveTheBlockAsItIs)
{
    const auto spec = makeSpec (44100.0, 2);

    ChorusStage chorus;
    chorus.setParameters (1.0f, 1.0f, 1.0f);
    chorus.prepare (spec);
    expectBlockUntouched (chorus, 2, true);

    StereoDelayStage delay;
    // At 1 ms the delay is about 44 samples, so echoes would appear well within the 2048-sample
    // buffer if the bypass were ignored.
    delay.setParameters (1.0f, 1.0f, 50.0f);
    delay.prepare (spec);
    expectBlockUntouched (delay, 2, true);

    ThreeBandEQStage eq;
    eq.setParameters (125.0f, 6.0f, 0.7f, 1000.0f, 6.0f, 0.7f, 8000.0f, 6.0f, 0.7f);
    eq.prepare (spec);
    expectBlockUntouched (eq, 2, true);

    TubeDriveStage tube;
    tube.setParameters (driveSettings());
    tube.prepare (spec);
    expectBlockUntouched (tube, 2, true);

    LimiterStage limiter;
    limiter.prepare (spec);
    // The noise reaches almost 0.5, above the limiter's threshold of about 0.316, so an active
    // limiter would change it.
    expectBlockUntouched (limiter, 2, true);

    CompressorStage compressor;
    compressor.setParameters (-40.0f, 10.0f, 1.0f, 1.0f, 50.0f, 6.0f, 100.0f);
    compressor.prepare (spec);
    expectBlockUntouched (compressor, 2, true);
}

TEST (FXStages, ChorusAndDelayLeaveOtherChannelCountsAsTheyAre)
{
    // The block has three channels in both rounds. Preparing for three as well shows that the
    // stages pass such a block through even when it matches the spec they were given.
    for (juce::uint32 preparedChannels : { 2u, 3u })
    {
        ChorusStage chorus;
        chorus.setParameters (1.0f, 1.0f, 1.0f);
        chorus.prepare (makeSpec (44100.0, preparedChannels));
        expectBlockUntouched (chorus, 3, false);

        StereoDelayStage delay;
        delay.setParameters (1.0f, 1.0f, 50.0f);
        delay.prepare (makeSpec (44100.0, preparedChannels));
        expectBlockUntouched (delay, 3, false);
    }
}
