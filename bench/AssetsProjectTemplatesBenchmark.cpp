// The start-up step of the built-in project templates on a first start (the artwork painted into an
// empty application folder, the four projects built and written) and on a warm one (nothing painted,
// the projects still built and compared with the files there).
#include "Assets/ProfessionalProjectTemplates.h"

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

void BM_AssetsProjectTemplatesFirstStart (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const BenchAppDataFolder appData;

    for (auto _ : state)
    {
        state.PauseTiming();
        appData.folder.getFile().deleteRecursively();
        state.ResumeTiming();
        ensureProfessionalTemplates();
    }
}
BENCHMARK (BM_AssetsProjectTemplatesFirstStart)->Unit (benchmark::kMillisecond)->Iterations (3);

void BM_AssetsProjectTemplatesWarmStart (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const BenchAppDataFolder appData;
    ensureProfessionalTemplates();

    for (auto _ : state)
        ensureProfessionalTemplates();
}
BENCHMARK (BM_AssetsProjectTemplatesWarmStart)->Unit (benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
