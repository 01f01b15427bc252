#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

/**
    The download of a cloud build's result: one POST whose reply body is written into a file, on
    a thread of its own. Nothing else is done with the file.

    The reply is outside bytes: a status outside 200..299, a declared or actual length above
    maxDownloadBytes, a transfer that ends early or an error end the download as failed, and a
    failed download removes what it wrote. Deleting the task ends the transfer (within about a
    second) and leaves the file as it is.

    The flags and counters may be read from any thread.
*/
class CloudBuildDownloadTask : private juce::Thread
{
public:
    /** Starts the download at once; nothing when the target file cannot be written. The target
        is replaced. Redirects are not followed, so the headers go to this URL only. */
    static std::unique_ptr<CloudBuildDownloadTask> start (const juce::String& url,
                                                          const juce::String& postBody,
                                                          const juce::String& headers,
                                                          const juce::File& target);

    ~CloudBuildDownloadTask() override;

    bool isFinished() const noexcept { return finished.load(); }
    bool hadError() const noexcept { return error.load(); }

    /** The reply's status code; 0 until it is known, and when no reply came. */
    int statusCode() const noexcept { return status.load(); }

    juce::int64 getLengthDownloaded() const noexcept { return downloaded.load(); }

    /** The reply's declared length; -1 while unknown or when it declared none. */
    juce::int64 getTotalLength() const noexcept { return total.load(); }

    const juce::File& getTargetLocation() const noexcept { return target; }

    /** Largest result accepted. */
    static constexpr juce::int64 maxDownloadBytes = 512 * 1024 * 1024;

    /** Connection time-out; a transfer that stalls this long ends too. */
    static constexpr int connectionTimeoutMs = 10000;

    /** What copyReplyBody did. */
    struct CopyResult
    {
        bool complete = false;  // the body ended where it should, within the limit
        bool overLimit = false; // more than maxBytes came or were declared
        bool stopped = false;   // asked to stop
    };

    /** Copies a reply body of the declared length (-1 when none) from in to out, at most maxBytes,
        counting the bytes in copied as it goes; stops as soon as shouldStop says so. */
    static CopyResult copyReplyBody (juce::InputStream& in, juce::OutputStream& out,
                                     juce::int64 declaredLength, juce::int64 maxBytes,
                                     const std::function<bool()>& shouldStop,
                                     std::atomic<juce::int64>& copied);

private:
    CloudBuildDownloadTask (std::unique_ptr<juce::WebInputStream> streamToUse,
                            std::unique_ptr<juce::FileOutputStream> fileToWrite);

    void run() override;

    const std::unique_ptr<juce::WebInputStream> stream;
    std::unique_ptr<juce::FileOutputStream> fileStream;
    const juce::File target;

    std::atomic<bool> finished{ false }, error{ false };
    std::atomic<int> status{ 0 };
    std::atomic<juce::int64> downloaded{ 0 }, total{ -1 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CloudBuildDownloadTask)
};
