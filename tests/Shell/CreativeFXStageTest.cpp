/*
 * Checks the creative stage through its public interface: the limits its setters apply, the sound
 * of each effect, and the state it keeps between blocks. A test fills a Granular or Character with
 * the few values it cares about, hands it to the stage with applyTo(), then processes a computed
 * signal in place and compares the result with a formula, the input or a second stage. The getters
 * for history, grains and write position show state that the output alone would hide. Because that
 * state lives on from block to block, tests that need a known start build their own stage or use
 * the one the fixture prepares anew.
 */
#include "CreativeFXStage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>

namespace
{
constexpr double stageRate = 44100.0;
// Fed to setters and input samples to see that neither lets a bad value through.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// Parameters in the order of the two setters, at the values of a new stage.
struct Granular
{
    // Because applyTo() sends all twelve values, these defaults must match those of a new stage;
    // otherwise a test that changes one field would quietly change others.
    float mix = 0.0f, sizeMs = 120.0f, texture = 0.62f, freeze = 0.0f, density = 0.35f, spray = 0.0f;
    int direction = 0;
    float pitch = 0.0f, spread = 0.5f, feedback = 0.0f, motionRate = 0.35f, motionDepth = 0.0f;

    void applyTo (CreativeFXStage& stage) const
    {
        // Passed by position, and nearly all are floats, so a swapped pair would compile and set
        // the wrong parameters. A field left alone is sent at its default, which undoes an earlier
        // setting.
        stage.setGranularParameters (mix, sizeMs, texture, freeze, density, spray, direction, pitch, spread,
                                     feedback, motionRate, motionDepth);
    }
};

struct Character
{
    // Nothing is active at these values: the mixes are 0, the width is 1 and mono bass is off.
    float crushMix = 0.0f, bits = 8.0f, downsample = 4.0f, ringMix = 0.0f, ringFrequency = 30.0f,
          ringDepth = 0.0f, width = 1.0f, monoBass = 0.0f, shimmerMix = 0.0f, shimmerSize = 0.6f,
          shimmerFeedback = 0.35f;

    void applyTo (CreativeFXStage& stage) const
    {
        stage.setCharacterParameters (crushMix, bits, downsample, ringMix, ringFrequency, ringDepth, width,
                                      monoBass, shimmerMix, shimmerSize, shimmerFeedback);
    }
};

// Calls value once per sample with channel and frame, going through the whole first channel before
// the second.
juce::AudioBuffer<float> makeBuffer (int channels, int frames, const std::function<float (int, int)>& value)
{
    juce::AudioBuffer<float> buffer (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (c, i, value (c, i));
    return buffer;
}

// A stereo test signal with different content on each side.
juce::AudioBuffer<float> testSignal (int frames, int startFrame = 0)
{
    // The peak stays within 0.5 + 0.2 = 0.7, so the stage's limit of 1 does not alter it and
    // pass-through can be checked sample for sample. startFrame shifts the time, so a later piece
    // can continue an earlier one.
    return makeBuffer (2, frames,
                       [startFrame] (int c, int i)
                       {
                           const auto t = (double) (i + startFrame) / stageRate;
                           return (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi *
                                                           (c == 0 ? 220.0 : 331.0) * t) +
                                           0.2 * std::sin (juce::MathConstants<double>::twoPi * 1234.0 * t));
                       });
}

// Exact comparison with no tolerance. Different shapes are unequal, and so is a buffer that holds
// NaN, since NaN differs from itself.
bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (c, i) != b.getSample (c, i))
                return false;
    return true;
}

// Runs a long signal through the stage block by block and returns the output.
juce::AudioBuffer<float> render (CreativeFXStage& stage, int frames, int blockSize = 512)
{
    // Starts from frame 0 on each call, so the output can be compared with testSignal (frames).
    auto all = testSignal (frames);
    for (int start = 0; start < frames; start += blockSize)
    {
        const auto count = juce::jmin (blockSize, frames - start);
        // A view into all, so the stage writes its output straight into the returned buffer. The
        // last block is cut to what is left.
        juce::AudioBuffer<float> block (all.getArrayOfWritePointers(), 2, start, count);
        stage.process (block);
    }
    return all;
}

double rms (const std::vector<float>& v)
{
    double sum = 0.0;
    for (auto x : v)
        sum += (double) x * x;
    // The lower limit on the size makes an empty vector give 0 instead of a division by zero.
    return std::sqrt (sum / (double) juce::jmax ((size_t) 1, v.size()));
}

struct CreativeFXStageTest : ::testing::Test
{
    CreativeFXStage stage;
    // GoogleTest builds a new fixture for each test, so the stage starts silent and at position 0
    // each time.
    void SetUp() override { stage.prepare (stageRate, 512); }
};
} // namespace

//==============================================================================
TEST_F (CreativeFXStageTest, NewStageHasTheListedInitialValuesAndIsInactive)
{
    // Left unprepared on purpose: the rate and the history length of 4 * 44100 = 176400 must
    // already be there.
    CreativeFXStage fresh;
    EXPECT_FLOAT_EQ (fresh.getGranularMix(), 0.0f);
    EXPECT_FLOAT_EQ (fresh.getGranularSizeMs(), 120.0f);
    EXPECT_FLOAT_EQ (fresh.getGranularTexture(), 0.62f);
    EXPECT_FLOAT_EQ (fresh.getGranularDensity(), 0.35f);
    EXPECT_EQ (fresh.getGranularDirection(), 0);
    EXPECT_FLOAT_EQ (fresh.getGranularSpread(), 0.5f);
    EXPECT_FLOAT_EQ (fresh.getGranularMotionRate(), 0.35f);
    EXPECT_FLOAT_EQ (fresh.getBitcrusherBits(), 8.0f);
    EXPECT_FLOAT_EQ (fresh.getBitcrusherDownsample(), 4.0f);
    EXPECT_FLOAT_EQ (fresh.getRingModFrequency(), 30.0f);
    EXPECT_FLOAT_EQ (fresh.getStereoWidth(), 1.0f);
    EXPECT_FLOAT_EQ (fresh.getShimmerSize(), 0.6f);
    EXPECT_FLOAT_EQ (fresh.getShimmerFeedback(), 0.35f);
    EXPECT_FALSE (fresh.isActive());
    EXPECT_EQ (fresh.getSampleRate(), 44100.0);
    EXPECT_EQ (fresh.getHistoryLength(), 176400);
}

TEST_F (CreativeFXStageTest, SettersClampConvertPercentAndReplaceNonFiniteValues)
{
    // set changes one field of the defaults, and get is the getter that must show the limited
    // value. std::function can hold a pointer to a member getter and call it on the stage.
    struct Case
    {
        const char* what;
        std::function<void (Granular&, Character&)> set;
        std::function<float (const CreativeFXStage&)> get;
        float expected;
    };

    // Shares above 1 are read as percent, so 40 is 0.4 and 1.5 is 0.015, while exactly 1 means the
    // full amount. Limits come after that conversion: 95 % feedback is 0.95 and ends at 0.88.
    // Width counts as a factor up to 2 and as percent above. Values that are not finite fall back
    // to the default of a new stage, not to a limit.
    const Case cases[] = {
        { "mix as percent", [] (Granular& g, Character&) { g.mix = 40.0f; }, &CreativeFXStage::getGranularMix,
          0.4f },
        { "mix 1.5 is 1.5 %", [] (Granular& g, Character&) { g.mix = 1.5f; },
          &CreativeFXStage::getGranularMix, 0.015f },
        { "negative mix", [] (Granular& g, Character&) { g.mix = -3.0f; }, &CreativeFXStage::getGranularMix,
          0.0f },
        { "texture NaN", [] (Granular& g, Character&) { g.texture = notANumber; },
          &CreativeFXStage::getGranularTexture, 0.62f },
        { "density infinity", [] (Granular& g, Character&) { g.density = infinity; },
          &CreativeFXStage::getGranularDensity, 0.35f },
        { "spread NaN", [] (Granular& g, Character&) { g.spread = notANumber; },
          &CreativeFXStage::getGranularSpread, 0.5f },
        { "size low", [] (Granular& g, Character&) { g.sizeMs = 1.0f; }, &CreativeFXStage::getGranularSizeMs,
          8.0f },
        { "size high", [] (Granular& g, Character&) { g.sizeMs = 5000.0f; },
          &CreativeFXStage::getGranularSizeMs, 640.0f },
        { "size NaN", [] (Granular& g, Character&) { g.sizeMs = notANumber; },
          &CreativeFXStage::getGranularSizeMs, 120.0f },
        { "pitch +30", [] (Granular& g, Character&) { g.pitch = 30.0f; }, &CreativeFXStage::getGranularPitch,
          24.0f },
        { "pitch -30", [] (Granular& g, Character&) { g.pitch = -30.0f; }, &CreativeFXStage::getGranularPitch,
          -24.0f },
        { "pitch NaN", [] (Granular& g, Character&) { g.pitch = notANumber; },
          &CreativeFXStage::getGranularPitch, 0.0f },
        { "grain feedback 1", [] (Granular& g, Character&) { g.feedback = 1.0f; },
          &CreativeFXStage::getGranularFeedback, 0.88f },
        { "grain feedback 95 %", [] (Granular& g, Character&) { g.feedback = 95.0f; },
          &CreativeFXStage::getGranularFeedback, 0.88f },
        { "motion rate high", [] (Granular& g, Character&) { g.motionRate = 50.0f; },
          &CreativeFXStage::getGranularMotionRate, 12.0f },
        { "motion rate NaN", [] (Granular& g, Character&) { g.motionRate = notANumber; },
          &CreativeFXStage::getGranularMotionRate, 0.35f },
        { "bits NaN", [] (Granular&, Character& c) { c.bits = notANumber; },
          &CreativeFXStage::getBitcrusherBits, 8.0f },
        { "bits 0.5", [] (Granular&, Character& c) { c.bits = 0.5f; }, &CreativeFXStage::getBitcrusherBits,
          1.0f },
        { "bits 40", [] (Granular&, Character& c) { c.bits = 40.0f; }, &CreativeFXStage::getBitcrusherBits,
          16.0f },
        { "downsample 0", [] (Granular&, Character& c) { c.downsample = 0.0f; },
          &CreativeFXStage::getBitcrusherDownsample, 1.0f },
        { "downsample NaN", [] (Granular&, Character& c) { c.downsample = notANumber; },
          &CreativeFXStage::getBitcrusherDownsample, 4.0f },
        { "ring frequency low", [] (Granular&, Character& c) { c.ringFrequency = 0.0f; },
          &CreativeFXStage::getRingModFrequency, 0.1f },
        { "ring frequency NaN", [] (Granular&, Character& c) { c.ringFrequency = notANumber; },
          &CreativeFXStage::getRingModFrequency, 30.0f },
        { "ring depth 50 %", [] (Granular&, Character& c) { c.ringDepth = 50.0f; },
          &CreativeFXStage::getRingModDepth, 0.5f },
        { "width 150 %", [] (Granular&, Character& c) { c.width = 150.0f; }, &CreativeFXStage::getStereoWidth,
          1.5f },
        { "width 2 is a factor", [] (Granular&, Character& c) { c.width = 2.0f; },
          &CreativeFXStage::getStereoWidth, 2.0f },
        { "width 500 %", [] (Granular&, Character& c) { c.width = 500.0f; }, &CreativeFXStage::getStereoWidth,
          2.0f },
        { "width NaN", [] (Granular&, Character& c) { c.width = notANumber; },
          &CreativeFXStage::getStereoWidth, 1.0f },
        { "mono bass negative", [] (Granular&, Character& c) { c.monoBass = -20.0f; },
          &CreativeFXStage::getMonoBassHz, 0.0f },
        { "mono bass high", [] (Granular&, Character& c) { c.monoBass = 900.0f; },
          &CreativeFXStage::getMonoBassHz, 500.0f },
        { "shimmer size NaN", [] (Granular&, Character& c) { c.shimmerSize = notANumber; },
          &CreativeFXStage::getShimmerSize, 0.6f },
        { "shimmer feedback 100 %", [] (Granular&, Character& c) { c.shimmerFeedback = 100.0f; },
          &CreativeFXStage::getShimmerFeedback, 0.88f },
        { "shimmer feedback NaN", [] (Granular&, Character& c) { c.shimmerFeedback = notANumber; },
          &CreativeFXStage::getShimmerFeedback, 0.35f },
    };

    for (const auto& c : cases)
    {
        // Each row gets its own stage and default settings, so one row's value cannot show up in
        // the next.
        CreativeFXStage s;
        Granular g;
        Character ch;
        c.set (g, ch);
        g.applyTo (s);
        ch.applyTo (s);
        EXPECT_NEAR (c.get (s), c.expected, 1.0e-6f) << c.what;
    }

    Granular g;
    // The four directions are numbered 0 to 3, and numbers outside go to the nearest end.
    g.direction = 9;
    g.applyTo (stage);
    EXPECT_EQ (stage.getGranularDirection(), 3);
    g.direction = -1;
    g.applyTo (stage);
    EXPECT_EQ (stage.getGranularDirection(), 0);
}

//==============================================================================
TEST_F (CreativeFXStageTest, InactiveStagePassesTheBlockAndStandsStill)
{
    // The fixture's stage has been prepared but given no settings, so it is inactive.
    auto buffer = testSignal (512);
    buffer.setSample (0, 3, 1.7f); // out of range: untouched while inactive
    const auto original = buffer;

    stage.process (buffer);

    EXPECT_TRUE (sameSamples (buffer, original));
    // Standing still includes the history: the write position must not advance either.
    EXPECT_EQ (stage.getWritePosition(), 0);
}

TEST_F (CreativeFXStageTest, EachEffectAtMixZeroPassesTheInputThrough)
{
    // Each case needs something that keeps the stage active without being heard. An inactive stage
    // would return the input anyway and prove nothing.
    struct Case
    {
        const char* what;
        Granular g;
        Character c;
    };

    std::vector<Case> cases;
    {
        Case k{ "bitcrusher mix 0, 1 bit", {}, {} };
        // One bit leaves only -1, 0 and 1, so even a small leak of the crusher would show in the
        // exact comparison.
        k.c.bits = 1.0f;
        k.c.downsample = 1.0f;
        k.c.ringMix = 0.5f; // keeps the stage active
        k.c.ringDepth = 0.0f;
        cases.push_back (k);
    }
    {
        Case k{ "ring mix 0, depth 1", {}, {} };
        k.c.ringDepth = 1.0f;
        k.c.crushMix = 0.00005f; // below the threshold
        k.c.shimmerMix = 0.0f;
        // Feedback turns the grains on while their mix is 0, so the output has to come from the
        // dry input.
        k.g.feedback = 0.5f; // grains on with e = 0
        cases.push_back (k);
    }
    {
        Case k{ "ring depth 0 with ring mix 1", {}, {} };
        // Ring mix alone makes the stage active, while depth 0 makes the ring factor 1.
        k.c.ringMix = 1.0f;
        cases.push_back (k);
    }
    {
        Case k{ "granular mix 0 with feedback, crusher and ring on", {}, {} };
        k.g.feedback = 0.6f;
        k.c.crushMix = 1.0f;
        k.c.bits = 2.0f;
        k.c.ringMix = 1.0f;
        k.c.ringDepth = 1.0f;
        // Width 0 would make both sides equal, which the test signal's different channels would
        // reveal. With the grains on, this must stay in the history.
        k.c.width = 0.0f;
        cases.push_back (k);
    }
    {
        Case k{ "granular mix 0 with freeze", {}, {} };
        k.g.freeze = 1.0f;
        cases.push_back (k);
    }

    for (const auto& k : cases)
    {
        CreativeFXStage s;
        s.prepare (stageRate, 512);
        k.g.applyTo (s);
        k.c.applyTo (s);
        ASSERT_TRUE (s.isActive()) << k.what;

        // The signal runs through some 40 blocks, so state carried between them is covered as
        // well.
        auto out = render (s, 20000);
        EXPECT_TRUE (sameSamples (out, testSignal (20000))) << k.what;
        // One step per frame. 20000 is below the history length of 176400, so the position has not
        // wrapped.
        EXPECT_EQ (s.getWritePosition(), 20000) << k.what;
    }
}

TEST_F (CreativeFXStageTest, GranularMixZeroWithFeedbackStillFillsTheHistoryWithTheCrushedSignal)
{
    Granular g;
    // Feedback switches the grains on, so at mix 0 the output is the dry input while crushed sound
    // still goes into the history.
    g.feedback = 0.5f;
    g.applyTo (stage);
    Character c;
    c.crushMix = 1.0f;
    c.bits = 1.0f;
    c.downsample = 1.0f;
    c.applyTo (stage);

    auto buffer = testSignal (1000);
    const auto input = buffer;
    // One block of 1000 frames, longer than the 512 given to prepare(); several tests here rely on
    // the stage accepting that.
    stage.process (buffer);

    EXPECT_TRUE (sameSamples (buffer, input));

    // The crushed sound reaches the history only: with 1 bit it sits near -1, 0 or +1.
    const auto& history = stage.getHistory();
    auto differs = false;
    // The stage started at position 0, so history sample i belongs to input sample i. One
    // difference above 0.05 is enough, since some input samples lie close to a crushed level by
    // themselves.
    for (int i = 0; i < 1000; ++i)
        differs = differs || std::abs (history.getSample (0, i) - input.getSample (0, i)) > 0.05f;
    EXPECT_TRUE (differs);
}

//==============================================================================
TEST_F (CreativeFXStageTest, OneBitWithoutDownsamplingGivesOnlyMinusOneZeroOrOne)
{
    Character c;
    c.crushMix = 1.0f;
    // One bit leaves a single step between 0 and 1, so the crusher is plain rounding: 0.6 becomes
    // 1 and 0.4 becomes 0.
    c.bits = 1.0f;
    c.downsample = 1.0f;
    c.applyTo (stage);

    // The amplitude of 0.9 passes 0.5 in both directions, so all three output values occur.
    auto buffer = makeBuffer (2, 400, [] (int ch, int i) { return (float) std::sin (i * 0.05 + ch) * 0.9f; });
    const auto input = buffer;
    stage.process (buffer);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 400; ++i)
        {
            const auto y = buffer.getSample (ch, i);
            EXPECT_TRUE (y == -1.0f || y == 0.0f || y == 1.0f) << y;
            EXPECT_EQ (y, std::round (input.getSample (ch, i)));
        }
}

TEST_F (CreativeFXStageTest, DownsampleHoldsEachValueForThatManySamples)
{
    Character c;
    c.crushMix = 1.0f;
    c.bits = 16.0f;
    // The other settings keep the rounding out of the way: 16 bits have steps of about 0.000015,
    // far below the tolerance used here.
    c.downsample = 4.0f;
    c.applyTo (stage);

    auto buffer = makeBuffer (2, 64, [] (int, int i) { return (float) i / 100.0f; });
    stage.process (buffer);

    // i - i % 4 is the frame at which the current value was taken: frames 4 to 7 all hold 0.04.
    for (int i = 0; i < 64; ++i)
        EXPECT_NEAR (buffer.getSample (0, i), (float) (i - i % 4) / 100.0f, 1.0e-4f) << i;
}

TEST_F (CreativeFXStageTest, FullRingModulationMultipliesBySineOfTheRingPhase)
{
    Character c;
    c.ringMix = 1.0f;
    // At depth 1 nothing of the constant part is left, so the output is the input times the sine.
    c.ringDepth = 1.0f;
    c.ringFrequency = 1000.0f;
    c.applyTo (stage);

    auto buffer = makeBuffer (2, 300, [] (int, int) { return 0.5f; });
    stage.process (buffer);

    // The ring phase starts at 0 in a freshly prepared stage, so frame 0 gives silence and frame i
    // is i steps into the sine.
    for (int i = 0; i < 300; ++i)
        EXPECT_NEAR (buffer.getSample (0, i),
                     0.5f * std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / stageRate), 1.0e-4)
            << i;
}

//==============================================================================
TEST_F (CreativeFXStageTest, WidthZeroIsMonoAndWidthTwoDoublesTheSide)
{
    // 0 and 2 are the two ends of the width range.
    for (const auto width : { 0.0f, 2.0f })
    {
        CreativeFXStage s;
        s.prepare (stageRate, 512);
        Character c;
        c.width = width;
        c.applyTo (s);

        auto buffer =
            makeBuffer (2, 256, [] (int ch, int i) { return ch == 0 ? 0.3f * std::sin (i * 0.1f) : 0.1f; });
        const auto input = buffer;
        s.process (buffer);

        for (int i = 0; i < 256; ++i)
        {
            const auto l = input.getSample (0, i), r = input.getSample (1, i);
            const auto mid = (l + r) / 2.0f, side = (l - r) / 2.0f;
            EXPECT_NEAR (buffer.getSample (0, i), mid + side * width, 1.0e-6f);
            EXPECT_NEAR (buffer.getSample (1, i), mid - side * width, 1.0e-6f);
            // Exact at width 0, because both channels are then the mid signal plus or minus zero.
            if (width == 0.0f)
            {
                EXPECT_EQ (buffer.getSample (0, i), buffer.getSample (1, i));
            }
        }
    }
}

TEST_F (CreativeFXStageTest, MonoBassMakesTheLowsMonoAndKeepsTheHighSide)
{
    Character c;
    // This stage serves the mono check at the end; sideOf builds a stage of its own per frequency,
    // so no filter state leaks between them.
    c.monoBass = 200.0f;
    c.applyTo (stage);

    // Pure side signal: a low tone and a high tone in opposite phase on the two channels.
    auto sideOf = [] (double frequency)
    {
        CreativeFXStage s;
        s.prepare (stageRate, 512);
        Character ch;
        ch.monoBass = 200.0f;
        ch.applyTo (s);
        auto buffer = makeBuffer (
            2, 22050,
            [frequency] (int channel, int i)
            {
                const auto v =
                    (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * frequency * i / stageRate));
                // With opposite signs the mid signal is zero, so the whole input is side and its
                // loss can be measured directly.
                return channel == 0 ? v : -v;
            });
        s.process (buffer);
        std::vector<float> side;
        // Leaves out the first quarter second, in which the filters are still settling.
        for (int i = 11025; i < 22050; ++i)
            side.push_back ((buffer.getSample (0, i) - buffer.getSample (1, i)) / 2.0f);
        return rms (side);
    };

    // RMS of a sine with amplitude 0.5, about 0.354. A one-pole filter at 200 Hz leaves roughly 30
    // / 200 of a 30 Hz side, which is why the limit is a quarter and not zero.
    const auto inputSide = 0.5 / std::sqrt (2.0);
    EXPECT_LT (sideOf (30.0), 0.25 * inputSide);  // well below 200 Hz: mostly mono
    EXPECT_GT (sideOf (5000.0), 0.9 * inputSide); // far above: the side stays

    // A mono buffer has no sides to join; the stage leaves it alone.
    auto mono = makeBuffer (1, 256, [] (int, int i) { return 0.4f * std::sin (i * 0.01f); });
    const auto input = mono;
    stage.process (mono);
    EXPECT_TRUE (sameSamples (mono, input));
}

//==============================================================================
TEST_F (CreativeFXStageTest, GrainsAreRepeatableForTheSameSettingsAndInput)
{
    // Spray, alternating direction, motion, feedback and shimmer are all on, so each source of
    // variation in the grains takes part.
    Granular g;
    g.mix = 1.0f;
    g.texture = 0.4f;
    g.density = 0.8f;
    g.spray = 0.5f;
    g.direction = CreativeFXStage::alternating;
    g.pitch = 7.0f;
    g.feedback = 0.3f;
    g.motionDepth = 0.6f;
    g.motionRate = 3.0f;
    Character c;
    c.shimmerMix = 0.4f;

    // Two separate stages, so shared or uninitialised state would make their outputs differ.
    CreativeFXStage a, b;
    for (auto* s : { &a, &b })
    {
        s->prepare (stageRate, 512);
        g.applyTo (*s);
        c.applyTo (*s);
    }

    const auto outA = render (a, 44100);
    const auto outB = render (b, 44100);
    EXPECT_TRUE (sameSamples (outA, outB));
    EXPECT_FALSE (sameSamples (outA, testSignal (44100))); // the grains did something

    // A reset brings back the seeded grains and the same output once more.
    a.reset();
    // A new stage already holds the seeded grains, so it serves as the reference without being
    // prepared.
    CreativeFXStage fresh;
    for (int i = 0; i < CreativeFXStage::numGrains; ++i)
    {
        EXPECT_EQ (a.getGrain (i).phase, fresh.getGrain (i).phase);
        EXPECT_EQ (a.getGrain (i).offset, fresh.getGrain (i).offset);
        EXPECT_EQ (a.getGrain (i).pan, fresh.getGrain (i).pan);
        EXPECT_EQ (a.getGrain (i).jitter, fresh.getGrain (i).jitter);
        EXPECT_EQ (a.getGrain (i).direction, i % 2 == 0 ? 1.0f : -1.0f);
    }
    EXPECT_TRUE (sameSamples (render (a, 44100), outA));
}

TEST_F (CreativeFXStageTest, SeededGrainsLieInTheirRanges)
{
    for (int i = 0; i < CreativeFXStage::numGrains; ++i)
    {
        // phase, offset and pan are plain fractions, while jitter is stretched to -1 to 1. The
        // upper ends are excluded.
        const auto& grain = stage.getGrain (i);
        EXPECT_TRUE (grain.phase >= 0.0f && grain.phase < 1.0f);
        EXPECT_TRUE (grain.offset >= 0.0f && grain.offset < 1.0f);
        EXPECT_TRUE (grain.pan >= 0.0f && grain.pan < 1.0f);
        EXPECT_TRUE (grain.jitter >= -1.0f && grain.jitter < 1.0f);
    }

    // Grain 0: frac (sin (c) * 43758.547) in single precision.
    const auto h = [] (float c)
    {
        const auto x = std::sin (c) * 43758.547f;
        return x - std::floor (x);
    };
    EXPECT_EQ (stage.getGrain (0).phase, h (13.534308f));
    EXPECT_EQ (stage.getGrain (0).pan, h (64.229294f));
}

TEST_F (CreativeFXStageTest, DensityPicksThreeToFortyEightGrainsAndOnlyThoseMove)
{
    Granular g;
    g.mix = 1.0f;

    // The count is the rounded 45 * density plus 3, so density 0 gives 3 and density 1 gives 48.
    g.density = 0.0f;
    g.applyTo (stage);
    EXPECT_EQ (stage.getGrainCount(), 3);

    // With three grains playing, index 2 is the last that moves and index 3 the first that must
    // not.
    const auto before = stage.getGrain (3).phase;
    auto buffer = testSignal (64);
    stage.process (buffer);
    // Compared with a new stage, whose grain 2 still has its seeded phase.
    EXPECT_NE (stage.getGrain (2).phase, CreativeFXStage().getGrain (2).phase);
    EXPECT_EQ (stage.getGrain (3).phase, before);

    g.density = 1.0f;
    g.applyTo (stage);
    EXPECT_EQ (stage.getGrainCount(), 48);
}

TEST_F (CreativeFXStageTest, GrainPitchTwentyFourSemitonesUpRunsSixteenTimesFasterThanDown)
{
    // Returns how far the phase of one grain moves in 32 samples. Grains run at slightly different
    // speeds, but both pitches start from the same seeds and so choose the same grain, and its own
    // factor drops out of the ratio.
    auto advanceAt = [] (float pitch)
    {
        CreativeFXStage s;
        s.prepare (stageRate, 512);
        Granular g;
        g.mix = 1.0f;
        g.density = 1.0f;
        g.pitch = pitch;
        g.applyTo (s);

        // The grain furthest from its restart, so that no restart falls in the block.
        int chosen = 0;
        for (int i = 0; i < CreativeFXStage::numGrains; ++i)
            if (s.getGrain (i).phase < s.getGrain (chosen).phase)
                chosen = i;

        const auto start = s.getGrain (chosen).phase;
        // Short on purpose: even 24 semitones up moves the phase by only a few hundredths in 32
        // samples.
        auto buffer = testSignal (32);
        s.process (buffer);
        return (double) s.getGrain (chosen).phase - start;
    };

    const auto up = advanceAt (24.0f);
    const auto down = advanceAt (-24.0f);
    ASSERT_GT (down, 0.0);
    // From -24 to +24 semitones is four octaves, and 2 to the power of 4 is 16. The tolerance
    // allows for the rounding of the small single-precision phase steps.
    EXPECT_NEAR (up / down, 16.0, 0.05);
    EXPECT_NEAR (advanceAt (99.0f), up, 1.0e-9); // clamped to +24
}

TEST_F (CreativeFXStageTest, FreezeKeepsTheHistoryAndTheGrainsKeepPlayingIt)
{
    Granular g;
    g.mix = 1.0f;
    g.applyTo (stage);
    // One second of sound reaches further back than the default grains do, so there is something
    // recorded where they read.
    render (stage, 44100);

    g.freeze = 1.0f;
    g.applyTo (stage);
    // A copy, not a reference; otherwise the comparison below would look at one and the same
    // buffer.
    const auto frozen = stage.getHistory();

    // The input is silent, so whatever sounds afterwards can only come from the history.
    auto silence = makeBuffer (2, 4096, [] (int, int) { return 0.0f; });
    stage.process (silence);

    // Holds exactly because at freeze 1 the new signal has weight 0 and the old value weight 1.
    EXPECT_TRUE (sameSamples (stage.getHistory(), frozen));
    EXPECT_GT (silence.getMagnitude (0, 4096), 0.01f); // the grains still sound from the frozen history
}

TEST_F (CreativeFXStageTest, MaximumFeedbackStaysBoundedAndFinite)
{
    // Both feedbacks are asked for at 100 %, on top of full mixes, so that sound circulates at the
    // highest level the setters permit.
    Granular g;
    g.mix = 1.0f;
    g.feedback = 100.0f;
    g.texture = 1.0f;
    g.density = 1.0f;
    Character c;
    c.shimmerMix = 1.0f;
    c.shimmerFeedback = 100.0f;
    c.crushMix = 0.5f;
    c.width = 2.0f;
    g.applyTo (stage);
    c.applyTo (stage);
    ASSERT_FLOAT_EQ (stage.getGranularFeedback(), 0.88f);

    // A full-scale square wave that flips each 50 samples, with the right channel opposite to the
    // left. That is all side signal, which width 2 pushes to twice the allowed level, so the
    // limiting really has to work.
    auto out = makeBuffer (2, 3 * 44100, [] (int c2, int i) { return (i / 50 + c2) % 2 ? 1.0f : -1.0f; });
    for (int start = 0; start < out.getNumSamples(); start += 512)
    {
        juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), 2, start,
                                        juce::jmin (512, out.getNumSamples() - start));
        stage.process (block);
    }

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < out.getNumSamples(); ++i)
        {
            const auto y = out.getSample (ch, i);
            ASSERT_TRUE (std::isfinite (y) && std::abs (y) <= 1.0f);
            // The frame index also fits the history: 3 * 44100 = 132300 frames have been written
            // and the length is 176400, so exactly the written part is checked.
            const auto h = stage.getHistory().getSample (ch, i);
            ASSERT_TRUE (std::isfinite (h) && std::abs (h) <= 1.0f);
        }
}

//==============================================================================
TEST_F (CreativeFXStageTest, ShimmerRightTapSitsAtItsDistanceBehindTheWritePosition)
{
    Character c;
    c.shimmerMix = 1.0f;
    c.shimmerSize = 0.0f; // t = 0.04 * rate = 1764 samples
    c.applyTo (stage);

    // A single impulse, so the frame at which it comes back shows the delay.
    auto buffer = makeBuffer (2, 4000, [] (int, int i) { return i == 0 ? 0.5f : 0.0f; });
    stage.process (buffer);

    // At frame 1764 the right tap reads frame 0, and the shimmer adds it with a gain of 0.65. The
    // distance is a whole number of samples, so interpolation spreads nothing to the frames beside
    // it. Only the right channel is checked, since the left tap sways.
    EXPECT_NEAR (buffer.getSample (1, 1764), 0.5f * 0.65f, 1.0e-6f);
    EXPECT_EQ (buffer.getSample (1, 1763), 0.0f);
    EXPECT_EQ (buffer.getSample (1, 1765), 0.0f);
}

TEST_F (CreativeFXStageTest, ReadHistoryInterpolatesAndWrapsAnyPosition)
{
    Character c;
    // Keeps the stage active so that it records. Both channels are equal, so there is no side for
    // the width to scale and the ramp reaches the history unchanged.
    c.width = 0.5f;
    c.applyTo (stage);
    auto ramp = makeBuffer (2, 8, [] (int, int i) { return 0.1f * (float) (i + 1); });
    stage.process (ramp); // history [0..7] = the ramp

    const auto n = stage.getHistoryLength();
    // A quarter of the way from sample 2 (0.3) to sample 3 (0.4) is 0.325. The next two lines must
    // land on the same spot after wrapping, with a wider tolerance for the rounding of the larger
    // positions.
    EXPECT_NEAR (stage.readHistory (0, 2.25, n), 0.325f, 1.0e-6f);
    EXPECT_NEAR (stage.readHistory (0, 2.25 + n, n), 0.325f, 1.0e-5f);
    EXPECT_NEAR (stage.readHistory (0, 2.25 - 3.0 * n, n), 0.325f, 1.0e-5f); // more than one length away
    EXPECT_NEAR (stage.readHistory (0, -0.5, n), 0.05f, 1.0e-6f);            // last sample towards the first
    // NaN has no place in the ring, so the answer is silence rather than a bad index.
    EXPECT_EQ (stage.readHistory (0, std::numeric_limits<double>::quiet_NaN(), n), 0.0f);
    EXPECT_EQ (stage.readHistory (7, 1.0, n), stage.readHistory (1, 1.0, n));      // channel limited
    EXPECT_EQ (stage.readHistory (0, 1.0, n * 10), stage.readHistory (0, 1.0, n)); // length limited
    // A length of 0 leaves nothing to read and gives 0.
    EXPECT_EQ (stage.readHistory (0, 1.0, 0), 0.0f);
}

//==============================================================================
TEST_F (CreativeFXStageTest, PrepareSizesFourSecondsAndFallsBackToFortyFourKilohertz)
{
    // length is four times the stored rate, not the requested one.
    struct Case
    {
        double requested, stored;
        int length;
    };
    // 1000 Hz falls back and 1001 Hz is kept, which pins the lower limit between them. One stage
    // goes through all four, so the history has to shrink as well as grow.
    for (const auto& c : { Case{ 48000.0, 48000.0, 192000 }, Case{ 1000.0, 44100.0, 176400 },
                           Case{ 0.0, 44100.0, 176400 }, Case{ 1001.0, 1001.0, 4004 } })
    {
        stage.prepare (c.requested, 256);
        EXPECT_EQ (stage.getSampleRate(), c.stored);
        EXPECT_EQ (stage.getHistoryLength(), c.length);
        EXPECT_EQ (stage.getHistory().getNumChannels(), 2);
        EXPECT_EQ (stage.getHistory().getMagnitude (0, stage.getHistoryLength()), 0.0f);
    }

    // Very low rates get a minimum length: four seconds at 100 Hz would be only 400 samples.
    EXPECT_EQ (CreativeFXStage::historyLengthFor (100.0), 2048);
}

TEST_F (CreativeFXStageTest, EmptyBlocksAndNonFiniteInputLeaveNoTrace)
{
    // Mono bass and the crusher are on because their filters and held values would carry a bad
    // sample on to later ones.
    Character c;
    c.monoBass = 120.0f;
    c.crushMix = 0.5f;
    c.downsample = 8.0f;
    c.applyTo (stage);

    // Two kinds of nothing: channels without frames, and no channels at all. The stage is active,
    // so the unchanged position shows that it handled both as empty and did not just pass them by.
    juce::AudioBuffer<float> empty (2, 0);
    stage.process (empty);
    juce::AudioBuffer<float> noChannels;
    stage.process (noChannels);
    EXPECT_EQ (stage.getWritePosition(), 0);

    auto buffer = testSignal (2048);
    // The very first frame is the worst place, because the crusher takes its first value there and
    // holds it for 8 samples.
    buffer.setSample (0, 0, notANumber);
    buffer.setSample (1, 0, infinity);
    stage.process (buffer);

    // Both channels are bad in this frame and both count as 0, so mono bass has nothing to bring
    // over from the other side.
    EXPECT_EQ (buffer.getSample (0, 0), 0.0f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 2048; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));

    // The filter and hold states were not poisoned: sound comes through after the bad sample.
    EXPECT_GT (buffer.getMagnitude (0, 1024, 1024), 0.1f);
}

TEST_F (CreativeFXStageTest, UnpreparedStageRunsAtTheDefaultRate)
{
    CreativeFXStage fresh;
    Granular g;
    g.mix = 0.5f;
    g.applyTo (fresh);

    // No prepare() was called, so the history and rate set by the constructor must be enough for
    // 16 blocks.
    auto out = render (fresh, 8192);
    EXPECT_EQ (fresh.getWritePosition(), 8192);
    EXPECT_FALSE (sameSamples (out, testSignal (8192)));
}

TEST_F (CreativeFXStageTest, SettingsChangedDuringProcessingAlwaysGiveCleanOutput)
{
    // Ends the writer. It is atomic because one thread sets it while the other polls it.
    std::atomic<bool> done{ false };
    std::thread writer (
        [this, &done]
        {
            // Runs for as long as the render does, so the setters can interrupt a block at any
            // point. The different cycle lengths keep producing new combinations of values.
            for (int k = 0; ! done.load(); ++k)
            {
                Granular g;
                // Given as percent, 0 to 100, so it goes through the setter's conversion too;
                // width below does the same with 0 to 200.
                g.mix = (float) (k % 101);
                g.pitch = (float) (k % 49 - 24);
                g.direction = k % 4;
                g.freeze = (k % 7 == 0) ? 1.0f : 0.0f;
                g.applyTo (stage);
                Character c;
                c.crushMix = (float) (k % 3) * 0.5f;
                c.bits = (float) (k % 16 + 1);
                c.width = (float) (k % 201);
                c.shimmerMix = (float) (k % 5) * 0.25f;
                c.applyTo (stage);
            }
        });

    // Small blocks give the stage more chances to pick up a new set of values. What it sees
    // depends on thread timing, so the checks ask only for finite samples within the limit, not
    // for a particular sound.
    auto out = render (stage, 44100, 128);
    // Must come before join(), which would otherwise wait forever for the writer's loop.
    done = true;
    writer.join();

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (out.getSample (ch, i)) && std::abs (out.getSample (ch, i)) <= 1.0f);
}
