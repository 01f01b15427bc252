/*
 * Sends notes to the synthesiser in a Rig and checks which sounds start, on which voices, and what
 * is left behind in the trace file. Selection tests go through play, which clears the voices,
 * sends one note and collects the sounding KavrinoSounds. The mono and poly tests call noteOn,
 * render and noteOff themselves, because they depend on what the previous notes left in the
 * voices. Started sounds are also queued to a NoteOnTraceWriter, so the trace tests read the file
 * only after it has drained or been destroyed.
 */
#include "Parameters/KLog.h"
#include "SampleVoiceFixtures.h"

#include <gtest/gtest.h>

#include <set>

using namespace SampleVoiceFixtures;

namespace
{
// The audio is the same constant signal in each sound; only keys, velocities and group vary. Tests
// therefore tell sounds apart by the pointer that rig.add returns.
KavrinoSound::Ptr toneSound (juce::Range<int> keys, juce::Range<int> velocities = { 0, 127 }, int group = 1)
{
    SoundSpec spec;
    spec.keys = keys;
    spec.velocities = velocities;
    spec.roundRobinGroup = group;
    return makeSound (makeConstant (48000), spec, wholeSample (48000), openEnvelope());
}

/** Plays one note on freshly cleared voices and returns the sounds it started. */
std::set<KavrinoSound*> play (Rig& rig, int note, float velocity = 1.0f)
{
    // Without the reset, voices still sounding from an earlier call would be counted as started by
    // this note and would leave fewer voices free.
    for (auto* voice : rig.voices)
        voice->resetVoice();

    rig.synth.noteOn (1, note, velocity);

    // A set ignores the order of the voices, and a sound that runs on two voices appears once.
    std::set<KavrinoSound*> started;
    for (auto* voice : rig.voices)
        if (voice->isVoiceActive())
            started.insert (voice->getCurrentSound());
    return started;
}

using Sounds = std::set<KavrinoSound*>;
} // namespace

struct VelocityCase
{
    float velocity;
    bool plays;
};

class KavrinoSynthesiserVelocity : public ::testing::TestWithParam<VelocityCase>
{
};

// The velocity bit is trunc(velocity x 127): 0.5 gives 63, 0.504 gives 64.
TEST_P (KavrinoSynthesiserVelocity, VelocityRangeSelectsTheSound)
{
    Rig rig (2);
    auto* upper = rig.add (toneSound ({ 60, 60 }, { 64, 127 }));
    const auto started = play (rig, 60, GetParam().velocity);
    EXPECT_EQ (started.count (upper) == 1, GetParam().plays) << GetParam().velocity;
    EXPECT_EQ (started.size(), GetParam().plays ? 1u : 0u);
}

// 1.0 gives 127, which shows that the upper end of the range is included.
INSTANTIATE_TEST_SUITE_P (KavrinoSynthesiser, KavrinoSynthesiserVelocity,
                          ::testing::Values (VelocityCase{ 0.5f, false }, VelocityCase{ 0.504f, true },
                                             VelocityCase{ 1.0f, true }, VelocityCase{ 0.0f, false }));

TEST (KavrinoSynthesiser, KeyRangesSelectTheSounds)
{
    Rig rig (4);
    // The ranges overlap from 55 to 59, so key 57 starts two sounds. Keys 66 to 69 belong to none,
    // so 68 starts nothing.
    auto* low = rig.add (toneSound ({ 0, 59 }));
    auto* middle = rig.add (toneSound ({ 55, 65 }));
    rig.add (toneSound ({ 70, 80 }));

    EXPECT_EQ (play (rig, 50), (Sounds{ low }));
    EXPECT_EQ (play (rig, 57), (Sounds{ low, middle }));
    EXPECT_EQ (play (rig, 60), (Sounds{ middle }));
    EXPECT_TRUE (play (rig, 68).empty());
}

TEST (KavrinoSynthesiser, TwoGroupsTakeTurnsPerKey)
{
    Rig rig (4);
    auto* first = rig.add (toneSound ({ 60, 61 }, { 0, 127 }, 1));
    auto* second = rig.add (toneSound ({ 60, 61 }, { 0, 127 }, 2));

    EXPECT_EQ (play (rig, 60), (Sounds{ first }));
    EXPECT_EQ (play (rig, 60), (Sounds{ second }));
    EXPECT_EQ (play (rig, 61), (Sounds{ first })); // key 61 keeps its own turn
    EXPECT_EQ (play (rig, 60), (Sounds{ first }));
    EXPECT_EQ (play (rig, 61), (Sounds{ second }));
    // Key 60 has played groups 1, 2, 1 and key 61 groups 1, 2. The interleaved order above shows
    // that a note on one key does not advance the other.
    EXPECT_EQ (rig.synth.getLastGroupForNote (60), 1);
    EXPECT_EQ (rig.synth.getLastGroupForNote (61), 2);
}

TEST (KavrinoSynthesiser, GroupsTakeTurnsInTheOrderTheyFirstAppear)
{
    Rig rig (4);
    // Group numbers need not start at 1 or follow each other. The two sounds of group 2 share one
    // turn and start together, then group 5 has its turn, then it wraps round.
    auto* a = rig.add (toneSound ({ 60, 60 }, { 0, 127 }, 2));
    auto* b = rig.add (toneSound ({ 60, 60 }, { 0, 127 }, 2));
    auto* c = rig.add (toneSound ({ 60, 60 }, { 0, 127 }, 5));

    EXPECT_EQ (play (rig, 60), (Sounds{ a, b }));
    EXPECT_EQ (play (rig, 60), (Sounds{ c }));
    EXPECT_EQ (play (rig, 60), (Sounds{ a, b }));
}

TEST (KavrinoSynthesiser, OneGroupLayersAndKeepsNoTurn)
{
    Rig rig (4);
    auto* a = rig.add (toneSound ({ 60, 60 }, { 0, 127 }, 1));
    auto* b = rig.add (toneSound ({ 60, 60 }, { 0, 127 }, 0)); // below 1 counts as 1

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (play (rig, 60), (Sounds{ a, b }));

    // With a single group there is nothing to rotate, so the key's entry is still 0 after three
    // notes.
    EXPECT_EQ (rig.synth.getLastGroupForNote (60), 0);
}

// The turn a key has reached outlives the sounds, so a reload keeps the rotation going.
TEST (KavrinoSynthesiser, TurnSurvivesReplacingTheSounds)
{
    Rig rig (4);
    rig.add (toneSound ({ 60, 60 }, { 0, 127 }, 1));
    rig.add (toneSound ({ 60, 60 }, { 0, 127 }, 2));
    // Leaves group 1 as the last one played on key 60, so group 2 is due after the reload. A
    // rotation that started afresh would play group 1 again.
    play (rig, 60);

    rig.synth.clearSounds();
    rig.add (toneSound ({ 60, 60 }, { 0, 127 }, 1));
    auto* second = rig.add (toneSound ({ 60, 60 }, { 0, 127 }, 2));
    EXPECT_EQ (play (rig, 60), (Sounds{ second }));
}

TEST (KavrinoSynthesiser, MonoReusesTheSoundingVoiceAndWalksBackThroughHeldKeys)
{
    Rig rig (4, 48000.0, KavrinoVoice::monoMode);
    auto envelope = openEnvelope();
    // At 48000 Hz this is 24000 samples, so the voice is still releasing when its state is read at
    // the end.
    envelope.release = 0.5f;
    auto sound = toneSound ({ 0, 127 });
    sound->setEnvelope (envelope);
    rig.add (sound);

    rig.synth.noteOn (1, 60, 1.0f);
    rig.render (512);
    rig.synth.noteOn (1, 64, 1.0f);
    // The second key takes over the sounding voice although three others are free.
    EXPECT_EQ (rig.numActiveVoices(), 1);

    auto* voice = rig.voices[0];
    EXPECT_EQ (voice->getLastNote(), 64);
    ASSERT_EQ (voice->getNumHeldKeys(), 2);
    // Held keys are listed in the order they were pressed, newest last. Releasing 64 therefore
    // falls back to 60.
    EXPECT_EQ (voice->getHeldKey (0), 60);
    EXPECT_EQ (voice->getHeldKey (1), 64);
    // Kept to compare ratios: going from 64 to 60 is four semitones down, a factor of 2^(-4/12),
    // or about 0.794. The check then needs no knowledge of the sound's root note.
    const auto ratio64 = voice->getPitchRatioTarget();

    rig.render (512);
    rig.synth.noteOff (1, 64, 0.0f, true);
    EXPECT_EQ (voice->getLastNote(), 60);
    EXPECT_NEAR (voice->getPitchRatioTarget(), ratio64 * std::pow (2.0, -4.0 / 12.0), 1e-12);
    EXPECT_EQ (voice->getEnvelope().getState(), VoiceEnvelope::attack); // Mono restarts the note
    EXPECT_TRUE (voice->isKeyHeld());

    rig.render (512);
    // No held key is left to return to, so this time the note-off starts the release.
    rig.synth.noteOff (1, 60, 0.0f, true);
    EXPECT_EQ (voice->getNumHeldKeys(), 0);
    EXPECT_FALSE (voice->isKeyHeld());
    EXPECT_EQ (voice->getEnvelope().getState(), VoiceEnvelope::release);
}

// Releasing a held key that is not the sounding one only drops it from the list.
TEST (KavrinoSynthesiser, MonoReleasingAnOlderKeyKeepsTheNote)
{
    Rig rig (2, 48000.0, KavrinoVoice::monoLegatoMode);
    rig.add (toneSound ({ 0, 127 }));

    rig.synth.noteOn (1, 60, 1.0f);
    rig.render (512);
    rig.synth.noteOn (1, 62, 1.0f);
    rig.synth.noteOn (1, 64, 1.0f);
    rig.render (512);
    auto* voice = rig.voices[0];
    // The list goes from 60, 62, 64 to 60, 64. When 64 is released next, the note must go to 60,
    // because 62 is no longer held.
    rig.synth.noteOff (1, 62, 0.0f, true);
    EXPECT_EQ (voice->getLastNote(), 64);
    EXPECT_EQ (voice->getNumHeldKeys(), 2);

    rig.synth.noteOff (1, 64, 0.0f, true);
    EXPECT_EQ (voice->getLastNote(), 60);
    EXPECT_TRUE (voice->isNoteLegato());
    // Legato: the envelope and the sample run on.
    EXPECT_EQ (voice->getEnvelope().getOutput(), 1.0);
    // 1024 samples have been rendered in all, so a position above 1000 shows that none of the note
    // changes sent playback back to the start.
    EXPECT_GT (voice->getPlayPosition(), 1000.0);
}

TEST (KavrinoSynthesiser, PolyAllocatesVoicesAndNoteOffGoesToTheLibrary)
{
    Rig rig (4, 48000.0, KavrinoVoice::polyMode);
    auto envelope = openEnvelope();
    envelope.release = 0.5f;
    auto sound = toneSound ({ 0, 127 });
    sound->setEnvelope (envelope);
    rig.add (sound);

    rig.synth.noteOn (1, 60, 1.0f);
    rig.synth.noteOn (1, 64, 1.0f);
    EXPECT_EQ (rig.numActiveVoices(), 2);
    // In poly mode the voice keeps no list of held keys; each note has its own voice.
    EXPECT_EQ (rig.voices[0]->getNumHeldKeys(), 0);

    rig.render (512);
    rig.synth.noteOff (1, 60, 0.0f, true);
    // Voices are found by their note, so the test does not depend on which voice was given which
    // key.
    for (auto* voice : rig.voices)
    {
        const auto note = voice->getCurrentlyPlayingNote();
        if (note == 60 || note == 64)
        {
            EXPECT_EQ (voice->getEnvelope().getState(),
                       note == 60 ? VoiceEnvelope::release : VoiceEnvelope::sustain);
        }
    }
    // A voice in its release still counts as active, so the number stays at 2 after the note-off.
    EXPECT_EQ (rig.numActiveVoices(), 2);
}

TEST (KavrinoSynthesiser, OtherSoundsAreNeverStarted)
{
    // Accepts all notes and channels, so only its type can keep it from being started.
    struct OtherSound : juce::SynthesiserSound
    {
        bool appliesToNote (int) override { return true; }
        bool appliesToChannel (int) override { return true; }
    };

    Rig rig (2);
    rig.synth.addSound (new OtherSound());
    EXPECT_TRUE (play (rig, 60).empty());
    // The writer must also report itself drained when no sound has started.
    EXPECT_TRUE (rig.synth.getNoteOnTraceWriter().waitUntilDrained (2000));
}

//==============================================================================
class KavrinoSynthesiserTrace : public ::testing::Test
{
protected:
    // The trace tests use the same file, so lines left by an earlier test or run would spoil the
    // counts.
    void SetUp() override { traceFile().deleteFile(); }

    static juce::File traceFile() { return getTraceFolder().getChildFile ("PluginCrashTrace.txt"); }

    // Blank entries are dropped so that the size equals the number of trace lines. A file that
    // does not exist gives an empty list.
    static juce::StringArray lines()
    {
        juce::StringArray result;
        result.addLines (traceFile().loadFileAsString());
        result.removeEmptyStrings();
        return result;
    }
};

// One line per started sound, stamped with the note-on's own time, once the writer has drained.
TEST_F (KavrinoSynthesiserTrace, StartedSoundsLeaveOneLineEach)
{
    Rig rig (4);
    rig.add (toneSound ({ 60, 60 }));
    rig.add (toneSound ({ 60, 62 }));

    // The clock is read on both sides of the notes, because the exact second of a note-on cannot
    // be known in advance.
    const auto before = juce::Time::getCurrentTime();
    rig.synth.noteOn (1, 60, 1.0f); // two sounds
    rig.synth.noteOn (1, 62, 1.0f); // one sound
    rig.synth.noteOn (1, 70, 1.0f); // none
    const auto after = juce::Time::getCurrentTime();

    ASSERT_TRUE (rig.synth.getNoteOnTraceWriter().waitUntilDrained (5000));
    const auto written = lines();
    ASSERT_EQ (written.size(), 3);

    juce::StringArray stamps;
    // Stamps show whole seconds, so each second touched by the interval is allowed: from 4.9 s to
    // 5.1 s that makes two stamps, for 4 and 5.
    for (auto t = before.toMilliseconds() / 1000; t <= after.toMilliseconds() / 1000; ++t)
        stamps.add (juce::Time (t * 1000).toString (true, true, true, true));

    // Key 60 appears twice because two sounds cover it, and key 70 is absent because none does.
    const char* notes[] = { "60", "60", "62" };
    for (int i = 0; i < 3; ++i)
    {
        const auto& line = written[i];
        EXPECT_TRUE (line.endsWith (juce::String (" - [SYNTH] Found Sound for Note ") + notes[i])) << line;
        EXPECT_TRUE (stamps.contains (line.upToFirstOccurrenceOf (" - ", false, false))) << line;
    }

    EXPECT_EQ (rig.synth.getNoteOnTraceWriter().getNumDropped(), 0);
}

TEST_F (KavrinoSynthesiserTrace, WriterKeepsTheOrderAndTheGivenTimes)
{
    // A time that is clearly not the present proves that the line carries the time handed to push,
    // not the time of writing. juce::Time counts months from 0, so 11 is December.
    const juce::Time fixed (2023, 11, 4, 13, 5, 7, 0, true);
    {
        NoteOnTraceWriter writer;
        for (int note = 0; note < 100; ++note)
            ASSERT_TRUE (writer.push (note, fixed));
        ASSERT_TRUE (writer.waitUntilDrained (5000));
    }

    const auto written = lines();
    ASSERT_EQ (written.size(), 100);
    for (int note = 0; note < 100; ++note)
        EXPECT_EQ (written[note], fixed.toString (true, true, true, true) +
                                      " - [SYNTH] Found Sound for Note " + juce::String (note));
}

// A full queue drops lines instead of blocking; what was queued still reaches the file,
// also when the writer is destroyed before it has drained.
TEST_F (KavrinoSynthesiserTrace, FullQueueDropsAndDestructionFlushes)
{
    int accepted = 0, dropped = 0;
    {
        NoteOnTraceWriter writer;
        // Pushing 20 times the capacity in a tight loop has to outrun the writer, or nothing would
        // be dropped and the check on dropped below would fail.
        for (int i = 0; i < 20 * NoteOnTraceWriter::capacity; ++i)
            (writer.push (60, juce::Time::getCurrentTime()) ? accepted : dropped)++;

        EXPECT_EQ (writer.getNumDropped(), dropped);
    }

    EXPECT_GT (dropped, 0);
    // The writer was destroyed without a wait, so an exact match means that its destructor wrote
    // what was still queued: one line for each push that returned true.
    EXPECT_EQ (lines().size(), accepted);
}

// All-notes-off silences a mono voice even while its keys are still down.
TEST (KavrinoSynthesiser, AllNotesOffStopsAMonoVoiceWithKeysHeld)
{
    for (const auto mode : { KavrinoVoice::monoMode, KavrinoVoice::monoLegatoMode })
    {
        Rig rig (2, 48000.0, mode);
        rig.add (toneSound ({ 0, 127 }));
        rig.synth.noteOn (1, 60, 1.0f);
        // With two keys down, treating the stop as an ordinary release of 64 would walk back to 60
        // and keep the voice sounding.
        rig.synth.noteOn (1, 64, 1.0f);
        rig.render (512);
        ASSERT_EQ (rig.numActiveVoices(), 1);

        // Channel 0 stands for all channels, and false asks for a stop without a tail.
        rig.synth.allNotesOff (0, false);
        // Activity is checked after 2048 rendered samples, not right after the call, which leaves
        // room for a short fade.
        rig.render (2048);
        EXPECT_EQ (rig.numActiveVoices(), 0) << mode;
        EXPECT_EQ (rig.voices[0]->getNumHeldKeys(), 0);
    }
}

// Stopping idle voices (as a change of sample rate does) must not delay the next note.
TEST (KavrinoSynthesiser, AllNotesOffOnIdleVoicesDoesNotHoldBackTheNextNote)
{
    Rig rig (2, 44100.0);
    rig.add (toneSound ({ 0, 127 }));
    // The rate must differ from the Rig's 44100, since JUCE ignores a call that sets the same rate
    // and would stop nothing.
    rig.synth.setCurrentPlaybackSampleRate (48000.0); // a new rate stops every voice

    juce::MidiBuffer events;
    // The note sits at sample 0 and only one block of 512 is rendered, so a voice still busy with
    // its earlier stop would leave that block silent.
    events.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    const auto out = rig.render (512, 2, events);
    EXPECT_GT (out.getMagnitude (0, 0, 512), 0.0f);
}
