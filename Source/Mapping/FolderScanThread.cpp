/*
 * Finds files for missing samples in two phases: it walks the folder tree and indexes the audio
 * files by name and by stem, then tries each sample against the exact name, the stem and last a
 * loose key, where the first hit wins. The indexes live for one run, while the results stay for
 * the owner. A stop request is checked between folders, files and samples, so a stopped scan keeps
 * the matches made so far.
 */
#include "Mapping/FolderScanThread.h"

#include <Parameters/SafeReaders.h>

#include <filesystem>
#include <set>
#include <string>

namespace
{
// The scan indexes these four kinds only; extensions are compared ignoring case.
bool folderScanIndexesFile (const juce::File& file)
{
    const auto extension = file.getFileExtension().toLowerCase();
    return extension == ".wav" || extension == ".mp3" || extension == ".aiff" || extension == ".flac";
}

// Stored paths may come from another system: either separator ends a folder name.
juce::String folderScanFileNameOfPath (const juce::String& path)
{
    // Without a separator both searches give -1, so the substring starts at 0 and the whole text
    // is the name; a path ending in a separator gives an empty name.
    const auto lastSeparator = juce::jmax (path.lastIndexOfChar ('/'), path.lastIndexOfChar ('\\'));
    return path.substring (lastSeparator + 1);
}

// The folder a path leads to, links resolved, so that a link cycle is listed once.
std::string folderScanRealPath (const juce::File& folder)
{
    // With an error code the call reports a failure instead of throwing on this thread; the
    // unresolved path then serves as the key.
    std::error_code error;
    const auto real = std::filesystem::canonical (folder.getFullPathName().toStdString(), error);
    return error ? folder.getFullPathName().toStdString() : real.string();
}
} // namespace

FolderScanThread::FolderScanThread (const std::vector<SampleParameters*>& missing, const juce::File& folder,
                                    AppDialogs::ProgressWindow* progressWindow)
    : juce::Thread ("FolderScanThread")
    , folderToScan (folder)
    , progress (progressWindow)
{
    missingSamples.reserve (missing.size());

    // A null sample keeps its entry with an empty path, and the matching skips it.
    for (auto* sample : missing)
        missingSamples.push_back (
            { sample, sample != nullptr ? sample->getSampleFilePath().trim() : juce::String() });
}

// The run uses this object's members, so it has to end before they are destroyed.
FolderScanThread::~FolderScanThread() { stopThread (stopTimeoutMs); }

juce::String FolderScanThread::stemOf (const juce::String& fileName)
{
    // "kick.01.wav" gives "kick.01"; a name without a dot gives an empty stem, not the whole name.
    const auto dot = fileName.lastIndexOfChar ('.');
    return dot < 0 ? juce::String() : fileName.substring (0, dot);
}

juce::String FolderScanThread::looseKeyOf (const juce::String& stem)
{
    // "Kick_01 - Hard" becomes "kick01hard".
    return stem.trim().removeCharacters ("-_ ").toLowerCase();
}

void FolderScanThread::setStatus (const juce::String& status)
{
    if (progress != nullptr)
        progress->setStatusMessage (status);
}

void FolderScanThread::setProgress (double newProgress)
{
    if (progress != nullptr)
        progress->setProgress (newProgress);
}

void FolderScanThread::run()
{
    setStatus ("Scanning folder for audio files...");
    setProgress (0.0);

    indexFolderTree (folderToScan);

    if (! threadShouldExit())
    {
        setStatus ("Matching " + juce::String ((int) nameIndex.size()) + " audio files...");
        setProgress (0.5);
        matchSamples();
    }

    nameIndex.clear();
    stemIndex.clear();
    looseCandidates.clear();

    // Comes last, when results are complete and the indexes are gone; the thread itself is still
    // running during this call.
    if (onScanEnded != nullptr)
        onScanEnded();
}

void FolderScanThread::indexFolderTree (const juce::File& top)
{
    // Depth first: a folder's own files, then each subfolder in listing order.
    std::vector<juce::File> pending{ top };
    std::set<std::string> listed;

    while (! pending.empty() && ! threadShouldExit())
    {
        const auto folder = pending.back();
        pending.pop_back();

        // The real path is recorded before the folder is listed, so a link back to it from further
        // down is skipped.
        if (! folder.isDirectory() || ! listed.insert (folderScanRealPath (folder)).second)
            continue;

        indexFolder (folder);

        const auto subfolders = SafeReaders::findChildFiles (folder, juce::File::findDirectories, false);
        // Pushed in reverse because the back is taken first: for A and B, A and its whole subtree
        // come before B. This order decides which of two files with equal keys stays indexed.
        for (int i = subfolders.size(); --i >= 0;)
            pending.push_back (subfolders.getReference (i));
    }
}

void FolderScanThread::indexFolder (const juce::File& folder)
{
    setStatus ("Scanning " + folder.getFileName() + "...");

    for (const auto& file : SafeReaders::findChildFiles (folder, juce::File::findFiles, false))
    {
        if (threadShouldExit())
            return;

        if (! folderScanIndexesFile (file))
            continue;

        // A later file with the same key replaces the earlier one.
        const auto name = file.getFileName();
        const auto path = file.getFullPathName();
        nameIndex[name] = path;
        // "kick.wav" and "kick.flac" keep two name entries but share one stem entry.
        stemIndex[stemOf (name)] = path;
    }
}

void FolderScanThread::matchSamples()
{
    const auto count = missingSamples.size();

    for (size_t j = 0; j < count && ! threadShouldExit(); ++j)
    {
        // Matching fills the second half of the bar: the third of four samples starts at 0.5 + 0.5
        // * 2 / 4 = 0.75.
        setProgress (0.5 + 0.5 * (double) j / (double) count);

        const auto& entry = missingSamples[j];
        if (entry.sample == nullptr)
            continue;

        // An empty name, stem or key matches nothing: a sample without a path gets no file.
        const auto name = folderScanFileNameOfPath (entry.path);
        if (name.isEmpty())
            continue;

        // Names compare with case here. A file that has vanished since it was indexed falls
        // through to the looser tests.
        if (const auto found = nameIndex.find (name);
            found != nameIndex.end() && juce::File (found->second).existsAsFile())
        {
            results.push_back ({ entry.sample, found->second });
            continue;
        }

        const auto stem = stemOf (name);
        if (stem.isEmpty())
            continue;

        // Finds the same name under another extension, such as "kick.flac" for a missing
        // "kick.wav".
        if (const auto found = stemIndex.find (stem);
            found != stemIndex.end() && juce::File (found->second).existsAsFile())
        {
            results.push_back ({ entry.sample, found->second });
            continue;
        }

        const auto key = looseKeyOf (stem);
        if (key.isEmpty())
            continue;

        // The candidates in the name index's order, their keys made once per scan.
        if (looseCandidates.empty())
            for (const auto& [indexedName, path] : nameIndex)
                looseCandidates.push_back ({ looseKeyOf (stemOf (indexedName)), path });

        for (const auto& [candidate, path] : looseCandidates)
        {
            if (threadShouldExit())
                return;

            // Every key contains the empty string, so a file such as "--.wav" would otherwise
            // match each sample that gets this far.
            if (candidate.isEmpty())
                continue;

            // Containment counts both ways: the key "kick01" accepts "kick01hard" as well as
            // "kick".
            if (candidate == key || candidate.contains (key) || key.contains (candidate))
            {
                results.push_back ({ entry.sample, path });
                break;
            }
        }
    }
}
