/*
 * Builds the recent projects list from two app data files and a search of five folders. Candidates
 * from the data files are gathered first, because the first occurrence of a path wins and only
 * they can carry an opening time. Files that are gone or repeated are dropped, the rest are read
 * for their details, sorted and cut to maxEntries. A time of 0 means that no opening time is
 * known, and the file's modification time stands in.
 */
#include "App/RecentProjects.h"

#include <Parameters/Identifiers.h>
#include <Parameters/SafeReaders.h>

#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>
#include <set>
#include <utility>

namespace
{
const char* const recentProjectsDefaultType = "Kavrino Project";

juce::File recentProjectsNewStyleFolder (const juce::File& userDataFolder)
{
    // JUCE returns ~/Library as the user data directory on macOS, so this extra level leads to the
    // usual place there.
    return userDataFolder.getChildFile ("Application Support")
        .getChildFile ("Halvorquinte")
        .getChildFile ("Kavrino");
}

juce::File recentProjectsOldStyleFolder (const juce::File& userDataFolder)
{
    return userDataFolder.getChildFile ("Halvorquinte").getChildFile ("Kavrino");
}

juce::int64 recentProjectsParseTime (const juce::String& text)
{
    // Blank text gives 0, the same value as "not known". "1970-01-01T00:00:01Z" gives 1000, as
    // times are kept in milliseconds.
    if (text.trim().isEmpty())
        return 0;

    return juce::Time::fromISO8601 (text.trim()).toMilliseconds();
}

void recentProjectsAddDataFile (const juce::File& file, std::vector<RecentProjects::Candidate>& candidates)
{
    // The size is checked before loading, so an oversized file never reaches memory.
    if (! file.existsAsFile() || file.getSize() > SafeReaders::maxFileBytes)
        return;

    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return;

    for (auto& candidate : RecentProjects::readDataFileCandidates (bytes.getData(), bytes.getSize()))
        candidates.push_back (std::move (candidate));
}
} // namespace

std::vector<RecentProjects::Candidate> RecentProjects::readDataFileCandidates (const void* data,
                                                                               size_t numBytes)
{
    std::vector<Candidate> candidates;
    const auto xml = SafeReaders::parseXml (data, numBytes);
    if (xml == nullptr)
        return candidates;

    const auto tree = juce::ValueTree::fromXml (*xml);
    for (const auto& child : tree)
    {
        if (! child.hasType (IDs::RECENTLY_OPENED))
            continue;

        // A missing path reads as an empty string, which the test for an absolute path rejects as
        // well.
        const auto path = child[IDs::projectFilePath].toString();
        // A relative path would name a file in whatever folder the program runs from.
        if (! juce::File::isAbsolutePath (path))
            continue;

        candidates.push_back (
            { juce::File (path), recentProjectsParseTime (child[IDs::lastOpenedAt].toString()) });
    }

    return candidates;
}

RecentProjectEntry RecentProjects::readEntry (const juce::File& projectFile, juce::int64 time)
{
    // Filled from the file system first, so a project that cannot be parsed still gets a usable
    // entry: "/Music/Bells.kvrno" is named "Bells" and described as "Music".
    RecentProjectEntry entry;
    const auto folderName = projectFile.getParentDirectory().getFileName();
    entry.name = projectFile.getFileNameWithoutExtension();
    entry.path = projectFile.getFullPathName();
    entry.description = folderName;
    entry.type = recentProjectsDefaultType;
    entry.time = time > 0 ? time : projectFile.getLastModificationTime().toMilliseconds();

    const auto xml = SafeReaders::parseXmlFile (projectFile);
    if (xml == nullptr)
        return entry;

    const auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return entry;

    // The state may be the root or a direct child of it; with neither, the root itself is read.
    auto node = tree;
    if (! tree.hasType (IDs::KAVRINO_STATE))
        if (const auto child = tree.getChildWithName (IDs::KAVRINO_STATE); child.isValid())
            node = child;

    // A name property that exists but is empty does not fall through to instrumentName; the file
    // name stays.
    const auto name =
        node.hasProperty (IDs::name) ? node[IDs::name].toString() : node[IDs::instrumentName].toString();
    if (name.isNotEmpty())
        entry.name = name;

    entry.description = node.getProperty (IDs::description, folderName).toString();
    // Looks for type, then pluginType, then uses the default.
    entry.type = node.getProperty (IDs::type, node.getProperty (IDs::pluginType, recentProjectsDefaultType))
                     .toString();
    return entry;
}

juce::Array<RecentProjectEntry> RecentProjects::build (const juce::File& userDataFolder,
                                                       const juce::File& documentsFolder)
{
    std::vector<Candidate> candidates;
    const auto newStyle = recentProjectsNewStyleFolder (userDataFolder);
    const auto oldStyle = recentProjectsOldStyleFolder (userDataFolder);

    recentProjectsAddDataFile (newStyle.getChildFile ("KavrinoAppData.xml"), candidates);
    recentProjectsAddDataFile (oldStyle.getChildFile ("KavrinoAppData.xml"), candidates);

    const juce::File searchFolders[] = { documentsFolder.getChildFile ("KavrinoProjects"),
                                         newStyle.getChildFile ("Instruments"),
                                         newStyle.getChildFile ("ProjectTemplates"),
                                         oldStyle.getChildFile ("Instruments"),
                                         oldStyle.getChildFile ("ProjectTemplates") };

    // Absent folders are skipped and subfolders are included.
    for (const auto& folder : searchFolders)
        if (folder.isDirectory())
            for (const auto& file :
                 SafeReaders::findChildFiles (folder, juce::File::findFiles, true, "*.kvrno"))
                candidates.push_back ({ file, 0 });

    // The program rewrites its templates at every start, which would make them the newest
    // entries: a template no data file lists as opened follows the user's own projects.
    const auto isTemplate = [&] (const juce::File& file)
    {
        return file.isAChildOf (newStyle.getChildFile ("ProjectTemplates")) ||
               file.isAChildOf (oldStyle.getChildFile ("ProjectTemplates"));
    };

    std::vector<std::pair<bool, RecentProjectEntry>> found;
    std::set<juce::String> seen;

    for (const auto& candidate : candidates)
    {
        // Data files can list projects since deleted or paths of another kind.
        if (! candidate.file.existsAsFile() || ! candidate.file.hasFileExtension (".kvrno"))
            continue;

        // The first occurrence wins: a data file's entry keeps its time over the folder search.
        if (! seen.insert (candidate.file.getFullPathName()).second)
            continue;

        found.emplace_back (candidate.time <= 0 && isTemplate (candidate.file),
                            readEntry (candidate.file, candidate.time));
    }

    // False sorts before true, then the later time comes first: projects at 50 and 70 and an
    // unopened template at 90 end up as 70, 50, 90. Equal times keep the order in which they were
    // gathered.
    std::stable_sort (found.begin(), found.end(),
                      [] (const auto& a, const auto& b)
                      { return a.first != b.first ? b.first : a.second.time > b.second.time; });

    juce::Array<RecentProjectEntry> entries;
    // Cut only after sorting, since the newest project may have been gathered last.
    for (size_t i = 0; i < found.size() && i < (size_t) maxEntries; ++i)
        entries.add (found[i].second);

    return entries;
}

juce::Array<RecentProjectEntry> RecentProjects::build()
{
    return build (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory),
                  juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
}
