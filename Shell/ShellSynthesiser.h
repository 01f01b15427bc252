#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The processor's synthesiser, with its voice and sound lock in reach: the message thread takes
    it while it rewrites voices, and the block while it reads the sound list.

    A key can map several sample sounds (a stereo pair split into two zones, layered samples): a
    note-on starts every sound that applies to it, and all of a key's sample zones sound together.
    A key still sounding from before (a pedal holds it) ends on the voices of the sample sound
    being started again; any other pair of sounds keeps the library's rule, so the oscillator
    sound of a preset still takes a key over from its samples, as the program's synth mode plays
    the oscillator alone. */
class ShellSynthesiser : public juce::Synthesiser
{
public:
    const juce::CriticalSection& getLock() const noexcept { return lock; }

    void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;

private:
    /** Whether starting this sound on a key ends a voice that sounds the key already. */
    static bool startEndsVoice (juce::SynthesiserVoice& voice, juce::SynthesiserSound& starting);
};
