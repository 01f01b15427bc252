/*
 * Tests the pattern grid's cell editor, its named presets and the native text prompt on a small
 * project tree. Opening the editor blocks in a real modal loop, so a test first stores an answer;
 * runModalWindow() queues it, and it then operates the window from inside that loop. Once the call
 * returns, the test reads the grid's own properties and the step texts pushed to the PRESET node.
 * Fixture changes to the trees pass a null undo manager, so the undo history checked here comes
 * from the design's own actions.
 */
#include "GUI/PatternGridCellEditor.h"
#include "ControlTestHelpers.h"
#include "FakeDesignCanvas.h"
#include "GUI/KPatternGridDesign.h"
#include "GUI/PatternGridPresets.h"
#include "Parameters/Identifiers.h"
#include "Parameters/KUndoManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace
{
/** Runs the grid's windows in the real modal loop and answers them from inside it, as a user
    would; a window left open is closed after five seconds so that a failing test ends. */
struct CellEditorDialogs : FakeDialogs
{
    int runModalWindow (juce::DialogWindow& window) override
    {
        ++windowsRun;
        // Both callbacks below can run after the window has been deleted, the delayed one
        // especially; the safe pointer turns null then and they do nothing.
        juce::Component::SafePointer<juce::DialogWindow> safeWindow (&window);
        // A copy, so that the queued callback neither depends on this object nor picks up an
        // answer assigned later.
        auto answerWindow = answer;

        // Must be queued before runModalLoop(), which does not return until the window is
        // dismissed. The message is then handled inside the loop.
        juce::MessageManager::callAsync (
            [safeWindow, answerWindow]
            {
                if (safeWindow != nullptr && answerWindow)
                    answerWindow (*safeWindow);
            });
        // This timer is not cancelled when the window closes normally. It still fires if messages
        // are being run by then, and finds the pointer null.
        juce::Timer::callAfterDelay (5000,
                                     [safeWindow]
                                     {
                                         if (safeWindow != nullptr)
                                             safeWindow->exitModalState (-1);
                                     });

        // Blocks until something calls exitModalState() and returns the value given there, which
        // is -1 after the timeout.
        return window.runModalLoop();
    }

    std::optional<juce::String> askForText (const TextPrompt& prompt) override
    {
        // The prompt is kept so that a test can check its wording; the reply is whatever
        // textAnswer holds, and an empty optional plays the part of a cancelled prompt.
        prompts.push_back (prompt);
        return textAnswer;
    }

    // If left empty, the window is not answered and stays open until the five-second timeout.
    std::function<void (juce::DialogWindow&)> answer;
    int windowsRun = 0;
    std::vector<TextPrompt> prompts;
    std::optional<juce::String> textAnswer;
};

/** What a window showed when it was answered. */
struct CellEditorSeen
{
    juce::String windowTitle, title;
    int width = 0, height = 0;
    // Starts out true, the opposite of what the tests expect, so a window that was not inspected
    // fails the check instead of passing by default.
    bool resizable = true;
    int visibleRows = 0;
    // Holds the visible rows alone, in row order, so an index here equals the row number only
    // while no earlier row is hidden.
    juce::StringArray rowTexts;
};

PatternGridCellEditor& cellEditorOf (juce::DialogWindow& window)
{
    auto* editor = dynamic_cast<PatternGridCellEditor*> (window.getContentComponent());
    EXPECT_NE (editor, nullptr);
    return *editor;
}

// Copies what the window shows into plain values, because the assertions run after the modal loop
// has ended. It has to be called from within an answer.
CellEditorSeen cellEditorLook (juce::DialogWindow& window)
{
    auto& editor = cellEditorOf (window);
    CellEditorSeen seen;
    seen.windowTitle = window.getName();
    seen.title = editor.getTitle().getText();
    seen.width = window.getWidth();
    seen.height = window.getHeight();
    seen.resizable = window.isResizable();

    for (int row = 0; row < PatternGridCellEditor::numRows; ++row)
    {
        // The cast relies on the Row values running from 0 to numRows - 1 without gaps.
        const auto r = (PatternGridCellEditor::Row) row;

        if (editor.getSlider (r).isVisible())
        {
            ++seen.visibleRows;
            seen.rowTexts.add (editor.getRowLabel (r).getText());
        }
    }

    return seen;
}
} // namespace

//==============================================================================
/** A project with one preset and a 4-lane, 16-step grid, its cell editor answered in the modal loop. */
class PatternGridCellEditorTest : public ControlDesignFixture
{
protected:
    PatternGridCellEditorTest()
        : ControlDesignFixture ("PatternGridCellEditorAssets")
    {
    }

    void SetUp() override
    {
        ControlDesignFixture::SetUp();
        // The grid and the preset hang under one root: KAVRINO_STATE holds INSTRUMENT with its
        // PRESET, and next to it the GUI tree. A design is built from the grid's tree alone, and
        // the tests look for its pushed steps in that PRESET.
        project = juce::ValueTree (IDs::KAVRINO_STATE);
        auto instrument = juce::ValueTree (IDs::INSTRUMENT);
        instrument.appendChild (juce::ValueTree (IDs::PRESET), nullptr);
        project.appendChild (instrument, nullptr);
        project.appendChild (gui, nullptr);
        canvas.setSize (800, 400);
    }

    juce::ValueTree addGrid (std::initializer_list<std::pair<juce::String, juce::var>> properties = {})
    {
        juce::ValueTree grid (IDs::PatternGrid);
        // Position, index and layer get recognisable values because the preset tests check that
        // loading leaves them alone. The number of steps is not set, which leaves the grid at its
        // default of 16.
        grid.setProperty (IDs::compIndex, 4, nullptr);
        grid.setProperty (IDs::x, 5, nullptr);
        grid.setProperty (IDs::y, 6, nullptr);
        grid.setProperty (IDs::w, 392, nullptr);
        grid.setProperty (IDs::h, 182, nullptr);
        grid.setProperty (IDs::numLanes, 4, nullptr);
        grid.setProperty (IDs::layerID, "layer-1", nullptr);
        grid.setProperty (IDs::name, "Grid", nullptr);

        // Applied after the defaults, so a test can override them, and before the grid joins the
        // GUI tree.
        for (const auto& [name, value] : properties)
            grid.setProperty (name, value, nullptr);

        gui.appendChild (grid, nullptr);
        return grid;
    }

    std::unique_ptr<KPatternGridDesign> makeDesign (const juce::ValueTree& grid)
    {
        // The caller owns the design and the canvas merely shows it. A JUCE component leaves its
        // parent when destroyed, and the canvas, being a fixture member, outlives a design held in
        // a test body.
        auto design = std::make_unique<KPatternGridDesign> (grid);
        canvas.addAndMakeVisible (*design);
        return design;
    }

    // Looks the node up on each call. A ValueTree is a handle to shared data, so setting a
    // property on the result changes the project itself.
    juce::ValueTree preset() { return project.getChildWithName (IDs::INSTRUMENT).getChild (0); }

    juce::ValueTree project;
    FakeDesignCanvas canvas;
    CellEditorDialogs dialogs;
};

//==============================================================================
TEST_F (PatternGridCellEditorTest, RowsAndWindowSizeFollowTheLane)
{
    struct Case
    {
        const char* description;
        const char* mode;   // nullptr: absent
        const char* linkID; // nullptr: absent
        int rows, height;
    };

    // Row count and height are decided separately. A drum link removes the two pitch rows from a
    // step lane but leaves the window at 280; the height drops to 180 for a drum lane, and for a
    // sample lane that is linked to a drum pad. A sample lane has two rows with either link.
    const Case cases[] = {
        { "step lane linked to arpPitch", "step", "arpPitch", 4, 280 },
        { "step lane without a link", nullptr, nullptr, 4, 280 },
        { "step lane linked to drum pad 2", "step", "drum:2", 2, 280 },
        { "drum lane", "drum", "drum:1", 2, 180 },
        { "sample lane linked to arpVel", "sample", "arpVel", 2, 280 },
        { "sample lane linked to drum pad 2", "sample", "drum:2", 2, 180 },
    };

    for (const auto& c : cases)
    {
        auto grid = addGrid();

        // A null entry leaves the property absent, which is a different case from an empty text:
        // the second row of the table shows that an absent mode behaves as a step lane.
        if (c.mode != nullptr)
            grid.setProperty ("lane0_mode", c.mode, nullptr);

        if (c.linkID != nullptr)
            grid.setProperty ("lane0_linkID", c.linkID, nullptr);

        const auto design = makeDesign (grid);
        CellEditorSeen seen;
        // Capturing by reference works because openCellEditor() does not return until the modal
        // loop has ended, while this variable is still alive.
        dialogs.answer = [&seen] (juce::DialogWindow& window)
        {
            seen = cellEditorLook (window);
            window.exitModalState (0);
        };

        // Indices count from 0 and the title from 1, so lane 0, step 15 reads "Lane 1  Step 16".
        design->openCellEditor (0, 15);
        EXPECT_EQ (seen.windowTitle, "Step Cell") << c.description;
        EXPECT_EQ (seen.title, "Lane 1  Step 16") << c.description;
        EXPECT_EQ (seen.width, 360) << c.description;
        EXPECT_EQ (seen.height, c.height) << c.description;
        EXPECT_FALSE (seen.resizable) << c.description;
        EXPECT_EQ (seen.visibleRows, c.rows) << c.description;
        EXPECT_EQ (seen.rowTexts[0], "Velocity / Height") << c.description;
        EXPECT_EQ (seen.rowTexts[1], "Ratchet (repeats)") << c.description;

        if (c.rows == 4)
        {
            EXPECT_EQ (seen.rowTexts[2], "Octave shift") << c.description;
            EXPECT_EQ (seen.rowTexts[3], "Pitch (semitones)") << c.description;
        }
    }

    // A cell out of range opens nothing.
    const auto design = makeDesign (addGrid());
    // Lanes run from 0 to 3 and steps from 0 to 15, so step 16 and lane 4 are the first ones
    // outside. An unchanged count shows that neither call reached the modal loop.
    const auto before = dialogs.windowsRun;
    design->openCellEditor (0, 16);
    design->openCellEditor (4, 0);
    EXPECT_EQ (dialogs.windowsRun, before);
}

TEST_F (PatternGridCellEditorTest, OkAppliesTheSlidersAndCancelOrEscapeChangeNothing)
{
    auto grid =
        addGrid ({ { "lane1_linkID", "arpVel" }, { "lane1_step2", 0.25 }, { "lane1_step2_ratchet", 2 } });
    const auto design = makeDesign (grid);
    // A deep copy is needed: a plain assignment would share the grid's data and change along with
    // it, and the comparison could not fail.
    const auto before = grid.createCopy();
    const auto presetBefore = preset().createCopy();

    // The three ways to leave without accepting: the Cancel button, the Escape key and the
    // window's close button.
    const std::function<void (juce::DialogWindow&)> closings[] = {
        [] (juce::DialogWindow& window) { cellEditorOf (window).getCancelButton().triggerClick(); },
        [] (juce::DialogWindow& window)
        { static_cast<juce::Component&> (window).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); },
        [] (juce::DialogWindow& window) { window.closeButtonPressed(); },
    };

    for (const auto& closing : closings)
    {
        dialogs.answer = [&closing] (juce::DialogWindow& window)
        {
            auto& editor = cellEditorOf (window);
            // The sliders are moved before closing, so an editor that wrote its values live would
            // be caught. Synchronous notification means that listeners have run before the window
            // is told to close.
            editor.getSlider (PatternGridCellEditor::velocityRow).setValue (0.9, juce::sendNotificationSync);
            editor.getSlider (PatternGridCellEditor::ratchetRow).setValue (4.0, juce::sendNotificationSync);
            closing (window);
        };

        design->openCellEditor (1, 2);
        EXPECT_TRUE (grid.isEquivalentTo (before));
        EXPECT_TRUE (preset().isEquivalentTo (presetBefore));
    }

    // OK writes the four values and pushes the lane.
    dialogs.answer = [] (juce::DialogWindow& window)
    {
        auto& editor = cellEditorOf (window);
        editor.getSlider (PatternGridCellEditor::velocityRow).setValue (0.9, juce::sendNotificationSync);
        editor.getSlider (PatternGridCellEditor::ratchetRow).setValue (4.0, juce::sendNotificationSync);
        editor.getSlider (PatternGridCellEditor::octaveRow).setValue (-2.0, juce::sendNotificationSync);
        editor.getSlider (PatternGridCellEditor::pitchRow).setValue (7.0, juce::sendNotificationSync);
        // triggerClick() posts the click instead of performing it, so it is handled by the modal
        // loop after this callback returns, with the slider values already in place.
        editor.getOkButton().triggerClick();
    };

    design->openCellEditor (1, 2);
    // The velocity passes from the slider's double to a float, so it is compared with a tolerance;
    // ratchet and octave are whole numbers and compared exactly.
    EXPECT_NEAR ((float) grid["lane1_step2"], 0.9f, 1.0e-6f);
    EXPECT_EQ ((int) grid["lane1_step2_ratchet"], 4);
    EXPECT_EQ ((int) grid["lane1_step2_octave"], -2);
    EXPECT_EQ ((float) grid["lane1_step2_pitch"], 7.0f);
    // Lane 1 is linked to "arpVel", so its steps appear in the preset as one comma-separated text
    // with an entry per step. Entry 2 is the edited cell.
    const auto pushed = juce::StringArray::fromTokens (preset()[IDs::arpVel_steps].toString(), ",", "");
    ASSERT_EQ (pushed.size(), 16);
    EXPECT_NEAR (pushed[2].getFloatValue(), 0.9f, 1.0e-6f);
}

TEST_F (PatternGridCellEditorTest, OkWithoutTouchingASliderRewritesTheSameValues)
{
    // The stored ratchet of 9 is more than the editor accepts, so OK writes 4 even though no
    // slider was touched. The velocity of 0.333 has to survive without being snapped to a coarser
    // slider step.
    auto grid =
        addGrid ({ { "lane0_linkID", "drum:5" }, { "lane0_step3", 0.333 }, { "lane0_step3_ratchet", 9 } });
    const auto design = makeDesign (grid);

    dialogs.answer = [] (juce::DialogWindow& window) { cellEditorOf (window).getOkButton().triggerClick(); };
    design->openCellEditor (0, 3);

    EXPECT_NEAR ((float) grid["lane0_step3"], 0.333f, 1.0e-6f);
    EXPECT_EQ ((int) grid["lane0_step3_ratchet"], 4);
    // A drum link hides the octave and pitch rows, yet OK still writes their values, here the 0
    // used where the grid had no such property.
    EXPECT_EQ ((int) grid["lane0_step3_octave"], 0);
    EXPECT_EQ ((float) grid["lane0_step3_pitch"], 0.0f);
    EXPECT_TRUE (preset()["drumPad5_steps"].toString().contains ("0.333"));
    // Entry 3 carries the limited ratchet, and steps without a stored ratchet are written as 1.
    EXPECT_TRUE (preset()["drumPad5_ratchets"].toString().startsWith ("1,1,1,4,1"));
}

TEST_F (PatternGridCellEditorTest, EditorLaysOutItsRowsAndButtons)
{
    // Built directly, with no window or modal loop around it, so that the layout depends on the
    // size set here and nothing else. The braces give velocity, ratchet, octave and pitch in that
    // order.
    PatternGridCellEditor editor (2, 4, { 0.5f, 2, 1, -3.0f }, false, true);
    editor.setSize (336, 240);

    // With a border of 12, the usable width is 336 - 24 = 312. In a row, the label takes 130 from
    // x = 12 and the slider the rest, from 142 to 324, which is 182.
    EXPECT_EQ (editor.getTitle().getBounds(), juce::Rectangle<int> (12, 12, 312, 28));
    EXPECT_EQ (editor.getRowLabel (PatternGridCellEditor::velocityRow).getBounds(),
               juce::Rectangle<int> (12, 48, 130, 28));
    EXPECT_EQ (editor.getSlider (PatternGridCellEditor::velocityRow).getBounds(),
               juce::Rectangle<int> (142, 48, 182, 28));
    // Rows are 28 high with a gap of 6, hence a step of 34; pitch is row 3 and lands at y = 150.
    EXPECT_EQ (editor.getSlider (PatternGridCellEditor::pitchRow).getY(), 48 + 3 * 34);
    // The buttons are placed from the bottom right corner: 240 - 12 - 32 = 196 for y and 336 - 12
    // - 90 = 234 for Cancel. OK is a further 90 + 8 to the left, at 136.
    EXPECT_EQ (editor.getCancelButton().getBounds(), juce::Rectangle<int> (234, 196, 90, 32));
    EXPECT_EQ (editor.getOkButton().getBounds(), juce::Rectangle<int> (136, 196, 90, 32));

    auto& ratchet = editor.getSlider (PatternGridCellEditor::ratchetRow);
    EXPECT_EQ (ratchet.getValue(), 2.0);
    EXPECT_EQ (ratchet.getTextBoxWidth(), 56);
    EXPECT_TRUE (ratchet.isTextBoxEditable());
    EXPECT_EQ (editor.getSlider (PatternGridCellEditor::octaveRow).getMinimum(), -2.0);
    EXPECT_EQ (editor.getSlider (PatternGridCellEditor::pitchRow).getInterval(), 1.0);

    editor.getSlider (PatternGridCellEditor::octaveRow).setValue (-1.0, juce::sendNotificationSync);
    editor.getSlider (PatternGridCellEditor::velocityRow).setValue (0.37, juce::sendNotificationSync);
    // getValues() reflects the sliders as they stand, without waiting for OK; the untouched pitch
    // keeps the -3 it was built with.
    EXPECT_EQ (editor.getValues().octave, -1);
    EXPECT_NEAR (editor.getValues().velocity, 0.37f, 1.0e-6f);
    EXPECT_EQ (editor.getValues().pitch, -3.0f);
    // Moving sliders does not count as accepting, and no button has been pressed.
    EXPECT_FALSE (editor.isAccepted());

    // Without pitch rows the buttons still sit at the bottom.
    PatternGridCellEditor drum (0, 0, {}, true, true);
    drum.setSize (336, 140);
    EXPECT_FALSE (drum.getSlider (PatternGridCellEditor::pitchRow).isVisible());
    // 140 - 12 = 128: the buttons follow the editor's height and not the last visible row.
    EXPECT_EQ (drum.getOkButton().getBottom(), 128);
}

//==============================================================================
TEST_F (PatternGridCellEditorTest, SavingReplacesANameInAnyCaseAndHoldsNoPlaceOrIdentity)
{
    auto grid = addGrid ({ { "lane0_label", "Kick" }, { "lane0_step1", 1.0 } });
    const auto design = makeDesign (grid);

    // "Groove" replaces "groove" because names are compared without regard to case, and the newer
    // spelling is the one kept. Blank names, with or without spaces, save nothing.
    design->savePreset ("groove");
    design->savePreset ("Air");
    // Set between the two saves, so this step tells the second snapshot from the first.
    grid.setProperty ("lane0_step2", 1.0, nullptr);
    design->savePreset ("Groove");
    design->savePreset ("   ");
    design->savePreset ("");

    // Names come back in alphabetical order: "Air" was saved after "groove" but is listed first.
    EXPECT_EQ (design->getPresetNames(), juce::StringArray ("Air", "Groove"));
    const auto presets = grid.getChildWithName (IDs::PatternGridPresets);
    ASSERT_EQ (presets.getNumChildren(), 2);

    const auto groove = findPatternGridPreset (grid, "GROOVE");
    ASSERT_TRUE (groove.isValid());
    EXPECT_TRUE (groove.hasType (IDs::PatternGridSnapshot));
    // The snapshot takes the grid's properties and not its children. The presets are themselves
    // stored under a child of the grid, so copying children would nest the older presets inside
    // each new one.
    EXPECT_EQ (groove.getNumChildren(), 0);
    EXPECT_EQ (groove[IDs::name].toString(), "Groove");
    EXPECT_EQ ((float) groove["lane0_step2"], 1.0f);
    EXPECT_EQ (groove["lane0_label"].toString(), "Kick");

    // With these left out of the snapshot, loading it cannot move the grid or change its index or
    // layer.
    for (const auto* left : { "x", "y", "w", "h", "compIndex", "layerID" })
        EXPECT_FALSE (groove.hasProperty (left)) << left;

    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Save Grid Preset");

    // The menu's item asks for the name first.
    dialogs.textAnswer = "Fill";
    // This menu item takes its name from askForText(), which the fake dialogs answer with the text
    // set above.
    design->handleGridMenuResult (KPatternGridDesign::savePresetItem, -1, {});
    ASSERT_EQ (dialogs.prompts.size(), 1u);
    const auto& prompt = dialogs.prompts[0];
    EXPECT_EQ (prompt.title, "Save Grid Preset");
    EXPECT_EQ (prompt.message, "Enter a name for this pattern:");
    EXPECT_EQ (prompt.editorName, "name");
    EXPECT_EQ (prompt.initialText, "My Pattern");
    EXPECT_EQ (prompt.confirmButton, "Save");
    EXPECT_EQ (prompt.cancelButton, "Cancel");
    EXPECT_EQ (design->getPresetNames(), juce::StringArray ("Air", "Fill", "Groove"));

    dialogs.textAnswer.reset();
    // An empty optional means that the prompt was cancelled, so the three names stay as they were.
    design->promptToSavePreset();
    EXPECT_EQ (design->getPresetNames().size(), 3);
}

TEST_F (PatternGridCellEditorTest, ALoadedPresetsStepsReachTheirTargetsOverOlderTexts)
{
    auto grid = addGrid ({ { "numSteps", 16 },
                           { "lane0_linkID", "arpVel" },
                           { "lane1_linkID", "drum:2" },
                           { "lane0_step0", 1.0 },
                           { "lane1_step1", 1.0 },
                           { "lane1_step1_ratchet", 3 } });
    const auto design = makeDesign (grid);
    design->savePreset ("Groove");

    // The targets hold other texts, the grid other steps, lanes and position.
    preset().setProperty (IDs::arpVel_steps, "0.5,0.5,0.5,0.5", nullptr);
    // Texts of four entries cannot be mistaken for the 16 entries that a load writes, so the later
    // comparison proves that the targets were overwritten.
    preset().setProperty ("drumPad2_steps", "1,1,1,1", nullptr);
    grid.setProperty (IDs::numSteps, 32, nullptr);
    grid.setProperty ("lane0_step0", 0.0, nullptr);
    // Step 20 exists while the grid has 32 steps but is outside the saved 16, so the snapshot has
    // no value to put in its place.
    grid.setProperty ("lane0_step20", 1.0, nullptr);
    grid.setProperty (IDs::x, 40, nullptr);

    // Preset items are numbered from firstPresetItem in the order of the names passed along, so
    // the first item picks "Groove", the sole entry.
    design->handleGridMenuResult (KPatternGridDesign::firstPresetItem, -1, design->getPresetNames());

    EXPECT_EQ (design->getNumSteps(), 16);
    // Read from the design and not from the tree, which shows that its own lane data has followed
    // the load.
    EXPECT_EQ (design->getLane (0).steps[0], 1.0f);
    EXPECT_EQ (design->getLane (1).steps[1], 1.0f);
    EXPECT_EQ ((float) grid["lane0_step20"], 1.0f); // beyond the loaded steps: kept
    // The snapshot's name property is the preset's name, so loading renames the grid too.
    EXPECT_EQ (grid[IDs::name].toString(), "Groove");
    EXPECT_EQ ((int) grid[IDs::x], 40);
    EXPECT_EQ ((int) grid[IDs::compIndex], 4);
    EXPECT_EQ (grid[IDs::layerID].toString(), "layer-1");
    // Lane 0 is linked to "arpVel" and its single active step comes first; steps without a value
    // are written as 0. The text has 16 entries again, matching the loaded step count.
    EXPECT_EQ (preset()[IDs::arpVel_steps].toString(), "1.0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
    EXPECT_EQ (preset()["drumPad2_steps"].toString(), "0,1.0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
    // Ratchets go to a text of their own with 1 as the resting value, so step 1 with its ratchet
    // of 3 gives "1,3,1" and so on.
    EXPECT_EQ (preset()["drumPad2_ratchets"].toString(), "1,3,1,1,1,1,1,1,1,1,1,1,1,1,1,1");

    // One undo step takes the load back; a name that no longer exists loads nothing.
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Load Pattern Grid Preset");
    // The test's own edits bypassed the undo manager, so this reverts the load and stops at the
    // state just before it: 32 steps and the name "Grid".
    undoLastTransaction();
    EXPECT_EQ ((int) grid[IDs::numSteps], 32);
    EXPECT_EQ (grid[IDs::name].toString(), "Grid");

    const auto before = grid.createCopy();
    design->loadPreset ("Missing");
    EXPECT_TRUE (grid.isEquivalentTo (before));
}

TEST_F (PatternGridCellEditorTest, TheNativePromptGivesTheTextOnlyAfterSave)
{
    // Takes the fake dialogs out, so that getInstance() now opens a real AlertWindow, which the
    // answers below look for.
    ControlDialogs::setInstance (nullptr);

    struct Seen
    {
        juce::String title, initialText;
        int buttons = 0;
    };

    // Answers the next prompt from inside its modal loop; while the returned flag is set, a prompt
    // left open is closed after five seconds, so that a failing test ends.
    const auto answerWith = [] (Seen& seen, const juce::String& text, const juce::String& buttonText)
    {
        // Shared between the timer and the caller, since either may outlast the other. The caller
        // clears it once its prompt has returned; otherwise the first prompt's timer could close a
        // later one.
        auto open = std::make_shared<bool> (true);
        juce::Timer::callAfterDelay (5000,
                                     [open]
                                     {
                                         if (auto* modal = juce::Component::getCurrentlyModalComponent();
                                             *open && modal)
                                             modal->exitModalState (-1);
                                     });
        // Queued before askForText() is called, because that call blocks; the message runs inside
        // the prompt's modal loop.
        juce::MessageManager::callAsync (
            [&seen, text, buttonText]
            {
                // The prompt does not hand out its window, so it is found as the component that is
                // currently modal.
                auto* window =
                    dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
                // ASSERT returns from this callback alone, not from the test. A prompt left open
                // this way is then closed by the timer.
                ASSERT_NE (window, nullptr);
                seen.title = window->getName();
                seen.buttons = window->getNumButtons();
                // Read before the new text goes in, as it would otherwise show the typed text and
                // not the initial one.
                seen.initialText = window->getTextEditorContents ("name");
                window->getTextEditor ("name")->setText (text);

                // An AlertWindow's buttons are among its children, so the wanted one is found by
                // its caption. The click is posted and handled after this callback has returned.
                for (auto* child : window->getChildren())
                    if (auto* button = dynamic_cast<juce::TextButton*> (child);
                        button && button->getButtonText() == buttonText)
                        button->triggerClick();
            });
        return open;
    };

    ControlDialogs::TextPrompt prompt;
    prompt.title = "Save Grid Preset";
    prompt.message = "Enter a name for this pattern:";
    prompt.editorName = "name";
    prompt.initialText = "My Pattern";
    prompt.confirmButton = "Save";
    prompt.cancelButton = "Cancel";

    Seen saved, cancelled;
    auto open = answerWith (saved, "Groove", "Save");
    EXPECT_EQ (ControlDialogs::getInstance().askForText (prompt), std::optional<juce::String> ("Groove"));
    *open = false;
    EXPECT_EQ (saved.title, "Save Grid Preset");
    EXPECT_EQ (saved.initialText, "My Pattern");
    EXPECT_EQ (saved.buttons, 2);

    // A fresh flag for the second prompt; the first one stays false, so the timer still pending
    // from the first prompt cannot touch this window.
    open = answerWith (cancelled, "Other", "Cancel");
    // The typed "Other" is dropped: cancelling gives no value at all, which callers can tell apart
    // from a confirmed empty text.
    EXPECT_EQ (ControlDialogs::getInstance().askForText (prompt), std::nullopt);
    *open = false;
}
