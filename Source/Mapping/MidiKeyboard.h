#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>

/**
    The piano strip along the bottom of the key map. It plays into a shared MidiKeyboardState from
    the mouse and the computer keys, shows the notes that are on, draws one highlighted key (the
    selected sample's root) and tells its listeners about right-clicks on keys.

    The state's note callbacks may arrive on the audio thread: they only raise an atomic flag that
    the 20 Hz timer reads on the message thread.
*/
// The keyboard base is already the ChangeBroadcaster that reports scrolling.
class MidiKeyboard : public juce::KeyboardComponentBase,
                     private juce::MidiKeyboardState::Listener,
                     private juce::Timer
{
public:
    /** Told about right-clicks on the keyboard. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The note under the pointer, or -1 when the click was not over a key. */
        virtual void keyRightClicked (int midiNote) = 0;
    };

    /** The colours of juce::MidiKeyboardComponent, so a look and feel styles both alike. */
    enum ColourIds
    {
        whiteNoteColourId = juce::MidiKeyboardComponent::whiteNoteColourId,
        blackNoteColourId = juce::MidiKeyboardComponent::blackNoteColourId,
        keySeparatorLineColourId = juce::MidiKeyboardComponent::keySeparatorLineColourId,
        mouseOverKeyOverlayColourId = juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId,
        keyDownOverlayColourId = juce::MidiKeyboardComponent::keyDownOverlayColourId,
        textLabelColourId = juce::MidiKeyboardComponent::textLabelColourId,
        shadowColourId = juce::MidiKeyboardComponent::shadowColourId
    };

    /** The fill of the highlighted key, pressed or not. */
    static constexpr juce::uint32 highlightColour = 0xff00807d;

    MidiKeyboard (juce::MidiKeyboardState& state, Orientation orientation);
    ~MidiKeyboard() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Draws this note in the highlight colour; -1 for none. */
    void setHighlightedNote (int note);
    int getHighlightedNote() const noexcept { return highlightedNote; }

    //==============================================================================
    void setVelocity (float newVelocity, bool useMousePosition);
    void setMidiChannel (int midiChannelNumber);
    int getMidiChannel() const noexcept { return midiChannel; }
    void setMidiChannelsToDisplay (int midiChannelMask);
    int getMidiChannelsToDisplay() const noexcept { return midiInChannelMask; }

    void clearKeyMappings();
    void setKeyPressForNote (const juce::KeyPress& key, int midiNoteOffsetFromC);
    void removeKeyPressForNote (int midiNoteOffsetFromC);
    void setKeyPressBaseOctave (int newOctaveNumber);
    int getKeyPressBaseOctave() const noexcept { return keyMappingOctave; }

    //==============================================================================
    virtual void drawWhiteNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                                bool isDown, bool isOver, juce::Colour lineColour, juce::Colour textColour);
    virtual void drawBlackNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                                bool isDown, bool isOver, juce::Colour noteFillColour);
    virtual juce::String getWhiteNoteText (int midiNoteNumber);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    bool keyStateChanged (bool isKeyDown) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusLost (FocusChangeType) override;
    void colourChanged() override;

    /** Compares the shown keys with the state when a note callback raised the flag. */
    void timerCallback() override;

protected:
    /** Whether a mapped computer key is held; the window system's view unless overridden. */
    virtual bool isKeyCurrentlyDown (const juce::KeyPress& key) const;

private:
    void drawKeyboardBackground (juce::Graphics& g, juce::Rectangle<float> area) override;
    void drawWhiteKey (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area) override;
    void drawBlackKey (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area) override;

    void handleNoteOn (juce::MidiKeyboardState*, int, int, float) override;
    void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override;

    void resetAnyKeysInUse();
    void updateNoteUnderMouse (const juce::MouseEvent& e, bool isDown);
    void updateNoteUnderMouse (juce::Point<float> pos, bool isDown, int sourceIndex);
    void repaintNote (int midiNoteNumber);

    juce::MidiKeyboardState& state;
    int midiChannel = 1, midiInChannelMask = 0xffff;
    int keyMappingOctave = 6;
    float velocity = 1.0f;
    bool useMousePositionForVelocity = true;
    juce::Array<int> mouseOverNotes, mouseDownNotes;
    juce::Array<juce::KeyPress> keyPresses;
    juce::Array<int> keyPressNotes;
    juce::BigInteger keysPressed, keysCurrentlyDrawnDown;
    std::atomic<bool> noPendingUpdates{ true };

    int highlightedNote = -1;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiKeyboard)
};
