/*
 * Tracks one mouse gesture at a time on the plane, either a lasso or a pan. The press chooses
 * between them from the button and the held space bar, drag() updates the chosen one, and
 * release() ends it and hands back the lasso's result. The results of press() and drag() tell the
 * caller whether to repaint.
 */
#include "Mapping/KeyRangeGestures.h"

#include "Mapping/KeyRangeGeometry.h"

KeyRangeGestures::KeyRangeGestures (juce::Viewport& viewportToPan, juce::Component& componentWithCursor)
    : viewport (viewportToPan)
    , cursorOwner (componentWithCursor)
{
}

bool KeyRangeGestures::press (const juce::MouseEvent& e)
{
    const auto position = e.getPosition();

    if (! spaceHeld && ! e.mods.isMiddleButtonDown() && e.mods.isLeftButtonDown())
    {
        const auto modifiers = juce::ModifierKeys::currentModifiers;
        lassoAdditive = modifiers.isShiftDown() || modifiers.isCtrlDown();
        lassoActive = true;
        lassoOrigin = position;
        // Starting empty at the pointer makes a click without a drag end as a lasso of no size.
        lassoRect = { position.x, position.y, 0, 0 };
        return true;
    }

    if (spaceHeld || e.mods.isMiddleButtonDown())
    {
        panning = true;
        panStartMouse = position;
        panStartViewX = viewport.getViewPositionX();
        cursorOwner.setMouseCursor (juce::MouseCursor::DraggingHandCursor);
        return true;
    }

    return false;
}

bool KeyRangeGestures::drag (const juce::MouseEvent& e)
{
    const auto position = e.getPosition();

    if (panning)
    {
        // The content moves under the pointer, so measure against the screen, not the content.
        const int movedBy = e.getScreenX() - e.getMouseDownScreenX();
        // The view moves against the pointer: from x 300, a move of 40 to the right gives 260, so
        // the content follows the hand.
        const int x = KeyRangeGeometry::clampViewX (
            panStartViewX - movedBy,
            viewport.getViewedComponent() != nullptr ? viewport.getViewedComponent()->getWidth() : 0,
            viewport.getViewWidth());
        viewport.setViewPosition (x, viewport.getViewPositionY());
        return false;
    }

    if (lassoActive)
    {
        // The two corners are sorted, so dragging up or left works too: from (50, 40) to (20, 10)
        // gives a 30 by 30 rectangle at (20, 10).
        lassoRect = juce::Rectangle<int> (lassoOrigin, position);
        return true;
    }

    return false;
}

KeyRangeGestures::Release KeyRangeGestures::release()
{
    Release result;

    if (panning)
    {
        panning = false;
        // Space may still be down after a pan, and then the next press pans again, so the cursor
        // keeps showing it.
        cursorOwner.setMouseCursor (spaceHeld ? juce::MouseCursor::PointingHandCursor
                                              : juce::MouseCursor::NormalCursor);
    }
    else if (lassoActive)
    {
        lassoActive = false;
        result.lassoFinished = true;
        result.addToSelection = lassoAdditive;
        // Copied out before the reset below, which leaves no old rectangle to paint.
        result.lasso = lassoRect;
        lassoRect = {};
        lassoAdditive = false;
    }

    return result;
}

bool KeyRangeGestures::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::spaceKey)
        return false;

    spaceHeld = true;
    cursorOwner.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    return true;
}

bool KeyRangeGestures::keyStateChanged()
{
    // The callback comes for any key, so the space bar's own state is asked. A pan in progress
    // goes on after space is let go, since it depends on panning alone.
    if (spaceHeld && ! juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::spaceKey))
    {
        spaceHeld = false;
        cursorOwner.setMouseCursor (juce::MouseCursor::NormalCursor);
        return true;
    }

    return false;
}
