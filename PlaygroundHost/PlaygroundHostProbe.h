#pragma once

#include <juce_core/juce_core.h>

/**
    The probe run: "KavrinoPlaygroundHost --probe <plug-in>" loads the plug-in, prepares it,
    processes one block and exits, without a window. The authoring program runs it before it
    opens a module in its own process, so a plug-in that crashes or hangs takes only the probe
    down.

    Exit codes: probeOk; probeNoType when the file yields no plug-in type; probeNoInstance when
    no instance could be made; probeThrew when preparing or processing threw. A crash ends the
    process by its signal.
*/
namespace PlaygroundHostProbe
{
inline constexpr const char* argument = "--probe";

enum ExitCode
{
    probeOk = 0,
    probeUsage = 1,
    probeNoType = 2,
    probeNoInstance = 3,
    probeThrew = 4
};

/** True when the arguments (after the program's name) ask for a probe. */
bool isProbeCommand (const juce::StringArray& arguments);

/** Runs the probe on the plug-in named after the probe argument; prints one line saying how it
    went and returns the exit code. Needs JUCE's GUI side to be initialised. */
int run (const juce::StringArray& arguments);
} // namespace PlaygroundHostProbe
