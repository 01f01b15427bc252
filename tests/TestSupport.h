#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <string>

namespace TestSupport
{
/** Points HOME, XDG_CONFIG_HOME and TMPDIR at a fresh folder and the update feed at a closed
    port; a test process's main calls it first. */
void makeFreshHome();

/** Deletes the folder makeFreshHome made. */
void removeFreshHome();

/** The fresh folder that HOME, XDG_CONFIG_HOME and TMPDIR point at for this test process. */
juce::File testHome();

/** Marks a test suite, or one "Suite.Test", whose windows need the X display to themselves: on
    the display the other test processes share, its keyboard focus or the pixels it reads back from
    the screen can be another process's. Called at namespace scope of the test file. */
bool needsOwnDisplay (const char* suiteOrTest);

/** When the gtest filter names one marked test (as ctest runs each), or KAVRINO_TEST_OWN_DISPLAY
    is 1 (a whole runner in one process, whose windows live long beside other processes'), starts a
    private X server and points DISPLAY at it; main calls it before JUCE opens the display. Stays
    on the shared display when the server cannot start. */
void startOwnDisplayIfNeeded (const std::string& gtestFilter);

/** Ends the server startOwnDisplayIfNeeded started, if any. */
void stopOwnDisplay();

/** Runs the message loop for up to the given time, so that async updates and timers fire. */
void pumpMessages (int milliseconds);

/** Runs the message loop in short slices until the condition holds or the bound passes; true when it held. */
bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 10000);

/** Checks the condition every millisecond, without a message loop, until it holds or the bound passes. */
bool waitUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 10000);

/** The file's bytes as they are on disk; empty when it cannot be read. */
std::string fileBytes (const juce::File& file);

/** An empty folder at the path below testHome(), emptied first when it exists. */
juce::File freshFolder (const juce::String& relativePath);

/** The bytes the stream gives; "<none>" for no stream. */
std::string readAll (std::unique_ptr<juce::InputStream> stream);

/** The file's text after the first start bytes; empty when it is not longer than that. */
juce::String textAfter (const juce::File& file, juce::int64 start);

/** A child process run to its end (30 s at most), its output captured. */
struct ProcessResult
{
    bool started = false;
    juce::uint32 exitCode = 0;
    juce::String output;
};

ProcessResult runProcess (const juce::StringArray& arguments);

/** Held while a test writes and reads the X clipboard: the test processes share one display,
    so another process could take the clipboard in between. */
class ClipboardLock
{
public:
    ClipboardLock();
    ~ClipboardLock();

private:
    int fd = -1;
};
} // namespace TestSupport
