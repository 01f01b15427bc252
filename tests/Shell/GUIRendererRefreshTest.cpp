/*
 * Checks how the renderer keeps its controls in step with a processor that changes behind them,
 * and how it steps presets and sends delayed writes. A test builds the renderer, changes values in
 * the processor and then calls timerCallback() itself, so it depends on no running message loop; a
 * change broadcast is the other way in. Most checks compare the control with the processor
 * afterwards, since a refresh may also write a limited value back.
 */
#include "GUIRendererTestFixtures.h"

#include "GUI/ControlTestHelpers.h"
#include "GUI/KFader.h"
#include "GUI/KKnob.h"
#include "TestSupport.h"

using namespace GUIRendererTestFixtures;

TEST_F (RendererFixture, TheRefreshMovesControlsWithoutNotificationUnlessTheUserHoldsThem)
{
    setPresets ({ "A" });
    add (node ("KNOB", { { "w", 40 }, { "h", 40 }, { "linkID", "Gain" } }));
    add (node ("FADER", { { "w", 20 }, { "h", 80 }, { "linkID", "gain" } }));
    add (node ("BUTTON", { { "linkID", "flag" } }));
    auto& r = build();

    auto* knob = controlFor<KKnob> (0);
    auto* fader = controlFor<KFader> (1);
    auto* button = controlFor<juce::Button> (2);
    int notifications = 0;
    // Takes the place of the renderer's own handler, so this knob sends nothing from here on. A
    // refresh that notified would echo the processor's value back to it.
    knob->onValueChange = [&notifications] { ++notifications; };

    processor->setControlValue ("gain", 0.2f);
    processor->setControlValue ("flag", 1.0f);
    r.timerCallback();
    EXPECT_NEAR (knob->getValue(), 0.2, 1.0e-4);
    EXPECT_NEAR (fader->getValue(), 0.2, 1.0e-4);
    EXPECT_TRUE (button->getToggleState());
    EXPECT_EQ (notifications, 0);

    // Held by the user: a knob being dragged and a pressed button stay as they are.
    knob->setPopupDisplayEnabled (false, false, nullptr); // no value bubble window in a test
    // The press starts a drag that lasts until mouseUp() below; the refresh in between must not
    // pull the knob from under the pointer.
    knob->mouseDown (pressAt (*knob, { 20.0f, 20.0f }));
    button->setState (juce::Button::buttonDown);
    processor->setControlValue ("gain", 0.7f);
    processor->setControlValue ("flag", 0.0f);
    r.timerCallback();
    EXPECT_NEAR (knob->getValue(), 0.2, 1.0e-4);
    // The fader shows the same parameter and still moves: holding counts per control, not per
    // parameter.
    EXPECT_NEAR (fader->getValue(), 0.7, 1.0e-4);
    EXPECT_TRUE (button->getToggleState());

    knob->mouseUp (pressAt (*knob, { 20.0f, 20.0f }));
    button->setState (juce::Button::buttonNormal);
    // The skipped change is not lost. The first refresh after the release reads the current value
    // and catches up.
    r.timerCallback();
    EXPECT_NEAR (knob->getValue(), 0.7, 1.0e-4);
    EXPECT_FALSE (button->getToggleState());
}

// The first knob is limited to its stops, 0.9 to 0.75, and the limited value goes back to the
// processor.
TEST_F (RendererFixture, TheRefreshClampsIntoTheKnobsRangeAndLeavesMacrosAlone)
{
    setPresets ({ "A" });
    add (node ("KNOB", { { "knobHardStops", true },
                         { "knobHardStart", 25 },
                         { "knobHardStop", 75 },
                         { "linkID", "gain" } }));
    // Linked to the same parameter, but its macro targets make it a macro, so it keeps 0.1 while
    // "gain" changes. The next knob is a macro by its id.
    add (withMacroTargets (node ("KNOB", { { "linkID", "gain" }, { "componentValue", 0.1 } })));
    add (node ("KNOB", { { "linkID", "macro:3" }, { "componentValue", 0.1 } }));
    auto& r = build();

    processor->setControlValue ("gain", 0.9f);
    r.timerCallback();
    EXPECT_DOUBLE_EQ (controlFor<KKnob> (0)->getValue(), 0.75);
    EXPECT_NEAR (processor->getControlValue ("gain", 0.0f), 0.75f, 1.0e-4f);
    EXPECT_NEAR (controlFor<KKnob> (1)->getValue(), 0.1, 1.0e-6);
    EXPECT_NEAR (controlFor<KKnob> (2)->getValue(), 0.1, 1.0e-6);
}

TEST_F (RendererFixture, DynamicLabelsAndDropDownsFollowTheirValue)
{
    setPresets ({ "A" });
    add (node ("LABEL", { { "linkID", "flag" }, { "dynamicTextEnabled", true }, { "dynamicTextOn", "Up" } }));
    add (node ("LABEL", { { "linkID", "flag" }, { "text", "Fixed" } }));
    auto& r = build();

    juce::ComboBox choice, other;
    for (int i = 1; i <= 5; ++i)
    {
        choice.addItem ("item " + juce::String (i), i);
        other.addItem ("item " + juce::String (i), i);
    }
    choice.setSelectedItemIndex (3, juce::dontSendNotification);
    // Nothing is stored under this id, so the refresh falls back on the list's own position: 3 of
    // the last index 4 is 0.75, and 0.75 * 4 gives 3 again. A fixed fallback would move the
    // selection.
    r.registerComponent (&choice, node ("DROPDOWN", { { "linkID", "unknownChoice" } }));
    r.registerComponent (&other, node ("DROPDOWN", { { "linkID", "pick" } }));

    processor->setControlValue ("flag", 0.6f);
    processor->setControlValue ("pick", 0.3f); // round (4 * 0.3) = 1
    r.timerCallback();
    EXPECT_EQ (controlFor<juce::Label> (0)->getText(), "Up");
    EXPECT_EQ (controlFor<juce::Label> (1)->getText(), "Fixed");
    EXPECT_EQ (choice.getSelectedItemIndex(), 3); // the fallback 3 / 4 maps back to 3
    EXPECT_EQ (other.getSelectedItemIndex(), 1);

    // Exactly 0.5 is off; a value has to be above it to count as on.
    processor->setControlValue ("flag", 0.5f);
    r.timerCallback();
    EXPECT_EQ (controlFor<juce::Label> (0)->getText(), "Off");
}

TEST_F (RendererFixture, AChangeBroadcastOfTheProcessorRefreshesAtOnce)
{
    setPresets ({ "A" });
    add (node ("KNOB", { { "linkID", "gain" } }));
    auto& r = build();
    // With the timer stopped, the broadcast is the one thing left that can move the knob.
    r.stopTimer();

    processor->setControlValue ("gain", 0.35f);
    juce::ChangeBroadcaster stranger;
    // A broadcast from any other source is ignored, so the knob has not moved yet.
    r.changeListenerCallback (&stranger);
    EXPECT_FALSE (std::abs (controlFor<KKnob> (0)->getValue() - 0.35) < 1.0e-4);

    // Delivered before the call returns, so the knob can be checked at once.
    processor->sendSynchronousChangeMessage();
    EXPECT_NEAR (controlFor<KKnob> (0)->getValue(), 0.35, 1.0e-4);
}

TEST_F (RendererFixture, StepPresetWrapsAndStartsFromTheFirstWithoutACurrentPreset)
{
    setPresets ({ "A", "B", "C" });
    auto& r = build();

    struct Case
    {
        bool fromUserPreset;
        int start, delta, expected;
    };

    // Stepping past either end wraps: 2 + 1 gives 0 and 0 - 1 gives 2. A user preset leaves the
    // index at -1, which counts as 0, so +1 gives 1 and -1 gives 2.
    const Case cases[] = {
        { false, 0, +1, 1 }, { false, 2, +1, 0 }, { false, 0, -1, 2 },
        { true, -1, +1, 1 }, { true, -1, -1, 2 },
    };

    const auto userPreset = TestSupport::testHome().getChildFile ("renderer-user.preset");
    presetNamed ("Mine").createXml()->writeTo (userPreset);

    for (const auto& c : cases)
    {
        if (c.fromUserPreset)
            processor->loadUserPresetFile (userPreset);
        else
            ASSERT_TRUE (processor->selectPreset (c.start));
        // Confirms the starting index, including the -1 after a user preset, as the expected value
        // depends on it.
        ASSERT_EQ (processor->getCurrentPresetIndex(), c.start);

        r.stepPreset (c.delta);
        EXPECT_EQ (processor->getCurrentPresetIndex(), c.expected) << c.start << " " << c.delta;
    }
}

// An empty list has no index to wrap to, so the step must leave the current one alone.
TEST_F (RendererFixture, StepPresetWithoutPresetsDoesNothing)
{
    auto& r = build();
    const int before = processor->getCurrentPresetIndex();
    r.stepPreset (1);
    EXPECT_EQ (processor->getCurrentPresetIndex(), before);
}

TEST_F (RendererFixture, PresetSelectorsFollowTheCurrentPresetByIdOrByName)
{
    setPresets ({ "A", "Bright Keys", "C" });
    auto& r = build();

    juce::ComboBox byId, byName;
    // Ids from 1000 up stand for preset indices, 1001 being index 1; the item texts here match no
    // preset. The other list has small ids and is matched by the name in its text.
    byId.addItem ("first", 1000);
    byId.addItem ("second", 1001);
    byName.addItem ("Pads / Bright Keys", 1);
    byName.addItem ("Keys / * Bright Keys (4/5)", 2);
    byName.addItem ("Keys / Other", 3);
    GUIRendererTestAccess::addPresetSelector (r, byId);
    GUIRendererTestAccess::addPresetSelector (r, byName);

    ASSERT_TRUE (processor->selectPreset (1));
    r.syncPresetSelectors ({});
    EXPECT_EQ (byId.getSelectedId(), 1001);
    EXPECT_EQ (byName.getSelectedId(), 1); // the first item showing the name

    // Moves the list off the matching item first, so that an unwanted match below would show.
    byName.setSelectedId (3, juce::dontSendNotification);
    r.syncPresetSelectors ("Bright Keys (4/5)"); // a decorated name is no preset name
    EXPECT_EQ (byName.getSelectedId(), 3);
}

TEST_F (RendererFixture, DueControlWritesAreSentInOrderAndTheOthersWait)
{
    setPresets ({ "A" });
    auto& r = build();
    // Taken before the writes are queued, so an entry due exactly now is due by the time the
    // refresh runs. The others lie a minute or more ahead, which a slow run does not reach.
    const auto now = juce::Time::getMillisecondCounterHiRes();
    GUIRendererTestAccess::queueWrite (r, "first", 0.1f, now - 10.0);
    // Waiting entries sit between the due ones, so taking out a due entry must neither skip its
    // neighbour nor reorder what remains.
    GUIRendererTestAccess::queueWrite (r, "later", 0.2f, now + 60000.0);
    GUIRendererTestAccess::queueWrite (r, "second", 0.3f, now);
    GUIRendererTestAccess::queueWrite (r, "evenLater", 0.4f, now + 90000.0);

    r.timerCallback();
    EXPECT_FLOAT_EQ (processor->getControlValue ("first", 0.9f), 0.1f);
    EXPECT_FLOAT_EQ (processor->getControlValue ("second", 0.9f), 0.3f);
    // Reading back the fallback 0.9 shows that nothing was stored under this id.
    EXPECT_FLOAT_EQ (processor->getControlValue ("later", 0.9f), 0.9f);
    ASSERT_EQ (GUIRendererTestAccess::numPendingWrites (r), 2);
    EXPECT_EQ (GUIRendererTestAccess::pendingWriteId (r, 0), "later");
    EXPECT_EQ (GUIRendererTestAccess::pendingWriteId (r, 1), "evenLater");
}
