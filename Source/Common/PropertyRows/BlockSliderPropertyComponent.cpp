/*
 * Builds the row by handing its arguments on to NumericSliderRow and fixing the last two, which
 * callers cannot set, to empty and false.
 */
#include "BlockSliderPropertyComponent.h"

BlockSliderPropertyComponent::BlockSliderPropertyComponent (const juce::Value& value,
                                                            const juce::String& label, double minimum,
                                                            double maximum, double interval, double skew,
                                                            bool symmetricSkew)
    : NumericSliderRow (value, label, minimum, maximum, interval, skew, symmetricSkew, {}, false)
{
}
