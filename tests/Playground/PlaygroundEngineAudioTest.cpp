/*
 * Drives a PlaygroundEngine without an audio device and checks what leaves processBlock and the
 * one-shot render. The fixture hands the engine a PlaygroundTestProcessor, which records the
 * blocks, notes and input levels it meets, and writes constant-level WAV files into a scratch
 * folder. Because a sample holds one value per channel, a peak is enough to tell which channel
 * arrived and with what gain. Tests that play sound call host first, since it prepares the engine
 * and switches processing on, then set up the sample and gains, then call block and read the
 * returned buffer.
 */
#include "Playground/PlaygroundEngine.h"
#include "PlaygroundEngineTestAccess.h"
#include "PlaygroundTestProcessor.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Returns the file it was given, so a call can be nested straight into a load.
juce::File playgroundAudioWriteWav (const juce::File& file, const juce::AudioBuffer<float>& audio,
                                    double rate, int bits = 24)
{
    file.getParentDirectory().createDirectory();
    // FileOutputStream opens an existing file at its end, so an older file of this name would stay
    // in front of the new data.
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
        new juce::FileOutputStream (file), rate, (unsigned int) audio.getNumChannels(), bits, {}, 0));
    // An ASSERT cannot be used in a function that returns a value, so the failure is recorded here
    // and the null writer is skipped below.
    EXPECT_NE (writer, nullptr);
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    // The writer is destroyed as the function returns, which completes the WAV header and closes
    // the stream before the caller opens the file.
    return file;
}

std::unique_ptr<juce::AudioFormatReader> playgroundAudioRead (const juce::File& file)
{
    juce::WavAudioFormat wav;
    // The released stream belongs to the reader from here on; the true argument makes the format
    // delete it when no reader can be made.
    return std::unique_ptr<juce::AudioFormatReader> (
        wav.createReaderFor (file.createInputStream().release(), true));
}

// GoogleTest builds a new fixture, and so a new engine, for each test. Loops inside one test share
// that engine, so gains, looping and a loaded sample carry over from one pass to the next unless
// the pass sets them again.
class PlaygroundEngineAudioTest : public ::testing::Test
{
protected:
    void SetUp() override { folder = TestSupport::freshFolder ("playground-engine"); }
    void TearDown() override { folder.deleteRecursively(); }

    // The engine takes ownership of the processor and the reference is for looking on. It is taken
    // before the move, because the unique_ptr is null afterwards. A later call hands over a new
    // instance, so a test should then use the newly returned reference.
    PlaygroundTestProcessor& host (int inputs, int outputs, double rate = 44100.0, int block = 512)
    {
        auto instance = std::make_unique<PlaygroundTestProcessor> (inputs, outputs);
        auto& processor = *instance;
        engine.prepareToPlay (rate, block);
        engine.adoptPluginInstance (std::move (instance));
        engine.setProcessingEnabled (true);
        return processor;
    }

    // A sample whose channel c holds c + 1 times the value, so a test sees which one arrived.
    juce::File sampleFile (int channels, int length, float value = 0.5f,
                           const juce::String& name = "sample.wav")
    {
        juce::AudioBuffer<float> audio (channels, length);
        // Channel c is filled with value / (c + 1): with the default value that is 0.5 on channel
        // 0, 0.25 on channel 1 and about 0.167 on channel 2.
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill (audio.getWritePointer (c), value / (float) (c + 1), length);
        // The file rate equals the default rate of host, so one file sample goes with one device
        // sample and positions can be compared as whole numbers.
        return playgroundAudioWriteWav (folder.getChildFile (name), audio, 44100.0);
    }

    /** One device block of the given shape, run on the audio thread stand-in. */
    juce::AudioBuffer<float> block (int channels, int samples, const juce::MidiBuffer& midi = {})
    {
        juce::AudioBuffer<float> device (channels, samples);
        device.clear();
        // The block needs a thread of its own because juce::CriticalSection is re-entrant: on the
        // test's thread a lock held by the test would be entered again and the lock tests would
        // prove nothing. Joining at once keeps the captured references alive and makes the results
        // readable without a race.
        std::thread audio ([&] { engine.processBlock (device, midi); });
        audio.join();
        return device;
    }

    // The note starts on the first sample and has no note-off, so it is still held when the block
    // ends.
    static juce::MidiBuffer noteOn()
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        return midi;
    }

    juce::File folder;
    PlaygroundEngine engine;
};
} // namespace

TEST_F (PlaygroundEngineAudioTest, SilentWhileProcessingIsOff)
{
    auto& synth = host (0, 2);
    // host has just switched processing on, so it is switched off again here. The sample and the
    // note below would both be heard if either path ignored the switch.
    engine.setProcessingEnabled (false);
    juce::String error;
    ASSERT_TRUE (engine.loadSampleFile (sampleFile (1, 1000), error)) << error;
    engine.setSamplePlaying (true);

    const auto device = block (2, 256, noteOn());
    EXPECT_EQ (device.getMagnitude (0, 256), 0.0f);
    // Silence alone could come from a muted output. The empty list and the unmoved position show
    // that neither the plug-in nor the sample advanced.
    EXPECT_TRUE (synth.current.blockSizes.empty());
    EXPECT_EQ (engine.getSamplePosition(), 0);
}

TEST_F (PlaygroundEngineAudioTest, DeviceGetsThePluginOnItsFirstTwoChannelsOnly)
{
    struct Case
    {
        int deviceChannels, pluginOutputs;
    };

    // The mono case drops the plug-in's second output, and the six-output case shows that outputs
    // 2 to 5 do not reach a device that has channels for them.
    for (const auto c : { Case{ 1, 2 }, Case{ 2, 2 }, Case{ 6, 2 }, Case{ 6, 6 } })
    {
        SCOPED_TRACE (juce::String (c.deviceChannels) + " device channels, " +
                      juce::String (c.pluginOutputs) + " outputs");
        auto& synth = host (0, c.pluginOutputs);
        synth.level = 0.25f;
        // A level of 0.25 with a gain of 2 gives the 0.5 expected on channels 0 and 1.
        engine.setPluginOutputGain (2.0f);

        const auto device = block (c.deviceChannels, 128, noteOn());

        for (int ch = 0; ch < c.deviceChannels; ++ch)
            EXPECT_FLOAT_EQ (device.getMagnitude (ch, 0, 128), ch < 2 ? 0.5f : 0.0f) << "channel " << ch;
    }
}

TEST_F (PlaygroundEngineAudioTest, MonoSampleFeedsOnlyTheEffectsFirstInput)
{
    auto& effect = host (2, 2);
    // With its own level at zero, what the effect puts out can come from its input alone.
    effect.level = 0.0f;
    juce::String error;
    ASSERT_TRUE (engine.loadSampleFile (sampleFile (1, 4000), error)) << error;
    engine.setSamplePlaying (true);
    // The file holds 0.5, so the effect's first input should peak at 0.5 * 0.5 = 0.25.
    engine.setSampleGain (0.5f);

    const auto device = block (2, 256);
    EXPECT_NEAR (effect.inputMagnitude[0], 0.25f, 1.0e-4);
    EXPECT_EQ (effect.inputMagnitude[1], 0.0f);
    // The effect passes its input: the device hears input 0 on channel 0 only.
    EXPECT_NEAR (device.getMagnitude (0, 0, 256), 0.25f, 1.0e-4);
    EXPECT_EQ (device.getMagnitude (1, 0, 256), 0.0f);
    EXPECT_EQ (engine.getSamplePosition(), 256);
}

TEST_F (PlaygroundEngineAudioTest, DirectModeSendsTheSampleStraightOutOnBothChannels)
{
    juce::String error;

    // An instrument has no inputs, and a preview skips an effect's.
    for (const bool preview : { false, true })
    {
        SCOPED_TRACE (preview ? "preview through an effect" : "instrument");
        auto& processor = host (preview ? 2 : 0, 2);
        processor.level = 0.0f;

        if (preview)
        {
            // Looping is switched on beforehand so that the check after previewFile can show the
            // preview switching it off.
            engine.setSampleLooping (true);
            ASSERT_TRUE (engine.previewFile (sampleFile (1, 4000), error)) << error;
            EXPECT_FALSE (engine.isSampleLooping());
        }
        else
        {
            ASSERT_TRUE (engine.loadSampleFile (sampleFile (1, 4000), error)) << error;
            engine.setSamplePlaying (true);
        }

        const auto device = block (2, 256);
        // The mono file's 0.5 is expected on both device channels here, unlike the route through
        // an effect, where it stays on channel 0.
        EXPECT_NEAR (device.getMagnitude (0, 0, 256), 0.5f, 1.0e-4);
        EXPECT_NEAR (device.getMagnitude (1, 0, 256), 0.5f, 1.0e-4);
        // Zero input in the preview pass shows that the effect was bypassed and did not merely
        // pass the sample along.
        EXPECT_EQ (processor.inputMagnitude[0], 0.0f);
    }
}

TEST_F (PlaygroundEngineAudioTest, SampleLoopsOrStopsAtItsEnd)
{
    host (0, 2).level = 0.0f;
    juce::String error;
    ASSERT_TRUE (engine.loadSampleFile (sampleFile (2, 100), error)) << error;
    EXPECT_NEAR (engine.getSampleLengthSeconds(), 100.0 / 44100.0, 1.0e-9);

    engine.setSampleLooping (true);
    engine.setSamplePlaying (true);
    // The file has 100 samples. The first block plays 0 to 63; the second plays 64 to 99, wraps,
    // and plays 0 to 27, so the position ends at 28 with no gap in the sound.
    auto device = block (2, 64);
    device = block (2, 64);
    EXPECT_TRUE (engine.isSamplePlaying());
    EXPECT_EQ (engine.getSamplePosition(), 28);
    EXPECT_NEAR (device.getMagnitude (0, 0, 64), 0.5f, 1.0e-4);

    engine.setSampleLooping (false);
    // Rewinding makes the second run start at a known place: 64 samples, then the remaining 36,
    // then 28 samples of silence.
    engine.setSamplePosition (0);
    block (2, 64);
    device = block (2, 64);
    EXPECT_FALSE (engine.isSamplePlaying());
    // Sound up to the sample's end, silence after it; the second channel is the file's own.
    EXPECT_NEAR (device.getMagnitude (0, 0, 36), 0.5f, 1.0e-4);
    EXPECT_NEAR (device.getMagnitude (1, 0, 36), 0.25f, 1.0e-4);
    EXPECT_EQ (device.getMagnitude (0, 36, 28), 0.0f);

    engine.clearSampleFile();
    EXPECT_FALSE (engine.hasSampleFile());
    EXPECT_EQ (engine.getSampleLengthSeconds(), 0.0);
}

TEST_F (PlaygroundEngineAudioTest, PluginProcessesExactlyTheDeviceBlock)
{
    auto& synth = host (0, 2, 44100.0, 512);
    block (2, 512);
    block (2, 100);
    block (2, 512);
    // Longer than prepared: played in prepared pieces, never into unsized memory.
    block (2, 1100);
    // The last call of 1100 samples is split into 512 + 512 + 76, while the shorter block of 100
    // goes through whole and is not padded to 512.
    EXPECT_EQ (synth.current.blockSizes, (std::vector<int>{ 512, 100, 512, 512, 512, 76 }));
    EXPECT_EQ (synth.channelsSeen, 2);
}

TEST_F (PlaygroundEngineAudioTest, BlockWhileTheLockIsHeldGoesOutWithoutThePlugin)
{
    auto& synth = host (0, 2);
    // Declared outside the scope so that the result is examined after the lock has been released.
    juce::AudioBuffer<float> device;

    {
        // The test's thread owns the lock while the audio thread runs the block, so the block has
        // to give up on the plug-in at once. Waiting would leave join stuck, since the lock is
        // released only after it.
        const juce::ScopedLock held (PlaygroundEngineTestAccess::pluginLock (engine));
        device = block (2, 128, noteOn()); // would hang here if the block waited
    }

    EXPECT_EQ (device.getMagnitude (0, 128), 0.0f);
    EXPECT_TRUE (synth.current.blockSizes.empty());
}

// A sample being swapped or freed holds its lock: the block goes out with the plug-in, without the
// sample, and picks the sample up again at the same place afterwards.
TEST_F (PlaygroundEngineAudioTest, BlockWhileTheSampleIsSwappedLeavesTheSampleOut)
{
    // The sample takes a different route for each kind of plug-in, so both routes are run against
    // the held lock.
    for (const int inputs : { 0, 2 })
    {
        SCOPED_TRACE (inputs == 0 ? "instrument, sample played straight out" : "effect, sample fed in");
        auto& processor = host (inputs, 2);
        juce::String error;
        ASSERT_TRUE (engine.loadSampleFile (sampleFile (1, 4000), error)) << error;
        engine.setSamplePlaying (true);

        juce::AudioBuffer<float> device;
        {
            const juce::ScopedLock held (PlaygroundEngineTestAccess::sampleLock (engine));
            device = block (2, 256); // would hang here if the block waited
        }
        // No note is sent, so the sample is the one source of sound expected, and a peak of zero
        // means it was left out.
        EXPECT_EQ (device.getMagnitude (0, 0, 256), 0.0f);
        EXPECT_EQ (processor.current.blockSizes.size(), 1u) << "the plug-in played on";
        EXPECT_EQ (engine.getSamplePosition(), 0);

        device = block (2, 256);
        // Channel 0 is checked because both routes reach it; the effect route leaves channel 1
        // silent for a mono file.
        EXPECT_NEAR (device.getMagnitude (0, 0, 256), 0.5f, 1.0e-4);
        EXPECT_EQ (engine.getSamplePosition(), 256);
    }
}

TEST_F (PlaygroundEngineAudioTest, SampleFileErrors)
{
    juce::String error;
    const auto missing = folder.getChildFile ("missing.wav");
    EXPECT_FALSE (engine.loadSampleFile (missing, error));
    EXPECT_EQ (error, "File does not exist: " + missing.getFullPathName());

    const auto text = folder.getChildFile ("notes.wav");
    // The extension promises a WAV file but the content is plain text, so the load has to fail on
    // what is inside the file.
    text.replaceWithText ("not audio");
    EXPECT_FALSE (engine.loadSampleFile (text, error));
    EXPECT_EQ (error, "Unsupported audio format: notes.wav");

    // A failed load keeps the previous sample.
    ASSERT_TRUE (engine.loadSampleFile (sampleFile (1, 441), error));
    EXPECT_FALSE (engine.loadSampleFile (text, error));
    EXPECT_TRUE (engine.hasSampleFile());
}

TEST_F (PlaygroundEngineAudioTest, SixChannelFileLoadsAsItsFirstTwo)
{
    host (0, 2).level = 0.0f;
    juce::String error;
    // The six channels hold six different values, so a mix-down or a wrong pick of channels would
    // miss the expected 0.5 and 0.25.
    ASSERT_TRUE (engine.loadSampleFile (sampleFile (6, 300), error)) << error;
    engine.setSamplePlaying (true);
    const auto device = block (2, 64);
    EXPECT_NEAR (device.getMagnitude (0, 0, 64), 0.5f, 1.0e-4);
    EXPECT_NEAR (device.getMagnitude (1, 0, 64), 0.25f, 1.0e-4);
}

//==============================================================================
TEST_F (PlaygroundEngineAudioTest, RenderClampsLengthHoldAndBlockSize)
{
    // length and hold are in seconds as passed to the render, liveBlock is the block size before
    // it, and the expected values are in samples.
    struct Case
    {
        double length, hold;
        int liveBlock;
        int expectedSamples, expectedNoteOff, expectedBlock;
    };

    // At 44100 Hz a hold of 0.45 s is 19845 samples and 0.02 s is 882. In the first row the hold
    // is cut to the requested 0.05 s, 2205 samples, although the file grows to 0.1 s. The last
    // three rows expect a live block of 16 to render at 64, 0 at 512 and 16384 at 8192.
    const Case cases[] = {
        { 0.05, 0.45, 512, 4410, 2205, 512 },     // length 0.1 s; the hold ends at the length asked for
        { 40.0, 0.45, 512, 1323000, 19845, 512 }, // length 30 s
        { 1.0, 0.01, 512, 44100, 882, 512 },      // hold 0.02 s
        { 1.0, 5.0, 512, 44100, 44099, 512 },     // a hold past the end releases on the last sample
        { 1.0, 0.45, 16, 44100, 19845, 64 },      { 1.0, 0.45, 0, 44100, 19845, 512 },
        { 1.0, 0.45, 16384, 44100, 19845, 8192 },
    };

    int index = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("case " + juce::String (index));
        auto& synth = host (0, 2, 44100.0, c.liveBlock);
        const auto file = folder.getChildFile ("render_" + juce::String (index++) + ".wav");
        juce::String error;
        ASSERT_TRUE (engine.renderOneShot (file, 200, c.length, c.hold, error)) << error;

        // The live settings come back after the render; the render itself is the session before.
        EXPECT_EQ (synth.current.block, c.liveBlock);
        EXPECT_EQ (synth.previous.block, c.expectedBlock);
        const auto& render = synth.previous;
        // Rounds up: 4410 samples in blocks of 512 need (4410 + 511) / 512 = 9 blocks. The plug-in
        // gets nine full blocks, 4608 samples, and the file still has to be exactly 4410 long.
        const auto blocks = (c.expectedSamples + c.expectedBlock - 1) / c.expectedBlock;
        EXPECT_EQ ((int) render.blockSizes.size(), blocks);
        EXPECT_TRUE (std::all_of (render.blockSizes.begin(), render.blockSizes.end(),
                                  [&] (int n) { return n == c.expectedBlock; }));
        EXPECT_EQ (render.noteOnAt, 0);
        EXPECT_EQ (render.noteOffAt, c.expectedNoteOff);
        // The render was asked for note 200, beyond the MIDI range, and should play the highest
        // note, 127.
        EXPECT_EQ (synth.lastNote, 127);
        EXPECT_EQ (synth.lastVelocity, 112);

        auto reader = playgroundAudioRead (file);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->lengthInSamples, c.expectedSamples);
    }
}

TEST_F (PlaygroundEngineAudioTest, RenderWritesTwentyFourBitStereoScaledToItsPeak)
{
    struct Case
    {
        float level, expectedPeak;
    };

    // A peak of 1.5 is scaled down to 0.98, a peak of 0.5 is left as it is, and silence stays
    // silent, so scaling neither boosts a quiet render nor divides by a zero peak.
    for (const auto c : { Case{ 1.5f, 0.98f }, Case{ 0.5f, 0.5f }, Case{ 0.0f, 0.0f } })
    {
        SCOPED_TRACE ("level " + juce::String (c.level));
        auto& synth = host (0, 2, 48000.0, 256);
        synth.level = c.level;
        const auto file = folder.getNonexistentChildFile ("peak", ".wav");
        juce::String error;
        ASSERT_TRUE (engine.renderOneShot (file, 60, 0.5, 0.45, error)) << error;

        auto reader = playgroundAudioRead (file);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->bitsPerSample, 24u);
        EXPECT_EQ (reader->sampleRate, 48000.0);
        EXPECT_EQ (reader->lengthInSamples, 24000);

        juce::AudioBuffer<float> audio (2, 24000);
        // The two flags ask for the left and right channels. At 48000 Hz the 0.5 s file has 24000
        // samples, and the note is released at 0.45 s, sample 21600, which leaves the 2400 samples
        // examined last.
        reader->read (&audio, 0, 24000, 0, true, true);
        EXPECT_NEAR (audio.getMagnitude (0, 0, 24000), c.expectedPeak, 1.0e-5);
        EXPECT_NEAR (audio.getMagnitude (1, 0, 24000), c.expectedPeak, 1.0e-5);
        // Held for 0.45 s, then the instrument's (empty) tail.
        EXPECT_EQ (audio.getMagnitude (0, 21600, 2400), 0.0f);
    }
}

TEST_F (PlaygroundEngineAudioTest, RenderWithoutPluginFailsAndWritesNothing)
{
    const auto file = folder.getChildFile ("none.wav");
    juce::String error;
    EXPECT_FALSE (engine.renderOneShot (file, 60, 1.0, 0.2, error));
    EXPECT_EQ (error, "Load an instrument plugin before rendering a one-shot.");
    EXPECT_FALSE (file.exists());
}

TEST_F (PlaygroundEngineAudioTest, RenderReplacesAnExistingFileAndReportsAnUnwritableOne)
{
    host (0, 2);
    const auto file = folder.getChildFile ("again.wav");
    // The old file is far larger than the new one: 4410 samples * 2 channels * 3 bytes is 26460
    // bytes plus headers. Writing over its start without truncating would leave the size at
    // 1000000.
    file.replaceWithText (juce::String::repeatedString ("x", 1000000));
    juce::String error;
    ASSERT_TRUE (engine.renderOneShot (file, 60, 0.1, 0.05, error)) << error;
    auto reader = playgroundAudioRead (file);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 4410);
    EXPECT_LT (file.getSize(), 100000);

    // A folder that already has the output's name makes creating the file fail whatever the user's
    // permissions are.
    const auto folderInTheWay = folder.getChildFile ("taken.wav");
    folderInTheWay.createDirectory();
    EXPECT_FALSE (engine.renderOneShot (folderInTheWay, 60, 0.1, 0.05, error));
    EXPECT_EQ (error, "Could not create output file: " + folderInTheWay.getFullPathName());
}
