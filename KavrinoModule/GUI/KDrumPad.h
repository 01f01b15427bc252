#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

/**
    A pad that plays one MIDI note into the shared keyboard state while pressed. Its
    look is a two-frame image (left half off, right half on), optionally tinted with the
    off and on colours, or, without an image, the two plain colours.

    It shows either its pressed state (designer) or whether its note sounds. Note events
    may arrive on the audio thread; they only clear a flag that a 30 ms timer looks at.
*/
class KDrumPad : public juce::Component, private juce::Timer, private juce::MidiKeyboardState::Listener
{
public:
    /** The keyboard state is not owned and must outlive the pad. */
    KDrumPad (juce::MidiKeyboardState& keyboardState, juce::Image image, juce::Colour offColour,
              juce::Colour onColour, float opacity, bool colorize, int midiNote);
    ~KDrumPad() override;

    /** Called after a press and after a release. */
    std::function<void()> onPress, onRelease;

    /** Clamped to 0..1; a change rebuilds the drawn image and repaints. */
    void setOpacity (float newOpacity);
    float getOpacity() const noexcept { return opacity; }

    /** Stores the tint; call rebuildTintedImages() afterwards. */
    void setColours (juce::Colour newOffColour, juce::Colour newOnColour, bool shouldColorize);
    juce::Colour getOffColour() const noexcept { return offColour; }
    juce::Colour getOnColour() const noexcept { return onColour; }
    bool isColorizing() const noexcept { return colorize; }

    /** Makes the drawn image from the source image, the tint and the opacity. */
    void rebuildTintedImages();

    /** true: the pressed state is drawn; false: whether the note is on. */
    void setShowPressState (bool shouldShowPressState);

    void setPressed (bool isPressed);
    bool isPressed() const noexcept { return pressed; }
    bool isNoteLit() const noexcept { return noteLit; }
    int getMidiNote() const noexcept { return midiNote; }
    bool hasImage() const noexcept { return tintedImage.isValid(); }
    const juce::Image& getTintedImage() const noexcept { return tintedImage; }

    /** The colour a source pixel takes under a tint. */
    static juce::Colour tintPixel (juce::Colour pixel, juce::Colour tint);

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    void timerCallback() override;
    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber,
                       float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber,
                        float velocity) override;

    juce::MidiKeyboardState* keyboardState;
    juce::Image sourceImage, tintedImage;
    juce::Colour offColour, onColour;
    int imageWidth = 0, imageHeight = 0, frameWidth = 0;
    float opacity = 1.0f;
    bool colorize = true;
    bool hovering = false;
    bool noteLit = false;
    int midiChannel = 1;
    int channelMask = 0xffff;
    int midiNote = 0;
    float velocity = 1.0f;
    std::atomic<bool> noteStateChecked{ true };
    bool showPressState = true;
    bool pressed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDrumPad)
};
