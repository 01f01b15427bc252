// The built-in project templates at start-up, on a first start (everything painted into an empty
// application folder, the four projects built and written) and on a warm one (nothing painted, the
// projects still built and compared with the files there); and their artwork step alone, both ways.
#include "Assets/ProfessionalProjectTemplates.h"
#include "Assets/ProfessionalTemplateImages.h"

#include <Parameters/AppDataLocation.h>

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <functional>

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

/** Each run starts from an empty application folder. */
void firstStart (benchmark::State& state, const std::function<void()>& step)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const BenchAppDataFolder appData;

    for (auto _ : state)
    {
        state.PauseTiming();
        appData.folder.getFile().deleteRecursively();
        state.ResumeTiming();
        step();
    }
}

/** Each run finds what the run before wrote. */
void warmStart (benchmark::State& state, const std::function<void()>& step)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const BenchAppDataFolder appData;
    step();

    for (auto _ : state)
        step();
}

void BM_AssetsProjectTemplatesFirstStart (benchmark::State& state)
{
    firstStart (state, [] { ensureProfessionalTemplates(); });
}
BENCHMARK (BM_AssetsProjectTemplatesFirstStart)->Unit (benchmark::kMillisecond)->Iterations (3);

void BM_AssetsProjectTemplatesWarmStart (benchmark::State& state)
{
    warmStart (state, [] { ensureProfessionalTemplates(); });
}
BENCHMARK (BM_AssetsProjectTemplatesWarmStart)->Unit (benchmark::kMillisecond);

void BM_AssetsTemplateArtworkFirstStart (benchmark::State& state)
{
    firstStart (state, [] { generateProfessionalTemplateImages(); });
}
BENCHMARK (BM_AssetsTemplateArtworkFirstStart)->Unit (benchmark::kMillisecond)->Iterations (3);

void BM_AssetsTemplateArtworkWarmStart (benchmark::State& state)
{
    warmStart (state, [] { generateProfessionalTemplateImages(); });
}
BENCHMARK (BM_AssetsTemplateArtworkWarmStart)->Unit (benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
