/*
 * Checks a delay line in three layers: a ring buffer that holds the history, a stereo delay that
 * mixes dry input with echoes and feeds them back, and a modulated delay whose LFO moves the delay
 * time while samples are processed. The ring buffer tests run for float and double on a fixture
 * that starts without storage. Most stereo tests share a fixture at 1 kHz, where milliseconds
 * equal samples. The delay reads before it writes, and delay 0 is the sample written last, so an
 * echo with a delay of D samples is heard D + 1 frames after its input.
 */
#include <DSP/AudioDelay.h>
#include <DSP/ModulatedDelay.h>
#include <DSP/RingDelayBuffer.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
/** Finite and not subnormal (0 is fine). */
template <typename T> bool isCleanNumber (T v)
{
    // The value is classified in its own type T: 1e-40 is subnormal as a float but normal as a
    // double. NaN and both infinities fail the first half of the test.
    return std::isfinite (v) && std::fpclassify (v) != FP_SUBNORMAL;
}

//==============================================================================
template <typename SampleType> class RingDelayBufferTest : public ::testing::Test
{
protected:
    /** A buffer of the given length holding 1, 2, ..., values (the newest is `values`). */
    void fill (juce::uint32 length, int values)
    {
        // Creating zeroes the cells and restarts writing at cell 0, so a test may call fill
        // several times without old values showing through.
        buffer.create (length);

        // When values exceeds length, the oldest ones are overwritten: 6 values in 4 cells leave 3
        // to 6.
        for (int i = 1; i <= values; ++i)
            buffer.write ((SampleType) i);
    }

    // GoogleTest builds a new fixture for each test, so the buffer has no storage until fill or
    // create is called. The test of a buffer without storage depends on that.
    RingDelayBuffer<SampleType> buffer;
};

using SampleTypes = ::testing::Types<float, double>;
// Each test below runs once per sample type. Expected values are converted with TypeParam so that
// exact comparisons are made in the type the buffer stores.
TYPED_TEST_SUITE (RingDelayBufferTest, SampleTypes);

TYPED_TEST (RingDelayBufferTest, CreateRoundsUpToAPowerOfTwoAndRestartsWriting)
{
    // Pairs of requested and resulting length. Powers of two stay as they are, 1025 goes up to
    // 2048, and a request for 0 still gives one cell.
    const std::pair<juce::uint32, juce::uint32> cases[] = { { 0, 1 },       { 1, 1 },       { 2, 2 },
                                                            { 3, 4 },       { 1024, 1024 }, { 1025, 2048 },
                                                            { 4411, 8192 }, { 8192, 8192 } };

    for (const auto& [requested, expected] : cases)
    {
        // Leaves non-zero samples and a write index of 5 behind, so that the zeros and the index 0
        // checked below must come from the second create.
        this->fill (16, 5);
        this->buffer.create (requested);
        EXPECT_EQ (this->buffer.getLength(), expected) << "requested " << requested;
        EXPECT_EQ (this->buffer.getWriteIndex(), 0u);

        for (juce::uint32 d = 0; d < expected; ++d)
            EXPECT_EQ (this->buffer.read (d), TypeParam (0)) << "a re-created buffer is zeroed";
    }
}

// A fractional delay weights the two neighbouring samples by distance: 2.25 takes 0.75 of delay 2
// and 0.25 of delay 3, which is 0.75 * 2 + 0.25 * 1 = 1.75. The read at 0.1 has a wider tolerance
// because 0.1 has no exact binary form and the float buffer rounds the result.
TYPED_TEST (RingDelayBufferTest, ReadsWholeAndFractionalDelays)
{
    this->fill (16, 4); // newest first: 4, 3, 2, 1

    EXPECT_EQ (this->buffer.read (0.0), TypeParam (4)) << "delay 0 is the sample written last";
    EXPECT_EQ (this->buffer.read (1.0), TypeParam (3));
    EXPECT_EQ (this->buffer.read (1.5), TypeParam (2.5)) << "mean of delays 1 and 2";
    EXPECT_NEAR ((double) this->buffer.read (2.25), 0.75 * 2.0 + 0.25 * 1.0, 1.0e-12);
    EXPECT_NEAR ((double) this->buffer.read (0.1), 0.9 * 4.0 + 0.1 * 3.0, 1.0e-6);

    // With interpolation off the fraction is dropped and not rounded, so 2.99 reads delay 2, which
    // holds the value 2.
    this->buffer.setInterpolate (false);
    EXPECT_EQ (this->buffer.read (1.5), TypeParam (3)) << "without interpolation the delay is truncated";
    EXPECT_EQ (this->buffer.read (2.99), TypeParam (2));
}

// The write index is the count of writes masked by length - 1: 6 & 3 = 2. Values 5 and 6 have
// replaced 1 and 2 in cells 0 and 1, so the read at 1.5 averages 5 from cell 0 with 4 from cell 3,
// across the wrap.
TYPED_TEST (RingDelayBufferTest, WrapsByMask)
{
    this->fill (4, 6); // 6 writes into 4 cells: holds 3, 4, 5, 6

    EXPECT_EQ (this->buffer.getWriteIndex(), 2u);
    EXPECT_EQ (this->buffer.read (0.0), TypeParam (6));
    EXPECT_EQ (this->buffer.read (2.0), TypeParam (4));
    EXPECT_EQ (this->buffer.read (1.5), TypeParam (4.5));
}

TYPED_TEST (RingDelayBufferTest, DelaysOutsideTheBufferReadTheNearestValidHistory)
{
    this->fill (8, 8); // delay 0 holds 8 ... delay 7 holds 1

    // Both interpolation taps must be history, so the farthest delay read is length - 2 (value 2).
    // Unlimited, a delay of 8 would wrap onto the newest sample (8) and 9 onto the next (7).
    for (const double delay :
         { 6.0, 6.5, 7.0, 8.0, 9.0, 100.5, 1.0e12, std::numeric_limits<double>::infinity() })
        EXPECT_EQ (this->buffer.read (delay), TypeParam (2)) << "delay " << delay;

    // Negative delays and NaN end at delay 0. NaN needs its own case because comparisons with it
    // are false, so a range check has to be arranged to catch it before the delay becomes an
    // index.
    for (const double delay : { -0.5, -3.0, -1.0e9, std::numeric_limits<double>::quiet_NaN() })
        EXPECT_EQ (this->buffer.read (delay), TypeParam (8)) << "delay " << delay;

    // With one cell, length - 2 would be negative, so the limit for the farthest delay must stop
    // at 0 and each read gives the last written value.
    this->fill (1, 3);
    EXPECT_EQ (this->buffer.read (0.0), TypeParam (3));
    EXPECT_EQ (this->buffer.read (5.0), TypeParam (3)) << "a one-sample buffer holds only the newest";
}

// Flushing zeroes the history but leaves the write index at 3. The next write goes on from there
// and is found at delay 0, so a flush doesn't disturb the relation between index and delay.
TYPED_TEST (RingDelayBufferTest, FlushClearsTheAudioButKeepsThePosition)
{
    this->fill (8, 3);
    this->buffer.flush();

    EXPECT_EQ (this->buffer.getWriteIndex(), 3u);
    EXPECT_EQ (this->buffer.read (0.0), TypeParam (0));
    EXPECT_EQ (this->buffer.read (2.0), TypeParam (0));

    this->buffer.write (TypeParam (5));
    EXPECT_EQ (this->buffer.read (0.0), TypeParam (5));
}

// A buffer that was never created reports a length of 1024 although it owns no memory, so
// hasStorage, not getLength, tells whether it can hold audio. The ignored write must leave the
// index at 0 too.
TYPED_TEST (RingDelayBufferTest, WithoutStorageWritesAreIgnoredAndReadsAreSilent)
{
    EXPECT_FALSE (this->buffer.hasStorage());
    EXPECT_EQ (this->buffer.getLength(), 1024u);

    this->buffer.write (TypeParam (1));
    EXPECT_EQ (this->buffer.getWriteIndex(), 0u);
    EXPECT_EQ (this->buffer.read (0.0), TypeParam (0));
}

// An amplitude of 1e-15 is -300 dB. The magnitude counts, not the sign: 1e-20 and -1e-16 become 0,
// while 1e-10, at -200 dB, is kept. This cut-off is what lets a feedback loop end in true silence.
TYPED_TEST (RingDelayBufferTest, StoresValuesBelowThreeHundredDecibelsAsZero)
{
    this->buffer.create (8);
    this->buffer.write (TypeParam (1.0e-20));
    this->buffer.write (TypeParam (-1.0e-16));
    this->buffer.write (TypeParam (1.0e-10));

    EXPECT_EQ (this->buffer.read (2.0), TypeParam (0));
    EXPECT_EQ (this->buffer.read (1.0), TypeParam (0));
    EXPECT_EQ (this->buffer.read (0.0), TypeParam (1.0e-10));
}

//==============================================================================
/** A delay at 1 kHz (one sample per ms) with 100 ms buffers, fully wet and dry-less. */
class AudioDelayTest : public ::testing::Test
{
protected:
    // At 1000 Hz, 100 ms asks for 100 samples plus one, which gives a buffer length of 101.
    void SetUp() override { delay.createDelayBuffers (1000.0, 100.0); }

    // Starts from a new settings object, so nothing carries over from an earlier call. Wet at 0 dB
    // is a gain of 1 and the default dry level of -100 dB is a gain of exactly 0, which lets the
    // tests compare echoes without scaling.
    void set (int algorithm, double leftMs, double rightMs, double feedbackPercent, double dryDb = -100.0)
    {
        KDSP::AudioDelaySettings s;
        s.algorithm = algorithm;
        s.wetLevelDb = 0.0;
        s.dryLevelDb = dryDb;
        s.feedbackPercent = feedbackPercent;
        s.leftDelayMs = leftMs;
        s.rightDelayMs = rightMs;
        delay.setParameters (s);
    }

    /** Runs an impulse on the left input through n stereo frames; returns {left, right} outputs. */
    std::pair<std::vector<float>, std::vector<float>> stereoImpulse (int n)
    {
        std::vector<float> left, right;

        for (int i = 0; i < n; ++i)
        {
            const float in[2] = { i == 0 ? 1.0f : 0.0f, 0.0f };
            // Filled with -1 so that an output the delay fails to write can't pass for silence.
            float out[2] = { -1.0f, -1.0f };
            EXPECT_TRUE (delay.processFrame (in, out, 2, 2));
            left.push_back (out[0]);
            right.push_back (out[1]);
        }

        return { left, right };
    }

    // One delay serves the whole test, so audio from one call is still in the buffers at the next
    // unless the test resets it or creates the buffers again.
    KDSP::AudioDelay delay;
};

// The gain at construction is the literal 0.707, not the computed value for -3 dB, which is about
// 0.70795, hence the exact comparison. A new delay has no buffers yet but already reports that it
// can process frames.
TEST (AudioDelay, StartsWithItsConstructionValues)
{
    KDSP::AudioDelay delay;
    const auto s = delay.getParameters();

    EXPECT_EQ (s.algorithm, KDSP::Normal);
    EXPECT_EQ (s.wetLevelDb, -3.0);
    EXPECT_EQ (s.dryLevelDb, -3.0);
    EXPECT_EQ (s.feedbackPercent, 0.0);
    EXPECT_EQ (s.updateType, KDSP::SeparateTimes);
    EXPECT_EQ (s.leftDelayMs, 0.0);
    EXPECT_EQ (s.rightDelayMs, 0.0);
    EXPECT_EQ (s.delayRatioPercent, 100.0);
    EXPECT_EQ (delay.getWetGain(), 0.707);
    EXPECT_EQ (delay.getDryGain(), 0.707);
    EXPECT_EQ (delay.getBufferLength(), 0u);
    EXPECT_FALSE (delay.getLeftBuffer().hasStorage());
    EXPECT_TRUE (delay.canProcessFrame());
}

// Two lengths are involved: getBufferLength is the requested size, 44100 * 0.1 + 1 = 4411, and
// getLength is that size rounded up to a power of two, 8192. The extra sample goes with delay 0
// being the newest sample.
TEST (AudioDelay, CreatesBuffersOfTheRequestedTimePlusOneSample)
{
    KDSP::AudioDelay delay;
    delay.createDelayBuffers (44100.0, 100.0);

    EXPECT_EQ (delay.getBufferLength(), 4411u);
    EXPECT_EQ (delay.getLeftBuffer().getLength(), 8192u);
    EXPECT_EQ (delay.getRightBuffer().getLength(), 8192u);
    EXPECT_DOUBLE_EQ (delay.getSamplesPerMs(), 44.1);
}

// A gain is computed from its level when that level differs from the stored one. Setting the same
// -3 dB again therefore keeps 0.707 instead of moving to about 0.70795.
TEST (AudioDelay, RecomputesGainsOnlyWhenTheirLevelChanges)
{
    KDSP::AudioDelay delay;
    auto s = delay.getParameters();
    delay.setParameters (s);
    EXPECT_EQ (delay.getWetGain(), 0.707) << "-3 dB is unchanged, so the construction gain stays";
    EXPECT_EQ (delay.getDryGain(), 0.707);

    s.wetLevelDb = 0.0;
    s.dryLevelDb = -6.0;
    delay.setParameters (s);
    EXPECT_DOUBLE_EQ (delay.getWetGain(), 1.0);
    EXPECT_DOUBLE_EQ (delay.getDryGain(), std::pow (10.0, -6.0 / 20.0));

    // Going back to -3 dB from -6 dB counts as a change, so the gain now comes from the formula
    // and no longer equals the construction value.
    s.dryLevelDb = -3.0;
    delay.setParameters (s);
    EXPECT_DOUBLE_EQ (delay.getDryGain(), std::pow (10.0, -3.0 / 20.0));

    // The formula would give 0.00001 here, so exact zero shows that this level is handled as a
    // special case.
    s.dryLevelDb = -100.0;
    delay.setParameters (s);
    EXPECT_EQ (delay.getDryGain(), 0.0) << "-100 dB and below is silence";
}

TEST_F (AudioDelayTest, DelayTimesFollowTheUpdateType)
{
    delay.createDelayBuffers (48000.0, 100.0);
    KDSP::AudioDelaySettings s;
    s.leftDelayMs = 10.0;
    s.rightDelayMs = 20.0;
    delay.setParameters (s);
    EXPECT_DOUBLE_EQ (delay.getDelaySamplesLeft(), 480.0);
    EXPECT_DOUBLE_EQ (delay.getDelaySamplesRight(), 960.0);

    // From here the right time is a percentage of the left one and rightDelayMs, still 20, has no
    // effect: 960 samples must not turn up again.
    s.updateType = KDSP::RightAsRatio;
    // Ratios are limited to 0 to 100 percent: 50 gives half of 480, 150 is held at 480 and -10
    // becomes 0, so the right delay can't exceed the left one or go negative.
    const std::pair<double, double> ratios[] = {
        { 50.0, 240.0 }, { 100.0, 480.0 }, { 150.0, 480.0 }, { -10.0, 0.0 }
    };

    for (const auto& [ratio, expectedRight] : ratios)
    {
        s.delayRatioPercent = ratio;
        delay.setParameters (s);
        EXPECT_DOUBLE_EQ (delay.getDelaySamplesLeft(), 480.0);
        EXPECT_DOUBLE_EQ (delay.getDelaySamplesRight(), expectedRight) << "ratio " << ratio;
    }
}

TEST_F (AudioDelayTest, ImpulseRepeatsWithFeedback)
{
    // A delay of 3 samples reads 3 samples behind the newest written one: echoes every 4 samples.
    set (KDSP::Normal, 3.0, 3.0, 50.0, 0.0);
    std::vector<double> out;

    for (int i = 0; i < 14; ++i)
        out.push_back (delay.processSample (i == 0 ? 1.0 : 0.0));

    // Feedback scales what is written back, not the first echo: 1 at frame 4, 0.5 at frame 8 and
    // 0.25 at frame 12. The 1 at frame 0 is the dry signal. These values are exact in binary, so
    // the lists can be compared for equality.
    const std::vector<double> expected{
        1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.5, 0.0, 0.0, 0.0, 0.25, 0.0
    };
    EXPECT_EQ (out, expected);
}

TEST_F (AudioDelayTest, FractionalDelaySplitsTheEchoBetweenNeighbours)
{
    set (KDSP::Normal, 2.25, 2.25, 0.0);
    std::vector<double> out;

    for (int i = 0; i < 6; ++i)
        out.push_back (delay.processSample (i == 0 ? 1.0 : 0.0));

    // Delay 2.25 lies between the taps at 2 and 3. The impulse is at delay 2 in frame 3, with
    // weight 0.75, and at delay 3 in frame 4, with weight 0.25.
    const std::vector<double> expected{ 0.0, 0.0, 0.0, 0.75, 0.25, 0.0 };
    EXPECT_EQ (out, expected);
}

TEST_F (AudioDelayTest, NormalKeepsEchoesOnTheirSide)
{
    set (KDSP::Normal, 2.0, 2.0, 50.0);
    const auto [left, right] = stereoImpulse (13);

    // A delay of 2 repeats every 3 frames and each repeat is half the one before. The right side
    // must stay exactly zero, which shows that Normal has no path between the channels.
    const std::vector<float> expectedLeft{ 0, 0, 0, 1, 0, 0, 0.5f, 0, 0, 0.25f, 0, 0, 0.125f };
    EXPECT_EQ (left, expectedLeft);
    EXPECT_EQ (right, std::vector<float> (13, 0.0f));
}

TEST_F (AudioDelayTest, PingPongSendsEveryRepeatToTheOtherSide)
{
    set (KDSP::PingPong, 2.0, 2.0, 50.0);
    const auto [left, right] = stereoImpulse (13);

    // The left impulse echoes on the right, then left, right, left, each at half the level.
    const std::vector<float> expectedLeft{ 0, 0, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0, 0.125f };
    // Added together, the two lists hold 1, 0.5, 0.25 and 0.125 at frames 3, 6, 9 and 12, the same
    // echoes as in the Normal test. The algorithm changes the side, not the timing or the level.
    const std::vector<float> expectedRight{ 0, 0, 0, 1, 0, 0, 0, 0, 0, 0.25f, 0, 0, 0 };
    EXPECT_EQ (left, expectedLeft);
    EXPECT_EQ (right, expectedRight);
}

TEST_F (AudioDelayTest, PingPongWithDifferentTimesUsesEachSidesTime)
{
    // Full feedback keeps the echoes at 1, so the positions alone are tested. A round trip takes 4
    // frames on the right and 2 on the left, which puts the right echoes 6 frames apart.
    set (KDSP::PingPong, 1.0, 3.0, 100.0);
    const auto [left, right] = stereoImpulse (12);

    // Left impulse -> right buffer (read 3 behind: frame 4) -> left buffer (read 1 behind: frame 6)
    // -> right (frame 10).
    const std::vector<float> expectedLeft{ 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0 };
    const std::vector<float> expectedRight{ 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0 };
    EXPECT_EQ (left, expectedLeft);
    EXPECT_EQ (right, expectedRight);
}

TEST_F (AudioDelayTest, ChannelCountsChooseTheRouting)
{
    // Delay 0 brings the previous frame's input back, so the effect of each routing is seen one
    // frame later. The second input, 0.5, differs from the first so that using the wrong channel
    // changes the sums.
    set (KDSP::Normal, 0.0, 0.0, 0.0, 0.0);
    const float in[2] = { 0.25f, 0.5f };
    float out[2] = { 0.0f, 0.0f };

    // One input feeds both sides.
    EXPECT_TRUE (delay.processFrame (in, out, 1, 2));
    EXPECT_EQ (out[0], 0.25f);
    EXPECT_EQ (out[1], 0.25f);
    EXPECT_TRUE (delay.processFrame (in, out, 1, 2));
    EXPECT_EQ (out[0], 0.5f) << "dry 0.25 + echo 0.25";
    EXPECT_EQ (out[1], 0.5f);

    // One output runs the left channel alone.
    float mono[1] = { 0.0f };
    // The left channel again gives dry 0.25 + echo 0.25. The right input isn't mixed in, even
    // though two inputs are passed.
    EXPECT_TRUE (delay.processFrame (in, mono, 2, 1));
    EXPECT_EQ (mono[0], 0.5f);
}

TEST_F (AudioDelayTest, RefusesZeroChannelsAndUnknownAlgorithmsWithoutWriting)
{
    set (KDSP::Normal, 1.0, 1.0, 0.0, 0.0);
    const float in[2] = { 1.0f, 1.0f };
    // The 7s are markers that must survive: a refused frame returns false and leaves the output as
    // it was.
    float out[2] = { 7.0f, 7.0f };

    EXPECT_FALSE (delay.processFrame (in, out, 0, 2));
    EXPECT_FALSE (delay.processFrame (in, out, 2, 0));

    // The value 2 is neither Normal nor PingPong. The settings are accepted, and it's processFrame
    // that refuses.
    set (2, 1.0, 1.0, 0.0, 0.0);
    EXPECT_FALSE (delay.processFrame (in, out, 2, 2));
    EXPECT_EQ (out[0], 7.0f);
    EXPECT_EQ (out[1], 7.0f);

    set (KDSP::Normal, 1.0, 1.0, 0.0, 0.0);
    // With a delay of 1, the second of these frames reads the frame just before the first one. Had
    // a refused frame been stored, its 1 would be added to the dry 1 and the result would be 2.
    float after[2] = { 0.0f, 0.0f };
    delay.processFrame (in, after, 2, 2);
    delay.processFrame (in, after, 2, 2);
    EXPECT_EQ (after[0], 1.0f) << "the refused frames wrote nothing into the buffers";
}

// An unchanged rate keeps buffer size and delay time and clears the samples. The impulse would
// come back on the second sample after the reset, which is why two samples are checked. At 2000
// Hz, 100 ms needs 200 + 1 samples, stored in 256 cells.
TEST_F (AudioDelayTest, ResetWithTheSameRateOnlyClearsTheAudio)
{
    set (KDSP::Normal, 1.0, 1.0, 0.0);
    delay.processSample (1.0);

    EXPECT_TRUE (delay.reset (1000.0));
    EXPECT_EQ (delay.getBufferLength(), 101u);
    EXPECT_EQ (delay.getDelaySamplesLeft(), 1.0);
    EXPECT_EQ (delay.processSample (0.0), 0.0);
    EXPECT_EQ (delay.processSample (0.0), 0.0) << "the impulse was flushed";

    EXPECT_TRUE (delay.reset (2000.0));
    EXPECT_EQ (delay.getBufferLength(), 201u) << "a new rate re-creates 100 ms buffers";
    EXPECT_EQ (delay.getLeftBuffer().getLength(), 256u);
}

// The slowest case, 99.9 percent, makes about 60000 round trips of 3.3 samples in 200000 samples.
// 0.999 to that power is near 1e-26, well under the 1e-15 at which the buffer stores zero, so the
// last output can be exactly 0.
TEST_F (AudioDelayTest, FeedbackTailsEndInExactSilenceWithoutSubnormals)
{
    for (const double feedback : { 90.0, -90.0, 99.9, -99.9, 0.001 })
    {
        // Creating the buffers again clears the tail of the previous feedback value.
        delay.createDelayBuffers (1000.0, 100.0);
        set (KDSP::Normal, 2.3, 2.3, feedback, 0.0);
        double last = 1.0;

        for (int i = 0; i < 200000; ++i)
        {
            last = delay.processSample (i == 0 ? 1.0 : 0.0);
            ASSERT_TRUE (isCleanNumber (last)) << "feedback " << feedback << " sample " << i;
        }

        EXPECT_EQ (last, 0.0) << "feedback " << feedback;
    }
}

//==============================================================================
struct DepthZeroCase
{
    int algorithm;
    // The feedback here is what the inner delay should hold after processing, which differs from
    // the 30 percent sent in for Chorus and Vibrato.
    double expectedMs, wetGain, dryGain, feedbackPercent;
};

// Reset replaces the sine with a triangle but keeps the LFO frequency of 2 Hz. The module's own
// settings still show a rate of 0, because setting the LFO directly doesn't write to them.
TEST (ModulatedDelay, ResetGivesHundredMillisecondBuffersAndATriangle)
{
    KDSP::ModulatedDelay flanger;
    flanger.getLFO().setWaveform (KDSP::LFO::sine);
    flanger.getLFO().setFrequency (2.0);

    EXPECT_TRUE (flanger.reset (44100.0));
    EXPECT_EQ (flanger.getDelay().getBufferLength(), 4411u);
    EXPECT_EQ (flanger.getDelay().getLeftBuffer().getLength(), 8192u);
    EXPECT_EQ (flanger.getLFO().getWaveform(), KDSP::LFO::triangle);
    EXPECT_EQ (flanger.getLFO().getFrequency(), 2.0);
    EXPECT_TRUE (flanger.canProcessFrame());

    const auto p = flanger.getParameters();
    EXPECT_EQ (p.algorithm, KDSP::Flanger);
    EXPECT_EQ (p.lfoRateHz, 0.0);
    EXPECT_EQ (p.lfoDepthPercent, 0.0);
    EXPECT_EQ (p.feedbackPercent, 0.0);
}

TEST (ModulatedDelay, SettingsReachTheLFOAndTheDelay)
{
    KDSP::ModulatedDelay flanger;
    flanger.reset (48000.0);

    const std::pair<int, int> waveforms[] = { { KDSP::Flanger, KDSP::LFO::triangle },
                                              { KDSP::Chorus, KDSP::LFO::triangle },
                                              { KDSP::Vibrato, KDSP::LFO::sine } };

    for (const auto& [algorithm, waveform] : waveforms)
    {
        flanger.setParameters ({ algorithm, 4.8, 50.0, -40.0 });
        EXPECT_EQ (flanger.getLFO().getWaveform(), waveform) << "algorithm " << algorithm;
        // The phase increment is the part of a cycle covered per sample: 4.8 / 48000 = 0.0001.
        EXPECT_DOUBLE_EQ (flanger.getLFO().getPhaseIncrement(), 0.0001);
        // No sample has been processed yet, so the feedback is the value sent in for all three
        // algorithms. The next test shows it at 0 for Chorus and Vibrato once samples have run.
        EXPECT_EQ (flanger.getDelay().getParameters().feedbackPercent, -40.0);
        EXPECT_EQ (flanger.getParameters().algorithm, algorithm);
    }
}

TEST (ModulatedDelay, AtDepthZeroEachAlgorithmSitsAtItsCentre)
{
    // The expected times are the middle of each sweep: 0.1 to 7.1 ms gives 3.6, 10 to 40 gives 25
    // and 0 to 7 gives 3.5. Algorithm 7 is unknown, so its delay stays 0 while levels and feedback
    // are left as they were set.
    const DepthZeroCase cases[] = {
        { KDSP::Flanger, 3.6, 0.707, 0.707, 30.0 }, // levels stay at -3 dB: never recomputed
        { KDSP::Chorus, 25.0, 0.707, 1.0, 0.0 },
        { KDSP::Vibrato, 3.5, 1.0, std::pow (10.0, -96.0 / 20.0), 0.0 },
        { 7, 0.0, 0.707, 0.707, 30.0 },
    };

    for (const auto& c : cases)
    {
        KDSP::ModulatedDelay modulated;
        modulated.reset (44100.0);
        modulated.setParameters ({ c.algorithm, 1.0, 0.0, 30.0 });

        // Processing is what hands the LFO's delay time and the algorithm's levels to the inner
        // delay, so some samples must run before they are read.
        for (int i = 0; i < 100; ++i)
            modulated.processSample (0.0);

        const auto& delay = modulated.getDelay();
        EXPECT_NEAR (delay.getDelaySamplesLeft(), c.expectedMs * 44.1, 1.0e-9) << "algorithm " << c.algorithm;
        EXPECT_EQ (delay.getDelaySamplesRight(), delay.getDelaySamplesLeft());
        EXPECT_DOUBLE_EQ (delay.getWetGain(), c.wetGain) << "algorithm " << c.algorithm;
        EXPECT_DOUBLE_EQ (delay.getDryGain(), c.dryGain) << "algorithm " << c.algorithm;
        EXPECT_EQ (delay.getParameters().feedbackPercent, c.feedbackPercent) << "algorithm " << c.algorithm;
    }
}

TEST (ModulatedDelay, ImpulsesAtDepthZero)
{
    struct ImpulseCase
    {
        int algorithm;
        double sampleRate, feedbackPercent;
        std::vector<std::pair<int, double>> nonZero; // frame, expected output
    };

    // 3.6 ms at 10 kHz = 36 samples, 25 ms at 1 kHz = 25, 3.5 ms at 2 kHz = 7: the echo comes one
    // frame after the delay, since delay 0 reads the sample written last.
    const ImpulseCase cases[] = {
        { KDSP::Flanger,
          10000.0,
          50.0,
          { { 0, 0.707 }, { 37, 0.707 }, { 74, 0.707 * 0.5 }, { 111, 0.707 * 0.25 } } },
        { KDSP::Flanger, 10000.0, -100.0, { { 0, 0.707 }, { 37, 0.707 }, { 74, -0.707 }, { 111, 0.707 } } },
        { KDSP::Chorus, 1000.0, 80.0, { { 0, 1.0 }, { 26, 0.707 } } },
        { KDSP::Vibrato, 2000.0, 80.0, { { 0, std::pow (10.0, -96.0 / 20.0) }, { 8, 1.0 } } },
    };

    for (const auto& c : cases)
    {
        KDSP::ModulatedDelay modulated;
        modulated.reset (c.sampleRate);
        // With depth 0 the rate of 3 Hz has no effect on the times. Chorus and Vibrato get 80
        // percent feedback but must show a single echo: a second one would fall at frame 52 or 16,
        // where zero is expected.
        modulated.setParameters ({ c.algorithm, 3.0, 0.0, c.feedbackPercent });

        std::vector<double> expected (120, 0.0);

        for (const auto& [frame, value] : c.nonZero)
            expected[(size_t) frame] = value;

        for (size_t i = 0; i < expected.size(); ++i)
        {
            const auto out = modulated.processSample (i == 0 ? 1.0 : 0.0);
            // The tolerance is below the Vibrato's dry level of -96 dB, about 1.6e-5, so that
            // faint first sample is really tested.
            ASSERT_NEAR (out, expected[i], 1.0e-6) << "algorithm " << c.algorithm << " frame " << i;
        }
    }
}

TEST (ModulatedDelay, FullDepthSweepsTheWholeRange)
{
    struct SweepCase
    {
        int algorithm;
        double lowMs, highMs;
    };

    const SweepCase cases[] = { { KDSP::Flanger, 0.1, 7.1 },
                                { KDSP::Chorus, 10.0, 40.0 },
                                { KDSP::Vibrato, 0.0, 7.0 } };

    for (const auto& c : cases)
    {
        KDSP::ModulatedDelay modulated;
        modulated.reset (48000.0);
        modulated.setParameters ({ c.algorithm, 10.0, 100.0, 0.0 });

        auto low = 1.0e9, high = -1.0e9;

        // At 10 Hz and 48000 Hz a cycle lasts 4800 samples.
        for (int i = 0; i < 9600; ++i) // two LFO cycles
        {
            const float in[2] = { 0.5f, -0.5f };
            float out[2];
            ASSERT_TRUE (modulated.processFrame (in, out, 2, 2));
            const auto ms = modulated.getDelay().getDelaySamplesLeft() / 48.0;
            low = juce::jmin (low, ms);
            high = juce::jmax (high, ms);
        }

        // Chorus moves fastest, 60 ms per cycle or 0.0125 ms per sample, so some sample comes
        // within about 0.00625 ms of each end of the range. The two checks after these are much
        // tighter, because the sweep may fall short of an end by a fraction of a step but must not
        // pass it.
        EXPECT_NEAR (low, c.lowMs, 0.01) << "algorithm " << c.algorithm;
        EXPECT_NEAR (high, c.highMs, 0.01) << "algorithm " << c.algorithm;
        EXPECT_GE (low, c.lowMs - 1.0e-9);
        EXPECT_LE (high, c.highMs + 1.0e-9);
    }
}

TEST (ModulatedDelay, RefusesZeroChannels)
{
    KDSP::ModulatedDelay modulated;
    modulated.reset (44100.0);
    const float in[2] = { 1.0f, 1.0f };
    float out[2] = { 7.0f, 7.0f };

    EXPECT_FALSE (modulated.processFrame (in, out, 0, 2));
    EXPECT_FALSE (modulated.processFrame (in, out, 2, 0));
    EXPECT_EQ (out[0], 7.0f);
    EXPECT_EQ (out[1], 7.0f);
}

TEST (ModulatedDelay, ParameterExtremesStayFiniteAndNormal)
{
    // The fixed seed makes runs repeatable. The generator is shared by all combinations, so the
    // noise a combination gets depends on those that ran before it.
    juce::Random random (17);

    for (const double sampleRate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (const int algorithm : { KDSP::Flanger, KDSP::Chorus, KDSP::Vibrato })
            for (const double rate : { 0.01, 20.0 })
                for (const double depth : { 0.0, 100.0 })
                    for (const double feedback : { -100.0, 100.0 })
                    {
                        KDSP::ModulatedDelay modulated;
                        modulated.reset (sampleRate);
                        modulated.setParameters ({ algorithm, rate, depth, feedback });
                        // The cast applies before the division: 44100 gives 22050 frames, and the
                        // first 11025 of them carry noise.
                        const auto frames = (int) sampleRate / 2;

                        for (int i = 0; i < frames; ++i)
                        {
                            // Half a second of noise, then silence.
                            const auto x = i < frames / 2 ? random.nextFloat() * 2.0f - 1.0f : 0.0f;
                            const float in[2] = { x, -x };
                            float out[2];
                            modulated.processFrame (in, out, 2, 2);

                            if (! isCleanNumber (out[0]) || ! isCleanNumber (out[1]))
                            {
                                // FAIL leaves the test at the first bad frame, so the message
                                // names one combination and isn't followed by thousands more.
                                FAIL() << "fs " << sampleRate << " algorithm " << algorithm << " rate "
                                       << rate << " depth " << depth << " feedback " << feedback << " frame "
                                       << i << ": " << out[0] << ", " << out[1];
                            }
                        }
                    }
}
} // namespace
