/*
 * Streams the reply to a POST into a file on a background thread. start() opens the file and
 * prepares the request, the constructor launches the thread, and run() connects, checks the
 * status, copies the body and publishes the outcome through atomics. Callers poll those atomics;
 * destroying the object cancels the transfer and waits for the thread.
 */
#include "Export/CloudBuildDownloadTask.h"

std::unique_ptr<CloudBuildDownloadTask> CloudBuildDownloadTask::start (const juce::String& url,
                                                                       const juce::String& postBody,
                                                                       const juce::String& headers,
                                                                       const juce::File& target)
{
    // Removing the old file first matters because a FileOutputStream opened on an existing file
    // appends to it.
    if (target.isDirectory() || ! target.deleteFile())
        return nullptr;

    auto file = std::make_unique<juce::FileOutputStream> (target);
    if (file->failedToOpen())
        return nullptr;

    // The URL is taken as it stands, without splitting off its query parameters; nothing connects
    // until run().
    auto stream = std::make_unique<juce::WebInputStream> (
        juce::URL::createWithoutParsing (url).withPOSTData (postBody), true);
    stream->withExtraHeaders (headers)
        .withConnectionTimeout (connectionTimeoutMs)
        .withNumRedirectsToFollow (0);

    return std::unique_ptr<CloudBuildDownloadTask> (
        new CloudBuildDownloadTask (std::move (stream), std::move (file)));
}

CloudBuildDownloadTask::CloudBuildDownloadTask (std::unique_ptr<juce::WebInputStream> streamToUse,
                                                std::unique_ptr<juce::FileOutputStream> fileToWrite)
    : juce::Thread ("CloudBuildDownload")
    , stream (std::move (streamToUse))
    , fileStream (std::move (fileToWrite))
    , target (fileStream->getFile())
{
    // Comes last, when every member that run() uses is initialised.
    startThread();
}

CloudBuildDownloadTask::~CloudBuildDownloadTask()
{
    // The flag goes up before the cancel, so run() sees a cancelled transfer and not a failed one,
    // and keeps the partial file. The wait has no time limit because the thread uses this object's
    // members.
    signalThreadShouldExit();
    // Ends a connection attempt or a read under way; the thread then returns.
    stream->cancel();
    stopThread (-1);
}

CloudBuildDownloadTask::CopyResult CloudBuildDownloadTask::copyReplyBody (
    juce::InputStream& in, juce::OutputStream& out, juce::int64 declaredLength, juce::int64 maxBytes,
    const std::function<bool()>& shouldStop, std::atomic<juce::int64>& copied)
{
    CopyResult result;
    if (declaredLength > maxBytes)
    {
        result.overLimit = true;
        return result;
    }

    juce::HeapBlock<char> buffer (32 * 1024);
    juce::int64 count = 0;

    for (;;)
    {
        if (shouldStop())
        {
            result.stopped = true;
            return result;
        }

        // Ends at the declared length without another read, which could block on a connection that
        // stays open.
        if (declaredLength >= 0 && count == declaredLength)
            break;

        // For a declared 100000 bytes the requests are at most 32768, 32768, 32768 and 1696.
        auto wanted = (juce::int64) 32 * 1024;
        if (declaredLength >= 0)
            wanted = juce::jmin (wanted, declaredLength - count);
        // One byte past the limit tells a body that is too long from one that fits exactly.
        wanted = juce::jmin (wanted, maxBytes - count + 1);

        const int got = in.read (buffer.get(), (int) wanted);
        if (got <= 0)
            break;

        if (count + got > maxBytes)
        {
            result.overLimit = true;
            return result;
        }

        // A failed write returns with no flag set, which the caller takes as a failure.
        if (! out.write (buffer.get(), (size_t) got))
            return result;

        count += got;
        copied.store (count);
    }

    // A cancelled read can look like the end of the body; without this test a cut-off body of
    // undeclared length would count as complete.
    if (shouldStop())
    {
        result.stopped = true;
        return result;
    }

    result.complete = declaredLength < 0 || count == declaredLength;
    return result;
}

void CloudBuildDownloadTask::run()
{
    bool ok = stream->connect (nullptr) && ! stream->isError() && ! threadShouldExit();

    status.store (juce::jmax (0, stream->getStatusCode()));
    total.store (stream->getTotalLength() >= 0 ? stream->getTotalLength() : -1);

    // An error page is not the result.
    ok = ok && status.load() >= 200 && status.load() <= 299;

    CopyResult copy;
    if (ok)
    {
        copy = copyReplyBody (
            *stream, *fileStream, total.load(), maxDownloadBytes, [this] { return threadShouldExit(); },
            downloaded);
        // Flushed before the status is read, so that a failure to write the last buffered bytes is
        // noticed.
        fileStream->flush();
        ok = copy.complete && ! stream->isError() && fileStream->getStatus().wasOk();
    }

    // Closes the file first, since Windows refuses to delete one that is open.
    fileStream.reset();

    // A cancelled download keeps what it had; a failed one leaves nothing to be taken for a result.
    if (! ok && ! threadShouldExit())
        target.deleteFile();

    // Stored before finished, so whoever sees finished as true also reads the final error value.
    error.store (! ok);
    finished.store (true);
}
