/*
 * Checks that two preset panels over one instrument stay in step with it and with each other. The
 * tests use build() to fill a ValueTree with named presets and attach both panels, then act
 * through a panel or on the tree itself. Results are read back from the tree, the parameters and
 * both combo boxes. Dialog requests land in a shared fake that the test answers, and triggered
 * clicks arrive through the message loop, so it must be pumped before their effects can be
 * checked.
 */
#include "Expansions/PresetManager.h"
#include "App/FakeAppDialogs.h"
#include "TestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/InstrumentParameters.h>
#include <Parameters/KUndoManager.h>
#include <gtest/gtest.h>

namespace
{
/** Waits until every message posted before the call has been handled. */
void drainBarMessages()
{
    bool done = false;
    // Messages are handled in posting order, so once this callback runs the earlier ones are done.
    // It suits tests that expect no change and so have no effect to wait for.
    juce::MessageManager::callAsync ([&done] { done = true; });
    TestSupport::pumpUntil ([&done] { return done; });
}

juce::StringArray presetBoxTexts (juce::ComboBox& box)
{
    juce::StringArray texts;
    for (int i = 0; i < box.getNumItems(); ++i)
        texts.add (box.getItemText (i));
    return texts;
}

class PresetManagerTest : public ::testing::Test
{
protected:
    // The undo manager is one shared instance, so steps left by an earlier test would show up in
    // the undo checks here.
    void SetUp() override { KUndoManager::getInstance()->clearUndoHistory(); }

    // An instrument with the named presets, the given one selected, and two bars over it.
    void build (const juce::StringArray& names, int selected = 0)
    {
        // Setup writes pass no undo manager, which keeps them out of the history the tests
        // inspect.
        instrument.setProperty (IDs::selectedPresetIndex, selected, nullptr);

        for (const auto& name : names)
        {
            auto preset = createDefaultPresetState (name);
            preset.appendChild (createDefaultLayerState (0, "Default Layer"), nullptr);
            instrument.appendChild (preset, nullptr);
        }

        parameters = std::make_unique<InstrumentParameters> (instrument);

        for (auto& bar : bars)
        {
            bar = std::make_unique<PresetManager> (*parameters);
            bar->setDialogs (&dialogs);
            // The layout test relies on this size: three rows of 25 pixels, and four button cells
            // of 100.
            bar->setSize (400, 75);
        }
    }

    juce::StringArray childNames() const
    {
        juce::StringArray names;
        for (const auto& child : instrument)
            names.add (child[IDs::presetName].toString());
        return names;
    }

    /** Both bars list these names with this preset shown. */
    void expectBarsShow (const juce::StringArray& names, int selected)
    {
        for (auto& bar : bars)
        {
            EXPECT_EQ (presetBoxTexts (bar->getPresetBox()), names);
            // Item ids are the preset index plus one, because a ComboBox reserves id 0 for no
            // selection: preset 2 shows as id 3.
            EXPECT_EQ (bar->getPresetBox().getSelectedId(), selected + 1);
        }
    }

    juce::ValueTree instrument{ IDs::INSTRUMENT };
    std::unique_ptr<InstrumentParameters> parameters;
    FakeAppDialogs dialogs;
    std::unique_ptr<PresetManager> bars[2]; // after the instrument, so they go first
};
} // namespace

TEST_F (PresetManagerTest, BuildsTheTitleBoxAndButtonsInARowOfQuarters)
{
    build ({ "Init", "Pad" }, 1);
    auto& bar = *bars[0];

    EXPECT_EQ (bar.getTitle().getText(), "Preset Manager");
    EXPECT_TRUE (bar.getTitle().getFont().isBold());
    expectBarsShow ({ "Init", "Pad" }, 1);

    EXPECT_EQ (bar.getTitle().getBounds(), juce::Rectangle<int> (0, 0, 400, 25));
    EXPECT_EQ (bar.getPresetBox().getBounds(), juce::Rectangle<int> (0, 25, 400, 25));
    juce::Button* row[] = { &bar.getAddButton(), &bar.getRemoveButton(), &bar.getMoveDownButton(),
                            &bar.getMoveUpButton() };
    const juce::StringArray texts{ "Add Preset", "Remove Preset", "Move Down", "Move Up" };

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (row[i]->getButtonText(), texts[i]);
        // Each button sits 2 pixels inside its 100 by 25 cell. For i = 2 the cell starts at (200,
        // 50), so the button starts at (202, 52) and measures 96 by 21.
        EXPECT_EQ (row[i]->getBounds(), juce::Rectangle<int> (i * 100 + 2, 52, 96, 21));
    }
}

TEST_F (PresetManagerTest, AnAddInOnePanelSelectsTheNewPresetInEveryPanel)
{
    build ({ "Init", "Pad" });

    bars[0]->getAddButton().triggerClick();
    TestSupport::pumpUntil ([&] { return ! dialogs.textRequests.empty(); });

    ASSERT_EQ (dialogs.textRequests.size(), 1u);
    const auto& request = dialogs.textRequests.back();
    EXPECT_EQ (request.title, "Add new preset?");
    EXPECT_EQ (request.message, "Enter preset name below");
    EXPECT_EQ (request.text, "New Preset");
    EXPECT_EQ (request.editorName, "Preset name");
    EXPECT_TRUE (request.editorLabel.isEmpty());
    EXPECT_EQ (request.okButtonText, "Add Preset");
    EXPECT_EQ (request.icon, juce::MessageBoxIconType::WarningIcon);

    // Nothing is pumped after the answer, so the add, the selection and both refreshes must be
    // finished when answerText() returns.
    ASSERT_TRUE (dialogs.answerText (true, "Lead"));

    EXPECT_EQ (childNames(), juce::StringArray ({ "Init", "Pad", "Lead" }));
    EXPECT_EQ (parameters->getSelectedPresetIndex(), 2);
    expectBarsShow ({ "Init", "Pad", "Lead" }, 2);
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Select Preset");
}

TEST_F (PresetManagerTest, CancellingEitherConfirmationChangesNothing)
{
    build ({ "Init", "Lead" }, 1);

    bars[0]->confirmAddPreset();
    ASSERT_TRUE (dialogs.answerText (false, "Ignored"));

    bars[1]->confirmRemovePreset();
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    ASSERT_TRUE (dialogs.pressAlertKey (juce::KeyPress (juce::KeyPress::escapeKey)));

    drainBarMessages();
    EXPECT_EQ (childNames(), juce::StringArray ({ "Init", "Lead" }));
    expectBarsShow ({ "Init", "Lead" }, 1);
}

TEST_F (PresetManagerTest, RemovalAsksByNameAndDropsThePresetFromEveryPanel)
{
    build ({ "Init", "Pad", "Lead" }, 2);
    auto& history = *KUndoManager::getInstance();
    // Puts an undoable step in the history first, so the test can tell whether the removal drops
    // it.
    beginUndoTransaction ("Earlier Edit");
    instrument.setProperty (IDs::instrumentName, "Keys", &history);

    bars[1]->getRemoveButton().triggerClick();
    TestSupport::pumpUntil ([&] { return ! dialogs.alerts.empty(); });

    ASSERT_EQ (dialogs.alerts.size(), 1u);
    const auto& alert = dialogs.alerts.back();
    EXPECT_EQ (alert.title, "Remove \"Lead\" preset?");
    EXPECT_EQ (alert.message, "Warning: this step cannot be undone");
    EXPECT_EQ (alert.icon, juce::MessageBoxIconType::WarningIcon);
    ASSERT_EQ (alert.buttons.size(), 2u);
    EXPECT_EQ (alert.buttons[0].text, "Cancel");
    EXPECT_EQ (alert.buttons[0].result, 0);
    EXPECT_EQ (alert.buttons[1].text, "Remove Preset");
    EXPECT_EQ (alert.buttons[1].result, 1);
    // Return must not press a button here, so a stray Enter cannot confirm the removal.
    EXPECT_FALSE (dialogs.pressAlertKey (juce::KeyPress (juce::KeyPress::returnKey)));

    ASSERT_TRUE (dialogs.answerAlert (1));

    EXPECT_EQ (childNames(), juce::StringArray ({ "Init", "Pad" }));
    expectBarsShow ({ "Init", "Pad" }, 1);
    // The re-clamped selection is the only step left: the removal dropped the rest.
    EXPECT_EQ (history.getUndoDescription(), "Select Preset");
    undoLastTransaction();
    // With the selection step undone nothing remains, so "Earlier Edit" is gone from the history.
    // Its value stays: the name is still "Keys" and can no longer be undone.
    EXPECT_FALSE (history.canUndo());
    EXPECT_EQ (instrument[IDs::instrumentName].toString(), "Keys");
}

TEST_F (PresetManagerTest, WithOnePresetRemovalOpensNothing)
{
    build ({ "Init" });

    bars[0]->getRemoveButton().triggerClick();
    drainBarMessages();
    // Calling the method directly bypasses the button, so the refusal must not depend on the
    // button alone.
    bars[1]->confirmRemovePreset();

    EXPECT_TRUE (dialogs.alerts.empty());
    EXPECT_EQ (childNames(), juce::StringArray ({ "Init" }));
}

TEST_F (PresetManagerTest, ARenameElsewhereRefreshesEveryPanel)
{
    build ({ "Init", "Pad" }, 1);

    // Writes to the tree behind the panels' backs. The check follows without pumping, so the
    // refresh must happen during the property change, and it must keep preset 1 selected.
    instrument.getChild (0).setProperty (IDs::presetName, "Bass", nullptr);

    expectBarsShow ({ "Bass", "Pad" }, 1);
}

TEST_F (PresetManagerTest, ChoosingInTheBoxSelectsThePresetAsOneStep)
{
    build ({ "Init", "Pad", "Lead" });

    bars[0]->getPresetBox().setSelectedId (3, juce::sendNotificationSync);

    EXPECT_EQ (parameters->getSelectedPresetIndex(), 2);
    // ValueTree equality means the same underlying node, so a copy with equal contents would fail.
    EXPECT_EQ (parameters->getSelectedPreset()->getState(), instrument.getChild (2));
    expectBarsShow ({ "Init", "Pad", "Lead" }, 2);
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Select Preset");
}

TEST_F (PresetManagerTest, MovesShiftTheSelectedPresetAndDoNothingAtTheEnds)
{
    struct Case
    {
        int selected;
        bool down;
        juce::StringArray order;
        int selectedAfter;
    };

    // The selection follows the moved preset: with index 0 moving down, A passes B, the order
    // becomes B, A, C and the selected index becomes 1.
    const Case cases[] = {
        { 0, false, { "A", "B", "C" }, 0 }, // up at the top
        { 2, true, { "A", "B", "C" }, 2 },  // down at the bottom
        { 0, true, { "B", "A", "C" }, 1 },
        { 2, false, { "A", "C", "B" }, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.selected) + (c.down ? " down" : " up"));
        // The panels refer to the parameters, so they are destroyed first. The tree is replaced
        // too, since build() appends and would otherwise leave six presets in the second case.
        bars[0] = nullptr;
        bars[1] = nullptr;
        parameters = nullptr;
        instrument = juce::ValueTree (IDs::INSTRUMENT);
        build ({ "A", "B", "C" }, c.selected);

        auto& bar = *bars[0];
        (c.down ? bar.getMoveDownButton() : bar.getMoveUpButton()).triggerClick();
        TestSupport::pumpUntil (
            [&]
            {
                return parameters->getSelectedPresetIndex() == c.selectedAfter &&
                       parameters->getPresetNames() == c.order;
            });
        // In the two end cases the condition above already holds before the click is handled, so
        // the wait can end early. Draining makes sure the click has really run.
        drainBarMessages();

        EXPECT_EQ (childNames(), c.order);
        EXPECT_EQ (parameters->getSelectedPresetIndex(), c.selectedAfter);
        expectBarsShow (c.order, c.selectedAfter);
    }
}
