#pragma once

#include <juce_core/juce_core.h>

/**
    Folders a native build reuses as its cache. A build folder that someone else could have made
    or changed would run their build as this user, so a folder is reused only when it is this
    user's own and nobody else may write to it, and one is made private (mode 0700).
*/
namespace PrivateBuildFolder
{
/** Where the export's native builds keep their projects: the per-user cache folder
    ($XDG_CACHE_HOME, else ~/.cache) / "Kavrino" / "NativeBuild". */
juce::File getNativeBuildCacheFolder();

/** Makes the folder (its parents as usual, itself with mode 0700) unless it exists; then checks
    that it is a real folder, not a link, owned by this user and not writable by others. False
    with the reason in error otherwise. */
bool makeOrCheck (const juce::File& folder, juce::String& error);
} // namespace PrivateBuildFolder
