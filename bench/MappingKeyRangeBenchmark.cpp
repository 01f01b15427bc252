// The Sample Editor's key map over a layer of 128 samples: rebuilding every rectangle, as after
// a layer change or an import, and one layout of them all, as after each range edit.
#include "Mapping/KeyRangeComponent.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include <benchmark/benchmark.h>

namespace
{
struct KeyRangeBench
{
    KeyRangeBench()
    {
        auto preset = createDefaultPresetState ("Bench");
        preset.removeAllChildren (nullptr);
        preset.appendChild (createDefaultLayerState (0, "Keys"), nullptr);
        instrumentTree.appendChild (preset, nullptr);
        instrument = std::make_unique<InstrumentParameters> (instrumentTree);

        auto& layer = *instrument->getSelectedPreset()->getLayer (0);
        for (int i = 0; i < 128; ++i)
            layer.addSample (juce::File ("/tmp/bench-" + juce::String (i) + ".wav"), i, i,
                             juce::jmin (127, i + 3), (i * 7) % 100, 127);

        map = std::make_unique<KeyRangeComponent> (*instrument, keyboardState);
        map->setBounds (0, 0, 1200, 500);
        map->setLayerIndex (0);
        map->setSelectedSample (64);
    }

    ~KeyRangeBench()
    {
        map.reset();
        instrument.reset();
        KUndoManager::deleteInstance();
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    juce::ValueTree instrumentTree{ IDs::INSTRUMENT };
    std::unique_ptr<InstrumentParameters> instrument;
    juce::MidiKeyboardState keyboardState;
    std::unique_ptr<KeyRangeComponent> map;
};

void BM_KeyRangeRefreshOverlays (benchmark::State& state)
{
    KeyRangeBench bench;

    for (auto _ : state)
        bench.map->refreshOverlays();

    state.counters["overlays"] = (double) bench.map->getNumOverlays();
}

void BM_KeyRangeLayout (benchmark::State& state)
{
    KeyRangeBench bench;
    bench.map->refreshOverlays();

    for (auto _ : state)
        bench.map->resized();
}
} // namespace

BENCHMARK (BM_KeyRangeRefreshOverlays)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_KeyRangeLayout)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
