#pragma once

#include <juce_core/juce_core.h>

/**
    Opens a plug-in in the host program first ("KavrinoPlaygroundHost --probe <plug-in>": load,
    prepare, one block, exit), so that one that crashes or hangs takes the child down and never
    the program.
*/
namespace PlaygroundPluginProbe
{
enum class Outcome
{
    /** The child ran to its end; the plug-in may still have refused to load or prepare,
        which the program's own load then reports safely. */
    survived,
    /** The child crashed, hung past the time limit, or could not be started. */
    failed
};

/** The host program: beside the running program, else the one this build made. */
juce::File defaultProgram();

/** The host program beside the given program file when it is there (the build stages it beside
    the program), else the one this build made; the file beside it when neither exists. */
juce::File programBeside (const juce::File& program);

/** Runs the probe on the bundle and waits at most timeLimitMs. */
Outcome probe (const juce::File& program, const juce::String& bundlePath, int timeLimitMs);
} // namespace PlaygroundPluginProbe
