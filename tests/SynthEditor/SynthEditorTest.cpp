/*
 * Hands link ids and module ids to a SynthEditor and checks which layers, modules and property
 * values appear in the selected preset. The preset starts empty, so any layer found was made by
 * ensureModuleForLinkID(); setLayerModuleParameter() then works only on modules made that way. The
 * trees are shared handles, so one taken early shows later changes, and tests that expect no
 * change compare with a deep copy.
 */
#include "SynthEditor/SynthEditor.h"

#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <gtest/gtest.h>

namespace
{
/** An instrument whose one preset has no layer at first. */
struct SynthEditorFixture : public ::testing::Test
{
    SynthEditorFixture()
    {
        // The preset is added first, so that InstrumentParameters finds one to select when it is
        // built.
        instrumentTree.appendChild (juce::ValueTree (IDs::PRESET), nullptr);
        instrument = std::make_unique<InstrumentParameters> (instrumentTree);
    }

    ~SynthEditorFixture() override
    {
        // The editor was built on *instrument, so it has to go before it; the undo manager goes
        // last.
        editor = nullptr;
        instrument = nullptr;
        KUndoManager::deleteInstance();
    }

    SynthEditor& make()
    {
        editor = std::make_unique<SynthEditor> (*instrument, nullptr);
        return *editor;
    }

    juce::ValueTree preset() { return instrument->getSelectedPreset()->getState(); }

    // Counts direct children only, and skips those that are not layers.
    int countLayers()
    {
        int n = 0;
        for (const auto& child : preset())
            n += child.hasType (IDs::LAYER) ? 1 : 0;
        return n;
    }

    juce::ValueTree instrumentTree{ IDs::INSTRUMENT };
    std::unique_ptr<InstrumentParameters> instrument;
    std::unique_ptr<SynthEditor> editor;
};
} // namespace

TEST_F (SynthEditorFixture, ArpLinkMakesASequencerLayerWithAnEnabledArpOnce)
{
    auto& synth = make();
    ASSERT_NE (instrument->getSelectedPreset(), nullptr);
    ASSERT_EQ (countLayers(), 0);

    synth.ensureModuleForLinkID ("arpPitch");

    ASSERT_EQ (countLayers(), 1);
    const auto layer = preset().getChildWithName (IDs::LAYER);
    EXPECT_EQ (layer[IDs::layerName].toString(), "Sequencer");
    // Layer ids count from 1, while the connection names below use the layer's index, which counts
    // from 0.
    EXPECT_EQ (layer[IDs::layerId].toString(), "layer_1");
    ASSERT_EQ (layer.getNumChildren(), 1);

    const auto arp = layer.getChild (0);
    EXPECT_TRUE (arp.hasType (IDs::ARP));
    // Made up of the module type, the id of its layer and a number: ARP, layer_1, 1.
    EXPECT_EQ (arp[IDs::moduleId].toString(), "ARP_layer_1_1");
    EXPECT_TRUE ((bool) arp[IDs::arpEnabled]);
    EXPECT_EQ ((int) arp[IDs::arpSteps], 8);
    EXPECT_TRUE ((bool) preset()[IDs::arpEnabled]);
    EXPECT_TRUE ((bool) preset()[IDs::synthEnabled]);

    // Every module property but the switch is a connection of the module.
    const auto connection = synth.getConnectionManager().readParameterConnection (
        "layer_0_ARP_layer_1_1_arpGate|ARP_layer_1_1_gate");
    // The name read here has two halves: "layer_0", the module id and the property, then the
    // module id and "gate", the property without its prefix.
    EXPECT_TRUE (connection.active);
    EXPECT_EQ (connection.parameterID, "arpGate");
    EXPECT_FALSE (synth.getConnectionManager()
                      .readParameterConnection ("layer_0_ARP_layer_1_1_arpEnabled|ARP_layer_1_1_enabled")
                      .active);

    // Another arpeggiator parameter finds the existing module, so neither a layer nor a child is
    // added.
    synth.ensureModuleForLinkID ("arpGate");
    EXPECT_EQ (countLayers(), 1);
    EXPECT_EQ (layer.getNumChildren(), 1);

    // An LFO link adds its module beside the arpeggiator, and switches nothing on.
    preset().setProperty (IDs::synthEnabled, false, nullptr);
    // The switch was cleared just before, so a link that turned it on would be noticed.
    synth.ensureModuleForLinkID ("lfoRate");
    EXPECT_TRUE (layer.getChildWithName (IDs::LFO).isValid());
    EXPECT_FALSE ((bool) preset()[IDs::synthEnabled]);
}

TEST_F (SynthEditorFixture, DrumAndOtherLinksChangeNothing)
{
    auto& synth = make();
    // A deep copy is needed: preset() itself would follow every change and always compare equal.
    const auto before = preset().createCopy();

    for (const auto* id : { "drum:3", "DRUM:arp", "gain", "", "Arp" })
        synth.ensureModuleForLinkID (id);

    EXPECT_TRUE (preset().isEquivalentTo (before));
}

TEST_F (SynthEditorFixture, ModuleParametersAreSetOnlyWhereTheModuleHasThem)
{
    auto& synth = make();
    synth.ensureModuleForLinkID ("synthDetune");
    auto osc = preset().getChildWithName (IDs::LAYER).getChildWithName (IDs::OSC);
    ASSERT_TRUE (osc.isValid());
    const auto moduleId = osc[IDs::moduleId].toString();

    EXPECT_TRUE (synth.setLayerModuleParameter (0, "synthEnabled", 0.7f, moduleId));
    // 0.7 is stored as true, not as a number: the property decides the type.
    EXPECT_TRUE (osc[IDs::synthEnabled].isBool());
    EXPECT_TRUE ((bool) osc[IDs::synthEnabled]);

    EXPECT_TRUE (synth.setLayerModuleParameter (0, "synthDetune", 0.25f, moduleId));
    EXPECT_TRUE (osc[IDs::synthDetune].isDouble());
    // 0.25 is exact as a float, so it can be compared exactly after widening to double.
    EXPECT_DOUBLE_EQ ((double) osc[IDs::synthDetune], 0.25);

    const auto before = osc.createCopy();
    EXPECT_FALSE (synth.setLayerModuleParameter (0, "lfoRate", 1.0f, moduleId)); // not an OSC property
    // Each call gets one thing wrong: the property, the module id, a layer index past the only
    // layer, a negative index or an empty name. All must return false and leave the module
    // untouched.
    EXPECT_FALSE (synth.setLayerModuleParameter (0, "synthDetune", 1.0f, "OSC_other"));
    EXPECT_FALSE (synth.setLayerModuleParameter (1, "synthDetune", 1.0f, moduleId));
    EXPECT_FALSE (synth.setLayerModuleParameter (-1, "synthDetune", 1.0f, moduleId));
    EXPECT_FALSE (synth.setLayerModuleParameter (0, "", 1.0f, moduleId));
    EXPECT_TRUE (osc.isEquivalentTo (before));
}
