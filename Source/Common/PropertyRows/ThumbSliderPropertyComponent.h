#pragma once

#include "NumericSliderRow.h"

/**
    The program's standard numeric row: a thumb slider and a box that shows the value with its
    unit ("12.5 Hz") and takes a typed number. Bound to a value; changes of the value from
    elsewhere show in the row. Message thread only.
*/
class ThumbSliderPropertyComponent : public NumericSliderRow
{
public:
    ThumbSliderPropertyComponent (const juce::Value& value, const juce::String& label, double minimum,
                                  double maximum, double interval, double skew, bool symmetricSkew,
                                  const juce::String& unitText);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThumbSliderPropertyComponent)
};
