// The FX editor page's panel rebuild: the section of each key on its own, and every key in turn
// in one go, for a new preset. Each rebuild clears the panel and binds its rows afresh.
#include "FXEditor/FXEditor.h"
#include "MessageThreadBenchmarkMain.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

namespace
{
// A key's position here is the argument BM_FXPageShowSection gets, so reordering changes which
// section each numbered run measures; the run's label still holds the key itself.
const char* const fxPageKeys[] = { "COMP",    "LIMITER", "DRIVE",    "CREATIVE_FX", "BITCRUSHER",
                                   "RINGMOD", "SHIMMER", "GRANULAR", "STEREO",      "FILTER",
                                   "EQ",      "CHORUS",  "PHASER",   "FLANGER",     "TREMOLO",
                                   "AUTOPAN", "DELAY",   "REVERB",   "CONVREVERB",  "VEQ",
                                   "MASTER" };
constexpr int fxPageKeyCount = (int) (sizeof (fxPageKeys) / sizeof (fxPageKeys[0]));

struct FXPageBench
{
    FXPageBench()
        : instrumentTree (IDs::INSTRUMENT)
    {
        // The preset goes in before InstrumentParameters is built over the tree, and index 0 then
        // selects it as the only child.
        instrumentTree.appendChild (createDefaultPresetState ("Bench"), nullptr);
        instrumentTree.setProperty (IDs::selectedPresetIndex, 0, nullptr);
        instrument = std::make_unique<InstrumentParameters> (instrumentTree);
        page = std::make_unique<FXEditor> (*instrument, nullptr);
        page->setSize (400, 900);
    }

    ~FXPageBench()
    {
        // The page was built on *instrument, so it goes first; the shared undo manager is deleted
        // last, once both are gone.
        page = nullptr;
        instrument = nullptr;
        KUndoManager::deleteInstance();
    }

    juce::ValueTree instrumentTree;
    std::unique_ptr<InstrumentParameters> instrument;
    std::unique_ptr<FXEditor> page;
};

void BM_FXPageShowSection (benchmark::State& state)
{
    const auto* key = fxPageKeys[state.range (0)];
    FXPageBench bench;

    for (auto _ : state)
        bench.page->showSectionProperties (key);

    state.SetLabel (key);
    state.counters["sections"] = bench.page->getPropertyPanel().getSectionNames().size();
}

void BM_FXPageShowEverySection (benchmark::State& state)
{
    FXPageBench bench;

    // One iteration is 21 rebuilds, so divide the reported time by the keys counter for the mean
    // per section.
    for (auto _ : state)
        for (const auto* key : fxPageKeys)
            bench.page->showSectionProperties (key);

    state.counters["keys"] = fxPageKeyCount;
}
} // namespace

// DenseRange includes both ends: with 21 keys the arguments run from 0 to 20, and the - 1 keeps
// the last one inside the array.
BENCHMARK (BM_FXPageShowSection)->DenseRange (0, fxPageKeyCount - 1)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_FXPageShowEverySection)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv) { return runBenchmarksOnTheMessageThread (argc, argv); }
