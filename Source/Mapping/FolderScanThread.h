#pragma once

#include "Common/Services/AppDialogs.h"

#include <Parameters/SampleParameters.h>

#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

/**
    Searches a folder tree for the files of missing samples, on a thread of its own. One object
    serves one scan: it is given the samples and the folder, started, and read once it has ended.

    The samples' stored paths are copied when it is made (on the message thread); the thread reads
    only the file system, and writes its own indexes and results and the progress window's status
    and progress. The samples are changed by the owner, on the message thread, from the results.
*/
class FolderScanThread : public juce::Thread
{
public:
    /** A sample and the full path of the file found for it. */
    struct Result
    {
        SampleParameters* sample = nullptr;
        juce::String path;
    };

    /** How long the owner waits for a scan asked to stop. */
    static constexpr int stopTimeoutMs = 10000;

    /** The progress window may be null; it must outlive the thread's run. */
    FolderScanThread (const std::vector<SampleParameters*>& missing, const juce::File& folder,
                      AppDialogs::ProgressWindow* progressWindow);

    /** Stops the thread when it still runs. */
    ~FolderScanThread() override;

    /** Called on the scan's thread as its run ends, whether it finished or was asked to stop. */
    std::function<void()> onScanEnded;

    /** Indexes the folder tree and matches the samples; see the class comment. */
    void run() override;

    /** The matches, in the order of the missing samples; read after the thread has ended. */
    const std::vector<Result>& getResults() const noexcept { return results; }

    /** Index keys: a file's name, and its name up to the last '.'. */
    static juce::String stemOf (const juce::String& fileName);

    /** The key of the loose match: trimmed, without '-', '_' and ' ', in lower case. */
    static juce::String looseKeyOf (const juce::String& stem);

private:
    struct Missing
    {
        SampleParameters* sample = nullptr;
        juce::String path; // as stored, trimmed
    };

    void indexFolderTree (const juce::File& top);
    void indexFolder (const juce::File& folder);
    void matchSamples();
    void setStatus (const juce::String& status);
    void setProgress (double progress);

    std::vector<Missing> missingSamples;
    juce::File folderToScan;
    AppDialogs::ProgressWindow* progress;
    std::vector<Result> results;
    std::unordered_map<juce::String, juce::String> nameIndex, stemIndex;
    std::vector<std::pair<juce::String, juce::String>> looseCandidates; // loose key, path

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FolderScanThread)
};
