// Runs a fuzz target once over files and folders of inputs, without libFuzzer: the builds
// that are not compiled with clang's fuzzer use it to replay the seeds and the reproducers.
//   kavrino_fuzz_replays <target> <file or folder>...
// An input that takes longer than KAVRINO_FUZZ_TIMEOUT seconds (10 by default) is a hang.

#include "FuzzReplayTargets.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC announces its sanitizers with these macros. Clang can also answer through __has_feature,
// tested in a nested #if because a compiler without it could not parse the call.
constexpr bool replaySanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool replaySanitized = true;
#else
constexpr bool replaySanitized = false;
#endif
#else
constexpr bool replaySanitized = false;
#endif

// Returns a pointer into the shared table, or null when no name matches exactly, case included.
const FuzzReplayTarget* replayTargetNamed (const char* name)
{
    for (const auto& target : fuzzReplayTargets)
        if (std::strcmp (target.name, name) == 0)
            return &target;
    return nullptr;
}

// Inputs start at argv[2], after the program and target names. Arguments keep their order, and a
// folder is expanded in place into its regular files at any depth.
std::vector<std::filesystem::path> replayInputsOf (int argc, char** argv)
{
    std::vector<std::filesystem::path> inputs;
    for (int i = 2; i < argc; ++i)
    {
        const std::filesystem::path arg (argv[i]);
        std::error_code error;
        if (std::filesystem::is_directory (arg, error))
        {
            std::vector<std::filesystem::path> found;
            for (const auto& entry : std::filesystem::recursive_directory_iterator (arg, error))
                if (entry.is_regular_file())
                    found.push_back (entry.path());
            // Directory iteration has no specified order; sorting makes runs over the same folder
            // replay alike.
            std::sort (found.begin(), found.end());
            inputs.insert (inputs.end(), found.begin(), found.end());
        }
        else if (std::filesystem::is_regular_file (arg, error))
        {
            inputs.push_back (arg);
        }
        else
        {
            std::fprintf (stderr, "replay: no such input: %s\n", argv[i]);
            std::exit (2);
        }
    }
    return inputs;
}

// Watches from a second thread while the main thread brackets each input with starting and
// finished. A stuck input cannot be interrupted from outside, so a hang ends the whole process.
struct ReplayWatchdog
{
    explicit ReplayWatchdog (double limitSeconds)
        : limit (limitSeconds)
        , thread ([this] { watch(); })
    {
    }

    // The join can wait about 100 ms, until the thread wakes and sees done. Destroying a thread
    // that is still joinable would terminate the program.
    ~ReplayWatchdog()
    {
        done = true;
        thread.join();
    }

    void starting (const std::filesystem::path& input)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        current = input.string();
        started = std::chrono::steady_clock::now();
        // Set last and under the lock, so the watching thread never pairs a running input with the
        // previous one's name or start time.
        running = true;
    }

    void finished() { running = false; }

    void watch()
    {
        while (! done)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
            if (! running)
                continue;
            const std::lock_guard<std::mutex> lock (mutex);
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
            // Checks running again, because the input may have finished between the first check
            // and taking the lock. With a limit of 10, a hang is reported at the first poll past
            // 10 seconds.
            if (running && elapsed.count() > limit)
            {
                std::fprintf (stderr, "replay: hang (over %.0f s) on %s\n", limit, current.c_str());
                std::fflush (stderr);
                // Leaves without running destructors or exit handlers, since the main thread is
                // still inside the target.
                std::_Exit (3);
            }
        }
    }

    const double limit;
    std::mutex mutex;
    std::string current;
    std::chrono::steady_clock::time_point started;
    std::atomic<bool> running{ false }, done{ false };
    // Must stay the last member: members are initialised in declaration order, and the thread uses
    // the others as soon as it starts.
    std::thread thread;
};
} // namespace

int main (int argc, char** argv)
{
    // Unsanitized, an allocation past the fuzzer's limit fails here too (the sanitizers
    // reserve address space of their own, so they get max_allocation_size_mb instead).
    if (! replaySanitized)
    {
        // 3 GiB, as both the soft and the hard limit.
        const rlimit limit{ 3ull << 30, 3ull << 30 };
        ::setrlimit (RLIMIT_DATA, &limit);
    }

    const auto* target = argc > 1 ? replayTargetNamed (argv[1]) : nullptr;
    if (target == nullptr)
    {
        if (argc > 1)
            std::fprintf (stderr, "replay: no target named %s; the targets:\n", argv[1]);
        else
            std::fprintf (stderr, "replay: name a target and its inputs; the targets:\n");
        for (const auto& known : fuzzReplayTargets)
            std::fprintf (stderr, "  %s\n", known.name);
        return 2;
    }

    const auto inputs = replayInputsOf (argc, argv);
    if (inputs.empty())
    {
        std::fprintf (stderr, "replay: no inputs\n");
        return 2;
    }

    const char* timeout = std::getenv ("KAVRINO_FUZZ_TIMEOUT");
    ReplayWatchdog watchdog (timeout != nullptr ? std::atof (timeout) : 10.0);

    for (const auto& input : inputs)
    {
        std::ifstream in (input, std::ios::binary);
        // The extra parentheses stop this from being parsed as a function declaration. An empty
        // file gives a size of 0.
        const std::vector<char> bytes ((std::istreambuf_iterator<char> (in)),
                                       std::istreambuf_iterator<char>());
        // The clock starts after the file is read, so only the target's own time counts.
        watchdog.starting (input);
        target->testOneInput (reinterpret_cast<const uint8_t*> (bytes.data()), bytes.size());
        watchdog.finished();
    }

    // Reached only when no input aborted or hung, as either ends the process earlier.
    std::printf ("replayed %zu inputs\n", inputs.size());
    return 0;
}
