// The creative stage's sound against a plain per-sample reference: the stage as it was before
// its block-wise rewrite, kept here line for line (a grain's window and sines per sample, two
// wrapped history reads per grain). The faster stage must agree within -90 dB of the peak.
#include "CreativeFXStage.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{
// Mixes at or below this value count as off. The comparisons are strict, so exactly 0.0001 is
// still off.
constexpr float creativeRefThreshold = 0.0001f;

// Tests for finiteness before limiting, because comparisons with NaN are false and the clamp alone
// would let NaN through. NaN and both infinities become 0, and 1.7 becomes 1.
float creativeRefClean (float x) noexcept { return std::isfinite (x) ? juce::jlimit (-1.0f, 1.0f, x) : 0.0f; }

// Uses floor rather than truncation, so negative input wraps upward too: -0.25 gives 0.75.
float creativeRefFrac (float x) noexcept { return x - std::floor (x); }

// Drops whole turns from a phase step so that its size stays below one turn. The single
// subtraction that wraps the phases in process() relies on that. A step of 7.0 becomes about
// 0.717, and a non-finite one becomes 0.
double creativeRefTurnIncrement (double radiansPerSample) noexcept
{
    return std::isfinite (radiansPerSample) ? std::fmod (radiansPerSample, juce::MathConstants<double>::twoPi)
                                            : 0.0;
}

/** The stage's settings as its getters give them: already limited and converted. */
struct CreativeRefSettings
{
    // The order of these fields is also the order of the initialiser list in of(). Nearly all are
    // floats, so moving one without the other would still compile and mix up the settings.
    float granularMix, sizeMs, texture, freeze, density, spray;
    int direction;
    float pitch, spread, granularFeedback, motionRate, motionDepth;
    float crushMix, bits, downsample, ringMix, ringFrequency, ringDepth, width, monoBass;
    float shimmerMix, shimmerSize, shimmerFeedback;

    // Reads the settings back from the stage under test, so both sides work with the same limited
    // values and the comparison is about sound, not about the setters.
    static CreativeRefSettings of (const CreativeFXStage& s)
    {
        return { s.getGranularMix(),       s.getGranularSizeMs(),     s.getGranularTexture(),
                 s.getGranularFreeze(),    s.getGranularDensity(),    s.getGranularSpray(),
                 s.getGranularDirection(), s.getGranularPitch(),      s.getGranularSpread(),
                 s.getGranularFeedback(),  s.getGranularMotionRate(), s.getGranularMotionDepth(),
                 s.getBitcrusherMix(),     s.getBitcrusherBits(),     s.getBitcrusherDownsample(),
                 s.getRingModMix(),        s.getRingModFrequency(),   s.getRingModDepth(),
                 s.getStereoWidth(),       s.getMonoBassHz(),         s.getShimmerMix(),
                 s.getShimmerSize(),       s.getShimmerFeedback() };
    }

    // Freeze and feedback switch the grains on even at mix 0, since they shape the history. The
    // output then stays dry, because process() blends the grains in with a factor of 0.
    bool grainsActive() const noexcept
    {
        return granularMix > creativeRefThreshold || freeze > creativeRefThreshold ||
               granularFeedback > creativeRefThreshold;
    }

    // Width is neutral at 1, not 0, so it is judged by its distance from 1. Ring mix counts here
    // even at depth 0: the stage then runs and its write position moves, though the ring itself is
    // skipped.
    bool othersActive() const noexcept
    {
        return crushMix > creativeRefThreshold || ringMix > creativeRefThreshold ||
               shimmerMix > creativeRefThreshold || std::abs (width - 1.0f) > 0.001f ||
               monoBass > creativeRefThreshold;
    }
};

/** The stage's process, sample by sample, as it stood before it was made faster. */
class CreativeRefStage
{
public:
    CreativeRefStage (double rate, const CreativeRefSettings& settings)
        : sampleRate (rate)
        , s (settings)
    {
        // Takes the length from the stage's own function, so both histories wrap at the same
        // sample. setSize does not promise silence, hence the clear.
        history.setSize (2, CreativeFXStage::historyLengthFor (sampleRate));
        history.clear();

        for (int i = 0; i < CreativeFXStage::numGrains; ++i)
        {
            // A repeatable pseudo-random value from 0 up to 1: the large factor makes the fraction
            // jump with small changes of the sine. Each constant gives a grain another
            // independent-looking value. It must stay in single precision, because the factor
            // magnifies rounding and double arithmetic would seed different grains.
            const auto h = [i] (float c)
            { return creativeRefFrac (std::sin (12.9898f * (float) i + c) * 43758.547f); };

            auto& g = grains[(size_t) i];
            g.phase = h (13.534308f);
            g.offset = h (40.446465f);
            g.pan = h (64.229294f);
            // Stretches the 0 to 1 value to the range -1 to 1.
            g.jitter = 2.0f * h (22.765804f) - 1.0f;
            // Even grains start forward and odd ones backward. Only the alternating direction
            // reads this field.
            g.direction = (i % 2 == 0) ? 1.0f : -1.0f;
        }
    }

    // Works in place and carries phases, held values, filters, memory and write position over to
    // the next call, so a signal may be cut into blocks at any point. With nothing active it
    // returns before touching the buffer or that state.
    void process (juce::AudioBuffer<float>& buffer)
    {
        const auto numChannels = buffer.getNumChannels();
        const auto numSamples = buffer.getNumSamples();
        const auto n = history.getNumSamples();
        const auto grainsOn = s.grainsActive();

        if (numSamples <= 0 || numChannels <= 0 || (! grainsOn && ! s.othersActive()))
            return;

        const auto fs = sampleRate;
        // Grain length in samples, kept as a fraction: 120 ms at 48 kHz is 5760. The upper limit
        // ties it to the history length.
        const auto g = juce::jlimit (48.0, 0.42 * n, (double) s.sizeMs * 0.001 * fs);
        // Density 0 gives 3 grains, 0.35 gives 16 + 3 = 19, and 1 gives 48.
        const auto grainCount =
            juce::jmin (CreativeFXStage::numGrains, (int) std::round (45.0f * s.density) + 3);
        const auto texture = (double) s.texture;
        // How far behind the write position the grains start. With texture 0.62 and a grain of
        // 5760 samples this is 3.99 * 5760, about 22982 samples.
        const auto baseDistance = juce::jlimit (0.55 * g, 0.88 * n, (4.5 * texture + 1.2) * g);
        // Phase gained per sample before each grain's own factor. At pitch 0 it is 1 / g, so a
        // phase of 0 to 1 spans roughly one grain length; 12 semitones up doubles it.
        const auto phaseStep = juce::jlimit (0.000015, 0.35, std::pow (2.0, (double) s.pitch / 12.0) / g);
        const auto sprayDistance = g * (double) s.spray * 7.0;
        // Number of quantiser steps from 0 to 1: 8 bits give 255 and 1 bit gives 1.
        const auto levels = std::pow (2.0f, s.bits) - 1.0f;
        const auto hold = juce::jlimit (1, 64, (int) std::round (s.downsample));
        // Coefficient of a one-pole low-pass: 120 Hz at 48 kHz gives about 0.0157. The limit of 1
        // keeps the filter from overshooting its input.
        const auto monoBassCoefficient =
            s.monoBass > 0.0f ? (float) juce::jlimit (
                                    0.0, 1.0, (double) s.monoBass * juce::MathConstants<double>::twoPi / fs)
                              : 0.0f;
        const auto ringStep =
            creativeRefTurnIncrement (juce::MathConstants<double>::twoPi * (double) s.ringFrequency / fs);
        const auto motionStep =
            creativeRefTurnIncrement (juce::MathConstants<double>::twoPi * (double) s.motionRate / fs);

        const auto crushOn = s.crushMix > creativeRefThreshold;
        // At depth 0 the ring factor would be exactly 1, so skipping it leaves the sound alone;
        // the ring phase then stands still.
        const auto ringOn = s.ringMix > creativeRefThreshold && s.ringDepth > creativeRefThreshold;
        const auto stereo = numChannels >= 2;
        const auto widthOn = stereo && (std::abs (s.width - 1.0f) > 0.001f || monoBassCoefficient > 0.0f);
        const auto shimmerOn = s.shimmerMix > creativeRefThreshold;

        // Scales the windows in both the sum and its divisor, so it nearly cancels out. It still
        // matters against the small constant that weightSum starts from.
        const auto windowWeight = (float) (0.45 * texture + 0.55);
        // Values above 1 push outer pans to the limit: at spread 1 the factor is 1.85, and pans
        // more than about 0.27 from the centre land hard left or right.
        const auto spreadFactor = (double) s.spread * 1.85;
        const auto memoryFollow = (float) (0.46 * texture + 0.18);
        // Texture also scales the wet share. Mix 0.5 with texture 0.35 gives about 0.32, and only
        // texture 1 lets a full mix reach 1.
        const auto directMix = (float) ((0.55 * texture + 0.45) * (double) s.granularMix);
        const auto keep = 1.0f - s.freeze;

        std::array<float, CreativeFXStage::numGrains> panLeft{}, panRight{};
        // Constant-power panning: the squares of the two gains add up to 1, and a centred grain
        // gets about 0.707 on each side. The gains are cached here because a grain's pan changes
        // only when it restarts.
        const auto updatePan = [&] (int j)
        {
            const auto a =
                juce::jlimit (0.0, 1.0, ((double) grains[(size_t) j].pan - 0.5) * spreadFactor + 0.5) *
                juce::MathConstants<double>::halfPi;
            panLeft[(size_t) j] = (float) std::cos (a);
            panRight[(size_t) j] = (float) std::sin (a);
        };

        // The cache is local to this call, so it is filled again from the grains' stored pans
        // before the first sample.
        if (grainsOn)
            for (int j = 0; j < grainCount; ++j)
                updatePan (j);

        auto* left = buffer.getWritePointer (0);
        auto* right = stereo ? buffer.getWritePointer (1) : nullptr;
        auto* historyLeft = history.getWritePointer (0);
        auto* historyRight = history.getWritePointer (1);

        for (int i = 0; i < numSamples; ++i)
        {
            // Non-finite input is replaced before it can enter the filters, the held values or the
            // history, where it would live on.
            auto xL = left[i];
            if (! std::isfinite (xL))
                xL = 0.0f;

            // A mono buffer runs as two equal channels, so both history channels are still filled;
            // the right result is just not written back.
            auto xR = stereo ? right[i] : xL;
            if (! std::isfinite (xR))
                xR = 0.0f;

            // xL and xR stay dry for the grain blend further down, while L and R collect the
            // effects.
            auto L = xL;
            auto R = xR;

            if (crushOn)
            {
                const auto steps = juce::jmax (levels, 1.0f);
                // The counter survives block ends. With a hold of 3 a value is taken at samples 0,
                // 3, 6 and repeated for the two samples after each.
                if (holdCounter <= 0)
                {
                    // Limits first, then rounds to the nearest step. With 5 bits there are 31
                    // steps, so 0.5 becomes 16 / 31, about 0.516.
                    heldLeft = std::round (juce::jlimit (-1.0f, 1.0f, L) * steps) / steps;
                    heldRight = std::round (juce::jlimit (-1.0f, 1.0f, R) * steps) / steps;
                    holdCounter = hold;
                }
                --holdCounter;
                L += (heldLeft - L) * s.crushMix;
                R += (heldRight - R) * s.crushMix;
            }

            if (ringOn)
            {
                // Depth fades from a constant 1 to a pure sine. At depth 0.9 the factor swings
                // between -0.8 and 1.
                const auto ring = (float) std::sin (ringPhase) * s.ringDepth + (1.0f - s.ringDepth);
                // Advances after use, so the first sample sees phase 0. One subtraction is enough
                // to wrap because the step is below a full turn.
                ringPhase += ringStep;
                if (ringPhase >= juce::MathConstants<double>::twoPi)
                    ringPhase -= juce::MathConstants<double>::twoPi;
                L += (ring * L - L) * s.ringMix;
                R += (ring * R - R) * s.ringMix;
            }

            if (widthOn)
            {
                if (monoBassCoefficient > 0.0f)
                {
                    // Swaps each channel's low part for the average of both. The two corrections
                    // cancel in L + R, so only the low end of the side signal shrinks.
                    lowLeft += (L - lowLeft) * monoBassCoefficient;
                    lowRight += (R - lowRight) * monoBassCoefficient;
                    const auto monoLow = (lowLeft + lowRight) / 2.0f;
                    L += monoLow - lowLeft;
                    R += monoLow - lowRight;
                }
                // Scales the difference and keeps the sum. For L 0.8, R 0.2 and width 1.5 the mid
                // is 0.5 and the side 0.45, giving 0.95 and 0.05.
                const auto side = (L - R) / 2.0f * s.width;
                const auto mid = (L + R) / 2.0f;
                L = mid + side;
                R = mid - side;
            }

            // The history is written before any grain or shimmer read, and it receives the signal
            // after crusher, ring and width plus the memory left by the previous sample. At freeze
            // 1 the old value is written back unchanged; at 0.2 it is one fifth of the result.
            const auto w = writePosition;
            historyLeft[w] =
                creativeRefClean ((s.granularFeedback * memoryLeft + L) * keep + s.freeze * historyLeft[w]);
            historyRight[w] =
                creativeRefClean ((s.granularFeedback * memoryRight + R) * keep + s.freeze * historyRight[w]);

            if (grainsOn)
            {
                const auto y = std::sin (motionPhase);
                auto wetL = 0.0f;
                auto wetR = 0.0f;
                // Starts just above zero so that the division below holds even when all windows
                // are zero.
                auto weightSum = 0.0001f;

                for (int j = 0; j < grainCount; ++j)
                {
                    auto& grain = grains[(size_t) j];
                    // The middle of the grain's slice of the range 0 to 1: three grains sit at
                    // 1/6, 1/2 and 5/6.
                    const auto v = ((double) j + 0.5) / (double) grainCount;
                    const auto f = juce::jlimit (0.0f, 1.0f, grain.phase);
                    // A raised cosine that is zero at phase 0 and 1. A restart moves the grain to
                    // another place in the history, and the window hides that jump.
                    const auto window =
                        (0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * f)) * windowWeight;
                    // A slow wobble of the grain's own: its speed depends on v and its starting
                    // angle on the jitter, so the grains do not sway together as they do with y.
                    const auto k = std::sin ((0.72 * v + 0.31) * motionPhase + 4.0 * (double) grain.jitter);

                    auto d = 1.0;
                    if (s.direction == CreativeFXStage::reverse)
                        d = -1.0;
                    else if (s.direction == CreativeFXStage::alternating)
                        d = (double) grain.direction;
                    else if (s.direction == CreativeFXStage::forwardThenReverse && f >= 0.5f)
                        d = -1.0;

                    // Adds up the spacing by v, the base distance, the spray (an offset of 0 to 1
                    // becomes -1 to 1) and the two motions. All terms are in samples behind the
                    // write position.
                    const auto distance = (1.8 * texture + 0.55) * v * g + baseDistance +
                                          (2.0 * (double) grain.offset - 1.0) * sprayDistance +
                                          k * (double) s.motionDepth * g * (v + 0.4) +
                                          y * (double) s.motionDepth * g * 1.25;
                    // May fall outside the history, for example far below 0 at the start of a
                    // render; read() wraps it.
                    const auto position = (double) w - distance + (double) f * g * d;

                    const auto grainLeft = read (0, position);
                    const auto grainRight = read (1, position);

                    wetL += panLeft[(size_t) j] * grainLeft * window;
                    wetR += panRight[(size_t) j] * grainRight * window;
                    weightSum += window;

                    // Grains with a larger v run faster, so they drift apart instead of restarting
                    // together.
                    grain.phase += (float) ((0.38 * v + 0.82 + 0.22 * texture) * phaseStep);

                    if (grain.phase >= 1.0f)
                    {
                        // Keeps the overshoot, so 1.0002 goes on from 0.0002 and the timing does
                        // not slip. The other fields step on from their old values, which keeps
                        // the whole sequence repeatable.
                        grain.phase = creativeRefFrac (grain.phase);
                        grain.offset = creativeRefFrac (grain.offset + 0.381966f + 0.071f * s.density);
                        grain.pan = creativeRefFrac (grain.pan + 0.618034f + 0.029f * s.spread);
                        grain.jitter = 2.0f * creativeRefFrac (0.77f * grain.jitter + 0.239f) - 1.0f;

                        if (s.direction == CreativeFXStage::alternating)
                            grain.direction = -grain.direction;

                        // The cached gains still belong to the old pan and would stay so until the
                        // next call.
                        updatePan (j);
                    }
                }

                // A weighted mean, so the level does not grow with the number of grains.
                const auto cL = wetL / weightSum;
                const auto cR = wetR / weightSum;
                // A smoothed copy of the wet sound, which the next sample's history write feeds
                // back.
                memoryLeft += (cL - memoryLeft) * memoryFollow;
                memoryRight += (cR - memoryRight) * memoryFollow;
                // Blends with the dry input, not with L. While grains are on, the crusher, ring
                // and width therefore reach the output only through the history.
                L = xL + (cL - xL) * directMix;
                R = xR + (cR - xR) * directMix;
            }

            // Comes after the grain blend, which would overwrite its contribution to L and R.
            if (shimmerOn)
                shimmer (L, R);

            // Motion phase and write position move on each processed sample, even with the grains
            // off. The write position must not move earlier, since the reads above measure from
            // it.
            motionPhase += motionStep;
            if (motionPhase >= juce::MathConstants<double>::twoPi)
                motionPhase -= juce::MathConstants<double>::twoPi;
            writePosition = (writePosition + 1) % n;

            left[i] = creativeRefClean (L);

            if (stereo)
                right[i] = creativeRefClean (R);
        }
    }

private:
    // Linear interpolation between two neighbouring samples, treating the history as a ring.
    float read (int channel, double x) const noexcept
    {
        const auto n = history.getNumSamples();
        const auto length = (double) n;

        if (x < 0.0 || x >= length)
        {
            // fmod keeps the sign, so a negative remainder is lifted by one length. For a tiny
            // negative remainder that sum can round to exactly the length, which the last check
            // turns into 0.
            x = std::fmod (x, length);
            if (x < 0.0)
                x += length;
            if (x >= length)
                x = 0.0;
        }

        const auto i = juce::jlimit (0, n - 1, (int) std::floor (x));
        const auto fraction = (float) (x - (double) i);
        const auto* data = history.getReadPointer (channel);
        const auto a = data[i];
        // After the last sample comes the first one.
        const auto b = data[(i + 1) % n];
        return a + (b - a) * fraction;
    }

    void shimmer (float& left, float& right) noexcept
    {
        const auto n = history.getNumSamples();
        // Delay in samples: size 0.6 gives 0.244 s, or 11712 samples at 48 kHz.
        auto t = (0.34 * (double) s.shimmerSize + 0.04) * sampleRate;
        t = juce::jmax (64.0, t);

        // Applies the upper limit only where it lies above the lower one, so a very short history
        // cannot undo the minimum of 64.
        if (0.45 * n > 64.0)
            t = juce::jmin (t, 0.45 * n);

        const auto w = (double) writePosition;
        // The left tap sways by 7 % of t around half the delay, while the right one stays at the
        // full delay.
        const auto hL = read (0, w - (0.07 * t * std::sin ((double) shimmerPhase) + 0.503 * t));
        const auto hR = read (1, w - t);

        // Adds to the memory, which reaches the history scaled by the granular feedback. Limiting
        // it here stops the sum from growing without end.
        memoryLeft = creativeRefClean (s.shimmerFeedback * hL * s.shimmerMix + memoryLeft);
        memoryRight = creativeRefClean (s.shimmerFeedback * hR * s.shimmerMix + memoryRight);

        left += s.shimmerMix * hL * 0.65f;
        right += s.shimmerMix * hR * 0.65f;

        // A fixed step per sample, so the speed of the sway follows the sample rate. The phase is
        // single precision, unlike the other two.
        shimmerPhase += 0.0017f * s.shimmerSize + 0.00071f;

        if (shimmerPhase >= juce::MathConstants<float>::twoPi)
            shimmerPhase -= juce::MathConstants<float>::twoPi;
    }

    double sampleRate;
    CreativeRefSettings s;
    // Ring of past samples, always two channels; writePosition is the slot that the current sample
    // goes into.
    juce::AudioBuffer<float> history;
    int writePosition = 0;
    std::array<CreativeFXStage::Grain, CreativeFXStage::numGrains> grains{};
    double motionPhase = 0.0, ringPhase = 0.0;
    float shimmerPhase = 0.0f;
    int holdCounter = 0;
    float heldLeft = 0.0f, heldRight = 0.0f, lowLeft = 0.0f, lowRight = 0.0f;
    float memoryLeft = 0.0f, memoryRight = 0.0f;
};

//==============================================================================
/** One case: the two setters' arguments, in their order. */
struct CreativeSoundCase
{
    // Shown by the test's trace when a check fails.
    const char* name;
    std::array<float, 12> granular;  // mix, size, texture, freeze, density, spray, direction, pitch,
                                     // spread, feedback, motion rate, motion depth
    std::array<float, 11> character; // crush mix, bits, downsample, ring mix, ring Hz, ring depth,
                                     // width, mono bass Hz, shimmer mix, size, feedback
    bool benchInput;                 // the chain benchmark's noise block, else two tones
};

// The values of a new stage. Mix, freeze and feedback are 0, so grainsActive() is false and a case
// can start from here with only its own changes.
constexpr std::array<float, 12> grainsOff{ 0.0f, 120.0f, 0.62f, 0.0f, 0.35f, 0.0f,
                                           0.0f, 0.0f,   0.5f,  0.0f, 0.35f, 0.0f };
// Neutral as well: the three mixes are 0, the width is 1 and mono bass is off.
constexpr std::array<float, 11> characterOff{ 0.0f, 8.0f, 4.0f, 0.0f, 30.0f, 0.0f,
                                              1.0f, 0.0f, 0.0f, 0.6f, 0.35f };

// Takes the array by value, so the shared base stays as it is. Indices follow the setter's order
// and are not checked, so they must lie in 0 to 11.
std::array<float, 12> withGrains (std::array<float, 12> g,
                                  std::initializer_list<std::pair<int, float>> changes)
{
    for (auto [index, value] : changes)
        g[(size_t) index] = value;
    return g;
}

// The same for the character values, with indices 0 to 10.
std::array<float, 11> withCharacter (std::array<float, 11> c,
                                     std::initializer_list<std::pair<int, float>> changes)
{
    for (auto [index, value] : changes)
        c[(size_t) index] = value;
    return c;
}

// The chain benchmark's creative load, as its preset hands it to the stage: mix 50 %, texture 35 %, density
// 100 %, crusher 30 %, ring 30 % (depth 0: the ring is off), width 150 %, mono bass 120 Hz, shimmer 30 %.
const std::array<float, 12> benchGrains = withGrains (grainsOff, { { 0, 0.5f }, { 2, 0.35f }, { 4, 1.0f } });
const std::array<float, 11> benchCharacter =
    withCharacter (characterOff, { { 0, 0.3f }, { 3, 0.3f }, { 6, 1.5f }, { 7, 120.0f }, { 8, 0.3f } });

std::vector<CreativeSoundCase> creativeSoundCases()
{
    // Single effects come first, so a failure there points at one part of the stage; the
    // combinations then cover the paths between them, such as feedback and shimmer sharing the
    // memory.
    return {
        { "bench load: everything together", benchGrains, benchCharacter, true },
        { "granular alone", benchGrains, characterOff, true },
        { "bitcrusher alone", grainsOff,
          withCharacter (characterOff, { { 0, 0.7f }, { 1, 5.0f }, { 2, 3.0f } }), true },
        { "ring modulator alone", grainsOff,
          withCharacter (characterOff, { { 3, 0.8f }, { 4, 440.0f }, { 5, 0.9f } }), false },
        { "stereo width alone", grainsOff, withCharacter (characterOff, { { 6, 1.7f } }), false },
        { "mono bass alone", grainsOff, withCharacter (characterOff, { { 7, 150.0f } }), false },
        { "shimmer alone", grainsOff,
          withCharacter (characterOff, { { 8, 0.5f }, { 9, 0.3f }, { 10, 0.6f } }), true },
        // A preset-like setting: short grains moving in every way, fed back, frozen a little,
        // pitched, reversed halfway, with shimmer and the character effects on.
        { "preset: moving grains with every effect",
          withGrains (grainsOff, { { 0, 0.8f },
                                   { 1, 45.0f },
                                   { 2, 0.4f },
                                   { 3, 0.2f },
                                   { 4, 0.7f },
                                   { 5, 0.5f },
                                   { 6, (float) CreativeFXStage::forwardThenReverse },
                                   { 7, 7.0f },
                                   { 8, 0.9f },
                                   { 9, 0.4f },
                                   { 10, 3.0f },
                                   { 11, 0.6f } }),
          withCharacter (characterOff, { { 0, 0.25f },
                                         { 1, 10.0f },
                                         { 2, 2.0f },
                                         { 3, 0.5f },
                                         { 4, 90.0f },
                                         { 5, 0.7f },
                                         { 6, 1.3f },
                                         { 7, 90.0f },
                                         { 8, 0.35f },
                                         { 9, 0.8f },
                                         { 10, 0.7f } }),
          false },
        { "preset: reverse and alternating grains, pitched down, long",
          withGrains (grainsOff, { { 0, 1.0f },
                                   { 1, 300.0f },
                                   { 2, 0.9f },
                                   { 4, 0.2f },
                                   { 5, 1.0f },
                                   { 6, (float) CreativeFXStage::alternating },
                                   { 7, -12.0f },
                                   { 8, 0.2f },
                                   { 10, 0.5f },
                                   { 11, 0.3f } }),
          characterOff, true },
        { "preset: reversed, frozen half, fed back",
          withGrains (grainsOff, { { 0, 0.6f },
                                   { 1, 20.0f },
                                   { 3, 0.5f },
                                   { 4, 0.5f },
                                   { 6, (float) CreativeFXStage::reverse },
                                   { 7, 12.0f },
                                   { 9, 0.88f } }),
          withCharacter (characterOff, { { 8, 0.2f } }), false },
    };
}

juce::AudioBuffer<float> creativeSoundInput (bool benchInput, int frames, double rate)
{
    juce::AudioBuffer<float> input (2, frames);

    if (benchInput)
    {
        // The chain benchmark plays this one block over and over.
        juce::AudioBuffer<float> block (2, 512);
        // The fixed seed gives the same noise in each run. The left channel is drawn in full
        // before the right, so the two sides differ.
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
                // The low tone differs per side and the high tone is common to both, so width and
                // mono bass have a side signal to work on. The peak stays within 0.45 + 0.25 =
                // 0.7, below the output limit.
                const auto t = (double) i / rate;
                input.setSample (ch, i,
                                 (float) (0.45 * std::sin (juce::MathConstants<double>::twoPi *
                                                           (ch == 0 ? 110.0 : 167.0) * t) +
                                          0.25 * std::sin (juce::MathConstants<double>::twoPi * 2345.0 * t)));
            }
    }

    return input;
}

// A template because the stage and the reference share no base class; all it needs is process().
// The audio is overwritten in place.
template <typename Stage>
void creativeSoundRender (Stage& stage, juce::AudioBuffer<float>& audio, int blockSize)
{
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        // Refers to the samples in audio instead of copying them. The last block is shorter when
        // the size does not divide the length: 57600 frames in blocks of 479 end with one of 120.
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start,
                                        juce::jmin (blockSize, audio.getNumSamples() - start));
        stage.process (block);
    }
}
} // namespace

//==============================================================================
// 1.2 s at 48 kHz reaches past the farthest grain of the default size, so the grains play what
// the history recorded, not its silence.
TEST (CreativeFXStageSound, AgreesWithThePerSampleReferenceWithinMinus90dB)
{
    constexpr double rate = 48000.0;
    constexpr int frames = 57600;

    for (const auto& c : creativeSoundCases())
    {
        SCOPED_TRACE (c.name);

        // A new stage for each case, so no history or phase carries over from the one before.
        CreativeFXStage stage;
        stage.prepare (rate, 512);
        const auto& g = c.granular;
        stage.setGranularParameters (g[0], g[1], g[2], g[3], g[4], g[5], (int) g[6], g[7], g[8], g[9], g[10],
                                     g[11]);
        const auto& k = c.character;
        stage.setCharacterParameters (k[0], k[1], k[2], k[3], k[4], k[5], k[6], k[7], k[8], k[9], k[10]);
        // An inactive stage returns its input, and so does the reference, so the two would agree
        // without testing anything.
        ASSERT_TRUE (stage.isActive());

        // Must follow the setters, since the settings are copied once here.
        CreativeRefStage reference (rate, CreativeRefSettings::of (stage));

        // The copies are made before rendering because both renders overwrite their buffer.
        auto expected = creativeSoundInput (c.benchInput, frames, rate);
        auto actual = expected;
        const auto input = expected;
        creativeSoundRender (reference, expected, 512);
        // Odd block sizes too: nothing may depend on where a block starts.
        creativeSoundRender (stage, actual, 479);

        auto peak = 0.0f, worst = 0.0f, changed = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < frames; ++i)
            {
                peak = juce::jmax (peak, std::abs (expected.getSample (ch, i)));
                worst = juce::jmax (worst, std::abs (expected.getSample (ch, i) - actual.getSample (ch, i)));
                changed =
                    juce::jmax (changed, std::abs (expected.getSample (ch, i) - input.getSample (ch, i)));
            }

        // Keeps the relative limit below meaningful, and the division in the message away from
        // zero. A failure here ends the whole test, not just this case.
        ASSERT_GT (peak, 0.01f);
        EXPECT_GT (changed, 0.01f); // the case does something to the sound
        // -90 dB is a factor of about 0.0000316, so a peak of 0.7 allows a difference of about
        // 0.000022.
        EXPECT_LE (worst, peak * std::pow (10.0f, -90.0f / 20.0f))
            << "difference " << juce::Decibels::gainToDecibels (worst / peak) << " dB of the peak";
    }
}
