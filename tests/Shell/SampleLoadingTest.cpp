/*
 * Checks how a preset tree of layers and samples becomes the sounds of the synthesiser, from the
 * small value conversions up to full loads and later gain and pan changes. The loading tests write
 * short WAV files into one shared folder, build a ValueTree by hand, pass it to a processor and
 * then inspect the sounds, voices or log text. The layer control tests begin with a preset already
 * applied and follow a control value into both the working preset and the sounds. Where the log is
 * checked, its mark has to be taken before the load.
 */
#include "ControlIds.h"
#include "ExportedPluginProcessor.h"
#include "ExportedPluginProcessorSamples.h"
#include "ProcessorLog.h"
#include "ShellFixtures.h"
#include "ShellIdentity.h"
#include "SimpleSamplerSound.h"
#include "SimpleSamplerVoice.h"

#include "Parameters/Identifiers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>

namespace
{
using ShellFixtures::LogMark;
using ShellFixtures::samplerSounds;
juce::File sampleFolder()
{
    auto folder = TestSupport::testHome().getChildFile ("loading-fixtures");
    folder.createDirectory();
    return folder;
}

/** A mono WAV of the given length; frame i holds (i + 1) / 1000. */
juce::File writeWav (const juce::String& name, int frames, double rate = 44100.0)
{
    auto file = sampleFolder().getChildFile (name);
    // FileOutputStream opens an existing file at its end, so a file left by an earlier run would
    // keep its old header and have the new data appended after it.
    file.deleteFile();

    juce::AudioBuffer<float> audio (1, frames);
    // The ramp starts again every 1000 frames, which keeps it within full scale: frame 999 holds
    // 1.0 and frame 1000 is back at 0.001.
    for (int i = 0; i < frames; ++i)
        audio.setSample (0, i, (float) ((i % 1000) + 1) / 1000.0f);

    juce::WavAudioFormat wav;
    // The writer takes over the stream and completes the file when it is destroyed at the end of
    // this function, so callers can load or move the file as soon as it is returned.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, 1, 24, {}, 0));
    EXPECT_NE (writer, nullptr);
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (audio, 0, frames);
    return file;
}

juce::ValueTree makeSample (const juce::File& file,
                            std::initializer_list<std::pair<juce::Identifier, juce::var>> properties = {})
{
    juce::ValueTree sample (IDs::SAMPLE);
    sample.setProperty (IDs::sampleFilePath, file.getFullPathName(), nullptr);
    for (const auto& p : properties)
        sample.setProperty (p.first, p.second, nullptr);
    return sample;
}

juce::ValueTree makeLayer (std::initializer_list<std::pair<juce::Identifier, juce::var>> properties = {})
{
    juce::ValueTree layer (IDs::LAYER);
    for (const auto& p : properties)
        layer.setProperty (p.first, p.second, nullptr);
    return layer;
}

// Searches depth first, a node before its children. The result refers to the node inside the
// preset, not to a copy, so a property set on it changes the preset; without a match it is an
// invalid tree.
juce::ValueTree findLayer (const juce::ValueTree& preset, int index)
{
    int counter = 0;
    std::function<juce::ValueTree (const juce::ValueTree&)> walk =
        [&] (const juce::ValueTree& node) -> juce::ValueTree
    {
        // The counter is the fallback index and advances for every layer visited, even one with
        // its own index, while the && keeps other nodes from advancing it. A bare layer met after
        // an indexed layer 7 therefore gets 1.
        if (node.hasType (IDs::LAYER) && getLayerIndexFromTree (node, counter++) == index)
            return node;
        for (const auto& child : node)
            if (auto found = walk (child); found.isValid())
                return found;
        return {};
    };
    return walk (preset);
}
} // namespace

//==============================================================================
TEST (SampleLayerValues, DecibelsToGain)
{
    struct Case
    {
        double db;
        float gain;
    };
    // The decibels are limited to -96..24 before conversion: 40 gives 10^(24/20) = 15.85 and -200
    // gives 10^(-96/20) = 0.0000158. NaN and infinity count as 0 dB. The tolerance scales with the
    // gain, since a fixed one would let wrong tiny gains pass.
    for (const auto c :
         { Case{ 0.0, 1.0f }, Case{ -6.0, 0.501187f }, Case{ 6.0, 1.995262f }, Case{ 40.0, 15.848932f },
           Case{ -200.0, 1.584893e-5f }, Case{ std::nan (""), 1.0f }, Case{ HUGE_VAL, 1.0f } })
        EXPECT_NEAR (decibelsToLayerGain (c.db), c.gain, c.gain * 1e-5f) << c.db;
}

TEST (SampleLayerValues, PanConversions)
{
    struct Case
    {
        double value;
        float control, stored;
    };
    // The conversions differ between 0 and 1: there a control value is a position mapped by 2v -
    // 1, so 0.5 is the centre, whereas a stored value is already a pan, so 0.5 stays half right.
    // Beyond 1 in size both read the number as a percentage and clamp the result: -30 becomes
    // -0.3, 1.5 becomes 0.015 and 250 becomes 1. NaN gives the centre.
    for (const auto c : { Case{ 0.0, -1.0f, 0.0f }, Case{ 0.5, 0.0f, 0.5f }, Case{ 1.0, 1.0f, 1.0f },
                          Case{ -0.5, -0.5f, -0.5f }, Case{ -30.0, -0.3f, -0.3f }, Case{ 250.0, 1.0f, 1.0f },
                          Case{ 1.5, 0.015f, 0.015f }, Case{ std::nan (""), 0.0f, 0.0f } })
    {
        EXPECT_NEAR (controlValueToPan (c.value), c.control, 1e-6f) << c.value;
        EXPECT_NEAR (storedValueToPan (c.value), c.stored, 1e-6f) << c.value;
    }
}

TEST (SampleLayerValues, LayerIndexFromTree)
{
    struct Case
    {
        juce::var layerIndex, layerID;
        int expected;
    };
    const juce::var none;
    const Case cases[] = {
        { 3, 9, 3 }, // layerIndex wins
        { none, 7, 7 },        { none, "12", 12 }, { none, "  -4 layer", -4 },
        { none, "layer5", 0 }, // a digit, but the text does not begin with the number
        { none, "abc", 42 },   // no digit: the fallback
        { none, none, 42 },    { none, 7.9, 7 },
    };

    for (const auto& c : cases)
    {
        juce::ValueTree layer (IDs::LAYER);
        // A void entry leaves the property out altogether; with both left out, the 42 passed below
        // comes back.
        if (! c.layerIndex.isVoid())
            layer.setProperty (IDs::layerIndex, c.layerIndex, nullptr);
        if (! c.layerID.isVoid())
            layer.setProperty (IDs::layerID, c.layerID, nullptr);
        EXPECT_EQ (getLayerIndexFromTree (layer, 42), c.expected) << c.layerID.toString();
    }
}

TEST (ControlIds, NormaliseAndParseLayerIds)
{
    EXPECT_EQ (normaliseControlId ("Filter Cutoff"), "filtercutoff");
    EXPECT_EQ (normaliseControlId ("filter_cutoff:2"), "filtercutoff2");

    struct Case
    {
        const char* id;
        bool isLayer;
        int layer;
        const char* parameter;
    };
    // The whole id must read layer, a number, then gain, pan, layergain or layerpan, once case,
    // spaces and underscores are evened out. A missing number, a trailing letter as in layer3gains
    // or a prefix as in mylayer3gain rejects it.
    for (const auto c :
         { Case{ "Layer 2 Gain", true, 2, "gain" }, Case{ "layer2_pan", true, 2, "pan" },
           Case{ "LAYER12LayerGain", true, 12, "layergain" }, Case{ "layer0layerpan", true, 0, "layerpan" },
           Case{ "layergain", false, -1, "" }, Case{ "layer3volume", false, -1, "" },
           Case{ "layer3gains", false, -1, "" }, Case{ "mylayer3gain", false, -1, "" } })
    {
        int layer = -1;
        juce::String parameter;
        EXPECT_EQ (parseLayerControlId (c.id, layer, parameter), c.isLayer) << c.id;
        if (c.isLayer)
        {
            EXPECT_EQ (layer, c.layer) << c.id;
            EXPECT_EQ (parameter, c.parameter) << c.id;
        }
    }
}

TEST (ControlIds, StoreControlValueClampsAndReusesTheExactId)
{
    juce::ValueTree preset ("PRESET");
    // Ids are compared with their case, so Cutoff and cutoff become two entries, while the third
    // call overwrites the first entry with 0.25. The value -1 is stored as 0, and an empty id or
    // an invalid preset adds nothing.
    storeControlValue (preset, "Cutoff", 2.0f);
    storeControlValue (preset, "cutoff", -1.0f);
    storeControlValue (preset, "Cutoff", 0.25f);
    storeControlValue (preset, "", 0.5f);
    storeControlValue ({}, "x", 0.5f);

    const auto values = getOrCreateControlValues (preset);
    ASSERT_EQ (preset.getNumChildren(), 1);
    ASSERT_EQ (values.getNumChildren(), 2);
    EXPECT_EQ (values.getChild (0).getProperty ("id").toString(), "Cutoff");
    EXPECT_DOUBLE_EQ ((double) values.getChild (0).getProperty ("value"), 0.25);
    EXPECT_EQ (values.getChild (1).getProperty ("id").toString(), "cutoff");
    EXPECT_DOUBLE_EQ ((double) values.getChild (1).getProperty ("value"), 0.0);
    EXPECT_FALSE (getOrCreateControlValues ({}).isValid());
}

//==============================================================================
TEST (SampleLoading, BuildsSoundsFromLayersAndSamples)
{
    ExportedPluginProcessor processor;
    const auto fileA = writeWav ("a.wav", 2000);
    const auto fileB = writeWav ("b.wav", 500);

    juce::ValueTree preset ("PRESET");
    preset.setProperty (IDs::presetName, "Layers", nullptr);
    auto layers = juce::ValueTree (IDs::LAYERS);
    preset.appendChild (layers, nullptr);

    auto layer7 = makeLayer ({ { IDs::layerID, 7 }, { IDs::layerGain, -6.0 }, { IDs::layerPan, 0.5 } });
    layer7.appendChild (makeSample (fileA, { { IDs::keyStart, 64 },
                                             { IDs::keyEnd, 60 },
                                             { IDs::rootNote, 62 },
                                             { IDs::sampleIndex, 3 },
                                             { IDs::sampleGain, 6.0 },
                                             { IDs::samplePan, -30 },
                                             { IDs::loopMode, 1 },
                                             { IDs::loopStart, 100 },
                                             { IDs::loopEnd, 1000000 } }),
                        nullptr);
    layers.appendChild (layer7, nullptr);

    auto plain = makeLayer(); // second layer met: index 1 from the counter
    // A range of 0 to 0 is taken as the whole keyboard, not as note 0 alone, and the sound is
    // named after the file in spite of the sampleName.
    plain.appendChild (
        makeSample (fileB, { { IDs::keyStart, 0 }, { IDs::keyEnd, 0 }, { IDs::sampleName, "Bee" } }),
        nullptr);
    layers.appendChild (plain, nullptr);

    processor.loadSamplesForPreset (preset);
    const auto sounds = samplerSounds (processor);
    ASSERT_EQ (sounds.size(), 2);
    ASSERT_EQ (processor.getSynthesiser().getNumSounds(), 2);

    const auto* a = sounds[0];
    EXPECT_EQ (a->getName(), "a");
    EXPECT_EQ (a->layerIndex, 7);
    EXPECT_EQ (a->sampleIndex, 3);
    EXPECT_EQ (a->getRootNote(), 62);
    // The bounds 64 and 60 arrive in the wrong order and are swapped, so the five notes 60 to 64
    // respond.
    for (int note = 0; note < 128; ++note)
        EXPECT_EQ (a->getMidiNotes()[note], note >= 60 && note <= 64) << note;
    EXPECT_NEAR (a->getGain(), 1.0f, 1e-5f); // -6 dB layer, +6 dB sample
    EXPECT_NEAR (a->getPan(), 0.2f, 1e-6f);  // 0.5 + (-0.3)
    EXPECT_FALSE (a->isLoopDisabled());
    EXPECT_EQ (a->getLoopStart(), 100);
    EXPECT_EQ (a->getLoopEnd(), 2000); // loop end beyond the file: the file's end
    // The buffer has four frames more than the 2000 of the file, and the loop end above does not
    // count them.
    EXPECT_EQ (a->getAudioData()->getNumSamples(), 2004);

    const auto* b = sounds[1];
    EXPECT_EQ (b->getName(), "b");
    EXPECT_EQ (b->layerIndex, 1);
    // Apart from the note range, the checks from here on show what a sample gets when the
    // properties are absent.
    EXPECT_EQ (b->sampleIndex, -1);
    EXPECT_EQ (b->getRootNote(), 60);
    EXPECT_EQ (b->getMidiNotes().countNumberOfSetBits(), 128);
    EXPECT_FLOAT_EQ (b->getGain(), 1.0f);
    EXPECT_FLOAT_EQ (b->getPan(), 0.0f);
    EXPECT_TRUE (b->isLoopDisabled());
}

TEST (SampleLoading, MissingAndUnreadableFilesAreSkippedWithTheirLogLines)
{
    ExportedPluginProcessor processor;
    const auto good = writeWav ("good.wav", 300);
    auto broken = sampleFolder().getChildFile ("broken.wav");
    // This file exists but has no WAV header, so the loader gets past the existence check and
    // fails at the reader, unlike with missing.wav.
    broken.replaceWithText ("not audio");

    juce::ValueTree preset ("PRESET");
    auto layer = makeLayer();
    layer.appendChild (makeSample (sampleFolder().getChildFile ("missing.wav")), nullptr);
    layer.appendChild (makeSample (broken), nullptr);
    layer.appendChild (juce::ValueTree (IDs::SAMPLE), nullptr); // neither name nor path
    layer.appendChild (
        makeSample (good, { { IDs::keyStart, 10 }, { IDs::keyEnd, 20 }, { IDs::rootNote, 15 } }), nullptr);
    preset.appendChild (layer, nullptr);

    const LogMark mark;
    processor.loadSamplesForPreset (preset);
    const auto log = mark.textSince();

    ASSERT_EQ (samplerSounds (processor).size(), 1);
    EXPECT_EQ (samplerSounds (processor)[0]->getName(), "good");

    EXPECT_TRUE (log.contains ("loadSamplesForPreset called for preset: unnamed"));
    EXPECT_TRUE (log.contains ("Attempting to load sample: '" +
                               sampleFolder().getChildFile ("missing.wav").getFullPathName() + "'"));
    EXPECT_TRUE (log.contains (
        "  -> BinaryData unavailable in this shell; runtime bundled sample lookup already attempted."));
    EXPECT_TRUE (log.contains ("  -> Trying external sample file: " + broken.getFullPathName()));
    EXPECT_TRUE (log.contains (
        "  -> External sample file exists but reader creation failed, falling back to BinaryData"));
    EXPECT_TRUE (log.contains ("  Range: 10-20, Root: 15"));
    EXPECT_TRUE (log.contains ("  -> SUCCESS: Loaded external sample file"));
    EXPECT_TRUE (log.contains ("--------------------------------------------------"));

    // Three attempts were logged: the nameless node writes nothing.
    int attempts = 0;
    for (int pos = log.indexOf ("Attempting to load sample"); pos >= 0;
         pos = log.indexOf (pos + 1, "Attempting to load sample"))
        ++attempts;
    EXPECT_EQ (attempts, 3);
}

TEST (SampleLoading, MissingAbsolutePathFallsBackToTheBundleSamplesFolder)
{
    auto bundle = TestSupport::testHome().getChildFile ("bundle-resources");
    bundle.getChildFile ("Samples").createDirectory();
    // Moving the file, not copying it, leaves no kick.wav in the fixture folder that could be
    // found instead of the bundle's.
    writeWav ("kick.wav", 400).moveFileTo (bundle.getChildFile ("Samples").getChildFile ("kick.wav"));
    setResourcesFolderOverrideForTesting (bundle);

    ExportedPluginProcessor processor;
    juce::ValueTree preset ("PRESET");
    // The folder in this path does not exist, so the file name alone has to lead to the bundle's
    // copy. The sample sits directly under the preset, without a layer, and is loaded all the
    // same.
    preset.appendChild (makeSample (juce::File ("/no/such/folder/kick.wav")), nullptr);

    const LogMark mark;
    processor.loadSamplesForPreset (preset);
    // Reset before the assertions, because a failing ASSERT returns at once and would leave the
    // override set for later tests.
    setResourcesFolderOverrideForTesting ({});

    ASSERT_EQ (samplerSounds (processor).size(), 1);
    EXPECT_EQ (samplerSounds (processor)[0]->getAudioData()->getNumSamples(), 404);
    EXPECT_TRUE (mark.textSince().contains (
        "  -> Trying external sample file: " +
        bundle.getChildFile ("Samples").getChildFile ("kick.wav").getFullPathName()));
}

TEST (SampleLoading, ReloadReplacesEverySoundAndFreesSampleVoices)
{
    ExportedPluginProcessor processor;
    const auto file = writeWav ("reload.wav", 44100);

    juce::ValueTree preset ("PRESET");
    preset.appendChild (makeSample (file), nullptr);
    processor.loadSamplesForPreset (preset);
    ASSERT_EQ (samplerSounds (processor).size(), 1);

    auto& synth = processor.getSynthesiser();
    // The rate has to be set before the note, since a change of rate stops the notes that are
    // sounding.
    synth.setCurrentPlaybackSampleRate (44100.0);
    synth.noteOn (1, 60, 1.0f);

    juce::ValueTree empty ("PRESET");
    empty.appendChild (makeSample (sampleFolder().getChildFile ("nowhere.wav")), nullptr);
    processor.loadSamplesForPreset (empty);

    EXPECT_EQ (synth.getNumSounds(), 0);
    EXPECT_FALSE (processor.isSuspended());
    // A voice that kept its pointer would go on reading a sound the synthesiser has dropped, so it
    // must be both silent and without a sound. The cast passes over voices of other types.
    for (int i = 0; i < synth.getNumVoices(); ++i)
        if (auto* voice = dynamic_cast<SimpleSamplerVoice*> (synth.getVoice (i)))
        {
            EXPECT_FALSE (voice->isVoiceActive());
            EXPECT_EQ (voice->getPlayingSound(), nullptr);
        }

    // Loading inside a suspension keeps it.
    processor.suspendProcessing (true);
    processor.loadSamplesForPreset (preset);
    EXPECT_TRUE (processor.isSuspended());
    processor.suspendProcessing (false);
    EXPECT_EQ (synth.getNumSounds(), 1);
}

TEST (SampleLoading, ReloadWhileTheSynthesiserRendersOnAnotherThread)
{
    ExportedPluginProcessor processor;
    const auto file = writeWav ("threaded.wav", 4000);
    juce::ValueTree preset ("PRESET");
    for (int i = 0; i < 4; ++i)
        preset.appendChild (makeSample (file, { { IDs::loopMode, i % 2 }, { IDs::rootNote, 50 + i } }),
                            nullptr);

    auto& synth = processor.getSynthesiser();
    synth.setCurrentPlaybackSampleRate (48000.0);
    processor.loadSamplesForPreset (preset);

    std::atomic<bool> running{ true };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 128);
            juce::MidiBuffer midi;
            for (int block = 0; running; ++block)
            {
                midi.clear();
                // Block n presses key 40 + n % 40 and releases the one pressed 20 blocks before,
                // so about twenty keys are held at once. Block 25, for instance, presses 65 and
                // releases 45.
                midi.addEvent (juce::MidiMessage::noteOn (1, 40 + block % 40, 1.0f), 0);
                midi.addEvent (juce::MidiMessage::noteOff (1, 40 + (block + 20) % 40), 64);
                buffer.clear();
                synth.renderNextBlock (buffer, midi, 0, 128);
            }
        });

    // These loads run while the other thread renders. The assertion below checks just the final
    // count, so an unguarded access would show as a crash or in a thread sanitizer.
    for (int i = 0; i < 30; ++i)
        processor.loadSamplesForPreset (preset);

    running = false;
    audio.join();
    EXPECT_EQ (samplerSounds (processor).size(), 4);
}

//==============================================================================
class LayerControlTest : public ::testing::Test
{
protected:
    // Sets up layers 0 to 2, each with two sounds of one file: sample 0 has -6 dB and centre pan,
    // sample 1 has 0 dB and pan 0.5. GoogleTest builds a new fixture, and so a new processor, for
    // every test, so changes do not carry over.
    void SetUp() override
    {
        const auto file = writeWav ("layer.wav", 1000);
        juce::ValueTree preset ("PRESET");
        preset.setProperty (IDs::presetName, "Layer controls", nullptr);

        for (int i = 0; i < 3; ++i)
        {
            auto layer = makeLayer ({ { IDs::layerIndex, i } });
            layer.appendChild (makeSample (file, { { IDs::sampleIndex, 0 }, { IDs::sampleGain, -6.0 } }),
                               nullptr);
            layer.appendChild (makeSample (file, { { IDs::sampleIndex, 1 }, { IDs::samplePan, 0.5 } }),
                               nullptr);
            preset.appendChild (layer, nullptr);
        }

        ASSERT_TRUE (processor.applyPreset (preset, -1, "", -1, -1, {}));
        ASSERT_TRUE (processor.getWorkingPreset().isValid());
        ASSERT_EQ (samplerSounds (processor).size(), 6);
    }

    SimpleSamplerSound* sound (int layer, int sampleIndex)
    {
        for (auto* s : samplerSounds (processor))
            if (s->layerIndex == layer && s->sampleIndex == sampleIndex)
                return s;
        return nullptr;
    }

    ExportedPluginProcessor processor;
};

TEST_F (LayerControlTest, GainIdsSetTheLayerGainInDecibels)
{
    struct Case
    {
        float value;
        double db;
    };
    // From 0 to 1 the value is a position between -60 and +12 dB, so 0.5 gives -60 + 0.5 * 72 =
    // -24. Above 1 it is read as decibels, 6 as 6 dB, up to a ceiling of 24.
    for (const auto c : { Case{ 0.5f, -24.0 }, Case{ 0.0f, -60.0 }, Case{ 1.0f, 12.0 }, Case{ 6.0f, 6.0 },
                          Case{ 40.0f, 24.0 } })
    {
        EXPECT_TRUE (processor.updateSamplerLayerControlValue ("layer0gain", c.value));
        EXPECT_NEAR ((double) findLayer (processor.getWorkingPreset(), 0).getProperty (IDs::layerGain), c.db,
                     1e-4)
            << c.value;

        // Both samples of layer 0 follow, each with its own gain folded in; other layers stay.
        const float layerGain = std::pow (10.0f, (float) c.db / 20.0f);
        // The gains multiply: at -24 dB the layer gives 0.0631, which with the sample's 0.501
        // makes 0.0316. Each update must start from the sample's own gain, or the five cases would
        // pile up.
        EXPECT_NEAR (sound (0, 0)->getGain(), layerGain * std::pow (10.0f, -6.0f / 20.0f), layerGain * 1e-4f);
        EXPECT_NEAR (sound (0, 1)->getGain(), layerGain, layerGain * 1e-4f);
        EXPECT_FLOAT_EQ (sound (1, 1)->getGain(), 1.0f);
    }

    const auto values = getOrCreateControlValues (processor.getWorkingPreset());
    ASSERT_EQ (values.getNumChildren(), 1);
    EXPECT_EQ (values.getChild (0).getProperty ("id").toString(), "layer0gain");
    EXPECT_DOUBLE_EQ ((double) values.getChild (0).getProperty ("value"), 1.0); // 40 recorded clamped
}

TEST_F (LayerControlTest, PanIdsSetTheLayerPan)
{
    EXPECT_TRUE (processor.updateSamplerLayerControlValue ("Layer 1 Pan", 1.0f));
    EXPECT_FLOAT_EQ (sound (1, 0)->getPan(), 1.0f);
    EXPECT_FLOAT_EQ (sound (1, 1)->getPan(), 1.0f); // 1 + 0.5, clamped

    EXPECT_TRUE (processor.updateSamplerLayerControlValue ("layer1pan", 0.0f));
    EXPECT_FLOAT_EQ (sound (1, 0)->getPan(), -1.0f);
    // The sum starts from the sample's own pan, -1 + 0.5, and not from the value clamped to 1
    // before.
    EXPECT_FLOAT_EQ (sound (1, 1)->getPan(), -0.5f);

    EXPECT_TRUE (processor.updateSamplerLayerControlValue ("layer1pan", 0.5f));
    EXPECT_DOUBLE_EQ ((double) findLayer (processor.getWorkingPreset(), 1).getProperty (IDs::layerPan), 0.0);
    EXPECT_FLOAT_EQ (sound (1, 0)->getPan(), 0.0f);
    EXPECT_FLOAT_EQ (sound (2, 0)->getPan(), 0.0f);
}

TEST_F (LayerControlTest, OtherIdsAreNotClaimedAndUnknownLayersChangeNothing)
{
    EXPECT_FALSE (processor.updateSamplerLayerControlValue ("layer2volume", 0.5f));
    EXPECT_FALSE (processor.getWorkingPreset().getChildWithName ("KavrinoControlValues").isValid());

    // Copies of a ValueTree share one node, so a deep copy is needed to keep the state before the
    // call.
    const auto before = processor.getWorkingPreset().createCopy();
    // The id has the form of a layer gain, so it is claimed and its value recorded even though the
    // preset has no layer 9.
    EXPECT_TRUE (processor.updateSamplerLayerControlValue ("layer9gain", 0.5f));
    auto after = processor.getWorkingPreset().createCopy();
    after.removeChild (after.getChildWithName ("KavrinoControlValues"), nullptr);
    EXPECT_TRUE (after.isEquivalentTo (before));
    EXPECT_EQ (getOrCreateControlValues (processor.getWorkingPreset()).getNumChildren(), 1);
    EXPECT_FALSE (processor.isSuspended());
}

TEST_F (LayerControlTest, RuntimeStateReachesOnlyTheMatchingSample)
{
    // This variable shares its node with the processor's working preset, so the edit below reaches
    // the processor without being handed back.
    auto preset = processor.getWorkingPreset();
    auto layer2 = findLayer (preset, 2);
    layer2.getChild (1).setProperty (IDs::sampleGain, 12.0, nullptr);

    processor.applyRuntimeLayerStateToSamplerSounds();
    EXPECT_NEAR (sound (2, 1)->getGain(), std::pow (10.0f, 12.0f / 20.0f), 1e-4f);
    // The neighbour in the same layer and the sample of equal index in another layer keep their
    // gains, so both indices have to match.
    EXPECT_NEAR (sound (2, 0)->getGain(), std::pow (10.0f, -6.0f / 20.0f), 1e-5f);
    EXPECT_NEAR (sound (1, 1)->getGain(), 1.0f, 1e-6f);
}
