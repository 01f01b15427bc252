#include "App/MainComponent.h"
#include "App/MainWindow.h"
#include "Canvas/CanvasDesigns.h"
#include "Canvas/GUIView.h"
#include "Designer/GUIDesigner.h"
#include "FakeAppDialogs.h"
#include "FakeAudioDevice.h"
#include "MainComponentTestAccess.h"
#include "MainWindowAsUser.h"
#include "OpenMenuWindow.h"
#include "TestSupport.h"

#include <Engine/AudioModuleManager.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/TreeValues.h>
#include <gtest/gtest.h>

/*
    A new user starts an effect from the File menu's FX templates: the real main window on the
    fake audio device, the menu opened with a click on the bar and walked with the keys.
*/
namespace
{
// An open menu closes itself when another program's window takes the focus.
[[maybe_unused]] const bool fxTemplatesAsUserOnItsOwnDisplay =
    TestSupport::needsOwnDisplay ("FXTemplatesAsUser");

class FXTemplatesAsUser : public MainWindowAsUser
{
protected:
    /** Clicks the bar's first menu, "File"; its open window, or null. */
    juce::Component* openFileMenu()
    {
        auto* bar = mc->getMenuBar();
        if (bar == nullptr)
            return nullptr;

        const juce::Point<int> at (8, bar->getHeight() / 2);
        mouse (*bar, at, {});
        mouse (*bar, at, juce::ModifierKeys::leftButtonModifier);
        mouse (*bar, at, {});
        return findOpenMenuWindow();
    }
};
} // namespace

//==============================================================================
TEST_F (FXTemplatesAsUser, SimpleDelayFromTheFileMenuOpensTheFXEditorWithItsLayout)
{
    auto* fileMenu = openFileMenu();
    ASSERT_NE (fileMenu, nullptr);
    auto* templatesMenu = openSubmenu (*fileMenu, "FX Templates");
    ASSERT_NE (templatesMenu, nullptr);
    ASSERT_TRUE (walkMenuDownTo (*templatesMenu, "Simple Delay"));
    templatesMenu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

    // A new project has nothing unsaved: no question, straight to the FX editor.
    ASSERT_TRUE (
        TestSupport::pumpUntil ([&] { return mc->getCurrentPage() == (int) MainComponent::fxEditorPage; }));
    EXPECT_EQ (dialogs.questionsAsked, 0);

    auto* designer = mc->getGUIDesigner();
    ASSERT_NE (designer, nullptr);
    const auto gui = mc->getState().getChildWithName (IDs::GUI);
    juce::ValueTree title;
    ASSERT_TRUE (TestSupport::pumpUntil (
        [&]
        {
            title = gui.getChildWithProperty (IDs::text, "DELAY");
            return title.isValid();
        }));

    // The title and four linked controls, shown on the page's designer.
    auto& designs = designer->getGUIView()->getDesigns();
    auto* titleComponent = designs.findComponentForNode (title);
    ASSERT_NE (titleComponent, nullptr);
    EXPECT_TRUE (titleComponent->isShowing());

    juce::StringArray controls;
    for (const auto& child : gui)
    {
        if (isGuiBookkeepingNode (child) || ! child.hasProperty (IDs::linkID))
            continue;

        controls.add (child.getType().toString());
        auto* shown = designs.findComponentForNode (child);
        ASSERT_NE (shown, nullptr) << child.getType().toString();
        EXPECT_TRUE (shown->isShowing()) << child.getType().toString();
    }
    EXPECT_EQ (controls, juce::StringArray ({ "KNOB", "KNOB", "KNOB", "FADER" }));
    EXPECT_EQ (mc->getAudioModuleManager()->engineMode.load(), 3);
    EXPECT_TRUE (mc->getAppParameters().getTitleBarText().endsWith ("*"));
}
