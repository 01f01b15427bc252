/*
 * Checks which changes of a bound property row become undo steps: an edit made in the row is one
 * step named after the row, while a row that merely shows a value changed elsewhere adds none. The
 * tests bind rows to ValueTree properties through the shared KUndoManager, then compare the step
 * names and the stored value's type. A write-back from a row would show up as an extra step, as a
 * number turned into text, or as a lost redo. Since the undo manager is a singleton, each test
 * clears its history before relying on it and again at the end.
 */
#include "Common/PropertyRows/PropertyRowUndoStep.h"
#include "Common/PropertyRows/BlockSliderPropertyComponent.h"
#include "Common/PropertyRows/InspectorBoundRows.h"
#include "Common/PropertyRows/ThumbSliderPropertyComponent.h"
#include "Common/PropertyRows/TwoValueSliderPropertyComponent.h"
#include "PropertyRowWindow.h"

#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include <gtest/gtest.h>

TEST (PropertyRowUndoStepTest, ARowShowingAMoveMadeElsewhereAddsNoStepToIt)
{
    juce::ScopedJuceInitialiser_GUI gui;
    auto* undo = KUndoManager::getInstance();
    undo->clearUndoHistory();
    juce::ValueTree knob (IDs::KNOB);
    // Written without the undo manager, so the starting value is not a step and an undo can't go
    // back beyond it.
    knob.setProperty (IDs::x, 10, nullptr);

    // The bound value can notify at once or by a later message. A write-back could come at a
    // different moment in each mode, so both are tried.
    for (bool synchronous : { false, true })
    {
        SCOPED_TRACE (synchronous ? "synchronous" : "asynchronous");
        juce::TextPropertyComponent row (
            PropertyRowUndoStep ("X point").wrap (knob.getPropertyAsValue (IDs::x, undo, synchronous)),
            "X point", 4, false, true);

        // A drag on the canvas: one transaction, numbers written as the mouse moves.
        beginUndoTransaction ("Move selection");

        for (int x : { 20, 30, 40 })
        {
            knob.setProperty (IDs::x, x, undo);
            // Waits until the row shows the new number before the next write, so that each of the
            // three moves really passes through the row's label.
            TestSupport::pumpUntil ([&] { return row.getText() == juce::String (x); });
            EXPECT_EQ (row.getText(), juce::String (x));
        }

        // If the row wrote its text back, x would become a string such as "40" and could add a
        // step called "X point". The three moves must stay one step, so a single undo goes from 40
        // straight to 10.
        EXPECT_EQ (undoStepNames(), juce::StringArray ("Move selection"));
        EXPECT_TRUE (knob[IDs::x].isInt()) << "the row leaves the number as it is";
        undoLastTransaction();
        EXPECT_EQ ((int) knob[IDs::x], 10);

        // Typed text is still stored as typed, in a step of its own.
        row.setText ("12");
        EXPECT_EQ (undoStepNames(), juce::StringArray ("X point"));
        // The text row stores what was typed, so x now holds the string "12" where the canvas had
        // written an int.
        EXPECT_TRUE (knob[IDs::x].isString());
        undoLastTransaction();
        undo->clearUndoHistory();
    }
}

TEST (PropertyRowUndoStepTest, UndoingATextTypedIntoAMissingPropertyKeepsTheRedo)
{
    juce::ScopedJuceInitialiser_GUI gui;
    auto* undo = KUndoManager::getInstance();
    undo->clearUndoHistory();
    juce::ValueTree vendor (IDs::VENDORBUTTON);
    juce::TextPropertyComponent row (
        PropertyRowUndoStep ("Vendor Name").wrap (vendor.getPropertyAsValue (IDs::vendorName, undo)),
        "Vendor Name", 500, true, true);

    // The property doesn't exist yet, so undoing this step has to remove it again, not leave an
    // empty string behind.
    row.setText ("Maker");
    undoLastTransaction();
    // The label's change to an empty text arrives with the messages. Were it stored as an edit, it
    // would start a new step, which discards the redo checked below.
    TestSupport::pumpUntil ([&] { return row.getText() == ""; }); // the row shows the undo
    EXPECT_EQ (row.getText(), "");
    EXPECT_FALSE (vendor.hasProperty (IDs::vendorName));
    EXPECT_TRUE (undo->canRedo());

    redoLastTransaction();
    EXPECT_EQ (vendor[IDs::vendorName].toString(), "Maker");
    undo->clearUndoHistory();
}

// A text row shows a number stored by the canvas as text; when an undo brings the number (or
// no property) back, the row's label follows it and must not record that as a new edit.
TEST (PropertyRowUndoStepTest, ATextRowFollowingAnUndoAddsNoStepAndKeepsTheRedo)
{
    juce::ScopedJuceInitialiser_GUI juceGui;
    auto* undo = KUndoManager::getInstance();

    struct Case
    {
        const char* name;
        juce::var stored;
    };

    for (const auto& c : { Case{ "a number", 50 }, Case{ "no property", {} } })
    {
        SCOPED_TRACE (c.name);
        juce::ValueTree node (IDs::KNOB);

        // A void value stands for the case in which the node has no x at all.
        if (! c.stored.isVoid())
            node.setProperty (IDs::x, c.stored, nullptr);

        auto row = createBoundTextRow (node, IDs::x, "X point", 4, false);
        auto* text = dynamic_cast<juce::TextPropertyComponent*> (row.get());
        ASSERT_NE (text, nullptr);
        PropertyRowWindow window (*row);
        // Cleared once the row is built, so the names read below can come only from the typed
        // text.
        undo->clearUndoHistory();

        text->setText ("12");
        TestSupport::pumpUntil ([&] { return undoStepNames() == juce::StringArray ("X point"); });
        EXPECT_EQ (undoStepNames(), juce::StringArray ("X point"));

        undoLastTransaction();
        // Waits for both the tree and the label, because the label's update is the moment at which
        // a false edit could be recorded.
        TestSupport::pumpUntil (
            [&]
            { return node[IDs::x].equalsWithSameType (c.stored) && text->getText() == c.stored.toString(); });
        // A plain comparison would accept the string "50" for the number 50, so the type is
        // compared too. In the second case a missing property reads as void and matches the void
        // in the table.
        EXPECT_TRUE (node[IDs::x].equalsWithSameType (c.stored)) << node[IDs::x].toString();
        EXPECT_TRUE (undoStepNames().isEmpty()) << undoStepNames().joinIntoString ("|");
        EXPECT_TRUE (undo->canRedo());
        EXPECT_EQ (text->getText(), c.stored.toString());

        // Redo is asked for directly so that its result can be asserted; it succeeds only if
        // following the undo left the redo in place.
        ASSERT_TRUE (undo->redo());
        TestSupport::pumpUntil ([&] { return node[IDs::x].toString() == "12"; });
        EXPECT_EQ (node[IDs::x].toString(), "12");
        undo->clearUndoHistory();
    }
}

// Setting a slider up snaps the stored value to the slider's range and interval (a float
// interval of 0.1 turns 20 into 20.0000003; 200 stops at 127): building the row is no edit.
TEST (PropertyRowUndoStepTest, BuildingASliderRowWritesNothing)
{
    juce::ScopedJuceInitialiser_GUI juceGui;
    auto* undo = KUndoManager::getInstance();
    undo->clearUndoHistory();

    juce::ValueTree preset (IDs::PRESET);
    preset.setProperty (IDs::reverbDamping, 20.0, nullptr);
    preset.setProperty (IDs::keyRangeStart, -5, nullptr);
    preset.setProperty (IDs::keyRangeEnd, 200, nullptr);

    ThumbSliderPropertyComponent thumb (preset.getPropertyAsValue (IDs::reverbDamping, undo),
                                        "Reverb Damping", 0.0, 100.0, (double) 0.1f, 1.0, false, "%");
    BlockSliderPropertyComponent block (preset.getPropertyAsValue (IDs::reverbDamping, undo), "Damping", 0.0,
                                        100.0, (double) 0.1f, 1.0, false);
    // Both ends lie outside 0 to 127, so a slider that stored its snapped values would turn -5
    // into 0 and 200 into 127.
    juce::TwoValueSliderPropertyComponent range (preset.getPropertyAsValue (IDs::keyRangeStart, undo),
                                                 preset.getPropertyAsValue (IDs::keyRangeEnd, undo),
                                                 "Keyboard Range", 0.0, 127.0, 1.0, 1.0, false);
    // Lets posted slider and value changes arrive, since a write made by a late message would
    // otherwise be missed by the checks below.
    TestSupport::pumpMessages (30);

    EXPECT_TRUE (preset[IDs::reverbDamping].equalsWithSameType (20.0))
        << preset[IDs::reverbDamping].toString();
    EXPECT_EQ ((int) preset[IDs::keyRangeStart], -5);
    EXPECT_EQ ((int) preset[IDs::keyRangeEnd], 200);
    EXPECT_FALSE (undo->canUndo()) << undoStepNames().joinIntoString ("|");

    // A drag is still an edit, one step named after its row.
    thumb.getSlider().setValue (30.0, juce::sendNotificationSync);
    // The interval is 0.1f widened to double, so 30 snaps to about 30.0000004 and an exact
    // comparison would fail.
    EXPECT_NEAR ((double) preset[IDs::reverbDamping], 30.0, 1.0e-4);
    EXPECT_EQ (undoStepNames(), juce::StringArray ("Reverb Damping"));
    undo->clearUndoHistory();
}
