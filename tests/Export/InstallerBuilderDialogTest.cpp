/*
 * Drives the installer builder window through its real controls and checks the files, messages and
 * desktop opens that follow. The fixture gives each test its own folder tree, points the script
 * search roots into it and swaps the program's message and chooser windows for a recording fake. A
 * typical test puts payloads in the export folder, places a Python script where the dialog
 * searches, fills in fields, then clicks and waits for the one recorded message. The dialog first
 * writes manifest, licence and notes, then looks for the script and runs it, so tests without a
 * script still check the written files. The last test leaves the fixture aside and opens a native
 * window.
 */
#include "../StandInXdgOpen.h"
#include "../TestSupport.h"
#include "App/FakeAppDialogs.h"

#include "Export/InstallerBuilderDialog.h"
#include "Export/InstallerScriptRun.h"
#include <System/ZipPackageWriter.h>

#include <gtest/gtest.h>

namespace
{
// First part of the fallback message; the full path of the written setup script and the download
// hint follow it directly, so the newline at the end belongs to the expected text.
const juce::String installerDialogFallbackStart (
    "Inno Setup was not available, so Kavrino generated the installer script instead:\n");

// Climbs two levels from the fixtures folder into Resources. Tests read this copy and write its
// text below their own application folder, so the program finds it by its normal search.
juce::File installerDialogRealScript()
{
    return juce::File (KAVRINO_FIXTURES_DIR)
        .getChildFile ("../../Resources")
        .getChildFile (installerScriptRelativePath);
}

/** Records every message as the fake does, and shows windows on screen as the program does. */
class InstallerDialogOnScreenDialogs : public FakeAppDialogs
{
public:
    // Ownership of the content moves on to the native implementation, so it must not be touched
    // after the second line. The request is stored first and can be checked as soon as the window
    // shows.
    void showModalWindow (const WindowRequest& request, std::unique_ptr<juce::Component> content) override
    {
        windowRequests.push_back (request);
        native->showModalWindow (request, std::move (content));
    }

    std::unique_ptr<AppDialogs> native = AppDialogs::createNative();
};

// Returns null while no matching window is visible, which makes it usable as a polling condition.
// The index runs from the count minus one down to 0, so a desktop without components skips the
// loop.
juce::DialogWindow* installerDialogWindow()
{
    for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
        if (auto* window = dynamic_cast<juce::DialogWindow*> (juce::Desktop::getInstance().getComponent (i)))
            if (window->getName() == "Installer Builder" && window->isShowing())
                return window;
    return nullptr;
}

// Holds what a dialog needs from outside: the export folder, the run options and the recording
// dialogs. Tests change these members before they create the dialog that is to use them.
class InstallerBuilderDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The running test's own name becomes the folder name, cut down to letters and digits so
        // it is a plain path part. Two tests of this suite therefore work in different folders.
        const auto testName =
            juce::String (::testing::UnitTest::GetInstance()->current_test_info()->name())
                .retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
        base = TestSupport::freshFolder ("InstallerBuilderDialog/" + testName);
        exportFolder = base.getChildFile ("KavrinoExports/Lead Synth");
        ASSERT_TRUE (exportFolder.createDirectory().wasOk());

        // Each root below is set to a path under the test's folder, so scripts installed on the
        // machine do not decide the outcome. The platform is fixed as well.
        options.roots = BuildSearchRoots();
        options.roots.applicationFile = base.getChildFile ("app/Kavrino");
        options.roots.applicationFolder = base.getChildFile ("app");
        options.roots.userSupport = base.getChildFile ("user");
        options.roots.commonSupport = base.getChildFile ("common");
        options.roots.legacyCommonSupport = base.getChildFile ("legacy");
        options.roots.platform = BundlePlatform::Linux;
        // Just the application folder is made here; the user, common and legacy roots stay absent
        // until a test creates a file in them.
        ASSERT_TRUE (options.roots.applicationFolder.createDirectory().wasOk());
    }

    std::unique_ptr<InstallerBuilderDialog>
    makeDialog (const juce::String& eulaText = "Licence line one.\nTwo.")
    {
        auto dialog = std::make_unique<InstallerBuilderDialog> ("Lead Synth", "Northfold Audio", exportFolder,
                                                                eulaText, dialogs, options);
        // A component starts with an empty size, so the controls get their places with this call.
        // The layout test's rectangles hold for exactly 600 by 500.
        dialog->setSize (600, 500);
        return dialog;
    }

    // This is the place the dialog's search tries first, so a script here wins over one in the
    // other roots.
    juce::File installedScript() const
    {
        return options.roots.applicationFolder.getChildFile (installerScriptRelativePath);
    }

    // Replaces the whole text, so a later call swaps the script for the next build. The helper
    // returns void because gtest's ASSERT macros need that.
    void giveScript (const juce::String& python)
    {
        ASSERT_TRUE (installedScript().getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (installedScript().replaceWithText (python));
    }

    /** What an export of "Lead Synth" leaves: the zipped and the plain bundle, the CLAP and the data. */
    void giveExport()
    {
        const auto module = base.getChildFile ("Package/Lead Synth.vst3/Contents/x86_64-win/Lead Synth.vst3");
        ASSERT_TRUE (module.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (module.replaceWithText ("module"));
        ZipPackageWriter zip;
        // The stored path is taken relative to Package, so the entry starts with "Lead
        // Synth.vst3/" and unpacks as a complete bundle.
        zip.addFile (module, 6, module.getRelativePathFrom (base.getChildFile ("Package")));
        juce::String error;
        ASSERT_TRUE (zip.writeToFile (exportFolder.getChildFile ("Lead Synth_VST3.zip"), error)) << error;

        const auto bundled =
            exportFolder.getChildFile ("Lead Synth.vst3/Contents/x86_64-win/Lead Synth.vst3");
        ASSERT_TRUE (bundled.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (bundled.replaceWithText ("module"));
        ASSERT_TRUE (exportFolder.getChildFile ("Lead Synth.clap").replaceWithText ("clap"));
        const auto data = exportFolder.getChildFile ("Lead Synth_Data/PluginData.rom");
        ASSERT_TRUE (data.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (data.replaceWithText ("data"));
    }

    // Three levels below the export folder, which is why payload paths in the manifest begin with
    // "../../../".
    juce::File buildFolder() const { return exportFolder.getChildFile ("Installers/build/windows"); }

    /** Presses the build button as the user does and waits for the build's one message. */
    void build (InstallerBuilderDialog& dialog)
    {
        // Taken before the click because messages pile up over a test's builds. A click made with
        // triggerClick is delivered later through the message loop, hence the pumping wait.
        const auto before = dialogs.messages.size();
        dialog.getBuildButton().triggerClick();
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return dialogs.messages.size() > before; }, 60000));
        // With two earlier messages, exactly three must be present now. A build that reported
        // twice would end here with four.
        ASSERT_EQ (dialogs.messages.size(), before + 1);
        EXPECT_EQ (dialogs.messages.back().title, "Build Installer");
    }

    // Dialogs are locals of the test bodies, so they are destroyed before these members, which can
    // safely be referred to throughout a dialog's life.
    juce::File base, exportFolder;
    InstallerRunOptions options;
    FakeAppDialogs dialogs;
};

// Checks the starting state for usable and for blank arguments, then the fixed texts of the
// window.
TEST_F (InstallerBuilderDialogTest, DefaultsComeFromWhatTheOpenerHandsOver)
{
    struct Case
    {
        juce::String plugin, company;
        bool folderExists;
        juce::String eula;
        juce::String name, maker, eulaShown;
    };
    // Names are trimmed, and a blank one is replaced by a default. The licence is different: text
    // with content keeps its trailing newline, while " \n " counts as blank and gives the welcome
    // text built from the final installer name, here "My Plugin".
    const Case cases[]{
        { "  Lead Synth ", " Northfold ", true, "My licence.\n", "Lead Synth", "Northfold", "My licence.\n" },
        { "", "   ", false, " \n ", "My Plugin", "Your Company",
          "Welcome to the My Plugin installer.\n\nThis will install My Plugin on your system." },
    };

    for (const auto& c : cases)
    {
        const auto folder = c.folderExists ? exportFolder : base.getChildFile ("missing");
        InstallerBuilderDialog dialog (c.plugin, c.company, folder, c.eula, dialogs, options);

        EXPECT_EQ (dialog.getInstallerNameEditor().getText(), c.name);
        EXPECT_EQ (dialog.getVersionEditor().getText(), "1.0.0");
        EXPECT_EQ (dialog.getDescriptionEditor().getText(), "Install " + c.name);
        EXPECT_EQ (dialog.getEulaTextEditor().getText(), c.eulaShown);
        EXPECT_EQ (dialog.getInstallDirEditor().getText(), "{autopf}\\{#ProductName}");
        EXPECT_EQ (dialog.getCompanyName(), c.maker);
        // A folder that does not exist is not kept; the dialog falls back to KavrinoExports on the
        // user's desktop.
        EXPECT_EQ (dialog.getExportFolder(),
                   c.folderExists ? exportFolder
                                  : juce::File::getSpecialLocation (juce::File::userDesktopDirectory)
                                        .getChildFile ("KavrinoExports"));
        EXPECT_TRUE (dialog.getShortcutToggle().getToggleState());
        EXPECT_TRUE (dialog.getStartMenuToggle().getToggleState());
        EXPECT_TRUE (dialog.getEulaFileEditor().isEmpty());
    }

    auto dialog = makeDialog();
    EXPECT_EQ (dialog->getTitleLabel().getText(), "Ship / Installer Builder");
    EXPECT_FLOAT_EQ (dialog->getTitleLabel().getFont().getHeight(), 18.0f);
    EXPECT_TRUE (dialog->getTitleLabel().getFont().isBold());
    EXPECT_EQ (dialog->getTitleLabel().getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (dialog->getEulaTextLabel().getText(), "EULA Text:");
    EXPECT_TRUE (dialog->getEulaTextEditor().isMultiLine());

    const std::pair<juce::String, juce::String> labels[]{
        { "installerNameLabel", "Installer Name:" },      { "versionLabel", "Version:" },
        { "descriptionLabel", "Description:" },           { "installDirLabel", "Default Install Directory:" },
        { "shortcutsLabel", "Create Desktop Shortcut:" }, { "startMenuLabel", "Create Start Menu Entry:" },
        { "eulaFileLabel", "EULA File (optional):" },
    };
    for (const auto& [name, text] : labels)
    {
        // Stays null both when no child has the name and when the child found is not a label, so
        // the assertion below covers the two cases before the pointer is used.
        juce::Label* label = nullptr;
        for (auto* child : dialog->getChildren())
            if (child->getName() == name)
                label = dynamic_cast<juce::Label*> (child);
        ASSERT_NE (label, nullptr) << name;
        EXPECT_EQ (label->getText(), text);
    }

    EXPECT_EQ (dialog->getBrowseButton().getButtonText(), "Browse...");
    EXPECT_EQ (dialog->getNextButton().getButtonText(), "Next");
    EXPECT_EQ (dialog->getBuildButton().getButtonText(), "Build Shipping Installer");
    EXPECT_EQ (dialog->getCancelButton().getButtonText(), "Cancel");
    // Creating dialogs, even with blank names and a missing folder, shows no message.
    EXPECT_TRUE (dialogs.messages.empty());
}

// Runs the real script on a machine without the compiler, so the dialog takes its second route:
// the setup script is written and the user is sent to the download page.
TEST_F (InstallerBuilderDialogTest,
        BuildWithoutInnoSetupWritesTheFilesTheSetupScriptAndSendsToTheDownloadPage)
{
    giveExport();
    giveScript (installerDialogRealScript().loadFileAsString());
    // Must exist before the build starts, because the build itself triggers the desktop opens that
    // are counted further down.
    StandInXdgOpen xdgOpen ("InstallerBuilderDialog/xdg-open");
    auto dialog = makeDialog();
    // The field holds a bare newline, and the notes file checked below must hold "\r\n" instead.
    // The false argument sets the text without a change notification.
    dialog->getDescriptionEditor().setText ("Install Lead Synth\nfor Windows", false);

    build (*dialog);

    // The manifest, byte for byte, with CRLF line ends.
    const auto manifest = buildFolder().getChildFile ("Lead Synth-PluginInstaller.json");
    const auto written = TestSupport::fileBytes (manifest);
    const auto golden = TestSupport::fileBytes (
        juce::File (KAVRINO_FIXTURES_DIR).getChildFile ("export/InstallerDialogManifest.json"));
    // Without this check, an unreadable golden file and an empty manifest would compare as equal.
    ASSERT_FALSE (golden.empty());
    // Line ends are evened out on both sides, so the comparison does not depend on how the golden
    // file was checked out.
    EXPECT_EQ (juce::String (written).replace ("\r\n", "\n"), juce::String (golden).replace ("\r\n", "\n"));
    // Checks the line ends separately: once the CRLF pairs are gone, no newline may be left. Text
    // such as "a\r\nb\n" would leave "ab\n" and fail.
    EXPECT_EQ (juce::String (written).replace ("\r\n", "").containsChar ('\n'), false);

    EXPECT_EQ (TestSupport::fileBytes (buildFolder().getChildFile ("Lead Synth-EULA.txt")),
               "Licence line one.\r\nTwo.");
    EXPECT_EQ (TestSupport::fileBytes (buildFolder().getChildFile ("Lead Synth-Install-Notes.txt")),
               "Install Lead Synth\r\nfor Windows");

    // No compiler here: the script was written instead, under the name the script gives it.
    const auto setupScript = buildFolder().getChildFile ("Lead_Synth-1.0.0.iss");
    // The script turns the space into an underscore and adds the version, giving
    // "Lead_Synth-1.0.0", whereas the dialog's own files keep "Lead Synth".
    EXPECT_TRUE (setupScript.existsAsFile());
    EXPECT_TRUE (setupScript.loadFileAsString().contains ("Lead Synth"));
    EXPECT_FALSE (buildFolder().getChildFile ("Lead_Synth-1.0.0-Windows-Setup.exe").exists());

    const auto& message = dialogs.messages.back();
    EXPECT_EQ (message.icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (message.text, installerDialogFallbackStart + setupScript.getFullPathName() +
                                 "\n\nInstall Inno Setup 6 from https://jrsoftware.org/isdl.php, then run "
                                 "Generate Installer again.");

    // The download page and the build folder reach the desktop's opener.
    const auto runs = xdgOpen.waitForRuns (2);
    juce::StringArray opened;
    for (const auto& run : runs)
        opened.addArray (run.arguments);
    // The two opens are separate processes, so their order of arrival is not fixed. After sorting,
    // the folder path comes first because "/" sorts before the "h" of "https".
    opened.sort (false);
    juce::StringArray expectedOpens;
    expectedOpens.add (buildFolder().getFullPathName());
    expectedOpens.add ("https://jrsoftware.org/isdl.php");
    EXPECT_EQ (opened, expectedOpens);

    // The button is usable again once the message is out, and its text changes because the build
    // got as far as running the script.
    EXPECT_TRUE (dialog->getBuildButton().isEnabled());
    EXPECT_EQ (dialog->getBuildButton().getButtonText(), "Generate Installer");
}

// Uses small scripts to bring about each result of a run: a setup file, success without a file,
// and failure of both the compile and the fallback run.
TEST_F (InstallerBuilderDialogTest, ScriptOutcomesGiveTheirMessagesIconsAndOpens)
{
    giveExport();
    StandInXdgOpen xdgOpen ("InstallerBuilderDialog/xdg-open-outcomes");

    struct Case
    {
        const char* name;
        juce::String python;
        juce::MessageBoxIconType icon;
        juce::String text;
        // Number of opener runs this case adds to those of the earlier cases.
        int opens;
    };
    const auto folderPath = buildFolder().getFullPathName();
    const auto setup = buildFolder().getChildFile ("Lead_Synth-2.1-Windows-Setup.exe").getFullPathName();
    // The first script takes the folder that follows --output-dir and creates an empty setup file
    // there, so the message can name it. The second just exits with 0, so the message names the
    // folder. The third prints "compile" or "script" depending on its arguments and fails both
    // times; the expected text shows that the compile run's output is reported.
    const std::vector<Case> cases{
        { "compiled with the setup file",
          "import sys, os\nopen(os.path.join(sys.argv[sys.argv.index('--output-dir') + 1], "
          "'Lead_Synth-2.1-Windows-Setup.exe'), 'w').close()\n",
          juce::MessageBoxIconType::InfoIcon, "Installer created:\n" + setup, 1 },
        { "compiled without one", "import sys\nsys.exit(0)\n", juce::MessageBoxIconType::InfoIcon,
          "Installer created in:\n" + folderPath, 1 },
        { "both runs fail",
          "import sys\nprint('compile' if '--compile' in sys.argv else 'script')\nsys.exit(1)\n",
          juce::MessageBoxIconType::WarningIcon, "Installer build failed:\ncompile\n", 0 },
    };

    size_t opensSoFar = 0;
    for (const auto& c : cases)
    {
        // The first case leaves this file behind. If it stayed, the second case would find a setup
        // file although its script made none.
        buildFolder().getChildFile ("Lead_Synth-2.1-Windows-Setup.exe").deleteFile();
        giveScript (c.python);
        // A new dialog starts with the "Build Shipping Installer" text, so the changed text
        // checked below comes from this case's build.
        auto dialog = makeDialog();
        dialog->getVersionEditor().setText ("2.1", false);
        build (*dialog);

        EXPECT_EQ (dialogs.messages.back().icon, c.icon) << c.name;
        EXPECT_EQ (dialogs.messages.back().text, c.text) << c.name;
        EXPECT_EQ (dialog->getBuildButton().getButtonText(), "Generate Installer") << c.name;

        const auto runs = xdgOpen.waitForRuns (opensSoFar + (size_t) c.opens);
        ASSERT_EQ (runs.size(), opensSoFar + (size_t) c.opens) << c.name;
        opensSoFar = runs.size();
    }

    // Each open passes the folder, also in the case where the message named the setup file itself.
    for (const auto& run : xdgOpen.runs())
        EXPECT_EQ (run.arguments, juce::StringArray (folderPath));
}

// Walks through the points at which a build can stop. Apart from the first block, one dialog is
// used throughout, and each step clears what the step before it set up.
TEST_F (InstallerBuilderDialogTest, MissingFolderPayloadOrScriptEachStopsWithItsMessage)
{
    const auto desktopExports =
        juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getChildFile ("KavrinoExports");
    // Another test may have made the fallback folder: set it aside while this one runs.
    struct SetAside
    {
        juce::File folder, aside;
        // Runs when the test ends, also when an ASSERT returns early, and puts the user's folder
        // back. If nothing was moved, it does nothing.
        ~SetAside()
        {
            if (aside.exists())
                aside.moveFileTo (folder);
        }
    } const setAside{ desktopExports, desktopExports.getSiblingFile ("KavrinoExports-set-aside") };
    // The guard above already exists at this point, so the move is undone however the test ends.
    // The condition also holds when there was no folder to move.
    ASSERT_TRUE (! desktopExports.exists() || desktopExports.moveFileTo (setAside.aside));

    {
        // The fallback folder does not exist either.
        InstallerBuilderDialog dialog ("Lead Synth", "Northfold Audio", base.getChildFile ("never exported"),
                                       {}, dialogs, options);
        build (dialog);
        EXPECT_EQ (dialogs.messages.back().icon, juce::MessageBoxIconType::WarningIcon);
        // The path shown is the fallback folder on the desktop, not the "never exported" folder
        // that was passed in.
        EXPECT_EQ (dialogs.messages.back().text,
                   "Export the plugin first. Kavrino could not find the export folder:\n" +
                       desktopExports.getFullPathName());
        EXPECT_EQ (dialog.getBuildButton().getButtonText(), "Build Shipping Installer");
    }

    // An export folder without any payload.
    giveScript (installerDialogRealScript().loadFileAsString());
    // The script has just been put in place, so a build that stops now stops because of the
    // payload and not because of a missing script.
    auto dialog = makeDialog();
    build (*dialog);
    EXPECT_EQ (dialogs.messages.back().icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (dialogs.messages.back().text, "No exported VST3, CLAP, or data payload was found in:\n" +
                                                 exportFolder.getFullPathName() +
                                                 "\n\nExport the plugin first, then build the installer.");
    EXPECT_FALSE (buildFolder().getChildFile ("Lead Synth-PluginInstaller.json").exists());

    // Payloads but no script anywhere: the files written stay.
    installedScript().deleteFile();
    // One payload is enough to get past the payload check, so a lone CLAP file brings the build to
    // the script search.
    ASSERT_TRUE (exportFolder.getChildFile ("Lead Synth.clap").replaceWithText ("clap"));
    build (*dialog);
    EXPECT_EQ (dialogs.messages.back().icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (dialogs.messages.back().text, "Could not find Scripts/installers/build_installer.py.");
    for (const auto* name :
         { "Lead Synth-PluginInstaller.json", "Lead Synth-EULA.txt", "Lead Synth-Install-Notes.txt" })
        EXPECT_TRUE (buildFolder().getChildFile (name).existsAsFile()) << name;
    EXPECT_EQ (dialog->getBuildButton().getButtonText(), "Build Shipping Installer");
    EXPECT_TRUE (dialog->getBuildButton().isEnabled());

    // The build folder cannot be made where a file stands in its way.
    exportFolder.getChildFile ("Installers").deleteRecursively();
    // The folder from the previous step was removed first; a plain file of the same name now makes
    // creating the directories below it fail.
    ASSERT_TRUE (exportFolder.getChildFile ("Installers").replaceWithText ("in the way"));
    build (*dialog);
    EXPECT_TRUE (dialogs.messages.back().text.startsWith ("Could not create installer output folder:\n"))
        << dialogs.messages.back().text;
    // The fixed start of the message, with its newline, has 42 characters, so a longer text means
    // that something follows it.
    EXPECT_GT (dialogs.messages.back().text.length(), 42);

    // A name that would reach outside the export folder is refused before anything is written.
    exportFolder.getChildFile ("Installers").deleteFile();
    // The blocking file has just been deleted, so if Installers exists after this build, the build
    // itself has created it.
    dialog->getInstallerNameEditor().setText ("../Lead Synth", false);
    build (*dialog);
    EXPECT_EQ (dialogs.messages.back().text, "Could not build the installer because the installer name "
                                             "\"../Lead Synth\" cannot be used as a folder name.");
    EXPECT_FALSE (exportFolder.getChildFile ("Installers").exists());
}

// Each build stops at the script search, after the licence has been written. An empty data folder
// is enough to count as a payload.
TEST_F (InstallerBuilderDialogTest, EulaComesFromTheChosenFileOrTheTextField)
{
    // Stops at the script search: the files are written by then.
    ASSERT_TRUE (exportFolder.getChildFile ("Lead Synth_Data").createDirectory().wasOk());
    const auto chosen = base.getChildFile ("Chosen EULA.txt");
    // The last argument keeps the line end as a bare "\n" on disk, so a copied file can be told
    // from typed text, which gets "\r\n".
    ASSERT_TRUE (chosen.replaceWithText ("Chosen\nlicence", false, false, "\n"));

    struct Case
    {
        const char* name;
        juce::String fileField, textField;
        std::string written;
    };
    // The path is trimmed before use, and an existing file is copied unchanged while the typed
    // text is ignored. If the file is gone, the typed text is used. With both fields empty an
    // empty file is written, not the welcome text that the dialog starts with.
    const Case cases[]{
        { "chosen file copied as it is", "  " + chosen.getFullPathName() + " ", "typed", "Chosen\nlicence" },
        { "chosen file gone", base.getChildFile ("gone.txt").getFullPathName(), "Typed\nline",
          "Typed\r\nline" },
        { "nothing chosen, nothing typed", "", "", "" },
    };

    // One dialog and one target file serve all the cases, so each build also has to replace the
    // former licence completely: the last case expects an empty file where "Typed\r\nline" stood.
    auto dialog = makeDialog();
    for (const auto& c : cases)
    {
        dialog->getEulaFileEditor().setText (c.fileField, false);
        dialog->getEulaTextEditor().setText (c.textField, false);
        build (*dialog);
        EXPECT_EQ (dialogs.messages.back().text, "Could not find Scripts/installers/build_installer.py.");
        const auto eula = buildFolder().getChildFile ("Lead Synth-EULA.txt");
        EXPECT_TRUE (eula.existsAsFile()) << c.name;
        EXPECT_EQ (TestSupport::fileBytes (eula), c.written) << c.name;
    }
}

// Types characters that JSON must escape, then parses the manifest and expects the same text back.
TEST_F (InstallerBuilderDialogTest, ManifestStaysValidJsonForAnyTypedText)
{
    // The payload is looked up under the name as typed, spaces included: " Lead Synth " plus
    // "_Data".
    ASSERT_TRUE (exportFolder.getChildFile (" Lead Synth _Data").createDirectory().wasOk());
    auto dialog = makeDialog();
    const auto name = juce::String (" Lead Synth ");
    // Brings in a tab, double quotes and the control character 1; the folder text below adds a
    // backslash, a non-ASCII letter and a newline.
    const auto version = juce::String ("1.0\t\"beta\"\x01");
    const auto installDir = juce::String::fromUTF8 ("{autopf}\\K\xc3\xbcnstler\n{#ProductName}");
    dialog->getInstallerNameEditor().setText (name, false);
    dialog->getVersionEditor().setText (version, false);
    dialog->getInstallDirEditor().setText (installDir, false);
    build (*dialog);
    EXPECT_EQ (dialogs.messages.back().text, "Could not find Scripts/installers/build_installer.py.");

    // The file names take the trimmed name; the manifest's texts keep what was typed.
    const auto text = buildFolder().getChildFile ("Lead Synth-PluginInstaller.json").loadFileAsString();
    // With the CRLF line ends removed, a character below 32 could come only from a value written
    // without escaping. Characters are compared as code points, so the non-ASCII letter passes.
    for (auto c : text.replace ("\r\n", ""))
        EXPECT_GE ((int) c, 32) << text;

    const auto parsed = juce::JSON::parse (text);
    ASSERT_TRUE (parsed.isObject()) << text;
    EXPECT_EQ (parsed["productName"].toString(), name);
    EXPECT_EQ (parsed["productVersion"].toString(), version);
    EXPECT_EQ (parsed["windowsDefaultDir"].toString(), installDir);
    // "com." is followed by the identifier parts of company and product: "Northfold Audio" gives
    // "northfold.audio" and " Lead Synth " gives "lead.synth".
    EXPECT_EQ (parsed["bundleIdentifier"].toString(), "com.northfold.audio.lead.synth");
    EXPECT_EQ (parsed["eula"].toString(), "Lead Synth-EULA.txt");
    ASSERT_EQ (parsed["payloads"].size(), 1);
    // Relative to the build folder, three levels up to the export folder. The spaces around the
    // name stay, since the folder on disk has them too.
    EXPECT_EQ (parsed["payloads"][0]["windowsSource"].toString(), "../../../ Lead Synth _Data");
    EXPECT_EQ (parsed["payloads"][0]["windowsDestination"].toString(),
               "{userappdata}\\Northfold Audio\\ Lead Synth ");
}

// Covers the chooser's two answers and the Next button, which shows a message and leaves the
// export folder alone.
TEST_F (InstallerBuilderDialogTest, BrowseSetsTheFieldAndNextOnlyShowsItsMessage)
{
    auto dialog = makeDialog();
    dialog->getEulaFileEditor().setText ("before", false);

    dialog->getBrowseButton().triggerClick();
    // The click arrives through the message loop, so the chooser request has to be waited for
    // before it can be read.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! dialogs.requests.empty(); }));
    EXPECT_EQ (dialogs.requests.back().title, "Select EULA File");
    EXPECT_EQ (dialogs.requests.back().patterns, "*.txt;*.rtf");
    EXPECT_FALSE (dialogs.requests.back().forSaving);
    EXPECT_FALSE (dialogs.requests.back().chooseFolder);

    ASSERT_TRUE (dialogs.answerChooser ({})); // dismissed: the field keeps its text
    EXPECT_EQ (dialog->getEulaFileEditor().getText(), "before");

    const auto chosen = base.getChildFile ("My EULA.rtf");
    // A direct call, unlike the click above, so the request can be answered at once without
    // pumping.
    dialog->browseForEula();
    ASSERT_TRUE (dialogs.answerChooser (chosen));
    EXPECT_EQ (dialog->getEulaFileEditor().getText(), chosen.getFullPathName());

    dialog->getNextButton().triggerClick();
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! dialogs.messages.empty(); }));
    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_EQ (dialogs.messages[0].icon, juce::MessageBoxIconType::InfoIcon);
    EXPECT_EQ (dialogs.messages[0].title, "Next Step");
    EXPECT_EQ (dialogs.messages[0].text,
               "Advanced installer options coming soon: file associations, custom scripts, etc.");
    EXPECT_FALSE (exportFolder.getChildFile ("Installers").exists());
}

// Checks the dialog's static helpers without opening a dialog.
TEST_F (InstallerBuilderDialogTest, IdentifierPartsAndScriptSearch)
{
    // Letters become lower case, each run of other characters becomes one dot, and dots at the
    // ends are dropped: "  --Lead  Synth 2!! " gives "lead.synth.2". Text without an ASCII letter
    // or digit leaves nothing, so "plugin" is used.
    const std::pair<juce::String, juce::String> parts[]{
        { "Northfold Audio", "northfold.audio" },
        { "  --Lead  Synth 2!! ", "lead.synth.2" },
        { "", "plugin" },
        { juce::String::fromUTF8 ("\xc3\x9c\xc3\x9c"), "plugin" },
        { "a..b", "a.b" },
    };
    for (const auto& [text, part] : parts)
        EXPECT_EQ (InstallerBuilderDialog::makeDialogIdentifierPart (text), part) << text;

    auto& roots = options.roots;
    const auto below = [] (const juce::File& folder)
    { return folder.getChildFile (installerScriptRelativePath); };
    // Highest priority first. The last entry, base, is the folder that contains the application
    // folder.
    const juce::File inOrder[] = { below (roots.applicationFolder),   below (base.getChildFile ("Resources")),
                                   below (roots.userSupport),         below (roots.commonSupport),
                                   below (roots.legacyCommonSupport), below (base) };

    // A script planted in the working folder is never run.
    const auto previous = juce::File::getCurrentWorkingDirectory();
    const auto planted = base.getChildFile ("cwd");
    ASSERT_TRUE (below (planted).create().wasOk());
    ASSERT_TRUE (planted.setAsCurrentWorkingDirectory());
    // An empty File means that no script was found. As an EXPECT, a mismatch does not end the
    // test, so the working folder is still put back on the next line.
    EXPECT_EQ (InstallerBuilderDialog::findDialogInstallerScript (roots), juce::File());
    previous.setAsCurrentWorkingDirectory();

    for (const auto& file : inOrder)
        ASSERT_TRUE (file.create().wasOk()) << file.getFullPathName();
    // All six files exist at the start, and the one found is deleted each time. The search must
    // therefore return the next one in order, and nothing once the last is gone.
    for (const auto& file : inOrder)
    {
        EXPECT_EQ (InstallerBuilderDialog::findDialogInstallerScript (roots), file);
        file.deleteFile();
    }
    EXPECT_EQ (InstallerBuilderDialog::findDialogInstallerScript (roots), juce::File());

    // The dialog's command must equal the shared one with "windows" as its platform.
    const auto command = InstallerBuilderDialog::makeDialogInstallerCommand (
        below (base), base.getChildFile ("m.json"), base.getChildFile ("out"), true);
    EXPECT_EQ (command, makeInstallerCommand (below (base), base.getChildFile ("m.json"), "windows",
                                              base.getChildFile ("out"), true));
    EXPECT_EQ (command[0], "/usr/bin/python3"); // Debian has python3 and no python
}

// Checks the layout at 600 by 500 in three ways: exact rectangles, overlaps and painted pixels.
TEST_F (InstallerBuilderDialogTest, LaysOutTheColumnsTheLowerGroupAndTheButtonRow)
{
    using R = juce::Rectangle<int>;
    auto dialog = makeDialog();
    auto& d = *dialog;
    // The margin is 20 and the gap between neighbours 10. The left column spans 20 to 290 and the
    // right one 300 to 580. In the button row Build ends at 210 + 190 = 400, Next starts at 410
    // and ends at 490, and Cancel runs from 500 to 580.
    const std::pair<juce::Component*, R> cases[]{
        { &d.getTitleLabel(), R (20, 20, 560, 40) },
        { &d.getInstallerNameEditor(), R (20, 84, 270, 30) },
        { &d.getVersionEditor(), R (20, 148, 270, 30) },
        { &d.getDescriptionEditor(), R (20, 212, 270, 30) },
        { &d.getShortcutToggle(), R (300, 84, 280, 30) },
        { &d.getStartMenuToggle(), R (300, 148, 280, 30) },
        { &d.getEulaTextLabel(), R (300, 198, 280, 24) },
        { &d.getEulaTextEditor(), R (300, 222, 280, 80) },
        { &d.getInstallDirEditor(), R (300, 336, 280, 30) },
        { &d.getBrowseButton(), R (500, 400, 80, 30) },
        { &d.getEulaFileEditor(), R (300, 400, 190, 30) },
        { &d.getCancelButton(), R (500, 450, 80, 30) },
        { &d.getNextButton(), R (410, 450, 80, 30) },
        { &d.getBuildButton(), R (210, 450, 190, 30) },
    };
    for (const auto& [component, expected] : cases)
        EXPECT_EQ (component->getBounds(), expected) << component->getName() << " " << expected.toString();

    // No two controls overlap at the window's size.
    for (auto* a : d.getChildren())
        for (auto* b : d.getChildren())
        {
            // Comparing the addresses takes each pair once and keeps a control from being tested
            // against itself.
            if (a < b)
            {
                // Rectangles that merely touch do not intersect: the licence label ends at 198 +
                // 24 = 222, exactly where its editor starts.
                EXPECT_FALSE (a->getBounds().intersects (b->getBounds()))
                    << a->getName() << " / " << b->getName();
            }
        }

    // At scale 1 the image has one pixel per unit, so (599, 499) is the bottom right corner. Both
    // corners show the border colour, and (5, 5) lies inside it.
    const auto image = d.createComponentSnapshot (d.getLocalBounds(), false, 1.0f);
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colour (0xff808080));
    EXPECT_EQ (image.getPixelAt (599, 499), juce::Colour (0xff808080));
    EXPECT_EQ (image.getPixelAt (5, 5),
               d.getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

// Opens the window through the static entry point and needs a working display. The empty folder
// and licence leave the dialog to its defaults.
TEST (InstallerBuilderOnScreen, OpensCentredAt600By500AndCancelClosesIt)
{
    InstallerDialogOnScreenDialogs dialogs;
    InstallerBuilderDialog::openInWindow ("Lead", "Northfold", {}, {}, dialogs);

    ASSERT_TRUE (TestSupport::pumpUntil ([] { return installerDialogWindow() != nullptr; }));
    ASSERT_EQ (dialogs.windowRequests.size(), 1u);
    EXPECT_EQ (dialogs.windowRequests[0].title, "Installer Builder");
    // Becomes null when the window is deleted, which is what the wait at the end looks for. A raw
    // pointer would be left dangling after Cancel.
    juce::Component::SafePointer<juce::DialogWindow> window (installerDialogWindow());

    auto* builder = dynamic_cast<InstallerBuilderDialog*> (window->getContentComponent());
    ASSERT_NE (builder, nullptr);
    // This is the size of the content; the window around it can be larger by its title bar and
    // border.
    EXPECT_EQ (builder->getWidth(), 600);
    EXPECT_EQ (builder->getHeight(), 500);
    EXPECT_EQ (builder->getInstallerNameEditor().getText(), "Lead");

    // The user area leaves out parts of the display reserved by the desktop, such as a task bar.
    // The checks allow 8 units of difference on either axis.
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    const auto centre = window->getBounds().getCentre();
    EXPECT_LE (std::abs (centre.x - screen.getCentreX()), 8) << window->getBounds().toString();
    EXPECT_LE (std::abs (centre.y - screen.getCentreY()), 8) << window->getBounds().toString();

    builder->getCancelButton().triggerClick();
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return window == nullptr; }));
    EXPECT_TRUE (dialogs.messages.empty());
}
} // namespace
