#pragma once

#include <juce_core/juce_core.h>

/** Appends one line to "Kavrino_startup.log" in the temporary folder: the local date
    and time (12-hour clock, with seconds), a space and the message, ending in CR LF.
    The file is never truncated; failures are ignored.
*/
void writeStartupLog (const juce::String& message);
