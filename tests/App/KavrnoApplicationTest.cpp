/*
 * Starts the whole application object inside a test and checks the order of its start-up trace and
 * its response to close requests. The fixture hands the application a fake for its dialogs and
 * replaces its quit callback with a counter, so a test can play the user while the process keeps
 * running. A close test calls initialise, sets projectDirty, calls systemRequestedQuit, answers
 * the question and, for a save, the file chooser, then reads the counter. That order matters,
 * because each answer belongs to a dialog opened by the step before it.
 */
#include "App/KavrnoApplication.h"
#include "App/ApplicationDataFolder.h"
#include "App/MainComponent.h"
#include "FakeAppDialogs.h"
#include "TestSupport.h"

#include <Parameters/Identifiers.h>
#include <gtest/gtest.h>

namespace
{
// The log has one fixed name in the temp directory, so text from earlier starts can still be in
// it; a test that compares its content has to delete it before calling initialise.
juce::File startupLog()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Kavrino_startup.log");
}

// The message of each trace line: what follows the time stamp ("... 6:05:07am message").
juce::StringArray startupTraceMessages()
{
    juce::StringArray messages;
    for (const auto& line : juce::StringArray::fromLines (startupLog().loadFileAsString()))
    {
        if (line.isEmpty())
            continue;
        // The first colon belongs to the time stamp, so the first space after it ends the stamp.
        // In "6:05:07am Main::initialise begin" the colon is at 1 and the space at 9, and the text
        // from 10 on is kept; colons in the message come too late to matter.
        const int colon = line.indexOfChar (':');
        const int space = line.indexOfChar (colon, ' ');
        messages.add (space >= 0 ? line.substring (space + 1) : line);
    }
    return messages;
}

/** One application object per test, with dialogs the test answers and a quit that is counted. */
struct AppFixture : public ::testing::Test
{
    void SetUp() override
    {
        // The raw pointer has to be taken before the move, which leaves fake empty. The
        // application owns the dialogs from then on, so the pointer must not be used once TearDown
        // has destroyed it.
        auto fake = std::make_unique<FakeAppDialogs>();
        dialogs = fake.get();
        // Calling initialise is left to the tests, because one has to clear the log and generated
        // files first and another needs the state before any window exists.
        app = std::make_unique<KavrnoApplication> (std::move (fake));
        app->quitProgram = [this] { ++quits; };
    }

    void TearDown() override
    {
        // This runs even when a test never called initialise, so shutdown has to cope with a main
        // window that was never made.
        app->shutdown();
        app = nullptr;
    }

    // Follows the window pointer unchecked, so call it only after initialise has made the window.
    MainComponent& mainComponent() { return *app->getMainWindow()->getMainComponent(); }

    FakeAppDialogs* dialogs = nullptr;
    std::unique_ptr<KavrnoApplication> app;
    int quits = 0;
};
} // namespace

TEST_F (AppFixture, StartUpWritesATraceLineForEveryStepThatRunsInOrder)
{
    // Deleted after SetUp has built the application and just before initialise, so the log holds
    // the lines of this one start.
    startupLog().deleteFile();
    // The default knob is painted, and traced, only when it is missing; the templates are written
    // at every start.
    const auto appData = getApplicationDataFolder();
    appData.getChildFile ("Assets/Images/default_knob.png").deleteFile();
    // With the folder gone, the four files looked for below must have been written by this start.
    appData.getChildFile ("ProjectTemplates").deleteRecursively();
    app->initialise ({});
    for (const auto* title :
         { "Kavrino Synth Showcase", "Kavrino FX Showcase", "Kavrino Drum Machine Lab", "Kavrino Pad Lab" })
        EXPECT_TRUE (appData.getChildFile ("ProjectTemplates")
                         .getChildFile (juce::String (title) + ".kvrno")
                         .existsAsFile())
            << title;

    // Content and order are both compared, so a trace line added, dropped or moved in start-up
    // needs the same change here. The knob line sits between the two template lines because the
    // image was deleted above.
    const juce::StringArray expected{
        "Main::initialise begin",
        "FontLibrary::addRef done",
        "createBlankAppState done",
        "MainWindow ctor begin",
        "MainWindow::MainWindow begin",
        "MainWindow setUsingNativeTitleBar done",
        "createDefaultPreset begin",
        "createDefaultPreset done",
        "ensureProfessionalTemplates begin",
        "Generating default_knob.png in Assets/Images",
        "ensureProfessionalTemplates done",
        "Default state kept blank; no synth template auto-loaded",
        "RightDockPanel onToggleVisibility set",
        "addAndMakeVisible(rightDockPanel) begin",
        "addAndMakeVisible(rightDockPanel) done",
        "showPropertiesButton setButtonText done",
        "showPropertiesButton onClick set",
        "addChildComponent(showPropertiesButton) done",
        "AlignmentToolbar ctor begin",
        "AlignmentToolbar ctor done",
        "AlignmentToolbar onAction set",
        "addChildComponent(alignmentToolbar) done",
        "TemplateDrawer ctor begin",
        "TemplateDrawer ctor done",
        "TemplateDrawer onExpandedChanged set",
        "TemplateBrowser::onTemplatesChanged set",
        "addChildComponent(templateDrawer) done",
        "CommandManager ctor begin",
        "CommandManager ctor done",
        "CommandManager registerAllCommandsForTarget(this) begin",
        "CommandManager registerAllCommandsForTarget(this) done",
        "CommandManager registerAllCommandsForTarget(guiDesigner) begin",
        "CommandManager registerAllCommandsForTarget(guiDesigner) done",
        "CommandManager key mappings done",
        "MenuBar ctor begin",
        "MenuBar ctor done",
        "setMenuBar begin",
        "setMenuBar done",
        "AppNavigation ctor begin",
        "AppNavigation ctor done",
        "AppNavigation callbacks set",
        "addAndMakeVisible(navigation) begin",
        "addAndMakeVisible(navigation) done",
        "AppTopBar ctor begin",
        "AppTopBar ctor done",
        "AppTopBar callbacks set",
        "addAndMakeVisible(topBar) done",
        "AssetBrowser ctor begin",
        "AssetBrowser ctor done",
        "AssetBrowser onToggleVisibility set",
        "addChildComponent(assetBrowser) done",
        "ensureBundledGuiLibraryAssets begin",
        "ensureBundledGuiLibraryAssets done",
        "GuiAssetsBrowser ctor begin",
        "GuiAssetsBrowser ctor done, ptr=<address>",
        "SampleBrowser ctor begin",
        "SampleBrowser ctor done",
        "SampleBrowser onSamplesImported set",
        "FXAssetPanel ctor begin",
        "FXAssetPanel ctor done",
        "showAssetBrowserButton onClick set",
        "addChildComponent(showAssetBrowserButton) done",
        "pageTitle setup done",
        "addChildComponent(editors) begin",
        "addChildComponent(editors) done",
        "setPage begin",
        "setPage done",
        "state.addListener done",
        "MainComponent::MainComponent end",
        "MainComponent ctor done",
        "MainWindow setContentOwned done",
        "MainWindow setVisible done",
        "MainWindow ctor done",
    };

    auto actual = startupTraceMessages();

    // The browser's address is the object's, in decimal.
    const auto* mc = app->getMainWindow() != nullptr ? app->getMainWindow()->getMainComponent() : nullptr;
    // Ends the test on null, since the address below is read through this pointer.
    ASSERT_NE (mc, nullptr);
    // The unsigned 64-bit cast makes the number print in decimal: an object at 0x1000 gives
    // "4096". The matching line is then replaced by a fixed text, because the address differs
    // between runs.
    const auto address =
        juce::String ((juce::uint64) reinterpret_cast<std::uintptr_t> (mc->getGuiAssetsBrowser()));
    const auto addressLine = actual.indexOf ("GuiAssetsBrowser ctor done, ptr=" + address);
    // A miss does not end the test, so the full comparison below still reports the other
    // differences.
    EXPECT_GE (addressLine, 0) << actual.joinIntoString (" | ");
    if (addressLine >= 0)
        actual.set (addressLine, "GuiAssetsBrowser ctor done, ptr=<address>");

    EXPECT_EQ (actual, expected) << actual.joinIntoString (" | ");

    ASSERT_NE (app->getMainWindow(), nullptr);
    EXPECT_TRUE (app->getMainWindow()->isVisible());
    EXPECT_EQ (app->getMainWindow()->getName(), "Kavrino");

    // The window and the main component share the one project tree.
    const auto state = app->getAppState();
    EXPECT_TRUE (state.hasType (IDs::KAVRINO_STATE));
    EXPECT_EQ (state[IDs::kavrinoVersion].toString(), "2.5.8");
    // ValueTree equality compares the shared underlying object and not the contents, so an equal
    // copy of the tree would fail here.
    EXPECT_EQ (mainComponent().getState(), state);
    const auto gui = state.getChildWithName (IDs::GUI);
    ASSERT_TRUE (gui.isValid());
    EXPECT_TRUE (gui.hasProperty (IDs::bgImageName));
    EXPECT_EQ ((bool) gui[IDs::bgImageOnOff], false);
}

TEST_F (AppFixture, CloseRequestWithoutChangesQuitsAtOnce)
{
    app->initialise ({});
    // Set explicitly, so the outcome does not depend on what start-up leaves in the flag.
    mainComponent().getAppParameters().projectDirty = false;
    app->systemRequestedQuit();
    EXPECT_EQ (quits, 1);
    EXPECT_EQ (dialogs->questionsAsked, 0);
}

TEST_F (AppFixture, CloseRequestWithChangesAsksAndFollowsTheAnswer)
{
    app->initialise ({});
    mainComponent().getAppParameters().projectDirty = true;

    // Cancel keeps the program open; the next request asks again.
    app->systemRequestedQuit();
    ASSERT_TRUE (dialogs->answerQuestion (AppDialogs::cancel));
    EXPECT_EQ (quits, 0);
    app->systemRequestedQuit();
    EXPECT_EQ (dialogs->questionsAsked, 2);

    // "Save" with the chooser dismissed: still open.
    ASSERT_TRUE (dialogs->answerQuestion (AppDialogs::save));
    // An empty File stands for the dismissed chooser. It ends this attempt to close, so the next
    // step has to request the quit again.
    ASSERT_TRUE (dialogs->answerChooser ({}));
    EXPECT_EQ (quits, 0);

    // "Don't save" quits without writing anything.
    app->systemRequestedQuit();
    ASSERT_TRUE (dialogs->answerQuestion (AppDialogs::dontSave));
    EXPECT_EQ (quits, 1);
}

TEST_F (AppFixture, SaveAtQuitWritesTheOpenProjectThenQuits)
{
    app->initialise ({});
    mainComponent().getAppParameters().projectDirty = true;
    // Changes the live tree after start-up, so finding "Kept" in the file shows that the current
    // state was written.
    mainComponent().getState().setProperty ("projectName", "Kept", nullptr);

    const auto target = TestSupport::testHome().getChildFile ("quit/Kept.kvrno");
    // The folder has to exist first, since saving does not create it; the next test relies on
    // that.
    target.getParentDirectory().createDirectory();

    app->systemRequestedQuit();
    ASSERT_TRUE (dialogs->answerQuestion (AppDialogs::save));
    ASSERT_TRUE (dialogs->answerChooser (target));

    EXPECT_EQ (quits, 1);
    ASSERT_TRUE (target.existsAsFile());
    const auto written = juce::ValueTree::fromXml (target.loadFileAsString());
    EXPECT_EQ (written["projectName"].toString(), "Kept");
}

TEST_F (AppFixture, SaveAtQuitThatCannotWriteKeepsTheProgramOpen)
{
    app->initialise ({});
    mainComponent().getAppParameters().projectDirty = true;

    // A folder that does not exist cannot take the temporary file.
    const auto target = TestSupport::testHome().getChildFile ("no/such/folder/Lost.kvrno");

    app->systemRequestedQuit();
    ASSERT_TRUE (dialogs->answerQuestion (AppDialogs::save));
    ASSERT_TRUE (dialogs->answerChooser (target));

    // A failed write leaves the program open like a cancel does, so the unsaved project is not
    // lost, and the user gets a message.
    EXPECT_EQ (quits, 0);
    ASSERT_FALSE (dialogs->messages.empty());
    EXPECT_EQ (dialogs->messages.back().title, "Save Failed");
}

TEST_F (AppFixture, CloseRequestBeforeTheWindowExistsAsks)
{
    // Without initialise there is no main component whose dirty flag could be read, and the
    // request asks instead of quitting at once. The counter stays at 0 because the question is
    // never answered.
    app->systemRequestedQuit();
    EXPECT_EQ (dialogs->questionsAsked, 1);
    EXPECT_EQ (quits, 0);
}
