/*
 * Starts the host with posix_spawn and follows it with waitpid. After a start, every check on the
 * child goes through reap, which collects the exit status once and keeps it in rawStatus. No
 * signal is sent once exited is set, because the system may have given the process id to another
 * process.
 */
#include "HostProcess.h"
#include "TestPaths.h"
#include "TestSupport.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

HostProcess::~HostProcess()
{
    if (pid > 0 && ! exited)
    {
        ::kill (pid, SIGKILL);
        // Blocks until the killed child is collected, so that no zombie stays behind.
        reap (true);
    }
}

juce::File HostProcess::programFile() { return juce::File (KAVRINO_PLAYGROUND_HOST_PROGRAM); }

bool HostProcess::start (const juce::StringArray& arguments, const juce::File& workingDirectory,
                         const juce::File& outputLog)
{
    const auto program = programFile().getFullPathName();
    std::vector<std::string> strings{ program.toStdString() };
    for (const auto& argument : arguments)
        strings.push_back (argument.toStdString());

    std::vector<char*> argv;
    // The pointers refer into the strings, so the vector must be complete first: growing it would
    // move them.
    for (auto& s : strings)
        argv.push_back (s.data());
    argv.push_back (nullptr);

    const auto logPath = outputLog.getFullPathName().toStdString();
    const auto cwd = workingDirectory.getFullPathName().toStdString();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // Comes after the open, so that errors follow standard output into the log.
    posix_spawn_file_actions_adddup2 (&actions, 1, 2);
    posix_spawn_file_actions_addchdir_np (&actions, cwd.c_str());

    const auto result = posix_spawn (&pid, strings[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);

    if (result != 0)
    {
        // A failed spawn leaves the id unspecified; -1 marks that there is no child.
        pid = -1;
        return false;
    }

    exited = false;
    return true;
}

bool HostProcess::reap (bool block)
{
    if (pid <= 0 || exited)
        return exited;

    int status = 0;
    if (::waitpid (pid, &status, block ? 0 : WNOHANG) == pid)
    {
        exited = true;
        rawStatus = status;
    }

    return exited;
}

bool HostProcess::isRunning() { return pid > 0 && ! reap (false); }

int HostProcess::interruptAndWait (int timeoutMilliseconds)
{
    if (pid <= 0)
        return -1;

    // A child that has already exited gets no signal, and its stored status is returned.
    if (! exited)
        ::kill (pid, SIGINT);

    TestSupport::waitUntil ([this] { return reap (false); }, timeoutMilliseconds);

    if (! exited)
    {
        ::kill (pid, SIGKILL);
        reap (true);
        return -1;
    }

    return WIFEXITED (rawStatus) ? WEXITSTATUS (rawStatus) : -1;
}
