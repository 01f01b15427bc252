/*
 * Turns presses, drags and menu choices on one rectangle of the key map into key and velocity
 * ranges of its sample. They end in applyKeyRange or applyVelocityRange, which constrain and cache
 * the range and write it if the sample's differs; a body drag that a listener takes over only
 * updates the cache here. Listeners hear of a press before the rectangle acts on it and may delete
 * it in that call, so the code after such a call tests a SafePointer. A null sample is allowed:
 * the rectangle still paints and reports clicks, but writes nothing.
 */
#include "Mapping/KeyRangeOverlay.h"

#include "Mapping/KeyRangeGeometry.h"

#include <Parameters/KUndoManager.h>
#include <Parameters/ListenerCalls.h>

KeyRangeOverlay::KeyRangeOverlay (SampleParameters* sampleToShow, int indexInLayer)
    : sample (sampleToShow)
    , sampleIndex (indexInLayer)
{
    setMouseCursor (juce::MouseCursor::UpDownLeftRightResizeCursor);
    setInterceptsMouseClicks (true, true);

    // Without a sample the cached ranges keep their defaults, key 60 to 60 and velocity 0 to 127.
    if (sample != nullptr)
    {
        keyRange = sample->getKeyRange();
        velocityRange = sample->getVelocityRange();
    }

    for (auto* handle : { &leftHandle, &rightHandle })
    {
        handle->onMouseDown = [this] (RangeEdgeHandle&, const juce::MouseEvent&)
        { beginHandleDrag ("Set Key Range"); };
        handle->onMouseDrag = [this] (RangeEdgeHandle& h, const juce::MouseEvent& e)
        { dragKeyHandle (h, e); };
        // The release runs the drag code once more, so the range ends where the button was let go.
        handle->onMouseUp = handle->onMouseDrag;
    }

    for (auto* handle : { &bottomHandle, &topHandle })
    {
        handle->onMouseDown = [this] (RangeEdgeHandle&, const juce::MouseEvent&)
        { beginHandleDrag ("Set Velocity Range"); };
        handle->onMouseDrag = [this] (RangeEdgeHandle& h, const juce::MouseEvent& e)
        { dragVelocityHandle (h, e); };
        handle->onMouseUp = handle->onMouseDrag;
    }

    addAndMakeVisible (leftHandle);
    addAndMakeVisible (rightHandle);
    addAndMakeVisible (bottomHandle);
    addAndMakeVisible (topHandle);

    updateTooltip();
}

KeyRangeOverlay::~KeyRangeOverlay() = default;

void KeyRangeOverlay::addListener (Listener* listener) { listeners.add (listener); }

void KeyRangeOverlay::removeListener (Listener* listener) { listeners.remove (listener); }

void KeyRangeOverlay::applyKeyRange (juce::Range<int> range)
{
    keyRange = KeyRangeGeometry::constrain (range, keyLimits);

    // Compared with the sample and not with the old cache, so a cache that has gone stale cannot
    // hold back a needed write.
    if (sample != nullptr && sample->getKeyRange() != keyRange)
    {
        sample->setKeyRange (keyRange);
        updateTooltip();
    }
}

void KeyRangeOverlay::applyVelocityRange (juce::Range<int> range)
{
    velocityRange = KeyRangeGeometry::constrain (range, { 0, 127 });

    if (sample != nullptr && sample->getVelocityRange() != velocityRange)
    {
        sample->setVelocityRange (velocityRange);
        updateTooltip();
    }
}

void KeyRangeOverlay::refreshFromSample()
{
    if (sample == nullptr)
        return;

    keyRange = sample->getKeyRange();
    velocityRange = sample->getVelocityRange();
    updateTooltip();
}

void KeyRangeOverlay::setSelected (bool shouldBeSelected)
{
    if (selected == shouldBeSelected)
        return;

    selected = shouldBeSelected;
    repaint();
}

//==============================================================================
void KeyRangeOverlay::showContextMenu()
{
    if (sample == nullptr)
        return;

    juce::PopupMenu menu;
    menu.addItem (mapToRootNoteOnly, "Map to root note only");
    menu.addItem (expandOneOctave, "Expand one octave");
    menu.addItem (expandTwoOctaves, "Expand two octaves");
    menu.addItem (useFullKeyboardRange, "Use full keyboard range");
    menu.addSeparator();
    menu.addItem (useFullVelocityRange, "Use full velocity range");

    // The menu is still open after this call returns, and the rectangle may be deleted meanwhile,
    // hence the SafePointer in the callback. A result of 0 means the menu was closed without a
    // choice.
    juce::Component::SafePointer<KeyRangeOverlay> safeThis (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                        [safeThis] (int result)
                        {
                            if (safeThis != nullptr && result != 0)
                                safeThis->handleMenuResult (result);
                        });
}

void KeyRangeOverlay::handleMenuResult (int result)
{
    // The ids run without a gap from 1 to 5, so these two comparisons reject all other values and
    // leave useFullVelocityRange as the one case for the switch's default.
    if (sample == nullptr || result < mapToRootNoteOnly || result > useFullVelocityRange)
        return;

    const int root = juce::jlimit (0, 127, sample->getRootNote());
    // Each end is clipped on its own: root 60 with half width 6 gives 54 to 66, while root 3 gives
    // 0 to 9.
    const auto around = [root] (int halfWidth)
    {
        return juce::Range<int> (juce::jlimit (0, 127, root - halfWidth),
                                 juce::jlimit (0, 127, root + halfWidth));
    };

    beginUndoTransaction ("Edit Sample Mapping");

    switch (result)
    {
        case mapToRootNoteOnly:
        {
            // A root outside the layer moves to its nearest edge: with limits 48 to 72, root 40
            // becomes note 48. Limits of zero length are passed on as they are.
            const int note = keyLimits.clipValue (root);
            applyKeyRange (keyLimits.isEmpty() ? keyLimits : juce::Range<int> (note, note));
            break;
        }
        case expandOneOctave:
            applyKeyRange (around (6));
            break;
        case expandTwoOctaves:
            applyKeyRange (around (12));
            break;
        case useFullKeyboardRange:
            applyKeyRange ({ 0, 127 });
            break;
        default:
            applyVelocityRange ({ 0, 127 });
            break;
    }

    // The apply methods refresh the tooltip only when they write, so this covers an item that left
    // the range as it was.
    updateTooltip();
}

void KeyRangeOverlay::updateTooltip()
{
    if (sample == nullptr)
        return;

    // Read from the sample instead of the cache, so the text shows what is stored, also after a
    // listener has moved the sample.
    const auto keys = sample->getKeyRange();
    const auto velocities = sample->getVelocityRange();
    setTooltip (sample->getSampleName() + "\nKeys: " + juce::String (keys.getStart()) + "-" +
                juce::String (keys.getEnd()) + "\nVel: " + juce::String (velocities.getStart()) + "-" +
                juce::String (velocities.getEnd()));
}

//==============================================================================
void KeyRangeOverlay::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    g.setColour (selected ? selectedColour : normalColour);
    g.fillRect (bounds);
    g.setColour (juce::Colours::white);
    g.drawRect (bounds, 1);

    if (sample == nullptr)
        return;

    const auto name = sample->getSampleName();
    const juce::Font font (13.0f);
    g.setFont (font);

    // A name wider than its rectangle stacks its letters into a column.
    if ((float) getWidth() < font.getStringWidthFloat (name))
        g.drawMultiLineText (name, 2, 13, 6, juce::Justification::centred, 0.0f);
    else
        g.drawFittedText (name, bounds, juce::Justification::topLeft, 1);
}

void KeyRangeOverlay::resized()
{
    // Left and right take their strips first, at full height; bottom and top share the width
    // between them. In a rectangle 8 pixels wide the left handle gets 5, the right one 3 and the
    // other two nothing.
    auto area = getLocalBounds();
    leftHandle.setBounds (area.removeFromLeft (juce::jmin (5, area.getWidth())));
    rightHandle.setBounds (area.removeFromRight (juce::jmin (5, area.getWidth())));
    bottomHandle.setBounds (area.removeFromBottom (juce::jmin (5, area.getHeight())));
    topHandle.setBounds (area.removeFromTop (juce::jmin (5, area.getHeight())));
}

void KeyRangeOverlay::mouseDown (const juce::MouseEvent& e)
{
    // Either kind of press tells the listeners first, and they may delete this rectangle in
    // response. Nothing after the calls may touch a member until safeThis has been tested.
    juce::Component::SafePointer<KeyRangeOverlay> safeThis (this);

    if (e.mods.isRightButtonDown())
    {
        callListeners (listeners, [this] (Listener& l) { l.overlayClicked (sampleIndex); });
        if (safeThis != nullptr)
            showContextMenu();
        return;
    }

    const auto modifiers = juce::ModifierKeys::currentModifiers;
    if (modifiers.isShiftDown() || modifiers.isCtrlDown())
        callListeners (listeners, [this] (Listener& l) { l.overlayToggled (sampleIndex); });
    else
        callListeners (listeners, [this] (Listener& l) { l.overlayClicked (sampleIndex); });

    if (safeThis == nullptr)
        return;

    // The ranges may have been edited elsewhere since the last drag.
    if (sample != nullptr)
    {
        keyRange = sample->getKeyRange();
        velocityRange = sample->getVelocityRange();
    }

    // Fixes what the whole drag is measured from: the pointer in the rectangle's own coordinates,
    // the top left corner in the parent's, and the range ends that belong to that corner.
    mouseDownPosition = e.position.roundToInt();
    pressTopLeft = getPosition();
    pressKeyStart = keyRange.getStart();
    pressVelocityEnd = velocityRange.getEnd();
    pressMoved = false;
    // Opened at the press and not in mouseDrag, so all writes of one drag undo together.
    beginUndoTransaction ("Set Key Range");
}

void KeyRangeOverlay::mouseUp (const juce::MouseEvent& e)
{
    // Lets listeners tell a finished click from a finished drag; a press that changed the range at
    // some point is not reported.
    if (e.mods.isLeftButtonDown() && ! e.mods.isShiftDown() && ! e.mods.isCtrlDown() && ! pressMoved)
        callListeners (listeners, [this] (Listener& l) { l.overlayClickReleased (sampleIndex); });
}

void KeyRangeOverlay::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;

    const auto p = e.position.roundToInt();
    // The event position is relative to the rectangle, which itself moves during the drag, so the
    // offset is added to its present place. Pressed at x 10, with the rectangle now at 200 and the
    // pointer at 25, the left edge belongs at 215.
    const int newLeft = getX() + (p.x - mouseDownPosition.x);
    const int newTop = getY() + (p.y - mouseDownPosition.y);

    // Measured from the press: the columns follow the keyboard, the conversion is linear, so an
    // absolute position would shift a rectangle that only moved vertically by a key.
    const int newKeyStart = pressKeyStart + KeyRangeGeometry::keyAt (newLeft, mappingArea) -
                            KeyRangeGeometry::keyAt (pressTopLeft.x, mappingArea);
    // The top edge stands for the range's end, so the end is worked out here and the start follows
    // from the length.
    const int newVelocityEnd = pressVelocityEnd + KeyRangeGeometry::velocityAt (newTop, mappingArea) -
                               KeyRangeGeometry::velocityAt (pressTopLeft.y, mappingArea);
    const juce::Range<int> newKeys (newKeyStart, newKeyStart + keyRange.getLength());
    const juce::Range<int> newVelocities (newVelocityEnd - velocityRange.getLength(), newVelocityEnd);

    // Measured from the cached range, which the previous drag event updated, so listeners receive
    // steps and not totals: a key start going 60, 62, 65 reports 2 and then 3.
    const int keyDelta = newKeys.getStart() - keyRange.getStart();
    const int velocityDelta = newVelocities.getStart() - velocityRange.getStart();
    // Stays true once set, so dragging away and back to the start still does not count as a click.
    pressMoved = pressMoved || keyDelta != 0 || velocityDelta != 0;

    juce::Component::SafePointer<KeyRangeOverlay> safeThis (this);
    bool movedByListener = false;
    // The call stands to the left of the ||, so the remaining listeners are still called after one
    // has returned true.
    callListeners (
        listeners, [&] (Listener& l)
        { movedByListener = l.overlayMoved (sampleIndex, keyDelta, velocityDelta) || movedByListener; });

    if (safeThis == nullptr)
        return;

    if (movedByListener)
    {
        // The listener has already moved the sample, so only the cache follows; the next event's
        // steps are counted from it.
        keyRange = KeyRangeGeometry::constrain (newKeys, keyLimits);
        velocityRange = KeyRangeGeometry::constrain (newVelocities, { 0, 127 });
        updateTooltip();
        return;
    }

    applyKeyRange (newKeys);
    applyVelocityRange (newVelocities);
}

//==============================================================================
void KeyRangeOverlay::beginHandleDrag (const juce::String& transactionName)
{
    juce::Component::SafePointer<KeyRangeOverlay> safeThis (this);
    callListeners (listeners, [this] (Listener& l) { l.overlayClicked (sampleIndex); });

    if (safeThis == nullptr || sample == nullptr)
        return;

    // The edge opposite the handle is taken from these copies for the whole drag, so the ranges
    // written on the way cannot shift it.
    dragStartKeyRange = sample->getKeyRange();
    dragStartVelocityRange = sample->getVelocityRange();
    // Each handle drag is its own undo step rather than a tail of the previous edit.
    beginUndoTransaction (transactionName);
}

void KeyRangeOverlay::dragKeyHandle (RangeEdgeHandle& handle, const juce::MouseEvent& e)
{
    if (sample == nullptr)
        return;

    const int key = KeyRangeGeometry::keyAt (positionInParent (e).x, mappingArea);
    const bool left = &handle == &leftHandle;
    // With a start range of 48 to 72, the left handle over key 50 passes 50 and 72, and the right
    // handle over key 80 passes 48 and 80.
    applyKeyRange (KeyRangeGeometry::makeRange (left ? key : dragStartKeyRange.getStart(),
                                                left ? dragStartKeyRange.getEnd() : key));
}

void KeyRangeOverlay::dragVelocityHandle (RangeEdgeHandle& handle, const juce::MouseEvent& e)
{
    if (sample == nullptr)
        return;

    const int velocity = KeyRangeGeometry::velocityAt (positionInParent (e).y, mappingArea);
    const bool bottom = &handle == &bottomHandle;
    applyVelocityRange (KeyRangeGeometry::makeRange (bottom ? velocity : dragStartVelocityRange.getStart(),
                                                     bottom ? dragStartVelocityRange.getEnd() : velocity));
}

juce::Point<int> KeyRangeOverlay::positionInParent (const juce::MouseEvent& e) const
{
    // Handle events arrive in the handle's coordinates, and the handle moves with the edge it
    // drags. The parent's coordinates stay put and are the ones mappingArea is given in.
    auto* parent = getParentComponent();
    const auto position = parent != nullptr ? e.getEventRelativeTo (parent).position : e.position;
    return { (int) position.x, (int) position.y };
}
