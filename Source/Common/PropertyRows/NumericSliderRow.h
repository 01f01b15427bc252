#pragma once

#include "Common/PropertyRows/PropertyRowUndoStep.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The decimals shown for a slider interval: the fewest p in 0..6 for which 10^p x is a whole
    number of at least 1, 3 for x <= 0 or when none is. */
int decimalPlacesForInterval (double interval);

namespace NumericSliderRowDetail
{
// Constructed before the slider base, so that the base binds its slider to the wrapped value.
struct UndoStepHolder
{
    explicit UndoStepHolder (const juce::String& rowName)
        : undoStep (rowName)
    {
        // The slider base snaps the value while it is set up; the row's own constructor ends this.
        undoStep.setQuiet (true);
    }
    PropertyRowUndoStep undoStep;
};
} // namespace NumericSliderRowDetail

//==============================================================================
/**
    What the thumb and block slider rows share: a slider bound to a value beside a box that
    shows the value as text and takes a typed number. A drag of the slider or a committed
    number is one undo step named after the row. Message thread only.
*/
class NumericSliderRow : private NumericSliderRowDetail::UndoStepHolder,
                         public juce::SliderPropertyComponent,
                         private juce::Value::Listener
{
public:
    ~NumericSliderRow() override;

    /** The slider follows the bound value; the box too unless it has the keyboard focus. */
    void refresh() override;
    void resized() override;

    /** Reads the box's number (0 when none; the unit removed), clamps it to the range and
        writes it through the slider; the box then shows it. */
    void commitTypedValue();

    /** The value with the row's decimals, then " " and the unit when there is one. */
    juce::String getValueText (double value) const;

    juce::Slider& getSlider() noexcept { return slider; }
    juce::TextEditor& getTypedValueBox() noexcept { return typedValueBox; }
    int getDecimalPlaces() const noexcept { return decimalPlaces; }

    /** Puts a value's text into the box, as the row's own (not typed) text. */
    void showInBox (const juce::String& text);

protected:
    NumericSliderRow (const juce::Value& value, const juce::String& label, double minimum, double maximum,
                      double interval, double skew, bool symmetricSkew, const juce::String& unitText,
                      bool withThumb);

private:
    void valueChanged (juce::Value&) override { refresh(); }

    juce::Value watchedValue;
    juce::TextEditor typedValueBox;
    juce::String shownText; // what the row itself last put into the box
    juce::String unit;
    int decimalPlaces = 3;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NumericSliderRow)
};
