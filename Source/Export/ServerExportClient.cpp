/*
 * Waits for a plug-in build on a server and then downloads the result. startWaiting stores the
 * request and starts a timer; each timer callback moves the state on from waiting to downloading
 * to finished. While waiting, the callback asks for the build status, and a finished build starts
 * a CloudBuildDownloadTask, which later callbacks watch until it ends. Progress, success flag and
 * status message are updated along the way, and cancel returns to idle from any state. Both
 * requests load the settings anew and are checked against them before anything is sent.
 */
#include "Export/ServerExportClient.h"

#include "Export/CloudBuildSettings.h"

#include <Parameters/SafeReaders.h>

namespace
{
const juce::String cloudBuildStatusPath = "/api/v1/file/status";
const juce::String cloudBuildResultPath = "/api/v1/file/result";
const juce::String cloudBuildLogTag = "ServerExportClient";
} // namespace

juce::String makeCloudBuildRequestBody (const CloudBuildRequest& request)
{
    // The var created below takes over this reference-counted object and frees it, so there is no
    // delete.
    auto* object = new juce::DynamicObject();
    object->setProperty ("UserId", request.userId);
    object->setProperty ("PluginName", request.pluginName);
    object->setProperty ("PluginType", request.pluginType);
    object->setProperty ("OperatingSystem", request.operatingSystem);
    return juce::JSON::toString (juce::var (object), true);
}

//==============================================================================
ServerExportClient::ServerExportClient (const juce::String& userIdentifier, KMemoryLog& logToUse)
    : userId (userIdentifier.removeCharacters ("@."))
    , exportLog (logToUse)
    , clock ([] { return juce::Time::getMillisecondCounterHiRes(); })
{
}

ServerExportClient::~ServerExportClient()
{
    // The timer goes first, so that no new callback starts while the task is being released.
    stopTimer();
    downloadTask = nullptr;
}

void ServerExportClient::log (const juce::String& message)
{
    KMemoryLog::writeTagged (exportLog, cloudBuildLogTag, message);
}

void ServerExportClient::setMessageAndLog (const juce::String& message)
{
    statusMessage = message;
    log (message);
}

//==============================================================================
CloudBuildStatus ServerExportClient::readStatusReply (const void* data, size_t numBytes)
{
    // Returned with its default values for a reply that is too long, is not valid text or JSON, or
    // is not an object with a status. How the timer callback treats such a reply therefore depends
    // on the defaults of CloudBuildStatus.
    CloudBuildStatus result;
    if (numBytes > maxStatusReplyBytes)
        return result;

    const auto text = SafeReaders::textFromUTF8 (data, numBytes);
    if (! text.has_value())
        return result;

    const auto reply = SafeReaders::parseJson (*text);
    // The object belongs to reply and is valid only as long as reply is.
    auto* object = reply.has_value() && ! reply->isArray() ? reply->getDynamicObject() : nullptr;
    if (object == nullptr || ! object->hasProperty ("status"))
        return result;

    // The comparisons are exact, including letter case: "Ready" would end as an unknown error.
    const auto status = object->getProperty ("status").toString();
    if (status == "ready")
        return { CloudBuildStatus::ready, "Plugin ready to download" };
    if (status == "missing")
        return { CloudBuildStatus::failed, "Request not found on server" };
    if (status == "expired")
        return { CloudBuildStatus::failed, "Download link too old" };
    if (status == "in progress")
        return { CloudBuildStatus::inProgress, "Export is in progress" };
    // An error without a message falls through to the general text below.
    if (status == "error" && object->hasProperty ("message"))
        return { CloudBuildStatus::failed,
                 "Error during processing: " + object->getProperty ("message").toString() };

    return { CloudBuildStatus::failed, "Unknown error" };
}

CloudBuildStatus ServerExportClient::checkStatus (const juce::String& user, const juce::String& name,
                                                  const juce::String& type, const juce::String& system)
{
    const auto settings = loadCloudBuildSettings();
    // An empty refusal means the request may be sent; otherwise its text becomes the failure
    // message.
    if (const auto refusal = checkCloudBuildRequest (settings, cloudBuildStatusPath); refusal.isNotEmpty())
        return { CloudBuildStatus::failed, refusal };

    const auto body = makeCloudBuildRequestBody (CloudBuildRequest{ user, name, type, system });
    int statusCode = 0;
    juce::StringPairArray responseHeaders;

    // Redirects are not followed: the token goes to the service's own address only.
    auto stream =
        juce::URL::createWithoutParsing (makeCloudBuildUrl (settings, cloudBuildStatusPath))
            .withPOSTData (body)
            .createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inPostData)
                                    .withExtraHeaders (makeCloudBuildRequestHeaders (settings))
                                    .withConnectionTimeoutMs (statusTimeoutMs)
                                    .withResponseHeaders (&responseHeaders)
                                    .withStatusCode (&statusCode)
                                    .withNumRedirectsToFollow (0));

    // statusCode stays 0 when no HTTP answer came, and a negative value is shown as 0 too.
    if (stream == nullptr)
        return { CloudBuildStatus::failed,
                 "Failed to establish connection to the server during status checking, HTTP code: " +
                     juce::String (juce::jmax (0, statusCode)) };

    // One byte past the limit tells an over-long reply from one that fits.
    juce::MemoryBlock bytes;
    juce::MemoryOutputStream out (bytes, false);
    out.writeFromInputStream (*stream, (juce::int64) maxStatusReplyBytes + 1);
    // The memory stream may have reserved more than it wrote. Flushing trims the block, so that
    // getSize() below is the true length of the reply.
    out.flush();
    return readStatusReply (bytes.getData(), bytes.getSize());
}

std::unique_ptr<CloudBuildDownloadTask> ServerExportClient::startResultDownload (const juce::String& user,
                                                                                 const juce::String& name,
                                                                                 const juce::String& type,
                                                                                 const juce::String& system,
                                                                                 const juce::File& target)
{
    const auto settings = loadCloudBuildSettings();
    // The reason for a refusal is dropped here; timerCallback reports the null task as a failed
    // download.
    if (checkCloudBuildRequest (settings, cloudBuildResultPath).isNotEmpty())
        return nullptr;

    return CloudBuildDownloadTask::start (
        makeCloudBuildUrl (settings, cloudBuildResultPath),
        makeCloudBuildRequestBody (CloudBuildRequest{ user, name, type, system }),
        makeCloudBuildRequestHeaders (settings), target);
}

//==============================================================================
void ServerExportClient::startWaiting (const juce::String& name, const juce::String& type,
                                       const juce::String& system, const juce::File& file, int pollIntervalMs)
{
    // A run still in progress is ended before its fields are overwritten, so this may be called
    // again at any time without calling cancel first.
    stopTimer();
    downloadTask = nullptr;

    pluginName = name;
    pluginType = type;
    operatingSystem = system;
    downloadFile = file;
    success = false;
    progress = 0.0;
    statusMessage = {};
    startTime = clock();
    state = waiting;
    // The first status check comes after one interval, not at once. An interval of 0 or less is
    // raised to 1 ms.
    startTimer (juce::jmax (1, pollIntervalMs));
}

void ServerExportClient::cancel()
{
    stopTimer();
    // In the idle state timerCallback does nothing. The last progress and status message are left
    // as they were.
    state = idle;
    downloadTask = nullptr;
    log ("Export cancelled");
}

void ServerExportClient::timerCallback()
{
    if (state == waiting)
    {
        // The constructor has removed "@" and "." from userId, so "a.b@c" is sent as "abc".
        const auto status = checkStatus (userId, pluginName, pluginType, operatingSystem);

        if (status.state == CloudBuildStatus::failed)
        {
            state = finished;
            setMessageAndLog ("Export failed: " + status.message);
        }
        else if (status.state == CloudBuildStatus::inProgress)
        {
            // This is an estimate from elapsed time, not from the server: half of expectedBuildMs
            // gives 0.5, and a build that takes longer stays at 1.0.
            progress = juce::jlimit (0.0, 1.0, (clock() - startTime) / expectedBuildMs);
        }
        else
        {
            // Assigning directly would create the new task while an old one still existed;
            // clearing first means that two tasks never share the target file.
            downloadTask = nullptr;
            downloadTask =
                startResultDownload (userId, pluginName, pluginType, operatingSystem, downloadFile);
            // Set even when no task could be started, because the next block handles that case.
            state = downloading;
            setMessageAndLog ("Downloading started");
            log ("Donwload path: " + downloadFile.getFullPathName());
            // Replaces the interval used for status checks with the one for watching the download.
            startTimer (downloadPollIntervalMs);
        }
    }

    // A separate if, not an else: a callback that has just started the download goes straight on
    // to check it, so a null task is reported at once.
    if (state == downloading)
    {
        if (downloadTask == nullptr)
        {
            state = finished;
            setMessageAndLog ("Download failed");
            progress = 0.0;
        }
        else if (downloadTask->isFinished())
        {
            if (downloadTask->hadError())
            {
                state = finished;
                setMessageAndLog ("Download failed with status: " +
                                  juce::String (downloadTask->statusCode()));
            }
            else
            {
                // Set only after the task has finished without an error; startWaiting resets it
                // for the next run.
                success = true;
                state = finished;
                setMessageAndLog ("Downloading finished");
                progress = 1.0;
            }
        }
        else
        {
            const auto total = downloadTask->getTotalLength();
            // From here progress counts bytes and no longer time, so it can drop back from the
            // estimate. 25 of 100 bytes give 0.25, where integer division would give 0. With a
            // total that is unknown or 0 it stays at 0.
            progress =
                total > 0
                    ? juce::jlimit (0.0, 1.0, (double) downloadTask->getLengthDownloaded() / (double) total)
                    : 0.0;
        }
    }

    // Shared exit for failure and success. Without it the timer would keep firing after the work
    // has ended.
    if (state == finished)
        stopTimer();
}
