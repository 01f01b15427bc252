#include "TestSupport.h"

#include <Parameters/DeferredRelease.h>

#include <gtest/gtest.h>

namespace
{
struct Tracked
{
    explicit Tracked (int& c)
        : count (c)
    {
        ++count;
    }
    ~Tracked() { --count; }
    int& count;
};
} // namespace

TEST (DeferredRelease, DeletesAtOnceWhenNoAudioBlockRuns)
{
    int alive = 0;
    DeferredRelease::getInstance().retire (std::make_unique<Tracked> (alive));
    EXPECT_EQ (alive, 0);
}

TEST (DeferredRelease, KeepsObjectsWhileABlockRunsAndFreesThemAfterwards)
{
    int alive = 0;
    auto& pool = DeferredRelease::getInstance();

    {
        DeferredRelease::ScopedAudioRead block;
        pool.retire (std::make_unique<Tracked> (alive));
        pool.retire (std::make_unique<Tracked> (alive));
        EXPECT_EQ (alive, 2);
        EXPECT_EQ (pool.collect(), 2u); // still inside the block
    }

    // The timer collects once the block has ended (on a loaded machine it may take a while).
    TestSupport::pumpUntil ([&] { return alive == 0; });

    EXPECT_EQ (alive, 0);
    EXPECT_EQ (pool.collect(), 0u);
}

TEST (DeferredRelease, AReadOnAnotherThreadHoldsTheObject)
{
    int alive = 0;
    auto& pool = DeferredRelease::getInstance();
    juce::WaitableEvent entered, release;

    std::thread audio (
        [&]
        {
            DeferredRelease::ScopedAudioRead block;
            entered.signal();
            release.wait (5000);
        });

    entered.wait (5000);
    pool.retire (std::make_unique<Tracked> (alive));
    TestSupport::pumpMessages (60); // gives the timer its chance to free too early
    EXPECT_EQ (alive, 1);

    release.signal();
    audio.join();

    TestSupport::pumpUntil ([&] { return alive == 0; });

    EXPECT_EQ (alive, 0);
}
