#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/**
    A MIDI activity light: shows its on image while notes arrive and its off image
    otherwise. While static it shows the image its toggle state chooses instead.

    Note events may arrive on the audio thread; they only set flags, and a 60 Hz
    timer on the message thread turns them into repaints.
*/
class KMidiMeter : public juce::Component, private juce::Timer, private juce::MidiKeyboardState::Listener
{
public:
    /** Listens to the keyboard state (not owned; it must outlive the meter). Both
        images are cropped to the union of their opaque areas; an opacity below 1
        multiplies their alpha.
    */
    KMidiMeter (juce::MidiKeyboardState& keyboardState, juce::Image onImage, juce::Image offImage,
                bool isStatic, float opacity);

    ~KMidiMeter() override;

    /** Crops both images to the union of their opaque areas (as the level meter does). */
    static void cropToOpaqueArea (juce::Image& first, juce::Image& second);

    /** The image shown while static: on when true. */
    void setToggleState (bool shouldBeOn);
    bool getToggleState() const noexcept { return toggleState; }

    /** Whether the on image is the one painted now. */
    bool isShowingOn() const noexcept;

    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override;
    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber,
                       float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber,
                        float velocity) override;

    juce::MidiKeyboardState& keyboardState;
    juce::Image onImage, offImage;
    std::atomic<bool> noteFlag{ false };
    std::atomic<bool> clean{ true };
    bool shown = false;
    bool isStatic = false;
    bool toggleState = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KMidiMeter)
};
