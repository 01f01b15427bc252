/*
 * Lists VST3 bundles from paths and file times alone, so no code from a bundle runs.
 * existingFolders turns folder names into the array form that scan takes; scan searches each
 * folder, resolves every match to its bundle path, drops repeats and adds what describeScannedVST3
 * builds. Both steps compare link-resolved paths, while the entries keep the path as it was found.
 */
#include "Playground/PlaygroundPluginScanner.h"

#include "Playground/PlaygroundPluginNames.h"

#include <Parameters/SafeReaders.h>

#include <climits>
#include <cstdlib>
#include <set>

namespace
{
/** The path with every link resolved, as the system gives it; the path itself when it cannot. */
juce::String playgroundScanRealPath (const juce::File& file)
{
    char buffer[PATH_MAX + 1] = {};
    // realpath fails on a missing path or a loop of links, for example. The unresolved path then
    // still serves as the key for comparison.
    if (::realpath (file.getFullPathName().toRawUTF8(), buffer) == nullptr)
        return file.getFullPathName();

    if (const auto real = SafeReaders::fileFromSystemPath (buffer))
        return real->getFullPathName();

    return file.getFullPathName();
}
} // namespace

juce::StringArray PlaygroundPluginScanner::defaultFolders()
{
    return { juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                 .getChildFile (".vst3")
                 .getFullPathName(),
             "/usr/local/lib/vst3", "/usr/lib/vst3" };
}

juce::Array<juce::File> PlaygroundPluginScanner::existingFolders (const juce::StringArray& folders)
{
    juce::Array<juce::File> result;
    std::set<juce::String> seen;
    for (const auto& name : folders)
    {
        // A relative name would depend on the current working directory, so it is skipped.
        if (! juce::File::isAbsolutePath (name))
            continue;

        const juce::File folder (name);
        // The directory test comes first, so a missing folder leaves no entry in the set. insert
        // gives false in second for a repeat: of two names for one real folder, the earlier stays,
        // under its own name.
        if (folder.isDirectory() && seen.insert (playgroundScanRealPath (folder)).second)
            result.add (folder);
    }

    return result;
}

juce::PluginDescription PlaygroundPluginScanner::describeScannedVST3 (const juce::String& path)
{
    using namespace PlaygroundPluginNames;
    const auto resolved = resolveVST3BundlePath (path);
    const juce::File file (resolved);

    // Cleaning can leave nothing of the base name, hence the fallback.
    auto name = cleanPluginName (fileBaseName (resolved));
    if (name.isEmpty())
        name = "Unknown Plugin";

    juce::PluginDescription description;
    description.fileOrIdentifier = resolved;
    description.lastFileModTime = file.getLastModificationTime();
    description.lastInfoUpdateTime = juce::Time::getCurrentTime();
    description.name = name;
    description.descriptiveName = name;
    description.pluginFormatName = "VST3";
    description.category = "External";
    description.manufacturerName = "VST3";
    description.version = {};
    // The identifiers come from the path, since the plug-in's own could be had only by opening its
    // module.
    description.uniqueId = pluginPathHash (resolved);
    description.deprecatedUid = description.uniqueId;
    description.isInstrument = false;
    description.numInputChannels = 2;
    description.numOutputChannels = 2;
    return description;
}

void PlaygroundPluginScanner::scan (juce::KnownPluginList& list, const juce::Array<juce::File>& folders,
                                    const std::function<void (int)>& progress)
{
    list.clear();

    std::set<juce::String> seenPaths, seenRealPaths;
    // With three folders the reports are 33, 66 and 100.
    const auto count = juce::jmax (1, folders.size());
    for (int i = 0; i < folders.size(); ++i)
    {
        // Both kinds are searched, since a VST3 can be a bundle directory or a single file.
        for (const auto& entry :
             SafeReaders::findChildFiles (folders[i], juce::File::findFilesAndDirectories, true, "*.vst3"))
        {
            const auto resolved = PlaygroundPluginNames::resolveVST3BundlePath (entry.getFullPathName());
            const juce::File bundle (resolved);
            if (! bundle.exists())
                continue;

            // The same bundle through a link or a second folder is listed once.
            if (! seenPaths.insert (PlaygroundPluginNames::normalisePluginPath (resolved)).second ||
                ! seenRealPaths.insert (playgroundScanRealPath (bundle)).second)
                continue;

            list.addType (describeScannedVST3 (resolved));
        }

        // Also reported for a folder that added nothing, so the value reaches 100 with the last
        // folder.
        if (progress)
            progress (100 * (i + 1) / count);
    }
}
