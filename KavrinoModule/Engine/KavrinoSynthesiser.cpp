/*
 * Decides which sounds a note-on starts and which voice plays them. noteOn collects the matching
 * sounds, narrows them to one round-robin group and passes each to traceNoteOn, which hands it to
 * the sounding voice in a mono mode or has the library find one. noteOff and allNotesOff edit held
 * keys first, since a mono voice refuses to stop while it has some. The lock is re-entrant, so
 * noteOn can hold it while traceNoteOn takes it again.
 */
#include "KavrinoSynthesiser.h"

KavrinoSynthesiser::KavrinoSynthesiser() = default;

KavrinoSynthesiser::~KavrinoSynthesiser() = default;

int KavrinoSynthesiser::getLastGroupForNote (int midiNoteNumber) const noexcept
{
    return juce::isPositiveAndBelow (midiNoteNumber, (int) lastGroupByNote.size())
               ? lastGroupByNote[(size_t) midiNoteNumber]
               : 0;
}

KavrinoVoice* KavrinoSynthesiser::findFirstKavrinoVoice() const noexcept
{
    for (auto* voice : voices)
        if (auto* kavrinoVoice = dynamic_cast<KavrinoVoice*> (voice))
            return kavrinoVoice;

    return nullptr;
}

// A voice in quick release is passed over, so a mono note arriving then takes the normal route to
// a free voice instead of waiting on the dying one.
KavrinoVoice* KavrinoSynthesiser::findSoundingKavrinoVoice() const noexcept
{
    for (auto* voice : voices)
        if (auto* kavrinoVoice = dynamic_cast<KavrinoVoice*> (voice))
            if (kavrinoVoice->isVoiceActive() && ! kavrinoVoice->isInQuickRelease())
                return kavrinoVoice;

    return nullptr;
}

void KavrinoSynthesiser::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    const juce::ScopedLock sl (lock);

    // Truncated to a bit of the velocity set: 1.0 gives 127, 0.5 gives 63.
    const auto velocityBit = (int) (velocity * 127.0f);
    int numMatches = 0;

    for (auto* sound : sounds)
    {
        auto* kavrinoSound = dynamic_cast<KavrinoSound*> (sound);

        // Sounds of other types are not started from here, and the match limit keeps the scratch
        // arrays from being overrun.
        if (kavrinoSound == nullptr || numMatches == maximumMatches)
            continue;

        if (kavrinoSound->getKeySet()[midiNoteNumber] && kavrinoSound->getVelocitySet()[velocityBit] &&
            kavrinoSound->appliesToChannel (midiChannel))
        {
            matches[(size_t) numMatches] = kavrinoSound;
            // Groups start at 1, which leaves 0 in lastGroupByNote free to mean that the key has
            // no group yet.
            matchGroups[(size_t) numMatches] = juce::jmax (1, kavrinoSound->getRoundRobinGroup());
            ++numMatches;
        }
    }

    if (numMatches == 0)
        return;

    // The distinct groups, in the order they first appear among the matches.
    int numGroups = 0;
    for (int m = 0; m < numMatches; ++m)
    {
        const auto group = matchGroups[(size_t) m];
        auto known = false;

        for (int g = 0; g < numGroups && ! known; ++g)
            known = groupOrder[(size_t) g] == group;

        if (! known)
            groupOrder[(size_t) numGroups++] = group;
    }

    // With one group there is no turn to take, and the key's remembered group stays as it was.
    if (numGroups == 1)
    {
        for (int m = 0; m < numMatches; ++m)
            traceNoteOn (matches[(size_t) m], midiChannel, midiNoteNumber, velocity);

        return;
    }

    const auto last = getLastGroupForNote (midiNoteNumber);
    auto chosen = groupOrder[0];

    // Takes the group after the key's last one, wrapping at the end: with groups 1, 3, 2, last 3
    // gives 2 and last 2 gives 1. If the last group is not among these matches, the first one
    // stays chosen.
    for (int g = 0; g < numGroups; ++g)
    {
        if (groupOrder[(size_t) g] == last)
        {
            chosen = groupOrder[(size_t) ((g + 1) % numGroups)];
            break;
        }
    }

    if (juce::isPositiveAndBelow (midiNoteNumber, (int) lastGroupByNote.size()))
        lastGroupByNote[(size_t) midiNoteNumber] = chosen;

    for (int m = 0; m < numMatches; ++m)
        if (matchGroups[(size_t) m] == chosen)
            traceNoteOn (matches[(size_t) m], midiChannel, midiNoteNumber, velocity);
}

void KavrinoSynthesiser::traceNoteOn (juce::SynthesiserSound* sound, int midiChannel, int midiNoteNumber,
                                      float velocity)
{
    const juce::ScopedLock sl (lock);

    traceWriter.push (midiNoteNumber, juce::Time::getCurrentTime());

    auto* first = findFirstKavrinoVoice();
    const auto mono = first != nullptr && (first->getPlayMode() == KavrinoVoice::monoMode ||
                                           first->getPlayMode() == KavrinoVoice::monoLegatoMode);

    if (mono)
    {
        // This bypasses startVoice, so the library's record of the voice's note is not updated;
        // noteOff therefore goes by the voice's own last note and held keys.
        if (auto* sounding = findSoundingKavrinoVoice())
        {
            // The sounding voice takes the note itself: it glides or retriggers by its own rules.
            sounding->startNote (midiNoteNumber, velocity, sound,
                                 lastPitchWheelValues[juce::jlimit (0, 15, midiChannel - 1)]);
            return;
        }
    }

    // findFreeVoice can return null when no voice is able to play the sound; startVoice then does
    // nothing.
    startVoice (findFreeVoice (sound, midiChannel, midiNoteNumber, stealNotes), sound, midiChannel,
                midiNoteNumber, velocity);
}

void KavrinoSynthesiser::allNotesOff (int midiChannel, bool allowTailOff)
{
    const juce::ScopedLock sl (lock);

    // A mono voice ignores a stop while keys are held; all-notes-off must not leave it sounding.
    for (auto* voice : voices)
        if (auto* sampleVoice = dynamic_cast<KavrinoVoice*> (voice))
            if (midiChannel <= 0 || sampleVoice->isPlayingChannel (midiChannel))
                sampleVoice->clearHeldKeys();

    juce::Synthesiser::allNotesOff (midiChannel, allowTailOff);
}

void KavrinoSynthesiser::noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff)
{
    const juce::ScopedLock sl (lock);

    if (! voices.isEmpty())
    {
        auto* first = dynamic_cast<KavrinoVoice*> (voices.getUnchecked (0));

        if (first != nullptr && (first->getPlayMode() == KavrinoVoice::monoMode ||
                                 first->getPlayMode() == KavrinoVoice::monoLegatoMode))
        {
            if (auto* voice = findSoundingKavrinoVoice())
            {
                voice->removeHeldKey (midiNoteNumber);

                // With 60 and then 64 held, releasing 64 returns the voice to 60, while releasing
                // 60 only drops it from the list and 64 plays on.
                if (midiNoteNumber == voice->getLastNote())
                {
                    if (voice->getNumHeldKeys() > 0)
                        voice->returnToNote (voice->getMostRecentHeldKey());
                    else
                        voice->setKeyHeld (false);
                }
                else if (voice->getNumHeldKeys() == 0)
                {
                    voice->setKeyHeld (false);
                }

                // The voice's stopNote ignores the call in the mono modes until the held list is
                // empty.
                if (voice->getNumHeldKeys() == 0)
                    voice->stopNote (velocity, allowTailOff);

                return;
            }
        }
    }

    juce::Synthesiser::noteOff (midiChannel, midiNoteNumber, velocity, allowTailOff);
}
