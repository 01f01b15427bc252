/*
 * Works out where native builds keep their projects, and makes or checks such a folder. The path
 * function only composes a path and creates nothing; makeOrCheck does the disk work and writes
 * error only when it returns false. On Windows it asks just that the folder exists, while
 * elsewhere creation is followed by checks of type, owner and mode.
 */
#include "Export/PrivateBuildFolder.h"

#if ! JUCE_WINDOWS
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#endif

juce::File PrivateBuildFolder::getNativeBuildCacheFolder()
{
    const auto xdgCache = juce::SystemStats::getEnvironmentVariable ("XDG_CACHE_HOME", {});
    // A relative XDG_CACHE_HOME is ignored just like an unset one.
    const auto cache =
        juce::File::isAbsolutePath (xdgCache)
            ? juce::File (xdgCache)
            : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".cache");
    return cache.getChildFile ("Kavrino").getChildFile ("NativeBuild");
}

bool PrivateBuildFolder::makeOrCheck (const juce::File& folder, juce::String& error)
{
    const auto path = folder.getFullPathName();

#if JUCE_WINDOWS
    if (! folder.isDirectory() && (folder.createDirectory().failed() || ! folder.isDirectory()))
    {
        error = "Could not create the build folder: " + path;
        return false;
    }

    return true;
#else
    const auto parent = folder.getParentDirectory();

    if (! parent.isDirectory() && parent.createDirectory().failed())
    {
        error = "Could not create the build folder's parent: " + parent.getFullPathName();
        return false;
    }

    // Made by mkdir itself, so no one can slip in between a check and the creation.
    if (mkdir (path.toRawUTF8(), 0700) != 0 && errno != EEXIST)
    {
        error = "Could not create the build folder: " + path + " (" + juce::String (strerror (errno)) + ")";
        return false;
    }

    // lstat looks at a link itself where stat would follow it, so a link to a folder fails
    // S_ISDIR. A folder that already existed (EEXIST) is checked here too.
    struct stat info;

    if (lstat (path.toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode))
    {
        error = "The build folder is not a folder of its own (a link or a file): " + path +
                "\nRemove it and export again.";
        return false;
    }

    // Only the write bits count: mode 0755 passes, 0775 is refused for its group write bit.
    if (info.st_uid != geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    {
        error = "The build folder is not private to this user, so it is not used: " + path +
                "\nIt belongs to another user or others may write to it. Remove it and export again.";
        return false;
    }

    return true;
#endif
}
