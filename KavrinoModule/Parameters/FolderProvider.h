#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <mutex>

/**
    A folder that the program tells the shared module about at start-up: it holds the
    function that finds the folder. Declare instances as function-local statics, so that
    code running during static initialisation finds them built.
*/
class FolderProvider
{
public:
    /** Installs the function; an empty function removes it. Safe from any thread. */
    void set (std::function<juce::File()> newProvider)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        provider = std::move (newProvider);
    }

    /** What the installed function returns, or fallback() when none is installed. */
    template <typename Fallback> juce::File get (Fallback&& fallback) const
    {
        std::function<juce::File()> current;

        {
            const std::lock_guard<std::mutex> lock (mutex);
            current = provider;
        }

        // Called outside the lock: the provider may do file work of its own.
        return current ? current() : fallback();
    }

private:
    mutable std::mutex mutex;
    std::function<juce::File()> provider;
};
