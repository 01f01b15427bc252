// The missing-sample folder scan over a tree of 10,000 audio files (100 folders of 100): indexing
// the tree and matching missing samples, a quarter each by exact name, by stem, by the loose key
// and not at all (which walks every indexed file).
#include "Mapping/FolderScanThread.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/InstrumentParameters.h>

#include <benchmark/benchmark.h>

namespace
{
constexpr int relinkBenchFolders = 100;
constexpr int relinkBenchFilesPerFolder = 100;

/** The file tree, written once per run and removed at exit. */
struct RelinkScanTree
{
    RelinkScanTree()
    {
        folder.deleteRecursively();
        for (int f = 0; f < relinkBenchFolders; ++f)
        {
            const auto sub = folder.getChildFile ("set " + juce::String (f));
            sub.createDirectory();
            for (int i = 0; i < relinkBenchFilesPerFolder; ++i)
                sub.getChildFile (fileName (f, i) + ".wav").replaceWithText ("bench");
        }
    }

    ~RelinkScanTree() { folder.deleteRecursively(); }

    static juce::String fileName (int f, int i) { return "f" + juce::String (f) + "_" + juce::String (i); }

    juce::File folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("KavrinoRelinkScanBench");
};

RelinkScanTree& relinkScanTree()
{
    static RelinkScanTree tree;
    return tree;
}

/** An instrument of n samples whose stored paths point nowhere, in the four kinds above. */
juce::ValueTree makeRelinkBenchInstrument (int numMissing)
{
    juce::ValueTree instrument (IDs::INSTRUMENT);
    auto preset = createDefaultPresetState ("Bench");
    auto layer = createDefaultLayerState (0, "Layer");

    for (int s = 0; s < numMissing; ++s)
    {
        const int f = (s * 7) % relinkBenchFolders, i = (s * 13) % relinkBenchFilesPerFolder;
        juce::String name;
        switch (s % 4)
        {
            case 0:
                name = RelinkScanTree::fileName (f, i) + ".wav";
                break;
            case 1:
                name = RelinkScanTree::fileName (f, i) + ".flac";
                break;
            case 2:
                name = "F-" + juce::String (f) + " " + juce::String (i) + ".wav";
                break;
            default:
                name = "zz_" + juce::String (s) + ".wav";
                break;
        }

        auto sample = createSampleTree (s, juce::File(), 60, 0, 127, 0, 127);
        sample.setProperty (IDs::sampleID, s, nullptr);
        sample.setProperty (IDs::sampleFilePath, "/moved/away/" + name, nullptr);
        layer.appendChild (sample, nullptr);
    }

    preset.appendChild (layer, nullptr);
    instrument.appendChild (preset, nullptr);
    return instrument;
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
        FolderScanThread scan (missing, tree.folder, nullptr);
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
