#pragma once

#include "KavrinoSound.h"
#include "KavrinoVoice.h"
#include "NoteOnTraceWriter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

/**
    The synthesiser of the sample engine.

    A note plays every KavrinoSound whose key and velocity sets contain it; when those sounds
    fall into several round-robin groups, the groups take turns per key. In the mono play
    modes a note re-uses the sounding voice, and note-offs walk back through the held keys.
    Each started sound leaves a line in the crash trace, written off the audio thread.
    Everything else is juce::Synthesiser's behaviour.
*/
class KavrinoSynthesiser : public juce::Synthesiser
{
public:
    KavrinoSynthesiser();
    ~KavrinoSynthesiser() override;

    /** Starts the sounds the note and velocity select (see the class description). */
    void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;

    /** In the mono modes updates the sounding voice's held keys; otherwise the library's note-off. */
    void noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff) override;

    /** Stops every note, also in the mono modes while keys are still held. */
    void allNotesOff (int midiChannel, bool allowTailOff) override;

    /** Starts one sound for one note: traces it, then picks the voice by the play mode. */
    void traceNoteOn (juce::SynthesiserSound* sound, int midiChannel, int midiNoteNumber, float velocity);

    /** The round-robin group the key used last, 0 when it has none yet. */
    int getLastGroupForNote (int midiNoteNumber) const noexcept;

    /** The lock that guards the sound and voice lists; renderNextBlock holds it. */
    const juce::CriticalSection& getLock() const noexcept { return lock; }

    /** The writer of the note-on trace lines (tests wait on it). */
    NoteOnTraceWriter& getNoteOnTraceWriter() noexcept { return traceWriter; }

    /** Most sounds one note-on can start; further matches are ignored. */
    static constexpr int maximumMatches = 256;

private:
    KavrinoVoice* findFirstKavrinoVoice() const noexcept;
    KavrinoVoice* findSoundingKavrinoVoice() const noexcept;

    std::array<int, 128> lastGroupByNote{};
    bool stealNotes = true;

    // Per-note-on scratch space, so a note-on never allocates.
    std::array<KavrinoSound*, (size_t) maximumMatches> matches{};
    std::array<int, (size_t) maximumMatches> matchGroups{};
    std::array<int, (size_t) maximumMatches> groupOrder{};

    NoteOnTraceWriter traceWriter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KavrinoSynthesiser)
};
