// The Sample Editor's properties menu: one full rebuild of its four sections over a preset with
// a layer of 128 samples, as after every selection change, and the same with the preset's group
// collapsed.
#include "Mapping/PropertiesMenu.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include <benchmark/benchmark.h>

namespace
{
struct PropertiesMenuBench
{
    PropertiesMenuBench()
    {
        auto preset = createDefaultPresetState ("Bench");
        preset.removeAllChildren (nullptr);
        preset.appendChild (createDefaultLayerState (0, "Keys"), nullptr);
        instrumentTree.appendChild (preset, nullptr);
        instrument = std::make_unique<InstrumentParameters> (instrumentTree);

        auto& layer = *instrument->getSelectedPreset()->getLayer (0);
        for (int i = 0; i < 128; ++i)
            layer.addSample (juce::File ("/tmp/bench-" + juce::String (i) + ".wav"), i, i, i, 0, 127);

        menu = std::make_unique<PropertiesMenu> (*instrument);
        menu->setBounds (0, 0, 350, 900);
        menu->selectedSampleIndex = 64;
    }

    ~PropertiesMenuBench()
    {
        menu.reset();
        instrument.reset();
        KUndoManager::deleteInstance();
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    juce::ValueTree instrumentTree{ IDs::INSTRUMENT };
    std::unique_ptr<InstrumentParameters> instrument;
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
