/*
 * Works out the per-user data folder and the path of the state file in it. Both lookups go through
 * one shared provider, so an installed function decides the folder, and the built-in path is used
 * when there is none. locateAppDataFile builds on that folder and may also copy an older state
 * file into it.
 */
#include "AppDataLocation.h"

#include "FolderProvider.h"

namespace
{
FolderProvider& dataFolderProvider()
{
    static FolderProvider provider;
    return provider;
}

juce::File userApplicationDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}
} // namespace

void setApplicationDataFolderProvider (std::function<juce::File()> provider)
{
    dataFolderProvider().set (std::move (provider));
}

juce::File resolveApplicationDataFolder()
{
    return dataFolderProvider().get (
        []
        {
            auto folder = userApplicationDataFolder().getChildFile ("Halvorquinte").getChildFile ("Kavrino");

            if (! folder.isDirectory())
                folder.createDirectory();

            return folder;
        });
}

juce::File locateAppDataFile()
{
    const auto target = resolveApplicationDataFolder().getChildFile ("KavrinoAppData.xml");
    const auto legacy =
        userApplicationDataFolder().getChildFile ("Halvorquinte").getChildFile ("KavrinoAppData.xml");

    // A state file already in the target folder wins, so the older copy cannot overwrite it. The
    // legacy path is built from the user data folder and not from the provider, so an installed
    // provider does not move it.
    if (! target.existsAsFile() && legacy.existsAsFile())
    {
        const auto folder = target.getParentDirectory();

        // An installed provider may name a folder that is not on disk yet, and the copy needs it
        // to exist.
        if (! folder.isDirectory())
            folder.createDirectory();

        legacy.copyFileTo (target);
    }

    return target;
}
