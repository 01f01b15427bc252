/*
 * Checks the import helpers that derive a root note from a name, a text or recorded audio, and a
 * loop from a WAV's sampler chunk. Most tests walk a table of inputs and expected results, with -1
 * standing for no note. The audio tests build their samples in memory, write them to a fresh
 * folder and hand the helpers the file, so encoding and decoding are part of what is tested. The
 * last test writes its WAV header byte by byte, because it needs sizes that disagree with the
 * data.
 */
#include "Mapping/SampleImport.h"
#include "Mapping/SampleImportFixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <climits>

using namespace SampleImportFixtures;

TEST (SampleImportTest, NoteNamesGiveMidiNotesWithCarryAndRange)
{
    const struct
    {
        const char* name;
        // Notes count from C-1 = 0, so A#2 is (2 + 1) * 12 + 10 = 46. Accidentals carry across the
        // octave: B#3 is 48 + 12 = 60 and Cb4 is 60 - 1 = 59. G#9 would be 128, one past the MIDI
        // range, so it gives -1.
        int note;
    } cases[] = {
        { "C4", 60 },           { "C-1", 0 },
        { "G9", 127 },          { "B3", 59 },
        { "A#2", 46 },          { "Ab4", 68 },
        { "e4", 64 },           { "AB4", 68 },
        { "B#3", 60 },          { "Cb4", 59 },
        { "C 4", 60 },          { "C+4", 60 },
        { "C4xyz", 60 },        { "G#9", -1 },
        { "Cb-1", -1 },         { "C-2", -1 },
        { "C10", -1 },          { "C", -1 },
        { "C#", -1 },           { "Cb", -1 },
        { "H4", -1 },           { "Cx", -1 },
        { "C#x", -1 },          { "", -1 },
        { "C99999999999", -1 }, { "C-99999999999", -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (noteNameToNumber (c.name), c.note) << c.name;
}

TEST (SampleImportTest, TextGivesItsFirstNoteNameOnly)
{
    // A letter counts only when an octave follows: the B of "Bass" is passed over and G#1 gives 2
    // * 12 + 8 = 32. "c10" must not be cut down to C1.
    const struct
    {
        const char* text;
        int note;
    } cases[] = {
        { "Strings_A#2", 46 },
        { "Vox_Ab4", 68 },
        { "Pad e4", 64 },
        { "Piano_C4", 60 },
        { "Piano_C4.wav", 60 },
        { "Bass_G#1_and_C4", 32 },
        // e-3 comes first and is out of range; the C4 after it is not tried.
        { "Tone-3 C4", -1 },
        { "Tone-3", -1 },
        { "c10", -1 },
        { "Zed", -1 },
        { "Piano", -1 },
        { "", -1 },
        { "Fl\xc3\xb6te_D3", 50 },
    };

    // The explicit UTF-8 conversion is needed for the row with non-ASCII bytes; a plain char
    // pointer is meant for ASCII.
    for (const auto& c : cases)
        EXPECT_EQ (noteNumberFromText (juce::String::fromUTF8 (c.text)), c.note) << c.text;
}

TEST (SampleImportTest, PitchIsFoundInClearTonesOnly)
{
    const auto folder = TestSupport::freshFolder ("pitch-detection");
    // The fixed seed gives the same noise on each run, so the result cannot vary.
    juce::Random random (42);
    juce::AudioBuffer<float> noise (1, 44100);
    for (int i = 0; i < noise.getNumSamples(); ++i)
        noise.setSample (0, i, random.nextFloat() - 0.5f);

    // Eight harmonics falling as 1/k: the period, not a strong overtone, gives the note.
    juce::AudioBuffer<float> rich (1, 44100);
    rich.clear();
    // The amplitudes sum to about 0.3 * 2.72 = 0.82, so the mix stays below full scale and the
    // 16-bit file does not clip.
    for (int k = 1; k <= 8; ++k)
        rich.addFrom (0, 0, sine (110.0 * k, 44100.0, 44100, 0.3f / (float) k), 0, 0, 44100);

    juce::AudioBuffer<float> lateTone (1, 88200);
    lateTone.clear();
    lateTone.copyFrom (0, 44100, sine (440.0, 44100.0, 44100, 0.5f), 0, 0, 44100);

    const struct
    {
        const char* label;
        juce::AudioBuffer<float> data;
        double rate;
        // Expected notes are the nearest to 69 + 12 * log2(f / 440): 1000 Hz gives 83.2, hence 83.
        // The quiet sine has an RMS of 0.0006 / 1.414, about 0.00042, just under the limit its
        // label names.
        int note;
    } cases[] = {
        { "440 Hz", sine (440.0, 44100.0, 44100), 44100.0, 69 },
        { "220 Hz stereo", sine (220.0, 44100.0, 44100, 0.5f, 2), 44100.0, 57 },
        { "middle C at 48 kHz", sine (261.63, 48000.0, 48000), 48000.0, 60 },
        { "1 kHz, one window only", sine (1000.0, 44100.0, 4096), 44100.0, 83 },
        { "80 Hz", sine (82.41, 44100.0, 44100), 44100.0, 40 },
        { "110 Hz with overtones", rich, 44100.0, 45 },
        { "tone after a second of silence", lateTone, 44100.0, 69 },
        { "shorter than 2048 frames", sine (440.0, 44100.0, 2000), 44100.0, -1 },
        { "quieter than RMS 0.0005", sine (440.0, 44100.0, 44100, 0.0006f), 44100.0, -1 },
        { "silence", sine (0.0, 44100.0, 44100), 44100.0, -1 },
        { "noise", noise, 44100.0, -1 },
    };

    int index = 0;
    for (const auto& c : cases)
    {
        const auto file =
            writeWav (folder.getChildFile ("tone" + juce::String (index++) + ".wav"), c.data, c.rate);
        EXPECT_EQ (detectRootKeyFromAudio (file), c.note) << c.label;
    }

    const auto text = folder.getChildFile ("text.wav");
    ASSERT_TRUE (text.replaceWithText ("not audio"));
    EXPECT_EQ (detectRootKeyFromAudio (text), -1);
    EXPECT_EQ (detectRootKeyFromAudio (folder.getChildFile ("missing.wav")), -1);
}

TEST (SampleImportTest, SamplerChunkLoopsAreReadAndKeptInsideTheFile)
{
    const auto folder = TestSupport::freshFolder ("loop-info");
    constexpr int length = 4000;
    const auto data = sine (440.0, 44100.0, length);

    const struct
    {
        const char* start;
        const char* end;
        // Ranges are half-open, so { 3999, 4000 } is the single last frame. "-5" is stored as
        // 4294967291, which caps the start at 3999; the end of 100 then lies before it, leaving
        // one frame.
        juce::Range<int> loop;
    } cases[] = {
        { "1000", "3000", { 1000, 3000 } },
        { "0", "9000", { 0, length } },     // the end is capped at the length
        { "5000", "6000", { 3999, 4000 } }, // the start is capped at the last frame
        { "2000", "2000", { 2000, 2001 } }, // an end not after the start gives one frame
        { "2000", "100", { 2000, 2001 } },
        { "-5", "100", { 3999, 4000 } }, // the chunk stores unsigned numbers
    };

    int index = 0;
    for (const auto& c : cases)
    {
        const auto file = writeWav (folder.getChildFile ("loop" + juce::String (index++) + ".wav"), data,
                                    44100.0, samplerLoop (c.start, c.end));
        // A new object for each row keeps one file's loop from hiding a failure to read the next.
        SampleLoopInfo info;
        readLoopInfo (file, info);
        EXPECT_EQ (info.length, length) << c.start << ".." << c.end;
        EXPECT_EQ (info.fullRange, juce::Range<int> (0, length));
        EXPECT_TRUE (info.hasLoop);
        EXPECT_EQ (info.loopRange, c.loop) << c.start << ".." << c.end;
    }

    SampleLoopInfo plain;
    readLoopInfo (writeWav (folder.getChildFile ("plain.wav"), data), plain);
    EXPECT_EQ (plain.length, length);
    EXPECT_FALSE (plain.hasLoop);
    // Without a loop, the loop range still covers the whole file.
    EXPECT_EQ (plain.loopRange, juce::Range<int> (0, length));

    // A file no reader opens keeps the length at 0.
    const auto text = folder.getChildFile ("text.wav");
    ASSERT_TRUE (text.replaceWithText ("not audio"));
    SampleLoopInfo unreadable;
    readLoopInfo (text, unreadable);
    EXPECT_EQ (unreadable.length, 0);
    EXPECT_FALSE (unreadable.hasLoop);
}

TEST (SampleImportTest, AHeaderThatClaimsBillionsOfFramesReadsNoMoreThanSeconds)
{
    // 8-bit mono, its data chunk claiming 4 GB, 64 real bytes of a loud square wave: at 768 kHz
    // only the frames the bytes hold are read; at 500 MHz (two seconds would be a billion frames)
    // the rate alone refuses it.
    for (const int rate : { 768000, 500000000 })
    {
        SCOPED_TRACE (rate);
        juce::MemoryOutputStream bytes;
        bytes.write ("RIFF", 4);
        // JUCE's writeInt and writeShort are little-endian, as RIFF requires.
        bytes.writeInt ((int) 0xfffffff8u);
        bytes.write ("WAVEfmt ", 8);
        bytes.writeInt (16);
        bytes.writeShort (1);
        bytes.writeShort (1);
        bytes.writeInt (rate);
        // Bytes per second equal the sample rate, since a mono 8-bit frame is one byte.
        bytes.writeInt (rate);
        bytes.writeShort (1);
        bytes.writeShort (8);
        bytes.write ("data", 4);
        // This claims 4294967232 frames, more than a signed 32-bit int can hold.
        bytes.writeInt ((int) 0xffffffc0u);
        // 8-bit WAV samples are unsigned around 128, so 0x10 and 0xf0 lie 112 below and above the
        // centre.
        for (int i = 0; i < 64; ++i)
            bytes.writeByte ((char) (i % 8 < 4 ? 0x10 : 0xf0));

        const auto file = TestSupport::freshFolder ("hostile-header").getChildFile ("huge.wav");
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getDataSize()));

        EXPECT_EQ (detectRootKeyFromAudio (file), -1);
        SampleLoopInfo info;
        readLoopInfo (file, info);
        // The length follows the 64 bytes present, not the claimed size; a refused rate leaves it
        // at 0.
        EXPECT_EQ (info.length, rate == 768000 ? 64 : 0);
        EXPECT_FALSE (info.hasLoop);
    }
}
