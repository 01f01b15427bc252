// The program's start as a user sees it: from starting the process until its main window is shown
// and answers. A first start runs in a fresh HOME; a later start in a HOME that one start, closed
// normally, has filled. It needs a display without a window manager (Xvfb):
//   taskset -c 3 xvfb-run -a -s "-screen 0 1920x1080x24 +xinerama" ./build/bench/ProgramStartBenchmark
// The main window answers when, sent WM_TAKE_FOCUS, it takes the keyboard focus: only the running
// message loop does that. KAVRINO_START_PROGRAM names another program to start.
#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
using Clock = std::chrono::steady_clock;

// A start that takes longer than this is reported as failed rather than waited for.
constexpr double startTimeoutSeconds = 120.0;
constexpr double quitTimeoutSeconds = 30.0;

juce::File startProgram()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("KAVRINO_START_PROGRAM", {});
    return fromEnvironment.isNotEmpty() ? juce::File (fromEnvironment) : juce::File (KAVRINO_PROGRAM);
}

/** A HOME of its own, laid out as the tests' fresh HOME, removed at the end. */
struct StartHome
{
    StartHome()
    {
        char pattern[] = "/tmp/kavrino-start-XXXXXX";
        if (const char* made = mkdtemp (pattern))
            folder = juce::File (made);
        folder.getChildFile (".config").createDirectory();
        folder.getChildFile ("tmp").createDirectory();
    }
    ~StartHome() { folder.deleteRecursively(); }

    std::vector<std::string> environment() const
    {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e)
        {
            const juce::String entry (*e);
            const auto name = entry.upToFirstOccurrenceOf ("=", false, false);
            if (name != "HOME" && name != "XDG_CONFIG_HOME" && name != "TMPDIR" &&
                name != "KAVRINO_UPDATE_FEED" && name != "KAVRINO_KELLSMARKET_BASE")
                env.push_back (*e);
        }
        env.push_back ("HOME=" + folder.getFullPathName().toStdString());
        env.push_back ("XDG_CONFIG_HOME=" + folder.getChildFile (".config").getFullPathName().toStdString());
        env.push_back ("TMPDIR=" + folder.getChildFile ("tmp").getFullPathName().toStdString());
        // The update check and the home page's catalogue stay on this machine.
        env.push_back ("KAVRINO_UPDATE_FEED=http://127.0.0.1:9/repos/none/releases/latest");
        env.push_back ("KAVRINO_KELLSMARKET_BASE=http://127.0.0.1:9");
        return env;
    }

    juce::File folder;
};

class StartWatcher
{
public:
    StartWatcher()
        : display (XOpenDisplay (nullptr))
    {
        if (display == nullptr)
            return;

        root = DefaultRootWindow (display);
        pidAtom = XInternAtom (display, "_NET_WM_PID", False);
        protocolsAtom = XInternAtom (display, "WM_PROTOCOLS", False);
        takeFocusAtom = XInternAtom (display, "WM_TAKE_FOCUS", False);
        deleteAtom = XInternAtom (display, "WM_DELETE_WINDOW", False);
        XSelectInput (display, root, SubstructureNotifyMask);
        XSync (display, False);
    }

    ~StartWatcher()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    bool hasDisplay() const { return display != nullptr; }

    /** Starts the program in the HOME and returns the seconds until its main window answered, or a
        negative figure with the reason in error. The program is left running. */
    double start (const StartHome& home, juce::String& error)
    {
        XSync (display, True);
        XSetInputFocus (display, None, RevertToNone, CurrentTime);
        XSync (display, False);

        const auto env = home.environment();
        std::vector<char*> envp;
        for (const auto& e : env)
            envp.push_back (const_cast<char*> (e.c_str()));
        envp.push_back (nullptr);

        const auto path = startProgram().getFullPathName().toStdString();
        char* argv[] = { const_cast<char*> (path.c_str()), nullptr };

        const auto began = Clock::now();
        if (posix_spawn (&pid, path.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
        {
            pid = 0;
            error = "cannot start " + juce::String (path);
            return -1.0;
        }

        window = 0;
        bool askedForFocus = false;

        while (secondsSince (began) < startTimeoutSeconds)
        {
            if (exitedEarly())
            {
                error = "the program ended before its window answered";
                return -1.0;
            }

            while (XPending (display) > 0)
            {
                XEvent event;
                XNextEvent (display, &event);

                if (event.type == MapNotify && window == 0 && isMainWindow (event.xmap.window))
                {
                    window = event.xmap.window;
                    XSelectInput (display, window, FocusChangeMask | StructureNotifyMask);
                    // The program takes the focus itself as it shows the window: from here on only
                    // the answer to the request below gives it back.
                    XSetInputFocus (display, None, RevertToNone, CurrentTime);
                    XSync (display, False);
                    sendProtocol (takeFocusAtom);
                    askedForFocus = true;
                }
                else if (event.type == FocusIn && askedForFocus && event.xfocus.window == window &&
                         event.xfocus.detail != NotifyPointer)
                {
                    return secondsSince (began);
                }
            }

            waitForEvents (0.005);
        }

        error = "no answering main window within " + juce::String (startTimeoutSeconds) + " s";
        return -1.0;
    }

    /** Closes the program as its window's close button does, waiting for it to end. */
    void quit()
    {
        if (pid == 0)
            return;

        if (window != 0)
            sendProtocol (deleteAtom);

        const auto began = Clock::now();
        while (! exitedEarly())
        {
            if (secondsSince (began) > quitTimeoutSeconds)
            {
                kill (pid, SIGKILL);
                waitpid (pid, nullptr, 0);
                break;
            }
            usleep (10000);
        }

        pid = 0;
        window = 0;
        XSync (display, True);
    }

private:
    static double secondsSince (Clock::time_point t)
    {
        return std::chrono::duration<double> (Clock::now() - t).count();
    }

    bool exitedEarly()
    {
        int status = 0;
        return pid != 0 && waitpid (pid, &status, WNOHANG) == pid;
    }

    void waitForEvents (double seconds)
    {
        const auto fd = ConnectionNumber (display);
        fd_set fds;
        FD_ZERO (&fds);
        FD_SET (fd, &fds);
        timeval timeout{ 0, (suseconds_t) (seconds * 1.0e6) };
        select (fd + 1, &fds, nullptr, nullptr, &timeout);
    }

    // The program's top-level window of the main window's size; the program's other windows
    // (tooltips, menus) are small or not its own.
    bool isMainWindow (::Window candidate)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;

        if (XGetWindowProperty (display, candidate, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                                &remaining, &data) != Success ||
            data == nullptr)
            return false;

        const auto windowPid = (pid_t) * reinterpret_cast<unsigned long*> (data);
        XFree (data);

        XWindowAttributes attributes;
        return windowPid == pid && XGetWindowAttributes (display, candidate, &attributes) &&
               attributes.width >= 1000 && attributes.height >= 600;
    }

    void sendProtocol (Atom protocol)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocolsAtom;
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long) protocol;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent (display, window, False, NoEventMask, &event);
        XFlush (display);
    }

    Display* display = nullptr;
    ::Window root = 0, window = 0;
    Atom pidAtom = 0, protocolsAtom = 0, takeFocusAtom = 0, deleteAtom = 0;
    pid_t pid = 0;
};

void measureStart (benchmark::State& state, bool firstStart)
{
    StartWatcher watcher;
    if (! watcher.hasDisplay())
    {
        state.SkipWithError ("no display: run it under xvfb-run");
        return;
    }

    std::unique_ptr<StartHome> home;
    juce::String error;

    // A later start finds what one start and a normal close left.
    if (! firstStart)
    {
        home = std::make_unique<StartHome>();
        if (watcher.start (*home, error) < 0.0)
        {
            watcher.quit();
            state.SkipWithError (error.toRawUTF8());
            return;
        }
        watcher.quit();
    }

    for (auto _ : state)
    {
        if (firstStart)
            home = std::make_unique<StartHome>();

        const auto seconds = watcher.start (*home, error);
        watcher.quit();

        if (seconds < 0.0)
        {
            state.SkipWithError (error.toRawUTF8());
            break;
        }
        state.SetIterationTime (seconds);
    }
}

void BM_AppFirstStart (benchmark::State& state) { measureStart (state, true); }
BENCHMARK (BM_AppFirstStart)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);

void BM_AppLaterStart (benchmark::State& state) { measureStart (state, false); }
BENCHMARK (BM_AppLaterStart)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);
} // namespace

BENCHMARK_MAIN();
