/*
 * Checks the numeric slider rows, which pair a slider with a typed value box over one property,
 * and the two hybrid rows that work on an engine. The fixture binds a row to a node's property
 * through a Value that carries the undo manager, so typing, dragging and moving the slider all end
 * up in the node as undoable steps. Changes made from outside, such as an undo, come back to the
 * row by posted messages, and the tests pump until they have arrived. A row's box is blank until
 * its first refresh.
 */
#include "Common/PropertyRows/BlockSliderPropertyComponent.h"
#include "Common/PropertyRows/ThumbSliderPropertyComponent.h"
#include "SynthEditor/HybridMixPropertyComponent.h"
#include "SynthEditor/HybridModePropertyComponent.h"

#include "PropertyRowWindow.h"

#include <Engine/AudioModuleManager.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/KUndoManager.h>

#include <gtest/gtest.h>

namespace
{
const juce::Identifier sliderRowsFrequencyKey{ "filterCutoff" };

// The places are those needed to write the interval: 0.25 needs 2 and 5.0 needs none. Zero,
// negative intervals and ones too small to show in six places, such as 0.0000001, fall back to 3.
TEST (SliderRowDecimalsTest, DecimalPlacesFollowTheInterval)
{
    const std::pair<double, int> cases[] = { { 1.0, 0 },   { 0.1, 1 },    { 0.25, 2 },      { 0.01, 2 },
                                             { 0.001, 3 }, { 0.0001, 4 }, { 0.0000001, 3 }, { 0.0, 3 },
                                             { -1.0, 3 },  { 5.0, 0 },    { 0.000001, 6 } };

    for (const auto& [interval, places] : cases)
        EXPECT_EQ (decimalPlacesForInterval (interval), places) << interval;
}

class SliderPropertyRowsTest : public ::testing::Test
{
protected:
    void SetUp() override { KUndoManager::getInstance()->clearUndoHistory(); }

    void TearDown() override
    {
        // The row goes first, so that anything it still records on its way out is cleared as well.
        row.reset();
        KUndoManager::getInstance()->clearUndoHistory();
    }

    // Puts a new row over the node and returns it. The reference is valid only until the next
    // call, which replaces the row, so a window around it must be gone by then; the loops declare
    // theirs inside the body for that reason.
    ThumbSliderPropertyComponent& makeThumbRow (double value, double minimum, double maximum, double interval,
                                                const juce::String& unit = "Hz")
    {
        // Written without the undo manager, so the history holds only what the test does to the
        // row.
        node.setProperty (sliderRowsFrequencyKey, value, nullptr);
        row = std::make_unique<ThumbSliderPropertyComponent> (
            node.getPropertyAsValue (sliderRowsFrequencyKey, KUndoManager::getInstance()), "Cutoff", minimum,
            maximum, interval, 1.0, false, unit);
        row->refresh();
        // The member has the base type because the block test stores another kind of row in it;
        // here the object was made as a thumb row just above.
        return static_cast<ThumbSliderPropertyComponent&> (*row);
    }

    /** Selects the box's characters from..to, types the text and presses Return. */
    void typeIntoBox (juce::Range<int> selection, const juce::String& text)
    {
        auto& box = row->getTypedValueBox();
        // The typed text replaces the selected characters, and whatever lies outside the selection
        // stays in the box.
        box.setHighlightedRegion (selection);
        typeIntoEditor (box, text);
        box.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

        // The box tells of its text by a posted message; one posted after it marks its delivery.
        auto delivered = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([delivered] { delivered->store (true); });
        TestSupport::pumpUntil ([delivered] { return delivered->load(); });
    }

    double stored() const { return (double) node[sliderRowsFrequencyKey]; }

    juce::ValueTree node{ "PRESET" };
    std::unique_ptr<NumericSliderRow> row;
};

TEST_F (SliderPropertyRowsTest, ANumberTypedOverTheWholeTextOrBeforeTheUnitCommitsAsOneStep)
{
    for (const auto selectAll : { true, false })
    {
        SCOPED_TRACE (selectAll ? "whole text" : "digits before the unit");
        // Drops what the previous round left, so that the step names below are those of this round
        // alone.
        KUndoManager::getInstance()->clearUndoHistory();
        auto& r = makeThumbRow (440.0, 20.0, 20000.0, 0.1);
        PropertyRowWindow window (r);
        ASSERT_EQ (r.getTypedValueBox().getText(), "440.0 Hz");

        // "440.0 Hz" has 8 characters, so 0 to 8 replaces it all and leaves "1000". The range 0 to
        // 3 replaces just "440" and leaves "1000.0 Hz". Both must read as 1000.
        typeIntoBox (selectAll ? juce::Range<int> (0, 8) : juce::Range<int> (0, 3), "1000");

        EXPECT_DOUBLE_EQ (stored(), 1000.0);
        EXPECT_DOUBLE_EQ (r.getSlider().getValue(), 1000.0);
        EXPECT_EQ (r.getTypedValueBox().getText(), "1000.0 Hz");
        // The commit makes a single step, named after the row's label.
        EXPECT_EQ (undoStepNames(), juce::StringArray ("Cutoff"));

        undoLastTransaction();
        TestSupport::pumpUntil (
            [&] { return stored() == 440.0 && r.getTypedValueBox().getText() == "440.0 Hz"; });
        EXPECT_DOUBLE_EQ (stored(), 440.0);
        EXPECT_EQ (r.getTypedValueBox().getText(), "440.0 Hz"); // the box has no focus: it follows
    }
}

TEST_F (SliderPropertyRowsTest, CommittedTextIsReadAsItsLeadingNumberAndClampedToTheRange)
{
    struct Case
    {
        double minimum, maximum, interval;
        const char* boxText;
        double expected;
        const char* shown;
    };

    // Text without a number reads as 0: "HZ" gives 0 within -10 to 10, and the empty text gives 20
    // because 0 is clamped to that minimum. "12.4 hz" lands on 12 because the interval is 1. An
    // interval of 0 does not snap, so 0.5 stays and is shown with the fallback of 3 decimals.
    const Case cases[] = {
        { 20.0, 20000.0, 0.1, "", 20.0, "20.0 Hz" }, { 0.0, 100.0, 0.1, "250", 100.0, "100.0 Hz" },
        { 0.0, 100.0, 0.1, "-5", 0.0, "0.0 Hz" },    { 0.0, 100.0, 0.1, "7x", 7.0, "7.0 Hz" },
        { -10.0, 10.0, 0.1, "HZ", 0.0, "0.0 Hz" },   { 0.0, 100.0, 1.0, "12.4 hz", 12.0, "12 Hz" },
        { 0.0, 1.0, 0.0, "0.5", 0.5, "0.500 Hz" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.boxText);
        // Starts 30 percent into the range, for example at 30 for 0 to 100. No case expects its
        // own start value, so a commit that wrote nothing would be noticed.
        auto& r = makeThumbRow (c.minimum + (c.maximum - c.minimum) * 0.3, c.minimum, c.maximum, c.interval);
        r.getTypedValueBox().setText (c.boxText, false);
        // Calling an empty std::function would throw, so a missing handler ends the test here.
        ASSERT_TRUE (r.getTypedValueBox().onFocusLost != nullptr);
        r.getTypedValueBox().onFocusLost(); // focus loss commits as Return does

        EXPECT_NEAR (stored(), c.expected, 1.0e-9);
        EXPECT_EQ (r.getTypedValueBox().getText(), juce::String (c.shown));
    }
}

TEST_F (SliderPropertyRowsTest, ADragOfTheThumbIsOneStepAndRewritesTheBox)
{
    auto& r = makeThumbRow (50.0, 0.0, 100.0, 1.0, " %");
    PropertyRowWindow window (r, 500);
    auto& slider = r.getSlider();
    const auto y = slider.getHeight() / 2;

    // The values are turned into pixel positions on the slider. Rounding to whole pixels can miss
    // 80 slightly, so the checks ask only for more than 70.
    window.drag (slider, { juce::roundToInt (slider.getPositionOfValue (50.0)), y },
                 { juce::roundToInt (slider.getPositionOfValue (80.0)), y }, 6);
    TestSupport::pumpUntil (
        [&]
        { return stored() > 70.0 && r.getTypedValueBox().getText() == juce::String (stored(), 0) + " %"; });

    EXPECT_GT (stored(), 70.0);
    EXPECT_EQ (r.getTypedValueBox().getText(), juce::String (stored(), 0) + " %");
    EXPECT_EQ (slider.getTextValueSuffix(), " %");
    // However many values the thumb passes through, the drag must leave one step, so one undo
    // returns to 50.
    EXPECT_EQ (undoStepNames(), juce::StringArray ("Cutoff"));

    undoLastTransaction();
    TestSupport::pumpUntil ([&] { return stored() == 50.0 && slider.getValue() == 50.0; });
    EXPECT_DOUBLE_EQ (stored(), 50.0);
    EXPECT_DOUBLE_EQ (slider.getValue(), 50.0);
}

// Leaving the box commits only what was typed: after an undo the box may still hold the
// dragged value (it keeps its text while it has the focus), which must not come back.
TEST_F (SliderPropertyRowsTest, LeavingTheBoxWithoutTypingWritesNothing)
{
    auto& r = makeThumbRow (50.0, 0.0, 100.0, 1.0, " %");
    PropertyRowWindow window (r, 500);
    auto& slider = r.getSlider();
    const auto y = slider.getHeight() / 2;

    window.drag (slider, { juce::roundToInt (slider.getPositionOfValue (50.0)), y },
                 { juce::roundToInt (slider.getPositionOfValue (80.0)), y }, 6);
    TestSupport::pumpUntil ([&] { return stored() > 70.0; });
    const auto dragged = stored();
    // Kept so that the outdated text can be put back into the box after the undo.
    const auto draggedText = r.getTypedValueBox().getText();
    ASSERT_GT (dragged, 70.0);

    // The box shows the dragged value, but nobody typed it, so leaving the box must not add a
    // second step.
    r.getTypedValueBox().onFocusLost();
    EXPECT_EQ (undoStepNames(), juce::StringArray ("Cutoff"));

    undoLastTransaction();
    TestSupport::pumpUntil ([&] { return stored() == 50.0; });
    ASSERT_DOUBLE_EQ (stored(), 50.0);

    // As if the box had kept the focus through the undo.
    r.showInBox (draggedText);
    r.getTypedValueBox().onFocusLost();
    EXPECT_DOUBLE_EQ (stored(), 50.0);
    // An empty list shows that the old text was not only kept from changing the value but also
    // left no new step.
    EXPECT_TRUE (undoStepNames().isEmpty()) << undoStepNames().joinIntoString ("|");

    // Typed text still commits when the box is left.
    r.getTypedValueBox().setText ("64", false);
    // The text was set without a change message, so the row has to recognise it as new from the
    // box's content.
    r.getTypedValueBox().onFocusLost();
    EXPECT_DOUBLE_EQ (stored(), 64.0);
}

TEST_F (SliderPropertyRowsTest, AMovedSliderRewritesTheBoxWithTheRowsDecimalsAndUnit)
{
    struct Case
    {
        double minimum, maximum, interval;
        const char* unit;
        double movedTo;
        const char* shown;
    };

    // The interval sets the decimals: 0.01 shows "0.25" and 1.0 shows "-6". The unit is trimmed
    // and set off by one space, so " s " gives "0.125 s", while an empty unit adds nothing, not
    // even the space.
    const Case cases[] = {
        { 20.0, 20000.0, 0.1, "Hz", 1234.5, "1234.5 Hz" }, { 0.0, 1.0, 0.01, "", 0.25, "0.25" },
        { -60.0, 12.0, 1.0, "dB", -6.0, "-6 dB" },         { 0.0, 10.0, 0.001, " s ", 0.125, "0.125 s" },
        { 0.0, 100.0, 0.5, "%", 33.5, "33.5 %" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.shown);
        // Each row starts at its minimum, which differs from every movedTo, so the move is a real
        // change.
        auto& r = makeThumbRow (c.minimum, c.minimum, c.maximum, c.interval, c.unit);
        PropertyRowWindow window (r);

        // A synchronous notification brings the value to the node and the box within this call, so
        // no pumping is needed.
        r.getSlider().setValue (c.movedTo, juce::sendNotificationSync);

        EXPECT_NEAR (stored(), c.movedTo, 1.0e-9);
        EXPECT_EQ (r.getTypedValueBox().getText(), juce::String (c.shown));
    }
}

TEST_F (SliderPropertyRowsTest, ABlockRowShowsOnlyTheNumberAndKeepsItsBar)
{
    node.setProperty (sliderRowsFrequencyKey, 0.01, nullptr);
    row = std::make_unique<BlockSliderPropertyComponent> (
        node.getPropertyAsValue (sliderRowsFrequencyKey, KUndoManager::getInstance()), "Attack", 0.0, 1.0,
        0.0001, 1.0, false);
    EXPECT_TRUE (row->getTypedValueBox().isEmpty()); // written by the panel's first refresh
    row->refresh();

    EXPECT_EQ (row->getTypedValueBox().getText(), "0.0100");
    EXPECT_EQ (row->getSlider().getSliderStyle(), juce::Slider::LinearBar);

    // The unit typed here is ignored when reading and not shown afterwards; the interval of 0.0001
    // gives the four decimals of "0.5000".
    row->getTypedValueBox().setText ("0.5 ms", false);
    row->commitTypedValue();
    EXPECT_DOUBLE_EQ (stored(), 0.5);
    EXPECT_EQ (row->getTypedValueBox().getText(), "0.5000");
}

TEST_F (SliderPropertyRowsTest, TheBoxSitsRightOfTheSliderWithAGap)
{
    auto& r = makeThumbRow (440.0, 20.0, 20000.0, 0.1);

    // Runs from no room at all to more than enough, so that the layout's limits are met as well.
    for (const auto width : { 0, 100, 200, 400, 1000 })
    {
        SCOPED_TRACE (width);
        r.setSize (width, 25);
        const auto area = r.getLookAndFeel().getPropertyComponentContentPosition (r);
        const auto w = area.getWidth();
        // From a content width of 152 the box gets what 98 pixels leave over, between 54 and 82:
        // 54 at 152 and 82 from 180 on. Below that it gets a third, but at least 36, so 100 gives
        // 36 and 150 gives 50. It is never wider than the content itself.
        const auto b =
            w <= 0 ? 0
                   : juce::jmin (w, w >= 152 ? juce::jlimit (54, 82, w - 98) : juce::jlimit (36, 82, w / 3));
        const auto box = r.getTypedValueBox().getBounds();

        EXPECT_EQ (box, juce::Rectangle<int> (area.getX() + w - b, area.getY() + 2, juce::jmax (b, 0),
                                              juce::jmax (area.getHeight() - 4, 0)));
        // The slider ends 6 pixels before the box; when there is no room for the gap, its right
        // edge stops at the left of the content area.
        EXPECT_EQ (r.getSlider().getRight(), juce::jmax (area.getX(), box.getX() - 6));
    }
}

TEST (HybridPropertyRowsTest, TheModeRowShowsHybridOnlyAndTheMixRowStartsHalfway)
{
    auto instrument = createDefaultInstrumentState();
    AudioModuleManager engine (instrument);
    engine.engineMode = 1;

    int toggles = 0;
    // The callback stands in for the owner, which may choose a mode other than the one the click
    // suggests. The row must end up showing the engine's mode.
    HybridModePropertyComponent mode (engine,
                                      [&]
                                      {
                                          ++toggles;
                                          engine.engineMode = 1; // the owner turned the click into synth mode
                                      });
    EXPECT_EQ (mode.getName(), "Hybrid Mode");
    EXPECT_EQ (mode.getPreferredHeight(), 34);
    EXPECT_FALSE (mode.getToggle().getToggleState());

    // Mode 2 lights the toggle and mode 1 does not. The mode is written straight to the engine, so
    // the row is refreshed to pick it up.
    engine.engineMode = 2;
    mode.refresh();
    EXPECT_TRUE (mode.getToggle().getToggleState());

    mode.getToggle().triggerClick();
    // The click is posted, so the callback has not run when triggerClick returns.
    TestSupport::pumpUntil ([&] { return toggles == 1; });
    EXPECT_EQ (toggles, 1);
    EXPECT_FALSE (mode.getToggle().getToggleState());

    // No position of the mix slider is expected to give -1, so finding it unchanged shows that
    // building the row did not call back.
    float mixed = -1.0f;
    HybridMixPropertyComponent mix (engine, [&] (float v) { mixed = v; });
    EXPECT_EQ (mix.getName(), "Hybrid Mix (Synth)");
    EXPECT_DOUBLE_EQ (mix.getSlider().getValue(), 0.5);
    EXPECT_FLOAT_EQ (mixed, -1.0f);
    mix.getSlider().setValue (0.25, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (mixed, 0.25f);
}
} // namespace
