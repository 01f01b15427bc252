#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

/**
    The on-screen piano keyboard of a designed interface: a horizontal keyboard that
    plays on MIDI channel 1 into the shared keyboard state, so that whatever reads that
    state hears the notes. Drawing, playing and scrolling are the framework's.
*/
class KKeyboard : public juce::MidiKeyboardComponent
{
public:
    /** The keyboard state is not owned and must outlive the keyboard. */
    explicit KKeyboard (juce::MidiKeyboardState& keyboardState);
    ~KKeyboard() override = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KKeyboard)
};
