// The inspector's rebuild when a pattern grid of 16 lanes is the selected component: the whole
// panel is built anew (Editor Settings, GUI Settings and the grid's 6 + 51 + 66 rows), as it is on
// every change of the selection.
#include "Designer/UIEditor.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/LinkIDs.h>

#include <benchmark/benchmark.h>

namespace
{
constexpr int inspectorBenchLanes = 16;

void BM_DesignerInspectorRebuild16LaneGrid (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto root = createBlankProjectRoot();
    auto gui = root.getChildWithName (IDs::GUI);

    juce::ValueTree grid (IDs::PatternGrid);
    grid.setProperty (IDs::compIndex, 1, nullptr);
    grid.setProperty (IDs::numLanes, inspectorBenchLanes, nullptr);
    grid.setProperty (IDs::numSteps, 16, nullptr);

    for (int lane = 0; lane < inspectorBenchLanes; ++lane)
    {
        grid.setProperty (makeLanePropertyKey (lane, "_label"), "Lane " + juce::String (lane + 1), nullptr);
        grid.setProperty (makeLanePropertyKey (lane, "_linkID"), "drum:" + juce::String (lane % 8), nullptr);
        grid.setProperty (makeLanePropertyKey (lane, "_color"), "Blue", nullptr);
    }

    gui.appendChild (grid, nullptr);
    gui.setProperty (IDs::selectedComp, 1, nullptr);

    UIEditor editor (root);
    editor.setSize (360, 900);
    editor.rebuildProperties();

    for (auto _ : state)
    {
        editor.rebuildProperties();
        benchmark::DoNotOptimize (editor.getRebuildCount());
    }

    state.counters["lanes"] = inspectorBenchLanes;
    state.counters["sections"] = editor.getFirstPropertyPanel().getSectionNames().size();
}
} // namespace

BENCHMARK (BM_DesignerInspectorRebuild16LaneGrid)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
