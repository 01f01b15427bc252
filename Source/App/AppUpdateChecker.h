#pragma once

#include "App/AppUpdateRelease.h"

#include <Parameters/BundlePlatform.h>

#include <functional>

/**
    The self-updater's work away from the dialogs: the release feed request and its reading, the
    installer download with its SHA-256 check and the installer's launch, each on a detached
    worker thread whose results are posted to the message thread.

    The feed address comes from the build (KAVRINO_UPDATE_API_BASE and KAVRINO_UPDATE_REPOSITORY)
    and may be replaced at run time. Only https addresses are requested, and http ones on the
    loopback interface (the stand-in servers of the tests).
*/
class AppUpdateChecker
{
public:
    /** The version of this program. */
    static constexpr const char* currentVersion = "2.5.8";

    //==============================================================================
    using CheckCallback =
        std::function<void (bool available, const AppUpdateRelease&, const juce::String& error)>;

    /** Fetches the latest release on a worker thread; the callback is called exactly once, on the
        message thread. Nothing happens for an empty callback. */
    static void checkForUpdatesAsync (CheckCallback callback);

    using ProgressCallback = std::function<void (const juce::String&)>;
    using FinishedCallback = std::function<void (bool success, const juce::String&)>;

    /** Downloads, verifies and starts the release's installer on a worker thread, then asks the
        program to quit. A release that is not available finishes at once, on the calling thread.
        Both callbacks are called on the message thread, each only when set. */
    static void downloadAndInstall (const AppUpdateRelease& release, ProgressCallback onProgress,
                                    FinishedCallback onFinished);

    //==============================================================================
    /** Trims, drops a leading "v" or "V" and empty pieces: "v2.5.9" gives "2.5.9", ".2..5." "2.5". */
    static juce::String normaliseVersion (const juce::String& tag);

    /** -1 when a is older than b, +1 when newer, 0 when equal ("2.5" equals "2.5.0"). */
    static int compareVersions (const juce::String& a, const juce::String& b);

    /** The digest of the first "windows-sha256:" or "sha256:" line of the notes; empty for none. */
    static juce::String findDigest (const juce::String& notes);

    /** The score of an asset for the platform: 100 a patch installer, 80 a setup, 10 another
        installer of ours, 0 none. Names that are not plain file names score 0. */
    static int scoreAsset (const juce::String& name, BundlePlatform platform, bool& isPatch);

    /** The release a feed reply's JSON text describes, its asset chosen for the platform; an
        empty release for text that is not a JSON object. */
    static AppUpdateRelease parseRelease (const juce::String& replyText, BundlePlatform platform);

    /** True for an address the updater may request: https, or http on the loopback interface. */
    static bool isAllowedAddress (const juce::String& address);

    /** True when the release's version is the one the user chose to skip. */
    static bool isSkipped (const AppUpdateRelease& release);
    static juce::String getSkippedVersion();
    /** Stores the version to skip and saves the settings file when it changed. */
    static void setSkippedVersion (const juce::String& version);

    //==============================================================================
    /** The feed address: an override when set, else the one the build names. */
    static juce::String getFeedAddress();
    /** Replaces the feed address; an empty text restores the build's. */
    static void setFeedAddress (const juce::String& address);

    /** The platform whose installers are chosen; this build's unless set. */
    static BundlePlatform getPlatform();
    static void setPlatform (BundlePlatform platform);

    /** Where installers are downloaded: "KavrinoUpdates" in the temporary folder, unless set. */
    static juce::File getDownloadFolder();
    static void setDownloadFolderParent (const juce::File& parent);

    /** Starts the verified installer with its arguments; true when it started. By default the
        process runner starts it detached. An empty function restores the default. */
    using Launcher = std::function<bool (const juce::File& installer, const juce::StringArray& arguments)>;
    static void setLauncher (Launcher launcher);

    /** Asks the program to quit after the installer started (message thread). By default the
        application's systemRequestedQuit, which asks to save first. An empty function restores it. */
    static void setQuitRequest (std::function<void()> quit);

    /** How many worker threads are still running. */
    static int getRunningWorkers() noexcept;

private:
    AppUpdateChecker() = delete;
};
