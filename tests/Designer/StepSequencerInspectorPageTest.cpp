/*
 * Checks the step sequencer page: its section title, the rows of its three sections, the item
 * lists its choosers show, and the id stored for a lane item. The placement base supplies the
 * project tree and the helper that adds the sequencer. As a base it is constructed before the
 * members, so editor can take root in its initialiser.
 */
#include "Designer/UIEditor.h"
#include "InspectorPlacementFixture.h"

namespace
{
struct StepSequencerInspectorPageTest : ::testing::Test, InspectorPlacementFixture
{
    juce::ScopedJuceInitialiser_GUI juceGui;
    UIEditor editor{ root };
    juce::ValueTree sequencer = addComponent (IDs::StepSequencer);
};
} // namespace

TEST_F (StepSequencerInspectorPageTest, EveryRowEditsItsPropertyAsOneUndoStep)
{
    EXPECT_EQ (UIEditor::getSectionTitleForComponent (sequencer), "StepSequencer");
    auto sections = editor.createSectionsForComponent (sequencer);

    checkInspectorPageRows (sections.general, sequencer, placementRows());
    // Choices are entered by zero-based item, and the stored value may differ from the shown text:
    // item 1 reads Velocity but stores arpVel, and item 0 of Steps stores the number 8.
    checkInspectorPageRows (sections.control, sequencer,
                            { { "Lane Data Link", InspectorPageRow::choice, "linkID", 1, "arpVel" },
                              { "Steps", InspectorPageRow::choice, "numSteps", 0, 8 } });
    // The sliders clamp at their upper ends, so opacity 120 is stored as 100 and corner radius 55
    // as 40; chamfer 10 is in range.
    checkInspectorPageRows (sections.style, sequencer,
                            { { "Lane Style", InspectorPageRow::choice, "sequencerType", 1, "Bipolar Bar" },
                              { "Lane Color", InspectorPageRow::choice, "stepColor", 7, "Red" },
                              { "Lane Opacity", InspectorPageRow::slider, "stepOpacity", 120.0, 100.0 },
                              { "Border Shape", InspectorPageRow::choice, "borderShape", 1, "Rounded" },
                              { "Corner Radius", InspectorPageRow::slider, "borderCornerRadius", 55.0, 40.0 },
                              { "Chamfer Size", InspectorPageRow::slider, "borderChamfer", 10.0, 10.0 } });

    EXPECT_EQ (inspectorPageChoices (sections.control[0]),
               juce::StringArray ("Pitch", "Velocity", "Step Gate", "Probability", "Ratchet"));
    EXPECT_EQ (inspectorPageChoices (sections.style[0]),
               juce::StringArray ({ "Bar", "Bipolar Bar", "Grid", "Block", "Gate", "Tie", "Diamond" }));
    EXPECT_EQ (inspectorPageChoices (sections.style[1]),
               juce::StringArray ({ "Orange", "Blue", "Pink", "Cyan", "Yellow", "Green", "Purple", "Red" }));
    EXPECT_EQ (dynamic_cast<ThumbSliderPropertyComponent*> (sections.style[2])->getValueText (50.0), "50 %");
}

TEST_F (StepSequencerInspectorPageTest, EachLaneStoresItsArpLinkAndADrumLinkShowsNoItem)
{
    // In the order of the chooser's items, so index i serves both as the item to pick and as the
    // id to expect.
    const juce::StringArray stored{ "arpPitch", "arpVel", "arpStepGate", "arpProb", "arpRatch" };
    // A link outside the five lane ids must leave the chooser with no item, reported as -1.
    sequencer.setProperty (IDs::linkID, "drum:0", nullptr);
    auto sections = editor.createSectionsForComponent (sequencer);
    auto* link = sections.control[0];
    EXPECT_EQ (shownInspectorPageItem (link), -1);

    for (int i = 0; i < stored.size(); ++i)
    {
        ASSERT_TRUE (chooseInspectorPageItem (link, i));
        EXPECT_EQ (sequencer[IDs::linkID].toString(), stored[i]);
        EXPECT_EQ (shownInspectorPageItem (link), i);
    }

    KUndoManager::getInstance()->clearUndoHistory();
}
