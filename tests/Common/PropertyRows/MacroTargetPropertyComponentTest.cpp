/*
 * Exercises a property row whose button sums up the macro targets stored under a control's tree
 * and opens a builder for editing them. The fixture holds the control and GUI trees, and the tests
 * build rows on them, change the target nodes and read back the button's text and tooltip. The
 * builder is reached through an opener function set on the class itself, so it is shared by all
 * rows and must be put back after a test. The last test follows a click into that opener and keeps
 * the refresh callback it receives beyond the row's life.
 */
#include "Common/PropertyRows/MacroTargetPropertyComponent.h"

#include "App/ControlValueRouter.h"
#include "PropertyRowWindow.h"

#include <Parameters/Identifiers.h>

#include <gtest/gtest.h>

namespace
{
juce::ValueTree macroRowTarget (const juce::String& parameterID)
{
    juce::ValueTree target (IDs::MacroTarget);
    target.setProperty (IDs::parameterID, parameterID, nullptr);
    return target;
}

class MacroTargetPropertyComponentTest : public ::testing::Test
{
protected:
    // The opener is static and the click test's lambda captures locals by reference, so leaving it
    // set would let a later click write to variables that are gone.
    void TearDown() override { MacroTargetPropertyComponent::setBuilderOpener (nullptr); }

    // Replaces the whole list, so one case's targets don't carry over to the next. With no ids the
    // MacroTargets node still exists but is empty.
    void setTargets (std::initializer_list<const char*> ids)
    {
        auto targets = control.getOrCreateChildWithName (IDs::MacroTargets, nullptr);
        targets.removeAllChildren (nullptr);

        for (const auto* id : ids)
            targets.appendChild (macroRowTarget (id), nullptr);
    }

    juce::ValueTree control{ IDs::KNOB }, gui{ IDs::GUI };
};

TEST_F (MacroTargetPropertyComponentTest, TheButtonSumsUpTheTargets)
{
    struct Case
    {
        std::initializer_list<const char*> ids;
        const char* text;
        const char* tooltip;
    };

    // The number in brackets counts all targets, but only those with an id are named. The text
    // names the first two and adds the rest as +n: five targets with three ids give (5), two names
    // and +1. The tooltip lists all the names, or says there are none.
    const Case cases[] = {
        { {}, "Add Macro Target", "No macro targets" },
        { { "filterCutoff" }, "Edit Targets (1): Filter Cutoff", "Filter Cutoff" },
        { { "filterCutoff", "Reverb Mix" },
          "Edit Targets (2): Filter Cutoff, Reverb Mix",
          "Filter Cutoff, Reverb Mix" },
        { { "filterCutoff", "reverbMix", "delayMix" },
          "Edit Targets (3): Filter Cutoff, Reverb Mix +1",
          "Filter Cutoff, Reverb Mix, Delay Mix" },
        { { "", "" }, "Edit Targets (2)", "No macro targets" },
        { { "", "myOwnId", "", "delayMix", "gain" },
          "Edit Targets (5): myOwnId, Delay Mix +1",
          "myOwnId, Delay Mix, Gain" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        setTargets (c.ids);
        MacroTargetPropertyComponent row (control, gui);

        EXPECT_EQ (row.getButton().getButtonText(), juce::String (c.text));
        EXPECT_EQ (row.getButton().getTooltip(), juce::String (c.tooltip));
    }

    // Step and pattern lane ids get the router's own wording, so the row and the router can't
    // describe one target differently.
    EXPECT_EQ (describeMacroTarget ("seqLane:3:step:4"),
               ControlValueRouter::describeStepSequencerTarget ("seqLane:3:step:4"));
    EXPECT_EQ (describeMacroTarget ("patternLane:2:0"),
               ControlValueRouter::describePatternGridTarget ("patternLane:2:0"));
}

TEST_F (MacroTargetPropertyComponentTest, TheRowFollowsATargetsChildAddedLaterAndItsEdits)
{
    MacroTargetPropertyComponent row (control, gui);
    EXPECT_EQ (row.getPreferredHeight(), 25);
    EXPECT_EQ (row.getName(), "Macro Targets");
    EXPECT_EQ (row.getButton().getButtonText(), "Add Macro Target");

    // The list is filled before it is attached, so the row hears of it only through the control's
    // new child and must then read what is already inside.
    juce::ValueTree targets (IDs::MacroTargets);
    targets.appendChild (macroRowTarget ("filterCutoff"), nullptr);
    control.appendChild (targets, nullptr);
    EXPECT_EQ (row.getButton().getButtonText(), "Edit Targets (1): Filter Cutoff");

    targets.getChild (0).setProperty (IDs::parameterID, "reverbMix", nullptr);
    EXPECT_EQ (row.getButton().getButtonText(), "Edit Targets (1): Reverb Mix");

    targets.appendChild (macroRowTarget ("delayMix"), nullptr);
    // The order is now reverbMix, delayMix; moving index 1 to 0 puts delayMix first, and the text
    // must follow the order as well as the content.
    targets.moveChild (1, 0, nullptr);
    EXPECT_EQ (row.getButton().getButtonText(), "Edit Targets (2): Delay Mix, Reverb Mix");

    targets.removeChild (0, nullptr);
    EXPECT_EQ (row.getButton().getButtonText(), "Edit Targets (1): Reverb Mix");

    // A control without a node shows no targets and never fails.
    MacroTargetPropertyComponent none ({}, {});
    EXPECT_EQ (none.getButton().getButtonText(), "Add Macro Target");
}

TEST_F (MacroTargetPropertyComponentTest, AClickOpensTheBuilderWhoseRefreshOutlivesNoRow)
{
    juce::ValueTree openedFor, openedGui;
    std::function<void()> refreshRow;
    MacroTargetPropertyComponent::setBuilderOpener (
        [&] (const juce::ValueTree& node, const juce::ValueTree& guiTree, std::function<void()> refresh)
        {
            openedFor = node;
            openedGui = guiTree;
            refreshRow = std::move (refresh);
        });

    auto row = std::make_unique<MacroTargetPropertyComponent> (control, gui);
    {
        PropertyRowWindow window (*row, 400);
        // The button takes the right 248 of 400 pixels, from x = 152, less 2 on each side: 244 by
        // 21 at (154, 2).
        EXPECT_EQ (row->getButton().getBounds(), juce::Rectangle<int> (400 - 248, 0, 248, 25).reduced (2));

        // triggerClick only posts the click, so messages have to run before the opener is called.
        row->getButton().triggerClick();
        TestSupport::pumpUntil ([&] { return refreshRow != nullptr; });
    }
    ASSERT_TRUE (refreshRow != nullptr);
    EXPECT_EQ (openedFor, control);
    EXPECT_EQ (openedGui, gui);

    // The builder calls back after its edits.
    row->getButton().setButtonText ("stale");
    refreshRow();
    EXPECT_EQ (row->getButton().getButtonText(), "Add Macro Target");

    row.reset();
    // The row is gone but the builder may still hold its callback, so this call must do nothing
    // instead of reaching into the deleted row.
    refreshRow();
}
} // namespace
