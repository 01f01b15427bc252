#include "App/StartupLog.h"

void writeStartupLog (const juce::String& message)
{
    const auto file =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Kavrino_startup.log");
    const auto line = juce::Time::getCurrentTime().toString (true, true, true, false) + " " + message + "\n";

    // UTF-8 without a byte-order mark, "\n" written as "\r\n"; a failed append is ignored.
    file.appendText (line, false, false, "\r\n");
}
