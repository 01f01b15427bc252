#pragma once

#include <Parameters/InstrumentParameters.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

struct InstallerRunOptions;

/**
    One export's data. Filled on the message thread before the build thread starts; then used
    by the build thread and, after the hand-over, by the resource export thread. The message
    thread reads installedPluginPath only after the resource export reports it is done.
*/
struct ExportJob
{
    /** View over the INSTRUMENT node of the state copy. */
    std::unique_ptr<InstrumentParameters> instrumentParameters;

    /** Used by the resource export; deleted with the job. */
    std::unique_ptr<juce::TemporaryFile> resourceTempFile;

    /** Receives the VST3 zip package of a build; a fresh one per build. */
    std::unique_ptr<juce::TemporaryFile> windowsZipFile;

    /** Deep copy of the project taken when the settings window opened; every export-time change
        is made here, never in the project. */
    juce::ValueTree state;

    juce::String outputFolder;
    juce::String companyName;
    juce::String pluginName;

    /** The four-character plug-in code. */
    juce::String uniqueCode;

    std::optional<juce::Image> screenshot;

    bool buildMacOS = false;
    bool buildWindows = false;

    /** Set in a job filled by the Build Plugin dialog and in the manager's job until its first
        export. While it is clear the progress counts three phases and a finished export may be
        loaded into the Playground. */
    bool standaloneJob = true;

    /** True for "Build Installer", false for "Test". */
    bool installerBuild = false;

    /** 0 instrument, 1 effect, 2 drum machine, 3 granular instrument. */
    int pluginType = 0;

    /** The bundle the resource export installed into a plug-in folder; empty when none. */
    juce::String installedPluginPath;

    /** Writes the installer manifest, the default EULA (when missing) and the install notes into
        the output folder (InstallerManifest.cpp); false with the reason in message. */
    bool writeInstallerManifest (juce::String& message, juce::File& manifestFile) const;

    /** Runs the installer script on the manifest for the chosen targets (InstallerScriptRun.cpp);
        false with the reason in message. */
    bool buildPluginInstaller (const juce::File& manifestFile, juce::String& message,
                               const InstallerRunOptions& options) const;
};
