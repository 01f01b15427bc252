// Any bytes as a reply of the cloud build service: as a status reply, as a result download's
// body (copied with a small limit, declared lengths around the input's own) and as the
// service's settings file.
#include "FuzzSupport.h"

#include "Export/CloudBuildSettings.h"
#include "Export/ServerExportClient.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto status = ServerExportClient::readStatusReply (data, size);
    (void) status.message.length();

    const auto length = (juce::int64) size;
    for (const juce::int64 declared : { (juce::int64) -1, length, length / 2, length + 1 })
    {
        for (const juce::int64 limit : { (juce::int64) 64, length })
        {
            juce::MemoryInputStream in (data, size, false);
            juce::MemoryOutputStream out;
            std::atomic<juce::int64> copied{ 0 };
            const auto result = CloudBuildDownloadTask::copyReplyBody (
                in, out, declared, limit, [] { return false; }, copied);
            if ((juce::int64) out.getDataSize() > limit || (result.complete && result.overLimit))
                __builtin_trap();
        }
    }

    const auto settings = parseCloudBuildSettings (data, size);
    (void) makeCloudBuildRequestHeaders (settings);
    (void) checkCloudBuildRequest (settings, "/api/v1/file/status");
    return 0;
}
