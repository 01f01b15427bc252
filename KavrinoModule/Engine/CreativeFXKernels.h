#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

/**
    Per-sample steps shared by the authoring program's creative block (CreativeFX) and the
    shell's creative stage: the same arithmetic in the same order, so both sound alike sample
    for sample. Each caller decides when a step runs and owns the state it passes in.
*/
namespace CreativeFXKernels
{
/** value rounded to the nearest whole number within lower..upper; NaN gives lower. */
inline int nearestLimited (int lower, int upper, double value) noexcept
{
    if (! (value >= (double) lower))
        return lower;

    if (value > (double) upper)
        return upper;

    return static_cast<int> (std::round (value));
}

/** Sample-and-hold decimation with quantisation to `steps` levels per side, blended by mix.
    A new pair is taken when the counter has run out; the counter then restarts at `hold`. */
inline void crushSample (float& left, float& right, int& holdCounter, float& heldLeft, float& heldRight,
                         float steps, int hold, float mix) noexcept
{
    if (holdCounter <= 0)
    {
        heldLeft = std::round (juce::jlimit (-1.0f, 1.0f, left) * steps) / steps;
        heldRight = std::round (juce::jlimit (-1.0f, 1.0f, right) * steps) / steps;
        holdCounter = hold;
    }

    --holdCounter;
    left += (heldLeft - left) * mix;
    right += (heldRight - right) * mix;
}

/** Ring modulation by sin (phase) * depth + (1 - depth), blended by mix; the sine uses the phase
    before it advances, and the phase wraps once at 2 pi. */
inline void ringModulateSample (float& left, float& right, double& phase, double increment, float depth,
                                float mix) noexcept
{
    const auto ring = (float) std::sin (phase) * depth + (1.0f - depth);

    phase += increment;

    if (phase >= juce::MathConstants<double>::twoPi)
        phase -= juce::MathConstants<double>::twoPi;

    left += (ring * left - left) * mix;
    right += (ring * right - right) * mix;
}

/** Mono bass (when on: the one-pole lows of both sides become their common mono low) and then
    mid/side width. */
inline void widenSample (float& left, float& right, float& lowLeft, float& lowRight, bool monoBassOn,
                         float monoBassCoefficient, float width) noexcept
{
    if (monoBassOn)
    {
        lowLeft += (left - lowLeft) * monoBassCoefficient;
        lowRight += (right - lowRight) * monoBassCoefficient;
        const auto monoLow = (lowLeft + lowRight) / 2.0f;
        left += monoLow - lowLeft;
        right += monoLow - lowRight;
    }

    const auto side = (left - right) / 2.0f * width;
    const auto mid = (left + right) / 2.0f;
    left = mid + side;
    right = mid - side;
}
} // namespace CreativeFXKernels
