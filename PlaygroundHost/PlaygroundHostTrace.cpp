#include "PlaygroundHostTrace.h"

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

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

    const auto entry = formatPlaygroundHostTraceEntry (juce::Time::getCurrentTime(), text).toStdString();

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    // Several hosts may run at once: an O_APPEND write of one whole entry lands at the end
    // even when another process wrote in between (a seek-then-write could overwrite its line).
    const auto openForAppend = [&file]
    { return ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644); };
    auto fd = openForAppend();

    // Writers making the folders at once: one whose mkdir met another's gives up before the
    // inner folders exist. Each try makes at least one more of them.
    for (int attempt = 0; fd < 0 && errno == ENOENT && attempt < 8; ++attempt)
    {
        file.getParentDirectory().createDirectory();
        fd = openForAppend();
    }

    if (fd < 0)
        return;
    [[maybe_unused]] const auto written = ::write (fd, entry.data(), entry.size());
    ::close (fd);
#else
    juce::FileOutputStream out (file);
    if (! out.openedOk())
        return;
    out.write (entry.data(), entry.size());
    out.flush();
#endif
}
