/*
 * Tests how UIEditor turns the project tree into property panels: when it rebuilds, what it shows
 * for a selection, how sections are titled and kept open or closed, and how its parts are laid
 * out. A change of selectedComp on the GUI node marks the editor as needing a rebuild, and its
 * timer callback later does the work once for all the changes since. Some tests call timerCallback
 * or rebuildProperties directly, so they need not wait for the timer.
 */
#include "Designer/UIEditor.h"
#include "TestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>

#include <gtest/gtest.h>

namespace
{
struct UIEditorTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::ValueTree root = createBlankProjectRoot();
    juce::ValueTree guiNode = root.getChildWithName (IDs::GUI);

    juce::ValueTree addComponent (const juce::Identifier& type, int compIndex)
    {
        juce::ValueTree node (type);
        node.setProperty (IDs::compIndex, compIndex, nullptr);
        guiNode.appendChild (node, nullptr);
        return node;
    }
};
} // namespace

TEST_F (UIEditorTest, TenSelectionsInOnePeriodGiveOneRebuild)
{
    UIEditor editor (root);
    editor.timerCallback();
    const auto first = editor.getRebuildCount();
    EXPECT_EQ (first, 1); // needsRebuild starts set

    for (int i = 1; i <= 10; ++i)
        addComponent (IDs::KNOB, i);

    for (int i = 1; i <= 10; ++i)
        guiNode.setProperty (IDs::selectedComp, i, nullptr);

    guiNode.setProperty (IDs::guiW, 900, nullptr); // not a selection
    editor.timerCallback();
    // The callback before this one has already done the pending rebuild, so nothing is left to do
    // here.
    editor.timerCallback();
    EXPECT_EQ (editor.getRebuildCount(), first + 1);
}

TEST_F (UIEditorTest, TheRealTimerCoalescesSelectionsToo)
{
    UIEditor editor (root);
    addComponent (IDs::KNOB, 1);
    addComponent (IDs::BUTTON, 2);
    ASSERT_TRUE (TestSupport::pumpUntil ([&editor] { return editor.getRebuildCount() >= 1; }));
    // Taken after the first rebuild, so later counts are measured from a settled editor. The loop
    // below alternates between 1 and 2, since setting a property to its current value sends no
    // change message.
    const auto settled = editor.getRebuildCount();

    // None of the ten rebuilds at once; the timer's one rebuild follows.
    for (int i = 0; i < 10; ++i)
        guiNode.setProperty (IDs::selectedComp, 1 + i % 2, nullptr);

    // No messages have been dispatched since the loop, so the timer has had no chance to run.
    EXPECT_EQ (editor.getRebuildCount(), settled);
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return editor.getRebuildCount() > settled; }));
    EXPECT_EQ (editor.getRebuildCount(), settled + 1);
}

TEST_F (UIEditorTest, ASelectionOfNoComponentIsResetAndShowsTheFixedSectionsOnly)
{
    addComponent (IDs::KNOB, 1);
    guiNode.setProperty (IDs::selectedComp, 7, nullptr);
    UIEditor editor (root);
    editor.rebuildProperties();

    EXPECT_EQ ((int) guiNode[IDs::selectedComp], 0);
    EXPECT_EQ (editor.getFirstPropertyPanel().getSectionNames(),
               juce::StringArray ({ "Editor Settings", "GUI Settings" }));
    EXPECT_TRUE (editor.needsRebuild.load()); // the reset itself asks for one more
}

TEST_F (UIEditorTest, SectionTitlesFollowTheComponentType)
{
    struct Case
    {
        juce::Identifier type;
        const char* browserMode;
        const char* title;
    };

    // The browser mode is compared with its exact case: preset gives Preset Browser, while Preset
    // and an unset mode give Expansion Browser. LED is titled with its own type name.
    const Case cases[] = {
        { IDs::KNOB, nullptr, "Knob" },
        { IDs::DROPDOWN, nullptr, "Drop Down" },
        { IDs::VUMETER, nullptr, "VU Meter" },
        { IDs::MIDIMETER, nullptr, "Midi Meter" },
        { IDs::PanelContainer, nullptr, "Panel Container" },
        { IDs::GranularVisual, nullptr, "Granular Visual" },
        { IDs::VisualEQ, nullptr, "VisualEQ" },
        { IDs::PluginToolbar, nullptr, "PluginToolbar" },
        { IDs::ASSETBROWSER, nullptr, "Expansion Browser" },
        { IDs::ASSETBROWSER, "Preset", "Expansion Browser" },
        { IDs::ASSETBROWSER, "preset", "Preset Browser" },
        { "LED", nullptr, "LED" },
    };

    for (const auto& c : cases)
    {
        juce::ValueTree node (c.type);

        if (c.browserMode != nullptr)
            node.setProperty (IDs::browserMode, c.browserMode, nullptr);

        EXPECT_EQ (UIEditor::getSectionTitleForComponent (node), c.title) << c.type.toString();
    }

    UIEditor editor (root);
    EXPECT_TRUE (editor.createSectionsForComponent (juce::ValueTree ("LED")).isEmpty());
}

TEST_F (UIEditorTest, OpenStatesAreKeptByTitleAcrossRebuilds)
{
    addComponent (IDs::KNOB, 1);
    UIEditor editor (root);
    editor.rebuildProperties();
    auto& panel = editor.getFirstPropertyPanel();

    panel.setSectionOpen (1, false); // "GUI Settings"
    // Selecting the knob changes which sections are shown, so a state kept by anything but title
    // could land on the wrong one.
    guiNode.setProperty (IDs::selectedComp, 1, nullptr);
    editor.rebuildProperties();
    EXPECT_TRUE (panel.isSectionOpen (0));
    EXPECT_FALSE (panel.isSectionOpen (1));

    editor.setAllSectionsOpen (false);
    EXPECT_FALSE (panel.isSectionOpen (0));
    editor.getShowAllButton().triggerClick();
    // triggerClick posts its click as a message, so the loop has to run before the button acts.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    // Rebuilding once more shows that the click changed the remembered states and not just the
    // open panel.
    editor.rebuildProperties();
    EXPECT_TRUE (panel.isSectionOpen (0));
    EXPECT_TRUE (panel.isSectionOpen (1));
    EXPECT_TRUE (editor.getSectionOpenStates().at ("GUI Settings"));
}

TEST_F (UIEditorTest, LayoutPutsTheButtonRowAboveTheViewport)
{
    UIEditor editor (root);
    editor.setSize (460, 500);
    // Buttons are 100 wide with a gap of 6, so the second starts at 106. The 28 high row and a gap
    // of 4 put the viewport at 32, leaving 500 - 32 = 468.
    EXPECT_EQ (editor.getShowAllButton().getBounds(), juce::Rectangle<int> (0, 0, 100, 28));
    EXPECT_EQ (editor.getCollapseAllButton().getBounds(), juce::Rectangle<int> (106, 0, 100, 28));
    EXPECT_EQ (editor.getViewport().getBounds(), juce::Rectangle<int> (0, 32, 460, 468));
    EXPECT_GE (editor.getFirstPropertyPanel().getHeight(), 468);

    // Too small for the full layout: the second button gets the 150 - 106 = 44 that remain, and
    // the row is cut to the 20 available.
    editor.setSize (150, 20);
    EXPECT_EQ (editor.getCollapseAllButton().getWidth(), 44);
    EXPECT_EQ (editor.getShowAllButton().getHeight(), 20);
}
