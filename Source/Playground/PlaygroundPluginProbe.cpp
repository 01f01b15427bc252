/*
 * Runs a separate host program on a plug-in bundle and turns the way it ended and the text it
 * printed into survived or failed, so that a crash while opening the plug-in stays outside the
 * calling process.
 */
#include "Playground/PlaygroundPluginProbe.h"

#include <Parameters/SafeReaders.h>
#include <System/ProcessRunner.h>

juce::File PlaygroundPluginProbe::defaultProgram() { return programBeside (SafeReaders::executableFile()); }

juce::File PlaygroundPluginProbe::programBeside (const juce::File& program)
{
    const auto beside = program.getSiblingFile ("KavrinoPlaygroundHost");
    if (beside.existsAsFile())
        return beside;

#ifdef KAVRINO_BUILT_PLAYGROUND_HOST
    // Runs from the build tree (tests) find the one built here.
    const juce::File built (KAVRINO_BUILT_PLAYGROUND_HOST);
    if (built.existsAsFile())
        return built;
#endif
    // Returned even though no such file exists; probe then answers failed without starting
    // anything.
    return beside;
}

PlaygroundPluginProbe::Outcome PlaygroundPluginProbe::probe (const juce::File& program,
                                                             const juce::String& bundlePath, int timeLimitMs)
{
    if (! program.existsAsFile())
        return Outcome::failed;

    ProcessRunner::RunOptions options;
    options.timeLimitMs = timeLimitMs;
    options.stopWithCallingThread = false;
    const auto result = ProcessRunner::run ({ program.getFullPathName(), "--probe", bundlePath }, options);

    // The probe's own exit codes are below 128; a signal gives 128 + its number.
    if (! result.started || result.timedOut || result.stopped || result.exitCode < 0 ||
        result.exitCode >= 128)
        return Outcome::failed;

    // An exit code from 1 to 127 does not decide by itself, the printed marker does; 139 (128 +
    // 11) has already failed above.
    return result.output.contains ("probe: ") ? Outcome::survived : Outcome::failed;
}
