#include "CreativeFXStage.h"

#include "Engine/CreativeFXKernels.h"

#include <cmath>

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
    granularSizeMs.store (finiteLimited (sizeMs, 120.0f, 8.0f, 640.0f), relaxed);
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
        x = std::fmod (x, length);

        if (x < 0.0)
            x += length;

        if (x >= length) // a tiny negative remainder rounds up to the length
            x = 0.0;
    }

    const auto i = juce::jlimit (0, n - 1, (int) std::floor (x));
    const auto fraction = (float) (x - (double) i);
    const auto* data = history.getReadPointer (juce::jlimit (0, history.getNumChannels() - 1, channel));
    const auto a = data[i];
    const auto b = data[(i + 1) % n];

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

    const auto windowWeight = (float) (0.45 * texture + 0.55);
    const auto spreadFactor = (double) s.spread * 1.85;
    const auto memoryFollow = (float) (0.46 * texture + 0.18);
    const auto directMix = (float) ((0.55 * texture + 0.45) * (double) s.granularMix);
    const auto keep = 1.0f - s.freeze;

    // A grain's pan gains change only when it restarts, so they are worked out then.
    std::array<float, numGrains> panLeft{}, panRight{};
    const auto updatePan = [&] (int j)
    {
        const auto a = juce::jlimit (0.0, 1.0, ((double) grains[(size_t) j].pan - 0.5) * spreadFactor + 0.5) *
                       juce::MathConstants<double>::halfPi;
        panLeft[(size_t) j] = (float) std::cos (a);
        panRight[(size_t) j] = (float) std::sin (a);
    };

    if (grainsOn)
        for (int j = 0; j < grainCount; ++j)
            updatePan (j);

    auto* left = buffer.getWritePointer (0);
    auto* right = stereo ? buffer.getWritePointer (1) : nullptr;
    auto* historyLeft = history.getWritePointer (0);
    auto* historyRight = history.getWritePointer (1);

    for (int i = 0; i < numSamples; ++i)
    {
        // A non-finite input would stick in the filter and hold states; it counts as silence.
        auto xL = left[i];
        if (! std::isfinite (xL))
            xL = 0.0f;

        auto xR = stereo ? right[i] : xL;
        if (! std::isfinite (xR))
            xR = 0.0f;

        auto L = xL;
        auto R = xR;

        if (crushOn)
            CreativeFXKernels::crushSample (L, R, holdCounter, heldLeft, heldRight, juce::jmax (levels, 1.0f),
                                            hold, s.crushMix);

        if (ringOn)
            CreativeFXKernels::ringModulateSample (L, R, ringPhase, ringStep, s.ringDepth, s.ringMix);

        if (widthOn)
            CreativeFXKernels::widenSample (L, R, monoBassStateLeft, monoBassStateRight,
                                            monoBassCoefficient > 0.0f, monoBassCoefficient, s.width);

        const auto w = writePosition;
        historyLeft[w] =
            clean ((s.granularFeedback * feedbackMemoryLeft + L) * keep + s.freeze * historyLeft[w]);
        historyRight[w] =
            clean ((s.granularFeedback * feedbackMemoryRight + R) * keep + s.freeze * historyRight[w]);

        if (grainsOn)
        {
            const auto y = std::sin (motionPhase);
            auto wetL = 0.0f;
            auto wetR = 0.0f;
            auto weightSum = 0.0001f;

            for (int j = 0; j < grainCount; ++j)
            {
                auto& grain = grains[(size_t) j];
                const auto v = ((double) j + 0.5) / (double) grainCount;
                const auto f = juce::jlimit (0.0f, 1.0f, grain.phase);
                const auto window =
                    (0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * f)) * windowWeight;
                const auto k = std::sin ((0.72 * v + 0.31) * motionPhase + 4.0 * (double) grain.jitter);

                auto d = 1.0;
                if (s.direction == reverse)
                    d = -1.0;
                else if (s.direction == alternating)
                    d = (double) grain.direction;
                else if (s.direction == forwardThenReverse && f >= 0.5f)
                    d = -1.0;

                const auto distance = (1.8 * texture + 0.55) * v * g + baseDistance +
                                      (2.0 * (double) grain.offset - 1.0) * sprayDistance +
                                      k * (double) s.motionDepth * g * (v + 0.4) +
                                      y * (double) s.motionDepth * g * 1.25;
                const auto position = (double) w - distance + (double) f * g * d;

                const auto grainLeft = readHistory (0, position, n);
                const auto grainRight = readHistory (1, position, n);

                wetL += panLeft[(size_t) j] * grainLeft * window;
                wetR += panRight[(size_t) j] * grainRight * window;
                weightSum += window;

                grain.phase += (float) ((0.38 * v + 0.82 + 0.22 * texture) * phaseStep);

                if (grain.phase >= 1.0f)
                {
                    grain.phase = fracf (grain.phase);
                    grain.offset = fracf (grain.offset + 0.381966f + 0.071f * s.density);
                    grain.pan = fracf (grain.pan + 0.618034f + 0.029f * s.spread);
                    grain.jitter = 2.0f * fracf (0.77f * grain.jitter + 0.239f) - 1.0f;

                    if (s.direction == alternating)
                        grain.direction = -grain.direction;

                    updatePan (j);
                }
            }

            const auto cL = wetL / weightSum;
            const auto cR = wetR / weightSum;
            feedbackMemoryLeft += (cL - feedbackMemoryLeft) * memoryFollow;
            feedbackMemoryRight += (cR - feedbackMemoryRight) * memoryFollow;
            L = xL + (cL - xL) * directMix;
            R = xR + (cR - xR) * directMix;
        }

        if (shimmerOn)
            processShimmer (L, R, n);

        motionPhase += motionStep;
        wrapTurn (motionPhase);
        writePosition = (writePosition + 1) % n;

        left[i] = clean (L);

        if (stereo)
            right[i] = clean (R);
    }
}
