/*
 * Drives SamplerProcessor without an audio device: the tests build an instrument tree, give it to
 * a processor and compare rendered audio, the synthesiser's sounds and voices or trace file lines
 * with expected values. The audio comes from WAV files written into a folder made for the running
 * test. Tree edits reach the engine by different routes, and the tests keep them apart: some act
 * at once, some with the next processBlock, and some wait for a timerCallback, which the tests
 * call by hand. The constructor already loads the samples, so tests that read a trace delete it
 * and reload. The sample file resolver and the trace files outlive a processor, so the fixture
 * resets them.
 */
#include "Engine/SamplerProcessor.h"
#include "EngineFixtures.h"
#include "Parameters/DefaultTrees.h"
#include "Parameters/Identifiers.h"
#include "Parameters/KLog.h"
#include "Parameters/SampleFileLocation.h"
#include "RenderHelpers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using EngineFixtures::makeInstrument;
using EngineFixtures::makeSample;

namespace
{
// Most files are written at this rate and rendered at it too, so a sample played at its root note
// advances one source sample for each output sample.
constexpr double testRate = 44100.0;
constexpr int testBlock = 512;

/** The texts of a trace file's lines, without their time stamps. */
juce::StringArray traceTexts (const juce::File& file)
{
    juce::StringArray texts;

    // Cuts at the first " - " only, so a text such as "... ID: 0 - SUCCESS" keeps its own
    // separator. A line without one gives an empty text, which still counts as an entry.
    for (const auto& line : juce::StringArray::fromLines (file.loadFileAsString()))
        if (line.isNotEmpty())
            texts.add (line.fromFirstOccurrenceOf (" - ", false, false));

    return texts;
}

// These names must match the files the engine writes: a missing file reads as empty text, and
// deleting it does nothing.
juce::File reloadTraceFile() { return getTraceFolder().getChildFile ("KavrinoSamplerReloadTrace.txt"); }
juce::File crashTraceFile() { return getTraceFolder().getChildFile ("PluginCrashTrace.txt"); }

/** Renders blocks through the processor; the first block carries the given events. */
juce::AudioBuffer<float> render (SamplerProcessor& processor, int numBlocks,
                                 const juce::MidiBuffer& events = {})
{
    // The length is a whole number of blocks. Voices and effects keep their state in the
    // processor, so a second call carries on where the last one stopped, with held notes still
    // held.
    juce::AudioBuffer<float> out (2, numBlocks * testBlock);

    for (int b = 0; b < numBlocks; ++b)
    {
        // A new AudioBuffer has undefined contents, so it is cleared before the processor gets it.
        juce::AudioBuffer<float> block (2, testBlock);
        block.clear();
        juce::MidiBuffer midi;

        // Later blocks start with an empty MIDI buffer. The processor gets a copy in any case, as
        // processBlock may change the events it is given.
        if (b == 0)
            midi = events;

        processor.processBlock (block, midi);

        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, b * testBlock, block, c, 0, testBlock);
    }

    return out;
}

juce::MidiBuffer noteOn (int note)
{
    juce::MidiBuffer midi;
    // Position 0 puts the note at the very start of a block, so in a fresh render output sample k
    // is k samples after the note-on.
    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0);
    return midi;
}

juce::MidiBuffer noteOff (int note)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
    return midi;
}

// Sorts by dynamic type: true counts the KavrinoSound entries and false counts all others, so the
// two results add up to getNumSounds().
int countSounds (KavrinoSynthesiser& synth, bool samples)
{
    int n = 0;
    for (int i = 0; i < synth.getNumSounds(); ++i)
    {
        const auto isSample = dynamic_cast<KavrinoSound*> (synth.getSound (i).get()) != nullptr;
        n += isSample == samples ? 1 : 0;
    }
    return n;
}

// The cast also accepts classes derived from VoiceType, so the counts for two types add up to the
// total only while neither derives from the other.
template <typename VoiceType> int countVoices (KavrinoSynthesiser& synth)
{
    int n = 0;
    for (int i = 0; i < synth.getNumVoices(); ++i)
        n += dynamic_cast<VoiceType*> (synth.getVoice (i)) != nullptr ? 1 : 0;
    return n;
}

// Rises evenly from -0.9 to 0.9, so the sign of the first sample tells whether the audio runs
// forwards or backwards. The length must be at least 2, since the step divides by length - 1.
juce::AudioBuffer<float> makeRampAudio (int length)
{
    juce::AudioBuffer<float> audio (1, length);
    for (int i = 0; i < length; ++i)
        audio.setSample (0, i, -0.9f + 1.8f * (float) i / (float) (length - 1));
    return audio;
}
} // namespace

//==============================================================================
class SamplerProcessorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Picks a folder name that is not in use yet, so files left by an earlier run cannot mix
        // with this test's files.
        folder = TestSupport::testHome().getChildFile ("sampler").getNonexistentSibling();
        folder.createDirectory();
        // Some tests compare whole trace files, so lines left by an earlier test would make them
        // fail.
        reloadTraceFile().deleteFile();
        crashTraceFile().deleteFile();
        setSampleFileResolver ({});
    }

    void TearDown() override
    {
        // Resolvers set in the tests capture locals by reference. Those locals are gone once the
        // test body returns, so the resolver must not stay in place for the next test.
        setSampleFileResolver ({});
        folder.deleteRecursively();
    }

    // The length counts samples at testRate, so 44100 makes one second. The same number goes into
    // makeSample, which describes the file in the tree.
    juce::File sineFile (const juce::String& name, double frequency, int length)
    {
        return EngineFixtures::writeSineWav (folder.getChildFile (name), frequency, testRate, length);
    }

    juce::File folder;
};

//==============================================================================
TEST_F (SamplerProcessorTest, OneSampleProjectRendersTheSampleAtEachNotesPitch)
{
    // Two seconds leave room for the fastest case: note 72 reads at double speed, so 40 blocks of
    // 512 use 40960 of the 88200 source samples and the note does not run out while it is
    // measured.
    const auto length = 2 * (int) testRate;
    const auto file = sineFile ("sine.wav", 441.0, length);
    SamplerProcessor processor (makeInstrument ({ { makeSample (0, file, length, 60) } }));
    processor.prepareToPlay (testRate, testBlock, 0, 2);

    struct Case
    {
        int note;
        double expectedHz;
    };

    // The root note is 60. Twelve semitones up double the frequency, and five down give 441 x
    // 2^(-5/12), about 330.4 Hz.
    for (const auto& c :
         { Case{ 60, 441.0 }, Case{ 72, 882.0 }, Case{ 55, 441.0 * std::pow (2.0, -5.0 / 12.0) } })
    {
        SCOPED_TRACE (c.note);
        const auto out = render (processor, 40, noteOn (c.note));

        // After the output gain's glide and the attack.
        const auto from = 8192, count = 8192;
        // The tolerance of 0.3 % is about 1.3 Hz at 441 Hz. A semitone is roughly 6 %, so playing
        // a neighbouring note fails.
        EXPECT_NEAR (RenderHelpers::estimateFrequency (out.getReadPointer (0, from), count, testRate),
                     c.expectedHz, c.expectedHz * 0.003);
        EXPECT_NEAR (RenderHelpers::estimateFrequency (out.getReadPointer (1, from), count, testRate),
                     c.expectedHz, c.expectedHz * 0.003);
        EXPECT_GT (out.getRMSLevel (0, from, count), 0.1f);

        // The 40 blocks, about 0.46 s, give the release time to run out. The next case uses the
        // same processor, so a note still sounding would spoil its frequency measurement.
        render (processor, 40, noteOff (c.note));
        const auto tail = render (processor, 2);
        EXPECT_LT (tail.getMagnitude (0, 0, tail.getNumSamples()), 1.0e-4f) << "the note must have ended";
    }
}

TEST_F (SamplerProcessorTest, RootNoteOutputFollowsTheSampleWaveform)
{
    const auto length = (int) testRate;
    const auto source = RenderHelpers::makeSine (300.0, testRate, length);
    const auto file = EngineFixtures::writeWav (folder.getChildFile ("root.wav"), source, testRate);
    SamplerProcessor processor (makeInstrument ({ { makeSample (0, file, length, 64) } }));
    processor.prepareToPlay (testRate, testBlock, 0, 2);

    const auto out = render (processor, 30, noteOn (64));

    // Played at its root note, output sample k is source sample k scaled by envelope and gain.
    double dot = 0.0, outEnergy = 0.0, sourceEnergy = 0.0;
    // The same index is used in both buffers because the note starts at sample 0. The window ends
    // at 12288, within the 15360 samples rendered.
    for (int i = 8192; i < 8192 + 4096; ++i)
    {
        const double o = out.getSample (0, i), s = source.getSample (0, i);
        dot += o * s;
        outEnergy += o * o;
        sourceEnergy += s * s;
    }

    // The normalised correlation ignores a constant gain but not a shift in time or pitch. At 300
    // Hz an offset of two samples already gives about 0.996, which fails.
    EXPECT_GT (dot / std::sqrt (outEnergy * sourceEnergy), 0.999);
}

//==============================================================================
TEST_F (SamplerProcessorTest, ReloadTraceLinesAreExactForEachKindOfSample)
{
    // The five samples take different ways through a reload: 0 loads, 1 is a file of one byte, 2
    // can be opened but is not audio, 3 does not exist and 4 has an empty path. Samples 1, 3 and 4
    // end after the raw path line, while 2 gets as far as the reader and fails there.
    const auto valid = sineFile ("valid.wav", 441.0, 2000);
    // It is 1000 samples longer than valid.wav, so the length of the finished sound shows which of
    // the two files was read.
    const auto resolved = sineFile ("resolved.wav", 441.0, 3000);
    const auto oneByte = folder.getChildFile ("one.wav");
    oneByte.replaceWithText ("x");
    const auto notAudio = folder.getChildFile ("text.wav");
    notAudio.replaceWithText ("this is not audio at all, just text long enough to be read");
    const auto missing = folder.getChildFile ("missing.wav");

    // Blanks in front and a tab behind must be trimmed: the expected raw path line shows the bare
    // path.
    auto spaced = makeSample (0, valid, 2000);
    spaced.setProperty (IDs::sampleFilePath, "  " + valid.getFullPathName() + " \t", nullptr);
    auto empty = makeSample (4, valid, 2000);
    empty.setProperty (IDs::sampleFilePath, "", nullptr);

    auto instrument = makeInstrument ({ { spaced, makeSample (1, oneByte, 1), makeSample (2, notAudio, 100),
                                          makeSample (3, missing, 100), empty } });

    // The resolver moves the first sample elsewhere and leaves the others where they are.
    setSampleFileResolver (
        [&] (SampleParameters& sample)
        { return sample.getSampleID() == 0 ? resolved : juce::File (sample.getSampleFilePath().trim()); });

    SamplerProcessor processor (instrument);
    // The constructor has already loaded the samples once, so its lines are removed and the trace
    // holds the explicit reload alone.
    reloadTraceFile().deleteFile();
    crashTraceFile().deleteFile();
    processor.reloadSamples();

    // The order is part of the check: the lines of one sample are complete before those of the
    // next begin, whether or not the sample loads.
    const juce::StringArray expected{
        "reloadSamples begin",
        "reloadSamples cleared sounds",
        "reloadSamples preset layers=1",
        "reloadSamples layer begin index=0",
        "reloadSamples layer samples=5 layerID=0",
        "reloadSamples sample begin layer=0 sample=0",
        "reloadSamples listener added layer=0 sample=0",
        "reloadSamples raw path read begin",
        "reloadSamples raw path read done path=" + valid.getFullPathName(),
        "reloadSamples resolve sample audio file begin",
        "reloadSamples resolve sample audio file done path=" + resolved.getFullPathName(),
        "reloadSamples input stream created path=" + resolved.getFullPathName(),
        "reloadSamples create reader begin layer=0 sample=0",
        "reloadSamples create reader done ok=true",
        "reloadSamples sample begin layer=0 sample=1",
        "reloadSamples listener added layer=0 sample=1",
        "reloadSamples raw path read begin",
        "reloadSamples raw path read done path=" + oneByte.getFullPathName(),
        "reloadSamples sample begin layer=0 sample=2",
        "reloadSamples listener added layer=0 sample=2",
        "reloadSamples raw path read begin",
        "reloadSamples raw path read done path=" + notAudio.getFullPathName(),
        "reloadSamples resolve sample audio file begin",
        "reloadSamples resolve sample audio file done path=" + notAudio.getFullPathName(),
        "reloadSamples input stream created path=" + notAudio.getFullPathName(),
        "reloadSamples create reader begin layer=0 sample=2",
        "reloadSamples create reader done ok=false",
        "reloadSamples sample begin layer=0 sample=3",
        "reloadSamples listener added layer=0 sample=3",
        "reloadSamples raw path read begin",
        "reloadSamples raw path read done path=" + missing.getFullPathName(),
        "reloadSamples sample begin layer=0 sample=4",
        "reloadSamples listener added layer=0 sample=4",
        "reloadSamples raw path read begin",
        "reloadSamples raw path read done path=",
        "reloadSamples updateSampleSettings begin",
        "reloadSamples updateSampleSettings done",
        "reloadSamples end",
    };

    EXPECT_EQ (traceTexts (reloadTraceFile()).joinIntoString ("\n"), expected.joinIntoString ("\n"));

    // Only samples that reached the reader leave a line here. The number after "ID:" is 0 for
    // sample 2 as well, so it is not the sample's id.
    const juce::StringArray expectedCrashTrace{ "[SAMPLER] Sample Loading: valid.wav ID: 0 - SUCCESS",
                                                "[SAMPLER] Sample Loading: text.wav ID: 0 - FAILED" };
    EXPECT_EQ (traceTexts (crashTraceFile()), expectedCrashTrace);

    // The spaced path loaded, from the resolved file; only it and the synth sound are in the list.
    auto& synth = processor.getSynthesiser();
    EXPECT_EQ (countSounds (synth, true), 1);
    EXPECT_EQ (countSounds (synth, false), 1);
    // The synth sound comes after the sample sounds, so a sample sound's index is also its
    // position in the synthesiser's list.
    EXPECT_TRUE (dynamic_cast<KavrinoSynthSound*> (synth.getSound (synth.getNumSounds() - 1).get()) !=
                 nullptr);
    auto* sound = processor.findSound ({ 0, 0 });
    ASSERT_NE (sound, nullptr);
    EXPECT_EQ (sound->getLength(), 3000);
    EXPECT_EQ (sound->getIndex(), 0);
    EXPECT_EQ (processor.findSound ({ 0, 2 }), nullptr);
}

TEST_F (SamplerProcessorTest, ReloadOfManySamplesKeepsTheirOrderAndSkipsTheUnreadable)
{
    // More samples than cores, of different lengths, with unreadable ones between them: the
    // sounds come in layer and sample order, numbered without gaps.
    const auto notAudio = folder.getChildFile ("text.wav");
    notAudio.replaceWithText ("this is not audio at all, just text long enough to be read");

    // Sample ids run on across the layers: layer 0 holds 0 to 24 and layer 1 holds 25 to 59.
    std::vector<std::vector<juce::ValueTree>> layers (2);
    std::vector<std::pair<std::pair<int, int>, int>> expected; // (layerID, sampleID), length

    for (int n = 0; n < 60; ++n)
    {
        const int layer = n < 25 ? 0 : 1;
        // Lengths go from 500 to 2683 without repeating, so a sound with another sample's audio is
        // noticed by its length.
        const int length = 500 + 37 * n;

        // This hits 3, 10, 17 and so on up to 59, nine samples in all, which leaves 51 sounds to
        // expect. It includes the last sample of both layers, 24 and 59.
        if (n % 7 == 3)
        {
            layers[(size_t) layer].push_back (makeSample (n, notAudio, 100));
            continue;
        }

        const auto file = sineFile ("s" + juce::String (n) + ".wav", 441.0, length);
        layers[(size_t) layer].push_back (makeSample (n, file, length));
        expected.push_back ({ { layer, n }, length });
    }

    SamplerProcessor processor (makeInstrument (layers));
    // Drops the lines written while the constructor loaded the samples, otherwise the count of 60
    // below would not hold.
    crashTraceFile().deleteFile();
    processor.reloadSamples();

    auto& synth = processor.getSynthesiser();
    ASSERT_EQ (countSounds (synth, true), (int) expected.size());

    for (int i = 0; i < (int) expected.size(); ++i)
    {
        auto* sound = dynamic_cast<KavrinoSound*> (synth.getSound (i).get());
        ASSERT_NE (sound, nullptr) << i;
        // The index counts loaded sounds, not samples: sample 4 gets index 3 because sample 3 was
        // skipped.
        EXPECT_EQ (sound->getIndex(), i);
        EXPECT_EQ (std::make_pair (sound->getLayerId(), sound->getSampleId()), expected[(size_t) i].first)
            << i;
        EXPECT_EQ (sound->getLength(), expected[(size_t) i].second) << i;
        EXPECT_EQ (sound->getName(), "s" + juce::String (sound->getSampleId()) + ".wav");
        EXPECT_EQ (processor.findSound (expected[(size_t) i].first), sound);
    }

    const auto crashLines = traceTexts (crashTraceFile());
    // Unreadable samples are reported too, so there is one line for each of the 60 samples, and
    // line n belongs to sample n.
    EXPECT_EQ (crashLines.size(), 60);
    EXPECT_EQ (crashLines[3], "[SAMPLER] Sample Loading: text.wav ID: 0 - FAILED");
    EXPECT_EQ (crashLines[4], "[SAMPLER] Sample Loading: s4.wav ID: 0 - SUCCESS");
}

TEST_F (SamplerProcessorTest, WithoutResolvingTheStoredPathIsReadAndNoResolveLinesAreWritten)
{
    const auto valid = sineFile ("valid.wav", 441.0, 2000);
    const auto elsewhere = sineFile ("elsewhere.wav", 441.0, 3000);
    setSampleFileResolver ([&] (SampleParameters&) { return elsewhere; });

    SamplerProcessor processor (makeInstrument ({ { makeSample (0, valid, 2000) } }));
    // The constructor has loaded the sample by now, so the setting shows its effect in the reload
    // that follows. The resolver stays installed but must not be asked.
    processor.setResolveMissingSamples (false);
    reloadTraceFile().deleteFile();
    processor.reloadSamples();

    const auto texts = traceTexts (reloadTraceFile());
    EXPECT_FALSE (texts.contains ("reloadSamples resolve sample audio file begin"));
    EXPECT_TRUE (texts.contains ("reloadSamples input stream created path=" + valid.getFullPathName()));
    ASSERT_NE (processor.findSound ({ 0, 0 }), nullptr);
    // The stored file has 2000 samples and the resolver's has 3000, so the length proves which one
    // was used.
    EXPECT_EQ (processor.findSound ({ 0, 0 })->getLength(), 2000);
}

TEST_F (SamplerProcessorTest, ReloadWithoutPresetsTracesThreeLinesAndLeavesNoSounds)
{
    const auto valid = sineFile ("valid.wav", 441.0, 2000);
    SamplerProcessor processor (makeInstrument ({ { makeSample (0, valid, 2000) } }));
    // The sample's sound and the synth sound.
    ASSERT_EQ (processor.getSynthesiser().getNumSounds(), 2);

    // Unlike the constructor, loadPreset leaves an instrument without presets as it is. That is
    // how this test reaches the state with no preset at all.
    processor.loadPreset (juce::ValueTree (IDs::INSTRUMENT));
    reloadTraceFile().deleteFile();
    processor.reloadSamples();

    EXPECT_EQ (traceTexts (reloadTraceFile()),
               (juce::StringArray{ "reloadSamples begin", "reloadSamples cleared sounds",
                                   "reloadSamples no preset" }));
    // The synth sound goes as well: with no preset the list stays empty after it has been cleared.
    EXPECT_EQ (processor.getSynthesiser().getNumSounds(), 0);
    EXPECT_EQ (processor.findSound ({ 0, 0 }), nullptr);

    // Blocks without a preset render silence and touch nothing.
    processor.prepareToPlay (testRate, testBlock, 0, 2);
    const auto out = render (processor, 4, noteOn (60));
    EXPECT_EQ (out.getMagnitude (0, 0, out.getNumSamples()), 0.0f);
}

TEST_F (SamplerProcessorTest, AnInstrumentWithoutPresetsGetsADefaultPreset)
{
    // The constructor adds the missing preset itself, so getSelectedPreset() can be used right
    // away. The new preset brings the synth sound but no samples.
    SamplerProcessor processor (juce::ValueTree (IDs::INSTRUMENT));

    ASSERT_EQ (processor.getInstrumentParameters().getNumPresets(), 1);
    EXPECT_EQ (processor.getSelectedPreset()->getPresetName(), "Default");
    EXPECT_EQ (countSounds (processor.getSynthesiser(), false), 1);
    EXPECT_EQ (countSounds (processor.getSynthesiser(), true), 0);
}

TEST_F (SamplerProcessorTest, LoadPresetWrapsASinglePresetInANewInstrument)
{
    const auto valid = sineFile ("valid.wav", 441.0, 2000);
    SamplerProcessor processor (juce::ValueTree (IDs::INSTRUMENT));
    // Only the preset is kept. Its temporary instrument is gone after this statement, so the
    // preset reaches loadPreset without a parent.
    const auto source = makeInstrument ({ { makeSample (7, valid, 2000) } }).getChild (0);

    processor.loadPreset (source);
    processor.reloadSamples();

    auto& state = processor.getInstrumentParameters().getState();
    EXPECT_TRUE (state.hasType (IDs::INSTRUMENT));
    ASSERT_EQ (state.getNumChildren(), 1);
    // Comparing ValueTrees asks whether both refer to the same shared node, not whether their
    // contents match, so an equal copy passes.
    EXPECT_NE (state.getChild (0), source) << "a copy, not the preset itself";
    EXPECT_NE (processor.findSound ({ 0, 7 }), nullptr);
}

//==============================================================================
TEST_F (SamplerProcessorTest, NewSampleTakesItsLengthAndTheLoopFromWavMetadata)
{
    const auto length = 4000;
    juce::StringPairArray loopMetadata;
    // These are the keys under which JUCE's WAV format stores sampler loops. The end lies before
    // the start on purpose, to show how a loop in the wrong order is put right.
    loopMetadata.set ("NumSampleLoops", "1");
    loopMetadata.set ("Loop0Start", "1000");
    loopMetadata.set ("Loop0End", "500");
    const auto looped =
        EngineFixtures::writeWav (folder.getChildFile ("looped.wav"),
                                  RenderHelpers::makeSine (441.0, testRate, length), testRate, loopMetadata);
    const auto plain = sineFile ("plain.wav", 441.0, length);

    // One layer without samples, so both samples of this test come in through addSample and not
    // through the constructor.
    SamplerProcessor processor (makeInstrument ({ {} }));
    auto* layer = processor.getSelectedPreset()->getLayer (0);
    ASSERT_NE (layer, nullptr);

    layer->addSample (looped, 60, 0, 127, 0, 127);
    layer->addSample (plain, 72, 0, 127, 0, 127);
    // Lets the message loop run, so that any work addSample leaves to it is finished before the
    // trees and sounds are read.
    TestSupport::pumpMessages (50);
    ASSERT_EQ (layer->getNumSamples(), 2);

    struct Case
    {
        int position;
        int loopStart, loopEnd;
        const char* name;
    };

    // (1000, 500) reaches setLoopRange as (500, 500), which keeps the loop one sample long.
    for (const auto& c : { Case{ 0, 500, 501, "looped" }, Case{ 1, 0, length, "plain" } })
    {
        SCOPED_TRACE (c.name);
        auto* sample = layer->getSample (c.position);
        ASSERT_NE (sample, nullptr);
        const auto& tree = sample->getState();
        EXPECT_EQ ((int) tree[IDs::sampleLength], length);
        EXPECT_EQ ((int) tree[IDs::sampleStart], 0);
        EXPECT_EQ ((int) tree[IDs::sampleEnd], length);
        EXPECT_EQ ((int) tree[IDs::loopStart], c.loopStart);
        EXPECT_EQ ((int) tree[IDs::loopEnd], c.loopEnd);

        // No reload is called here: adding the sample must have made its sound. Sounds are looked
        // up by layer id and sample id, not by position.
        auto* sound = processor.findSound ({ layer->getLayerID(), sample->getSampleID() });
        ASSERT_NE (sound, nullptr);
        EXPECT_EQ (sound->getName(), c.name);
        EXPECT_EQ (sound->getLength(), length);
    }
}

//==============================================================================
TEST_F (SamplerProcessorTest, VoiceCountFollowsPlayModeVoiceCountAndSynthLayer)
{
    struct Case
    {
        int synthMode, numVoices;
        bool synthLayer;
        int expectedSampleVoices, expectedSynthVoices;
    };

    // Modes 0 and 2 give one sample voice whatever numVoices says. Mode 1 follows numVoices, with
    // 40 cut to 32 and 0 raised to 1. The synth layer adds eight voices of its own, independent of
    // both settings.
    const Case cases[] = {
        { 2, 8, false, 1, 0 }, { 2, 8, true, 1, 8 },   { 0, 8, false, 1, 0 },
        { 1, 8, false, 8, 0 }, { 1, 40, true, 32, 8 }, { 1, 0, false, 1, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.synthMode) + " " + juce::String (c.numVoices) + " " +
                      juce::String ((int) c.synthLayer));
        auto instrument = makeInstrument ({ {} });
        auto preset = instrument.getChild (0);
        preset.setProperty (IDs::synthMode, c.synthMode, nullptr);
        preset.setProperty (IDs::numVoices, c.numVoices, nullptr);
        preset.setProperty (IDs::synthEnabled, c.synthLayer, nullptr);

        SamplerProcessor processor (instrument);
        processor.prepareToPlay (testRate, testBlock, 0, 2);

        auto& synth = processor.getSynthesiser();
        EXPECT_EQ (countVoices<KavrinoVoice> (synth), c.expectedSampleVoices);
        EXPECT_EQ (countVoices<KavrinoSynthVoice> (synth), c.expectedSynthVoices);
        // The sum shows that the list holds no voice of a third kind and that none was counted
        // twice.
        EXPECT_EQ (synth.getNumVoices(), c.expectedSampleVoices + c.expectedSynthVoices);

        if (auto* voice = dynamic_cast<KavrinoVoice*> (synth.getVoice (0)))
        {
            EXPECT_EQ (voice->getPlayMode(), c.synthMode);
            EXPECT_EQ (voice->isLegatoMode(), c.synthMode == 2);
        }
    }
}

TEST_F (SamplerProcessorTest, VoiceCountChangeIsRebuiltByTheTimerNotByTheBlock)
{
    auto instrument = makeInstrument ({ {} });
    instrument.getChild (0).setProperty (IDs::synthMode, 1, nullptr);
    instrument.getChild (0).setProperty (IDs::numVoices, 4, nullptr);
    SamplerProcessor processor (instrument);
    processor.prepareToPlay (testRate, testBlock, 0, 2);
    ASSERT_EQ (processor.getSynthesiser().getNumVoices(), 4);

    instrument.getChild (0).setProperty (IDs::numVoices, 6, nullptr);
    // No messages are pumped between the change and the check, so the processor's own timer cannot
    // step in and the blocks alone are tested.
    render (processor, 2);
    EXPECT_EQ (processor.getSynthesiser().getNumVoices(), 4) << "a block never allocates voices";

    // Calling the callback directly replaces waiting for the timer, so the moment of the rebuild
    // is fixed.
    processor.timerCallback();
    EXPECT_EQ (processor.getSynthesiser().getNumVoices(), 6);

    instrument.getChild (0).setProperty (IDs::synthEnabled, true, nullptr);
    // No block runs after the property change, so the tick has to notice the new setting without
    // help from processBlock.
    processor.timerCallback();
    EXPECT_EQ (countVoices<KavrinoSynthVoice> (processor.getSynthesiser()), 8);
}

//==============================================================================
TEST_F (SamplerProcessorTest, ChainStagesAreOffOnlyAtExactlyZeroAndTakeValuesUnclamped)
{
    auto instrument = makeInstrument ({ {} });
    auto preset = instrument.getChild (0);
    SamplerProcessor processor (instrument);
    processor.prepareToPlay (testRate, testBlock, 0, 2);
    auto& chain = processor.getFXChain();

    preset.setProperty (IDs::chorusMix, -50.0, nullptr); // percent: a mix of -0.5
    // The tree change is picked up by the next block, so one block is rendered before the chain is
    // read.
    render (processor, 1);
    EXPECT_FALSE (chain.isBypassed<FXChain::chorusIndex>());
    EXPECT_FLOAT_EQ (chain.get<FXChain::chorusIndex>().getMix(), -0.5f);

    preset.setProperty (IDs::chorusMix, 150.0, nullptr);
    render (processor, 1);
    EXPECT_FALSE (chain.isBypassed<FXChain::chorusIndex>());
    // 150 percent arrives as 1.5. A limit to the range 0 to 1 anywhere on the way would show here
    // and in the negative case above.
    EXPECT_FLOAT_EQ (chain.get<FXChain::chorusIndex>().getMix(), 1.5f);

    preset.setProperty (IDs::chorusMix, 0.0, nullptr);
    render (processor, 1);
    EXPECT_TRUE (chain.isBypassed<FXChain::chorusIndex>());
    // The output gain has no mix that could switch it off, so it stays active while the effects
    // are bypassed.
    EXPECT_FALSE (chain.isBypassed<FXChain::outputGainIndex>());
}

TEST_F (SamplerProcessorTest, PreparationBypassesOnlyTheDriveUntilTheFirstBlock)
{
    SamplerProcessor processor (makeInstrument ({ {} }));
    processor.prepareToPlay (testRate, testBlock, 0, 2);
    auto& chain = processor.getFXChain();

    // The stages up to and including driveOutputIndex start bypassed and the rest start active,
    // even those whose mix is zero. The bypass flags follow the preset only once a block has run.
    for (int i = 0; i < FXChain::numStages; ++i)
        EXPECT_EQ (chain.isBypassed (i), i <= FXChain::driveOutputIndex) << i;

    render (processor, 1);
    EXPECT_TRUE (chain.isBypassed<FXChain::reverbIndex>()) << "default preset has no reverb";
    EXPECT_FALSE (chain.isBypassed<FXChain::outputGainIndex>());
}

//==============================================================================
TEST_F (SamplerProcessorTest, TwoRemovalsOfOneKeyBeforeATickRemoveTheSoundOnce)
{
    const auto a = sineFile ("a.wav", 441.0, 2000);
    const auto b = sineFile ("b.wav", 441.0, 2000);
    const auto c = sineFile ("c.wav", 441.0, 2000);
    SamplerProcessor processor (
        makeInstrument ({ { makeSample (0, a, 2000), makeSample (1, b, 2000), makeSample (2, c, 2000) } }));
    auto& synth = processor.getSynthesiser();
    // Three samples and the synth sound.
    ASSERT_EQ (synth.getNumSounds(), 4);

    processor.sampleRemoved ({ 0, 1 }, { 0, 1 });
    // The second request must find nothing left to remove. If removals went by list position, it
    // would take the sound of sample 2, which moves up after the first removal.
    processor.sampleRemoved ({ 0, 1 }, { 0, 1 });

    EXPECT_NE (processor.findSound ({ 0, 1 }), nullptr) << "removals wait for the timer";
    processor.timerCallback();

    // One of four sounds is gone, although two removals were queued.
    EXPECT_EQ (synth.getNumSounds(), 3);
    EXPECT_EQ (processor.findSound ({ 0, 1 }), nullptr);
    ASSERT_NE (processor.findSound ({ 0, 0 }), nullptr);
    ASSERT_NE (processor.findSound ({ 0, 2 }), nullptr);
    EXPECT_EQ (processor.findSound ({ 0, 0 })->getIndex(), 0);
    EXPECT_EQ (processor.findSound ({ 0, 2 })->getIndex(), 1) << "renumbered after the removal";
    // Index and list position have to agree again after a removal, since both are used to identify
    // a sound.
    EXPECT_EQ (synth.getSound (1).get(), processor.findSound ({ 0, 2 }));
}

TEST_F (SamplerProcessorTest, RemovedLayerAndSampleLoseTheirSoundsAtTheNextTick)
{
    const auto a = sineFile ("a.wav", 441.0, 2000);
    const auto b = sineFile ("b.wav", 441.0, 2000);
    auto instrument = makeInstrument (
        { { makeSample (0, a, 2000), makeSample (1, b, 2000) }, { makeSample (0, b, 2000) } });
    SamplerProcessor processor (instrument);
    ASSERT_EQ (countSounds (processor.getSynthesiser(), true), 3);

    auto* preset = processor.getSelectedPreset();
    // Both calls take positions. The first drops the sample with ids (0, 0), the second drops
    // layer 1 with its only sample, so (0, 1) is the one sound left.
    preset->getLayer (0)->removeSample (0);
    preset->removeLayer (1);
    // Gives messages posted by the tree changes a chance to arrive before the tick carries out the
    // removals.
    TestSupport::pumpMessages (20);
    processor.timerCallback();

    EXPECT_EQ (countSounds (processor.getSynthesiser(), true), 1);
    EXPECT_EQ (processor.findSound ({ 0, 0 }), nullptr);
    EXPECT_EQ (processor.findSound ({ 1, 0 }), nullptr);
    EXPECT_NE (processor.findSound ({ 0, 1 }), nullptr);
}

//==============================================================================
TEST_F (SamplerProcessorTest, SampleReversedReversesTheSoundOfThatSamplesIdsNotOfItsPosition)
{
    const auto length = 1000;
    const auto ramp =
        EngineFixtures::writeWav (folder.getChildFile ("ramp.wav"), makeRampAudio (length), testRate);

    // Positions (0, 1) hold ids (0, 0), while ids (0, 1) sit at position (0, 0): a lookup by
    // position would reverse the other sound.
    SamplerProcessor processor (
        makeInstrument ({ { makeSample (1, ramp, length), makeSample (0, ramp, length) } }));
    // Both lookups go by ids. The name byPosition marks the sound that a mistaken lookup by
    // position would pick when the sample at position 1 is changed.
    auto* byPosition = processor.findSound ({ 0, 1 });
    auto* byIds = processor.findSound ({ 0, 0 });
    ASSERT_NE (byPosition, nullptr);
    ASSERT_NE (byIds, nullptr);
    ASSERT_LT (byIds->getAudioData()->getSample (0, 0), 0.0f);

    // Position 1 holds the sample with id 0. The change takes effect inside setProperty, as
    // neither a block nor a tick follows before the checks.
    processor.getSelectedPreset()->getLayer (0)->getSample (1)->getState().setProperty (IDs::sampleReversed,
                                                                                        true, nullptr);

    const auto* reversed = byIds->getAudioData();
    // Reversing swaps the ends of the ramp, so the first sample becomes 0.9 and the last -0.9. The
    // tolerance leaves room for rounding in the WAV file.
    EXPECT_NEAR (reversed->getSample (0, 0), 0.9f, 1.0e-3f);
    EXPECT_NEAR (reversed->getSample (0, length - 1), -0.9f, 1.0e-3f);
    EXPECT_NEAR (byPosition->getAudioData()->getSample (0, 0), -0.9f, 1.0e-3f)
        << "the other sound is untouched";

    // A reload builds the sound reversed from the tree.
    processor.reloadSamples();
    // The sounds are looked up again because a reload clears the list and builds new ones, so
    // pointers from before it must not be used.
    EXPECT_NEAR (processor.findSound ({ 0, 0 })->getAudioData()->getSample (0, 0), 0.9f, 1.0e-3f);
    EXPECT_NEAR (processor.findSound ({ 0, 1 })->getAudioData()->getSample (0, 0), -0.9f, 1.0e-3f);
}

TEST_F (SamplerProcessorTest, ALoopedSoundHasItsCrossfadePreparedForItsLoopAndAudio)
{
    const auto a = sineFile ("a.wav", 441.0, 4000);
    auto sample = makeSample (0, a, 4000);
    sample.setProperty (IDs::loopMode, 1, nullptr);
    // The loop from 2000 to 2020 is only 20 samples long, shorter than the crossfade of 32
    // expected below.
    sample.setProperty (IDs::loopStart, 2000, nullptr);
    sample.setProperty (IDs::loopEnd, 2020, nullptr);
    SamplerProcessor processor (makeInstrument ({ { sample } }));
    processor.prepareToPlay (testRate, testBlock, 0, 2);

    auto* sound = processor.findSound ({ 0, 0 });
    ASSERT_NE (sound, nullptr);
    // No block has run yet, so the crossfade must be ready once the processor is prepared.
    const auto* first = sound->getLoopCrossfade();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->loopEnd, 2020.0);
    EXPECT_EQ (first->crossfade, 32.0) << "the shortest crossfade, longer than the loop";

    // Made again for a moved loop.
    auto state = processor.getSelectedPreset()->getLayer (0)->getSample (0)->getState();
    state.setProperty (IDs::loopEnd, 2500, nullptr);
    render (processor, 1);
    // The crossfade is fetched again after each change instead of reusing the first pointer,
    // because a change replaces it.
    ASSERT_NE (sound->getLoopCrossfade(), nullptr);
    EXPECT_EQ (sound->getLoopCrossfade()->loopEnd, 2500.0);

    // Reversed audio gets a crossfade of the new frames.
    const auto before = sound->getLoopCrossfade()->left;
    state.setProperty (IDs::sampleReversed, true, nullptr);
    // There is no render between the reversal and this check: the crossfade must be made together
    // with the reversed audio, or old frames would be mixed into the new ones.
    ASSERT_NE (sound->getLoopCrossfade(), nullptr);
    EXPECT_NE (sound->getLoopCrossfade()->left, before);

    // A sample that no longer loops keeps none.
    state.setProperty (IDs::loopMode, 0, nullptr);
    // Leaving loop mode is seen by the next block, like the moved loop end above.
    render (processor, 1);
    EXPECT_EQ (sound->getLoopCrossfade(), nullptr);
}

//==============================================================================
TEST_F (SamplerProcessorTest, SelectingAnotherPresetReloadsItsSamples)
{
    const auto a = sineFile ("a.wav", 441.0, 2000);
    const auto b = sineFile ("b.wav", 441.0, 2000);
    auto instrument = makeInstrument ({ { makeSample (3, a, 2000) } });
    auto other = makeInstrument ({ { makeSample (9, b, 2000) } });
    auto second = other.getChild (0);
    // A ValueTree node can have only one parent, so the preset leaves its first instrument before
    // it joins the other. The variable keeps it alive in between.
    other.removeChild (second, nullptr);
    instrument.appendChild (second, nullptr);

    SamplerProcessor processor (instrument);
    ASSERT_NE (processor.findSound ({ 0, 3 }), nullptr);

    // The reload happens inside this call, with no messages pumped before the checks. Sample ids 3
    // and 9 tell the two presets apart.
    instrument.setProperty (IDs::selectedPresetIndex, 1, nullptr);
    EXPECT_EQ (processor.findSound ({ 0, 3 }), nullptr);
    EXPECT_NE (processor.findSound ({ 0, 9 }), nullptr);

    // The processor listens to the newly selected preset: a sample property change reaches the sounds.
    processor.prepareToPlay (testRate, testBlock, 0, 2);
    processor.getSelectedPreset()->getLayer (0)->getSample (0)->getState().setProperty (IDs::rootNote, 48,
                                                                                        nullptr);
    // Unlike the reload, a changed root note needs a block before the sound shows it.
    render (processor, 1);
    EXPECT_EQ (processor.findSound ({ 0, 9 })->getRootNote(), 48);
}

TEST_F (SamplerProcessorTest, SoundRefreshCopiesTheCachedSampleAndLayerSettings)
{
    const auto a = sineFile ("a.wav", 441.0, 4000);
    auto sample = makeSample (0, a, 4000);
    sample.setProperty (IDs::sampleStart, 300, nullptr);
    sample.setProperty (IDs::sampleEnd, 3000, nullptr);
    sample.setProperty (IDs::velStart, 20, nullptr);
    sample.setProperty (IDs::velEnd, 90, nullptr);
    sample.setProperty (IDs::sampleGain, -6.0, nullptr);
    sample.setProperty (IDs::samplePan, 80.0, nullptr);
    sample.setProperty (IDs::sampleTune, 2.7, nullptr);
    sample.setProperty (IDs::oneShot, true, nullptr);
    auto instrument = makeInstrument ({ { sample } });
    auto layer = instrument.getChild (0).getChild (0);
    layer.setProperty (IDs::layerPan, 50.0, nullptr);
    // Takes the property away, so its return below can only be the processor's doing.
    layer.removeProperty (IDs::pitchShift, nullptr);

    SamplerProcessor processor (instrument);
    EXPECT_TRUE (layer.hasProperty (IDs::pitchShift)) << "completed on the message thread";
    EXPECT_EQ ((double) layer[IDs::pitchShift], 0.0);

    auto* sound = processor.findSound ({ 0, 0 });
    ASSERT_NE (sound, nullptr);
    // The settings are already in the sound after construction, with no prepareToPlay, block or
    // tick.
    const auto& s = sound->getSettings();
    EXPECT_EQ (s.start, 300);
    EXPECT_EQ (s.end, 3000);
    EXPECT_EQ (s.velocityLow, 20);
    EXPECT_EQ (s.velocityHigh, 90);
    // -6 dB is a factor of about 0.501, so the sound stores linear gain and not decibels.
    EXPECT_NEAR (s.gain, std::pow (10.0f, -6.0f / 20.0f), 1.0e-5f);
    EXPECT_FLOAT_EQ (s.pan, 1.0f) << "50 + 80 is clamped to 100";
    // The fraction is dropped, not rounded: 2.7 becomes 2 and not 3.
    EXPECT_EQ (s.tune, 2);
    EXPECT_TRUE (s.oneShot);
    // Both ends of the velocity range belong to it: 20 and 90 trigger the sound, while 19 and 91
    // do not.
    EXPECT_FALSE (sound->getVelocitySet()[19]);
    EXPECT_TRUE (sound->getVelocitySet()[20]);
    EXPECT_TRUE (sound->getVelocitySet()[90]);
    EXPECT_FALSE (sound->getVelocitySet()[91]);
}

//==============================================================================
TEST_F (SamplerProcessorTest, ArpeggiatorSettingsChangeIsAppliedByTheNextBlock)
{
    const auto length = (int) testRate;
    const auto file = sineFile ("a.wav", 441.0, length);
    auto instrument = makeInstrument ({ { makeSample (0, file, length) } });
    auto preset = instrument.getChild (0);
    SamplerProcessor processor (instrument);
    processor.prepareToPlay (testRate, testBlock, 0, 2);

    // 20 steps per second and the gate index 2, which this engine reads as 2 x 25 %.
    preset.setProperty (IDs::arpEnabled, true, nullptr);
    preset.setProperty (IDs::arpSpeed, 20.0, nullptr);
    preset.setProperty (IDs::arpGate, 2, nullptr);

    std::vector<int> ons, offs;

    for (int b = 0; b < 40; ++b)
    {
        juce::AudioBuffer<float> block (2, testBlock);
        block.clear();
        // The buffer is kept by name because processBlock writes the arpeggiator's notes back into
        // it, and they are read from there below.
        auto midi = b == 0 ? noteOn (60) : juce::MidiBuffer();
        processor.processBlock (block, midi);

        for (const auto event : midi)
        {
            const auto message = event.getMessage();
            // Event positions count from the start of their block, so the block's offset is added
            // to measure distances across blocks.
            if (message.isNoteOn())
                ons.push_back (b * testBlock + event.samplePosition);
            else if (message.isNoteOff())
                offs.push_back (b * testBlock + event.samplePosition);
        }
    }

    ASSERT_GE (ons.size(), 3u);
    ASSERT_GE (offs.size(), 2u);
    // 44100 / 20 gives 2205 samples a step. The distance is taken between the second and third
    // notes, since both lie on whole samples from the step before.
    EXPECT_EQ (ons[2] - ons[1], 2205);
    // Half of 2205 is 1102.5, which is no whole number of samples, so the note may last one sample
    // more or less than 1102.
    EXPECT_NEAR (offs[0] - ons[0], 1102, 1) << "the first step starts between samples";
}

TEST_F (SamplerProcessorTest, RemovedSoundOutlivesTheVoicePlayingItAndIsFreedByTheTimer)
{
    const auto length = (int) testRate;
    const auto file = sineFile ("a.wav", 441.0, length);
    SamplerProcessor processor (makeInstrument ({ { makeSample (0, file, length) } }));
    processor.prepareToPlay (testRate, testBlock, 0, 2);

    auto* sound = processor.findSound ({ 0, 0 });
    ASSERT_NE (sound, nullptr);
    // Starts a voice that holds a reference to the sound, so the removal happens while the sound
    // is in use.
    render (processor, 4, noteOn (60));

    processor.sampleRemoved ({ 0, 0 }, { 0, 0 });
    processor.timerCallback();
    // The sound has left the list but still exists, because others hold references to it. That is
    // why the raw pointer can still be read below.
    EXPECT_EQ (processor.findSound ({ 0, 0 }), nullptr);
    EXPECT_EQ (countSounds (processor.getSynthesiser(), true), 0);
    EXPECT_EQ (sound->getReferenceCount(), 3)
        << "the voice (its own and the synthesiser's reference) and the retired list";

    // The voice was stopped with the quick release and lets go during these blocks; the last
    // reference stays with the processor, so the block never frees sample data.
    const auto out = render (processor, 4);
    // The first two blocks, 1024 samples or about 23 ms, cover the quick release. Silence is
    // required from there on.
    EXPECT_EQ (out.getMagnitude (0, 2 * testBlock, 2 * testBlock), 0.0f);
    // The retired list holds the one remaining reference. After the tick below the pointer must
    // not be used any more.
    EXPECT_EQ (sound->getReferenceCount(), 1);
    processor.timerCallback(); // frees it on the message thread
}

//==============================================================================
TEST_F (SamplerProcessorTest, ListChangesOnTheMessageThreadAreSafeWhileBlocksRun)
{
    const auto length = 8000;
    const auto a = sineFile ("a.wav", 441.0, length);
    const auto b = sineFile ("b.wav", 550.0, length);
    auto instrument = makeInstrument ({ { makeSample (0, a, length), makeSample (1, b, length) } });
    auto preset = instrument.getChild (0);
    SamplerProcessor processor (instrument);
    processor.prepareToPlay (testRate, testBlock, 0, 2);

    std::atomic<bool> stop{ false };
    std::atomic<int> blocks{ 0 };

    // The audio thread: a note every few blocks, for as long as the message thread works.
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> block (2, testBlock);

            // Runs at least eight blocks even if the message thread has finished first, so the
            // thread does real work on any machine.
            for (int n = 0; ! stop.load() || n < 8; ++n)
            {
                block.clear();
                // A note started at block n ends two blocks later: n = 4 starts 64, and n = 6
                // gives 60 + 16 % 12, again 64. The note-offs at odd n match no started note.
                auto midi = (n % 4 == 0) ? noteOn (60 + n % 12) : noteOff (60 + (n + 10) % 12);
                processor.processBlock (block, midi);
                blocks.fetch_add (1);
            }
        });

    auto* layer = processor.getSelectedPreset()->getLayer (0);

    for (int round = 0; round < 12; ++round)
    {
        // The tree still holds both samples, so the reload brings back sound (0, 1), which the
        // removal further down takes out again.
        processor.reloadSamples();
        // Rounds 0 and 1 reverse the two samples in turn, rounds 2 and 3 turn them forwards again,
        // and so on, so audio is replaced while voices may be reading it.
        layer->getSample (round % 2)->getState().setProperty (IDs::sampleReversed, round % 4 < 2, nullptr);
        // Goes through 2 to 6 voices, so the voice list grows and shrinks during playback.
        preset.setProperty (IDs::numVoices, 2 + round % 5, nullptr);
        processor.sampleRemoved ({ 0, 1 }, { 0, 1 });
        processor.timerCallback();
        preset.setProperty (IDs::chorusMix, round % 3 == 0 ? 30.0 : 0.0, nullptr);
    }

    stop.store (true);
    // From here on only this thread uses the processor, so the checks need no further
    // synchronisation.
    audio.join();

    // Ticks that found a block running were skipped and left their work queued.
    processor.timerCallback();

    EXPECT_GT (blocks.load(), 0);
    EXPECT_NE (processor.findSound ({ 0, 0 }), nullptr);
    EXPECT_EQ (processor.findSound ({ 0, 1 }), nullptr);
    // The last round is 11, so the setting left in the tree is 2 + 1 = 3 voices.
    EXPECT_EQ (processor.getSynthesiser().getNumVoices(), 2 + 11 % 5);
}

TEST_F (SamplerProcessorTest, BlocksLongerThanPreparedRunTheChainInPreparedPieces)
{
    const auto length = (int) testRate;
    const auto file = sineFile ("a.wav", 441.0, length);
    auto instrument = makeInstrument ({ { makeSample (0, file, length) } });
    auto preset = instrument.getChild (0);
    // With a mix of zero these effects would be bypassed and the long blocks would not pass
    // through them.
    preset.setProperty (IDs::chorusMix, 50.0, nullptr);
    preset.setProperty (IDs::delayMix, 50.0, nullptr);
    preset.setProperty (IDs::reverbMix, 50.0, nullptr);
    SamplerProcessor processor (instrument);
    // Prepared for 128 samples but given 1000. Since 7 x 128 is 896, splitting a block into
    // prepared pieces leaves a shorter last piece of 104 samples.
    processor.prepareToPlay (testRate, 128, 0, 2);

    juce::AudioBuffer<float> block (2, 1000);
    float peak = 0.0f;

    for (int b = 0; b < 8; ++b)
    {
        block.clear();
        auto midi = b == 0 ? noteOn (60) : juce::MidiBuffer();
        processor.processBlock (block, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (block.getSample (c, i)));

        // Collects the peak over all blocks and both channels, so silence is caught as well as the
        // broken values tested above.
        peak = juce::jmax (peak, block.getMagnitude (0, block.getNumSamples()));
    }

    EXPECT_GT (peak, 0.05f);
    // Shows that the reverb was switched on during these blocks, so the finite output includes its
    // work.
    EXPECT_FALSE (processor.getFXChain().isBypassed<FXChain::reverbIndex>());
}
