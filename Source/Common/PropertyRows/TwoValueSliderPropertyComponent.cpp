/*
 * Builds a property row in which the slider's own low and high values are made to refer to the
 * bound ones, so a thumb movement writes through the undo step's wrappers and an outside change
 * reaches the thumbs. The text box is refreshed from both directions: by the slider's change
 * callback and by the listener on the bound values.
 */
#include "TwoValueSliderPropertyComponent.h"

namespace juce
{
TwoValueSliderPropertyComponent::TwoValueSliderPropertyComponent (const Value& minimum, const Value& maximum,
                                                                  const String& name, double rangeStart,
                                                                  double rangeEnd, double interval,
                                                                  double skewFactor, bool useSymmetricSkew)
    : PropertyComponent (name, 25)
    , undoStep (name)
{
    // Setting the slider up snaps the stored values to its range; that is no edit.
    undoStep.setQuiet (true);
    addAndMakeVisible (slider);
    slider.setRange (rangeStart, rangeEnd, interval);
    slider.setSkewFactor (skewFactor, useSymmetricSkew);
    slider.setSliderStyle (Slider::TwoValueHorizontal);
    slider.setTextBoxIsEditable (false);

    minValue = undoStep.wrap (minimum);
    maxValue = undoStep.wrap (maximum);
    slider.getMinValueObject().referTo (minValue);
    slider.getMaxValueObject().referTo (maxValue);
    undoStep.attachTo (slider);

    // The argument is ignored because one box describes both thumbs; with the thumbs at 0.25 and
    // 0.75 it reads "0.25 to 0.75".
    slider.textFromValueFunction = [this] (double)
    { return String (getMinValue()) + " to " + String (getMaxValue()); };
    slider.onValueChange = [this] { slider.updateText(); };
    slider.updateText();

    minValue.addListener (this);
    maxValue.addListener (this);
    undoStep.setQuiet (false);
}

TwoValueSliderPropertyComponent::~TwoValueSliderPropertyComponent()
{
    minValue.removeListener (this);
    maxValue.removeListener (this);
    // Members are destroyed in reverse order of declaration, so undoStep would go before the
    // slider; it lets go while both exist.
    undoStep.detachFrom (slider);
}

void TwoValueSliderPropertyComponent::refresh()
{
    // The getters already read the bound values through the slider.
    slider.setMinValue (getMinValue(), dontSendNotification);
    slider.setMaxValue (getMaxValue(), dontSendNotification);
}

void TwoValueSliderPropertyComponent::refreshThumbs()
{
    slider.setMinValue (getMinValue(), dontSendNotification);
    slider.setMaxValue (getMaxValue(), dontSendNotification);
}

double TwoValueSliderPropertyComponent::getMinValue() const { return slider.getMinValue(); }

double TwoValueSliderPropertyComponent::getMaxValue() const { return slider.getMaxValue(); }

void TwoValueSliderPropertyComponent::valueChanged (Value&) { slider.updateText(); }
} // namespace juce
