#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Suspends a processor's audio for a scope, unless the caller already did, so a nested use
    never resumes early. Message thread. */
class ScopedProcessingSuspension
{
public:
    explicit ScopedProcessingSuspension (juce::AudioProcessor& p)
        : processor (p)
        , wasSuspended (p.isSuspended())
    {
        if (! wasSuspended)
            processor.suspendProcessing (true);
    }

    ~ScopedProcessingSuspension()
    {
        if (! wasSuspended)
            processor.suspendProcessing (false);
    }

private:
    juce::AudioProcessor& processor;
    const bool wasSuspended;

    JUCE_DECLARE_NON_COPYABLE (ScopedProcessingSuspension)
};
