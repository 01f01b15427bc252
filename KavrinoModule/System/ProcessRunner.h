#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/**
    Starts other programs from an argument list. No shell is ever involved: each argument
    reaches the program exactly as given, whatever quotes, spaces or "$(...)" it holds.
*/
class ProcessRunner
{
public:
    /** Starts the program named by the first argument with the others as its arguments and
        does not wait for it. The program runs in a session of its own, with stdin on
        /dev/null and none of this process's other files open, and is handed to the
        system's reaper at once, so no zombie is left behind.

        A first argument without a slash is looked up on PATH. False when there are no
        arguments, the program is not found or it could not be started.
    */
    static bool startDetached (const juce::StringArray& arguments);

    /** The program a name stands for: the name itself when it holds a slash, else the first
        executable regular file of that name in PATH's folders; an empty File when there is
        none. */
    static juce::File findExecutable (const juce::String& name);

    /** How a waited run goes. */
    struct RunOptions
    {
        /** The run is ended (the program and its process group killed) after this long. */
        int timeLimitMs = 300000;

        /** Called on the caller's thread for each piece of output as it arrives, with the
            new text and the whole output so far. */
        std::function<void (const juce::String& newText, const juce::String& outputSoFar)> onOutput;

        /** Called on the caller's thread at least every 100 ms while the run lasts, with the
            milliseconds since the start. */
        std::function<void (juce::int64 elapsedMs)> onTick;

        /** The run is ended early, as at the time limit, when the juce::Thread that waits for it
            is asked to exit: a cancelled export does not wait for its build to finish. */
        bool stopWithCallingThread = true;
    };

    struct RunResult
    {
        bool started = false;
        bool timedOut = false;

        /** Ended early because the waiting thread was asked to exit. */
        bool stopped = false;

        /** The program's exit code; 128 + the signal's number when a signal ended it; -1 when
            it did not start, timed out, was stopped or its end could not be learnt. */
        int exitCode = -1;

        /** Standard output and standard error together, in the order they arrived; what had
            arrived by then when the run timed out. */
        juce::String output;
    };

    /** Runs the program named by the first argument (looked up as startDetached does) and
        waits until it ends or the time limit passes. Its standard output and standard error
        are read while it runs, so a program that writes a lot never stalls on a full pipe.
        Its stdin is /dev/null, and it runs in a process group of its own, which is killed
        when the limit is reached. */
    static RunResult run (const juce::StringArray& arguments, const RunOptions& options);

private:
    ProcessRunner() = delete;
};
