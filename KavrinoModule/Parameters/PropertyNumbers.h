#pragma once

#include <juce_core/juce_core.h>

/** True for a plain decimal number: sign, digits with at most one point, an optional exponent. */
bool isDecimalNumberText (const juce::String& text);

/** The number a property value holds: a number, a bool or, as trees read from XML carry them,
    decimal text. False when it holds none or the number is not finite. */
bool readPropertyNumber (const juce::var& value, double& number);
