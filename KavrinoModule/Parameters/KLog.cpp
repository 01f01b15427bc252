#include "KLog.h"

#include "AppDataLocation.h"

juce::String KLog::getLevelName (int level)
{
    switch (level)
    {
        case debugLevel:   return "Debug";
        case statusLevel:  return "Status";
        case warningLevel: return "Warning";
        default:           return "Error";
    }
}

//==============================================================================
KLog::KLogListener::KLogListener()
{
    KLog::getLogFile().addListener (this);
}

KLog::KLogListener::~KLogListener()
{
    KLog::getLogFile().removeListener (this);
}

//==============================================================================
KLog& KLog::getLogFile()
{
    static KLog instance;

    const juce::ScopedLock sl (instance.lock);

    if (! instance.initialised)
        instance.initialise();

    return instance;
}

juce::String KLog::createLogFileName()
{
    return createLogFileName (juce::Time::getCurrentTime());
}

juce::String KLog::createLogFileName (juce::Time time)
{
    return "kavrinoLog" + time.getMonthName (true) + juce::String (time.getDayOfMonth()) + ".md";
}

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
    listeners.add (listener);
}

void KLog::removeListener (KLogListener* listener)
{
    const juce::ScopedLock sl (lock);
    listeners.removeFirstMatchingValue (listener);
}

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

juce::String traceTime (juce::Time when)
{
    return when.toString (true, true, true, true);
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

void appendSamplerReloadTrace (const juce::String& text, juce::Time when)
{
    appendTraceLine (samplerReloadTraceName, traceTime (when) + " - " + text);
}

void appendNoteOnTrace (int midiNoteNumber, juce::Time when)
{
    appendTraceLine (crashTraceName,
                     traceTime (when) + " - [SYNTH] Found Sound for Note " + juce::String (midiNoteNumber));
}

void appendSampleLoadingTrace (const juce::String& text, juce::Time when)
{
    appendTraceLine (crashTraceName, traceTime (when) + " - [SAMPLER] " + text);
}
