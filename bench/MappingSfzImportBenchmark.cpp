// SFZ import: a 1,000-region file (ten velocity layers over 100 keys, a WAV of its own per region,
// written once into a temporary folder), parsed alone and imported whole into an empty layer of a
// real instrument tree (parse, path resolution, a reader per sample, the sample setters).
#include "Mapping/MappingEditor.h"
#include "Mapping/SfzParser.h"
#include "MappingSfzBenchKit.h"

#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include <benchmark/benchmark.h>

namespace
{
void BM_SfzParse1000Regions (benchmark::State& state)
{
    const auto& kit = sfzBenchKit();
    size_t regions = 0;

    for (auto _ : state)
    {
        const auto data = parseSfzText (kit.sfzFile);
        regions = data.regions.size();
        benchmark::DoNotOptimize (regions);
    }

    state.counters["regions"] = (double) regions;
    state.counters["bytes"] = (double) kit.sfzFile.getSize();
}

void BM_SfzImport1000Regions (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const auto& kit = sfzBenchKit();
    int samples = 0;

    {
        juce::ValueTree instrumentTree (IDs::INSTRUMENT);
        instrumentTree.appendChild (juce::ValueTree (IDs::PRESET), nullptr);
        InstrumentParameters instrument (instrumentTree);
        instrument.getSelectedPreset()->addLayer();
        juce::MidiKeyboardState keyboard;
        MappingEditor editor (instrument, keyboard);
        auto& layer = *instrument.getSelectedPreset()->getLayer (0);

        for (auto _ : state)
        {
            state.PauseTiming();
            layer.removeAllSamples();
            state.ResumeTiming();

            editor.importSFZ (kit.sfzFile);
            samples = layer.getNumSamples();
        }
    }

    KUndoManager::deleteInstance();
    state.counters["samples"] = samples;
}
} // namespace

BENCHMARK (BM_SfzParse1000Regions)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SfzImport1000Regions)->Unit (benchmark::kMillisecond)->Iterations (5);

BENCHMARK_MAIN();
