#include "CreativeFXStage.h"

#include "Engine/CreativeFXKernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KAVRINO_CREATIVE_SSE2 1
#else
#define KAVRINO_CREATIVE_SSE2 0
#endif

namespace
{
constexpr float activeThreshold = 0.0001f;

float clean (float x) noexcept { return std::isfinite (x) ? juce::jlimit (-1.0f, 1.0f, x) : 0.0f; }

float fracf (float x) noexcept { return x - std::floor (x); }

// A 0..1 value that may arrive as percent; non-finite input takes the fallback.
float fractionOrPercent (float value, float fallback) noexcept
{
    if (! std::isfinite (value))
        return fallback;

    if (value > 1.0f)
        value *= 0.01f;

    return juce::jlimit (0.0f, 1.0f, value);
}

float finiteLimited (float value, float fallback, float lower, float upper) noexcept
{
    return std::isfinite (value) ? juce::jlimit (lower, upper, value) : fallback;
}

// Phase increments are reduced to one turn so that a single wrap per sample always suffices.
double turnIncrement (double radiansPerSample) noexcept
{
    return std::isfinite (radiansPerSample) ? std::fmod (radiansPerSample, juce::MathConstants<double>::twoPi)
                                            : 0.0;
}

void wrapTurn (double& phase) noexcept
{
    if (phase >= juce::MathConstants<double>::twoPi)
        phase -= juce::MathConstants<double>::twoPi;
}

// A grain's window, 0.5 - 0.5 cos (2 pi f) for f in 0..1, as sin^2 (pi m) with m = min (f, 1 - f):
// a polynomial in m^2 fitted on Chebyshev nodes, within 3e-7 of the cosine form, evaluated in
// pairs (Estrin) so that consecutive grains' windows overlap rather than wait on each other.
float grainWindow (float f) noexcept
{
    const auto m = juce::jmin (f, 1.0f - f);
    const auto u = m * m;
    const auto u2 = u * u;
    const auto low = 9.869604110717773f + u * -32.469669342041016f;
    const auto mid = 42.72719192504883f + u * -30.10140037536621f;
    const auto high = 13.049796104431152f + u * -3.3561086654663086f;
    return u * (low + u2 * (mid + u2 * high));
}
} // namespace

//==============================================================================
struct CreativeFXStage::Settings
{
    float granularMix, sizeMs, texture, freeze, density, spray;
    int direction;
    float pitch, spread, granularFeedback, motionRate, motionDepth;
    float crushMix, bits, downsample, ringMix, ringFrequency, ringDepth, width, monoBass;
    float shimmerMix;

    bool grainsActive() const noexcept
    {
        return granularMix > activeThreshold || freeze > activeThreshold ||
               granularFeedback > activeThreshold;
    }

    bool othersActive() const noexcept
    {
        return crushMix > activeThreshold || ringMix > activeThreshold || shimmerMix > activeThreshold ||
               std::abs (width - 1.0f) > 0.001f || monoBass > activeThreshold;
    }
};

CreativeFXStage::Settings CreativeFXStage::loadSettings() const noexcept
{
    Settings s;
    s.granularMix = getGranularMix();
    s.sizeMs = getGranularSizeMs();
    s.texture = getGranularTexture();
    s.freeze = getGranularFreeze();
    s.density = getGranularDensity();
    s.spray = getGranularSpray();
    s.direction = getGranularDirection();
    s.pitch = getGranularPitch();
    s.spread = getGranularSpread();
    s.granularFeedback = getGranularFeedback();
    s.motionRate = getGranularMotionRate();
    s.motionDepth = getGranularMotionDepth();
    s.crushMix = getBitcrusherMix();
    s.bits = getBitcrusherBits();
    s.downsample = getBitcrusherDownsample();
    s.ringMix = getRingModMix();
    s.ringFrequency = getRingModFrequency();
    s.ringDepth = getRingModDepth();
    s.width = getStereoWidth();
    s.monoBass = getMonoBassHz();
    s.shimmerMix = getShimmerMix();
    return s;
}

//==============================================================================
CreativeFXStage::CreativeFXStage()
{
    // Sized here, on the constructing thread, so that a stage that is never prepared still
    // runs at the default rate without allocating on the audio thread.
    history.setSize (2, historyLengthFor (sampleRate));
    reset();
}

int CreativeFXStage::historyLengthFor (double rate) noexcept
{
    return juce::jmax (2048, (int) std::ceil (4.0 * rate));
}

void CreativeFXStage::prepare (double newSampleRate, int /*maximumBlockSize*/)
{
    sampleRate = (std::isfinite (newSampleRate) && newSampleRate > 1000.0) ? newSampleRate : 44100.0;
    history.setSize (2, historyLengthFor (sampleRate), false, true, false);
    reset();
}

void CreativeFXStage::reset() noexcept
{
    history.clear();
    writePosition = 0;
    motionPhase = 0.0;
    ringPhase = 0.0;
    shimmerPhase = 0.0f;
    holdCounter = 0;
    heldLeft = heldRight = 0.0f;
    monoBassStateLeft = monoBassStateRight = 0.0f;
    feedbackMemoryLeft = feedbackMemoryRight = 0.0f;

    for (int i = 0; i < numGrains; ++i)
    {
        const auto h = [i] (float c) { return fracf (std::sin (12.9898f * (float) i + c) * 43758.547f); };

        auto& g = grains[(size_t) i];
        g.phase = h (13.534308f);
        g.offset = h (40.446465f);
        g.pan = h (64.229294f);
        g.jitter = 2.0f * h (22.765804f) - 1.0f;
        g.direction = (i % 2 == 0) ? 1.0f : -1.0f;
    }
}

//==============================================================================
void CreativeFXStage::setGranularParameters (float mix, float sizeMs, float texture, float freeze,
                                             float density, float spray, int direction, float pitch,
                                             float spread, float feedback, float motionRate,
                                             float motionDepth) noexcept
{
    constexpr auto relaxed = std::memory_order_relaxed;
    granularMix.store (fractionOrPercent (mix, 0.0f), relaxed);
    granularSizeMs.store (finiteLimited (sizeMs, defaultGranularSizeMs, 8.0f, 640.0f), relaxed);
    granularTexture.store (fractionOrPercent (texture, 0.62f), relaxed);
    granularFreeze.store (fractionOrPercent (freeze, 0.0f), relaxed);
    granularDensity.store (fractionOrPercent (density, 0.35f), relaxed);
    granularSpray.store (fractionOrPercent (spray, 0.0f), relaxed);
    granularDirection.store (juce::jlimit (0, 3, direction), relaxed);
    granularPitch.store (finiteLimited (pitch, 0.0f, -24.0f, 24.0f), relaxed);
    granularSpread.store (fractionOrPercent (spread, 0.5f), relaxed);
    granularFeedback.store (juce::jmin (fractionOrPercent (feedback, 0.0f), 0.88f), relaxed);
    granularMotionRate.store (finiteLimited (motionRate, 0.35f, 0.0f, 12.0f), relaxed);
    granularMotionDepth.store (fractionOrPercent (motionDepth, 0.0f), relaxed);
}

void CreativeFXStage::setCharacterParameters (float crushMix, float bits, float downsample, float ringMix,
                                              float ringFrequency, float ringDepth, float width,
                                              float monoBass, float newShimmerMix, float newShimmerSize,
                                              float newShimmerFeedback) noexcept
{
    constexpr auto relaxed = std::memory_order_relaxed;
    bitcrusherMix.store (fractionOrPercent (crushMix, 0.0f), relaxed);
    bitcrusherBits.store (finiteLimited (bits, 8.0f, 1.0f, 16.0f), relaxed);
    bitcrusherDownsample.store (finiteLimited (downsample, 4.0f, 1.0f, 64.0f), relaxed);
    ringModMix.store (fractionOrPercent (ringMix, 0.0f), relaxed);
    ringModFrequency.store (finiteLimited (ringFrequency, 30.0f, 0.1f, 5000.0f), relaxed);
    ringModDepth.store (fractionOrPercent (ringDepth, 0.0f), relaxed);

    auto w = std::isfinite (width) ? width : 1.0f;
    if (w > 2.0f)
        w *= 0.01f;
    stereoWidth.store (juce::jlimit (0.0f, 2.0f, w), relaxed);

    monoBassHz.store ((std::isfinite (monoBass) && monoBass > 0.0f) ? juce::jmin (monoBass, 500.0f) : 0.0f,
                      relaxed);
    shimmerMix.store (fractionOrPercent (newShimmerMix, 0.0f), relaxed);
    shimmerSize.store (fractionOrPercent (newShimmerSize, 0.6f), relaxed);
    shimmerFeedback.store (juce::jmin (fractionOrPercent (newShimmerFeedback, 0.35f), 0.88f), relaxed);
}

//==============================================================================
bool CreativeFXStage::isGranularActive() const noexcept { return loadSettings().grainsActive(); }
bool CreativeFXStage::isCharacterActive() const noexcept { return loadSettings().othersActive(); }

bool CreativeFXStage::isActive() const noexcept
{
    const auto s = loadSettings();
    return s.grainsActive() || s.othersActive();
}

int CreativeFXStage::getGrainCount() const noexcept
{
    return juce::jmin (numGrains, (int) std::round (45.0f * getGranularDensity()) + 3);
}

//==============================================================================
float CreativeFXStage::readHistory (int channel, double x, int historyLength) const noexcept
{
    // Never read past what the history holds, whatever length the caller names.
    const auto n = juce::jmin (historyLength, history.getNumSamples());

    if (n <= 0 || history.getNumChannels() <= 0 || ! std::isfinite (x))
        return 0.0f;

    const auto length = (double) n;

    if (x < 0.0 || x >= length)
    {
        // Within a turn either way the remainder is x itself or x - length, both exact.
        if (x < 0.0 && x > -length)
            x += length;
        else if (x >= length && x < 2.0 * length)
            x -= length;
        else
            x = std::fmod (x, length);

        if (x < 0.0)
            x += length;

        if (x >= length) // a tiny negative remainder rounds up to the length
            x = 0.0;
    }

    // x is 0 or more here, where truncation is the floor.
    const auto i = juce::jmin (n - 1, (int) x);
    const auto fraction = (float) (x - (double) i);
    const auto* data = history.getReadPointer (juce::jlimit (0, history.getNumChannels() - 1, channel));
    const auto a = data[i];
    const auto b = data[i + 1 == n ? 0 : i + 1];

    return a + (b - a) * fraction;
}

void CreativeFXStage::processShimmer (float& left, float& right, int historyLength) noexcept
{
    const auto mix = getShimmerMix();
    const auto size = getShimmerSize();
    const auto feedback = getShimmerFeedback();

    auto t = (0.34 * (double) size + 0.04) * sampleRate;
    t = juce::jmax (64.0, t);

    if (0.45 * historyLength > 64.0)
        t = juce::jmin (t, 0.45 * historyLength);

    const auto w = (double) writePosition;
    const auto hL =
        readHistory (0, w - (0.07 * t * std::sin ((double) shimmerPhase) + 0.503 * t), historyLength);
    const auto hR = readHistory (1, w - t, historyLength);

    feedbackMemoryLeft = clean (feedback * hL * mix + feedbackMemoryLeft);
    feedbackMemoryRight = clean (feedback * hR * mix + feedbackMemoryRight);

    left += mix * hL * 0.65f;
    right += mix * hR * 0.65f;

    shimmerPhase += 0.0017f * size + 0.00071f;

    if (shimmerPhase >= juce::MathConstants<float>::twoPi)
        shimmerPhase -= juce::MathConstants<float>::twoPi;
}

//==============================================================================
void CreativeFXStage::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    if (numSamples <= 0 || numChannels <= 0 || ! (sampleRate > 0.0))
        return;

    const auto n = historyLengthFor (sampleRate);

    // prepare sizes the history for the rate; the audio thread never allocates a new one.
    if (history.getNumChannels() < 2 || history.getNumSamples() < n)
        return;

    const auto s = loadSettings();
    const auto grainsOn = s.grainsActive();

    if (! grainsOn && ! s.othersActive())
        return;

    juce::ScopedNoDenormals noDenormals;

    //==============================================================================
    const auto fs = sampleRate;
    const auto g = juce::jlimit (48.0, 0.42 * n, (double) s.sizeMs * 0.001 * fs);
    const auto grainCount = juce::jmin (numGrains, (int) std::round (45.0f * s.density) + 3);
    const auto texture = (double) s.texture;
    const auto baseDistance = juce::jlimit (0.55 * g, 0.88 * n, (4.5 * texture + 1.2) * g);
    const auto phaseStep = juce::jlimit (0.000015, 0.35, std::pow (2.0, (double) s.pitch / 12.0) / g);
    const auto sprayDistance = g * (double) s.spray * 7.0;
    const auto levels = std::pow (2.0f, s.bits) - 1.0f;
    const auto hold = juce::jlimit (1, 64, (int) std::round (s.downsample));
    const auto monoBassCoefficient =
        s.monoBass > 0.0f
            ? (float) juce::jlimit (0.0, 1.0, (double) s.monoBass * juce::MathConstants<double>::twoPi / fs)
            : 0.0f;
    const auto ringStep = turnIncrement (juce::MathConstants<double>::twoPi * (double) s.ringFrequency / fs);
    const auto motionStep = turnIncrement (juce::MathConstants<double>::twoPi * (double) s.motionRate / fs);

    const auto crushOn = s.crushMix > activeThreshold;
    const auto ringOn = s.ringMix > activeThreshold && s.ringDepth > activeThreshold;
    const auto stereo = numChannels >= 2;
    const auto widthOn = stereo && (std::abs (s.width - 1.0f) > 0.001f || monoBassCoefficient > 0.0f);
    const auto shimmerOn = s.shimmerMix > activeThreshold;
    // At depth 0 both motion terms of a grain's distance are exactly zero.
    const auto motionOn = s.motionDepth != 0.0f;
    const auto motionDepth = (double) s.motionDepth;

    const auto windowWeight = (float) (0.45 * texture + 0.55);
    const auto spreadFactor = (double) s.spread * 1.85;
    const auto memoryFollow = (float) (0.46 * texture + 0.18);
    const auto directMix = (float) ((0.55 * texture + 0.45) * (double) s.granularMix);
    const auto keep = 1.0f - s.freeze;

    // What a grain's read depends on is fixed for the block, or changes only when the grain
    // restarts (its pan gains and the part of its distance its offset sets): worked out then.
    std::array<double, numGrains> grainV{}, grainDistance{};
    std::array<float, numGrains> grainStep{}, panLeft{}, panRight{};
    // The turn a grain's motion sine makes per sample, as its cosine and sine.
    std::array<double, numGrains> motionTurnCos{}, motionTurnSin{};

    const auto updateGrain = [&] (int j)
    {
        const auto& grain = grains[(size_t) j];
        const auto a = juce::jlimit (0.0, 1.0, ((double) grain.pan - 0.5) * spreadFactor + 0.5) *
                       juce::MathConstants<double>::halfPi;
        panLeft[(size_t) j] = (float) std::cos (a);
        panRight[(size_t) j] = (float) std::sin (a);

        const auto v = grainV[(size_t) j];
        grainDistance[(size_t) j] = (1.8 * texture + 0.55) * v * g + baseDistance +
                                    (2.0 * (double) grain.offset - 1.0) * sprayDistance;
    };

    if (grainsOn)
        for (int j = 0; j < grainCount; ++j)
        {
            const auto v = ((double) j + 0.5) / (double) grainCount;
            grainV[(size_t) j] = v;
            grainStep[(size_t) j] = (float) ((0.38 * v + 0.82 + 0.22 * texture) * phaseStep);

            if (motionOn)
            {
                motionTurnCos[(size_t) j] = std::cos ((0.72 * v + 0.31) * motionStep);
                motionTurnSin[(size_t) j] = std::sin ((0.72 * v + 0.31) * motionStep);
            }
            updateGrain (j);
        }

    auto* left = buffer.getWritePointer (0);
    auto* right = stereo ? buffer.getWritePointer (1) : nullptr;
    auto* historyLeft = history.getWritePointer (0);
    auto* historyRight = history.getWritePointer (1);
    const auto length = (double) n;

    // The block runs in chunks: the per-sample effects for the chunk, then the grains one at a
    // time over the whole chunk (their sums kept per sample in grain order), then the history,
    // the mix and the shimmer sample by sample.
    constexpr int chunkSize = 64;
    std::array<float, chunkSize> dryLeft{}, dryRight{}, preLeft{}, preRight{}, wetLeft{}, wetRight{},
        weights{};
    std::array<double, chunkSize> motionAt{}, motionShift{}, writeAt{};

    // Adds every grain's tap to the sums of the chunk's samples from..from+count-1, reading the
    // history as it stands. With checkOrder, returns false as soon as a grain may read a sample
    // that the chunk records before that read in sample order; the caller then puts the grains
    // back and runs the chunk sample by sample. Specialised for the direction and the motion.
    const auto addGrainsWith =
        [&] (auto directionTag, auto motionTag, int from, int count, int atOffset, bool checkOrder) noexcept
    {
        constexpr int direction = decltype (directionTag)::value;
        constexpr bool moving = decltype (motionTag)::value;

        const auto end = from + count;
        // Local copies, so that the compiler keeps them in registers through the loops.
        const auto* const readLeft = historyLeft;
        const auto* const readRight = historyRight;
        auto* const sumLeft = wetLeft.data();
        auto* const sumRight = wetRight.data();
        auto* const sumWeights = weights.data();
        // A grain's phases, windows, read positions and taps over the chunk, in arrays of this
        // call's own that the compiler knows nothing else reaches.
        float windows[chunkSize];
        double xs[chunkSize], motionSines[chunkSize];
        const auto* const writes = writeAt.data();
        const auto size = n;
        const auto span = length;
        const auto grainLength = g;
        const auto weight = windowWeight;
        const auto safeBehind = (double) (end - atOffset) + 2.0;

        // Every grain's phases over the span, one row per grain, worked out with the grains side
        // by side so that their running sums do not wait on one another. A step is under one
        // half, so a phase that passes 1 has phase - 1 as its fraction; the grain restarts after
        // a sample whose restart mark is set.
        float phaseTable[numGrains][chunkSize], runningPhase[numGrains];
        std::int32_t restartTable[numGrains][chunkSize];

        for (int j = 0; j < numGrains; ++j)
            runningPhase[j] = grains[(size_t) j].phase;

        const auto advancePhase = [&] (int j, int k) noexcept
        {
            const auto current = runningPhase[j];
            const auto next = current + grainStep[(size_t) j];
            const auto wraps = next >= 1.0f;
            phaseTable[j][k] = current;
            restartTable[j][k] = wraps ? -1 : 0;
            runningPhase[j] = wraps ? next - 1.0f : next;
        };

        // Four grains at a time (the grains past the count run along unused), four samples
        // at a time turned into rows.
        static_assert (numGrains % 4 == 0);

        for (int j0 = 0; j0 < grainCount; j0 += 4)
        {
            auto k = from;
#if KAVRINO_CREATIVE_SSE2
            auto phase = _mm_loadu_ps (runningPhase + j0);
            const auto step = _mm_loadu_ps (grainStep.data() + j0);
            const auto one = _mm_set1_ps (1.0f);

            for (; k + 4 <= end; k += 4)
            {
                __m128 p[4], m[4];

                for (int r = 0; r < 4; ++r)
                {
                    const auto next = _mm_add_ps (phase, step);
                    p[r] = phase;
                    m[r] = _mm_cmpge_ps (next, one);
                    phase = _mm_or_ps (_mm_and_ps (m[r], _mm_sub_ps (next, one)), _mm_andnot_ps (m[r], next));
                }

                _MM_TRANSPOSE4_PS (p[0], p[1], p[2], p[3]);
                _MM_TRANSPOSE4_PS (m[0], m[1], m[2], m[3]);

                for (int r = 0; r < 4; ++r)
                {
                    _mm_storeu_ps (phaseTable[j0 + r] + k, p[r]);
                    _mm_storeu_si128 (reinterpret_cast<__m128i*> (restartTable[j0 + r] + k),
                                      _mm_castps_si128 (m[r]));
                }
            }

            _mm_storeu_ps (runningPhase + j0, phase);
#endif
            for (; k < end; ++k)
                for (int r = 0; r < 4; ++r)
                    advancePhase (j0 + r, k);
        }

        for (int j = 0; j < grainCount; ++j)
        {
            auto& grain = grains[(size_t) j];
            const auto* const phasesAt = phaseTable[j];
            const auto v = grainV[(size_t) j];
            const auto motionRate = 0.72 * v + 0.31;
            const auto motionScale = v + 0.4;
            // The farthest the motion moves this grain's distance, with a margin for rounding.
            const auto motionReach = moving ? motionDepth * g * (motionScale + 1.25) + 1.0 : 1.0;

            // True when every read of this grain, wherever its phase and motion take it, lies
            // more than the chunk's length behind the write position (wrapped). Otherwise each
            // of its reads is checked on its own.
            const auto readsInOrder = [&]
            {
                const auto nearest = grainDistance[(size_t) j] - g - motionReach;
                const auto reach = 2.0 * (g + motionReach);
                const auto behind = nearest - length * std::floor (nearest / length);
                return behind >= safeBehind && behind + reach <= length - 2.0;
            };

            auto checkEachRead = checkOrder && ! readsInOrder();

            auto distance0 = grainDistance[(size_t) j];
            auto panL = panLeft[(size_t) j];
            auto panR = panRight[(size_t) j];

            // The grain's samples up to its next restart share its distance and pan: its
            // windows and read positions, its reads, and its sums, each a loop of its own that
            // the compiler can keep simple.
            for (int i = from; i < end;)
            {
                auto segmentEnd = i;
                auto restarts = false;

                // A phase lies in 0..1 whenever it is read: it only grows, and wraps at 1.
                // Restarts are rare: four marks at a time are passed over while none is set.
                const auto* const marks = restartTable[j];
#if KAVRINO_CREATIVE_SSE2
                while (segmentEnd + 4 <= end &&
                       _mm_movemask_epi8 (
                           _mm_loadu_si128 (reinterpret_cast<const __m128i*> (marks + segmentEnd))) == 0)
                    segmentEnd += 4;
#endif
                while (segmentEnd < end && ! restarts)
                {
                    restarts = marks[segmentEnd] != 0;
                    ++segmentEnd;
                }

                const auto alternatingDirection = (double) grain.direction;

                // The grain's motion sine over the samples, turned on from the first by the
                // angle-sum rule and started again from the library sine where the motion
                // phase wraps; a few samples' rounding away from a sine per sample.
                if constexpr (moving)
                {
                    const auto jitterAngle = 4.0 * (double) grain.jitter;
                    const auto turnCos = motionTurnCos[(size_t) j];
                    const auto turnSin = motionTurnSin[(size_t) j];
                    auto sine = 0.0, cosine = 1.0;

                    for (int k = i; k < segmentEnd; ++k)
                    {
                        if (k == i || motionAt[(size_t) k] < motionAt[(size_t) (k - 1)])
                        {
                            const auto angle = motionRate * motionAt[(size_t) k] + jitterAngle;
                            sine = std::sin (angle);
                            cosine = std::cos (angle);
                        }
                        else
                        {
                            const auto next = sine * turnCos + cosine * turnSin;
                            cosine = cosine * turnCos - sine * turnSin;
                            sine = next;
                        }

                        motionSines[k] = sine;
                    }
                }

                for (int k = i; k < segmentEnd; ++k)
                {
                    const auto f = phasesAt[k];
                    windows[k] = grainWindow (f) * weight;

                    double d;
                    if constexpr (direction == reverse)
                        d = -1.0;
                    else if constexpr (direction == alternating)
                        d = alternatingDirection;
                    else if constexpr (direction == forwardThenReverse)
                        d = f >= 0.5f ? -1.0 : 1.0;
                    else
                        d = 1.0;

                    auto distance = distance0;

                    if constexpr (moving)
                    {
                        const auto k2 = motionSines[k];
                        distance =
                            distance + k2 * motionDepth * grainLength * motionScale + motionShift[(size_t) k];
                    }

                    xs[k] = writes[k] - distance + (double) f * grainLength * d;
                }

                if (checkEachRead)
                    for (int k = i; k < segmentEnd; ++k)
                    {
                        // How far behind the write position the read lies, wrapped, with a
                        // margin for rounding: the samples up to k - from behind are recorded
                        // before this read in sample order.
                        const auto lag = writes[k] - xs[k];
                        const auto behind = lag - span * std::floor (lag / span);

                        if (behind < (double) (k - from) + 2.0 || behind > span - 2.0)
                            return false;
                    }

                // Each read: within a turn either way fmod's remainder is x itself or x - span,
                // both exact, so one add or subtract wraps it; a farther (or non-finite)
                // position goes the long way.
                const auto readTaps = [&] (double x, float& tapL, float& tapR) noexcept
                {
                    if (x < 0.0 || x >= span)
                    {
                        if (x < 0.0 && x > -span)
                            x = x + span >= span ? 0.0
                                                 : x + span; // a tiny negative x rounds up to the length
                        else if (x >= span && x < 2.0 * span)
                            x -= span;
                        else if (std::isfinite (x))
                        {
                            x = std::fmod (x, span);

                            if (x < 0.0)
                                x += span;

                            if (x >= span)
                                x = 0.0;
                        }
                        else
                        {
                            x = -1.0; // reads silence
                        }
                    }

                    tapL = 0.0f;
                    tapR = 0.0f;

                    if (x >= 0.0)
                    {
                        const auto i0 = juce::jmin (size - 1, (int) x);
                        const auto i1 = i0 + 1 == size ? 0 : i0 + 1;
                        const auto fraction = (float) (x - (double) i0);
                        const auto aL = readLeft[i0], bL = readLeft[i1];
                        const auto aR = readRight[i0], bR = readRight[i1];
                        tapL = aL + (bL - aL) * fraction;
                        tapR = aR + (bR - aR) * fraction;
                    }
                };

                // The sums: (pan * tap) * window, then the window, as sample by sample.
                const auto addTaps = [&] (int k, float tapL, float tapR) noexcept
                {
                    sumLeft[k] += (tapL * panL) * windows[k];
                    sumRight[k] += (tapR * panR) * windows[k];
                    sumWeights[k] += windows[k];
                };

                auto k = i;

#if KAVRINO_CREATIVE_SSE2
                // Four samples at a time where all four reads, once wrapped by one turn, lie
                // before the history's last sample: both taps of each are then neighbours,
                // fetched for a channel in one load, with the arithmetic of the scalar path.
                {
                    const auto zero = _mm_setzero_pd();
                    const auto turn = _mm_set1_pd (span);
                    const auto lastStart = _mm_set1_pd (span - 1.0);
                    const auto gainL = _mm_set1_ps (panL);
                    const auto gainR = _mm_set1_ps (panR);

                    const auto wrapOnce = [&] (__m128d x) noexcept
                    {
                        x = _mm_add_pd (x, _mm_and_pd (_mm_cmplt_pd (x, zero), turn));
                        return _mm_sub_pd (x, _mm_and_pd (_mm_cmpge_pd (x, turn), turn));
                    };
                    const auto inside = [&] (__m128d x) noexcept {
                        return _mm_movemask_pd (
                            _mm_and_pd (_mm_cmpge_pd (x, zero), _mm_cmplt_pd (x, lastStart)));
                    };
                    const auto neighbours = [] (const float* p) noexcept
                    { return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p))); };

                    for (; k + 4 <= segmentEnd; k += 4)
                    {
                        const auto x01 = wrapOnce (_mm_loadu_pd (xs + k));
                        const auto x23 = wrapOnce (_mm_loadu_pd (xs + k + 2));

                        if ((inside (x01) & inside (x23)) != 3)
                        {
                            for (int m = k; m < k + 4; ++m)
                            {
                                float tapL, tapR;
                                readTaps (xs[m], tapL, tapR);
                                addTaps (m, tapL, tapR);
                            }
                            continue;
                        }

                        // Truncation is the floor for positions of 0 or more.
                        const auto i01 = _mm_cvttpd_epi32 (x01);
                        const auto i23 = _mm_cvttpd_epi32 (x23);
                        const auto fraction =
                            _mm_movelh_ps (_mm_cvtpd_ps (_mm_sub_pd (x01, _mm_cvtepi32_pd (i01))),
                                           _mm_cvtpd_ps (_mm_sub_pd (x23, _mm_cvtepi32_pd (i23))));
                        const auto n0 = _mm_cvtsi128_si32 (i01);
                        const auto n1 = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (i01, 1));
                        const auto n2 = _mm_cvtsi128_si32 (i23);
                        const auto n3 = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (i23, 1));

                        const auto tapsOf = [&] (const float* data) noexcept
                        {
                            const auto p01 = _mm_movelh_ps (neighbours (data + n0), neighbours (data + n1));
                            const auto p23 = _mm_movelh_ps (neighbours (data + n2), neighbours (data + n3));
                            const auto a = _mm_shuffle_ps (p01, p23, _MM_SHUFFLE (2, 0, 2, 0));
                            const auto b = _mm_shuffle_ps (p01, p23, _MM_SHUFFLE (3, 1, 3, 1));
                            return _mm_add_ps (a, _mm_mul_ps (_mm_sub_ps (b, a), fraction));
                        };

                        const auto window = _mm_loadu_ps (windows + k);
                        _mm_storeu_ps (
                            sumLeft + k,
                            _mm_add_ps (_mm_loadu_ps (sumLeft + k),
                                        _mm_mul_ps (_mm_mul_ps (tapsOf (readLeft), gainL), window)));
                        _mm_storeu_ps (
                            sumRight + k,
                            _mm_add_ps (_mm_loadu_ps (sumRight + k),
                                        _mm_mul_ps (_mm_mul_ps (tapsOf (readRight), gainR), window)));
                        _mm_storeu_ps (sumWeights + k, _mm_add_ps (_mm_loadu_ps (sumWeights + k), window));
                    }
                }
#endif

                for (; k < segmentEnd; ++k)
                {
                    float tapL, tapR;
                    readTaps (xs[k], tapL, tapR);
                    addTaps (k, tapL, tapR);
                }

                i = segmentEnd;

                if (restarts)
                {
                    grain.offset = fracf (grain.offset + 0.381966f + 0.071f * s.density);
                    grain.pan = fracf (grain.pan + 0.618034f + 0.029f * s.spread);
                    grain.jitter = 2.0f * fracf (0.77f * grain.jitter + 0.239f) - 1.0f;

                    if (s.direction == alternating)
                        grain.direction = -grain.direction;

                    updateGrain (j);
                    distance0 = grainDistance[(size_t) j];
                    panL = panLeft[(size_t) j];
                    panR = panRight[(size_t) j];

                    checkEachRead = checkOrder && ! readsInOrder();
                }
            }

            grain.phase = runningPhase[j];
        }

        return true;
    };

    const auto addGrains = [&] (int from, int count, int atOffset, bool checkOrder) noexcept
    {
        const auto withMotion = [&] (auto motionTag)
        {
            switch (s.direction)
            {
                case reverse:
                    return addGrainsWith (std::integral_constant<int, reverse>{}, motionTag, from, count,
                                          atOffset, checkOrder);
                case alternating:
                    return addGrainsWith (std::integral_constant<int, alternating>{}, motionTag, from, count,
                                          atOffset, checkOrder);
                case forwardThenReverse:
                    return addGrainsWith (std::integral_constant<int, forwardThenReverse>{}, motionTag, from,
                                          count, atOffset, checkOrder);
                default:
                    return addGrainsWith (std::integral_constant<int, forward>{}, motionTag, from, count,
                                          atOffset, checkOrder);
            }
        };

        return motionOn ? withMotion (std::true_type{}) : withMotion (std::false_type{});
    };

    // Writes the history at the write position from the sample's effects and the memory.
    const auto record = [&] (int i) noexcept
    {
        const auto w = writePosition;
        historyLeft[w] = clean ((s.granularFeedback * feedbackMemoryLeft + preLeft[(size_t) i]) * keep +
                                s.freeze * historyLeft[w]);
        historyRight[w] = clean ((s.granularFeedback * feedbackMemoryRight + preRight[(size_t) i]) * keep +
                                 s.freeze * historyRight[w]);
    };

    // The grains' mix, the shimmer and the output of one sample; moves the write position on.
    const auto finish = [&] (int i, int outIndex) noexcept
    {
        auto L = preLeft[(size_t) i];
        auto R = preRight[(size_t) i];

        if (grainsOn)
        {
            const auto xL = dryLeft[(size_t) i];
            const auto xR = dryRight[(size_t) i];
            const auto cL = wetLeft[(size_t) i] / weights[(size_t) i];
            const auto cR = wetRight[(size_t) i] / weights[(size_t) i];
            feedbackMemoryLeft += (cL - feedbackMemoryLeft) * memoryFollow;
            feedbackMemoryRight += (cR - feedbackMemoryRight) * memoryFollow;
            L = xL + (cL - xL) * directMix;
            R = xR + (cR - xR) * directMix;
        }

        if (shimmerOn)
            processShimmer (L, R, n);

        writePosition = writePosition + 1 >= n ? 0 : writePosition + 1;

        left[outIndex] = clean (L);

        if (stereo)
            right[outIndex] = clean (R);
    };

    // The grains, the history and the output of the chunk's samples from..from+count-1, with
    // the write position at from. When a grain would read what these samples record before
    // that read comes in sample order, the grains are put back and each half runs on its own,
    // down to single samples, which run exactly in sample order.
    const auto runGrainSpan = [&] (auto& self, int from, int count, int start) noexcept -> void
    {
        const auto clearSums = [&]
        {
            std::fill (wetLeft.begin() + from, wetLeft.begin() + from + count, 0.0f);
            std::fill (wetRight.begin() + from, wetRight.begin() + from + count, 0.0f);
            std::fill (weights.begin() + from, weights.begin() + from + count, 0.0001f);
        };

        clearSums();

        if (count == 1)
        {
            record (from);
            addGrains (from, 1, from, false);
            finish (from, start + from);
            return;
        }

        const auto savedGrains = grains;
        const auto savedDistance = grainDistance;
        const auto savedPanLeft = panLeft;
        const auto savedPanRight = panRight;

        if (addGrains (from, count, from, true))
        {
            for (int i = from; i < from + count; ++i)
            {
                record (i);
                finish (i, start + i);
            }
            return;
        }

        grains = savedGrains;
        grainDistance = savedDistance;
        panLeft = savedPanLeft;
        panRight = savedPanRight;

        const auto half = count / 2;
        self (self, from, half, start);
        self (self, from + half, count - half, start);
    };

    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const auto count = juce::jmin (chunkSize, numSamples - start);

        for (int i = 0; i < count; ++i)
        {
            // A non-finite input would stick in the filter and hold states; it counts as silence.
            auto xL = left[start + i];
            if (! std::isfinite (xL))
                xL = 0.0f;

            auto xR = stereo ? right[start + i] : xL;
            if (! std::isfinite (xR))
                xR = 0.0f;

            auto L = xL;
            auto R = xR;

            if (crushOn)
                CreativeFXKernels::crushSample (L, R, holdCounter, heldLeft, heldRight,
                                                juce::jmax (levels, 1.0f), hold, s.crushMix);

            if (ringOn)
                CreativeFXKernels::ringModulateSample (L, R, ringPhase, ringStep, s.ringDepth, s.ringMix);

            if (widthOn)
                CreativeFXKernels::widenSample (L, R, monoBassStateLeft, monoBassStateRight,
                                                monoBassCoefficient > 0.0f, monoBassCoefficient, s.width);

            dryLeft[(size_t) i] = xL;
            dryRight[(size_t) i] = xR;
            preLeft[(size_t) i] = L;
            preRight[(size_t) i] = R;

            writeAt[(size_t) i] =
                (double) (writePosition + i >= n ? writePosition + i - n : writePosition + i);

            if (grainsOn && motionOn)
            {
                motionAt[(size_t) i] = motionPhase;
                motionShift[(size_t) i] = std::sin (motionPhase) * motionDepth * g * 1.25;
            }

            motionPhase += motionStep;
            wrapTurn (motionPhase);
        }

        if (! grainsOn)
        {
            for (int i = 0; i < count; ++i)
            {
                record (i);
                finish (i, start + i);
            }
            continue;
        }

        runGrainSpan (runGrainSpan, 0, count, start);
    }
}
