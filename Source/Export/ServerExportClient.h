#pragma once

#include "Export/CloudBuildDownloadTask.h"

#include <Parameters/KMemoryLog.h>

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

/** The answer to one status request of a cloud build. */
struct CloudBuildStatus
{
    enum State
    {
        ready = 0,
        inProgress = 1,
        failed = 2
    };

    int state = failed;
    juce::String message;
};

/** The four texts that name a cloud build request. */
struct CloudBuildRequest
{
    juce::String userId, pluginName, pluginType, operatingSystem;
};

/** The request body: a JSON object on one line with "UserId", "PluginName", "PluginType" and
    "OperatingSystem", in this order. */
juce::String makeCloudBuildRequestBody (const CloudBuildRequest& request);

/**
    Follows a plug-in build on the cloud build service: asks for its status at intervals and, once
    the service reports it ready, downloads the result into a file. The file is only written;
    nothing here installs or loads it.

    State: 0 idle, 1 waiting for the server, 2 downloading, 3 finished (told apart by the success
    flag). Nothing in the program starts a build, so the client stays idle unless startWaiting is
    called. The service's address and token are read from the user's settings for every request
    (see CloudBuildSettings); the token never reaches a log.

    Everything runs on the message thread, from the timer, except the download itself. A status
    request blocks for at most its 10 s connection time-out.
*/
class ServerExportClient : public juce::Timer
{
public:
    enum State
    {
        idle = 0,
        waiting = 1,
        downloading = 2,
        finished = 3
    };

    /** Milliseconds of a steady counter; by default the high-resolution one. */
    using Clock = std::function<double()>;

    /** The user identifier loses every "@" and "."; lines go to the log with the tag
        "ServerExportClient". The timer is not started. */
    ServerExportClient (const juce::String& userIdentifier, KMemoryLog& logToUse);
    ~ServerExportClient() override;

    /** One status request (POST <base>/api/v1/file/status). */
    CloudBuildStatus checkStatus (const juce::String& userId, const juce::String& pluginName,
                                  const juce::String& pluginType, const juce::String& operatingSystem);

    /** Starts downloading the result (POST <base>/api/v1/file/result) into the target file;
        nothing when the request may not be sent or the file cannot be written. */
    std::unique_ptr<CloudBuildDownloadTask> startResultDownload (const juce::String& userId,
                                                                 const juce::String& pluginName,
                                                                 const juce::String& pluginType,
                                                                 const juce::String& operatingSystem,
                                                                 const juce::File& target);

    /** Begins following a build that was asked for: sets the request and the download file,
        clears the success flag and the progress, notes the start time, enters state 1 and polls
        every pollIntervalMs until the build is ready (then every second). For tests: nothing in
        the program calls it. */
    void startWaiting (const juce::String& pluginName, const juce::String& pluginType,
                       const juce::String& operatingSystem, const juce::File& downloadFile,
                       int pollIntervalMs = defaultPollIntervalMs);

    /** Stops the timer, ends a running download (its file stays as it is), enters state 0 and
        logs "Export cancelled". The progress keeps its last value. */
    void cancel();

    /** One step of the state machine. */
    void timerCallback() override;

    int getState() const noexcept { return state; }
    double getProgress() const noexcept { return progress; }
    bool hasSucceeded() const noexcept { return success; }
    const juce::String& getStatusMessage() const noexcept { return statusMessage; }
    const juce::String& getUserId() const noexcept { return userId; }
    const juce::File& getDownloadFile() const noexcept { return downloadFile; }
    CloudBuildDownloadTask* getDownloadTask() const noexcept { return downloadTask.get(); }

    /** Replaces the clock the waiting progress is measured with (tests step it themselves). */
    void setClock (Clock newClock) { clock = std::move (newClock); }

    /** The status reply's meaning; bytes that are not UTF-8 JSON, an object without "status"
        and a reply longer than maxStatusReplyBytes all give a failure with an empty message. */
    static CloudBuildStatus readStatusReply (const void* data, size_t numBytes);

    /** Largest status reply read. */
    static constexpr size_t maxStatusReplyBytes = 64 * 1024;

    static constexpr int statusTimeoutMs = 10000;
    static constexpr int defaultPollIntervalMs = 5000;
    static constexpr int downloadPollIntervalMs = 1000;

    /** A build is shown as taking two minutes. */
    static constexpr double expectedBuildMs = 120000.0;

private:
    void log (const juce::String& message);
    void setMessageAndLog (const juce::String& message);

    double progress = 0.0;
    std::unique_ptr<CloudBuildDownloadTask> downloadTask;
    juce::String userId;
    KMemoryLog& exportLog;
    juce::String pluginName, pluginType, operatingSystem;
    juce::File downloadFile;
    juce::String statusMessage;
    int state = idle;
    bool success = false;
    double startTime = 0.0;
    Clock clock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ServerExportClient)
};
