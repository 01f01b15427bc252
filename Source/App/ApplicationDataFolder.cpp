/*
 * Settles where the program keeps its data, bringing an older install's folder across the first
 * time. The override, when set, replaces only the place where that older folder is looked for.
 */
#include "App/ApplicationDataFolder.h"

#include <Parameters/AppDataLocation.h>
#include <Parameters/SafeReaders.h>

namespace
{
juce::File& programFilesOverride()
{
    static juce::File folder;
    return folder;
}

juce::File programFilesFolder()
{
    // A default-constructed File stands for no override, which is how passing an empty one brings
    // back the system's folder.
    if (programFilesOverride() != juce::File())
        return programFilesOverride();

    return juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory);
}

juce::File kavrinoFolderIn (const juce::File& parent)
{
    return parent.getChildFile ("Halvorquinte").getChildFile ("Kavrino");
}
} // namespace

juce::File getApplicationDataFolder()
{
    const auto userData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    const auto folder = kavrinoFolderIn (userData);
    const auto older = kavrinoFolderIn (programFilesFolder());

    // This has to run before the folder is created below: once the folder exists, later calls skip
    // the copy and leave the user's newer data alone.
    if (! folder.exists() && older.isDirectory())
    {
        const auto parent = folder.getParentDirectory();

        if (! parent.isDirectory())
            parent.createDirectory();

        SafeReaders::copyFolder (older, folder);
    }

    if (! folder.exists())
        folder.createDirectory();

    return folder;
}

void installApplicationDataFolderHook()
{
    setApplicationDataFolderProvider ([] { return getApplicationDataFolder(); });
}

void setProgramFilesFolderForTesting (const juce::File& folder) { programFilesOverride() = folder; }
