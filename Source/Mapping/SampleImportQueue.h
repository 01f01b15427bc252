#pragma once

#include "Common/Services/AppDialogs.h"
#include "Mapping/PreparedImport.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

/**
    Runs the page's imports one batch after another. A batch's files are read (parsed, decoded,
    a bank's WAVs written) on a thread of its own; the owner adds the prepared samples on the
    message thread once that thread has ended. A batch still running after windowDelayMs shows
    a modal progress window with the file being read, a count and "Cancel"; a cancelled batch
    hands nothing over and takes back the WAV files it wrote. Message thread only.
*/
class SampleImportQueue : private juce::AsyncUpdater
{
public:
    /** Adds the prepared files to the tree; runs on the message thread, never for a cancelled batch. */
    using Apply = std::function<void (std::vector<PreparedImportFile>& prepared)>;

    SampleImportQueue();

    /** Stops a running batch as a cancel would; a waiting one never starts. */
    ~SampleImportQueue() override;

    /** Queues the files, already in import order. With no batch running it starts now, and when
        it ends within windowDelayMs it is applied before this returns; otherwise later, on the
        message loop. onEnded (may be null) runs after the batch, applied or cancelled. */
    void add (const juce::Array<juce::File>& files, AppDialogs& dialogs, Apply apply,
              std::function<void()> onEnded);

    /** True from the start of a batch until the last queued one has ended. */
    bool isBusy() const noexcept { return running != nullptr || ! waiting.empty(); }

    /** How long a batch runs before its window opens; 0 opens it at once (tests). */
    static inline std::atomic<int> windowDelayMs{ 500 };

    /** The progress window's title. */
    static constexpr const char* windowTitle = "Importing samples...";

    /** "Reading <name> (<n> of <count>)". */
    static juce::String statusFor (const juce::File& file, int index, int count);

private:
    struct Batch
    {
        juce::Array<juce::File> files;
        AppDialogs* dialogs = nullptr;
        Apply apply;
        std::function<void()> onEnded;
    };

    class Worker;

    void startNext();
    void finishRunning();
    void handleAsyncUpdate() override;

    std::deque<Batch> waiting;
    Batch current;
    std::unique_ptr<Worker> running;
    std::unique_ptr<AppDialogs::ProgressWindow> window;
    int batchGeneration = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SampleImportQueue)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleImportQueue)
};
