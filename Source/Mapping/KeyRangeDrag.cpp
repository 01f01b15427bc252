/*
 * Passes a press, drag or release on the handle to the callback set for it, along with the handle
 * itself; without one nothing happens.
 */
#include "Mapping/KeyRangeDrag.h"

KeyRangeDrag::KeyRangeDrag() { setMouseCursor (juce::MouseCursor::LeftRightResizeCursor); }

void KeyRangeDrag::mouseDown (const juce::MouseEvent& e)
{
    if (onMouseDown != nullptr)
        onMouseDown (*this, e);
}

void KeyRangeDrag::mouseDrag (const juce::MouseEvent& e)
{
    if (onMouseDrag != nullptr)
        onMouseDrag (*this, e);
}

void KeyRangeDrag::mouseUp (const juce::MouseEvent& e)
{
    if (onMouseUp != nullptr)
        onMouseUp (*this, e);
}
