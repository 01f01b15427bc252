#pragma once

#include "Common/PropertyRows/PropertyRowUndoStep.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
/**
    A property row with one two-thumb horizontal slider that edits a low and a high value
    together; its read-only value box shows "<low> to <high>". Each drag or other edit of the
    thumbs is one undo step named after the row. Message thread only.
*/
class TwoValueSliderPropertyComponent : public PropertyComponent, private Value::Listener
{
public:
    TwoValueSliderPropertyComponent (const Value& minValue, const Value& maxValue, const String& name,
                                     double rangeStart, double rangeEnd, double interval, double skewFactor,
                                     bool useSymmetricSkew);
    ~TwoValueSliderPropertyComponent() override;

    /** Moves the thumbs to the bound values without notification. */
    void refresh() override;
    /** The same as refresh(). */
    virtual void refreshThumbs();
    /** The slider's low and high values. */
    virtual double getMinValue() const;
    virtual double getMaxValue() const;

    Slider slider;
    Value minValue, maxValue;

private:
    void valueChanged (Value&) override;

    PropertyRowUndoStep undoStep;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TwoValueSliderPropertyComponent)
};
} // namespace juce
