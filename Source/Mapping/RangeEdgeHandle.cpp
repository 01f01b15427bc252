/*
 * Passes each press, drag and release to the matching callback together with the handle itself,
 * and ignores the event while that callback is unset.
 */
#include "Mapping/RangeEdgeHandle.h"

RangeEdgeHandle::RangeEdgeHandle (juce::MouseCursor::StandardCursorType cursorType)
{
    setMouseCursor (cursorType);
}

void RangeEdgeHandle::mouseDown (const juce::MouseEvent& e)
{
    if (onMouseDown != nullptr)
        onMouseDown (*this, e);
}

void RangeEdgeHandle::mouseDrag (const juce::MouseEvent& e)
{
    if (onMouseDrag != nullptr)
        onMouseDrag (*this, e);
}

void RangeEdgeHandle::mouseUp (const juce::MouseEvent& e)
{
    if (onMouseUp != nullptr)
        onMouseUp (*this, e);
}
