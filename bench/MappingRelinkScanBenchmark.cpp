// The missing-sample folder scan over a tree of 10,000 audio files (100 folders of 100): indexing
// the tree and matching missing samples, a quarter each by exact name, by stem, by the loose key
// and not at all (which walks every indexed file).
#include "Mapping/FolderScanThread.h"

#include "MissingSampleBenchTree.h"

#include <Parameters/InstrumentParameters.h>

#include <benchmark/benchmark.h>

namespace
{
constexpr int relinkBenchFolders = 100;
constexpr int relinkBenchFilesPerFolder = 100;

MissingSampleBenchTree& relinkScanTree()
{
    static MissingSampleBenchTree tree ("KavrinoRelinkScanBench", {}, relinkBenchFolders,
                                        relinkBenchFilesPerFolder);
    return tree;
}

/** An instrument of n samples whose stored paths point nowhere, in the four kinds above. */
juce::ValueTree makeRelinkBenchInstrument (int numMissing)
{
    return makeMissingSampleBenchInstrument (
        numMissing,
        [] (int s)
        {
            const int f = (s * 7) % relinkBenchFolders, i = (s * 13) % relinkBenchFilesPerFolder;
            juce::String name;
            switch (s % 4)
            {
                case 0:
                    name = MissingSampleBenchTree::stem (f, i) + ".wav";
                    break;
                case 1:
                    name = MissingSampleBenchTree::stem (f, i) + ".flac";
                    break;
                case 2:
                    name = "F-" + juce::String (f) + " " + juce::String (i) + ".wav";
                    break;
                default:
                    name = "zz_" + juce::String (s) + ".wav";
                    break;
            }
            return "/moved/away/" + name;
        });
}

void BM_FolderScan (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto& tree = relinkScanTree();
    auto instrumentTree = makeRelinkBenchInstrument ((int) state.range (0));
    InstrumentParameters instrument (instrumentTree);
    const auto missing = instrument.getAllSamples();
    size_t matched = 0;

    for (auto _ : state)
    {
        FolderScanThread scan (missing, tree.folder(), nullptr);
        scan.startThread (juce::Thread::Priority::normal);
        scan.waitForThreadToExit (-1);
        matched = scan.getResults().size();
    }

    state.counters["files"] = (double) (relinkBenchFolders * relinkBenchFilesPerFolder);
    state.counters["missing"] = (double) missing.size();
    state.counters["matched"] = (double) matched;
}
} // namespace

BENCHMARK (BM_FolderScan)
    ->ArgName ("missing")
    ->Arg (0)
    ->Arg (100)
    ->Arg (1000)
    ->UseRealTime()
    ->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
