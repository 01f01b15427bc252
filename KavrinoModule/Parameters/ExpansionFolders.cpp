/*
 * Finds the folders for expansions, presets and other per-user data, and tells whether a path
 * stays inside a given folder once links are resolved. The searches walk up from a start folder
 * first and turn to the documents folder only when that walk gives an empty File, the sign used
 * here for nothing found. Names must pass the plain-name test before they become part of a
 * documents path. No state is kept between calls, but the fallback may create a folder on disk.
 */
#include "ExpansionFolders.h"

#include "SafeReaders.h"

#if ! JUCE_WINDOWS
#include <climits>
#include <cstdlib>
#endif

namespace
{
bool isEmptyOrPlain (const juce::String& name) { return name.isEmpty() || isPlainPathName (name); }
} // namespace

bool isPlainPathName (const juce::String& name)
{
    return name.isNotEmpty() && ! name.containsAnyOf ("/\\") && name != "." && name != ".." &&
           ! juce::File::isAbsolutePath (name);
}

juce::String makeNameFileStem (const juce::String& name) { return name.replaceCharacter ('\\', '_'); }

bool canNameFiles (const juce::String& name) { return isPlainPathName (makeNameFileStem (name)); }

juce::File getUserExpansionsFolder (const juce::String& firstName, const juce::String& secondName)
{
    return getUserDocumentsFolderFor (firstName, secondName, "Expansions");
}

juce::File getUserDocumentsFolderFor (const juce::String& firstName, const juce::String& secondName,
                                      const juce::String& relativePath)
{
    // Tested before a path is built, so a refused name creates nothing. An empty name passes
    // because its folder level simply drops out.
    if (! isEmptyOrPlain (firstName) || ! isEmptyOrPlain (secondName))
        return {};

    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    auto base = documents.getChildFile (firstName);

    if (secondName.isNotEmpty())
        base = base.getChildFile (secondName);

    const auto candidate = base.getChildFile (relativePath);

    if (candidate.exists())
        return candidate;

    const auto shared = documents.getChildFile ("Kavrino").getChildFile (relativePath);

    if (shared.exists())
        return shared;

    candidate.createDirectory();
    return candidate;
}

juce::File getExpansionsFolder (const juce::String& applicationFolderName, const juce::String& subfolderName)
{
    const auto executableFolder = SafeReaders::executableFile().getParentDirectory();

    return getExpansionsFolderFrom (executableFolder, applicationFolderName, subfolderName);
}

juce::File getExpansionsFolderFrom (const juce::File& startFolder, const juce::String& applicationFolderName,
                                    const juce::String& subfolderName)
{
    const auto nearProgram = findFolderInOrAbove (startFolder, { "Expansions", "Assets/Expansions" });

    if (nearProgram != juce::File())
        return nearProgram;

    return getUserExpansionsFolder (applicationFolderName, subfolderName);
}

juce::File getPresetsFolderFrom (const juce::File& startFolder, const juce::String& company,
                                 const juce::String& pluginName)
{
    if (const auto nearProgram = findFolderInOrAbove (startFolder, { "Presets", "Assets/Presets" });
        nearProgram != juce::File())
        return nearProgram;

    return getUserDocumentsFolderFor (company, pluginName, "Presets");
}

juce::File findFolderInOrAbove (const juce::File& startFolder, const juce::StringArray& relativePaths)
{
    // An empty File would turn the relative paths into paths at the root.
    if (startFolder.getFullPathName().isEmpty())
        return {};

    auto dir = startFolder;

    // Seven rounds cover the start folder and at most six parents. Within one folder the order of
    // relativePaths decides, but a match nearer the start beats an earlier path higher up: from
    // /a/b, /a/b/Assets/Presets is found before /a/Presets.
    for (int tries = 0; tries < 7; ++tries)
    {
        for (const auto& relativePath : relativePaths)
        {
            const auto candidate = dir.getChildFile (relativePath);

            if (candidate.isDirectory())
                return candidate;
        }

        const auto parent = dir.getParentDirectory();

        if (parent == dir || parent.isRoot())
            break;

        dir = parent;
    }

    return {};
}

juce::File findRealLocation (const juce::File& file)
{
    if (file == juce::File())
        return {};

#if JUCE_WINDOWS
    auto target = file;
    // The limit ends a ring of links, which would otherwise be followed forever; a target that is
    // still a link after 40 steps gives an empty File.
    for (int depth = 0; depth < 40 && target.isSymbolicLink(); ++depth)
        target = target.getLinkedTarget();
    return target.isSymbolicLink() ? juce::File() : target;
#else
    char resolved[PATH_MAX];
    if (::realpath (file.getFullPathName().toRawUTF8(), resolved) != nullptr)
    {
        // A link may point at a name that is not UTF-8; such a place cannot be named safely.
        const auto real = SafeReaders::fileFromSystemPath (resolved);
        return real.has_value() ? *real : juce::File();
    }

    // realpath() also fails for a link whose target is missing. Going on to the parent would
    // wrongly take the link's own name as its real place.
    if (file.isSymbolicLink())
        return {};

    const auto parent = file.getParentDirectory();
    if (parent == file)
        return file;

    // With /a/link leading to /b, the missing path /a/link/new/x climbs to /a/link, which resolves
    // to /b, and comes back as /b/new/x.
    const auto realParent = findRealLocation (parent);
    return realParent == juce::File() ? juce::File() : realParent.getChildFile (file.getFileName());
#endif
}

bool isInsideRealFolder (const juce::File& file, const juce::File& realFolder)
{
    if (realFolder == juce::File())
        return false;

    // Only file is resolved here, so realFolder has to be resolved by the caller or the two paths
    // may not match. The folder itself does not count as being inside.
    const auto real = findRealLocation (file);
    return real != juce::File() && real.isAChildOf (realFolder);
}
