/*
 * Builds inspector pages for a PatternGrid node and checks how the rows follow its stored lane
 * count. Each test calls pageWithLanes, which stores a count and has UIEditor create the sections
 * anew, then finds rows by position or through patternGridPageRow. From there the tests compare
 * labels and choices, or edit a row and read the grid's property. Row labels number the lanes from
 * 1 and the properties from 0, so "Lane 3 Color" belongs to lane2_color. A page keeps the rows it
 * was built with, so a new lane count needs a new page.
 */
#include "Designer/PatternGridInspectorPage.h"
#include "Designer/UIEditor.h"
#include "InspectorPlacementFixture.h"

// After the fixture, which brings the test macros this one uses.
#include "InspectorPageEdits.h"

namespace
{
struct PatternGridInspectorPageTest : ::testing::Test, InspectorPlacementFixture
{
    // Comes before editor so that JUCE's GUI is up when the editor is made and still there when it
    // is destroyed.
    juce::ScopedJuceInitialiser_GUI juceGui;
    UIEditor editor{ root };
    juce::ValueTree grid = addComponent (IDs::PatternGrid);

    // The undo manager is a singleton that outlives the fixture, so its history is emptied to keep
    // one test's edits out of the next.
    ~PatternGridInspectorPageTest() override { KUndoManager::getInstance()->clearUndoHistory(); }

    // A void count removes the property, which is how a test gets the page of a grid that has no
    // count stored.
    InspectorSections pageWithLanes (const juce::var& numLanes)
    {
        if (numLanes.isVoid())
            grid.removeProperty (IDs::numLanes, nullptr);
        else
            grid.setProperty (IDs::numLanes, numLanes, nullptr);

        return editor.createSectionsForComponent (grid);
    }
};

// Looks through general, style and control in that order and returns the first row with that name,
// or null, so callers that use the row check it first.
juce::PropertyComponent* patternGridPageRow (InspectorSections& sections, const juce::String& name)
{
    for (auto* list : { &sections.general, &sections.style, &sections.control })
        for (auto* row : *list)
            if (row->getName() == name)
                return row;

    return nullptr;
}
} // namespace

TEST_F (PatternGridInspectorPageTest, LaneGroupsFollowNumLanesCappedAt16AndAtLeastOne)
{
    struct Case
    {
        juce::var numLanes;
        int groups;
        // The index among the choices 4, 8, 12 and 16, or -1 if the stored count is none of them.
        // So 16 shows item 3, while 24 makes 16 groups but shows no item.
        int lanesItemShown;
    };

    // A missing count gives 8 groups, yet the "Lanes" row shows what is stored: nothing.
    const Case cases[] = {
        { {}, 8, -1 }, { 8, 8, 1 },  { 24, 16, -1 }, { 16, 16, 3 },
        { 6, 6, -1 },  { 0, 1, -1 }, { -3, 1, -1 },  { "lots", 1, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.numLanes.toString());
        auto sections = pageWithLanes (c.numLanes);
        EXPECT_EQ (getPatternGridLaneGroupCount (grid), c.groups);
        // Steps and Lanes come first, then four rows per lane; the style list has three shared
        // rows and three per lane. A count of 24 is capped at 16 groups, giving 66 control rows
        // and 51 style rows. Text that is no number ends up with one group, as 0 does.
        EXPECT_EQ (sections.control.size(), 2 + 4 * c.groups);
        EXPECT_EQ (sections.style.size(), 3 + 3 * c.groups);
        EXPECT_EQ (sections.control.getLast()->getName(), "Lane " + juce::String (c.groups) + " Sample");
        EXPECT_EQ (shownInspectorPageItem (sections.control[1]), c.lanesItemShown);
    }

    // Lanes past the 16th keep their properties, without rows.
    grid.setProperty ("lane20_color", "Blue", nullptr);
    auto sections = pageWithLanes (24);
    // Lane 21 is the label that lane20_color would have if the page went that far.
    EXPECT_EQ (patternGridPageRow (sections, "Lane 21 Color"), nullptr);
    EXPECT_EQ (grid["lane20_color"].toString(), "Blue");
}

TEST_F (PatternGridInspectorPageTest, EachListReadsSharedRowsThenOneGroupPerLane)
{
    auto sections = pageWithLanes (2);
    EXPECT_EQ (UIEditor::getSectionTitleForComponent (grid), "PatternGrid");
    checkInspectorPageRows (sections.general, grid, placementRows());

    EXPECT_EQ (inspectorPageRowLabels (sections.control),
               juce::StringArray ({ "Steps", "Lanes", "Lane 1 Label", "Lane 1 Data Link", "Lane 1 Mode",
                                    "Lane 1 Sample", "Lane 2 Label", "Lane 2 Data Link", "Lane 2 Mode",
                                    "Lane 2 Sample" }));
    EXPECT_EQ (inspectorPageRowLabels (sections.style),
               juce::StringArray ({ "Border Shape", "Corner Radius", "Chamfer Size", "Lane 1 Color",
                                    "Lane 1 Opacity", "Lane 1 Style", "Lane 2 Color", "Lane 2 Opacity",
                                    "Lane 2 Style" }));

    EXPECT_EQ (inspectorPageChoices (sections.control[0]), juce::StringArray ("8", "16", "32"));
    EXPECT_EQ (inspectorPageChoices (sections.control[1]), juce::StringArray ("4", "8", "12", "16"));
    // Index 4 is Lane 1 Mode: two shared rows, then label, link and mode. In the style list the
    // lane rows start at 3, so 3 is the colour and 5 the style.
    EXPECT_EQ (inspectorPageChoices (sections.control[4]),
               juce::StringArray ("Step (bars)", "Sample lane", "Drum lane"));
    EXPECT_EQ (inspectorPageChoices (sections.style[3]),
               juce::StringArray ({ "Orange", "Blue", "Pink", "Cyan", "Yellow", "Green", "Purple", "Red" }));
    EXPECT_EQ (inspectorPageChoices (sections.style[5]), juce::StringArray ("Bar", "Block", "Gate"));
}

TEST_F (PatternGridInspectorPageTest, EditsWriteTheLaneOfTheirNumberAsOneUndoStepEach)
{
    // Three lanes let the edits below tell the first lane from the last, and a label number from a
    // property number.
    auto sections = pageWithLanes (3);
    // Gathers the rows of two lists so that one table can cover both: 3 + 2 shared rows and 7 for
    // each of 3 lanes, 26 in all.
    juce::OwnedArray<juce::PropertyComponent> all;

    for (auto* list : { &sections.style, &sections.control })
    {
        for (auto* row : *list)
            all.add (row);

        // all now owns the rows, so the list lets go of them without deleting; otherwise each row
        // would be deleted twice.
        list->clear (false);
    }

    // Each choice takes its last item, each slider the number written.
    expectInspectorPageEdits (all,
                              { { "Border Shape", "borderShape", "Chamfered" },
                                { "Corner Radius", "borderCornerRadius", 12.0 },
                                { "Chamfer Size", "borderChamfer", 48.0 },
                                { "Steps", "numSteps", 32 },
                                { "Lanes", "numLanes", 16 },
                                { "Lane 1 Data Link", "lane0_linkID", "arpRatch" },
                                { "Lane 1 Mode", "lane0_mode", "drum" },
                                { "Lane 3 Color", "lane2_color", "Red" },
                                { "Lane 3 Opacity", "lane2_opacity", 40.0 },
                                { "Lane 3 Style", "lane2_style", "Gate" } },
                              grid);

    // Choosing another lane count keeps the page's lane rows until it is built again.
    EXPECT_EQ (all.size(), 3 + 2 + 3 * 7);
}

TEST_F (PatternGridInspectorPageTest, TheDataLinkOffersTheEightDrumsAndFiveArpLanesOnly)
{
    // Stored before the page is built, so the row meets a link that is not among its choices.
    grid.setProperty ("lane0_linkID", "cutoff", nullptr);
    auto sections = pageWithLanes (1);
    auto* link = patternGridPageRow (sections, "Lane 1 Data Link");
    ASSERT_NE (link, nullptr);

    const juce::StringArray texts{ "Kick (drum:0)",   "Snare (drum:1)", "Clap (drum:2)", "Hat (drum:3)",
                                   "OH Hat (drum:4)", "Tom (drum:5)",   "Perc (drum:6)", "FX (drum:7)",
                                   "Arp Pitch",       "Arp Velocity",   "Arp Gate",      "Arp Probability",
                                   "Arp Ratchet" };
    // Runs parallel to texts: choosing item i has to store entry i, so the two lists must keep the
    // same order and length. Item 10, "Arp Gate", stores arpStepGate, for example.
    const juce::StringArray stored{ "drum:0",      "drum:1",  "drum:2",  "drum:3",   "drum:4",
                                    "drum:5",      "drum:6",  "drum:7",  "arpPitch", "arpVel",
                                    "arpStepGate", "arpProb", "arpRatch" };
    EXPECT_EQ (inspectorPageChoices (link), texts);

    // A link that is none of them shows no item and stays until an item is chosen.
    EXPECT_EQ (shownInspectorPageItem (link), -1);
    EXPECT_EQ (grid["lane0_linkID"].toString(), "cutoff");

    // Choosing every item in turn catches a pair that is swapped or shifted, which comparing the
    // texts alone would not.
    for (int i = 0; i < stored.size(); ++i)
    {
        ASSERT_TRUE (chooseInspectorPageItem (link, i));
        EXPECT_EQ (grid["lane0_linkID"].toString(), stored[i]) << i;
    }
}

TEST_F (PatternGridInspectorPageTest, LabelAndSampleAreShownButNotTypedInto)
{
    grid.setProperty ("lane0_label", "Kick", nullptr);
    grid.setProperty ("lane0_sampleName", "kick.wav", nullptr);
    auto sections = pageWithLanes (1);

    for (const auto& [name, shown] :
         { std::pair{ "Lane 1 Label", "Kick" }, std::pair{ "Lane 1 Sample", "kick.wav" } })
    {
        SCOPED_TRACE (name);
        auto* row = dynamic_cast<juce::TextPropertyComponent*> (patternGridPageRow (sections, name));
        ASSERT_NE (row, nullptr);
        row->refresh();
        EXPECT_EQ (row->getText(), shown);
        // Counted so that the check on editing cannot pass merely because the row holds no label.
        int labels = 0;

        for (auto* child : row->getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
            {
                ++labels;
                EXPECT_FALSE (label->isEditableOnSingleClick() || label->isEditableOnDoubleClick());
            }

        EXPECT_EQ (labels, 1);
    }
}

TEST_F (PatternGridInspectorPageTest, TypedNumbersAreClampedToTheRowsRange)
{
    auto sections = pageWithLanes (1);

    struct Case
    {
        const char* row;
        const char* property;
        const char* typed;
        double stored;
    };

    // Both typed numbers lie above the row's upper end, 55 against 40 and 120 against 100, so the
    // end of the range has to be stored and not the number typed.
    for (const auto& c : { Case{ "Corner Radius", "borderCornerRadius", "55", 40.0 },
                           Case{ "Lane 1 Opacity", "lane0_opacity", "120", 100.0 } })
    {
        SCOPED_TRACE (c.row);
        auto* row = dynamic_cast<ThumbSliderPropertyComponent*> (patternGridPageRow (sections, c.row));
        ASSERT_NE (row, nullptr);
        PropertyRowWindow window (*row);
        auto& box = row->getTypedValueBox();
        // Selects the old text so that the typed digits replace it and are not added to it.
        box.selectAll();
        typeIntoEditor (box, c.typed);
        box.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        // The value may reach the grid only after messages have been handled, so this waits for
        // it. The expectation that follows reports the value actually stored if the wait ends
        // without it.
        TestSupport::pumpUntil ([&] { return (double) grid[juce::Identifier (c.property)] == c.stored; });
        EXPECT_EQ ((double) grid[juce::Identifier (c.property)], c.stored);
    }
}
