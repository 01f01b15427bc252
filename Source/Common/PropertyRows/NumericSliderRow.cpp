/*
 * Keeps a slider, a text box and a bound value in step. Edits reach the value through the undo
 * wrapper, while watchedValue refers to the bound value directly and brings changes back through
 * refresh(). shownText remembers what the row itself wrote, which tells typed text from displayed
 * text. The constructor runs with the undo step quiet and lifts that at its very end.
 */
#include "NumericSliderRow.h"

#include <cmath>
#include <cstdio>

int decimalPlacesForInterval (double interval)
{
    // Written as a negation so that NaN also takes this exit.
    if (! (interval > 0.0))
        return 3;

    for (int places = 0; places <= 6; ++places)
    {
        // For 0.25 the scaled values are 0.25, 2.5 and 25, so the result is 2. The tolerance
        // absorbs binary rounding; 1/3 never comes close to a whole number and falls through to 3.
        const auto scaled = std::pow (10.0, places) * interval;

        // At least one whole unit: an interval below 10^-6 would otherwise read as whole.
        if (std::round (scaled) >= 1.0 && std::abs (scaled - std::round (scaled)) < 0.000001)
            return places;
    }

    return 3;
}

NumericSliderRow::NumericSliderRow (const juce::Value& value, const juce::String& label, double minimum,
                                    double maximum, double interval, double skew, bool symmetricSkew,
                                    const juce::String& unitText, bool withThumb)
    : UndoStepHolder (label)
    , juce::SliderPropertyComponent (undoStep.wrap (value), label, minimum, maximum, interval, skew,
                                     symmetricSkew)
    , unit (unitText.trim())
    , decimalPlaces (decimalPlacesForInterval (interval))
{
    watchedValue.referTo (value);

    slider.setRange (minimum, maximum, interval);
    slider.setSkewFactor (skew, symmetricSkew);

    // The text box goes first: each style change builds a new one while the slider has one.
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);

    if (withThumb)
    {
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextValueSuffix (unitText);
    }

    // Has to follow setRange(), which works out a number of decimals of its own.
    slider.setNumDecimalPlacesToDisplay (decimalPlaces);
    undoStep.attachTo (slider);

    addAndMakeVisible (typedValueBox);
    typedValueBox.setSelectAllWhenFocused (true);
    typedValueBox.setJustification (juce::Justification::centredRight);
    // 0 means no length limit. The filter applies to typing, not to setText(), so the row can
    // still show a unit.
    typedValueBox.setInputRestrictions (0, "0123456789.-");
    typedValueBox.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    typedValueBox.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff151b22));
    typedValueBox.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff3a4652));
    typedValueBox.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xffff9500));
    typedValueBox.onReturnKey = [this] { commitTypedValue(); };
    // Leaving the box commits only what was typed: a box still showing an older value (an undo
    // while it had the focus) must not write that value back.
    typedValueBox.onFocusLost = [this]
    {
        if (typedValueBox.getText() != shownText)
            commitTypedValue();
    };

    slider.onValueChange = [this]
    {
        const auto v = slider.getValue();
        setValue (v);
        showInBox (getValueText (v));
    };

    watchedValue.addListener (this);
    // Ends the quiet state begun by UndoStepHolder; without this, edits in the row would be
    // dropped.
    undoStep.setQuiet (false);
}

NumericSliderRow::~NumericSliderRow()
{
    watchedValue.removeListener (this);
    // The slider's base is destroyed before undoStep, so the listener has to come off here.
    undoStep.detachFrom (slider);
}

juce::String NumericSliderRow::getValueText (double value) const
{
    juce::String text;

    // juce::String takes 0 places as "as many as needed", so whole intervals use %.6g, which
    // prints 440.0 as "440".
    if (decimalPlaces == 0)
    {
        char buffer[64];
        std::snprintf (buffer, sizeof (buffer), "%.6g", value);
        text = buffer;
    }
    else
    {
        text = juce::String (value, decimalPlaces);
    }

    return unit.isEmpty() ? text : text + " " + unit;
}

void NumericSliderRow::refresh()
{
    const auto v = getValue();
    slider.setValue (v, juce::dontSendNotification);

    // A half-typed number survives a change from elsewhere. A focused box that still holds the
    // row's own text is updated.
    if (! typedValueBox.hasKeyboardFocus (true) || typedValueBox.getText() == shownText)
        showInBox (getValueText (v));
}

void NumericSliderRow::showInBox (const juce::String& text)
{
    shownText = text;
    typedValueBox.setText (text, false);
}

void NumericSliderRow::commitTypedValue()
{
    auto text = typedValueBox.getText().trim();

    // The box usually still holds the unit, as in "12.5 Hz"; it is removed whatever its case.
    if (unit.isNotEmpty())
        text = text.replace (unit, {}, true).trim();

    // Text without a number reads as 0 and is then clamped: in a range of 20 to 20000 it becomes
    // 20.
    const auto v = juce::jlimit (slider.getMinimum(), slider.getMaximum(), text.getDoubleValue());
    setValue (v);
    // An unchanged number triggers no notification, so the box is rewritten below in either case,
    // turning "440" back into "440 Hz".
    slider.setValue (v, juce::sendNotificationSync);
    // The slider snaps to its interval: the box shows what was stored.
    showInBox (getValueText (slider.getValue()));
}

void NumericSliderRow::resized()
{
    const auto area = getLookAndFeel().getPropertyComponentContentPosition (*this);
    const auto w = area.getWidth(), h = area.getHeight();

    int box = 0;
    // From 152 up, the slider's side keeps at least 98: a width of 160 gives a box of 62, and 200
    // reaches the cap of 82.
    if (w >= 152)
        box = juce::jlimit (54, 82, w - 98);
    else if (w > 0)
        box = juce::jlimit (36, 82, w / 3);
    // The minimum of 36 can exceed a very narrow row: at width 20 the box takes all 20 and the
    // slider gets none.
    box = juce::jmin (box, w);

    typedValueBox.setBounds (area.getX() + w - box, area.getY() + 2, juce::jmax (box, 0),
                             juce::jmax (h - 4, 0));
    const auto rest = w - box;
    slider.setBounds (area.getX(), area.getY(), rest - juce::jmin (rest, 6), h);
}
