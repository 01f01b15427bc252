#pragma once

#include "Export/BuildSearchRoots.h"
#include "Export/ExportJob.h"

#include <Parameters/BundlePlatform.h>
#include <Parameters/KavrinoPluginInfo.h>

class KMemoryLog;
class ZipPackageWriter;

/**
    Where the search for a prebuilt plug-in shell looks. forThisProcess() gives the running
    program's folders; tests give folders of their own.
*/
struct ShellSearchRoots
{
    /** The folder of the running program's executable. */
    juce::File executableFolder;

    /** Where the scan of build folders starts going up. */
    juce::File workingFolder;

    /** The support roots, in order (common support folder, system-wide application data
        folder / "Kavrino", global applications folder / "Kavrino"). */
    juce::Array<juce::File> supportRoots;

    /** The last fixed candidate folder of the platform (the system's VST3 folder on Windows);
        empty for none. */
    juce::File systemPluginFolder;

    BundlePlatform platform = getCurrentBundlePlatform();

    /** Where the native build, the fallback when no shell is found, finds its tools and
        resources; its platform is taken from the one above. Empty, it finds no template. */
    BuildSearchRoots nativeBuild;

    static ShellSearchRoots forThisProcess();
};

/** A native build's progress as the status window shows it: the fraction (0..1) and its text. */
using NativeBuildProgress = std::function<void (double fraction, const juce::String& text)>;

/** True when the file, or one module file of the bundle folder, holds all four marker texts. */
bool isCurrentShellTemplate (const juce::File& fileOrFolder,
                             BundlePlatform platform = getCurrentBundlePlatform());

/** True when the file's bytes contain the text's UTF-8 bytes; read in 64 KiB blocks. */
bool fileContainsBytes (const juce::File& file, const juce::String& text);

/** Appends the five candidate shell bundles below base for the plug-in type. */
void addTemplateCandidates (const juce::File& base, juce::Array<juce::File>& candidates, int pluginType,
                            BundlePlatform platform = getCurrentBundlePlatform());

/** The first current shell bundle for the plug-in type, logging each step; an empty File when
    none was found. */
juce::File findShellTemplate (int pluginType, const ShellSearchRoots& roots, KMemoryLog& log);

/** The prebuilt path: the found shell and the job's side files as one VST3 zip package written
    to zipFile. False with the reason in the log. */
bool exportWindowsVST3PluginLegacy (const ExportJob& job, const juce::File& zipFile,
                                    const KavrinoPluginInfo::Data& identity, KMemoryLog& log,
                                    const ShellSearchRoots& roots);

/** The native compile path: builds the shell with the job's identity (NativePluginBuilder), then
    packs the built bundle as one VST3 zip package written to zipFile. False with the reason in
    the log. */
bool exportVST3PluginCompiled (const ExportJob& job, const juce::File& zipFile,
                               const KavrinoPluginInfo::Data& identity, KMemoryLog& log,
                               const BuildSearchRoots& buildRoots,
                               const NativeBuildProgress& onProgress = {});

/** Chooses between the prebuilt path and the native compile and falls back from one to the
    other. */
bool exportWindowsVST3Plugin (const ExportJob& job, const juce::File& zipFile,
                              const KavrinoPluginInfo::Data& identity, KMemoryLog& log,
                              const ShellSearchRoots& roots,
                              const NativeBuildProgress& onNativeProgress = {});

/** Adds a file, or every file below a folder, under destination; counter grows by one per file. */
void addPathToZip (ZipPackageWriter& writer, const juce::File& item, const juce::String& destination,
                   int& counter);
