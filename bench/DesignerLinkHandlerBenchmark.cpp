// The parameter link handler's read-back tick, which runs 15 times a second while the designer
// is open: 500 linked controls (parameters, creative controls and whole pattern-grid lanes) and
// four pattern grids of 16 lanes by 32 steps, against a preset that does not change.
#include "Designer/ParameterLinkHandler.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/LinkIDs.h>
#include <Parameters/ParameterTables.h>

#include <benchmark/benchmark.h>

namespace
{
constexpr int linkBenchControls = 500;
constexpr int linkBenchGrids = 4;
constexpr int linkBenchLanes = 16;
constexpr int linkBenchSteps = 32;

juce::ValueTree makeLinkBenchGui()
{
    juce::ValueTree gui (IDs::GUI);
    static const char* const creative[] = { "stereoWidth", "bitcrusherMix", "granularSizeMs", "arpStep7" };

    for (int g = 0; g < linkBenchGrids; ++g)
    {
        juce::ValueTree grid (IDs::PatternGrid);
        grid.setProperty (IDs::compIndex, g + 1, nullptr);
        grid.setProperty (IDs::numLanes, linkBenchLanes, nullptr);
        grid.setProperty (IDs::numSteps, linkBenchSteps, nullptr);

        for (int lane = 0; lane < linkBenchLanes; ++lane)
        {
            grid.setProperty ("lane" + juce::String (lane) + "_linkID", "drum:" + juce::String (lane),
                              nullptr);

            for (int step = 0; step < linkBenchSteps; ++step)
                grid.setProperty (makeLaneStepKey (lane, step), (step + lane) % 3 == 0 ? 1.0 : 0.0, nullptr);
        }

        gui.appendChild (grid, nullptr);
    }

    for (int i = 0; i < linkBenchControls; ++i)
    {
        juce::String id;

        if (i % 8 == 7) // every eighth control shows a whole grid lane
            id = makePatternLaneLinkID ((i / 8) % linkBenchGrids + 1, (i / 32) % linkBenchLanes, -1);
        else if (i % 8 == 6)
            id = creative[(i / 8) % 4];
        else
            id = getParameterIdentifier (i % kPresetParameterCount).toString();

        juce::ValueTree knob (IDs::KNOB);
        knob.setProperty (IDs::compIndex, linkBenchGrids + i + 1, nullptr);
        knob.setProperty (IDs::linkID, id, nullptr);
        gui.appendChild (knob, nullptr);
    }

    return gui;
}

void BM_DesignerLinkReadBackTick500Controls4Grids (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto gui = makeLinkBenchGui();
    auto preset = createDefaultPresetState ("Bench");

    ParameterLinkHandler::Clocks clocks = ParameterLinkHandler::systemClocks();
    clocks.runTimer = false;
    ParameterLinkHandler handler (gui, preset, clocks);
    int callbacks = 0;
    handler.componentValueCallback = [&callbacks] (const juce::ValueTree&, float) { ++callbacks; };
    handler.timerCallback(); // the first tick moves the controls; the measured ones find them in place

    for (auto _ : state)
    {
        handler.timerCallback();
        benchmark::DoNotOptimize (callbacks);
    }

    state.counters["controls"] = linkBenchControls;
    state.counters["cells"] = linkBenchGrids * linkBenchLanes * linkBenchSteps;
}
} // namespace

BENCHMARK (BM_DesignerLinkReadBackTick500Controls4Grids)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
