#include "PlaygroundTestProcessor.h"
#include "TestSupport.h"

#include "Playground/PlaygroundInstanceRetirer.h"

#include <gtest/gtest.h>

#include <sys/eventfd.h>
#include <unistd.h>

namespace
{
/** A test plug-in that clears its flag when it is deleted. */
struct PlaygroundWatchedInstance : PlaygroundTestProcessor
{
    explicit PlaygroundWatchedInstance (std::shared_ptr<bool> aliveFlag)
        : PlaygroundTestProcessor (0, 2)
        , alive (std::move (aliveFlag))
    {
        *alive = true;
    }

    ~PlaygroundWatchedInstance() override { *alive = false; }

    std::shared_ptr<bool> alive;
};

/** A descriptor that is readable from the start, with a callback on the message loop. */
struct PlaygroundReadyDescriptor
{
    explicit PlaygroundReadyDescriptor (std::function<void()> onReady)
        : fd (::eventfd (1, EFD_NONBLOCK | EFD_CLOEXEC))
    {
        juce::LinuxEventLoop::registerFdCallback (fd,
                                                  [this, onReady] (int)
                                                  {
                                                      eventfd_t count = 0;
                                                      [[maybe_unused]] const auto n =
                                                          ::read (fd, &count, sizeof (count));
                                                      onReady();
                                                  });
    }

    ~PlaygroundReadyDescriptor()
    {
        juce::LinuxEventLoop::unregisterFdCallback (fd);
        ::close (fd);
    }

    const int fd;
};
} // namespace

// The loop calls every callback that was due when a turn began, also one whose owner went earlier
// in that turn, as a plug-in's run loop does after its editor is removed: the instance it belongs
// to must still be there.
TEST (PlaygroundInstanceRetirer, AnInstanceOutlivesTheTurnThatRetiredIt)
{
    // In the program the page's events come first in a turn, the retirer's wake-up after them and
    // a plug-in's descriptors last: they are made in that order, and the loop follows the numbers.
    auto alive = std::make_shared<bool> (false);
    auto instance = std::make_unique<PlaygroundWatchedInstance> (alive);
    std::unique_ptr<PlaygroundInstanceRetirer> retirer;
    PlaygroundReadyDescriptor retiring ([&] { retirer->retire (std::move (instance)); });
    retirer = std::make_unique<PlaygroundInstanceRetirer>();
    std::vector<bool> seen;
    PlaygroundReadyDescriptor reading ([&] { seen.push_back (*alive); });
    ASSERT_LT (retiring.fd, reading.fd);

    // One handed over before, so the retirer's wake-up is due in the same turn too.
    auto earlierAlive = std::make_shared<bool> (false);
    retirer->retire (std::make_unique<PlaygroundWatchedInstance> (earlierAlive));
    EXPECT_TRUE (*earlierAlive);

    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! seen.empty(); }));
    EXPECT_EQ (instance, nullptr);
    EXPECT_TRUE (seen[0]) << "deleted within the turn that retired it";

    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! *alive && ! *earlierAlive; }));
    EXPECT_EQ (retirer->getNumWaiting(), 0);
}

TEST (PlaygroundInstanceRetirer, WhatIsLeftGoesWithTheRetirer)
{
    auto alive = std::make_shared<bool> (false);
    {
        PlaygroundInstanceRetirer retirer;
        retirer.retire (std::make_unique<PlaygroundWatchedInstance> (alive));
        retirer.retire (nullptr);
        EXPECT_EQ (retirer.getNumWaiting(), 1);
        EXPECT_TRUE (*alive);
    }
    EXPECT_FALSE (*alive);
}
