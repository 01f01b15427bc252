/*
 * Plays 512-sample blocks of MIDI through a whole plug-in processor and checks the audio, voice
 * state, meters and host tempo that result. The fixture writes a one-preset bundle to a temporary
 * folder, points the resources override at it and then builds the processor. A test therefore
 * starts with makeProcessor, adds a constant-valued sample if it needs sound, and calls passMute
 * before it expects notes to be heard. One run call is one block, so held notes, glides and the
 * mute countdown carry over between calls. The output guard and the meters are also tested alone
 * on hand-made buffers.
 */
#include "ExportedPluginProcessor.h"
#include "ShellIdentity.h"
#include "SimpleSamplerSound.h"
#include "SimpleSamplerVoice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Used for the host and for the sample alike, so root note 60 plays at ratio 1.0 and one block
// moves the voice 512 source frames.
constexpr double blockRate = 48000.0;
constexpr int processingBlock = 512;

/** A processor over a one-preset bundle of its own, prepared and past its start-up mute. */
class BlockFixture : public testing::Test
{
protected:
    // The processor goes before the folder it was loaded from. The override outlives the fixture
    // object, so it has to be cleared here or the next test would inherit a deleted folder.
    void TearDown() override
    {
        processor.reset();
        setResourcesFolderOverrideForTesting ({});
        folder.deleteRecursively();
    }

    // Call it once per test: a second call would replace folder, and TearDown would then delete
    // just the newer one.
    void makeProcessor (int synthMode, float glideTime = 0.0f)
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("block-bundle", "");
        folder.createDirectory();

        juce::ValueTree instrument ("INSTRUMENT");
        juce::ValueTree preset ("PRESET");
        preset.setProperty ("synthMode", synthMode, nullptr);
        preset.setProperty ("glideTime", glideTime, nullptr);
        // With no attack or decay and full sustain, the constant sample keeps a constant level, so
        // magnitudes can be compared without allowing for an envelope ramp.
        preset.setProperty ("attack", 0.0f, nullptr);
        preset.setProperty ("decay", 0.0f, nullptr);
        preset.setProperty ("sustain", 1.0f, nullptr);
        preset.setProperty ("release", 0.0f, nullptr);
        instrument.appendChild (preset, nullptr);
        instrument.createXml()->writeTo (folder.getChildFile ("InstrumentState.xml"));
        // Must come before the constructor below, which already reads the bundle.
        setResourcesFolderOverrideForTesting (folder);

        processor = std::make_unique<ExportedPluginProcessor>();
        // Starts the mute window, 4800 samples at this rate.
        processor->prepareToPlay (blockRate, processingBlock);
    }

    // Needs makeProcessor first. The default 48000 frames last one second at the root pitch, about
    // 93 blocks, so a sample does not run out in these short tests.
    void addSampleSound (float value, int frames = 48000)
    {
        juce::AudioBuffer<float> audio (2, frames);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (audio.getWritePointer (ch), value, frames);

        juce::BigInteger notes;
        // The arguments are a start and a count: notes 0 to 127 trigger the sound, and the 60
        // below is its root.
        notes.setRange (0, 128, true);
        processor->getSynthesiser().addSound (new SimpleSamplerSound ("test", audio, blockRate, notes, 60));
    }

    // Takes the MIDI by value because processBlock wants a buffer it may change; a test that must
    // see those changes calls processBlock itself.
    juce::AudioBuffer<float> run (juce::MidiBuffer midi = {}, int channels = 2)
    {
        juce::AudioBuffer<float> buffer (channels, processingBlock);
        // A new AudioBuffer holds unset memory, so it is cleared to give the processor silent
        // input.
        buffer.clear();
        processor->processBlock (buffer, midi);
        return buffer;
    }

    // Runs whole blocks until the countdown is used up: nine blocks cover 4608 of 4800 samples, so
    // a full window takes ten.
    void passMute()
    {
        while (processor->getMuteSamplesRemaining() > 0)
            run();
    }

    static juce::MidiBuffer noteOn (int note, juce::uint8 velocity = 100)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, note, velocity), 0);
        return midi;
    }

    static juce::MidiBuffer noteOff (int note)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        return midi;
    }

    // The index must name an existing SimpleSamplerVoice, since the cast result is dereferenced
    // directly. The mono and legato tests rely on voice 0 being the one that plays.
    SimpleSamplerVoice& voice (int index = 0)
    {
        return *dynamic_cast<SimpleSamplerVoice*> (processor->getSynthesiser().getVoice (index));
    }

    // Counts voices that are still active, including those whose key is up but which the pedal
    // holds; isKeyDown answers the narrower question.
    int activeVoices()
    {
        int n = 0;
        for (int i = 0; i < processor->getSynthesiser().getNumVoices(); ++i)
            n += processor->getSynthesiser().getVoice (i)->isVoiceActive() ? 1 : 0;
        return n;
    }

    juce::File folder;
    std::unique_ptr<ExportedPluginProcessor> processor;
};

// Equal temperament: 4 semitones give 2^(4/12), about 1.26, so a block at that pitch covers about
// 645 source frames.
double semitoneRatio (int semitones) { return std::pow (2.0, semitones / 12.0); }
} // namespace

//==============================================================================
TEST_F (BlockFixture, MuteWindowIsSilentAndDropsItsNotes)
{
    makeProcessor (1);
    addSampleSound (0.5f);

    const auto block = run (noteOn (60));
    EXPECT_EQ (block.getMagnitude (0, processingBlock), 0.0f);
    // The window is 0.1 s, 4800 samples, and one block leaves 4288.
    EXPECT_EQ (processor->getMuteSamplesRemaining(), 4800 - processingBlock);
    // -96 dB is the meters' floor, their reading for silence.
    for (const auto& channel : processor->getOutputMeters().channels)
    {
        EXPECT_EQ (channel.peakDb, -96.0f);
        EXPECT_EQ (channel.heldPeakDb, -96.0f);
        EXPECT_EQ (channel.rmsDb, -96.0f);
    }

    // A note that was merely postponed would show up here as an active voice or as sound.
    passMute();
    EXPECT_EQ (activeVoices(), 0);
    EXPECT_EQ (run().getMagnitude (0, processingBlock), 0.0f);
}

// The mute discards note-ons but still has to act on note-offs, or a key let go just after a host
// restart would leave its voice held.
TEST_F (BlockFixture, NoteOffsDuringTheMuteStillEndTheirNotes)
{
    makeProcessor (1);
    addSampleSound (0.5f);
    passMute();

    run (noteOn (60));
    ASSERT_TRUE (voice().isKeyDown());

    processor->prepareToPlay (blockRate, processingBlock); // the host restarts: a new mute window
    ASSERT_GT (processor->getMuteSamplesRemaining(), 0);

    juce::MidiBuffer endings = noteOff (60);
    // A new note in the same block as the note-off shows that the two are treated differently: 60
    // ends, 62 never starts.
    endings.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100), 10);
    EXPECT_EQ (run (endings).getMagnitude (0, processingBlock), 0.0f);

    EXPECT_FALSE (voice().isKeyDown());
    passMute();
    EXPECT_EQ (activeVoices(), 0);
}

TEST_F (BlockFixture, SustainReleasedDuringTheMuteEndsHeldNotes)
{
    makeProcessor (1);
    addSampleSound (0.5f);
    passMute();

    juce::MidiBuffer pressed = noteOn (60);
    // Controller 64 is the sustain pedal. It goes down at sample 0, ahead of the note-off at
    // sample 100, so the voice outlives its key.
    pressed.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 0);
    pressed.addEvent (juce::MidiMessage::noteOff (1, 60), 100);
    run (pressed);
    ASSERT_EQ (activeVoices(), 1); // held by the pedal

    processor->prepareToPlay (blockRate, processingBlock);
    juce::MidiBuffer released;
    // The pedal comes up inside the new mute window; if this message were dropped too, the note
    // would be held on.
    released.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), 0);
    run (released);
    passMute();
    EXPECT_EQ (activeVoices(), 0);
}

TEST_F (BlockFixture, OnScreenKeyboardNotesArePlayed)
{
    makeProcessor (1);
    addSampleSound (0.5f);
    passMute();

    // No MIDI is passed to run, so the note can reach the synthesiser only through the keyboard
    // state.
    processor->getKeyboardState().noteOn (1, 60, 1.0f);
    EXPECT_GT (run().getMagnitude (0, processingBlock), 0.0f);
    EXPECT_EQ (activeVoices(), 1);
}

TEST_F (BlockFixture, LoudBlockIsScaledToTheGuardLevel)
{
    makeProcessor (1);
    addSampleSound (3.0f);
    passMute();

    // Full velocity on a sample of 3.0 goes well past the limit, and the block must come back with
    // its peak at 0.98.
    const auto block = run (noteOn (60, 127));
    EXPECT_NEAR (block.getMagnitude (0, processingBlock), 0.98f, 1.0e-5f);
    EXPECT_LE (block.getMagnitude (1, 0, processingBlock), 0.98f + 1.0e-6f);
}

TEST_F (BlockFixture, NonFiniteVoiceOutputSilencesTheBlock)
{
    makeProcessor (1);
    // The whole block must become silence and the meter must read its floor rather than NaN.
    addSampleSound (std::numeric_limits<float>::quiet_NaN());
    passMute();

    const auto block = run (noteOn (60));
    EXPECT_EQ (block.getMagnitude (0, processingBlock), 0.0f);
    EXPECT_EQ (processor->getOutputMeters().channels[0].peakDb, -96.0f);
}

// One gain, taken from the highest absolute sample of both channels, is applied to the whole
// buffer. For a peak of 1.5 it is 0.98 / 1.5, so 0.75 in the other channel becomes 0.49. The
// return value reports silencing, not scaling.
TEST (ShellOutputGuard, ScalesPeaksAboveTheLimitAndClearsNonFiniteBlocks)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        float peakSample;
        float otherSample;
        bool silenced;
        float expectedPeak;
        float expectedOther;
    };

    // The third row sits exactly on the limit and must pass through unchanged.
    for (const auto& c : std::vector<Case>{ { 1.5f, 0.75f, false, 0.98f, 0.49f },
                                            { -1.5f, 0.3f, false, 0.98f, 0.196f },
                                            { 0.98f, 0.5f, false, 0.98f, 0.5f },
                                            { 0.5f, -0.25f, false, 0.5f, -0.25f },
                                            { nan, 0.5f, true, 0.0f, 0.0f },
                                            { inf, 0.5f, true, 0.0f, 0.0f } })
    {
        juce::AudioBuffer<float> buffer (2, 16);
        buffer.clear();
        buffer.setSample (1, 7, c.peakSample);
        buffer.setSample (0, 3, c.otherSample);

        EXPECT_EQ (ExportedPluginProcessor::applyOutputGuard (buffer), c.silenced) << c.peakSample;
        if (c.silenced)
        {
            EXPECT_EQ (buffer.getMagnitude (0, 16), 0.0f);
        }
        // Compared without sign, as the second row's peak is negative while its expected value is
        // positive.
        EXPECT_FLOAT_EQ (std::abs (buffer.getSample (1, 7)), c.expectedPeak) << c.peakSample;
        EXPECT_NEAR (buffer.getSample (0, 3), c.expectedOther, 1.0e-6f) << c.peakSample;
    }
}

TEST (ShellOutputMeters, DecibelConversion)
{
    // The conversion is 20 log10 of the level, kept within -96 to 18: 100 would be 40 and gives
    // 18, 1.0e-6 would be -120 and gives -96. Infinity goes to the floor, not to the ceiling.
    for (const auto& [level, db] :
         std::vector<std::pair<float, float>>{ { 0.0f, -96.0f },
                                               { 1.0e-9f, -96.0f },
                                               { 1.0f, 0.0f },
                                               { 0.5f, -6.0206f },
                                               { 100.0f, 18.0f },
                                               { std::numeric_limits<float>::quiet_NaN(), -96.0f },
                                               { std::numeric_limits<float>::infinity(), -96.0f },
                                               { 1.0e-6f, -96.0f },
                                               { 1.0e-4f, -80.0f } })
        EXPECT_NEAR (OutputMeters::toDecibels (level), db, 1.0e-3f) << level;
}

TEST (ShellOutputMeters, HeldPeakFallsAtTwentyFourDecibelsPerSecond)
{
    OutputMeters meters;
    meters.sampleRate = 48000.0;

    juce::AudioBuffer<float> loud (2, 4800), silent (2, 4800);
    silent.clear();
    meters.measureBlock (silent);
    for (const auto& channel : meters.channels)
    {
        EXPECT_EQ (channel.peakDb, -96.0f);
        EXPECT_EQ (channel.heldPeakDb, -96.0f);
        EXPECT_EQ (channel.rmsDb, -96.0f);
    }

    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (loud.getWritePointer (ch), 1.0f, 4800);
    meters.measureBlock (loud);
    EXPECT_FLOAT_EQ (meters.channels[0].heldPeakDb, 0.0f);
    EXPECT_FLOAT_EQ (meters.channels[1].rmsDb, 0.0f);

    meters.measureBlock (silent); // 0.1 s
    EXPECT_EQ (meters.channels[0].peakDb, -96.0f);
    // The plain peak drops at once, while the held one falls by 24 dB/s times 0.1 s, 2.4 dB per
    // block.
    EXPECT_NEAR (meters.channels[0].heldPeakDb, -2.4f, 1.0e-4f);
    meters.measureBlock (silent);
    EXPECT_NEAR (meters.channels[1].heldPeakDb, -4.8f, 1.0e-4f);

    // A block without samples resets the held peak from -4.8 to the floor instead of leaving it to
    // fall by zero seconds.
    juce::AudioBuffer<float> empty (2, 0);
    meters.measureBlock (empty);
    EXPECT_EQ (meters.channels[0].heldPeakDb, -96.0f);
}

TEST_F (BlockFixture, MonoBufferFeedsBothMeters)
{
    makeProcessor (1);
    addSampleSound (0.25f);
    passMute();

    // With one output channel, the second meter must show the first one's values instead of
    // staying at the floor.
    const auto block = run (noteOn (60, 127), 1);
    EXPECT_GT (block.getMagnitude (0, processingBlock), 0.0f);
    const auto& meters = processor->getOutputMeters();
    EXPECT_EQ (meters.channels[0].peakDb, meters.channels[1].peakDb);
    EXPECT_EQ (meters.channels[0].heldPeakDb, meters.channels[1].heldPeakDb);
    EXPECT_GT (meters.channels[0].peakDb, -96.0f);
}

TEST_F (BlockFixture, MonoModeRestartsTheSampleAndReturnsToTheHeldNote)
{
    makeProcessor (0);
    addSampleSound (0.25f);
    passMute();

    // Softer than the default 100, so that the velocity of the returning note can be told apart
    // below.
    const auto first = run (noteOn (60, 64));
    EXPECT_DOUBLE_EQ (voice().getTargetPitchRatio(), 1.0);

    run (noteOn (64));
    EXPECT_NEAR (voice().getTargetPitchRatio(), semitoneRatio (4), 1.0e-9);
    // A restart puts the position near 645 after this block; carrying on from the first note would
    // give about 1157.
    EXPECT_NEAR (voice().getSourceSamplePosition(), processingBlock * semitoneRatio (4), 1.0);
    EXPECT_EQ (processor->getMonoCurrentNote(), 64);
    EXPECT_EQ (activeVoices(), 1);

    const auto back = run (noteOff (64));
    EXPECT_DOUBLE_EQ (voice().getTargetPitchRatio(), 1.0);
    EXPECT_NEAR (voice().getSourceSamplePosition(), processingBlock, 1.0); // restarted from the start
    EXPECT_EQ (processor->getMonoCurrentNote(), 60);
    EXPECT_EQ (processor->getMonoHeldNotes(), std::vector<int>{ 60 });
    // The return plays at full velocity: louder than the first note's 64.
    EXPECT_GT (back.getMagnitude (0, processingBlock), first.getMagnitude (0, processingBlock) * 1.5f);

    // With the last held key gone there is no note to return to, and the current note becomes -1.
    run (noteOff (60));
    EXPECT_FALSE (voice().isKeyDown());
    EXPECT_EQ (processor->getMonoCurrentNote(), -1);
}

TEST_F (BlockFixture, LegatoModeGlidesWithoutRestarting)
{
    makeProcessor (2, 0.05f);
    addSampleSound (0.25f);
    passMute();

    run (noteOn (60));
    run (noteOn (64));
    EXPECT_NEAR (voice().getTargetPitchRatio(), semitoneRatio (4), 1.0e-9);
    // 0.05 s at 48 kHz is a glide of 2400 samples, of which this block used 512.
    EXPECT_EQ (voice().getGlideSamplesRemaining(), 2400 - processingBlock);
    // The first block moved 512 frames and the second somewhat more, as the pitch was rising; a
    // restart would leave the position at 645 or less.
    EXPECT_GT (voice().getSourceSamplePosition(), 2.0 * processingBlock); // not restarted

    const double before = voice().getSourceSamplePosition();
    run (noteOff (64));
    // The target returns to the held note at once, while the glide towards it is still under way.
    EXPECT_DOUBLE_EQ (voice().getTargetPitchRatio(), 1.0);
    EXPECT_GT (voice().getGlideSamplesRemaining(), 0);
    EXPECT_GT (voice().getSourceSamplePosition(), before);
    EXPECT_EQ (activeVoices(), 1);
}

TEST_F (BlockFixture, MonoPhraseEndsWhateverOrderTheKeysAreReleasedIn)
{
    makeProcessor (0);
    addSampleSound (0.25f);
    passMute();

    run (noteOn (60));
    run (noteOn (64));
    run (noteOff (60)); // not sounding: nothing changes
    EXPECT_EQ (processor->getMonoCurrentNote(), 64);
    EXPECT_TRUE (voice().isKeyDown());

    // Key 60 left the held notes earlier, so this release must end the phrase and not bring 60
    // back.
    run (noteOff (64));
    EXPECT_FALSE (voice().isKeyDown());
    EXPECT_EQ (processor->getMonoCurrentNote(), -1);
    // A key that is up does not yet mean an idle voice; one more block lets it finish.
    run();
    EXPECT_EQ (activeVoices(), 0);
}

TEST_F (BlockFixture, ArpeggiatorTakesTheNotesOnlyWhenEnabled)
{
    makeProcessor (1);
    passMute();

    // No sound is loaded, because the test looks at what processBlock leaves in the MIDI buffer.
    juce::MidiBuffer midi = noteOn (60);
    juce::AudioBuffer<float> buffer (2, processingBlock);
    processor->processBlock (buffer, midi);
    EXPECT_EQ (midi.getNumEvents(), 1);

    juce::ValueTree preset ("PRESET");
    preset.setProperty ("arpEnabled", true, nullptr);
    ASSERT_TRUE (processor->applyPreset (preset, -1, "USER", -1, -1, {}));

    midi = noteOn (60);
    processor->processBlock (buffer, midi);
    // The arpeggiator may write notes of its own into the block, so just the original position,
    // sample 0, is checked for a note-on.
    for (const auto metadata : midi)
        EXPECT_FALSE (metadata.getMessage().isNoteOn() && metadata.samplePosition == 0);
}

TEST_F (BlockFixture, HostTempoIsStoredEvenWhenZero)
{
    struct Head : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            // A position without a tempo, which differs from a tempo of 0.
            if (! hasTempo)
                return PositionInfo{};
            PositionInfo info;
            info.setBpm (bpm);
            return info;
        }
        double bpm = 0.0;
        bool hasTempo = true;
    } head;

    makeProcessor (1);
    // Without a play head the tempo stays at 120, and a head that gives no tempo leaves it there
    // too.
    run();
    EXPECT_EQ (processor->getHostBpm(), 120.0);

    processor->setPlayHead (&head);
    head.hasTempo = false;
    run();
    EXPECT_EQ (processor->getHostBpm(), 120.0);

    head.hasTempo = true;
    // Zero is a value the host did supply, so it replaces 120.
    head.bpm = 0.0;
    run();
    EXPECT_EQ (processor->getHostBpm(), 0.0);

    head.bpm = 96.0;
    run();
    EXPECT_EQ (processor->getHostBpm(), 96.0);
    // The processor keeps a bare pointer to head, which is destroyed at the end of this test,
    // before TearDown destroys the processor.
    processor->setPlayHead (nullptr);
}
