/*
 * Tests how a knob's macro targets are stored and how a knob move drives them. The first two tests
 * work on bare trees: helpers make, find and count the target nodes, and the undo manager records
 * what they add. The fixture tests put knob nodes into a project's GUI tree, send a value through
 * the router and read the result back from the selected preset's state. The undo history is one
 * shared object, so the tree tests clear it before and after.
 */
#include "App/ControlValueRouter.h"
#include "Common/Services/MacroTargetNodes.h"
#include "Designer/GUIDesigner.h"

#include <Engine/AudioModuleManager.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/ParameterTables.h>
#include <Parameters/PresetParameters.h>
#include <gtest/gtest.h>

#include <memory>

//==============================================================================
TEST (MacroTargetNodes, TheTargetsChildIsMadeOnceAndCountedWithoutBeingMade)
{
    KUndoManager::getInstance()->clearUndoHistory();
    juce::ValueTree knob (IDs::KNOB);
    knob.appendChild (juce::ValueTree ("Other"), nullptr);

    EXPECT_EQ (getMacroTargetCount (knob), 0);
    EXPECT_FALSE (knob.getChildWithName (IDs::MacroTargets).isValid()) << "counting makes nothing";

    auto targets = getOrCreateMacroTargets (knob, KUndoManager::getInstance());
    EXPECT_EQ (knob.indexOf (targets), 1) << "appended as the last child";
    // Comparing two ValueTrees tests for the same underlying node, not for equal content, so a
    // second node with the same properties would fail here.
    EXPECT_EQ (getOrCreateMacroTargets (knob, KUndoManager::getInstance()), targets);
    EXPECT_EQ (knob.getNumChildren(), 2);
    EXPECT_FALSE (getOrCreateMacroTargets ({}, nullptr).isValid());

    KUndoManager::getInstance()->undo();
    EXPECT_EQ (knob.getNumChildren(), 1);
    KUndoManager::getInstance()->clearUndoHistory();
}

TEST (MacroTargetNodes, AddingAnExistingTargetChangesNothingAndMakesNoStep)
{
    auto* undo = KUndoManager::getInstance();
    undo->clearUndoHistory();
    juce::ValueTree knob (IDs::KNOB);

    undo->beginNewTransaction();
    auto target = addMacroTarget (knob, "filterCutoff", undo);
    ASSERT_TRUE (target.isValid());

    juce::StringArray names;
    for (int i = 0; i < target.getNumProperties(); ++i)
        names.add (target.getPropertyName (i).toString());
    EXPECT_EQ (names.joinIntoString (","),
               "parameterID,minValue,maxValue,invert,enabled,curve,delayMs,slewMs");
    EXPECT_EQ (target[IDs::curve].toString(), "Linear");
    EXPECT_TRUE ((bool) target[IDs::enabled]);

    // Written past the undo manager, so this edit adds no step to the count taken next.
    target.setProperty (IDs::minValue, 0.3, nullptr);
    const auto steps = undo->getUndoDescriptions().size();
    // A fresh transaction, so that a change made by the repeated call could not hide in the step
    // already counted.
    undo->beginNewTransaction();
    EXPECT_EQ (addMacroTarget (knob, "filterCutoff", undo), target);
    EXPECT_DOUBLE_EQ ((double) target[IDs::minValue], 0.3) << "returned unchanged";
    EXPECT_EQ (getMacroTargetCount (knob), 1);
    EXPECT_EQ (undo->getUndoDescriptions().size(), steps);
    // This check also changes the knob: the lower-case id is new, so a second target is appended,
    // and that append is what the undo at the end takes back.
    EXPECT_FALSE (addMacroTarget (knob, "filtercutoff", undo) == target) << "ids compare exactly";

    // A disabled target and a child of another type still count.
    target.setProperty (IDs::enabled, false, nullptr);
    // Added without the undo manager, so it outlives the undo below. The three counted are
    // filterCutoff, filtercutoff and Note.
    getOrCreateMacroTargets (knob, nullptr).appendChild (juce::ValueTree ("Note"), nullptr);
    EXPECT_EQ (getMacroTargetCount (knob), 3);
    EXPECT_FALSE (addMacroTarget (knob, {}, undo).isValid());

    undo->undo();
    EXPECT_EQ (getMacroTargetCount (knob), 2) << "the append was undoable";
    undo->clearUndoHistory();
}

//==============================================================================
namespace
{
/** A blank project of one preset played by a real engine, a designer over its GUI tree and the
    program's router, as the main component wires them. */
class MacroTargetsApplied : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The preset is in place and selected before the engine is built on the instrument node,
        // and the designer comes after the engine because it takes the engine's parameters.
        root = createBlankProjectRoot();
        auto instrument = root.getChildWithName (IDs::INSTRUMENT);
        instrument.removeAllChildren (nullptr);
        instrument.appendChild (createDefaultPresetState ("One"), nullptr);
        instrument.setProperty (IDs::selectedPresetIndex, 0, nullptr);
        engine = std::make_unique<AudioModuleManager> (instrument);
        engine->prepare (48000.0, 256);
        designer = std::make_unique<GUIDesigner> (
            root, engine->getSamplerProcessor().getInstrumentParameters(), false, keyboardState);

        ControlValueRouter::Context context;
        context.engine = [this] { return engine.get(); };
        context.designer = [this] { return designer.get(); };
        context.markModified = [this] { ++modifiedCount; };
        router = std::make_unique<ControlValueRouter> (context);
    }

    void TearDown() override
    {
        // Users go before what they use: the router can call into the designer and the engine, and
        // the designer was given the engine's parameters.
        router = nullptr;
        designer = nullptr;
        engine = nullptr;
    }

    // Gives a handle on the live state, so later writes show through it; a test that needs the old
    // state must take a copy. Needs a selected preset.
    juce::ValueTree preset() { return engine->getSamplerProcessor().getSelectedPreset()->getState(); }

    /** A knob of the GUI tree with one target of the id and the given properties. */
    juce::ValueTree addMacroKnob (const juce::String& linkID, const juce::String& targetID,
                                  const juce::NamedValueSet& properties = {})
    {
        juce::ValueTree knob (IDs::KNOB);
        knob.setProperty (IDs::linkID, linkID, nullptr);
        juce::ValueTree targets (IDs::MacroTargets);
        juce::ValueTree target (IDs::MacroTarget);
        // Range, curve and enabled stay absent unless given, so the tests also cover what the
        // router assumes for a missing property.
        target.setProperty (IDs::parameterID, targetID, nullptr);

        for (const auto& p : properties)
            target.setProperty (p.name, p.value, nullptr);

        targets.appendChild (target, nullptr);
        knob.appendChild (targets, nullptr);
        root.getChildWithName (IDs::GUI).appendChild (knob, nullptr);
        return knob;
    }

    static juce::NamedValueSet props (std::initializer_list<juce::NamedValueSet::NamedValue> values)
    {
        juce::NamedValueSet set;
        for (const auto& v : values)
            set.set (v.name, v.value);
        return set;
    }

    juce::ValueTree root;
    juce::MidiKeyboardState keyboardState;
    std::unique_ptr<AudioModuleManager> engine;
    std::unique_ptr<GUIDesigner> designer;
    std::unique_ptr<ControlValueRouter> router;
    int modifiedCount = 0;
};
} // namespace

TEST_F (MacroTargetsApplied, EachTargetMapsTheValueThroughItsRangeInversionAndCurve)
{
    using NV = juce::NamedValueSet::NamedValue;
    struct Case
    {
        const char* what;
        juce::NamedValueSet target;
        float value;
        double stored;
    };
    // The downward range gives 0.8 + 0.25 * (0.2 - 0.8) = 0.65. Inversion comes before the curve,
    // so 0.5 stays 0.5 and its cube is 0.125; the other order would give 0.875. Sixteen levels
    // have 15 gaps, and 0.5 * 15 = 7.5 rounds up to 8, hence 8/15.
    const Case cases[] = {
        { "above 1 acts as 1", {}, 1.5f, 1.0 },
        { "below 0 acts as 0", {}, -0.5f, 0.0 },
        { "min above max drives downwards", props ({ NV ("minValue", 0.8), NV ("maxValue", 0.2) }), 0.25f,
          0.65 },
        { "min above max at the top", props ({ NV ("minValue", 0.8), NV ("maxValue", 0.2) }), 1.0f, 0.2 },
        { "invert", props ({ NV ("invert", true) }), 0.25f, 0.75 },
        { "invert, then the curve", props ({ NV ("invert", true), NV ("curve", "Exponential") }), 0.5f,
          0.125 },
        { "logarithmic is the square root", props ({ NV ("curve", "Logarithmic") }), 0.25f, 0.5 },
        { "stepped has 16 levels", props ({ NV ("curve", "Stepped") }), 0.5f, 8.0 / 15.0 },
        { "another text is linear", props ({ NV ("curve", "Wobbly") }), 0.3f, 0.3 },
    };

    // Each case has its own link and property, because the knobs stay in the tree and a shared
    // property could still hold an earlier result.
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // An id in no table is the preset property of that name, holding the mapped value itself.
        const auto id = "macroProbe" + juce::String (++n);
        const auto knob = addMacroKnob ("macro:" + juce::String (n), id, c.target);

        EXPECT_TRUE (router->applyMacroTargetsViaEngine (knob, c.value));
        EXPECT_NEAR ((double) preset()[juce::Identifier (id)], c.stored, 1.0e-6);
    }
}

TEST_F (MacroTargetsApplied, DisabledTargetsAreSkippedButTheMoveStillMarksTheProject)
{
    // A deep copy; a plain handle would follow the changes and compare equal to itself.
    const auto before = preset().createCopy();
    addMacroKnob ("macro:4", "gain", props ({ { IDs::enabled, false } }));

    router->routeKnob ("macro:4", 0.9f);
    EXPECT_TRUE (preset().isEquivalentTo (before));
    EXPECT_EQ (modifiedCount, 1);

    const auto bare = addMacroKnob ("macro:5", "macroProbe"); // no enabled property at all
    // A missing property converts to false, so the router has to tell absent from off: absent
    // counts as enabled.
    EXPECT_TRUE (router->applyMacroTargetsViaEngine (bare, 0.4f));
    EXPECT_NEAR ((double) preset()["macroProbe"], 0.4, 1.0e-6);
}

TEST_F (MacroTargetsApplied, ADisplayNameDrivesItsParameterWithTheConvertedValue)
{
    const auto knob = addMacroKnob ("macro:1", "Filter Cutoff");

    router->routeKnob ("macro:1", 0.5f);

    EXPECT_FLOAT_EQ ((float) preset()[IDs::filterCutoff], denormaliseParameterValue ("filterCutoff", 0.5f));
    // Guards the line above: if the conversion left 0.5 as it is, an unconverted write would pass
    // too.
    EXPECT_NE ((float) preset()[IDs::filterCutoff], 0.5f);
    EXPECT_FALSE (preset().hasProperty ("Filter Cutoff"));
    EXPECT_EQ (modifiedCount, 1);
}

TEST_F (MacroTargetsApplied, IdsThatAreNoXmlNamesAreNotWritten)
{
    const auto before = preset().createCopy();

    for (const auto* id : { "layer_0_OSC_1_synthPan|gui_comp_5", "2abc", "has space", "caf\xc3\xa9" })
    {
        SCOPED_TRACE (id);
        const auto knob = addMacroKnob ("macro:x", juce::String::fromUTF8 (id));
        router->applyMacroTargetsViaEngine (knob, 0.7f);
        root.getChildWithName (IDs::GUI).removeChild (knob, nullptr);
    }

    EXPECT_TRUE (preset().isEquivalentTo (before));
    // Tree properties are saved as XML attributes, so one bad name would make the whole text
    // unreadable, not just lose its own value.
    const auto reread = juce::parseXML (root.toXmlString());
    ASSERT_NE (reread, nullptr) << "the saved project still parses";
}
