#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** One row of the home page's recent-projects list. */
struct RecentProjectEntry
{
    juce::String name;
    juce::String path;
    juce::String description;
    juce::String type;
    /** Last opened or last modified, in milliseconds since 1970; the list's sort key. */
    juce::int64 time = 0;
};

/**
    The home page's list of the user's projects: the recently opened entries of the program's data
    files, then every ".kvrno" found in the project, instrument and template folders; each file
    once, newest first with the templates no data file lists after the rest, at most
    maxEntries.

    Data files and project files are outside bytes: they are read through the safe readers, and a
    project file that does not parse is still listed under its file name.
*/
namespace RecentProjects
{
inline constexpr int maxEntries = 24;

/** A file that may become an entry, with the time a data file gave it (0 for none). */
struct Candidate
{
    juce::File file;
    juce::int64 time = 0;
};

/** The RECENTLY_OPENED entries of a data file's bytes, in file order; nothing for bytes that are
    not accepted XML. */
std::vector<Candidate> readDataFileCandidates (const void* data, size_t numBytes);

/** The entry for an existing project file; the name, description and type come from its project
    node when the file parses, else from its file and folder names. */
RecentProjectEntry readEntry (const juce::File& projectFile, juce::int64 time);

/** The whole list. userDataFolder stands for the user application data folder, documentsFolder for
    the user documents folder. */
juce::Array<RecentProjectEntry> build (const juce::File& userDataFolder, const juce::File& documentsFolder);

/** The whole list from the user's own folders. */
juce::Array<RecentProjectEntry> build();
} // namespace RecentProjects
