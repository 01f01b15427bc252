/*
 * Checks the object that wraps a preset tree: it fills in missing properties, caches values, keeps
 * a list of layers and turns tree changes into listener callbacks. Most tests build a default
 * preset, attach a recorder, change the tree or call an editing method, then compare the recorded
 * callbacks with the new state. Some writes are hidden from the object to show which cached values
 * a later change re-reads. Edits go through one shared undo history, which is cleared before each
 * test. Layer moves are reported later, so those tests have to run the message loop.
 */
#include "Parameters/PresetParameters.h"
#include "Parameters/DefaultTrees.h"
#include "Parameters/Identifiers.h"
#include "Parameters/KUndoManager.h"
#include "Parameters/LayerParameters.h"
#include "TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
// Writes every callback it hears as one line, so tests can compare whole sequences.
struct Recorder : public PresetParameters::Listener
{
    void voiceCountChanged() override { add ("voiceCountChanged"); }
    void voiceParametersChanged() override { add ("voiceParametersChanged"); }
    void layerPropertyChanged() override { add ("layerPropertyChanged"); }
    void samplePropertyChanged() override { add ("samplePropertyChanged"); }
    void sampleKeyRangeChanged() override { add ("sampleKeyRangeChanged"); }
    void sampleVelocityRangeChanged() override { add ("sampleVelocityRangeChanged"); }
    void sampleRootNoteChanged() override { add ("sampleRootNoteChanged"); }
    void layerNameChanged() override { add ("layerNameChanged"); }
    void layerKeyRangeChanged() override { add ("layerKeyRangeChanged"); }
    // The two numbers are the layer's position and its ID. They differ once a layer has been
    // removed or moved, so both are written out.
    void layerAdded (int index, int id) override { add ("layerAdded " + numbers ({ index, id })); }
    void layerRemoved (int index, int id) override { add ("layerRemoved " + numbers ({ index, id })); }
    void sampleAdded (const juce::File& file, std::pair<int, int> p, std::pair<int, int> q) override
    {
        add ("sampleAdded " + file.getFileName().toStdString() + " " +
             numbers ({ p.first, p.second, q.first, q.second }));
    }
    void sampleRemoved (std::pair<int, int> p, std::pair<int, int> q) override
    {
        add ("sampleRemoved " + numbers ({ p.first, p.second, q.first, q.second }));
    }
    void presetStructureChanged() override { add ("presetStructureChanged"); }
    void arpOrSynthLayerChanged() override { add ("arpOrSynthLayerChanged"); }

    void add (const std::string& event) { events.push_back (event); }

    // Joins the values with single spaces, so { 2, 2 } gives "2 2". The check for empty text keeps
    // a space from leading the line.
    static std::string numbers (std::initializer_list<int> values)
    {
        std::string text;
        for (auto v : values)
            text += (text.empty() ? "" : " ") + std::to_string (v);
        return text;
    }

    // Kept in the order of arrival and not reset by the recorder, so a test that looks at a second
    // phase clears it first.
    std::vector<std::string> events;
};

class PresetParametersTest : public ::testing::Test
{
protected:
    // The undo manager is one instance shared by the tests, so steps left by an earlier test would
    // otherwise make canUndo true from the start.
    void SetUp() override { undo().clearUndoHistory(); }

    static KUndoManager& undo() { return *KUndoManager::getInstance(); }

    // A default preset with layers whose index and ID are 0, 1, ...
    static juce::ValueTree makePreset (int numLayers)
    {
        auto preset = createDefaultPresetState ("Preset 1");
        // The layers are appended without an undo manager, so building a preset leaves no step
        // behind for the undo checks to trip over.
        for (int i = 0; i < numLayers; ++i)
            preset.appendChild (createDefaultLayerState (i, "Layer " + juce::String (i)), nullptr);
        return preset;
    }

    // Changes a property without the preset object hearing it, so that a later
    // refresh shows exactly which cached values it re-reads.
    static void writeUnheard (PresetParameters& preset, const juce::Identifier& property,
                              const juce::var& value)
    {
        // The C-style cast is needed because it may convert to a private base, which static_cast
        // refuses. It also gives the exact listener address that the tree has to compare with.
        auto* treeListener = (juce::ValueTree::Listener*) &preset; // a private base
        // Only this one listener is skipped. The value is in the tree afterwards, while the object
        // still holds the old one in its cache.
        preset.getState().setPropertyExcludingListener (treeListener, property, value, nullptr);
    }

    static void expectLayersInTreeOrder (PresetParameters& preset)
    {
        const auto& tree = preset.getState();
        // Counts every child of the tree, so the helper suits only presets whose children are
        // layers. A failed ASSERT leaves just this helper, and the calling test goes on.
        ASSERT_EQ (preset.getNumLayers(), tree.getNumChildren());

        for (int i = 0; i < tree.getNumChildren(); ++i)
        {
            auto* layer = preset.getLayer (i);
            ASSERT_NE (layer, nullptr) << i;
            // Tree equality means the same node, so a layer object that holds an equal copy would
            // fail.
            EXPECT_EQ (layer->getState(), tree.getChild (i)) << i;
            EXPECT_EQ ((int) tree.getChild (i)[IDs::layerIndex], i);
        }
    }

    static std::vector<int> layerIDs (const juce::ValueTree& preset)
    {
        // Collects the IDs in child order. IDs stay with a layer while its index follows its
        // position, so this list shows how layers were moved.
        std::vector<int> ids;
        for (const auto& child : preset)
            ids.push_back (child[IDs::layerID]);
        return ids;
    }

    // As a member of the fixture it outlives the preset objects, which are locals of the test
    // bodies and hold a pointer to it.
    Recorder recorder;
};

//==============================================================================
enum class ParameterKind
{
    Double,
    Bool
};

struct Migrated
{
    const char* name;
    ParameterKind kind;
    // Also holds the expected value of a Bool, where 0.0 stands for false.
    double value;
};

// The properties an empty preset gains, in the order they are written; the arpeggiator
// steps follow them. Several values are floats widened to double, as saved projects hold them.
const Migrated migratedProperties[] = {
    { "eqLowFc", ParameterKind::Double, 125.0 },
    { "eqLowGain", ParameterKind::Double, 0.0 },
    { "eqLowQ", ParameterKind::Double, 0.7070000171661377 },
    { "eqMidFc", ParameterKind::Double, 1000.0 },
    { "eqMidGain", ParameterKind::Double, 0.0 },
    { "eqMidQ", ParameterKind::Double, 0.7070000171661377 },
    { "eqHighFc", ParameterKind::Double, 8000.0 },
    { "eqHighGain", ParameterKind::Double, 0.0 },
    { "eqHighQ", ParameterKind::Double, 0.7070000171661377 },
    { "flangerMix", ParameterKind::Double, 0.0 },
    { "flangerRate", ParameterKind::Double, 0.25 },
    { "flangerDepth", ParameterKind::Double, 0.0 },
    { "flangerFeedback", ParameterKind::Double, 0.0 },
    { "flangerDelay", ParameterKind::Double, 0.10000000149011612 },
    { "tremoloMix", ParameterKind::Double, 0.0 },
    { "tremoloRate", ParameterKind::Double, 0.25 },
    { "tremoloDepth", ParameterKind::Double, 0.0 },
    { "tremoloWaveform", ParameterKind::Double, 0.0 },
    { "autoPanMix", ParameterKind::Double, 0.0 },
    { "autoPanRate", ParameterKind::Double, 0.25 },
    { "autoPanDepth", ParameterKind::Double, 0.0 },
    { "delaySync", ParameterKind::Double, 0.0 },
    { "delayDivision", ParameterKind::Double, 4.0 },
    { "visualEQEnabled", ParameterKind::Bool, 0.0 },
    { "limiterOnOff", ParameterKind::Bool, 0.0 },
    { "arpEnabled", ParameterKind::Double, 0.0 },
    { "arpGate", ParameterKind::Double, 2.0 },
    { "arpSwing", ParameterKind::Double, 0.0 },
    { "arpSteps", ParameterKind::Double, 3.0 },
    { "arpPattern", ParameterKind::Double, 0.0 },
    { "arpRateSyncMode", ParameterKind::Double, 0.0 },
    { "arpRateSyncDiv", ParameterKind::Double, 3.0 },
    { "synthEnabled", ParameterKind::Bool, 0.0 },
    { "synthWaveform", ParameterKind::Double, 0.0 },
    { "synthPulseWidth", ParameterKind::Double, 0.5 },
    { "synthDetune", ParameterKind::Double, 0.0 },
    { "synthUnison", ParameterKind::Double, 0.0 },
    { "synthSpread", ParameterKind::Double, 0.0 },
    { "synthPhase", ParameterKind::Double, 0.0 },
    { "synthPan", ParameterKind::Double, 0.0 },
    { "bitcrusherMix", ParameterKind::Double, 0.0 },
    { "bitcrusherBits", ParameterKind::Double, 16.0 },
    { "bitcrusherDownsample", ParameterKind::Double, 1.0 },
    { "ringModMix", ParameterKind::Double, 0.0 },
    { "ringModFrequency", ParameterKind::Double, 30.0 },
    { "ringModDepth", ParameterKind::Double, 0.0 },
    { "stereoWidth", ParameterKind::Double, 100.0 },
    { "monoBassHz", ParameterKind::Double, 0.0 },
    { "shimmerMix", ParameterKind::Double, 0.0 },
    { "shimmerSize", ParameterKind::Double, 60.0 },
    { "shimmerFeedback", ParameterKind::Double, 35.0 },
    { "granularMix", ParameterKind::Double, 0.0 },
    { "granularSizeMs", ParameterKind::Double, 120.0 },
    { "granularTexture", ParameterKind::Double, 35.0 },
    { "granularFreeze", ParameterKind::Double, 0.0 },
    { "granularDensity", ParameterKind::Double, 35.0 },
    { "granularSpray", ParameterKind::Double, 0.0 },
    { "granularDirection", ParameterKind::Double, 0.0 },
    { "granularPitch", ParameterKind::Double, 0.0 },
    { "granularSpread", ParameterKind::Double, 50.0 },
    { "granularFeedback", ParameterKind::Double, 0.0 },
    { "granularMotionRate", ParameterKind::Double, 0.3499999940395355 },
    { "granularMotionDepth", ParameterKind::Double, 0.0 },
};

void expectMigrated (const juce::var& value, const Migrated& expected)
{
    // The kind is tested separately because a variant converts silently: false and 0.0 both read
    // as 0.0 below.
    if (expected.kind == ParameterKind::Bool)
    {
        EXPECT_TRUE (value.isBool()) << expected.name;
    }
    else
    {
        EXPECT_TRUE (value.isDouble()) << expected.name;
    }

    // Exact equality is meant. A Q of 0.707 stored as a double differs from the widened float
    // 0.7070000171661377 and would fail.
    EXPECT_EQ ((double) value, expected.value) << expected.name;
}
} // namespace

//==============================================================================
TEST_F (PresetParametersTest, EmptyPresetGainsEveryPropertyInOrderWithItsKind)
{
    // A ValueTree is a shared handle, so the properties that the constructor writes are visible
    // through this variable.
    juce::ValueTree tree (IDs::PRESET);
    PresetParameters preset (tree, 0);

    // Taken from the table, so the table stays the one place to extend. It has 63 rows, and with
    // the 64 steps an empty preset ends up with 127 properties.
    const auto numMigrated = (int) std::size (migratedProperties);
    ASSERT_EQ (tree.getNumProperties(), numMigrated + 64);

    for (int i = 0; i < numMigrated; ++i)
    {
        const auto& expected = migratedProperties[i];
        ASSERT_EQ (tree.getPropertyName (i).toString(), juce::String (expected.name)) << i;
        expectMigrated (tree[tree.getPropertyName (i)], expected);
    }

    for (int step = 0; step < 64; ++step)
    {
        // The step properties start right after the table's last row, so their place in the tree
        // is an offset from it.
        const auto name = tree.getPropertyName (numMigrated + step);
        EXPECT_EQ (name.toString(), "arpStep" + juce::String (step));
        EXPECT_TRUE (tree[name].isDouble()) << step;
        EXPECT_EQ ((double) tree[name], 0.0) << step;
    }
}

TEST_F (PresetParametersTest, OldPresetKeepsWhatItHasAndGainsTheRest)
{
    auto tree = makePreset (1);
    // Both values differ from what the migration writes, 0.25 and 0.0, so an overwrite would be
    // seen.
    tree.setProperty (IDs::flangerRate, 0.8, nullptr);
    tree.setProperty ("arpStep5", 7.0, nullptr);
    // A deep copy is needed. A plain copy of the handle would change together with the tree and
    // make the comparison below meaningless.
    const auto before = tree.createCopy();

    PresetParameters preset (tree, 0);

    // What the factory wrote keeps its value and kind, also where the migration's kind differs.
    for (int i = 0; i < before.getNumProperties(); ++i)
    {
        // Compares type as well as value, since a plain comparison would accept the integer 2
        // turned into 2.0.
        const auto name = before.getPropertyName (i);
        EXPECT_TRUE (tree[name].equalsWithSameType (before[name])) << name.toString();
    }

    EXPECT_EQ ((double) tree[IDs::flangerRate], 0.8);
    // The migration would write arpGate as a double, limiterOnOff as a bool and arpEnabled as a
    // double. The other kinds found here therefore come from the factory.
    EXPECT_TRUE (tree[IDs::arpGate].isInt());
    EXPECT_TRUE (tree[IDs::limiterOnOff].isDouble());
    EXPECT_TRUE (tree[IDs::arpEnabled].isBool());
    EXPECT_EQ ((double) tree["arpStep5"], 7.0);

    for (const auto& expected : migratedProperties)
        if (! before.hasProperty (expected.name))
            expectMigrated (tree[expected.name], expected);

    // The total is fixed, so a property added to the factory or to the migration also needs a
    // change here.
    EXPECT_EQ (tree.getNumProperties(), 74 + 102);
    EXPECT_FLOAT_EQ (preset.getFlangerParameters().rate, 0.8f);

    // A complete preset is left exactly as it is.
    const auto complete = tree.createCopy();
    // A second object on the same tree runs the migration again, which must find nothing left to
    // add.
    PresetParameters again (tree, 0);
    EXPECT_TRUE (tree.isEquivalentTo (complete));
}

TEST_F (PresetParametersTest, MigrationIsNotAnUndoStep)
{
    juce::ValueTree tree (IDs::PRESET);
    PresetParameters preset (tree, 0);
    // If the migration were recorded, a user's first undo after opening a preset could take the
    // added properties away again.
    EXPECT_FALSE (undo().canUndo());
}

//==============================================================================
TEST_F (PresetParametersTest, ConstructionCachesTheTreeValues)
{
    PresetParameters preset (makePreset (1), 0);

    EXPECT_EQ (preset.getSynthMode(), 1);
    EXPECT_EQ (preset.getNumVoices(), 32);
    EXPECT_FLOAT_EQ (preset.getPitchBendRange(), 2.0f);

    const auto envelope = preset.getADSRParameters();
    EXPECT_FLOAT_EQ (envelope.attack, 0.0f);
    EXPECT_FLOAT_EQ (envelope.decay, 0.6f);
    EXPECT_FLOAT_EQ (envelope.sustain, 1.0f);
    EXPECT_FLOAT_EQ (envelope.release, 0.05f);

    const auto eq = preset.getEQParameters();
    EXPECT_FLOAT_EQ (eq.lowFrequency, 125.0f);
    // The tree may hold a widened float, but the getters return floats, so comparing with a float
    // literal is enough here.
    EXPECT_FLOAT_EQ (eq.midQ, 0.707f);
    EXPECT_FLOAT_EQ (eq.highFrequency, 8000.0f);

    EXPECT_FLOAT_EQ (preset.getCompressorParameters().threshold, -20.0f);
    EXPECT_FLOAT_EQ (preset.getFilterParameters().cutoff, 20000.0f);
    EXPECT_FLOAT_EQ (preset.getDelayParameters().timeMs, 500.0f);
    EXPECT_EQ (preset.getDelayParameters().division, 4);
    EXPECT_FLOAT_EQ (preset.getFlangerParameters().delay, 0.1f);
    EXPECT_FLOAT_EQ (preset.getSynthOscillatorParameters().pulseWidth, 0.5f);
    EXPECT_FALSE (preset.isVisualEQEnabled());
}

TEST_F (PresetParametersTest, ReverbChangeRereadsItsGroupSilently)
{
    PresetParameters preset (makePreset (1), 0);
    preset.addListener (&recorder);

    // Mix and damping reach the tree unheard. The later change of the size is the only one the
    // object hears, so seeing 40 and 70 proves that one change re-reads the whole group.
    writeUnheard (preset, IDs::reverbMix, 40.0);
    writeUnheard (preset, IDs::reverbDamping, 70.0);
    writeUnheard (preset, IDs::chorusMix, 30.0); // another group: stays stale
    preset.getState().setProperty (IDs::reverbSize, 80.0, nullptr);

    const auto reverb = preset.getReverbParameters();
    EXPECT_FLOAT_EQ (reverb.mix, 40.0f);
    EXPECT_FLOAT_EQ (reverb.size, 80.0f);
    EXPECT_FLOAT_EQ (reverb.damping, 70.0f);
    EXPECT_FLOAT_EQ (preset.getChorusParameters().mix, 0.0f);
    // Reverb values are picked up by asking for them, so no listener is called.
    EXPECT_THAT (recorder.events, IsEmpty());
}

TEST_F (PresetParametersTest, LfoChangeRereadsItsGroupAndTellsTheVoices)
{
    PresetParameters preset (makePreset (1), 0);
    preset.addListener (&recorder);

    // Three values are written unheard and one is heard. One callback is therefore expected,
    // although four values are new to the cache.
    writeUnheard (preset, IDs::lfoType, 2);
    writeUnheard (preset, IDs::lfoDepth, 40.0);
    writeUnheard (preset, IDs::lfoRouting, 3);
    preset.getState().setProperty (IDs::lfoRate, 5.5, nullptr);

    const auto lfo = preset.getLFOParameters();
    EXPECT_EQ (lfo.type, 2);
    EXPECT_FLOAT_EQ (lfo.rate, 5.5f);
    EXPECT_FLOAT_EQ (lfo.depth, 0.4f); // percent to fraction
    EXPECT_EQ (lfo.routing, 3);
    EXPECT_THAT (recorder.events, ElementsAre ("voiceParametersChanged"));
}

TEST_F (PresetParametersTest, VoiceRowsRereadOnlyTheChangedProperty)
{
    PresetParameters preset (makePreset (1), 0);
    preset.addListener (&recorder);

    // The tree now says 0 while the cache still says 1. A change of the voice count re-reads just
    // that count, so the getter goes on returning 1.
    writeUnheard (preset, IDs::synthMode, 0);
    preset.getState().setProperty (IDs::numVoices, 8, nullptr);
    EXPECT_EQ (preset.getNumVoices(), 8);
    EXPECT_EQ (preset.getSynthMode(), 1); // not re-read

    // The same holds between glide time and pitch bend range: the unheard 12 does not show, and
    // the getter stays at 2 until the range itself is changed to 7.
    writeUnheard (preset, IDs::pitchBendRange, 12.0);
    preset.getState().setProperty (IDs::glideTime, 0.3, nullptr);
    EXPECT_FLOAT_EQ (preset.getGlideTime(), 0.3f);
    EXPECT_FLOAT_EQ (preset.getPitchBendRange(), 2.0f);

    preset.getState().setProperty (IDs::pitchBendRange, 7.0, nullptr);
    EXPECT_FLOAT_EQ (preset.getPitchBendRange(), 7.0f);

    EXPECT_THAT (recorder.events,
                 ElementsAre ("voiceCountChanged", "voiceParametersChanged", "voiceParametersChanged"));
}

TEST_F (PresetParametersTest, ArpeggiatorAndSynthLayerChangesRereadTheirGroups)
{
    PresetParameters preset (makePreset (1), 0);
    preset.addListener (&recorder);

    // The sync division is changed unheard and surfaces as 7 because the heard change of arpSpeed
    // re-reads the whole arpeggiator group.
    writeUnheard (preset, IDs::arpRateSyncDiv, 7.0);
    preset.getState().setProperty (IDs::arpSpeed, 2.0, nullptr);
    EXPECT_FLOAT_EQ (preset.getArpSettings().rate, 2.0f);
    EXPECT_EQ (preset.getArpSettings().syncDivision, 7);

    // The same pattern for the oscillator: waveform 3 becomes visible through the change of the
    // detune.
    writeUnheard (preset, IDs::synthWaveform, 3);
    preset.getState().setProperty (IDs::synthDetune, 0.2, nullptr);
    EXPECT_EQ (preset.getSynthOscillatorParameters().waveform, 3);
    EXPECT_FLOAT_EQ (preset.getSynthOscillatorParameters().detune, 0.2f);

    // A lane property ends in "_steps" and refreshes the arpeggiator group too.
    writeUnheard (preset, IDs::arpMode, 4);
    preset.getState().setProperty ("arpStepGate_steps", "1,0", nullptr);
    EXPECT_EQ (preset.getArpSettings().mode, 4);

    EXPECT_THAT (recorder.events,
                 ElementsAre ("arpOrSynthLayerChanged", "arpOrSynthLayerChanged", "arpOrSynthLayerChanged"));
}

TEST_F (PresetParametersTest, StepPropertiesUpToStep63UpdateTheSteps)
{
    PresetParameters preset (makePreset (1), 0);
    preset.addListener (&recorder);
    auto& tree = preset.getState();

    // Step numbers run from 0 to 63. The number 64 is one too many, "Gate" is no number, and
    // 99999999999 does not fit an int, so it must not end up as some other step. Only the first of
    // the four writes may cause a callback.
    tree.setProperty ("arpStep12", 0.75, nullptr);
    tree.setProperty ("arpStep64", 5.0, nullptr);   // beyond the last step
    tree.setProperty ("arpStepGate", 0.3, nullptr); // not a step name
    tree.setProperty ("arpStep99999999999", 5.0, nullptr);

    // Without a pitch lane the old step values are the pitches.
    const auto settings = preset.getArpSettings();
    // The value arrives unscaled at the step named in the property, and its neighbour stays at 0.
    EXPECT_FLOAT_EQ (settings.stepPitches[12], 0.75f);
    EXPECT_FLOAT_EQ (settings.stepPitches[11], 0.0f);
    EXPECT_FLOAT_EQ (settings.stepPitches[63], 0.0f);
    EXPECT_THAT (recorder.events, ElementsAre ("arpOrSynthLayerChanged"));
}

TEST_F (PresetParametersTest, OtherPresetPropertiesAreIgnored)
{
    PresetParameters preset (makePreset (1), 0);
    preset.addListener (&recorder);

    // The name is read back correctly below although no callback is sent for it, so a view that
    // shows the name cannot rely on this listener.
    preset.setPresetName ("Renamed");
    preset.getState().setProperty (IDs::bitcrusherMix, 50.0, nullptr);
    preset.getState().setProperty (IDs::presetIndex, 3, nullptr);
    preset.getState().setProperty (IDs::visualEQEnabled, true, nullptr);

    EXPECT_EQ (preset.getPresetName(), "Renamed");
    EXPECT_FALSE (preset.isVisualEQEnabled()); // until the next full refresh
    EXPECT_THAT (recorder.events, IsEmpty());

    // A full refresh picks up the value that the single change left stale. It does so without a
    // callback, so whoever calls it has to update dependent state.
    preset.refreshCache();
    EXPECT_TRUE (preset.isVisualEQEnabled());
    EXPECT_THAT (recorder.events, IsEmpty());
}

TEST_F (PresetParametersTest, MissingPropertiesReadAsZeroExceptTheRateSyncDefaults)
{
    PresetParameters preset (makePreset (1), 0);
    auto& tree = preset.getState();
    // The mode is first set to 1, so the 0 read after the removal must come from the fallback and
    // not from an old value.
    tree.setProperty (IDs::arpRateSyncMode, 1.0, nullptr);

    tree.removeProperty (IDs::arpRateSyncMode, nullptr);
    // Removing a property is reported as a change, so the group is read again at once. The
    // division falls back to 3 where the reverb size falls back to 0.
    tree.removeProperty (IDs::arpRateSyncDiv, nullptr);
    tree.removeProperty (IDs::reverbSize, nullptr);
    EXPECT_EQ (preset.getArpSettings().rateSyncMode, 0);
    EXPECT_EQ (preset.getArpSettings().syncDivision, 3);
    EXPECT_FLOAT_EQ (preset.getReverbParameters().size, 0.0f);

    tree.removeProperty (IDs::numVoices, nullptr);
    // The first reads went through the change callback, these go through the full refresh. Both
    // paths must agree on the fallback of 3.
    preset.refreshCache();
    EXPECT_EQ (preset.getNumVoices(), 0);
    EXPECT_EQ (preset.getArpSettings().syncDivision, 3);
}

//==============================================================================
struct Conversion
{
    const char* property;
    juce::var stored;
    // Returns a double so that integer, float and bool getters fit one table; a bool arrives as 1
    // or 0.
    std::function<double (const PresetParameters&)> read;
    double expected;
};

TEST_F (PresetParametersTest, AccessorsConvertTheCachedValues)
{
    // Casting NaN or an out-of-range double to int is undefined in C++, so the getters must deal
    // with such values before the cast. The voice count becomes 0 for NaN and the largest int for
    // 1.0e12.
    const auto nan = std::numeric_limits<double>::quiet_NaN();

    // The switches follow different rules. The drive is on for 0.001 and even NaN, and the limiter
    // for -1; delaySync is on at 0.5, but synthEnabled is still off there. Step counts are stored
    // as an index: 3 gives 8 and 7 gives 128, 12 is held at 128, -3 and NaN give 1, and 2.5 lands
    // on the same 8 as 3.
    const Conversion cases[] = {
        { "lfoDepth", 40.0, [] (const PresetParameters& p) { return p.getLFOParameters().depth; }, 0.4 },
        { "synthMode", 1.9, [] (const PresetParameters& p) { return p.getSynthMode(); }, 1 },
        { "synthMode", -1.7, [] (const PresetParameters& p) { return p.getSynthMode(); }, -1 },
        { "numVoices", 7.99, [] (const PresetParameters& p) { return p.getNumVoices(); }, 7 },
        { "numVoices", nan, [] (const PresetParameters& p) { return p.getNumVoices(); }, 0 },
        { "numVoices", 1.0e12, [] (const PresetParameters& p) { return p.getNumVoices(); },
          std::numeric_limits<int>::max() },
        { "filterSlope", 2.5, [] (const PresetParameters& p) { return p.getFilterParameters().slope; }, 2 },
        { "convReverbIR", 3.7,
          [] (const PresetParameters& p) { return p.getConvolutionReverbParameters().impulse; }, 3 },
        { "tremoloWaveform", 2.9,
          [] (const PresetParameters& p) { return p.getTremoloParameters().waveform; }, 2 },
        { "synthUnison", 4.6,
          [] (const PresetParameters& p) { return p.getSynthOscillatorParameters().unison; }, 4 },
        { "driveOnOff", 0.001, [] (const PresetParameters& p) { return p.isDriveOn(); }, 1 },
        { "driveOnOff", nan, [] (const PresetParameters& p) { return p.isDriveOn(); }, 1 },
        { "driveOnOff", false, [] (const PresetParameters& p) { return p.isDriveOn(); }, 0 },
        { "limiterOnOff", -1.0, [] (const PresetParameters& p) { return p.isLimiterOn(); }, 1 },
        { "delaySync", 0.5, [] (const PresetParameters& p) { return p.getDelayParameters().sync; }, 1 },
        { "delaySync", 0.0, [] (const PresetParameters& p) { return p.getDelayParameters().sync; }, 0 },
        { "synthEnabled", 0.5,
          [] (const PresetParameters& p) { return p.getSynthOscillatorParameters().enabled; }, 0 },
        { "synthEnabled", true,
          [] (const PresetParameters& p) { return p.getSynthOscillatorParameters().enabled; }, 1 },
        { "arpEnabled", 0.51, [] (const PresetParameters& p) { return p.getArpSettings().enabled; }, 1 },
        { "arpOctaves", 2.9, [] (const PresetParameters& p) { return p.getArpSettings().octaves; }, 2 },
        { "arpGate", 4.0, [] (const PresetParameters& p) { return p.getArpSettings().gate; }, 4 },
        { "arpSteps", 2.5, [] (const PresetParameters& p) { return p.getArpSettings().numSteps; }, 8 },
        { "arpSteps", 3, [] (const PresetParameters& p) { return p.getArpSettings().numSteps; }, 8 },
        { "arpSteps", 7, [] (const PresetParameters& p) { return p.getArpSettings().numSteps; }, 128 },
        { "arpSteps", 12, [] (const PresetParameters& p) { return p.getArpSettings().numSteps; }, 128 },
        { "arpSteps", -3, [] (const PresetParameters& p) { return p.getArpSettings().numSteps; }, 1 },
        { "arpSteps", nan, [] (const PresetParameters& p) { return p.getArpSettings().numSteps; }, 1 },
        { "gain", -6.5, [] (const PresetParameters& p) { return p.getGainDecibels(); }, -6.5 },
    };

    for (const auto& c : cases)
    {
        // A fresh tree keeps one row's value from affecting the next. The value is stored before
        // the object exists, so it passes through the constructor's first read and the migration
        // leaves it alone.
        auto tree = makePreset (1);
        tree.setProperty (c.property, c.stored, nullptr);
        PresetParameters preset (tree, 0);

        // The tolerance covers values that pass through a float: 0.4 comes back about 6.0e-9 off.
        EXPECT_NEAR (c.read (preset), c.expected, 1.0e-6) << c.property << " = " << c.stored.toString();
    }
}

TEST_F (PresetParametersTest, ArpSettingsReadTheStepLanes)
{
    auto tree = makePreset (1);
    // Pitch tokens run from 0 to 1 and are spread over 48 semitones around 0.5. So 1 gives 24, 0
    // gives -24, and 0.75 gives 0.25 times 48, which is 12.
    tree.setProperty ("arpPitch_steps", "1,0,0.75", nullptr);
    tree.setProperty ("arpStepGate_steps", "1,0", nullptr);
    // The fractions become repeat counts: 0.7 gives 4, 0.4 gives 2, while 0.33 and 0.1 give 1. The
    // fifth step has no token and also gets 1.
    tree.setProperty ("arpRatch_steps", "0.7,0.4,0.33,0.1", nullptr);
    // One token covers the first step only. The second step falls back to a probability of 1 and
    // does not repeat the 0.25.
    tree.setProperty ("arpProb_steps", "0.25", nullptr);
    tree.setProperty ("arpStep3", 5.0, nullptr); // ignored while there is a pitch lane
    PresetParameters preset (tree, 0);

    auto s = preset.getArpSettings();
    EXPECT_FLOAT_EQ (s.stepPitches[0], 24.0f);
    EXPECT_FLOAT_EQ (s.stepPitches[1], -24.0f);
    EXPECT_FLOAT_EQ (s.stepPitches[2], 12.0f);
    EXPECT_FLOAT_EQ (s.stepPitches[3], 0.0f); // no token: 0.5 maps to 0 semitones
    EXPECT_FLOAT_EQ (s.stepGates[0], 1.0f);
    EXPECT_FLOAT_EQ (s.stepGates[1], 0.0f);
    EXPECT_FLOAT_EQ (s.stepGates[63], 1.0f);
    EXPECT_THAT (std::vector<int> (s.stepRatchets.begin(), s.stepRatchets.begin() + 5),
                 ElementsAre (4, 2, 1, 1, 1));
    EXPECT_FLOAT_EQ (s.stepProbabilities[0], 0.25f);
    EXPECT_FLOAT_EQ (s.stepProbabilities[1], 1.0f);
    EXPECT_FLOAT_EQ (s.stepVelocities[0], 0.8f); // no lane at all
    EXPECT_DOUBLE_EQ (s.tempo, 120.0);

    // Lanes follow their properties; an emptied pitch lane falls back to the old steps, 99 meaning unset.
    preset.getState().setProperty ("arpVel_steps", "0.5,1", nullptr);
    preset.getState().setProperty ("arpPitch_steps", "", nullptr);
    preset.getState().setProperty ("arpStep4", 99.0, nullptr);
    s = preset.getArpSettings();
    // The new lane has two tokens, so the third step still gets the 0.8 used for a missing
    // velocity.
    EXPECT_FLOAT_EQ (s.stepVelocities[0], 0.5f);
    EXPECT_FLOAT_EQ (s.stepVelocities[1], 1.0f);
    EXPECT_FLOAT_EQ (s.stepVelocities[2], 0.8f);
    // The value 5 was stored all along but hidden by the pitch lane. It is used as it stands,
    // without the scaling that lane tokens get.
    EXPECT_FLOAT_EQ (s.stepPitches[3], 5.0f);
    EXPECT_FLOAT_EQ (s.stepPitches[4], 0.0f);
}

//==============================================================================
TEST_F (PresetParametersTest, AddLayerAppendsADefaultLayerAsOneStep)
{
    PresetParameters preset (makePreset (2), 0);
    preset.addListener (&recorder);

    // With layers 0 and 1 present, the new layer gets position 2 and ID 2, and one callback
    // carries both.
    preset.addLayer();

    const auto added = preset.getState().getChild (2);
    EXPECT_EQ ((int) added[IDs::layerIndex], 2);
    EXPECT_EQ ((int) added[IDs::layerID], 2);
    EXPECT_EQ (added[IDs::layerName].toString(), "Default Layer");
    EXPECT_THAT (recorder.events, ElementsAre ("layerAdded 2 2"));
    expectLayersInTreeOrder (preset);
    EXPECT_EQ (preset.getLayer (2)->getLayerID(), 2);

    EXPECT_EQ (undo().getUndoDescription(), "Add Layer");
    // A single undo must take away the whole layer with all its properties. If the append were
    // split into several steps, the count below would still be 3.
    undo().undo();
    EXPECT_EQ (preset.getState().getNumChildren(), 2);
    // A position past the end gives a null pointer, so callers can test the result without first
    // asking for the count.
    EXPECT_EQ (preset.getLayer (2), nullptr);
    EXPECT_EQ (recorder.events.back(), "layerRemoved 2 2");
}

TEST_F (PresetParametersTest, NewLayerNeverReusesALiveLayerID)
{
    PresetParameters preset (makePreset (3), 0);

    // After this the IDs 1 and 2 are left. An ID taken from the number of layers would be 2 and
    // clash, so the new layer gets 3 while its index is 2.
    preset.removeLayer (0);
    preset.addLayer();

    EXPECT_THAT (layerIDs (preset.getState()), ElementsAre (1, 2, 3));
    EXPECT_EQ ((int) preset.getState().getChild (2)[IDs::layerIndex], 2);
    expectLayersInTreeOrder (preset);
}

TEST_F (PresetParametersTest, RemoveLayerRenumbersTheRestThenReports)
{
    PresetParameters preset (makePreset (3), 0);
    preset.addListener (&recorder);

    preset.removeLayer (1);

    // Layer 2 moves to position 1: its renumbering is heard before the removal is reported.
    EXPECT_THAT (recorder.events, ElementsAre ("layerPropertyChanged", "layerRemoved 1 1"));
    // The ID stays with the layer while its index changes: the layer with ID 2 is now at position
    // 1.
    EXPECT_THAT (layerIDs (preset.getState()), ElementsAre (0, 2));
    expectLayersInTreeOrder (preset);
    EXPECT_EQ (preset.getLayer (1)->getLayerID(), 2);
    EXPECT_EQ (undo().getUndoDescription(), "Remove Layer");
}

TEST_F (PresetParametersTest, UndoingARemovalPutsTheLayerBackInPlace)
{
    PresetParameters preset (makePreset (3), 0);
    preset.removeLayer (0);
    // The recorder is attached after the removal, so it hears only what the undo causes.
    preset.addListener (&recorder);

    undo().undo();

    EXPECT_THAT (layerIDs (preset.getState()), ElementsAre (0, 1, 2));
    expectLayersInTreeOrder (preset);
    EXPECT_EQ (preset.getLayer (0)->getLayerID(), 0);
    // Calling back() on an empty vector is undefined, so the test stops here when no callback
    // came.
    ASSERT_FALSE (recorder.events.empty());
    // Only the last callback is compared, since the other layers may be renumbered before the
    // return of the layer is reported.
    EXPECT_EQ (recorder.events.back(), "layerAdded 0 0");

    // The list names the right trees again, so removing by position removes the right layer.
    preset.removeLayer (0);
    EXPECT_THAT (layerIDs (preset.getState()), ElementsAre (1, 2));
    expectLayersInTreeOrder (preset);
}

TEST_F (PresetParametersTest, RefusedLayerEditsRecordNoStep)
{
    // Both presets share the recorder and the undo history, so one set of checks at the end covers
    // the refusals of both.
    PresetParameters single (makePreset (1), 0);
    PresetParameters preset (makePreset (3), 1);
    single.addListener (&recorder);
    preset.addListener (&recorder);

    single.removeLayer (0); // the last layer stays
    preset.removeLayer (-1);
    preset.removeLayer (3);
    // The first layer cannot go up and the last, at position 2, cannot go down. The other calls
    // use positions that do not exist.
    preset.moveLayerUp (0);
    preset.moveLayerUp (-1);
    preset.moveLayerUp (3);
    preset.moveLayerDown (2);
    preset.moveLayerDown (-1);
    // Adding 1 to the largest int overflows, so a bounds check written as index + 1 would not
    // catch this value reliably.
    preset.moveLayerDown (std::numeric_limits<int>::max());
    TestSupport::pumpMessages (50); // a rebuild, if one were queued, would run in the meantime

    EXPECT_FALSE (undo().canUndo());
    EXPECT_EQ (single.getState().getNumChildren(), 1);
    EXPECT_THAT (layerIDs (preset.getState()), ElementsAre (0, 1, 2));
    EXPECT_THAT (recorder.events, IsEmpty());
    EXPECT_EQ (preset.getLayer (-1), nullptr);
    EXPECT_EQ (preset.getLayer (3), nullptr);
}

TEST_F (PresetParametersTest, AVisualEQStateBesideTheLayersIsNoLayer)
{
    // Trailing, as the FX panel appends it; the preset object made before and after it alike.
    auto tree = makePreset (2);
    // This object is built first and hears the extra child arrive, while the later one finds it
    // already in the tree. That covers both ways a child can come into the list.
    PresetParameters before (tree, 0);
    tree.appendChild (juce::ValueTree (IDs::visualEQState), nullptr);
    PresetParameters after (tree, 1);

    for (auto* preset : { &before, &after })
    {
        EXPECT_EQ (preset->getNumLayers(), 2);
        EXPECT_NE (preset->getLayer (1), nullptr);
    }

    // The last layer still stays, and a layer is not moved past the last layer.
    before.removeLayer (1);
    // The removal above was valid and left a step. It is cleared so that the canUndo check sees
    // only the two refused edits.
    undo().clearUndoHistory();
    // One layer and the extra node remain, so the tree still has two children. A check on the
    // child count would allow this removal and leave the preset without a layer.
    before.removeLayer (0);
    before.moveLayerDown (0);
    EXPECT_FALSE (undo().canUndo());
    EXPECT_EQ (before.getNumLayers(), 1);
    EXPECT_TRUE (tree.getChild (1).hasType (IDs::visualEQState));
}

TEST_F (PresetParametersTest, MovesRebuildTheLayerListOnceAsynchronously)
{
    PresetParameters preset (makePreset (3), 0);
    preset.addListener (&recorder);

    // The IDs start as 0 1 2. Moving the first down gives 1 0 2, moving the last up gives 1 2 0,
    // and moving the first down again gives 2 1 0.
    preset.moveLayerDown (0);
    EXPECT_EQ (undo().getUndoDescription(), "Move Layer Up");
    preset.moveLayerUp (2);
    EXPECT_EQ (undo().getUndoDescription(), "Move Layer Up");
    preset.moveLayerDown (0);

    EXPECT_THAT (layerIDs (preset.getState()), ElementsAre (2, 1, 0));
    EXPECT_THAT (recorder.events, IsEmpty()); // nothing until the message loop runs

    // The tree is reordered at once, but the layer list follows on the message loop. Until this
    // wait is over, getLayer must not be expected to match the tree.
    TestSupport::pumpUntil (
        [&] { return ! recorder.events.empty() && recorder.events.back() == "presetStructureChanged"; });

    ASSERT_FALSE (recorder.events.empty());
    EXPECT_EQ (recorder.events.back(), "presetStructureChanged");
    // Three moves end in one report, so listeners rebuild their views once and not after each
    // move.
    EXPECT_EQ (std::count (recorder.events.begin(), recorder.events.end(), "presetStructureChanged"), 1);
    for (size_t i = 0; i + 1 < recorder.events.size(); ++i)
        EXPECT_EQ (recorder.events[i], "layerPropertyChanged"); // renumbering by the rebuild
    expectLayersInTreeOrder (preset);
    EXPECT_EQ (preset.getLayer (0)->getLayerID(), 2);

    // Each move is its own step; undoing one reorders again.
    recorder.events.clear();
    undo().undo();
    // Undo takes back just the third move, which leads from 2 1 0 to 1 2 0. Again the tree changes
    // at once and the layer list later.
    EXPECT_THAT (layerIDs (preset.getState()), ElementsAre (1, 2, 0));
    TestSupport::pumpUntil (
        [&] { return ! recorder.events.empty() && recorder.events.back() == "presetStructureChanged"; });
    EXPECT_EQ (recorder.events.back(), "presetStructureChanged");
    expectLayersInTreeOrder (preset);
}

//==============================================================================
TEST_F (PresetParametersTest, SampleAndLayerChangesReachTheRightCallbacks)
{
    PresetParameters preset (makePreset (2), 0);
    auto layerTree = preset.getState().getChild (1);
    const auto file = TestSupport::testHome().getChildFile ("kick.wav");
    layerTree.appendChild (createSampleTree (0, file, 60, 0, 127, 0, 127), nullptr);
    auto sample = layerTree.getChild (0);
    // The oscillator node becomes the layer's second child. It uses the same property name as the
    // preset's own switch, so the type of the node has to decide what is reported.
    layerTree.appendChild (juce::ValueTree (IDs::OSC), nullptr);
    preset.addListener (&recorder);

    struct Case
    {
        juce::ValueTree tree;
        const char* property;
        juce::var value;
        std::vector<std::string> expected;
    };

    // The values have to differ from the stored ones, because a ValueTree sends no message when a
    // property is set to what it already holds. For a sample or layer the specific callback comes
    // first and the general one second.
    const Case cases[] = {
        { sample, "keyStart", 10, { "sampleKeyRangeChanged", "samplePropertyChanged" } },
        { sample, "keyEnd", 90, { "sampleKeyRangeChanged", "samplePropertyChanged" } },
        { sample, "velStart", 5, { "sampleVelocityRangeChanged", "samplePropertyChanged" } },
        { sample, "velEnd", 100, { "sampleVelocityRangeChanged", "samplePropertyChanged" } },
        { sample, "rootNote", 62, { "sampleRootNoteChanged", "samplePropertyChanged" } },
        { sample, "sampleGain", -3.0, { "samplePropertyChanged" } },
        { layerTree, "layerName", "Pads", { "layerNameChanged", "layerPropertyChanged" } },
        { layerTree, "keyStart", 12, { "layerKeyRangeChanged", "layerPropertyChanged" } },
        { layerTree, "keyEnd", 100, { "layerKeyRangeChanged", "layerPropertyChanged" } },
        { layerTree, "layerGain", -6.0, { "layerPropertyChanged" } },
        { layerTree.getChild (1), "synthEnabled", 1.0, {} }, // an OSC node
    };

    for (const auto& c : cases)
    {
        recorder.events.clear();
        // The row is const and setProperty is not, so a second handle to the same node is used;
        // the change still reaches the preset.
        auto tree = c.tree;
        // Starts before the change and must be ended by GetCapturedStdout, otherwise the output of
        // the rest of the run would be swallowed. The two velocity properties are expected to
        // print one line, the others nothing.
        testing::internal::CaptureStdout();
        tree.setProperty (c.property, c.value, nullptr);
        const auto printed = testing::internal::GetCapturedStdout();

        EXPECT_EQ (recorder.events, c.expected) << c.property;
        const auto isVelocity = juce::String (c.property).startsWith ("vel");
        EXPECT_EQ (printed, isVelocity ? "Preset velocity changed\n" : "") << c.property;
    }
}

TEST_F (PresetParametersTest, SampleListChangesArePassedOn)
{
    PresetParameters preset (makePreset (2), 0);
    preset.addListener (&recorder);
    auto* layer = preset.getLayer (1);
    ASSERT_NE (layer, nullptr);

    layer->addSample (TestSupport::testHome().getChildFile ("snare.wav"), 60, 0, 127, 0, 127);
    ASSERT_EQ (layer->getNumSamples(), 1);
    // The ID is given out inside addSample, so it is read back from the tree and not assumed.
    const auto sampleID = layer->getSample (0)->getState()[IDs::sampleID].toString().toStdString();
    // The layer has both position and ID 1 and the sample is the first in it, which gives 1 0 1
    // before the sample's own ID.
    EXPECT_THAT (recorder.events, ElementsAre ("sampleAdded snare.wav 1 0 1 " + sampleID));

    // A sample without a file is not announced.
    recorder.events.clear();
    // Appended straight to the tree, bypassing addSample. The layer still counts it, so listeners
    // that follow the callbacks can know of fewer samples than getNumSamples returns.
    preset.getState().getChild (1).appendChild (createSampleTree (1, juce::File(), 60, 0, 127, 0, 127),
                                                nullptr);
    EXPECT_EQ (layer->getNumSamples(), 2);
    EXPECT_THAT (recorder.events, IsEmpty());

    layer->removeSample (0);
    ASSERT_FALSE (recorder.events.empty());
    // The removal carries the same four numbers as the earlier report, so a listener can match the
    // two.
    EXPECT_EQ (recorder.events.back(), "sampleRemoved 1 0 1 " + sampleID);
}

//==============================================================================
TEST_F (PresetParametersTest, NameAndArpeggiatorSwitchAreOwnUndoSteps)
{
    PresetParameters preset (makePreset (1), 0);
    preset.addListener (&recorder);

    preset.setPresetName ("Lead");
    EXPECT_EQ (undo().getUndoDescription(), "Set Preset Name");
    // Set twice in a row on purpose: the second name must not be merged into the first one's step.
    preset.setPresetName ("Bass");
    preset.setArpEnabled (true);
    EXPECT_EQ (undo().getUndoDescription(), "Set Arp Enabled");
    // The switch is written as a bool even though the migration would store a double, so readers
    // have to accept both kinds.
    EXPECT_TRUE (preset.getState()[IDs::arpEnabled].isBool());
    EXPECT_TRUE (preset.getArpSettings().enabled);
    EXPECT_THAT (recorder.events, ElementsAre ("arpOrSynthLayerChanged"));

    // The first undo takes back the arpeggiator switch and the second the name "Bass". "Lead" can
    // only reappear if the two names were separate steps.
    undo().undo();
    EXPECT_FALSE (preset.getArpSettings().enabled);
    undo().undo();
    EXPECT_EQ (preset.getPresetName(), "Lead");
}

TEST_F (PresetParametersTest, ListenersAreAddedOnceAndCanAllBeRemoved)
{
    PresetParameters preset (makePreset (1), 0);
    Recorder other;
    preset.addListener (&recorder);
    // Adding the same listener again must not double its callbacks, and the null pointer must be
    // dropped, or the next change would call through it.
    preset.addListener (&recorder);
    preset.addListener (nullptr);
    preset.addListener (&other);

    preset.getState().setProperty (IDs::numVoices, 4, nullptr);
    EXPECT_THAT (recorder.events, ElementsAre ("voiceCountChanged"));

    // The second recorder is declared after the preset and so is destroyed before it. Taking it
    // off here also keeps the preset from holding a dangling pointer.
    preset.removeListener (&other);
    preset.getState().setProperty (IDs::numVoices, 5, nullptr);
    EXPECT_EQ (other.events.size(), 1u);

    preset.removeAllListeners();
    preset.getState().setProperty (IDs::numVoices, 6, nullptr);
    // The two entries come from the voice counts 4 and 5. The change to 6 arrives after the
    // listeners were removed and adds nothing.
    EXPECT_EQ (recorder.events.size(), 2u);
}
