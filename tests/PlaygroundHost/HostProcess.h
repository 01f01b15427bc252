#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

/**
    The built host program, started as a child process with arguments and a working folder.
    It inherits the test's environment (and so its fresh HOME); its output goes to a log file.
    A child still running when this object goes is killed.
*/
class HostProcess
{
public:
    HostProcess() = default;
    ~HostProcess();

    /** The built program's file. */
    static juce::File programFile();

    /** Starts the program; false when it could not be started. */
    bool start (const juce::StringArray& arguments, const juce::File& workingDirectory,
                const juce::File& outputLog);

    /** True while the child has not exited. */
    bool isRunning();

    /** Sends an interrupt (what Ctrl+C does) and waits for the exit. Returns the exit status,
        or -1 when the child was killed by a signal or had to be killed after the time-out. */
    int interruptAndWait (int timeoutMilliseconds);

private:
    bool reap (bool block);

    pid_t pid = -1;
    bool exited = false;
    int rawStatus = 0;

    JUCE_DECLARE_NON_COPYABLE (HostProcess)
};
