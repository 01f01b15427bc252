/*
 * Exercises the path by which audio files dropped at run time become playable sounds, from helper
 * functions up to a whole processor. The early tests feed file names, frequencies and generated
 * WAV files to the note parser, the pitch detector and the key range splitter. The later ones drop
 * files on the keyboard or on a single pad, then compare the working preset, the drop record, the
 * synthesiser's sounds and the log, which have to agree. Fixture files share one folder and are
 * rewritten by name, so a test writes what it needs before loading it. Tests that build a
 * processor create their ScopedResources first.
 */
#include "ExportedPluginProcessor.h"
#include "ProcessorLog.h"
#include "RuntimeSampleDrops.h"
#include "ShellFixtures.h"
#include "ShellIdentity.h"
#include "SimpleSamplerSound.h"
#include "SimpleSamplerVoice.h"

#include "Parameters/Identifiers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
using ShellFixtures::LogMark;
using ShellFixtures::samplerSounds;
using ShellFixtures::ScopedResources;
// Creates the folder on demand, so the helpers can be called in any order. File names are reused
// between tests, for example "Piano C4.wav" with 4410 and later 3000 frames, so a fixture holds
// its content only until the next write under that name.
juce::File runtimeDropFolder()
{
    auto folder = TestSupport::testHome().getChildFile ("drop-fixtures");
    folder.createDirectory();
    return folder;
}

// Writes 24-bit WAV and reports failure instead of asserting, so each caller picks between EXPECT
// and ASSERT. The writer is a local object: its destructor completes the file and closes the
// stream before the caller reads it back.
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate)
{
    // A FileOutputStream on an existing file starts at its end, so without this delete a rewritten
    // fixture such as "pitch.wav" would keep its old audio in front.
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
        new juce::FileOutputStream (file), rate, (unsigned int) audio.getNumChannels(), 24, {}, 0));

    return writer != nullptr && writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

// Gives all channels the same sine at half of full scale. The phase is computed in double from the
// frame number, so no rounding error builds up over a long file. The default of 22050 frames is
// half a second at 44100 Hz.
juce::File writeSine (const juce::String& name, double hz, double rate = 44100.0, int frames = 22050,
                      int channels = 1)
{
    juce::AudioBuffer<float> audio (channels, frames);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < frames; ++i)
            audio.setSample (ch, i,
                             0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / rate));

    auto file = runtimeDropFolder().getChildFile (name);
    // EXPECT is used because gtest's ASSERT macros return without a value and so cannot be used in
    // a function that returns a file.
    EXPECT_TRUE (writeWav (file, audio, rate)) << name;
    return file;
}

// Silence gives the pitch detector nothing to find, so a silent file with no note in its name ends
// up on the default mapping. Zero frames is a valid argument and gives a WAV with a header but no
// audio, which the loaders are expected to refuse.
juce::File writeSilence (const juce::String& name, int frames)
{
    juce::AudioBuffer<float> audio (1, frames);
    audio.clear();
    auto file = runtimeDropFolder().getChildFile (name);
    EXPECT_TRUE (writeWav (file, audio, 44100.0)) << name;
    return file;
}

// The content is never audio, whatever the extension. With ".txt" the file fails the extension
// check, while with ".wav" it passes that check and fails only when it is decoded, so one helper
// reaches both rejection stages.
juce::File writeDropText (const juce::String& name)
{
    auto file = runtimeDropFolder().getChildFile (name);
    file.replaceWithText ("this is not audio");
    return file;
}

// Returns the first match in the order of samplerSounds, so where ranges overlap the earlier sound
// wins. Callers either check for nullptr or have already asserted which sounds exist.
SimpleSamplerSound* soundForNote (ExportedPluginProcessor& processor, int note)
{
    for (auto* s : samplerSounds (processor))
        if (s->appliesToNote (note))
            return s;
    return nullptr;
}

// Looks at direct children only and keeps their order, leaving out other node types such as OSC.
// The returned trees are handles on the same nodes, not copies.
juce::Array<juce::ValueTree> sampleNodesOf (const juce::ValueTree& layer)
{
    juce::Array<juce::ValueTree> result;
    for (const auto& child : layer)
        if (child.hasType (IDs::SAMPLE))
            result.add (child);
    return result;
}

// Shows only the lowest and highest key, as in "0..58", so a gap inside the set would not be seen.
// An empty set gives "-1..-1".
juce::String noteRangeOf (const SimpleSamplerSound& sound)
{
    const auto& notes = sound.getMidiNotes();
    return juce::String (notes.findNextSetBit (0)) + ".." + juce::String (notes.getHighestBit());
}
} // namespace

//==============================================================================
TEST (RuntimeDropNames, NoteNamesInFileNames)
{
    // Middle C is C4 = 60, so Eb2 is 12 * 3 + 3 = 39. A name has to stand apart from other
    // letters, which is why the "CK-1" in KICK does not count, and it needs an octave, which rules
    // out "Db" and "E-". G#9 would be 128 and is refused. In "A10_C3" the A10 would be 141, so the
    // search goes on and finds C3 = 48. The long run of digits checks that a huge octave is
    // refused rather than wrapped into range.
    const std::vector<std::pair<const char*, int>> cases{
        { "Piano C4.wav", 60 },
        { "Piano A3.wav", 57 },
        { "Piano E4.wav", 64 },
        { "Bass_Eb2.flac", 39 },
        { "CS3.wav", 49 },
        { "C-1.wav", 0 },
        { "KICK-1.wav", -1 },
        { "G9.wav", 127 },
        { "G#9.wav", -1 },
        { "A10_C3.wav", 48 },
        { "pad f#2 soft.wav", 42 },
        { "Bb-1.aif", 10 },
        { "Strings_B3.aif", 59 },
        { "Db.wav", -1 },
        { "tone.wav", -1 },
        { "C99999999999999999.wav", -1 },
        { "C4", 60 },
        { "E-.wav", -1 },
    };

    for (const auto& [name, expected] : cases)
        EXPECT_EQ (parseNoteNameFromFileName (runtimeDropFolder().getChildFile (name)), expected) << name;
}

TEST (RuntimeDropNames, FrequencyToMidiNote)
{
    // The note is 69 + 12 * log2(hz / 440), rounded and then checked against 0..127. 8.0 Hz gives
    // about -0.38 and rounds to 0, while 7.9 Hz gives about -0.59 and rounds to -1, out of range.
    // At the top, 13000 Hz gives about 127.6, which rounds to 128. Zero, negative, NaN and
    // infinite input have no usable logarithm and must give -1 too.
    const std::vector<std::pair<double, int>> cases{
        { 440.0, 69 },
        { 261.63, 60 },
        { 8.1758, 0 },
        { 8.0, 0 },
        { 7.9, -1 },
        { 12543.85, 127 },
        { 13000.0, -1 },
        { 0.0, -1 },
        { -440.0, -1 },
        { std::numeric_limits<double>::quiet_NaN(), -1 },
        { std::numeric_limits<double>::infinity(), -1 },
    };

    for (const auto& [hz, expected] : cases)
        EXPECT_EQ (frequencyToMidiNote (hz), expected) << hz;
}

//==============================================================================
TEST (RuntimeDropPitch, DetectsTheRootOfPitchedFiles)
{
    struct Case
    {
        double hz, rate;
        int channels, expected;
    };

    // 220 Hz at 48 kHz is the case where the best lag alone is a whole period too long.
    const std::vector<Case> cases{
        { 220.0, 44100.0, 1, 57 },   { 220.0, 48000.0, 1, 57 },  { 261.63, 48000.0, 2, 60 },
        { 440.0, 44100.0, 1, 69 },   { 55.0, 44100.0, 1, 33 },   { 1046.5, 44100.0, 1, 84 },
        { 1318.51, 48000.0, 1, 88 }, { 146.83, 96000.0, 1, 50 }, { 329.63, 22050.0, 1, 64 },
    };

    for (const auto& c : cases)
    {
        // Passing the rate as the frame count makes each file one second long, so the expected
        // length below is the rate itself.
        const auto file = writeSine ("pitch.wav", c.hz, c.rate, (int) c.rate, c.channels);
        // Starts at a value the detector cannot return as a length, so the check below fails if
        // the output argument is left unwritten.
        int length = -5;
        EXPECT_EQ (detectRootNoteFromAudio (file, length), c.expected) << c.hz << " Hz at " << c.rate;
        EXPECT_EQ (length, (int) c.rate);
    }
}

// Adds eight harmonics at strength 1/k, a rough sawtooth, to check that the detector reports the
// 110 Hz fundamental (note 45, two octaves below 69) and not one of the louder overtones.
TEST (RuntimeDropPitch, ToneWithHarmonicsGivesItsFundamental)
{
    constexpr double rate = 48000.0;
    juce::AudioBuffer<float> audio (1, 48000);
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        double v = 0.0;
        for (int k = 1; k <= 8; ++k)
            v += std::sin (juce::MathConstants<double>::twoPi * 110.0 * k * i / rate) / k;
        // The eight strengths add up to about 2.72, so a factor of 0.3 keeps the peak below 0.82
        // and the file free of clipping, which would add harmonics of its own.
        audio.setSample (0, i, (float) (0.3 * v));
    }

    const auto file = runtimeDropFolder().getChildFile ("saw.wav");
    ASSERT_TRUE (writeWav (file, audio, rate));

    int length = 0;
    EXPECT_EQ (detectRootNoteFromAudio (file, length), 45);
}

TEST (RuntimeDropPitch, NoPitchInNoiseSilenceShortOrUnreadableFiles)
{
    // A fixed seed gives the same noise on each run, so the result cannot change by chance.
    // Subtracting 0.5 centres the noise around zero.
    juce::Random random (1234);
    juce::AudioBuffer<float> noise (1, 44100);
    for (int i = 0; i < noise.getNumSamples(); ++i)
        noise.setSample (0, i, random.nextFloat() - 0.5f);
    const auto noiseFile = runtimeDropFolder().getChildFile ("noise.wav");
    ASSERT_TRUE (writeWav (noiseFile, noise, 44100.0));

    struct Case
    {
        const char* what;
        juce::File file;
        int expectedLength;
    };

    // The length is reported apart from the pitch: a file that decodes returns its real frame
    // count even when no note is found, and one that cannot be opened returns 1. The two short
    // sines have a clear pitch but too few frames to measure it, so they must give -1 rather than
    // a guess.
    const std::vector<Case> cases{
        { "noise", noiseFile, 44100 },
        { "silence", writeSilence ("silence.wav", 44100), 44100 },
        { "fewer than 256 decimated samples", writeSine ("short.wav", 440.0, 44100.0, 1000), 1000 },
        { "too short a window after the onset", writeSine ("late.wav", 440.0, 44100.0, 2047), 2047 },
        { "not audio", writeDropText ("text.wav"), 1 },
        { "missing", runtimeDropFolder().getChildFile ("missing.wav"), 1 },
    };

    for (const auto& c : cases)
    {
        int length = -5;
        EXPECT_EQ (detectRootNoteFromAudio (c.file, length), -1) << c.what;
        EXPECT_EQ (length, c.expectedLength) << c.what;
    }
}

//==============================================================================
TEST (RuntimeDropKeyRanges, NeighbouringRootsSplitTheKeyboard)
{
    const auto f = [] (const char* name) { return runtimeDropFolder().getChildFile (name); };

    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, int>> input;
        std::vector<std::tuple<const char*, int, int>> expected; // name, keyStart, keyEnd in sorted order
    };

    // Neighbours meet halfway between their roots. Between 57 and 60 the middle is 58.5, so the
    // lower one ends at 58 and the upper one starts at 59. Between 60 and 64 it is exactly 62, and
    // both get that key. Equal roots meet on the root itself, which leaves "b.wav" with the single
    // key 60. The first entry always reaches down to 0 and the last up to 127.
    const std::vector<Case> cases{
        { "even distance shares the middle key",
          { { "Piano E4.wav", 64 }, { "Piano C4.wav", 60 }, { "Piano A3.wav", 57 } },
          { { "Piano A3.wav", 0, 58 }, { "Piano C4.wav", 59, 62 }, { "Piano E4.wav", 62, 127 } } },
        { "one entry covers every key", { { "x.wav", 90 } }, { { "x.wav", 0, 127 } } },
        { "equal roots sorted by name ignoring case",
          { { "c.wav", 60 }, { "b.wav", 60 }, { "A.wav", 60 } },
          { { "A.wav", 0, 60 }, { "b.wav", 60, 60 }, { "c.wav", 60, 127 } } },
        { "odd distance",
          { { "hi.wav", 61 }, { "lo.wav", 60 } },
          { { "lo.wav", 0, 60 }, { "hi.wav", 61, 127 } } },
    };

    for (const auto& c : cases)
    {
        std::vector<DroppedSampleEntry> entries;
        for (const auto& [name, root] : c.input)
        {
            DroppedSampleEntry entry;
            entry.file = f (name);
            entry.rootNote = root;
            entries.push_back (entry);
        }

        // Sorts the vector in place by root and then by name as well as filling in the ranges, so
        // the results are compared by position in the sorted order and not in input order.
        assignDroppedSampleKeyRanges (entries);
        // Must stop the test on a mismatch, because the loop below indexes the expected list with
        // positions from the entries.
        ASSERT_EQ (entries.size(), c.expected.size()) << c.what;

        for (size_t i = 0; i < entries.size(); ++i)
        {
            EXPECT_EQ (entries[i].file.getFileName(), std::get<0> (c.expected[i])) << c.what << " #" << i;
            EXPECT_EQ (entries[i].keyStart, std::get<1> (c.expected[i])) << c.what << " #" << i;
            EXPECT_EQ (entries[i].keyEnd, std::get<2> (c.expected[i])) << c.what << " #" << i;
        }
    }
}

// The layer nested in GROUP must win over the LAYER that comes later at the top level, and its
// lower-case type must still match. Comparing trees with == asks whether they are the same node,
// not whether they look alike. The start node counts as a candidate itself, and a tree without a
// layer, or an invalid one, gives an invalid result.
TEST (RuntimeDropKeyRanges, FirstLayerIsFoundDepthFirst)
{
    juce::ValueTree preset ("PRESET");
    juce::ValueTree group ("GROUP");
    juce::ValueTree nested ("layer");
    nested.setProperty ("which", "nested", nullptr);
    group.appendChild (nested, nullptr);
    preset.appendChild (group, nullptr);
    juce::ValueTree later ("LAYER");
    preset.appendChild (later, nullptr);

    EXPECT_EQ (findFirstLayer (preset), nested);
    EXPECT_EQ (findFirstLayer (later), later);
    EXPECT_FALSE (findFirstLayer (juce::ValueTree ("PRESET")).isValid());
    EXPECT_FALSE (findFirstLayer ({}).isValid());
}

//==============================================================================
TEST (RuntimeDropFiles, SupportedExtensions)
{
    // These files hold plain text, so the check depends on the extension in any letter case and
    // does not open the audio. Only the last extension counts, which is why "b.wav.bak" fails. The
    // file must also exist and must not be a folder.
    for (const auto* name : { "a.wav", "b.WAVE", "c.aif", "d.Aiff", "e.flac", "f.ogg", "g.MP3" })
        EXPECT_TRUE (ExportedPluginProcessor::isSupportedAudioFile (writeDropText (name))) << name;

    for (const auto* name : { "a.txt", "b.wav.bak", "noextension" })
        EXPECT_FALSE (ExportedPluginProcessor::isSupportedAudioFile (writeDropText (name))) << name;

    EXPECT_FALSE (
        ExportedPluginProcessor::isSupportedAudioFile (runtimeDropFolder().getChildFile ("absent.wav")));
    EXPECT_FALSE (ExportedPluginProcessor::isSupportedAudioFile (runtimeDropFolder()));
}

TEST (RuntimeDropKeyboard, NamedFilesBecomeTheFirstLayersSamples)
{
    ScopedResources resources;
    ExportedPluginProcessor processor;
    // With no instrument available there is no preset to change, so the PRESET and LAYER checked
    // below must have been created by the drop itself.
    ASSERT_FALSE (processor.getWorkingPreset().isValid());

    const auto c4 = writeSine ("Piano C4.wav", 261.63, 44100.0, 4410);
    const auto a3 = writeSine ("Piano A3.wav", 220.0, 44100.0, 4410);
    const auto e4 = writeSine ("Piano E4.wav", 329.63, 44100.0, 4410);

    // The mark has to be taken before the drop, since only text logged after it is searched.
    const LogMark mark;
    ASSERT_TRUE (processor.loadRuntimeSampleFiles ({ c4, a3, e4 }));
    EXPECT_TRUE (mark.textSince().contains ("Runtime sample set loaded: 3 file(s)"));

    const auto& preset = processor.getWorkingPreset();
    ASSERT_TRUE (preset.hasType (IDs::PRESET));
    EXPECT_FALSE ((bool) preset[IDs::synthEnabled]);

    const auto layer = preset.getChildWithName (IDs::LAYER);
    ASSERT_TRUE (layer.isValid());
    EXPECT_EQ ((int) layer[IDs::layerIndex], 0);
    EXPECT_EQ ((int) layer[IDs::layerID], 0);
    EXPECT_EQ (layer[IDs::layerName].toString(), "Runtime Dropped Samples");
    EXPECT_EQ ((int) layer[IDs::keyStart], 0);
    EXPECT_EQ ((int) layer[IDs::keyEnd], 127);
    // The stored type is checked apart from the value because the cast in the next line would turn
    // an integer 0 into 0.0 and hide the difference. The same goes for the isInt and isDouble
    // checks on the samples below.
    EXPECT_TRUE (layer[IDs::layerGain].isDouble());
    EXPECT_EQ ((double) layer[IDs::layerGain], 0.0);
    EXPECT_EQ ((double) layer[IDs::layerPan], 0.0);

    const auto samples = sampleNodesOf (layer);
    ASSERT_EQ (samples.size(), 3);

    // Listed by root, not in the order dropped (C4, A3, E4). The splits are those of 57, 60 and
    // 64: 58 | 59 for the odd distance, and a shared 62 for the even one.
    const std::vector<std::tuple<juce::File, int, int, int>> expected{ { a3, 57, 0, 58 },
                                                                       { c4, 60, 59, 62 },
                                                                       { e4, 64, 62, 127 } };

    for (int i = 0; i < 3; ++i)
    {
        const auto& s = samples.getReference (i);
        const auto& [file, root, low, high] = expected[(size_t) i];
        SCOPED_TRACE (file.getFileName());

        EXPECT_EQ ((int) s[IDs::sampleIndex], i);
        EXPECT_EQ ((int) s[IDs::sampleID], i);
        EXPECT_EQ (s[IDs::sampleName].toString(), file.getFileName());
        EXPECT_EQ (s[IDs::sampleFilePath].toString(), file.getFullPathName());
        EXPECT_FALSE ((bool) s[IDs::hasBeenCopied]);
        EXPECT_TRUE (s[IDs::sampleLength].isInt());
        // Keyboard drops store the index of the last frame, so 4410 frames give 4409, and
        // sampleEnd and loopEnd follow it. Pad drops store the frame count instead.
        EXPECT_EQ ((int) s[IDs::sampleLength], 4409);
        EXPECT_EQ ((int) s[IDs::rootNote], root);
        EXPECT_EQ ((int) s[IDs::keyStart], low);
        EXPECT_EQ ((int) s[IDs::keyEnd], high);
        EXPECT_EQ ((int) s[IDs::velStart], 0);
        EXPECT_EQ ((int) s[IDs::velEnd], 127);
        EXPECT_TRUE (s[IDs::sampleStart].isDouble());
        EXPECT_EQ ((double) s[IDs::sampleStart], 0.0);
        EXPECT_TRUE (s[IDs::sampleEnd].isDouble());
        EXPECT_EQ ((double) s[IDs::sampleEnd], 4409.0);
        EXPECT_EQ ((int) s[IDs::loopMode], 0);
        EXPECT_EQ ((double) s[IDs::loopStart], 0.0);
        EXPECT_TRUE (s[IDs::loopEnd].isDouble());
        EXPECT_EQ ((double) s[IDs::loopEnd], 4409.0);
        EXPECT_EQ ((double) s[IDs::loopFade], 0.0);
        EXPECT_TRUE ((bool) s[IDs::oneShot]);
        for (const auto& id :
             { IDs::sampleGain, IDs::samplePan, IDs::sampleTune, IDs::sampleFadein, IDs::sampleFadeout })
            EXPECT_EQ ((double) s[id], 0.0) << id.toString();
        EXPECT_EQ ((double) s[IDs::decayPct], 100.0);
        EXPECT_EQ ((double) s[IDs::sustainPct], 100.0);
        EXPECT_EQ (s[IDs::sampleFileExtension].toString(), ".wav");
        EXPECT_TRUE ((bool) s[IDs::runtimeDroppedSample]);
        // A pad note of -1 marks a sample that came from a keyboard drop. The record further down
        // uses -1 in midiNote for the same purpose.
        EXPECT_EQ ((int) s[IDs::runtimeDroppedPadNote], -1);
    }

    const auto& record = processor.getRuntimeDroppedSamples();
    ASSERT_EQ (record.getNumChildren(), 3);
    for (int i = 0; i < 3; ++i)
    {
        const auto entry = record.getChild (i);
        const auto& [file, root, low, high] = expected[(size_t) i];
        EXPECT_TRUE (entry.hasType (IDs::RuntimeSample));
        EXPECT_EQ (entry[IDs::path].toString(), file.getFullPathName());
        EXPECT_EQ (entry[IDs::name].toString(), file.getFileName());
        EXPECT_EQ ((int) entry[IDs::midiNote], -1);
        EXPECT_EQ ((int) entry[IDs::rootNote], root);
        EXPECT_EQ ((int) entry[IDs::keyStart], low);
        EXPECT_EQ ((int) entry[IDs::keyEnd], high);
    }

    // The path is that of the first entry after sorting, A3, although C4 was first in the drop.
    // With more than one file the name becomes a count instead of a file name.
    EXPECT_EQ (processor.getRuntimeDroppedSamplePath(), a3.getFullPathName());
    EXPECT_EQ (processor.getRuntimeDroppedSampleName(), "3 mapped samples");

    const auto sounds = samplerSounds (processor);
    ASSERT_EQ (sounds.size(), 3);
    auto* shared = soundForNote (processor, 58);
    ASSERT_NE (shared, nullptr);
    EXPECT_EQ (shared->getRootNote(), 57);
    EXPECT_EQ (noteRangeOf (*shared), "0..58");

    // Key 62 lies halfway between C4 and E4, so both sounds must answer it.
    int onKey62 = 0;
    for (auto* s : sounds)
        onKey62 += s->appliesToNote (62) ? 1 : 0;
    EXPECT_EQ (onKey62, 2);
}

// Starts from a preset with two layers. Dropping one file must swap the SAMPLE nodes of the first
// layer and turn the synth off, but leave that layer's name and OSC node and the whole second
// layer as they were.
TEST (RuntimeDropKeyboard, ReplacesOnlyTheFirstLayersSamplesOfThePreset)
{
    ScopedResources resources;
    const auto kept = writeSine ("kept.wav", 440.0, 44100.0, 2000);
    const auto old = writeSine ("old.wav", 440.0, 44100.0, 2000);

    juce::ValueTree instrument ("INSTRUMENT");
    juce::ValueTree presets ("PRESETS");
    juce::ValueTree preset ("PRESET");
    preset.setProperty (IDs::presetName, "Keys", nullptr);
    preset.setProperty (IDs::synthEnabled, true, nullptr);
    juce::ValueTree first ("LAYER");
    first.setProperty (IDs::layerIndex, 0, nullptr);
    first.setProperty (IDs::layerName, "Main", nullptr);
    juce::ValueTree oldSample ("SAMPLE");
    oldSample.setProperty (IDs::sampleFilePath, old.getFullPathName(), nullptr);
    oldSample.setProperty (IDs::sampleIndex, 0, nullptr);
    first.appendChild (oldSample, nullptr);
    first.appendChild (juce::ValueTree ("OSC"), nullptr);
    juce::ValueTree second ("LAYER");
    second.setProperty (IDs::layerIndex, 1, nullptr);
    juce::ValueTree keptSample ("SAMPLE");
    keptSample.setProperty (IDs::sampleFilePath, kept.getFullPathName(), nullptr);
    keptSample.setProperty (IDs::keyStart, 100, nullptr);
    keptSample.setProperty (IDs::keyEnd, 110, nullptr);
    second.appendChild (keptSample, nullptr);
    preset.appendChild (first, nullptr);
    preset.appendChild (second, nullptr);
    presets.appendChild (preset, nullptr);
    instrument.appendChild (presets, nullptr);
    // The instrument has to be written before the processor is constructed, since the preset is
    // expected to be selected straight after construction.
    resources.writeInstrument (instrument);

    ExportedPluginProcessor processor;
    ASSERT_EQ (processor.getCurrentPresetIndex(), 0);

    const auto tone = writeSilence ("tone.wav", 3000);
    ASSERT_TRUE (processor.loadRuntimeSampleFile (tone));

    const auto& working = processor.getWorkingPreset();
    EXPECT_FALSE ((bool) working[IDs::synthEnabled]);
    ASSERT_EQ (working.getNumChildren(), 2); // no new layer
    const auto layer = working.getChild (0);
    EXPECT_EQ (layer[IDs::layerName].toString(), "Main");
    ASSERT_EQ (sampleNodesOf (layer).size(), 1);
    EXPECT_EQ (sampleNodesOf (layer)[0][IDs::sampleFilePath].toString(), tone.getFullPathName());
    EXPECT_TRUE (layer.getChildWithName ("OSC").isValid());
    EXPECT_EQ (sampleNodesOf (working.getChild (1)).size(), 1);

    // A single file with no note and no pitch sits at 36 and answers every key.
    const auto node = sampleNodesOf (layer)[0];
    EXPECT_EQ ((int) node[IDs::rootNote], 36);
    EXPECT_EQ ((int) node[IDs::keyStart], 0);
    EXPECT_EQ ((int) node[IDs::keyEnd], 127);
    EXPECT_EQ (processor.getRuntimeDroppedSampleName(), "tone.wav");
    EXPECT_EQ (processor.getRuntimeDroppedSamplePath(), tone.getFullPathName());

    // The other layer's sample is loaded again beside the dropped one.
    const auto sounds = samplerSounds (processor);
    ASSERT_EQ (sounds.size(), 2);
    // The order of the two sounds is not part of what is tested, so they are told apart by layer
    // index.
    auto* keptSound = sounds[0]->layerIndex == 1 ? sounds[0] : sounds[1];
    auto* dropped = keptSound == sounds[0] ? sounds[1] : sounds[0];
    EXPECT_EQ (keptSound->layerIndex, 1);
    EXPECT_EQ (noteRangeOf (*keptSound), "100..110");
    EXPECT_EQ (dropped->layerIndex, 0);
    EXPECT_EQ (dropped->getRootNote(), 36);
    EXPECT_EQ (noteRangeOf (*dropped), "0..127");
}

// Without a note in the name or a pitch in the audio, roots are spread evenly. For 60 files the
// spread runs from 24 to 96, so file c gets 24 + round(72 * c / 59): file 1 gets 25 and file 59
// gets 96.
TEST (RuntimeDropKeyboard, UnnamedUnpitchedFilesAreSpreadOverTheKeyboard)
{
    ScopedResources resources;
    ExportedPluginProcessor processor;

    juce::Array<juce::File> files;
    // The zero padding makes name order equal to drop order; without it "hit10" would sort before
    // "hit2". Eight frames are enough for a file to load, and far too few for a pitch.
    for (int i = 0; i < 60; ++i)
        files.add (writeSilence ("hit" + juce::String (i).paddedLeft ('0', 2) + ".wav", 8));

    ASSERT_TRUE (processor.loadRuntimeSampleFiles (files));
    EXPECT_EQ (processor.getRuntimeDroppedSampleName(), "60 mapped samples");

    const auto& record = processor.getRuntimeDroppedSamples();
    ASSERT_EQ (record.getNumChildren(), 60);
    EXPECT_EQ ((int) record.getChild (0)[IDs::rootNote], 24);
    EXPECT_EQ ((int) record.getChild (59)[IDs::rootNote], 96);

    for (int c = 0; c < 60; ++c)
    {
        const auto entry = record.getChild (c);
        EXPECT_EQ (entry[IDs::name].toString(), files[c].getFileName());
        EXPECT_EQ ((int) entry[IDs::rootNote], 24 + juce::roundToInt (72.0 * c / 59.0)) << c;
    }

    const auto layer = findFirstLayer (processor.getWorkingPreset());
    EXPECT_EQ ((int) sampleNodesOf (layer)[0][IDs::sampleLength], 7);

    // Two unnamed files spread over 36..84.
    ASSERT_TRUE (processor.loadRuntimeSampleFiles ({ files[0], files[1] }));
    EXPECT_EQ ((int) processor.getRuntimeDroppedSamples().getChild (0)[IDs::rootNote], 36);
    EXPECT_EQ ((int) processor.getRuntimeDroppedSamples().getChild (1)[IDs::rootNote], 84);
}

// A refused drop must leave the preset, the record, the name, the path and the loaded sounds as
// the last good drop left them. The cases cover both stages: files dropped by the extension and
// existence check, and files that pass it but yield no audio.
TEST (RuntimeDropKeyboard, RejectedDropsChangeNothing)
{
    ScopedResources resources;
    ExportedPluginProcessor processor;

    const auto good = writeSine ("Lead C5.wav", 523.25, 44100.0, 3000);
    ASSERT_TRUE (processor.loadRuntimeSampleFile (good));

    // Copying a ValueTree only copies a handle to the same data, so createCopy is needed; without
    // it the later comparison would compare the tree with itself.
    const auto presetBefore = processor.getWorkingPreset().createCopy();
    const auto recordBefore = processor.getRuntimeDroppedSamples().createCopy();
    auto* soundBefore = processor.getSynthesiser().getSound (0).get();
    ASSERT_EQ (processor.getSynthesiser().getNumSounds(), 1);

    struct Case
    {
        const char* what;
        juce::Array<juce::File> files;
        const char* line;
    };

    const std::vector<Case> cases{
        { "text file only",
          { writeDropText ("notes.txt") },
          "Runtime sample drop rejected: no supported files" },
        { "nothing", {}, "Runtime sample drop rejected: no supported files" },
        { "missing wav",
          { runtimeDropFolder().getChildFile ("gone.wav") },
          "Runtime sample drop rejected: no supported files" },
        { "wav files that cannot be decoded",
          { writeDropText ("fake.wav"), writeSilence ("empty.wav", 0) },
          "Runtime sample drop rejected: no file could be decoded" },
    };

    for (const auto& c : cases)
    {
        const LogMark mark;
        EXPECT_FALSE (processor.loadRuntimeSampleFiles (c.files)) << c.what;
        EXPECT_TRUE (mark.textSince().contains (c.line)) << c.what << "\n" << mark.textSince();
        EXPECT_FALSE (mark.textSince().contains ("Runtime sample set loaded")) << c.what;

        EXPECT_TRUE (processor.getWorkingPreset().isEquivalentTo (presetBefore)) << c.what;
        EXPECT_TRUE (processor.getRuntimeDroppedSamples().isEquivalentTo (recordBefore)) << c.what;
        ASSERT_EQ (processor.getSynthesiser().getNumSounds(), 1) << c.what;
        // Comparing the pointer and not just the name shows that the sound was kept, not removed
        // and built again from the same file.
        EXPECT_EQ (processor.getSynthesiser().getSound (0).get(), soundBefore) << c.what;
        EXPECT_EQ (processor.getRuntimeDroppedSamplePath(), good.getFullPathName()) << c.what;
        EXPECT_EQ (processor.getRuntimeDroppedSampleName(), "Lead C5.wav") << c.what;
    }
}

// A file that fails to decode is skipped and the rest still load. "Fake D4.wav" has a valid note
// name and extension, so only decoding can exclude it, and it must not take up a key range or
// count towards the total.
TEST (RuntimeDropKeyboard, UndecodableFilesAreLeftOutOfADrop)
{
    ScopedResources resources;
    ExportedPluginProcessor processor;

    const auto fake = writeDropText ("Fake D4.wav");
    const auto good = writeSine ("Good C4.wav", 261.63, 44100.0, 3000);

    const LogMark mark;
    ASSERT_TRUE (processor.loadRuntimeSampleFiles ({ fake, good, writeDropText ("readme.txt") }));

    const auto log = mark.textSince();
    // Counts lines instead of searching the log once, so that a file reported twice also fails.
    int linesNamingFake = 0;
    for (const auto& line : juce::StringArray::fromLines (log))
        linesNamingFake += line.contains (fake.getFullPathName()) ? 1 : 0;
    EXPECT_EQ (linesNamingFake, 1) << log;
    EXPECT_TRUE (log.contains ("Runtime sample set loaded: 1 file(s)"));

    const auto& record = processor.getRuntimeDroppedSamples();
    ASSERT_EQ (record.getNumChildren(), 1);
    EXPECT_EQ (record.getChild (0)[IDs::path].toString(), good.getFullPathName());
    EXPECT_EQ (processor.getRuntimeDroppedSampleName(), "Good C4.wav");
    // The name is singular because one file was left after the two unusable ones were removed,
    // although three were dropped.
    EXPECT_EQ (findFirstLayer (processor.getWorkingPreset())[IDs::layerName].toString(),
               "Runtime Dropped Sample");
    ASSERT_EQ (sampleNodesOf (findFirstLayer (processor.getWorkingPreset())).size(), 1);
    ASSERT_EQ (samplerSounds (processor).size(), 1);
    EXPECT_EQ (samplerSounds (processor)[0]->getRootNote(), 60);
}

//==============================================================================
TEST (RuntimeDropPad, PadDropInstallsOneSoundForItsNote)
{
    ScopedResources resources;
    ExportedPluginProcessor processor;

    const auto snare = writeSine ("Snare.wav", 200.0, 44100.0, 1000);
    const LogMark mark;
    // Note 200 is above the MIDI range and is limited to 127, the value expected in the log, the
    // node, the sound and the record below.
    ASSERT_TRUE (processor.loadRuntimeSampleFileForMidiNote (snare, 200));
    EXPECT_TRUE (
        mark.textSince().contains ("Runtime drum pad sample loaded: note 127 -> " + snare.getFullPathName()));

    const auto layer = findFirstLayer (processor.getWorkingPreset());
    ASSERT_TRUE (layer.isValid());
    EXPECT_EQ (layer[IDs::layerName].toString(), "Runtime Drum Pads");
    EXPECT_FALSE ((bool) processor.getWorkingPreset()[IDs::synthEnabled]);

    const auto nodes = sampleNodesOf (layer);
    ASSERT_EQ (nodes.size(), 1);
    const auto node = nodes[0];
    // A pad sample uses its note as index, ID, root and both ends of its key range, so one number
    // identifies the pad everywhere.
    for (const auto& id : { IDs::sampleIndex, IDs::sampleID, IDs::rootNote, IDs::keyStart, IDs::keyEnd,
                            IDs::runtimeDroppedPadNote })
        EXPECT_EQ ((int) node[id], 127) << id.toString();
    // The full frame count, unlike the last-frame index that keyboard drops store. The sound check
    // below confirms that this end still lies within the stored audio.
    EXPECT_EQ ((int) node[IDs::sampleLength], 1000);
    EXPECT_EQ ((double) node[IDs::sampleEnd], 1000.0);
    EXPECT_EQ ((double) node[IDs::loopEnd], 1000.0);
    EXPECT_EQ (node[IDs::sampleName].toString(), "Snare.wav");
    EXPECT_TRUE ((bool) node[IDs::oneShot]);
    EXPECT_TRUE ((bool) node[IDs::runtimeDroppedSample]);

    const auto sounds = samplerSounds (processor);
    ASSERT_EQ (sounds.size(), 1);
    auto* sound = sounds[0];
    EXPECT_EQ (noteRangeOf (*sound), "127..127");
    EXPECT_EQ (sound->getRootNote(), 127);
    EXPECT_EQ (sound->getName(), "Snare");
    EXPECT_EQ (sound->layerIndex, 0);
    EXPECT_EQ (sound->sampleIndex, 127);
    EXPECT_TRUE (sound->isLoopDisabled());
    EXPECT_EQ (sound->getLoopStart(), 0);
    EXPECT_EQ (sound->getLoopEnd(), 1000);
    EXPECT_LE (sound->getLoopEnd(), sound->getAudioData()->getNumSamples());

    const auto& record = processor.getRuntimeDroppedSamples();
    ASSERT_EQ (record.getNumChildren(), 1);
    EXPECT_EQ ((int) record.getChild (0)[IDs::midiNote], 127);
    EXPECT_EQ (record.getChild (0)[IDs::name].toString(), "Snare.wav");
    EXPECT_FALSE (record.getChild (0).hasProperty (IDs::rootNote));
    EXPECT_EQ (processor.getRuntimeDroppedSamplePath(), snare.getFullPathName());
    EXPECT_EQ (processor.getRuntimeDroppedSampleName(), "Snare.wav");
}

// A pad normally takes the file's frame count as its end, here 31000. The sound stores only 30
// seconds plus its trailing frames, so the end must drop to the last stored index, in the node as
// well as in the sound, or the two would disagree.
TEST (RuntimeDropPad, LongFilesKeepTheLoopInsideTheStoredFrames)
{
    ScopedResources resources;
    ExportedPluginProcessor processor;

    // 31 seconds at a low rate: the sound keeps 30 of them.
    const auto longFile = runtimeDropFolder().getChildFile ("long.wav");
    juce::AudioBuffer<float> audio (1, 31 * 1000);
    audio.clear();
    ASSERT_TRUE (writeWav (longFile, audio, 1000.0));

    ASSERT_TRUE (processor.loadRuntimeSampleFileForMidiNote (longFile, 40));
    auto* sound = soundForNote (processor, 40);
    ASSERT_NE (sound, nullptr);
    const int frames = sound->getAudioData()->getNumSamples();
    EXPECT_EQ (frames, 30000 + SimpleSamplerSound::trailingFrames);
    EXPECT_EQ (sound->getLoopEnd(), frames - 1);
    EXPECT_EQ ((int) sampleNodesOf (findFirstLayer (processor.getWorkingPreset()))[0][IDs::sampleLength],
               frames - 1);
}

// The refused files aim at note 36, which already holds "Kick", so a loader that cleared the pad
// before it had decoded the new file would fail here. An empty WAV gives the same message as a
// text file named ".wav".
TEST (RuntimeDropPad, RejectedPadDropsChangeNothing)
{
    ScopedResources resources;
    ExportedPluginProcessor processor;
    ASSERT_TRUE (processor.loadRuntimeSampleFileForMidiNote (writeSine ("Kick.wav", 60.0, 44100.0, 800), 36));

    const auto presetBefore = processor.getWorkingPreset().createCopy();
    const auto recordBefore = processor.getRuntimeDroppedSamples().createCopy();

    const auto text = writeDropText ("notes.txt");
    const auto empty = writeSilence ("Empty.wav", 0);
    const auto fake = writeDropText ("Fake.wav");

    const std::vector<std::pair<juce::File, juce::String>> cases{
        { text, "Runtime drum pad sample drop rejected: " + text.getFullPathName() },
        { empty, "Runtime drum pad sample drop could not create reader: " + empty.getFullPathName() },
        { fake, "Runtime drum pad sample drop could not create reader: " + fake.getFullPathName() },
    };

    for (const auto& [file, line] : cases)
    {
        const LogMark mark;
        EXPECT_FALSE (processor.loadRuntimeSampleFileForMidiNote (file, 36)) << file.getFileName();
        EXPECT_TRUE (mark.textSince().contains (line)) << mark.textSince();
        EXPECT_TRUE (processor.getWorkingPreset().isEquivalentTo (presetBefore));
        EXPECT_TRUE (processor.getRuntimeDroppedSamples().isEquivalentTo (recordBefore));
        ASSERT_EQ (samplerSounds (processor).size(), 1);
        EXPECT_EQ (samplerSounds (processor)[0]->getName(), "Kick");
        EXPECT_EQ (processor.getRuntimeDroppedSampleName(), "Kick.wav");
    }
}

TEST (RuntimeDropPad, SecondDropOnAPadReplacesTheFirstAndStopsItsVoice)
{
    ScopedResources resources;
    ExportedPluginProcessor processor;
    // This test starts a real voice, so playback is prepared before any note is sent.
    processor.prepareToPlay (44100.0, 512);

    const auto first = writeSine ("First.wav", 200.0, 44100.0, 20000);
    const auto other = writeSine ("Other.wav", 300.0, 44100.0, 20000);
    const auto second = writeSine ("Second.wav", 400.0, 44100.0, 20000);

    ASSERT_TRUE (processor.loadRuntimeSampleFileForMidiNote (first, 38));
    ASSERT_TRUE (processor.loadRuntimeSampleFileForMidiNote (other, 40));

    auto& synth = processor.getSynthesiser();
    // Starts the old sound before it is replaced. Its 20000 frames have not been rendered, so the
    // voice is still active when the second drop arrives and can only go quiet because the drop
    // stops it.
    synth.noteOn (1, 38, 1.0f);
    auto* voice = dynamic_cast<SimpleSamplerVoice*> (synth.getVoice (0));
    ASSERT_NE (voice, nullptr);
    ASSERT_TRUE (voice->isVoiceActive());
    ASSERT_EQ (voice->getPlayingSound()->getName(), "First");

    ASSERT_TRUE (processor.loadRuntimeSampleFileForMidiNote (second, 38));
    EXPECT_FALSE (voice->isVoiceActive());
    // The voice must also let go of the replaced sound and not merely fall silent, otherwise it
    // would go on holding a sound that the synthesiser no longer has.
    EXPECT_EQ (voice->getPlayingSound(), nullptr);

    const auto sounds = samplerSounds (processor);
    ASSERT_EQ (sounds.size(), 2);
    EXPECT_EQ (soundForNote (processor, 38)->getName(), "Second");
    EXPECT_EQ (soundForNote (processor, 40)->getName(), "Other");

    const auto nodes = sampleNodesOf (findFirstLayer (processor.getWorkingPreset()));
    ASSERT_EQ (nodes.size(), 2);
    // Replacing a pad removes its old entry and adds the new one at the end, so "Other" moves to
    // the front although pad 38 was filled first. The record below follows the same order.
    EXPECT_EQ (nodes[0][IDs::sampleName].toString(), "Other.wav");
    EXPECT_EQ (nodes[1][IDs::sampleName].toString(), "Second.wav");

    const auto& record = processor.getRuntimeDroppedSamples();
    ASSERT_EQ (record.getNumChildren(), 2);
    EXPECT_EQ (record.getChild (0)[IDs::name].toString(), "Other.wav");
    EXPECT_EQ ((int) record.getChild (0)[IDs::midiNote], 40);
    EXPECT_EQ (record.getChild (1)[IDs::name].toString(), "Second.wav");
    EXPECT_EQ ((int) record.getChild (1)[IDs::midiNote], 38);

    // A keyboard drop starts a new record and a new set of layer samples.
    ASSERT_TRUE (processor.loadRuntimeSampleFile (writeSine ("Keys C3.wav", 130.81, 44100.0, 2000)));
    EXPECT_EQ (processor.getRuntimeDroppedSamples().getNumChildren(), 1);
    EXPECT_EQ (sampleNodesOf (findFirstLayer (processor.getWorkingPreset())).size(), 1);
}

// Puts two fallback sounds in by hand, on notes 37 and 38, and drops a file on 38. Only the
// fallback on that note may go; the one on 37 must still sound.
TEST (RuntimeDropPad, PadDropReplacesTheFallbackSoundOfItsNoteOnly)
{
    ScopedResources resources;
    ExportedPluginProcessor processor;

    auto& synth = processor.getSynthesiser();
    for (int note : { 37, 38 })
    {
        juce::AudioBuffer<float> buffer (2, 100);
        buffer.clear();
        juce::BigInteger notes;
        notes.setBit (note);
        auto* fallback = new SimpleSamplerSound ("__RuntimeDrumFallback_" + juce::String (note - 36), buffer,
                                                 44100.0, notes, note);
        fallback->isDrumFallback = true;
        fallback->layerIndex = -100;
        fallback->sampleIndex = note;
        // The synthesiser keeps the sound through its reference count, so the raw pointer is not
        // deleted here.
        synth.addSound (fallback);
    }

    ASSERT_TRUE (
        processor.loadRuntimeSampleFileForMidiNote (writeSine ("Clap.wav", 500.0, 44100.0, 500), 38));

    const auto sounds = samplerSounds (processor);
    ASSERT_EQ (sounds.size(), 2);
    EXPECT_TRUE (soundForNote (processor, 37)->isDrumFallback);
    EXPECT_FALSE (soundForNote (processor, 38)->isDrumFallback);
    EXPECT_EQ (soundForNote (processor, 38)->getName(), "Clap");
}

// The layer is empty and has index 3 though it is the first child, which shows that the sound
// copies the layerIndex property and not the position. Its gain of -6 dB becomes a factor of
// 10^(-6 / 20), about 0.501.
TEST (RuntimeDropPad, PadSoundTakesTheGainOfItsLayer)
{
    ScopedResources resources;
    juce::ValueTree instrument ("INSTRUMENT");
    juce::ValueTree presets ("PRESETS");
    juce::ValueTree preset ("PRESET");
    juce::ValueTree layer ("LAYER");
    layer.setProperty (IDs::layerIndex, 3, nullptr);
    layer.setProperty (IDs::layerGain, -6.0, nullptr);
    preset.appendChild (layer, nullptr);
    presets.appendChild (preset, nullptr);
    instrument.appendChild (presets, nullptr);
    resources.writeInstrument (instrument);

    ExportedPluginProcessor processor;
    ASSERT_TRUE (processor.loadRuntimeSampleFileForMidiNote (writeSine ("Tom.wav", 150.0, 44100.0, 500), 45));

    auto* sound = soundForNote (processor, 45);
    ASSERT_NE (sound, nullptr);
    EXPECT_EQ (sound->layerIndex, 3);
    EXPECT_NEAR (sound->getGain(), std::pow (10.0f, -6.0f / 20.0f), 1.0e-4f);
}

//==============================================================================
TEST (RuntimeDropState, EveryDropResetsTheMonoNoteState)
{
    ScopedResources resources;
    ExportedPluginProcessor processor;
    processor.prepareToPlay (44100.0, 512);

    const auto keys = writeSine ("Keys C4.wav", 261.63, 44100.0, 20000);
    const auto pad = writeSine ("Pad.wav", 300.0, 44100.0, 2000);

    // The lambdas capture by reference and run only inside this test, while the processor and both
    // files are still in scope.
    const std::vector<std::pair<const char*, std::function<bool()>>> drops{
        { "keyboard", [&] { return processor.loadRuntimeSampleFile (keys); } },
        { "pad", [&] { return processor.loadRuntimeSampleFileForMidiNote (pad, 36); } },
    };

    ASSERT_TRUE (processor.loadRuntimeSampleFile (keys));

    for (const auto& [what, drop] : drops)
    {
        // Two held notes on channel 3 make each part of the reset visible: the list goes from two
        // notes to none, the current note from 64 to -1, and the last channel from 3 back to 1.
        // The notes are played again for each kind of drop, because the one before has cleared
        // them.
        processor.handleMonoNoteOn (3, 60, 0.8f);
        processor.handleMonoNoteOn (3, 64, 0.8f);
        ASSERT_EQ (processor.getMonoHeldNotes().size(), 2u) << what;
        ASSERT_EQ (processor.getMonoCurrentNote(), 64) << what;
        ASSERT_EQ (processor.getMonoLastChannel(), 3) << what;

        ASSERT_TRUE (drop()) << what;
        EXPECT_TRUE (processor.getMonoHeldNotes().empty()) << what;
        EXPECT_EQ (processor.getMonoCurrentNote(), -1) << what;
        EXPECT_EQ (processor.getMonoLastChannel(), 1) << what;
    }
}

// Mixes a keyboard drop and a pad drop, because the pad adds to the mapped samples instead of
// replacing them and both kinds must come back from one chunk.
TEST (RuntimeDropState, DropsComeBackThroughTheStateChunk)
{
    ScopedResources resources;
    const auto c4 = writeSine ("Piano C4.wav", 261.63, 44100.0, 3000);
    const auto e4 = writeSine ("Piano E4.wav", 329.63, 44100.0, 3000);
    const auto pad = writeSine ("Rim.wav", 900.0, 44100.0, 500);

    juce::MemoryBlock chunk;
    {
        // The first processor is destroyed at the end of this block, so nothing but the chunk
        // passes its state to the second one.
        ExportedPluginProcessor first;
        ASSERT_TRUE (first.loadRuntimeSampleFiles ({ e4, c4 }));
        ASSERT_TRUE (first.loadRuntimeSampleFileForMidiNote (pad, 38));
        first.getStateInformation (chunk);
    }

    ExportedPluginProcessor second;
    second.setStateInformation (chunk.getData(), (int) chunk.getSize());

    const auto& record = second.getRuntimeDroppedSamples();
    ASSERT_EQ (record.getNumChildren(), 3);
    // The files were dropped as E4, C4 but are recorded by root, with the pad after them because
    // it was loaded later. The restored name is that of the last drop, "Rim.wav".
    EXPECT_EQ (record.getChild (0)[IDs::name].toString(), "Piano C4.wav");
    EXPECT_EQ (record.getChild (1)[IDs::name].toString(), "Piano E4.wav");
    EXPECT_EQ ((int) record.getChild (2)[IDs::midiNote], 38);
    EXPECT_EQ (second.getRuntimeDroppedSampleName(), "Rim.wav");

    ASSERT_EQ (samplerSounds (second).size(), 3);
    EXPECT_EQ (sampleNodesOf (findFirstLayer (second.getWorkingPreset())).size(), 3);
    // Key 100 lies in the range of the E4 sample, 62..127, so finding root 64 there shows that the
    // key ranges were restored along with the files.
    EXPECT_EQ (soundForNote (second, 100)->getRootNote(), 64);
}
