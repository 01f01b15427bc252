#pragma once

#include "Parameters/BundlePlatform.h"
#include "Parameters/PluginClassIds.h"

#include <juce_core/juce_core.h>

#include <array>
#include <string>

/**
    Where the shell's bundle lies and who the plug-in is.

    The module finds its bundle from its own file; everything that makes one exported plug-in
    differ from another is read from side files in the bundle's resources folder.
*/

/** The metadata file's path derived from the module's path, or an empty string. */
std::string findExportMetadataFile();

/** The plain-text value of a key of the metadata file, or an empty string. */
std::string readMetadataKey (const std::string& key);

/** The host-facing identity, read once per process (defaults "Kavrino", or "KavrinoFX" in the
    effect build, and "Quenlark"). */
const char* getCachedPluginName();
const char* getCachedCompanyName();

/** The maker and plug-in words of the VST3 class ids, read once per process: derived from the
    metadata's names in an exported bundle, the shell's own codes without a plug-in name. */
juce::uint32 getCachedClassIdWord (int index);

/** The first existing resources folder around the module, or an empty File. */
juce::File findResourcesFolder();

/** Makes findResourcesFolder return this folder in place of the one around the module, so tests
    can point a processor at side files of their own; an empty File removes the override. */
void setResourcesFolderOverrideForTesting (const juce::File& folder);

/** A file of the stored path's file name inside the resources folder, or an empty File. */
juce::File findBundleFile (const juce::String& storedPath);

/** A member of the JSON metadata as a string, read on every call; empty when absent. */
juce::String readExportMetadata (const juce::String& key);

/** The metadata's plug-in and company names, or the defaults. */
juce::String getPluginName();
juce::String getCompanyName();

/** The two names as folder names of the per-user folders: their file stems (a backslash as "_",
    makeNameFileStem()); the default stands in for a name that cannot be one folder name (a slash,
    "..", a leading "~"), so no folder lands elsewhere. */
juce::String getPluginFolderName();
juce::String getCompanyFolderName();

//==============================================================================
// The same operations on a given module path or resources folder, so that every bundle
// layout can be checked on synthetic paths. The functions above call these with the
// running module and the platform it was built for.

/** The full path of the module holding this code (found with dladdr on Linux), or empty, also
    when the path is not valid UTF-8. */
std::string getShellModulePath();

/** The module file as File::currentExecutableFile names it (a symbolic link followed one step),
    read without JUCE's conversion of system paths; an empty File when there is none. */
juce::File getShellModuleFile();

/** The host program as File::hostApplicationPath names it, read the same way; or an empty File. */
juce::File getHostProgramFile();

/** The metadata path for a module path in the given layout, or an empty string. */
std::string findExportMetadataFile (const std::string& modulePath, BundlePlatform platform);

/** The plain-text value of a key in the given metadata file, or an empty string (also for a
    value that is not valid UTF-8). */
std::string readMetadataKeyInFile (const std::string& metadataPath, const std::string& key);

/** The decoded JSON string value of a key in the given metadata file (escapes decoded), or an
    empty string when it is missing, malformed or not valid UTF-8. */
std::string readMetadataStringInFile (const std::string& metadataPath, const std::string& key);

/** The class id words for the metadata file: derived from its decoded names when it names the
    plug-in, else the shell's own codes. */
std::array<juce::uint32, 2> findClassIdWords (const std::string& metadataPath, bool effectShell);

/** The first existing resources folder around the given module file, or an empty File. */
juce::File findResourcesFolder (const juce::File& moduleFile);

/** A file of the stored path's file name inside the given resources folder, or an empty File. */
juce::File findBundleFile (const juce::String& storedPath, const juce::File& resourcesFolder);

/** The first file below a folder, in order of full path, whose name equals the given name
    exactly, or an empty File. Entries whose names are not valid UTF-8 are passed over. */
juce::File findFileRecursively (const juce::File& folder, const juce::String& fileName);

/** A member of the JSON metadata in the given resources folder as a string, or empty; empty for
    every key when the file is refused as damaged. */
juce::String readExportMetadata (const juce::File& resourcesFolder, const juce::String& key);
