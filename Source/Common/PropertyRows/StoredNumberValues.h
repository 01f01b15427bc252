#pragma once

#include <Parameters/StoredFractions.h>
#include <juce_data_structures/juce_data_structures.h>

/** A value for a choice row over the bound one: it reads as the first of the choice values that
    holds the same number as the bound value (an int, a double or decimal text, as files give
    it), and as nothing when none does. Writes go to the bound value unchanged. */
juce::Value choiceValueByNumber (const juce::Value& bound, const juce::Array<juce::var>& choiceValues);

/** A value for a slider row over a bound synth setting: it reads as the fraction the engines
    play (playedFraction) in the row's unit, and a write stores the fraction, as the default
    trees do. A write of the number already shown stores nothing. */
juce::Value fractionInUnit (const juce::Value& bound, FractionUnit unit);
