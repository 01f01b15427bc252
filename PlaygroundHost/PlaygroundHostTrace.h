#pragma once

#include <juce_core/juce_core.h>

/** The host's trace file: Kavrino/Logs/PlaygroundHostTrace.txt under the user's
    application data folder. */
juce::File getPlaygroundHostTraceFile();

/** One trace entry as it is written: "16 Dec 2026 9:05:03 - text" followed by CR LF. */
juce::String formatPlaygroundHostTraceEntry (const juce::Time& time, const juce::String& text);

/** Appends one entry with the current local time, creating the folder when needed.
    A file that cannot be written is ignored: the trace must never stop the host. */
void appendPlaygroundHostTrace (const juce::String& text);
