#pragma once

#include <juce_core/juce_core.h>

#include <utility>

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

    protected:
        /** Messages kept by subclasses that want them, with their levels. */
        juce::Array<std::pair<juce::String, int>> messages;

    private:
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

private:
    KLog() = default;

    void initialise();
    void addListener (KLogListener* listener);
    void removeListener (KLogListener* listener);

    juce::CriticalSection lock;
    juce::String logFileName { "none" };
    juce::File logFolder;
    juce::File logFile;
    bool initialised = false;
    juce::Array<KLogListener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KLog)
};

//==============================================================================
/*
    Append-only trace files of the sample engine, in "Kavrino"/"Logs" directly under
    the user application data folder. Each call is one open-append-close; the folder
    is created again when it has gone. Lines end in CR LF on disk. Failures are ignored.
*/

/** The folder of the trace files: "Kavrino"/"Logs" under the user application data folder. */
juce::File getTraceFolder();

/** Appends "<time> - <text>" to "KavrinoSamplerReloadTrace.txt". */
void appendSamplerReloadTrace (const juce::String& text, juce::Time when = juce::Time::getCurrentTime());

/** Appends "<time> - [SYNTH] Found Sound for Note <note>" to the crash trace "PluginCrashTrace.txt". */
void appendNoteOnTrace (int midiNoteNumber, juce::Time when = juce::Time::getCurrentTime());

/** Appends "<time> - [SAMPLER] <text>" to the crash trace "PluginCrashTrace.txt". */
void appendSampleLoadingTrace (const juce::String& text, juce::Time when = juce::Time::getCurrentTime());
