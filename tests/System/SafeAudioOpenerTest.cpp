/*
 * Opens sample files through SafeAudioOpener and compares the reader's rate, channels, length and
 * samples with known values. Good files come from the corpus folder and damaged ones from the
 * reproducers folder; the latter must either be refused with a reason or give finite, bounded
 * samples. Lossless files are compared sample by sample with the tone that seedTone computes,
 * lossy ones by their level through rms. The Ogg tests join rewritten streams in memory into
 * chains and watch the heap for losses. The final test checks the limits on rate, channels and
 * frames without opening a file.
 */
#include <System/SafeAudioOpener.h>

#include "TestPaths.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <cmath>
#include <malloc.h>

namespace
{
// Goes up two levels from the fixtures folder: with /x/tests/fixtures the file is
// /x/fuzz/corpus/audio_file/name. The kind is the folder below fuzz, "corpus" or "reproducers".
juce::File audioInput (const char* kind, const char* name)
{
    return juce::File (KAVRINO_FIXTURES_DIR)
        .getParentDirectory()
        .getSiblingFile ("fuzz")
        .getChildFile (kind)
        .getChildFile ("audio_file")
        .getChildFile (name);
}

// What the seed script writes in every channel: 0.5 * sin(2 pi 441 t + channel).
float seedTone (int frame, int channel, double rate)
{
    // Adding the channel number as a phase makes the channels differ, so swapped ones are noticed:
    // at frame 0 channel 0 is 0 and channel 1 about 0.42.
    return (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 441.0 * frame / rate + channel));
}

// Reads the whole file into one buffer. The length is narrowed to int, so this suits only short
// files, and the reader must not be null.
juce::AudioBuffer<float> readAll (juce::AudioFormatReader& reader)
{
    juce::AudioBuffer<float> all ((int) reader.numChannels, (int) reader.lengthInSamples);
    EXPECT_TRUE (reader.read (&all, 0, all.getNumSamples(), 0, true, true));
    return all;
}

// Level over the frames from "from" up to but not including "to". An empty range gives 0, since
// the divisor is at least 1.
double rms (const juce::AudioBuffer<float>& buffer, int channel, int from, int to)
{
    double sum = 0;
    for (int i = from; i < to; ++i)
        sum += (double) buffer.getSample (channel, i) * buffer.getSample (channel, i);
    return std::sqrt (sum / juce::jmax (1, to - from));
}

struct SeedCase
{
    const char* name;
    double rate;
    int channels;
    int frames;
    float tolerance; // of each sample against the tone; 0 for lossy files, checked by level instead
};
} // namespace

TEST (SafeAudioOpener, EverySeedOpensWithItsShapeAndTheValuesWritten)
{
    // The tolerances follow the sample format. A 16-bit step is about 3.1e-5, so 1e-4 allows some
    // three steps; a 24-bit step is about 1.2e-7, so 1e-6 allows about eight.
    const SeedCase cases[] = {
        { "mono16.wav", 44100, 1, 200, 1.0e-4f },
        { "mono24.wav", 48000, 1, 200, 1.0e-6f },
        { "stereo_float.wav", 44100, 2, 200, 1.0e-7f },
        { "stereo16.wav", 22050, 2, 200, 1.0e-4f },
        { "stereo16.aiff", 44100, 2, 200, 1.0e-4f },
        { "mono16_sowt.aifc", 32000, 1, 200, 1.0e-4f },
        { "mono_float.aifc", 44100, 1, 200, 1.0e-7f },
        { "mono16.flac", 44100, 1, 3000, 1.0e-4f },
        { "stereo24.flac", 48000, 2, 3000, 1.0e-6f },
        { "unstated_length.flac", 44100, 1, 3000, 1.0e-4f },
        { "mono.mp3", 44100, 1, 3000, 0 },
        { "joint_stereo.mp3", 44100, 2, 3000, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::String error;
        auto reader = SafeAudioOpener::openFile (audioInput ("corpus", c.name), &error);
        // Fatal, because the reader is used right below.
        ASSERT_NE (reader, nullptr) << error;
        EXPECT_TRUE (error.isEmpty());
        EXPECT_EQ (reader->sampleRate, c.rate);
        EXPECT_EQ ((int) reader->numChannels, c.channels);
        EXPECT_EQ (reader->lengthInSamples, c.frames);

        const auto all = readAll (*reader);
        for (int channel = 0; channel < c.channels; ++channel)
        {
            // For lossy files 500 frames are left out at both ends. Frames 500 to 2500 hold 20
            // whole cycles of the tone, 100 frames each at 44100, so the level should be near 0.5
            // / sqrt(2), about 0.354.
            if (c.tolerance > 0)
            {
                for (int i = 0; i < c.frames; ++i)
                    ASSERT_NEAR (all.getSample (channel, i), seedTone (i, channel, c.rate), c.tolerance) << i;
            }
            else
            {
                // Lossy: the level of the tone away from the ends.
                EXPECT_NEAR (rms (all, channel, 500, c.frames - 500), 0.5 / std::sqrt (2.0), 0.05);
            }
        }
    }
}

TEST (SafeAudioOpener, AnyRangeReadsAsTheSameFramesReadInOrder)
{
    for (const char* name :
         { "stereo16.wav", "stereo16.aiff", "stereo24.flac", "joint_stereo.mp3", "vorbis.ogg" })
    {
        SCOPED_TRACE (name);
        auto reader = SafeAudioOpener::openFile (audioInput ("corpus", name));
        ASSERT_NE (reader, nullptr);
        const auto all = readAll (*reader);
        const int length = all.getNumSamples();
        // Lossless formats must repeat the very same values after a jump. A lossy decoder may
        // resume from a slightly different state, so it is given a small margin.
        const bool lossy = juce::String (name).endsWith (".mp3") || juce::String (name).endsWith (".ogg");

        // Backwards, forwards, the last frames and past the end.
        for (const int start : { length * 2 / 3, length / 5, length - 7, 3, length / 2 })
        {
            // Its samples start out undefined, so zeros past the end have to be written by the
            // reader.
            juce::AudioBuffer<float> part (all.getNumChannels(), 50);
            ASSERT_TRUE (reader->read (&part, 0, 50, start, true, true));
            for (int channel = 0; channel < all.getNumChannels(); ++channel)
                for (int i = 0; i < 50; ++i)
                {
                    // With 200 frames, the start at length - 7 is 193: seven frames come from the
                    // file and the other 43 must be silent.
                    const float expected = start + i < length ? all.getSample (channel, start + i) : 0.0f;
                    ASSERT_NEAR (part.getSample (channel, i), expected, lossy ? 2.0e-3f : 0.0f)
                        << "from " << start << " frame " << i;
                }
        }
    }
}

TEST (SafeAudioOpener, DamagedFilesAreRefusedWithAReasonOrReadSafely)
{
    struct Case
    {
        const char* name;
        bool opens;
        juce::int64 frames; // when it opens
    };
    // Damage does not always mean refusal: where a row says true, the file must open with exactly
    // the number of frames stated.
    const Case cases[] = {
        { "comt_count.aiff", false, 0 },        { "mark_count.aiff", false, 0 },
        { "chunk_past_end.wav", false, 0 },     { "data_past_end.wav", true, 50 },
        { "cue_count.wav", true, 50 },          { "rate_zero.wav", false, 0 },
        { "rate_4ghz.wav", false, 0 },          { "no_channels.wav", false, 0 },
        { "200_channels.wav", false, 0 },       { "ogg_subformat.wav", false, 0 },
        { "intensity_stereo.mp3", true, 3000 }, { "negative_samples.flac", true, 3000 },
        { "truncated.flac", true, 3000 },       { "length_lie.flac", false, 0 },
        { "header_only.ogg", false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::String error;
        auto reader = SafeAudioOpener::openFile (audioInput ("reproducers", c.name), &error);
        // Compares in both directions, so a file that opens against expectation fails as well.
        ASSERT_EQ (reader != nullptr, c.opens) << error;
        if (reader == nullptr)
        {
            EXPECT_TRUE (error.isNotEmpty());
            continue;
        }
        EXPECT_EQ (reader->lengthInSamples, c.frames);
        const auto all = readAll (*reader);
        // NaN and infinity fail the first test. The bound of 1.5 leaves room for samples somewhat
        // above full scale but catches wild values.
        for (int channel = 0; channel < all.getNumChannels(); ++channel)
            for (int i = 0; i < all.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (all.getSample (channel, i)) &&
                             std::abs (all.getSample (channel, i)) <= 1.5f);
    }

    // A malformed Ogg stream, a file that is no audio and a missing file.
    juce::String error;
    EXPECT_EQ (SafeAudioOpener::openFile (audioInput ("reproducers", "missing.wav"), &error), nullptr);
    EXPECT_TRUE (error.isNotEmpty());
    const juce::String text ("not audio at all");
    EXPECT_EQ (SafeAudioOpener::openMemory (text.toRawUTF8(), text.getNumBytesAsUTF8(), &error), nullptr);
    EXPECT_TRUE (error.isNotEmpty());
    // Opening may fail or succeed here; if it succeeds, the whole stream must also be readable.
    if (auto reader = SafeAudioOpener::openFile (audioInput ("reproducers", "malformed.ogg")))
        readAll (*reader);
}

TEST (SafeAudioOpener, FlacWithNegativeSamplesReadsTheirValues)
{
    // Real FLAC files hold negative samples; the sanitizer builds read them too.
    auto reader = SafeAudioOpener::openFile (audioInput ("reproducers", "negative_samples.flac"));
    ASSERT_NE (reader, nullptr);
    const auto all = readAll (*reader);
    int negatives = 0;
    for (int i = 0; i < all.getNumSamples(); ++i)
    {
        ASSERT_NEAR (all.getSample (0, i), seedTone (i, 0, 44100), 1.0e-4f);
        // The tone swings between -0.5 and 0.5 and lies below -0.1 for about 44 of every 100
        // frames. That makes roughly 1300 of the 3000, well above the 1000 asked for.
        negatives += all.getSample (0, i) < -0.1f ? 1 : 0;
    }
    EXPECT_GT (negatives, 1000);
}

TEST (SafeAudioOpener, StreamsOfUnknownLengthAndTheOggOnlyPathOpen)
{
    // Passes everything on to a memory stream except the length, which it gives as -1, JUCE's
    // value for unknown. The inner stream refers to the block without copying it, so the block has
    // to outlive the stream.
    struct UnsizedStream final : public juce::InputStream
    {
        explicit UnsizedStream (const juce::MemoryBlock& b)
            : inner (b, false)
        {
        }
        juce::int64 getTotalLength() override { return -1; }
        bool isExhausted() override { return inner.isExhausted(); }
        int read (void* dest, int n) override { return inner.read (dest, n); }
        juce::int64 getPosition() override { return inner.getPosition(); }
        bool setPosition (juce::int64 p) override { return inner.setPosition (p); }
        juce::MemoryInputStream inner;
    };

    juce::MemoryBlock flac, ogg;
    ASSERT_TRUE (audioInput ("corpus", "mono16.flac").loadFileAsData (flac));
    ASSERT_TRUE (audioInput ("corpus", "vorbis.ogg").loadFileAsData (ogg));

    auto reader = SafeAudioOpener::openStream (std::make_unique<UnsizedStream> (flac));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 3000);

    juce::String error;
    // The same FLAC data opened above is refused here, because this way in takes Ogg Vorbis alone.
    EXPECT_EQ (
        SafeAudioOpener::openOggVorbis (std::make_unique<juce::MemoryInputStream> (flac, false), &error),
        nullptr);
    EXPECT_TRUE (error.isNotEmpty());
    auto vorbis = SafeAudioOpener::openOggVorbis (std::make_unique<juce::MemoryInputStream> (ogg, false));
    ASSERT_NE (vorbis, nullptr);
    // Only shows that the decoded sound is not silence; no exact values are expected of it.
    EXPECT_GT (rms (readAll (*vorbis), 0, 0, (int) vorbis->lengthInSamples), 0.01);
}

namespace
{
/** The Ogg stream again with every page given another serial number; with breakHeaders the
    comment header (the first packet of the second page) is no longer one. Checksums are set
    anew, so each page still reads. */
juce::MemoryBlock reserialisedOgg (const juce::MemoryBlock& stream, ogg_uint32_t serial, bool breakHeaders)
{
    juce::MemoryBlock out;
    ogg_sync_state sync;
    ogg_sync_init (&sync);
    // The buffer belongs to libogg. ogg_sync_wrote has to follow the copy, as it tells the library
    // how many bytes are now valid.
    auto* buffer = ogg_sync_buffer (&sync, (long) stream.getSize());
    std::memcpy (buffer, stream.getData(), stream.getSize());
    ogg_sync_wrote (&sync, (long) stream.getSize());

    ogg_page page;
    for (int index = 0; ogg_sync_pageout (&sync, &page) == 1; ++index)
    {
        // The page only points into the library's buffer, so header and body are copied before
        // they are changed.
        std::vector<unsigned char> header (page.header, page.header + page.header_len);
        std::vector<unsigned char> body (page.body, page.body + page.body_len);
        // The serial number sits in bytes 14 to 17 of a page header, lowest byte first: 0x5eed
        // becomes ed 5e 00 00.
        for (int i = 0; i < 4; ++i)
            header[(size_t) (14 + i)] = (unsigned char) (serial >> (8 * i));
        // A Vorbis comment header starts with the type byte 3, so with 7 the packet is not
        // recognised as one.
        if (breakHeaders && index == 1 && ! body.empty())
            body[0] = 0x07;

        ogg_page changed{ header.data(), (long) header.size(), body.data(), (long) body.size() };
        // Has to come after all changes, because the checksum covers header and body. With the old
        // one the page would be dropped as corrupt and the changed header never looked at.
        ogg_page_checksum_set (&changed);
        out.append (header.data(), header.size());
        out.append (body.data(), body.size());
    }

    ogg_sync_clear (&sync);
    return out;
}
} // namespace

TEST (SafeAudioOpener, AChainedOggWhoseLaterLinkDoesNotOpenIsRefusedAndLosesNoMemory)
{
    juce::MemoryBlock single;
    ASSERT_TRUE (audioInput ("corpus", "vorbis.ogg").loadFileAsData (single));

    // The stream refers to the bytes without copying them, so a block passed in must live as long
    // as the reader returned.
    const auto open = [] (const juce::MemoryBlock& bytes)
    { return SafeAudioOpener::openOggVorbis (std::make_unique<juce::MemoryInputStream> (bytes, false)); };

    // Two good links of one shape play one after the other.
    auto chain = single;
    // The links of a chain need serial numbers that differ, hence a rewritten copy and not the
    // same bytes twice.
    const auto goodLink = reserialisedOgg (single, 0x5eed, false);
    chain.append (goodLink.getData(), goodLink.getSize());
    const auto one = open (single);
    const auto two = open (chain);
    ASSERT_NE (one, nullptr);
    ASSERT_NE (two, nullptr);
    EXPECT_EQ (two->lengthInSamples, 2 * one->lengthInSamples);

    // A second link whose headers do not read: refused, and the decoder keeps nothing of it.
    auto broken = single;
    const auto badLink = reserialisedOgg (single, 0x5eed, true);
    broken.append (badLink.getData(), badLink.getSize());
    EXPECT_EQ (open (broken), nullptr);

    // Measured after one refused open, so memory set aside once on first use is already counted.
    // The two good readers stay alive throughout and do not shift the difference.
    const auto before = mallinfo2().uordblks;
    int opened = 0;
    // Repeated often enough to stand out from noise: at 24 bytes per open, 2000 losses add up to
    // 48000 bytes, well over the 16384 allowed below.
    for (int i = 0; i < 2000; ++i)
        opened += open (broken) != nullptr ? 1 : 0;
    EXPECT_EQ (opened, 0);
    // A lost serial-number list is a chunk of at least 24 bytes per open.
    EXPECT_LT (mallinfo2().uordblks, before + 16 * 1024);
}

TEST (SafeAudioOpener, ShapesOutsideTheLimitsAreRefused)
{
    // An empty text means accepted. The limits themselves are included: rates from 1000 to 768000,
    // 1 to 8 channels, 1 to maxFrames frames.
    EXPECT_TRUE (SafeAudioOpener::checkShape (44100, 2, 100).isEmpty());
    EXPECT_TRUE (SafeAudioOpener::checkShape (1000, 1, 1).isEmpty());
    EXPECT_TRUE (SafeAudioOpener::checkShape (768000, 8, SafeAudioOpener::maxFrames).isEmpty());
    // Each row breaks a single limit and keeps the other two values valid, so no check can hide
    // the absence of another.
    for (const auto& [rate, channels, frames] : { std::tuple<double, int, juce::int64>{ 999, 1, 10 },
                                                  { 768001, 1, 10 },
                                                  { 1.07e9, 1, 10 },
                                                  { 44100, 0, 10 },
                                                  { 44100, 9, 10 },
                                                  { 44100, 1, 0 },
                                                  { 44100, 1, SafeAudioOpener::maxFrames + 1 } })
        EXPECT_TRUE (SafeAudioOpener::checkShape (rate, channels, frames).isNotEmpty())
            << rate << " " << channels;

    // The extension counts in capitals too.
    EXPECT_TRUE (SafeAudioOpener::hasAudioFileExtension (juce::File ("/a/b.WAV")));
    EXPECT_FALSE (SafeAudioOpener::hasAudioFileExtension (juce::File ("/a/b.txt")));
    EXPECT_TRUE (SafeAudioOpener::wildcard().contains ("*.flac"));
}
