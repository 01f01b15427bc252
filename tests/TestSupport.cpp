#include "TestSupport.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
juce::File& homeFolder()
{
    static juce::File folder;
    return folder;
}
} // namespace

// Each test process gets its own HOME, so nothing touches the real user folder.
void TestSupport::makeFreshHome()
{
    char pattern[] = "/tmp/kavrino-test-XXXXXX";
    const char* made = mkdtemp (pattern);
    if (made == nullptr)
        std::abort();

    homeFolder() = juce::File (made);
    const auto config = homeFolder().getChildFile (".config");
    const auto tmp = homeFolder().getChildFile ("tmp");
    config.createDirectory();
    tmp.createDirectory();
    setenv ("HOME", made, 1);
    setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CACHE_HOME", homeFolder().getChildFile (".cache").getFullPathName().toRawUTF8(), 1);
    setenv ("TMPDIR", tmp.getFullPathName().toRawUTF8(), 1);
    // The program's update check, which every main component starts after 8 s, stays on this
    // machine: a closed port unless a test points it at a stand-in server.
    setenv ("KAVRINO_UPDATE_FEED", "http://127.0.0.1:9/repos/none/releases/latest", 1);
    // So does the home page's catalogue, which every main component fetches, while the settings
    // keep the built-in marketplace address.
    setenv ("KAVRINO_KELLSMARKET_BASE", "http://127.0.0.1:9", 1);
}

juce::File TestSupport::testHome() { return homeFolder(); }

namespace
{
std::set<std::string>& ownDisplayNames()
{
    static std::set<std::string> names;
    return names;
}

pid_t ownDisplayServer = 0;
} // namespace

bool TestSupport::needsOwnDisplay (const char* suiteOrTest)
{
    ownDisplayNames().insert (suiteOrTest);
    return true;
}

void TestSupport::startOwnDisplayIfNeeded (const std::string& gtestFilter)
{
    const auto* asked = std::getenv ("KAVRINO_TEST_OWN_DISPLAY");

    if (asked == nullptr || std::string (asked) != "1")
    {
        const auto dot = gtestFilter.find ('.');
        if (dot == std::string::npos || gtestFilter.find_first_of ("*?:-") != std::string::npos)
            return;

        if (ownDisplayNames().count (gtestFilter) == 0 &&
            ownDisplayNames().count (gtestFilter.substr (0, dot)) == 0)
            return;
    }

    // The server picks a free display number itself and writes it down the pipe once it listens.
    int ready[2];
    if (pipe (ready) != 0)
        return;

    const auto server = fork();
    if (server == 0)
    {
        close (ready[0]);
        const auto quiet = open ("/dev/null", O_WRONLY);
        dup2 (quiet, STDOUT_FILENO);
        dup2 (quiet, STDERR_FILENO);
        const auto fd = std::to_string (ready[1]);
        execlp ("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "+xinerama",
                "-nolisten", "tcp", (char*) nullptr);
        _exit (127);
    }

    close (ready[1]);
    std::string number;
    char c = 0;
    while (server > 0 && read (ready[0], &c, 1) == 1 && c != '\n')
        number += c;
    close (ready[0]);

    if (server <= 0)
        return;

    if (number.empty())
    {
        waitpid (server, nullptr, 0);
        std::fprintf (stderr, "no private X server; the test runs on the shared display\n");
        return;
    }

    ownDisplayServer = server;
    setenv ("DISPLAY", (":" + number).c_str(), 1);
}

void TestSupport::stopOwnDisplay()
{
    if (ownDisplayServer <= 0)
        return;

    kill (ownDisplayServer, SIGTERM);
    waitpid (ownDisplayServer, nullptr, 0);
    ownDisplayServer = 0;
}

void TestSupport::pumpMessages (int milliseconds)
{
    auto* mm = juce::MessageManager::getInstance();
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        mm->runDispatchLoopUntil (5);
}

// Slices of 5 ms, like pumpMessages, so a condition that holds soon ends the wait soon.
bool TestSupport::pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    auto* mm = juce::MessageManager::getInstance();
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return condition();

        mm->runDispatchLoopUntil (5);
    }
    return true;
}

bool TestSupport::waitUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return condition();

        juce::Thread::sleep (1);
    }
    return true;
}

std::string TestSupport::fileBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return std::string (static_cast<const char*> (block.getData()), block.getSize());
}

// JUCE's own recursive delete walks folders with its directory iterator, which reads past a
// file name that is not UTF-8; tests create such names on purpose.
namespace
{
void removeTree (const juce::File& folder)
{
    std::error_code ignored;
    std::filesystem::remove_all (folder.getFullPathName().toStdString(), ignored);
}
} // namespace

juce::File TestSupport::freshFolder (const juce::String& relativePath)
{
    auto folder = homeFolder().getChildFile (relativePath);
    removeTree (folder);
    folder.createDirectory();
    return folder;
}

std::string TestSupport::readAll (std::unique_ptr<juce::InputStream> stream)
{
    if (stream == nullptr)
        return "<none>";

    juce::MemoryBlock block;
    stream->readIntoMemoryBlock (block);
    return std::string (static_cast<const char*> (block.getData()), block.getSize());
}

juce::String TestSupport::textAfter (const juce::File& file, juce::int64 start)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    if ((juce::int64) block.getSize() <= start)
        return {};

    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + start,
                                   (int) ((juce::int64) block.getSize() - start));
}

TestSupport::ProcessResult TestSupport::runProcess (const juce::StringArray& arguments)
{
    ProcessResult result;
    juce::ChildProcess process;
    result.started = process.start (arguments);

    if (result.started)
    {
        result.output = process.readAllProcessOutput();
        process.waitForProcessToFinish (30000);
        result.exitCode = process.getExitCode();
    }

    return result;
}

TestSupport::ClipboardLock::ClipboardLock()
{
    // A fixed path, not below the per-process HOME, so that every test process sees it.
    fd = ::open ("/tmp/kavrino-tests-clipboard.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0)
        ::flock (fd, LOCK_EX);
}

TestSupport::ClipboardLock::~ClipboardLock()
{
    if (fd >= 0)
        ::close (fd);
}

void TestSupport::removeFreshHome() { removeTree (homeFolder()); }
