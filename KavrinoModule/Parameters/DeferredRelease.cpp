#include "DeferredRelease.h"

DeferredRelease& DeferredRelease::getInstance()
{
    static DeferredRelease instance;
    return instance;
}

DeferredRelease::ScopedAudioRead::ScopedAudioRead() noexcept { getInstance().activeReads.fetch_add (1); }

DeferredRelease::ScopedAudioRead::~ScopedAudioRead() noexcept { getInstance().activeReads.fetch_sub (1); }

bool DeferredRelease::isAudioReadInProgress() const noexcept { return activeReads.load() > 0; }

// A reader counts itself before it loads a pointer, and the object was unlinked
// before it came here: seeing no reader now means no block can still hold it.
void DeferredRelease::retireHolder (std::unique_ptr<HolderBase> holder)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! isAudioReadInProgress())
        return; // the holder and its object are deleted here

    waiting.push_back (std::move (holder));
    startTimer (20);
}

size_t DeferredRelease::collect()
{
    if (! waiting.empty() && ! isAudioReadInProgress())
        waiting.clear();

    if (waiting.empty())
        stopTimer();

    return waiting.size();
}

void DeferredRelease::timerCallback() { collect(); }
