#include "ProcessRunner.h"
#include "Utf8ChunkDecoder.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
bool processRunnerIsExecutableFile (const juce::String& path)
{
    struct stat info
    {
    };
    const auto bytes = path.toStdString();
    return ::stat (bytes.c_str(), &info) == 0 && S_ISREG (info.st_mode) &&
           ::access (bytes.c_str(), X_OK) == 0;
}

/** The file actions and attributes of the detached program, made before the fork: the
    forked child may only make async-signal-safe calls. */
struct ProcessRunnerSpawnSetup
{
    /** With outputFd, the program's stdout and stderr go there and it gets a process group
        of its own; without, it gets a session of its own. */
    explicit ProcessRunnerSpawnSetup (int outputFd = -1)
    {
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

        if (outputFd >= 0)
        {
            posix_spawn_file_actions_adddup2 (&actions, outputFd, STDOUT_FILENO);
            posix_spawn_file_actions_adddup2 (&actions, outputFd, STDERR_FILENO);
        }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
        // Devices, sockets and project files of this process stay here.
        posix_spawn_file_actions_addclosefrom_np (&actions, STDERR_FILENO + 1);
#endif

        posix_spawnattr_init (&attributes);
        sigset_t noSignals;
        sigemptyset (&noSignals);
        posix_spawnattr_setsigmask (&attributes, &noSignals);

        // What this process ignores or handles must not carry over into the program.
        sigset_t defaults;
        sigemptyset (&defaults);
        for (const auto signal :
             { SIGPIPE, SIGCHLD, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2 })
            sigaddset (&defaults, signal);
        posix_spawnattr_setsigdefault (&attributes, &defaults);

        if (outputFd >= 0)
            posix_spawnattr_setpgroup (&attributes, 0);

        posix_spawnattr_setflags (&attributes, (outputFd >= 0 ? POSIX_SPAWN_SETPGROUP : POSIX_SPAWN_SETSID) |
                                                   POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }

    ~ProcessRunnerSpawnSetup()
    {
        posix_spawnattr_destroy (&attributes);
        posix_spawn_file_actions_destroy (&actions);
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;

    JUCE_DECLARE_NON_COPYABLE (ProcessRunnerSpawnSetup)
};

/** The argument strings and the argv array pointing into them. */
struct ProcessRunnerArgv
{
    explicit ProcessRunnerArgv (const juce::StringArray& arguments)
    {
        for (const auto& argument : arguments)
            strings.push_back (argument.toStdString());

        for (auto& s : strings)
            pointers.push_back (s.data());

        pointers.push_back (nullptr);
    }

    std::vector<std::string> strings;
    std::vector<char*> pointers;
};

int processRunnerExitCodeOf (int status)
{
    if (WIFEXITED (status))
        return WEXITSTATUS (status);

    if (WIFSIGNALED (status))
        return 128 + WTERMSIG (status);

    return -1;
}

/** Waits for the child without hanging; true once it has ended (or cannot be waited for). */
bool processRunnerReap (pid_t child, int& exitCode)
{
    int status = 0;
    pid_t waited = 0;

    do
        waited = ::waitpid (child, &status, WNOHANG);
    while (waited < 0 && errno == EINTR);

    if (waited == child)
    {
        exitCode = processRunnerExitCodeOf (status);
        return true;
    }

    // With SIGCHLD ignored the system reaps the child itself and its status is lost: it has
    // ended once it is gone.
    if (waited < 0 && errno == ECHILD && ::kill (child, 0) != 0 && errno == ESRCH)
    {
        exitCode = -1;
        return true;
    }

    return false;
}
} // namespace

juce::File ProcessRunner::findExecutable (const juce::String& name)
{
    if (name.isEmpty())
        return {};

    if (name.containsChar ('/'))
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (name);
        return processRunnerIsExecutableFile (file.getFullPathName()) ? file : juce::File();
    }

    const auto searchPath =
        juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/local/bin:/usr/bin:/bin");

    // Empty and relative entries would search the current folder: they are skipped.
    for (const auto& folder : juce::StringArray::fromTokens (searchPath, ":", ""))
    {
        if (! folder.startsWithChar ('/'))
            continue;

        const auto candidate = juce::File (folder).getChildFile (name);

        if (processRunnerIsExecutableFile (candidate.getFullPathName()))
            return candidate;
    }

    return {};
}

bool ProcessRunner::startDetached (const juce::StringArray& arguments)
{
    if (arguments.isEmpty())
        return false;

    const auto program = findExecutable (arguments[0]);

    if (program == juce::File())
        return false;

    const auto programPath = program.getFullPathName().toStdString();
    ProcessRunnerArgv argv (arguments);
    ProcessRunnerSpawnSetup setup;

    // The program is started by a short-lived middle process, so it is never our child: the
    // system reaps it when it ends, and this process never waits for it.
    const auto middle = ::fork();

    if (middle < 0)
        return false;

    if (middle == 0)
    {
        pid_t started = 0;
        const auto result = ::posix_spawn (&started, programPath.c_str(), &setup.actions, &setup.attributes,
                                           argv.pointers.data(), environ);
        ::_exit (result == 0 ? 0 : 127);
    }

    int status = 0;
    pid_t waited = 0;

    do
        waited = ::waitpid (middle, &status, 0);
    while (waited < 0 && errno == EINTR);

    // With SIGCHLD ignored the system reaps the middle process itself and its status is lost.
    if (waited < 0)
        return errno == ECHILD;

    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

ProcessRunner::RunResult ProcessRunner::run (const juce::StringArray& arguments, const RunOptions& options)
{
    RunResult result;

    if (arguments.isEmpty())
        return result;

    const auto program = findExecutable (arguments[0]);

    if (program == juce::File())
        return result;

    int pipeFds[2] = { -1, -1 };

    // Close-on-exec, so programs other threads start meanwhile do not hold the pipe open.
    if (::pipe2 (pipeFds, O_CLOEXEC) != 0)
        return result;

    const auto programPath = program.getFullPathName().toStdString();
    ProcessRunnerArgv argv (arguments);
    pid_t child = 0;
    int spawnResult = 0;

    {
        ProcessRunnerSpawnSetup setup (pipeFds[1]);
        spawnResult = ::posix_spawn (&child, programPath.c_str(), &setup.actions, &setup.attributes,
                                     argv.pointers.data(), environ);
    }

    ::close (pipeFds[1]);

    if (spawnResult != 0)
    {
        ::close (pipeFds[0]);
        return result;
    }

    result.started = true;
    int readFd = pipeFds[0];
    ::fcntl (readFd, F_SETFL, ::fcntl (readFd, F_GETFL) | O_NONBLOCK);

    Utf8ChunkDecoder decoder;
    const auto startMs = juce::Time::getMillisecondCounterHiRes();
    const auto elapsedMs = [startMs]
    { return (juce::int64) (juce::Time::getMillisecondCounterHiRes() - startMs); };

    size_t outputBytes = 0, reservedBytes = 0;
    const auto addText = [&] (const juce::String& text)
    {
        if (text.isEmpty())
            return;

        // Grown in doubling steps: appending piece by piece to a long output would copy it
        // again each time.
        outputBytes += text.getNumBytesAsUTF8();
        if (outputBytes > reservedBytes)
        {
            reservedBytes = std::max (outputBytes, reservedBytes * 2);
            result.output.preallocateBytes (reservedBytes);
        }

        result.output += text;

        if (options.onOutput)
            options.onOutput (text, result.output);
    };

    // Reads what has arrived without waiting; false once the pipe has no writer left.
    const auto drain = [&]
    {
        char buffer[4096];

        for (;;)
        {
            const auto got = ::read (readFd, buffer, 4095);

            if (got > 0)
            {
                addText (decoder.decode (buffer, (size_t) got));
                continue;
            }

            if (got < 0 && errno == EINTR)
                continue;

            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return true;

            // End of output, or an error that leaves nothing more to read.
            ::close (readFd);
            readFd = -1;
            return false;
        }
    };

    // Once the child has been waited for, its number may be another program's: only its
    // group, which lives on while any of its programs does, is signalled then.
    const auto killGroup = [child] (bool childWaitedFor)
    {
        ::kill (-child, SIGKILL);
        if (! childWaitedFor)
            ::kill (child, SIGKILL);
    };

    bool ended = false;
    juce::int64 endedAtMs = 0;

    for (;;)
    {
        if (! ended && processRunnerReap (child, result.exitCode))
        {
            ended = true;
            endedAtMs = elapsedMs();
        }

        // Programs it left behind may still hold the pipe: they get a short grace, then go.
        if (ended && (readFd < 0 || elapsedMs() - endedAtMs > 2000 || elapsedMs() >= options.timeLimitMs))
        {
            if (readFd >= 0)
                killGroup (true);
            break;
        }

        const auto elapsed = elapsedMs();

        if (options.onTick)
            options.onTick (elapsed);

        const bool stopAsked =
            ! ended && options.stopWithCallingThread && juce::Thread::currentThreadShouldExit();

        if (! ended && (elapsed >= options.timeLimitMs || stopAsked))
        {
            killGroup (false);

            int status = 0;
            while (::waitpid (child, &status, 0) < 0 && errno == EINTR)
            {
            }

            result.timedOut = ! stopAsked;
            result.stopped = stopAsked;
            result.exitCode = -1;
            break;
        }

        const auto wait = (int) juce::jlimit<juce::int64> (1, 100, options.timeLimitMs - elapsed);

        if (readFd >= 0)
        {
            pollfd entry{ readFd, POLLIN, 0 };

            if (::poll (&entry, 1, wait) > 0)
                drain();
        }
        else
        {
            ::poll (nullptr, 0, wait);
        }
    }

    // What the killed or ended programs had written before they went.
    if (readFd >= 0)
    {
        drain();

        if (readFd >= 0)
            ::close (readFd);
    }

    addText (decoder.finish());
    return result;
}
