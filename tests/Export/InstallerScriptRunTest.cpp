/*
 * Checks how the installer script is found, called and reported on, from the single functions up
 * to a complete export thread. The fixture describes an export job and search roots inside a
 * folder of its own, and build() passes both to the job together with the manifest path. The
 * target platform is a value in the options, so the Windows and macOS branches run on any host.
 * Most tests put a small Python script in the application folder to force a certain result, and
 * two use the real script. Tests set the job, the script and the options before they build,
 * because the build works from their state at that moment.
 */
#include "../TestSupport.h"
#include "SampleProjectFixtures.h"

#include "Export/ExportJob.h"
#include "Export/InstallerScriptRun.h"
#include "Export/ResourceExportThread.h"
#include <System/ZipPackageWriter.h>

#include <gtest/gtest.h>

namespace
{
// Ends the message whenever the compile run failed but the setup script could be written.
const juce::String installerRunNotCompiled (
    "Windows .exe was not compiled. Install Inno Setup 6 and export again to create the buyer-ready .exe.");

// Turns the arguments into the type the expected lists have, so they can be compared item by item.
std::vector<juce::String> installerRunArguments (const juce::StringArray& arguments)
{
    return { arguments.begin(), arguments.end() };
}

// Found from the fixtures folder. Tests copy its text below their own application folder and do
// not run it from here.
juce::File realInstallerScript()
{
    return juce::File (KAVRINO_FIXTURES_DIR)
        .getChildFile ("../../Resources")
        .getChildFile (installerScriptRelativePath);
}

// The manifest is just a path until giveExportAndManifest() writes it. Tests with their own
// scripts can do without the file, because those scripts do not read it.
class InstallerScriptRunTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        const auto testName =
            juce::String (::testing::UnitTest::GetInstance()->current_test_info()->name())
                .retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
        base = TestSupport::freshFolder ("InstallerScriptRun/" + testName);
        // Resets the roots, then sets each of them under the test's folder, so a script installed
        // on the machine is not picked up.
        options.roots = BuildSearchRoots();
        options.roots.applicationFile = base.getChildFile ("app/Kavrino");
        options.roots.applicationFolder = base.getChildFile ("app");
        options.roots.userSupport = base.getChildFile ("user");
        options.roots.commonSupport = base.getChildFile ("common");
        options.roots.legacyCommonSupport = base.getChildFile ("legacy");
        options.roots.platform = BundlePlatform::Linux;
        options.roots.applicationFolder.createDirectory();

        job.outputFolder = base.getChildFile ("Out").getFullPathName();
        job.pluginName = "Lead";
        job.companyName = "Northfold";
        // Comes after the output folder is set, since output() reads it from the job on each call.
        manifest = output().getChildFile ("Lead-PluginInstaller.json");
    }

    juce::File output() const { return juce::File (job.outputFolder); }
    juce::File installers() const { return output().getChildFile ("Installers"); }
    juce::File installedScript() const
    {
        return options.roots.applicationFolder.getChildFile (installerScriptRelativePath);
    }

    /** A script of the test's own where the program looks first. */
    void giveScript (const juce::String& python)
    {
        ASSERT_TRUE (installedScript().getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (installedScript().replaceWithText (python));
    }

    /** The export's files as the resource export leaves them, and their manifest. */
    void giveExportAndManifest()
    {
        // Creating this file's parent also creates the output folder, which the zip further down
        // is written into.
        const auto data = output().getChildFile (job.pluginName + "_Data/PluginData.rom");
        ASSERT_TRUE (data.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (data.replaceWithText ("data"));

        const auto module = base.getChildFile ("Package/" + job.pluginName + ".vst3/Contents/x86_64-win/" +
                                               job.pluginName + ".vst3");
        ASSERT_TRUE (module.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (module.replaceWithText ("module"));
        ZipPackageWriter zip;
        // Stored relative to Package, so the archive holds the whole "Lead.vst3/Contents/..." tree
        // and not a lone file.
        zip.addFile (module, 6, module.getRelativePathFrom (base.getChildFile ("Package")));
        juce::String error;
        ASSERT_TRUE (zip.writeToFile (output().getChildFile (job.pluginName + "_VST3.zip"), error)) << error;

        juce::String message;
        ASSERT_TRUE (job.writeInstallerManifest (message, manifest)) << message;
    }

    bool build (juce::String& message) { return job.buildPluginInstaller (manifest, message, options); }

    juce::File base, manifest;
    ExportJob job;
    InstallerRunOptions options;
};

// Writes its arguments, one per line, to argv.txt beside itself; fails when asked to compile.
const char* const installerEchoScript = R"py(import os, sys
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "argv.txt"), "a") as f:
    f.write("\n".join(sys.argv[1:]) + "\n--\n")
sys.exit(4 if "--compile" in sys.argv else 0)
)py";

// Runs the search with the macOS places first and then checks the one difference in order on
// Linux.
TEST_F (InstallerScriptRunTest, ScriptIsFoundInItsPlacesInOrderAndNeverInTheWorkingFolder)
{
    options.roots.platform = BundlePlatform::MacOS;
    options.roots.applicationFile = base.getChildFile ("app/Kavrino.app");
    const auto below = [] (const juce::File& folder)
    { return folder.getChildFile (installerScriptRelativePath); };
    // Highest priority first: inside the app bundle, beside it, the three support folders, and
    // last the folder that contains the application folder.
    const juce::File inOrder[] = { below (options.roots.applicationFile.getChildFile ("Contents/Resources")),
                                   below (options.roots.applicationFolder),
                                   below (options.roots.userSupport),
                                   below (options.roots.commonSupport),
                                   below (options.roots.legacyCommonSupport),
                                   below (base) };

    // A script planted in the working folder is never run.
    const auto previous = juce::File::getCurrentWorkingDirectory();
    const auto planted = base.getChildFile ("cwd");
    ASSERT_TRUE (below (planted).create().wasOk());
    ASSERT_TRUE (planted.setAsCurrentWorkingDirectory());
    EXPECT_EQ (findInstallerScript (options.roots), juce::File());
    // Restored before the real candidates are created, so the checks below do not depend on the
    // planted script's folder.
    previous.setAsCurrentWorkingDirectory();

    for (const auto& file : inOrder)
        ASSERT_TRUE (file.create().wasOk());

    // Each script found is deleted, so the next search must return the one after it in the list.
    for (const auto& file : inOrder)
    {
        EXPECT_EQ (findInstallerScript (options.roots), file);
        file.deleteFile();
    }

    // Off macOS the executable's folder has the Resources folder beside it.
    options.roots.platform = BundlePlatform::Linux;
    options.roots.applicationFile = base.getChildFile ("app/Kavrino");
    const auto besideExecutable = below (base.getChildFile ("Resources"));
    ASSERT_TRUE (besideExecutable.create().wasOk());
    // Now two scripts exist, and the one in Resources must win although the application folder has
    // one too.
    ASSERT_TRUE (below (options.roots.applicationFolder).create().wasOk());
    EXPECT_EQ (findInstallerScript (options.roots), besideExecutable);
}

// The paths contain a space, a "$" and a single quote. They must come out unchanged as single
// arguments, with no quoting added.
TEST_F (InstallerScriptRunTest, CommandNamesInterpreterScriptAndArguments)
{
    const auto script = base.getChildFile ("s p/build_installer.py");
    const auto manifestFile = base.getChildFile ("m $HOME/x.json");
    const auto folder = base.getChildFile ("out'dir");

    const std::vector<juce::String> expected{ "python",       script.getFullPathName(),
                                              "--manifest",   manifestFile.getFullPathName(),
                                              "--platform",   "windows",
                                              "--output-dir", folder.getFullPathName(),
                                              "--compile" };
    EXPECT_EQ (installerRunArguments (makeInstallerCommand (script, manifestFile, "windows", folder, true,
                                                            BundlePlatform::Windows)),
               expected);

    // Without --compile there are eight items: interpreter, script and three pairs of option and
    // value. Index 5 is therefore the value that follows --platform.
    const auto command =
        makeInstallerCommand (script, manifestFile, "macos", folder, false, BundlePlatform::Linux);
    ASSERT_EQ (command.size(), 8);
    // Worked out on the machine running the test, in the order the command must follow: two fixed
    // places first, then the bare name.
    const juce::String expectedInterpreter =
        juce::File ("/usr/bin/python3").existsAsFile()         ? "/usr/bin/python3"
        : juce::File ("/usr/local/bin/python3").existsAsFile() ? "/usr/local/bin/python3"
                                                               : "python3";
    EXPECT_EQ (command[0], expectedInterpreter);
    EXPECT_EQ (command[5], "macos");
}

// Each way a run can fail must return false and leave a usable text in the output.
TEST_F (InstallerScriptRunTest, RunReportsStartFailureExitCodeAndTimeOut)
{
    juce::String output;
    EXPECT_FALSE (
        runInstallerCommand ({ base.getChildFile ("no-such-python").getFullPathName(), "x" }, 5000, output));
    EXPECT_EQ (output, "Could not start installer builder.");
    // The optional last argument replaces the default text for a program that does not start.
    EXPECT_FALSE (runInstallerCommand ({ base.getChildFile ("no-such-python").getFullPathName(), "x" }, 5000,
                                       output, "Could not start the installer builder."));
    EXPECT_EQ (output, "Could not start the installer builder.");

    // A non-zero exit code counts as failure, and what the script printed before it is kept
    // without additions.
    giveScript ("import sys\nprint('half done')\nsys.exit(3)\n");
    const auto failing = makeInstallerCommand (installedScript(), manifest, "windows", base, false);
    EXPECT_FALSE (runInstallerCommand (failing, 20000, output));
    EXPECT_EQ (output, "half done\n");

    // A hung script is killed at the limit; the last 4000 characters of what it wrote are kept.
    juce::String printed;

    for (int i = 0; i < 1500; ++i)
        printed << juce::String (i).paddedLeft ('0', 5) << "\n";

    // The flush hands the text over before the sleep; text still in Python's buffer would be lost
    // when the process is killed.
    giveScript ("import sys, time\nsys.stdout.write(''.join('%05d\\n' % i for i in range(1500)))\n"
                "sys.stdout.flush()\ntime.sleep(300)\n");
    const auto started = juce::Time::getMillisecondCounterHiRes();
    EXPECT_FALSE (runInstallerCommand (
        makeInstallerCommand (installedScript(), manifest, "windows", base, false), 6000, output));
    // The script sleeps for 300 seconds, so returning within 20 shows that the 6000 ms limit ended
    // it.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 20000.0);
    EXPECT_EQ (output, "Installer builder timed out.\n\n" + printed.getLastCharacters (4000));
}

// Pairs the platform with the selected targets and checks three things for each case: the result,
// the message and the arguments of each run.
TEST_F (InstallerScriptRunTest, TargetsChooseTheRunsAndTheirLines)
{
    struct Case
    {
        const char* label;
        BundlePlatform platform;
        bool mac, windows, expectedResult;
        // The arguments of all the case's runs in one list, with "--" closing each run.
        std::vector<juce::String> expectedArguments;
        juce::String expectedMessage;
    };

    const auto folder = installers().getFullPathName();

    // Linux starts no script and still succeeds, with a note for each target. No target at all is
    // a failure. On Windows the first run has --compile and exits with 4, so a second run without
    // it follows; that one exits with 0, which makes the whole build succeed.
    const Case cases[] = {
        { "Linux runs nothing",
          BundlePlatform::Linux,
          true,
          true,
          true,
          {},
          "Plugin installer output:\n  macOS pkg not built on this platform.\n  Windows .exe installer must "
          "be built "
          "from Kavrino on Windows with Inno Setup 6 installed." },
        { "no target",
          BundlePlatform::MacOS,
          false,
          false,
          false,
          {},
          "No plugin installer was built for the selected export platforms." },
        { "macOS",
          BundlePlatform::MacOS,
          true,
          false,
          true,
          { "--manifest", manifest.getFullPathName(), "--platform", "macos", "--output-dir", folder, "--" },
          "Plugin installer output:\n  macOS pkg created in: " + folder },
        // The compile fails (no Inno Setup), the second run writes only the setup script.
        { "Windows falls back",
          BundlePlatform::Windows,
          false,
          true,
          true,
          { "--manifest", manifest.getFullPathName(), "--platform", "windows", "--output-dir", folder,
            "--compile", "--", "--manifest", manifest.getFullPathName(), "--platform", "windows",
            "--output-dir", folder, "--" },
          "Plugin installer output:\n  Windows setup script: " + folder + "\n  " + installerRunNotCompiled },
    };

    giveScript (installerEchoScript);
    const auto argvFile = installedScript().getSiblingFile ("argv.txt");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The script appends to this file so that two runs of one case are both seen; without the
        // deletion, earlier cases would show up as well.
        argvFile.deleteFile();
        options.roots.platform = c.platform;
        job.buildMacOS = c.mac;
        job.buildWindows = c.windows;

        juce::String message;
        EXPECT_EQ (build (message), c.expectedResult);
        EXPECT_EQ (message, c.expectedMessage);
        // A case without a run leaves no file, which reads as empty text. Trimming drops the
        // newline after the last "--", which would otherwise add an empty item.
        const auto recorded = argvFile.loadFileAsString().trimEnd();
        EXPECT_EQ (installerRunArguments (recorded.isEmpty() ? juce::StringArray()
                                                             : juce::StringArray::fromLines (recorded)),
                   c.expectedArguments);
        EXPECT_TRUE (installers().isDirectory());
    }

    // The job still has the Windows target of the last case, so the missing script is the reason
    // for this failure.
    installedScript().deleteFile();
    juce::String message;
    EXPECT_FALSE (build (message));
    EXPECT_EQ (message,
               "Plugin installer manifest was created, but the installer builder script is not installed.");
}

// Runs the real script for both platforms and checks the setup script it writes line by line.
TEST_F (InstallerScriptRunTest, RealScriptWritesTheSetupScriptWithoutInnoSetup)
{
    // Has to be set before the manifest is written. The quote and the brace test the two kinds of
    // escaping below.
    job.companyName = "Ac\"me {sys}";
    giveExportAndManifest();
    giveScript (realInstallerScript().loadFileAsString());
    options.roots.platform = BundlePlatform::Windows;
    job.buildWindows = true;

    juce::String message;
    ASSERT_TRUE (build (message)) << message;
    const auto iss = installers().getChildFile ("Lead-1.0.0.iss");
    EXPECT_EQ (message, "Plugin installer output:\n  Windows setup script: " + iss.getFullPathName() +
                            "\n  " + installerRunNotCompiled);

    // Names are literal text: "{" doubled where constants expand, quotes doubled in parameters.
    const auto staged = installers().getChildFile ("Lead-1.0.0-Windows-Files/1-vst3");
    // Read as bytes so that the "\r\n" endings can be checked together with the text.
    const auto text = juce::String (TestSupport::fileBytes (iss));

    // The publisher line doubles the brace but not the quote: Ac"me {{sys}. The DestDir parameter
    // doubles both: Ac""me {{sys}. Constants such as {autopf} keep their single brace. The line
    // end is part of each comparison, so extra flags after the expected ones would not match.
    for (const auto& line :
         { juce::String ("AppName=\"Lead\""), juce::String ("AppPublisher=\"Ac\"me {{sys}\""),
           juce::String ("DefaultDirName=\"{autopf}\\Lead\""),
           juce::String ("OutputBaseFilename=\"Lead-1.0.0-Windows-Setup\""),
           "LicenseFile=\"" + output().getChildFile ("Lead-EULA.txt").getFullPathName() + "\"",
           "Source: \"" + staged.getFullPathName() +
               "/*\"; DestDir: \"{commoncf64}\\VST3\"; Flags: ignoreversion recursesubdirs createallsubdirs",
           "Source: \"" + output().getChildFile ("Lead_Data").getFullPathName() +
               "/*\"; DestDir: \"{userappdata}\\Ac\"\"me {{sys}\\Lead\"; Flags: ignoreversion recursesubdirs "
               "createallsubdirs nocompression" })
        EXPECT_TRUE (text.contains (line + "\r\n")) << line << "\n" << text;

    // The zipped bundle was unpacked into the staging folder with its inner path and content
    // intact.
    EXPECT_EQ (staged.getChildFile ("Lead.vst3/Contents/x86_64-win/Lead.vst3").loadFileAsString(), "module");

    // macOS without the package tools fails with the script's reason.
    options.roots.platform = BundlePlatform::MacOS;
    job.buildWindows = false;
    job.buildMacOS = true;
    EXPECT_FALSE (build (message));
    EXPECT_TRUE (message.startsWith ("macOS plugin installer build failed:\n")) << message;
    EXPECT_TRUE (message.contains ("pkgbuild and productbuild")) << message;
}

// The script writes 6000 characters and hangs. Keeping the last 4000 leaves 1000 of the "x" and
// all 3000 "y".
TEST_F (InstallerScriptRunTest, HungScriptOnMacOSEndsInTheTimeOutAndItsTail)
{
    giveScript ("import sys, time\nsys.stdout.write('x' * 3000 + 'y' * 3000)\nsys.stdout.flush()\n"
                "time.sleep(300)\n");
    options.roots.platform = BundlePlatform::MacOS;
    // Shortens the limit for the job's own run, so the test need not wait for the default.
    options.timeoutMs = 6000;
    job.buildMacOS = true;

    juce::String message;
    EXPECT_FALSE (build (message));
    EXPECT_EQ (message, "macOS plugin installer build failed:\nInstaller builder timed out.\n\n" +
                            juce::String::repeatedString ("x", 1000) +
                            juce::String::repeatedString ("y", 3000));
}

// Goes through the whole export thread, which here writes the payloads and the manifest itself, so
// nothing is prepared except one sample and the script.
TEST_F (InstallerScriptRunTest, InstallerBuildOfTheResourceExportLogsManifestAndInstallerOutput)
{
    using namespace ExportFixtures;
    const auto kick = writeWav (base.getChildFile ("Samples/kick.wav"), 1, 44100.0, 400, 16, 1);
    job.state = makeProject ({ { { "Kick", kick.getFullPathName() } } });
    job.installerBuild = true;
    job.buildWindows = true;
    giveScript (realInstallerScript().loadFileAsString());

    // Runs one complete export and returns its log. The expectations inside hold for both calls,
    // so a failed installer step must end with the same status text.
    const auto runExport = [this] (BundlePlatform platform)
    {
        // Declared before the thread that writes to it, so it is destroyed after it.
        KMemoryLog exportLog;
        ExportManager::ResourceExportThread thread (exportLog, job);
        // The options are set through a reference and before the start, so the thread does not
        // read them while they change.
        thread.getInstallerRunOptions() = options;
        thread.getInstallerRunOptions().roots.platform = platform;
        thread.startThread();
        EXPECT_TRUE (thread.waitForThreadToExit (60000));
        EXPECT_TRUE (thread.isFinished());
        EXPECT_EQ (thread.getStatusText(), "Installer build complete!");
        return exportLog.getText();
    };

    const auto iss = installers().getChildFile ("Lead-1.0.0.iss");
    auto log = runExport (BundlePlatform::Windows);
    EXPECT_TRUE (
        log.contains ("<Export> Plugin installer manifest created: " + manifest.getFullPathName() + "\n"))
        << log;
    EXPECT_TRUE (log.contains ("<Export> Plugin installer output:\n  Windows setup script: " +
                               iss.getFullPathName() + "\n  " + installerRunNotCompiled + "\n"))
        << log;
    EXPECT_TRUE (iss.existsAsFile());
    EXPECT_FALSE (log.contains ("Warning: "));

    // A failed installer step is a warning; the export still succeeds.
    installedScript().deleteFile();
    // The job is unchanged and just the script is gone. The manifest is still made, and the
    // installer's message now appears behind "Warning: ".
    log = runExport (BundlePlatform::Windows);
    EXPECT_TRUE (
        log.contains ("<Export> Warning: Plugin installer manifest was created, but the installer builder "
                      "script is not installed.\n"))
        << log;
}
} // namespace
