/*
 * Adds modulation and creative effects to a block in place, sample by sample, on its first two
 * channels. prepare has to bring a positive rate first, since both processing methods return at
 * once without one. processModulationFX applies flanger, tremolo and auto-pan in that order.
 * processCreativeFX crushes, ring-modulates and widens the sample, mixes in taps from
 * textureBuffer, a circular recording of its own output, and records the result there again with
 * feedback. Phases, counters and filter states live in members, so the sound carries on from one
 * block to the next.
 */
#include "CreativeFX.h"

#include "CreativeFXKernels.h"

#include <array>
#include <cmath>

namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;
constexpr int maxGrains = 8;

// Two seconds of texture.
int textureLengthFor (double sampleRate) noexcept
{
    // At least one sample even at a rate of 0, so that position 0 exists; 48000 Hz gives 96000
    // samples.
    return juce::jmax (1, (int) std::ceil (2.0 * sampleRate));
}

// The nearest integer (halves away from zero), limited; limited first so that nothing outside
// the int range is ever converted. NaN gives the lower limit.
void advancePhase (double& phase, double increment) noexcept
{
    phase += increment;

    if (phase >= twoPi)
        phase -= twoPi;
}
} // namespace

//==============================================================================
void CreativeFX::prepare (double newSampleRate, int numChannels)
{
    sampleRate = newSampleRate;

    // Without a positive rate the flanger is left alone, and both processing methods refuse to run
    // until a later prepare brings one.
    if (sampleRate > 0.0)
        flanger.reset (sampleRate);

    tremoloPhase = 0.0;
    autoPanPhase = 0.0;
    ringPhase = 0.0;
    grainMotionPhase = 0.0;

    // Two channels even for a mono layout, so a later stereo block finds room for its right side
    // without a resize.
    const auto channels = juce::jmax (numChannels, 2);
    const auto length = textureLengthFor (sampleRate);

    if (textureBuffer.getNumChannels() != channels || textureBuffer.getNumSamples() != length)
        textureBuffer.setSize (channels, length);

    // When the size is unchanged no setSize runs, so without this the shimmer and the grains would
    // replay the previous sound.
    textureBuffer.clear();
    textureWritePosition = 0;
    // At 0 the next crushed sample takes a fresh pair at once, which is why the held values need
    // no reset.
    crushHoldCounter = 0;
    monoBassLowLeft = 0.0f;
    monoBassLowRight = 0.0f;
}

//==============================================================================
void CreativeFX::processModulationFX (juce::AudioBuffer<float>& buffer, const PresetFXParameters& fx)
{
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    if (numChannels <= 0 || numSamples <= 0 || sampleRate <= 0.0)
        return;

    juce::ScopedNoDenormals noDenormals;

    // Fractions become percentages here, a depth of 0.5 turning into 50. The settings are handed
    // over before the early return below, so the flanger follows the preset even while its mix is
    // 0.
    KDSP::ModulatedDelaySettings flangerSettings;
    flangerSettings.algorithm = KDSP::Flanger;
    flangerSettings.lfoRateHz = juce::jlimit (0.01, 20.0, (double) fx.flanger.rateHz);
    flangerSettings.lfoDepthPercent = juce::jlimit (0.0, 100.0, (double) fx.flanger.depth * 100.0);
    flangerSettings.feedbackPercent = juce::jlimit (-100.0, 100.0, (double) fx.flanger.feedback * 100.0);
    flanger.setParameters (flangerSettings);

    // Radians per sample: 5 Hz at 48000 Hz is about 0.00065. The 20 Hz ceiling keeps the step far
    // below a full turn at audio rates, so a single wrap in advancePhase is enough.
    const auto tremoloIncrement = juce::jlimit (0.01, 20.0, (double) fx.tremolo.rateHz) * twoPi / sampleRate;
    const auto autoPanIncrement = juce::jlimit (0.01, 20.0, (double) fx.autoPan.rateHz) * twoPi / sampleRate;

    const auto flangerMix = fx.flanger.mix;
    const auto tremoloMix = fx.tremolo.mix;
    const auto autoPanMix = fx.autoPan.mix;
    const auto stereo = numChannels >= 2;
    const auto flangerOn = flangerMix > 0.0f;
    const auto tremoloOn = tremoloMix > 0.0f;
    const auto autoPanOn = autoPanMix > 0.0f && stereo;

    if (! (flangerOn || tremoloOn || autoPanOn))
        return; // every sample would be written back unchanged

    auto* left = buffer.getWritePointer (0);
    auto* right = stereo ? buffer.getWritePointer (1) : nullptr;

    for (int i = 0; i < numSamples; ++i)
    {
        auto a = left[i];
        // In mono the left sample stands in for the right, so the flanger still gets a frame of
        // two; the second result is dropped.
        auto b = stereo ? right[i] : a;

        if (flangerOn)
        {
            const float in[2] = { a, b };
            float out[2] = { a, b };
            flanger.processFrame (in, out, 2, 2);
            a += (out[0] - a) * flangerMix;
            b += (out[1] - b) * flangerMix;
        }

        if (tremoloOn)
        {
            // The shape is taken from the phase before it advances.
            auto s = (float) std::sin (tremoloPhase);

            // Waveform 1 squares the sine, 2 ramps from -1 to 1 over a cycle, and other values
            // keep the sine.
            if (fx.tremolo.waveform == 1)
                s = s >= 0.0f ? 1.0f : -1.0f;
            else if (fx.tremolo.waveform == 2)
                s = (float) (tremoloPhase / twoPi * 2.0 - 1.0);

            advancePhase (tremoloPhase, tremoloIncrement);

            // The gain swings between 1 and 1 - mix * depth: with mix 1 and depth 0.5, s = -1
            // gives 1, s = 0 gives 0.75 and s = 1 gives 0.5.
            const auto gain = 1.0f - tremoloMix * fx.tremolo.depth * (s + 1.0f) / 2.0f;
            a *= gain;
            b *= gain;
        }

        if (autoPanOn)
        {
            // Each side is only ever turned down.
            const auto d = (float) std::sin (autoPanPhase) * autoPanMix * fx.autoPan.depth;
            // With d = 0.5 the left gain is 0.75, while the right one, 1.25, is cut to 1.
            a *= juce::jlimit (0.0f, 1.0f, (2.0f - d) / 2.0f);
            b *= juce::jlimit (0.0f, 1.0f, (2.0f + d) / 2.0f);
            advancePhase (autoPanPhase, autoPanIncrement);
        }

        left[i] = a;

        if (stereo)
            right[i] = b;
    }
}

//==============================================================================
bool CreativeFX::isCreativeFXActive (const PresetFXParameters& fx, int numChannels) noexcept
{
    const auto& c = fx.creative;

    // A width within 0.001 of 1 counts as neutral. processCreativeFX does nothing when this is
    // false, so an effect added there must also be listed here to be heard on its own.
    return c.bitcrusherMix > 0.0f || (c.ringModMix > 0.0f && c.ringModDepth > 0.0f) ||
           (numChannels >= 2 && (std::abs (c.stereoWidth - 1.0f) > 0.001f || c.monoBassHz > 0.0f)) ||
           c.shimmerMix > 0.0f || c.granularMix > 0.0f;
}

// Works out the block's constants and each grain's weights first, then takes every sample through
// crush, ring, width, grains and shimmer. Each step works on the result of the one before, and the
// recording takes the final mix.
void CreativeFX::processCreativeFX (juce::AudioBuffer<float>& buffer, const PresetFXParameters& fx)
{
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    if (numChannels <= 0 || numSamples <= 0 || sampleRate <= 0.0 || ! isCreativeFXActive (fx, numChannels))
        return;

    juce::ScopedNoDenormals noDenormals;

    const auto& c = fx.creative;
    const auto fs = sampleRate;
    const auto stereo = numChannels >= 2;

    // Sized by prepare; reshaped here only when the block does not fit what prepare made.
    if (textureBuffer.getNumChannels() < numChannels || textureBuffer.getNumSamples() < (int) std::floor (fs))
    {
        // The two seconds made by prepare pass the length test, so this runs only for a block with
        // more channels than prepare sized for. setSize may then allocate, and the recording
        // starts again from silence.
        const auto length = textureLengthFor (fs);

        if (textureBuffer.getNumChannels() != numChannels || textureBuffer.getNumSamples() != length)
            textureBuffer.setSize (numChannels, length);

        textureBuffer.clear();
        textureWritePosition = 0;
    }

    //==============================================================================
    const auto len = textureBuffer.getNumSamples();
    // A delay of the full length would wrap onto the slot about to be written; anything shorter
    // needs only one correction by len.
    const auto longestDelay = juce::jmax (1, len - 1);

    const auto crushMix = c.bitcrusherMix;
    // 8 bits give 255 steps. The lower limit of 1 bit keeps the count at 1 or more, because
    // crushSample divides by it.
    const auto steps = std::pow (2.0f, juce::jlimit (1.0f, 16.0f, c.bitcrusherBits)) - 1.0f;
    const auto hold = CreativeFXKernels::nearestLimited (1, 64, c.bitcrusherDownsample);

    const auto ringMix = c.ringModMix;
    const auto ringDepth = c.ringModDepth;
    const auto ringIncrement = (double) c.ringModFrequency * twoPi / fs;
    const auto ringAudible = ringMix != 0.0f && ringDepth != 0.0f;

    const auto width = c.stereoWidth;
    const auto monoBassOn = c.monoBassHz > 0.0f;
    // One-pole coefficient, about 0.0157 for 120 Hz at 48000 Hz; the limit of 1 keeps the low from
    // overshooting its input.
    const auto monoBassCoefficient = (float) juce::jlimit (0.0, 1.0, (double) c.monoBassHz * twoPi / fs);

    const auto shimmerMix = c.shimmerMix;
    const auto shimmerOn = shimmerMix > 0.0f;
    // A size of 0.5 makes 0.125 s, which is 6000 samples at 48000 Hz.
    const auto shimmerDelay =
        CreativeFXKernels::nearestLimited (1, longestDelay, ((double) c.shimmerSize * 0.18 + 0.035) * fs);
    const auto shimmerFeedback = c.shimmerFeedback;

    const auto granularMix = c.granularMix;
    const auto granularOn = granularMix > 0.0f;
    const auto grainSize =
        CreativeFXKernels::nearestLimited (1, longestDelay, (double) c.granularSizeMs * 0.001 * fs);
    // One to eight grains: a density of 0.5 gives 3.5, rounded to 4, and adding 1 makes 5. The cap
    // also keeps j inside the per-grain arrays.
    const auto grains =
        CreativeFXKernels::nearestLimited (0, maxGrains - 1, (double) c.granularDensity * 7.0) + 1;
    // Full spray scatters over three grain sizes: 0.5 with 100 ms grains is 0.15 s, or 7200
    // samples at 48000 Hz. Half the recording is the most it can reach.
    const auto spray = CreativeFXKernels::nearestLimited (
        0, len / 2, (double) c.granularSpray * c.granularSizeMs * 0.003 * fs);
    const auto pitchRatio = std::pow (2.0, (double) c.granularPitch / 12.0);
    const auto motionIncrement = juce::jmax ((double) c.granularMotionRate, 0.0) * twoPi / fs;
    const auto texture = juce::jmax (c.granularTexture, 0.1f);
    const auto direction = c.granularDirection;
    // Share of the old recording kept at the write position: 1 keeps it, 0 replaces it with the
    // new output. The feedback terms are added on top in either case.
    const auto freeze = c.granularFreeze;
    const auto grainFeedback = juce::jlimit (0.0f, 0.92f, c.granularFeedback);

    // What each grain's tap position and weights depend on stays fixed for the block.
    std::array<double, maxGrains> grainDistance{};
    std::array<float, maxGrains> leftTapWeight{}, rightTapWeight{}, leftPan{}, rightPan{};

    for (int j = 0; j < grains; ++j)
    {
        // Runs from 0 for the first grain to 1 for the last; a single grain takes 0, which avoids
        // a division by zero.
        const auto k = grains > 1 ? (float) j / (float) (grains - 1) : 0.0f;
        const auto window = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * k);
        const auto pan = (k - 0.5f) * c.granularSpread;

        // Grains of 4800 samples at ratio 1 place the taps from 1680 to 6240 samples back, and
        // ratio 2 halves both. A ratio below 0.25 counts as 0.25, so the distances stop growing
        // there.
        grainDistance[(size_t) j] = (0.95 * k + 0.35) * grainSize / juce::jmax (pitchRatio, 0.25);
        leftTapWeight[(size_t) j] = 0.35f * window + 0.65f;
        rightTapWeight[(size_t) j] = (1.0f - window) * 0.35f + 0.65f;
        leftPan[(size_t) j] = juce::jlimit (0.0f, 1.0f, 1.0f - juce::jmax (pan, 0.0f));
        rightPan[(size_t) j] = juce::jlimit (0.0f, 1.0f, 1.0f + juce::jmin (pan, 0.0f));
    }

    auto* left = buffer.getWritePointer (0);
    auto* right = stereo ? buffer.getWritePointer (1) : nullptr;
    auto* textureLeft = textureBuffer.getWritePointer (0);
    auto* textureRight = stereo ? textureBuffer.getWritePointer (1) : textureLeft;
    auto w = textureWritePosition;

    //==============================================================================
    for (int i = 0; i < numSamples; ++i)
    {
        auto e = left[i];
        auto f = stereo ? right[i] : e;

        CreativeFXKernels::crushSample (e, f, crushHoldCounter, crushHeldLeft, crushHeldRight, steps, hold,
                                        crushMix);

        // Without mix or depth the ring leaves every finite sample as it is (a NaN stays one):
        // only its phase moves on.
        if (ringAudible)
            CreativeFXKernels::ringModulateSample (e, f, ringPhase, ringIncrement, ringDepth, ringMix);
        else
            advancePhase (ringPhase, ringIncrement);

        if (stereo)
            CreativeFXKernels::widenSample (e, f, monoBassLowLeft, monoBassLowRight, monoBassOn,
                                            monoBassCoefficient, width);

        // With shimmer and grains both off, the recording and its write position stand still.
        if (shimmerOn || granularOn)
        {
            // With len 96000, w 1000 and a delay of 6000 the position is -5000, which wraps to
            // 91000.
            const auto r1 = w - shimmerDelay < 0 ? w - shimmerDelay + len : w - shimmerDelay;
            const auto delayedLeft = textureLeft[r1];
            const auto delayedRight = textureRight[r1];

            if (granularOn)
            {
                const auto motion = std::sin (grainMotionPhase) * c.granularMotionDepth * grainSize;
                auto sumLeft = 0.0f;
                auto sumRight = 0.0f;

                for (int j = 0; j < grains; ++j)
                {
                    // A scatter value in -1 to 1 computed from grain, sample and write position,
                    // so it needs no generator and no stored state.
                    const auto noise = std::sin ((float) (j * 12.9898 + i * 0.017 + w * 0.0009));
                    const auto offset = (int) std::round ((noise / 2.0f + 0.5f) * (float) spray);

                    // Direction 1 subtracts scatter and motion from the grain's distance, 2 does
                    // so for odd grains, 3 when the noise is negative; other values add them.
                    auto sign = 1;
                    if (direction == 1)
                        sign = -1;
                    else if (direction == 2)
                        sign = (j % 2 == 0) ? 1 : -1;
                    else if (direction == 3)
                        sign = noise >= 0.0f ? 1 : -1;

                    // Only the past is recorded, so a negative distance is mirrored: 1680 - 3600
                    // reads 1920 samples back.
                    const auto distance =
                        std::abs (std::round ((offset + motion) * sign + grainDistance[(size_t) j]));
                    const auto d = CreativeFXKernels::nearestLimited (1, longestDelay, distance);
                    const auto p = w - d < 0 ? w - d + len : w - d;

                    const auto leftTap = leftTapWeight[(size_t) j] * textureLeft[p];
                    const auto rightTap = stereo ? textureRight[p] : leftTap;

                    sumLeft += leftPan[(size_t) j] * leftTap;
                    sumRight += rightTapWeight[(size_t) j] * rightTap * rightPan[(size_t) j];
                }

                advancePhase (grainMotionPhase, motionIncrement);

                // Amounts to moving e towards the grains' average by granularMix * texture;
                // dividing by the grain count stops a higher density from simply adding level.
                e += granularMix * (texture * sumLeft / (float) grains + (1.0f - texture) * e - e);
                f += granularMix * (texture * sumRight / (float) grains + (1.0f - texture) * f - f);
            }

            if (shimmerOn)
            {
                // The second tap lies half as far back as the first, so a delay of 6000 also
                // sounds at 3000. Both are added at half level without turning the dry sound down.
                const auto r2 =
                    r1 + shimmerDelay / 2 >= len ? r1 + shimmerDelay / 2 - len : r1 + shimmerDelay / 2;
                e += shimmerMix * (textureLeft[r2] / 2.0f + delayedLeft / 2.0f);
                f += shimmerMix * (textureRight[r2] / 2.0f + delayedRight / 2.0f);
            }

            // The recording is kept within the output's range: with strong feedback it would
            // otherwise grow without bound.
            textureLeft[w] = juce::jlimit (-2.0f, 2.0f,
                                           freeze * textureLeft[w] + (1.0f - freeze) * e +
                                               delayedLeft * shimmerFeedback * shimmerMix +
                                               grainFeedback * e * granularMix);

            if (stereo)
                textureRight[w] = juce::jlimit (-2.0f, 2.0f,
                                                freeze * textureRight[w] + (1.0f - freeze) * f +
                                                    delayedRight * shimmerFeedback * shimmerMix +
                                                    grainFeedback * f * granularMix);

            w = w + 1 == len ? 0 : w + 1;
        }

        left[i] = juce::jlimit (-2.0f, 2.0f, e);

        if (stereo)
            right[i] = juce::jlimit (-2.0f, 2.0f, f);
    }

    textureWritePosition = w;
}
