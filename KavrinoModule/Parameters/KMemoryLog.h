#pragma once

#include "KLog.h"

/**
    A log listener that collects tagged, time-stamped lines in memory; the export
    keeps its progress in one. Every line is the time (day, month, year and 24-hour
    time), a space, the tag in angle brackets, a space and the message, ending in "\n".

    All access to the text is serialised, so any thread may write, clear or copy.
*/
class KMemoryLog : public KLog::KLogListener
{
public:
    /** Creates an empty log and registers it. */
    KMemoryLog() = default;

    /** Keeps warnings and errors (level 2 and above) as lines tagged "VEDAvadev";
        debug and status messages are ignored.
    */
    void logMessage (const juce::String& message, int level) override;

    /** Appends one line with the given tag to the log. */
    static void writeTagged (KMemoryLog& log, const juce::String& tag, const juce::String& message);

    /** Empties the log. */
    void clearExportLogLines();

    /** Puts the whole text on the system clipboard. */
    void copyExportLogToClipboard();

    /** The collected text, one line per entry. */
    juce::String getText() const;

private:
    void appendLine (const juce::String& tag, const juce::String& message);

    juce::String text;
    juce::CriticalSection textLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KMemoryLog)
};
