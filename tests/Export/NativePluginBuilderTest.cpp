/*
 * Runs the native export against a staged folder tree and a fake cmake script, first directly
 * through runNativeBuild, then through exportVST3PluginCompiled and ExportManager with its
 * windows. Small helpers make the project, the settings and a progress recorder for these tests.
 * Test and script work hand in hand: in bundle mode the script prints a 45% line and waits for the
 * go file, which the test creates beforehand or once that progress has arrived. The script also
 * writes its arguments to files, so a test can check which calls were made or that none were.
 * Tests that build put a suffix of their own in the plugin name, which keeps their installed
 * bundles and build folders apart.
 */
#include "NativeBuildTestSupport.h"

#include "Export/ExportJob.h"
#include "Export/ExportManager.h"
#include "Export/NativeBuildProject.h"
#include "Export/NativePluginBuilder.h"
#include "Export/PluginIdentity.h"
#include "Export/PrebuiltShellExport.h"
#include "Export/PrivateBuildFolder.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KMemoryLog.h>
#include <Parameters/SafeReaders.h>

#include <algorithm>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using NativeBuildTest::BuildMode;
using NativeBuildTest::StagedBuild;

namespace
{
// Gives a name that is awkward at several layers at once: the apostrophe for shell quoting,
// ${HOME} for CMake and shell expansion, the space for argument splitting and the two-byte UTF-8
// letter for encoding. The suffix tells the tests' bundles and project folders apart.
juce::String nativeTestName (const juce::String& suffix)
{
    return juce::String::fromUTF8 ("Tide's ${HOME} Fl\xc3\xb6te ") + suffix;
}

juce::ValueTree nativeTestProject (const juce::String& name)
{
    auto project = createBlankProjectRoot();
    auto instrument = project.getChildWithName (IDs::INSTRUMENT);
    // A ValueTree is a handle to shared data, so setting properties on this child changes the
    // project that is returned. The nullptr means that no undo step is recorded.
    instrument.setProperty (IDs::instrumentName, name, nullptr);
    instrument.setProperty (IDs::companyName, "Northfold", nullptr);
    return project;
}

// Valid settings that point at the staged output folder. The name is put both in the settings and
// in the project state, so the two agree unless a test overwrites a field afterwards.
NativeBuildSettings nativeTestSettings (const StagedBuild& staged, const juce::String& name)
{
    NativeBuildSettings settings;
    settings.pluginName = name;
    settings.companyName = "Northfold";
    settings.pluginCode = "Tdfl";
    settings.vst3Category = "Instrument|Synth";
    settings.outputFolder = staged.outputFolder;
    settings.projectState = nativeTestProject (name);
    return settings;
}

/** Records what the builder reports; lets the fake build go on once it has seen the 45 % line. */
struct NativeProgressRecorder
{
    std::vector<double> fractions;
    juce::StringArray texts;

    void attach (NativePluginBuilder& builder, const juce::File& goFile)
    {
        // The callback keeps a pointer to this recorder, so the recorder must stay at its address
        // while the builder can still report. The go file is captured by value and needs no such
        // care.
        builder.onProgress = [this, goFile] (double fraction, const juce::String& text)
        {
            fractions.push_back (fraction);
            texts.add (text);

            // The build stage covers 0.6 to 0.85, so the fake's "[ 45%]" line arrives as 0.6 +
            // 0.45 * 0.25 = 0.7125. Creating the go file only now proves that the line was read
            // while the child was still running. Without it the script gives up waiting after 200
            // rounds of 0.1 s, about 20 seconds, and goes on. The tolerance absorbs rounding in
            // the builder's arithmetic.
            if (std::abs (fraction - 0.7125) < 1.0e-9)
                goFile.create();
        };
    }

    // Compares neighbours only, which is enough for the whole sequence. Equal values pass, and so
    // does a list with no entry or just one; a test that needs a report to have arrived must check
    // that separately.
    bool neverGoesBack() const
    {
        for (size_t i = 1; i < fractions.size(); ++i)
            if (fractions[i] < fractions[i - 1])
                return false;

        return true;
    }

    bool saw (double fraction) const
    {
        for (auto f : fractions)
            if (std::abs (f - fraction) < 1.0e-9)
                return true;

        return false;
    }
};

// The files whose timestamps show whether a second export rewrote the project: those directly in
// Source, without subfolders, and CMakeLists.txt. The build folder is left out because it changes
// with every run.
juce::Array<juce::File> nativeTestSourceFiles (const juce::File& project)
{
    auto files = SafeReaders::findChildFiles (project.getChildFile ("Source"), juce::File::findFiles, false);
    files.add (project.getChildFile ("CMakeLists.txt"));
    return files;
}
/** A Linux export manager that finds no prebuilt shell, so it builds natively from the staged
    build, and whose folder chooser answers with a "chosen" folder beside it. */
void useStagedNativeBuild (ExportManager& manager, const StagedBuild& staged)
{
    ShellSearchRoots shellRoots;
    // This folder is not created by the staging, so the search for a prebuilt shell comes up empty
    // here and the export has to take the native path.
    shellRoots.executableFolder = staged.base.getChildFile ("no-shell");
    shellRoots.workingFolder = staged.base.getChildFile ("no-shell");
    shellRoots.platform = BundlePlatform::Linux;
    shellRoots.nativeBuild = staged.roots;

    manager.setPlatform (BundlePlatform::Linux);
    manager.setShellSearchRoots (shellRoots);
    const auto chosen = staged.base.getChildFile ("chosen");
    chosen.createDirectory();
    // Answers at once, inside the call, so no real dialog opens. The folder is captured by value
    // because the manager keeps the function after this helper has returned.
    manager.setFolderChooser ([chosen] (const juce::String&, std::function<void (const juce::File&)> done)
                              { done (chosen); });
}
} // namespace

// Each case spoils one field of otherwise valid settings. The run must fail before the first
// progress report, before a file is made and before a tool is started, yet still carry the
// diagnostics.
TEST (NativePluginBuilder, PreconditionsFailWithTheirMessages)
{
    StagedBuild staged ("native-builder/preconditions", "unused", BuildMode::bundle);

    struct Case
    {
        // A case fills either exactError or errorStart and leaves the other empty. The start is
        // for messages that go on after the part checked here.
        juce::String pluginName, companyName, code;
        juce::String exactError, errorStart;
    };

    // The five cases are an empty name, an empty company, a control character in the name, a CMake
    // generator expression in the company, and a code of the right length with a character that is
    // neither letter nor digit.
    const std::vector<Case> cases{
        { "", "Northfold", "Tdfl", "Plugin name cannot be empty", {} },
        { "Pad", "", "Tdfl", "Company name cannot be empty", {} },
        { "Bell\x07Pad",
          "Northfold",
          "Tdfl",
          {},
          "Plugin name cannot be used for a native build: \"Bell\x07Pad\"" },
        { "Pad", "North$<1:x>fold", "Tdfl", {}, "Company name cannot be used for a native build" },
        { "Pad", "Northfold", "Td-l", "Plugin code must be four ASCII letters or digits: \"Td-l\"", {} },
    };

    for (const auto& c : cases)
    {
        NativePluginBuilder builder (staged.roots);
        auto settings = nativeTestSettings (staged, c.pluginName);
        settings.companyName = c.companyName;
        settings.pluginCode = c.code;
        bool reported = false;
        // Replaces any progress handler with a flag, since even one report would mean that work
        // had begun before the settings were checked.
        builder.onProgress = [&reported] (double, const juce::String&) { reported = true; };

        EXPECT_FALSE (builder.runNativeBuild (settings));

        if (c.exactError.isNotEmpty())
            EXPECT_EQ (builder.errorText, c.exactError);
        else
            EXPECT_TRUE (builder.errorText.startsWith (c.errorStart)) << builder.errorText;

        EXPECT_TRUE (builder.diagnosticsText.startsWith ("Native export diagnostics:\n  App bundle: "));
        EXPECT_FALSE (reported);
    }

    // Nothing was created and no build tool ran.
    EXPECT_EQ (
        SafeReaders::findChildFiles (staged.outputFolder, juce::File::findFilesAndDirectories, false).size(),
        0);
    // The fake cmake writes one file per call, so an empty list shows that neither configure nor
    // build was started.
    EXPECT_TRUE (staged.recordedCalls().empty());
}

// Takes one resource away at a time and checks which message comes out. The blocks depend on their
// order, because they change the same staged folder: JUCE is put back after the first, while the
// module stays away after the second.
TEST (NativePluginBuilder, MissingResourcesAreReportedWithTheDiagnostics)
{
    StagedBuild staged ("native-builder/missing", "unused", BuildMode::bundle);
    const auto name = nativeTestName ("Missing");

    // No JUCE: on macOS there is no system JUCE folder to fall back on.
    {
        auto roots = staged.roots;
        // Only this block's copy of the roots is switched to macOS; the later blocks use the
        // staged Linux roots.
        roots.platform = BundlePlatform::MacOS;
        staged.app.getChildFile ("Modules").deleteRecursively();
        NativePluginBuilder builder (roots);
        EXPECT_FALSE (builder.runNativeBuild (nativeTestSettings (staged, name)));
        EXPECT_EQ (builder.errorText,
                   "JUCE not found. Please ensure JUCE is installed.\n\n" + builder.diagnosticsText);
        EXPECT_TRUE (builder.diagnosticsText.contains (
            "\n  CMake deployment target: -DCMAKE_OSX_DEPLOYMENT_TARGET=11.0\n"));
        // The path is empty between the two spaces: with no JUCE found there is nothing to print,
        // and the three flags say so.
        EXPECT_TRUE (
            builder.diagnosticsText.contains ("\n  Active JUCE path:  [exists=no, file=no, dir=no]\n"));
        // Put back so that the next block gets past the JUCE check and fails on the module
        // instead.
        staged.app.getChildFile ("Modules/JUCE/modules").createDirectory();
    }

    // No KavrinoModule: the template is there, the project is begun.
    {
        staged.app.getChildFile ("KavrinoModule").deleteRecursively();
        NativePluginBuilder builder (staged.roots);
        EXPECT_FALSE (builder.runNativeBuild (nativeTestSettings (staged, name)));
        EXPECT_EQ (builder.errorText, "KavrinoModule not found. Please install the export resources or run "
                                      "from the Kavrino source tree.");
        EXPECT_TRUE (builder.diagnosticsText.contains ("\n  PATH: " + staged.bin.getFullPathName() + "\n"));
        // These two lines come from the staged CMakeLists.txt, whose only content is "# FORMATS
        // VST3": VST3 is found there and AU is not.
        EXPECT_TRUE (builder.diagnosticsText.contains (
            "\n  Template has AU format: no\n  Template has VST3 format: yes\n"));
        // 0.2 is the "Generating CMakeLists.txt..." stage, so the run had passed the folder and
        // template steps when it noticed the missing module.
        EXPECT_DOUBLE_EQ (builder.progress, 0.2);
    }

    // No template.
    {
        // The module is still missing here as well, so the message also shows that the template is
        // checked before the module.
        staged.app.getChildFile ("ExportTemplate").deleteRecursively();
        NativePluginBuilder builder (staged.roots);
        EXPECT_FALSE (builder.runNativeBuild (nativeTestSettings (staged, name)));
        EXPECT_EQ (builder.errorText, "Export template not found.\n\n" + builder.diagnosticsText);
    }

    EXPECT_TRUE (staged.recordedCalls().empty());
}

// Follows one export from the settings to the installed bundle, then repeats it with the same
// settings. The second run must keep the generated files' timestamps and the cached CMake
// generator, and replace the bundle it installed before without a warning.
TEST (NativePluginBuilder, AFullBuildCopiesInstallsAndASecondOneReusesItsProject)
{
    const auto name = nativeTestName ("Full");
    StagedBuild staged ("native-builder/full", name, BuildMode::bundle);
    const auto settings = nativeTestSettings (staged, name);
    const auto project = NativePluginBuilder::getProjectFolder (settings);
    // The dollar sign becomes an underscore while apostrophe, braces and the non-ASCII letter
    // stay. The folder name is thus treated more mildly than the CMake target, which keeps none of
    // them.
    EXPECT_EQ (project.getFileName(), juce::String::fromUTF8 ("Tide's _{HOME} Fl\xc3\xb6te Full_build"))
        << "CMake would expand the name in its checks' folders";
    const auto installed = TestSupport::testHome().getChildFile (".vst3").getChildFile (name + ".vst3");

    NativeProgressRecorder firstProgress;
    {
        NativePluginBuilder builder (staged.roots);
        firstProgress.attach (builder, staged.goFile);
        juce::StringArray diagnostics;
        builder.onDiagnostic = [&diagnostics] (const juce::String& line) { diagnostics.add (line); };

        ASSERT_TRUE (builder.runNativeBuild (settings)) << builder.errorText;
        EXPECT_EQ (builder.errorText, "");
        EXPECT_EQ (builder.warningText, "");
        EXPECT_TRUE (builder.diagnosticsText.contains ("\n  Build cache mode: reusing " +
                                                       project.getFullPathName() + "\n"));
        // The lines sent to onDiagnostic, joined again, must give diagnosticsText exactly: no line
        // may be missing, doubled, out of order or present in the text alone.
        EXPECT_EQ (diagnostics.joinIntoString ("\n") + "\n", builder.diagnosticsText);
        EXPECT_DOUBLE_EQ (builder.progress, 1.0);
    }

    // The stages and the build's own progress, never backwards: "45%" of 0.6..0.85 and "100%" short of the
    // end.
    EXPECT_TRUE (firstProgress.neverGoesBack());
    EXPECT_TRUE (firstProgress.saw (0.7125));
    // By the same sum "[100%]" would give 0.6 + 1.00 * 0.25 = 0.85, which is the value of the next
    // stage, "Copying output...". The build's own lines are therefore held at 0.84.
    EXPECT_TRUE (firstProgress.saw (0.84));
    EXPECT_EQ (firstProgress.texts.getReference (0), "Opening the neon launch bay...");
    EXPECT_EQ (firstProgress.texts.strings.getLast(), "Launch sequence complete. Plugin cleared for orbit.");

    // The bundle in the output folder carries the project's files and the identity.
    const auto bundle = staged.outputFolder.getChildFile (name + ".vst3");
    EXPECT_TRUE (bundle.getChildFile ("Contents/x86_64-linux").getChildFile (name + ".so").existsAsFile());

    // The fake build leaves nothing but the module file, so these resources can only have been
    // added by the exporter after the build.
    for (const auto* file : { "ExportMetadata.json", "PluginState.xml", "GUIState.xml", "InstrumentState.xml",
                              "PluginInfo.dat", "moduleinfo.json" })
        EXPECT_TRUE (bundle.getChildFile ("Contents/Resources").getChildFile (file).existsAsFile()) << file;

    // The installed copy has to hold the resources too, which means that it is made after they
    // were added to the bundle. This is also the identity that lets the second run replace it.
    EXPECT_TRUE (installed.getChildFile ("Contents/Resources/PluginInfo.dat").existsAsFile());

    // The first configure names Ninja; cmake got every argument whole.
    const auto calls = staged.recordedCalls();
    // One configure and one build. The script numbers its files by counting those already there,
    // so index 0 is the configure call and index 1 the build.
    ASSERT_EQ (calls.size(), 2u);
    const auto build = project.getChildFile ("build");
    // The whole list is compared, order included. The fake script depends on that order as well:
    // it takes the build folder from its fourth argument to leave CMakeCache.txt there.
    EXPECT_EQ (calls[0], juce::StringArray (std::initializer_list<juce::String>{
                             "-S", project.getFullPathName(), "-B", build.getFullPathName(), "-G", "Ninja",
                             "-DCMAKE_MAKE_PROGRAM=" + staged.bin.getChildFile ("ninja").getFullPathName(),
                             "-DCMAKE_BUILD_TYPE=Release" }));
    // In the target name apostrophe, dollar sign, braces and the non-ASCII letter are dropped and
    // spaces become underscores: "Tide's ${HOME} Flöte Full" gives "Tides_HOME_Flte_Full", and
    // "_VST3" picks the format. The script cuts "_VST3" off its sixth argument to name the
    // artefacts folder.
    EXPECT_EQ (calls[1], juce::StringArray (std::initializer_list<juce::String>{
                             "--build", build.getFullPathName(), "--config", "Release", "--target",
                             "Tides_HOME_Flte_Full_VST3", "--parallel",
                             juce::String (juce::SystemStats::getNumCpus()) }));
    EXPECT_TRUE (build.getChildFile ("Kavrino-CMakeConfigure.log")
                     .loadFileAsString()
                     .startsWith ("CMake configure\r\n"));
    // The script ends this line without a line break, so the check also covers the last,
    // unfinished piece of output, which a reader that hands on only complete lines would lose.
    EXPECT_TRUE (build.getChildFile ("Kavrino-CMakeBuild-Tides_HOME_Flte_Full_VST3.log")
                     .loadFileAsString()
                     .contains ("[100%] Linking CXX shared module"));

    // A second run changes no source and no CMakeLists.txt, and configures with the cached generator.
    for (const auto& file : nativeTestSourceFiles (project))
        ASSERT_TRUE (file.setLastModificationTime (juce::Time (2020, 0, 1, 12, 0))) << file.getFullPathName();

    // The file is left from the first run. Were it still there, the second fake build would not
    // wait at its 45% line.
    staged.goFile.deleteFile();
    NativeProgressRecorder secondProgress;
    {
        NativePluginBuilder builder (staged.roots);
        secondProgress.attach (builder, staged.goFile);
        ASSERT_TRUE (builder.runNativeBuild (settings)) << builder.errorText;
        EXPECT_TRUE (builder.diagnosticsText.contains ("\n  Build cache mode: reusing " +
                                                       project.getFullPathName() + "\n"));
        EXPECT_TRUE (
            builder.diagnosticsText.contains ("\nCMake configure generator: existing cached generator\n"));
        EXPECT_EQ (builder.warningText, "") << "the earlier export is replaced";
    }

    // The files are listed afresh, so one that the second run added would fail here too, having a
    // newer time.
    for (const auto& file : nativeTestSourceFiles (project))
        EXPECT_EQ (file.getLastModificationTime(), juce::Time (2020, 0, 1, 12, 0)) << file.getFullPathName();

    const auto secondCalls = staged.recordedCalls();
    ASSERT_EQ (secondCalls.size(), 4u);
    // Index 2 is the second run's configure. The fake configure left CMakeCache.txt behind, and
    // with that in place the generator must not be named again, while the build type still is.
    EXPECT_FALSE (secondCalls[2].contains ("-G"));
    EXPECT_TRUE (secondCalls[2].contains ("-DCMAKE_BUILD_TYPE=Release"));
    EXPECT_TRUE (secondProgress.neverGoesBack());
    EXPECT_TRUE (installed.isDirectory());
}

// A bundle of the same name but without this plugin's identity already lies in the install folder.
// The export must still succeed, keep that bundle as it is and say in a warning where the plugin
// can be found.
TEST (NativePluginBuilder, AnInstalledBundleThatIsNotThisPluginIsLeftAlone)
{
    const auto name = nativeTestName ("Foreign");
    StagedBuild staged ("native-builder/foreign", name, BuildMode::bundle);
    const auto foreign = TestSupport::testHome().getChildFile (".vst3").getChildFile (name + ".vst3");
    foreign.getChildFile ("Contents/owner.txt").create();
    ASSERT_TRUE (foreign.getChildFile ("Contents/owner.txt").replaceWithText ("someone else"));
    // Created before the run, so the fake build does not stop at its 45% line; this test does not
    // watch progress.
    staged.goFile.create();

    // Only the user's folder: the system folders are no test's to write.
    NativePluginBuilder builder (staged.roots);
    builder.setVst3InstallFolders ({ foreign.getParentDirectory().getFullPathName() });
    ASSERT_TRUE (builder.runNativeBuild (nativeTestSettings (staged, name))) << builder.errorText;
    // The file's old text shows that the bundle was neither replaced nor merged into; a plain
    // check that the folder exists would pass in both cases.
    EXPECT_EQ (foreign.getChildFile ("Contents/owner.txt").loadFileAsString(), "someone else");
    EXPECT_TRUE (builder.warningText.contains ("which is not an earlier export of this plugin"))
        << builder.warningText;
    EXPECT_TRUE (builder.warningText.startsWith ("Could not auto-install VST3 to a DAW scan folder:\n"))
        << builder.warningText;
    EXPECT_TRUE (builder.warningText.endsWith ("Plugin is still exported to:\n" +
                                               staged.outputFolder.getFullPathName() + "\n"))
        << builder.warningText;
}

// Four ways for a child process to end badly: a configure that hangs, a build that hangs, a build
// that fails after a flood of output and one that fails after two lines. Each must end in time,
// leave a full log in the build folder and give a message with the log's path and the tail of the
// output.
TEST (NativePluginBuilder, ChildRunsEndAtTheirLimitsAndFailuresCarryTheTail)
{
    struct Case
    {
        BuildMode mode;
        bool configureSleeps;
        juce::String errorStart, logName, recordTitle, exitLine;
    };

    // A child ended at its limit has no exit code of its own and is recorded as -1. Real failures
    // keep theirs, here 2 and 3, which differ so that a fixed value would not pass.
    const std::vector<Case> cases{
        { BuildMode::bundle, true, "CMake configure timed out.\nCMake: ", "Kavrino-CMakeConfigure.log",
          "CMake configure timed out", "Exit code: -1" },
        { BuildMode::silent, false,
          "CMake build timed out (>20 minutes) for target Tides_HOME_Flte_Limits_VST3\n",
          "Kavrino-CMakeBuild-Tides_HOME_Flte_Limits_VST3.log",
          "CMake build timed out for Tides_HOME_Flte_Limits_VST3", "Exit code: -1" },
        { BuildMode::chatty, false,
          "CMake build failed for target Tides_HOME_Flte_Limits_VST3 with exit code 2\n",
          "Kavrino-CMakeBuild-Tides_HOME_Flte_Limits_VST3.log", "CMake build for Tides_HOME_Flte_Limits_VST3",
          "Exit code: 2" },
        { BuildMode::failing, false,
          "CMake build failed for target Tides_HOME_Flte_Limits_VST3 with exit code 3\n",
          "Kavrino-CMakeBuild-Tides_HOME_Flte_Limits_VST3.log", "CMake build for Tides_HOME_Flte_Limits_VST3",
          "Exit code: 3" },
    };

    int n = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (n);
        const auto name = nativeTestName ("Limits");
        // The counter gives every case a staged folder of its own, so no recorded call, go file or
        // output from an earlier case is seen by a later one.
        StagedBuild staged ("native-builder/limits" + juce::String (n++), name, c.mode, c.configureSleeps);
        const auto settings = nativeTestSettings (staged, name);
        const auto buildFolder = NativePluginBuilder::getProjectFolder (settings).getChildFile ("build");

        NativePluginBuilder builder (staged.roots);
        builder.setVst3InstallFolders ({ TestSupport::testHome().getChildFile (".vst3").getFullPathName() });
        // The first limit is for configure and the second for the build, in milliseconds. Only the
        // stage that sleeps gets 500; the other keeps a minute, so a slow machine does not run
        // into the wrong limit.
        builder.setTimeLimits (c.configureSleeps ? 500 : 60000, c.mode == BuildMode::silent ? 500 : 60000);
        NativeProgressRecorder progress;
        progress.attach (builder, staged.goFile);

        const auto started = juce::Time::getMillisecondCounterHiRes();
        EXPECT_FALSE (builder.runNativeBuild (settings));
        // The sleeping child would run for 60 seconds. Staying under 30 shows that it was ended
        // and not waited for, with ample room above the 500 ms limit.
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 30000.0)
            << "the child is ended at its limit";
        EXPECT_TRUE (builder.errorText.startsWith (c.errorStart)) << builder.errorText.substring (0, 300);
        EXPECT_TRUE (builder.errorText.contains (
            "\nFull log: " + buildFolder.getChildFile (c.logName).getFullPathName() +
            "\n\nDiagnostics:\nNative export diagnostics:\n"));
        EXPECT_TRUE (progress.neverGoesBack());

        const auto record = buildFolder.getChildFile (c.logName).loadFileAsString();
        // The record uses CRLF line ends around its own fields, unlike the message shown to the
        // user, which uses plain line feeds.
        EXPECT_TRUE (record.startsWith (c.recordTitle + "\r\nCommand: ")) << record.substring (0, 200);
        EXPECT_TRUE (record.contains ("\r\n" + c.exitLine + "\r\n"));

        if (c.mode == BuildMode::chatty)
        {
            // Over 1 MiB of output: all of it in the record, the last 20000 characters in the message.
            EXPECT_GT (record.length(), 1048576);
            // Cuts the child's output out of the record: what follows the heading, without the
            // CRLF that the record adds at its end. The tail in the message is then compared with
            // the last 20000 characters of exactly this text.
            const auto output = record.fromFirstOccurrenceOf ("Combined stdout/stderr:\r\n", false, false)
                                    .dropLastCharacters (2);
            EXPECT_TRUE (builder.errorText.endsWith (
                "\nCombined stdout/stderr tail:\n... output truncated; showing last "
                "20000 chars ...\n" +
                output.getLastCharacters (20000)));
        }

        if (c.mode == BuildMode::failing)
        {
            // Short output is given whole, without the note about truncation.
            EXPECT_TRUE (builder.errorText.endsWith (
                "\nCombined stdout/stderr tail:\nerror: something broke\nninja: build "
                "stopped\n"));
        }

        if (c.configureSleeps)
        {
            // A child that printed nothing leaves a placeholder in the record, so an empty log is
            // not mistaken for one that was not written.
            EXPECT_TRUE (record.contains ("(no CMake output captured)"));
        }
    }
}

// The shown text depends on both fraction and message. "Building Pad_VST3..." reads differently at
// 0.7 and 0.84, so there the fraction decides; at 0.7 a message containing "template" gets the
// copy text, so there the message does. From the 0.995 case on the closing text wins over any
// message given here, also for a fraction beyond 1.
TEST (NativePluginBuilder, ThemedProgressTexts)
{
    const std::vector<std::tuple<double, juce::String, juce::String>> cases{
        { 0.05, "Creating project directory...", "Opening the neon launch bay..." },
        { 0.1, "Copying template files...", "Cloning the control deck..." },
        { 0.2, "Generating CMakeLists.txt...", "Writing the star map..." },
        { 0.25, "Embedding project data...", "Packing presets into the cargo hold..." },
        { 0.3, "Copying resources...", "Loading samples and artwork into the matter vault..." },
        { 0.4, "Running CMake configure...", "Aligning quantum build matrices..." },
        { 0.6, "Building plugin formats...", "Firing up photon generators..." },
        { 0.7, "Building Pad_VST3...", "Calibrating DSP warp coils..." },
        { 0.8, "Building Pad_VST3: [ 80%] Compiling", "Teaching knobs their flight paths..." },
        { 0.84, "Building Pad_VST3...", "Polishing the VST3 hull..." },
        { 0.7, "Building Pad_VST3: GUIRenderer template instantiation", "Cloning the control deck..." },
        { 0.85, "Copying output...", "Sealing the plugin capsule..." },
        { 0.95, "Installing to system...", "Docking with the system plugin bay..." },
        { 0.5, "Something else", "Running final systems check..." },
        { 0.995, "Creating project directory...", "Launch sequence complete. Plugin cleared for orbit." },
        { 7.0, "anything", "Launch sequence complete. Plugin cleared for orbit." },
    };

    for (const auto& [fraction, message, text] : cases)
        EXPECT_EQ (themedProgressText (fraction, message), text) << message;
}

// Goes in through exportVST3PluginCompiled, one level above the builder: the job is turned into
// settings, progress and diagnostics go to the log, and the finished bundle is packed into a zip
// file.
TEST (NativePluginBuilder, TheCompiledPathPacksTheBuiltBundle)
{
    const auto name = nativeTestName ("Zip");
    StagedBuild staged ("native-builder/compiled", name, BuildMode::bundle);
    staged.goFile.create();

    ExportJob job;
    // The blanks around the name must be gone from the bundle, the zip entries and the project
    // folder, which are all checked below against the plain name.
    job.pluginName = "  " + name + " ";
    job.companyName = "";
    job.uniqueCode = "Tdzp";
    job.pluginType = drumMachinePluginType;
    job.state = nativeTestProject (name);

    const auto zipFile = staged.outputFolder.getChildFile ("package.zip");
    const auto identity = makePluginInfoFromUniqueId (name, "Quenlark", job.uniqueCode);
    KMemoryLog log;
    std::vector<double> fractions;

    ASSERT_TRUE (exportVST3PluginCompiled (job, zipFile, identity, log, staged.roots,
                                           [&fractions] (double fraction, const juce::String&)
                                           { fractions.push_back (fraction); }))
        << log.getText();

    const auto text = log.getText();
    // Starts at -1 so that the first search begins at index 0. Each later line is searched for
    // behind the one before, which checks the order as well as the presence.
    int position = -1;

    for (const auto& line :
         { juce::String ("Preparing Windows VST3 launch capsule"),
           juce::String ("Firing up photon generators..."), "Calibrating " + name + " control deck",
           juce::String ("DSP payload type: Instrument"),
           juce::String ("Native export diagnostic: Native export diagnostics:"),
           juce::String ("[5%] Opening the neon launch bay..."),
           juce::String ("[100%] Launch sequence complete. Plugin cleared for orbit."),
           juce::String ("Windows VST3 capsule sealed") })
    {
        const auto found = text.indexOf (position + 1, line);
        EXPECT_GT (found, position) << line << "\n" << text;
        // A line that is not found gives -1; keeping the larger value lets the remaining lines be
        // checked from the last good position instead of from the start.
        position = juce::jmax (position, found);
    }

    EXPECT_TRUE (text.contains ("Native export diagnostic:   Build cache mode: reusing "));

    for (size_t i = 1; i < fractions.size(); ++i)
        EXPECT_GE (fractions[i], fractions[i - 1]);

    // An assertion, not an expectation, because back() on an empty vector is undefined.
    ASSERT_FALSE (fractions.empty());
    EXPECT_EQ (fractions.back(), 1.0);

    juce::ZipFile zip (zipFile);
    juce::StringArray entries;
    for (int i = 0; i < zip.getNumEntries(); ++i)
        entries.add (zip.getEntry (i)->filename);

    const auto prefix = name + ".vst3/";
    EXPECT_TRUE (entries.contains (prefix + "Contents/x86_64-linux/" + name + ".so"))
        << entries.joinIntoString ("\n");
    EXPECT_TRUE (entries.contains (prefix + "Contents/Resources/ExportMetadata.json"));
    EXPECT_TRUE (entries.contains (prefix + "Contents/Resources/PluginInfo.dat"));

    // Everything in the zip lies under the one bundle folder, so unpacking it leaves a single
    // .vst3 and no loose files.
    for (const auto& entry : entries)
        EXPECT_TRUE (entry.startsWith (prefix)) << entry;

    // The category of a drum machine, and "Quenlark" for an empty company.
    // The project lies in the user's own build cache, made private.
    const auto project = NativePluginBuilder::getProjectFolder (
        makeNativeBuildSettings (job, PrivateBuildFolder::getNativeBuildCacheFolder()));
    EXPECT_TRUE (text.contains ("Native export diagnostic:   Generated project directory: " +
                                project.getFullPathName() + " [exists=yes"))
        << text;
    // The unpacked bundle must not stay beside the zip file; only the package is the result of
    // this path.
    EXPECT_EQ (juce::File (zipFile).getParentDirectory().getChildFile (name + ".vst3").exists(), false);

    for (const auto& folder : { PrivateBuildFolder::getNativeBuildCacheFolder(), project })
    {
        struct stat info;
        // lstat does not follow a symbolic link, so a link in the folder's place would be judged
        // by its own mode and not by that of its target.
        ASSERT_EQ (lstat (folder.getFullPathName().toRawUTF8(), &info), 0) << folder.getFullPathName();
        // The mask removes the file type bits. What is left must be 0700: full access for the
        // owner and none for group or others.
        EXPECT_EQ (info.st_mode & 0777, 0700u) << folder.getFullPathName();
    }

    const auto cmakeLists = project.getChildFile ("CMakeLists.txt").loadFileAsString();
    // The drum machine type becomes the category here, while the log above calls the same job an
    // Instrument; the two come from the same field but serve different ends.
    EXPECT_TRUE (cmakeLists.contains ("    VST3_CATEGORIES Instrument|Drum\r\n"));
    EXPECT_TRUE (cmakeLists.contains ("    COMPANY_NAME \"Quenlark\"\r\n"));
    EXPECT_TRUE (cmakeLists.contains ("    PLUGIN_CODE Tdzp\r\n"));
}

// The build cache runs what its CMake cache names: a folder someone else may have made or
// changed is never used; the user's own is, export after export.
TEST (NativePluginBuilder, ABuildFolderOthersMayWriteToIsNotUsed)
{
    const auto name = nativeTestName ("Cache");
    StagedBuild staged ("native-builder/cache", name, BuildMode::bundle);
    staged.goFile.create();

    ExportJob job;
    job.pluginName = name;
    job.companyName = "Northfold";
    job.uniqueCode = "Tdca";
    job.state = nativeTestProject (name);
    const auto identity = makePluginInfoFromUniqueId (name, "Northfold", job.uniqueCode);
    const auto zipFile = staged.outputFolder.getChildFile ("package.zip");
    const auto cache = PrivateBuildFolder::getNativeBuildCacheFolder();
    // Computed from the same job and cache folder as the export uses, so this is the very folder
    // it will look at. If the two ways of finding it drift apart, the cases below prepare the
    // wrong place.
    const auto project = NativePluginBuilder::getProjectFolder (makeNativeBuildSettings (job, cache));

    const auto exportOnce = [&] (KMemoryLog& log)
    { return exportVST3PluginCompiled (job, zipFile, identity, log, staged.roots); };

    struct Case
    {
        const char* what;
        juce::File folder;
        mode_t mode;
        bool otherOwner;
    };

    // A planted project folder, a cache folder that others may write to, and (where this test may
    // give a folder away) a private-looking one of another user's.
    std::vector<Case> cases{ { "project folder", project, 0777, false },
                             { "cache folder", cache, 0757, false } };
    // Only a privileged process may change a file's owner, so this case is added for root alone.
    // Its mode is the wanted 0700, which leaves the owner as the only reason to refuse it.
    if (geteuid() == 0)
        cases.push_back ({ "project folder of another user", project, 0700, true });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Counted before the export, as the check below compares with it instead of assuming that
        // nothing ran so far.
        const auto calls = staged.recordedCalls().size();
        ASSERT_TRUE (c.folder.createDirectory());
        // Gives the folder the look of an earlier build, so there is something that a careless
        // export would pick up and reuse.
        c.folder.getChildFile ("build/CMakeCache.txt").create();
        // Set explicitly because the mode given by createDirectory depends on the process's umask.
        ASSERT_EQ (chmod (c.folder.getFullPathName().toRawUTF8(), c.mode), 0);
        if (c.otherOwner)
        {
            ASSERT_EQ (chown (c.folder.getFullPathName().toRawUTF8(), 65534, 65534), 0);
        }

        KMemoryLog log;
        EXPECT_FALSE (exportOnce (log));
        EXPECT_TRUE (log.getText().contains (
            "The build folder is not private to this user, so it is not used: " + c.folder.getFullPathName()))
            << log.getText();
        EXPECT_EQ (staged.recordedCalls().size(), calls) << "no CMake ran";

        // Cleared so that the next case, and the exports after the loop, do not meet the spoiled
        // folder again.
        ASSERT_TRUE (c.folder.deleteRecursively());
    }

    // The user's own folders are made private and reused by the next export of the name.
    KMemoryLog first, second;
    ASSERT_TRUE (exportOnce (first)) << first.getText();
    ASSERT_TRUE (exportOnce (second)) << second.getText();
    EXPECT_TRUE (second.getText().contains ("Build cache mode: reusing " + project.getFullPathName()));
    EXPECT_TRUE (project.getChildFile ("build/CMakeCache.txt").existsAsFile());
}

// Cancel while the native build runs: the window goes at once and the build stops.
TEST (NativePluginBuilder, CancelDuringANativeBuildReturnsWithinFiveSeconds)
{
    const auto name = nativeTestName ("Cancel");
    // In silent mode the script replaces itself by a 60 second sleep and prints nothing, so
    // cancelling must work without waiting for the child's next line.
    StagedBuild staged ("native-builder/cancel", name, BuildMode::silent);

    ExportManager manager ("OfflineUser");
    useStagedNativeBuild (manager, staged);

    manager.showSettingsWindow (nullptr, nativeTestProject (name), {});
    ASSERT_NE (manager.getSettingsWindow(), nullptr);
    manager.getSettingsWindow()->exitModalState (2);

    // The fake build sleeps once it has been started.
    ASSERT_TRUE (TestSupport::pumpUntil (
        [&] {
            return manager.getExportLog().getText().contains (
                "Native export diagnostic: CMake build command");
        },
        30000))
        << manager.getExportLog().getText();

    auto* status = manager.getStatusWindow();
    ASSERT_NE (status, nullptr);
    ASSERT_TRUE (status->getSecondButton().isEnabled());
    const auto started = juce::Time::getMillisecondCounterHiRes();
    status->getSecondButton().triggerClick();
    // The wait allows 20 seconds although 5 are demanded below, so a cancel that is merely slow
    // fails with its measured time and not just with a wait that ran out.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return manager.getState() == ExportManager::Idle; }, 20000));
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;

    EXPECT_LT (elapsed, 5000.0);
    // The pointer was fetched before the cancel, so the manager has to keep the window object
    // after it has gone back to Idle.
    EXPECT_FALSE (status->isCurrentlyModal());
    EXPECT_TRUE (manager.getExportLog().getText().contains ("<Export> Export cancelled"));
    std::cout << "[ cancel  ] returned after " << juce::roundToInt (elapsed) << " ms" << std::endl;

    // The next export starts as usual.
    manager.showSettingsWindow (nullptr, nativeTestProject (name), {});
    EXPECT_EQ (manager.getState(), ExportManager::Configuring);
    manager.getSettingsWindow()->exitModalState (0);
}

// The log must hold the compile details first and the complete error after them, and a failed
// build must not leave a package behind.
TEST (NativePluginBuilder, ALongCompileErrorIsLoggedAsItsTailThenWhole)
{
    const auto name = nativeTestName ("Broken");
    StagedBuild staged ("native-builder/compiled-error", name, BuildMode::chatty);

    ExportJob job;
    job.pluginName = name;
    job.companyName = "Northfold";
    job.uniqueCode = "Tdbr";
    job.pluginType = effectPluginType;
    job.state = nativeTestProject (name);

    KMemoryLog log;
    EXPECT_FALSE (exportVST3PluginCompiled (job, staged.outputFolder.getChildFile ("package.zip"),
                                            makePluginInfoFromUniqueId (name, "Northfold", "Tdbr"), log,
                                            staged.roots));

    const auto text = log.getText();
    const auto details = text.indexOf ("Native compile details: ");
    const auto whole = text.indexOf ("ERROR: Compile export failed: CMake build failed for target");
    EXPECT_GE (details, 0);
    // Both positions are needed: a missing error line would give -1, which fails here because
    // details is at least 0.
    EXPECT_GT (whole, details);
    EXPECT_TRUE (text.contains ("DSP payload type: FX"));
    EXPECT_FALSE (staged.outputFolder.getChildFile ("package.zip").exists());
}

// The installer build on Linux goes through the native build; the status window's bar only moves on.
TEST (NativePluginBuilder, AnInstallerBuildShowsItsStagesWithoutGoingBack)
{
    const auto name = nativeTestName ("Installer");
    StagedBuild staged ("native-builder/installer", name, BuildMode::bundle);

    ExportManager manager ("OfflineUser");
    useStagedNativeBuild (manager, staged);

    auto project = nativeTestProject (name);
    project.getChildWithName (IDs::INSTRUMENT).setProperty (IDs::uniqueCode, "Tdin", nullptr);
    manager.showSettingsWindow (nullptr, project, {});
    ASSERT_NE (manager.getSettingsWindow(), nullptr);
    // As the "Build Installer" button answers the window.
    manager.getSettingsWindow()->exitModalState (2);

    std::vector<double> shown;
    const auto ended = TestSupport::pumpUntil (
        [&]
        {
            if (auto* status = manager.getStatusWindow())
                if (shown.empty() || status->progress != shown.back())
                    shown.push_back (status->progress);

            // The build waits at its "45%" line until the bar has shown it (two thirds of 0.7125).
            if (! shown.empty() && std::abs (shown.back() - 0.475) < 1.0e-9)
                staged.goFile.create();

            return manager.getState() == ExportManager::Succeeded ||
                   manager.getState() == ExportManager::Failed;
        },
        60000);

    ASSERT_TRUE (ended);
    // The state can change before the last log line is written, so the log is read only after that
    // line or the end of the wait. The result is not checked; the expectations below judge the
    // log.
    TestSupport::pumpUntil ([&]
                            { return manager.getExportLog().getText().contains ("Export process ended"); });
    const auto log = manager.getExportLog().getText();
    EXPECT_EQ (manager.getState(), ExportManager::Succeeded) << log;
    EXPECT_TRUE (log.contains ("<Export> Native export diagnostic:   Build cache mode: reusing "));
    EXPECT_TRUE (log.contains ("<Export> Windows VST3 capsule sealed"));

    // Strictly speaking the list holds no equal neighbours, so this fails exactly when the bar
    // moved back.
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_GE (shown[i], shown[i - 1]) << i;

    juce::String values;
    for (auto v : shown)
        values << juce::String (v, 6) << " ";
    EXPECT_NE (
        std::find_if (shown.begin(), shown.end(), [] (double v) { return std::abs (v - 0.475) < 1.0e-9; }),
        shown.end())
        << values << "\n"
        << log;
    EXPECT_EQ (shown.back(), 1.0);

    // The last text says where the files went; Cancel closes the window as Escape does.
    auto* status = manager.getStatusWindow();
    ASSERT_NE (status, nullptr);
    EXPECT_TRUE (status->getLabelText().contains ("\nOutput folder: " + manager.getJob().outputFolder))
        << status->getLabelText();
    EXPECT_TRUE (status->getLabelText().contains ("\nVST3 auto-installed to DAW folder: " +
                                                  manager.getJob().installedPluginPath))
        << status->getLabelText();
    ASSERT_TRUE (status->isCurrentlyModal());
    ASSERT_TRUE (status->getSecondButton().isEnabled());
    status->getSecondButton().triggerClick();
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return manager.getState() == ExportManager::Idle; }, 5000));
    EXPECT_FALSE (status->isCurrentlyModal());
    EXPECT_FALSE (status->isVisible());
}

// On a Mac the fallback of the macOS export is the native build; its failure names the reason.
TEST (NativePluginBuilder, TheMacFallbackRunsTheNativeBuild)
{
    const auto name = nativeTestName ("Mac");
    StagedBuild staged ("native-builder/mac", name, BuildMode::bundle);
    staged.app.getChildFile ("Modules").deleteRecursively();

    ShellSearchRoots shellRoots;
    shellRoots.executableFolder = staged.base.getChildFile ("no-shell");
    shellRoots.workingFolder = staged.base.getChildFile ("no-shell");
    shellRoots.platform = BundlePlatform::MacOS;
    // The staged roots still name Linux as their platform. The macOS architecture flag expected in
    // the log below therefore shows that the export's platform reaches the native build.
    shellRoots.nativeBuild = staged.roots;

    ExportManager manager ("OfflineUser");
    manager.setPlatform (BundlePlatform::MacOS);
    manager.setShellSearchRoots (shellRoots);
    manager.showSettingsWindow (nullptr, nativeTestProject (name), {});
    ASSERT_NE (manager.getSettingsWindow(), nullptr);
    // As the "Test" button answers the window.
    manager.getSettingsWindow()->exitModalState (3);

    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return manager.getState() == ExportManager::Failed; }, 20000));
    TestSupport::pumpUntil ([&]
                            { return manager.getExportLog().getText().contains ("Export process ended"); });
    const auto log = manager.getExportLog().getText();
    EXPECT_TRUE (log.contains ("<Export> Native export diagnostic:   CMake architecture flag: "
                               "-DCMAKE_OSX_ARCHITECTURES=arm64;x86_64"))
        << log;
    EXPECT_TRUE (
        log.contains ("<Export> Mac export failed: JUCE not found. Please ensure JUCE is installed."));
    // The failure comes before configure, so the fake cmake has recorded nothing.
    EXPECT_TRUE (staged.recordedCalls().empty());
}
