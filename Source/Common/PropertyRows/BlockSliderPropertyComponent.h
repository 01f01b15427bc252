#pragma once

#include "NumericSliderRow.h"

/**
    A numeric row with a filled-bar slider and a box that shows the number alone (no unit) and
    takes a typed number. The box is first written by the panel's first refresh. Message thread
    only.
*/
class BlockSliderPropertyComponent : public NumericSliderRow
{
public:
    BlockSliderPropertyComponent (const juce::Value& value, const juce::String& label, double minimum,
                                  double maximum, double interval, double skew, bool symmetricSkew);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlockSliderPropertyComponent)
};
