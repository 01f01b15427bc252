#pragma once

#include "Export/BuildSearchRoots.h"
#include "Export/CMakeStepRunner.h"
#include "Export/NativeBuildSettings.h"

#include <functional>

/** The status text the build shows for a fraction and a stage message. */
juce::String themedProgressText (double fraction, const juce::String& message);

/**
    Turns a project into a plug-in by compiling the plug-in shell with the project's identity:
    writes a CMake project beside the output folder (reused between runs as the build cache),
    configures and builds it, copies the built bundles into the output folder with the project's
    state files, and installs them into the system plug-in folders.

    One builder serves one run, on its caller's thread; both callbacks are called on that
    thread.
*/
class NativePluginBuilder
{
public:
    explicit NativePluginBuilder (BuildSearchRoots roots = BuildSearchRoots::forThisProcess());

    /** Called with each fraction (0..1) and its status text; may be empty. */
    std::function<void (double fraction, const juce::String& text)> onProgress;

    /** Called with each diagnostic line; may be empty. */
    std::function<void (const juce::String& line)> onDiagnostic;

    /** Why the run failed; empty after success. */
    juce::String errorText;

    /** Non-fatal problems (signing, installing), one per line. */
    juce::String warningText;

    /** Every diagnostic line of the run, each ended by "\n". */
    juce::String diagnosticsText;

    /** The last fraction reported. */
    double progress = 0.0;

    /** True when the bundles were built, copied and the installation step ran. */
    bool runNativeBuild (const NativeBuildSettings& settings);

    /** Adds the trimmed line to diagnosticsText and hands it to onDiagnostic; empty ones are dropped. */
    void addDiagnostic (const juce::String& line);

    /** How long a configure and a target's build may run (5 and 20 minutes unless set). */
    void setTimeLimits (int configureMs, int buildMs) noexcept { steps.setTimeLimits (configureMs, buildMs); }

    /** The VST3 folders an install tries, in order; by default the platform's system folders. */
    void setVst3InstallFolders (const juce::StringArray& folders) { vst3InstallFolders = folders; }

    /** Whether a run installs the bundles into the system folders (on unless set); off for a
        caller that installs the package it makes of them. */
    void setInstallsBuiltBundles (bool shouldInstall) noexcept { installsBuiltBundles = shouldInstall; }

    /** Configures the project into the build folder, which later builds use. */
    bool configureProject (const juce::File& projectFolder, const juce::File& buildFolder);

    /** Builds one target of the configured build folder within [start, end] of the bar. */
    bool buildTarget (const juce::String& target, double startFraction, double endFraction);

    bool copyTemplateSources (const juce::File& projectFolder);
    bool writeCMakeLists (const NativeBuildSettings& settings, const juce::File& projectFolder);
    bool embedProjectData (const NativeBuildSettings& settings, const juce::File& projectFolder);
    bool copySampleFiles (const NativeBuildSettings& settings, const juce::File& projectFolder);
    bool copyBuiltBundles (const NativeBuildSettings& settings);
    void installBuiltBundles (const NativeBuildSettings& settings);

    /** The project folder of a run: outputFolder / safe name ('$' and ';' as '_') + "_build". */
    static juce::File getProjectFolder (const NativeBuildSettings& settings);

private:
    void reportProgress (double fraction, const juce::String& message);
    void addWarning (const juce::String& line);
    void addPreamble (const NativeBuildSettings& settings);
    bool checkPreconditions (const NativeBuildSettings& settings);
    bool prepareProjectFolder (const juce::File& projectFolder);
    bool copyBuiltBundle (const NativeBuildSettings& settings, bool audioUnit);
    void installBundle (const juce::File& bundle, const juce::StringArray& folders, const juce::String& what,
                        const juce::String& failureHead, bool& installedAny);
    bool isMac() const noexcept { return roots.platform == BundlePlatform::MacOS; }

    BuildSearchRoots roots;
    CMakeStepRunner steps;
    juce::File exportTemplate, juceFolder, projectFolder, buildFolder;
    juce::String safeName, targetName;
    juce::StringArray vst3InstallFolders;
    bool installsBuiltBundles = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NativePluginBuilder)
};
