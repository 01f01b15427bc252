/*
 * Reads batches of files on a background thread and hands each batch's results to its caller on
 * the message thread. startNext moves the front of waiting into current and gives it a Worker;
 * when that ends, an async update leads through finishRunning back to startNext. A non-null
 * running means a batch holds the queue, so batches never overlap. The threads share the atomic
 * flags, the window pointer and the locked latest report; prepared belongs to the worker until its
 * thread has ended.
 */
#include "Mapping/SampleImportQueue.h"

/** Reads one batch's files on its own thread and reports each to the progress window, once there is one. */
class SampleImportQueue::Worker : public juce::Thread
{
public:
    Worker (const juce::Array<juce::File>& filesToRead, std::function<void()> onWorkEndedToUse)
        : juce::Thread ("SampleImportThread")
        , files (filesToRead)
        , onWorkEnded (std::move (onWorkEndedToUse))
    {
    }

    // A bank being written stops at its next WAV; the thread is never killed half way.
    ~Worker() override
    {
        cancel();
        signalThreadShouldExit();
        // Waits without a time limit, because run() uses members that are destroyed right after
        // this body.
        waitForThreadToExit (-1);
    }

    void run() override
    {
        const auto stop = [this] { return shouldStop(); };

        for (int i = 0; i < files.size() && ! shouldStop(); ++i)
        {
            // Progress counts the files already finished: four files report 0, 0.25, 0.5 and 0.75,
            // and 1.0 follows after the loop. An empty batch never gets to the division.
            report (statusFor (files[i], i, files.size()), (double) i / (double) files.size());
            prepared.push_back (prepareImportFile (files[i], stop));
        }

        // A cancel that arrives after this check is caught by finishRunning, which reads the flag
        // again.
        if (shouldStop())
            dropCreatedFiles();
        else
            report ({}, 1.0);

        // Must be set before the callback: finishRunning returns early while it is false, and no
        // second update would follow.
        ended = true;
        onWorkEnded();
    }

    /** Any thread: the batch stops after the file being read and hands nothing over. */
    void cancel() noexcept { cancelled = true; }
    bool wasCancelled() const noexcept { return cancelled; }
    bool hasEnded() const noexcept { return ended; }

    /** Message thread; the window outlives the run. It shows the latest report at once. */
    void showIn (AppDialogs::ProgressWindow& window)
    {
        // Published before the latest report is copied. In the other order, a report made between
        // the two steps would reach neither the window nor the copy.
        target = &window;

        juce::String status;
        double progress = 0.0;
        {
            const juce::ScopedLock sl (lock);
            status = latestStatus;
            progress = latestProgress;
        }
        if (status.isNotEmpty())
            window.setStatusMessage (status);
        window.setProgress (progress);
    }

    /** After the run has ended. */
    std::vector<PreparedImportFile> takeResults() { return std::move (prepared); }

    // Takes no lock on prepared, so it may run only on the worker's thread or once that thread has
    // ended.
    void dropCreatedFiles()
    {
        for (auto& file : prepared)
            file.extraction.removeCreated();
    }

private:
    bool shouldStop() const { return cancelled || threadShouldExit(); }

    // An empty status keeps the one shown.
    void report (const juce::String& status, double progress)
    {
        {
            // The lock covers just the stored copy and is released before the window is called.
            const juce::ScopedLock sl (lock);
            if (status.isNotEmpty())
                latestStatus = status;
            latestProgress = progress;
        }

        if (auto* window = target.load())
        {
            if (status.isNotEmpty())
                window->setStatusMessage (status);
            window->setProgress (progress);
        }
    }

    const juce::Array<juce::File> files;
    const std::function<void()> onWorkEnded;
    std::vector<PreparedImportFile> prepared;
    std::atomic<bool> cancelled{ false }, ended{ false };
    std::atomic<AppDialogs::ProgressWindow*> target{ nullptr };
    juce::CriticalSection lock;
    juce::String latestStatus;
    double latestProgress = 0.0;
};

SampleImportQueue::SampleImportQueue() = default;

SampleImportQueue::~SampleImportQueue()
{
    waiting.clear();
    cancelPendingUpdate();

    if (running != nullptr)
    {
        running->cancel();
        running->signalThreadShouldExit();
        running->waitForThreadToExit (-1);
        // A batch that ended but was never applied takes its files back too.
        running->dropCreatedFiles();
        running = nullptr;
    }

    // Goes after the worker, which reports through a raw pointer to it.
    window = nullptr;
}

juce::String SampleImportQueue::statusFor (const juce::File& file, int index, int count)
{
    return "Reading " + file.getFileName() + " (" + juce::String (index + 1) + " of " + juce::String (count) +
           ")";
}

void SampleImportQueue::add (const juce::Array<juce::File>& files, AppDialogs& dialogs, Apply apply,
                             std::function<void()> onEnded)
{
    waiting.push_back ({ files, &dialogs, std::move (apply), std::move (onEnded) });

    if (running == nullptr)
        startNext();
}

void SampleImportQueue::startNext()
{
    const juce::WeakReference<SampleImportQueue> self (this);

    // finishRunning runs the caller's callbacks, which may delete this queue or add a batch that
    // starts at once. Each round therefore tests self before touching a member, then running.
    while (self != nullptr && running == nullptr && ! waiting.empty())
    {
        current = std::move (waiting.front());
        waiting.pop_front();

        // Called on the worker's thread, so it only posts an update; the real work follows in
        // handleAsyncUpdate.
        running = std::make_unique<Worker> (current.files, [this] { triggerAsyncUpdate(); });
        // Lets a late "Cancel" from an earlier batch's window be told apart and ignored, instead
        // of stopping the batch now running.
        const int generation = ++batchGeneration;

        const auto openWindow = [this, self, generation]
        {
            window = current.dialogs->showCancellableProgressWindow (
                windowTitle,
                [self, generation]
                {
                    if (self != nullptr && self->running != nullptr && self->batchGeneration == generation)
                        self->running->cancel();
                });
            running->showIn (*window);
        };

        const int delay = windowDelayMs.load();
        if (delay <= 0)
            openWindow();

        running->startThread (juce::Thread::Priority::normal);

        // A short batch is done before anything else happens on the message thread.
        if (delay > 0 && running->waitForThreadToExit (delay))
        {
            finishRunning();
            continue;
        }

        if (window == nullptr)
            openWindow();
    }
}

void SampleImportQueue::finishRunning()
{
    // A short batch is finished by startNext while its posted update is still on the way. That
    // update then finds no worker, or a later one that may still be reading.
    if (running == nullptr || ! running->hasEnded())
        return;

    // ended is set before run() returns, so the thread may still be inside its callback here.
    running->waitForThreadToExit (-1);
    const bool cancelled = running->wasCancelled();
    if (cancelled)
        running->dropCreatedFiles();

    auto prepared = running->takeResults();
    // The worker goes before the window it points to. All members are reset before the callbacks,
    // so that an add made from one of them finds the queue idle and can start its batch.
    running = nullptr;
    window = nullptr;
    auto batch = std::move (current);
    current = {};

    const juce::WeakReference<SampleImportQueue> self (this);
    // batch is a local, so its functions stay alive even if apply deletes the queue; self then
    // tells whether onEnded may still run.
    if (! cancelled && batch.apply != nullptr)
        batch.apply (prepared);

    if (self != nullptr && batch.onEnded != nullptr)
        batch.onEnded();
}

void SampleImportQueue::handleAsyncUpdate()
{
    const juce::WeakReference<SampleImportQueue> self (this);
    finishRunning();

    if (self != nullptr)
        startNext();
}
