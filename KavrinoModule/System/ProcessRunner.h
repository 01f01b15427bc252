#pragma once

#include <juce_core/juce_core.h>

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

    // Waited runs with a time limit and captured output come with the native export build.

private:
    ProcessRunner() = delete;
};
