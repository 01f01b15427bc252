/*
 * Feeds hand-built preset trees to a real processor and reads back what they became: the working
 * preset, the envelope, the arpeggiator values and the settings of the synth voices. The trees go
 * in through applyPreset, which picks the preset node, copies it and translates the stored
 * numbers, some of them table indexes, percents or older property names, into the engine's units.
 * A missing property has to give the default and not the previous preset's value, so the tests
 * state just the properties they are about. Each fixture test runs on its own processor over an
 * empty temporary folder.
 */
#include "Engine/DadiSynthVoice.h"
#include "ExportedPluginProcessor.h"
#include "ShellIdentity.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** A processor whose bundle has no side files, so only what a test applies is in effect. */
class ApplyPresetFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("preset-bundle", "");
        folder.createDirectory();
        // The override has to be in place before the constructor runs, so that the processor finds
        // the empty folder and not the side files of a real bundle.
        setResourcesFolderOverrideForTesting (folder);
        processor = std::make_unique<ExportedPluginProcessor>();
    }

    // Undoes SetUp in reverse: the processor goes first, while its folder still exists, and the
    // override is cleared so that later tests in the same process do not look in a deleted folder.
    void TearDown() override
    {
        processor.reset();
        setResourcesFolderOverrideForTesting ({});
        folder.deleteRecursively();
    }

    ExportedPluginProcessor::ArpValues applyAndReadArp (const juce::ValueTree& preset)
    {
        EXPECT_TRUE (processor->applyPreset (preset, -1, "USER", -1, -1, {}));
        return processor->getArpValues();
    }

    // The oscillator voices come after the sample voices in the synthesiser, so voice 0 here is
    // voice numSampleVoices there. `index` has to be from 0 to numSynthVoices - 1, or the cast
    // finds no such voice.
    DadiSynthVoice& synthVoice (int index = 0)
    {
        return *dynamic_cast<DadiSynthVoice*> (
            processor->getSynthesiser().getVoice (ExportedPluginProcessor::numSampleVoices + index));
    }

    int countSynthSounds()
    {
        int n = 0;
        for (int i = 0; i < processor->getSynthesiser().getNumSounds(); ++i)
            n += dynamic_cast<DadiSynthSound*> (processor->getSynthesiser().getSound (i).get()) != nullptr
                     ? 1
                     : 0;
        return n;
    }

    juce::File folder;
    std::unique_ptr<ExportedPluginProcessor> processor;
};

juce::ValueTree preset (const juce::String& name = "P")
{
    juce::ValueTree p ("PRESET");
    p.setProperty ("name", name, nullptr);
    return p;
}

juce::ValueTree layerWith (const juce::ValueTree& module)
{
    juce::ValueTree layer ("LAYER");
    layer.appendChild (module, nullptr);
    return layer;
}
} // namespace

//==============================================================================
TEST_F (ApplyPresetFixture, ResolvesProjectsInstrumentsAndOtherNodes)
{
    // Five ways to arrive at a preset: a direct child of an instrument, behind a sibling that has
    // to be skipped; one nested in a project's PRESETS list; a type name in lower case; and two
    // trees without a preset in them, which are then taken as the preset themselves.
    auto instrument = juce::ValueTree ("INSTRUMENT");
    instrument.appendChild (juce::ValueTree ("Other"), nullptr);
    instrument.appendChild (preset ("Direct"), nullptr);

    auto project = juce::ValueTree ("KAVRINO_STATE");
    auto projectInstrument = juce::ValueTree ("INSTRUMENT");
    auto presets = juce::ValueTree ("PRESETS");
    presets.appendChild (preset ("Contained"), nullptr);
    projectInstrument.appendChild (presets, nullptr);
    project.appendChild (projectInstrument, nullptr);

    auto lowerCase = juce::ValueTree ("preset");
    lowerCase.setProperty ("name", "Lower", nullptr);

    auto loose = juce::ValueTree ("SomethingElse");
    loose.setProperty ("name", "Loose", nullptr);

    auto emptyProject = juce::ValueTree ("KAVRINO_STATE");
    emptyProject.setProperty ("name", "Empty project", nullptr);

    for (const auto& [tree, expected] :
         std::vector<std::pair<juce::ValueTree, juce::String>>{ { instrument, "Direct" },
                                                                { project, "Contained" },
                                                                { lowerCase, "Lower" },
                                                                { loose, "Loose" },
                                                                { emptyProject, "Empty project" } })
    {
        ASSERT_TRUE (processor->applyPreset (tree, 3, "SYSTEM", -1, -1, {}));
        EXPECT_EQ (processor->getWorkingPreset()["name"].toString(), expected);
        EXPECT_EQ (processor->getCurrentPresetIndex(), 3);
    }
}

TEST_F (ApplyPresetFixture, InvalidTreeChangesNothing)
{
    const auto counter = processor->getStateChangeCounter();
    EXPECT_FALSE (processor->applyPreset ({}, 2, "SYSTEM", -1, -1, {}));
    EXPECT_EQ (processor->getStateChangeCounter(), counter);
    EXPECT_FALSE (processor->getWorkingPreset().isValid());
    EXPECT_EQ (processor->getCurrentPresetIndex(), -1);
}

TEST_F (ApplyPresetFixture, WorkingPresetIsAnAnnotatedCopy)
{
    auto source = preset ("Original");
    const auto file = folder.getChildFile ("Original.preset");
    // The file has to exist for its path to be recorded; the folder passed further down counts as
    // no file and removes the property.
    file.replaceWithText ("<PRESET/>");

    const auto counter = processor->getStateChangeCounter();
    ASSERT_TRUE (processor->applyPreset (source, -1, "EXPANSION", 2, 5, file));
    EXPECT_EQ (processor->getStateChangeCounter(), counter + 1);

    auto working = processor->getWorkingPreset();
    EXPECT_EQ (working["presetSource"].toString(), "EXPANSION");
    EXPECT_EQ ((int) working["presetExpansionIndex"], 2);
    EXPECT_EQ ((int) working["presetExpansionPresetIndex"], 5);
    EXPECT_EQ (working["presetSourceFile"].toString(), file.getFullPathName());

    // Edits the live working preset to show that it is a copy: neither this name nor the
    // annotations may reach the caller's tree.
    working.setProperty ("name", "Changed", nullptr);
    EXPECT_EQ (source["name"].toString(), "Original");
    EXPECT_FALSE (source.hasProperty ("presetSource"));

    // An empty source keeps the stored one; absent indexes and files remove theirs.
    auto annotated = processor->getWorkingPreset().createCopy();
    ASSERT_TRUE (processor->applyPreset (annotated, -1, "", -1, -1, folder));
    working = processor->getWorkingPreset();
    EXPECT_EQ (working["presetSource"].toString(), "EXPANSION");
    EXPECT_FALSE (working.hasProperty ("presetExpansionIndex"));
    EXPECT_FALSE (working.hasProperty ("presetExpansionPresetIndex"));
    EXPECT_FALSE (working.hasProperty ("presetSourceFile"));
}

TEST_F (ApplyPresetFixture, AnnouncesTheNewPresetToListeners)
{
    struct Listener : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++calls; }
        int calls = 0;
    } listener;

    processor->addChangeListener (&listener);
    ASSERT_TRUE (processor->applyPreset (preset(), 0, "SYSTEM", -1, -1, {}));
    // A ChangeBroadcaster delivers its message later on the message thread, so the count stays 0
    // until the loop has been pumped.
    TestSupport::pumpUntil ([&] { return listener.calls == 1; });
    EXPECT_EQ (listener.calls, 1);
    // The listener is a local and dies before the processor does, so it has to be taken off the
    // list here.
    processor->removeChangeListener (&listener);
}

// The current names win over the old ones: synthMode 2 beats voiceMode 0, and glideTime 0.1 beats
// glide 0.3. The old name counts when the current one is missing, and without either the mode is 1
// and the glide 0.
TEST_F (ApplyPresetFixture, EnvelopeAndPlayModeWithLegacyFallbacks)
{
    struct Case
    {
        std::vector<std::pair<const char*, float>> properties;
        int mode;
        float glide;
    };

    for (const auto& c : std::vector<Case>{ { {}, 1, 0.0f },
                                            { { { "voiceMode", 0.0f } }, 0, 0.0f },
                                            { { { "synthMode", 2.0f }, { "voiceMode", 0.0f } }, 2, 0.0f },
                                            { { { "glide", 0.3f } }, 1, 0.3f },
                                            { { { "glideTime", 0.1f }, { "glide", 0.3f } }, 1, 0.1f } })
    {
        auto p = preset();
        for (const auto& [name, value] : c.properties)
            p.setProperty (name, value, nullptr);

        ASSERT_TRUE (processor->applyPreset (p, 0, "SYSTEM", -1, -1, {}));
        EXPECT_EQ (processor->getSynthMode(), c.mode);
        EXPECT_FLOAT_EQ (processor->getGlideTime(), c.glide);
    }

    auto p = preset();
    p.setProperty ("attack", 0.2f, nullptr);
    p.setProperty ("decay", 0.3f, nullptr);
    p.setProperty ("sustain", 0.4f, nullptr);
    p.setProperty ("release", 0.5f, nullptr);
    ASSERT_TRUE (processor->applyPreset (p, 0, "SYSTEM", -1, -1, {}));
    auto envelope = processor->getEnvelope();
    EXPECT_FLOAT_EQ (envelope.attack, 0.2f);
    EXPECT_FLOAT_EQ (envelope.decay, 0.3f);
    EXPECT_FLOAT_EQ (envelope.sustain, 0.4f);
    EXPECT_FLOAT_EQ (envelope.release, 0.5f);

    // A preset without envelope values, applied over the one above, has to bring the defaults back
    // instead of leaving 0.2, 0.4 and 0.5 in place.
    ASSERT_TRUE (processor->applyPreset (preset(), 0, "SYSTEM", -1, -1, {}));
    envelope = processor->getEnvelope();
    EXPECT_FLOAT_EQ (envelope.attack, 0.01f);
    EXPECT_FLOAT_EQ (envelope.sustain, 1.0f);
    EXPECT_FLOAT_EQ (envelope.release, 0.1f);
}

// The stored number is an index into 1, 2, 3, 4 and 8 voices, clamped at both ends. Fractions are
// rounded with ties going to the even index: 2.5 becomes 2 and gives 3 voices, 3.5 becomes 4 and
// gives 8. Rounding halves up would turn 2.5 into 4 voices.
TEST (ShellPresetTables, UnisonVoiceCount)
{
    for (const auto& [stored, voices] : std::vector<std::pair<float, int>>{ { -3.0f, 1 },
                                                                            { 0.0f, 1 },
                                                                            { 1.0f, 2 },
                                                                            { 2.0f, 3 },
                                                                            { 3.0f, 4 },
                                                                            { 4.0f, 8 },
                                                                            { 9.0f, 8 },
                                                                            { 2.5f, 3 },
                                                                            { 3.5f, 8 },
                                                                            { 0.6f, 2 } })
        EXPECT_EQ (ExportedPluginProcessor::unisonVoiceCount (stored), voices) << stored;
}

// Each row sets at most one property and checks all three results, so the others have to stay at
// their defaults. Steps are 2^index with the index held to 1..7: 3 gives 8, 4 gives 16, 20 is cut
// to 7 and gives 128. The octave choice counts from zero, so 2 means 3 octaves, with 4 as the
// limit. Gate indexes pick from a table that ends at 1.0.
TEST_F (ApplyPresetFixture, ArpeggiatorGateStepsAndOctaveTables)
{
    struct Case
    {
        const char* property;
        float value;
        float gate;
        int steps;
        int octaves;
    };

    for (const auto& c :
         std::vector<Case>{ { "", 0.0f, 0.75f, 8, 2 }, // the defaults: gate index 2, steps 3, octave choice 1
                            { "arpGate", 0.0f, 0.25f, 8, 2 },
                            { "arpGate", 3.0f, 0.9f, 8, 2 },
                            { "arpGate", 9.0f, 1.0f, 8, 2 },
                            { "arpSteps", 0.0f, 0.75f, 2, 2 }, // clamped to 1 first
                            { "arpSteps", 4.0f, 0.75f, 16, 2 },
                            { "arpSteps", 7.0f, 0.75f, 128, 2 },
                            { "arpSteps", 20.0f, 0.75f, 128, 2 },
                            { "arpOctaves", 0.0f, 0.75f, 8, 1 },
                            { "arpOctaves", 2.0f, 0.75f, 8, 3 },
                            { "arpOctaves", 3.0f, 0.75f, 8, 4 },
                            { "arpOctaves", 5.0f, 0.75f, 8, 4 } })
    {
        auto p = preset();
        if (*c.property != 0)
            p.setProperty (c.property, c.value, nullptr);

        const auto arp = applyAndReadArp (p);
        EXPECT_FLOAT_EQ (arp.gate, c.gate) << c.property << " " << c.value;
        EXPECT_EQ (arp.steps, c.steps) << c.property << " " << c.value;
        EXPECT_EQ (arp.octaves, c.octaves) << c.property << " " << c.value;
    }

    auto p = preset();
    // This value and the next two are out of range on purpose: swing is cut to 0.5 and mode to 4,
    // and a speed of 0 is raised to 0.001 so that the rate stays above zero.
    p.setProperty ("arpSwing", 5.0f, nullptr);
    p.setProperty ("arpSpeed", 0.0f, nullptr);
    p.setProperty ("arpMode", 7.0f, nullptr);
    p.setProperty ("arpRateSyncMode", 1, nullptr);
    p.setProperty ("arpRateSyncDiv", 6, nullptr);
    const auto arp = applyAndReadArp (p);
    EXPECT_FALSE (arp.enabled);
    EXPECT_FLOAT_EQ (arp.swing, 0.5f);
    EXPECT_FLOAT_EQ (arp.rate, 0.001f);
    EXPECT_EQ (arp.mode, 4);
    EXPECT_EQ (arp.rateSyncMode, 1);
    EXPECT_EQ (arp.rateSyncDivision, 6);
}

// An ARP node in a layer outranks the preset's own properties: it turns the arpeggiator on in
// spite of arpEnabled being false, and its steps index 5 (2^5 = 32) replaces the preset's 1, which
// would have given 2.
TEST_F (ApplyPresetFixture, ArpNodeUnderALayerSwitchesTheArpeggiatorOn)
{
    juce::ValueTree arpNode ("ARP");
    arpNode.setProperty ("arpMode", 2, nullptr);
    arpNode.setProperty ("arpSpeed", 8.0f, nullptr);
    arpNode.setProperty ("arpSteps", 5, nullptr);
    arpNode.setProperty ("arpGate", 4, nullptr);

    auto p = preset();
    p.setProperty ("arpEnabled", false, nullptr);
    p.setProperty ("arpSteps", 1, nullptr);
    p.appendChild (layerWith (arpNode), nullptr);

    const auto arp = applyAndReadArp (p);
    EXPECT_TRUE (arp.enabled);
    EXPECT_EQ (arp.mode, 2);
    EXPECT_FLOAT_EQ (arp.rate, 8.0f);
    EXPECT_EQ (arp.steps, 32);
    EXPECT_FLOAT_EQ (arp.gate, 1.0f);
}

TEST_F (ApplyPresetFixture, StepLanesFromTheirTexts)
{
    auto p = preset();
    // Per-step pitches, here 0 to 4 in turn and taken as they are. They fill the steps that the
    // shorter pitch text does not reach, from step 3 on.
    for (int i = 0; i < 64; ++i)
        p.setProperty ("arpStep" + juce::String (i), (float) (i % 5), nullptr);
    // The pitch text maps 0 to 1 onto -24 to +24: 0.5 gives -24 + 0.5 * 48 = 0.
    p.setProperty ("arpPitch_steps", "0,1,0.5", nullptr);
    // Ratchet values up to 1 become counts from 1 to 4; steps beyond the text get 1.
    p.setProperty ("arpRatch_steps", "1,0.5,0.2", nullptr);
    // An entry that is no number still takes up its step, as 0, so the 0.3 behind it stays on step
    // 2; steps past the end of the text get 0.8.
    p.setProperty ("arpVel_steps", "0.1,x,0.3", nullptr);
    p.setProperty ("arpProb_steps", "", nullptr);

    const auto arp = applyAndReadArp (p);
    EXPECT_FLOAT_EQ (arp.pitches[0], -24.0f);
    EXPECT_FLOAT_EQ (arp.pitches[1], 24.0f);
    EXPECT_FLOAT_EQ (arp.pitches[2], 0.0f);
    for (size_t i = 3; i < 64; ++i)
        EXPECT_FLOAT_EQ (arp.pitches[i], (float) (i % 5)) << i;

    EXPECT_EQ (arp.ratchets[0], 4);
    EXPECT_EQ (arp.ratchets[1], 2);
    EXPECT_EQ (arp.ratchets[2], 1);
    for (size_t i = 3; i < 64; ++i)
        EXPECT_EQ (arp.ratchets[i], 1) << i;

    EXPECT_FLOAT_EQ (arp.velocities[0], 0.1f);
    EXPECT_FLOAT_EQ (arp.velocities[1], 0.0f); // not a number
    EXPECT_FLOAT_EQ (arp.velocities[2], 0.3f);
    EXPECT_FLOAT_EQ (arp.velocities[3], 0.8f);
    for (size_t i = 0; i < 64; ++i)
    {
        EXPECT_FLOAT_EQ (arp.gates[i], 1.0f);
        EXPECT_FLOAT_EQ (arp.probabilities[i], 1.0f);
    }
}

TEST_F (ApplyPresetFixture, OscillatorSoundIsAddedOnceWhenThePresetWantsIt)
{
    ASSERT_TRUE (processor->applyPreset (preset(), 0, "SYSTEM", -1, -1, {}));
    EXPECT_EQ (countSynthSounds(), 0);

    juce::ValueTree osc ("osc"); // the type is matched without regard to case
    osc.setProperty ("synthEnabled", true, nullptr);
    auto wantsByModule = preset();
    wantsByModule.appendChild (layerWith (osc), nullptr);
    EXPECT_TRUE (ExportedPluginProcessor::presetWantsOscillatorSynth (wantsByModule));

    // A copy, so that the original keeps its request. The preset's own false outranks the true in
    // its OSC module.
    auto refusesOnItsOwn = wantsByModule.createCopy();
    refusesOnItsOwn.setProperty ("synthEnabled", false, nullptr);
    EXPECT_FALSE (ExportedPluginProcessor::presetWantsOscillatorSynth (refusesOnItsOwn));
    EXPECT_FALSE (ExportedPluginProcessor::presetWantsOscillatorSynth ({}));

    ASSERT_TRUE (processor->applyPreset (wantsByModule, 0, "SYSTEM", -1, -1, {}));
    EXPECT_EQ (countSynthSounds(), 1);
    EXPECT_TRUE (processor->isOscillatorSynthActive());

    // Applying it again must not add a second sound: a JUCE synthesiser starts a voice for each
    // sound that matches a note, so the note could play twice.
    ASSERT_TRUE (processor->applyPreset (wantsByModule, 0, "SYSTEM", -1, -1, {}));
    EXPECT_EQ (countSynthSounds(), 1);

    // Loading a preset's samples clears every sound; a preset that does not want the synth
    // gets none back.
    ASSERT_TRUE (processor->applyPreset (refusesOnItsOwn, 0, "SYSTEM", -1, -1, {}));
    EXPECT_EQ (countSynthSounds(), 0);
    EXPECT_FALSE (processor->isOscillatorSynthActive());

    // A synth sound alone (no sample sound) makes the oscillator synth the active one.
    processor->getSynthesiser().addSound (new DadiSynthSound());
    EXPECT_TRUE (processor->isOscillatorSynthActive());
}

TEST_F (ApplyPresetFixture, UnisonOscillatorsAreNormalisedAndSpread)
{
    const auto makeOsc = [] (float unison)
    {
        juce::ValueTree osc ("OSC");
        osc.setProperty ("synthEnabled", true, nullptr);
        osc.setProperty ("synthUnison", unison, nullptr);
        osc.setProperty ("synthSpread", 30.0f, nullptr); // percent
        osc.setProperty ("synthDetune", 5.0f, nullptr);
        osc.setProperty ("synthWaveform", 2, nullptr);
        return osc;
    };

    auto p = preset();
    // Unison index 3 gives 4 oscillators and index 0, in the second layer, gives 1; together they
    // make the 5 checked below.
    auto layer = layerWith (makeOsc (3.0f));
    layer.setProperty ("layerGain", 20.0 * std::log10 (0.5), nullptr); // dB: half the level
    p.appendChild (layer, nullptr);
    p.appendChild (layerWith (makeOsc (0.0f)), nullptr);

    juce::ValueTree lfo ("LFO");
    lfo.setProperty ("lfoType", 3, nullptr);
    lfo.setProperty ("lfoDepth", 50.0f, nullptr);
    p.appendChild (layerWith (lfo), nullptr);
    p.setProperty ("gain", -6.0f, nullptr);
    p.setProperty ("filterType", 1, nullptr);
    p.setProperty ("filterCutoff", 5.0f, nullptr);

    ASSERT_TRUE (processor->applyPreset (p, 0, "SYSTEM", -1, -1, {}));

    // Expected values. Each level is divided by the square root of the number of oscillators over
    // all layers, 5, so 1 becomes about 0.447 and the halved layer about 0.224. The 30 percent
    // spread sets four oscillators evenly from -0.3 to 0.3; the same offset is used as the pan
    // and, times 100, added to the detune of 5: -25, -5, 15 and 35. The single oscillator sits at
    // 0.
    const float norm = 1.0f / std::sqrt (5.0f);
    const float offsets[] = { -0.3f, -0.1f, 0.1f, 0.3f, 0.0f };
    const float levels[] = { 0.5f, 0.5f, 0.5f, 0.5f, 1.0f };

    for (int v = 0; v < ExportedPluginProcessor::numSynthVoices; ++v)
    {
        auto& voice = synthVoice (v);
        ASSERT_EQ (voice.getNumOscillators(), 5);
        for (int i = 0; i < 5; ++i)
        {
            const auto& osc = voice.getOscillator (i);
            EXPECT_EQ (osc.waveform, 2);
            EXPECT_NEAR (osc.level, norm * levels[i], 1.0e-6f) << i;
            EXPECT_NEAR (osc.detune, 5.0f + 100.0f * offsets[i], 1.0e-4f) << i;
            EXPECT_NEAR (osc.panTarget, offsets[i], 1.0e-6f) << i;
        }

        ASSERT_EQ (voice.getNumModulationSlots(), 1);
        EXPECT_EQ (voice.getModulationSlot (0).shape, 3);
        EXPECT_FLOAT_EQ (voice.getModulationSlot (0).depth, 0.5f);
        EXPECT_NEAR (voice.gain, std::pow (10.0f, -6.0f / 20.0f), 1.0e-6f);
        EXPECT_EQ (voice.getFilterType(), 1);
        EXPECT_FLOAT_EQ (voice.getCutoff(), 20.0f);
    }
}

TEST_F (ApplyPresetFixture, PresetWithoutOscillatorsSetsTheVoiceWaveform)
{
    auto p = preset();
    p.setProperty ("synthWaveform", 3, nullptr);
    p.setProperty ("synthUnison", 2, nullptr);
    p.setProperty ("synthSpread", 0.4f, nullptr);
    p.setProperty ("gain", -120.0f, nullptr);

    ASSERT_TRUE (processor->applyPreset (p, 0, "SYSTEM", -1, -1, {}));
    auto& voice = synthVoice();
    EXPECT_EQ (voice.getWaveform(), 3);
    EXPECT_EQ (voice.getUnisonCount(), 3);
    EXPECT_EQ (voice.getNumOscillators(), 3);
    // Exactly 0: converted like other levels, -120 dB would leave 0.000001, so a gain this low is
    // treated as silence.
    EXPECT_EQ (voice.gain, 0.0f);
}

// The preset's own LFO depth is stored in percent: 0.5 and 1 are 0.5 % and 1 %, not fractions.
TEST_F (ApplyPresetFixture, PresetLfoDepthIsReadAsThePercentTheProgramStores)
{
    const std::pair<float, float> cases[] = {
        { 0.5f, 0.005f }, { 1.0f, 0.01f }, { 50.0f, 0.5f }, { 150.0f, 1.0f }
    };
    for (const auto& [stored, depth] : cases)
    {
        auto p = preset();
        p.setProperty ("synthWaveform", 1, nullptr);
        p.setProperty ("lfoDepth", stored, nullptr);
        ASSERT_TRUE (processor->applyPreset (p, 0, "SYSTEM", -1, -1, {}));
        auto& voice = synthVoice();
        ASSERT_EQ (voice.getNumModulationSlots(), 1) << stored;
        EXPECT_NEAR (voice.getModulationSlot (0).depth, depth, 1.0e-6f) << stored;
    }
}

TEST_F (ApplyPresetFixture, MonoNoteStateIsResetByEveryPreset)
{
    ASSERT_TRUE (processor->applyPreset (preset(), 0, "SYSTEM", -1, -1, {}));
    // Leaves note 60 held on channel 5, so that the next preset has something to reset.
    processor->handleMonoNoteOn (5, 60, 1.0f);
    EXPECT_EQ (processor->getMonoLastChannel(), 5);
    EXPECT_FALSE (processor->getMonoHeldNotes().empty());

    ASSERT_TRUE (processor->applyPreset (preset(), 0, "SYSTEM", -1, -1, {}));
    EXPECT_TRUE (processor->getMonoHeldNotes().empty());
    EXPECT_EQ (processor->getMonoCurrentNote(), -1);
    EXPECT_EQ (processor->getMonoLastChannel(), 1);
}

// A stored pulse width, spread, phase and pan play as in the authoring program's engine: up to 1
// as the fraction, above 1 in percent (the phase in degrees).
TEST_F (ApplyPresetFixture, OscillatorFractionsReadAsTheProgramReadsThem)
{
    // What one stored number should become, read as a percent or as degrees. 1.0 is still the
    // whole fraction, while 1.5 is already 1.5 percent, or 1.5 of 360 degrees: the meaning changes
    // just above 1, unlike the LFO depth, where 1.0 is 1 percent.
    struct Case
    {
        float stored, ofPercent, ofDegrees;
    };
    const Case cases[] = {
        { 0.5f, 0.5f, 0.5f },
        { 1.0f, 1.0f, 1.0f },
        { 1.5f, 0.015f, 1.5f / 360.0f },
        { 50.0f, 0.5f, 50.0f / 360.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        auto p = preset();
        p.setProperty ("synthWaveform", 2, nullptr);
        p.setProperty ("synthUnison", 1, nullptr);
        for (const auto* property : { "synthPulseWidth", "synthSpread", "synthPhase", "synthPan" })
            p.setProperty (property, c.stored, nullptr);

        ASSERT_TRUE (processor->applyPreset (p, 0, "SYSTEM", -1, -1, {}));
        auto& voice = synthVoice();
        ASSERT_GT (voice.getNumOscillators(), 0);
        // The pulse width is also held to 0.01..0.99, so the stored 1.0 is expected as 0.99.
        EXPECT_NEAR (voice.getOscillator (0).pulseWidth, juce::jlimit (0.01f, 0.99f, c.ofPercent), 1.0e-6f);
        EXPECT_NEAR (voice.getUnisonSpread(), c.ofPercent, 1.0e-6f);
        EXPECT_NEAR (voice.getOscillator (0).shapeOffset, c.ofDegrees, 1.0e-6f);
        EXPECT_NEAR (voice.getPanTarget(), c.ofPercent, 1.0e-6f);
    }
}
