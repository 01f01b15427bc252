/*
 * Finds build tools and resource folders by listing candidates in order of preference and taking
 * the first that passes a test on disk. The platform comes from the given roots and not from the
 * build, so one system's rules can be tried on another. The lookups report failure differently:
 * findOnPath returns notFoundOnPath, findNinja an empty string, the folder searches an empty File,
 * and findCMake a bare command name. findModuleFolder builds on the template and JUCE searches, so
 * a change to their order can change its result too.
 */
#include "Export/BuildToolSearch.h"

namespace
{
// Counts the application folder itself, so at most 11 ancestors are searched.
constexpr int toolSearchWalkLevels = 12;

/** The child of a root, or an empty File for an empty root (which would otherwise name a folder
    at the top of the file system). */
juce::File toolSearchChild (const juce::File& base, const juce::String& relative)
{
    if (base.getFullPathName().isEmpty())
        return {};

    return base.getChildFile (relative);
}

bool toolSearchIsFile (const juce::File& file)
{
    return file.getFullPathName().isNotEmpty() && file.existsAsFile();
}

bool toolSearchIsFolder (const juce::File& folder)
{
    return folder.getFullPathName().isNotEmpty() && folder.isDirectory();
}

juce::File toolSearchFirstFile (const juce::Array<juce::File>& candidates)
{
    for (const auto& candidate : candidates)
        if (toolSearchIsFile (candidate))
            return candidate;

    return {};
}

// Returns the candidate and not the item inside it. The inner item serves as proof: a folder with
// the right name but without it is passed over and the search goes on.
juce::File toolSearchFirstFolderWith (const juce::Array<juce::File>& candidates, const juce::String& inside,
                                      bool wantFolder)
{
    for (const auto& candidate : candidates)
    {
        if (! toolSearchIsFolder (candidate))
            continue;

        const auto child = candidate.getChildFile (inside);

        if (wantFolder ? child.isDirectory() : child.existsAsFile())
            return candidate;
    }

    return {};
}

juce::Array<juce::File> toolSearchSupportRoots (const BuildSearchRoots& roots)
{
    // The user's own folder comes first, so a copy there wins over a system-wide one. Roots may be
    // empty here; callers pass them through toolSearchChild, which keeps them empty.
    return { roots.userSupport, roots.commonSupport, roots.legacyCommonSupport };
}
} // namespace

namespace BuildToolSearch
{
juce::StringArray splitPathVariable (const juce::String& pathText, BundlePlatform platform)
{
    // A colon cannot separate Windows entries, since it would cut C:\Tools in two.
    const auto separator = platform == BundlePlatform::Windows ? ";" : ":";
    juce::StringArray folders;

    // Blank entries are dropped: "/usr/bin: :/opt/x" gives /usr/bin and /opt/x.
    for (const auto& entry : juce::StringArray::fromTokens (pathText, separator, {}))
        if (const auto trimmed = entry.trim(); trimmed.isNotEmpty())
            folders.add (trimmed);

    return folders;
}

juce::StringArray lookupFolders (const BuildSearchRoots& roots)
{
    auto folders = splitPathVariable (roots.pathVariable, roots.platform);

    // These follow the PATH entries, so PATH decides when a tool exists in both. They help when
    // the program was started with a short PATH, as is common for macOS desktop applications.
    // Repeated folders only cost another look.
    for (const auto* fixed :
         { "/usr/bin", "/bin", "/usr/sbin", "/sbin", "/usr/local/bin", "/opt/homebrew/bin" })
        folders.add (fixed);

    return folders;
}

juce::String findOnPath (const juce::String& name, const BuildSearchRoots& roots)
{
    for (const auto& folder : lookupFolders (roots))
    {
        // A relative entry would be looked up in the working folder.
        if (! juce::File::isAbsolutePath (folder))
            continue;

        // The first folder that holds the name wins; later copies are not considered.
        const auto candidate = juce::File (folder).getChildFile (name);

        if (candidate.existsAsFile())
            return candidate.getFullPathName();
    }

    return notFoundOnPath;
}

juce::String findCMake (const BuildSearchRoots& roots)
{
    juce::Array<juce::File> candidates;

    if (roots.platform == BundlePlatform::MacOS)
    {
        // Shipped copies come before installed ones. Both spellings are tried because they are
        // different folders on a case-sensitive volume.
        candidates.add (toolSearchChild (roots.applicationFile, "Contents/Resources/cmake/bin/cmake"));
        candidates.add (toolSearchChild (roots.applicationFile, "Contents/Resources/CMake/bin/cmake"));
        candidates.add (toolSearchChild (roots.applicationFolder, "Tools/cmake/bin/cmake"));
        candidates.add (toolSearchChild (roots.applicationFolder, "CMake/bin/cmake"));

        for (const auto& base : toolSearchSupportRoots (roots))
        {
            candidates.add (toolSearchChild (base, "cmake/bin/cmake"));
            candidates.add (toolSearchChild (base, "CMake/bin/cmake"));
        }

        for (const auto* fixed : { "/usr/local/bin/cmake", "/opt/homebrew/bin/cmake", "/opt/local/bin/cmake",
                                   "/Applications/CMake.app/Contents/bin/cmake" })
            candidates.add (juce::File (fixed));

        candidates.add (toolSearchChild (roots.home, "Applications/CMake.app/Contents/bin/cmake"));
    }
    else
    {
        const juce::String program = roots.platform == BundlePlatform::Windows ? "cmake.exe" : "cmake";
        // The application folder is tried before the support folders, and within each base
        // Tools/cmake comes before CMake.
        juce::Array<juce::File> bases{ roots.applicationFolder };
        bases.addArray (toolSearchSupportRoots (roots));

        for (const auto& base : bases)
        {
            candidates.add (toolSearchChild (base, "Tools/cmake/bin/" + program));
            candidates.add (toolSearchChild (base, "CMake/bin/" + program));
        }
    }

    if (const auto found = toolSearchFirstFile (candidates); found != juce::File())
        return found.getFullPathName();

    // Linux has its cmake on PATH (Debian's package).
    if (roots.platform == BundlePlatform::Linux)
        if (const auto onPath = findOnPath ("cmake", roots); onPath != notFoundOnPath)
            return onPath;

    // The result is never empty: with no file found, the bare name leaves the lookup to whatever
    // runs the command.
    return "cmake";
}

juce::String findNinja (const BuildSearchRoots& roots)
{
    // Only the PATH folders and the fixed ones are searched. The marker for a miss becomes an
    // empty string, so callers can test for that.
    const auto found = findOnPath (roots.platform == BundlePlatform::Windows ? "ninja.exe" : "ninja", roots);
    return found == notFoundOnPath ? juce::String() : found;
}

juce::File findJuceFolder (const BuildSearchRoots& roots)
{
    juce::Array<juce::File> candidates;
    candidates.add (toolSearchChild (roots.applicationFile, "Contents/Resources/Modules/JUCE"));
    candidates.add (toolSearchChild (roots.applicationFolder, "Modules/JUCE"));

    // The nearest level wins, and within a level Modules/JUCE comes before JUCE. For a program in
    // /work/build/bin, /work/Modules/JUCE is reached at the third level.
    for (const auto& level : roots.walkUp (toolSearchWalkLevels))
    {
        candidates.add (level.getChildFile ("Modules/JUCE"));
        candidates.add (level.getChildFile ("JUCE"));
    }

    for (const auto& base : toolSearchSupportRoots (roots))
        candidates.add (toolSearchChild (base, "Modules/JUCE"));

    // Debian's juce-modules-source package.
    if (roots.platform == BundlePlatform::Linux)
        candidates.add (juce::File ("/usr/share/juce"));

    // JUCE's own "modules" subfolder tells a real copy from another folder of that name.
    return toolSearchFirstFolderWith (candidates, "modules", true);
}

juce::File findExportTemplate (const BuildSearchRoots& roots)
{
    juce::Array<juce::File> candidates;
    candidates.add (toolSearchChild (roots.applicationFile, "Contents/Resources/ExportTemplate"));
    candidates.add (toolSearchChild (roots.applicationFolder, "ExportTemplate"));

    // walkUp returns only existing folders, so the guard against empty roots is not needed here.
    for (const auto& level : roots.walkUp (toolSearchWalkLevels))
        candidates.add (level.getChildFile ("ExportTemplate"));

    for (const auto& base : toolSearchSupportRoots (roots))
        candidates.add (toolSearchChild (base, "ExportTemplate"));

    return toolSearchFirstFolderWith (candidates, "Source/PluginProcessor.cpp", false);
}

juce::File findModuleFolder (const BuildSearchRoots& roots)
{
    juce::Array<juce::File> candidates;
    candidates.add (toolSearchChild (roots.applicationFile, "Contents/Resources/KavrinoModule"));
    candidates.add (toolSearchChild (roots.applicationFolder, "KavrinoModule"));

    for (const auto& base : toolSearchSupportRoots (roots))
        candidates.add (toolSearchChild (base, "KavrinoModule"));

    // A template at /work/ExportTemplate suggests /work/KavrinoModule. This and the next guess
    // come before the general walk, so a module that lies beside the resources found is preferred
    // to one met on the way up.
    if (const auto exportTemplate = findExportTemplate (roots); exportTemplate != juce::File())
        candidates.add (exportTemplate.getParentDirectory().getChildFile ("KavrinoModule"));

    // Two steps up undo the Modules/JUCE part: /work/Modules/JUCE leads to /work/KavrinoModule.
    if (const auto juceFolder = findJuceFolder (roots); juceFolder != juce::File())
        candidates.add (juceFolder.getParentDirectory().getParentDirectory().getChildFile ("KavrinoModule"));

    for (const auto& level : roots.walkUp (toolSearchWalkLevels))
        candidates.add (level.getChildFile ("KavrinoModule"));

    return toolSearchFirstFolderWith (candidates, "CMakeLists.txt", false);
}

juce::String describeFileState (const juce::File& file)
{
    // An empty path is reported as "no" three times without asking the disk; an existing folder
    // reads [exists=yes, file=no, dir=yes] after its path.
    const auto named = file.getFullPathName().isNotEmpty();
    const auto yesNo = [] (bool value) { return value ? "yes" : "no"; };
    return file.getFullPathName() + " [exists=" + yesNo (named && file.exists()) +
           ", file=" + yesNo (named && file.existsAsFile()) + ", dir=" + yesNo (named && file.isDirectory()) +
           "]";
}
} // namespace BuildToolSearch
