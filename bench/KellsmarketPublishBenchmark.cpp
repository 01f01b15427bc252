// The publish request's multipart body for a 200 MB bundle: the metadata field and the bundle
// read into one block of the body's size, as every publish of a large plug-in builds it.
#include "Export/KellsmarketPublisher.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr juce::int64 publishBenchBundleBytes = 200 * 1024 * 1024;

// Written once per run, as a sparse file: its bytes cost nothing to write and read as zeros.
juce::File publishBenchBundle (const juce::File& folder)
{
    const auto bundle = folder.getChildFile ("Bench Plugin_KellsmarketPublish.zip");
    if (bundle.getSize() == publishBenchBundleBytes)
        return bundle;

    folder.createDirectory();
    juce::FileOutputStream out (bundle);
    if (out.openedOk())
    {
        out.setPosition (0);
        out.truncate();
        out.setPosition (publishBenchBundleBytes - 1);
        out.writeByte (0);
    }
    return bundle;
}

void BM_KellsmarketPublishMultipartBody (benchmark::State& state)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("kavrino-publish-bench", "");
    const auto bundle = publishBenchBundle (folder);
    if (bundle.getSize() != publishBenchBundleBytes)
    {
        folder.deleteRecursively();
        state.SkipWithError ("could not write the 200 MB bundle");
        return;
    }

    const juce::String metadata = "{\r\n  \"schema\": \"kavrino-kellsmarket-publish\",\r\n  \"plugin_name\": "
                                  "\"Bench Plugin\"\r\n}";
    const auto boundary = KellsmarketPublisher::makeBoundary();
    size_t bodyBytes = 0;

    for (auto _ : state)
    {
        KellsmarketPublisher::MultipartBody body;
        if (! KellsmarketPublisher::makeMultipartBody (metadata, bundle, boundary, body))
        {
            state.SkipWithError ("the body was not built");
            break;
        }
        bodyBytes = body.data.getSize();
        benchmark::DoNotOptimize (body.data.getData());
    }

    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) bodyBytes);
    state.counters["body_MB"] = (double) bodyBytes / (1024.0 * 1024.0);
    folder.deleteRecursively();
}
} // namespace

BENCHMARK (BM_KellsmarketPublishMultipartBody)->Unit (benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
