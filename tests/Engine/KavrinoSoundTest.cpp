/*
 * Checks what a KavrinoSound keeps of the audio a reader gives it: how many samples and channels,
 * in which direction, and what follows the last kept sample. Most tests fill a buffer in memory,
 * wrap it in a BufferReader through build, and compare the stored data with the source sample by
 * sample. The last test goes through a real WAV file on disk instead, because it needs a header
 * that disagrees with the data. The same data rule runs through the tests: the kept length is
 * followed by 4 guard samples that getLength does not count.
 */
#include "SampleVoiceFixtures.h"
#include "System/SafeAudioOpener.h"

#include <gtest/gtest.h>

using namespace SampleVoiceFixtures;

namespace
{
// The reader lives only for this call, so the sound must have copied its audio by the time it is
// returned. The fixed arguments (index 3, layer 7, sample 9, keys 48 to 72, root 60, attack 0.2,
// release 0.3) are asserted by the tests below, so change both together.
KavrinoSound::Ptr build (const juce::AudioBuffer<float>& audio, double rate, double maximumSeconds,
                         bool reversed)
{
    BufferReader reader (audio, rate);
    return new KavrinoSound (3, 7, 9, "Piano C3", reader, makeNoteRangeSet ({ 48, 72 }),
                             makeNoteRangeSet ({ 0, 127 }), 60, 0.2, 0.3, maximumSeconds, 0.0f, reversed);
}
} // namespace

TEST (KavrinoSound, KeepsUpToTheMaximumLengthPlusGuardSamplesFromTheFile)
{
    const auto audio = makeRamp (1000);
    auto sound = build (audio, 100.0, 5.0, false); // 5 s at 100 Hz: 500 samples

    ASSERT_NE (sound->getAudioData(), nullptr);
    EXPECT_EQ (sound->getLength(), 500);
    // 500 kept samples plus 4 guard samples. In the ramp sample i holds i, so the loop below also
    // proves that the guard holds real audio from beyond the limit, 500 to 503, and not silence.
    EXPECT_EQ (sound->getAudioData()->getNumSamples(), 504);
    EXPECT_EQ (sound->getAudioData()->getNumChannels(), 1);
    for (int i = 0; i < 504; ++i)
        ASSERT_EQ (sound->getAudioData()->getSample (0, i), (float) i);

    EXPECT_EQ (sound->getSourceSampleRate(), 100.0);
    EXPECT_EQ (sound->getIndex(), 3);
    EXPECT_EQ (sound->getLayerId(), 7);
    EXPECT_EQ (sound->getSampleId(), 9);
    EXPECT_EQ (sound->getRootNote(), 60);
    EXPECT_FLOAT_EQ (sound->getEnvelope().attack, 0.2f);
    EXPECT_FLOAT_EQ (sound->getEnvelope().release, 0.3f);
    EXPECT_EQ (sound->getRoundRobinGroup(), 1);
}

TEST (KavrinoSound, ShortFileIsKeptWholeWithSilentGuard)
{
    const auto audio = makeConstant (10, 0.5f);
    // The limit of 10 s is 441000 samples here, so the 10 samples of the file decide the length.
    auto sound = build (audio, 44100.0, 10.0, false);
    EXPECT_EQ (sound->getLength(), 10);
    ASSERT_EQ (sound->getAudioData()->getNumSamples(), 14);
    EXPECT_EQ (sound->getAudioData()->getSample (0, 9), 0.5f);
    EXPECT_EQ (sound->getAudioData()->getSample (0, 10), 0.0f);
}

TEST (KavrinoSound, ReversingLeavesTheGuardSamplesInPlace)
{
    const auto audio = makeRamp (20);
    auto sound = build (audio, 1.0, 16.0, true); // keeps 16 of 20
    const auto& data = *sound->getAudioData();
    ASSERT_EQ (data.getNumSamples(), 20);
    // Only the 16 kept samples are mirrored: index 0 holds 15 and index 15 holds 0, while 16 to 19
    // keep their file order.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (data.getSample (0, i), (float) (15 - i));
    for (int i = 16; i < 20; ++i)
        EXPECT_EQ (data.getSample (0, i), (float) i);
}

TEST (KavrinoSound, KeepsAtMostTwoChannels)
{
    juce::AudioBuffer<float> audio (4, 8);
    // A different value per channel shows that the first two channels are taken as they are, not
    // mixed.
    for (int c = 0; c < 4; ++c)
        juce::FloatVectorOperations::fill (audio.getWritePointer (c), (float) (c + 1), 8);

    auto sound = build (audio, 48000.0, 1.0, false);
    ASSERT_EQ (sound->getAudioData()->getNumChannels(), 2);
    EXPECT_EQ (sound->getAudioData()->getSample (0, 3), 1.0f);
    EXPECT_EQ (sound->getAudioData()->getSample (1, 3), 2.0f);
}

TEST (KavrinoSound, ReaderWithoutAudioLeavesNoData)
{
    // Either cause is enough alone: a rate of zero with 100 samples, or a valid rate with no
    // samples.
    for (auto [rate, length] : { std::pair<double, int>{ 0.0, 100 }, { 48000.0, 0 } })
    {
        const auto audio = makeConstant (length);
        auto sound = build (audio, rate, 10.0, false);
        EXPECT_EQ (sound->getAudioData(), nullptr);
        EXPECT_EQ (sound->getLength(), 0);
        EXPECT_FLOAT_EQ (sound->getEnvelope().attack, 0.01f); // the record keeps its defaults
    }
}

TEST (KavrinoSound, AppliesToItsKeysOnEveryChannel)
{
    auto sound = build (makeConstant (8), 48000.0, 1.0, false);
    EXPECT_FALSE (sound->appliesToNote (47));
    EXPECT_TRUE (sound->appliesToNote (48));
    EXPECT_TRUE (sound->appliesToNote (72));
    EXPECT_FALSE (sound->appliesToNote (73));
    EXPECT_FALSE (sound->appliesToNote (-1));
    EXPECT_TRUE (sound->appliesToChannel (1));
    EXPECT_TRUE (sound->appliesToChannel (16));
}

TEST (KavrinoSound, FileShorterThanItsHeaderSaysKeepsWhatItHoldsWithSilentGuard)
{
    // A 16-bit stereo file of 100 frames whose data is cut after 60: the header still says 100.
    const juce::TemporaryFile temp (".wav");
    juce::AudioBuffer<float> audio (2, 100);
    for (int i = 0; i < 100; ++i)
    {
        // k/128 is a whole number of 16-bit steps (256 times k), so the values survive the file
        // exactly and can be compared with ASSERT_EQ. Starting at 1 keeps real frames apart from
        // silence.
        audio.setSample (0, i, (float) (i + 1) / 128.0f);
        audio.setSample (1, i, -(float) (i + 1) / 128.0f);
    }

    {
        auto stream = std::make_unique<juce::FileOutputStream> (temp.getFile());
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (stream.get(), 48000.0, 2, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        // The writer owns the stream once it has been created, so the unique_ptr lets go only
        // after the null check. Both are gone at the end of this block, which completes the file
        // before it is read back.
        stream.release();
        writer->writeFromAudioSampleBuffer (audio, 0, 100);
    }

    juce::MemoryBlock bytes;
    ASSERT_TRUE (temp.getFile().loadFileAsData (bytes));
    // A frame is 2 channels of 2 bytes, so 40 frames are 160 bytes off the end.
    bytes.setSize (bytes.getSize() - 40 * 4);
    ASSERT_TRUE (temp.getFile().replaceWithData (bytes.getData(), bytes.getSize()));

    auto reader = SafeAudioOpener::openFile (temp.getFile());
    ASSERT_NE (reader, nullptr);
    KavrinoSound sound (0, 0, 0, "cut", *reader, makeNoteRangeSet ({ 0, 127 }), makeNoteRangeSet ({ 0, 127 }),
                        60, 0.1, 0.1, 10.0, 0.0f, false);

    ASSERT_EQ (sound.getLength(), 60);
    const auto& data = *sound.getAudioData();
    ASSERT_EQ (data.getNumSamples(), 64);
    for (int i = 0; i < 60; ++i)
    {
        ASSERT_EQ (data.getSample (0, i), audio.getSample (0, i)) << i;
        ASSERT_EQ (data.getSample (1, i), audio.getSample (1, i)) << i;
    }
    for (int c = 0; c < 2; ++c)
        for (int i = 60; i < 64; ++i)
            EXPECT_EQ (data.getSample (c, i), 0.0f) << c << " " << i;
}
