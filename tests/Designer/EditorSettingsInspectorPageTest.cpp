/*
 * Checks the grid and snapping rows that edit the GUI node of a blank project. The fixture builds
 * the rows once over that node, so a test can drive a row and read the node, or change the node
 * through undo and watch the row. Values are also followed to where they are used: the snapping of
 * bounds and the section order in the full editor.
 */
#include "Designer/EditorSettingsInspectorPage.h"
#include "Designer/UIEditor.h"
#include "GUI/DesignGeometry.h"
#include "InspectorPageEditCases.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>

namespace
{
using namespace InspectorPageTest;

struct EditorSettingsInspectorPageTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::ValueTree root = createBlankProjectRoot();
    // A handle to the node inside the root, not a copy, so the rows and an editor built on the
    // root work on the same data.
    juce::ValueTree guiNode = root.getChildWithName (IDs::GUI);
    // Owns the rows. As the last member it is destroyed first, while the tree they edit and JUCE
    // are still there.
    juce::OwnedArray<juce::PropertyComponent> rows;

    EditorSettingsInspectorPageTest() { rows.addArray (createEditorSettingsRows (guiNode)); }

    // The undo manager is shared between tests, so steps that refer to this tree must not stay in
    // it.
    ~EditorSettingsInspectorPageTest() override { KUndoManager::getInstance()->clearUndoHistory(); }

    // Finds a row by its label, whatever its position; null if no row has that name.
    juce::PropertyComponent* editorSettingsRow (const juce::String& name)
    {
        for (auto* row : rows)
            if (row->getName() == name)
                return row;

        return nullptr;
    }
};
} // namespace

TEST_F (EditorSettingsInspectorPageTest, NineGridRowsEachEditingTheGuiNodeAsOneUndoStep)
{
    checkInspectorPageRows (
        rows, guiNode,
        { { "Show Grid", InspectorPageRow::toggle, "editorShowGrid", true, true },
          { "Dark Grid", InspectorPageRow::toggle, "editorDarkGrid", true, true },
          { "Grid Width", InspectorPageRow::text, "editorGridW", "12", "12" },
          { "Grid Height", InspectorPageRow::text, "editorGridH", "16", "16" },
          { "Horizontal Offset", InspectorPageRow::text, "editorGridOffsetX", "5", "5" },
          { "Vertical Offset", InspectorPageRow::text, "editorGridOffsetY", "-3", "-3" },
          { "Snapping On/Off", InspectorPageRow::toggle, "editorSnapToGrid", false, false },
          { "Snap to Right", InspectorPageRow::toggle, "editorSnapToRight", true, true },
          { "Snap to Bottom", InspectorPageRow::toggle, "editorSnapToBottom", true, true } });

    for (auto* row : rows)
    {
        // Text rows have no toggle button, so null passes; a toggle must not repeat the row's
        // label beside itself.
        auto* onOff = findChild<juce::ToggleButton> (row);
        EXPECT_TRUE (onOff == nullptr || onOff->getButtonText().isEmpty()) << row->getName();
    }
}

TEST_F (EditorSettingsInspectorPageTest, ANewGuiShowsTheGridOffSnappingOnAndThirtyPixelCells)
{
    struct Case
    {
        const char* row;
        const char* shown;
    };

    for (const auto& c : { Case{ "Show Grid", "0" }, Case{ "Dark Grid", "0" }, Case{ "Snapping On/Off", "1" },
                           Case{ "Snap to Right", "0" }, Case{ "Snap to Bottom", "0" } })
    {
        auto* onOff = findChild<juce::ToggleButton> (editorSettingsRow (c.row));
        ASSERT_NE (onOff, nullptr) << c.row;
        // Brings the button in line with the row's value before it is read. The state is compared
        // as "0" or "1" so that the same Case type serves toggles and text fields.
        editorSettingsRow (c.row)->refresh();
        EXPECT_EQ (juce::String ((int) onOff->getToggleState()), c.shown) << c.row;
    }

    for (const auto& c : { Case{ "Grid Width", "30" }, Case{ "Grid Height", "30" },
                           Case{ "Horizontal Offset", "0" }, Case{ "Vertical Offset", "0" } })
        EXPECT_EQ (dynamic_cast<juce::TextPropertyComponent&> (*editorSettingsRow (c.row)).getText(), c.shown)
            << c.row;
    // The values shown above are defaults: the property must still be missing from the node, not
    // written as false.
    EXPECT_FALSE (guiNode.hasProperty (IDs::editorShowGrid)) << "showing writes nothing";

    // The inspector opens with the section, open, above every other.
    UIEditor editor (root);
    editor.rebuildProperties();
    EXPECT_EQ (editor.getFirstPropertyPanel().getSectionNames()[0], "Editor Settings");
    EXPECT_TRUE (editor.getFirstPropertyPanel().isSectionOpen (0));
}

TEST_F (EditorSettingsInspectorPageTest, TypedCellSizesKeepFourCharactersAndTheGridReadsTheTextAsANumber)
{
    KUndoManager::getInstance()->clearUndoHistory();
    // The fifth character is dropped, so "12345" is stored as "1234", and as text, not as a
    // number.
    InspectorPageEditCases::typeKeys ("12345") (editorSettingsRow ("Grid Width"));
    InspectorPageEditCases::typeKeys ("40") (editorSettingsRow ("Grid Height"));
    EXPECT_TRUE (guiNode[IDs::editorGridW].isString());
    EXPECT_EQ (guiNode[IDs::editorGridW].toString(), "1234");
    EXPECT_EQ (undoStepNames(), juce::StringArray ({ "Grid Width", "Grid Height" }));

    // With cells of 1234 by 40 and no offset, 1300 lies nearest to the line at 1234 (the next is
    // 2468) and 55 nearest to 40 (the next is 80).
    const auto snapped = snapBoundsToGrid ({ 1300, 55, 50, 50 }, guiNode, true, false);
    EXPECT_EQ (snapped.getPosition(), juce::Point<int> (1234, 40));
}

TEST_F (EditorSettingsInspectorPageTest, AGridSettingTakenBackByUndoShowsInItsRowAtOnce)
{
    auto* row = editorSettingsRow ("Show Grid");
    auto* onOff = findChild<juce::ToggleButton> (row);
    ASSERT_NE (onOff, nullptr);
    KUndoManager::getInstance()->clearUndoHistory();
    dynamic_cast<juce::BooleanPropertyComponent&> (*row).setState (true);
    EXPECT_TRUE ((bool) guiNode[IDs::editorShowGrid]);

    undoLastTransaction();
    // The row is not refreshed by hand. Messages are pumped until the button turns off by itself.
    TestSupport::pumpUntil ([&] { return ! onOff->getToggleState(); });
    EXPECT_FALSE (onOff->getToggleState());
    // Following the undo must not write to the tree through the undo manager, as a new step would
    // discard the redo.
    EXPECT_TRUE (KUndoManager::getInstance()->canRedo());
}
