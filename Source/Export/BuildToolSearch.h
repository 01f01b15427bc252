#pragma once

#include "Export/BuildSearchRoots.h"

/**
    Where the native build finds its outside programs (cmake, ninja) and the resources shipped
    beside the program (JUCE, the module folder, the export template). Every search starts from
    the given roots; an empty root contributes nothing, and a relative PATH entry is never tried,
    so no search looks in the working folder.
*/
namespace BuildToolSearch
{
/** The text findOnPath() gives when no folder holds the name. */
inline constexpr const char* notFoundOnPath = "(not found on PATH)";

/** PATH's folders in order: split at ';' on Windows and ':' elsewhere, each trimmed, empty ones
    dropped. */
juce::StringArray splitPathVariable (const juce::String& pathText, BundlePlatform platform);

/** PATH's folders, then "/usr/bin", "/bin", "/usr/sbin", "/sbin", "/usr/local/bin" and
    "/opt/homebrew/bin". */
juce::StringArray lookupFolders (const BuildSearchRoots& roots);

/** The first of lookupFolders() that holds the name as a file, as a full path, or
    notFoundOnPath. */
juce::String findOnPath (const juce::String& name, const BuildSearchRoots& roots);

/** The cmake program: the shipped and fixed candidates of the platform (on Linux the shipped
    ones, then the PATH lookup); the bare name "cmake" when none exists. */
juce::String findCMake (const BuildSearchRoots& roots);

/** The ninja program ("ninja.exe" on Windows) in the PATH lookup's folders, or empty. */
juce::String findNinja (const BuildSearchRoots& roots);

/** A JUCE folder (one with a "modules" folder); on Linux the last candidate is Debian's
    "/usr/share/juce". An empty File when none qualifies. */
juce::File findJuceFolder (const BuildSearchRoots& roots);

/** The export template: a folder whose "Source/PluginProcessor.cpp" is a file; or an empty File. */
juce::File findExportTemplate (const BuildSearchRoots& roots);

/** The module folder: a "KavrinoModule" folder holding a "CMakeLists.txt"; or an empty File. */
juce::File findModuleFolder (const BuildSearchRoots& roots);

/** A path as the native build's diagnostics show it: the full path, then " [exists=", "yes" or
    "no", ", file=", ..., ", dir=", ..., "]". */
juce::String describeFileState (const juce::File& file);
} // namespace BuildToolSearch
