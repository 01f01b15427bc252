#pragma once

#include "Mapping/RangeEdgeHandle.h"

/** The left or right edge handle of a map rectangle: it moves one end of the key range. */
class KeyRangeDrag : public RangeEdgeHandle
{
public:
    KeyRangeDrag()
        : RangeEdgeHandle (juce::MouseCursor::LeftRightResizeCursor)
    {
    }
};
