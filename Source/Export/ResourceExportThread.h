#pragma once

#include "Export/ExportManager.h"
#include "Export/InstallerScriptRun.h"

#include <atomic>

/**
    Finishes an export after the platform build: the plug-in data file, its local and portable
    copies, the VST3 package in the output folder and its installation, then the summary.
    The status text, progress and done flag are read by the export manager's timer.
*/
class ExportManager::ResourceExportThread : public juce::Thread
{
public:
    ResourceExportThread (KMemoryLog& exportLog, ExportJob& job);
    ~ResourceExportThread() override;

    void run() override;

    bool isFinished() const noexcept { return finished.load(); }
    double getProgress() const noexcept { return progress.load(); }
    juce::String getStatusText() const;

    /** Where an installer build looks for the installer script, the system it runs on and the
        script's time limit; set before the thread starts. */
    InstallerRunOptions& getInstallerRunOptions() noexcept { return installerOptions; }

private:
    void setStatus (const juce::String& text);
    void log (const juce::String& message);

    /** Sets the status, logs it and returns false, so a step can end the run in one line. */
    bool fail (const juce::String& status, const juce::String& logLine);

    /** True (after cleaning up) when a stop was asked for; checked between steps. */
    bool stopRequested();

    bool checkNames();
    bool createOutputFolder();
    bool writeDataFile();
    bool installDataFile (const juce::String& status, const juce::String& announcement,
                          const juce::File& target, const juce::String& successLine);
    bool placeVst3Package();
    void buildInstallers();
    void publishToMarketplace (juce::String& finalText);
    void writeSummary();

    juce::File getOutputFolder() const;
    juce::File getLocalDataFolder() const;

    KMemoryLog& exportLog;
    ExportJob& job;
    std::atomic<bool> finished{ false };
    std::atomic<double> progress{ 0.0 };
    juce::String statusText;
    juce::CriticalSection statusLock;
    InstallerRunOptions installerOptions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResourceExportThread)
};
