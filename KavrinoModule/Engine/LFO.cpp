/*
 * Generates a low-frequency sine, saw or square by accumulating a phase in 0..2 pi, shifting it to
 * -pi..pi and shaping the result. processSample and render advance the same phase and the same
 * smoothed frequency, so calls to either can be mixed and continue one another. render first fills
 * the buffer with raw phases, jumping over stretches where float rounding allows it, and then
 * shapes the buffer in place. The phase step divides by the cached rate, so a new sample rate
 * takes effect through prepare.
 */
#include "LFO.h"

#include <limits>

namespace
{
constexpr auto lfoPi = juce::MathConstants<float>::pi;
constexpr auto lfoTwoPi = juce::MathConstants<float>::twoPi;
constexpr auto lfoHalfPi = juce::MathConstants<float>::halfPi;

// sin on -pi..pi: folded into -pi/2..pi/2, then the odd series to the 11th power, whose
// remainder there (below 6e-8) is under the rounding of a float. Branch-free, so loops of it
// vectorise.
inline float lfoSine (float x) noexcept
{
    // Rests on sin (pi - x) = sin (x): 3 pi / 4 folds to pi / 4 and -3 pi / 4 to -pi / 4.
    const auto y = x > lfoHalfPi ? lfoPi - x : (x < -lfoHalfPi ? -lfoPi - x : x);
    const auto y2 = y * y;
    return y * (1.0f +
                y2 * (-1.0f / 6.0f +
                      y2 * (1.0f / 120.0f +
                            y2 * (-1.0f / 5040.0f + y2 * (1.0f / 362880.0f + y2 * (-1.0f / 39916800.0f))))));
}

// A cycle enters at -pi, so the saw rises from -1 through 0 towards 1.
inline float lfoSaw (float x) noexcept { return x / lfoPi; }
inline float lfoSquare (float x) noexcept { return x < 0.0f ? -1.0f : 1.0f; }
} // namespace

LFO::LFO() { prepare (sampleRate, 512); }

void LFO::prepare (double newSampleRate, int)
{
    // A zero rate would make the phase increment infinite and the phase wrap never end.
    if (newSampleRate > 0.0)
        sampleRate = newSampleRate;

    // Must be set before reset, which derives the ramp length from it: 0.05 s at 44100 Hz is 2205
    // steps.
    rate = (float) sampleRate;
    reset();
}

void LFO::prepare (const juce::dsp::ProcessSpec& spec)
{
    prepare (spec.sampleRate, (int) spec.maximumBlockSize);
}

void LFO::reset() noexcept
{
    // Phase 0 reaches the shaper as -pi, so the sine restarts near 0, the saw and square at -1.
    phase = 0.0f;
    // SmoothedValue::reset also jumps to its target, so the last requested frequency survives.
    frequency.reset ((double) rate, 0.05);
}

void LFO::setType (LfoType newType) noexcept
{
    switch (newType)
    {
        case LfoType::sine:
        case LfoType::saw:
        case LfoType::square:
            type = newType;
            break;
        default:
            break;
    }
}

void LFO::setFrequency (float newFrequencyHz, bool force) noexcept
{
    // The phase only wraps upwards and loops once per cycle it skips, so keep the frequency
    // non-negative, finite and at most Nyquist.
    auto hz = std::isfinite (newFrequencyHz) ? newFrequencyHz : 0.0f;
    // At the upper limit the increment is pi, half a cycle, so nextPhase subtracts at most once
    // per sample.
    hz = juce::jlimit (0.0f, (float) (sampleRate * 0.5), hz);

    if (force)
        frequency.setCurrentAndTargetValue (hz);
    else
        frequency.setTargetValue (hz);
}

float LFO::nextPhase (float increment) noexcept
{
    // The value returned is the phase before the step, which is why sample k = 0 of a run in
    // render uses the phase unchanged.
    const auto last = phase;
    auto next = last + increment;

    while (next >= lfoTwoPi)
        next -= lfoTwoPi;

    phase = next;
    return last - lfoPi;
}

float LFO::processSample (float input) noexcept
{
    auto value = nextPhase (lfoTwoPi * frequency.getNextValue() / rate);
    shape (&value, 1);
    return input + value;
}

void LFO::render (float* destination, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    // Each sample of a glide has its own increment. If the ramp ends inside the block,
    // getNextValue goes on returning the target, so the rest of the loop stays right.
    if (frequency.isSmoothing())
    {
        for (int i = 0; i < numSamples; ++i)
            destination[i] = nextPhase (lfoTwoPi * frequency.getNextValue() / rate);
    }
    else
    {
        const auto increment = lfoTwoPi * frequency.getTargetValue() / rate;

        for (int i = 0; i < numSamples;)
        {
            // A result of 0 means one ordinary step: that is how the phase leaves 0, crosses into
            // the next binade or wraps, after which a new run may start.
            const auto run = steadyRunLength (increment, numSamples - i);
            if (run == 0)
            {
                destination[i++] = nextPhase (increment);
                continue;
            }

            // The step as rounded at this phase, not the exact increment; using the increment
            // itself would drift from what nextPhase accumulates.
            const auto step = (phase + increment) - phase;
            for (int k = 0; k < run; ++k)
                destination[i + k] = (phase + (float) k * step) - lfoPi;

            // Leaves the phase where run calls of nextPhase would, so the next pass or block
            // continues without a jump.
            phase += (float) run * step;
            i += run;
        }
    }

    shape (destination, numSamples);
}

int LFO::steadyRunLength (float increment, int limit) const noexcept
{
    // Within one binade every addition of the increment adds the same rounded step (unless the
    // increment lies exactly halfway between two of its values), so a stretch of phases that
    // neither leaves the binade nor wraps is phase + k * step, exactly as step-by-step addition.
    if (! (phase > 0.0f) || ! (increment > 0.0f) || ! std::isfinite (increment))
        return 0;

    int exponent = 0;
    // Phase 3 is 0.75 * 2^2, so exponent is 2 and the binade ends at 4; phase 5 gives 8, which is
    // cut to 2 pi.
    std::frexp (phase, &exponent);
    const auto top = juce::jmin ((double) std::ldexp (1.0f, exponent), (double) lfoTwoPi);
    // The increment counted in units of the phase's last place. A fraction of exactly 0.5 rounds
    // to even, so the step would depend on the phase it is added to.
    const auto scaled = std::ldexp ((double) increment, std::numeric_limits<float>::digits - exponent);
    if (scaled - std::floor (scaled) == 0.5)
        return 0;

    // An increment too small to move the phase rounds to 0, and would divide by zero below.
    const auto step = (phase + increment) - phase;
    if (! (step > 0.0f))
        return 0;

    // Subtracting 1 keeps the end of the run a step short of the top. At 1 Hz, 44100 Hz and phase
    // 3, the step is 598 * 2^-22, so 7012 steps fit, before the limit applies.
    const auto steps = juce::jmin ((double) limit, std::floor ((top - (double) phase) / (double) step) - 1.0);
    return steps >= 4.0 ? (int) steps : 0;
}

void LFO::shape (float* values, int numSamples) const noexcept
{
    // Shared by both passes: with 10 values the vector loop handles 8 and the scalar loop goes on
    // from n = 8.
    int n = 0;

#if JUCE_USE_SSE_INTRINSICS
    // Four at a time, with the same operations in the same order as the single-value shapes.
    const auto pi = _mm_set1_ps (lfoPi);
    switch (type)
    {
        case LfoType::saw:
            for (; n + 4 <= numSamples; n += 4)
                _mm_storeu_ps (values + n, _mm_div_ps (_mm_loadu_ps (values + n), pi));
            break;

        case LfoType::square:
        {
            const auto one = _mm_set1_ps (1.0f), minusOne = _mm_set1_ps (-1.0f), zero = _mm_setzero_ps();
            for (; n + 4 <= numSamples; n += 4)
            {
                // The comparison gives an all-ones or all-zeros mask per lane, which picks -1 or 1
                // without a branch.
                const auto below = _mm_cmplt_ps (_mm_loadu_ps (values + n), zero);
                _mm_storeu_ps (values + n,
                               _mm_or_ps (_mm_and_ps (below, minusOne), _mm_andnot_ps (below, one)));
            }
            break;
        }

        case LfoType::sine:
        default:
        {
            const auto halfPi = _mm_set1_ps (lfoHalfPi), minusHalfPi = _mm_set1_ps (-lfoHalfPi);
            const auto minusPi = _mm_set1_ps (-lfoPi);
            const auto c1 = _mm_set1_ps (1.0f), c3 = _mm_set1_ps (-1.0f / 6.0f),
                       c5 = _mm_set1_ps (1.0f / 120.0f);
            const auto c7 = _mm_set1_ps (-1.0f / 5040.0f), c9 = _mm_set1_ps (1.0f / 362880.0f);
            const auto c11 = _mm_set1_ps (-1.0f / 39916800.0f);

            for (; n + 4 <= numSamples; n += 4)
            {
                const auto x = _mm_loadu_ps (values + n);
                const auto above = _mm_cmpgt_ps (x, halfPi);
                const auto below = _mm_andnot_ps (above, _mm_cmplt_ps (x, minusHalfPi));
                // Lanes in neither outer range keep x; the three masks exclude one another, so
                // OR-ing the parts merges them.
                const auto middle = _mm_andnot_ps (_mm_or_ps (above, below), x);
                const auto y = _mm_or_ps (_mm_or_ps (_mm_and_ps (above, _mm_sub_ps (pi, x)),
                                                     _mm_and_ps (below, _mm_sub_ps (minusPi, x))),
                                          middle);
                const auto y2 = _mm_mul_ps (y, y);
                // Evaluated from the highest coefficient inwards, matching lfoSine's nesting so
                // that both round alike.
                auto p = _mm_add_ps (c9, _mm_mul_ps (y2, c11));
                p = _mm_add_ps (c7, _mm_mul_ps (y2, p));
                p = _mm_add_ps (c5, _mm_mul_ps (y2, p));
                p = _mm_add_ps (c3, _mm_mul_ps (y2, p));
                p = _mm_add_ps (c1, _mm_mul_ps (y2, p));
                _mm_storeu_ps (values + n, _mm_mul_ps (y, p));
            }
            break;
        }
    }
#endif

    switch (type)
    {
        case LfoType::saw:
            for (; n < numSamples; ++n)
                values[n] = lfoSaw (values[n]);
            break;
        case LfoType::square:
            for (; n < numSamples; ++n)
                values[n] = lfoSquare (values[n]);
            break;
        case LfoType::sine:
        default:
            for (; n < numSamples; ++n)
                values[n] = lfoSine (values[n]);
            break;
    }
}
