/*
 * Checks the inspector rows of a granular display: which property each one writes, the ranges and
 * units of its sliders and the length limit of its colour text. The fixture places one display in
 * the project tree, and each test asks the UIEditor for fresh sections for it. Rows are then
 * edited or read through those sections, and edits land in the display's node.
 */
#include "Designer/UIEditor.h"
#include "InspectorPlacementFixture.h"

namespace
{
struct GranularVisualInspectorPageTest : ::testing::Test, InspectorPlacementFixture
{
    juce::ScopedJuceInitialiser_GUI juceGui;
    UIEditor editor{ root };
    juce::ValueTree display = addComponent (IDs::GranularVisual);
};
} // namespace

TEST_F (GranularVisualInspectorPageTest, EveryRowEditsItsPropertyAsOneUndoStep)
{
    EXPECT_EQ (UIEditor::getSectionTitleForComponent (display), "Granular Visual");
    auto sections = editor.createSectionsForComponent (display);

    checkInspectorPageRows (sections.general, display, placementRows());
    // The colours are stored as typed: no check that they are colours.
    checkInspectorPageRows (
        sections.style, display,
        { { "Primary Colour", InspectorPageRow::text, "primaryColour", "ff24d9ff", "ff24d9ff" },
          { "Secondary Colour", InspectorPageRow::text, "secondaryColour", "nocolour", "nocolour" } });
    // The last two values are what is entered and what is stored. Grain Size and Freeze are
    // entered above their range, so 700 is stored as 640 and 150 as 100.
    checkInspectorPageRows (
        sections.control, display,
        { { "Mix", InspectorPageRow::slider, "granularMix", 54.5, 54.5 },
          { "Grain Size", InspectorPageRow::slider, "granularSizeMs", 700.0, 640.0 },
          { "Texture", InspectorPageRow::slider, "granularTexture", 62.0, 62.0 },
          { "Freeze", InspectorPageRow::slider, "granularFreeze", 150.0, 100.0 },
          { "Motion Rate", InspectorPageRow::slider, "granularMotionRate", 1.25, 1.25 },
          { "Motion Depth", InspectorPageRow::slider, "granularMotionDepth", 100.0, 100.0 } });
}

TEST_F (GranularVisualInspectorPageTest, SlidersShowTheirUnitsAndGrainSizeIsSkewed)
{
    // The lambda below captures this by reference, so it must stay in scope as long as slider is
    // called.
    auto sections = editor.createSectionsForComponent (display);
    auto slider = [&sections] (int i)
    { return dynamic_cast<ThumbSliderPropertyComponent*> (sections.control[i]); };

    struct Case
    {
        int row;
        double value;
        const char* shown;
    };

    // The row numbers are positions in the control list: 0 is Mix, 1 Grain Size and 4 Motion Rate.
    for (const auto& c :
         { Case{ 0, 54.0, "54.0 %" }, Case{ 1, 120.0, "120.0 ms" }, Case{ 4, 0.35, "0.35 Hz" } })
    {
        ASSERT_NE (slider (c.row), nullptr);
        EXPECT_EQ (slider (c.row)->getValueText (c.value), c.shown);
    }

    // Grain size reaches both ends, and its middle lies well below the middle value.
    auto& grain = slider (1)->getSlider();
    EXPECT_EQ (grain.proportionOfLengthToValue (0.0), 8.0);
    EXPECT_EQ (grain.proportionOfLengthToValue (1.0), 640.0);
    // An unskewed slider would give (8 + 640) / 2 = 324 at its middle.
    EXPECT_LT (grain.proportionOfLengthToValue (0.5), 200.0);
    EXPECT_LT (slider (4)->getSlider().proportionOfLengthToValue (0.5), 6.0);
}

TEST_F (GranularVisualInspectorPageTest, AColourTakesAtMostEightTypedCharacters)
{
    auto sections = editor.createSectionsForComponent (display);
    auto* row = sections.style[0];
    PropertyRowWindow window (*row);
    juce::Label* label = nullptr;

    for (auto* child : row->getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (child))
            label = l;

    ASSERT_NE (label, nullptr);
    label->showEditor();
    auto* box = label->getCurrentTextEditor();
    ASSERT_NE (box, nullptr);
    // Nine characters are typed; the final "A" is refused, which leaves the eight that are
    // expected below.
    typeIntoEditor (*box, "ff24d9ffA");
    // Passing false keeps the typed text and commits it to the property; true would discard it.
    label->hideEditor (false);
    EXPECT_EQ (display[IDs::primaryColour].toString(), "ff24d9ff");
    KUndoManager::getInstance()->clearUndoHistory();
}
