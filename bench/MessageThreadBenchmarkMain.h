#pragma once

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

/** A benchmark's main when what it measures runs timers, repaints or tree listeners: JUCE's GUI
    set-up, with this thread as the message thread, around the benchmark run. */
inline int runBenchmarksOnTheMessageThread (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
