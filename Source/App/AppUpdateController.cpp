/*
 * Guides the user from an update check to the installer through dialogs, leaving the network and
 * disk work to AppUpdateChecker. A check result leads to an offer, a plain message or silence, and
 * accepting the offer starts the download with its progress window. Two flags and the window
 * pointer keep checks, offers and downloads to one of each at a time; they need no lock because
 * the checker delivers its callbacks on the message thread. Each waiting callback holds a weak
 * reference, so an answer that arrives after this object is gone does nothing.
 */
#include "App/AppUpdateController.h"

#include "App/AppUpdateChecker.h"

// The owner is held by reference, as a Component cannot be copied, so it must outlive this object.
AppUpdateController::AppUpdateController (juce::Component& ownerToUse, AppDialogs& dialogsToUse)
    : owner (ownerToUse)
    , dialogs (dialogsToUse)
{
}

AppUpdateController::~AppUpdateController() = default;

void AppUpdateController::checkForUpdates (bool silent)
{
    // A call during a running check is dropped, and that check keeps its own silent setting. The
    // flag is cleared only when the result arrives, which relies on the checker answering every
    // call exactly once.
    if (checkInProgress)
        return;

    checkInProgress = true;
    juce::WeakReference<AppUpdateController> self (this);
    AppUpdateChecker::checkForUpdatesAsync (
        [self, silent] (bool available, const AppUpdateRelease& release, const juce::String& error)
        {
            if (auto* controller = self.get())
                controller->handleCheckResult (silent, available, release, error);
        });
}

// A silent check shows an offer and nothing else; "up to date" and errors are kept for checks the
// user asked for.
void AppUpdateController::handleCheckResult (bool silent, bool available, const AppUpdateRelease& release,
                                             const juce::String& error)
{
    checkInProgress = false;

    if (available && release.isAvailable())
    {
        // A skipped version is never offered again, not even when asked for; a manual check then
        // still answers, as it would with no newer release, rather than doing nothing visible.
        if (! AppUpdateChecker::isSkipped (release))
        {
            showUpdateAvailableDialog (release);
            return;
        }
        if (silent)
            return;
        showMessage (juce::MessageBoxIconType::InfoIcon, "Kavrino is Up to Date",
                     juce::String ("You are running Kavrino ") + AppUpdateChecker::currentVersion + ".");
        return;
    }

    if (silent)
        return;

    // An empty error without an available release means that the feed was read and holds nothing
    // newer.
    if (error.isNotEmpty())
        showMessage (juce::MessageBoxIconType::WarningIcon, "Update Check Failed", error);
    else
        showMessage (juce::MessageBoxIconType::InfoIcon, "Kavrino is Up to Date",
                     juce::String ("You are running Kavrino ") + AppUpdateChecker::currentVersion + ".");
}

// Keeps long notes from swelling the dialog: 1000 characters become at most 603, the first 600
// without trailing white space plus the dots.
juce::String AppUpdateController::shortenNotes (const juce::String& notes)
{
    if (notes.length() <= 600)
        return notes;
    return notes.substring (0, 600).trimEnd() + "...";
}

juce::String AppUpdateController::makeUpdateMessage (const AppUpdateRelease& release)
{
    const auto notes = shortenNotes (release.notes);

    juce::String message ("A new version of Kavrino is available.\n\n");
    message << "Current version: " << AppUpdateChecker::currentVersion << "\n"
            << "Latest version: " << release.version << "\n";
    if (release.isPatch)
        message << "\nA patch installer will be used to update in place.\n";
    if (notes.isNotEmpty())
        message << "\n" << notes;
    return message;
}

void AppUpdateController::showUpdateAvailableDialog (const AppUpdateRelease& release)
{
    if (updateDialogShowing)
        return;

    updateDialogShowing = true;

    AppDialogs::AlertRequest request;
    request.icon = juce::MessageBoxIconType::InfoIcon;
    request.title = "Update Available";
    request.message = makeUpdateMessage (release);
    // The numbers are the results tested below. Escape gives 0 like "Later", which stores nothing,
    // so a later check offers the same version again.
    request.buttons = { { "Download && Install", 1, {} },
                        { "Skip This Version", 2, {} },
                        { "Later", 0, juce::KeyPress (juce::KeyPress::escapeKey) } };
    request.associatedComponent = &owner;

    juce::WeakReference<AppUpdateController> self (this);
    // The release is captured by value because the caller's object may be gone before the user
    // answers.
    dialogs.showAlert (request,
                       [self, release] (int result)
                       {
                           auto* controller = self.get();
                           if (controller == nullptr)
                               return;

                           // Cleared before the answer is acted on, whichever button was pressed;
                           // otherwise no further offer could appear.
                           controller->updateDialogShowing = false;
                           if (result == 1)
                               controller->startUpdateDownload (release);
                           else if (result == 2)
                               AppUpdateChecker::setSkippedVersion (release.version);
                       });
}

void AppUpdateController::startUpdateDownload (const AppUpdateRelease& release)
{
    if (downloadWindow != nullptr)
        return;

    // "Cancel" only hides the window; the download goes on and the window stays ours until it ends.
    downloadWindow = dialogs.showCancellableProgressWindow ("Downloading Update", [] {});
    // The checker reports texts and no fraction, so the value stays at -1, outside the range 0 to
    // 1.
    downloadWindow->setProgress (-1.0);
    downloadWindow->setStatusMessage ("Preparing download...");

    juce::WeakReference<AppUpdateController> self (this);
    // The window must be stored before this call, since a release without a download finishes
    // before the call returns and the callback clears the pointer.
    AppUpdateChecker::downloadAndInstall (
        release,
        [self] (const juce::String& text)
        {
            if (auto* controller = self.get(); controller != nullptr && controller->downloadWindow != nullptr)
                controller->downloadWindow->setStatusMessage (text);
        },
        [self] (bool success, const juce::String& text)
        {
            auto* controller = self.get();
            if (controller == nullptr)
                return;

            // Dropped on success and failure alike, before any message is shown; while it is set,
            // no new download can start.
            controller->downloadWindow = nullptr;
            if (! success)
                controller->showMessage (juce::MessageBoxIconType::WarningIcon, "Update Failed", text);
        });
}

void AppUpdateController::showMessage (juce::MessageBoxIconType icon, const juce::String& title,
                                       const juce::String& message)
{
    AppDialogs::AlertRequest request;
    request.icon = icon;
    request.title = title;
    request.message = message;
    request.buttons = { { "OK", 0, juce::KeyPress (juce::KeyPress::returnKey) } };
    request.associatedComponent = &owner;
    dialogs.showAlert (request, nullptr);
}
