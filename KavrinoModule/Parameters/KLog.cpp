/*
 * Writes log lines to a day file and passes them to registered listeners, and separately appends
 * to the trace files of the sample engine. The KLog calls reach one shared instance through
 * getLogFile(), which sets up the folder and file on first use. A message goes to the file first,
 * then to standard output if asked, then to the listeners' histories and callbacks. The registry's
 * lock guards the file name, the paths and the listener list. The trace functions need none of
 * this and open their file anew for each write.
 */
#include "KLog.h"

#include "AppDataLocation.h"

#include <iostream>

juce::String KLog::getLevelName (int level)
{
    switch (level)
    {
        case debugLevel:
            return "Debug";
        case statusLevel:
            return "Status";
        case warningLevel:
            return "Warning";
        default:
            return "Error";
    }
}

//==============================================================================
KLog::KLogListener::KLogListener() { KLog::getLogFile().addListener (this); }

KLog::KLogListener::~KLogListener() { KLog::getLogFile().removeListener (this); }

//==============================================================================
KLog& KLog::getLogFile()
{
    // A function-local static is constructed once even when several threads arrive together; the
    // lock then lets one of them run initialise() while the others wait.
    static KLog instance;

    const juce::ScopedLock sl (instance.lock);

    if (! instance.initialised)
        instance.initialise();

    return instance;
}

juce::String KLog::createLogFileName() { return createLogFileName (juce::Time::getCurrentTime()); }

juce::String KLog::createLogFileName (juce::Time time)
{
    // The name holds no year, so 4 December gives kavrinoLogDec4.md in any year, and an existing
    // file of that name is continued.
    return "kavrinoLog" + time.getMonthName (true) + juce::String (time.getDayOfMonth()) + ".md";
}

// Expects the caller to hold the lock. The date is read here and not per message, so a process
// running past midnight stays with the file it started with.
void KLog::initialise()
{
    logFolder = locateAppDataFile().getParentDirectory().getChildFile ("Log");

    if (! logFolder.isDirectory())
        logFolder.createDirectory();

    logFileName = createLogFileName();
    logFile = logFolder.getChildFile (logFileName);

    if (! logFile.existsAsFile())
        logFile.create();

    initialised = true;
}

juce::String KLog::getLogFileName() const
{
    const juce::ScopedLock sl (lock);
    return logFileName;
}

juce::File KLog::getLogFolder() const
{
    const juce::ScopedLock sl (lock);
    return logFolder;
}

juce::File KLog::getLogFileLocation() const
{
    const juce::ScopedLock sl (lock);
    return logFile;
}

bool KLog::isInitialised() const
{
    const juce::ScopedLock sl (lock);
    return initialised;
}

juce::Array<KLog::KLogListener*> KLog::getListeners() const
{
    const juce::ScopedLock sl (lock);
    return listeners;
}

void KLog::addListener (KLogListener* listener)
{
    const juce::ScopedLock sl (lock);
    // Duplicates are not filtered: a listener added twice is told twice, and removeListener()
    // takes out one entry at a time.
    listeners.add (listener);
}

void KLog::removeListener (KLogListener* listener)
{
    // Waits while another thread is inside notifyListeners(), which keeps this lock for its whole
    // loop. The lock is re-entrant, so a listener can remove itself from within logMessage().
    const juce::ScopedLock sl (lock);
    listeners.removeFirstMatchingValue (listener);
}

//==============================================================================
void KLog::appendToLogFile (const juce::String& text)
{
    // Nothing to report when the file cannot be written: the line is simply lost.
    getLogFile().getLogFileLocation().appendText (text, false, false, "\r\n");
}

void KLog::log (const juce::String& message, int level, bool echo)
{
    // Held from the file write to the last listener, so messages logged from several threads reach
    // both in the same order.
    const juce::MessageManagerLock mml;

    appendToLogFile (juce::Time::getCurrentTime().toISO8601 (true) + " [" + getLevelName (level) + "] " +
                     message + "\n");

    if (echo)
        std::cout << message << std::endl;

    notifyListeners (message, level);
}

void KLog::logHeading (const juce::String& message, int level, bool echo)
{
    // Written before the message-thread lock is taken in notifyListeners(). A heading "Load" at
    // level 1 becomes "#Load | Level: Status", the form parseEntry() takes apart.
    appendToLogFile ("#" + message + " | Level: " + getLevelName (level) + "\n\n");

    if (echo)
        std::cout << message << std::endl;

    notifyListeners (message, level);
}

void KLog::notifyListeners (const juce::String& message, int level)
{
    // The message-thread lock comes first and the registry lock second. In the opposite order this
    // thread could wait for the message thread while that one waits for the registry in
    // addListener().
    const juce::MessageManagerLock mml;
    auto& state = getLogFile();
    const juce::ScopedLock sl (state.lock);

    // A listener may leave the registry while another is being told; only the ones still
    // registered are called.
    const auto snapshot = state.listeners;

    for (auto* listener : snapshot)
    {
        if (! state.listeners.contains (listener))
            continue;

        // Stored before the call, so a listener that reads getHistory() inside logMessage()
        // already finds this message there.
        addHistoryEntry (*listener, message, level);
        listener->logMessage (message, level);
    }
}

void KLog::addHistoryEntry (KLogListener& listener, const juce::String& message, int level)
{
    listener.messages.add ({ message, level });
}

void KLog::initialise (KLog& state)
{
    const juce::ScopedLock sl (state.lock);
    // Runs even when the registry is already initialised, so it moves on to the current day's file
    // and replaces a name set by setLogFileName().
    state.initialise();
}

// Needs logFolder to be set, which holds because both callers come through getLogFile().
void KLog::pointLogFileAt (const juce::String& fileName)
{
    const juce::ScopedLock sl (lock);

    logFileName = fileName;
    logFile = logFolder.getChildFile (logFileName);

    if (! logFile.existsAsFile())
        logFile.create();
}

void KLog::setLogFileName (const juce::String& name)
{
    // Characters not allowed in file names are dropped, so "a/b" becomes "ab.md".
    getLogFile().pointLogFileAt (juce::File::createLegalFileName (name) + ".md");
}

void KLog::setLogFileNameUnchecked (const juce::String& name) { getLogFile().pointLogFileAt (name + ".md"); }

int KLog::levelFromName (const juce::String& name)
{
    // The comparison is exact, so "debug" or a name with a trailing space counts as an error.
    if (name == "Debug")
        return debugLevel;
    if (name == "Status")
        return statusLevel;
    if (name == "Warning")
        return warningLevel;
    return errorLevel;
}

int KLog::parseLevel (const juce::String& line)
{
    const auto marker = juce::String ("| Level: ");

    if (line.indexOfIgnoreCase (marker) < 0)
        return errorLevel;

    // For "#Load | Level: Status" this leaves "Status", giving 1. The marker is matched in any
    // case, the level name is not.
    return levelFromName (
        line.fromFirstOccurrenceOf (marker, false, true).upToFirstOccurrenceOf ("\n", false, false));
}

KLog::LogEntry KLog::parseEntry (const juce::String& line)
{
    // From "#Load | Level: Status" this keeps "#Load ", and the step below cuts it to "Load ",
    // with the space before the bar still attached.
    auto message = line.containsChar ('|') ? line.upToFirstOccurrenceOf ("| Level", false, true)
                                           : line.upToFirstOccurrenceOf (" Level", false, false);

    if (message.containsChar ('#'))
        message = message.fromLastOccurrenceOf ("#", false, false);

    return { message, parseLevel (line) };
}

void KLog::logDebug (const juce::String&, int, bool) {}

//==============================================================================
LogFileListener::LogFileListener (const juce::File& fileToFollow)
    : file (fileToFollow)
    , initialSize (fileToFollow.existsAsFile() ? fileToFollow.getSize() : 0)
{
    // A file that does not exist yet was recorded above with size 0; polling starts regardless.
    startTimer (50);
}

LogFileListener::~LogFileListener() { stopTimer(); }

bool LogFileListener::logFileExists() const { return file.existsAsFile(); }

//==============================================================================
namespace
{
void appendTraceLine (const juce::String& fileName, const juce::String& line)
{
    const auto folder = getTraceFolder();

    if (! folder.isDirectory())
        folder.createDirectory();

    // UTF-8 without a byte-order mark; every "\n" goes to disk as "\r\n".
    folder.getChildFile (fileName).appendText (line + "\n", false, false, "\r\n");
}

// Date, time, seconds and 24-hour clock are switched on. There are no milliseconds, so lines made
// within one second carry the same stamp.
juce::String traceTime (juce::Time when) { return when.toString (true, true, true, true); }

void appendTraceLines (const juce::String& fileName, const std::vector<TraceLine>& lines,
                       const juce::String& prefix)
{
    // Without this an empty batch would still append a blank line.
    if (lines.empty())
        return;

    juce::MemoryOutputStream text;

    for (const auto& line : lines)
        text << traceTime (line.second) << " - " << prefix << line.first << "\n";

    // The last line break is dropped because appendTraceLine() adds one; two lines thus end in
    // exactly two breaks.
    appendTraceLine (fileName, text.toString().dropLastCharacters (1));
}

const char* const samplerReloadTraceName = "KavrinoSamplerReloadTrace.txt";
const char* const crashTraceName = "PluginCrashTrace.txt";
} // namespace

juce::File getTraceFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Kavrino")
        .getChildFile ("Logs");
}

void appendTraceFileLine (const juce::String& fileName, const juce::String& text, juce::Time when)
{
    appendTraceLine (fileName, traceTime (when) + " - " + text);
}

void appendSamplerReloadTrace (const juce::String& text, juce::Time when)
{
    appendTraceFileLine (samplerReloadTraceName, text, when);
}

void appendSamplerReloadTraces (const std::vector<TraceLine>& lines)
{
    // Gives the same text as calling appendSamplerReloadTrace() per line, but opens the file once.
    appendTraceLines (samplerReloadTraceName, lines, {});
}

void appendNoteOnTrace (int midiNoteNumber, juce::Time when)
{
    appendTraceLine (crashTraceName,
                     traceTime (when) + " - [SYNTH] Found Sound for Note " + juce::String (midiNoteNumber));
}

void appendSampleLoadingTrace (const juce::String& text, juce::Time when)
{
    // Shares its file with the note trace; the [SAMPLER] and [SYNTH] tags tell the lines apart.
    appendTraceLine (crashTraceName, traceTime (when) + " - [SAMPLER] " + text);
}

void appendSampleLoadingTraces (const std::vector<TraceLine>& lines)
{
    appendTraceLines (crashTraceName, lines, "[SAMPLER] ");
}
