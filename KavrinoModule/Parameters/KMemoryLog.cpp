/*
 * Sends listener messages and directly tagged lines alike through appendLine(), which formats a
 * line first and then takes the lock that reading, copying and clearing also take.
 */
#include "KMemoryLog.h"

#include <juce_gui_basics/juce_gui_basics.h>

void KMemoryLog::logMessage (const juce::String& message, int level)
{
    if (level < KLog::warningLevel)
        return;

    appendLine ("VEDAvadev", message);
}

void KMemoryLog::writeTagged (KMemoryLog& log, const juce::String& tag, const juce::String& message)
{
    log.appendLine (tag, message);
}

void KMemoryLog::clearExportLogLines()
{
    const juce::ScopedLock sl (textLock);
    text.clear();
}

void KMemoryLog::copyExportLogToClipboard()
{
    const juce::ScopedLock sl (textLock);
    juce::SystemClipboard::copyTextToClipboard (text);
}

juce::String KMemoryLog::getText() const
{
    const juce::ScopedLock sl (textLock);
    // The return value is copied while the lock is still held, so a later append or clear cannot
    // change what the caller received.
    return text;
}

void KMemoryLog::appendLine (const juce::String& tag, const juce::String& message)
{
    // Built outside the lock; only the append is serialised.
    const auto line =
        juce::Time::getCurrentTime().toString (true, true, true, true) + " <" + tag + "> " + message + "\n";

    const juce::ScopedLock sl (textLock);
    text += line;
}
