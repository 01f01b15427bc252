/*
 * Shows an up-down resize cursor and passes each press, drag and release, with the handle itself,
 * to the matching callback if set.
 */
#include "Mapping/VelRangeDrag.h"

VelRangeDrag::VelRangeDrag() { setMouseCursor (juce::MouseCursor::UpDownResizeCursor); }

void VelRangeDrag::mouseDown (const juce::MouseEvent& e)
{
    if (onMouseDown != nullptr)
        onMouseDown (*this, e);
}

void VelRangeDrag::mouseDrag (const juce::MouseEvent& e)
{
    if (onMouseDrag != nullptr)
        onMouseDrag (*this, e);
}

void VelRangeDrag::mouseUp (const juce::MouseEvent& e)
{
    if (onMouseUp != nullptr)
        onMouseUp (*this, e);
}
