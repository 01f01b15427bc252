/*
 * Pins the default trees that a new project is built from: root, instrument, GUI, preset, layer
 * and sample. Small helpers compare a tree with a list of property names and value kinds, because
 * saved XML keeps only text and cannot show whether a value was an int, a bool or a double. One
 * test compares the whole blank project with a stored XML fixture, and the others look at single
 * factories, their nesting and their independence from each other. The last test samples the
 * random code generator many times. Adding, reordering or retyping a default property means
 * updating the tables here, and the fixture if the property is part of a blank project.
 */
#include "Parameters/DefaultTrees.h"
#include "Parameters/Identifiers.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>

namespace
{
// The value types that the expected property tables tell apart. Each one maps to a single
// juce::var type test in hasKind.
enum class Kind
{
    Int,
    Double,
    Bool,
    String
};

// Gives the readable name used in failure messages, where the enum value itself would mean little.
const char* kindName (Kind kind)
{
    switch (kind)
    {
        case Kind::Int:
            return "int";
        case Kind::Double:
            return "double";
        case Kind::Bool:
            return "bool";
        case Kind::String:
            return "String";
    }

    // Reached only by a value outside the enum; it gives every path a return value.
    return "?";
}

// Tests the type held by the var, not whether it could be converted. An int 1 is therefore not
// accepted as a bool, nor a double 5.0 as an int.
bool hasKind (const juce::var& value, Kind kind)
{
    switch (kind)
    {
        case Kind::Int:
            return value.isInt();
        case Kind::Double:
            return value.isDouble();
        case Kind::Bool:
            return value.isBool();
        case Kind::String:
            return value.isString();
    }

    return false;
}

struct PropertyKind
{
    const char* name;
    Kind kind;
};

// Checks that the tree holds exactly these properties, in this order, each of its kind.
void expectProperties (const juce::ValueTree& tree, std::initializer_list<PropertyKind> expected)
{
    // Checked first so that the index below stays within the tree's properties. A failed ASSERT
    // leaves only this helper, so the calling test goes on to its next tree.
    ASSERT_EQ (tree.getNumProperties(), (int) expected.size()) << tree.getType().toString();

    int index = 0;

    for (const auto& property : expected)
    {
        // The index moves on here, which is why the message below subtracts 1 to give the position
        // just checked.
        const auto name = tree.getPropertyName (index++);
        EXPECT_EQ (name.toString(), juce::String (property.name)) << "at position " << index - 1;
        EXPECT_TRUE (hasKind (tree[name], property.kind))
            << tree.getType().toString() << "." << property.name << " should be " << kindName (property.kind);
    }
}

// An unreadable file comes back as an empty string, so the caller has to check for that before
// comparing.
juce::String readFixture (const char* name)
{
    return juce::File (KAVRINO_FIXTURES_DIR).getChildFile (name).loadFileAsString();
}

// JUCE writes XML with \r\n by default, while a checked-out fixture may have either ending. Both
// sides go through this so that only the content is compared.
juce::String withUnixNewLines (const juce::String& text) { return text.replace ("\r\n", "\n"); }
} // namespace

// The golden file pins the saved form of a new project: child order, property order,
// values as text and the widened single-precision defaults.
TEST (DefaultTrees, BlankProjectMatchesGoldenXml)
{
    auto root = createBlankProjectRoot();
    // This is a handle to the node inside root, not a copy, so the code set through it below
    // appears in root's XML.
    auto instrument = root.getChildWithName (IDs::INSTRUMENT);
    ASSERT_TRUE (instrument.isValid());

    // The code is random; overwriting it keeps its position in the property list.
    instrument.setProperty (IDs::uniqueCode, "QxZw", nullptr);

    // Must come after the code has been overwritten, or the text would differ on every run.
    const auto xml = root.createXml();
    ASSERT_NE (xml, nullptr);

    const auto golden = readFixture ("BlankProject.xml");
    // Stops here with a clear message when the fixture cannot be read, instead of printing the
    // entire XML as a difference.
    ASSERT_TRUE (golden.isNotEmpty()) << "missing fixture BlankProject.xml";
    EXPECT_EQ (withUnixNewLines (xml->toString()), withUnixNewLines (golden));
}

// Child order is part of the contract: other tests here reach these nodes by index, such as
// getChild (1) for the GUI.
TEST (DefaultTrees, BlankProjectHasInstrumentThenGuiWithEmptyLayersThenImages)
{
    const auto root = createBlankProjectRoot();
    ASSERT_EQ (root.getType(), IDs::KAVRINO_STATE);
    // Asserted before the children are fetched by index, since getChild gives an invalid tree when
    // the index is out of range.
    ASSERT_EQ (root.getNumChildren(), 2);
    EXPECT_EQ (root.getChild (0).getType(), IDs::INSTRUMENT);

    const auto gui = root.getChild (1);
    ASSERT_EQ (gui.getType(), IDs::GUI);
    ASSERT_EQ (gui.getNumChildren(), 2);
    EXPECT_EQ (gui.getChild (0).getType(), IDs::LAYERS);
    EXPECT_EQ (gui.getChild (1).getType(), IDs::IMAGES);

    // Both containers start bare, with neither children nor properties of their own.
    for (const auto& child : gui)
    {
        EXPECT_EQ (child.getNumChildren(), 0);
        EXPECT_EQ (child.getNumProperties(), 0);
    }

    EXPECT_TRUE (root["kavrinoVersion"].isString());
    // A literal, so a change to the version stored in new projects has to be repeated here.
    EXPECT_EQ (root["kavrinoVersion"].toString(), "2.5.8");
}

// Bools and ints (and strings and numbers) can share a text in XML, so the kinds are
// checked on the trees themselves.
TEST (DefaultTrees, PropertyKindsAndOrderFollowTheTables)
{
    // One-letter aliases keep the tables below narrow enough to scan in columns.
    constexpr Kind I = Kind::Int, D = Kind::Double, B = Kind::Bool, S = Kind::String;

    // clang-format off
    {
        // The trace lasts until the end of its block, so each tree gets its own braces and
        // failures name the right one.
        SCOPED_TRACE ("PRESET");
        // Names do not reveal the kinds: driveOnOff is a bool, but limiterOnOff and delaySync are
        // doubles, and arpGate is an int while arpSwing is a double. Code that tests the kind of a
        // stored value depends on these differences.
        expectProperties (createDefaultPresetState ("P"), {
            { "presetName", S },           { "synthMode", I },            { "numVoices", I },
            { "glideTime", D },            { "pitchBendRange", D },       { "attack", D },
            { "decay", D },                { "sustain", D },              { "release", D },
            { "lfoType", I },              { "lfoRate", D },              { "lfoDepth", D },
            { "lfoRouting", I },           { "driveOnOff", B },           { "drive", D },
            { "filterType", I },           { "filterCutoff", D },         { "filterSlope", I },
            { "chorusMix", D },            { "chorusRate", D },           { "chorusDepth", D },
            { "phaserMix", D },            { "phaserRate", D },           { "phaserDepth", D },
            { "phaserFeedback", D },       { "phaserCenterFreq", D },     { "delayMix", D },
            { "delayTimeMSec", D },        { "delayFeedbackPct", D },     { "delaySync", D },
            { "delayDivision", D },        { "reverbMix", D },            { "reverbSize", D },
            { "reverbDamping", D },        { "convReverbIR", D },         { "convReverbMix", D },
            { "eqLowFc", D },              { "eqLowGain", D },            { "eqLowQ", D },
            { "eqMidFc", D },              { "eqMidGain", D },            { "eqMidQ", D },
            { "eqHighFc", D },             { "eqHighGain", D },           { "eqHighQ", D },
            { "distInputGain", D },        { "distOutputGain", D },       { "distFilterFrequency", D },
            { "distFilterGain", D },       { "gain", D },                 { "limiterOnOff", D },
            { "synthEnabled", B },         { "synthWaveform", I },        { "synthPulseWidth", D },
            { "synthDetune", D },          { "synthUnison", I },          { "synthSpread", D },
            { "synthPhase", D },           { "synthPan", D },             { "arpEnabled", B },
            { "arpMode", I },              { "arpSpeed", D },             { "arpOctaves", I },
            { "arpGate", I },              { "arpSwing", D },             { "arpSteps", I },
            { "arpPattern", I },           { "compressorThreshold", D },  { "compressorRatio", D },
            { "compressorKnee", D },       { "compressorAttack", D },     { "compressorRelease", D },
            { "compressorMakeup", D },     { "compressorMix", D },
        });
    }

    {
        SCOPED_TRACE ("GUI");
        expectProperties (createDefaultGuiState(), {
            { "guiW", I },                { "guiH", I },                { "pluginResizable", B },
            { "bgImageName", S },         { "bgImagePath", S },         { "bgImageOnOff", B },
            { "bgColor", S },             { "hueSaturationOn", B },     { "hue", D },
            { "saturation", D },          { "lightness", D },           { "editorGridW", I },
            { "editorGridH", I },         { "editorGridOffsetX", I },   { "editorGridOffsetY", I },
            { "editorSnapToGrid", B },    { "editorSnapToRight", B },   { "editorSnapToBottom", B },
            { "selectedComp", I },        { "activeLayerIndex", I },
        });
    }

    {
        SCOPED_TRACE ("INSTRUMENT");
        expectProperties (createDefaultInstrumentState(), {
            { "instrumentName", S },       { "companyName", S },          { "uniqueCode", S },
            { "selectedPresetIndex", I },  { "selectedPreset", S },
        });
    }

    {
        SCOPED_TRACE ("LAYER");
        expectProperties (createDefaultLayerState (3, "L"), {
            { "layerIndex", I },  { "layerID", I },     { "layerName", S },
            { "keyStart", I },    { "keyEnd", I },      { "layerGain", D },
            { "layerPan", D },    { "attackPct", D },   { "decayPct", D },
            { "sustainPct", D },  { "releasePct", D },
        });
    }
    // clang-format on
}

// These defaults start as floats and are stored as doubles, so the rounding of the float stays
// visible: 0.6f becomes 0.6000000238418579. Writing the default as a double 0.6 would change the
// saved text of new projects.
TEST (DefaultTrees, SinglePrecisionDefaultsAreStoredWidened)
{
    const auto preset = createDefaultPresetState ("P");

    const struct
    {
        const char* name;
        double stored;
    } widened[] = {
        { "decay", 0.6000000238418579 },          { "release", 0.05000000074505806 },
        { "phaserRate", 0.47999998927116394 },    { "eqLowQ", 0.7070000171661377 },
        { "eqMidQ", 0.7070000171661377 },         { "eqHighQ", 0.7070000171661377 },
        { "compressorKnee", 0.6000000238418579 },
    };

    for (const auto& entry : widened)
    {
        EXPECT_TRUE (preset[entry.name].isDouble()) << entry.name;
        // Exact comparison is intended, because a tolerance would accept both the widened value
        // and the plain one.
        EXPECT_EQ ((double) preset[entry.name], entry.stored) << entry.name;
    }

    // Confirms that the table above really tells the two apart: the stored decay is not the double
    // nearest to 0.6.
    EXPECT_NE ((double) preset["decay"], 0.6);
    EXPECT_LT ((double) preset["compressorThreshold"], 0.0);
    EXPECT_EQ (preset["presetName"].toString(), "P");
    EXPECT_EQ (preset.getNumChildren(), 0);
}

TEST (DefaultTrees, InstrumentHasOnePresetWithOneDefaultLayer)
{
    const auto instrument = createDefaultInstrumentState();
    ASSERT_EQ (instrument.getType(), IDs::INSTRUMENT);
    // Having no parent matters because a ValueTree node can belong to one parent only, and the
    // caller still has to place this one in a root.
    EXPECT_FALSE (instrument.getParent().isValid());
    ASSERT_EQ (instrument.getNumChildren(), 1);

    const auto preset = instrument.getChild (0);
    EXPECT_EQ (preset.getType(), IDs::PRESET);
    EXPECT_EQ (preset["presetName"].toString(), "Preset 1");
    // A fresh preset has no presetIndex property at all, which is different from holding an index
    // of 0.
    EXPECT_FALSE (preset.hasProperty (IDs::presetIndex));
    ASSERT_EQ (preset.getNumChildren(), 1);

    const auto layer = preset.getChild (0);
    EXPECT_EQ (layer.getType(), IDs::LAYER);
    EXPECT_EQ (layer["layerName"].toString(), "Default Layer");
    EXPECT_EQ (layer["layerIndex"], juce::var (0));
    EXPECT_EQ (layer["layerID"], juce::var (0));
    EXPECT_EQ (layer.getNumChildren(), 0);

    const auto code = instrument["uniqueCode"].toString();
    // The code is random, so only its length and alphabet can be checked here. That its letters
    // are distinct is tested at the generator.
    EXPECT_EQ (code.length(), 4);
    EXPECT_TRUE (code.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) << code;
}

// The single index argument fills both layerIndex and layerID. The ampersand in the name shows
// that the tree keeps the raw text, with no XML escaping applied.
TEST (DefaultTrees, LayerTakesIndexAsIdAndKeepsNameAsGiven)
{
    const auto layer = createDefaultLayerState (7, "Strings & Pads");
    EXPECT_EQ (layer["layerIndex"], juce::var (7));
    EXPECT_EQ (layer["layerID"], juce::var (7));
    EXPECT_EQ (layer["layerName"].toString(), "Strings & Pads");
    EXPECT_EQ ((int) layer["keyEnd"], 127);
    EXPECT_EQ ((double) layer["releasePct"], 100.0);
    EXPECT_EQ (layer.getNumChildren(), 0);
}

// The two GUI factories may differ only in the second child. With that child removed the trees
// must be equivalent, so a property added to just one of them fails here.
TEST (DefaultTrees, GuiWithoutImagesIsTheSameNodeWithLayersOnly)
{
    const auto plain = createDefaultGuiState();
    auto withImages = createDefaultGuiStateWithImages();

    ASSERT_EQ (plain.getNumChildren(), 1);
    EXPECT_EQ (plain.getChild (0).getType(), IDs::LAYERS);
    EXPECT_FALSE (plain.hasProperty (IDs::editorShowGrid));
    EXPECT_FALSE (plain.hasProperty (IDs::editorDarkGrid));

    // Asserted first, so that index 1 below is sure to name an existing child.
    ASSERT_EQ (withImages.getNumChildren(), 2);
    withImages.removeChild (1, nullptr);
    // Compares type, properties and children by value. The == operator would ask whether both
    // handles refer to the same node, which is false here.
    EXPECT_TRUE (plain.isEquivalentTo (withImages));
}

// A factory must hand out a new tree each time: a shared node would let one
// project's edits show up in the next.
TEST (DefaultTrees, EachCallBuildsAnIndependentTree)
{
    auto first = createBlankProjectRoot();
    // Built before the edits to the first tree, so a node shared between the two would show the
    // changes. The factory calls at the end cover trees built after the edits.
    const auto second = createBlankProjectRoot();

    first.getChild (0).getChild (0).setProperty (IDs::presetName, "Changed", nullptr);
    // Targets the layers container, because an empty child node is easy to share by accident when
    // building several trees.
    first.getChild (1).getChild (0).appendChild (juce::ValueTree (IDs::LAYER), nullptr);

    EXPECT_EQ (second.getChild (0).getChild (0)["presetName"].toString(), "Preset 1");
    EXPECT_EQ (second.getChild (1).getChild (0).getNumChildren(), 0);
    EXPECT_EQ (createDefaultPresetState ("Preset 1")["presetName"].toString(), "Preset 1");
    EXPECT_EQ (createDefaultGuiState().getChild (0).getNumChildren(), 0);
}

TEST (DefaultTrees, SampleTreeStoresArgumentsAndDefaultsInOrder)
{
    const juce::File file ("/library/drums.v2/kick.wav");
    // After the index and file come root note, key start, key end, velocity start and velocity
    // end. The values all differ, so two swapped arguments would show up in the table below.
    const auto sample = createSampleTree (5, file, 200, -3, 140, 10, 99);

    ASSERT_EQ (sample.getType(), IDs::SAMPLE);
    EXPECT_EQ (sample.getNumChildren(), 0);
    EXPECT_FALSE (sample.getParent().isValid());

    // clang-format off
    const struct
    {
        const char* name;
        Kind kind;
        // Holds the expected value as a var so that one table can mix numbers, bools and strings.
        juce::var value;
    } expected[] = {
        { "sampleIndex", Kind::Int, 5 },
        { "sampleID", Kind::Int, 5 },
        { "sampleName", Kind::String, "kick.wav" },
        { "sampleFilePath", Kind::String, "/library/drums.v2/kick.wav" },
        { "hasBeenCopied", Kind::Bool, false },
        { "sampleLength", Kind::Int, 1024 },
        // Out-of-range notes are kept: only later edits clamp.
        { "rootNote", Kind::Int, 200 },
        { "keyStart", Kind::Int, -3 },
        { "keyEnd", Kind::Int, 140 },
        { "velStart", Kind::Int, 10 },
        { "velEnd", Kind::Int, 99 },
        { "sampleStart", Kind::Double, 0.0 },
        { "sampleEnd", Kind::Double, 1024.0 },
        { "loopMode", Kind::Int, 0 },
        { "loopStart", Kind::Double, 0.0 },
        { "loopEnd", Kind::Double, 0.0 },
        { "loopFade", Kind::Double, 0.0 },
        { "oneShot", Kind::Bool, false },
        { "sampleGain", Kind::Double, 0.0 },
        { "samplePan", Kind::Double, 0.0 },
        { "sampleTune", Kind::Double, 0.0 },
        { "sampleFadein", Kind::Double, 0.0 },
        { "sampleFadeout", Kind::Double, 0.0 },
        { "decayPct", Kind::Double, 100.0 },
        { "sustainPct", Kind::Double, 100.0 },
        { "sampleFileExtension", Kind::String, ".wav" },
        { "sampleReversed", Kind::Bool, false },
        { "sampleTempoBpm", Kind::Double, 0.0 },
        { "sampleBeatCount", Kind::Int, 0 },
    };
    // clang-format on

    ASSERT_EQ (sample.getNumProperties(), (int) std::size (expected));

    // Walks by position, so a property with the right value in the wrong place still fails.
    for (int i = 0; i < (int) std::size (expected); ++i)
    {
        const auto& entry = expected[i];
        const auto name = sample.getPropertyName (i);
        EXPECT_EQ (name.toString(), juce::String (entry.name)) << "at position " << i;
        EXPECT_TRUE (hasKind (sample[name], entry.kind))
            << entry.name << " should be " << kindName (entry.kind);
        // Compares as text, which cannot tell the int 5 from the string "5". The kind check above
        // closes that gap.
        EXPECT_EQ (sample[name].toString(), entry.value.toString()) << entry.name;
    }
}

// The sample name keeps its extension, and the extension includes the dot. Only the last dot of
// the file name counts: "snare.take2.aif" gives ".aif", and a dot in a folder name gives nothing.
TEST (DefaultTrees, SampleNameAndExtensionComeFromTheFileNameOnly)
{
    const struct
    {
        const char* path;
        const char* name;
        const char* extension;
    } cases[] = {
        { "/library/drums.v2/kick", "kick", "" }, // the dot is in the folder
        { "/library/drums/kick.wav", "kick.wav", ".wav" },
        { "/library/snare.take2.aif", "snare.take2.aif", ".aif" },
    };

    for (const auto& c : cases)
    {
        const auto sample = createSampleTree (0, juce::File (c.path), 60, 0, 127, 0, 127);
        EXPECT_EQ (sample["sampleName"].toString(), c.name) << c.path;
        // A file without an extension must still store an empty string, not a void value, which
        // would also read as empty text.
        EXPECT_TRUE (sample["sampleFileExtension"].isString()) << c.path;
        EXPECT_EQ (sample["sampleFileExtension"].toString(), c.extension) << c.path;
        EXPECT_EQ (sample["sampleFilePath"].toString(), c.path);
    }
}

// Each code uses four different letters out of 52, upper and lower case being distinct. Separate
// calls must not repeat one sequence.
TEST (DefaultTrees, UniqueCodeIsFourDistinctLettersAndCallsAreIndependent)
{
    const juce::String alphabet ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    constexpr int numCodes = 300;

    // A set drops repeats, so its size is the number of different codes. With 300 codes there are
    // 44850 pairs among about 6.5 million possibilities, so even one repeat is unlikely, and two
    // are tolerated.
    std::set<juce::String> codes;
    // Collects letters over all codes. If letters are drawn evenly, the chance that a given one is
    // missing from 300 codes is (48/52)^300, about 4 in 100 billion, so requiring all 52 is not
    // flaky.
    std::set<juce::juce_wchar> lettersSeen;

    for (int i = 0; i < numCodes; ++i)
    {
        const auto code = generateUniqueCode();
        // Guards the indexing below, which reads positions 0 to 3.
        ASSERT_EQ (code.length(), 4) << code;
        ASSERT_TRUE (code.containsOnly (alphabet)) << code;

        for (int a = 0; a < 4; ++a)
        {
            lettersSeen.insert (code[a]);

            // Starting at a + 1 compares each of the six pairs once and never a letter with
            // itself.
            for (int b = a + 1; b < 4; ++b)
                EXPECT_NE (code[a], code[b]) << code;
        }

        codes.insert (code);
    }

    // 52*51*50*49 possible codes: a repeat among a few hundred is all but impossible
    // unless calls share a seed.
    EXPECT_GE ((int) codes.size(), numCodes - 2);

    // Both cases of every letter are drawn from.
    EXPECT_EQ ((int) lettersSeen.size(), alphabet.length());
}
