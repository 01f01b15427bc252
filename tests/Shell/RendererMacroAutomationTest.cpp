/*
 * Drives knobs, faders and buttons that carry macro targets through a real renderer and checks the
 * values that reach the processor. Most tests add control nodes, build the renderer on a clock
 * they own, move a control or tick the timer, and read the processor's control values back. The
 * time comes from the fixture's clockMs alone, so delayed writes and automated motions can be
 * checked to the millisecond. Nodes have to be added before the build, and the index given to
 * controlFor follows the order of the add calls.
 */
#include "GUIRendererTestFixtures.h"

#include "GUI/ControlTestHelpers.h"
#include "GUI/KFader.h"
#include "GUI/KKnob.h"
#include "RendererMacroAutomation.h"

#include <limits>

using namespace GUIRendererTestFixtures;

namespace
{
using MacroProperties = std::initializer_list<std::pair<const char*, juce::var>>;

// The type can be replaced so that a test can put a child of another type into the list and see it
// passed over.
juce::ValueTree macroTarget (MacroProperties properties, const juce::Identifier& type = IDs::MacroTarget)
{
    return node (type, properties);
}

/** A control node whose MacroTargets child holds the targets, in order. */
juce::ValueTree macroControl (const juce::Identifier& type, MacroProperties properties,
                              std::initializer_list<juce::ValueTree> targets)
{
    auto control = node (type, properties);
    juce::ValueTree list (IDs::MacroTargets);
    // A ValueTree node can have only one parent, so each target has to be freshly made and not
    // shared between two controls.
    for (const auto& target : targets)
        list.appendChild (target, nullptr);
    control.appendChild (list, nullptr);
    return control;
}

// Expected results should keep clear of 0.9, or a target that got no write would pass as a written
// one.
constexpr float macroUnset = 0.9f; // what the processor reports for an id nothing wrote

/** The renderer fixture on a clock the test sets, in milliseconds. */
class MacroRendererFixture : public RendererFixture
{
protected:
    /** Builds the window, then restarts it on the test clock so the motions start at clockMs. */
    GUIRenderer& buildOnTestClock()
    {
        setPresets ({ "A" });
        auto& r = build();
        // The lambda reads clockMs at each call, so assigning the member moves the renderer's time
        // without setting the clock again.
        GUIRendererTestAccess::setMacroClock (r, [this] { return clockMs; });
        r.rebuild (false);
        return r;
    }

    // The time is set before the callback, which takes its "now" from the clock. Calling the
    // callback directly makes the tick happen at once, without a running message loop.
    void tickAt (double ms)
    {
        clockMs = ms;
        renderer->timerCallback();
    }

    float value (const juce::String& id) const { return processor->getControlValue (id, macroUnset); }

    // Not zero, so that time since the build and absolute time give different results for the
    // default 0.25 Hz sine: 10 seconds are two and a half periods, which would turn the expected 1
    // at one second into 0.
    double clockMs = 10000.0;
};
} // namespace

TEST_F (MacroRendererFixture, MovingAMacroWritesEveryCountingTargetThroughItsCurve)
{
    // Three of these targets must stay unwritten: the disabled one, the one with an empty id and
    // the one of another type. The others each vary one aspect of a write that has to happen at
    // once.
    add (macroControl (IDs::KNOB, { { "w", 40 }, { "h", 40 } },
                       {
                           macroTarget ({ { "parameterID", "linear" } }),
                           macroTarget ({ { "parameterID", "shaped" },
                                          { "curve", "Ease In" },
                                          { "minValue", 0.2 },
                                          { "maxValue", 0.6 } }),
                           macroTarget ({ { "parameterID", "inverted" }, { "invert", true } }),
                           macroTarget ({ { "parameterID", "disabled" }, { "enabled", false } }),
                           macroTarget ({ { "parameterID", "" } }),
                           macroTarget ({ { "parameterID", "otherType" } }, "Target"),
                           macroTarget ({ { "parameterID", "negativeDelay" }, { "delayMs", -5.0 } }),
                           macroTarget ({ { "parameterID", "slewed" }, { "slewMs", 500.0 } }),
                           macroTarget ({ { "parameterID", "endless" },
                                          { "delayMs", std::numeric_limits<double>::infinity() } }),
                           macroTarget ({ { "parameterID", "Filter Cutoff" } }),
                       }));
    add (macroControl (IDs::BUTTON, {},
                       { macroTarget ({ { "parameterID", "fromButton" }, { "invert", true } }) }));
    buildOnTestClock();

    auto* knob = controlFor<KKnob> (0);
    ASSERT_NE (knob, nullptr);
    // The synchronous notification runs the knob's change handler before setValue returns, so the
    // values can be read straight afterwards.
    knob->setValue (0.5, juce::sendNotificationSync);

    // clang-format off
    const struct
    {
        const char* id;
        float expected;
    } cases[] = {
        { "linear",        0.5f },
        { "shaped",        0.3f },       // 0.2 + 0.4 * 0.25
        { "inverted",      0.5f },
        { "disabled",      macroUnset },
        { "otherType",     macroUnset },
        { "negativeDelay", 0.5f },       // at once
        { "slewed",        0.5f },       // jumps, no smoothing
        { "endless",       0.5f },       // a delay that is no number counts as 0
        { "filterCutoff",  0.5f },       // the display name's parameter id
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_NEAR (value (c.id), c.expected, 1.0e-4f) << c.id;
    // An empty queue shows that the negative and the infinite delay were written directly; an
    // entry due at infinity would never be sent.
    EXPECT_EQ (GUIRendererTestAccess::numPendingWrites (*renderer), 0);

    // At 0.5 an inverted target gets the same value as a plain one, so a second move is needed to
    // tell them apart: 1 - 0.8 = 0.2. It also shows that the slewed target reaches the new value
    // without a tick.
    knob->setValue (0.8, juce::sendNotificationSync);
    EXPECT_NEAR (value ("slewed"), 0.8f, 1.0e-4f);
    EXPECT_NEAR (value ("inverted"), 0.2f, 1.0e-4f);

    // A macro button drives its targets with 1 when on and 0 when off.
    auto* button = controlFor<juce::Button> (1);
    ASSERT_NE (button, nullptr);
    // A JUCE button changes its toggle state on a click only with this set; otherwise it would
    // stay off and the assertion below would stop the test.
    button->setClickingTogglesState (true);
    button->triggerClick();
    // triggerClick only posts a message, so the dispatch loop has to run before the click takes
    // effect.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    ASSERT_TRUE (button->getToggleState());
    // On gives 1, which the inverted target turns into 0. A target without a write would still
    // read 0.9.
    EXPECT_NEAR (value ("fromButton"), 0.0f, 1.0e-4f);
}

TEST_F (MacroRendererFixture, TheResultSaysWhetherAnyTargetWasWrittenOrQueued)
{
    setPresets ({ "A" });
    // A processor is enough here: applyMacroTargets gets the control node, the value, the current
    // time and the permission to delay as arguments, so no window or timer is involved.
    makeProcessor();
    RendererMacroAutomation macros (*processor);

    const auto withTargets = [] (std::initializer_list<juce::ValueTree> targets)
    { return macroControl (IDs::KNOB, {}, targets); };

    // A control without a target list and one with an empty list both report false, as does a list
    // in which no target counts.
    EXPECT_FALSE (macros.applyMacroTargets (node (IDs::KNOB, {}), 0.5f, 0.0, true));
    EXPECT_FALSE (macros.applyMacroTargets (withTargets ({}), 0.5f, 0.0, true));
    EXPECT_FALSE (macros.applyMacroTargets (
        withTargets ({ macroTarget ({ { "parameterID", "x" }, { "enabled", false } }),
                       macroTarget ({ { "parameterID", "" } }),
                       macroTarget ({ { "parameterID", "y" } }, "Other") }),
        0.5f, 0.0, true));
    EXPECT_TRUE (macros.applyMacroTargets (withTargets ({ macroTarget ({ { "parameterID", "now" } }) }), 0.5f,
                                           0.0, true));
    // A queued write counts as success although the processor has not received the value yet.
    EXPECT_TRUE (macros.applyMacroTargets (
        withTargets ({ macroTarget ({ { "parameterID", "later" }, { "delayMs", 100.0 } }) }), 0.5f, 0.0,
        true));

    // Without the permission to delay, a delayed target is written at once.
    EXPECT_TRUE (macros.applyMacroTargets (
        withTargets ({ macroTarget ({ { "parameterID", "undelayed" }, { "delayMs", 100.0 } }) }), 0.25f, 0.0,
        false));
    EXPECT_NEAR (processor->getControlValue ("undelayed", macroUnset), 0.25f, 1.0e-4f);
    // Nothing has worked through the queue since the delayed call, so this id still reads the
    // fallback.
    EXPECT_NEAR (processor->getControlValue ("later", macroUnset), macroUnset, 1.0e-4f);
}

TEST_F (MacroRendererFixture, ADelayedTargetLandsOnTheFirstTickAfterItsDelay)
{
    add (macroControl (IDs::KNOB, {},
                       { macroTarget ({ { "parameterID", "late" }, { "delayMs", 250.0 } }),
                         macroTarget ({ { "parameterID", "Filter Cutoff" }, { "delayMs", 100.0 } }),
                         macroTarget ({ { "parameterID", "prompt" } }) }));
    auto& r = buildOnTestClock();
    auto* knob = controlFor<KKnob> (0);
    ASSERT_NE (knob, nullptr);

    // Kept apart because tickAt overwrites clockMs; the arrival is measured from the moment of the
    // move.
    const double moved = clockMs;
    knob->setValue (0.3, juce::sendNotificationSync);
    EXPECT_NEAR (value ("prompt"), 0.3f, 1.0e-4f);
    // Two of the three targets are delayed; the prompt one was written without entering the queue.
    ASSERT_EQ (GUIRendererTestAccess::numPendingWrites (r), 2);
    EXPECT_EQ (GUIRendererTestAccess::pendingWriteId (r, 1), "filterCutoff"); // queued under the parameter id

    // The 30 Hz timer: the value is absent on every tick before 250 ms and there on the first after.
    double arrival = -1.0;
    // Twelve ticks cover 400 ms, which is enough for the delay: tick 7 falls at 233.3 ms, too
    // early, and tick 8 at 266.7 ms is the first that may deliver. The loop ends at the arrival.
    for (int tick = 1; tick <= 12 && arrival < 0.0; ++tick)
    {
        const auto at = moved + tick * 1000.0 / 30.0;
        tickAt (at);
        if (std::abs (value ("late") - 0.3f) < 1.0e-4f)
            arrival = at - moved;
        else
            EXPECT_LT (at - moved, 250.0);
    }
    // This bound also fails when the value never came, because arrival is then still -1.
    EXPECT_GE (arrival, 250.0);
    EXPECT_LT (arrival, 250.0 + 1000.0 / 30.0);
    EXPECT_EQ (GUIRendererTestAccess::numPendingWrites (r), 0);

    // On a tick exactly at the due time it arrives too.
    clockMs = 20000.0;
    knob->setValue (0.7, juce::sendNotificationSync);
    // A tenth of a millisecond before the due time the old 0.3 must still stand; the tick at 250.0
    // shows that reaching the due time exactly is enough.
    tickAt (20000.0 + 249.9);
    EXPECT_NEAR (value ("late"), 0.3f, 1.0e-4f);
    tickAt (20000.0 + 250.0);
    EXPECT_NEAR (value ("late"), 0.7f, 1.0e-4f);
}

TEST_F (MacroRendererFixture, TwoQuickMovesBothArriveInOrderAfterTheDelay)
{
    add (
        macroControl (IDs::FADER, {}, { macroTarget ({ { "parameterID", "late" }, { "delayMs", 250.0 } }) }));
    auto& r = buildOnTestClock();
    auto* fader = controlFor<KFader> (0);
    ASSERT_NE (fader, nullptr);

    const double start = clockMs;
    fader->setValue (0.2, juce::sendNotificationSync);
    clockMs = start + 10.0;
    fader->setValue (0.6, juce::sendNotificationSync);
    // Each move keeps its own entry, one due at 250 ms and one at 260 ms after the start. A single
    // entry per target, overwritten by the next move, would lose the 0.2.
    ASSERT_EQ (GUIRendererTestAccess::numPendingWrites (r), 2);

    // The three ticks fall before both due times, between them, and exactly on the second, so each
    // step can change the value by one write at most.
    tickAt (start + 249.0);
    EXPECT_NEAR (value ("late"), macroUnset, 1.0e-4f);
    tickAt (start + 255.0);
    EXPECT_NEAR (value ("late"), 0.2f, 1.0e-4f);
    tickAt (start + 260.0);
    EXPECT_NEAR (value ("late"), 0.6f, 1.0e-4f);

    // Two writes due on one tick are sent in queue order: the later move wins.
    clockMs = start + 1000.0;
    fader->setValue (0.1, juce::sendNotificationSync);
    clockMs = start + 1010.0;
    fader->setValue (0.4, juce::sendNotificationSync);
    // By now both entries, due at 1250 and 1260 ms, are overdue, so one tick sends 0.1 and then
    // 0.4.
    tickAt (start + 2000.0);
    EXPECT_NEAR (value ("late"), 0.4f, 1.0e-4f);
}

TEST_F (MacroRendererFixture, AHeldAutomatedKnobFollowsTheHand)
{
    // The default motion: a 0.25 Hz sine, 1 at one second, 0 at three, 0.5 at four.
    add (macroControl (IDs::KNOB, { { "w", 40 }, { "h", 40 }, { "macroAutomationEnabled", true } },
                       { macroTarget ({ { "parameterID", "follower" } }),
                         macroTarget ({ { "parameterID", "echo" }, { "delayMs", 100.0 } }) }));
    auto& r = buildOnTestClock();
    const double start = clockMs;
    auto* knob = controlFor<KKnob> (0);
    ASSERT_NE (knob, nullptr);
    ASSERT_EQ (GUIRendererTestAccess::numMacroAutomations (r), 1);

    tickAt (start + 1000.0);
    EXPECT_NEAR (knob->getValue(), 1.0, 1.0e-4);
    EXPECT_NEAR (value ("follower"), 1.0f, 1.0e-4f);
    // Set without notification: the knob's own handler did not queue a second echo.
    EXPECT_EQ (GUIRendererTestAccess::numPendingWrites (r), 1);

    // The echo queued at 1000 ms was due at 1100 ms and goes out on this tick. The echo of the
    // present value, 0, is queued for 3100 ms and must not show yet.
    tickAt (start + 3000.0);
    EXPECT_NEAR (knob->getValue(), 0.0, 1.0e-4);
    EXPECT_NEAR (value ("follower"), 0.0f, 1.0e-4f);
    EXPECT_NEAR (value ("echo"), 1.0f, 1.0e-4f); // the earlier tick's echo, now due

    // The user takes the knob: it stays under the hand, and every tick the targets follow it.
    knob->setPopupDisplayEnabled (false, false, nullptr);
    // The press alone makes the knob count as held; the value is then set directly instead of by a
    // drag.
    knob->mouseDown (pressAt (*knob, { 20.0f, 20.0f }));
    knob->setValue (0.3, juce::sendNotificationSync);
    // Overwritten on purpose: the target can come back to 0.3 only if the tick writes the held
    // value again, even though the knob itself has not moved.
    processor->setControlValue ("follower", 0.9f);
    tickAt (start + 5000.0); // the motion would be at 1
    EXPECT_NEAR (knob->getValue(), 0.3, 1.0e-4);
    EXPECT_NEAR (value ("follower"), 0.3f, 1.0e-4f);
    // The echo queued by the tick at 5000 ms is due at 5100 ms, so delayed targets follow the hand
    // as well.
    tickAt (start + 5200.0);
    EXPECT_NEAR (value ("echo"), 0.3f, 1.0e-4f);

    // Let go: the knob jumps back onto the movement.
    knob->mouseUp (pressAt (*knob, { 20.0f, 20.0f }));
    // Seven seconds are one and three quarter periods, the bottom of the sine. The motion kept
    // running by the clock while the knob was held, so it resumes where it would have been anyway.
    tickAt (start + 7000.0);
    EXPECT_NEAR (knob->getValue(), 0.0, 1.0e-4);
    EXPECT_NEAR (value ("follower"), 0.0f, 1.0e-4f);
}

TEST_F (MacroRendererFixture, OnlyControlsAutomatedAtLoadMoveAndEveryRebuildRestartsThem)
{
    const auto ramp =
        [] (const juce::Identifier& type, const char* shape, const char* id, MacroProperties extra = {})
    {
        auto control = macroControl (type,
                                     { { "macroAutomationEnabled", true },
                                       { "macroAutomationShape", shape },
                                       { "macroAutomationRateHz", 1.0 } },
                                     { macroTarget ({ { "parameterID", id } }) });
        // Set after the defaults, so an extra property can replace one of them; the second knob
        // turns its automation off this way.
        for (const auto& [name, v] : extra)
            control.setProperty (juce::Identifier (name), v, nullptr);
        return control;
    };

    add (ramp (IDs::KNOB, "Ramp Up", "rising"));
    add (ramp (IDs::KNOB, "Ramp Up", "still",
               { { "macroAutomationEnabled", false }, { "componentValue", 0.6 } }));
    add (ramp (IDs::FADER, "Ramp Down", "falling"));
    // A knob with hard stops takes the motion clamped into its range.
    add (ramp (IDs::KNOB, "Ramp Up", "stopped",
               { { "knobHardStops", true }, { "knobHardStart", 0.4 }, { "knobHardStop", 0.8 } }));
    auto& r = buildOnTestClock();
    // Four controls were added, but the knob with automation switched off does not count.
    ASSERT_EQ (GUIRendererTestAccess::numMacroAutomations (r), 3);

    double origin = clockMs;
    // Captures origin by reference, so after the rebuild the same checks measure from the new
    // start once origin is changed.
    const auto expectAt = [&] (double elapsedMs, float rising, float falling, float stopped)
    {
        tickAt (origin + elapsedMs);
        EXPECT_NEAR (controlFor<KKnob> (0)->getValue(), rising, 1.0e-4) << elapsedMs;
        EXPECT_NEAR (value ("rising"), rising, 1.0e-4f) << elapsedMs;
        EXPECT_NEAR (controlFor<KFader> (2)->getValue(), falling, 1.0e-4) << elapsedMs;
        EXPECT_NEAR (value ("falling"), falling, 1.0e-4f) << elapsedMs;
        EXPECT_NEAR (controlFor<KKnob> (3)->getValue(), stopped, 1.0e-4) << elapsedMs;
        EXPECT_NEAR (value ("stopped"), stopped, 1.0e-4f) << elapsedMs;
        // The knob without automation has to keep its componentValue of 0.6 and write nothing,
        // whatever the others do.
        EXPECT_NEAR (controlFor<KKnob> (1)->getValue(), 0.6, 1.0e-4);
        EXPECT_NEAR (value ("still"), macroUnset, 1.0e-4f);
    };

    // At 1 Hz a quarter of a second is a quarter of the ramp: 0.25 rising, 1 - 0.25 = 0.75
    // falling, and the knob with hard stops is lifted from 0.25 to its start at 0.4. At 600 ms its
    // 0.6 lies inside the stops and passes unchanged.
    expectAt (250.0, 0.25f, 0.75f, 0.4f);
    expectAt (600.0, 0.6f, 0.4f, 0.6f);

    // A rebuild starts every movement again from 0 and drops the writes not yet due.
    GUIRendererTestAccess::queueWrite (r, "lost", 0.1f, clockMs + 1000.0);
    // The queued write was due at 11600 ms and the new time is 15000 ms, so it is already overdue.
    // Only dropping it in the rebuild keeps the next tick from sending it.
    origin = clockMs = origin + 5000.0;
    r.rebuild (false);
    EXPECT_EQ (GUIRendererTestAccess::numPendingWrites (r), 0);
    ASSERT_EQ (GUIRendererTestAccess::numMacroAutomations (r), 3);
    expectAt (250.0, 0.25f, 0.75f, 0.4f);
    tickAt (origin + 2000.0);
    EXPECT_NEAR (value ("lost"), macroUnset, 1.0e-4f);
}

TEST_F (MacroRendererFixture, ADelayedTargetReplaysTheMotionThatLate)
{
    add (macroControl (IDs::KNOB,
                       { { "macroAutomationEnabled", true },
                         { "macroAutomationShape", "Ramp Up" },
                         { "macroAutomationRateHz", 1.0 } },
                       { macroTarget ({ { "parameterID", "echo" }, { "delayMs", 500.0 } }) }));
    buildOnTestClock();
    const double start = clockMs;

    // On the 30 Hz ticks the echo shows the ramp of 500 ms ago, up to one tick older.
    for (int tick = 1; tick <= 42; ++tick)
    {
        // The last tick falls at 1400 ms, where the echo is at 0.9 of the ramp, so the replayed
        // motion does not wrap back to 0 within the loop.
        const auto elapsed = tick * 1000.0 / 30.0;
        tickAt (start + elapsed);
        // Nothing is checked between 500 and 550 ms: the echo of the first tick, at 33.3 ms, is
        // due at 533.3 ms, and tick 16 meets that time only up to floating-point rounding.
        if (elapsed < 500.0)
            EXPECT_NEAR (value ("echo"), macroUnset, 1.0e-4f) << elapsed;
        else if (elapsed >= 550.0)
        {
            // At 600 ms, for example, the echo may lie between 0.0667 and 0.1: the ramp of 500 ms
            // ago, or that of one tick earlier if rounding holds the write back until the next
            // tick.
            EXPECT_LE (value ("echo"), (elapsed - 500.0) / 1000.0 + 1.0e-4) << elapsed;
            EXPECT_GE (value ("echo"), (elapsed - 500.0 - 1000.0 / 30.0) / 1000.0 - 1.0e-4) << elapsed;
        }
    }
}
