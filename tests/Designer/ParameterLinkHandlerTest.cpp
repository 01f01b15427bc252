/*
 * Drives a ParameterLinkHandler between a GUI tree of controls and a PRESET tree and checks both
 * directions. Writing componentValue into a control node stands for a user's move, which is
 * expected to reach a parameter, sequencer lane, macro target, EQ state or drum callback,
 * depending on the link. In the other direction a test changes the preset and calls tickAt, which
 * runs the handler's timer callback and reads values back into the controls. The fixture supplies
 * both clocks and turns the timer off, so time passes only where a test moves it. One test also
 * renders audio on a second thread during the edits.
 */
#include "Designer/ParameterLinkHandler.h"

#include "Engine/AudioModuleManager.h"
#include "Engine/DrumSequencerControl.h"
#include "Parameters/CreativeControlRanges.h"
#include "Parameters/DefaultTrees.h"
#include "Parameters/Identifiers.h"
#include "Parameters/LinkIDs.h"
#include "Parameters/MacroAutomation.h"
#include "Parameters/ParameterTables.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
/** Counts the componentValue writes a tree sees. */
struct LinkHandlerWriteCounter : public juce::ValueTree::Listener
{
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override
    {
        // ValueTree notifies its listeners only when the stored value changes, so rewriting an
        // equal value is not counted.
        if (property == IDs::componentValue)
            ++writes;
    }

    int writes = 0;
};

/** A GUI node, a PRESET node and a handler that runs on a hand-driven clock. */
struct ParameterLinkHandlerTest : public ::testing::Test
{
    ParameterLinkHandlerTest()
    {
        ParameterLinkHandler::Clocks clocks;
        // Both lambdas read the fixture's fields at the time of the call, so a test moves the
        // handler's time by assigning wallMs or seconds.
        clocks.wallClockMs = [this] { return wallMs; };
        clocks.highResolutionSeconds = [this] { return seconds; };
        clocks.runTimer = false;
        handler = std::make_unique<ParameterLinkHandler> (gui, preset, clocks);
        handler->componentValueCallback = [this] (const juce::ValueTree&, float) { ++callbacks; };
    }

    // Sets the index and link before the node joins gui, so the handler never sees a control of
    // this kind half built. The returned ValueTree refers to the same node as the child in gui, so
    // later writes through it are seen there.
    juce::ValueTree addControl (const juce::Identifier& type, int compIndex, const juce::String& linkID)
    {
        juce::ValueTree node (type);
        node.setProperty (IDs::compIndex, compIndex, nullptr);
        node.setProperty (IDs::linkID, linkID, nullptr);
        gui.appendChild (node, nullptr);
        return node;
    }

    /** A user's move: the canvas writes the value into the node. */
    static void move (juce::ValueTree node, double value)
    {
        node.setProperty (IDs::componentValue, value, nullptr);
    }

    static float valueOf (const juce::ValueTree& node)
    {
        // A node that has no componentValue yet reads as 0, because a void var converts to 0.
        return (float) node.getProperty (IDs::componentValue);
    }

    void tickAt (juce::int64 ms)
    {
        // ms is an absolute time and is set before the callback, which then takes it as now.
        // Callers usually pass wallMs plus a step, which moves on from the last tick.
        wallMs = ms;
        handler->timerCallback();
    }

    juce::ValueTree gui{ IDs::GUI };
    juce::ValueTree preset{ IDs::PRESET };
    juce::int64 wallMs = 1000000;
    double seconds = 50.0;
    int callbacks = 0;
    // Declared last so that it is destroyed first, while the trees and the clock fields its
    // lambdas read still exist.
    std::unique_ptr<ParameterLinkHandler> handler;
};

// Finds a choice parameter by its number of choices, so the tests do not depend on the table's
// order. Returns -1 if there is none, which a caller has to rule out before using the index.
int linkHandlerFirstChoiceWith (int numChoices)
{
    for (int i = 0; i < kPresetParameterCount; ++i)
        if (getParameterKind (i) == kParameterKindChoice && getParameterChoices (i).size() == numChoices)
            return i;

    return -1;
}

// Gives the lowest index of that kind, or -1, which is no valid index and has to be checked for
// first.
int linkHandlerFirstOfKind (int kind)
{
    for (int i = 0; i < kPresetParameterCount; ++i)
        if (getParameterKind (i) == kind)
            return i;

    return -1;
}
} // namespace

//==============================================================================
TEST_F (ParameterLinkHandlerTest, AKnobWritesItsRangeValueAndTheNextTickWritesNothing)
{
    const auto index = getParameterIndex ("filterCutoff");
    ASSERT_GE (index, 0);

    // A display name links the same parameter.
    auto byName = addControl (IDs::KNOB, 2, getParameterDisplayName (index));
    move (byName, 0.25);
    EXPECT_FLOAT_EQ ((float) preset["filterCutoff"], getParameterRange (index).convertFrom0to1 (0.25f));

    auto knob = addControl (IDs::KNOB, 1, "filterCutoff");
    move (knob, 0.5);
    EXPECT_FLOAT_EQ ((float) preset["filterCutoff"], getParameterRange (index).convertFrom0to1 (0.5f));

    // The counter is attached after the move, so it sees only what the tick writes. The tick comes
    // 400 ms later, beyond the 300 ms in which a touched control is left alone; zero writes
    // therefore means that the value read back matched, not that the knob was skipped.
    LinkHandlerWriteCounter counter;
    knob.addListener (&counter);
    callbacks = 0;
    tickAt (wallMs + 400);
    EXPECT_EQ (counter.writes, 0);
    EXPECT_NEAR (valueOf (knob), 0.5f, 1.0e-5f);
    EXPECT_EQ (callbacks, 2); // called for every linked control, changed or not
    // The tree keeps a plain pointer to its listener, so the counter is detached before it goes
    // out of scope.
    knob.removeListener (&counter);
}

TEST_F (ParameterLinkHandlerTest, ChoicesTogglesAndRefusedIdsScaleByKind)
{
    const auto fourChoices = linkHandlerFirstChoiceWith (4);
    ASSERT_GE (fourChoices, 0);
    const auto fourId = getParameterIdentifier (fourChoices);

    auto dropDown = addControl (IDs::DROPDOWN, 1, fourId.toString());
    move (dropDown, 0.5); // 1.5 rounds away from zero
    EXPECT_TRUE (preset[fourId].isInt());
    EXPECT_EQ ((int) preset[fourId], 2);
    move (dropDown, 7.0); // clamped to 1
    EXPECT_EQ ((int) preset[fourId], 3);

    preset.setProperty (fourId, 2, nullptr);
    // The read-back divides by the last index: choice 2 of 0..3 shows as 2/3.
    tickAt (wallMs + 400);
    EXPECT_FLOAT_EQ (valueOf (dropDown), 2.0f / 3.0f);

    // With one choice the last index is 0, so even a full move of 1.0 has to store 0. The table
    // may hold no such parameter, hence a condition here and not an assertion.
    if (const auto single = linkHandlerFirstChoiceWith (1); single >= 0)
    {
        auto one = addControl (IDs::DROPDOWN, 2, getParameterIdentifier (single).toString());
        move (one, 1.0);
        EXPECT_EQ ((int) preset[getParameterIdentifier (single)], 0);
    }

    const auto toggle = linkHandlerFirstOfKind (kParameterKindSwitch);
    ASSERT_GE (toggle, 0);
    const auto toggleId = getParameterIdentifier (toggle);
    auto button = addControl (IDs::BUTTON, 3, toggleId.toString());
    // The switch turns on strictly above one half: 0.5 still stores false, 0.51 stores true. The
    // value has to be a bool, not a number.
    move (button, 0.5);
    EXPECT_TRUE (preset[toggleId].isBool());
    EXPECT_FALSE ((bool) preset[toggleId]);
    move (button, 0.51);
    EXPECT_TRUE ((bool) preset[toggleId]);

    // Entries past 178 and ids that fit no form change nothing, both ways.
    const auto before = preset.createCopy();
    for (const auto* id : { "Preset Select", "presetSelect", "L Out", "Layer 0 Gain", "layer_0_global_gain",
                            "No Link", "macro:7" })
    {
        // Each id gets a fresh control that is removed again, so a failure belongs to the id
        // printed with it. The control must keep its 0.8 through a tick well past the touch
        // window, which shows that the read-back skips it too.
        auto control = addControl (IDs::KNOB, 10, id);
        move (control, 0.8);
        EXPECT_TRUE (preset.isEquivalentTo (before)) << id;
        tickAt (wallMs + 400);
        EXPECT_FLOAT_EQ (valueOf (control), 0.8f) << id;
        gui.removeChild (control, nullptr);
    }

    auto hybrid = addControl (IDs::BUTTON, 11, "toggleHybridMode");
    move (hybrid, 0.9);
    EXPECT_TRUE ((bool) preset[IDs::toggleHybridMode]);
    // The preset is changed behind the control's back, and false has to come back as exactly 0 in
    // place of the 0.9 that was moved in.
    preset.setProperty (IDs::toggleHybridMode, false, nullptr);
    tickAt (wallMs + 400);
    EXPECT_EQ (valueOf (hybrid), 0.0f);
}

TEST_F (ParameterLinkHandlerTest, CreativeControlsUseTheFullTableAndMacroTargetsTheirOwn)
{
    auto sync = addControl (IDs::KNOB, 1, "arpRateSyncDiv");
    move (sync, 1.0);
    EXPECT_FLOAT_EQ ((float) preset["arpRateSyncDiv"], 9.0f);

    auto crusher = addControl (IDs::KNOB, 2, "bitcrusherDownsample");
    // This range is skewed: 0.5 to the power 1/0.6 is about 0.315, and 1 + 63 * 0.315 is about
    // 20.8. A linear range of 1..64 would give 32.5.
    move (crusher, 0.5);
    EXPECT_NEAR ((float) preset["bitcrusherDownsample"], 1.0f + 63.0f * std::pow (0.5f, 1.0f / 0.6f),
                 1.0e-3f);

    auto step = addControl (IDs::KNOB, 3, "arpStep12");
    // Matches a linear range of -24..24: -24 + 0.75 * 48 = 12. The read-back further down goes the
    // other way, (-12 + 24) / 48 = 0.25.
    move (step, 0.75);
    EXPECT_FLOAT_EQ ((float) preset["arpStep12"], 12.0f);

    auto width = addControl (IDs::KNOB, 4, "stereoWidth");
    move (width, 0.1);
    preset.removeProperty ("stereoWidth", nullptr); // absent: the row's default, 100 of 0..200

    preset.setProperty ("arpStep12", -12.0, nullptr);
    // Puts the knob at 0 first, so that the 0.5 expected after the tick can only come from the
    // preset value set on the next line.
    move (crusher, 0.0);
    preset.setProperty ("bitcrusherDownsample", 1.0 + 63.0 * std::pow (0.5, 1.0 / 0.6), nullptr);
    tickAt (wallMs + 400);
    EXPECT_NEAR (valueOf (crusher), 0.5f, 1.0e-4f);
    EXPECT_FLOAT_EQ (valueOf (width), 0.5f);
    EXPECT_FLOAT_EQ (valueOf (step), 0.25f);

    // The same id as a macro target reaches nothing.
    juce::ValueTree fresh (IDs::PRESET);
    // The return value says whether the id was accepted. A separate, empty tree is used because
    // the knob above has already written arpRateSyncDiv into preset.
    EXPECT_FALSE (handler->applyParameterValueById (fresh, "arpRateSyncDiv", 1.0f, gui));
    EXPECT_FALSE (fresh.hasProperty ("arpRateSyncDiv"));
    EXPECT_TRUE (handler->applyParameterValueById (fresh, "stereoWidth", 1.0f, gui));
    EXPECT_FLOAT_EQ ((float) fresh["stereoWidth"], 200.0f);
    EXPECT_FALSE (handler->applyParameterValueById (fresh, "toggleHybridMode", 1.0f, gui));
    // An invalid tree is refused even for an id that was accepted a moment ago.
    EXPECT_FALSE (handler->applyParameterValueById (juce::ValueTree(), "stereoWidth", 1.0f, gui));
}

TEST_F (ParameterLinkHandlerTest, TheReadBackLeavesATouchedControlAloneFor300Ms)
{
    auto knob = addControl (IDs::KNOB, 1, "stereoWidth");
    move (knob, 0.2);
    // Kept apart because tickAt overwrites wallMs, and all three ticks are measured from the one
    // move.
    const auto touchedAt = wallMs;

    preset.setProperty ("stereoWidth", 150.0, nullptr);
    tickAt (touchedAt + 100);
    EXPECT_FLOAT_EQ (valueOf (knob), 0.2f);
    // 299 and 300 ms mark the edge of the window: at 299 the knob still holds the user's 0.2, at
    // exactly 300 it takes the preset's 150 of 200, which is 0.75.
    tickAt (touchedAt + 299);
    EXPECT_FLOAT_EQ (valueOf (knob), 0.2f);
    tickAt (touchedAt + 300);
    EXPECT_FLOAT_EQ (valueOf (knob), 0.75f);

    // force passes the window; a control without compIndex is never stamped.
    move (knob, 0.1);
    // The clock has not moved since the knob was touched, so an ordinary read-back would still
    // leave it at 0.1.
    preset.setProperty ("stereoWidth", 150.0, nullptr);
    handler->refreshComponentFromParameter (knob, true);
    EXPECT_FLOAT_EQ (valueOf (knob), 0.75f);

    juce::ValueTree loose (IDs::KNOB);
    loose.setProperty (IDs::linkID, "stereoWidth", nullptr);
    gui.appendChild (loose, nullptr);
    move (loose, 0.3);
    EXPECT_FLOAT_EQ ((float) preset["stereoWidth"], 60.0f);
    preset.setProperty ("stereoWidth", 20.0, nullptr);
    // One millisecond after the move the control already follows, 20 of 200 being 0.1; a stamped
    // control would still show 0.3.
    tickAt (wallMs + 1);
    EXPECT_FLOAT_EQ (valueOf (loose), 0.1f);

    // The handler's own writes stamp nothing: a read-back control follows the next change at once.
    tickAt (wallMs + 1000);
    preset.setProperty ("stereoWidth", 200.0, nullptr);
    tickAt (wallMs + 1);
    EXPECT_FLOAT_EQ (valueOf (knob), 1.0f);
    EXPECT_FLOAT_EQ ((float) preset["stereoWidth"], 200.0f);
}

TEST_F (ParameterLinkHandlerTest, ControlsNestedInContainersAreReadBack)
{
    juce::ValueTree panel (IDs::Panel);
    juce::ValueTree knob (IDs::KNOB);
    knob.setProperty (IDs::compIndex, 4, nullptr);
    knob.setProperty (IDs::linkID, "stereoWidth", nullptr);
    // The knob is a grandchild of gui, so a read-back that looked only at direct children would
    // miss it. It has never been moved, so no touch window holds off the first tick: 50 of 200
    // gives 0.25.
    panel.appendChild (knob, nullptr);
    gui.appendChild (panel, nullptr);

    preset.setProperty ("stereoWidth", 50.0, nullptr);
    tickAt (wallMs);
    EXPECT_FLOAT_EQ (valueOf (knob), 0.25f);
}

//==============================================================================
TEST_F (ParameterLinkHandlerTest, MacroMotionRunsOnlyWhileLiveAndADelayedTargetFollowsLate)
{
    auto macro = addControl (IDs::KNOB, 1, "macro:1");
    macro.setProperty (IDs::macroAutomationEnabled, true, nullptr);
    macro.setProperty (IDs::macroAutomationShape, "Ramp Up", nullptr);
    macro.setProperty (IDs::macroAutomationRateHz, 0.5, nullptr);
    // Written before the targets are attached, so this starting value drives none of them.
    macro.setProperty (IDs::componentValue, 0.3, nullptr);

    juce::ValueTree targets (IDs::MacroTargets);
    juce::ValueTree now (IDs::MacroTarget), late (IDs::MacroTarget), early (IDs::MacroTarget);
    now.setProperty (IDs::parameterID, "stereoWidth", nullptr);
    late.setProperty (IDs::parameterID, "shimmerMix", nullptr);
    late.setProperty (IDs::delayMs, 500, nullptr);
    early.setProperty (IDs::parameterID, "ringModMix", nullptr);
    early.setProperty (IDs::delayMs, -500, nullptr); // counts as 0
    targets.appendChild (now, nullptr);
    targets.appendChild (late, nullptr);
    targets.appendChild (early, nullptr);
    macro.appendChild (targets, nullptr);
    // Empties the preset, so that hasProperty further down tells whether the motion has written
    // anything.
    preset.removeAllProperties (nullptr);

    // Not live: the macro stays where it is.
    seconds += 1.0;
    tickAt (wallMs + 400);
    EXPECT_FLOAT_EQ (valueOf (macro), 0.3f);
    EXPECT_FALSE (preset.hasProperty ("stereoWidth"));

    handler->setLiveMode (true);
    // The motion follows the seconds clock: 1 s at 0.5 Hz is half a ramp. The 66 ms added to the
    // wall clock play no part in the 0.5 expected below.
    seconds += 1.0;
    tickAt (wallMs + 66);

    // Ramp Up at 0.5 Hz, one second in: 0.5; the delayed target sees half a second in: 0.25.
    EXPECT_FLOAT_EQ (valueOf (macro), 0.5f);
    juce::NormalisableRange<float> range;
    float defaultValue = 0.0f;
    // Each lookup overwrites range and defaultValue, so an expectation has to follow the lookup
    // for its own parameter.
    ASSERT_TRUE (getMacroCreativeControlRange ("shimmerMix", range, defaultValue));
    EXPECT_FLOAT_EQ ((float) preset["shimmerMix"], range.convertFrom0to1 (0.25f));
    ASSERT_TRUE (getMacroCreativeControlRange ("stereoWidth", range, defaultValue));
    EXPECT_FLOAT_EQ ((float) preset["stereoWidth"], range.convertFrom0to1 (0.5f));
    ASSERT_TRUE (getMacroCreativeControlRange ("ringModMix", range, defaultValue));
    EXPECT_FLOAT_EQ ((float) preset["ringModMix"], range.convertFrom0to1 (0.5f));

    // During the first half second the delayed target holds the motion at time 0.
    handler->setLiveMode (true); // restarts the clock
    // 0.2 s at 0.5 Hz is 0.1 of the ramp. For the delayed target 0.2 - 0.5 is negative, and this
    // has to hold at 0; wrapping round the cycle would give 0.85.
    seconds += 0.2;
    tickAt (wallMs + 66);
    EXPECT_FLOAT_EQ (valueOf (macro), 0.1f);
    ASSERT_TRUE (getMacroCreativeControlRange ("shimmerMix", range, defaultValue));
    EXPECT_FLOAT_EQ ((float) preset["shimmerMix"], range.convertFrom0to1 (0.0f));

    // Off again: controls and parameters stay where the last tick put them.
    handler->setLiveMode (false);
    // Were the motion still running, 0.7 s since the restart would put the macro at 0.35.
    seconds += 0.5;
    tickAt (wallMs + 66);
    EXPECT_FLOAT_EQ (valueOf (macro), 0.1f);
}

TEST_F (ParameterLinkHandlerTest, AMacroControlDrivesItsTargetsAndIgnoresItsOwnLink)
{
    // stereoWidth is a working link by itself, so its absence from the preset after the move shows
    // that the targets take the link's place.
    auto macro = addControl (IDs::KNOB, 1, "stereoWidth");
    juce::ValueTree targets (IDs::MacroTargets);
    juce::ValueTree a (IDs::MacroTarget), off (IDs::MacroTarget), empty (IDs::MacroTarget);
    a.setProperty (IDs::parameterID, "ringModMix", nullptr);
    // The target's span is applied before the parameter's range: a move to 0.5 becomes 0.2 + 0.5 *
    // (0.6 - 0.2) = 0.4, and that is converted to the parameter's units.
    a.setProperty (IDs::minValue, 0.2, nullptr);
    a.setProperty (IDs::maxValue, 0.6, nullptr);
    off.setProperty (IDs::parameterID, "shimmerMix", nullptr);
    off.setProperty (IDs::enabled, false, nullptr);
    targets.appendChild (a, nullptr);
    targets.appendChild (off, nullptr);
    // This target has no parameterID and the next child is of another type; neither may stop the
    // valid target from being written.
    targets.appendChild (empty, nullptr);
    targets.appendChild (juce::ValueTree ("Other"), nullptr);
    macro.appendChild (targets, nullptr);

    move (macro, 0.5);
    juce::NormalisableRange<float> range;
    float defaultValue = 0.0f;
    ASSERT_TRUE (getMacroCreativeControlRange ("ringModMix", range, defaultValue));
    EXPECT_FLOAT_EQ ((float) preset["ringModMix"], range.convertFrom0to1 (0.4f));
    EXPECT_FALSE (preset.hasProperty ("stereoWidth"));
    EXPECT_FALSE (preset.hasProperty ("shimmerMix"));

    // The result says whether the control has targets at all: true with the MacroTargets child in
    // place, false once it is removed.
    EXPECT_TRUE (handler->applyMacroTargets (macro, 1.0f));
    macro.removeChild (targets, nullptr);
    EXPECT_FALSE (handler->applyMacroTargets (macro, 1.0f));
}

//==============================================================================
TEST_F (ParameterLinkHandlerTest, LaneLinksWriteTheirSequencerAndStepCountsFollowThePreset)
{
    auto sequencer = addControl (IDs::StepSequencer, 3, "arpVel");
    sequencer.setProperty (IDs::numSteps, 4, nullptr);

    juce::StringArray lanes;
    handler->laneValueCallback = [&] (const juce::String& id) { lanes.add (id); };

    // The 3 in the link is the sequencer's compIndex, and steps count from 0, so step:1 is the
    // second entry of the list. Steps without a stored value are pushed as 0.5.
    auto knob = addControl (IDs::KNOB, 4, "seqLane:3:step:1");
    move (knob, 0.75);
    EXPECT_FLOAT_EQ ((float) sequencer["step1"], 0.75f);
    EXPECT_EQ (preset["arpVel_steps"].toString(), "0.5,0.75,0.5,0.5");

    auto missing = addControl (IDs::KNOB, 5, "seqLane:8");
    move (missing, 0.1); // names no sequencer: writes nothing, still reported
    EXPECT_EQ (lanes, juce::StringArray ("seqLane:3:step:1", "seqLane:8"));

    // A step edit on the sequencer is pushed by itself; the lane controls read back at once.
    sequencer.setProperty ("step1", 0.25, nullptr);
    EXPECT_EQ (preset["arpVel_steps"].toString(), "0.5,0.25,0.5,0.5");
    tickAt (wallMs);
    EXPECT_FLOAT_EQ (valueOf (knob), 0.25f);
    // The control that names no sequencer drops from 0.1 to 0.5 and does not keep its value.
    // Neither lane control waits for the touch window, as the clock has not moved since their
    // moves.
    EXPECT_FLOAT_EQ (valueOf (missing), 0.5f);

    // arpSteps is an index, not a count: 0 stands for 1 step, 5 for 32 and 7 for 128. An index
    // outside the table, such as 9 or -1, and a missing property both give 16.
    for (const auto& [arpSteps, shown] : { std::pair<juce::var, int>{ 5, 32 },
                                           { 0, 1 },
                                           { 7, 128 },
                                           { 9, 16 },
                                           { -1, 16 },
                                           { juce::var(), 16 } })
    {
        // A void var stands for the missing property, so it is removed and not stored as an empty
        // value.
        if (arpSteps.isVoid())
            preset.removeProperty (IDs::arpSteps, nullptr);
        else
            preset.setProperty (IDs::arpSteps, arpSteps, nullptr);

        tickAt (wallMs);
        EXPECT_EQ ((int) sequencer[IDs::numSteps], shown) << arpSteps.toString();
    }

    // A pattern grid's cell edit pushes every lane.
    auto grid = addControl (IDs::PatternGrid, 6, "");
    grid.setProperty (IDs::numSteps, 2, nullptr);
    grid.setProperty ("lane0_linkID", "drum:2", nullptr);
    grid.setProperty (makeLaneStepKey (0, 1), 1.0, nullptr);
    // A cell without a value is pushed as 0 here, whereas an unset sequencer step is pushed as
    // 0.5.
    EXPECT_EQ (preset["drumPad2_steps"].toString(), "0,1.0");
    // The link names grid 6, lane 0, step 0. Moving it writes that cell, and the push then carries
    // both: 0.5 from this move and 1.0 from the edit above.
    auto cell = addControl (IDs::KNOB, 7, makePatternLaneLinkID (6, 0, 0));
    move (cell, 0.5);
    EXPECT_EQ (preset["drumPad2_steps"].toString(), "0.5,1.0");
}

TEST_F (ParameterLinkHandlerTest, HugeLaneAndStepCountsFromTheFileAreHeldToTheBounds)
{
    // Counts of 10^9 from a project: every push and route stops at the bounds the designs show.
    const auto entries = [] (const juce::var& list)
    { return juce::StringArray::fromTokens (list.toString(), ",", "").size(); };

    auto grid = addControl (IDs::PatternGrid, 1, "");
    grid.setProperty (IDs::numLanes, 1000000000, nullptr);
    grid.setProperty (IDs::numSteps, 1000000000, nullptr);
    // The two linked lanes lie on either side of the bound: the last lane inside it must be
    // pushed, the first one outside must not.
    grid.setProperty (makeLanePropertyKey (maxGridLanes - 1, "_linkID"), "drum:1", nullptr);
    grid.setProperty (makeLanePropertyKey (maxGridLanes, "_linkID"), "drum:2", nullptr);
    // Edits a cell of lane 0, which has no link; the list expected next belongs to the last lane,
    // so one edit has to push every lane within the bound.
    grid.setProperty (makeLaneStepKey (0, 0), 1.0, nullptr);
    EXPECT_EQ (entries (preset["drumPad1_steps"]), maxLaneSteps);
    EXPECT_EQ (entries (preset["drumPad1_ratchets"]), maxLaneSteps);
    EXPECT_FALSE (preset.hasProperty ("drumPad2_steps")); // a lane past the bound

    auto sequencer = addControl (IDs::StepSequencer, 2, "arpVel");
    sequencer.setProperty (IDs::numSteps, 1000000000, nullptr);
    // Without a step part the link covers the whole lane, so the move has to fill every step up to
    // the last one within the bound and none after it.
    auto lane = addControl (IDs::KNOB, 3, "seqLane:2");
    move (lane, 0.75);
    EXPECT_EQ (entries (preset["arpVel_steps"]), maxSequencerSteps);
    EXPECT_FLOAT_EQ ((float) sequencer["step" + juce::String (maxSequencerSteps - 1)], 0.75f);
    EXPECT_FALSE (sequencer.hasProperty ("step" + juce::String (maxSequencerSteps)));

    // Step -1 stands for all steps of the lane, so the pushed list is 0.5 repeated maxLaneSteps
    // times; the expected text drops the comma after the last one.
    auto cell = addControl (IDs::KNOB, 4, makePatternLaneLinkID (1, maxGridLanes - 1, -1));
    move (cell, 0.5);
    EXPECT_FALSE (grid.hasProperty (makeLaneStepKey (maxGridLanes - 1, maxLaneSteps)));
    EXPECT_EQ (preset["drumPad1_steps"].toString(),
               juce::String::repeatedString ("0.5,", maxLaneSteps).dropLastCharacters (1));
}

TEST_F (ParameterLinkHandlerTest, VisualEQAndDrumIdsTakeTheirOwnRoutes)
{
    auto eq = addControl (IDs::KNOB, 1, "veq:on");
    move (eq, 1.0);
    // The preset starts empty, so the state child can only have been made by this move.
    EXPECT_TRUE (preset.getChildWithName (IDs::visualEQState).isValid());
    EXPECT_TRUE ((bool) preset[IDs::visualEQEnabled]);

    // Without a drum callback the drum ids reach nothing.
    auto pad = addControl (IDs::BUTTON, 2, "DRUMSTEP:3:15");
    move (pad, 1.0);

    juce::StringArray drums;
    handler->drumControlCallback = [&] (const juce::String& id, float value)
    { drums.add (id + "=" + juce::String (value, 2)); };
    // Only moves made after the callback was set are listed. The id arrives as written in the
    // link, upper case included, and the value is the control's own 0..1, not yet a step count.
    move (pad, 0.0);
    auto steps = addControl (IDs::KNOB, 3, "drumSteps");
    move (steps, 0.5);
    EXPECT_EQ (drums, juce::StringArray ("DRUMSTEP:3:15=0.00", "drumSteps=0.50"));
}

TEST_F (ParameterLinkHandlerTest, DrumEditsReachTheEngineWhileItRendersOnItsOwnThread)
{
    juce::ValueTree instrument (IDs::INSTRUMENT);
    instrument.setProperty (IDs::selectedPresetIndex, 0, nullptr);
    instrument.appendChild (createDefaultPresetState ("Drums"), nullptr);
    AudioModuleManager engine (instrument);
    engine.prepare (48000.0, 128);

    // Captures the local engine by reference, so each move that is to reach it has to happen while
    // this test body is running.
    handler->drumControlCallback = [&engine] (const juce::String& id, float value)
    { handleDrumSequencerControl (engine.getDrumSequencer(), id, value); };

    std::atomic<bool> running{ true };
    std::atomic<int> blocks{ 0 };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> block (2, 128);
            juce::MidiBuffer midi;
            // Reserves room before the loop, so that adding events need not allocate during
            // rendering as long as they fit.
            midi.ensureSize (4096);

            while (running.load())
            {
                midi.clear();
                engine.processBlock (block.getArrayOfWritePointers(), 2, 128, midi);
                blocks.fetch_add (1);
            }
        });

    auto play = addControl (IDs::BUTTON, 1, "drumTransportPlay");
    auto count = addControl (IDs::KNOB, 2, "drumSteps");

    for (int round = 0; round < 200; ++round)
    {
        // The pad and step pairs repeat every 16 rounds, and a repeated move has to leave its cell
        // on. Pad 15 is hit 12 times in 200 rounds, so a toggle would end with it off. The node is
        // new each round because writing 1.0 over 1.0 would notify nobody.
        const auto cell = addControl (
            IDs::BUTTON, 10, "drumStep:" + juce::String (round % 16) + ":" + juce::String ((round * 7) % 16));
        move (cell, 1.0);
        move (play, round % 2 == 0 ? 1.0 : 0.0);
        move (count, (round % 16) / 15.0);
        gui.removeChild (cell, nullptr);
    }

    // Round 199 leaves the count at 7/15 and play at 0, so both writes are real changes and end in
    // a known state: 16 steps, running.
    move (count, 1.0);
    move (play, 1.0);
    // Waits for twenty more blocks after the last edit, so that the checks read a state the audio
    // thread has gone on rendering with.
    const auto until = blocks.load() + 20;
    while (blocks.load() < until)
        std::this_thread::yield();

    // The thread uses block-level state and the engine by reference, so it is stopped and joined
    // before the results are read and before the locals are destroyed. Destroying a joinable
    // std::thread would end the program.
    running.store (false);
    audio.join();

    auto& drums = engine.getDrumSequencer();
    EXPECT_TRUE (drums.isRunning());
    EXPECT_EQ (drums.getStepCount(), 16);
    EXPECT_TRUE (drums.getStep (3, 5));  // round 3: pad 3, step 21 % 16
    EXPECT_TRUE (drums.getStep (15, 9)); // round 15: pad 15, step 105 % 16
}

TEST_F (ParameterLinkHandlerTest, WithoutAPresetNothingIsWrittenAndControlsStay)
{
    juce::ValueTree noPreset;
    // The fixture's handler listens to the same gui and has a valid preset, so it has to go before
    // bare is the only one to answer the moves.
    handler.reset();
    ParameterLinkHandler::Clocks clocks;
    clocks.runTimer = false;
    ParameterLinkHandler bare (gui, noPreset, clocks);

    // The ids cover several routes: a ranged parameter, a creative control, the hybrid switch, the
    // EQ state and an arp step.
    for (const auto* id : { "filterCutoff", "stereoWidth", "toggleHybridMode", "veq:on", "arpStep3" })
    {
        auto control = addControl (IDs::KNOB, 1, id);
        move (control, 0.7);
        bare.timerCallback();
        EXPECT_FLOAT_EQ (valueOf (control), 0.7f) << id;
        gui.removeChild (control, nullptr);
    }

    EXPECT_FALSE (noPreset.isValid());
    EXPECT_FALSE (bare.applyParameterValueById (noPreset, "stereoWidth", 1.0f, gui));
}
