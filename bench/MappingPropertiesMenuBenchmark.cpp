// The Sample Editor's properties menu: one full rebuild of its four sections over a preset with
// a layer of 128 samples, as after every selection change, and the same with the preset's group
// collapsed.
#include "Mapping/PropertiesMenu.h"
#include "MappingBenchInstrument.h"

#include <benchmark/benchmark.h>

namespace
{
struct PropertiesMenuBench
{
    PropertiesMenuBench()
    {
        menu = std::make_unique<PropertiesMenu> (*data.instrument);
        menu->setBounds (0, 0, 350, 900);
        menu->selectedSampleIndex = 64;
    }

    MappingBenchInstrument data{ [] (int i) { return std::array<int, 3>{ i, i, 0 }; } };
    std::unique_ptr<PropertiesMenu> menu;
};

void BM_PropertiesMenuRebuild (benchmark::State& state)
{
    PropertiesMenuBench bench;
    int sample = 0;

    for (auto _ : state)
    {
        bench.menu->selectedSampleIndex = sample++ % 128;
        bench.menu->rebuild();
    }

    state.counters["contentHeight"] = (double) bench.menu->getPanel().getTotalContentHeight();
}

void BM_PropertiesMenuRebuildCollapsed (benchmark::State& state)
{
    PropertiesMenuBench bench;
    bench.menu->setAllCollapsed (true);

    for (auto _ : state)
        bench.menu->rebuild();
}
} // namespace

BENCHMARK (BM_PropertiesMenuRebuild)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_PropertiesMenuRebuildCollapsed)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
