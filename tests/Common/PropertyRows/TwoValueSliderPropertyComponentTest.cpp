/*
 * Checks a row with one slider and two thumbs, each bound to a property of its own. The fixture
 * binds lowKey at 36 and highKey at 60 through the shared undo manager. The tests then change a
 * value from the tree's side and from the mouse's side, and compare the thumbs, the text box and
 * the stored numbers. Changes cross between tree and slider by messages, so the tests pump until
 * the expected state shows.
 */
#include "Common/PropertyRows/TwoValueSliderPropertyComponent.h"

#include "PropertyRowWindow.h"

#include <Parameters/KUndoManager.h>

#include <gtest/gtest.h>

namespace
{
const juce::Identifier twoValueLowKey{ "lowKey" }, twoValueHighKey{ "highKey" };

class TwoValueSliderPropertyComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KUndoManager::getInstance()->clearUndoHistory();
        // The start values bypass the undo manager, so the step names checked later hold only what
        // the row itself recorded.
        node.setProperty (twoValueLowKey, 36, nullptr);
        node.setProperty (twoValueHighKey, 60, nullptr);
        row = std::make_unique<juce::TwoValueSliderPropertyComponent> (
            node.getPropertyAsValue (twoValueLowKey, KUndoManager::getInstance()),
            node.getPropertyAsValue (twoValueHighKey, KUndoManager::getInstance()), "Key Range", 0.0, 127.0,
            1.0, 1.0, false);
        row->refresh();
    }

    void TearDown() override
    {
        // The row goes first, so nothing it might still write can enter the history after it is
        // cleared.
        row.reset();
        KUndoManager::getInstance()->clearUndoHistory();
    }

    // The slider's text box is a Label among its children, so the first one found is taken.
    // Returns null when the slider has none.
    juce::Label* valueBox() const
    {
        for (auto* child : row->slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return label;

        return nullptr;
    }

    juce::ValueTree node{ "SAMPLE" };
    std::unique_ptr<juce::TwoValueSliderPropertyComponent> row;
};

TEST_F (TwoValueSliderPropertyComponentTest, ShowsBothBoundValuesInAReadOnlyBox)
{
    auto* box = valueBox();
    ASSERT_NE (box, nullptr);
    // The two text checks together also pin that a whole double prints without decimals.
    EXPECT_EQ (box->getText(), juce::String (36.0) + " to " + juce::String (60.0));
    EXPECT_EQ (box->getText(), "36 to 60");
    EXPECT_FALSE (box->isEditableOnSingleClick() || box->isEditableOnDoubleClick());
    EXPECT_EQ (row->slider.getSliderStyle(), juce::Slider::TwoValueHorizontal);
    EXPECT_EQ (row->getPreferredHeight(), 25);
}

TEST_F (TwoValueSliderPropertyComponentTest, AValueWrittenElsewhereMovesItsThumbAndTheText)
{
    node.setProperty (twoValueLowKey, 40, nullptr);
    TestSupport::pumpUntil (
        [&]
        {
            return row->slider.getMinValue() == 40.0 && row->slider.getMaxValue() == 60.0 &&
                   valueBox()->getText() == "40 to 60";
        });

    EXPECT_DOUBLE_EQ (row->slider.getMinValue(), 40.0);
    EXPECT_DOUBLE_EQ (row->slider.getMaxValue(), 60.0);
    EXPECT_EQ (valueBox()->getText(), "40 to 60");
}

TEST_F (TwoValueSliderPropertyComponentTest, ADragOfTheLowThumbIsOneUndoStepThatWritesAsItMoves)
{
    PropertyRowWindow window (*row, 700);
    auto& slider = row->slider;
    const auto y = slider.getHeight() / 2;
    // Pixel positions depend on the slider's size, so they are read only once the window holds the
    // row.
    const auto from = juce::roundToInt (slider.getPositionOfValue (36.0));
    const auto to = juce::roundToInt (slider.getPositionOfValue (20.0));

    window.drag (slider, { from, y }, { to, y });
    // The slider tells its listeners by a posted message.
    TestSupport::pumpUntil (
        [&]
        {
            const auto written = (double) node[twoValueLowKey];
            return written < 30.0 && valueBox()->getText() == juce::String (written) + " to 60";
        });

    const auto low = (double) node[twoValueLowKey];
    // The drag aims at 20, but the pixels are rounded and the thumb may not land on it exactly. A
    // result below 30 shows a clear move from 36, and the text is compared with whatever was
    // stored.
    EXPECT_LT (low, 30.0);
    EXPECT_DOUBLE_EQ ((double) node[twoValueHighKey], 60.0);
    EXPECT_EQ (valueBox()->getText(), juce::String (low) + " to 60");
    EXPECT_EQ (undoStepNames(), juce::StringArray ("Key Range"));

    // The moves of the drag share one step, so one undo restores 36.
    undoLastTransaction();
    EXPECT_EQ ((int) node[twoValueLowKey], 36);
}
} // namespace
