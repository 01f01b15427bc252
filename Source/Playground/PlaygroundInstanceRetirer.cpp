#include "Playground/PlaygroundInstanceRetirer.h"

#if JUCE_LINUX
#include <sys/eventfd.h>
#include <unistd.h>
#endif

struct PlaygroundInstanceRetirer::Waiting
{
    using Instances = std::vector<std::unique_ptr<juce::AudioPluginInstance>>;

    /** Handed over since the last wake-up; deleted at the one after the next. */
    Instances fresh;
    /** Deleted at the next wake-up, which a turn that began after they arrived delivers. */
    Instances due;
    int wakeFd = -1;

    void wake() const
    {
#if JUCE_LINUX
        const eventfd_t one = 1;
        [[maybe_unused]] const auto written = ::write (wakeFd, &one, sizeof (one));
#endif
    }

    void wokenUp()
    {
#if JUCE_LINUX
        eventfd_t count = 0;
        [[maybe_unused]] const auto read = ::read (wakeFd, &count, sizeof (count));
#endif
        // A wake-up may come in the very turn that handed an instance over (its byte was written
        // before): only those that waited a whole wake-up go now.
        auto leaving = std::move (due);
        due = std::move (fresh);
        fresh.clear();

        if (! due.empty())
            wake();

        leaving.clear();
    }
};

PlaygroundInstanceRetirer::PlaygroundInstanceRetirer()
    : waiting (std::make_shared<Waiting>())
{
#if JUCE_LINUX
    // Without a message loop nothing would deliver the wake-up: instances then go at once.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;

    waiting->wakeFd = ::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (waiting->wakeFd < 0)
        return;

    // The loop may still call a copy of this callback after we are gone: it holds no pointer to us.
    std::weak_ptr<Waiting> weak (waiting);
    juce::LinuxEventLoop::registerFdCallback (waiting->wakeFd,
                                              [weak] (int)
                                              {
                                                  if (auto alive = weak.lock())
                                                      alive->wokenUp();
                                              });
#endif
}

PlaygroundInstanceRetirer::~PlaygroundInstanceRetirer()
{
#if JUCE_LINUX
    if (waiting->wakeFd >= 0)
    {
        juce::LinuxEventLoop::unregisterFdCallback (waiting->wakeFd);
        ::close (waiting->wakeFd);
    }
#endif
    releaseAll();
}

void PlaygroundInstanceRetirer::retire (std::unique_ptr<juce::AudioPluginInstance> instance)
{
    if (instance == nullptr)
        return;

    if (waiting->wakeFd < 0)
        return; // deleted here, as the instance goes out of scope

    waiting->fresh.push_back (std::move (instance));
    waiting->wake();
}

void PlaygroundInstanceRetirer::releaseAll()
{
    auto leaving = std::move (waiting->due);
    for (auto& instance : waiting->fresh)
        leaving.push_back (std::move (instance));
    waiting->fresh.clear();
    waiting->due.clear();
    leaving.clear();
}

int PlaygroundInstanceRetirer::getNumWaiting() const noexcept
{
    return (int) (waiting->fresh.size() + waiting->due.size());
}
