/*
 * Writes small WAV files whose samples follow a known formula, plays them through a
 * SamplePreviewManager that is driven by hand instead of by a sound card, and compares the mixed
 * output with the formula. A test usually announces a fake device with audioDeviceAboutToStart,
 * calls play, and then lets Output::render push consecutive blocks through processBlock. Expected
 * values combine the file formula, the 128-sample fade-in and the constant the output buffer was
 * filled with beforehand. The last test gives up this single-threaded order and renders on a
 * second thread while sources and hooks change.
 */
#include "App/SamplePreviewManager.h"
#include "FakeAudioDevice.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace
{
// Shared by the fake device and, by default, the written files, so playback needs no resampling
// and output sample i can be compared directly with file sample i.
constexpr double rate = 44100.0;

/** A device of the tests' rate with the given outputs and block size. */
struct FakeDevice : FakeAudioDevice
{
    FakeDevice (int channels, int blockSize)
        : FakeAudioDevice (rate, blockSize, channels)
    {
    }
};

/** Sample i of channel ch of the test files: distinct per channel, file and position. */
float fileSample (int fileId, int ch, int i)
{
    // File 1 starts at 0.001 + 0.1 = 0.101 on channel 0 and -0.001 + 0.1 = 0.099 on channel 1. The
    // ramp starts over every 500 samples, so positions 500 apart have equal values.
    return 0.001f * (float) (i % 500 + 1) * (ch == 0 ? 1.0f : -1.0f) + 0.1f * (float) fileId;
}

// Returns the file even when no writer could be made: the failure is recorded, but the calling
// test runs on. A length of 0 gives a file without audio, which one test needs.
juce::File writeWav (const juce::String& name, int fileId, int channels, int length, double fileRate = rate)
{
    auto file = TestSupport::testHome().getChildFile ("previews").getChildFile (name);
    file.getParentDirectory().createDirectory();
    // A juce::FileOutputStream appends to a file that already exists, so a leftover from an
    // earlier run would otherwise stay in front of the new header.
    file.deleteFile();

    juce::AudioBuffer<float> data (channels, length);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            data.setSample (ch, i, fileSample (fileId, ch, i));

    juce::WavAudioFormat wav;
    // The writer owns the stream. Both end with this function, so the file is complete on disk
    // before the caller plays it.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
        new juce::FileOutputStream (file), fileRate, (unsigned int) channels, 32, {}, 0));

    if (writer == nullptr)
    {
        ADD_FAILURE() << "no writer for " << file.getFullPathName();
        return file;
    }

    writer->writeFromAudioSampleBuffer (data, 0, length);
    return file;
}

// The expected ramp: 0 at sample 0, 64 / 128 = 0.5 at sample 64, 127 / 128 at sample 127 and full
// gain from sample 128 on.
float fadeGain (int i) { return i < 128 ? (float) i / 128.0f : 1.0f; }

/** Runs the block operation as the device callback would, over consecutive blocks. */
struct Output
{
    // A base other than zero stands for sound already in the device's buffer: adding the preview
    // keeps it, overwriting would lose it.
    Output (int channels, int length, float base = 0.0f)
        : buffer (channels, length)
    {
        buffer.clear();
        buffer.applyGain (0.0f);
        fill (base);
    }

    void fill (float value)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), value, buffer.getNumSamples());
    }

    // The last block may be shorter: 2000 samples in blocks of 1500 give one of 1500 and one of
    // 500. The channel count comes from this buffer and not from the device, so a test can offer
    // more or fewer outputs than the device announced.
    void render (SamplePreviewManager& preview, int blockSize)
    {
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            const auto n = juce::jmin (blockSize, buffer.getNumSamples() - start);
            std::vector<float*> channels;

            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                channels.push_back (buffer.getWritePointer (ch, start));

            preview.processBlock (nullptr, 0, channels.data(), (int) channels.size(), n);
        }
    }

    juce::AudioBuffer<float> buffer;
};

// The comparison is exact because an idle preview must leave the buffer untouched. A failing
// ASSERT leaves only this helper; the calling test continues.
void expectSilent (const juce::AudioBuffer<float>& buffer, float base = 0.0f)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_EQ (buffer.getSample (ch, i), base) << "channel " << ch << " sample " << i;
}
} // namespace

// The transport's buffering source fills at least a quarter second before play() (or the device
// start) returns, so every measurement below stays inside what is already read ahead.

TEST (SamplePreviewManagerTest, AddsTheFileOntoTheOutputAfterALinearFadeInForEveryBlockSize)
{
    const auto file = writeWav ("stereo.wav", 1, 2, 3000);

    // With blocks of 100 the fade ends inside the second block, at its sample 28. 512 is the size
    // the device announces and 1500 exceeds it.
    for (const int blockSize : { 64, 100, 512, 1500 })
    {
        SCOPED_TRACE (blockSize);
        SamplePreviewManager preview;
        FakeDevice device (2, 512);
        preview.audioDeviceAboutToStart (&device);

        int hookSamples = 0, hookCalls = 0, largestHookBlock = 0;
        bool midiAlwaysEmpty = true;
        preview.onProcessPreviewBlock = [&] (juce::AudioBuffer<float>& b, juce::MidiBuffer& midi)
        {
            hookSamples += b.getNumSamples();
            largestHookBlock = juce::jmax (largestHookBlock, b.getNumSamples());
            ++hookCalls;
            midiAlwaysEmpty = midiAlwaysEmpty && midi.isEmpty();
            b.applyGain (2.0f); // runs before the fade-in and the mix
            // Left in the buffer on purpose: the emptiness check above runs before this line, so
            // an event carried over to the next call would be caught there.
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
        };

        preview.play (file);
        ASSERT_TRUE (preview.isPlaying());

        Output out (2, 2000, 0.25f);
        out.render (preview, blockSize);

        // Only the file's part is doubled, so the hook sees the preview without the 0.25 already
        // in the output. Channel 0, sample 64: 0.25 + 2 * 0.5 * 0.165 = 0.415.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 2000; ++i)
                ASSERT_FLOAT_EQ (out.buffer.getSample (ch, i),
                                 0.25f + 2.0f * fadeGain (i) * fileSample (1, ch, i))
                    << "channel " << ch << " sample " << i;

        EXPECT_EQ (hookSamples, 2000);
        EXPECT_LE (largestHookBlock, 512) << "blocks larger than prepared are processed in chunks";
        // The division rounds up to the number of blocks rendered: 2 for a block size of 1500.
        // Splitting into chunks can only raise the number of calls, hence a lower bound.
        EXPECT_GE (hookCalls, (2000 + blockSize - 1) / blockSize);
        EXPECT_TRUE (midiAlwaysEmpty);
    }
}

TEST (SamplePreviewManagerTest, ReplacingAPreviewRestartsTheFadeAndTheRampSpansBlocks)
{
    const auto first = writeWav ("first.wav", 1, 2, 3000);
    const auto second = writeWav ("second.wav", 3, 2, 3000);

    SamplePreviewManager preview;
    FakeDevice device (2, 256);
    preview.audioDeviceAboutToStart (&device);
    preview.play (first);

    // 300 samples go well past the 128-sample ramp, so the first preview is at full gain when it
    // is replaced. A ramp that was not restarted would show in the second file's first samples.
    Output warmUp (2, 300);
    warmUp.render (preview, 64);

    preview.play (second);

    // A 64-sample block applies the first half of the ramp, the next block the rest.
    Output out (2, 256);
    out.render (preview, 64);

    for (int i = 0; i < 256; ++i)
        ASSERT_FLOAT_EQ (out.buffer.getSample (0, i), fadeGain (i) * fileSample (3, 0, i)) << i;

    // The two samples on either side of the block border. Sample 64 is 0.5 * (0.065 + 0.3) =
    // 0.1825, which a ramp restarted for each block would turn into 0.
    EXPECT_FLOAT_EQ (out.buffer.getSample (0, 63), 63.0f / 128.0f * fileSample (3, 0, 63));
    EXPECT_FLOAT_EQ (out.buffer.getSample (0, 64), 0.5f * fileSample (3, 0, 64));
}

TEST (SamplePreviewManagerTest, StopGivesSilenceAndStoppingWhileIdleIsHarmless)
{
    const auto file = writeWav ("stop.wav", 1, 2, 3000);

    SamplePreviewManager preview;
    preview.stop();
    EXPECT_FALSE (preview.isPlaying());

    FakeDevice device (2, 128);
    preview.audioDeviceAboutToStart (&device);

    // With a device running but nothing to play, the 0.5 has to come back unchanged: the block
    // call may neither clear nor overwrite the output.
    Output idle (2, 256, 0.5f);
    idle.render (preview, 128);
    expectSilent (idle.buffer, 0.5f);

    preview.play (file);
    Output playingOut (2, 256);
    playingOut.render (preview, 128);
    EXPECT_NE (playingOut.buffer.getSample (0, 200), 0.0f);

    preview.stop();
    EXPECT_FALSE (preview.isPlaying());
    preview.stop();

    Output stopped (2, 512, 0.5f);
    stopped.render (preview, 128);
    expectSilent (stopped.buffer, 0.5f);
}

TEST (SamplePreviewManagerTest, LoopingWrapsAndAFinishedPreviewStaysPlayingInSilence)
{
    // 300 samples is shorter than one read of the read-ahead, 2500 longer.
    for (const int length : { 300, 2500 })
    {
        const auto file = writeWav ("loop" + juce::String (length) + ".wav", 2, 2, length);

        for (const bool loop : { true, false })
        {
            SCOPED_TRACE (testing::Message() << "length " << length << (loop ? " looping" : " once"));
            SamplePreviewManager preview;
            preview.looping = loop;
            FakeDevice device (2, 256);
            preview.audioDeviceAboutToStart (&device);
            preview.play (file);

            // 6000 samples hold 20 passes of the 300-sample file, or two passes and 1000 samples
            // of the 2500-sample one.
            Output out (2, 6000);
            out.render (preview, 256);

            for (int i = 0; i < length; ++i)
                ASSERT_FLOAT_EQ (out.buffer.getSample (1, i), fadeGain (i) * fileSample (2, 1, i)) << i;

            for (int i = length; i < 6000; ++i)
            {
                // The fade belongs to the start of the preview and not to each pass: with length
                // 300, sample 300 is file sample 0 at full gain, 0.2 - 0.001 = 0.199.
                if (loop)
                    ASSERT_FLOAT_EQ (out.buffer.getSample (1, i), fileSample (2, 1, i % length)) << i;
                else
                    ASSERT_EQ (out.buffer.getSample (1, i), 0.0f) << i;
            }

            // Reaching the end of a file that plays once does not reset isPlaying, so it cannot
            // tell a caller that the sound is over.
            EXPECT_TRUE (preview.isPlaying());
        }
    }
}

TEST (SamplePreviewManagerTest, AFileWithoutAReaderStopsTheRunningPreview)
{
    const auto good = writeWav ("good.wav", 1, 2, 3000);
    const auto home = TestSupport::testHome().getChildFile ("previews");

    const auto notAudio = home.getChildFile ("notes.wav");
    ASSERT_TRUE (notAudio.replaceWithText ("this is not a wave file"));
    const auto empty = writeWav ("empty.wav", 1, 2, 0);

    // Four ways to have nothing to play: no file, a file that is not audio, a valid file of zero
    // samples, and a directory.
    const juce::File cases[] = { home.getChildFile ("missing.wav"), notAudio, empty, home };

    for (const auto& bad : cases)
    {
        SCOPED_TRACE (bad.getFileName().toStdString());

        for (const bool loop : { false, true })
        {
            SamplePreviewManager preview;
            preview.looping = loop;
            FakeDevice device (2, 256);
            preview.audioDeviceAboutToStart (&device);
            preview.play (good);
            // Without a running preview first, the check for false after the bad file would prove
            // nothing.
            ASSERT_TRUE (preview.isPlaying());

            preview.play (bad);
            EXPECT_FALSE (preview.isPlaying());

            Output out (2, 512, 0.125f);
            out.render (preview, 256);
            expectSilent (out.buffer, 0.125f);
        }
    }
}

TEST (SamplePreviewManagerTest, ChannelsFollowTheDeviceAndTheFile)
{
    const auto stereo = writeWav ("wide.wav", 1, 2, 3000);
    const auto mono = writeWav ("mono.wav", 2, 1, 3000);

    {
        // Mono device: only channel 0 exists, and a wider output array is left alone past it.
        SamplePreviewManager preview;
        FakeDevice device (1, 256);
        preview.audioDeviceAboutToStart (&device);
        preview.play (stereo);

        Output out (2, 512);
        out.render (preview, 256);

        for (int i = 0; i < 512; ++i)
        {
            ASSERT_FLOAT_EQ (out.buffer.getSample (0, i), fadeGain (i) * fileSample (1, 0, i)) << i;
            ASSERT_EQ (out.buffer.getSample (1, i), 0.0f) << i;
        }
    }

    {
        // Stereo device, mono file: the second channel gets what the transport delivers (a copy).
        SamplePreviewManager preview;
        FakeDevice device (2, 256);
        preview.audioDeviceAboutToStart (&device);
        preview.play (mono);

        Output out (2, 512);
        out.render (preview, 256);

        for (int i = 0; i < 512; ++i)
        {
            ASSERT_FLOAT_EQ (out.buffer.getSample (0, i), fadeGain (i) * fileSample (2, 0, i)) << i;
            ASSERT_FLOAT_EQ (out.buffer.getSample (1, i), out.buffer.getSample (0, i)) << i;
        }
    }

    {
        // A stereo preview on a device that hands over fewer outputs than it announced.
        SamplePreviewManager preview;
        FakeDevice device (2, 256);
        preview.audioDeviceAboutToStart (&device);
        preview.play (stereo);

        Output out (1, 256);
        out.render (preview, 256);
        // Sample 200 lies past the fade, so the plain file value 0.201 + 0.1 = 0.301 is expected.
        EXPECT_FLOAT_EQ (out.buffer.getSample (0, 200), fileSample (1, 0, 200));
    }
}

TEST (SamplePreviewManagerTest, PlaysAtTheDeviceRateAndOnlyWhileTheDeviceRuns)
{
    const auto file = writeWav ("half-rate.wav", 1, 2, 1000, rate / 2.0);

    SamplePreviewManager preview;
    preview.play (file); // before the device starts: the transport is prepared later

    FakeDevice device (2, 256);
    preview.audioDeviceAboutToStart (&device);

    Output out (2, 2560);
    out.render (preview, 256);

    // Resampled to twice the length: sound until about sample 2000, silence after.
    EXPECT_NE (out.buffer.getSample (0, 1900), 0.0f);
    // Output sample 800 falls on file sample 400, or 0.501. The tolerance is three steps of the
    // file's ramp and leaves room for interpolation.
    EXPECT_NEAR (out.buffer.getSample (0, 800), fileSample (1, 0, 400), 0.003f);

    // Starting 100 samples after the nominal end leaves the resampler room to run out.
    for (int i = 2100; i < 2560; ++i)
        ASSERT_EQ (out.buffer.getSample (0, i), 0.0f) << i;

    preview.audioDeviceStopped();
    Output afterStop (2, 256, 0.5f);
    afterStop.render (preview, 256);
    expectSilent (afterStop.buffer, 0.5f);
}

TEST (SamplePreviewManagerTest, SwapsSourcesAndHooksSafelyWhileBlocksRun)
{
    const auto a = writeWav ("race-a.wav", 1, 2, 5000);
    const auto b = writeWav ("race-b.wav", 2, 1, 700);

    SamplePreviewManager preview;
    FakeDevice device (2, 256);
    preview.audioDeviceAboutToStart (&device);

    std::atomic<bool> done{ false };
    // Nothing between here and the join may return early, as a failing ASSERT would: destroying a
    // std::thread that is still joinable terminates the program.
    std::thread audio (
        [&]
        {
            Output out (2, 256);

            while (! done.load())
                out.render (preview, 256);
        });

    for (int i = 0; i < 40; ++i)
    {
        auto counter = std::make_shared<int> (0);
        // The hook owns its counter through the captured pointer, so replacing the hook can free
        // the counter while the audio thread is running blocks. That overlap is what this loop
        // provokes.
        preview.onProcessPreviewBlock = [counter] (juce::AudioBuffer<float>&, juce::MidiBuffer&)
        { ++*counter; };
        // Looping, file choice and stopping change with periods 3, 2 and 5, so their combinations
        // repeat after 30 rounds and 40 rounds meet them all.
        preview.looping = (i % 3) == 0;
        preview.play (i % 2 == 0 ? a : b);

        if (i % 5 == 4)
            preview.stop();
    }

    // Removed while the audio thread is still rendering, so clearing a hook is exercised as well
    // as replacing one.
    preview.onProcessPreviewBlock = nullptr;
    done = true;
    audio.join();
    EXPECT_FALSE (static_cast<bool> (preview.onProcessPreviewBlock));
}
