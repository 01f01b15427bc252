#pragma once

#include "Export/BuildSearchRoots.h"
#include "Export/ExportJob.h"
#include "Export/PrebuiltShellExport.h"

#include <Parameters/BundlePlatform.h>
#include <Parameters/KMemoryLog.h>

#include <atomic>
#include <functional>
#include <vector>

class ServerExportClient;

/**
    Turns the open project into a VST3 plug-in: the settings window, the build thread
    ("ExportBuild"), the hand-over to the resource export thread and the status window, driven
    by a 500 ms timer. Every step is one line of the export log.

    All public calls are made on the message thread.
*/
class ExportManager : private juce::Timer
{
public:
    enum ExportState
    {
        Idle = 0,
        Configuring,
        Waiting,
        Building,
        ExportingResources,
        Succeeded,
        Failed
    };

    class ResourceExportThread;
    class SettingsWindow;
    class StatusWindow;

    explicit ExportManager (const juce::String& userIdentifier);
    ~ExportManager() override;

    /** Loads an installed plug-in into the program's Playground after a test build; true when it
        loaded, or false with the reason in error. Set by the program; empty, the export says so. */
    std::function<bool (const juce::File& plugin, juce::String& error)> onInstalled;

    /** Opens the settings window for a copy of the project; ignored unless Idle. */
    void showSettingsWindow (juce::Component* parent, const juce::ValueTree& projectTree,
                             const juce::Image& screenshot);

    /** The settings window's answer: 3 (or 1) Test, 2 Build Installer, anything else Cancel. */
    void handleSettingsResult (int result);

    /** The installer folder chooser's completion. */
    void startInstallerBuild (const juce::File& chosenFolder);

    void startTestBuild();
    void cancelExport();
    double getOverallProgress() const;
    void loadExportIntoPlayground();
    void showStatusWindow();

    ExportState getState() const noexcept { return (ExportState) state.load(); }
    ExportJob& getJob() noexcept { return job; }
    KMemoryLog& getExportLog() noexcept { return *exportLog; }

    /** The windows of the current export, for tests; null before the first one. */
    SettingsWindow* getSettingsWindow() const noexcept { return settingsWindow.get(); }
    StatusWindow* getStatusWindow() const noexcept { return statusWindow.get(); }

    /** Asks for the installer build folder; the answer is an empty File when dismissed. */
    using FolderChooser =
        std::function<void (const juce::String& title, std::function<void (const juce::File&)>)>;

    /** Replaces the operating system's folder chooser (tests answer it themselves). */
    void setFolderChooser (FolderChooser chooser) { folderChooserOverride = std::move (chooser); }

    /** Where the prebuilt shell is looked for; by default the running program's folders. */
    void setShellSearchRoots (const ShellSearchRoots& roots) { shellSearchRoots = roots; }

    /** Where the macOS prebuilt templates are looked for; by default the running program's folders. */

    /** The system the export runs on, which names the settings window's second target; by
        default the one this program was built for. */
    void setPlatform (BundlePlatform newPlatform) noexcept { platform = newPlatform; }
    BundlePlatform getPlatform() const noexcept { return platform; }

    /** The folder a test build writes to: <desktop>/KavrinoExports/Test. */
    static juce::File getTestBuildFolder();

private:
    class BuildThread;
    friend struct ExportManagerTestAccess;

    void doPublishExport();
    void runBuildSequence();
    void startResourceExport();
    void postStatus (const juce::String& label, bool updateProgress, bool startTimerToo);
    void setStatusLabel (const juce::String& text);
    void timerCallback() override;
    // Signals both threads and waits for them up to the time given (-1: without a limit).
    void stopBuildThreads (int timeOutMs);
    // True when the threads a cancel left ending have ended within the time given.
    bool waitForEndingThreads (int timeOutMs);
    void log (const juce::String& message);

    // Runs fn on the message thread unless the manager is gone or the export was cancelled since.
    void postToMessageThread (std::function<void (ExportManager&)> fn);
    // A failed start: the message in the log and the status window, nothing written.
    void failBeforeBuild (const juce::String& error);
    // Refuses plug-in and company names that cannot stand as one folder name.
    bool checkNamesForPaths (juce::String& error) const;
    bool loadMarketplacePublishOnExport();
    void pollCloudBuild();
    bool exportMacPrebuiltPlugins (juce::String& error);
    bool runNativeMacBuild (juce::String& error);
    // Called on the build thread with each fraction and status text of a native build.
    void postNativeBuildProgress (double fraction, const juce::String& text);

    ExportJob job;
    std::atomic<int> state{ Idle };
    std::atomic<double> buildProgress{ 0.0 };
    std::unique_ptr<KMemoryLog> exportLog;
    std::unique_ptr<ResourceExportThread> resourceThread;
    std::unique_ptr<ServerExportClient> cloudClient;
    std::unique_ptr<SettingsWindow> settingsWindow;
    std::unique_ptr<StatusWindow> statusWindow;
    std::unique_ptr<juce::FileChooser> folderChooser;
    std::unique_ptr<juce::Thread> buildThread; // a BuildThread
    std::vector<std::unique_ptr<juce::Thread>> endingThreads;

    /** How long a cancel waits for the export's threads. */
    static constexpr int cancelWaitMs = 5000;

    juce::Component::SafePointer<juce::Component> parentComponent;
    FolderChooser folderChooserOverride;
    ShellSearchRoots shellSearchRoots = ShellSearchRoots::forThisProcess();
    BundlePlatform platform = getCurrentBundlePlatform();
    juce::String userIdentifier;

    /** Raised by cancelExport(): messages a cancelled build still posts are dropped. */
    std::atomic<int> exportGeneration{ 0 };

    // A label posted with the failure can restart the timer after it has reported the end.
    bool endOfExportReported = false;

    // Made on the message thread, copied by the build thread for what it posts.
    juce::WeakReference<ExportManager> selfReference;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ExportManager)
    JUCE_DECLARE_NON_COPYABLE (ExportManager)
};

//==============================================================================
/** The "Build Plugin / Installer" window: type, platform, names; every combo change is written
    into the job at once. Results: 3 Test, 2 Build Installer, 0 Cancel (also Escape). */
class ExportManager::SettingsWindow : public juce::AlertWindow, private juce::ComboBox::Listener
{
public:
    /** The platform names the target beside macOS: Linux there, Windows elsewhere. */
    SettingsWindow (ExportJob& jobToEdit, juce::Component* parent, BundlePlatform platform);
    ~SettingsWindow() override;

    juce::ComboBox* getTypeBox() const;
    juce::ComboBox* getPlatformBox() const;

    /** Writes both combos' choices into the job. */
    void readCombos();

    void comboBoxChanged (juce::ComboBox* box) override;

private:
    ExportJob& job;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsWindow)
};

//==============================================================================
/** The "Export status" window: a label, a progress bar, "Ok" (1) and a second button (0) that
    reads "Cancel" or, after a failure, "Copy Report". */
class ExportManager::StatusWindow : public juce::AlertWindow
{
public:
    explicit StatusWindow (juce::Component* parent);
    ~StatusWindow() override;

    void setLabelText (const juce::String& newText);
    juce::String getLabelText() const;

    void setOkEnabled (bool enabled);
    void resetCancelButton (bool enabled);
    void showCopyReportButton();

    juce::TextButton& getOkButton() { return *okButton; }
    juce::TextButton& getSecondButton() { return *secondButton; }

    /** The value the progress bar shows, 0..1. */
    double progress = 0.0;

private:
    static constexpr int windowWidth = 400;

    juce::Label label;
    juce::TextButton* okButton = nullptr;
    juce::TextButton* secondButton = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusWindow)
};
