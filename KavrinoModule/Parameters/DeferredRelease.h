#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <vector>

/**
    Keeps objects that the audio thread may still be reading alive until it has let go.

    The audio thread wraps every block in a ScopedAudioRead and fetches its pointers
    (for example the selected preset) inside it, never keeping them across blocks. The
    message thread first unlinks an object, so no new block can reach it, then hands it
    to retire(): it is deleted at once when no block is in progress, otherwise on the
    message thread as soon as one has been seen to end.
*/
class DeferredRelease : private juce::Timer
{
public:
    /** The one instance of the process. */
    static DeferredRelease& getInstance();

    /** Marks a block of audio-thread reads. Lock-free and allocation-free. */
    class ScopedAudioRead
    {
    public:
        ScopedAudioRead() noexcept;
        ~ScopedAudioRead() noexcept;

    private:
        JUCE_DECLARE_NON_COPYABLE (ScopedAudioRead)
    };

    /** Deletes the object once no audio block can still see it. Message thread only. */
    template <typename Type> void retire (std::unique_ptr<Type> object)
    {
        if (object != nullptr)
            retireHolder (std::make_unique<Holder<Type>> (std::move (object)));
    }

    /** Deletes what may be deleted now; returns the number of objects still waiting. */
    size_t collect();

    /** True while an audio block holds a ScopedAudioRead. */
    bool isAudioReadInProgress() const noexcept;

private:
    struct HolderBase
    {
        virtual ~HolderBase() = default;
    };

    template <typename Type> struct Holder : HolderBase
    {
        explicit Holder (std::unique_ptr<Type> o)
            : object (std::move (o))
        {
        }
        std::unique_ptr<Type> object;
    };

    DeferredRelease() = default;
    void retireHolder (std::unique_ptr<HolderBase> holder);
    void timerCallback() override;

    std::atomic<int> activeReads{ 0 };
    std::vector<std::unique_ptr<HolderBase>> waiting;
};
