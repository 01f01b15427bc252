/*
 * Finds new locations for samples whose stored paths no longer lead to a file. The constructor
 * copies the paths, then run() scans the folder, indexes the files by name, derives one path shift
 * from the first stored path found in that index, and tries each sample first by the shift and
 * then by name. Matches collect in resolved without touching the samples themselves. A stop
 * request is checked between the steps and in the loops, so a stopped run can leave resolved empty
 * or partly filled.
 */
#include "App/SampleResolveThread.h"

#include <Parameters/AssetsLocation.h>
#include <Parameters/SafeReaders.h>

SampleResolveThread::SampleResolveThread (const std::vector<SampleParameters*>& missing,
                                          const juce::File& folder,
                                          AppDialogs::ProgressWindow* progressWindow)
    : juce::Thread ("SampleResolveThread")
    , missingSamples (missing)
    , folderToScan (folder)
    , progress (progressWindow)
{
    // A null sample still adds an empty string, which keeps storedPaths and missingSamples aligned
    // by index.
    for (auto* sample : missingSamples)
        storedPaths.add (sample != nullptr ? sample->getSampleFilePath().trim() : juce::String());
}

// Stopping here, in the destructor's body, ends run() while the members it uses still exist.
SampleResolveThread::~SampleResolveThread() { stopThread (stopTimeoutMs); }

void SampleResolveThread::setStatus (const juce::String& status)
{
    if (progress != nullptr)
        progress->setStatusMessage (status);
}

void SampleResolveThread::setProgress (double newProgress)
{
    if (progress != nullptr)
        progress->setProgress (newProgress);
}

// An empty or relative path gives an empty File, so callers can pass the result of a failed
// PathShift::apply() straight in.
juce::File SampleResolveThread::existingFileAt (const juce::String& path)
{
    if (! juce::File::isAbsolutePath (path))
        return {};

    const juce::File file (path);
    return file.existsAsFile() ? file : juce::File();
}

SampleResolveThread::FileIndex SampleResolveThread::indexByFileName (const juce::Array<juce::File>& files)
{
    FileIndex index;
    for (const auto& file : files)
        index[file.getFileName()] = file.getFullPathName();
    return index;
}

// With the prefixes "C:/Old" and "D:/New", "C:/Old/snare.wav" becomes "D:/New/snare.wav". The
// result is only a guess at a path; run() checks that the file exists.
juce::String SampleResolveThread::PathShift::apply (const juce::String& storedPath) const
{
    if (! isSet() || ! storedPath.startsWith (oldPrefix))
        return {};

    return newPrefix + storedPath.substring (oldPrefix.length());
}

SampleResolveThread::PathShift SampleResolveThread::detectPathShift (const juce::StringArray& paths,
                                                                     const FileIndex& index,
                                                                     const std::function<bool()>& shouldStop)
{
    for (const auto& stored : paths)
    {
        if (shouldStop != nullptr && shouldStop())
            break;

        const auto found = index.find (getStoredFileName (stored));
        if (found == index.end())
            continue;

        // Compared from the ends, by code points: the two differ where the moved part ends.
        const auto s = stored.toUTF32();
        const auto f = found->second.toUTF32();
        // Signed, so that the indexes can run down to -1 when one path is used up.
        auto i = (int) s.length() - 1;
        auto j = (int) f.length() - 1;

        while (i >= 0 && j >= 0 && s[i] == f[j])
        {
            --i;
            --j;
        }

        // One path is the whole tail of the other, or they are equal, so there is no differing
        // start to swap. The search ends here instead of trying the next path.
        if (i < 0 || j < 0)
            return {};

        PathShift shift;
        // The length i + 1 includes the differing character. "C:/Old/Kit/kick.wav" against
        // "D:/New/Kit/kick.wav" stops at "d" and "w", giving "C:/Old" and "D:/New". A cut can also
        // fall inside a folder name when two names end alike.
        shift.oldPrefix = juce::String (s, (size_t) (i + 1));
        shift.newPrefix = juce::String (f, (size_t) (j + 1));
        return shift;
    }

    return {};
}

void SampleResolveThread::run()
{
    setStatus ("Scanning project folder for audio files...");
    setProgress (0.0);

    // Links are followed, each real folder once: a link to a parent folder ends too.
    const auto files =
        SafeReaders::findChildFiles (folderToScan, juce::File::findFiles, true, "*.wav;*.mp3;*.aiff;*.flac");

    if (threadShouldExit())
        return;

    setStatus ("Building file index...");
    setProgress (0.4);
    fileIndex = indexByFileName (files);

    setStatus ("Detecting path changes...");
    setProgress (0.5);

    // The walk ends at the first sample that is gone.
    juce::StringArray walked;
    for (size_t i = 0; i < missingSamples.size() && missingSamples[i] != nullptr; ++i)
        walked.add (storedPaths[(int) i]);

    const auto shift = detectPathShift (walked, fileIndex, [this] { return threadShouldExit(); });
    oldPrefix = shift.oldPrefix;
    newPrefix = shift.newPrefix;

    setStatus ("Matching samples...");
    const auto count = missingSamples.size();

    for (size_t i = 0; i < count && ! threadShouldExit(); ++i)
    {
        // Matching fills the last 40 percent: four samples report 0.6, 0.7, 0.8 and 0.9. An empty
        // list never enters the loop, so count is not zero here.
        setProgress (0.6 + 0.4 * (double) i / (double) count);

        auto* sample = missingSamples[i];
        const auto& stored = storedPaths.getReference ((int) i);

        // A sample whose stored file exists after all needs no new one and gets no entry.
        if (sample == nullptr || existingFileAt (stored) != juce::File())
            continue;

        // The shift goes first because it keeps the folder part of the path, whereas the name
        // index holds just one of several files with the same name.
        if (const auto shifted = existingFileAt (shift.apply (stored)); shifted != juce::File())
        {
            resolved.push_back ({ sample, shifted });
            continue;
        }

        // The file is checked again because it may have gone since the scan. A sample that matches
        // neither way is left out of resolved.
        if (const auto found = fileIndex.find (getStoredFileName (stored)); found != fileIndex.end())
            if (const auto file = existingFileAt (found->second); file != juce::File())
                resolved.push_back ({ sample, file });
    }
}
