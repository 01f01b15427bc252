#pragma once

#include "App/AppUpdateRelease.h"
#include "Common/Services/AppDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    The self-updater's side on the message thread: the check in progress, the "Update Available"
    question, the download window and the messages that end a check or a download. The main
    component owns one and forwards its update operations here.

    The work itself is AppUpdateChecker's; its results arrive through callbacks that do nothing
    once this object is gone.
*/
class AppUpdateController
{
public:
    /** Dialogs are associated with the owner; both must outlive this. */
    AppUpdateController (juce::Component& owner, AppDialogs& dialogs);
    ~AppUpdateController();

    /** Fetches the latest release; ignored while a check runs. A newer release that is not skipped
        is offered; otherwise a manual check (not silent) says how it went. */
    void checkForUpdates (bool silent);

    /** Offers the release: "Download && Install", "Skip This Version" or "Later". Ignored while the
        question is showing. */
    void showUpdateAvailableDialog (const AppUpdateRelease& release);

    /** Downloads and starts the release's installer, showing a window while it runs; ignored while
        that window exists. */
    void startUpdateDownload (const AppUpdateRelease& release);

    /** The question's text for a release. */
    static juce::String makeUpdateMessage (const AppUpdateRelease& release);

    /** Notes longer than 600 characters: the first 600, trailing white space removed, and "...". */
    static juce::String shortenNotes (const juce::String& notes);

    bool isCheckInProgress() const noexcept { return checkInProgress; }
    bool isUpdateDialogShowing() const noexcept { return updateDialogShowing; }
    bool hasDownloadWindow() const noexcept { return downloadWindow != nullptr; }

private:
    void handleCheckResult (bool silent, bool available, const AppUpdateRelease& release,
                            const juce::String& error);
    void showMessage (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message);

    juce::Component& owner;
    AppDialogs& dialogs;
    bool checkInProgress = false;
    bool updateDialogShowing = false;
    std::unique_ptr<AppDialogs::ProgressWindow> downloadWindow;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AppUpdateController)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppUpdateController)
};
