// The moved project's sample resolver: 500 missing samples over a project folder of 20,000 audio
// files (100 folders of 200). Half the samples follow the folder's move, a quarter are found by
// name only and a quarter nowhere.
#include "App/SampleResolveThread.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/InstrumentParameters.h>

#include <benchmark/benchmark.h>

namespace
{
constexpr int resolveBenchFolders = 100;
constexpr int resolveBenchFilesPerFolder = 200;

/** The project folder, written once per run and removed at exit. */
struct ResolveBenchTree
{
    ResolveBenchTree()
    {
        root.deleteRecursively();
        for (int f = 0; f < resolveBenchFolders; ++f)
        {
            const auto sub = folder().getChildFile (subfolderName (f));
            sub.createDirectory();
            for (int i = 0; i < resolveBenchFilesPerFolder; ++i)
                sub.getChildFile (fileName (f, i)).replaceWithText ("bench");
        }
    }

    ~ResolveBenchTree() { root.deleteRecursively(); }

    juce::File folder() const { return root.getChildFile ("Proj"); }

    static juce::String subfolderName (int f) { return "set " + juce::String (f); }
    static juce::String fileName (int f, int i)
    {
        return "f" + juce::String (f) + "_" + juce::String (i) + ".wav";
    }

    juce::File root =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("KavrinoSampleResolveBench");
};

ResolveBenchTree& resolveBenchTree()
{
    static ResolveBenchTree tree;
    return tree;
}

/** An instrument of n samples stored where the project was before it moved. */
juce::ValueTree makeResolveBenchInstrument (int numMissing)
{
    juce::ValueTree instrument (IDs::INSTRUMENT);
    auto preset = createDefaultPresetState ("Bench");
    auto layer = createDefaultLayerState (0, "Layer");

    for (int s = 0; s < numMissing; ++s)
    {
        const int f = (s * 7) % resolveBenchFolders, i = (s * 13) % resolveBenchFilesPerFolder;
        const auto name = ResolveBenchTree::fileName (f, i);
        juce::String path;
        switch (s % 4)
        {
            case 0:
            case 1:
                path = "/moved/away/Proj/" + ResolveBenchTree::subfolderName (f) + "/" + name;
                break;
            case 2:
                path = "/elsewhere/" + name;
                break;
            default:
                path = "/moved/away/Proj/zz_" + juce::String (s) + ".wav";
                break;
        }

        auto sample = createSampleTree (s, juce::File(), 60, 0, 127, 0, 127);
        sample.setProperty (IDs::sampleFilePath, path, nullptr);
        layer.appendChild (sample, nullptr);
    }

    preset.appendChild (layer, nullptr);
    instrument.appendChild (preset, nullptr);
    return instrument;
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
