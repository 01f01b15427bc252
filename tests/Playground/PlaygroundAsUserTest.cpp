/*
 * Runs two complete journeys through the program's main window, from the navigation bar to a
 * finished result. The first scans for a fixture synth, loads it, captures a key range and sends
 * it to the sample editor; the second exports a project as a plug-in and loads it into the
 * Playground. Clicks start work that goes on in later messages, so each stage waits for a visible
 * state before the next begins. Widgets are reached through test access helpers or looked up among
 * a component's children.
 */
#include "App/FindButton.h"
#include "Export/ExportEnded.h"
#include "PlaygroundFixturePlugins.h"
#include "PlaygroundPageTestAccess.h"
#include "TestSupport.h"

#include "App/MainWindowAsUser.h"
#include "Export/ExportManager.h"
#include "ExportFixtureProject.h"
#include "Mapping/MappingEditor.h"

#include <gtest/gtest.h>

namespace
{
using Access = PlaygroundPageTestAccess;

/** The program's window with the Playground reached through the navigation bar, clicked as a user
    clicks; the fixture plug-ins sit in the test HOME's VST3 folder. */
class PlaygroundAsUser : public MainWindowAsUser
{
protected:
    /** A press and release at the middle of the component, through the window. */
    void click (juce::Component& on)
    {
        // A fatal assertion leaves only this helper, not the test that called it, so a failed
        // click is recorded while the caller carries on.
        ASSERT_TRUE (on.isShowing()) << on.getName();
        ASSERT_FALSE (on.getLocalBounds().isEmpty()) << on.getName();
        const auto centre = on.getLocalBounds().getCentre();
        // The first event has no button down and only brings the pointer to the spot; the second
        // presses, and the third releases by dropping the button again.
        mouse (on, centre, {});
        mouse (on, centre, juce::ModifierKeys::leftButtonModifier);
        mouse (on, centre, {});
        // Lets the messages that the click has queued run before the caller looks at the result.
        TestSupport::pumpMessages (20);
    }

    // Finds the button by the page it leads to and not by its label. Null means there is no
    // navigation bar or no such button.
    juce::Button* playgroundNavigationButton()
    {
        auto* navigation = MainComponentTestAccess::navigation (*mc);
        if (navigation == nullptr)
            return nullptr;
        const auto& buttons = navigation->getPageButtons();
        for (int i = 0; i < buttons.size(); ++i)
            if (AppNavigation::getPageForButton (i) == AppNavigation::playground)
                return buttons[i];
        return nullptr;
    }

    // Searches the main component's direct children; null when the page is not among them.
    Playground* page()
    {
        for (auto* child : mc->getChildren())
            if (auto* found = dynamic_cast<Playground*> (child))
                return found;
        return nullptr;
    }
};
} // namespace

TEST_F (PlaygroundAsUser, RendersAKeyRangeThroughTheOneShotMakerAndSendsItToTheSampleEditor)
{
    const auto vst3 = PlaygroundFixturePlugins::freshUserVST3Folder();
    // With one plug-in staged in a fresh folder, the scan has to report exactly one.
    PlaygroundFixturePlugins::stage (vst3, "Sine Keys", true);
    juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Kavrino One Shot Captures")
        .deleteRecursively();

    auto* toPlayground = playgroundNavigationButton();
    ASSERT_NE (toPlayground, nullptr);
    click (*toPlayground);
    ASSERT_EQ (mc->getCurrentPage(), MainComponent::playgroundPage);
    auto* pg = page();
    ASSERT_NE (pg, nullptr);

    click (Access::scan (*pg));
    ASSERT_TRUE (
        TestSupport::pumpUntil ([&] { return Access::status (*pg) == "Found 1 VST3 plugin(s)."; }, 20000))
        << Access::status (*pg);
    // The scan's result text and its button are waited for separately, since the text alone does
    // not show that the page is ready for the next click.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return Access::scan (*pg).isEnabled(); }));
    click (Access::load (*pg));
    // Waits on the engine itself, because capturing needs a plug-in that is loaded and processing.
    ASSERT_TRUE (
        TestSupport::pumpUntil ([&] { return mc->getPlaygroundEngine()->isProcessingEnabled(); }, 20000))
        << Access::status (*pg);

    click (Access::oneShotMode (*pg));
    auto& panel = Access::oneShotPanel (*pg);
    ASSERT_TRUE (panel.isShowing());

    // The panel's lists differ only in child order: low key, high key, captures.
    std::vector<juce::ComboBox*> lists;
    juce::Slider* length = nullptr;
    for (auto* child : panel.getChildren())
    {
        if (auto* list = dynamic_cast<juce::ComboBox*> (child))
            lists.push_back (list);
        if (auto* slider = dynamic_cast<juce::Slider*> (child))
            length = slider;
    }
    ASSERT_EQ (lists.size(), 3u);
    ASSERT_NE (length, nullptr);

    // C4 low and C3 high: the range runs upwards from C3, 13 keys.
    lists[0]->setSelectedId (73, juce::sendNotificationSync);
    lists[1]->setSelectedId (61, juce::sendNotificationSync);
    EXPECT_EQ (lists[0]->getText(), "C4");
    EXPECT_EQ (lists[1]->getText(), "C3");
    length->setValue (0.25, juce::sendNotificationSync);

    auto* capture = findButtonIn (panel, "Capture Range");
    ASSERT_NE (capture, nullptr);
    click (*capture);
    // The progress text begins with "Rendering", which this prefix does not match, so the wait
    // ends only with the finished range. A failure runs into the timeout and prints the status.
    ASSERT_TRUE (
        TestSupport::pumpUntil ([&] { return Access::status (*pg).startsWith ("Rendered "); }, 60000))
        << Access::status (*pg);
    EXPECT_EQ (Access::status (*pg),
               "Rendered 13 one-shots. Use Preview, Send to Sample Editor, or Add Preset to Expansion.");
    EXPECT_EQ (lists[2]->getNumItems(), 13);

    auto* send = findButtonIn (panel, "Send to Sample Editor");
    ASSERT_NE (send, nullptr);
    click (*send);
    // The status and the page change at once with the click; the import itself is awaited below.
    EXPECT_EQ (Access::status (*pg), "Sent 13 one-shots to the active Sample Editor preset.");
    EXPECT_EQ (mc->getCurrentPage(), MainComponent::sampleEditorPage);

    auto* sampleEditor = mc->getMappingEditor();
    ASSERT_NE (sampleEditor, nullptr);
    // Both conditions are needed: rows may appear while the import is still running, and an idle
    // editor may not have its rows yet.
    ASSERT_TRUE (TestSupport::pumpUntil (
        [&] { return ! sampleEditor->isImporting() && sampleEditor->getSampleList().getNumRows() == 13; },
        20000))
        << sampleEditor->getSampleList().getNumRows() << " rows";
    EXPECT_TRUE (sampleEditor->isShowing());
    // Imported samples change the project, so it must count as unsaved.
    EXPECT_TRUE (mc->getAppParameters().projectDirty.load());
}

namespace
{
/** The window on the exported-plug-in tests' project. */
class PlaygroundExportAsUser : public PlaygroundAsUser
{
protected:
    juce::ValueTree createProjectRoot() override
    {
        auto project = ExportFixture::createExportFixtureProject (files);
        // A fatal assertion cannot be used in a function that returns a value, so an invalid
        // project is recorded and still returned.
        EXPECT_TRUE (project.isValid());
        return project;
    }

    ExportFixture::Files files;
};
} // namespace

TEST_F (PlaygroundExportAsUser, ATestExportLoadsIntoThePlaygroundOnOk)
{
    PlaygroundFixturePlugins::freshUserVST3Folder();

    // The Test build copies the shell this build made; nothing compiles.
    mc->exportPlugin();
    auto* manager = mc->getExportManager();
    ASSERT_NE (manager, nullptr);
    // exportPlugin only opens the settings; the export starts with the click on "Test".
    ASSERT_EQ (manager->getState(), ExportManager::Configuring);
    auto* settings = manager->getSettingsWindow();
    ASSERT_NE (settings, nullptr);
    auto* test = findButtonIn (*settings, "Test");
    ASSERT_NE (test, nullptr);
    // triggerClick posts the click instead of running it, so the export begins while the next step
    // pumps messages.
    test->triggerClick();

    ASSERT_TRUE (waitForExportToEnd (*manager));
    ASSERT_EQ (manager->getState(), ExportManager::Succeeded) << manager->getExportLog().getText();

    auto* status = manager->getStatusWindow();
    ASSERT_NE (status, nullptr);
    // Only the start is compared, as the folder that follows depends on where the test runs.
    EXPECT_TRUE (status->getLabelText().startsWith (
        "Export finished successfully.\nClick OK to load it in Playground.\nOutput folder: "));
    const juce::File installed (manager->getJob().installedPluginPath);
    ASSERT_TRUE (installed.isDirectory());

    auto* ok = findButtonIn (*status, "Ok");
    ASSERT_NE (ok, nullptr);
    // This click is posted too, so loading happens during the wait below, while the page has to be
    // among the window's children already.
    ok->triggerClick();

    auto* pg = page();
    ASSERT_NE (pg, nullptr);
    // The editor and the running engine are separate signs of a finished load, and the checks
    // below rely on both.
    ASSERT_TRUE (TestSupport::pumpUntil (
        [&] { return Access::editor (*pg) != nullptr && mc->getPlaygroundEngine()->isProcessingEnabled(); },
        30000))
        << Access::status (*pg) << "\n"
        << manager->getExportLog().getText();

    EXPECT_EQ (mc->getCurrentPage(), MainComponent::playgroundPage);
    EXPECT_TRUE (pg->isShowing());
    EXPECT_TRUE (Access::editor (*pg)->isShowing());
    EXPECT_EQ (Access::status (*pg), "Loaded: " + Access::pluginList (*pg).getText());
    EXPECT_EQ (Access::pluginList (*pg).getText(),
               juce::String (ExportFixture::pluginName) + " - " + ExportFixture::companyName);
    EXPECT_EQ (mc->getPlaygroundEngine()->getLoadedPluginName(), ExportFixture::pluginName);
    // The status window stays open after OK and changes its text once the plug-in is loaded.
    EXPECT_EQ (status->getLabelText(), "Export finished. Plugin loaded into Playground.");

    auto* toPlayground = playgroundNavigationButton();
    ASSERT_NE (toPlayground, nullptr);
    EXPECT_TRUE (toPlayground->getToggleState());
    // The page was opened by the program and not through the bar, so this checks that the bar
    // followed and that no other button is still marked.
    for (auto* button : MainComponentTestAccess::navigation (*mc)->getPageButtons())
    {
        if (button != toPlayground)
        {
            EXPECT_FALSE (button->getToggleState()) << button->getButtonText();
        }
    }
}
