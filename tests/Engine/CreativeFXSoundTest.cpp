// The program's creative block against a plain per-sample reference: the block as it was
// before it was made cheaper, kept here line for line. Its grains pick whole-sample taps, so
// the faster block must give the same samples (the sign of a zero aside).
#include "Engine/CreativeFX.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

namespace
{
constexpr double programRefTwoPi = juce::MathConstants<double>::twoPi;

// Limits before it rounds, because converting a NaN or an out-of-range double to int is undefined.
// The negated comparison is true for NaN, so NaN yields the lower bound. Halves round away from
// zero: 3.5 becomes 4.
int programRefNearest (int lower, int upper, double value) noexcept
{
    if (! (value >= (double) lower))
        return lower;
    if (value > (double) upper)
        return upper;
    return static_cast<int> (std::round (value));
}

// Subtracts a single turn, which keeps the phase within 0..2 pi as long as the increment is not
// negative and stays below one turn per sample.
void programRefAdvance (double& phase, double increment) noexcept
{
    phase += increment;
    if (phase >= programRefTwoPi)
        phase -= programRefTwoPi;
}

/** The creative block of CreativeFX, sample by sample, as it stood. */
class ProgramRefCreative
{
public:
    explicit ProgramRefCreative (double rate)
        : sampleRate (rate)
    {
        // Two seconds of history, 96000 samples at 48 kHz, and at least one so the modulo by the
        // length is valid. Clearing makes taps that reach behind the start read silence.
        textureBuffer.setSize (2, juce::jmax (1, (int) std::ceil (2.0 * sampleRate)));
        textureBuffer.clear();
    }

    // Works in place. The settings are derived again on every call, while the write position, the
    // held samples, the filters and the phases carry over, so consecutive calls continue one
    // stream.
    void process (juce::AudioBuffer<float>& buffer, const PresetFXParameters& fx)
    {
        const auto numChannels = buffer.getNumChannels();
        const auto numSamples = buffer.getNumSamples();

        // Returns before any state is touched, so a skipped call does not advance the delay line
        // or the phases.
        if (numSamples <= 0 || ! CreativeFX::isCreativeFXActive (fx, numChannels))
            return;

        constexpr int maxGrains = 8;
        const auto& c = fx.creative;
        const auto fs = sampleRate;
        const auto stereo = numChannels >= 2;
        const auto len = textureBuffer.getNumSamples();
        // A delay from 1 to len - 1 cannot land on the slot about to be written, and it keeps w -
        // d + len above zero.
        const auto longestDelay = juce::jmax (1, len - 1);

        const auto crushMix = c.bitcrusherMix;
        // The number of steps from 0 to full scale: 5 bits give 2^5 - 1 = 31 and 10 bits give
        // 1023. The lower limit of 1 bit leaves one step, so the division by steps is never by
        // zero.
        const auto steps = std::pow (2.0f, juce::jlimit (1.0f, 16.0f, c.bitcrusherBits)) - 1.0f;
        const auto hold = programRefNearest (1, 64, c.bitcrusherDownsample);
        const auto ringMix = c.ringModMix;
        const auto ringDepth = c.ringModDepth;
        const auto ringIncrement = (double) c.ringModFrequency * programRefTwoPi / fs;
        const auto width = c.stereoWidth;
        const auto monoBassOn = c.monoBassHz > 0.0f;
        // One-pole filter coefficient. 140 Hz at 48 kHz gives 140 * 2 pi / 48000, about 0.0183;
        // the limit of 1 keeps the filter from overshooting its input.
        const auto monoBassCoefficient =
            (float) juce::jlimit (0.0, 1.0, (double) c.monoBassHz * programRefTwoPi / fs);
        const auto shimmerMix = c.shimmerMix;
        const auto shimmerOn = shimmerMix > 0.0f;
        // Size 0.3 gives (0.054 + 0.035) * 48000 = 4272 samples, and size 0.8 gives 8592.
        const auto shimmerDelay =
            programRefNearest (1, longestDelay, ((double) c.shimmerSize * 0.18 + 0.035) * fs);
        const auto shimmerFeedback = c.shimmerFeedback;
        const auto granularMix = c.granularMix;
        const auto granularOn = granularMix > 0.0f;
        const auto grainSize = programRefNearest (1, longestDelay, (double) c.granularSizeMs * 0.001 * fs);
        // Between 1 and 8 grains: density 0.5 gives 3.5, rounded to 4, plus 1 makes 5. The upper
        // limit matches the fixed arrays below.
        const auto grains = programRefNearest (0, maxGrains - 1, (double) c.granularDensity * 7.0) + 1;
        const auto spray =
            programRefNearest (0, len / 2, (double) c.granularSpray * c.granularSizeMs * 0.003 * fs);
        const auto pitchRatio = std::pow (2.0, (double) c.granularPitch / 12.0);
        // Negative rates become 0, since programRefAdvance wraps only at the top of the range.
        const auto motionIncrement = juce::jmax ((double) c.granularMotionRate, 0.0) * programRefTwoPi / fs;
        const auto texture = juce::jmax (c.granularTexture, 0.1f);
        const auto direction = c.granularDirection;
        const auto freeze = c.granularFreeze;
        const auto grainFeedback = juce::jlimit (0.0f, 0.92f, c.granularFeedback);

        std::array<double, maxGrains> grainDistance{};
        std::array<float, maxGrains> leftTapWeight{}, rightTapWeight{}, leftPan{}, rightPan{};

        for (int j = 0; j < grains; ++j)
        {
            // Spreads the grains evenly over 0..1. A lone grain gets 0, which avoids dividing by
            // zero.
            const auto k = grains > 1 ? (float) j / (float) (grains - 1) : 0.0f;
            // A raised cosine over the grain index, 0 at both ends and 1 in the middle. The left
            // weight rises with it from 0.65 to 1 while the right weight falls from 1 to 0.65.
            const auto window = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * k);
            const auto pan = (k - 0.5f) * c.granularSpread;

            // Taps lie between 0.35 and 1.3 grain sizes back, divided by the pitch ratio. An
            // octave down has ratio 0.5 and doubles the distance. Pitch changes only this
            // distance; each grain still reads one whole sample.
            grainDistance[(size_t) j] = (0.95 * k + 0.35) * grainSize / juce::jmax (pitchRatio, 0.25);
            leftTapWeight[(size_t) j] = 0.35f * window + 0.65f;
            rightTapWeight[(size_t) j] = (1.0f - window) * 0.35f + 0.65f;
            // Panning only attenuates the far side. With spread 0.9 the last grain has pan 0.45,
            // so left is 0.55 and right stays 1.
            leftPan[(size_t) j] = juce::jlimit (0.0f, 1.0f, 1.0f - juce::jmax (pan, 0.0f));
            rightPan[(size_t) j] = juce::jlimit (0.0f, 1.0f, 1.0f + juce::jmin (pan, 0.0f));
        }

        auto* left = buffer.getWritePointer (0);
        auto* right = stereo ? buffer.getWritePointer (1) : nullptr;
        auto* textureLeft = textureBuffer.getWritePointer (0);
        // In mono the right pointer aliases the left, so the reads below stay valid; the write to
        // the right is guarded by stereo.
        auto* textureRight = stereo ? textureBuffer.getWritePointer (1) : textureLeft;
        auto w = writePosition;

        for (int i = 0; i < numSamples; ++i)
        {
            auto e = left[i];
            auto f = stereo ? right[i] : e;

            // The counter survives between calls, so the hold pattern does not restart at block
            // edges. With a hold of 3 new values are taken at samples 0, 3, 6 and so on. This runs
            // even at a mix of 0.
            if (holdCounter <= 0)
            {
                // With 31 steps an input of 0.5 becomes 15.5, rounds to 16 and comes out as 16 /
                // 31, about 0.516.
                heldLeft = std::round (juce::jlimit (-1.0f, 1.0f, e) * steps) / steps;
                heldRight = std::round (juce::jlimit (-1.0f, 1.0f, f) * steps) / steps;
                holdCounter = hold;
            }
            --holdCounter;
            e += (heldLeft - e) * crushMix;
            f += (heldRight - f) * crushMix;

            // Depth 0 gives a constant 1 and leaves the signal alone; depth 0.9 swings between
            // -0.8 and 1.
            const auto ring = (float) std::sin (ringPhase) * ringDepth + (1.0f - ringDepth);
            programRefAdvance (ringPhase, ringIncrement);
            e += (ring * e - e) * ringMix;
            f += (ring * f - f) * ringMix;

            if (stereo)
            {
                if (monoBassOn)
                {
                    lowLeft += (e - lowLeft) * monoBassCoefficient;
                    lowRight += (f - lowRight) * monoBassCoefficient;
                    // Replaces each channel's low band with the average of both and leaves the
                    // rest in place. Coming before the width step, the shared lows cancel in the
                    // side signal and are not widened.
                    const auto monoLow = (lowLeft + lowRight) / 2.0f;
                    e += monoLow - lowLeft;
                    f += monoLow - lowRight;
                }
                // Width 1 restores the input, 0 folds to mono, and 1.6 enlarges the left-right
                // difference by 60 percent.
                const auto side = (e - f) / 2.0f * width;
                const auto mid = (e + f) / 2.0f;
                e = mid + side;
                f = mid - side;
            }

            if (shimmerOn || granularOn)
            {
                // Adding len first keeps the dividend positive, because % in C++ takes the sign of
                // the dividend.
                const auto r1 = (w - shimmerDelay + len) % len;
                const auto delayedLeft = textureLeft[r1];
                const auto delayedRight = textureRight[r1];

                if (granularOn)
                {
                    const auto motion = std::sin (motionPhase) * c.granularMotionDepth * grainSize;
                    auto sumLeft = 0.0f;
                    auto sumRight = 0.0f;

                    for (int j = 0; j < grains; ++j)
                    {
                        // Repeatable noise made from the grain number, the index in this call and
                        // the write position. Since i restarts with each call, the reference and
                        // the tested block must receive the same block split. The sum is formed in
                        // double and narrowed before the sine, which affects the exact result.
                        const auto noise = std::sin ((float) (j * 12.9898 + i * 0.017 + w * 0.0009));
                        // Maps noise from -1..1 to a whole number of samples in 0..spray.
                        const auto offset = (int) std::round ((noise / 2.0f + 0.5f) * (float) spray);

                        auto sign = 1;
                        // Direction 1 subtracts the offset for every grain, 2 alternates by grain
                        // number, 3 follows the sign of the noise, and other values add it.
                        if (direction == 1)
                            sign = -1;
                        else if (direction == 2)
                            sign = (j % 2 == 0) ? 1 : -1;
                        else if (direction == 3)
                            sign = noise >= 0.0f ? 1 : -1;

                        // A subtracted offset can exceed the grain distance; the absolute value
                        // folds the result back into the past. An offset of 3240 with a distance
                        // of 505 and no motion gives 2735 samples.
                        const auto distance =
                            std::abs (std::round ((offset + motion) * sign + grainDistance[(size_t) j]));
                        const auto d = programRefNearest (1, longestDelay, distance);
                        const auto p = (w - d + len) % len;

                        const auto leftTap = leftTapWeight[(size_t) j] * textureLeft[p];
                        const auto rightTap = stereo ? textureRight[p] : leftTap;

                        sumLeft += leftPan[(size_t) j] * leftTap;
                        // Float multiplication is not associative, so regrouping these factors
                        // could change the last bit and break the exact comparison.
                        sumRight += rightTapWeight[(size_t) j] * rightTap * rightPan[(size_t) j];
                    }

                    // Advances once per sample, after the grain loop, so the grains of one sample
                    // share the same motion.
                    programRefAdvance (motionPhase, motionIncrement);

                    // Blends the grain average with the dry signal by texture, then moves e
                    // towards that blend by the mix. At mix 1 and texture 0.4, 60 percent of the
                    // dry signal remains.
                    e += granularMix * (texture * sumLeft / (float) grains + (1.0f - texture) * e - e);
                    f += granularMix * (texture * sumRight / (float) grains + (1.0f - texture) * f - f);
                }

                if (shimmerOn)
                {
                    // A second tap at about half the delay: for 4272 samples it reads 2136 back.
                    // Both taps are added at half weight on top of the signal.
                    const auto r2 = (r1 + shimmerDelay / 2) % len;
                    e += shimmerMix * (textureLeft[r2] / 2.0f + delayedLeft / 2.0f);
                    f += shimmerMix * (textureRight[r2] / 2.0f + delayedRight / 2.0f);
                }

                // Written after the taps are read. By now e already contains the grains and the
                // shimmer, so they recirculate even without the feedback terms. Freeze keeps a
                // share of what the slot held one buffer length ago, and the limit of 2 bounds the
                // loop.
                textureLeft[w] = juce::jlimit (-2.0f, 2.0f,
                                               freeze * textureLeft[w] + (1.0f - freeze) * e +
                                                   delayedLeft * shimmerFeedback * shimmerMix +
                                                   grainFeedback * e * granularMix);

                if (stereo)
                    textureRight[w] = juce::jlimit (-2.0f, 2.0f,
                                                    freeze * textureRight[w] + (1.0f - freeze) * f +
                                                        delayedRight * shimmerFeedback * shimmerMix +
                                                        grainFeedback * f * granularMix);

                // Moves on only while shimmer or grains are on, so otherwise the stored audio
                // stays where it is.
                w = (w + 1) % len;
            }

            left[i] = juce::jlimit (-2.0f, 2.0f, e);

            if (stereo)
                right[i] = juce::jlimit (-2.0f, 2.0f, f);
        }

        writePosition = w;
    }

private:
    double sampleRate;
    juce::AudioBuffer<float> textureBuffer;
    // A holdCounter of 0 makes the first sample load the held values before they are used.
    int writePosition = 0, holdCounter = 0;
    float heldLeft = 0.0f, heldRight = 0.0f, lowLeft = 0.0f, lowRight = 0.0f;
    double ringPhase = 0.0, motionPhase = 0.0;
};

struct ProgramSoundCase
{
    const char* name;
    // Applied to freshly constructed parameters, so settings a case does not mention keep their
    // defaults.
    std::function<void (PresetFXParameters::Creative&)> set;
    bool noise; // the engine benchmark's noise block, else two tones
};

std::vector<ProgramSoundCase> programSoundCases()
{
    using C = PresetFXParameters::Creative;
    return {
        { "engine benchmark: granular + shimmer",
          [] (C& c)
          {
              // Density 1 gives the full eight grains.
              c.granularMix = 0.5f;
              c.granularDensity = 1.0f;
              c.granularSpray = 0.3f;
              c.granularMotionDepth = 0.2f;
              c.shimmerMix = 0.4f;
          },
          true },
        { "bitcrusher alone",
          [] (C& c)
          {
              c.bitcrusherMix = 0.7f;
              c.bitcrusherBits = 5.0f;
              c.bitcrusherDownsample = 3.0f;
          },
          true },
        { "ring modulator alone",
          [] (C& c)
          {
              c.ringModMix = 0.8f;
              c.ringModFrequency = 440.0f;
              c.ringModDepth = 0.9f;
          },
          false },
        { "width and mono bass", [] (C& c) { c.stereoWidth = 1.6f, c.monoBassHz = 140.0f; }, false },
        { "shimmer alone",
          [] (C& c)
          {
              c.shimmerMix = 0.5f;
              c.shimmerSize = 0.3f;
              c.shimmerFeedback = 0.6f;
          },
          true },
        { "preset: every effect, grains in every direction",
          [] (C& c)
          {
              // Turns on the stages together, so their order counts as well: crusher, ring, mono
              // bass, width, grains, shimmer. Direction 3 makes the sign depend on the noise.
              c.bitcrusherMix = 0.25f;
              c.bitcrusherBits = 10.0f;
              c.bitcrusherDownsample = 2.0f;
              c.ringModMix = 0.5f;
              c.ringModFrequency = 90.0f;
              c.ringModDepth = 0.7f;
              c.stereoWidth = 1.3f;
              c.monoBassHz = 90.0f;
              c.shimmerMix = 0.35f;
              c.shimmerSize = 0.8f;
              c.shimmerFeedback = 0.7f;
              c.granularMix = 0.8f;
              c.granularSizeMs = 45.0f;
              c.granularTexture = 0.4f;
              c.granularFreeze = 0.2f;
              c.granularDensity = 0.7f;
              c.granularSpray = 0.5f;
              c.granularPitch = 7.0f;
              c.granularSpread = 0.9f;
              c.granularFeedback = 0.4f;
              c.granularMotionRate = 3.0f;
              c.granularMotionDepth = 0.6f;
              c.granularDirection = 3;
          },
          false },
        { "preset: reverse, then alternating grains",
          [] (C& c)
          {
              // Density 0.5 gives five grains, and -12 semitones doubles their distances.
              c.granularMix = 1.0f;
              c.granularDensity = 0.5f;
              c.granularSpray = 1.0f;
              c.granularPitch = -12.0f;
              c.granularDirection = 1;
          },
          true },
        { "preset: alternating grains",
          [] (C& c)
          {
              c.granularMix = 0.6f;
              // 200 ms is 9600 samples, so the farthest grain starts from a distance of 1.3 * 9600
              // = 12480 samples.
              c.granularSizeMs = 200.0f;
              c.granularDirection = 2;
              c.granularMotionDepth = 0.4f;
          },
          false },
    };
}

juce::AudioBuffer<float> programSoundInput (bool noise, int frames, double rate)
{
    juce::AudioBuffer<float> input (2, frames);

    if (noise)
    {
        juce::AudioBuffer<float> block (2, 512);
        // The fixed seed gives the same noise on each run. The left channel is drawn first and the
        // right continues the sequence, so the two differ.
        juce::Random random (42);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                block.setSample (ch, i, 0.25f * (2.0f * random.nextFloat() - 1.0f));

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < frames; ++i)
                input.setSample (ch, i, block.getSample (ch, i % 512));
    }
    else
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < frames; ++i)
            {
                const auto t = (double) i / rate;
                // The low tones differ between the channels, which gives the width and mono bass
                // steps a side signal. The peaks stay within 0.45 + 0.25 = 0.7, below the
                // crusher's clipping point.
                input.setSample (ch, i,
                                 (float) (0.45 * std::sin (programRefTwoPi * (ch == 0 ? 110.0 : 167.0) * t) +
                                          0.25 * std::sin (programRefTwoPi * 2345.0 * t)));
            }
    }

    return input;
}
} // namespace

//==============================================================================
TEST (CreativeFXSound, CreativeBlockAgreesWithThePerSampleReference)
{
    constexpr double rate = 48000.0;
    // 24064 frames, about half a second, so even the 8592-sample shimmer delay returns audio that
    // was written during the run.
    constexpr int frames = 47 * 512; // whole blocks: the grains' noise follows the place in the block
    constexpr int blockSize = 512;

    for (const auto& c : programSoundCases())
    {
        SCOPED_TRACE (c.name);

        PresetFXParameters fx;
        c.set (fx.creative);

        // Both sides are built anew for each case, so no delay line or phase carries over from the
        // previous one.
        CreativeFX block;
        block.prepare (rate, 2);
        ProgramRefCreative reference (rate);

        auto expected = programSoundInput (c.noise, frames, rate);
        auto actual = expected;
        // Copied before the loop, which overwrites the other two buffers in place.
        const auto input = expected;

        for (int start = 0; start < frames; start += blockSize)
        {
            // These buffers own no memory: they point into the long ones at start, so the results
            // land there directly.
            juce::AudioBuffer<float> e (expected.getArrayOfWritePointers(), 2, start, blockSize);
            juce::AudioBuffer<float> a (actual.getArrayOfWritePointers(), 2, start, blockSize);
            reference.process (e, fx);
            block.processCreativeFX (a, fx);
        }

        auto changed = 0.0f;
        // Counting reports one failure per case with its extent, instead of one for each differing
        // sample.
        auto mismatches = 0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < frames; ++i)
            {
                changed =
                    juce::jmax (changed, std::abs (expected.getSample (ch, i) - input.getSample (ch, i)));
                if (expected.getSample (ch, i) != actual.getSample (ch, i))
                    ++mismatches;
            }

        EXPECT_GT (changed, 0.01f); // the case does something to the sound
        EXPECT_EQ (mismatches, 0);
    }
}
