#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*
    The geometry rules shared by the design canvas and its wrappers when a component
    is moved or resized with the mouse.
*/

using DragZone = juce::ResizableBorderComponent::Zone;

/** The rectangle after dragging the zone's edges by the offset: the left and top
    edges move (never past the opposite edge), the right and bottom edges change the
    size; no size goes below 0.
*/
juce::Rectangle<int> applyEdgeDrag (DragZone zone, juce::Rectangle<int> bounds, juce::Point<int> offset);

/** The proposed rectangle with the aspect ratio of the rectangle at the press, at
    least minWidth x minHeight, anchored at the edge opposite the dragged one, or
    centred on the press rectangle when that axis is not dragged.
*/
juce::Rectangle<int> resizeKeepingAspect (juce::Rectangle<int> boundsAtPress, juce::Rectangle<int> proposed,
                                          DragZone zone, int minWidth, int minHeight);

/** Keeps the rectangle inside a parent of the given size: a move (centre zone) keeps
    it wholly inside, a resize keeps the moved edges inside with at least 1 pixel.
    Unchanged when the parent has no size.
*/
juce::Rectangle<int> clampBoundsToParent (juce::Rectangle<int> bounds, int parentWidth, int parentHeight,
                                          DragZone zone);

/** The rectangle snapped to the designer grid described by the GUI node, when the
    node's editorSnapToGrid is on and Alt is not held; otherwise unchanged. A move
    snaps the position (or the right / bottom edge), a resize position and size (the size
    without the grid origin). Halves go to the even cell, so a size may snap to 0.
*/
juce::Rectangle<int> snapBoundsToGrid (juce::Rectangle<int> bounds, const juce::ValueTree& guiNode,
                                       bool isMove, bool altDown);
