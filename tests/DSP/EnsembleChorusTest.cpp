/*
 * Checks the chorus voice, then the ensemble built from four of them, against values worked out by
 * hand. The voice tests take the path apart: a fractional all-pass read from a delay buffer, a
 * one-pole smoother, and an LFO and depth that set the read distance. Expected impulse responses
 * are built as all-pass lists and run through the same smoothing as the voice, so a mismatch
 * points at the read or the smoother. The ensemble tests add the two switchable pairs, the 1.4
 * gain on the wet signal and the DC blocker, then check mono against stereo, rebuilding, and decay
 * to exact zero.
 */
#include <DSP/EnsembleChorus.h>
#include <DSP/EnsembleChorusVoice.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// The two weights add up to 1, so the smoother passes a steady level unchanged and only slows
// changes.
constexpr float smoothNew = 0.24872541f;
constexpr float smoothOld = 0.7512746f;
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Zero passes, since it is classed apart from the subnormals; NaN, infinity and subnormals fail.
// Subnormals are finite, so isfinite alone would let them through.
bool isCleanNumber (float v) { return std::isfinite (v) && std::fpclassify (v) != FP_SUBNORMAL; }

/** The voice's smoothing stage applied to a list of all-pass outputs. */
std::vector<float> smoothed (const std::vector<float>& allPass)
{
    // The state starts at 0, like a fresh voice. For an input of 0.9 then 0.19 the outputs are
    // about 0.224 and 0.215.
    std::vector<float> out;
    float state = 0.0f;

    for (const auto y : allPass)
        out.push_back (state = smoothNew * y + smoothOld * state);

    return out;
}

// The length is twice the delay in whole samples: 44100 Hz x 7 ms is 308.7, cut to 308, giving
// 616. Doubling after the cut matters, as 2 x 308.7 would give 617.
TEST (EnsembleChorusVoice, BuildsABufferOfTwiceTheNominalDelay)
{
    struct Case
    {
        float sampleRate, delayMs;
        int expectedLength;
    };

    // A rate or delay too small for one sample (or not a number) still gets a two-sample buffer.
    const Case cases[] = { { 44100.0f, 7.0f, 616 },   { 48000.0f, 12.0f, 1152 }, { 1000.0f, 10.0f, 20 },
                           { 192000.0f, 8.0f, 3072 }, { 10.0f, 7.0f, 2 },        { 0.0f, 7.0f, 2 },
                           { nan, 7.0f, 2 },          { 44100.0f, -5.0f, 2 } };

    for (const auto& c : cases)
    {
        EnsembleChorusVoice voice (c.sampleRate, true, 0.5f, c.delayMs);
        EXPECT_EQ (voice.getBufferLength(), c.expectedLength)
            << c.sampleRate << " Hz, " << c.delayMs << " ms";
        EXPECT_EQ (voice.getWritePosition(), c.expectedLength - 1) << "writing starts at the last element";
    }

    // The flag picks the end the LFO starts from. The increment is 4 x rate / sample rate, because
    // a full trip from +1 to -1 and back covers 4 units.
    EnsembleChorusVoice up (44100.0f, true, 0.5f, 7.0f), down (44100.0f, false, 0.5f, 7.0f);
    EXPECT_EQ (up.getLfoValue(), 1.0f);
    EXPECT_EQ (down.getLfoValue(), -1.0f);
    EXPECT_EQ (up.getDepth(), 0.3f);
    EXPECT_FLOAT_EQ (up.getLfoIncrement(), 4.0f * 0.5f / 44100.0f);
}

// A rate of 0 freezes the LFO, so the delay stays constant and the output can be computed by hand.
// At 1 kHz one millisecond is one sample.
TEST (EnsembleChorusVoice, ImpulsesMatchTheHandComputedAllPassRead)
{
    struct Case
    {
        float delayMs, depth;
        int firstEcho; // frames until the impulse is read
        float c;       // 1 - fractional part of the delay
    };

    // At 1 kHz with the LFO held at +1 the delay is 0.7 x delayMs x depth samples:
    // 10 ms at depth 0.3 -> 2.1 samples; 11 ms at depth 1 -> 7.7 (the farthest a voice reads);
    // a depth of 5 is held at 1.
    const Case cases[] = { { 10.0f, 0.3f, 2, 0.9f }, { 11.0f, 1.0f, 7, 0.3f }, { 11.0f, 5.0f, 7, 0.3f } };

    for (const auto& c : cases)
    {
        EnsembleChorusVoice voice (1000.0f, true, 0.0f, c.delayMs);
        voice.setDepth (c.depth);

        // All-pass: y = c x[n] + x[n + 1] - c y': the impulse enters with weight c, then 1 - c^2,
        // then rings down by -c per sample.
        std::vector<float> allPass ((size_t) c.firstEcho, 0.0f);
        // For a delay of 2.1 samples, c is 0.9 and the list runs 0, 0, 0.9, 0.19, -0.171 and so
        // on.
        allPass.push_back (c.c);
        allPass.push_back (1.0f - c.c * c.c);

        for (int i = 0; i < 4; ++i)
            allPass.push_back (-c.c * allPass.back());

        const auto expected = smoothed (allPass);

        for (size_t i = 0; i < expected.size(); ++i)
        {
            const float x = i == 0 ? 1.0f : 0.0f;
            // The voice takes a pointer to its input sample. Each call moves the voice on by one
            // frame, so it must be called exactly once per expected value.
            const auto out = voice.process (&x);
            EXPECT_NEAR (out, expected[i], 2.0e-6f)
                << c.delayMs << " ms, depth " << c.depth << ", frame " << i;
            EXPECT_EQ (voice.getLastOutput(), out);
        }

        // The jmin repeats the voice's own limit on depth: 11 ms at depth 5 must read 7.7 samples
        // back, not 38.5.
        EXPECT_NEAR (voice.getLastDelaySamples(), 0.7f * c.delayMs * juce::jmin (c.depth, 1.0f), 1.0e-5f);
    }
}

// Besides ordinary rates the list holds a negative one, NaN and infinity. Any of them reaching the
// LFO unchecked could push the read position outside the buffer.
TEST (EnsembleChorusVoice, NeverReadsFartherBackThanSevenTenthsOfTheNominalDelay)
{
    // The owner may pass any rate and depth; the voice keeps both sane.
    for (const float sampleRate : { 44100.0f, 48000.0f, 96000.0f, 192000.0f, 100.0f })
        for (const float delayMs : { 7.0f, 12.0f })
            for (const float rate : { 0.01f, 0.5f, 20.0f, 1000.0f, 1.0e9f, -3.0f, nan, inf })
                for (const float depth : { 1.0f, 7.0f })
                {
                    EnsembleChorusVoice voice (sampleRate, false, 0.5f, delayMs);
                    voice.setLfoIncrementFromRate (rate);
                    voice.setDepth (depth);
                    ASSERT_EQ (voice.getDepth(), 1.0f);

                    // The unrounded delay is kept for the distance limits, while n is the voice's
                    // whole-sample count that sizes the buffer.
                    const auto nominal = sampleRate * delayMs * 0.001f;
                    const auto n = voice.getNominalDelaySamples();
                    auto longest = 0.0f;

                    for (int i = 0; i < 20000; ++i)
                    {
                        // A repeating ramp from -3 to 3, so the voice is also driven above full
                        // scale.
                        const float x = (float) (i % 7) - 3.0f;
                        const auto out = voice.process (&x);
                        ASSERT_TRUE (isCleanNumber (out))
                            << sampleRate << " Hz, rate " << rate << ", frame " << i;
                        longest = juce::jmax (longest, voice.getLastDelaySamples());
                    }

                    const auto context = std::to_string (sampleRate) + " Hz, " + std::to_string (delayMs) +
                                         " ms, rate " + std::to_string (rate);
                    EXPECT_LE (longest, 0.7f * nominal * 1.000001f) << context;
                    // An all-pass read needs two neighbouring samples, the farther one at floor
                    // (delay) + 1. At 44100 Hz and 12 ms the delay reaches about 370.4, so that
                    // tap sits 371 back, well inside 2 x 529.
                    EXPECT_LE (std::floor (longest) + 1.0f, (float) (2 * n))
                        << "both taps inside 2 N: " << context;
                    EXPECT_GE (voice.getLastDelaySamples(), 0.0f);

                    // Only 20 and 1000 Hz get past this test. Slower rates may not finish half a
                    // cycle in 20000 frames: at 192 kHz that is about 0.1 s, two cycles at 20 Hz
                    // but a small part of one at 0.5 Hz.
                    if (rate >= 20.0f && std::isfinite (rate) && rate < 1.0e6f)
                    {
                        EXPECT_GT (longest, 0.69f * nominal)
                            << "a moving LFO reaches the far end: " << context;
                    }
                }
}

//==============================================================================
TEST (EnsembleChorus, BuildsItsFourVoices)
{
    struct VoiceCase
    {
        float lfoStart, rateHz, delayMs;
    };

    // Voices 0 and 1 share one rate and start at opposite ends of the LFO; voices 2 and 3 do the
    // same at the other rate.
    const VoiceCase table[] = {
        { 1.0f, 0.5f, 7.0f }, { -1.0f, 0.5f, 12.0f }, { -1.0f, 0.83f, 8.0f }, { 1.0f, 0.83f, 7.0f }
    };
    EnsembleChorus chorus (48000.0);

    EXPECT_TRUE (chorus.isPairAEnabled());
    EXPECT_FALSE (chorus.isPairBEnabled());

    for (int i = 0; i < EnsembleChorus::numVoices; ++i)
    {
        const auto& voice = chorus.getVoice (i);
        const auto& expected = table[i];
        EXPECT_EQ (voice.getLfoValue(), expected.lfoStart) << "voice " << i;
        EXPECT_EQ (voice.getRateHz(), expected.rateHz) << "voice " << i;
        EXPECT_EQ (voice.getDelayMs(), expected.delayMs) << "voice " << i;
        EXPECT_EQ (voice.getSampleRate(), 48000.0f);
        EXPECT_FLOAT_EQ (voice.getLfoIncrement(), expected.rateHz * 4.0f / 48000.0f) << "voice " << i;
        // At 48 kHz these delays are whole numbers of samples, such as 7 x 48 = 336, so the cast
        // loses nothing.
        EXPECT_EQ (voice.getNominalDelaySamples(), (int) (expected.delayMs * 48.0f)) << "voice " << i;
    }
}

TEST (EnsembleChorus, RateAndDepthReachEveryVoice)
{
    EnsembleChorus chorus (44100.0);
    // Each pair is the depth passed in and the depth the voices must hold, limited to 0 to 1.
    const std::pair<float, float> depths[] = { { 0.6f, 0.6f }, { 1.5f, 1.0f }, { -0.2f, 0.0f } };

    for (const auto& [depth, expectedDepth] : depths)
    {
        chorus.setRateAndDepth (2.0f, depth);

        for (int i = 0; i < EnsembleChorus::numVoices; ++i)
        {
            // One call replaces the separate 0.5 and 0.83 Hz rates by 2 Hz in all four voices,
            // hence 2 x 4 = 8 over the sample rate.
            EXPECT_FLOAT_EQ (chorus.getVoice (i).getLfoIncrement(), 8.0f / 44100.0f) << "voice " << i;
            EXPECT_EQ (chorus.getVoice (i).getDepth(), expectedDepth) << "voice " << i;
        }
    }
}

/** An ensemble at 1 kHz with its LFOs held, fed an impulse on the left. At depth 0.3 voice 0
    (7 ms, LFO +1) reads 1.47 samples back (c = 0.53) and voice 2 (8 ms, LFO -1) 0.24 (c = 0.76). */
class EnsembleChorusImpulse : public ::testing::Test
{
protected:
    // Runs before each test on a newly built chorus, so the delay lines start empty and the LFOs
    // stay at their starting ends.
    void SetUp() override { chorus.setRateAndDepth (0.0f, 0.3f); }

    std::pair<std::vector<float>, std::vector<float>> run (int frames)
    {
        std::vector<float> left, right;

        for (int i = 0; i < frames; ++i)
        {
            // processStereo overwrites both arguments with its output, so they are set again each
            // frame.
            auto l = i == 0 ? 1.0f : 0.0f, r = 0.0f;
            chorus.processStereo (l, r);
            left.push_back (l);
            right.push_back (r);
        }

        return { left, right };
    }

    EnsembleChorus chorus{ 1000.0 };
};

TEST_F (EnsembleChorusImpulse, PairAAddsTheDCBlockedVoiceToItsSide)
{
    const auto [left, right] = run (4);

    // Voice 0: all-pass 0, 0.53, 1 - 0.53^2, then -0.53 times that; smoothed; DC blocked.
    const auto s = smoothed ({ 0.0f, 0.53f, 1.0f - 0.53f * 0.53f, -0.53f * (1.0f - 0.53f * 0.53f) });
    // The blocker is y = x - previous x + 0.995 x previous y. Its history is 0 at frame 1, so the
    // first value passes whole: 0.2487 x 0.53 is about 0.132, or 0.185 after the 1.4 gain.
    const auto dc1 = s[1];
    const auto dc2 = s[2] - s[1] + 0.995f * dc1;
    const auto dc3 = s[3] - s[2] + 0.995f * dc2;

    EXPECT_EQ (left[0], 1.0f);
    EXPECT_NEAR (left[1], 1.4f * dc1, 1.0e-6f);
    EXPECT_NEAR (left[2], 1.4f * dc2, 1.0e-6f);
    EXPECT_NEAR (left[3], 1.4f * dc3, 1.0e-6f);
    EXPECT_EQ (right, std::vector<float> (4, 0.0f)) << "nothing crosses to the other side";
}

TEST_F (EnsembleChorusImpulse, PairBChainsAfterPairA)
{
    chorus.setPairBEnabled (true);
    const auto [left, right] = run (2);

    // Frame 1: voice 0 gives 0.24872541 x 0.53; voice 2 reads the impulse through its second tap
    // (all-pass 1), giving 0.24872541; the last DC blocker takes their sum.
    EXPECT_EQ (left[0], 1.0f);
    // About 1.4 x 0.2487 x 1.53 = 0.533. The dry impulse has already passed at frame 0, so this is
    // wet signal alone.
    EXPECT_NEAR (left[1], 1.4f * smoothNew * (1.0f + 0.53f), 1.0e-6f);
    EXPECT_EQ (right[1], 0.0f);
}

TEST_F (EnsembleChorusImpulse, WithBothPairsOffTheInputPassesUnchanged)
{
    // Pair B is off from construction, so switching off A is enough. The comparison is exact, so
    // no DC blocker may touch the signal in this state.
    chorus.setPairAEnabled (false);
    const auto [left, right] = run (20);

    std::vector<float> impulse (20, 0.0f);
    impulse[0] = 1.0f;
    EXPECT_EQ (left, impulse);
    EXPECT_EQ (right, std::vector<float> (20, 0.0f));
}

TEST (EnsembleChorus, MonoIsTheLeftResultOfTheSameInputOnBothSides)
{
    // Two objects are needed because each call advances the LFOs and delay lines; one object
    // serving both calls would see each sample twice.
    EnsembleChorus mono (44100.0), stereo (44100.0);

    for (auto* chorus : { &mono, &stereo })
    {
        chorus->setPairBEnabled (true);
        chorus->setRateAndDepth (3.0f, 0.8f);
    }

    juce::Random random (3);

    for (int i = 0; i < 5000; ++i)
    {
        const auto x = random.nextFloat() - 0.5f;
        auto l = x, r = x;
        stereo.processStereo (l, r);
        ASSERT_EQ (mono.processMono (x), l) << "frame " << i;
    }
}

TEST (EnsembleChorus, RebuildStartsAfreshForTheNewRate)
{
    EnsembleChorus chorus (44100.0);
    chorus.setRateAndDepth (5.0f, 1.0f);
    chorus.setPairBEnabled (true);

    for (int i = 0; i < 3000; ++i)
    {
        auto l = std::sin ((float) i * 0.1f), r = -l;
        chorus.processStereo (l, r);
    }

    chorus.rebuildVoices (96000.0);
    // 96000 Hz x 7 ms is 672 samples, doubled for the buffer.
    EXPECT_EQ (chorus.getVoice (0).getBufferLength(), 2 * 672);
    EXPECT_EQ (chorus.getVoice (1).getLfoValue(), -1.0f);
    // The rate is back at the voice's own 0.83 Hz, not the 5 Hz set above, so a caller that wants
    // another rate has to set it again after a rebuild.
    EXPECT_FLOAT_EQ (chorus.getVoice (2).getLfoIncrement(), 0.83f * 4.0f / 96000.0f);
    EXPECT_TRUE (chorus.isPairBEnabled()) << "the pair switches belong to the owner";

    for (int i = 0; i < 100; ++i)
    {
        auto l = 0.0f, r = 0.0f;
        chorus.processStereo (l, r);
        ASSERT_EQ (l, 0.0f) << "voices and DC blockers hold no old audio";
        ASSERT_EQ (r, 0.0f);
    }
}

TEST (EnsembleChorus, ExtremesStayFiniteAndSilenceEndsInExactZero)
{
    juce::Random random (11);

    for (const double sampleRate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (const float rate : { 0.01f, 10.0f, 20.0f })
            for (const float depth : { 0.05f, 1.0f, 3.0f })
            {
                EnsembleChorus chorus (sampleRate);
                chorus.setPairBEnabled (true);
                chorus.setRateAndDepth (rate, depth);
                // A tenth of a second of noise fills the voices, then two seconds of silence let
                // the tails run out.
                const auto noiseFrames = (int) sampleRate / 10;
                const auto frames = noiseFrames + (int) sampleRate * 2;
                float l = 0.0f, r = 0.0f;

                for (int i = 0; i < frames; ++i)
                {
                    const auto x = i < noiseFrames ? random.nextFloat() * 2.0f - 1.0f : 0.0f;
                    l = x;
                    r = -x;
                    chorus.processStereo (l, r);

                    if (! isCleanNumber (l) || ! isCleanNumber (r))
                        FAIL() << sampleRate << " Hz, rate " << rate << ", depth " << depth << ", frame "
                               << i;
                }

                // A plain 0.995 decay would not get here: below 100 of the smallest subnormal
                // steps, the product rounds back to the same value. The tail has to be flushed to
                // 0.
                EXPECT_EQ (l, 0.0f) << sampleRate << " Hz, rate " << rate << ", depth " << depth;
                EXPECT_EQ (r, 0.0f) << sampleRate << " Hz, rate " << rate << ", depth " << depth;
            }
}
} // namespace
