// The moved project's sample resolver: 500 missing samples over a project folder of 20,000 audio
// files (100 folders of 200). Half the samples follow the folder's move, a quarter are found by
// name only and a quarter nowhere.
#include "App/SampleResolveThread.h"

#include "MissingSampleBenchTree.h"

#include <Parameters/InstrumentParameters.h>

#include <benchmark/benchmark.h>

namespace
{
constexpr int resolveBenchFolders = 100;
constexpr int resolveBenchFilesPerFolder = 200;

MissingSampleBenchTree& resolveBenchTree()
{
    static MissingSampleBenchTree tree ("KavrinoSampleResolveBench", "Proj", resolveBenchFolders,
                                        resolveBenchFilesPerFolder);
    return tree;
}

/** An instrument of n samples stored where the project was before it moved. */
juce::ValueTree makeResolveBenchInstrument (int numMissing)
{
    return makeMissingSampleBenchInstrument (
        numMissing,
        [] (int s)
        {
            const int f = (s * 7) % resolveBenchFolders, i = (s * 13) % resolveBenchFilesPerFolder;
            const auto name = MissingSampleBenchTree::stem (f, i) + ".wav";
            switch (s % 4)
            {
                case 0:
                case 1:
                    return "/moved/away/Proj/" + MissingSampleBenchTree::subfolderName (f) + "/" + name;
                case 2:
                    return "/elsewhere/" + name;
                default:
                    return "/moved/away/Proj/zz_" + juce::String (s) + ".wav";
            }
        });
}

void BM_SampleResolve (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto& tree = resolveBenchTree();
    auto instrumentTree = makeResolveBenchInstrument ((int) state.range (0));
    InstrumentParameters instrument (instrumentTree);
    const auto missing = instrument.getAllSamples();
    size_t resolved = 0;

    for (auto _ : state)
    {
        SampleResolveThread resolver (missing, tree.folder(), nullptr);
        resolver.startThread (juce::Thread::Priority::normal);
        resolver.waitForThreadToExit (-1);
        resolved = resolver.getResolved().size();
    }

    state.counters["files"] = (double) (resolveBenchFolders * resolveBenchFilesPerFolder);
    state.counters["missing"] = (double) missing.size();
    state.counters["resolved"] = (double) resolved;
}
} // namespace

BENCHMARK (BM_SampleResolve)->ArgName ("missing")->Arg (500)->UseRealTime()->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
