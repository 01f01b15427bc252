// The synth editor page's layer list rebuild: 16 layers of 8 modules each (OSC, LFO and ARP in
// turn) listed afresh in the page's browser and the dock's, with every module's rows built.
#include "SynthEditor/SynthEditor.h"

#include <Engine/AudioModuleManager.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>

#include <benchmark/benchmark.h>

namespace
{
// Member order matters here: members are built top down and destroyed bottom up, so the page goes
// before the engine whose parameters it was built on.
struct SynthPageBench
{
    SynthPageBench()
        : root (createBlankProjectRoot())
        , engine (root.getChildWithName (IDs::INSTRUMENT))
    {
        // Empties the selected preset before the page is created, so content from the blank
        // project does not add to the layers made below.
        engine.getSamplerProcessor().getSelectedPreset()->getState().removeAllChildren (nullptr);
        page =
            std::make_unique<SynthEditor> (engine.getSamplerProcessor().getInstrumentParameters(), nullptr);
        page->setSize (1200, 900);

        const char* types[] = { "OSC", "LFO", "ARP" };
        for (int layer = 0; layer < 16; ++layer)
        {
            page->addLayer ("Layer " + juce::String (layer));
            // The index of the last record targets the layer just added. Taking module % 3 over 0
            // to 7 gives each layer three OSC, three LFO and two ARP, 128 modules in all.
            for (int module = 0; module < 8; ++module)
                page->addModuleNode (page->getNumLayerRecords() - 1, types[module % 3]);
        }
    }

    // Comes first so that JUCE is initialised before the other members and shut down after them.
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::ValueTree root;
    AudioModuleManager engine;
    std::unique_ptr<SynthEditor> page;
};

void BM_SynthEditorRebuildLayerList (benchmark::State& state)
{
    // Built outside the timed loop, so filling the page is not measured.
    SynthPageBench bench;

    for (auto _ : state)
        bench.page->rebuildLayerList();

    int sections = 0;
    for (auto* item : bench.page->getDockLayerBrowser().layerItems)
        sections += item->sections.size();

    state.counters["layers"] = (double) bench.page->getNumLayerRecords();
    state.counters["dockSections"] = (double) sections;
    state.counters["pageRows"] = (double) bench.page->getLayerBrowser().layerItems.size();
    bench.page = nullptr;
}
} // namespace

BENCHMARK (BM_SynthEditorRebuildLayerList)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
