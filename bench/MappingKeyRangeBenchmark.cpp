// The Sample Editor's key map over a layer of 128 samples: rebuilding every rectangle, as after
// a layer change or an import, and one layout of them all, as after each range edit.
#include "Mapping/KeyRangeComponent.h"
#include "MappingBenchInstrument.h"

#include <benchmark/benchmark.h>

namespace
{
struct KeyRangeBench
{
    KeyRangeBench()
    {
        map = std::make_unique<KeyRangeComponent> (*data.instrument, keyboardState);
        map->setBounds (0, 0, 1200, 500);
        map->setLayerIndex (0);
        map->setSelectedSample (64);
    }

    MappingBenchInstrument data{ [] (int i) {
        return std::array<int, 3>{ i, juce::jmin (127, i + 3), (i * 7) % 100 };
    } };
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
