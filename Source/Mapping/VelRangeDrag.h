#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    An invisible edge handle of a map rectangle's velocity range (its bottom and top edges). It paints nothing
    and hands its presses, drags and releases to the rectangle.
*/
class VelRangeDrag : public juce::Component
{
public:
    using Callback = std::function<void (VelRangeDrag&, const juce::MouseEvent&)>;

    VelRangeDrag();

    Callback onMouseDown, onMouseDrag, onMouseUp;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelRangeDrag)
};
