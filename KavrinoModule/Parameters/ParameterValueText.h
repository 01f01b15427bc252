#pragma once

#include <juce_core/juce_core.h>

// The value-to-text functions that the parameter tables attach to their parameters.
// Numbers use juce::String's fixed-decimals form (never scientific notation) with the
// unit appended. All of them are pure and may run on any thread.

//==============================================================================
// Functions of one value

/** One decimal, then " dB". */
juce::String decibelText (float value);
/** Above 1000: value * 0.001 with one decimal and " kHz"; otherwise one decimal and " Hz". */
juce::String frequencyText (float value);
/** Below 1: value * 1000 with one decimal and " ms"; otherwise one decimal and " s". */
juce::String timeText (float value);
/** "On" above 0.5, otherwise "Off". */
juce::String switchText (float value);
/** One decimal, then " %". */
juce::String percentText (float value);
/** Two decimals, then ":1". */
juce::String ratioText (float value);
/** Always the empty text. */
juce::String noText (float value);

//==============================================================================
// Functions of (value, maximum length), the parameter-to-text signature of
// juce::AudioParameterFloat; the maximum length is not used.

/** Three decimals, then " Hz". */
juce::String preciseHertzText (float value, int maximumLength);
/** Two decimals, no unit. */
juce::String plainNumberText (float value, int maximumLength);
/** One decimal, then " cents". */
juce::String centsText (float value, int maximumLength);
/** One decimal, then the degree sign (U+00B0) with no space. */
juce::String degreesText (float value, int maximumLength);
/** Below 0: one decimal and " L" (the minus sign stays); above 0: one decimal and " R";
    exactly 0: "Center". */
juce::String panText (float value, int maximumLength);
/** The value with its fraction dropped, then " steps". */
juce::String stepsText (float value, int maximumLength);
/** One decimal, then " ms". */
juce::String millisecondsText (float value, int maximumLength);
