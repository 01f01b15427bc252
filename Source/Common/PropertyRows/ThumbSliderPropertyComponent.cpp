/*
 * Supplies the thumb variant of the numeric row, which differs from its base only in construction.
 */
#include "ThumbSliderPropertyComponent.h"

ThumbSliderPropertyComponent::ThumbSliderPropertyComponent (const juce::Value& value,
                                                            const juce::String& label, double minimum,
                                                            double maximum, double interval, double skew,
                                                            bool symmetricSkew, const juce::String& unitText)
    : NumericSliderRow (value, label, minimum, maximum, interval, skew, symmetricSkew, unitText, true)
{
    // The base constructor leaves the box empty, so its first text is set here.
    if (! getTypedValueBox().hasKeyboardFocus (true))
        showInBox (getValueText (getValue()));
}
