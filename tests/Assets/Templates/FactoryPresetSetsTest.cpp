/*
 * Checks what six functions that add factory presets do to a juce::ValueTree project. A table
 * pairs the functions with their golden XML, plugin types and preset names, and several tests loop
 * over it. A test builds a project, applies one set to its root and then reads the tree: a blank
 * project shows what a set creates, one with six user presets shows what it replaces or keeps.
 * ValueTree objects are handles to shared nodes, so a handle taken before the call sees the
 * changes made by it, and a state to compare with later has to be copied first.
 */
#include "Assets/FactoryPresetSets.h"
#include "TestPaths.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/VisualEQState.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

// The golden files pin each set's saved form on a new project. After a deliberate change, write
// them again with KAVRINO_REGENERATE_GOLDEN=1 set while running these tests, and read the diff.

namespace
{
using PresetSet = void (*) (juce::ValueTree);

// One row of the table: the function under test and what it should leave behind. The name serves
// both as the key for setNamed and as the label in failure messages. presetNames is in the order
// in which the presets must stand in the INSTRUMENT node.
struct SetCase
{
    const char* name;
    PresetSet apply;
    const char* goldenFile;
    const char* defaultPluginType;
    const char* pluginType;
    std::vector<juce::String> presetNames;
};

// The table is built on the first call and lives until the program ends, so the references that
// setNamed hands out stay valid. A new set added here is picked up by the tests that loop over the
// table, and needs its own golden file.
const std::vector<SetCase>& presetSets()
{
    static const std::vector<SetCase> sets{
        { "drum machine",
          addDrumMachineLabPreset,
          "DrumMachineLab.xml",
          "Drum Machine",
          "drum_machine",
          { "16 Pad Init" } },
        { "EQ",
          addEQMasteringFXPresets,
          "EQMastering.xml",
          "FX Plugin",
          "fx",
          { "EQ Mastering Init", "Vocal Air Lift", "Low End Tighten", "Mix Glue Detail" } },
        { "console",
          addCleanConsoleFXPresets,
          "CleanConsole.xml",
          "FX Plugin",
          "fx",
          { "Clean Console Starter", "Punchy Drum Rack", "Vocal Shine Space", "Wide Echo Texture" } },
        { "granular",
          addGranularTextureFXPresets,
          "GranularTexture.xml",
          "Granular Instrument",
          "granular",
          { "Cloud Freeze Init", "Shimmer Grains", "Frozen Pad Texture" } },
        { "guitar",
          addGuitarTextureFXPresets,
          "GuitarTexture.xml",
          "Instrument",
          "instrument",
          { "Guitar Texture Init", "Clean Sustain Space", "Muted Pulse Layers", "Reverse Swell Wash" } },
        { "synth",
          addAuroraSynthPresets,
          "AuroraSynth.xml",
          "Instrument",
          "instrument",
          { "Aurora Init", "Deep Mono Bass", "Glass Motion Pad", "Pulse Arp Keys", "Wide Superwave Lead" } },
    };
    return sets;
}

// Finds a row by its exact name. The juce::String parameter makes the comparison one of text,
// where two const char pointers would be compared by address. An unknown name throws, so a typing
// mistake in a test ends that test as a failure instead of testing nothing.
const SetCase& setNamed (const juce::String& name)
{
    for (const auto& set : presetSets())
        if (name == set.name)
            return set;

    throw std::logic_error ("no such set");
}

// A new project whose random instrument code is pinned.
juce::ValueTree freshProject()
{
    auto root = createBlankProjectRoot();
    // getChildWithName returns a handle to the node inside root, so this write lands in the
    // project itself. With a code that differed from run to run, the saved text could not match a
    // golden file.
    root.getChildWithName (IDs::INSTRUMENT).setProperty (IDs::uniqueCode, "QxZw", nullptr);
    return root;
}

// The type of a ValueTree is fixed when it is made, so a default preset cannot be turned into an
// FX_PRESET. Its properties and copies of its children are moved into a new node of the wanted
// type instead.
juce::ValueTree presetNode (const juce::Identifier& type, const juce::String& name)
{
    auto preset = createDefaultPresetState (name);
    juce::ValueTree typed (type);
    typed.copyPropertiesAndChildrenFrom (preset, nullptr);
    return typed;
}

// Six presets: PRESET "User 0" .. "User 5", with "User 1" and "User 4" as FX_PRESET nodes; each
// has a layer with a sample and a property of the user's. A MACROS child sits in front of them
// and a foreign child after them. selectedPresetIndex 4.
juce::ValueTree projectWithSixPresets()
{
    auto root = freshProject();
    auto instrument = root.getChildWithName (IDs::INSTRUMENT);
    // Drops the blank project's own preset, which leaves known positions: MACROS at 0, "User 0" to
    // "User 5" at 1 to 6, and the foreign child at 7.
    instrument.removeAllChildren (nullptr);
    instrument.appendChild (juce::ValueTree ("MACROS"), nullptr);

    for (int i = 0; i < 6; ++i)
    {
        auto preset =
            presetNode (i == 1 || i == 4 ? IDs::FX_PRESET : IDs::PRESET, "User " + juce::String (i));
        // The cutoff and the note differ for every preset, so a test can tell whose values
        // survived: "User 3" has 1003.0 and "kept 3".
        preset.setProperty (IDs::filterCutoff, 1000.0 + i, nullptr);
        preset.setProperty ("userNote", "kept " + juce::String (i), nullptr);
        auto layer = createDefaultLayerState (0, "User Layer");
        layer.appendChild (createSampleTree (0, juce::File ("/samples/hit.wav"), 60, 0, 127, 0, 127),
                           nullptr);
        preset.appendChild (layer, nullptr);
        instrument.appendChild (preset, nullptr);
    }

    instrument.appendChild (juce::ValueTree ("FOREIGN_CHILD"), nullptr);
    // Anything but 0 will do here, because a set that resets the selection to 0 must be told apart
    // from one that leaves it alone.
    instrument.setProperty (IDs::selectedPresetIndex, 4, nullptr);
    return root;
}

// Describes the direct children in order, as "PRESET:User 0" for a node with a preset name and as
// the bare type, such as "MACROS", for one without. Comparing the whole list checks types, names
// and order at once.
std::vector<juce::String> childTypesAndNames (const juce::ValueTree& instrument)
{
    std::vector<juce::String> names;

    for (const auto& child : instrument)
        names.push_back (child.getType().toString() + (child.hasProperty (IDs::presetName)
                                                           ? ":" + child[IDs::presetName].toString()
                                                           : juce::String()));

    return names;
}

// Collects the names of PRESET and FX_PRESET nodes alike and skips other children, so the result
// does not show where those stand. Use childTypesAndNames when that matters.
std::vector<juce::String> presetNames (const juce::ValueTree& instrument)
{
    std::vector<juce::String> names;

    for (const auto& child : instrument)
        if (child.hasType (IDs::PRESET) || child.hasType (IDs::FX_PRESET))
            names.push_back (child[IDs::presetName].toString());

    return names;
}

// Applied to both sides of the golden comparison, so a golden file stored with Windows line
// endings still matches.
juce::String withUnixNewLines (const juce::String& text) { return text.replace ("\r\n", "\n"); }

juce::File goldenFolder() { return juce::File (KAVRINO_FIXTURES_DIR).getChildFile ("FactoryPresets"); }

// The index counts every child of the INSTRUMENT, not just presets. It equals the preset's number
// in a fresh project, but where MACROS and FOREIGN_CHILD stand in front, the first preset is at 2.
juce::ValueTree presetAt (const juce::ValueTree& root, int index)
{
    return root.getChildWithName (IDs::INSTRUMENT).getChild (index);
}
} // namespace

//==============================================================================
TEST (FactoryPresetSets, EachSetOnANewProjectMatchesItsGoldenXml)
{
    // Only the presence of the variable counts: setting it to 0 or to nothing also rewrites the
    // files.
    const auto regenerate = std::getenv ("KAVRINO_REGENERATE_GOLDEN") != nullptr;

    for (const auto& set : presetSets())
    {
        auto root = freshProject();
        set.apply (root);
        const auto text = withUnixNewLines (root.createXml()->toString());
        const auto file = goldenFolder().getChildFile (set.goldenFile);

        // The file is written before it is read below, so a regenerating run compares the text
        // with itself. It shows that writing worked, not that the presets are right; that is left
        // to the diff.
        if (regenerate)
        {
            file.getParentDirectory().createDirectory();
            ASSERT_TRUE (file.replaceWithText (text, false, false, "\n"));
        }

        // A missing file stops the whole test, so the sets after it in the table are not compared
        // in that run.
        ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
        EXPECT_EQ (text, withUnixNewLines (file.loadFileAsString())) << set.name;
    }
}

// Looks at the parts of the result that a reader of the golden XML could easily miss: the marker
// on two nodes, the order of the presets, and that nothing else is left in the instrument.
TEST (FactoryPresetSets, EachSetMarksThePluginTypeAndFillsItsPresetsInOrder)
{
    for (const auto& set : presetSets())
    {
        auto root = freshProject();
        set.apply (root);
        const auto gui = root.getChildWithName (IDs::GUI);
        const auto instrument = root.getChildWithName (IDs::INSTRUMENT);

        // The plugin type is stored twice, on the root and on the GUI node, and both must agree
        // with the table.
        for (const auto& node : { root, gui })
        {
            EXPECT_EQ (node[IDs::defaultPluginType].toString(), set.defaultPluginType) << set.name;
            EXPECT_EQ (node[IDs::pluginType].toString(), set.pluginType) << set.name;
        }

        // The EQ set writes over the new project's one preset and appends the other three.
        EXPECT_EQ (presetNames (instrument), set.presetNames) << set.name;
        // presetNames skips foreign nodes, so the count of children is needed to show that the
        // instrument holds presets and nothing more.
        EXPECT_EQ (instrument.getNumChildren(), (int) set.presetNames.size()) << set.name;
        EXPECT_EQ (instrument[IDs::selectedPresetIndex], juce::var (0)) << set.name;

        for (const auto& preset : instrument)
            EXPECT_TRUE (preset.hasType (IDs::PRESET)) << set.name;
    }
}

// Without an INSTRUMENT node there is nowhere to put presets. A set must then still mark the
// plugin type, and must neither create the missing node nor touch the rest of the GUI state.
TEST (FactoryPresetSets, AProjectWithoutInstrumentReceivesOnlyTheMarker)
{
    for (const auto& set : presetSets())
    {
        juce::ValueTree root (IDs::KAVRINO_STATE);
        root.appendChild (createDefaultGuiState(), nullptr);
        // Has to be a deep copy taken before the set runs. A plain handle would show the marker as
        // well, and the comparison at the end would prove nothing.
        const auto guiBefore = root.getChild (0).createCopy();

        set.apply (root);

        ASSERT_EQ (root.getNumChildren(), 1) << set.name;
        // The root started without properties, so exactly two means the default plugin type and
        // the plugin type, and no more.
        EXPECT_EQ (root.getNumProperties(), 2) << set.name;
        EXPECT_EQ (root[IDs::pluginType].toString(), set.pluginType) << set.name;

        // Works on a copy, so that taking the two marker properties off again leaves the project
        // alone. What remains must equal the GUI state from before the call.
        auto gui = root.getChild (0).createCopy();
        EXPECT_EQ (gui[IDs::pluginType].toString(), set.pluginType) << set.name;
        gui.removeProperty (IDs::defaultPluginType, nullptr);
        gui.removeProperty (IDs::pluginType, nullptr);
        EXPECT_TRUE (gui.isEquivalentTo (guiBefore)) << set.name;
    }
}

// Runs the sets that clear the instrument first. The user's project has both preset node types, so
// a set that removed only PRESET nodes would leave "User 1" and "User 4" behind and fail.
TEST (FactoryPresetSets, ReplacingSetsRemoveEveryPresetAndKeepOtherChildren)
{
    for (const auto& set : presetSets())
    {
        // This set writes over existing presets in place, which has its own test below.
        if (juce::String (set.name) == "EQ")
            continue;

        auto root = projectWithSixPresets();
        set.apply (root);
        const auto instrument = root.getChildWithName (IDs::INSTRUMENT);

        // The kept children close up in their old order and the new presets follow them, so
        // FOREIGN_CHILD, once last, now stands in front of the presets.
        std::vector<juce::String> expected{ "MACROS", "FOREIGN_CHILD" };
        for (const auto& name : set.presetNames)
            expected.push_back ("PRESET:" + name);

        EXPECT_EQ (childTypesAndNames (instrument), expected) << set.name;
        EXPECT_EQ (instrument[IDs::selectedPresetIndex], juce::var (0)) << set.name;
    }
}

TEST (FactoryPresetSets, EQSetWritesOverTheFirstFourPresetsInPlace)
{
    auto root = projectWithSixPresets();
    auto instrument = root.getChildWithName (IDs::INSTRUMENT);
    std::vector<juce::ValueTree> before;

    // Starts at 1 to skip MACROS, so before[0] is "User 0" and stands at child position 1. These
    // are handles, kept to check later that the nodes themselves stayed in place.
    for (int i = 1; i <= 6; ++i)
        before.push_back (instrument.getChild (i));

    // Snapshots of the two presets beyond the set's reach. Compared with their own handles they
    // would match even after a change.
    const auto fifth = before[4].createCopy(), sixth = before[5].createCopy();

    // A stale visual EQ look of the user's is replaced, not merged.
    auto stale = juce::ValueTree (IDs::visualEQState);
    stale.setProperty ("staleMark", true, nullptr);
    before[0].appendChild (stale, nullptr);

    addEQMasteringFXPresets (root);

    // Nodes keep their type when written over: "User 1" was an FX_PRESET and is still one as
    // "Vocal Air Lift". The set brings four presets, so "User 4" and "User 5" remain.
    EXPECT_EQ (childTypesAndNames (instrument),
               (std::vector<juce::String>{ "MACROS", "PRESET:EQ Mastering Init", "FX_PRESET:Vocal Air Lift",
                                           "PRESET:Low End Tighten", "PRESET:Mix Glue Detail",
                                           "FX_PRESET:User 4", "PRESET:User 5", "FOREIGN_CHILD" }));
    // Unlike the replacing sets, this one leaves the user's selection where it was.
    EXPECT_EQ (instrument[IDs::selectedPresetIndex], juce::var (4));

    for (int i = 0; i < 4; ++i)
    {
        const auto& preset = before[(size_t) i];
        // Equality of two ValueTree objects means the same underlying node, not equal contents. A
        // preset that was removed and added again with identical values would fail here.
        EXPECT_EQ (instrument.getChild (i + 1), preset) << i; // the same node, written over
        EXPECT_EQ (preset["userNote"].toString(), "kept " + juce::String (i));
        EXPECT_EQ ((double) preset[IDs::filterCutoff], 1000.0 + i);
        EXPECT_EQ (preset[IDs::presetCategory].toString(), "System Presets");
        EXPECT_EQ (preset[IDs::presetFolder].toString(), "EQ Lab");
        EXPECT_TRUE ((bool) preset[IDs::visualEQEnabled]);

        // The user's layer and one look. A third child in the first preset would mean that the
        // stale look had stayed beside the new one.
        ASSERT_EQ (preset.getNumChildren(), 2) << i;
        const auto layer = preset.getChild (0);
        EXPECT_EQ (layer[IDs::layerName].toString(), "User Layer");
        EXPECT_EQ (layer.getNumChildren(), 1);

        const auto look = preset.getChild (1);
        EXPECT_TRUE (look.hasType (IDs::visualEQState));
        EXPECT_FALSE (look.hasProperty ("staleMark"));
        // The value is stored as a float widened to double, so the exact comparison needs 0.65f
        // here; a plain 0.65 is a different double.
        EXPECT_EQ (look[IDs::glowIntensity], juce::var ((double) 0.65f));
        EXPECT_TRUE ((bool) look[IDs::showSpectrum] && (bool) look[IDs::showPostEQ] &&
                     (bool) look[IDs::enableGlow]);
        EXPECT_FALSE ((bool) look[IDs::useOpenGL]);
    }

    EXPECT_EQ (before[0][IDs::presetTags].toString(), "mastering, balanced, clean");
    EXPECT_EQ (before[3][IDs::presetTags].toString(), "mixbus, glue, detail");
    // isEquivalentTo compares contents, which is what is wanted against a copy. Positions 5 and 6
    // are those of "User 4" and "User 5", because MACROS takes position 0.
    EXPECT_TRUE (instrument.getChild (5).isEquivalentTo (fifth));
    EXPECT_TRUE (instrument.getChild (6).isEquivalentTo (sixth));
}

// The curve reaches the EQ through its control ids: each written value reads back as the
// same control value.
TEST (FactoryPresetSets, EQSetCurveReadsBackThroughTheControlIds)
{
    auto root = freshProject();
    addEQMasteringFXPresets (root);

    // A sample of controls from all four presets. preset is the position in a fresh project, where
    // the presets start at 0, and value is what the control should report, not necessarily what
    // the tree stores.
    const struct
    {
        int preset;
        const char* id;
        float value;
    } cases[] = {
        { 0, "veq:band:0:frequency", 0.2f },  { 0, "veq:band:0:gain", 0.56f },
        { 0, "veq:band:4:q", 0.34f },         { 1, "veq:band:3:frequency", 0.78f },
        { 1, "veq:band:4:gain", 0.69f },      { 2, "veq:band:0:q", 0.56f },
        { 3, "veq:band:2:frequency", 0.58f }, { 0, "veq:graphic:0", 0.5f },
        { 1, "veq:graphic:9", 0.7f },         { 2, "veq:graphic:2", 0.6f },
        { 3, "veq:graphic:8", 0.58f },        { 0, "veq:band:1:enabled", 1.0f },
        { 2, "veq:dynamic:enabled", 1.0f },   { 3, "veq:transient:enabled", 1.0f },
    };

    // Reading goes through a conversion from the stored state to a control value, so a small
    // tolerance is used instead of exact equality.
    for (const auto& c : cases)
        EXPECT_NEAR (getVisualEQControlValue (presetAt (root, c.preset), c.id), c.value, 0.002f)
            << c.preset << " " << c.id;
}

// The case between the two others: one preset is there to be written over and three have to be
// made. Both handles are taken before the call, so the comparisons below show that the node and
// its first layer were kept, not rebuilt.
TEST (FactoryPresetSets, EQSetOnOnePresetWritesOverItAndAppendsThree)
{
    auto root = freshProject();
    auto instrument = root.getChildWithName (IDs::INSTRUMENT);
    const auto only = instrument.getChild (0);
    const auto firstLayer = only.getChild (0);

    addEQMasteringFXPresets (root);

    EXPECT_EQ (instrument.getChild (0), only);
    EXPECT_EQ (only.getChild (0), firstLayer); // the default layer stays
    EXPECT_EQ (presetNames (instrument), setNamed ("EQ").presetNames);

    // The appended ones are default presets with the EQ look and no layers.
    for (int i = 1; i < 4; ++i)
    {
        const auto preset = instrument.getChild (i);
        ASSERT_EQ (preset.getNumChildren(), 1);
        EXPECT_TRUE (preset.getChild (0).hasType (IDs::visualEQState));
    }
}

TEST (FactoryPresetSets, DrumPadsSitOnTheirNotesWithTheirPans)
{
    auto root = freshProject();
    addDrumMachineLabPreset (root);
    const auto preset = presetAt (root, 0);
    ASSERT_EQ (preset.getNumChildren(), 16);

    const struct
    {
        int pad;
        const char* name;
        int note, waveform;
        float detune, layerPan, synthPan, gain;
    } cases[] = {
        { 0, "Kick", 36, 0, -24.0f, -0.18f, -18.0f, 0.95f },
        { 1, "Snare", 37, 1, -2.0f, -0.06f, -6.0f, 0.95f },
        { 3, "Closed Hat", 39, 0, 2.0f, 0.18f, 18.0f, 0.95f },
        { 4, "Tom Low", 40, 1, 4.0f, -0.18f, -18.0f, 0.72f },
        { 7, "Crash", 43, 1, 0.0f, 0.18f, 18.0f, 0.72f },
        { 15, "Fill", 51, 0, -4.0f, 0.18f, 18.0f, 0.72f },
    };

    for (const auto& c : cases)
    {
        const auto layer = preset.getChild (c.pad);
        EXPECT_EQ (layer[IDs::layerName].toString(), c.name);
        EXPECT_EQ (layer[IDs::layerIndex], juce::var (c.pad));
        // Start and end are the same note, so each sampled pad answers to a single key.
        EXPECT_EQ (layer[IDs::keyStart], juce::var (c.note));
        EXPECT_EQ (layer[IDs::keyEnd], juce::var (c.note));
        EXPECT_FLOAT_EQ ((float) layer[IDs::layerPan], c.layerPan) << c.name;
        EXPECT_FLOAT_EQ ((float) layer[IDs::layerGain], c.gain) << c.name;

        ASSERT_EQ (layer.getNumChildren(), 1);
        const auto osc = layer.getChild (0);
        EXPECT_TRUE (osc.hasType (IDs::OSC));
        // The module id counts from 1 while layerIndex counts from 0: pad 15 holds "PAD OSC 16".
        EXPECT_EQ (osc[IDs::moduleId].toString(), "PAD OSC " + juce::String (c.pad + 1));
        EXPECT_EQ (osc[IDs::moduleName].toString(), c.name);
        EXPECT_EQ (osc[IDs::synthWaveform], juce::var (c.waveform)) << c.name;
        EXPECT_EQ ((double) osc[IDs::synthDetune], (double) c.detune) << c.name;
        EXPECT_FLOAT_EQ ((float) osc[IDs::synthPan], c.synthPan) << c.name;
    }
}

// Written in single precision: 0.95 is kept as the double nearest the float 0.95, and the
// pads' pans are computed as floats.
TEST (FactoryPresetSets, FractionsAreSinglePrecisionValuesWidened)
{
    auto root = freshProject();
    addDrumMachineLabPreset (root);
    const auto kick = presetAt (root, 0).getChild (0);

    EXPECT_EQ ((double) kick[IDs::layerGain], (double) 0.95f);
    // Guards the check above: if the set wrote the double 0.95, the saved digits would change and
    // the golden files with them.
    EXPECT_NE ((double) kick[IDs::layerGain], 0.95);
    EXPECT_EQ ((double) kick[IDs::layerPan], (double) (-1.5f * 0.12f));
    EXPECT_EQ ((double) presetAt (root, 0)[IDs::decay], (double) 0.16f);

    const auto text = root.createXml()->toString();
    // The saved text shows the widened digits. The two attributes are searched for as one string,
    // so layerPan must also follow directly after layerGain.
    EXPECT_TRUE (text.contains ("layerGain=\"0.949999988079071\" layerPan=\"-0.1799999922513962\""));
}

// Bools, integers and reals are told apart in the tree, not in the saved text.
TEST (FactoryPresetSets, ValuesKeepTheirKinds)
{
    // A juce::var remembers which kind of value it holds, but XML attributes are text, so the
    // golden files cannot show a bool that became an int. This has to be checked on the live tree.
    enum Kind
    {
        isInt,
        isBool,
        isDouble
    };

    const struct
    {
        const char* set;
        // Followed one step per entry. { 3, 0, 2 } in the synth set is the fourth preset, its
        // first layer and that layer's third module, the arpeggiator. A single entry stops at the
        // preset.
        std::vector<int> path; // child positions from the INSTRUMENT
        const char* property;
        Kind kind;
    } cases[] = {
        { "drum machine", { 0 }, "synthEnabled", isBool },
        { "drum machine", { 0 }, "synthMode", isInt },
        { "drum machine", { 0 }, "numVoices", isInt },
        { "drum machine", { 0 }, "filterType", isInt },
        { "drum machine", { 0 }, "driveOnOff", isBool },
        { "drum machine", { 0 }, "drive", isDouble },
        { "drum machine", { 0 }, "sustain", isDouble },
        { "drum machine", { 0 }, "limiterOnOff", isBool },
        { "drum machine", { 0, 3 }, "keyStart", isInt },
        { "drum machine", { 0, 3 }, "layerGain", isDouble },
        { "drum machine", { 0, 3, 0 }, "synthWaveform", isInt },
        { "drum machine", { 0, 3, 0 }, "synthUnison", isInt },
        { "drum machine", { 0, 3, 0 }, "synthSpread", isDouble },
        { "EQ", { 0 }, "visualEQEnabled", isBool },
        { "EQ", { 0 }, "synthMode", isInt },
        { "EQ", { 0, 1 }, "displayMode", isInt },
        { "EQ", { 0, 1 }, "useOpenGL", isBool },
        { "EQ", { 0, 1 }, "glowIntensity", isDouble },
        { "console", { 2 }, "driveOnOff", isBool },
        { "console", { 2 }, "compressorRatio", isDouble },
        { "granular", { 1 }, "synthWaveform", isInt },
        { "granular", { 1 }, "granularFreeze", isDouble },
        { "granular", { 1, 0 }, "keyEnd", isInt },
        { "guitar", { 3 }, "filterSlope", isInt },
        { "guitar", { 3 }, "arpEnabled", isBool },
        { "guitar", { 3, 1 }, "layerPan", isDouble },
        { "synth", { 3 }, "lfoType", isInt },
        { "synth", { 3 }, "lfoRouting", isInt },
        { "synth", { 3 }, "arpGate", isInt },
        { "synth", { 3 }, "arpOctaves", isInt },
        { "synth", { 3 }, "arpSpeed", isDouble },
        { "synth", { 3 }, "arpEnabled", isBool },
        { "synth", { 3, 0, 1 }, "lfoRate", isDouble },
        { "synth", { 3, 0, 2 }, "arpSteps", isInt },
        { "synth", { 3, 0, 2 }, "arpPattern", isInt },
        { "synth", { 3, 0, 0 }, "synthEnabled", isBool },
    };

    for (const auto& c : cases)
    {
        auto root = freshProject();
        setNamed (c.set).apply (root);
        auto node = root.getChildWithName (IDs::INSTRUMENT);

        // Assigning to a ValueTree makes the handle refer to another node and changes nothing in
        // the project.
        for (auto index : c.path)
            node = node.getChild (index);

        // A wrong path or a misspelt property gives an empty var, which is neither int, bool nor
        // double, so the case fails instead of passing unnoticed.
        const auto value = node[c.property];
        const auto held = c.kind == isInt    ? value.isInt()
                          : c.kind == isBool ? value.isBool()
                                             : value.isDouble();
        EXPECT_TRUE (held) << c.set << " " << node.getType().toString() << "." << c.property;
    }
}

// Turns the whole set into one text, with a line per preset, " | " between layers and "+" between
// the modules of a layer. One comparison then catches a module that is extra, missing or out of
// order.
TEST (FactoryPresetSets, OnlyTheFirstLayerOfPulseArpKeysHoldsAnArpeggiator)
{
    auto root = freshProject();
    addAuroraSynthPresets (root);

    juce::StringArray layouts;

    for (const auto& preset : root.getChildWithName (IDs::INSTRUMENT))
    {
        juce::StringArray layers;

        for (const auto& layer : preset)
        {
            juce::StringArray modules;

            for (const auto& module : layer)
                modules.add (module[IDs::moduleId].toString());

            layers.add (modules.joinIntoString ("+"));
        }

        layouts.add (preset[IDs::presetName].toString() + ": " + layers.joinIntoString (" | "));
    }

    EXPECT_EQ (layouts.joinIntoString ("\n"),
               juce::String ("Aurora Init: OSC 1 | OSC 2+LFO 2 | OSC 3+LFO 3\n"
                             "Deep Mono Bass: OSC 1 | OSC 2\n"
                             "Glass Motion Pad: OSC 1+LFO 1 | OSC 2+LFO 2 | OSC 3+LFO 3\n"
                             "Pulse Arp Keys: OSC 1+LFO 1+ARP 1 | OSC 2\n"
                             "Wide Superwave Lead: OSC 1 | OSC 2 | OSC 3+LFO 3"));

    const auto pulseFirst = presetAt (root, 3).getChild (0);
    EXPECT_TRUE (pulseFirst.getChild (0).hasType (IDs::OSC));
    EXPECT_TRUE (pulseFirst.getChild (1).hasType (IDs::LFO));
    EXPECT_TRUE (pulseFirst.getChild (2).hasType (IDs::ARP));

    // An oscillator sits where its layer is panned; LFOs grow with the layer index.
    const auto halo = presetAt (root, 2).getChild (2);
    // In this set the oscillator takes the layer's pan unscaled, whereas the drum pads multiply it
    // by 100.
    EXPECT_EQ (halo.getChild (0)[IDs::synthPan], halo[IDs::layerPan]);
    // The layer index is 2, so the rate is 1.25 + 0.35 * 2 = 1.95. It is worked out in floats and
    // then widened, to match the stored value exactly.
    EXPECT_EQ ((double) halo.getChild (1)[IDs::lfoRate], (double) (1.25f + 0.35f * 2.0f));
    EXPECT_EQ ((double) halo.getChild (1)[IDs::lfoDepth], 38.0);
}

// Starts from the user's project, so the selected name is checked where other presets had been
// selected before.
TEST (FactoryPresetSets, GuitarSetSelectsItsFirstPresetByNameToo)
{
    auto root = projectWithSixPresets();
    addGuitarTextureFXPresets (root);
    const auto instrument = root.getChildWithName (IDs::INSTRUMENT);

    EXPECT_EQ (instrument[IDs::selectedPreset].toString(), "Guitar Texture Init");

    // Three empty layers wait for dropped samples.
    const auto preset = presetAt (root, 2);
    // MACROS and FOREIGN_CHILD take positions 0 and 1, so position 2 is the first preset of the
    // set, "Guitar Texture Init".
    ASSERT_EQ (preset.getNumChildren(), 3);
    EXPECT_EQ (preset.getChild (1)[IDs::layerName].toString(), "Drop Plucks / Attacks Here");
    EXPECT_EQ (preset.getChild (1)[IDs::keyStart], juce::var (24));
    EXPECT_EQ (preset.getChild (1)[IDs::keyEnd], juce::var (108));

    for (const auto& layer : preset)
        EXPECT_EQ (layer.getNumChildren(), 0);

    // Delay feedback and reverb size follow their mixes.
    EXPECT_EQ ((double) presetAt (root, 2)[IDs::delayFeedbackPct], 0.0);
    EXPECT_EQ ((double) presetAt (root, 2)[IDs::reverbSize], 0.0);
    // Position 3 is the second preset, "Clean Sustain Space". It stands for the case with values
    // above zero, against the zeros of the first one.
    EXPECT_EQ ((double) presetAt (root, 3)[IDs::delayFeedbackPct], 24.0);
    EXPECT_EQ ((double) presetAt (root, 3)[IDs::reverbSize], 68.0);
}
