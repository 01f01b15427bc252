#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <utility>
#include <vector>

/**
    The process-wide registry of log listeners. It also works out the per-day log
    file: "kavrinoLog" + month + day + ".md" in the "Log" folder beside the
    application state file.

    The one instance is created on first use and lives to the end of the process.
*/
class KLog
{
public:
    /** Log levels; any level above warning counts as an error. */
    enum Level
    {
        debugLevel = 0,
        statusLevel = 1,
        warningLevel = 2,
        errorLevel = 3
    };

    /** The name of a level: "Debug", "Status", "Warning", or "Error" for any other value. */
    static juce::String getLevelName (int level);

    /** One logged message with its level. */
    using LogEntry = std::pair<juce::String, int>;

    /**
        The base of every log listener. A listener adds itself to the registry when it
        is built and takes itself out when it is destroyed; the registry never owns it.
    */
    class KLogListener
    {
    public:
        /** Registers this listener, creating the registry if needed. */
        KLogListener();

        /** Removes this listener from the registry. */
        virtual ~KLogListener();

        /** Receives one message with its level (see Level). */
        virtual void logMessage (const juce::String& message, int level) = 0;

        /** Every entry the log has handed to this listener, oldest first. */
        const juce::Array<LogEntry>& getHistory() const noexcept { return messages; }

    protected:
        /** Messages kept by subclasses that want them, with their levels. */
        juce::Array<std::pair<juce::String, int>> messages;

    private:
        friend class KLog;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KLogListener)
    };

    /** Returns the registry; the first call creates it, and a registry not yet
        initialised creates the "Log" folder and an empty day file when they are missing.
    */
    static KLog& getLogFile();

    /** The day file's name for the current local date, e.g. "kavrinoLogDec4.md". */
    static juce::String createLogFileName();

    /** The day file's name for the given time's local date. */
    static juce::String createLogFileName (juce::Time time);

    /** The day file's name, "none" until the registry is initialised. */
    juce::String getLogFileName() const;

    /** The "Log" folder. */
    juce::File getLogFolder() const;

    /** The day file inside the "Log" folder. */
    juce::File getLogFileLocation() const;

    /** True once the folder and the file have been worked out. */
    bool isInitialised() const;

    /** The registered listeners, in registration order. */
    juce::Array<KLogListener*> getListeners() const;

    /** Appends a listener (listeners already register themselves when built). */
    void addListener (KLogListener* listener);

    /** Removes the listener's first occurrence; the others keep their order. */
    void removeListener (KLogListener* listener);

    //==============================================================================
    /**
        Appends "<ISO 8601 local time> [<level name>] <message>" to the day file, echoes the bare
        message to standard output when asked, then tells the listeners. Holds the message-thread
        lock for the whole call, blocking until it is granted.
    */
    static void log (const juce::String& message, int level, bool echo);

    /** Appends "#<message> | Level: <level name>" and a blank line, without a time, then tells the listeners.
     */
    static void logHeading (const juce::String& message, int level, bool echo);

    /** Under the message-thread lock: adds (message, level) to each listener's history, then calls it. */
    static void notifyListeners (const juce::String& message, int level);

    /** Appends one entry to a listener's history. */
    static void addHistoryEntry (KLogListener& listener, const juce::String& message, int level);

    /** Works out the folder and the day file of the given registry and marks it initialised. */
    static void initialise (KLog& state);

    /** Renames the day file to the name (made a legal file name) plus ".md", creating it when missing. */
    static void setLogFileName (const juce::String& name);

    /** As setLogFileName, but takes the name as it is. */
    static void setLogFileNameUnchecked (const juce::String& name);

    /** The level behind the first "| Level: " of a line (3 when there is none or it is unknown). */
    static int parseLevel (const juce::String& line);

    /** The message and level of a logged line. */
    static LogEntry parseEntry (const juce::String& line);

    /** The level of a level name: exact names only, anything else is an error. */
    static int levelFromName (const juce::String& name);

    /** Debug lines are not written anywhere. */
    static void logDebug (const juce::String& message, int level, bool echo);

private:
    KLog() = default;

    void initialise();
    void pointLogFileAt (const juce::String& fileName);
    static void appendToLogFile (const juce::String& text);

    juce::CriticalSection lock;
    juce::String logFileName{ "none" };
    juce::File logFolder;
    juce::File logFile;
    bool initialised = false;
    juce::Array<KLogListener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KLog)
};

//==============================================================================
/**
    Follows a log file. It remembers the file's size when made and polls every 50 ms; how new
    lines are read and handed on is up to a derived class.
*/
class LogFileListener : public juce::AsyncUpdater, public juce::Timer
{
public:
    explicit LogFileListener (const juce::File& fileToFollow);
    ~LogFileListener() override;

    void handleAsyncUpdate() override {}

    /** Called by a derived class when it has read new lines of the file. */
    virtual void newLinesRead (const juce::StringArray& lines) = 0;

    void timerCallback() override {}

    /** True when the followed file exists as a file. */
    bool logFileExists() const;

    const juce::File& getFile() const noexcept { return file; }
    juce::int64 getInitialSize() const noexcept { return initialSize; }

protected:
    juce::File file;
    juce::int64 initialSize = 0;
    juce::StringArray newLines;
    juce::StringArray readLines;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogFileListener)
};

//==============================================================================
/*
    Append-only trace files of the sample engine, in "Kavrino"/"Logs" directly under
    the user application data folder. Each call is one open-append-close; the folder
    is created again when it has gone. Lines end in CR LF on disk. Failures are ignored.
*/

/** The folder of the trace files: "Kavrino"/"Logs" under the user application data folder. */
juce::File getTraceFolder();

/** Appends "<time> - <text>" to the trace file of that name in getTraceFolder(); failures are ignored. */
void appendTraceFileLine (const juce::String& fileName, const juce::String& text,
                          juce::Time when = juce::Time::getCurrentTime());

/** Appends "<time> - <text>" to "KavrinoSamplerReloadTrace.txt". */
void appendSamplerReloadTrace (const juce::String& text, juce::Time when = juce::Time::getCurrentTime());

/** A trace line and the time it was made. */
using TraceLine = std::pair<juce::String, juce::Time>;

/** Appends each "<time> - <text>" to "KavrinoSamplerReloadTrace.txt" in one write, in order. */
void appendSamplerReloadTraces (const std::vector<TraceLine>& lines);

/** Appends "<time> - [SYNTH] Found Sound for Note <note>" to the crash trace "PluginCrashTrace.txt". */
void appendNoteOnTrace (int midiNoteNumber, juce::Time when = juce::Time::getCurrentTime());

/** Appends "<time> - [SAMPLER] <text>" to the crash trace "PluginCrashTrace.txt". */
void appendSampleLoadingTrace (const juce::String& text, juce::Time when = juce::Time::getCurrentTime());

/** Appends each "<time> - [SAMPLER] <text>" to the crash trace in one write, in order. */
void appendSampleLoadingTraces (const std::vector<TraceLine>& lines);
