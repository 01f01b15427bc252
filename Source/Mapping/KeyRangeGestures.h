#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The key map plane's lasso and pan: what is being drawn or dragged, and the space bar that
    turns the left button into panning. Positions are in the plane's content coordinates.
*/
class KeyRangeGestures
{
public:
    /** What a release finished; a lasso reports its rectangle and whether it adds to the selection. */
    struct Release
    {
        bool lassoFinished = false;
        bool addToSelection = false;
        juce::Rectangle<int> lasso;
    };

    /** The viewport whose horizontal position a pan moves, and the component whose cursor shows the mode. */
    KeyRangeGestures (juce::Viewport& viewport, juce::Component& cursorOwner);

    /** True when the press started a lasso or a pan, so the plane repaints. */
    bool press (const juce::MouseEvent& e);
    bool drag (const juce::MouseEvent& e);
    Release release();

    /** Space pressed: pan mode. Returns whether the key was consumed. */
    bool keyPressed (const juce::KeyPress& key);

    /** Space released: back to lasso mode. Returns whether the change was consumed. */
    bool keyStateChanged();

    bool isLassoActive() const noexcept { return lassoActive; }
    juce::Rectangle<int> getLassoRect() const noexcept { return lassoRect; }
    bool isPanning() const noexcept { return panning; }
    bool isSpaceHeld() const noexcept { return spaceHeld; }

private:
    juce::Viewport& viewport;
    juce::Component& cursorOwner;

    bool lassoActive = false, lassoAdditive = false;
    juce::Point<int> lassoOrigin;
    juce::Rectangle<int> lassoRect;
    bool panning = false;
    bool spaceHeld = false;
    juce::Point<int> panStartMouse;
    int panStartViewX = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyRangeGestures)
};
