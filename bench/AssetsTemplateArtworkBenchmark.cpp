// The professional templates' artwork step on a first start (every file painted into an empty
// application folder) and on a warm one (every file there, nothing painted).
#include "Assets/ProfessionalTemplateImages.h"

#include <Parameters/AppDataLocation.h>

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
struct BenchAppDataFolder
{
    BenchAppDataFolder()
    {
        setApplicationDataFolderProvider ([f = folder.getFile()] { return f; });
    }
    ~BenchAppDataFolder()
    {
        setApplicationDataFolderProvider ({});
        folder.getFile().deleteRecursively();
    }

    juce::TemporaryFile folder;
};

void BM_AssetsTemplateArtworkFirstStart (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const BenchAppDataFolder appData;

    for (auto _ : state)
    {
        state.PauseTiming();
        appData.folder.getFile().deleteRecursively();
        state.ResumeTiming();
        generateProfessionalTemplateImages();
    }
}
BENCHMARK (BM_AssetsTemplateArtworkFirstStart)->Unit (benchmark::kMillisecond)->Iterations (3);

void BM_AssetsTemplateArtworkWarmStart (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const BenchAppDataFolder appData;
    generateProfessionalTemplateImages();

    for (auto _ : state)
        generateProfessionalTemplateImages();
}
BENCHMARK (BM_AssetsTemplateArtworkWarmStart)->Unit (benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
