/*
 * Turns a mouse drag into a new integer rectangle in separate steps: moving the dragged edges,
 * restoring the aspect ratio, clamping to the parent and snapping to the grid. The functions hold
 * no state and do not call one another, so the caller chooses which to apply and in what order.
 * The zone tells each resize step which edges move and which must stay put. Clamping and snapping
 * treat the horizontal and vertical axes alike through shared one-axis helpers.
 */
#include "DesignGeometry.h"

#include "Parameters/Identifiers.h"

#include <cmath>

namespace
{
bool dragsLeft (DragZone zone) { return zone.isDraggingLeftEdge(); }
bool dragsRight (DragZone zone) { return zone.isDraggingRightEdge(); }
bool dragsTop (DragZone zone) { return zone.isDraggingTopEdge(); }
bool dragsBottom (DragZone zone) { return zone.isDraggingBottomEdge(); }

// One axis of a rectangle, so that x with width and y with height can go through the same clamp.
struct Span
{
    int start, size;
};

// One axis of a resize clamp: the dragged start edge keeps the end edge, otherwise the
// start stays inside and the size follows.
Span clampResizedSpan (Span s, int parentSize, bool startEdgeDragged)
{
    if (startEdgeDragged)
    {
        // The end edge is fixed first and the size follows from it, so dragging past the parent's
        // border shortens the span without shifting it: start -10 and size 50 in a parent of 100
        // become start 0 and size 40.
        const auto end = juce::jlimit (1, parentSize, s.start + s.size);
        const auto start = juce::jlimit (0, end - 1, s.start);
        return { start, juce::jmax (1, end - start) };
    }

    // The start may reach the last pixel at most, which leaves room for a size of 1. Start 80 and
    // size 50 in a parent of 100 keep the start and cut the size to 20.
    const auto start = juce::jlimit (0, juce::jmax (0, parentSize - 1), s.start);
    return { start, juce::jmin (juce::jmax (1, parentSize - start), juce::jmax (1, s.size)) };
}

// A missing, zero or negative size becomes 20, so snapToCells never divides by zero.
int readGridSize (const juce::ValueTree& guiNode, const juce::Identifier& property)
{
    const auto size = static_cast<int> (guiNode.getProperty (property, 20));
    return size > 0 ? size : 20;
}

// The nearest whole number of cells, halves to even (the default rounding mode), in single
// precision: a width of half a cell snaps to none.
int snapToCells (int length, int grid)
{
    // With a grid of 20, a length of 30 is 1.5 cells and gives 40, while 50 is 2.5 cells and gives
    // 40 as well.
    return grid * static_cast<int> (std::nearbyint (static_cast<float> (length) / static_cast<float> (grid)));
}

// Grid lines start at the offset, so it is taken off before rounding and added back: position 33
// with offset 5 and grid 20 snaps to 25.
int snapToLine (int position, int offset, int grid) { return offset + snapToCells (position - offset, grid); }
} // namespace

juce::Rectangle<int> applyEdgeDrag (DragZone zone, juce::Rectangle<int> bounds, juce::Point<int> offset)
{
    auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();

    if (dragsLeft (zone))
    {
        // The limit stops the left edge at the right one. With x = 10 and a width of 50, an offset
        // of 80 gives x = 60 and width 0; a negative offset widens the rectangle.
        const auto newX = x + juce::jmin (offset.x, w);
        w = juce::jmax (0, w - (newX - x));
        x = newX;
    }
    else if (dragsRight (zone))
    {
        w = juce::jmax (0, w + offset.x);
    }

    if (dragsTop (zone))
    {
        const auto newY = y + juce::jmin (offset.y, h);
        h = juce::jmax (0, h - (newY - y));
        y = newY;
    }
    else if (dragsBottom (zone))
    {
        h = juce::jmax (0, h + offset.y);
    }

    return { x, y, w, h };
}

juce::Rectangle<int> resizeKeepingAspect (juce::Rectangle<int> boundsAtPress, juce::Rectangle<int> proposed,
                                          DragZone zone, int minWidth, int minHeight)
{
    // The minimum sizes are applied before the changes are compared, so the choice of the leading
    // side already reflects them.
    auto w = juce::jmax (minWidth, proposed.getWidth());
    auto h = juce::jmax (minHeight, proposed.getHeight());

    const auto ratio = static_cast<double> (juce::jmax (1, boundsAtPress.getWidth())) /
                       static_cast<double> (juce::jmax (1, boundsAtPress.getHeight()));

    const auto horizontal = dragsLeft (zone) || dragsRight (zone);
    const auto vertical = dragsTop (zone) || dragsBottom (zone);
    // Measured from the size the ratio was taken from, so an empty press side counts as 1.
    const auto widthChange = std::abs (w - juce::jmax (1, boundsAtPress.getWidth()));
    const auto heightChange = std::abs (h - juce::jmax (1, boundsAtPress.getHeight()));

    // One kind of edge decides by itself; both kinds, or none, let the larger change lead.
    const auto widthLeads = horizontal != vertical ? horizontal : widthChange >= heightChange;

    // Pulling the right edge of a 200 x 100 rectangle to 300 gives a height of 150. The minimum is
    // applied again to the derived side and wins over the ratio when the two conflict.
    if (widthLeads)
        h = juce::jmax (minHeight, juce::roundToInt (w / ratio));
    else
        w = juce::jmax (minWidth, juce::roundToInt (h * ratio));

    // The position is rebuilt from the press rectangle because the derived size may differ from
    // the proposed one; reusing the proposed position would let the fixed edge move.
    int x, y;

    if (dragsLeft (zone))
        x = boundsAtPress.getRight() - w;
    else if (dragsRight (zone))
        x = boundsAtPress.getX();
    else
        x = boundsAtPress.getX() + boundsAtPress.getWidth() / 2 - w / 2;

    if (dragsTop (zone))
        y = boundsAtPress.getBottom() - h;
    else if (dragsBottom (zone))
        y = boundsAtPress.getY();
    else
        y = boundsAtPress.getY() + boundsAtPress.getHeight() / 2 - h / 2;

    return { x, y, w, h };
}

juce::Rectangle<int> clampBoundsToParent (juce::Rectangle<int> bounds, int parentWidth, int parentHeight,
                                          DragZone zone)
{
    if (parentWidth <= 0 || parentHeight <= 0)
        return bounds;

    // No flags means the whole rectangle is being moved. Its size changes only if it exceeds the
    // parent, and is settled first because the position limits depend on it.
    if (zone.getZoneFlags() == 0)
    {
        const auto w = juce::jmin (bounds.getWidth(), parentWidth);
        const auto h = juce::jmin (bounds.getHeight(), parentHeight);
        return { juce::jlimit (0, juce::jmax (0, parentWidth - w), bounds.getX()),
                 juce::jlimit (0, juce::jmax (0, parentHeight - h), bounds.getY()), w, h };
    }

    // Each axis is decided separately: a top left corner drag holds the right and bottom edges, a
    // bottom right one holds the left and top.
    const auto xs = clampResizedSpan ({ bounds.getX(), bounds.getWidth() }, parentWidth,
                                      dragsLeft (zone) && ! dragsRight (zone));
    const auto ys = clampResizedSpan ({ bounds.getY(), bounds.getHeight() }, parentHeight,
                                      dragsTop (zone) && ! dragsBottom (zone));
    return { xs.start, ys.start, xs.size, ys.size };
}

juce::Rectangle<int> snapBoundsToGrid (juce::Rectangle<int> bounds, const juce::ValueTree& guiNode,
                                       bool isMove, bool altDown)
{
    if (altDown || ! static_cast<bool> (guiNode.getProperty (IDs::editorSnapToGrid, false)))
        return bounds;

    const auto gridW = readGridSize (guiNode, IDs::editorGridW);
    const auto gridH = readGridSize (guiNode, IDs::editorGridH);
    const auto offsetX = static_cast<int> (guiNode.getProperty (IDs::editorGridOffsetX, 0));
    const auto offsetY = static_cast<int> (guiNode.getProperty (IDs::editorGridOffsetY, 0));

    if (isMove)
    {
        auto x = snapToLine (bounds.getX(), offsetX, gridW);
        auto y = snapToLine (bounds.getY(), offsetY, gridH);

        // Replaces the snap of the left edge. With x = 33, width 50, grid 20 and no offset, the
        // right edge goes from 83 to 80 and x becomes 30, where the left edge alone would have
        // gone to 40.
        if (static_cast<bool> (guiNode.getProperty (IDs::editorSnapToRight, false)))
            x = snapToLine (bounds.getRight(), offsetX, gridW) - bounds.getWidth();

        if (static_cast<bool> (guiNode.getProperty (IDs::editorSnapToBottom, false)))
            y = snapToLine (bounds.getBottom(), offsetY, gridH) - bounds.getHeight();

        return bounds.withPosition (x, y);
    }

    // Since the start lies on a grid line and the size is a whole number of cells, the right and
    // bottom edges land on grid lines too.
    return { snapToLine (bounds.getX(), offsetX, gridW), snapToLine (bounds.getY(), offsetY, gridH),
             snapToCells (bounds.getWidth(), gridW), snapToCells (bounds.getHeight(), gridH) };
}
