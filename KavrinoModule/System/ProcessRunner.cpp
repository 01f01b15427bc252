#include "ProcessRunner.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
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
    ProcessRunnerSpawnSetup()
    {
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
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

        posix_spawnattr_setflags (&attributes,
                                  POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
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
    std::vector<std::string> strings;

    for (const auto& argument : arguments)
        strings.push_back (argument.toStdString());

    std::vector<char*> argv;

    for (auto& s : strings)
        argv.push_back (s.data());

    argv.push_back (nullptr);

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
                                           argv.data(), environ);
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
