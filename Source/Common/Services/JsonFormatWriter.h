#pragma once

#include <juce_core/juce_core.h>

/**
    JSON in the multi-line layout of juce::JSON, with a bound on the decimal places of numbers
    (JUCE 7.0.5's writer has none, and writes up to 20). Doubles with a whole value keep one
    decimal ("50.0"); others are written in fixed notation with at most maximumDecimalPlaces
    decimals, trailing zeros dropped. Line ends are the stream's new-line text.
*/
namespace JsonFormatWriter
{
void write (juce::OutputStream& out, const juce::var& value, int maximumDecimalPlaces = 15);

juce::String toString (const juce::var& value, int maximumDecimalPlaces = 15);

/** The text of one number as write() gives it. */
juce::String formatDouble (double value, int maximumDecimalPlaces = 15);
} // namespace JsonFormatWriter
