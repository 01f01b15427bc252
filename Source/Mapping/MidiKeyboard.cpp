/*
 * Shows a piano keyboard and turns mouse, touch and computer-key input into note-on and note-off
 * calls on a shared MidiKeyboardState. Changes of that state come back through the listener
 * callbacks, which only set an atomic flag; a timer on the message thread reads the flag and
 * repaints the keys that differ. For each pointer one slot holds the note under it and another the
 * note it plays, with -1 for none, while keysPressed holds the notes started by computer keys.
 * Whatever starts a note must also end it on the same channel, which is why several methods
 * release everything before they change a setting.
 */
#include "Mapping/MidiKeyboard.h"

#include <Parameters/ListenerCalls.h>

MidiKeyboard::MidiKeyboard (juce::MidiKeyboardState& stateToUse, Orientation orientationToUse)
    : juce::KeyboardComponentBase (orientationToUse)
    , state (stateToUse)
{
    // The state is held by reference and must outlive this component, whose destructor removes the
    // listener again.
    state.addListener (this);

    // The keys run upwards in semitones from C: a is 0, w is 1, s is 2, and k is 12, one octave
    // higher. With a base octave of 5, a plays note 60.
    int offset = 0;
    for (auto c : juce::String ("awsedftgyhujkolp;"))
        setKeyPressForNote ({ (int) c, 0, 0 }, offset++);

    // One slot for each of 32 pointers, all empty. Both arrays must keep the same size, as they
    // are read with the same index.
    mouseOverNotes.insertMultiple (0, -1, 32);
    mouseDownNotes.insertMultiple (0, -1, 32);

    colourChanged();
    setWantsKeyboardFocus (true);
    // Twenty checks a second, so a played note shows after about 50 ms at most while the message
    // thread keeps up.
    startTimerHz (20);
}

MidiKeyboard::~MidiKeyboard() { state.removeListener (this); }

void MidiKeyboard::addListener (Listener* listener) { listeners.add (listener); }

void MidiKeyboard::removeListener (Listener* listener) { listeners.remove (listener); }

void MidiKeyboard::setHighlightedNote (int note)
{
    const auto oldNote = highlightedNote;
    highlightedNote = note;

    if (oldNote > 0)
        repaintNote (oldNote);

    repaintNote (note);
    repaint();
}

//==============================================================================
void MidiKeyboard::setVelocity (float newVelocity, bool useMousePosition)
{
    velocity = newVelocity;
    useMousePositionForVelocity = useMousePosition;
}

void MidiKeyboard::setMidiChannel (int midiChannelNumber)
{
    jassert (midiChannelNumber > 0 && midiChannelNumber <= 16);

    if (midiChannel != midiChannelNumber)
    {
        // Held notes are released while the old channel is still set; afterwards their note-offs
        // would go to the new channel and the old notes would go on sounding.
        resetAnyKeysInUse();
        midiChannel = juce::jlimit (1, 16, midiChannelNumber);
    }
}

void MidiKeyboard::setMidiChannelsToDisplay (int midiChannelMask)
{
    midiInChannelMask = midiChannelMask;
    // The mask decides which notes count as down, so the next timer tick must compare the keys
    // again even if no note has changed.
    noPendingUpdates.store (false);
}

void MidiKeyboard::clearKeyMappings()
{
    // Comes first because keyStateChanged finds held keys through the mappings and could not
    // release them once these are gone.
    resetAnyKeysInUse();
    keyPressNotes.clear();
    keyPresses.clear();
}

void MidiKeyboard::setKeyPressForNote (const juce::KeyPress& key, int midiNoteOffsetFromC)
{
    // An offset has at most one key, so an earlier mapping is dropped first. The two arrays run in
    // parallel: entry i of one belongs to entry i of the other.
    removeKeyPressForNote (midiNoteOffsetFromC);
    keyPressNotes.add (midiNoteOffsetFromC);
    keyPresses.add (key);
}

void MidiKeyboard::removeKeyPressForNote (int midiNoteOffsetFromC)
{
    // Runs backwards so that a removal does not shift entries still to be visited.
    for (int i = keyPressNotes.size(); --i >= 0;)
    {
        if (keyPressNotes.getUnchecked (i) == midiNoteOffsetFromC)
        {
            keyPressNotes.remove (i);
            keyPresses.remove (i);
        }
    }
}

void MidiKeyboard::setKeyPressBaseOctave (int newOctaveNumber)
{
    jassert (newOctaveNumber >= 0 && newOctaveNumber <= 10);
    keyMappingOctave = newOctaveNumber;
}

//==============================================================================
void MidiKeyboard::resetAnyKeysInUse()
{
    // Notes started by computer keys are ended here, and those held by pointers in the loop below.
    // Both records are emptied, so a second call sends nothing.
    if (! keysPressed.isZero())
    {
        for (int i = 128; --i >= 0;)
            if (keysPressed[i])
                state.noteOff (midiChannel, i, 0.0f);

        keysPressed.clear();
    }

    for (int i = mouseDownNotes.size(); --i >= 0;)
    {
        const auto noteDown = mouseDownNotes.getUnchecked (i);

        if (noteDown >= 0)
        {
            state.noteOff (midiChannel, noteDown, 0.0f);
            mouseDownNotes.set (i, -1);
        }

        mouseOverNotes.set (i, -1);
    }
}

void MidiKeyboard::updateNoteUnderMouse (const juce::MouseEvent& e, bool isDown)
{
    // The event may come from another component, so its position is converted to this one's
    // coordinates first.
    updateNoteUnderMouse (e.getEventRelativeTo (this).position, isDown, e.source.getIndex());
}

// The one place where pointers start and end notes. It compares the note under the pointer with
// the two slots of that pointer: a change of the hovered note repaints both keys, and a change of
// the held note sends note-off for the old one and then note-on for the new one. Pointers beyond
// the 32 slots are ignored.
void MidiKeyboard::updateNoteUnderMouse (juce::Point<float> pos, bool isDown, int sourceIndex)
{
    if (! juce::isPositiveAndBelow (sourceIndex, mouseOverNotes.size()))
        return;

    const auto noteInfo = getNoteAndVelocityAtPosition (pos);
    const auto newNote = noteInfo.note;
    const auto oldNote = mouseOverNotes.getUnchecked (sourceIndex);
    const auto oldNoteDown = mouseDownNotes.getUnchecked (sourceIndex);
    // With a set velocity of 0.8, a position worth 0.5 gives 0.4; without mouse velocity it is 0.8
    // anywhere on the key.
    const auto eventVelocity = useMousePositionForVelocity ? noteInfo.velocity * velocity : velocity;

    if (oldNote != newNote)
    {
        repaintNote (oldNote);
        repaintNote (newNote);
        mouseOverNotes.set (sourceIndex, newNote);
    }

    if (isDown)
    {
        if (newNote != oldNoteDown)
        {
            if (oldNoteDown >= 0)
            {
                // The slot is emptied before the search, or this pointer's own entry would be
                // found and the note never released.
                mouseDownNotes.set (sourceIndex, -1);

                // Another pointer may still hold it.
                if (! mouseDownNotes.contains (oldNoteDown))
                    state.noteOff (midiChannel, oldNoteDown, eventVelocity);
            }

            // A note that another pointer already holds is not started a second time.
            if (newNote >= 0 && ! mouseDownNotes.contains (newNote))
            {
                state.noteOn (midiChannel, newNote, eventVelocity);
                mouseDownNotes.set (sourceIndex, newNote);
            }
        }
    }
    else if (oldNoteDown >= 0)
    {
        // Reached on a move, release, enter or exit while this pointer still has a note: the slot
        // is emptied first here too, then the note ends.
        mouseDownNotes.set (sourceIndex, -1);

        if (! mouseDownNotes.contains (oldNoteDown))
            state.noteOff (midiChannel, oldNoteDown, eventVelocity);
    }
}

void MidiKeyboard::repaintNote (int midiNoteNumber)
{
    // Notes outside the shown range are ignored, so the -1 of an empty slot can be passed in
    // without a check.
    if (getRangeStart() <= midiNoteNumber && midiNoteNumber <= getRangeEnd())
        repaint (getRectangleForKey (midiNoteNumber).getSmallestIntegerContainer());
}

//==============================================================================
void MidiKeyboard::mouseMove (const juce::MouseEvent& e) { updateNoteUnderMouse (e, false); }

void MidiKeyboard::mouseDrag (const juce::MouseEvent& e)
{
    // Dragging off the keys changes nothing: the held note sounds on until the pointer reaches
    // another key or the button is released.
    if (getNoteAndVelocityAtPosition (e.position).note >= 0)
        updateNoteUnderMouse (e, true);
}

void MidiKeyboard::mouseDown (const juce::MouseEvent& e)
{
    const auto note = getNoteAndVelocityAtPosition (e.position).note;

    // Listeners hear of a right click before the note starts, and with a negative note when no key
    // was hit. The click then plays the key like any other button.
    if (e.mods.isRightButtonDown())
        ::callListeners (listeners, [note] (Listener& l) { l.keyRightClicked (note); });

    if (note >= 0)
        updateNoteUnderMouse (e, true);
}

void MidiKeyboard::mouseUp (const juce::MouseEvent& e) { updateNoteUnderMouse (e, false); }

void MidiKeyboard::mouseEnter (const juce::MouseEvent& e) { updateNoteUnderMouse (e, false); }

// Leaving the component also ends a note this pointer still holds, since false is passed for the
// button.
void MidiKeyboard::mouseExit (const juce::MouseEvent& e) { updateNoteUnderMouse (e, false); }

//==============================================================================
bool MidiKeyboard::isKeyCurrentlyDown (const juce::KeyPress& key) const { return key.isCurrentlyDown(); }

// Compares every mapped key with keysPressed instead of relying on the event, so one call can
// start and end several notes. The result is true only when a note changed, which leaves other key
// events to the parent components.
bool MidiKeyboard::keyStateChanged (bool)
{
    bool keyPressUsed = false;

    for (int i = keyPresses.size(); --i >= 0;)
    {
        const auto note = 12 * keyMappingOctave + keyPressNotes.getUnchecked (i);

        // High octaves can run past the MIDI range: octave 10 with offset 8 gives 128, which is
        // skipped.
        if (! juce::isPositiveAndBelow (note, 128))
            continue;

        if (isKeyCurrentlyDown (keyPresses.getReference (i)))
        {
            // Key repeat calls this again while the key is held; the bit keeps the note from
            // starting twice.
            if (! keysPressed[note])
            {
                keysPressed.setBit (note);
                state.noteOn (midiChannel, note, velocity);
                keyPressUsed = true;
            }
        }
        else if (keysPressed[note])
        {
            keysPressed.clearBit (note);
            state.noteOff (midiChannel, note, 0.0f);
            keyPressUsed = true;
        }
    }

    return keyPressUsed;
}

// Claims the mapped keys so that the press does not travel on to other components; the notes
// themselves come from keyStateChanged.
bool MidiKeyboard::keyPressed (const juce::KeyPress& key) { return keyPresses.contains (key); }

// Without the focus the key releases no longer arrive here, so held notes would go on sounding.
void MidiKeyboard::focusLost (FocusChangeType) { resetAnyKeysInUse(); }

void MidiKeyboard::colourChanged()
{
    // An opaque component must cover its whole area. The background is filled with the white key
    // colour, so a translucent one means that what lies behind has to be painted too.
    setOpaque (findColour (whiteNoteColourId).isOpaque());
    repaint();
}

//==============================================================================
void MidiKeyboard::timerCallback()
{
    // The flag is taken before the keys are read: a note that changes during the loop clears it
    // again and is picked up on the next tick.
    if (noPendingUpdates.exchange (true))
        return;

    for (auto i = getRangeStart(); i <= getRangeEnd(); ++i)
    {
        const auto isOn = state.isNoteOnForChannels (midiInChannelMask, i);

        // Only keys whose drawn state differs are repainted, and the new state is noted for the
        // next comparison.
        if (keysCurrentlyDrawnDown[i] != isOn)
        {
            keysCurrentlyDrawnDown.setBit (i, isOn);
            repaintNote (i);
        }
    }
}

// These may run on the audio thread: nothing but the flag.
void MidiKeyboard::handleNoteOn (juce::MidiKeyboardState*, int, int, float)
{
    noPendingUpdates.store (false);
}

void MidiKeyboard::handleNoteOff (juce::MidiKeyboardState*, int, int, float)
{
    noPendingUpdates.store (false);
}

//==============================================================================
void MidiKeyboard::drawKeyboardBackground (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.fillAll (findColour (whiteNoteColourId));

    const auto width = area.getWidth();
    const auto height = area.getHeight();
    const auto keyOrientation = getOrientation();
    const auto keyboardLength = getRectangleForKey (getRangeEnd()).getRight();

    // Both points start at 0, 0, so each case sets only the coordinates that differ. The shadow
    // fades over about five pixels from one long edge; for a keyboard facing left it runs from
    // width - 1 to width - 5.
    juce::Point<float> shadowStart, shadowEnd;

    if (keyOrientation == verticalKeyboardFacingLeft)
    {
        shadowStart.x = width - 1.0f;
        shadowEnd.x = width - 5.0f;
    }
    else if (keyOrientation == verticalKeyboardFacingRight)
    {
        shadowEnd.x = 5.0f;
    }
    else
    {
        shadowEnd.y = 5.0f;
    }

    const auto shadowColour = findColour (shadowColourId);

    if (! shadowColour.isTransparent())
    {
        g.setGradientFill ({ shadowColour, shadowStart, shadowColour.withAlpha (0.0f), shadowEnd, false });

        switch (keyOrientation)
        {
            case horizontalKeyboard:
                g.fillRect (0.0f, 0.0f, keyboardLength, 5.0f);
                break;
            case verticalKeyboardFacingLeft:
                g.fillRect (width - 5.0f, 0.0f, 5.0f, keyboardLength);
                break;
            case verticalKeyboardFacingRight:
                g.fillRect (0.0f, 0.0f, 5.0f, keyboardLength);
                break;
            default:
                break;
        }
    }

    const auto lineColour = findColour (keySeparatorLineColourId);

    // A one-pixel line along the edge opposite the shadow.
    if (! lineColour.isTransparent())
    {
        g.setColour (lineColour);

        switch (keyOrientation)
        {
            case horizontalKeyboard:
                g.fillRect (0.0f, height - 1.0f, keyboardLength, 1.0f);
                break;
            case verticalKeyboardFacingLeft:
                g.fillRect (0.0f, 0.0f, 1.0f, keyboardLength);
                break;
            case verticalKeyboardFacingRight:
                g.fillRect (width - 1.0f, 0.0f, 1.0f, keyboardLength);
                break;
            default:
                break;
        }
    }
}

void MidiKeyboard::drawWhiteKey (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area)
{
    // The state is asked directly, so a repaint from any cause shows the current notes and not
    // those of the last timer tick.
    drawWhiteNote (midiNoteNumber, g, area, state.isNoteOnForChannels (midiInChannelMask, midiNoteNumber),
                   mouseOverNotes.contains (midiNoteNumber), findColour (keySeparatorLineColourId),
                   findColour (textLabelColourId));
}

void MidiKeyboard::drawBlackKey (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area)
{
    drawBlackNote (midiNoteNumber, g, area, state.isNoteOnForChannels (midiInChannelMask, midiNoteNumber),
                   mouseOverNotes.contains (midiNoteNumber), findColour (blackNoteColourId));
}

void MidiKeyboard::drawWhiteNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                                  bool isDown, bool isOver, juce::Colour lineColour, juce::Colour textColour)
{
    // Starts transparent because the background has already been filled with the white key colour.
    auto c = juce::Colours::transparentWhite;

    if (isDown)
        c = findColour (keyDownOverlayColourId);

    // The highlight replaces the pressed colour, so a highlighted key looks the same up or down;
    // the hover colour is still laid over it.
    if (midiNoteNumber == highlightedNote)
        c = juce::Colour (highlightColour);

    if (isOver)
        c = c.overlaidWith (findColour (mouseOverKeyOverlayColourId));

    g.setColour (c);
    g.fillRect (area);

    const auto keyOrientation = getOrientation();
    const auto text = getWhiteNoteText (midiNoteNumber);

    if (text.isNotEmpty())
    {
        // The text shrinks with narrow keys: a width of 10 gives a height of 9, and from about
        // 13.3 upwards it stays at 12.
        const auto fontHeight = juce::jmin (12.0f, getKeyWidth() * 0.9f);
        g.setColour (textColour);
        g.setFont (juce::Font (fontHeight).withHorizontalScale (0.8f));

        switch (keyOrientation)
        {
            case horizontalKeyboard:
                g.drawText (text, area.withTrimmedLeft (1.0f).withTrimmedBottom (2.0f),
                            juce::Justification::centredBottom, false);
                break;
            case verticalKeyboardFacingLeft:
                g.drawText (text, area.reduced (2.0f), juce::Justification::centredLeft, false);
                break;
            case verticalKeyboardFacingRight:
                g.drawText (text, area.reduced (2.0f), juce::Justification::centredRight, false);
                break;
            default:
                break;
        }
    }

    if (! lineColour.isTransparent())
    {
        g.setColour (lineColour);

        // Each key draws only the line at its lower-note edge, so neighbours do not draw the same
        // separator twice.
        switch (keyOrientation)
        {
            case horizontalKeyboard:
                g.fillRect (area.withWidth (1.0f));
                break;
            case verticalKeyboardFacingLeft:
                g.fillRect (area.withHeight (1.0f));
                break;
            case verticalKeyboardFacingRight:
                g.fillRect (area.removeFromBottom (1.0f));
                break;
            default:
                break;
        }

        // The last key has no neighbour to close it off, so it draws a second line just past its
        // far edge. A horizontal key from x 100 to 120 is widened to 99..121, and the strip
        // 120..121 is filled.
        if (midiNoteNumber == getRangeEnd())
        {
            switch (keyOrientation)
            {
                case horizontalKeyboard:
                    g.fillRect (area.expanded (1.0f, 0).removeFromRight (1.0f));
                    break;
                case verticalKeyboardFacingLeft:
                    g.fillRect (area.expanded (0, 1.0f).removeFromBottom (1.0f));
                    break;
                case verticalKeyboardFacingRight:
                    g.fillRect (area.expanded (0, 1.0f).removeFromTop (1.0f));
                    break;
                default:
                    break;
            }
        }
    }
}

void MidiKeyboard::drawBlackNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                                  bool isDown, bool isOver, juce::Colour noteFillColour)
{
    auto c = noteFillColour;

    if (isDown)
        c = c.overlaidWith (findColour (keyDownOverlayColourId));

    // As on white keys the highlight replaces the pressed colour, and the hover colour comes on
    // top.
    if (midiNoteNumber == highlightedNote)
        c = juce::Colour (highlightColour);

    if (isOver)
        c = c.overlaidWith (findColour (mouseOverKeyOverlayColourId));

    g.setColour (c);
    g.fillRect (area);

    // A pressed key gets an outline in its plain colour and returns before the raised face is
    // drawn, which makes it look pushed in.
    if (isDown)
    {
        g.setColour (noteFillColour);
        g.drawRect (area);
        return;
    }

    g.setColour (c.brighter (0.4f));
    // The lighter face leaves an eighth free on both sides and at the front end: a horizontal key
    // of 16 by 80 gets a face of 12 by 70, starting at the top edge.
    const auto sideIndent = area.getWidth() / 8.0f;
    const auto lengthFraction = 7.0f / 8.0f;

    switch (getOrientation())
    {
        case horizontalKeyboard:
            g.fillRect (area.reduced (sideIndent, 0).removeFromTop (area.getHeight() * lengthFraction));
            break;
        case verticalKeyboardFacingLeft:
            g.fillRect (
                area.reduced (0, area.getHeight() / 8.0f).removeFromRight (area.getWidth() * lengthFraction));
            break;
        case verticalKeyboardFacingRight:
            g.fillRect (
                area.reduced (0, area.getHeight() / 8.0f).removeFromLeft (area.getWidth() * lengthFraction));
            break;
        default:
            break;
    }
}

juce::String MidiKeyboard::getWhiteNoteText (int midiNoteNumber)
{
    // Only the C keys are labelled, with their octave: note 60 reads C3 when the octave for middle
    // C is 3. Other keys return an empty text, and drawWhiteNote then draws no label.
    if (midiNoteNumber % 12 == 0)
        return juce::MidiMessage::getMidiNoteName (midiNoteNumber, true, true, getOctaveForMiddleC());

    return {};
}
