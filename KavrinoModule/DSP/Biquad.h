#pragma once

#include "IAudioSignalProcessor.h"

#include <juce_core/juce_core.h>

#include <array>

namespace KDSP
{
/** Seven filter coefficients: a0, a1, a2 (feed-forward), b1, b2 (feedback), c0 (wet), d0 (dry). */
using FilterCoefficients = std::array<double, 7>;

/** Positions in a FilterCoefficients array. */
enum FilterCoefficientIndex : int
{
    coeffA0 = 0,
    coeffA1,
    coeffA2,
    coeffB1,
    coeffB2,
    coeffC0,
    coeffD0
};

/** The four ways a Biquad can compute its difference equation. */
enum BiquadForm : int
{
    Direct = 0,
    Canonical = 1,
    TransposedDirect = 2,
    TransposedCanonical = 3
};

/**
    One second-order section: (a0 + a1 z^-1 + a2 z^-2) / (1 + b1 z^-1 + b2 z^-2).
    Outputs below the smallest normal float are flushed to 0.
*/
class Biquad final : public IAudioSignalProcessor
{
public:
    Biquad() = default;

    /** Clears the state; returns true. The rate is not kept. */
    bool reset (double sampleRate) override;

    /** One output sample by the current form; an unknown form passes x through. */
    double processSample (double x) override;

    /** Copies all seven coefficients (only a0..b2 are used here). */
    void setCoefficients (const FilterCoefficients& newCoefficients) noexcept
    {
        coefficients = newCoefficients;
    }
    const FilterCoefficients& getCoefficients() const noexcept { return coefficients; }

    void setForm (int newForm) noexcept { form = newForm; }
    int getForm() const noexcept { return form; }

    /** The two state values of the transposed canonical form, for block loops (StereoSection)
        that keep them in registers and hand them back afterwards. */
    double getState1() const noexcept { return xz1; }
    double getState2() const noexcept { return xz2; }
    void setTransposedCanonicalState (double state1, double state2) noexcept
    {
        xz1 = state1;
        xz2 = state2;
    }

private:
    FilterCoefficients coefficients{};
    double xz1 = 0.0, xz2 = 0.0, yz1 = 0.0, yz2 = 0.0;
    int form = Direct;

    JUCE_LEAK_DETECTOR (Biquad)
};
} // namespace KDSP
