/*
 * Feeds short buffers of noise or constants through a CreativeFX object and compares the result
 * with hand-worked values, a second run or the untouched input. The fixture gives each of its
 * tests a fresh object prepared at 48 kHz with the mixes off, so a test turns on just the stages
 * it needs. Phases, the crusher's hold counter and the recorded texture live in the object and
 * carry over from block to block, so the order of calls inside a test matters. The last test
 * builds its own objects and runs extreme settings at four sample rates.
 */
#include "Engine/CreativeFX.h"
#include "RenderHelpers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

namespace
{
constexpr double fs = 48000.0;

// The fixed seed makes two calls with the same arguments return the same samples. Channel 1
// continues the random sequence where channel 0 stopped, so the sides differ. nextFloat gives 0 up
// to but not including 1, which maps to -amplitude up to just below +amplitude.
juce::AudioBuffer<float> noiseBuffer (int channels, int samples, float amplitude = 0.8f, int seed = 7)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, samples);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * amplitude);

    return buffer;
}

// With a constant input the output of a gain stage shows its gain directly, and separate side
// values give a known mid and side.
juce::AudioBuffer<float> constantBuffer (int samples, float left, float right)
{
    juce::AudioBuffer<float> buffer (2, samples);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), left, samples);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (1), right, samples);
    return buffer;
}

// The bitcrusher's 16-bit quantisation of a value, clipped to +/-1.
float quantised16 (float x) { return std::round (juce::jlimit (-1.0f, 1.0f, x) * 65535.0f) / 65535.0f; }

// GoogleTest builds a new fixture for each test, so phases, counters and texture start from their
// prepared state whatever ran before.
class CreativeFXTest : public ::testing::Test
{
protected:
    void SetUp() override { fx.prepare (fs, 2); }

    CreativeFX fx;
    PresetFXParameters params; // every mix 0, width 1, mono bass 0
};
} // namespace

//==============================================================================
TEST_F (CreativeFXTest, WithEveryMixAtZeroBothBlocksLeaveTheAudioBitIdentical)
{
    // Everything but the mixes is far from neutral.
    params.flanger.rateHz = 50.0f;
    params.flanger.depth = 1.5f;
    params.flanger.feedback = -2.0f;
    params.tremolo.rateHz = 5.0f;
    params.tremolo.depth = 1.0f;
    params.autoPan.depth = 1.0f;
    params.creative.bitcrusherBits = 1.0f;
    params.creative.bitcrusherDownsample = 8.0f;
    params.creative.ringModDepth = 1.0f;
    params.creative.stereoWidth = 1.0005f; // within the width stage's dead band
    params.creative.granularFeedback = 0.9f;
    params.creative.granularFreeze = 1.0f;

    // The address is kept to show later that processing did not reallocate the texture.
    const auto* textureData = fx.getTextureBuffer().getReadPointer (0);
    const auto input = noiseBuffer (2, 512);
    auto buffer = input;

    // The blocks run in place on the same buffer, so even a tiny change would add up over three
    // passes.
    for (int block = 0; block < 3; ++block)
    {
        fx.processModulationFX (buffer, params);
        fx.processCreativeFX (buffer, params);
    }

    // Bit identity is stricter than a tolerance: it demands that a stage at mix 0 is skipped,
    // since arithmetic with a neutral gain could still round a sample.
    EXPECT_TRUE (RenderHelpers::bitIdentical (buffer, input));
    EXPECT_EQ (fx.getTextureBuffer().getReadPointer (0), textureData);
    // Skipped stages must not move their state either. A position, counter or phase other than 0
    // would mean that a muted stage still ran and would start somewhere else when its mix comes
    // up.
    EXPECT_EQ (fx.getTextureWritePosition(), 0);
    EXPECT_EQ (fx.getCrushHoldCounter(), 0);
    EXPECT_EQ (fx.getRingPhase(), 0.0);
    EXPECT_EQ (fx.getTremoloPhase(), 0.0);

    // The flanger's settings are still applied, limited.
    const auto flanger = fx.getFlanger().getParameters();
    EXPECT_EQ (flanger.algorithm, KDSP::Flanger);
    // The three values given above lie outside the range: 50 Hz becomes 20, a depth of 1.5 becomes
    // 100 percent and a feedback of -2 becomes -100 percent.
    EXPECT_DOUBLE_EQ (flanger.lfoRateHz, 20.0);
    EXPECT_DOUBLE_EQ (flanger.lfoDepthPercent, 100.0);
    EXPECT_DOUBLE_EQ (flanger.feedbackPercent, -100.0);
}

TEST_F (CreativeFXTest, BlocksDoNothingWithoutSamplesChannelsOrSampleRate)
{
    // This object never gets a prepare call, so it has no sample rate and its texture holds no
    // samples. The mixes are on, so a missing guard would alter the buffer.
    CreativeFX unprepared;
    params.creative.bitcrusherMix = 1.0f;
    params.creative.bitcrusherBits = 1.0f;
    params.tremolo.mix = 1.0f;
    params.tremolo.depth = 1.0f;

    const auto input = noiseBuffer (2, 64);
    auto buffer = input;
    unprepared.processModulationFX (buffer, params);
    unprepared.processCreativeFX (buffer, params);
    EXPECT_TRUE (RenderHelpers::bitIdentical (buffer, input));
    EXPECT_EQ (unprepared.getTextureBuffer().getNumSamples(), 0);

    // Here the object is prepared and the block is empty. The stages that are switched on must
    // leave their phase and counter where they were.
    juce::AudioBuffer<float> empty (2, 0);
    fx.processModulationFX (empty, params);
    fx.processCreativeFX (empty, params);
    EXPECT_EQ (fx.getTremoloPhase(), 0.0);
    EXPECT_EQ (fx.getCrushHoldCounter(), 0);
}

TEST_F (CreativeFXTest, PrepareSizesAndClearsTheTextureReallocatingOnlyOnAChange)
{
    EXPECT_EQ (fx.getSampleRate(), fs);
    EXPECT_EQ (fx.getTextureBuffer().getNumChannels(), 2);
    // Two seconds at 48 kHz: 2 x 48000 = 96000.
    EXPECT_EQ (fx.getTextureBuffer().getNumSamples(), 96000);

    // Shimmer needs the recording, so turning it on makes the block write its 300 samples to the
    // texture.
    params.creative.shimmerMix = 0.5f;
    auto buffer = noiseBuffer (2, 300);
    fx.processCreativeFX (buffer, params);
    EXPECT_EQ (fx.getTextureWritePosition(), 300);

    const auto* data = fx.getTextureBuffer().getReadPointer (0);
    // The size comes out the same as before, so the memory must be kept, while the content and the
    // write position are cleared. The pointer taken just above tells the two apart.
    fx.prepare (fs, 1); // still two channels of two seconds
    EXPECT_EQ (fx.getTextureBuffer().getReadPointer (0), data);
    EXPECT_EQ (fx.getTextureWritePosition(), 0);
    EXPECT_EQ (fx.getTextureBuffer().getMagnitude (0, 96000), 0.0f);

    // The fractional rate checks the order of the arithmetic: 2 x 44100.5 = 88201, whereas cutting
    // the rate to 44100 first would give 88200. Six channels exceed the minimum of two, so the
    // texture grows.
    fx.prepare (44100.5, 6);
    EXPECT_EQ (fx.getTextureBuffer().getNumChannels(), 6);
    EXPECT_EQ (fx.getTextureBuffer().getNumSamples(), 88201);

    // A block with more channels than prepared for reshapes the texture as a fallback.
    fx.prepare (fs, 2);
    // Shimmer is still on from above, so this block has to record a third channel. The position of
    // 100 afterwards shows that writing began at 0 in the reshaped texture.
    auto wide = noiseBuffer (3, 100);
    fx.processCreativeFX (wide, params);
    EXPECT_EQ (fx.getTextureBuffer().getNumChannels(), 3);
    EXPECT_EQ (fx.getTextureBuffer().getNumSamples(), 96000);
    EXPECT_EQ (fx.getTextureWritePosition(), 100);
}

TEST_F (CreativeFXTest, OneChannelSkipsAutoPanAndWidthAndWritesOnlyChannelZero)
{
    params.autoPan.mix = 1.0f;
    params.autoPan.depth = 1.0f;
    params.autoPan.rateHz = 5.0f;

    // Panning needs two sides, so a mono block must pass untouched and leave the pan phase at 0
    // even with mix and depth at full.
    const auto mono = noiseBuffer (1, 512);
    auto buffer = mono;
    fx.processModulationFX (buffer, params);
    EXPECT_TRUE (RenderHelpers::bitIdentical (buffer, mono));
    EXPECT_EQ (fx.getAutoPanPhase(), 0.0);

    // Every creative stage on: the mono result equals the left side of a stereo block whose
    // sides are equal, where width and mono bass change nothing.
    auto& c = params.creative;
    c.bitcrusherMix = 0.5f;
    c.bitcrusherBits = 6.0f;
    c.bitcrusherDownsample = 3.0f;
    c.ringModMix = 0.5f;
    c.ringModDepth = 0.7f;
    // With equal sides the side signal is 0, so any width returns the mid, which is the input
    // itself. That is why the stereo object can serve as the reference for a mono one that skips
    // the stage.
    c.stereoWidth = 0.0f;
    c.monoBassHz = 200.0f;
    c.shimmerMix = 0.4f;
    c.granularMix = 0.6f;
    c.granularSpray = 0.3f;
    c.granularMotionDepth = 0.5f;

    // The reference is a separate object because both keep their own texture, phases and counters.
    // Anything the grain spray draws must therefore come out the same in two objects prepared
    // alike.
    CreativeFX stereoFX;
    stereoFX.prepare (fs, 2);
    juce::AudioBuffer<float> stereo (2, 512);
    stereo.copyFrom (0, 0, mono, 0, 0, 512);
    stereo.copyFrom (1, 0, mono, 0, 0, 512);

    // Eight blocks make 4096 samples, so the state carried between blocks is compared as well.
    // Both buffers are refilled each time because processing overwrites them.
    for (int block = 0; block < 8; ++block)
    {
        buffer = mono;
        fx.processCreativeFX (buffer, params);

        auto stereoBlock = stereo;
        stereoFX.processCreativeFX (stereoBlock, params);
        // The comparison is byte by byte and stops the test at the first difference, as later
        // blocks would differ too once the recordings have parted.
        ASSERT_EQ (
            std::memcmp (buffer.getReadPointer (0), stereoBlock.getReadPointer (0), 512 * sizeof (float)), 0)
            << block;
    }

    // The texture keeps two channels even for mono use. Channel 1 must stay silent, and the check
    // on channel 0 shows that recording took place at all.
    EXPECT_EQ (fx.getTextureBuffer().getMagnitude (1, 0, fx.getTextureBuffer().getNumSamples()), 0.0f);
    EXPECT_GT (fx.getTextureBuffer().getMagnitude (0, 0, fx.getTextureBuffer().getNumSamples()), 0.0f);
}

TEST_F (CreativeFXTest, SixteenBitsStillQuantiseAndClipTheHeldValue)
{
    // Bits and downsample stay at their defaults, which the expected values take as 16 bits
    // without holding. The mix alone must switch the stage on.
    params.creative.bitcrusherMix = 1.0f;

    // The first two values lie beyond +/-1 and must clip. The last is below one step: 0.00001 x
    // 65535 is about 0.66, which rounds to 1 and comes out as 1 / 65535, about 0.000015.
    const float input[] = { 1.5f, -1.7f, 0.3f, 0.123456f, -0.5f, 0.00001f };
    juce::AudioBuffer<float> buffer (2, (int) std::size (input));
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (int ch = 0; ch < 2; ++ch)
            buffer.setSample (ch, i, input[i]);

    fx.processCreativeFX (buffer, params);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        EXPECT_NEAR (buffer.getSample (0, i), quantised16 (input[i]), 1.0e-7) << i;
        EXPECT_NEAR (buffer.getSample (1, i), quantised16 (input[i]), 1.0e-7) << i;
    }

    // 0.3 x 65535 is about 19660.5, between two steps, so quantising has to move the value.
    // Equality would mean that the stage was bypassed.
    EXPECT_NE (buffer.getSample (0, 2), 0.3f);
    EXPECT_NEAR (buffer.getSample (0, 0), 1.0f, 1.0e-7);
}

TEST_F (CreativeFXTest, DownsampleHoldsEachValueForItsCountAcrossBlocks)
{
    params.creative.bitcrusherMix = 1.0f;
    params.creative.bitcrusherDownsample = 4.0f;

    std::vector<float> output;
    // Blocks of three against a hold of four make the holds straddle the block borders, so the
    // counter and the held value must survive from one call to the next.
    for (int block = 0; block < 4; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 3);
        for (int i = 0; i < 3; ++i)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, i, 0.01f * (float) (block * 3 + i + 1));

        fx.processCreativeFX (buffer, params);
        for (int i = 0; i < 3; ++i)
            output.push_back (buffer.getSample (0, i));
    }

    // The integer division finds the start of each hold. For n = 7, (7 / 4) * 4 + 1 = 5, so the
    // output is still 0.05, the value taken at n = 4 in the second block.
    for (size_t n = 0; n < output.size(); ++n)
        EXPECT_NEAR (output[n], quantised16 (0.01f * (float) ((n / 4) * 4 + 1)), 1.0e-6) << n;
}

TEST_F (CreativeFXTest, RingModulatorNeedsBothMixAndDepth)
{
    params.creative.ringModMix = 1.0f;
    // A depth of 0 must bypass the stage and leave its phase at 0. The second half relies on both:
    // the buffer still holds the constants, and the sine starts at its origin.
    params.creative.ringModDepth = 0.0f;
    params.creative.ringModFrequency = 1000.0f;

    const auto input = constantBuffer (256, 0.5f, -0.25f);
    auto buffer = input;
    fx.processCreativeFX (buffer, params);
    EXPECT_TRUE (RenderHelpers::bitIdentical (buffer, input));
    EXPECT_EQ (fx.getRingPhase(), 0.0);

    params.creative.ringModDepth = 1.0f;
    fx.processCreativeFX (buffer, params);

    // One cycle lasts 48 samples, so the output is 0 at sample 0 and would reach the full input
    // value at sample 12. Steps of 17 share no factor with 48 and so test different points of the
    // cycle.
    const auto increment = 1000.0 * juce::MathConstants<double>::twoPi / fs;
    for (int i = 0; i < 256; i += 17)
    {
        EXPECT_NEAR (buffer.getSample (0, i), 0.5 * std::sin (i * increment), 1.0e-5) << i;
        EXPECT_NEAR (buffer.getSample (1, i), -0.25 * std::sin (i * increment), 1.0e-5) << i;
    }
}

TEST_F (CreativeFXTest, WidthZeroIsMonoAndWidthTwoDoublesTheSide)
{
    // The output is mid plus or minus width times side. For width 2 that is 0.3 + 0.4 = 0.7 and
    // 0.3 - 0.4 = -0.1; for width 0.5 it is 0.3 + 0.1 = 0.4 and 0.3 - 0.1 = 0.2.
    struct Case
    {
        float width, left, right;
    };

    // Sides 0.5 and 0.1: mid 0.3, side 0.2.
    const Case cases[] = { { 0.0f, 0.3f, 0.3f }, { 2.0f, 0.7f, -0.1f }, { 0.5f, 0.4f, 0.2f } };

    for (const auto& c : cases)
    {
        params.creative.stereoWidth = c.width;
        auto buffer = constantBuffer (64, 0.5f, 0.1f);
        fx.processCreativeFX (buffer, params);
        EXPECT_NEAR (buffer.getSample (0, 63), c.left, 1.0e-6) << c.width;
        EXPECT_NEAR (buffer.getSample (1, 63), c.right, 1.0e-6) << c.width;
    }
}

TEST_F (CreativeFXTest, MonoBassMakesTheLowsOfBothSidesCommon)
{
    params.creative.monoBassHz = 200.0f;

    // A constant is all low: once the filters settle both sides carry the mean.
    auto buffer = constantBuffer (48000, 0.6f, -0.2f);
    fx.processCreativeFX (buffer, params);
    // The mean is (0.6 - 0.2) / 2 = 0.2. Only the last sample of the second is read, because the
    // jump at the start holds high frequencies that stay separate until the filters settle.
    EXPECT_NEAR (buffer.getSample (0, 47999), 0.2f, 1.0e-4);
    EXPECT_NEAR (buffer.getSample (1, 47999), 0.2f, 1.0e-4);
}

TEST_F (CreativeFXTest, OutputsAreLimitedToPlusMinusTwo)
{
    params.creative.stereoWidth = 2.0f;
    auto buffer = constantBuffer (16, 1.5f, -1.5f); // side 1.5, doubled to 3
    fx.processCreativeFX (buffer, params);
    EXPECT_EQ (buffer.getSample (0, 15), 2.0f);
    EXPECT_EQ (buffer.getSample (1, 15), -2.0f);

    // Width goes back to 1 so that the crusher alone drives the level past the limit; a width of 2
    // would double the side of 3 to 6 before limiting.
    params.creative.stereoWidth = 1.0f;
    params.creative.bitcrusherMix = 0.5f;
    buffer = constantBuffer (16, 5.0f, -5.0f); // halfway to the clipped +/-1: +/-3
    fx.processCreativeFX (buffer, params);
    EXPECT_EQ (buffer.getSample (0, 15), 2.0f);
    EXPECT_EQ (buffer.getSample (1, 15), -2.0f);
}

TEST_F (CreativeFXTest, ShimmerTapsTheRecordedOutputAcrossBlocks)
{
    params.creative.shimmerMix = 1.0f;
    params.creative.shimmerSize = 0.0f; // 35 ms: 1680 samples, the nearer tap at 840
    params.creative.shimmerFeedback = 0.0f;

    std::vector<float> left;
    // Four blocks of 512 put the impulse in the first block, the near tap at 840 in the second and
    // the far tap at 1680 in the fourth, so both taps read what earlier calls recorded.
    for (int block = 0; block < 4; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        if (block == 0)
            buffer.setSample (0, 0, 1.0f);

        fx.processCreativeFX (buffer, params);
        for (int i = 0; i < 512; ++i)
            left.push_back (buffer.getSample (0, i));
    }

    // The dry signal stays at full level at mix 1: shimmer is added to it and does not replace it.
    EXPECT_EQ (left[0], 1.0f);
    EXPECT_EQ (left[839], 0.0f);
    // Each tap weighs 0.5. The recording holds the output, so even with feedback at 0 this 0.5 is
    // read again 840 samples later and adds 0.25 to the far tap, which makes 0.75 at sample 1680.
    EXPECT_FLOAT_EQ (left[840], 0.5f);
    EXPECT_EQ (left[841], 0.0f);
    EXPECT_FLOAT_EQ (left[1680], 0.5f + 0.5f * 0.5f); // the far tap and the echo of the near one
    EXPECT_EQ (fx.getTextureWritePosition(), 2048);
}

TEST_F (CreativeFXTest, OneGrainWeighsItsTapsByWindowZero)
{
    // Fill the texture with constant sides, barely touched by a faint shimmer.
    params.creative.shimmerMix = 1.0e-6f;
    // 4800 samples are more than the 1344 the grain reaches back, so its first reads fall on known
    // constants and not on cleared texture.
    auto seed = constantBuffer (4800, 0.8f, 0.4f);
    fx.processCreativeFX (seed, params);

    // One grain, read 0.35 of a grain (1344 samples) back: only seeded content is read at first.
    params.creative.shimmerMix = 0.0f;
    params.creative.granularMix = 1.0f;
    params.creative.granularTexture = 1.0f;
    params.creative.granularDensity = 0.0f;

    // Left keeps 0.65 x 0.8 = 0.52 at both spreads. Right is 0.5 x 0.4 = 0.2 at spread 1 and the
    // full 0.4 at spread 0. The two passes make 512 samples together, too few for the reads to get
    // past the seeded part.
    for (const auto spread : { 1.0f, 0.0f })
    {
        params.creative.granularSpread = spread;
        auto buffer = constantBuffer (256, 0.8f, 0.4f);
        fx.processCreativeFX (buffer, params);

        for (int i = 0; i < 256; i += 51)
        {
            EXPECT_NEAR (buffer.getSample (0, i), 0.65f * 0.8f, 1.0e-4) << spread;
            EXPECT_NEAR (buffer.getSample (1, i), (1.0f - spread / 2.0f) * 0.4f, 1.0e-4) << spread;
        }
    }
}

TEST_F (CreativeFXTest, TremoloShapesUseThePhaseBeforeItAdvances)
{
    // A third of a turn per sample: phases 0, 2 pi / 3, 4 pi / 3.
    params.tremolo.mix = 1.0f;
    params.tremolo.depth = 1.0f;
    params.tremolo.rateHz = 20.0f;

    struct Case
    {
        int waveform;
        float gains[3];
    };

    const auto sine = std::sqrt (3.0f) / 2.0f;
    // The gain is 1 - (wave + 1) / 2 at full depth, so a wave of -1 leaves the level alone and +1
    // silences it. A third of a turn into the saw the wave is -1/3 and the gain 2/3; the sine
    // there is 0.866 and the gain about 0.067.
    const Case cases[] = {
        { 2, { 1.0f, 2.0f / 3.0f, 1.0f / 3.0f } }, // rising saw from -1
        { 1, { 0.0f, 0.0f, 1.0f } },               // square, +1 from a sine of 0
        { 0, { 0.5f, 1.0f - (sine + 1.0f) / 2.0f, 1.0f - (1.0f - sine) / 2.0f } }, // sine
        { 7, { 0.5f, 1.0f - (sine + 1.0f) / 2.0f, 1.0f - (1.0f - sine) / 2.0f } }, // others: sine
    };

    for (const auto& c : cases)
    {
        // At a sample rate of 60 Hz a 20 Hz tremolo moves a third of a turn per sample. The
        // expected gains require phase 0 at the start of each case, so prepare runs anew for each
        // waveform.
        fx.prepare (60.0, 2);
        params.tremolo.waveform = c.waveform;
        auto buffer = constantBuffer (3, 1.0f, -1.0f);
        fx.processModulationFX (buffer, params);

        for (int i = 0; i < 3; ++i)
        {
            // The right side has the opposite sign and must get the same gain, as tremolo moves
            // both sides together.
            EXPECT_NEAR (buffer.getSample (0, i), c.gains[i], 1.0e-6) << c.waveform << " " << i;
            EXPECT_NEAR (buffer.getSample (1, i), -c.gains[i], 1.0e-6) << c.waveform << " " << i;
        }

        // Three thirds make a full turn, give or take rounding, so this checks the wrap at 2 pi.
        EXPECT_GE (fx.getTremoloPhase(), 0.0);
        EXPECT_LT (fx.getTremoloPhase(), juce::MathConstants<double>::twoPi);
    }
}

TEST_F (CreativeFXTest, AutoPanOnlyEverTurnsASideDownByUpToHalf)
{
    params.autoPan.mix = 1.0f;
    params.autoPan.depth = 1.0f;
    params.autoPan.rateHz = 20.0f;

    // 4800 samples are 0.1 s, two full turns at 20 Hz, so each side passes through its lowest
    // gain.
    const auto input = noiseBuffer (2, 4800);
    auto buffer = input;
    fx.processModulationFX (buffer, params);

    auto smallestRatio = 1.0f;
    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            const auto in = std::abs (input.getSample (ch, i));
            const auto out = std::abs (buffer.getSample (ch, i));
            ASSERT_LE (out, in) << ch << " " << i;
            // The small slack allows for rounding when the gain sits exactly at one half.
            ASSERT_GE (out, in * 0.5f - 1.0e-7f) << ch << " " << i;
            // Very quiet samples are left out, as their ratio would be dominated by rounding and a
            // zero input would divide by zero.
            if (in > 0.1f)
                smallestRatio = juce::jmin (smallestRatio, out / in);
        }
    }

    // The bounds above would also hold for a bypassed stage. This one requires the gain to come
    // down close to one half.
    EXPECT_LT (smallestRatio, 0.51f);
}

TEST_F (CreativeFXTest, FlangerBlendsByItsMix)
{
    params.flanger.mix = 0.5f;
    params.flanger.rateHz = 0.5f;
    params.flanger.depth = 0.5f;
    params.flanger.feedback = 0.3f;

    auto buffer = noiseBuffer (2, 2048);
    const auto input = buffer;
    fx.processModulationFX (buffer, params);
    // The flanged waveform itself is not predicted. The test asks that the output changes and
    // stays finite, and that the settings arrive in percent.
    EXPECT_FALSE (RenderHelpers::bitIdentical (buffer, input));

    for (int i = 0; i < 2048; ++i)
        ASSERT_TRUE (std::isfinite (buffer.getSample (0, i)));

    const auto flanger = fx.getFlanger().getParameters();
    EXPECT_DOUBLE_EQ (flanger.lfoRateHz, 0.5);
    EXPECT_NEAR (flanger.lfoDepthPercent, 50.0, 1.0e-9);
    // The tolerance is wider here because 0.3 has no exact float: the value is off by about 1.2e-6
    // after scaling to percent.
    EXPECT_NEAR (flanger.feedbackPercent, 30.0, 1.0e-5);
}

//==============================================================================
TEST (CreativeFXExtremes, NoSettingAtItsLimitsGivesNaNInfinityOrDenormals)
{
    PresetFXParameters loud;
    loud.flanger = { 1.0f, 20.0f, 1.0f, 1.0f, 0.1f };
    loud.tremolo = { 1.0f, 20.0f, 1.0f, 1 };
    loud.autoPan = { 1.0f, 20.0f, 1.0f };
    // c refers into loud, so the assignments below must come before the copies made from loud
    // further down.
    auto& c = loud.creative;
    c.bitcrusherMix = 1.0f;
    c.bitcrusherBits = 1.0f;
    c.bitcrusherDownsample = 64.0f;
    c.ringModMix = 1.0f;
    c.ringModFrequency = 5000.0f;
    c.ringModDepth = 1.0f;
    c.stereoWidth = 2.0f;
    c.monoBassHz = 500.0f;
    c.shimmerMix = 1.0f;
    c.shimmerSize = 1.0f;
    c.shimmerFeedback = 1.0f;
    c.granularMix = 1.0f;
    c.granularSizeMs = 500.0f;
    c.granularTexture = 1.0f;
    c.granularFreeze = 1.0f;
    c.granularDensity = 1.0f;
    c.granularSpray = 1.0f;
    c.granularPitch = 24.0f;
    c.granularSpread = 1.0f;
    c.granularFeedback = 1.0f;
    c.granularMotionRate = 8.0f;
    c.granularMotionDepth = 1.0f;
    c.granularDirection = 3;

    // A copy of loud with some settings moved to their other end. Those not named here, such as
    // the mixes and the shimmer feedback, keep their loud values.
    auto small = loud;
    small.flanger = { 1.0f, 0.01f, 1.0f, -1.0f, 0.1f };
    small.tremolo = { 1.0f, 0.01f, 1.0f, 2 };
    small.autoPan = { 1.0f, 0.01f, 1.0f };
    small.creative.bitcrusherBits = 16.0f;
    small.creative.bitcrusherDownsample = 1.0f;
    small.creative.ringModFrequency = 0.1f;
    small.creative.stereoWidth = 0.0f;
    small.creative.shimmerSize = 0.0f;
    small.creative.granularSizeMs = 5.0f;
    small.creative.granularTexture = 0.0f;
    small.creative.granularFreeze = 0.0f;
    small.creative.granularPitch = -24.0f;
    small.creative.granularSpread = 0.0f;
    small.creative.granularMotionRate = 0.0f;
    small.creative.granularDirection = 2;

    // The shortest feedback loop with every feedback at full: the recording would run away.
    auto runaway = loud;
    runaway.creative.shimmerSize = 0.0f;
    runaway.creative.granularDirection = 1;
    // With the crusher off, its clipping at +/-1 takes no part in holding the level down.
    runaway.creative.bitcrusherMix = 0.0f;

    // Zero passes; any other value must be finite and at least FLT_MIN, the smallest normal float.
    // Denormals fail because they can slow processing badly.
    const auto isSound = [] (float x) { return std::isfinite (x) && (x == 0.0f || std::abs (x) >= FLT_MIN); };

    for (const auto rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (const auto* settings : { &loud, &small, &runaway })
        {
            // A new object for each of the twelve runs, so no recording or phase leaks from one
            // setting into the next.
            CreativeFX fx;
            fx.prepare (rate, 2);

            const auto blockSize = 1024;
            // The cast applies to the product, so the division is between integers: at 48 kHz
            // 240000 / 1024 gives 234 blocks, of which 234 / 5 = 46 are loud.
            const auto blocks = (int) (5.0 * rate) / blockSize; // one second loud, then silence
            juce::Random random (3);

            for (int block = 0; block < blocks; ++block)
            {
                juce::AudioBuffer<float> buffer (2, blockSize);
                // The long silence lets the feedback tails and filters fade, which is when
                // denormals would appear.
                const auto amplitude = block < blocks / 5 ? 1.0f : 0.0f;
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * amplitude);

                fx.processModulationFX (buffer, *settings);
                fx.processCreativeFX (buffer, *settings);

                for (int ch = 0; ch < 2; ++ch)
                {
                    for (int i = 0; i < blockSize; ++i)
                    {
                        const auto x = buffer.getSample (ch, i);
                        ASSERT_TRUE (isSound (x)) << rate << " block " << block << " " << x;
                        ASSERT_LE (std::abs (x), 2.0f);
                    }
                }
            }

            // A bad value in the recording could come out in a later block, so the texture is
            // scanned too, once at the end of each run because it is long.
            const auto& texture = fx.getTextureBuffer();
            for (int ch = 0; ch < texture.getNumChannels(); ++ch)
                for (int i = 0; i < texture.getNumSamples(); ++i)
                    ASSERT_TRUE (isSound (texture.getSample (ch, i))) << rate;
        }
    }
}
