/*
 * Checks how a preset tree of layers and modules turns into oscillators and modulation slots on
 * synth voices, and into arpeggiator settings. A tree is first frozen into a snapshot, whose
 * signature describes its structure; the engine state remembers the last signature, so a changed
 * structure rebuilds the voices while changed values alone refresh them in place. The fixture
 * keeps tree, state and voices alive between calls, so the order of edits and apply() calls within
 * a test decides which path runs. The arpeggiator tests read snapshots directly and need no synth.
 * The last test covers the initial state of a modulation matrix.
 */
#include "RenderHelpers.h"

#include <Engine/Arpeggiator.h>
#include <Engine/DadiSynthVoice.h>
#include <Engine/LayerModules.h>
#include <Engine/ModulationMatrix.h>
#include <Parameters/DeferredRelease.h>
#include <Parameters/Identifiers.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// The node type of an LFO module. IDs::lfoType, used further down, is a different thing: a
// property on such a node that selects the shape.
const juce::Identifier lfoType{ "LFO" };
const juce::Identifier moduleId{ "moduleId" };
const juce::Identifier layerId{ "layerId" };

// A juce::ValueTree is a handle to a shared node, so the returned layer is the one inside the
// preset and modules added to it later show up there. Layers are appended, so call order sets the
// child index that voices later report as group.
juce::ValueTree addLayer (juce::ValueTree& preset, const juce::String& id)
{
    juce::ValueTree layer (IDs::LAYER);
    layer.setProperty (layerId, id, nullptr);
    preset.appendChild (layer, nullptr);
    return layer;
}

// Returns a handle to the node now in the tree. Tests keep it to change a property or remove the
// module between two apply() calls. Properties not passed stay absent, which is how the fallback
// values are exercised.
juce::ValueTree addModule (juce::ValueTree& layer, const juce::Identifier& type, const juce::String& id,
                           const std::vector<std::pair<juce::Identifier, juce::var>>& properties = {})
{
    juce::ValueTree module (type);
    module.setProperty (moduleId, id, nullptr);

    for (const auto& p : properties)
        module.setProperty (p.first, p.second, nullptr);

    layer.appendChild (module, nullptr);
    return module;
}

// A synth engine of real voices, a preset tree and the state the engine wrapper keeps.
class LayerModules : public ::testing::Test
{
protected:
    static constexpr int numVoices = 2;

    LayerModules()
    {
        // The synthesiser takes ownership of added voices and deletes them, so the bare new needs
        // no matching delete.
        for (int i = 0; i < numVoices; ++i)
            synth.addVoice (new DadiSynthVoice());

        synth.addSound (new DadiSynthSound());
        synth.setCurrentPlaybackSampleRate (44100.0);
        voiceSettings.presetSelected = true;
        voiceSettings.synthMode = DadiSynthVoice::playModePoly;
        voiceSettings.pitchBendRange = 12.0f;
    }

    // Runs one full pass: publish a snapshot of the tree as it is now, hold it for the duration of
    // the call, then apply it. Edits to the tree have no effect on the voices until this is called
    // again. In these tests the result is true where the tree holds an OSC module and false
    // otherwise, even if an LFO module is present.
    bool apply()
    {
        state.setSnapshot (LayerModuleSnapshot::fromPresetTree (preset));
        const LayerModuleEngineState::ScopedSnapshot snapshot (state);
        return applyLayerModulesToEngine (state, synth, engineLock, snapshot.get(), osc, lfo, voiceSettings);
    }

    // The cast cannot yield null for a valid index, since the constructor adds no other kind of
    // voice.
    DadiSynthVoice& voice (int index) { return *dynamic_cast<DadiSynthVoice*> (synth.getVoice (index)); }

    // A fatal assertion here leaves this helper only; the calling test carries on. The note lands
    // on voice 0 because no voice is busy yet.
    void playNote()
    {
        synth.noteOn (1, 60, 1.0f);
        ASSERT_TRUE (voice (0).isVoiceActive());
    }

    juce::ValueTree preset{ IDs::PRESET };
    juce::Synthesiser synth;
    juce::CriticalSection engineLock;
    // Carries the last signature and the module records from one apply() to the next. A second
    // call in the same test is therefore judged against the first.
    LayerModuleEngineState state;
    SynthOscillatorParameters osc;
    LFOParameters lfo;
    LayerModuleVoiceSettings voiceSettings;
};
} // namespace

//==============================================================================
TEST (LayerModulesSignature, DescribesLayersAndModulesInTreeOrder)
{
    juce::ValueTree preset (IDs::PRESET);
    auto layer = addLayer (preset, "layer_1");
    addModule (layer, IDs::OSC, "OSC_layer_1_1", { { IDs::synthEnabled, true }, { IDs::synthUnison, 2 } });
    addModule (layer, lfoType, "LFO_layer_1_2");

    // Each layer contributes its id, followed by its modules in order. Unison is part of an OSC
    // entry but not of an LFO entry.
    EXPECT_EQ (buildLayerModuleSignature (preset),
               "|layer:layer_1|OSC:OSC_layer_1_1:enabled=1:unison=2|LFO:LFO_layer_1_2:enabled=0");
    EXPECT_EQ (LayerModuleSnapshot::fromPresetTree (preset)->getSignature(),
               buildLayerModuleSignature (preset));
}

TEST (LayerModulesSignature, SkipsOtherNodesAndDefaultsMissingValues)
{
    juce::ValueTree preset (IDs::PRESET);
    EXPECT_EQ (buildLayerModuleSignature (preset), "");

    preset.appendChild (juce::ValueTree ("NOTALAYER"), nullptr);
    juce::ValueTree bare (IDs::LAYER);
    // The SAMPLE node leaves no trace in the signature, while an OSC without any property still
    // does, with an empty id and zeros.
    bare.appendChild (juce::ValueTree (IDs::SAMPLE), nullptr);
    bare.appendChild (juce::ValueTree (IDs::OSC), nullptr);
    preset.appendChild (bare, nullptr);

    auto layer = addLayer (preset, "layer_2");
    addModule (layer, IDs::OSC, "OSC_a", { { IDs::synthUnison, 2.5 } }); // ties round to even
    addModule (layer, IDs::OSC, "OSC_b", { { IDs::synthUnison, 3.5 } });
    // Enabled comes out as 0 for this module although arpEnabled is true, so switching an
    // arpeggiator on does not count as a structural change.
    addModule (layer, IDs::ARP, "ARP_c", { { IDs::arpEnabled, true } });

    EXPECT_EQ (buildLayerModuleSignature (preset), "|layer:|OSC::enabled=0:unison=0"
                                                   "|layer:layer_2|OSC:OSC_a:enabled=0:unison=2"
                                                   "|OSC:OSC_b:enabled=0:unison=4|ARP:ARP_c:enabled=0");
}

//==============================================================================
TEST_F (LayerModules, UnisonFourWithSpreadFiftyGivesEightSpreadCopies)
{
    auto layer = addLayer (preset, "layer_1");
    // Unison is a choice, not a count: across these tests 1 gives 2 copies, 2 gives 3 and 4 gives
    // 8. No synthEnabled is set here, and the copies are made all the same.
    addModule (layer, IDs::OSC, "OSC_1",
               { { IDs::synthUnison, 4 },
                 { IDs::synthSpread, 50.0 },
                 { IDs::synthDetune, 10.0 },
                 { IDs::synthPan, 0.2 },
                 { IDs::synthWaveform, 1 } });

    EXPECT_TRUE (apply());

    for (int v = 0; v < numVoices; ++v)
    {
        ASSERT_EQ (voice (v).getNumOscillators(), 8);

        for (int j = 0; j < 8; ++j)
        {
            const auto& o = voice (v).getOscillator (j);
            // The position of a copy within the spread, from -0.5 for the first to +0.5 for the
            // eighth. A spread of 50 is read as 0.5, which makes the detune offset 200 * 0.5 * u
            // and the pan offset 2 * 0.5 * u. Copy 0 thus has detune 10 - 50 = -40 and pan 0.2 -
            // 0.5 = -0.3.
            const auto u = -0.5f + (float) j / 7.0f;
            // Dividing by the square root of the number of copies keeps the sum of the squared
            // levels at 1, however many copies there are.
            EXPECT_FLOAT_EQ (o.level, 1.0f / std::sqrt (8.0f));
            EXPECT_NEAR (o.detune, 10.0f + 100.0f * u, 1.0e-4f);
            EXPECT_NEAR (o.panTarget, 0.2f + u, 1.0e-5f);
            EXPECT_EQ (o.waveform, 1);
            EXPECT_EQ (o.group, 0);
        }

        // A worked value beside the formula: for copy 1, u is -0.5 + 1/7 = -0.35714, so the offset
        // is -35.714.
        EXPECT_NEAR (voice (v).getOscillator (1).detune, 10.0f - 35.714f, 1.0e-3f);
        EXPECT_FLOAT_EQ (voice (v).pitchBendRange, 12.0f);
    }
}

TEST_F (LayerModules, TwoModulesShareTheLevelAndKeepTheirLayerIndex)
{
    auto first = addLayer (preset, "layer_1");
    addModule (first, IDs::OSC, "OSC_1", { { IDs::synthUnison, 1 } });
    // A node that is not a layer still occupies a child index. The second layer is therefore group
    // 2, not 1.
    preset.appendChild (juce::ValueTree ("SOMETHINGELSE"), nullptr);
    auto second = addLayer (preset, "layer_2");
    second.appendChild (juce::ValueTree (IDs::SAMPLE), nullptr);
    addModule (second, IDs::OSC, "OSC_2", { { IDs::synthUnison, 2 } });

    EXPECT_TRUE (apply());

    // Two copies from the first module, then three from the second. The level is shared over all
    // five, not per module.
    const std::vector<int> groups{ 0, 0, 2, 2, 2 };
    ASSERT_EQ (voice (1).getNumOscillators(), 5);

    for (int k = 0; k < 5; ++k)
    {
        EXPECT_FLOAT_EQ (voice (1).getOscillator (k).level, 1.0f / std::sqrt (5.0f));
        EXPECT_EQ (voice (1).getOscillator (k).group, groups[(size_t) k]);
    }

    // There is one record per OSC module, not per copy, and it stores the unison choice 2 rather
    // than the three copies it leads to.
    ASSERT_EQ (state.oscillatorRecords.size(), 2u);
    EXPECT_EQ (state.oscillatorRecords[1].unison, 2);
    EXPECT_FLOAT_EQ (state.oscillatorRecords[1].level, 1.0f / std::sqrt (5.0f));
}

TEST_F (LayerModules, LFOSlotIsTiedToItsLayerOnlyWhenOscillatorModulesExist)
{
    auto first = addLayer (preset, "layer_1");
    addLayer (preset, "layer_2");
    auto third = addLayer (preset, "layer_3");
    // The LFO sits in the third layer and the oscillator in the first, so the expected group 2 can
    // only come from the LFO's own layer.
    addModule (
        third, lfoType, "LFO_1",
        { { IDs::lfoType, 2 }, { IDs::lfoRate, 3.0 }, { IDs::lfoDepth, 50.0 }, { IDs::lfoRouting, 4 } });
    auto oscModule = addModule (first, IDs::OSC, "OSC_1");

    EXPECT_TRUE (apply());
    ASSERT_EQ (voice (0).getNumModulationSlots(), 1);
    EXPECT_EQ (voice (0).getModulationSlot (0).group, 2);
    EXPECT_EQ (voice (0).getModulationSlot (0).shape, 2);
    EXPECT_EQ (voice (0).getModulationSlot (0).destination, 4);
    EXPECT_FLOAT_EQ (voice (0).getModulationSlot (0).depth, 0.5f);

    // Without any OSC module the voices fall back to the preset's oscillator, and the slot acts on all.
    first.removeChild (oscModule, nullptr);
    // These are the preset's own oscillator values. Unison 1 gives two copies, and spread is
    // already a fraction here: 0.5 puts the copies at detune -50 and +50 and at pan -0.5 and +0.5.
    // Group -1 marks oscillators and slots that belong to no layer.
    osc.unison = 1;
    osc.spread = 0.5f;
    EXPECT_FALSE (apply());
    ASSERT_EQ (voice (0).getNumModulationSlots(), 1);
    EXPECT_EQ (voice (0).getModulationSlot (0).group, -1);
    ASSERT_EQ (voice (0).getNumOscillators(), 2);
    EXPECT_EQ (voice (0).getOscillator (0).group, -1);
    EXPECT_FLOAT_EQ (voice (0).getOscillator (0).level, 1.0f / std::sqrt (2.0f));
    EXPECT_FLOAT_EQ (voice (0).getOscillator (0).detune, -50.0f);
    EXPECT_FLOAT_EQ (voice (0).getOscillator (1).panTarget, 0.5f);
}

TEST_F (LayerModules, WithoutAnyModuleThePresetLFOIsTheOnlySlot)
{
    auto layer = addLayer (preset, "layer_1");
    layer.appendChild (juce::ValueTree (IDs::SAMPLE), nullptr);
    // Shape 3, depth 40 per cent and routing 5. The first apply() is a rebuild, which gives the
    // voices this LFO as a slot but leaves the records empty.
    lfo = { 3, 2.5f, 40.0f, 5 };

    EXPECT_FALSE (apply());
    ASSERT_EQ (voice (0).getNumModulationSlots(), 1);
    EXPECT_EQ (voice (0).getModulationSlot (0).shape, 3);
    EXPECT_FLOAT_EQ (voice (0).getModulationSlot (0).depth, 0.4f);
    EXPECT_EQ (voice (0).getModulationSlot (0).group, -1);
    EXPECT_TRUE (state.modulationRecords.empty());

    // An unchanged structure refills the records, with the preset's LFO standing in.
    EXPECT_FALSE (apply());
    ASSERT_EQ (state.modulationRecords.size(), 1u);
    EXPECT_EQ (state.modulationRecords[0].type, 3);
    EXPECT_FLOAT_EQ (state.modulationRecords[0].depth, 0.4f);
    EXPECT_EQ (state.modulationRecords[0].routing, 5);
}

// Depth may be stored either way: 50 becomes 0.5, while 0.5 stays as it is. The result is held
// within 0 to 1, so 150 becomes 1.5 and then 1, and -2 becomes 0.
TEST_F (LayerModules, LFODepthIsAPercentageOrAFraction)
{
    struct Case
    {
        juce::var depth;
        float expected;
    };

    lfo.depth = 0.3f;
    const std::vector<Case> cases{
        { 50.0, 0.5f }, { 0.5, 0.5f }, { 150.0, 1.0f }, { -2.0, 0.0f }, { {}, 0.3f }
    };

    for (const auto& c : cases)
    {
        preset.removeAllChildren (nullptr);
        auto layer = addLayer (preset, "layer_1");
        auto module = addModule (layer, lfoType, "LFO_1");

        // The last case leaves the property off altogether, and the depth then comes from the
        // preset's LFO, 0.3.
        if (! c.depth.isVoid())
            module.setProperty (IDs::lfoDepth, c.depth, nullptr);

        // Depth is not part of the signature and the ids repeat, so without this reset the cases
        // after the first would take the refresh path instead of a rebuild.
        state.lastModuleSignature = {};
        apply();
        ASSERT_EQ (state.modulationRecords.size(), 1u);
        EXPECT_FLOAT_EQ (state.modulationRecords[0].depth, c.expected) << c.depth.toString();
        EXPECT_FLOAT_EQ (voice (0).getModulationSlot (0).depth, c.expected) << c.depth.toString();
    }
}

// Follows one module through a rebuild, a refresh with a note sounding, and a second rebuild. What
// separates the paths is whether the signature changes: detune is not in it, unison is.
TEST_F (LayerModules, ValueChangesRefreshWhileStructureChangesRebuild)
{
    auto layer = addLayer (preset, "layer_1");
    auto module =
        addModule (layer, IDs::OSC, "OSC_1", { { IDs::synthUnison, 1 }, { IDs::synthSpread, 0.2 } });
    osc.waveform = 2;
    osc.pan = 0.5f;
    apply();
    ASSERT_EQ (voice (0).getNumOscillators(), 2);
    EXPECT_EQ (voice (0).getOscillator (0).waveform, 2);
    EXPECT_FLOAT_EQ (voice (0).getOscillator (0).panTarget, -0.2f); // a rebuild centres a missing pan
    // The note must start after the first apply(), because a rebuild stops sounding voices.
    // Whether it is still active later tells which path ran.
    playNote();

    module.setProperty (IDs::synthDetune, 25.0, nullptr);
    osc.waveform = 3;
    // Play mode and glide are not tied to the module structure; they reach the voices on a refresh
    // too.
    voiceSettings.synthMode = DadiSynthVoice::playModeMonoLegato;
    voiceSettings.glideTime = 0.1f;
    EXPECT_TRUE (apply());

    EXPECT_TRUE (voice (0).isVoiceActive());
    ASSERT_EQ (voice (0).getNumOscillators(), 2);
    // Spread 0.2 over two copies gives offsets of 200 * 0.2 * 0.5 = 20 to either side of the new
    // detune.
    EXPECT_FLOAT_EQ (voice (0).getOscillator (0).detune, 25.0f - 20.0f);
    EXPECT_FLOAT_EQ (voice (0).getOscillator (1).detune, 25.0f + 20.0f);
    EXPECT_EQ (voice (0).getOscillator (0).waveform, 3);           // the preset's value as it is now
    // The module has no pan, so the preset's 0.5 applies, less the first copy's offset of 2 * 0.2
    // * 0.5 = 0.2. The same copy stood at 0 - 0.2 after the rebuild.
    EXPECT_FLOAT_EQ (voice (0).getOscillator (0).panTarget, 0.3f); // a refresh takes the preset's pan
    EXPECT_EQ (voice (0).getPlayMode(), DadiSynthVoice::playModeMonoLegato);
    EXPECT_LT (voice (0).getGlideCoefficient(), 1.0);

    module.setProperty (IDs::synthUnison, 2, nullptr);
    EXPECT_TRUE (apply());
    EXPECT_FALSE (voice (0).isVoiceActive());
    EXPECT_EQ (voice (0).getNumOscillators(), 3);
}

TEST_F (LayerModules, RefreshSkipsOscillatorsAVoiceDoesNotHave)
{
    auto layer = addLayer (preset, "layer_1");
    auto module = addModule (layer, IDs::OSC, "OSC_1", { { IDs::synthUnison, 2 } });
    apply();
    // Voice 0 is cut down to one oscillator behind the engine's back while the records still
    // describe three. The refresh has to go by what each voice has, and it neither adds the
    // missing ones nor reaches past the end.
    voice (0).clearOscillators();
    voice (0).addOscillator (0, 1.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0);

    module.setProperty (IDs::synthDetune, 7.0, nullptr);
    EXPECT_TRUE (apply());
    EXPECT_EQ (voice (0).getNumOscillators(), 1);
    EXPECT_FLOAT_EQ (voice (0).getOscillator (0).detune, 7.0f);
    // Voice 1 was left alone and gets the new detune on all its copies, up to the third.
    ASSERT_EQ (voice (1).getNumOscillators(), 3);
    EXPECT_FLOAT_EQ (voice (1).getOscillator (2).detune, 7.0f);
    EXPECT_FLOAT_EQ (voice (1).getOscillator (2).level, 1.0f / std::sqrt (3.0f));
}

TEST_F (LayerModules, PresetWithoutLayersNeverRebuilds)
{
    // An oscillator added by hand, with a level of 0.7 that no module or preset would produce
    // here. Finding it unchanged afterwards shows that the voice was not rebuilt.
    voice (0).addOscillator (1, 0.7f, 0.0f, 0.5f, 0.0f, 0.0f, -1);
    playNote();

    EXPECT_FALSE (apply());
    EXPECT_TRUE (voice (0).isVoiceActive());
    ASSERT_EQ (voice (0).getNumOscillators(), 1);
    EXPECT_FLOAT_EQ (voice (0).getOscillator (0).level, 0.7f);

    voiceSettings = {};
    // Even a layer without modules changes the structure, so this apply() rebuilds and ends the
    // note, though it still returns false. The pitch bend range of 2 is the default from the reset
    // settings.
    addLayer (preset, "layer_1");
    EXPECT_FALSE (apply());
    EXPECT_FALSE (voice (0).isVoiceActive());
    EXPECT_FLOAT_EQ (voice (0).pitchBendRange, 2.0f);
}

// Models a reader that is still using a snapshot when another one is published. The reader's own
// hold keeps the old snapshot alive, even after the collector has let go of it.
TEST_F (LayerModules, SnapshotOutlivesTheBlockThatHoldsIt)
{
    addLayer (preset, "layer_old");
    state.setSnapshot (LayerModuleSnapshot::fromPresetTree (preset));

    {
        const LayerModuleEngineState::ScopedSnapshot held (state);
        state.setSnapshot (nullptr);
        // At least one, not exactly one: the collector is a single shared instance, and earlier
        // tests may have left snapshots in it.
        EXPECT_GE (DeferredRelease::getInstance().collect(), 1u);
        EXPECT_EQ (held.get().getSignature(), "|layer:layer_old");

        // With no snapshot set, get() still gives an object that can be read, so callers need no
        // null check.
        const LayerModuleEngineState::ScopedSnapshot next (state);
        EXPECT_EQ (next.get().getSignature(), "");
    }

    // The end of the block puts nothing new in the queue.
    EXPECT_EQ (DeferredRelease::getInstance().collect(), 0u);
}

//==============================================================================
namespace
{
// The local snapshot lives until the settings have been returned by value. The found flag is
// passed straight through, because the reader may leave it as it was.
ArpSettings readArp (const juce::ValueTree& preset, const ArpSettings& in, bool& found)
{
    const auto snapshot = LayerModuleSnapshot::fromPresetTree (preset);
    return readArpSettingsFromLayers (*snapshot, in, found);
}

// The properties an ARP node is created with.
std::vector<std::pair<juce::Identifier, juce::var>> newArpNode()
{
    // Octaves, gate and steps are stored as choices rather than amounts, so 1, 0 and 8 come out as
    // 2 octaves, a gate fraction of 0.25 and 128 steps. The node starts switched off; tests that
    // need it active must enable it.
    return { { IDs::arpEnabled, false }, { IDs::arpMode, 0 },   { IDs::arpSpeed, 4.0 },
             { IDs::arpOctaves, 1 },     { IDs::arpGate, 0 },   { IDs::arpSwing, 0.0 },
             { IDs::arpSteps, 8 },       { IDs::arpPattern, 0 } };
}
} // namespace

TEST (LayerModulesArp, NewModuleGivesItsDefaults)
{
    juce::ValueTree preset (IDs::PRESET);
    auto layer = addLayer (preset, "layer_1");
    addModule (layer, IDs::ARP, "ARP_1", newArpNode()).setProperty (IDs::arpEnabled, true, nullptr);

    // The incoming values differ from the module's, so each check shows which side won. Sync
    // settings and step pitches pass through untouched.
    ArpSettings in;
    in.mode = 3;
    in.rate = 9.0f;
    in.rateSyncMode = 1;
    in.syncDivision = 7;
    in.stepPitches[5] = 12.0f;
    bool found = false;
    const auto s = readArp (preset, in, found);

    EXPECT_TRUE (found);
    EXPECT_TRUE (s.enabled);
    EXPECT_EQ (s.mode, 0);
    EXPECT_FLOAT_EQ (s.rate, 4.0f);
    EXPECT_EQ (s.octaves, 2);
    EXPECT_FLOAT_EQ (arpGateFraction (s.gate), 0.25f);
    EXPECT_FLOAT_EQ (s.swing, 0.0f);
    EXPECT_EQ (s.numSteps, 128);
    EXPECT_EQ (s.rateSyncMode, 1); // never taken from a module
    EXPECT_EQ (s.syncDivision, 7);
    EXPECT_FLOAT_EQ (s.stepPitches[5], 12.0f);
}

TEST (LayerModulesArp, FirstEnabledModuleWinsAndMissingValuesFallBack)
{
    juce::ValueTree preset (IDs::PRESET);
    auto first = addLayer (preset, "layer_1");
    // Passed over because it is disabled, even though it comes first; its mode 4 must not appear
    // in the result. ARP_bare is the first enabled module, and the search ends there.
    addModule (first, IDs::ARP, "ARP_off", { { IDs::arpEnabled, false }, { IDs::arpMode, 4 } });
    auto second = addLayer (preset, "layer_2");
    addModule (second, IDs::ARP, "ARP_bare", { { IDs::arpEnabled, true } });
    addModule (second, IDs::ARP, "ARP_later", { { IDs::arpEnabled, true }, { IDs::arpMode, 2 } });

    ArpSettings in;
    in.mode = 1;
    in.rate = 7.0f;
    in.octaves = 3;
    in.gate = 4;
    in.swing = 0.8f;
    in.numSteps = 2;
    in.pattern = 2;
    bool found = false;
    const auto s = readArp (preset, in, found);

    EXPECT_TRUE (found);
    // Missing values fall back in two ways. Mode, rate, octaves and pattern keep what came in, and
    // octaves is not shifted by one on that path. Gate, swing and steps take the fixed values 1, 0
    // and 16 instead, whatever came in.
    EXPECT_EQ (s.mode, 1);
    EXPECT_FLOAT_EQ (s.rate, 7.0f);
    EXPECT_EQ (s.octaves, 3);
    EXPECT_EQ (s.gate, 1);
    EXPECT_FLOAT_EQ (s.swing, 0.0f);
    EXPECT_EQ (s.numSteps, 16);
    EXPECT_EQ (s.pattern, 2);
}

TEST (LayerModulesArp, ValuesAreConvertedAndClamped)
{
    // Each case sets exactly one of the two member pointers and leaves the other null; the check
    // below picks the field by that. Expected is a float for both kinds, so integer fields are
    // converted before comparing.
    struct Case
    {
        juce::Identifier property;
        juce::var value;
        int ArpSettings::*intField;
        float ArpSettings::*floatField;
        float expected;
    };

    // Swing works like LFO depth: 50 becomes 0.5, 0.3 stays, and 500 becomes 5 and is held at 1.
    // Octaves adds one before limiting to 1 to 4, so 7 gives 8 and then 4, and -3 gives -2 and
    // then 1. Choices are rounded with ties to even, so 2.5 steps is choice 2, which means 4
    // steps.
    const std::vector<Case> cases{
        { IDs::arpSwing, 50.0, nullptr, &ArpSettings::swing, 0.5f },
        { IDs::arpSwing, 0.3, nullptr, &ArpSettings::swing, 0.3f },
        { IDs::arpSwing, 500.0, nullptr, &ArpSettings::swing, 1.0f },
        { IDs::arpOctaves, 3, &ArpSettings::octaves, nullptr, 4.0f },
        { IDs::arpOctaves, 7, &ArpSettings::octaves, nullptr, 4.0f },
        { IDs::arpOctaves, -3, &ArpSettings::octaves, nullptr, 1.0f },
        { IDs::arpGate, 9, &ArpSettings::gate, nullptr, 4.0f },
        { IDs::arpGate, -2, &ArpSettings::gate, nullptr, 0.0f },
        { IDs::arpSteps, 2.5, &ArpSettings::numSteps, nullptr, 4.0f },
        { IDs::arpSteps, -1, &ArpSettings::numSteps, nullptr, 1.0f },
        { IDs::arpMode, 1.5, &ArpSettings::mode, nullptr, 2.0f },
        { IDs::arpSpeed, 12.5, nullptr, &ArpSettings::rate, 12.5f },
    };

    for (const auto& c : cases)
    {
        juce::ValueTree preset (IDs::PRESET);
        auto layer = addLayer (preset, "layer_1");
        addModule (layer, IDs::ARP, "ARP_1", { { IDs::arpEnabled, true }, { c.property, c.value } });

        bool found = false;
        const auto s = readArp (preset, {}, found);
        const auto got = c.intField != nullptr ? (float) (s.*c.intField) : s.*c.floatField;
        EXPECT_FLOAT_EQ (got, c.expected) << c.property.toString() << " = " << c.value.toString();
    }
}

TEST (LayerModulesArp, WithoutAnEnabledModuleNothingChanges)
{
    juce::ValueTree preset (IDs::PRESET);
    auto layer = addLayer (preset, "layer_1");
    addModule (layer, IDs::ARP, "ARP_1", newArpNode());

    ArpSettings in;
    in.mode = 2;
    in.numSteps = 32;

    // Run with both starting values because the flag is only ever raised: a reader that cleared it
    // would fail the second round. The settings come back as they went in.
    for (const auto foundBefore : { false, true })
    {
        bool found = foundBefore;
        const auto s = readArp (preset, in, found);
        EXPECT_EQ (found, foundBefore);
        EXPECT_FALSE (s.enabled);
        EXPECT_EQ (s.mode, 2);
        EXPECT_EQ (s.numSteps, 32);
    }
}

TEST (LayerModulesArp, ArpeggiatorRunsOnlyWhenFoundOrEnabled)
{
    Arpeggiator arp;
    arp.prepare (44100.0, 512);
    ArpSettings settings;

    // Either condition is enough. The three calls cover neither, found alone and enabled alone.
    EXPECT_FALSE (applyArpSettingsToArpeggiator (arp, settings, false));
    EXPECT_TRUE (applyArpSettingsToArpeggiator (arp, settings, true));
    settings.enabled = true;
    EXPECT_TRUE (applyArpSettingsToArpeggiator (arp, settings, false));
}

TEST (LayerModulesArp, GateFractionTable)
{
    // Choices outside 0 to 4 take the nearest end of the table, so -1 acts as 0 and 9 as 4.
    const std::vector<std::pair<int, float>> cases{ { -1, 0.25f }, { 0, 0.25f }, { 1, 0.5f }, { 2, 0.75f },
                                                    { 3, 0.9f },   { 4, 1.0f },  { 9, 1.0f } };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (arpGateFraction (c.first), c.second) << c.first;
}

//==============================================================================
TEST (ModulationMatrix, StartsEmptyWithItsLFOsAndEnvelopesPrepared)
{
    ModulationMatrix matrix;
    EXPECT_TRUE (matrix.routes.empty());
    EXPECT_TRUE (matrix.values.empty());
    EXPECT_TRUE (matrix.extraValues.empty());
    EXPECT_DOUBLE_EQ (matrix.sampleRate, 44100.0);
    EXPECT_EQ (matrix.blockSize, 512);

    for (auto& lfo : matrix.lfos)
    {
        EXPECT_FLOAT_EQ (lfo.getFrequency(), 440.0f);
        std::vector<float> samples (4800);
        for (auto& s : samples)
            s = lfo.processSample (0.0f);
        // The LFOs run at 48 kHz although the matrix reports 44.1 kHz. Had they been prepared at
        // 44.1 kHz, this estimate would come out near 479 Hz. The 4800 samples are 0.1 s, or 44
        // cycles.
        EXPECT_NEAR (RenderHelpers::estimateFrequency (samples.data(), (int) samples.size(), 48000.0), 440.0,
                     1.0);
    }

    for (auto& envelope : matrix.envelopes)
    {
        const auto p = envelope.getParameters();
        EXPECT_FLOAT_EQ (p.attack, 0.1f);
        EXPECT_FLOAT_EQ (p.decay, 0.1f);
        EXPECT_FLOAT_EQ (p.sustain, 1.0f);
        EXPECT_FLOAT_EQ (p.release, 0.1f);

        envelope.noteOn();
        float level = 0.0f;
        // The tolerance also pins the envelope's sample rate: at 48 kHz the attack would take 4800
        // samples, and 2205 of them would reach only about 0.46.
        for (int i = 0; i < 2205; ++i)
            level = envelope.getNextSample();
        EXPECT_NEAR (level, 0.5f, 0.01f); // halfway through a 0.1 s attack at 44.1 kHz
    }

    // A const object without an initialiser compiles only while the type supplies its own
    // defaults, so these values come from the route itself.
    const ModulationRoute route;
    EXPECT_FLOAT_EQ (route.amount, 0.5f);
    EXPECT_FALSE (route.flag);
    EXPECT_EQ (route.pointer, nullptr);
    matrix.routes.push_back (route);
    EXPECT_EQ (matrix.routes.size(), 1u);
}
