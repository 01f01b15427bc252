#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

/** The unit a synth setting's row shows it in. Files hold such a setting either as the fraction
    itself (up to 1, as the default trees store it) or in the unit (above 1); the engines, and
    the rows that show it, read it by that rule. */
enum class FractionUnit
{
    percent,      // 0..100 % of 0..1
    degrees,      // 0..360 deg of 0..1
    signedPercent // -100..100 % of -1..1; a size beyond 1 is in the unit
};

template <typename Number> Number unitsPerWhole (FractionUnit unit) noexcept
{
    return unit == FractionUnit::degrees ? Number (360) : Number (100);
}

/** The stored value as the fraction it stands for, not limited. */
template <typename Number> Number fractionFromStored (Number stored, FractionUnit unit) noexcept
{
    const auto inUnit =
        unit == FractionUnit::signedPercent ? std::abs (stored) > Number (1) : stored > Number (1);

    if (! inUnit)
        return stored;

    // Percentages as a product, as the engines have always scaled them.
    return unit == FractionUnit::degrees ? stored / Number (360) : stored * Number (0.01);
}

/** The fraction the engines play: limited to 0..1, or -1..1 for a signed percentage; a value
    that is no number plays as 0. */
template <typename Number> Number playedFraction (Number stored, FractionUnit unit) noexcept
{
    if (std::isnan (stored))
        return Number (0);

    const auto low = unit == FractionUnit::signedPercent ? Number (-1) : Number (0);
    return juce::jlimit (low, Number (1), fractionFromStored (stored, unit));
}
