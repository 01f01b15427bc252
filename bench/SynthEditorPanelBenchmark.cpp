// The synth panel's rebuild: every section and row of the dock's synth parameter panel built
// afresh from a preset, as a preset change or an engine change does, with and without the hybrid
// rows.
#include "SynthEditor/SynthEditorPanel.h"

#include <Engine/AudioModuleManager.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>

#include <benchmark/benchmark.h>

namespace
{
struct SynthPanelBench
{
    SynthPanelBench()
        : root (createBlankProjectRoot())
        , engine (root.getChildWithName (IDs::INSTRUMENT))
    {
        panel.setSize (460, 900);
        panel.setSynthState (
            engine.getSamplerProcessor().getInstrumentParameters().getSelectedPreset()->getState());
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    juce::ValueTree root;
    AudioModuleManager engine;
    SynthEditorPanel panel;
};

int countRows (juce::Component& component)
{
    int rows = 0;

    for (auto* child : component.getChildren())
        rows += (dynamic_cast<juce::PropertyComponent*> (child) != nullptr ? 1 : 0) + countRows (*child);

    return rows;
}

void BM_SynthPanelRebuild (benchmark::State& state)
{
    SynthPanelBench bench;
    bench.panel.setAudioModuleManager (state.range (0) != 0 ? &bench.engine : nullptr);

    for (auto _ : state)
        bench.panel.rebuildPropertyPanel();

    state.counters["sections"] = (double) bench.panel.getPropertyPanel().getSectionNames().size();
    state.counters["rows"] = (double) countRows (bench.panel);
    bench.panel.setAudioModuleManager (nullptr);
}
} // namespace

BENCHMARK (BM_SynthPanelRebuild)->ArgName ("engine")->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
