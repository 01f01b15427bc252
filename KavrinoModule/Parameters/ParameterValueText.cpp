/*
 * Formats parameter values as display text. Values that show decimals share one fixed-decimals
 * formatter, so the number style is set in a single place, while step counts drop their fraction
 * instead of rounding.
 */
#include "Parameters/ParameterValueText.h"

#include <cmath>
#include <limits>

namespace
{
juce::String fixed (double value, int decimals) { return juce::String (value, decimals, false); }

/** Drops the fraction; NaN gives 0 and values beyond the int range stop at its ends,
    since converting those to int directly is undefined. */
int truncatedToInt (float value)
{
    // NaN must leave before the clamp, because its comparisons are all false and would let it
    // through to the cast.
    if (std::isnan (value))
        return 0;

    // The limits are doubles because a float cannot hold 2147483647 exactly. With them 3e9 stops
    // at 2147483647, and -2.7 becomes -2.
    constexpr auto lowest = static_cast<double> (std::numeric_limits<int>::min());
    constexpr auto highest = static_cast<double> (std::numeric_limits<int>::max());
    return static_cast<int> (juce::jlimit (lowest, highest, std::trunc (static_cast<double> (value))));
}
} // namespace

//==============================================================================
juce::String decibelText (float value) { return fixed (value, 1) + " dB"; }

juce::String frequencyText (float value)
{
    // Exactly 1000 stays in hertz and reads "1000.0 Hz", while 1500 reads "1.5 kHz".
    if (value > 1000.0f)
        return fixed (static_cast<double> (value) * 0.001, 1) + " kHz";

    return fixed (value, 1) + " Hz";
}

juce::String timeText (float value)
{
    // The value is in seconds: 0.25 reads "250.0 ms" and exactly 1 reads "1.0 s".
    if (value < 1.0f)
        return fixed (static_cast<double> (value) * 1000.0, 1) + " ms";

    return fixed (value, 1) + " s";
}

juce::String switchText (float value) { return value > 0.5f ? "On" : "Off"; }

juce::String percentText (float value) { return fixed (value, 1) + " %"; }

juce::String ratioText (float value) { return fixed (value, 2) + ":1"; }

juce::String noText (float) { return {}; }

//==============================================================================
juce::String preciseHertzText (float value, int) { return fixed (value, 3) + " Hz"; }

juce::String plainNumberText (float value, int) { return fixed (value, 2); }

juce::String centsText (float value, int) { return fixed (value, 1) + " cents"; }

juce::String degreesText (float value, int) { return fixed (value, 1) + juce::String::charToString (0x00b0); }

juce::String panText (float value, int)
{
    if (value < 0.0f)
        return fixed (value, 1) + " L";

    if (value > 0.0f)
        return fixed (value, 1) + " R";

    // Zero ends here, and so does NaN, which fails both comparisons.
    return "Center";
}

juce::String stepsText (float value, int) { return juce::String (truncatedToInt (value)) + " steps"; }

juce::String millisecondsText (float value, int) { return fixed (value, 1) + " ms"; }
