/*
 * Checks the top bar and the navigation bar as a user meets them: where they sit, and that their
 * buttons reach the pages, the dock, the designer, the project commands and the preset lists.
 * Clicks are posted messages, so the fixture's click pumps the message loop until the click has
 * been delivered, and a result can be read on the next line. Several tests wrap or remove a bar's
 * callback to count reports or to reach the fallback behind it. File choosers, questions and
 * prompts land in a fake dialogs object, which the test answers itself.
 */
#include "App/MainComponent.h"
#include "Export/ExportDialog.h"
#include "FakeAppDialogs.h"
#include "MainComponentTestAccess.h"
#include "TestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <gtest/gtest.h>

namespace
{
class MainComponentBarsTest : public ::testing::Test
{
protected:
    // The app data file is deleted before the component is built, so settings left by another run
    // cannot decide how the test starts.
    void SetUp() override
    {
        KavrinoAppParameters::locateAppDataFile().deleteFile();
        mc = std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);
    }

    void TearDown() override
    {
        // The component goes first and the file second, so that anything it saves on its way out
        // is removed too.
        mc = nullptr;
        KavrinoAppParameters::locateAppDataFile().deleteFile();
    }

    // This and the next helpers look the object up through mc on each call, so they must not be
    // used once a test has set mc to null.
    AppNavigation& nav() { return *MainComponentTestAccess::navigation (*mc); }
    AppTopBar& topBar() { return *MainComponentTestAccess::topBar (*mc); }
    RightDockPanel& dock() { return *mc->getRightDockPanel(); }
    juce::ValueTree gui() { return mc->getState().getChildWithName (IDs::GUI); }

    static void click (juce::Button& button)
    {
        button.triggerClick();

        // The click is a posted message; one posted after it marks its delivery.
        auto delivered = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([delivered] { delivered->store (true); });
        TestSupport::pumpUntil ([delivered] { return delivered->load(); });
    }

    FakeAppDialogs dialogs;
    std::unique_ptr<MainComponent> mc;
};

// Searches the open top-level windows by type and name and returns null if there is none. The
// pointer does not own the window and goes stale when the window closes.
juce::DialogWindow* findExportPluginWindow()
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* window = dynamic_cast<juce::DialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (window->getName() == "Export Plugin")
                return window;

    return nullptr;
}
} // namespace

//==============================================================================
TEST_F (MainComponentBarsTest, TheBarsSitBelowTheMenuBarAcrossTheWholeWidth)
{
    struct Case
    {
        int width, page;
    };

    for (const auto& c :
         { Case{ 1500, MainComponent::homePageNumber }, Case{ 1500, MainComponent::sampleEditorPage },
           Case{ 360, MainComponent::guiDesignerPage }, Case{ 360, MainComponent::settingsPage } })
    {
        SCOPED_TRACE (juce::String (c.width) + " page " + juce::String (c.page));
        mc->setSize (c.width, 900);
        mc->setPage (c.page);
        // The bars stack without gaps: the top bar runs from 28 to 68 and the navigation from 68
        // to 118, at a width of 360 as well as 1500.
        EXPECT_EQ (topBar().getBounds(), juce::Rectangle<int> (0, 28, c.width, 40));
        EXPECT_EQ (nav().getBounds(), juce::Rectangle<int> (0, 68, c.width, 50));
        EXPECT_TRUE (topBar().isVisible());
        EXPECT_TRUE (nav().isVisible());
        // In front of the pages, so no page covers them.
        EXPECT_GT (mc->getIndexOfChildComponent (&nav()),
                   mc->getIndexOfChildComponent (mc->getGUIDesigner()));
        EXPECT_EQ (nav().getTestButton().getRight(), c.width - 10);
    }
}

TEST_F (MainComponentBarsTest, PageButtonsSwitchPagesAndTheDockSwitchesTheButtonSilently)
{
    for (int i = 0; i < nav().getPageButtons().size(); ++i)
    {
        click (*nav().getPageButtons()[i]);
        EXPECT_EQ (mc->getCurrentPage(), AppNavigation::getPageForButton (i)) << i;
    }
    // The last button belongs to the settings page, so this is where the loop must have ended. The
    // highlight checks below start from it.
    EXPECT_EQ (mc->getCurrentPage(), MainComponent::settingsPage);

    int reports = 0;
    const auto original = nav().onPageSelected;
    // The wrapper counts and then passes the call on to a copy of the original, so page changes
    // keep working while they are counted.
    nav().onPageSelected = [&reports, original] (AppNavigation::Page page)
    {
        ++reports;
        original (page);
    };

    // The dock's page request lights the page's button without reporting it back.
    mc->showEditorPageFromDock (3);
    EXPECT_EQ (mc->getCurrentPage(), MainComponent::fxEditorPage);
    EXPECT_TRUE (nav().getPageButtons()[3]->getToggleState());
    EXPECT_FALSE (nav().getPageButtons().getLast()->getToggleState());
    EXPECT_EQ (reports, 0);

    // A page change by other means moves the highlight too; the marketplace has no button.
    mc->setPage (MainComponent::synthEditorPage);
    EXPECT_TRUE (nav().getPageButtons()[4]->getToggleState());
    EXPECT_FALSE (nav().getPageButtons()[3]->getToggleState());
    mc->setPage (MainComponent::marketplacePage);
    // With no button for the page, the highlight has to go out completely and not stay on the
    // button used last.
    for (auto* button : nav().getPageButtons())
        EXPECT_FALSE (button->getToggleState()) << button->getButtonText();
    EXPECT_EQ (reports, 0);
}

TEST_F (MainComponentBarsTest, ConnectArmsTheDockForTheEditorOfThePageShown)
{
    struct Case
    {
        int page;
        RightDockPanel::ConnectMode target;
    };

    const Case cases[] = { { MainComponent::fxEditorPage, RightDockPanel::fxEditor },
                           { MainComponent::synthEditorPage, RightDockPanel::synthEditor },
                           { MainComponent::sampleEditorPage, RightDockPanel::sampleEditor },
                           // The others serve the dock's shown tab, here the UI Editor's.
                           { MainComponent::guiDesignerPage, RightDockPanel::synthEditor },
                           { MainComponent::homePageNumber, RightDockPanel::synthEditor } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.page);
        mc->setPage (c.page);
        click (nav().getConnectButton());
        EXPECT_TRUE (dock().isConnectArmed());
        EXPECT_EQ (dock().getConnectTarget(), c.target);

        // The second click disarms again, so each case starts from the same state and the button
        // is shown to work in both directions.
        click (nav().getConnectButton());
        EXPECT_FALSE (dock().isConnectArmed());
    }
}

TEST_F (MainComponentBarsTest, ConnectTurnsOffSilentlyWhenALinkIsMade)
{
    juce::ValueTree knob (IDs::KNOB);
    knob.setProperty (IDs::linkID, "gain", nullptr);
    gui().appendChild (knob, nullptr);
    // Selects the knob, because a parameter click links the selected component. The index is read
    // after the knob has joined the tree.
    gui().setProperty (IDs::selectedComp, knob[IDs::compIndex], nullptr);
    mc->setPage (MainComponent::synthEditorPage);

    int reports = 0;
    const auto original = nav().onConnectArmChanged;
    nav().onConnectArmChanged = [&reports, original] (bool armed)
    {
        ++reports;
        original (armed);
    };

    click (nav().getConnectButton());
    ASSERT_EQ (reports, 1);
    ASSERT_TRUE (dock().isConnectArmed());

    dock().onParameterClicked ("filterCutoff");
    // ValueTree handles share their data, so the local knob shows the change made by the dock: its
    // link goes from gain to filterCutoff.
    EXPECT_EQ (knob[IDs::linkID].toString(), "filterCutoff");
    EXPECT_FALSE (dock().isConnectArmed());
    EXPECT_FALSE (nav().getConnectButton().getToggleState());
    // A report might arrive as a posted message, so the loop runs for a while before the count is
    // compared. It must still be 1, from arming.
    TestSupport::pumpMessages (30);
    EXPECT_EQ (reports, 1) << "switching the button off reports nothing";
}

TEST_F (MainComponentBarsTest, OutlinesAndTestTogglesReachTheDesigner)
{
    auto* canvas = mc->getGUIDesigner()->getGUIView();
    ASSERT_NE (canvas, nullptr);
    EXPECT_TRUE (canvas->showConnectedOutlines()) << "the toggle starts on";

    click (nav().getOutlinesButton());
    EXPECT_FALSE (canvas->showConnectedOutlines());

    // A reload rebuilds the canvas; the new one follows the toggle too.
    mc->reloadSampler();
    // The view is fetched again because the reload replaced it; the canvas pointer taken above
    // must not be used from here on.
    ASSERT_NE (mc->getGUIDesigner()->getGUIView(), nullptr);
    EXPECT_FALSE (mc->getGUIDesigner()->getGUIView()->showConnectedOutlines());
    click (nav().getOutlinesButton());
    EXPECT_TRUE (mc->getGUIDesigner()->getGUIView()->showConnectedOutlines());

    mc->setPage (MainComponent::guiDesignerPage);
    click (nav().getTestButton());
    EXPECT_TRUE (mc->getGUIDesigner()->getTestModeButton().getToggleState());
    click (nav().getTestButton());
    EXPECT_FALSE (mc->getGUIDesigner()->getTestModeButton().getToggleState());
}

TEST_F (MainComponentBarsTest, TopBarButtonsRunTheProjectCommands)
{
    click (topBar().getOpenButton());
    ASSERT_EQ (dialogs.requests.size(), 1u);
    EXPECT_FALSE (dialogs.requests.back().forSaving);
    // An empty answer stands for a chooser that was cancelled. The list of requests keeps growing,
    // so the save request below is the second entry.
    dialogs.answerChooser ({});

    // An untitled project is saved through the save-as chooser.
    click (topBar().getSaveButton());
    ASSERT_EQ (dialogs.requests.size(), 2u);
    EXPECT_TRUE (dialogs.requests.back().forSaving);
    dialogs.answerChooser ({});

    // New asks first when there are unsaved changes.
    mc->getAppParameters().projectDirty = true;
    click (topBar().getNewButton());
    EXPECT_EQ (dialogs.questionsAsked, 1);
    // Cancel leaves the project as it was, so the export step that follows still has the same
    // component to work with.
    dialogs.answerQuestion (AppDialogs::cancel);

    click (topBar().getExportButton());
    auto* manager = mc->getExportManager();
    ASSERT_NE (manager, nullptr);
    EXPECT_EQ (manager->getState(), ExportManager::Configuring);
    EXPECT_EQ (findExportPluginWindow(), nullptr) << "the export manager's window, not the fallback";
    manager->handleSettingsResult (0);
}

TEST_F (MainComponentBarsTest, ExportWithoutCallbackOpensTheExportPluginWindow)
{
    ASSERT_EQ (findExportPluginWindow(), nullptr);
    // Without the callback the bar opens a window of its own. The export manager is then not
    // involved, which is why it must still be Idle at the end.
    topBar().onExportPlugin = nullptr;
    click (topBar().getExportButton());

    auto* window = findExportPluginWindow();
    ASSERT_NE (window, nullptr);
    auto* dialog = dynamic_cast<ExportDialog*> (window->getContentComponent());
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getMainComponent(), mc.get());
    EXPECT_EQ (dialog->getWidth(), 800);
    EXPECT_EQ (dialog->getHeight(), 600);
    EXPECT_TRUE (window->isResizable());
    EXPECT_FALSE (window->isUsingNativeTitleBar());
    EXPECT_EQ (mc->getExportManager()->getState(), ExportManager::Idle);

    // Escape closes it, and the window goes with its dialog.
    juce::Component::SafePointer<juce::Component> dialogAlive (dialog);
    EXPECT_TRUE (
        static_cast<juce::Component*> (window)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    TestSupport::pumpUntil (
        [&] { return findExportPluginWindow() == nullptr && dialogAlive.getComponent() == nullptr; });
    EXPECT_EQ (findExportPluginWindow(), nullptr);
    EXPECT_EQ (dialogAlive.getComponent(), nullptr);
}

TEST_F (MainComponentBarsTest, TheExportDialogForgetsAMainComponentThatIsGone)
{
    topBar().onExportPlugin = nullptr;
    click (topBar().getExportButton());
    auto* window = findExportPluginWindow();
    ASSERT_NE (window, nullptr);
    auto* dialog = dynamic_cast<ExportDialog*> (window->getContentComponent());
    ASSERT_NE (dialog, nullptr);

    // The window is not a child of the component and outlives it. The dialog therefore has to
    // answer null here and not keep a pointer to a destroyed object.
    mc = nullptr;
    EXPECT_EQ (dialog->getMainComponent(), nullptr);
    // The window is still open, so the test deletes it. Pumping afterwards delivers messages that
    // were still waiting when it went.
    delete window;
    TestSupport::pumpMessages (30);
}

TEST_F (MainComponentBarsTest, TheDesignerAndSampleEditorPresetBarsAskAndShareOneList)
{
    auto& designerBar = mc->getGUIDesigner()->getPresetManager();
    auto& sampleBar = mc->getMappingEditor()->getPresetManager();
    auto shown = [] (PresetManager& bar) { return bar.getPresetBox().getText(); };

    // Adds through one bar and removes through the other, so each is seen both making a change and
    // following one made elsewhere.
    click (sampleBar.getAddButton());
    ASSERT_TRUE (dialogs.answerText (true, "Lead"));

    EXPECT_EQ (shown (designerBar), "Lead");
    EXPECT_EQ (shown (sampleBar), "Lead");

    click (designerBar.getRemoveButton());
    ASSERT_FALSE (dialogs.alerts.empty());
    EXPECT_EQ (dialogs.alerts.back().title, "Remove \"Lead\" preset?");
    ASSERT_TRUE (dialogs.answerAlert (1));

    for (auto* bar : { &designerBar, &sampleBar })
    {
        // The list went from one preset to two with Lead and is back to one, and both bars must
        // have moved on to the preset that remains.
        EXPECT_EQ (bar->getPresetBox().getNumItems(), 1);
        EXPECT_NE (shown (*bar), "Lead");
    }
}
