#pragma once

#include "Export/BuildSearchRoots.h"

#include <functional>

/**
    Runs the native build's CMake steps (configure, then one build per target) through the
    process runner: the command lines, the time limits, the run records beside the build and
    the messages of a step that failed. Runs on the caller's thread and blocks it.
*/
class CMakeStepRunner
{
public:
    /** What a step reports to the build it serves. */
    struct Host
    {
        std::function<void (const juce::String& line)> addDiagnostic;
        std::function<void (double fraction, const juce::String& message)> reportProgress;
        std::function<juce::String()> diagnosticsText;
    };

    static constexpr int defaultConfigureTimeLimitMs = 300000;
    static constexpr int defaultBuildTimeLimitMs = 1200000;

    CMakeStepRunner (BuildSearchRoots roots, Host host);

    /** How long a configure and a target's build may run before they are ended. */
    void setTimeLimits (int configureMs, int buildMs) noexcept;

    /** Configures projectFolder into buildFolder; false with the message in error. */
    bool configure (const juce::File& projectFolder, const juce::File& buildFolder, juce::String& error);

    /** Builds one target of the configured buildFolder, reporting progress within [start, end];
        false with the message in error. */
    bool build (const juce::File& buildFolder, const juce::String& target, double startFraction,
                double endFraction, juce::String& error);

private:
    BuildSearchRoots roots;
    Host host;
    int configureTimeLimitMs = defaultConfigureTimeLimitMs;
    int buildTimeLimitMs = defaultBuildTimeLimitMs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CMakeStepRunner)
};
