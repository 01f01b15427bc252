/*
 * Finds the Python installer script, builds its command line, runs it as a child process and turns
 * the outcome into text for the user. buildPluginInstaller ties these steps together: it prepares
 * the Installers folder, runs the script for the platform named in the roots and collects report
 * lines. No state is kept between calls; the text travels through the output and message
 * parameters and the returned bool tells success. A build blocks its caller until the script ends
 * or its time limit passes.
 */
#include "Export/InstallerScriptRun.h"

#include "Export/ExportJob.h"
#include "Export/InstallerManifest.h"

#include <System/ProcessRunner.h>

namespace
{
constexpr int installerOutputTailLength = 4000;

// An unset folder gives an empty File, which findInstallerScript passes over.
juce::File installerScriptBelow (const juce::File& folder)
{
    return folder == juce::File() ? juce::File() : folder.getChildFile (installerScriptRelativePath);
}

// For /Applications/Host.app this gives Host.app/Contents/MacOS, whose sibling Resources is
// Host.app/Contents/Resources.
juce::File installerExecutableFolder (const BuildSearchRoots& roots)
{
    // On macOS the application file is the bundle; its executable lies in Contents/MacOS.
    if (roots.platform == BundlePlatform::MacOS && roots.applicationFile.hasFileExtension ("app"))
        return roots.applicationFile.getChildFile ("Contents/MacOS");

    return roots.applicationFolder;
}
} // namespace

juce::File findInstallerScript (const BuildSearchRoots& roots)
{
    // The order of the adds is the order of preference, since the first existing file wins.
    // Duplicate paths, such as the bundle's Resources reached both ways on macOS, do no harm.
    juce::Array<juce::File> candidates;

    if (roots.applicationFile != juce::File())
        candidates.add (roots.applicationFile.getChildFile ("Contents/Resources")
                            .getChildFile (installerScriptRelativePath));

    if (const auto executableFolder = installerExecutableFolder (roots); executableFolder != juce::File())
        candidates.add (
            executableFolder.getSiblingFile ("Resources").getChildFile (installerScriptRelativePath));

    candidates.add (installerScriptBelow (roots.applicationFolder));
    candidates.add (installerScriptBelow (roots.userSupport));
    candidates.add (installerScriptBelow (roots.commonSupport));
    candidates.add (installerScriptBelow (roots.legacyCommonSupport));

    for (const auto& level : roots.walkUp (6))
        candidates.add (installerScriptBelow (level));

    for (const auto& candidate : candidates)
        if (candidate != juce::File() && candidate.existsAsFile())
            return candidate;

    return {};
}

juce::StringArray makeInstallerCommand (const juce::File& script, const juce::File& manifest,
                                        const juce::String& platform, const juce::File& outputFolder,
                                        bool compile, BundlePlatform runningOn)
{
    juce::String interpreter ("python3");

    if (runningOn == BundlePlatform::Windows)
    {
        interpreter = "python";
    }
    else
    {
        // An application started from the Finder does not inherit the shell's PATH, so full paths
        // are tried first. If none exists, the bare "python3" set above stays.
        for (const auto* candidate :
             { "/usr/bin/python3", "/opt/homebrew/bin/python3", "/usr/local/bin/python3" })
        {
            if (juce::File (candidate).existsAsFile())
            {
                interpreter = candidate;
                break;
            }
        }
    }

    juce::StringArray arguments{ interpreter,    script.getFullPathName(),
                                 "--manifest",   manifest.getFullPathName(),
                                 "--platform",   platform,
                                 "--output-dir", outputFolder.getFullPathName() };

    if (compile)
        arguments.add ("--compile");

    return arguments;
}

bool runInstallerCommand (const juce::StringArray& arguments, int timeoutMs, juce::String& output,
                          const juce::String& startFailureText)
{
    ProcessRunner::RunOptions options;
    options.timeLimitMs = timeoutMs;
    const auto result = ProcessRunner::run (arguments, options);

    // The exit code says something about the script only once it has started and ended by itself,
    // so it is tested last. Each branch fills output, so callers can show it whatever the result.
    if (! result.started)
    {
        output = startFailureText;
        return false;
    }

    if (result.timedOut)
    {
        output =
            "Installer builder timed out.\n\n" + result.output.getLastCharacters (installerOutputTailLength);
        return false;
    }

    output = result.output;
    return result.exitCode == 0;
}

//==============================================================================
bool ExportJob::buildPluginInstaller (const juce::File& manifestFile, juce::String& message,
                                      const InstallerRunOptions& options) const
{
    // Looking for the script first means that a missing one leaves no empty Installers folder
    // behind.
    const auto script = findInstallerScript (options.roots);

    if (script == juce::File())
    {
        message = "Plugin installer manifest was created, but the installer builder script is not installed.";
        return false;
    }

    // outputFolder is text and juce::File needs an absolute path, so this test comes before the
    // File is made.
    if (! juce::File::isAbsolutePath (outputFolder))
    {
        message =
            "Could not create plugin installer output folder: " + outputFolder + "\nnot an absolute path";
        return false;
    }

    const auto folder = juce::File (outputFolder).getChildFile ("Installers");

    if (const auto created = folder.createDirectory(); created.failed() || ! folder.isDirectory())
    {
        message = "Could not create plugin installer output folder: " + folder.getFullPathName() + "\n" +
                  (created.failed() ? created.getErrorMessage() : juce::String ("not a folder"));
        return false;
    }

    juce::StringArray lines;
    const auto installerBase = makeInstallerBaseName (pluginName);
    // This platform picks the branches below, while makeInstallerCommand, called without
    // runningOn, picks the interpreter for the current system. The two can differ when the caller
    // sets the roots.
    const auto platform = options.roots.platform;

    if (buildMacOS)
    {
        if (platform == BundlePlatform::MacOS)
        {
            juce::String output;

            if (! runInstallerCommand (makeInstallerCommand (script, manifestFile, "macos", folder, false),
                                       options.timeoutMs, output))
            {
                message = "macOS plugin installer build failed:\n" + output;
                return false;
            }

            // "My Synth" gives My_Synth-1.0.0-macOS.pkg. If the script left no file of that name,
            // the run still counts as a success and the folder is reported instead.
            const auto package = folder.getChildFile (installerBase + "-1.0.0-macOS.pkg");
            lines.add (package.existsAsFile() ? "macOS pkg: " + package.getFullPathName()
                                              : "macOS pkg created in: " + folder.getFullPathName());
        }
        else
        {
            // A skipped platform is no failure: with macOS alone selected on Windows, the method
            // returns true although no script ran.
            lines.add ("macOS pkg not built on this platform.");
        }
    }

    if (buildWindows)
    {
        if (platform == BundlePlatform::Windows)
        {
            juce::String compileOutput;

            // Any failure here, a timeout included, leads to the second run without --compile.
            // Each run has its own limit, so at the default 600000 ms the two can take about 20
            // minutes.
            if (runInstallerCommand (makeInstallerCommand (script, manifestFile, "windows", folder, true),
                                     options.timeoutMs, compileOutput))
            {
                const auto setup = folder.getChildFile (installerBase + "-1.0.0-Windows-Setup.exe");
                lines.add (setup.existsAsFile()
                               ? "Windows exe: " + setup.getFullPathName()
                               : "Windows installer created in: " + folder.getFullPathName());
            }
            else
            {
                // Without Inno Setup the script can still write the setup script for a later compile.
                juce::String scriptOutput;

                if (! runInstallerCommand (
                        makeInstallerCommand (script, manifestFile, "windows", folder, false),
                        options.timeoutMs, scriptOutput))
                {
                    // The compiling run's output is the one reported; scriptOutput is dropped.
                    message = "Windows plugin installer build failed:\n" + compileOutput;
                    return false;
                }

                const auto setupScript = folder.getChildFile (installerBase + "-1.0.0.iss");
                lines.add ("Windows setup script: " +
                           (setupScript.existsAsFile() ? setupScript : folder).getFullPathName());
                lines.add (
                    "Windows .exe was not compiled. Install Inno Setup 6 and export again to create the "
                    "buyer-ready .exe.");
            }
        }
        else
        {
            lines.add (
                "Windows .exe installer must be built from Kavrino on Windows with Inno Setup 6 installed.");
        }
    }

    // Each selected platform has added a line or returned by now, so an empty list means that
    // neither was selected.
    if (lines.isEmpty())
    {
        message = "No plugin installer was built for the selected export platforms.";
        return false;
    }

    message = "Plugin installer output:\n  " + lines.joinIntoString ("\n  ");
    return true;
}
