#pragma once

#include <Parameters/BundlePlatform.h>
#include <Parameters/KavrinoPluginInfo.h>
#include <juce_core/juce_core.h>

class KMemoryLog;

/*
    Where a finished plug-in goes: clearing the output folder before an installer build, and
    installing the bundle into the system VST3 folders.

    An existing bundle in a VST3 folder is replaced only when its identity block
    ("Contents/Resources/PluginInfo.dat") names the same plug-in (name, company and both codes)
    as the bundle being installed; anything else there is left alone and reported. The new bundle
    is copied into a hidden sibling first and renamed into place, so a copy that fails halfway
    leaves the installed one whole.

    Every function runs on its caller's thread.
*/

/** Adds the text, trimmed, as one line of the report; nothing when it is empty. */
void appendReportLine (juce::String& report, const juce::String& text);

/** Why the plug-in name, trimmed, cannot name the export's folder (empty, a slash, "." or
    ".."; a backslash is a "_" in the file names, makeNameFileStem()); empty when it can. */
juce::String getPluginNameProblem (const juce::String& pluginName);

/** Reads a bundle's identity block (Contents/Resources/PluginInfo.dat), which every export
    writes; false when it is missing or not a whole, well-formed block. */
bool readBundleIdentity (const juce::File& bundle, KavrinoPluginInfo::Data& info);

/** Deletes whatever is at the path (a folder recursively, links not followed). True when
    nothing is left there; otherwise false with an error naming the display name and path. */
bool removeExistingDestination (const juce::File& path, const juce::String& displayName, juce::String& error);

/** True on Windows when the path is one of the Program Files / Common Files folders named by
    the environment, or lies below one. Always false for the other platforms. */
bool isUnderProgramFiles (const juce::String& path, BundlePlatform platform = getCurrentBundlePlatform());

/** The system VST3 folders in order of preference, as paths of the given platform:
    Linux "~/.vst3", "/usr/local/lib/vst3", "/usr/lib/vst3"; macOS "~/Library/Audio/Plug-Ins/VST3";
    Windows the Common Files VST3 folder, then "LOCALAPPDATA"\Programs\Common\VST3 when set. */
juce::StringArray getVst3InstallFolders (BundlePlatform platform = getCurrentBundlePlatform());

/**
    Validates and clears the output folder of an installer build for the plug-in.

    With S the file stem of the name (makeNameFileStem()), the folder becomes outputFolder/S
    unless it is already named exactly so, and is stored back. Program Files is refused before
    anything is created. The folder is created when missing, then S + ".vst3", "_Data", ".rom",
    ".component" (macTarget only) and "_VST3.zip" (windowsTarget only) are removed from it. A name that could
   not stand as one folder name is refused before anything is touched. False with an error on failure.
*/
bool prepareOutputFolder (const juce::String& pluginName, juce::File& outputFolder, bool macTarget,
                          bool windowsTarget, juce::String& error, KMemoryLog* exportLog = nullptr,
                          BundlePlatform platform = getCurrentBundlePlatform());

/**
    Installs a bundle (or a single file) as destinationName into the first of the given folders
    that takes it. Each folder that fails adds its line to the report and the next one is tried.
    On success installed is the new bundle; the report keeps the lines of folders tried before.
*/
bool installVST3IntoFolders (const juce::File& source, const juce::String& destinationName,
                             const juce::StringArray& folders, juce::File& installed, juce::String& report);

/** installVST3IntoFolders() with the platform's getVst3InstallFolders(). */
bool installVST3ToDawFolders (const juce::File& source, const juce::String& destinationName,
                              juce::File& installed, juce::String& report,
                              BundlePlatform platform = getCurrentBundlePlatform());

/**
    Unpacks a VST3 zip package into a temporary folder, finds the name's file stem
    (makeNameFileStem()) + ".vst3" in it (letter case ignored when needed, else the first bundle)
    and installs it under that name. Entries
    that are links or would land outside the temporary folder fail the whole install. The
    temporary folder is always removed.
*/
bool installVST3FromZip (const juce::File& zip, const juce::String& pluginName, juce::File& installed,
                         juce::String& report, BundlePlatform platform = getCurrentBundlePlatform());

/** Like installVST3FromZip(), into the given folders. */
bool installVST3FromZipIntoFolders (const juce::File& zip, const juce::String& pluginName,
                                    const juce::StringArray& folders, juce::File& installed,
                                    juce::String& report);
