#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The processor's synthesiser, with its voice and sound lock in reach: the message thread takes
    it while it rewrites voices, and the block while it reads the sound list.

    A key can map several sounds (a stereo pair split into two zones, layered samples): a note-on
    starts every sound that applies to it. A key still ringing from before (a pedal holds it) is
    ended only on the voices of the sound being started again, not on the key's other sounds. */
class ShellSynthesiser : public juce::Synthesiser
{
public:
    const juce::CriticalSection& getLock() const noexcept { return lock; }

    void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;
};
