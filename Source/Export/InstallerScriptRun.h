#pragma once

#include "Export/BuildSearchRoots.h"

#include <juce_core/juce_core.h>

/** How an installer build finds and runs the installer script. The roots' platform is the system
    the export runs on: it chooses which installers are built (tests set Windows or macOS). */
struct InstallerRunOptions
{
    BuildSearchRoots roots = BuildSearchRoots::forThisProcess();

    /** Each run of the script is killed after this long. */
    int timeoutMs = 600000;
};

/** The script's path below each folder it is looked for in. */
inline constexpr const char* installerScriptRelativePath = "Scripts/installers/build_installer.py";

/** The first installer script that exists as a file: inside the macOS application bundle, beside
    the executable's Resources folder, beside the application, in the user and the common support
    folders, then beside the application folder and its ancestors (6 in all). Never the working
    folder, where anyone could plant a script. An empty File when there is none. */
juce::File findInstallerScript (const BuildSearchRoots& roots);

/** The script's command line: the Python 3 interpreter for the system it runs on ("python" on
    Windows, elsewhere the first existing of /usr/bin, /opt/homebrew/bin and /usr/local/bin's
    python3, else "python3"), the script, "--manifest", "--platform", "--output-dir" and, when
    compile is set, "--compile". */
juce::StringArray makeInstallerCommand (const juce::File& script, const juce::File& manifest,
                                        const juce::String& platform, const juce::File& outputFolder,
                                        bool compile, BundlePlatform runningOn = getCurrentBundlePlatform());

/** Runs the command and waits at most timeoutMs; output receives its standard output and error.
    True exactly when it ran to the end with exit code 0. A run that did not start leaves
    startFailureText; one that timed out is killed and leaves
    "Installer builder timed out.\n\n" + the last 4000 characters of its output. */
bool runInstallerCommand (const juce::StringArray& arguments, int timeoutMs, juce::String& output,
                          const juce::String& startFailureText = "Could not start installer builder.");
