/*
 * Drives an audio manager from the outside: the tests hand it blocks of float channels and a MIDI
 * buffer, then inspect the sound, the MIDI, the meters and the engine state. The fixture writes a
 * two-second 441 Hz sine into a fresh folder, and makeManager builds a one-sample project on it,
 * starts the device and then sets the mode. Input reaches the manager through atomics such as
 * noteOnRequest, through preset tree properties, or through direct calls. For key 60 the sample
 * sounds at 441 Hz and the synth at 261.63 Hz, so the measured pitch tells which engine played.
 */
#include "Engine/AudioModuleManager.h"
#include "EngineFixtures.h"
#if KAVRINO_ENGINE_HAS_DEVICE_CALLBACK
#include "FakeAudioDevice.h"
#endif
#include "Parameters/DefaultTrees.h"
#include "Parameters/Identifiers.h"
#include "Parameters/SampleFileLocation.h"
#include "RenderHelpers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr double deviceRate = 48000.0;
constexpr int deviceBlock = 512;

#if KAVRINO_ENGINE_HAS_DEVICE_CALLBACK
/** A device that only reports a rate and a block size, with two of its three outputs active. */
struct FakeDevice : FakeAudioDevice
{
    FakeDevice (double r, int b)
        : FakeAudioDevice (r, b, 2, 24)
    {
    }
};
#endif

/** Starts the manager as a device of the given rate and block size would. */
void startDevice (AudioModuleManager& manager, double rate = deviceRate, int block = deviceBlock)
{
#if KAVRINO_ENGINE_HAS_DEVICE_CALLBACK
    // The device is a local that is gone on return, so whatever the manager needs from it has to
    // be read inside audioDeviceAboutToStart.
    FakeDevice device (rate, block);
    manager.audioDeviceAboutToStart (&device);
#else
    manager.prepare (rate, block);
#endif
}

/** Renders blocks of the device size through processBlock, as the device callback would. */
juce::AudioBuffer<float> render (AudioModuleManager& manager, int numBlocks, int numChannels = 2)
{
    juce::AudioBuffer<float> out (numChannels, numBlocks * deviceBlock);
    juce::AudioBuffer<float> block (numChannels, deviceBlock);
    juce::MidiBuffer midi;
    // Reserves room up front. MidiBuffer::clear keeps the storage, so the loop can reuse it
    // without allocating for a few events.
    midi.ensureSize (4096);

    for (int b = 0; b < numBlocks; ++b)
    {
        // This drops the buffer's "is clear" flag but leaves the samples of the previous pass in
        // place, so output that processBlock fails to overwrite would show up in the result.
        block.setNotClear();
        // The manager writes its own note events into this buffer; without the clear, a note from
        // one block could be played again in the next.
        midi.clear();
        manager.processBlock (block.getArrayOfWritePointers(), numChannels, deviceBlock, midi);

        for (int c = 0; c < numChannels; ++c)
            out.copyFrom (c, b * deviceBlock, block, c, 0, deviceBlock);
    }

    return out;
}

// The sine is recorded at 441 Hz with note 60 as its root, so this gives the pitch the sampler
// should produce. For note 36 the exponent is -24 / 12 = -2, which gives 441 / 4 = 110.25 Hz.
double hzOf (int note) { return 441.0 * std::pow (2.0, (note - 60) / 12.0); }

// Compares exact sample values with no tolerance. The shape is read from the first buffer, so both
// must have the same channels and length. A NaN differs from itself and makes the result false.
bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (c, i) != b.getSample (c, i))
                return false;

    return true;
}
} // namespace

//==============================================================================
class AudioModuleManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // getNonexistentSibling picks a name not yet in use, so files left by an interrupted run
        // are not mixed in.
        folder = TestSupport::testHome().getChildFile ("manager").getNonexistentSibling();
        folder.createDirectory();
        setSampleFileResolver ({});
        file = EngineFixtures::writeSineWav (folder.getChildFile ("sine.wav"), 441.0, deviceRate, length);
    }

    // Runs after the test body, whose managers are locals and therefore already destroyed when the
    // WAV file is removed.
    void TearDown() override { folder.deleteRecursively(); }

    // The mode is stored straight into the atomic, after the device start and without
    // updateEngineMode. That lets a test hold a mode the preset would not select, such as 99,
    // which matches no engine.
    std::unique_ptr<AudioModuleManager> makeManager (int mode)
    {
        auto manager =
            std::make_unique<AudioModuleManager> (EngineFixtures::makeOneSampleProject (file, length));
        startDevice (*manager);
        manager->engineMode.store (mode);
        return manager;
    }

    // A ValueTree is a handle to shared data, so setting a property on the returned object changes
    // the manager's live preset.
    static juce::ValueTree presetTree (AudioModuleManager& manager)
    {
        return manager.getSamplerProcessor().getSelectedPreset()->getState();
    }

    // 96000 frames. The longest run of one sampler note, 82 blocks of 512, is 41984 frames, so at
    // the root pitch silence after a note-off cannot come from the sample running out.
    static constexpr int length = 2 * 48000;
    juce::File folder, file;
};

//==============================================================================
TEST_F (AudioModuleManagerTest, SamplerAndEffectsModesPlayTheTestNoteAtTheSamplePitch)
{
    for (const auto mode : { 0, 3 })
    {
        SCOPED_TRACE (mode);
        auto manager = makeManager (mode);
        manager->noteOnRequest.store (1);
        const auto out = render (*manager, 40);

        // Skips the first 8192 samples, about 171 ms, so that the start of the note does not
        // disturb the measurement. The window ends at 16384, inside the 40 * 512 = 20480 rendered
        // samples.
        const int from = 8192, count = 8192;
        for (int c = 0; c < 2; ++c)
        {
            EXPECT_NEAR (RenderHelpers::estimateFrequency (out.getReadPointer (c, from), count, deviceRate),
                         441.0, 441.0 * 0.003);
            EXPECT_GT (out.getRMSLevel (c, from, count), 0.05f);
        }

        EXPECT_GT (manager->leftLevel.load(), -30.0f);
        EXPECT_GT (manager->rightLevel.load(), -30.0f);
        // The block takes the request and resets it, so a single store plays a single note.
        EXPECT_EQ (manager->noteOnRequest.load(), 0);

        manager->noteOffRequest.store (1);
        // 20480 samples, about 427 ms, are rendered and thrown away to give the release time to
        // finish. The two blocks after that must then stay below -80 dB.
        render (*manager, 40);
        const auto tail = render (*manager, 2);
        EXPECT_LT (tail.getMagnitude (0, tail.getNumSamples()), 1.0e-4f);
    }
}

TEST_F (AudioModuleManagerTest, TestNoteRequestsBecomeOneNoteOnAndThenOneNoteOffAtPositionZero)
{
    auto manager = makeManager (99); // no engine: the MIDI stays as the block wrote it
    manager->noteOnRequest.store (1);
    // Storing 1 again leaves the same value: the request is a flag rather than a count, so two
    // presses before a block give one note.
    manager->noteOnRequest.store (1);
    manager->noteOffRequest.store (1);

    // The block is not cleared here, so the zero magnitude checked at the end has to come from
    // processBlock writing silence.
    juce::AudioBuffer<float> block (2, deviceBlock);
    juce::MidiBuffer midi;
    manager->processBlock (block.getArrayOfWritePointers(), 2, deviceBlock, midi);

    std::vector<juce::MidiMessage> events;
    for (const auto meta : midi)
    {
        EXPECT_EQ (meta.samplePosition, 0);
        events.push_back (meta.getMessage());
    }

    // An ASSERT rather than an EXPECT, because the lines below index into the vector.
    ASSERT_EQ (events.size(), 2u);
    EXPECT_TRUE (events[0].isNoteOn());
    EXPECT_EQ (events[0].getNoteNumber(), 60);
    EXPECT_EQ (events[0].getVelocity(), 100);
    EXPECT_EQ (events[0].getChannel(), 1);
    // MidiBuffer keeps insertion order for events at the same position, so the note-on has to be
    // added before the note-off for this order to hold.
    EXPECT_TRUE (events[1].isNoteOff());
    EXPECT_EQ (events[1].getNoteNumber(), 60);
    EXPECT_EQ (block.getMagnitude (0, deviceBlock), 0.0f) << "an unknown mode renders silence";
}

TEST_F (AudioModuleManagerTest, EmptyBlocksTouchNeitherMidiNorMetersNorRequests)
{
    auto manager = makeManager (0);
    manager->noteOnRequest.store (1);
    render (*manager, 4); // loud meters
    const auto left = manager->leftLevel.load();
    const auto held = manager->getMeter (0).heldPeakDb;
    // The first request was used up by the render above. This new one must still be pending after
    // a call with no channels and a call with no samples.
    manager->noteOnRequest.store (1);

    juce::AudioBuffer<float> block (2, deviceBlock);
    juce::MidiBuffer midi;
    manager->processBlock (block.getArrayOfWritePointers(), 0, deviceBlock, midi);
    manager->processBlock (block.getArrayOfWritePointers(), 2, 0, midi);

    EXPECT_TRUE (midi.isEmpty());
    EXPECT_EQ (manager->noteOnRequest.load(), 1);
    EXPECT_EQ (manager->leftLevel.load(), left);
    EXPECT_EQ (manager->getMeter (0).heldPeakDb, held);
}

TEST_F (AudioModuleManagerTest, SynthModeWithTheSynthLayerOffRendersExactlyWhatSamplerModeRenders)
{
    auto sampler = makeManager (0);
    auto synth = makeManager (1);

    for (auto* m : { sampler.get(), synth.get() })
        m->noteOnRequest.store (1);

    // Each manager renders its own note, so the order in which the two arguments are evaluated
    // does not matter.
    EXPECT_TRUE (identical (render (*sampler, 20), render (*synth, 20)));
}

TEST_F (AudioModuleManagerTest, SynthModeWithTheLayerOnPlaysTheSynthAtTheKeysPitch)
{
    auto manager = makeManager (1);
    presetTree (*manager).setProperty (IDs::synthEnabled, 1, nullptr);
    manager->noteOnRequest.store (1);
    const auto out = render (*manager, 40);

    const int from = 8192, count = 8192;
    EXPECT_GT (out.getRMSLevel (0, from, count), 0.01f);
    // 261.63 Hz is equal-tempered middle C, key 60. The sample would give 441 Hz here, so the
    // check also proves that the synth is the source.
    EXPECT_NEAR (RenderHelpers::estimateFrequency (out.getReadPointer (0, from), count, deviceRate), 261.63,
                 261.63 * 0.01);

    manager->engineMode.store (0);
    manager->updateEngineMode();
    EXPECT_EQ (manager->engineMode.load(), 1) << "the synth layer is on, so the mode follows it";
}

TEST_F (AudioModuleManagerTest, SynthVoiceCountFollowsThePresetOnTheMessageThread)
{
    struct Case
    {
        int synthMode, numVoices, expected;
    };

    auto manager = makeManager (1);
    auto preset = presetTree (*manager);

    // Only synthMode 1 uses numVoices, limited to 1..32: 0 becomes 1, 40 becomes 32 and 8 stays 8.
    // Modes 0 and 2 give one voice whatever the number. Ending on mode 0 after eight voices also
    // checks that the count shrinks.
    for (const auto& c :
         { Case{ 2, 8, 1 }, Case{ 1, 0, 1 }, Case{ 1, 40, 32 }, Case{ 1, 8, 8 }, Case{ 0, 8, 1 } })
    {
        SCOPED_TRACE (juce::String (c.synthMode) + "/" + juce::String (c.numVoices));
        preset.setProperty (IDs::synthMode, c.synthMode, nullptr);
        preset.setProperty (IDs::numVoices, c.numVoices, nullptr);
        // No block is rendered between the property change and this check, so the new count must
        // not depend on the audio callback.
        EXPECT_EQ (manager->getSynthEngine().getNumVoices(), c.expected);
    }
}

TEST_F (AudioModuleManagerTest, MonoModeGlidesToANewKeyInsteadOfRestartingTheVoice)
{
    auto manager = makeManager (1);
    auto preset = presetTree (*manager);
    preset.setProperty (IDs::synthEnabled, 1, nullptr);
    preset.setProperty (IDs::synthMode, 0, nullptr);
    preset.setProperty (IDs::glideTime, 0.5, nullptr);
    ASSERT_EQ (manager->getSynthEngine().getNumVoices(), 1);

    // The pointer is kept for the rest of the test, which works because nothing below changes the
    // voice count.
    auto* voice = dynamic_cast<DadiSynthVoice*> (manager->getSynthEngine().getVoice (0));
    ASSERT_NE (voice, nullptr);

    juce::AudioBuffer<float> block (2, deviceBlock);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    manager->processBlock (block.getArrayOfWritePointers(), 2, deviceBlock, midi);
    render (*manager, 10);

    const auto low = voice->getCurrentFrequency();
    midi.clear();
    // Key 60 is still held when 72 arrives, so the notes overlap and the voice has to carry on
    // from its present pitch.
    midi.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 100), 0);
    manager->processBlock (block.getArrayOfWritePointers(), 2, deviceBlock, midi);

    const auto afterOneBlock = voice->getCurrentFrequency();
    EXPECT_TRUE (voice->isVoiceActive());
    EXPECT_EQ (voice->getCurrentlyPlayingNote(), 72);
    // One block is 512 / 48000 s, about 10.7 ms. The pitch must have left the old key by then
    // without reaching the octave, which would be low * 2.
    EXPECT_GT (afterOneBlock, low * 1.0001);
    EXPECT_LT (afterOneBlock, low * 1.99) << "the pitch slides rather than jumping to the new key";
    EXPECT_GT (voice->getEnvelopeLevel(), 0.01f) << "the envelope runs on";

    // About 2.1 s, enough for the glide to settle on the octave.
    render (*manager, 200);
    EXPECT_NEAR (voice->getCurrentFrequency(), low * 2.0, low * 0.01);

    midi.clear();
    // No note-off was sent for key 60, so the voice must end here rather than fall back to the
    // earlier key.
    midi.addEvent (juce::MidiMessage::noteOff (1, 72), 0);
    manager->processBlock (block.getArrayOfWritePointers(), 2, deviceBlock, midi);
    render (*manager, 100);
    EXPECT_FALSE (voice->isVoiceActive()) << "releasing the sounding key ends the note";
}

TEST_F (AudioModuleManagerTest, HybridLevelsAreClampedAndMixBothEngines)
{
    auto manager = makeManager (2);
    // The second argument is the synth level and the third the sampler level. Both are limited to
    // 0..1, so 1.5 is stored as 1 and -0.2 as 0.
    manager->setEngineMode (true, 1.5f, -0.2f);
    EXPECT_EQ (manager->synthMix.load(), 1.0f);
    EXPECT_EQ (manager->samplerMix.load(), 0.0f);

    // Synth layer off: the synth part is silenced and the sample part is at 0.
    manager->noteOnRequest.store (1);
    const auto silent = render (*manager, 20);
    EXPECT_EQ (silent.getMagnitude (0, silent.getNumSamples()), 0.0f);

    // Sample part alone renders what Sampler mode renders.
    auto hybrid = makeManager (2);
    auto sampler = makeManager (0);
    hybrid->setEngineMode (true, 0.0f, 1.0f);
    hybrid->noteOnRequest.store (1);
    sampler->noteOnRequest.store (1);
    EXPECT_TRUE (identical (render (*hybrid, 20), render (*sampler, 20)));

    // Synth part alone renders what Synth mode renders.
    auto hybridSynth = makeManager (2);
    auto synth = makeManager (1);
    for (auto* m : { hybridSynth.get(), synth.get() })
    {
        presetTree (*m).setProperty (IDs::synthEnabled, 1, nullptr);
        m->noteOnRequest.store (1);
    }
    hybridSynth->setEngineMode (true, 1.0f, 0.0f);
    const auto mixed = render (*hybridSynth, 20);
    // Shows that there is sound, since two silent buffers would also compare as identical.
    EXPECT_GT (mixed.getRMSLevel (0, 0, mixed.getNumSamples()), 0.01f);
    EXPECT_TRUE (identical (mixed, render (*synth, 20)));
}

TEST_F (AudioModuleManagerTest, HybridBlocksLongerThanTheScratchBuffersAreMixedInPieces)
{
    auto manager = makeManager (2);
    auto sampler = makeManager (0);
    manager->setEngineMode (true, 0.0f, 1.0f);

    // Twice the minimum scratch length plus 100 samples, so mixing has to carry on across pieces
    // and end on a shorter one.
    const int n = AudioModuleManager::minScratchBlock * 2 + 100;
    juce::AudioBuffer<float> a (2, n), b (2, n);
    juce::MidiBuffer midiA, midiB;
    midiA.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    // The copy is made before either call because processBlock receives the buffer by reference
    // and may change its events.
    midiB = midiA;
    manager->processBlock (a.getArrayOfWritePointers(), 2, n, midiA);
    sampler->processBlock (b.getArrayOfWritePointers(), 2, n, midiB);

    EXPECT_GT (a.getRMSLevel (0, 0, n), 0.01f);
    EXPECT_TRUE (identical (a, b));
}

TEST_F (AudioModuleManagerTest, DrumPadStepPlaysItsNoteThroughTheSampler)
{
    auto manager = makeManager (0);
    manager->getDrumSequencer().setStep (0, 0, true);
    manager->getDrumSequencer().play();
    const auto out = render (*manager, 8);

    // Pad 0 is note 36, two octaves below the root.
    EXPECT_NEAR (RenderHelpers::estimateFrequency (out.getReadPointer (0, 1024), 2048, deviceRate), hzOf (36),
                 hzOf (36) * 0.01);
    EXPECT_EQ (manager->getDrumSequencer().getSampleRate(), deviceRate);
}

TEST_F (AudioModuleManagerTest, DrumPatternsComeFromThePresetTree)
{
    // With no engine running, the sequencer's notes stay in the MIDI buffer where they can be
    // counted.
    auto manager = makeManager (99);
    presetTree (*manager).setProperty ("drumPad3_steps", "1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0", nullptr);
    EXPECT_TRUE (manager->getDrumSequencer().getStep (3, 0));

    manager->getDrumSequencer().play();
    juce::AudioBuffer<float> block (2, deviceBlock);
    juce::MidiBuffer midi;
    manager->processBlock (block.getArrayOfWritePointers(), 2, deviceBlock, midi);

    int hits = 0;
    for (const auto meta : midi)
    {
        const auto message = meta.getMessage();
        // Pads map to consecutive notes from 36, so pad 3 is 36 + 3 = 39.
        EXPECT_EQ (message.getNoteNumber(), 39);
        EXPECT_EQ (message.getVelocity(), 112);
        ++hits;
    }
    // Every event in the block is counted, so a note-off or a second step in the same 512 samples
    // would fail here too.
    EXPECT_EQ (hits, 1);
}

TEST_F (AudioModuleManagerTest, MetersClampFloorAndFallAt24DecibelsPerSecond)
{
    auto manager = makeManager (0);

    struct Case
    {
        float value;
        float peak;
    };

    const auto inf = std::numeric_limits<float>::infinity();
    // A value of 10 is +20 dB and is limited to +18. A value of 1e-9 is -180 dB and is raised to
    // the floor. NaN and infinity read as the floor instead of a loud peak.
    for (const auto& c : { Case{ 1.0f, 0.0f }, Case{ 10.0f, 18.0f }, Case{ 0.0f, -96.0f },
                           Case{ std::nanf (""), -96.0f }, Case{ inf, -96.0f }, Case{ 1.0e-9f, -96.0f } })
    {
        SCOPED_TRACE (c.value);
        juce::AudioBuffer<float> buffer (2, 480);
        buffer.clear();
        // The single spike sits at index 7, so the peak is found only if the meter looks past the
        // first sample.
        buffer.setSample (0, 7, c.value);
        buffer.setSample (1, 7, c.value);
        manager->updateMeters (juce::AudioBuffer<float> (buffer));
        EXPECT_NEAR (manager->getMeter (0).peakDb, c.peak, 1.0e-4f);
        EXPECT_TRUE (std::isfinite (manager->getMeter (1).rmsDb));
    }

    // After an empty block (all -96), a full-scale block, then blocks of 480 samples of silence
    // at 48 kHz: 0.24 dB down each.
    manager->updateMeters (juce::AudioBuffer<float> (2, 0));
    // The +18 dB case would otherwise still be decaying in the held peak; the empty block drops it
    // to the floor at once.
    EXPECT_EQ (manager->getMeter (0).heldPeakDb, -96.0f);
    juce::AudioBuffer<float> loud (2, 480), quiet (2, 480);
    loud.clear();
    quiet.clear();
    loud.setSample (0, 0, 1.0f);
    loud.setSample (1, 0, 0.5f);
    manager->updateMeters (loud);
    EXPECT_NEAR (manager->getMeter (1).heldPeakDb, -6.0206f, 1.0e-3f);

    for (int i = 1; i <= 10; ++i)
    {
        manager->updateMeters (quiet);
        // After ten quiet blocks the held peak is at -2.4 dB, having fallen 0.01 s * 24 dB/s in
        // each.
        EXPECT_NEAR (manager->getMeter (0).heldPeakDb, -0.24f * (float) i, 1.0e-3f);
    }

    juce::AudioBuffer<float> empty (2, 0);
    manager->updateMeters (empty);
    EXPECT_EQ (manager->getMeter (0).heldPeakDb, -96.0f);
    EXPECT_EQ (manager->getMeter (1).peakDb, -96.0f);
}

TEST_F (AudioModuleManagerTest, MonoBufferPublishesTheLeftLevelTwice)
{
    auto manager = makeManager (0);
    manager->noteOnRequest.store (1);
    render (*manager, 20, 1);

    EXPECT_GT (manager->leftLevel.load(), -40.0f);
    // Exact equality, since one channel supplies both levels.
    EXPECT_EQ (manager->rightLevel.load(), manager->leftLevel.load());
    EXPECT_EQ (manager->getMeter (1).heldPeakDb, manager->getMeter (0).heldPeakDb);
}

TEST_F (AudioModuleManagerTest, DeviceRateZeroLeavesMetersAndDrumClockAt44100)
{
    // Built by hand because makeManager would start the device at 48000 first.
    AudioModuleManager manager (EngineFixtures::makeOneSampleProject (file, length));
    startDevice (manager, 0.0, deviceBlock);

    EXPECT_EQ (manager.getDeviceSampleRate(), 0.0);
    EXPECT_EQ (manager.getMeterSampleRate(), 44100.0);
    EXPECT_EQ (manager.getDrumSequencer().getSampleRate(), 44100.0);
}

TEST_F (AudioModuleManagerTest, AllNotesOffStopsEverySynthVoice)
{
    auto manager = makeManager (1);
    presetTree (*manager).setProperty (IDs::synthEnabled, 1, nullptr);
    manager->noteOnRequest.store (1);
    render (*manager, 4);

    manager->allNotesOff();
    // No block is rendered after allNotesOff, so the voices must stop immediately rather than
    // through a release.
    for (int i = 0; i < manager->getSynthEngine().getNumVoices(); ++i)
        EXPECT_FALSE (manager->getSynthEngine().getVoice (i)->isVoiceActive());

    manager->resetSynthSounds();
    EXPECT_EQ (manager->getSynthEngine().getNumSounds(), 1) << "the synth sound is added only once";
}
