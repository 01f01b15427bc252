/*
 * Checks the inspector rows of a keyboard node, first against a table of labels, properties and
 * expected values, then with mouse drags on the range slider. The editor builds the sections
 * straight from the node, and the sections own the rows, so they must outlive the row pointers
 * taken from them. Edits go to the shared undo manager, which is emptied around the checks so that
 * the step names can be compared exactly.
 */
#include "Common/PropertyRows/TwoValueSliderPropertyComponent.h"
#include "Designer/UIEditor.h"
#include "InspectorPlacementFixture.h"

namespace
{
// The placement base is constructed before the members, so the project root is ready when the
// editor takes it. The JUCE initialiser stands before the editor because components need the
// message manager from construction to destruction.
struct KeyboardInspectorPageTest : ::testing::Test, InspectorPlacementFixture
{
    juce::ScopedJuceInitialiser_GUI juceGui;
    UIEditor editor{ root };
    juce::ValueTree keyboard = addComponent (IDs::KEYBOARD);

    KeyboardInspectorPageTest()
    {
        // Gives both thumbs a known place inside 0 to 127, from which the drags below start.
        keyboard.setProperty (IDs::keyRangeStart, 36.0, nullptr);
        keyboard.setProperty (IDs::keyRangeEnd, 96.0, nullptr);
    }
};
} // namespace

TEST_F (KeyboardInspectorPageTest, EveryRowEditsItsPropertyAsOneUndoStep)
{
    EXPECT_EQ (UIEditor::getSectionTitleForComponent (keyboard), "Keyboard");
    auto sections = editor.createSectionsForComponent (keyboard);

    checkInspectorPageRows (sections.general, keyboard, placementRows());
    // The table check looks only at the label and type of colour rows and makes no edit, so one of
    // them is edited separately further down.
    checkInspectorPageRows (
        sections.style, keyboard,
        { { "White key Color", InspectorPageRow::colour, "whiteNoteColor", {}, {} },
          { "Black key Color", InspectorPageRow::colour, "blackNoteColor", {}, {} },
          { "Line Color", InspectorPageRow::colour, "lineColor", {}, {} },
          { "Key over Color", InspectorPageRow::colour, "keyOverColor", {}, {} },
          { "Key Down Color", InspectorPageRow::colour, "keyDownColor", {}, {} },
          { "Key not mapped Color", InspectorPageRow::colour, "keynotMappedColor", {}, {} },
          { "Key Size", InspectorPageRow::slider, "keyWidth", 0.4, 0.4 } });

    ASSERT_EQ (sections.control.size(), 1);
    auto* range = dynamic_cast<juce::TwoValueSliderPropertyComponent*> (sections.control[0]);
    ASSERT_NE (range, nullptr);
    EXPECT_EQ (range->getName(), "Keyboard Range");
    EXPECT_EQ (range->slider.getMinimum(), 0.0);
    EXPECT_EQ (range->slider.getMaximum(), 127.0);
    EXPECT_EQ (range->slider.getInterval(), 1.0);

    // A colour chosen in the selector lands in its own property as one step.
    auto* notMapped = dynamic_cast<ColorSelectButton*> (sections.style[5]);
    // Index 5 is the sixth style row of the table above, so a change in the row order has to be
    // followed here.
    ASSERT_NE (notMapped, nullptr);
    PropertyRowWindow window (*notMapped);
    notMapped->buttonClicked();
    ASSERT_NE (notMapped->getOpenSelector(), nullptr);
    notMapped->getOpenSelector()->setCurrentColour (juce::Colour (0xff102030), juce::sendNotification);
    TestSupport::pumpUntil ([&] { return keyboard[IDs::keynotMappedColor].toString() == "ff102030"; });
    EXPECT_EQ (keyboard[IDs::keynotMappedColor].toString(), "ff102030");
    EXPECT_EQ (undoStepNames(), juce::StringArray ("Key not mapped Color"));
    juce::PopupMenu::dismissAllActiveMenus();
    KUndoManager::getInstance()->clearUndoHistory();
}

TEST_F (KeyboardInspectorPageTest, RangeDragsAreUndoableAndStayWithinMidiNotes)
{
    auto sections = editor.createSectionsForComponent (keyboard);
    auto* range = dynamic_cast<juce::TwoValueSliderPropertyComponent*> (sections.control[0]);
    ASSERT_NE (range, nullptr);
    range->refresh();
    PropertyRowWindow window (*range, 700);
    auto& slider = range->slider;
    const int y = slider.getHeight() / 2;

    struct Case
    {
        const char* thumb;
        const juce::Identifier& property;
        double from;
        int beyond; // pixels past the slider's end the drag goes
        double expected, before;
    };

    const Case cases[] = {
        { "low", IDs::keyRangeStart, 36.0, -400, 0.0, 36.0 },
        { "high", IDs::keyRangeEnd, 96.0, 400, 127.0, 96.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.thumb);
        KUndoManager::getInstance()->clearUndoHistory();
        const int from = juce::roundToInt (slider.getPositionOfValue (c.from));
        // A negative distance is used as the target itself, 400 pixels left of the slider. A
        // positive one is added to the width. Either way the drag overshoots, and the value has to
        // stop at 0 or 127.
        const int to = c.beyond < 0 ? c.beyond : slider.getWidth() + c.beyond;
        window.drag (slider, { from, y }, { to, y });
        TestSupport::pumpUntil ([&] { return (double) keyboard[c.property] == c.expected; });

        EXPECT_EQ ((double) keyboard[c.property], c.expected);
        EXPECT_EQ (undoStepNames(), juce::StringArray ("Keyboard Range"));
        // Also puts the thumb back, so the second case starts with the low end at 36 again.
        undoLastTransaction();
        TestSupport::pumpUntil ([&] { return (double) keyboard[c.property] == c.before; });
        EXPECT_EQ ((double) keyboard[c.property], c.before);
    }

    // With both drags undone, neither may have left a change at the other end of the range.
    EXPECT_EQ ((double) keyboard[IDs::keyRangeStart], 36.0);
    EXPECT_EQ ((double) keyboard[IDs::keyRangeEnd], 96.0);
    KUndoManager::getInstance()->clearUndoHistory();
}
