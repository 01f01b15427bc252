#include "PlaygroundHostTrace.h"

juce::File getPlaygroundHostTraceFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Kavrino")
        .getChildFile ("Logs")
        .getChildFile ("PlaygroundHostTrace.txt");
}

juce::String formatPlaygroundHostTraceEntry (const juce::Time& time, const juce::String& text)
{
    // Written out by hand so the month stays English and the hour has no leading zero,
    // whatever the locale.
    juce::String entry;
    entry << time.getDayOfMonth() << ' ' << time.getMonthName (true) << ' ' << time.getYear() << ' '
          << time.getHours() << ':' << juce::String (time.getMinutes()).paddedLeft ('0', 2) << ':'
          << juce::String (time.getSeconds()).paddedLeft ('0', 2) << " - " << text << "\r\n";
    return entry;
}

void appendPlaygroundHostTrace (const juce::String& text)
{
    const auto file = getPlaygroundHostTraceFile();
    file.getParentDirectory().createDirectory();

    // FileOutputStream starts at the end of an existing file, so entries are appended.
    juce::FileOutputStream out (file);
    if (! out.openedOk())
        return;

    out.writeText (formatPlaygroundHostTraceEntry (juce::Time::getCurrentTime(), text), false, false,
                   nullptr);
    out.flush();
}
