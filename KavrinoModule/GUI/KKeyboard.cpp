/*
 * Fixes the orientation and the channel; the rest is inherited from MidiKeyboardComponent.
 */
#include "KKeyboard.h"

KKeyboard::KKeyboard (juce::MidiKeyboardState& keyboardState)
    : juce::MidiKeyboardComponent (keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard)
{
    setMidiChannel (1);
}
