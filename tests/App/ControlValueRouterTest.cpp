/*
 * Feeds link ids and control values to ControlValueRouter through routeKnob, routeFader and
 * routeToggle, then checks where each value ended up: the selected preset, a sequencer node of the
 * GUI tree, the engine's mode and mix, or a callback. The main fixture joins the router to a real
 * engine and designer that share one project tree, while its callbacks count or record what they
 * are asked. A second fixture renders audio, so that a routed value can be heard as a change of
 * level. The static lookups are tested on bare trees and strings, and the last test uses the
 * router that MainComponent owns.
 */
#include "App/ControlValueRouter.h"
#include "App/MainComponent.h"
#include "Common/Services/ProjectFiles.h"
#include "Designer/GUIDesigner.h"
#include "Engine/EngineFixtures.h"
#include "FakeAppDialogs.h"
#include "MainComponentTestAccess.h"
#include "TestSupport.h"

#include <Engine/AudioModuleManager.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/LinkIDs.h>
#include <Parameters/MacroAutomation.h>
#include <Parameters/ParameterTables.h>
#include <Parameters/PresetParameters.h>
#include <Parameters/SampleFileLocation.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <vector>

namespace
{
// Both fixtures prepare their engine at this rate, and the render fixture also writes its sine
// file at it, so file and engine agree on the rate.
constexpr double routerRate = 48000.0;
constexpr int routerBlock = 256;

/** A project of three presets played by a real engine, with a designer over its GUI tree. */
class ControlValueRouterTest : public ::testing::Test
{
protected:
    // The order matters: the presets and the selected index are in the tree before the engine is
    // built on it, the designer needs the engine's instrument parameters, and the router comes
    // last because its context points at both.
    void SetUp() override
    {
        root = createBlankProjectRoot();
        auto instrument = root.getChildWithName (IDs::INSTRUMENT);
        // A ValueTree is a handle to shared data, so this empties the instrument inside root as
        // well. After the loop below, One, Two and Three sit at exactly the indexes 0, 1 and 2
        // that the tests count on.
        instrument.removeAllChildren (nullptr);

        for (const auto* name : { "One", "Two", "Three" })
            instrument.appendChild (createDefaultPresetState (name), nullptr);

        instrument.setProperty (IDs::selectedPresetIndex, 0, nullptr);
        makeEngine (instrument);
        designer = std::make_unique<GUIDesigner> (
            root, engine->getSamplerProcessor().getInstrumentParameters(), false, keyboardState);
        router = std::make_unique<ControlValueRouter> (makeContext());
    }

    void TearDown() override
    {
        // Taken down in reverse order of creation: the router can reach the designer and the
        // engine, and the designer was built on the engine's instrument parameters.
        router = nullptr;
        designer = nullptr;
        engine = nullptr;
    }

    // The tree is passed by value, but the copy still refers to the project's own instrument node,
    // so what the engine's presets receive can be read back through root.
    void makeEngine (juce::ValueTree instrument)
    {
        engine = std::make_unique<AudioModuleManager> (instrument);
        engine->prepare (routerRate, routerBlock);
    }

    // Each lambda captures the fixture and looks at its members when called, not when the context
    // is made. That is how a test can reset the designer later and have the router find none. The
    // router must not outlive the fixture.
    ControlValueRouter::Context makeContext()
    {
        ControlValueRouter::Context context;
        context.engine = [this] { return engine.get(); };
        context.designer = [this] { return designer.get(); };
        context.markModified = [this] { ++modifiedCount; };
        context.selectPresetByIndex = [this] (int index)
        {
            // Records the index and then really selects it, so a test can check both how often the
            // router asked and which preset ended up selected.
            selectedIndices.push_back (index);
            engine->getSamplerProcessor().getInstrumentParameters().setSelectedPresetIndex (index);
        };
        context.readConnection = [this] (const juce::String& id)
        {
            // The first entry with the same id wins. An unknown id gets a default
            // ParameterConnection, the same answer as for a control that was never connected.
            for (const auto& c : connections)
                if (c.first == id)
                    return c.second;

            return ParameterConnection();
        };
        context.setLayerModuleParameter =
            [this] (int layer, const juce::String& id, float value, const juce::String& module)
        {
            // The call is recorded before the answer is given, so a refused call counts too.
            // Returning false tells the router that no synth editor took the value, and it then
            // writes the preset instead.
            moduleCalls.push_back ({ layer, id, value, module });
            return synthEditorTakesModules;
        };
        context.runWithEngineHeld = [this] (const std::function<void()>& rebind)
        {
            // No audio device runs in this fixture, so there is nothing to hold back. The rebind
            // still has to be called here, since the router leaves it to this callback to run it.
            ++engineHolds;
            rebind();
        };
        return context;
    }

    // Asks the engine afresh on each call, so it follows a change of selection. With no preset
    // left it gives an invalid tree, on which hasProperty is false.
    juce::ValueTree preset() const
    {
        auto* selected = engine->getSamplerProcessor().getSelectedPreset();
        return selected != nullptr ? selected->getState() : juce::ValueTree();
    }

    /** The engine makes a preset for an empty instrument; this takes every preset away again. */
    void removeAllPresets()
    {
        // Clears the node through root while the engine holds its own handle to it; the checks
        // below prove that the engine sees the change. A failed ASSERT leaves only this helper,
        // and the calling test runs on.
        root.getChildWithName (IDs::INSTRUMENT).removeAllChildren (nullptr);
        ASSERT_EQ (engine->getSamplerProcessor().getInstrumentParameters().getNumPresets(), 0);
        ASSERT_EQ (engine->getSamplerProcessor().getSelectedPreset(), nullptr);
    }

    juce::ValueTree gui() const { return root.getChildWithName (IDs::GUI); }

    int selectedIndex() const
    {
        return engine->getSamplerProcessor().getInstrumentParameters().getSelectedPresetIndex();
    }

    /** A sequencer node of the GUI tree. */
    juce::ValueTree addSequencer (const juce::Identifier& type, int compIndex,
                                  const juce::String& linkID = {})
    {
        juce::ValueTree node (type);

        if (linkID.isNotEmpty())
            node.setProperty (IDs::linkID, linkID, nullptr);

        gui().appendChild (node, nullptr);
        // After the canvas has given the new node its own index.
        node.setProperty (IDs::compIndex, compIndex, nullptr);
        // The returned handle refers to the node now in the GUI tree, so a test can read the
        // router's writes straight from it.
        return node;
    }

    // The arguments of one setLayerModuleParameter call, kept so that a test can check the layer,
    // the canonical id, the scaled value and the module together.
    struct ModuleCall
    {
        int layer;
        juce::String parameterID;
        float value;
        juce::String moduleInstanceID;
    };

    juce::ValueTree root;
    // Declared before the designer, which is given it, so that it is still alive when the designer
    // goes.
    juce::MidiKeyboardState keyboardState;
    std::unique_ptr<AudioModuleManager> engine;
    std::unique_ptr<GUIDesigner> designer;
    std::unique_ptr<ControlValueRouter> router;
    int modifiedCount = 0, engineHolds = 0;
    std::vector<int> selectedIndices;
    // What readConnection answers from: the control's link id first, then the record. Tests fill
    // it before they route.
    std::vector<std::pair<juce::String, ParameterConnection>> connections;
    std::vector<ModuleCall> moduleCalls;
    bool synthEditorTakesModules = true;
};

/** The names the preset tree holds, for "nothing else was written" checks. */
juce::StringArray propertyNames (const juce::ValueTree& tree)
{
    // Collects names without values, so comparing two lists shows an added or removed property but
    // not a changed value.
    juce::StringArray names;

    for (int i = 0; i < tree.getNumProperties(); ++i)
        names.add (tree.getPropertyName (i).toString());

    return names;
}

juce::String joinedCells (const juce::ValueTree& node, int lane)
{
    // A cell that was never set shows as "-". An untouched lane is therefore sixteen dashes, which
    // tells it apart from a lane filled with zeros.
    juce::StringArray cells;

    for (int i = 0; i < 16; ++i)
        cells.add (node.getProperty (makeLaneStepKey (lane, i), "-").toString());

    return cells.joinIntoString (",");
}
} // namespace

//==============================================================================
TEST_F (ControlValueRouterTest, PresetNavigationInAnySpellingStepsOncePerClickAndWraps)
{
    struct Case
    {
        const char* linkID;
        int from, to;
        float value;
    };

    // Upper and lower case, blanks, dashes, underscores, dots and other punctuation make no
    // difference, and neither does the order of the two words. A value of 0 steps just like 1, so
    // a button that alternates between the two moves on with each click. With three presets, next
    // from 2 wraps to 0 and previous from 0 wraps to 2.
    const Case cases[] = {
        { "Preset Next", 0, 1, 1.0f },      { "next-preset", 2, 0, 1.0f },
        { "NEXT_PRESET", 1, 2, 0.0f },      { "presetNext", 2, 0, 0.0f },
        { "  preset . next ", 0, 1, 1.0f }, { "Previous Preset", 0, 2, 1.0f },
        { "preset_previous", 2, 1, 0.0f },  { "PREVIOUS-preset!", 1, 0, 1.0f },
    };

    for (const auto& c : cases)
    {
        // Sets the start directly on the parameters, not through the callback, so selectedIndices
        // holds only what the router asked for.
        engine->getSamplerProcessor().getInstrumentParameters().setSelectedPresetIndex (c.from);
        selectedIndices.clear();

        router->routeToggle (c.linkID, c.value);

        EXPECT_EQ (selectedIndex(), c.to) << c.linkID << " from " << c.from;
        EXPECT_EQ (selectedIndices.size(), 1u) << c.linkID;
    }

    // The route ends there: nothing is written under the id.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (root.getChildWithName (IDs::INSTRUMENT).getChild (i).hasProperty ("Preset Next"));
}

TEST_F (ControlValueRouterTest, PresetNavigationWithoutPresetsOrEngineDoesNothing)
{
    removeAllPresets();

    router->routeToggle ("Preset Next", 1.0f);
    router->routeToggle ("previousPreset", 1.0f);
    EXPECT_TRUE (selectedIndices.empty());

    // A router with an empty context has no callbacks at all. Calling an empty std::function
    // throws, so the router has to test each one before using it, and this call must simply
    // return.
    ControlValueRouter bare ({});
    bare.routeToggle ("Preset Next", 1.0f);
    EXPECT_TRUE (selectedIndices.empty());
}

// The switch is found under several spellings and drives the engine alone: above 0.5 it sets mode
// 2 with both mixes at 0.5, while exactly 0.5 counts as off. Nothing may be stored in the preset,
// neither under the real property name nor under the spelling used.
TEST_F (ControlValueRouterTest, HybridModeToggleAboveOneHalfOnly)
{
    router->routeToggle ("hybrid mode", 0.6f);
    EXPECT_EQ (engine->engineMode.load(), 2);
    EXPECT_FLOAT_EQ (engine->synthMix.load(), 0.5f);
    EXPECT_FLOAT_EQ (engine->samplerMix.load(), 0.5f);
    EXPECT_FALSE (preset().hasProperty (IDs::toggleHybridMode)) << "the preset's own switch is not written";

    // 0.5 is off: the mode comes back from the preset (no synth, no hybrid: Sampler).
    engine->voicesReset.store (false);
    router->routeToggle ("TOGGLEHYBRIDMODE", 0.5f);
    EXPECT_EQ (engine->engineMode.load(), 0);
    EXPECT_TRUE (engine->voicesReset.load()) << "leaving Hybrid turns all notes off";
    EXPECT_FALSE (preset().hasProperty (IDs::toggleHybridMode));
    EXPECT_FALSE (preset().hasProperty ("hybrid mode"));
}

TEST_F (ControlValueRouterTest, HybridModeOffWithoutAPresetFallsBackToSampler)
{
    removeAllPresets();

    // Starts in mode 1 with the reset flag cleared, so the 0 and the true found below can only
    // come from the route.
    engine->engineMode.store (1);
    engine->voicesReset.store (false);
    router->routeToggle ("Hybrid Mode", 0.0f);

    EXPECT_EQ (engine->engineMode.load(), 0);
    EXPECT_TRUE (engine->voicesReset.load());
}

//==============================================================================
TEST_F (ControlValueRouterTest, StepSequencerLanesWriteStepsOrFallThrough)
{
    auto sequencer = addSequencer (IDs::StepSequencer, 3, "arpVel");

    router->routeKnob ("seqLane:3:step:5", 0.25f);
    EXPECT_DOUBLE_EQ ((double) sequencer["step5"], 0.25);
    // Besides the node itself, the whole lane is copied into the preset as comma-separated text,
    // under the node's linkID plus "_steps". Steps that were never set appear as 0.5.
    EXPECT_EQ (preset()["arpVel_steps"].toString(),
               "0.5,0.5,0.5,0.5,0.5,0.25,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5");
    EXPECT_EQ (modifiedCount, 1);
    EXPECT_FALSE (preset().hasProperty ("seqLane:3:step:5"));

    // Step 20 of 16 writes no step; the id then goes on as a plain parameter id, unscaled.
    const auto before = propertyNames (sequencer);
    router->routeKnob ("seqLane:3:step:20", 0.7f);
    EXPECT_EQ (propertyNames (sequencer), before);
    EXPECT_FLOAT_EQ ((float) preset()["seqLane:3:step:20"], 0.7f);

    // Without a step every step takes the value, clamped.
    router->routeFader ("seqLane:3", 1.5f);
    for (int i = 0; i < 16; ++i)
        EXPECT_DOUBLE_EQ ((double) sequencer["step" + juce::String (i)], 1.0);

    // The fallback of 0.5 differs from the stored 1.0, which proves that the value is read from
    // the step.
    EXPECT_FLOAT_EQ (router->readSequencerLinkValue ("seqLane:3:step:4", 0.5f), 1.0f);

    // A toggled button takes no lane route: its id is a plain parameter id.
    router->routeToggle ("seqLane:3:step:1", 0.0f);
    EXPECT_DOUBLE_EQ ((double) sequencer["step1"], 1.0);
    EXPECT_FLOAT_EQ ((float) preset()["seqLane:3:step:1"], 0.0f);
}

// In "patternLane:7:2" the 7 is the grid's compIndex and the 2 its lane. The cells are kept under
// a key made of lane and step, so filling lane 2 must leave lane 1 alone.
TEST_F (ControlValueRouterTest, PatternGridLaneWithoutAStepFillsSixteenCells)
{
    auto grid = addSequencer (IDs::PatternGrid, 7);
    // Each lane of a grid carries its own link id in a property named after the lane. It gives the
    // preset key arpPitch_steps used below.
    grid.setProperty ("lane2_linkID", "arpPitch", nullptr);

    // 1.25 is above the range of a step and is clamped to 1, as the sixteen cells show.
    router->routeKnob ("patternLane:7:2", 1.25f);

    EXPECT_EQ (joinedCells (grid, 2), "1.0,1.0,1.0,1.0,1.0,1.0,1.0,1.0,1.0,1.0,1.0,1.0,1.0,1.0,1.0,1.0");
    EXPECT_EQ (joinedCells (grid, 1), "-,-,-,-,-,-,-,-,-,-,-,-,-,-,-,-");
    EXPECT_EQ (preset()["arpPitch_steps"].toString(),
               "1.0,1.0,1.0,1.0,1.0,1.0,1.0,1.0,1.0,1.0,1.0,1.0,1.0,1.0,1.0,1.0");
    EXPECT_EQ (modifiedCount, 1);

    router->routeKnob ("patternLane:7:2:step:3", 0.25f);
    EXPECT_DOUBLE_EQ ((double) grid.getProperty (makeLaneStepKey (2, 3)), 0.25);
    // Read without a step, a lane gives the mean of its cells: fifteen at 1 and one at 0.25 make
    // 15.25 / 16 = 0.953125.
    EXPECT_FLOAT_EQ (router->readSequencerLinkValue ("patternLane:7:2", 0.0f), (15.0f + 0.25f) / 16.0f);

    // A grid without a lane is no lane: it is stored as a plain id.
    router->routeKnob ("patternLane:7", 0.5f);
    EXPECT_FLOAT_EQ ((float) preset()["patternLane:7"], 0.5f);
    EXPECT_EQ (joinedCells (grid, 0), "-,-,-,-,-,-,-,-,-,-,-,-,-,-,-,-");
}

// An index alone is not enough to find a lane, since the node must also be of the type its prefix
// names. Index 4 belongs to a grid and index 5 to a step sequencer, so each id below points at a
// node of the wrong kind, or at none.
TEST_F (ControlValueRouterTest, LanesNeedTheRightNodeTypeAndTheDesigner)
{
    auto grid = addSequencer (IDs::PatternGrid, 4);
    auto sequencer = addSequencer (IDs::StepSequencer, 5, "arpVel");

    EXPECT_FALSE (ControlValueRouter::routeValueToStepSequencer ("seqLane:4", 0.3f, gui(), preset()));
    EXPECT_FALSE (ControlValueRouter::routeValueToPatternGrid ("patternLane:5:0", 0.3f, gui(), preset()));
    EXPECT_FALSE (ControlValueRouter::routeValueToStepSequencer ("seqLane:-1", 0.3f, gui(), preset()));
    EXPECT_FALSE (grid.hasProperty ("step0"));
    EXPECT_FALSE (sequencer.hasProperty (makeLaneStepKey (0, 0)));

    // The router reaches the GUI tree through the designer. Without one the lane route reports
    // false, and a read goes on to the preset, which has no such property, so the caller's
    // fallback of 0.1 comes back.
    designer = nullptr;
    EXPECT_FALSE (router->routeLaneLinkValue ("seqLane:5", 0.3f));
    EXPECT_FLOAT_EQ (router->readSequencerLinkValue ("seqLane:5", 0.1f), 0.1f)
        << "a preset property of that name";
    EXPECT_FALSE (sequencer.hasProperty ("step0"));
}

//==============================================================================
TEST_F (ControlValueRouterTest, ParameterTableScalesParametersButNotPseudoEntries)
{
    router->routeKnob ("Number of Voices", 0.6f);
    const auto voices = denormaliseParameterValue ("numVoices", 0.6f);
    // Guards the next check: if scaling left 0.6 as it is, a raw write would pass unnoticed.
    EXPECT_NE (voices, 0.6f);
    EXPECT_FLOAT_EQ ((float) preset()[IDs::numVoices], voices);
    EXPECT_FALSE (preset().hasProperty ("Number of Voices"));

    router->routeKnob ("Midi Monitor", 0.6f);
    EXPECT_FLOAT_EQ ((float) preset()["midiMonitor"], 0.6f);
    EXPECT_FALSE (preset().hasProperty ("Midi Monitor"));

    router->routeFader ("gain", 0.0f);
    EXPECT_FLOAT_EQ ((float) preset()[IDs::gain], getParameterRange (48).start);
}

TEST_F (ControlValueRouterTest, ChoiceOfFourRoundsHalvesToEven)
{
    // Searches the table for a choice with four entries instead of naming one, so the test does
    // not depend on where such a parameter stands. The loop stops at the first hit, and -1 means
    // that none was found.
    int index = -1;

    for (int i = 0; i < 179 && index < 0; ++i)
        if (getParameterKind (i) == 2 && getParameterChoices (i).size() == 4)
            index = i;

    ASSERT_GE (index, 0) << "the table has a choice of four";
    const auto id = getParameterIdentifier (index).toString();

    // Four choices have the indexes 0 to 3, so 0.5 lands on 1.5, and the half goes to the even
    // neighbour 2. Below, 0.49 gives 1.47 and rounds to 1.
    router->routeKnob (id, 0.5f);
    EXPECT_EQ ((int) preset().getProperty (id), 2);

    router->routeKnob (getParameterDisplayName (index), 0.49f);
    EXPECT_EQ ((int) preset().getProperty (id), 1);
}

TEST_F (ControlValueRouterTest, AnIdThatIsNoXmlNameIsNotWrittenAndTheProjectStillOpens)
{
    // The last field marks the connection as inactive. Its parameter "gain" must then not be used,
    // and the id itself, with its "|", cannot be a property name either.
    connections.push_back ({ "layer_0_global_gain|knob7", { "knob7", "gain", "layer_0", "", false } });
    // A known value that the routes below must leave alone.
    preset().setProperty (IDs::gain, -3.0, nullptr);

    router->routeKnob ("My Knob", 0.4f);
    router->routeToggle ("layer_0_global_gain|knob7", 1.0f);
    router->routeFader ("50%", 0.4f);

    EXPECT_FALSE (preset().hasProperty ("My Knob"));
    EXPECT_EQ ((double) preset()[IDs::gain], -3.0) << "an inactive connection supplies no parameter";

    // The round trip shows why such ids are refused: property names become XML names in the saved
    // project, where blanks, "|" and a leading digit are not allowed. One bad name would spoil the
    // whole file, so the test checks that all three presets come back.
    const auto file = TestSupport::freshFolder ("router-xml-names").getChildFile ("names.kvrno");
    ASSERT_TRUE (writeValueTreeToFile (root, file));
    const auto reread = readProjectStateFromFile (file);
    ASSERT_TRUE (reread.isValid());
    EXPECT_EQ (reread.getChildWithName (IDs::INSTRUMENT).getNumChildren(), 3);
}

TEST_F (ControlValueRouterTest, LayerConnectionsGoToTheModuleOrElseUnderTheirParameter)
{
    // The record decides, not the text of the id: the id speaks of synthDetune, but the value goes
    // to gain because the record says so. The layer may be written "layer_2" or, as in the second
    // record, just "1".
    connections.push_back ({ "layer_2_OSC_1_synthDetune|k1", { "k1", "Gain", "layer_2", "OSC_1", true } });
    connections.push_back ({ "layer_1_global_pan|k2", { "k2", "Synth Pan", "1", "", true } });
    preset().setProperty (IDs::gain, -3.0, nullptr);

    router->routeKnob ("layer_2_OSC_1_synthDetune|k1", 0.5f);
    ASSERT_EQ (moduleCalls.size(), 1u);
    EXPECT_EQ (moduleCalls[0].layer, 2);
    EXPECT_EQ (moduleCalls[0].parameterID, "gain") << "the display name is made canonical";
    EXPECT_FLOAT_EQ (moduleCalls[0].value, denormaliseParameterValue ("gain", 0.5f));
    EXPECT_EQ (moduleCalls[0].moduleInstanceID, "OSC_1");
    // Once the synth editor has taken the value, the preset must not be written as well.
    EXPECT_EQ ((double) preset()[IDs::gain], -3.0);

    // Without a synth editor the module value lands on the preset; no module: always the preset.
    synthEditorTakesModules = false;
    router->routeKnob ("layer_2_OSC_1_synthDetune|k1", 0.5f);
    EXPECT_FLOAT_EQ ((float) preset()[IDs::gain], denormaliseParameterValue ("gain", 0.5f));

    router->routeKnob ("layer_1_global_pan|k2", 1.0f);
    // The two calls are the accepted one and the refused one. The pan connection names no module,
    // so the synth editor is not asked a third time.
    EXPECT_EQ (moduleCalls.size(), 2u);
    EXPECT_FLOAT_EQ ((float) preset()[IDs::synthPan], denormaliseParameterValue ("synthPan", 1.0f));
}

// This switch is an ordinary preset parameter, but the engine mode depends on it, so the route has
// to refresh the mode after writing: 1 gives mode 1, and 0 goes back to mode 0.
TEST_F (ControlValueRouterTest, SynthEnabledRefreshesTheEngineMode)
{
    engine->engineMode.store (0);
    router->routeToggle ("synthEnabled", 1.0f);
    EXPECT_EQ (engine->engineMode.load(), 1);

    router->routeToggle ("synthEnabled", 0.0f);
    EXPECT_EQ (engine->engineMode.load(), 0);
}

// Ids of this kind have a range of their own: 0.5 is stored as 50. The route ends after that
// write, so there is one modified mark and no line from the general parameter path.
TEST_F (ControlValueRouterTest, CreativeRangesEndTheRoute)
{
    testing::internal::CaptureStdout();
    router->routeKnob ("bitcrusherMix", 0.5f);
    const auto printed = testing::internal::GetCapturedStdout();

    EXPECT_DOUBLE_EQ ((double) preset()["bitcrusherMix"], 50.0);
    EXPECT_EQ (modifiedCount, 1);
    EXPECT_EQ (printed.find ("onKnobValueChanged"), std::string::npos) << printed;
}

TEST_F (ControlValueRouterTest, EachRoutePrintsItsOwnLines)
{
    const auto mapped = denormaliseParameterValue ("numVoices", 0.6f);
    // Formats the number through a stream, because the expected text must have the same digits as
    // a float printed with default stream settings.
    std::ostringstream number;
    number << mapped;

    // Only one capture of stdout can be open at a time, so each one is closed by GetCapturedStdout
    // before the next begins.
    testing::internal::CaptureStdout();
    router->routeKnob ("Number of Voices", 0.6f);
    const auto knob = testing::internal::GetCapturedStdout();
    EXPECT_EQ (knob,
               "MainComponent: onKnobValueChanged for Number of Voices (numVoices) val: 0.6 -> mapped: " +
                   number.str() + "\nKnob value processed -> parameter numVoices = " + number.str() + "\n");

    testing::internal::CaptureStdout();
    // An entry that is no real parameter prints only the mapping line, with the value unchanged.
    // The second line seen for a knob or a toggle does not follow.
    router->routeFader ("Midi Monitor", 0.25f);
    EXPECT_EQ (
        testing::internal::GetCapturedStdout(),
        "MainComponent: onFaderValueChanged for Midi Monitor (midiMonitor) val: 0.25 -> mapped: 0.25\n");

    testing::internal::CaptureStdout();
    router->routeToggle ("synthEnabled", 1.0f);
    EXPECT_EQ (testing::internal::GetCapturedStdout(),
               "MainComponent: onParameterToggled for synthEnabled (synthEnabled) val: 1 -> mapped: 1\n"
               "Parameter toggled -> parameter synthEnabled = 1\n");

    testing::internal::CaptureStdout();
    router->routeFader ("veq:band:0:gain", 0.75f);
    EXPECT_EQ (testing::internal::GetCapturedStdout(),
               "Visual EQ fader processed -> veq:band:0:gain = 0.75\n");
}

//==============================================================================
TEST_F (ControlValueRouterTest, MacroAppliesItsEnabledTargetsInOrderAndMarksModifiedOnce)
{
    juce::ValueTree knob (IDs::KNOB);
    knob.setProperty (IDs::linkID, "macro:1", nullptr);
    juce::ValueTree targets (IDs::MacroTargets);

    auto addTarget = [&targets] (const juce::String& id, bool enabled, double minValue, double maxValue)
    {
        juce::ValueTree target (IDs::MacroTarget);
        target.setProperty (IDs::parameterID, id, nullptr);
        target.setProperty (IDs::enabled, enabled, nullptr);
        target.setProperty ("minValue", minValue, nullptr);
        target.setProperty ("maxValue", maxValue, nullptr);
        targets.appendChild (target, nullptr);
    };

    addTarget ("synthPan", true, 0.0, 1.0);
    addTarget ("Number of Voices", true, 0.0, 1.0);
    addTarget ("filterCutoff", false, 0.0, 1.0);
    addTarget ("", true, 0.0, 1.0);
    // At a macro value of 1 the first target sets pan to 1.0 and this one then sets it to 0.5, so
    // the result depends on the targets being applied in tree order.
    addTarget ("Synth Pan", true, 0.0, 0.5); // the later target of the same id wins
    knob.appendChild (targets, nullptr);
    gui().appendChild (knob, nullptr);

    const auto cutoffBefore = preset()[IDs::filterCutoff];
    // A deep copy is needed here. A second handle would refer to the same data and compare equal
    // whatever the route did.
    const auto before = preset().createCopy();
    // "Macro:1" is still taken as a macro id, yet it finds no node, as the stored linkID is in
    // lower case. Nothing is applied, and the id is not stored as a plain property.
    router->routeKnob ("Macro:1", 1.0f);
    EXPECT_TRUE (preset().isEquivalentTo (before)) << "the node's id is matched exactly";

    router->routeKnob ("macro:1", 1.0f);
    // Three targets were applied, but the project is marked modified once for the whole move.
    EXPECT_EQ (modifiedCount, 1);
    EXPECT_FLOAT_EQ ((float) preset()[IDs::synthPan], denormaliseParameterValue ("synthPan", 0.5f));
    EXPECT_FLOAT_EQ ((float) preset()[IDs::numVoices], denormaliseParameterValue ("numVoices", 1.0f));
    EXPECT_EQ (preset()[IDs::filterCutoff], cutoffBefore);
    EXPECT_FALSE (preset().hasProperty ("macro:1"));

    // The result tells whether the node had targets to apply, not whether a value changed: 0 is a
    // valid macro value, while a knob without a MacroTargets child gives false.
    EXPECT_TRUE (router->applyMacroTargetsViaEngine (knob, 0.0f));
    EXPECT_FALSE (router->applyMacroTargetsViaEngine (juce::ValueTree (IDs::KNOB), 0.0f));
}

// A macro id whose node is absent ends its route there, from a knob or a toggle and in upper or
// lower case. It must not fall through and become a preset property named "macro:9".
TEST_F (ControlValueRouterTest, MacroWithoutItsNodeChangesNothing)
{
    const auto before = preset().createCopy();

    router->routeKnob ("macro:9", 0.8f);
    router->routeToggle ("MACRO:9", 1.0f);

    EXPECT_TRUE (preset().isEquivalentTo (before));
    EXPECT_EQ (modifiedCount, 0);
}

//==============================================================================
TEST_F (ControlValueRouterTest, VisualEQValueRebindsTheEffectsToTheWholeInstrument)
{
    // Selects an index other than 0, so the check on the effects' selected index cannot pass on a
    // default value.
    engine->getSamplerProcessor().getInstrumentParameters().setSelectedPresetIndex (1);
    auto& effects = engine->getEffectsProcessor();
    // Binds the effects to an empty instrument first. Finding three presets afterwards then proves
    // that the route bound them to the project's instrument again.
    effects.setInstrumentState (juce::ValueTree (IDs::INSTRUMENT));
    ASSERT_EQ (effects.getParameters().getNumPresets(), 0);
    // The designer builds the display as soon as the node is added, which the size check below
    // relies on.
    gui().appendChild (juce::ValueTree (IDs::VisualEQ), nullptr);
    auto& displays = designer->getGUIView()->getDesigns().visualEQs;
    ASSERT_EQ (displays.size(), 1);
    ASSERT_EQ (displays[0]->getProcessor(), nullptr) << "outside the main component nothing attached it";

    router->routeKnob ("veq:band:0:gain", 0.75f);

    EXPECT_EQ (modifiedCount, 1);
    EXPECT_EQ (engineHolds, 1) << "the rebind waits for the device blocks";
    EXPECT_EQ (effects.getParameters().getNumPresets(), 3);
    EXPECT_EQ (effects.getParameters().getSelectedPresetIndex(), 1);
    EXPECT_EQ (selectedIndex(), 1);
    EXPECT_EQ (displays[0]->getProcessor(), &effects) << "the displays show the new curve";
    // The value goes into a child tree of the preset that holds the equaliser's state, not into a
    // property named after the link id.
    EXPECT_TRUE (preset().getChildWithName (IDs::visualEQState).isValid());
    EXPECT_FALSE (preset().hasProperty ("veq:band:0:gain"));
}

//==============================================================================
TEST_F (ControlValueRouterTest, ReadSequencerLinkValueFallsBackToThePresetProperty)
{
    auto sequencer = addSequencer (IDs::StepSequencer, 2);
    // Shortens the lane to four steps. The mean below is then taken over four, and the three unset
    // steps count as the fallback: (3 * 0.2 + 0.8) / 4 = 0.35.
    sequencer.setProperty (IDs::numSteps, 4, nullptr);
    sequencer.setProperty ("step1", 0.8, nullptr);

    EXPECT_FLOAT_EQ (router->readSequencerLinkValue ("seqLane:2:step:1", 0.0f), 0.8f);
    EXPECT_FLOAT_EQ (router->readSequencerLinkValue ("seqLane:2", 0.2f), (0.2f * 3 + 0.8f) / 4.0f);
    EXPECT_FLOAT_EQ (router->readSequencerLinkValue ("seqLane:9", 0.3f), 0.3f);

    preset().setProperty (IDs::gain, -6.0, nullptr);
    // A plain id is read back as it is stored, in the parameter's own units, and is not brought
    // back to 0..1.
    EXPECT_FLOAT_EQ (router->readSequencerLinkValue ("gain", 0.0f), -6.0f) << "the stored value";
    EXPECT_FLOAT_EQ (router->readSequencerLinkValue ("noSuchProperty", 0.4f), 0.4f);

    ControlValueRouter bare ({});
    EXPECT_FLOAT_EQ (bare.readSequencerLinkValue ("gain", 0.4f), 0.4f);
}

// The two lookups walk the tree differently. The search by link id goes down into children before
// it moves to the next sibling, so nested is found before later. The search by index looks at
// direct children only.
TEST (ControlValueRouterLookups, NodesByLinkIDAndByIndex)
{
    juce::ValueTree gui (IDs::GUI);
    juce::ValueTree panel (IDs::KNOB), nested (IDs::KNOB), later (IDs::KNOB);
    nested.setProperty (IDs::linkID, "macro:2", nullptr);
    later.setProperty (IDs::linkID, "macro:2", nullptr);
    panel.appendChild (nested, nullptr);
    gui.appendChild (panel, nullptr);
    gui.appendChild (later, nullptr);

    EXPECT_EQ (ControlValueRouter::findNodeByLinkID (gui, "macro:2"), nested) << "depth first";
    // An empty id must find nothing, although panel has no linkID and its missing property would
    // read as empty text.
    EXPECT_FALSE (ControlValueRouter::findNodeByLinkID (gui, "").isValid());
    EXPECT_FALSE (ControlValueRouter::findNodeByLinkID (gui, "MACRO:2").isValid());

    juce::ValueTree knob (IDs::KNOB), sequencer (IDs::StepSequencer), grid (IDs::PatternGrid);
    knob.setProperty (IDs::compIndex, 1, nullptr);
    sequencer.setProperty (IDs::compIndex, 1, nullptr);
    grid.setProperty (IDs::compIndex, 2, nullptr);
    juce::ValueTree deepGrid (IDs::PatternGrid);
    deepGrid.setProperty (IDs::compIndex, 3, nullptr);
    knob.appendChild (deepGrid, nullptr);
    gui.appendChild (knob, nullptr);
    gui.appendChild (sequencer, nullptr);
    gui.appendChild (grid, nullptr);

    // The knob carries index 1 too and comes first, but it is passed over because only sequencer
    // nodes count.
    EXPECT_EQ (ControlValueRouter::findComponentStateByIndex (gui, 1), sequencer);
    EXPECT_EQ (ControlValueRouter::findComponentStateByIndex (gui, 2), grid);
    EXPECT_FALSE (ControlValueRouter::findComponentStateByIndex (gui, 3).isValid()) << "direct children only";
    EXPECT_FALSE (ControlValueRouter::findComponentStateByIndex (gui, -1).isValid());
}

TEST (ControlValueRouterLookups, LabelsClampAndLayerNumbers)
{
    // Steps are stored from 0 and shown from 1, so step:4 reads "Step 5". A grid's lane is shifted
    // the same way, while the numbers after "seqLane:" and "patternLane:" are shown as they are.
    // Text that is no complete lane id comes back unchanged, and the prefix must match in case.
    const std::pair<const char*, const char*> labels[] = {
        { "seqLane:3", "Lane 3 (All Steps)" },
        { "seqLane:3:step:4", "Lane 3 Step 5" },
        { "seqLane:", "Lane 0 (All Steps)" }, // text that is no number reads as 0
        { "seqlane:3", "seqlane:3" },
        { "arpVel", "arpVel" },
        { "patternLane:7:2", "Grid 7 Lane 3 (All Steps)" },
        { "patternLane:7:2:step:0", "Grid 7 Lane 3 Step 1" },
        { "patternLane:7", "patternLane:7" },
    };

    for (const auto& [id, label] : labels)
    {
        const juce::String text (id);
        // Picks the describing method by prefix, so that labels of both kinds can share one table.
        const auto described = text.startsWith ("patternLane:")
                                   ? ControlValueRouter::describePatternGridTarget (text)
                                   : ControlValueRouter::describeStepSequencerTarget (text);
        EXPECT_EQ (described, label) << id;
    }

    // Values that are not finite become 0. Even positive infinity does not clamp to 1, so a broken
    // value cannot push a control to its top.
    EXPECT_EQ (ControlValueRouter::clamp01 (std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ (ControlValueRouter::clamp01 (std::numeric_limits<float>::infinity()), 0.0f);
    EXPECT_EQ (ControlValueRouter::clamp01 (-0.5f), 0.0f);
    EXPECT_EQ (ControlValueRouter::clamp01 (1.5f), 1.0f);
    EXPECT_EQ (ControlValueRouter::clamp01 (0.25f), 0.25f);

    EXPECT_EQ (ControlValueRouter::parseLayerTargetIndex ("layer_3"), 3);
    EXPECT_EQ (ControlValueRouter::parseLayerTargetIndex ("4"), 4);
    // The prefix is matched in lower case only. "Layer_5" keeps its prefix, does not read as a
    // number and gives layer 0.
    EXPECT_EQ (ControlValueRouter::parseLayerTargetIndex ("Layer_5"), 0);

    // With no reader, or with one that knows nothing of the id, the record falls back to the id
    // itself as the parameter, so later steps always have a name to work with.
    const auto plain = ControlValueRouter::makeConnectionRecord ("gain", nullptr);
    EXPECT_EQ (plain.parameterID, "gain");
    EXPECT_FALSE (plain.active);
    const auto unknown = ControlValueRouter::makeConnectionRecord (
        "layer_1_global_pan", [] (const juce::String&) { return ParameterConnection(); });
    EXPECT_EQ (unknown.parameterID, "layer_1_global_pan");
}

TEST (ControlValueRouterLookups, LegacyVisualEQIds)
{
    // Old ids are split at underscores, with case ignored, blanks trimmed and empty parts dropped,
    // so "veq__on" equals "veq_on" and "veq_ _ " leaves nothing. Some words have synonyms, such as
    // enabled for on and mode for display. An id that lacks a needed part, like "veq_band_3"
    // without its field, or that is not known comes back unchanged, as does one already written
    // with colons.
    const std::pair<const char*, const char*> table[] = {
        { "veq_band_3_gain", "veq:band:3:gain" },
        { "VEQ_Spectrum_Opacity", "veq:spectrumOpacity" },
        { "veq_mb_xover", "veq_mb_xover" },
        { "veq__on", "veq:on" },
        { "veq_", "" },
        { "veq_ _ ", "" },
        { "veq_enabled", "veq:on" },
        { "veq_Mode", "veq:display" },
        { "veq_display_x", "veq:display" },
        { "veq_spectrum", "veq:spectrum" },
        { "veq_spectrum_width", "veq:spectrum" },
        { "veq_pre", "veq:pre" },
        { "veq_post", "veq:post" },
        { "veq_spectrogram", "veq:spectrogram" },
        { "veq_glow_INTENSITY", "veq:glowIntensity" },
        { "veq_glow", "veq:glow" },
        { "veq_dynamic_2", "veq:dynamic:2" },
        { "veq_dynamic", "veq_dynamic" },
        { "veq_mb_Bands", "veq:mb:bands" },
        { "veq_mb_xover_1", "veq:mb:xover:1" },
        { "veq_mb_other", "veq_mb_other" },
        { "veq_transient_attack", "veq:transient:attack" },
        { "veq_graphic_7", "veq:graphic:7" },
        { "veq_band_3", "veq_band_3" },
        { "veq_ band _ 2 _ q ", "veq:band:2:q" },
        { "veq_unknown_1", "veq_unknown_1" },
        { "veq:band:1:gain", "veq:band:1:gain" },
        { "gain", "gain" },
    };

    for (const auto& [id, expected] : table)
        EXPECT_EQ (ControlValueRouter::translateLegacyVisualEQLinkID (id), juce::String (expected)) << id;
}

//==============================================================================
/** One preset with one sample over the whole keyboard, rendered by the engine. */
class ControlValueRouterRender : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = TestSupport::freshFolder ("router-render");
        // Set before the engine loads its sample, so that no resolver given earlier has a say in
        // finding the file.
        setSampleFileResolver ({});
        const auto file =
            EngineFixtures::writeSineWav (folder.getChildFile ("sine.wav"), 441.0, routerRate, length);
        engine = std::make_unique<AudioModuleManager> (EngineFixtures::makeOneSampleProject (file, length));
        engine->prepare (routerRate, routerBlock);

        // Only the engine is supplied. Writing a parameter has to work without a designer and
        // without any of the other callbacks.
        ControlValueRouter::Context context;
        context.engine = [this] { return engine.get(); };
        router = std::make_unique<ControlValueRouter> (std::move (context));
    }

    void TearDown() override
    {
        // The router goes before the engine it points at, and the folder is removed last, after
        // the engine that was built from its sample.
        router = nullptr;
        engine = nullptr;
        folder.deleteRecursively();
    }

    /** The peak of a held note 60 once the output gain's glide is over. */
    float heldNotePeak()
    {
        // Ends the note left by an earlier call, which was never released and would add to the new
        // peak.
        engine->allNotesOff();
        juce::AudioBuffer<float> buffer (2, routerBlock);
        float peak = 0.0f;

        // 48 blocks of 256 make 12288 samples, about a quarter of a second. The sample is 48000
        // long, so the note does not reach its end while it is measured.
        for (int b = 0; b < 48; ++b)
        {
            juce::MidiBuffer midi;

            if (b == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

            engine->processBlock (buffer.getArrayOfWritePointers(), 2, routerBlock, midi);

            // Skips the first 40 blocks, 10240 samples or about 0.21 s, so the old gain does not
            // show up in the peak. Only the last eight blocks are measured.
            if (b >= 40)
                peak = juce::jmax (peak, buffer.getMagnitude (0, routerBlock));
        }

        return peak;
    }

    static constexpr int length = 48000;
    juce::File folder;
    std::unique_ptr<AudioModuleManager> engine;
    std::unique_ptr<ControlValueRouter> router;
};

TEST_F (ControlValueRouterRender, AKnobLinkedToGainChangesTheRenderedLevel)
{
    router->routeKnob ("gain", 1.0f);
    const auto loud = heldNotePeak();

    router->routeKnob ("Gain", 0.0f);
    const auto quiet = heldNotePeak();

    // Makes sure that there is a sound at all. With silence in both renders the comparison below
    // would say nothing about the gain.
    EXPECT_GT (loud, 0.05f);
    EXPECT_LT (quiet, loud * 0.01f) << "the knob's low end is far below its top";
}

TEST_F (ControlValueRouterRender, TheHybridToggleChangesTheModeRendered)
{
    // Brings the mode in line with the preset before the reference level is measured, so all three
    // renders start from a known mode.
    engine->updateEngineMode();
    const auto sampler = heldNotePeak();

    router->routeToggle ("toggleHybridMode", 1.0f);
    ASSERT_EQ (engine->engineMode.load(), 2);
    const auto hybrid = heldNotePeak();

    router->routeToggle ("toggleHybridMode", 0.0f);
    EXPECT_EQ (engine->engineMode.load(), 0);
    const auto back = heldNotePeak();

    EXPECT_GT (sampler, 0.05f);
    // Hybrid mode sets the sampler's mix to 0.5, so about half the peak is expected. The margin is
    // a tenth of the sampler-only level.
    EXPECT_NEAR (hybrid, 0.5f * sampler, 0.1f * sampler) << "the sample part at the hybrid level 0.5";
    EXPECT_NEAR (back, sampler, 0.05f * sampler);
}

//==============================================================================
TEST (ControlValueRouterInMainComponent, RoutesReachTheProjectAndMarkItModified)
{
    // Declared before the main component, which is given it, so that it lives longer.
    FakeAppDialogs dialogs;
    auto mc = std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);
    // With the device closed no audio callback runs beside the test, which reads and rebinds the
    // engine's state from its own thread.
    mc->getDeviceManager().closeAudioDevice();
    auto* router = mc->getValueRouter();
    ASSERT_NE (router, nullptr);

    auto& app = mc->getAppParameters();
    // Cleared by hand, so that the flag and the title's "*" found below come from the routed value
    // and not from building the project.
    app.projectDirty = false;
    router->routeKnob ("bitcrusherMix", 1.0f);

    auto instrument = mc->getState().getChildWithName (IDs::INSTRUMENT);
    auto* engine = mc->getAudioModuleManager();
    auto selected = engine->getSamplerProcessor().getSelectedPreset()->getState();
    // Comparing two ValueTree handles asks whether they are the same node, not whether they look
    // alike. A copy of the instrument would fail here even with equal contents.
    EXPECT_EQ (selected.getParent(), instrument) << "the project's own preset is written";
    EXPECT_DOUBLE_EQ ((double) selected["bitcrusherMix"], 100.0);
    EXPECT_TRUE (app.projectDirty.load());
    EXPECT_TRUE (app.getTitleBarText().endsWith ("*"));

    // The Visual EQ rebind holds the device blocks out and lets go again.
    router->routeKnob ("veq:on", 1.0f);
    EXPECT_FALSE (MainComponentTestAccess::samplerReloadInProgress (*mc).load());
    EXPECT_EQ (engine->getEffectsProcessor().getParameters().getState(), instrument);

    // Bound elsewhere (an instrument file played for a while), the effects come back to the
    // project's instrument, and the preview's effects with them.
    const auto other = EngineFixtures::makeInstrument ({ {} });
    engine->getEffectsProcessor().setInstrumentState (other);
    // The preview's effects take over the binding that the engine's effects have at this moment,
    // as the check below confirms. Both therefore start on the other instrument, and the route has
    // to bring back both.
    MainComponentTestAccess::setUpPreviewEffects (*mc);
    ASSERT_EQ (MainComponentTestAccess::previewEffects (*mc)->getParameters().getState(), other);

    router->routeKnob ("veq:on", 0.0f);
    EXPECT_EQ (engine->getEffectsProcessor().getParameters().getState(), instrument);
    EXPECT_EQ (MainComponentTestAccess::previewEffects (*mc)->getParameters().getState(), instrument);

    mc = nullptr;
}
