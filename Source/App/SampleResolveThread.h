#pragma once

#include "Common/Services/AppDialogs.h"

#include <Parameters/SampleParameters.h>

#include <functional>
#include <map>
#include <vector>

/**
    Looks for the files of a moved project's missing samples below its folder, on a thread of its
    own. It first guesses how the paths moved (the old and new start of the first sample it can
    find by name) and moves every sample by that shift whose new path exists; the rest are matched
    by file name (case counts; of files with the same name, the one found last).

    The stored paths are copied when it is made (message thread); the thread reads only the file
    system and writes its own members and the progress window. The owner reads the resolved pairs
    after the thread has ended and changes the samples itself.
*/
class SampleResolveThread : public juce::Thread
{
public:
    /** A sample and the file found for it. */
    struct Resolved
    {
        SampleParameters* sample = nullptr;
        juce::File file;
    };

    /** How long the owner waits for a resolver asked to stop. */
    static constexpr int stopTimeoutMs = 10000;

    /** The progress window may be null; it must outlive the thread's run. */
    SampleResolveThread (const std::vector<SampleParameters*>& missing, const juce::File& folder,
                         AppDialogs::ProgressWindow* progressWindow);

    /** Stops the thread when it still runs. */
    ~SampleResolveThread() override;

    /** Scans, indexes and matches; see the class comment. */
    void run() override;

    /** The matches, in the order of the missing samples; read after the thread has ended. */
    const std::vector<Resolved>& getResolved() const noexcept { return resolved; }
    const juce::String& getOldPrefix() const noexcept { return oldPrefix; }
    const juce::String& getNewPrefix() const noexcept { return newPrefix; }

    //==============================================================================
    /** File name to full path; a later file of the same name replaces an earlier one. */
    using FileIndex = std::map<juce::String, juce::String>;

    static FileIndex indexByFileName (const juce::Array<juce::File>& files);

    /** How a set of paths moved: the start they had and the start they have now. */
    struct PathShift
    {
        juce::String oldPrefix, newPrefix;

        bool isSet() const noexcept { return oldPrefix.isNotEmpty() || newPrefix.isNotEmpty(); }

        /** The new path for a stored path that starts with the old prefix (case counts); empty
            otherwise. */
        juce::String apply (const juce::String& storedPath) const;
    };

    /** The shift the first stored path whose file name is in the index shows: both paths are
        compared from their ends, and each prefix runs up to and including the first character
        where they differ. None when one path ends the other, or no name is in the index. */
    static PathShift detectPathShift (const juce::StringArray& storedPaths, const FileIndex& index,
                                      const std::function<bool()>& shouldStop = {});

    /** The file at an absolute path when it exists as a file; an empty File otherwise. */
    static juce::File existingFileAt (const juce::String& path);

private:
    void setStatus (const juce::String& status);
    void setProgress (double progress);

    std::vector<Resolved> resolved;
    juce::String oldPrefix, newPrefix;
    std::vector<SampleParameters*> missingSamples;
    juce::StringArray storedPaths; // one per missing sample, as stored (trimmed)
    juce::File folderToScan;
    FileIndex fileIndex;
    AppDialogs::ProgressWindow* progress;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleResolveThread)
};
