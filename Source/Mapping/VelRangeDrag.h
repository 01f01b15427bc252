#pragma once

#include "Mapping/RangeEdgeHandle.h"

/** The top or bottom edge handle of a map rectangle: it moves one end of the velocity range. */
class VelRangeDrag : public RangeEdgeHandle
{
public:
    VelRangeDrag()
        : RangeEdgeHandle (juce::MouseCursor::UpDownResizeCursor)
    {
    }
};
