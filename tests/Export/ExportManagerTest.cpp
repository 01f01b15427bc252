/*
 * Takes an ExportManager through its states, from the settings window over the build and the
 * resource export to the status window, and checks the window texts, the job and the log along the
 * way. Button clicks and timer reports arrive as messages, so the tests pump the message loop
 * until a state or a log line appears. Most tests use a fixture whose shell search finds nothing,
 * which makes builds fail early and predictably; some set internal state through an access struct
 * to reach a phase directly. Two integration tests use a really built shell and are skipped if
 * none is found. Settings files and export folders lie in places that outlast a single test, so
 * tests that write settings delete them at the end.
 */
#include "App/FakeAppDialogs.h"
#include "StandInServer.h"
#include "TestPaths.h"
#include "TestSupport.h"

#include "App/MainComponent.h"
#include "Common/Services/CredentialStore.h"
#include "Export/CloudBuildSettings.h"
#include "Export/ExportManager.h"
#include "Export/KellsmarketSettings.h"
#include "Export/PluginIdentity.h"
#include "Export/ServerExportClient.h"
#include "Playground/PlaygroundEngine.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KLog.h>

#include <gtest/gtest.h>

// Reaches into the manager so that a test can put it into a phase without running the ones before
// it. The setters change a single member and nothing else: no window opens, no thread starts and
// no log line is written, so a test has to supply whatever else that phase needs.
struct ExportManagerTestAccess
{
    static void setState (ExportManager& m, ExportManager::ExportState s) { m.state = s; }
    static void setBuildProgress (ExportManager& m, double p) { m.buildProgress = p; }
    // Runs one timer step at once. This makes the reaction to a changed state happen at a known
    // point in the test instead of at the next timer message.
    static void tick (ExportManager& m) { m.timerCallback(); }
    static ServerExportClient& cloudClient (ExportManager& m) { return *m.cloudClient; }
    // Hands the thread over to the manager. A thread already held there would be destroyed by the
    // assignment, and a juce::Thread has to have stopped before that happens.
    static void setBuildThread (ExportManager& m, std::unique_ptr<juce::Thread> t)
    {
        m.buildThread = std::move (t);
    }
    static size_t numEndingThreads (const ExportManager& m) { return m.endingThreads.size(); }
    // Looks at the current build thread and also at those that a cancel has set aside, because a
    // cancelled step may still be running in the second list while the first is already empty.
    static bool anyThreadRunning (const ExportManager& m)
    {
        if (m.buildThread != nullptr && m.buildThread->isThreadRunning())
            return true;

        for (const auto& t : m.endingThreads)
            if (t->isThreadRunning())
                return true;

        return false;
    }
};

namespace
{
using TestSupport::pumpMessages;

// The instrument is a handle into the project, so setting its properties changes the tree that is
// returned. The code is stored as given, which lets a test pass one that still has to be
// normalised.
juce::ValueTree makeExportProject (const juce::String& name, const juce::String& company,
                                   const juce::String& code)
{
    auto project = createBlankProjectRoot();
    auto instrument = project.getChildWithName (IDs::INSTRUMENT);
    instrument.setProperty (IDs::instrumentName, name, nullptr);
    instrument.setProperty (IDs::companyName, company, nullptr);
    instrument.setProperty (IDs::uniqueCode, code, nullptr);
    return project;
}

// Searches the direct children only and returns the first button with exactly this text, or null.
// The status window's second button changes its text between "Cancel" and "Copy Report", so a
// lookup by text also checks which of the two is showing.
juce::TextButton* findButton (juce::Component& window, const juce::String& text)
{
    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            if (button->getButtonText() == text)
                return button;

    return nullptr;
}

/** Clicks the button as a user would and lets the window's answer arrive. */
void click (juce::Component& window, const juce::String& text)
{
    auto* button = findButton (window, text);
    // A fatal assertion leaves this function only, not the calling test. After a failed lookup the
    // test goes on as if nothing had been clicked, so its later failures follow from this one.
    ASSERT_NE (button, nullptr) << text;
    button->triggerClick();

    // The click is a posted message; one posted after it marks its delivery.
    auto delivered = std::make_shared<std::atomic<bool>> (false);
    // The flag is shared and not a local variable, because the callback may still run after this
    // function has returned, for instance when the wait below has timed out.
    juce::MessageManager::callAsync ([delivered] { delivered->store (true); });
    TestSupport::pumpUntil ([delivered] { return delivered->load(); });
}

// Returns false on time-out, so callers put it inside an assertion. The wait pumps messages,
// without which the manager's timer would not run and the state could not move on. The list is
// captured as a view of the caller's array, which lives until this call is over.
bool waitForState (ExportManager& m, std::initializer_list<ExportManager::ExportState> states,
                   int timeoutMs = 20000)
{
    return TestSupport::pumpUntil (
        [&m, states]
        {
            for (auto s : states)
                if (m.getState() == s)
                    return true;

            return false;
        },
        timeoutMs);
}

/** Search roots with nothing in them: no shell can be found. */
ShellSearchRoots emptyRoots()
{
    // Replaces each place the search could look in by an empty folder or no folder, so a shell
    // that happens to be installed on the machine cannot change the result of a test.
    ShellSearchRoots roots;
    roots.executableFolder = TestSupport::freshFolder ("roots/exe");
    roots.workingFolder = TestSupport::freshFolder ("roots/work");
    roots.supportRoots.add (TestSupport::freshFolder ("roots/support"));
    roots.systemPluginFolder = juce::File();
    return roots;
}

/** A copy of the built instrument shell under the plug-in's name, its module renamed with it. */
juce::File stageShell (const juce::String& pluginName, const juce::String& folderName)
{
    // Works on a copy, so the built shell stays as it is for other tests. A failed copy or rename
    // returns an invalid file, and the callers check isDirectory before they use the result.
    const juce::File shell = juce::File (KAVRINO_PREBUILT_SHELL_DIR).getChildFile ("Kavrino.vst3");
    const auto bundle = TestSupport::freshFolder (folderName).getChildFile (pluginName + ".vst3");

    if (! shell.isDirectory() || ! shell.copyDirectoryTo (bundle))
        return {};

    const auto binaries = bundle.getChildFile ("Contents/x86_64-linux");
    // On Linux the module inside a VST3 bundle has to carry the bundle's own name. For "Some
    // Name.vst3" that is Contents/x86_64-linux/Some Name.so; with the old name left in place a
    // host would not find it.
    if (! binaries.getChildFile ("Kavrino.so").moveFileTo (binaries.getChildFile (pluginName + ".so")))
        return {};

    return bundle;
}

struct ExportManagerFixture : public ::testing::Test
{
    // A failed export closed with Cancel copies its report to the X clipboard, which the test
    // processes share; held for the whole test, before the manager exists and after it is gone.
    const TestSupport::ClipboardLock clipboard;
    // The argument becomes the user id of the manager's cloud client. Several tests replace this
    // manager by a new one, and the search roots and chooser set on the old one are gone with it.
    std::unique_ptr<ExportManager> manager = std::make_unique<ExportManager> ("OfflineUser");
    juce::String chooserTitle;
    int choosersAsked = 0;

    // Applies to the first manager only. A test that makes another and lets it build has to set
    // the empty roots again, or that build would search the real places.
    void SetUp() override { manager->setShellSearchRoots (emptyRoots()); }

    // Answers in the same call, so no dialog opens and no further message is needed. An invalid
    // file stands for a dismissed chooser. The lambda counts into the fixture, which lets a test
    // prove that the chooser was not asked at all.
    void answerChooserWith (const juce::File& folder)
    {
        manager->setFolderChooser (
            [this, folder] (const juce::String& title, std::function<void (const juce::File&)> done)
            {
                ++choosersAsked;
                chooserTitle = title;
                done (folder);
            });
    }

    // After this call the job holds the export's own view of the project. Tests that only need a
    // filled job open the window and cancel it again.
    void open (const juce::ValueTree& project)
    {
        manager->showSettingsWindow (nullptr, project, {});
        ASSERT_NE (manager->getSettingsWindow(), nullptr);
    }

    // Types into the window's own fields, so the names take the way a user's entry would and
    // replace the ones that came with the project.
    void setNames (const juce::String& name, const juce::String& company)
    {
        manager->getSettingsWindow()->getTextEditor ("Plugin Name")->setText (name);
        manager->getSettingsWindow()->getTextEditor ("Company Name")->setText (company);
    }

    juce::String logText() { return manager->getExportLog().getText(); }
    // Matches the start of an entry as well as a whole one, so "ERROR: Could not create
    // destination folder:" also fits a line that goes on with the path. The tag in front keeps
    // lines of other log sources from matching.
    bool logHas (const juce::String& line) { return logText().contains ("<Export> " + line); }
};
} // namespace

//==============================================================================
TEST_F (ExportManagerFixture, SettingsWindowShowsTheProjectAndWritesCombosThrough)
{
    // The code is deliberately not in its normal form, so that the copy in the job and the
    // untouched one in the project can be told apart further down.
    auto project = makeExportProject ("Glass Pad", "Northfold", "ab-c");
    // The type is stored on the project's root, not on the instrument. The text "fx" has to select
    // item 1 of the type box.
    project.setProperty ("pluginType", "fx", nullptr);
    open (project);

    auto& window = *manager->getSettingsWindow();
    EXPECT_EQ (manager->getState(), ExportManager::Configuring);
    EXPECT_TRUE (window.isCurrentlyModal());
    EXPECT_EQ (window.getName(), "Build Plugin / Installer");
    EXPECT_EQ (window.findColour (juce::AlertWindow::outlineColourId), juce::Colour (0xff00807d));
    EXPECT_EQ (window.findColour (juce::AlertWindow::textColourId), juce::Colours::white);

    auto* type = window.getTypeBox();
    auto* platform = window.getPlatformBox();
    ASSERT_NE (type, nullptr);
    ASSERT_NE (platform, nullptr);
    EXPECT_EQ (type->getNumItems(), 4);
    EXPECT_EQ (type->getItemText (0), "Instrument (Sampler / Synth / Hybrid)");
    EXPECT_EQ (type->getSelectedItemIndex(), 1) << "the type comes from the project";
    EXPECT_EQ (platform->getItemText (0), "MacOS + Linux") << "this test runs on Linux";
    EXPECT_EQ (platform->getSelectedItemIndex(), 2) << "this platform's prebuilt shell only";
    EXPECT_EQ (window.getTextEditorContents ("Plugin Name"), "Glass Pad");
    EXPECT_EQ (window.getTextEditorContents ("Company Name"), "Northfold");
    for (const auto* text : { "Test", "Build Installer", "Cancel" })
        EXPECT_NE (findButton (window, text), nullptr) << text;

    // The code is normalised in the export's copy only.
    const auto code = normaliseUniqueCode ("ab-c");
    // The normal form has to reach both the job's own field and the state that is exported with
    // it; if the two differed, the bundle's side files and its state would name different
    // plug-ins.
    EXPECT_EQ (manager->getJob().uniqueCode, code);
    EXPECT_EQ (manager->getJob().state.getChildWithName (IDs::INSTRUMENT)[IDs::uniqueCode].toString(), code);
    EXPECT_EQ (project.getChildWithName (IDs::INSTRUMENT)[IDs::uniqueCode].toString(), "ab-c");

    for (const auto& line : { juce::String ("Export process initiated"),
                              juce::String ("Plugin Type: FX Plugin"), juce::String ("Instrument: Glass Pad"),
                              juce::String ("Company: Northfold"), "Unique ID: " + code })
        EXPECT_TRUE (logHas (line)) << line;

    // Each combo change reaches the job at once.
    struct PlatformCase
    {
        int index;
        bool mac, windows;
    };
    for (const auto& c :
         { PlatformCase{ 1, true, false }, PlatformCase{ 0, true, true }, PlatformCase{ 2, false, true } })
    {
        // A synchronous notification runs the handler before the call returns, so the job can be
        // read on the next line. The box starts at item 2 and goes through 1, 0 and 2, because
        // JUCE sends no notification when the selection stays the same.
        platform->setSelectedItemIndex (c.index, juce::sendNotificationSync);
        EXPECT_EQ (manager->getJob().buildMacOS, c.mac) << c.index;
        EXPECT_EQ (manager->getJob().buildWindows, c.windows) << c.index;
    }
    // The box stands at 1 from the project, and this order makes each step a real change, ending
    // where it began. Starting with 1 would test nothing, as no handler would run.
    for (int index : { 3, 2, 0, 1 })
    {
        type->setSelectedItemIndex (index, juce::sendNotificationSync);
        EXPECT_EQ (manager->getJob().pluginType, index);
    }

    // A second export command while this one is open changes nothing.
    manager->showSettingsWindow (nullptr, makeExportProject ("Other", "Else", "zzzz"), {});
    // The pointer comparison shows that the open window was kept and not replaced by an equal one.
    // Otherwise the user's entries would be lost and the reference used below would dangle.
    EXPECT_EQ (manager->getSettingsWindow(), &window);
    EXPECT_EQ (manager->getJob().pluginName, "Glass Pad");

    // Cancel goes back to Idle without a status window.
    click (window, "Cancel");
    EXPECT_EQ (manager->getState(), ExportManager::Idle);
    EXPECT_FALSE (window.isVisible());
    EXPECT_FALSE (manager->getStatusWindow()->isVisible());
}

// The second target is named after the system the program runs on, with Windows as its name on
// macOS. The preselected item is the platform's own: item 2 on Linux and Windows, item 1 on macOS.
TEST_F (ExportManagerFixture, PlatformItemsNameTheSystemBesideMacOS)
{
    struct Case
    {
        BundlePlatform platform;
        juce::StringArray items;
        int chosen;
    };
    const Case cases[] = {
        { BundlePlatform::Linux, { "MacOS + Linux", "MacOS", "Linux" }, 2 },
        { BundlePlatform::Windows, { "MacOS + Windows", "MacOS", "Windows" }, 2 },
        { BundlePlatform::MacOS, { "MacOS + Windows", "MacOS", "Windows" }, 1 },
    };

    for (const auto& c : cases)
    {
        ExportManager exports ("OfflineUser");
        exports.setShellSearchRoots (emptyRoots());
        // Has to come before the window is opened, since the items and the preselection are worked
        // out for the platform known at that moment. That is also why each case gets a manager of
        // its own.
        exports.setPlatform (c.platform);
        exports.showSettingsWindow (nullptr, makeExportProject ("Glass Pad", "Northfold", "Gpad"), {});
        auto* window = exports.getSettingsWindow();
        ASSERT_NE (window, nullptr);
        auto* box = window->getPlatformBox();
        ASSERT_NE (box, nullptr);

        juce::StringArray shown;
        for (int i = 0; i < box->getNumItems(); ++i)
            shown.add (box->getItemText (i));
        EXPECT_EQ (shown, c.items) << c.items[2];
        EXPECT_EQ (box->getSelectedItemIndex(), c.chosen) << c.items[2];
        EXPECT_EQ (box->getText(), c.items[c.chosen]);

        // The job keeps its two targets whatever the second is called.
        box->setSelectedItemIndex (0, juce::sendNotificationSync);
        // The flag called buildWindows stands for the second target under any name. On Linux,
        // choosing the item "Linux" leaves buildMacOS false and sets buildWindows, so code that
        // reads the flag must not take it for Windows alone.
        EXPECT_TRUE (exports.getJob().buildMacOS && exports.getJob().buildWindows);
        box->setSelectedItemIndex (2, juce::sendNotificationSync);
        EXPECT_FALSE (exports.getJob().buildMacOS);
        EXPECT_TRUE (exports.getJob().buildWindows);

        click (*window, "Cancel");
        EXPECT_EQ (exports.getState(), ExportManager::Idle);
    }
}

// An invalid file from the chooser counts as a change of mind and not as a failure: the manager
// goes back to Idle, and no status window with an error comes up.
TEST_F (ExportManagerFixture, DismissedInstallerChooserReturnsToIdle)
{
    answerChooserWith ({});
    open (makeExportProject ("Glass Pad", "Northfold", "Gpad"));
    click (*manager->getSettingsWindow(), "Build Installer");

    EXPECT_EQ (choosersAsked, 1);
    EXPECT_EQ (chooserTitle, "Choose a writable folder for the installer build...");
    EXPECT_EQ (manager->getState(), ExportManager::Idle);
    EXPECT_FALSE (manager->getStatusWindow()->isVisible());
}

// An installer build whose thread still runs shows the status window a second time.
TEST_F (ExportManagerFixture, AStatusWindowShownTwiceIsOneModalWindowThatOneAnswerCloses)
{
    // Opening and cancelling gives the manager a prepared job and leaves it in Idle, so the status
    // window below is the only modal window that this test adds.
    open (makeExportProject ("Glass Pad", "Northfold", "Gpad"));
    click (*manager->getSettingsWindow(), "Cancel");
    auto& modal = *juce::ModalComponentManager::getInstance();
    // The count is taken as a starting value because the modal manager is shared by the whole
    // process; the checks below compare with it and not with a fixed number.
    const int before = modal.getNumModalComponents();

    manager->showStatusWindow();
    manager->getStatusWindow()->setLabelText ("first");
    manager->showStatusWindow();
    auto* status = manager->getStatusWindow();
    EXPECT_EQ (modal.getNumModalComponents(), before + 1);
    // The text "first" set between the two calls has to be gone, which shows that the second call
    // resets the window's content although it does not open another modal session.
    EXPECT_EQ (status->getLabelText(), "Exporting...");

    click (*status, "Cancel");
    EXPECT_EQ (manager->getState(), ExportManager::Idle);
    EXPECT_FALSE (status->isVisible());
    // If the second call had entered the modal state again, one answer would leave a session
    // behind, and the hidden window would go on blocking input to the rest of the program.
    EXPECT_EQ (modal.getNumModalComponents(), before);
}

TEST_F (ExportManagerFixture, InstallerFolderThatCannotBePreparedFailsAndKeepsWhatWasThere)
{
    // The plug-in's folder cannot be made where a file of its name stands (this holds for root too,
    // where a read-only folder would not stop anything).
    const auto chosen = TestSupport::freshFolder ("installer-target");
    const auto inTheWay = chosen.getChildFile ("Glass Pad");
    const auto other = chosen.getChildFile ("notes.txt");
    // A plain file stands exactly where the plug-in's folder has to go, so creating the folder
    // fails whatever rights the user has. The second file shows that a failed start clears nothing
    // else out of the chosen folder.
    ASSERT_TRUE (inTheWay.replaceWithText ("not a folder"));
    ASSERT_TRUE (other.replaceWithText ("keep me"));

    answerChooserWith (chosen);
    open (makeExportProject ("Glass Pad", "Northfold", "Gpad"));
    click (*manager->getSettingsWindow(), "Build Installer");

    auto* status = manager->getStatusWindow();
    EXPECT_EQ (manager->getState(), ExportManager::Failed);
    EXPECT_TRUE (status->isCurrentlyModal());
    // The window and the log carry the same message with different beginnings: "Export failed:"
    // and a line break here, "ERROR: " in the log.
    EXPECT_TRUE (status->getLabelText().startsWith ("Export failed:\nCould not create destination folder:"))
        << status->getLabelText();
    EXPECT_TRUE (logHas ("ERROR: Could not create destination folder:"));
    EXPECT_TRUE (logHas ("Installer builder sequence armed"));
    EXPECT_TRUE (status->getOkButton().isEnabled());
    EXPECT_EQ (status->getSecondButton().getButtonText(), "Copy Report");
    EXPECT_TRUE (status->getSecondButton().isEnabled());
    EXPECT_EQ (inTheWay.loadFileAsString(), "not a folder");
    EXPECT_EQ (other.loadFileAsString(), "keep me");

    // The end of the export is reported from the manager's timer, so it comes later than the
    // Failed state. The result of the wait is not used, because the check after it reports the
    // absence.
    TestSupport::pumpUntil ([&] { return logHas ("Export process ended"); });
    EXPECT_TRUE (logHas ("Export process ended"));

    // "Copy Report" closes the window and leaves the whole report on the clipboard.
    juce::SystemClipboard::copyTextToClipboard ("before");
    click (*status, "Copy Report");
    EXPECT_EQ (manager->getState(), ExportManager::Idle);
    EXPECT_FALSE (status->isVisible());
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), logText());
}

// Each bad name is tried with one of the two buttons. The refusal has to come before the chooser
// is asked and before any folder is made, in test builds and installer builds alike. A name made
// of spaces counts as empty.
TEST_F (ExportManagerFixture, NamesThatCannotBeFolderNamesAreRefusedBeforeAnythingIsWritten)
{
    struct Case
    {
        const char* name;
        const char* company;
        const char* button;
        const char* message;
    };
    const Case cases[] = {
        { "../Evil", "Northfold", "Test", "The plugin name cannot be used as a file or folder name" },
        { "a/b", "Northfold", "Build Installer", "The plugin name cannot be used as a file or folder name" },
        { "Pad", "..", "Test", "The company name cannot be used as a file or folder name" },
        { "Pad", "x/y", "Build Installer", "The company name cannot be used as a file or folder name" },
        { "   ", "Northfold", "Test", "Plugin name is empty." },
        { "Pad", "", "Test", "Company name is empty." },
    };

    answerChooserWith (TestSupport::freshFolder ("never-used"));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " / " + c.company);
        // Removes the parent of the test build folder too, so that its absence after the click
        // proves that nothing was created in this round, whatever earlier tests left there.
        ExportManager::getTestBuildFolder().getParentDirectory().deleteRecursively();
        manager = std::make_unique<ExportManager> ("OfflineUser");
        answerChooserWith (TestSupport::freshFolder ("never-used"));
        choosersAsked = 0;

        open (makeExportProject ("Glass Pad", "Northfold", "Gpad"));
        // The project that was opened has valid names; the bad ones exist only in the text fields.
        // The check therefore has to look at what was typed and not at what the project holds.
        setNames (c.name, c.company);
        click (*manager->getSettingsWindow(), c.button);

        EXPECT_EQ (manager->getState(), ExportManager::Failed);
        EXPECT_TRUE (manager->getStatusWindow()->getLabelText().startsWith (
            juce::String ("Export failed:\n") + c.message))
            << manager->getStatusWindow()->getLabelText();
        EXPECT_TRUE (logHas (juce::String ("ERROR: ") + c.message));
        // Holds for the "Build Installer" rows as well, where a valid name would have led to the
        // chooser. A user is not asked for a folder that could not be used anyway.
        EXPECT_EQ (choosersAsked, 0);
        EXPECT_FALSE (ExportManager::getTestBuildFolder().getParentDirectory().exists());
        EXPECT_EQ (TestSupport::testHome()
                       .getChildFile ("never-used")
                       .getNumberOfChildFiles (juce::File::findFilesAndDirectories),
                   0);

        // This answer leads back to Idle as well, so the manager is at rest before the next round
        // destroys it.
        click (*manager->getStatusWindow(), "Copy Report");
        EXPECT_EQ (manager->getState(), ExportManager::Idle);
    }
}

TEST_F (ExportManagerFixture, PlatformBuildFailuresEndInFailedWithTheirTexts)
{
    // The lists present and absent hold log lines that must and must not appear. Together they pin
    // down which steps were run, which the label alone does not show: items 2 and 0 end with the
    // same label.
    struct Case
    {
        int platformIndex;
        juce::String label;
        juce::StringArray present, absent;
    };

    const juce::String macError = "macOS export is not available in this build";
    const Case cases[] = {
        { 2,
          "VST3 capsule failed launch check",
          { "Windows VST3 capsule failed launch check" },
          { "Preparing macOS VST3/AU export...", "Handing capsule to the resource refinery" } },
        // With both targets the macOS build follows only a successful Windows build.
        { 0,
          "VST3 capsule failed launch check",
          { "Windows VST3 capsule failed launch check" },
          { "Preparing macOS VST3/AU export..." } },
        { 1,
          "Mac export failed:\n" + macError,
          { "Preparing macOS VST3/AU export...",
            "Fast prebuilt macOS export unavailable; falling back to cached native build: Prebuilt macOS "
            "instrument VST3 template is missing.",
            "Mac export failed: " + macError },
          { "Windows VST3 capsule failed launch check" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.platformIndex);
        manager = std::make_unique<ExportManager> ("OfflineUser");
        // The manager made by the fixture has these roots, this new one does not. A shell found on
        // the machine would let the build go on past the failure expected here.
        manager->setShellSearchRoots (emptyRoots());

        // A test build leaves what is already in its folder alone.
        const auto kept = ExportManager::getTestBuildFolder().getChildFile ("kept.txt");
        // The folder has to exist before the file can be written. It is the real target of a test
        // build, so the file shows whether preparing that target clears it.
        kept.getParentDirectory().createDirectory();
        ASSERT_TRUE (kept.replaceWithText ("kept"));

        open (makeExportProject ("Glass Pad", "Northfold", "Gpad"));
        manager->getSettingsWindow()->getPlatformBox()->setSelectedItemIndex (c.platformIndex,
                                                                              juce::sendNotificationSync);
        click (*manager->getSettingsWindow(), "Test");

        ASSERT_TRUE (waitForState (*manager, { ExportManager::Failed }));
        // The Failed state can be seen before the window has been brought up to date, so this
        // waits for the final label and an enabled Ok button. A time-out is not reported here; the
        // checks below then show what differs.
        TestSupport::pumpUntil (
            [&]
            {
                return manager->getStatusWindow() != nullptr &&
                       manager->getStatusWindow()->getLabelText() == c.label &&
                       manager->getStatusWindow()->getOkButton().isEnabled();
            });

        auto* status = manager->getStatusWindow();
        EXPECT_EQ (status->getLabelText(), c.label);
        EXPECT_TRUE (status->getOkButton().isEnabled());
        EXPECT_EQ (status->getSecondButton().getButtonText(), "Copy Report");
        EXPECT_EQ (status->progress, 1.0);
        EXPECT_FALSE (manager->getJob().installerBuild);
        EXPECT_FALSE (manager->getJob().standaloneJob);

        for (const auto& line :
             { juce::String ("Test plugin build"),
               "Test build output directory: " + ExportManager::getTestBuildFolder().getFullPathName(),
               juce::String (
                   "Test builds install the VST3 locally and load it into Playground when complete."),
               juce::String ("Export process ended") })
            EXPECT_TRUE (logHas (line)) << line;
        for (const auto& line : c.present)
            EXPECT_TRUE (logHas (line)) << line;
        for (const auto& line : c.absent)
            EXPECT_FALSE (logHas (line)) << line;

        EXPECT_EQ (kept.loadFileAsString(), "kept");
        // The end has to be logged exactly once, although the timer may see the finished state
        // more than once. Lines are compared by their end, because other text can stand in front
        // of the tag.
        int endLines = 0;
        for (const auto& line : juce::StringArray::fromLines (logText()))
            endLines += line.endsWith ("<Export> Export process ended") ? 1 : 0;
        EXPECT_EQ (endLines, 1);

        click (*status, "Ok");
        EXPECT_EQ (manager->getState(), ExportManager::Idle);
    }
}

TEST_F (ExportManagerFixture, OverallProgressCountsThePhases)
{
    struct Case
    {
        ExportManager::ExportState state;
        bool standalone;
        double build, expected;
    };
    // With three phases the values for Building fit two thirds of the build progress, capped at 1:
    // 0.5 gives 1/3, and 2.0 gives 4/3 and so 1.0. A standalone job has no other phases, so 0.5
    // stays 0.5. Idle, Configuring and both end states count as complete, whatever the build
    // progress says.
    const Case cases[] = {
        { ExportManager::Idle, false, 0.5, 1.0 },
        { ExportManager::Configuring, true, 0.5, 1.0 },
        { ExportManager::Waiting, false, 0.5, 0.0 },
        { ExportManager::Building, false, 0.5, 1.0 / 3.0 },
        { ExportManager::Building, true, 0.5, 0.5 },
        { ExportManager::Building, false, 2.0, 1.0 },
        { ExportManager::ExportingResources, false, 0.0, 2.0 / 3.0 },
        { ExportManager::ExportingResources, true, 0.0, 0.0 },
        { ExportManager::Succeeded, false, 0.0, 1.0 },
        { ExportManager::Failed, true, 0.0, 1.0 },
    };

    for (const auto& c : cases)
    {
        ExportManagerTestAccess::setState (*manager, c.state);
        ExportManagerTestAccess::setBuildProgress (*manager, c.build);
        manager->getJob().standaloneJob = c.standalone;
        EXPECT_NEAR (manager->getOverallProgress(), c.expected, 1.0e-9)
            << "state " << (int) c.state << " standalone " << c.standalone << " build " << c.build;
    }

    // The loop leaves the state at Failed without any export behind it. It is put back so that the
    // fixture takes down a manager at rest.
    ExportManagerTestAccess::setState (*manager, ExportManager::Idle);
}

TEST_F (ExportManagerFixture, WaitingFollowsTheCloudBuildAndCountsItsProgress)
{
    // Uses a server of its own, so the test controls each answer and needs no network. The
    // settings saved below point the cloud client at it, and both files are deleted at the end
    // because later tests would read them.
    StandInServer server;
    ASSERT_TRUE (server.isRunning());
    saveCloudBuildSettings ({ server.url (""), "ExportManagerCloudToken0123456789" });

    auto& cloud = ExportManagerTestAccess::cloudClient (*manager);
    EXPECT_EQ (cloud.getUserId(), "OfflineUser");
    double now = 1000.0;
    // Replaces the client's clock by a variable in milliseconds, so a minute of waiting passes by
    // adding 60000 to it.
    cloud.setClock ([&now] { return now; });
    manager->getJob().standaloneJob = false;
    const auto target = TestSupport::freshFolder ("export-cloud").getChildFile ("Result.zip");

    // Replaces the server's answers for the next step. Without a result only the status path is
    // set, which is enough as long as the status is not "ready". The var takes shared ownership of
    // the object created with new, so it is not deleted by hand.
    const auto setStatus = [&server] (const char* body, const juce::var& result = {})
    {
        auto* cases = new juce::DynamicObject();
        cases->setProperty ("/api/v1/file/status", StandInServer::makeCase (200, body));
        if (! result.isVoid())
            cases->setProperty ("/api/v1/file/result", result);
        ASSERT_TRUE (server.setCases (juce::var (cases)));
    };

    // Waiting on the server: a third of the export at most, half of that after a minute.
    setStatus (R"({"status": "in progress"})");
    // Setting the state tells the manager what to follow but starts nothing, so the client has to
    // be started separately. The two belong together in each of the three rounds.
    ExportManagerTestAccess::setState (*manager, ExportManager::Waiting);
    cloud.startWaiting ("Glass Pad", "Instrument", "Linux", target, 3600 * 1000);
    now += 60000.0;
    cloud.timerCallback();
    // After a minute the client's own progress is 0.5, and the waiting phase fills a third of the
    // whole, so the expected value is 0.5 / 3, about 0.167.
    EXPECT_NEAR (manager->getOverallProgress(), 0.5 / 3.0, 1.0e-9);
    ExportManagerTestAccess::tick (*manager);
    EXPECT_EQ (manager->getState(), ExportManager::Waiting);

    // Downloading: the second third; cancelling the export cancels the download.
    auto* stalled = new juce::DynamicObject();
    stalled->setProperty ("status", 200);
    stalled->setProperty ("body", juce::String::repeatedString ("x", 128 * 1024));
    // The body has 131072 bytes and the server pauses after 32768 of them, which is exactly a
    // quarter. Progress thus stands still at a known value, and the strict comparison below is
    // possible.
    stalled->setProperty ("stall_after", 32 * 1024);
    stalled->setProperty ("stall", 30);
    setStatus (R"({"status": "ready"})", juce::var (stalled));
    cloud.timerCallback();
    ASSERT_EQ (cloud.getState(), ServerExportClient::downloading);
    ASSERT_TRUE (TestSupport::pumpUntil ([&cloud] { return cloud.getProgress() >= 0.25; }, 20000));
    // During the download the client's value counts as 1 plus the received part: 1.25 / 3, about
    // 0.417. The download thus continues where the waiting phase ended, and the bar does not jump
    // back.
    EXPECT_NEAR (manager->getOverallProgress(), 1.25 / 3.0, 1.0e-9);
    manager->cancelExport();
    EXPECT_EQ (cloud.getState(), ServerExportClient::idle);
    EXPECT_TRUE (logText().contains ("<ServerExportClient> Export cancelled"));

    // A failed cloud build fails the export.
    setStatus (R"({"status": "missing"})");
    ExportManagerTestAccess::setState (*manager, ExportManager::Waiting);
    cloud.startWaiting ("Glass Pad", "Instrument", "Linux", target, 3600 * 1000);
    cloud.timerCallback();
    // The client's step and the manager's step are separate: the first turns the answer into a
    // client state, the second turns that state into Failed. The order cannot be swapped.
    ExportManagerTestAccess::tick (*manager);
    EXPECT_EQ (manager->getState(), ExportManager::Failed);
    EXPECT_TRUE (logHas ("Server export failed"));

    // A finished one hands over to the resource export (which, with no output folder, fails).
    setStatus (R"({"status": "ready"})", StandInServer::makeCase (200, "result bytes"));
    ExportManagerTestAccess::setState (*manager, ExportManager::Waiting);
    cloud.startWaiting ("Glass Pad", "Instrument", "Linux", target, 3600 * 1000);
    cloud.timerCallback();
    ASSERT_TRUE (TestSupport::pumpUntil (
        [&cloud] { return cloud.getState() == ServerExportClient::finished; }, 20000));
    ASSERT_TRUE (cloud.hasSucceeded());
    ExportManagerTestAccess::tick (*manager);
    EXPECT_TRUE (logHas ("Server export finished"));
    // The state after the handover is left open on purpose, since the resource export may already
    // have failed by now. Only staying in Waiting would be wrong; the next line waits for the
    // actual end.
    EXPECT_NE (manager->getState(), ExportManager::Waiting);
    ASSERT_TRUE (waitForState (*manager, { ExportManager::Failed, ExportManager::Succeeded }));
    // The downloaded file has to be kept although the export failed in the step after the
    // download.
    EXPECT_EQ (target.loadFileAsString(), "result bytes");

    getCloudBuildSettingsFile().deleteFile();
    FileCredentialStore::getUserFile().deleteFile();
}

// The handover happens only when a path is set, something exists at it, and the job is not a
// standalone one. No main component exists in this test, so an attempted handover shows itself by
// a warning in the log, and a skipped one by its absence.
TEST_F (ExportManagerFixture, OkAfterSuccessHandsAnInstalledPluginToThePlayground)
{
    const auto installed = TestSupport::freshFolder ("installed").getChildFile ("Glass Pad.vst3");
    ASSERT_TRUE (installed.createDirectory());

    struct Case
    {
        juce::String installedPath;
        bool standalone;
        bool expectsWarning;
    };
    const Case cases[] = {
        { installed.getFullPathName(), false, true },
        { {}, false, false },
        { installed.getSiblingFile ("gone.vst3").getFullPathName(), false, false },
        { installed.getFullPathName(), true, false },
    };

    const juce::String warning =
        "Warning: Export finished, but MainComponent was unavailable for Playground load.";

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.installedPath + (c.standalone ? " standalone" : ""));
        manager = std::make_unique<ExportManager> ("OfflineUser");
        // Opening and cancelling fills the job and leaves the manager in Idle. The job's fields
        // are changed after that, because opening the window sets up a new job.
        open (makeExportProject ("Glass Pad", "Northfold", "Gpad"));
        click (*manager->getSettingsWindow(), "Cancel");

        manager->getJob().installedPluginPath = c.installedPath;
        manager->getJob().standaloneJob = c.standalone;
        ExportManagerTestAccess::setState (*manager, ExportManager::Succeeded);
        manager->showStatusWindow();
        // This step notices the Succeeded state, enables both buttons and logs the end. Without it
        // the Ok button would not be ready for the click below.
        ExportManagerTestAccess::tick (*manager);
        EXPECT_TRUE (manager->getStatusWindow()->getOkButton().isEnabled());
        EXPECT_TRUE (manager->getStatusWindow()->getSecondButton().isEnabled());
        EXPECT_TRUE (logHas ("Export process ended"));
        click (*manager->getStatusWindow(), "Ok");

        EXPECT_EQ (manager->getState(), ExportManager::Idle);
        // Compares in both directions: the warning has to appear in the first case and has to stay
        // away in the other three.
        EXPECT_EQ (logHas (warning), c.expectsWarning);
    }
}

//==============================================================================
TEST (ExportManagerPlaygroundEngine, ReportsWhatItCannotLoadAndLoadsTheBuiltShell)
{
    PlaygroundEngine engine;
    juce::String error;

    const auto missing = TestSupport::testHome().getChildFile ("nothing-here.vst3");
    EXPECT_FALSE (engine.loadPlugin (missing, error));
    EXPECT_EQ (error, "No VST3 plugin found in: " + missing.getFullPathName());

    // An existing folder without a plug-in in it has to give the same message as a path that does
    // not exist, and must not leave a half-loaded instance behind.
    const auto plainFolder = TestSupport::freshFolder ("no-plugin-inside");
    plainFolder.getChildFile ("readme.txt").replaceWithText ("x");
    EXPECT_FALSE (engine.loadPlugin (plainFolder, error));
    EXPECT_EQ (error, "No VST3 plugin found in: " + plainFolder.getFullPathName());
    EXPECT_EQ (engine.getPluginInstance(), nullptr);

    const auto bundle = stageShell ("Some Name", "playground-stage");
    ASSERT_TRUE (bundle.isDirectory());
    // Cleared because the failures above left their text in it; the check after loading would
    // otherwise see an old message.
    error = {};
    ASSERT_TRUE (engine.loadPlugin (bundle, error)) << error;
    ASSERT_NE (engine.getPluginInstance(), nullptr);
    EXPECT_TRUE (error.isEmpty());

    engine.unloadPlugin();
    EXPECT_EQ (engine.getPluginInstance(), nullptr);
}

TEST (ExportManagerMainComponent, ExportCommandAndPlaygroundHandOver)
{
    // Declared before the main component that receives it, so it is destroyed after it. The same
    // order is needed wherever a main component is made with these dialogs.
    FakeAppDialogs dialogs;
    auto project = makeExportProject ("Glass Pad", "Northfold", "Gpad");
    auto mc = std::make_unique<MainComponent> (project, nullptr, dialogs);

    // The export command opens the settings window over the main component's project.
    mc->exportPlugin();
    auto* manager = mc->getExportManager();
    ASSERT_NE (manager, nullptr);
    EXPECT_EQ (manager->getState(), ExportManager::Configuring);
    EXPECT_EQ (manager->getJob().pluginName,
               mc->getState().getChildWithName (IDs::INSTRUMENT)[IDs::instrumentName].toString());
    // It is handed the picture of the designer canvas.
    ASSERT_TRUE (manager->getJob().screenshot.has_value());
    EXPECT_EQ (manager->getJob().screenshot->getBounds(),
               mc->getGUIDesigner()->getGUIView()->getLocalBounds());
    click (*manager->getSettingsWindow(), "Cancel");

    juce::String error;
    const auto missing = TestSupport::testHome().getChildFile ("missing.vst3");
    EXPECT_FALSE (mc->loadPluginIntoPlayground (missing, error));
    EXPECT_EQ (error, "Plugin file not found: " + missing.getFullPathName());
    // A refused file must not switch the page: the user stays where the error can be understood
    // and is not left in an empty playground.
    EXPECT_NE (mc->getCurrentPage(), MainComponent::playgroundPage);

    const auto bundle = stageShell ("Hand Over", "main-stage");
    ASSERT_TRUE (bundle.isDirectory());
    EXPECT_TRUE (mc->loadPluginIntoPlayground (bundle, error)) << error;
    EXPECT_EQ (mc->getCurrentPage(), MainComponent::playgroundPage);
    // The probe's answer comes back through the message loop, so nothing is hosted yet; a
    // second hand-off meanwhile is refused with the reason.
    EXPECT_EQ (mc->getPlaygroundEngine()->getPluginInstance(), nullptr);
    // A string of its own for the second call. The true returned above says only that loading has
    // begun, so success has to be judged by the instance that appears later and not by the return
    // value.
    juce::String busy;
    EXPECT_FALSE (mc->loadPluginIntoPlayground (bundle, busy));
    EXPECT_EQ (busy, "A plugin is already loading. Wait for it to finish or unload first.");
    EXPECT_TRUE (TestSupport::pumpUntil (
        [&] { return mc->getPlaygroundEngine()->getPluginInstance() != nullptr; }, 20000));
}

//==============================================================================
/** A search that starts in this build's folder, where the build places its shells. */
ShellSearchRoots builtShellRoots()
{
    // Climbs four folders from the shell's place to the build folder, so /a/b/c/d/e would give /a.
    // If the build puts the shells at another depth, the number of steps has to change with it, or
    // the search finds nothing and the tests that use it are skipped.
    ShellSearchRoots roots;
    const auto buildFolder = juce::File (KAVRINO_PREBUILT_SHELL_DIR)
                                 .getParentDirectory()
                                 .getParentDirectory()
                                 .getParentDirectory()
                                 .getParentDirectory();
    roots.executableFolder = buildFolder;
    roots.workingFolder = buildFolder;
    return roots;
}

// Runs the whole sequence through the shell search, the resource export and the installation;
// it is skipped while the shell search finds nothing.
TEST (ExportManagerIntegration, TestBuildWithTheBuiltShellInstallsAndLoadsIntoThePlayground)
{
    const auto roots = builtShellRoots();

    // A log for this trial search alone. The manager runs its own search later with the same
    // roots, and its log should hold nothing from this one.
    KMemoryLog searchLog;
    if (! findShellTemplate (instrumentPluginType, roots, searchLog).isDirectory())
        GTEST_SKIP() << "the shell search finds no shell from " << roots.executableFolder.getFullPathName();

    FakeAppDialogs dialogs;
    auto mc = std::make_unique<MainComponent> (makeExportProject ("Integration Pad", "Northfold", "Ipad"),
                                               nullptr, dialogs);
    auto& manager = *mc->getExportManager();
    // Set before the export command, because the search for a shell takes the roots that are known
    // when the build runs.
    manager.setShellSearchRoots (roots);

    mc->exportPlugin();
    click (*manager.getSettingsWindow(), "Test");

    // A second export command while this one runs changes nothing.
    const auto running = manager.getState();
    EXPECT_NE (running, ExportManager::Idle);
    manager.showSettingsWindow (nullptr, makeExportProject ("Second Pad", "Northfold", "Spad"), {});
    EXPECT_NE (manager.getState(), ExportManager::Configuring);
    EXPECT_EQ (manager.getJob().pluginName, "Integration Pad");

    ASSERT_TRUE (waitForState (manager, { ExportManager::Succeeded, ExportManager::Failed }, 120000));
    // The state turns to Succeeded before the timer has logged the end and written the final
    // label, so the label is read only after this line has appeared.
    TestSupport::pumpUntil ([&]
                            { return manager.getExportLog().getText().contains ("Export process ended"); });
    ASSERT_EQ (manager.getState(), ExportManager::Succeeded) << manager.getExportLog().getText();

    auto* status = manager.getStatusWindow();
    // The Part's text, then where the files went.
    EXPECT_EQ (status->getLabelText(),
               "Export finished successfully.\nClick OK to load it in Playground.\nOutput folder: " +
                   manager.getJob().outputFolder +
                   "\nVST3 auto-installed to DAW folder: " + manager.getJob().installedPluginPath);
    EXPECT_TRUE (status->getSecondButton().isEnabled());
    ASSERT_TRUE (juce::File (manager.getJob().installedPluginPath).exists());

    // It lands in the Test exports folder and is installed in the user's VST3 folder.
    const auto testFolder = ExportManager::getTestBuildFolder();
    // Spells the folder out instead of trusting the function, because users look for their files
    // there and a silent move would go unnoticed otherwise.
    EXPECT_EQ (testFolder, juce::File::getSpecialLocation (juce::File::userDesktopDirectory)
                               .getChildFile ("KavrinoExports/Test"));
    EXPECT_EQ (juce::File (manager.getJob().outputFolder), testFolder);
    EXPECT_TRUE (testFolder.getChildFile ("Integration Pad_VST3.zip").existsAsFile())
        << testFolder.findChildFiles (juce::File::findFilesAndDirectories, false).size() << " entries";
    EXPECT_EQ (juce::File (manager.getJob().installedPluginPath),
               juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                   .getChildFile (".vst3/Integration Pad.vst3"));

    click (*status, "Ok");
    // The Ok click only starts the loading, and its result comes back through messages. The page
    // changes before the plug-in is ready, so both the page and the final label are waited for.
    TestSupport::pumpUntil (
        [&]
        {
            return mc->getCurrentPage() == MainComponent::playgroundPage &&
                   status->getLabelText() == "Export finished. Plugin loaded into Playground.";
        });
    EXPECT_EQ (mc->getCurrentPage(), MainComponent::playgroundPage);
    EXPECT_TRUE (manager.getExportLog().getText().contains ("Published plugin loaded into Playground: " +
                                                            manager.getJob().installedPluginPath));
    EXPECT_EQ (status->getLabelText(), "Export finished. Plugin loaded into Playground.");
    // Audio processing may be switched on later than the plug-in is loaded, so it gets a wait of
    // its own.
    EXPECT_TRUE (
        TestSupport::pumpUntil ([&] { return mc->getPlaygroundEngine()->isProcessingEnabled(); }, 20000));
}

// Cancel stops the running export's threads; nothing it still posts changes the next export.
TEST (ExportManagerIntegration, CancelDuringABuildStopsItAndANewExportCanStart)
{
    const auto roots = builtShellRoots();

    KMemoryLog searchLog;
    if (! findShellTemplate (instrumentPluginType, roots, searchLog).isDirectory())
        GTEST_SKIP() << "the shell search finds no shell from " << roots.executableFolder.getFullPathName();

    ExportManager manager ("OfflineUser");
    manager.setShellSearchRoots (roots);
    manager.showSettingsWindow (nullptr, makeExportProject ("Cancelled Pad", "Northfold", "Cpad"), {});
    click (*manager.getSettingsWindow(), "Test");

    auto* status = manager.getStatusWindow();
    // While the export runs, the second button is the Cancel button. If it were disabled, the
    // click would do nothing and the checks below would fail for the wrong reason.
    ASSERT_TRUE (status->getSecondButton().isEnabled());
    click (*status, "Cancel");
    EXPECT_EQ (manager.getState(), ExportManager::Idle);

    // A copy of the log at the moment of the cancel. What is appended later is found by cutting
    // off this many characters, which is why the test also checks that the later log still begins
    // with it.
    const auto logAfterCancel = manager.getExportLog().getText();
    EXPECT_TRUE (logAfterCancel.contains ("<Export> Export cancelled"));

    // The cancel waits at most five seconds: a step that cannot be broken off (packing the zip on
    // a busy machine) may outlive it, but the export ends with that step.
    EXPECT_TRUE (TestSupport::pumpUntil (
        [&] { return ! ExportManagerTestAccess::anyThreadRunning (manager); }, 60000));
    // Messages that the ending threads posted may still be queued after the threads are gone. Half
    // a second of pumping delivers them, so a late callback that changed the state would be caught
    // here.
    pumpMessages (500);
    EXPECT_EQ (manager.getState(), ExportManager::Idle);
    const auto logAfterThreads = manager.getExportLog().getText();
    EXPECT_TRUE (logAfterThreads.startsWith (logAfterCancel));
    const auto laterLines = logAfterThreads.substring (logAfterCancel.length());
    // Lines about the step that was being broken off are allowed after the cancel. These words
    // belong to later steps, so any of them would mean that the sequence went on.
    for (const auto* laterStep :
         { "capsule sealed", "resource refinery", "Export process ended", "installed", "Playground" })
        EXPECT_FALSE (laterLines.contains (laterStep)) << laterStep << " after the cancel:\n" << laterLines;

    manager.showSettingsWindow (nullptr, makeExportProject ("Next Pad", "Northfold", "Npad"), {});
    EXPECT_EQ (manager.getState(), ExportManager::Configuring);
    EXPECT_EQ (manager.getJob().pluginName, "Next Pad");
    click (*manager.getSettingsWindow(), "Cancel");
}

TEST_F (ExportManagerFixture, InstallerBuildLogsPublishOnExportFromTheMarketplaceSettingsAndNeverTheKey)
{
    const juce::String key = "sk-export-secret-5150";
    for (const bool publish : { false, true })
    {
        SCOPED_TRACE (publish);
        KellsmarketSettings settings;
        settings.apiKey = key;
        settings.publishOnExport = publish;
        // Saved before the build begins, since the log line is expected to follow what is stored
        // and there is no field for it in the settings window.
        saveKellsmarketSettings (settings);

        manager = std::make_unique<ExportManager> ("OfflineUser");
        manager->setShellSearchRoots (emptyRoots());
        answerChooserWith (TestSupport::freshFolder ("installer-publish"));
        open (makeExportProject ("Glass Pad", "Northfold", "Gpad"));
        // Item 2 chooses this platform alone, so the failed shell search ends the sequence without
        // a macOS step after it.
        manager->getSettingsWindow()->getPlatformBox()->setSelectedItemIndex (2, juce::sendNotificationSync);
        click (*manager->getSettingsWindow(), "Build Installer");

        // Without a shell the Windows build fails after the sequence has begun.
        ASSERT_TRUE (waitForState (*manager, { ExportManager::Failed }));
        TestSupport::pumpUntil ([&] { return logHas ("Export process ended"); });
        EXPECT_TRUE (logHas ("Installer builder sequence armed"));
        // Equality covers both rounds: the line has to be there when publishing is on and absent
        // when it is off.
        EXPECT_EQ (logHas ("Kellsmarket publish-on-export: enabled"), publish);
        EXPECT_FALSE (logText().contains (key));

        click (*manager->getStatusWindow(), "Ok");
    }

    // Nor does any trace or log file of the program.
    for (const auto& file : getTraceFolder().findChildFiles (juce::File::findFiles, true))
        EXPECT_FALSE (file.loadFileAsString().contains (key)) << file.getFullPathName();
    // The key has to stay out of the settings file as well, even though it was passed in the same
    // structure as the settings stored there.
    EXPECT_FALSE (getKellsmarketSettingsFile().loadFileAsString().contains (key));

    // Both files are shared with other tests. Left in place, they would switch publishing on for
    // the next installer build that reads them.
    getKellsmarketSettingsFile().deleteFile();
    FileCredentialStore::getUserFile().deleteFile();
}

// A step that does not look for a stop request: Cancel still returns after its 5 s, the thread is
// kept until it ends, and the next export starts once it has.
TEST (ExportManagerCancel, WaitsAtMostFiveSecondsForAThreadThatDoesNotStop)
{
    struct StubbornThread : juce::Thread
    {
        StubbornThread()
            : juce::Thread ("StubbornBuild")
        {
        }

        // Waits on an event of its own. Stopping a juce::Thread sets its exit flag and wakes its
        // own wait, neither of which reaches this one. The limit of 60 s ends the thread even if
        // the test stops before the signal.
        void run() override { release.wait (60000); }

        juce::WaitableEvent release;
    };

    ExportManager manager ("OfflineUser");
    auto thread = std::make_unique<StubbornThread>();
    // Kept because ownership moves to the manager below. The pointer stays usable only while the
    // manager holds the thread, in either of its two places.
    auto* stubborn = thread.get();
    ASSERT_TRUE (stubborn->startThread());
    ExportManagerTestAccess::setBuildThread (manager, std::move (thread));
    ExportManagerTestAccess::setState (manager, ExportManager::Building);

    const auto started = juce::Time::getMillisecondCounterHiRes();
    manager.cancelExport();
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;
    // The wait is meant to be 5000 ms. The upper bound leaves 500 ms for a busy machine, and the
    // lower one of 4900 ms shows that the cancel really gave the thread its time instead of
    // dropping it at once.
    EXPECT_LT (elapsed, 5500.0);
    EXPECT_GE (elapsed, 4900.0) << "it waited for the thread first";
    EXPECT_TRUE (stubborn->isThreadRunning());
    // The running thread moves to the list of ending ones. Destroying it here would pull the
    // object away from under its own run method.
    EXPECT_EQ (ExportManagerTestAccess::numEndingThreads (manager), 1u);

    ExportManagerTestAccess::setState (manager, ExportManager::Idle);
    // Signalled before the next export is opened, because that one has to wait for the old thread
    // to end. Without the signal it would meet a thread that still runs.
    stubborn->release.signal();
    manager.showSettingsWindow (nullptr, makeExportProject ("After Pad", "Northfold", "Apad"), {});
    EXPECT_EQ (manager.getState(), ExportManager::Configuring);
    // The empty list means that the manager has let go of the finished thread, so the raw pointer
    // must not be used after this point.
    EXPECT_EQ (ExportManagerTestAccess::numEndingThreads (manager), 0u);
    manager.getSettingsWindow()->exitModalState (0);
}
