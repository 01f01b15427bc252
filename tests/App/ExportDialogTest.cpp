/*
 * Drives the export form without running a native build: buttons are clicked or their methods
 * called, and the checks look at what reaches the build callback, the project tree, the disk and
 * the message boxes. The fixture owns a MainComponent on a blank project, a fake for message boxes
 * and windows, and a shared record that the replaced build callback fills and reads its answers
 * from. A test sets the record, makes a dialog, types into it, acts, then compares. Real folders
 * on the machine are used, so set-up and tear-down clear them, and loops reset the record,
 * messages and folders between cases.
 */
#include "Export/ExportDialog.h"
#include "App/AppTopBar.h"
#include "App/MainComponent.h"
#include "Common/Services/EulaText.h"
#include "Export/EULABuilderDialog.h"
#include "Export/InstallerBuilderDialog.h"
#include "Export/PluginIdentity.h"
#include "FakeAppDialogs.h"
#include "TestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <gtest/gtest.h>

#include <tuple>

namespace
{
// Ends the expected text of a successful Build on each platform in the table, Linux and Windows
// included. The Test Plugin texts do not carry it.
constexpr const char* exportDialogTestMacNote =
    "\n\nmacOS note: If Gatekeeper blocks the plug-in, open System Settings > Privacy & Security and click "
    "Open Anyway or Allow Anyway, then rescan plug-ins in your DAW preferences.";

/** What the dialog handed the native build, and what the build answers. */
struct ExportDialogBuildRecord
{
    // One copy of the settings per call, in call order. Tests that loop clear it, so a size of one
    // proves that a single click led to a single build.
    std::vector<NativeBuildSettings> runs;
    // Returned to the dialog as the build's result. The error text is handed over whatever this
    // says, so a failing case sets both.
    bool succeed = true;
    juce::String error, warnings;
    juce::StringArray bundlesToLeave; // file names made in the output folder by a run
};

// The tests share real places on disk, the settings file and the exports folder, so two of them
// running at once would delete each other's files.
class ExportDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to go before the MainComponent is made, so that settings left by an earlier run are
        // not there when it starts.
        KavrinoAppParameters::locateAppDataFile().deleteFile();
        ExportDialog::getExportsFolder().deleteRecursively();
        // The fake is passed in here, so messages and windows raised through the main component
        // land in its lists instead of on screen.
        mc = std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its own all-users folder.
        ASSERT_TRUE (commonFolder.createDirectory().wasOk());
    }

    void TearDown() override
    {
        // The fake keeps the contents of opened windows alive. They are destroyed while the
        // MainComponent still exists, since they may have been built around it.
        dialogs.windowContents.clear();
        mc = nullptr;
        ExportDialog::getExportsFolder().deleteRecursively();
        commonFolder.deleteRecursively();
        KavrinoAppParameters::locateAppDataFile().deleteFile();
    }

    /** The messages shown, less the start-up notice of a machine without audio output. */
    std::vector<FakeAppDialogs::Message> shown() const
    {
        // A fresh copy on each call: fine within one expression or as a loop's range, but a
        // reference into the result must not be kept past that statement.
        std::vector<FakeAppDialogs::Message> result;
        for (const auto& message : dialogs.messages)
            if (message.title != "No Audio Device")
                result.push_back (message);
        return result;
    }

    // A ValueTree is a handle to shared data, so setting or removing a property on the returned
    // temporary changes the open project itself.
    juce::ValueTree instrument() { return mc->getState().getChildWithName (IDs::INSTRUMENT); }

    // The platform is a parameter, so the texts and toggles of all three platforms can be checked
    // on one machine.
    std::unique_ptr<ExportDialog> makeDialog (BundlePlatform platform = BundlePlatform::Linux)
    {
        auto dialog = std::make_unique<ExportDialog> (*mc, platform);
        // Points the dialog at a temporary folder in place of the machine's own VST3 folder,
        // because a build can delete a bundle there.
        dialog->commonVst3Folder = commonFolder;
        // The closure holds its own share of the record, which keeps it alive as long as the
        // dialog. As it is the same object, answers set after the dialog was made still count.
        dialog->nativeBuild = [record = record] (const NativeBuildSettings& settings, juce::String& error,
                                                 juce::String& warnings, juce::String& diagnostics)
        {
            // Copied before the call returns, so the settings can be inspected after the dialog
            // has dropped its own.
            record->runs.push_back (settings);
            // A bundle is just a directory with the right name here, which is enough for the Test
            // Plugin report to find it.
            for (const auto& name : record->bundlesToLeave)
                settings.outputFolder.getChildFile (name).createDirectory();
            error = record->error;
            warnings = record->warnings;
            diagnostics = "recorded run\n";
            return record->succeed;
        };
        return dialog;
    }

    /** Clicks as the user does (the click arrives through the message loop) and waits for its effect. */
    static bool clickAndWait (juce::Button& button, const std::function<bool()>& done)
    {
        // triggerClick only posts the click, so nothing has happened when it returns. Checking
        // straight away, without pumping messages, would see the old state.
        button.triggerClick();
        return TestSupport::pumpUntil (done);
    }

    // Declared before the MainComponent, so it is destroyed after it. Members go in reverse order,
    // and the main component was given this object.
    FakeAppDialogs dialogs;
    std::unique_ptr<MainComponent> mc;
    std::shared_ptr<ExportDialogBuildRecord> record = std::make_shared<ExportDialogBuildRecord>();
    // The name is picked once, when the fixture is built, and is unused at that moment. The folder
    // itself is made in SetUp and removed in TearDown.
    const juce::File commonFolder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                        .getNonexistentChildFile ("KavrinoCommonVST3", {});
};

// Searches the whole desktop by window title, so a window left open by another test would be found
// too. Returns null when there is none.
juce::DialogWindow* findExportDialogWindow()
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* window = dynamic_cast<juce::DialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (window->getName() == "Export Plugin")
                return window;

    return nullptr;
}
} // namespace

//==============================================================================
TEST_F (ExportDialogTest, AProjectWithoutAnIdentityShowsTheDefaultsAndTheTogglesFollowThePlatform)
{
    // With the three properties gone the dialog has nothing to read and must fall back to its own
    // defaults.
    for (const auto& id : { IDs::companyName, IDs::instrumentName, IDs::uniqueCode })
        instrument().removeProperty (id, nullptr);

    struct Case
    {
        BundlePlatform platform;
        const char* secondToggle;
        bool macOn, secondOn;
    };

    // The second toggle is named after the host on Linux and Windows and starts on. On macOS it
    // reads "Windows" and starts off, while the macOS toggle starts on.
    for (const auto& c : { Case{ BundlePlatform::Linux, "Linux", false, true },
                           Case{ BundlePlatform::Windows, "Windows", false, true },
                           Case{ BundlePlatform::MacOS, "Windows", true, false } })
    {
        // Two cases share the label "Windows", so the suffix tells them apart in a failure. The
        // juce::String operand is what makes the + a string join.
        SCOPED_TRACE (c.secondToggle + juce::String (c.macOn ? " on mac" : ""));
        auto dialog = makeDialog (c.platform);

        EXPECT_EQ (dialog->getTitleLabel().getText(), "Build Plugin");
        EXPECT_TRUE (dialog->getTitleLabel().getFont().isBold());
        EXPECT_FLOAT_EQ (dialog->getTitleLabel().getFont().getHeight(), 18.0f);
        EXPECT_EQ (dialog->getTitleLabel().getJustificationType(), juce::Justification::centred);

        EXPECT_EQ (dialog->getCompanyEditor().getText(), "Your Company Name");
        EXPECT_EQ (dialog->getPluginNameEditor().getText(), "My Plugin");
        EXPECT_EQ (dialog->getUniqueIdEditor().getText(), "MyP1");

        EXPECT_EQ (dialog->getMacToggle().getButtonText(), "macOS");
        EXPECT_EQ (dialog->getWindowsToggle().getButtonText(), c.secondToggle);
        EXPECT_EQ (dialog->getMacToggle().getToggleState(), c.macOn);
        EXPECT_EQ (dialog->getWindowsToggle().getToggleState(), c.secondOn);

        auto& types = dialog->getPluginTypeBox();
        ASSERT_EQ (types.getNumItems(), 5);
        const char* items[] = { "Instrument", "Effect", "Synth", "Drum Machine", "Granular Instrument" };
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_EQ (types.getItemText (i), items[i]);
            // Ids start at 1 because a JUCE ComboBox uses 0 for "nothing selected". Item 0,
            // "Instrument", therefore has id 1, the one selected at the start.
            EXPECT_EQ (types.getItemId (i), i + 1);
        }
        EXPECT_EQ (types.getSelectedId(), 1);

        EXPECT_TRUE (dialog->getEulaEditor().isMultiLine());
        EXPECT_EQ (dialog->getEulaEditor().getText(), "Enter your End User License Agreement here...");

        EXPECT_EQ (dialog->getCompanyLabel().getText(), "Company Name:");
        EXPECT_EQ (dialog->getPluginNameLabel().getText(), "Plugin Name:");
        EXPECT_EQ (dialog->getUniqueIdLabel().getText(), "Unique ID:");
        EXPECT_EQ (dialog->getPlatformsLabel().getText(), "Platforms:");
        EXPECT_EQ (dialog->getPluginTypeLabel().getText(), "Plugin Type:");
        EXPECT_EQ (dialog->getEulaLabel().getText(), "EULA:");
        EXPECT_EQ (dialog->getTestButton().getButtonText(), "Test Plugin");
        EXPECT_EQ (dialog->getBuildButton().getButtonText(), "Build Plugin");
        EXPECT_EQ (dialog->getShipButton().getButtonText(), "Ship / Build Installer");
        EXPECT_EQ (dialog->getEditEulaButton().getButtonText(), "Edit EULA");
        EXPECT_EQ (dialog->getCancelButton().getButtonText(), "Cancel");
    }

    // Opening the dialog changes nothing in the project.
    EXPECT_FALSE (instrument().hasProperty (IDs::instrumentName));

    // A project's own identity is shown as it stands.
    instrument().setProperty (IDs::companyName, "Brasswork", nullptr);
    instrument().setProperty (IDs::instrumentName, "Tin Organ", nullptr);
    // Three letters and digits plus a dash: the form shows the code raw. Turning it into four
    // plain characters is left to the build step.
    instrument().setProperty (IDs::uniqueCode, "tn-1", nullptr);
    auto dialog = makeDialog();
    EXPECT_EQ (dialog->getCompanyEditor().getText(), "Brasswork");
    EXPECT_EQ (dialog->getPluginNameEditor().getText(), "Tin Organ");
    EXPECT_EQ (dialog->getUniqueIdEditor().getText(), "tn-1");
}

TEST_F (ExportDialogTest, LaysOutTheFormInTwoColumnsAboveTheEulaAndTheButtonRow)
{
    auto dialog = makeDialog();
    // A size change calls resized() before setSize returns, so the bounds can be read at once
    // without showing a window.
    dialog->setSize (800, 600);

    struct Case
    {
        const char* what;
        juce::Component* component;
        juce::Rectangle<int> bounds;
    };

    // Worked out from a 20 pixel margin: the left column spans 20 to 390, then a gap of 10, then
    // the right column from 400 to 780. A row takes 24 for the label, 30 for the field and 10 of
    // gap, so labels sit at 60, 124 and 188. The buttons run from the right edge with gaps of 10:
    // Cancel starts at 780 - 80 = 700, Edit EULA at 690 - 100 = 590, Ship at 580 - 170 = 410.
    const Case cases[] = {
        { "title", &dialog->getTitleLabel(), { 20, 20, 760, 40 } },
        { "company label", &dialog->getCompanyLabel(), { 20, 60, 370, 24 } },
        { "company", &dialog->getCompanyEditor(), { 20, 84, 370, 30 } },
        { "name label", &dialog->getPluginNameLabel(), { 20, 124, 370, 24 } },
        { "name", &dialog->getPluginNameEditor(), { 20, 148, 370, 30 } },
        { "id label", &dialog->getUniqueIdLabel(), { 20, 188, 370, 24 } },
        { "id", &dialog->getUniqueIdEditor(), { 20, 212, 370, 30 } },
        { "platforms label", &dialog->getPlatformsLabel(), { 400, 60, 380, 24 } },
        { "macOS", &dialog->getMacToggle(), { 400, 84, 190, 30 } },
        { "Linux", &dialog->getWindowsToggle(), { 590, 84, 190, 30 } },
        { "type label", &dialog->getPluginTypeLabel(), { 400, 124, 380, 24 } },
        { "type", &dialog->getPluginTypeBox(), { 400, 148, 380, 30 } },
        { "EULA label", &dialog->getEulaLabel(), { 20, 262, 760, 24 } },
        { "EULA", &dialog->getEulaEditor(), { 20, 286, 760, 100 } },
        { "Cancel", &dialog->getCancelButton(), { 700, 406, 80, 30 } },
        { "Edit EULA", &dialog->getEditEulaButton(), { 590, 406, 100, 30 } },
        { "Ship", &dialog->getShipButton(), { 410, 406, 170, 30 } },
        { "Build", &dialog->getBuildButton(), { 300, 406, 100, 30 } },
        { "Test", &dialog->getTestButton(), { 190, 406, 100, 30 } },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.component->getBounds(), c.bounds) << c.what;
        EXPECT_TRUE (c.component->isVisible()) << c.what;
    }

    // The outline is a 1-pixel mid grey rectangle on the window colour.
    const auto image = dialog->createComponentSnapshot (dialog->getLocalBounds(), true, 1.0f);
    // Column 0 lies on the outline. Column 10 in the next check is inside it but left of the 20
    // pixel margin, so no child component covers that pixel.
    EXPECT_EQ (image.getPixelAt (0, 300).getARGB(), 0xff808080u);
    EXPECT_EQ (image.getPixelAt (10, 300),
               dialog->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

TEST_F (ExportDialogTest, BuildingWritesTheTypedIdentityAndHandsTheBuildTheTypeAndANormalisedCode)
{
    struct Case
    {
        int item;
        const char* category;
        bool isSynth;
    };

    // Only the effect item gives "Fx" and a false synth flag. The other four share one category,
    // so the build cannot tell them apart by these two fields.
    for (const auto& c : { Case{ ExportDialog::instrumentItem, "Instrument|Synth", true },
                           Case{ ExportDialog::effectItem, "Fx", false },
                           Case{ ExportDialog::synthItem, "Instrument|Synth", true },
                           Case{ ExportDialog::drumMachineItem, "Instrument|Synth", true },
                           Case{ ExportDialog::granularItem, "Instrument|Synth", true } })
    {
        SCOPED_TRACE (c.item);
        // The record outlives the loop pass. Without this the wait below would end at once on the
        // previous case's run.
        record->runs.clear();
        auto dialog = makeDialog();
        // The trailing space is deliberate: it must survive both in the project and in the build
        // settings, which shows that the company name is not trimmed.
        dialog->getCompanyEditor().setText ("Brasswork ");
        dialog->getPluginNameEditor().setText ("Tin Organ");
        dialog->getUniqueIdEditor().setText ("x1-y");
        dialog->getPluginTypeBox().setSelectedId (c.item);

        ASSERT_TRUE (clickAndWait (dialog->getBuildButton(), [&] { return ! record->runs.empty(); }));
        ASSERT_EQ (record->runs.size(), 1u);
        // A reference into the record, valid until the runs are cleared at the start of the next
        // pass.
        const auto& settings = record->runs.front();

        // The project keeps the identity as typed, without an undo step.
        EXPECT_EQ (instrument()[IDs::companyName].toString(), "Brasswork ");
        EXPECT_EQ (instrument()[IDs::instrumentName].toString(), "Tin Organ");
        EXPECT_EQ (instrument()[IDs::uniqueCode].toString(), "x1-y");

        EXPECT_EQ (settings.pluginName, "Tin Organ");
        EXPECT_EQ (settings.companyName, "Brasswork ");
        EXPECT_EQ (settings.manufacturerCode, "Qlrk");
        // From the typed "x1-y" the dash is dropped, leaving "x1y", and one filler letter brings
        // it up to four: "x1yK". The project still holds "x1-y".
        EXPECT_EQ (settings.pluginCode, "x1yK");
        EXPECT_EQ (settings.vst3Category, c.category);
        EXPECT_EQ (settings.isSynth, c.isSynth);
        // The blank project has no samples, so both sample lists must arrive empty.
        EXPECT_TRUE (settings.namedSampleFiles.empty());
        EXPECT_TRUE (settings.sampleFiles.isEmpty());

        const auto folder = juce::File::getSpecialLocation (juce::File::userDesktopDirectory)
                                .getChildFile ("KavrinoExports")
                                .getChildFile ("Tin Organ");
        EXPECT_EQ (settings.outputFolder, folder);
        EXPECT_TRUE (folder.isDirectory());

        // A copy of the project, identity included.
        EXPECT_TRUE (settings.projectState.isEquivalentTo (mc->getState()));
        // isEquivalentTo compares contents while == asks whether both handles share the same data.
        // Together they demand a deep copy, so later edits to the project cannot reach a build's
        // settings.
        EXPECT_FALSE (settings.projectState == mc->getState());
        EXPECT_EQ (settings.projectState.getChildWithName (IDs::INSTRUMENT)[IDs::instrumentName].toString(),
                   "Tin Organ");
    }

    // A code of other letters still reaches the build as four plain characters.
    record->runs.clear();
    auto dialog = makeDialog();
    // The two escaped bytes are one accented letter in UTF-8. It and the dash are dropped, which
    // leaves "9", and three filler letters make "9Kvn".
    dialog->getUniqueIdEditor().setText (juce::String::fromUTF8 ("\xc3\xa9-9"));
    // Called directly, so the run is recorded by the time it returns and no message loop is
    // needed.
    dialog->runTestBuild();
    ASSERT_EQ (record->runs.size(), 1u);
    EXPECT_EQ (record->runs.front().pluginCode, "9Kvn");
    EXPECT_EQ (instrument()[IDs::uniqueCode].toString(), juce::String::fromUTF8 ("\xc3\xa9-9"));
}

TEST_F (ExportDialogTest, TheCollectedJobCarriesTheTogglesTheTypeAndTheFolder)
{
    auto dialog = makeDialog();
    dialog->getPluginNameEditor().setText ("Tin Organ");
    // Set against the Linux defaults, where macOS is off and the second toggle on, so the job can
    // only match if it reads the toggles. No notification is needed, as the state alone is read.
    dialog->getMacToggle().setToggleState (true, juce::dontSendNotification);
    dialog->getWindowsToggle().setToggleState (false, juce::dontSendNotification);

    struct Case
    {
        int item, type;
    };

    // The job's type is not the item id minus one: Instrument and Synth (ids 1 and 3) both give 0,
    // Effect gives 1, Drum Machine 2 and Granular Instrument 3.
    for (const auto& c : { Case{ 1, 0 }, Case{ 2, 1 }, Case{ 3, 0 }, Case{ 4, 2 }, Case{ 5, 3 } })
    {
        dialog->getPluginTypeBox().setSelectedId (c.item);
        ExportJob job;
        juce::String error;
        ASSERT_TRUE (dialog->collectExportSettings (job, error)) << error;
        EXPECT_EQ (job.pluginType, c.type) << c.item;
        EXPECT_TRUE (job.buildMacOS);
        EXPECT_FALSE (job.buildWindows);
        EXPECT_TRUE (job.standaloneJob);
        EXPECT_TRUE (job.installerBuild);
        EXPECT_EQ (job.outputFolder,
                   ExportDialog::getExportsFolder().getChildFile ("Tin Organ").getFullPathName());
        // Fatal on null, because the next check dereferences it.
        ASSERT_NE (job.instrumentParameters, nullptr);
        EXPECT_EQ (job.instrumentParameters->getInstrumentName(), "Tin Organ");
    }

    // The folder carries the name's stem, a backslash as "_"; the job keeps the name.
    dialog->getPluginNameEditor().setText ("Tin\\Organ");
    ExportJob job;
    juce::String error;
    ASSERT_TRUE (dialog->collectExportSettings (job, error)) << error;
    EXPECT_EQ (job.pluginName, "Tin\\Organ");
    EXPECT_EQ (job.outputFolder,
               ExportDialog::getExportsFolder().getChildFile ("Tin_Organ").getFullPathName());
}

TEST_F (ExportDialogTest, BuildAndTestReportWithThePlatformsTexts)
{
    const auto folder = ExportDialog::getExportsFolder().getChildFile ("Tin Organ");
    const auto path = folder.getFullPathName();

    struct Case
    {
        const char* what;
        BundlePlatform platform;
        // Counts only on macOS, where it decides between "VST3 and AU" and "VST3" in the Build
        // text. The Windows case has it on and still reports VST3 alone.
        bool macToggle;
        juce::String warnings;
        juce::StringArray bundles;
        bool testButton;
        juce::String title, text;
    };

    // Warnings are trimmed at both ends before they are shown: "  sign failed\n" becomes "sign
    // failed", and "a\nb\n" keeps its inner line break. An empty text drops the Warnings section.
    // A Test report names a bundle only if one exists under the exact plug-in name, so
    // "TinOrgan.vst3" is not listed for "Tin Organ".
    const Case cases[] = {
        { "build, Linux",
          BundlePlatform::Linux,
          false,
          "",
          {},
          false,
          "Export",
          "VST3 plugin build exported to " + path + exportDialogTestMacNote },
        { "build, Windows with macOS on",
          BundlePlatform::Windows,
          true,
          "",
          {},
          false,
          "Export",
          "VST3 plugin build exported to " + path + exportDialogTestMacNote },
        { "build, macOS",
          BundlePlatform::MacOS,
          true,
          "  sign failed\n",
          {},
          false,
          "Export",
          "VST3 and AU plugin build exported to " + path + "\n\nWarnings:\nsign failed" +
              exportDialogTestMacNote },
        { "build, macOS with macOS off",
          BundlePlatform::MacOS,
          false,
          "",
          {},
          false,
          "Export",
          "VST3 plugin build exported to " + path + exportDialogTestMacNote },
        { "test, bundle left",
          BundlePlatform::Linux,
          false,
          "",
          { "Tin Organ.vst3" },
          true,
          "Test Plugin",
          "Plugin built for testing at:\n" + path + "\n\nVST3:\n" +
              folder.getChildFile ("Tin Organ.vst3").getFullPathName() +
              "\n\nYou can now test it in your DAW." },
        { "test, no bundle under the name",
          BundlePlatform::Linux,
          false,
          "a\nb\n",
          { "TinOrgan.vst3" },
          true,
          "Test Plugin",
          "Plugin built for testing at:\n" + path +
              "\n\nWarnings:\na\nb\n\nYou can now test it in your DAW." },
        { "test, macOS",
          BundlePlatform::MacOS,
          false,
          "",
          { "Tin Organ.vst3", "Tin Organ.component" },
          true,
          "Test Plugin",
          "Plugin built for testing at:\n" + path + "\n\nVST3:\n" +
              folder.getChildFile ("Tin Organ.vst3").getFullPathName() + "\n\nAU:\n" +
              folder.getChildFile ("Tin Organ.component").getFullPathName() +
              "\n\nYou can now test it in your DAW." },
        { "test, an AU elsewhere is not named",
          BundlePlatform::Linux,
          false,
          "",
          { "Tin Organ.component" },
          true,
          "Test Plugin",
          "Plugin built for testing at:\n" + path + "\n\nYou can now test it in your DAW." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A bundle left by the case before would otherwise be found on disk. The "Tin Organ.vst3"
        // of one case would show up in the next, which expects no VST3 line.
        folder.deleteRecursively();
        // The wait below ends on the first message, so an old one would satisfy it before the
        // click has arrived.
        dialogs.messages.clear();
        record->warnings = c.warnings;
        record->bundlesToLeave = c.bundles;

        auto dialog = makeDialog (c.platform);
        dialog->getPluginNameEditor().setText ("Tin Organ");
        dialog->getMacToggle().setToggleState (c.macToggle, juce::dontSendNotification);

        auto& button = c.testButton ? dialog->getTestButton() : dialog->getBuildButton();
        ASSERT_TRUE (clickAndWait (button, [&] { return ! shown().empty(); }));
        ASSERT_EQ (shown().size(), 1u);
        EXPECT_EQ (shown().back().icon, juce::MessageBoxIconType::InfoIcon);
        EXPECT_EQ (shown().back().title, c.title);
        EXPECT_EQ (shown().back().text, c.text);
    }

    // A failed build is a warning with the builder's error; the folder stays.
    record->succeed = false;
    record->error = "Export template not found.";
    // The two buttons differ in box title and in the line that leads the error. The builder's own
    // text follows unchanged.
    for (const auto& [testButton, title, head] : { std::tuple{ false, "Export", "Plugin export failed:\n" },
                                                   std::tuple{ true, "Test Plugin", "Build failed:\n" } })
    {
        folder.deleteRecursively();
        dialogs.messages.clear();
        auto dialog = makeDialog();
        dialog->getPluginNameEditor().setText ("Tin Organ");
        testButton ? dialog->runTestBuild() : dialog->runBuild();
        ASSERT_EQ (shown().size(), 1u);
        EXPECT_EQ (shown().back().icon, juce::MessageBoxIconType::WarningIcon);
        EXPECT_EQ (shown().back().title, juce::String (title));
        EXPECT_EQ (shown().back().text, juce::String (head) + "Export template not found.");
        EXPECT_TRUE (folder.isDirectory());
    }
}

TEST_F (ExportDialogTest, ANameThatCannotBeAFolderIsRefusedBeforeAnythingIsWrittenOrDeleted)
{
    // An earlier export's bundle in the all-users folder would go with a build.
    const auto leftover = commonFolder.getChildFile ("DefaultInstrument.vst3");
    // A valid identity block is what marks a bundle as an earlier export. With it in place this
    // bundle qualifies for deletion, so its survival shows that the refusal came first.
    const auto info = makePluginInfoFromUniqueId ("DefaultInstrument", "MyCompany", "Kvno");
    ASSERT_TRUE (leftover.getChildFile ("Contents/Resources").createDirectory().wasOk());
    ASSERT_TRUE (leftover.getChildFile ("Contents/Resources/PluginInfo.dat")
                     .replaceWithData (info.block.getData(), info.block.getSize()));

    // Something the refused name would otherwise reach.
    ASSERT_TRUE (ExportDialog::getExportsFolder().getChildFile ("keep").createDirectory().wasOk());

    // Must be a deep copy. A plain handle would change along with the project, and the comparison
    // at the end could not fail.
    const auto before = instrument().createCopy();

    const juce::String empty ("Plugin name is empty. Please enter a plugin name before exporting.");
    const juce::String refused (
        "The plugin name cannot be used as a file or folder name (no slashes, not \".\" or \"..\"): ");

    // Names are trimmed before they are judged and quoted: "   " counts as empty and " .. " is
    // reported as "..". The "a\\/b" case is refused for its forward slash, since a backslash alone
    // is accepted.
    const std::pair<juce::String, juce::String> names[] = {
        { "", empty },
        { "   ", empty },
        { ".", refused + "." },
        { " .. ", refused + ".." },
        { "../keep", refused + "../keep" },
        { "a/b", refused + "a/b" },
        { "a\\/b", refused + "a\\/b" },
        { "/tmp/x", refused + "/tmp/x" },
        { "~", refused + "~" },
    };

    for (const auto& [name, problem] : names)
    {
        SCOPED_TRACE (name);
        dialogs.messages.clear();
        auto dialog = makeDialog();
        dialog->getPluginNameEditor().setText (name);
        // Typed so that a write to the project before the name check would show up as a difference
        // from the copy.
        dialog->getCompanyEditor().setText ("Changed");

        // The order of these three calls fixes the indices below: message 0 is Build's, 1 is
        // Test's and 2 is Ship's.
        dialog->runBuild();
        dialog->runTestBuild();
        dialog->shipBuildInstaller();

        EXPECT_TRUE (record->runs.empty());
        ASSERT_EQ (shown().size(), 3u);
        for (const auto& message : shown())
            EXPECT_EQ (message.icon, juce::MessageBoxIconType::WarningIcon);
        EXPECT_EQ (shown()[0].title, "Export");
        EXPECT_EQ (shown()[0].text, "Plugin export failed:\n" + problem);
        EXPECT_EQ (shown()[1].title, "Test Plugin");
        EXPECT_EQ (shown()[1].text, "Build failed:\n" + problem);
        EXPECT_EQ (shown()[2].title, "Installer Builder");
        // Ship shows the problem alone, without a leading "failed" line like those of the other
        // two.
        EXPECT_EQ (shown()[2].text, problem);
    }
    EXPECT_TRUE (instrument().isEquivalentTo (before));
    EXPECT_TRUE (leftover.isDirectory());
    EXPECT_TRUE (ExportDialog::getExportsFolder().getChildFile ("keep").isDirectory());
    juce::Array<juce::File> made;
    ExportDialog::getExportsFolder().findChildFiles (made, juce::File::findFilesAndDirectories, true);
    // The search is recursive and counts files and folders. The one entry is the "keep" folder
    // made above, so no refused name left anything here.
    EXPECT_EQ (made.size(), 1);
}

TEST_F (ExportDialogTest, OnlyAnEarlierExportOfTheDefaultInstrumentIsDeletedBeforeABuild)
{
    const auto bundle = commonFolder.getChildFile ("DefaultInstrument.vst3");
    const auto block = bundle.getChildFile ("Contents/Resources/PluginInfo.dat");

    struct Case
    {
        const char* what;
        juce::String identityName; // empty: no identity block
        bool garbled, deleted;
    };

    // The file name is the same in all four cases, so only the identity block decides. A missing
    // block, another name or unreadable data each mean that the bundle stays.
    for (const auto& c : { Case{ "an earlier export", "DefaultInstrument", false, true },
                           Case{ "another plug-in's bundle", "", false, false },
                           Case{ "an export of another name", "Tin Organ", false, false },
                           Case{ "a broken identity block", "DefaultInstrument", true, false } })
    {
        SCOPED_TRACE (c.what);
        // Three of the cases leave the bundle in place, so it is rebuilt from nothing to keep one
        // case's block out of the next.
        bundle.deleteRecursively();
        ASSERT_TRUE (block.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (bundle.getChildFile ("Contents/x86_64-linux").createDirectory().wasOk());
        ASSERT_TRUE (
            bundle.getChildFile ("Contents/x86_64-linux/DefaultInstrument.so").replaceWithText ("so"));

        if (c.identityName.isNotEmpty())
        {
            auto info = makePluginInfoFromUniqueId (c.identityName, "MyCompany", "Kvno");
            // Two extra bytes after an otherwise valid block are enough for it not to count as an
            // identity.
            if (c.garbled)
                info.block.append ("xx", 2);
            ASSERT_TRUE (block.replaceWithData (info.block.getData(), info.block.getSize()));
        }

        auto dialog = makeDialog();
        dialog->runBuild();
        // The recording callback never touches this folder, so a missing bundle was removed by the
        // dialog.
        EXPECT_EQ (! bundle.exists(), c.deleted);
        // The build goes ahead whether or not a bundle was deleted.
        EXPECT_EQ (record->runs.size(), 1u);
        record->runs.clear();
    }
}

TEST_F (ExportDialogTest, ShipHandsTheInstallerBuilderTheTypedIdentityAndTheEditedEula)
{
    struct Opened
    {
        juce::String name, company, eula;
        juce::File folder;
    };
    // Declared before the dialog, whose callback refers to it, so it is still there when the
    // dialog is destroyed.
    std::vector<Opened> opened;

    auto dialog = makeDialog();
    dialog->openInstallerBuilder = [&] (const juce::String& name, const juce::String& company,
                                        const juce::File& folder, const juce::String& eula) {
        opened.push_back ({ name, company, eula, folder });
    };

    const auto before = mc->getState().createCopy();
    // The spaces around the name go to the installer builder as typed, while the folder is made
    // from the trimmed name, "Tin Organ".
    dialog->getPluginNameEditor().setText (" Tin Organ ");
    dialog->getCompanyEditor().setText ("Brasswork");
    dialog->getEulaEditor().setText ("Play it loud.\nNo refunds.");

    ASSERT_TRUE (clickAndWait (dialog->getShipButton(), [&] { return ! opened.empty(); }));
    ASSERT_EQ (opened.size(), 1u);
    EXPECT_EQ (opened[0].name, " Tin Organ ");
    EXPECT_EQ (opened[0].company, "Brasswork");
    EXPECT_EQ (opened[0].folder, ExportDialog::getExportsFolder().getChildFile ("Tin Organ"));
    EXPECT_EQ (opened[0].eula, "Play it loud.\nNo refunds.");

    // Nothing is built, written or made.
    EXPECT_TRUE (record->runs.empty());
    EXPECT_TRUE (mc->getState().isEquivalentTo (before));
    // The folder handed over is only a path. SetUp removed the exports folder, and Ship must not
    // bring it back.
    EXPECT_FALSE (ExportDialog::getExportsFolder().exists());
    EXPECT_TRUE (shown().empty());
}

// Without a stand-in for it, Ship opens the installer builder itself with the typed identity.
TEST_F (ExportDialogTest, ShipOpensTheInstallerBuilder)
{
    auto dialog = makeDialog();
    dialog->getPluginNameEditor().setText ("Tin Organ");
    dialog->getCompanyEditor().setText ("Brasswork");
    // openInstallerBuilder is left as the dialog sets it, so the click goes through to a real
    // window request, which the fake records.
    ASSERT_TRUE (clickAndWait (dialog->getShipButton(), [&] { return ! dialogs.windowRequests.empty(); }));

    ASSERT_EQ (dialogs.windowRequests.size(), 1u);
    EXPECT_EQ (dialogs.windowRequests[0].title, "Installer Builder");
    // The fake keeps ownership of the content, so this pointer is good until windowContents is
    // cleared in TearDown.
    auto* builder = dynamic_cast<InstallerBuilderDialog*> (dialogs.windowContents[0].get());
    ASSERT_NE (builder, nullptr);
    EXPECT_EQ (builder->getWidth(), 600);
    EXPECT_EQ (builder->getHeight(), 500);
    EXPECT_TRUE (record->runs.empty());
}

TEST_F (ExportDialogTest, EditEulaOpensTheEulaBuilderWhoseSaveSetsTheProjectsEula)
{
    auto dialog = makeDialog();
    ASSERT_TRUE (
        clickAndWait (dialog->getEditEulaButton(), [&] { return ! dialogs.windowRequests.empty(); }));

    ASSERT_EQ (dialogs.windowRequests.size(), 1u);
    EXPECT_EQ (dialogs.windowRequests[0].title, "EULA Builder");
    EXPECT_TRUE (dialogs.windowRequests[0].resizable);
    EXPECT_TRUE (dialogs.windowRequests[0].escapeKeyCloses);
    EXPECT_FALSE (dialogs.windowRequests[0].nativeTitleBar);
    auto* builder = dynamic_cast<EULABuilderDialog*> (dialogs.windowContents[0].get());
    ASSERT_NE (builder, nullptr);
    EXPECT_EQ (builder->getWidth(), 700);
    EXPECT_EQ (builder->getHeight(), 600);

    builder->getEulaEditor().setText ("Be kind to the speakers.");
    // The wait relies on the blank project having no EULA property. With one already there it
    // would end before the save had run.
    ASSERT_TRUE (
        clickAndWait (builder->getSaveButton(), [&] { return mc->getState().hasProperty (IDs::eula); }));
    // The project stores the encoded form, not the raw text, so code that reads this property has
    // to decode it.
    EXPECT_EQ (mc->getState()[IDs::eula].toString(), EulaText::encode ("Be kind to the speakers."));
    EXPECT_TRUE (record->runs.empty());
}

TEST_F (ExportDialogTest, CancelClosesTheExportPluginWindow)
{
    // A window left over from elsewhere would make both waits below meaningless, so the test stops
    // here if it finds one.
    ASSERT_EQ (findExportDialogWindow(), nullptr);
    launchExportDialogWindow (*mc);
    ASSERT_TRUE (TestSupport::pumpUntil ([] { return findExportDialogWindow() != nullptr; }));
    // This window is a real one on the desktop, not a request held by the fake, so the dialog is
    // reached through the window's content.
    auto* dialog = dynamic_cast<ExportDialog*> (findExportDialogWindow()->getContentComponent());
    ASSERT_NE (dialog, nullptr);
    // The same place as in the layout test, which ties the launched dialog to a width of 800: 800
    // - 20 - 80 = 700.
    EXPECT_EQ (dialog->getCancelButton().getBounds(), juce::Rectangle<int> (700, 406, 80, 30));

    dialog->getCancelButton().triggerClick();
    // Once the window has gone the dialog pointer may be dangling, so nothing may use it after
    // this wait.
    EXPECT_TRUE (TestSupport::pumpUntil ([] { return findExportDialogWindow() == nullptr; }));
}

TEST_F (ExportDialogTest, ABuildAfterTheProjectIsGoneIsRefused)
{
    auto dialog = makeDialog();
    dialogs.windowContents.clear();
    // The dialog was made from a reference to this component and now outlives it, so the calls
    // below must notice that rather than reach into it.
    mc = nullptr;

    dialog->runBuild();
    EXPECT_TRUE (record->runs.empty());
    ASSERT_EQ (shown().size(), 1u);
    EXPECT_EQ (shown()[0].text, "Plugin export failed:\nThe project is no longer open.");

    // With no project to store a text in, no EULA window is requested. TearDown clears the same
    // members again, which does nothing the second time.
    dialog->editEula();
    EXPECT_TRUE (dialogs.windowRequests.empty());
}
