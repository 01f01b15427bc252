#include "ShellSynthesiser.h"

#include "SimpleSamplerSound.h"

bool ShellSynthesiser::startEndsVoice (juce::SynthesiserVoice& voice, juce::SynthesiserSound& starting)
{
    auto* playing = voice.getCurrentlyPlayingSound().get();

    if (playing == &starting)
        return true;

    // Another zone of the key.
    return ! (dynamic_cast<SimpleSamplerSound*> (playing) != nullptr &&
              dynamic_cast<SimpleSamplerSound*> (&starting) != nullptr);
}

void ShellSynthesiser::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    const juce::ScopedLock sl (lock);

    for (auto* sound : sounds)
    {
        if (! (sound->appliesToNote (midiNoteNumber) && sound->appliesToChannel (midiChannel)))
            continue;

        // The library stops every voice on the key here, which would end the key's sample zones
        // started just before this one.
        for (auto* voice : voices)
            if (voice->getCurrentlyPlayingNote() == midiNoteNumber && voice->isPlayingChannel (midiChannel) &&
                startEndsVoice (*voice, *sound))
                stopVoice (voice, 1.0f, true);

        startVoice (findFreeVoice (sound, midiChannel, midiNoteNumber, isNoteStealingEnabled()), sound,
                    midiChannel, midiNoteNumber, velocity);
    }
}
