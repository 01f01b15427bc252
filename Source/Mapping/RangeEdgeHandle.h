#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    An invisible edge handle of a map rectangle. It paints nothing and hands its presses, drags
    and releases to the rectangle; only its cursor tells a key edge from a velocity edge.
*/
class RangeEdgeHandle : public juce::Component
{
public:
    using Callback = std::function<void (RangeEdgeHandle&, const juce::MouseEvent&)>;

    explicit RangeEdgeHandle (juce::MouseCursor::StandardCursorType cursorType);

    Callback onMouseDown, onMouseDrag, onMouseUp;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RangeEdgeHandle)
};
