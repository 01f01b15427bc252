/*
 * Shows a node's granular values in an animated display and lets the mouse move, resize, duplicate
 * or remove the design. Property changes, timer ticks and a new value reader all end in
 * updateGranularVisual, which copies values, colours and bounds from the node. Drags go the other
 * way through setBoundsFromDrag, and the node has to be written because the next refresh takes the
 * bounds from it again. mouseDown must come first in a gesture: it records the index, bounds,
 * offset and edge zone that the drag and the duplicate request use later.
 */
#include "Canvas/KGranularVisualDesign.h"

#include <Parameters/CreativeControlRanges.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/ListenerCalls.h>

#include <cmath>

namespace
{
constexpr int granularDesignRefreshHz = 24;
// A zone with none of these bits is not on an edge, and mouseDrag then moves the design instead of
// resizing it.
constexpr int granularEdgeFlags = DragZone::left | DragZone::top | DragZone::right | DragZone::bottom;

// A missing or blank property gives the fallback; other text is parsed as a hexadecimal ARGB
// value.
juce::Colour readGranularColour (const juce::ValueTree& node, const juce::Identifier& property,
                                 juce::uint32 fallback)
{
    const auto text = node.getProperty (property).toString().trim();
    return text.isEmpty() ? juce::Colour (fallback) : juce::Colour::fromString (text);
}
} // namespace

// Static because the base constructor takes the result, before this object's own members exist.
KGranularVisualDesign::Settings KGranularVisualDesign::makeSettings()
{
    Settings s;
    // Removing is a delete on the canvas, so it is one undo step like every other Remove.
    s.removal = Removal::deferred;
    s.removalUndoName = "Remove Granular Visual";
    return s;
}

KGranularVisualDesign::KGranularVisualDesign (const juce::ValueTree& granularNode)
    : DesignWrapper (granularNode, makeSettings())
{
    // The display covers the whole design and would otherwise take the presses and edge hovers
    // meant for it.
    display.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (display);
    contextMenu = createContextMenu();
    updateGranularVisual();
    startTimerHz (granularDesignRefreshHz);
}

// The timer base outlives the members during destruction, so ticks end here, before the display
// and the reader go away.
KGranularVisualDesign::~KGranularVisualDesign() { stopTimer(); }

void KGranularVisualDesign::setValueReader (ValueReader reader)
{
    valueReader = std::move (reader);
    updateGranularVisual();
}

void KGranularVisualDesign::setLevelSource (Kavrino::GUI::CloudLatticeGranularDisplay::LevelSource source)
{
    display.setLevelSource (std::move (source));
}

// Setting the lock in the middle of a drag ends that drag for good: after unlocking, a new press
// is needed.
void KGranularVisualDesign::setLocked (bool shouldBeLocked)
{
    locked = shouldBeLocked;
    setInterceptsMouseClicks (! locked, ! locked);

    if (locked)
        pressMayDrag = false;
}

void KGranularVisualDesign::setLiveMode (bool shouldBeLive)
{
    DesignWrapper::setLiveMode (shouldBeLive);
    // Leaving live mode also unlocks, even if the lock was set separately through setLocked.
    setLocked (shouldBeLive);
}

//==============================================================================
void KGranularVisualDesign::updateGranularVisual()
{
    // An invalid tree would return the fallback for each property and throw the design back to its
    // default place and size.
    if (! node.isValid())
        return;

    const auto read = [this] (const juce::Identifier& property, float fallback)
    {
        const auto value = static_cast<float> (node.getProperty (property, fallback));
        return valueReader ? valueReader (property.toString(), value) : value;
    };

    // The nearest whole number (halves to even), as the plug-in's display shows it: 0.9 is
    // reverse, not forward. Clamped first, so a huge or NaN value cannot overflow the cast.
    const auto rawDirection = read (IDs::granularDirection, 0.0f);
    // NaN needs its own test because it is neither below nor above the limits, so clamping would
    // let it through. Otherwise 2.5 gives 2, 7 gives 3 and -1 gives 0.
    const auto direction =
        std::isnan (rawDirection)
            ? 0
            : static_cast<int> (std::nearbyint (juce::jlimit (0.0, 3.0, (double) rawDirection)));

    // The arguments go by position, so two swapped readings would still compile.
    display.setGranularState (read (IDs::granularMix, 54.0f),
                              read (IDs::granularSizeMs, defaultGranularSizeMs),
                              read (IDs::granularTexture, 62.0f), read (IDs::granularFreeze, 0.0f),
                              read (IDs::granularDensity, 42.0f), read (IDs::granularSpray, 0.0f), direction,
                              read (IDs::granularPitch, 0.0f), read (IDs::granularSpread, 50.0f),
                              read (IDs::granularFeedback, 0.0f), read (IDs::granularMotionRate, 0.35f),
                              read (IDs::granularMotionDepth, 0.0f));
    // Colours are text and come straight from the node; the value reader maps only the numbers
    // above.
    display.setPrimaryColour (readGranularColour (node, IDs::primaryColour, 0xff24d9ff));
    display.setSecondaryColour (readGranularColour (node, IDs::secondaryColour, 0xffff4dff));
    display.repaint();

    // This runs on each timer tick too, so bounds set on the component alone last only until the
    // next one.
    setBounds (static_cast<int> (node.getProperty (IDs::x, 0)),
               static_cast<int> (node.getProperty (IDs::y, 0)),
               static_cast<int> (node.getProperty (IDs::w, defaultWidth)),
               static_cast<int> (node.getProperty (IDs::h, defaultHeight)));
    display.setBounds (getLocalBounds());
}

// The zone stays as the last hover or press left it while a drag runs, so a resize keeps the edges
// it began with.
void KGranularVisualDesign::updateHoverEdges (const juce::MouseEvent& e)
{
    const auto zone = DragZone::fromPositionOnBorder (getLocalBounds(), resizeBorder,
                                                      e.getEventRelativeTo (this).getPosition());

    if (zone != dragZone)
    {
        dragZone = zone;
        setMouseCursor (zone.getMouseCursor());
    }
}

void KGranularVisualDesign::setBoundsFromDrag (juce::Rectangle<int> bounds)
{
    // Zone 0 names no edge, so moves and resizes are clamped by the same rule here. Without a
    // parent the rectangle is used as it is.
    if (auto* parent = getParentComponent())
        bounds = clampBoundsToParent (bounds, parent->getWidth(), parent->getHeight(), DragZone (0));

    // The node's listeners may move this design while it changes.
    auto tree = node;
    // Each write can trigger a refresh before the next one is made: going from (10, 10) to (20,
    // 30) may pass through (20, 10).
    tree.setProperty (IDs::x, bounds.getX(), nullptr);
    tree.setProperty (IDs::y, bounds.getY(), nullptr);
    tree.setProperty (IDs::w, bounds.getWidth(), nullptr);
    tree.setProperty (IDs::h, bounds.getHeight(), nullptr);
    // Settles the design on the complete rectangle after those partial refreshes.
    setBounds (bounds);
}

//==============================================================================
void KGranularVisualDesign::mouseMove (const juce::MouseEvent& e)
{
    if (! locked)
        updateHoverEdges (e);
}

void KGranularVisualDesign::mouseEnter (const juce::MouseEvent&)
{
    hovering = true;
    repaint();
}

void KGranularVisualDesign::mouseExit (const juce::MouseEvent&)
{
    hovering = false;
    repaint();
}

void KGranularVisualDesign::mouseDown (const juce::MouseEvent& e)
{
    // Cleared before the early returns, so a locked press or a menu press cannot start a drag.
    pressMayDrag = false;

    if (locked)
        return;

    // Kept for requestDuplicate, which uses this number even if the node's index changes while the
    // menu is open.
    compIndexAtPress = static_cast<int> (node.getProperty (IDs::compIndex, -1));

    if (e.mods.isPopupMenu())
    {
        launchMenu (contextMenu, e.getScreenPosition());
        return;
    }

    // The drag writes without undo, but the canvas may move the rest of a selection with it
    // through the undo manager: that gets a step of its own.
    beginUndoTransaction ("Move Granular Visual");

    // Selecting passes no undo manager, so it is not an undo step.
    if (guiNode.isValid())
        guiNode.setProperty (IDs::selectedComp, compIndexAtPress, nullptr);

    boundsAtMouseDown = getBounds();
    mouseDownOffset = e.getEventRelativeTo (this).getPosition();
    updateHoverEdges (e);
    pressMayDrag = true;
}

void KGranularVisualDesign::mouseDrag (const juce::MouseEvent& e)
{
    if (locked || ! pressMayDrag)
        return;

    if ((dragZone.getZoneFlags() & granularEdgeFlags) != 0)
    {
        // Each event starts from the bounds at the press plus the whole distance dragged, so
        // earlier steps never add up.
        auto bounds = applyEdgeDrag (dragZone, boundsAtMouseDown, e.getOffsetFromDragStart());

        // Shift is read on each event, so it can be pressed or released during the resize.
        if (e.mods.isShiftDown())
            bounds = resizeKeepingAspect (boundsAtMouseDown, bounds, dragZone, minimumAspectWidth,
                                          minimumAspectHeight);

        setBoundsFromDrag (bounds);
        return;
    }

    // The position is relative to a design that moves along, so the difference is only what is
    // left to travel. Pressed at x 30 with the pointer now at 37, it moves 7 px, and the pointer
    // is at 30 again.
    setBoundsFromDrag (getBounds() + (e.getEventRelativeTo (this).getPosition() - mouseDownOffset));
}

void KGranularVisualDesign::paint (juce::Graphics& g)
{
    if (! hovering)
        return;

    // The inset of 1 px keeps the 2 px stroke inside: 360 x 180 gives 358 x 178. Tiny designs stop
    // at zero instead of going negative.
    const auto area =
        juce::Rectangle<float> (1.0f, 1.0f, juce::jmax (0.0f, static_cast<float> (getWidth()) - 2.0f),
                                juce::jmax (0.0f, static_cast<float> (getHeight()) - 2.0f));
    g.setColour (juce::Colour (0xff25d9ff));
    g.drawRoundedRectangle (area, 7.0f, 2.0f);
}

void KGranularVisualDesign::resized() { display.setBounds (getLocalBounds()); }

void KGranularVisualDesign::timerCallback() { updateGranularVisual(); }

//==============================================================================
juce::PopupMenu KGranularVisualDesign::createContextMenu()
{
    return createDuplicateRemoveMenu ("Granular Visual");
}

void KGranularVisualDesign::requestDuplicate()
{
    // A local copy lets the callback capture the number alone and not this object.
    const auto compIndex = compIndexAtPress;
    callListeners (listeners, [compIndex] (Listener& l) { l.duplicateGranularVisual (compIndex); });
}

void KGranularVisualDesign::nodePropertyChanged (const juce::Identifier&) { updateGranularVisual(); }
