// Aligning 500 selected components on the design canvas: Align Left as one undo step, and the
// same selection aligned in Group mode, which first sorts it into columns.
#include "Canvas/GUIView.h"
#include "Canvas/SelectionAlignment.h"
#include "CanvasBenchProject.h"

#include <GUI/GuiLayoutTree.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include <benchmark/benchmark.h>

namespace
{
/** A 1000 x 600 canvas over 500 knobs in a grid of 25 columns, every one of them selected. */
struct AlignmentBenchCanvas
{
    AlignmentBenchCanvas()
        : root (makeCanvasBenchProject (500))
        , canvas (root, &keyboard)
    {
        canvas.setSize (1000, 600);

        for (const auto& node : getComponentNodes (canvas.getGuiNode()))
            startX.add (node[IDs::x]);

        reset();
    }

    /** Puts every knob back in its column, without undo, and forgets the steps before. */
    void reset()
    {
        // Without a selection, a moved knob carries no other with it.
        canvas.getSelection().clearQuick();
        const auto nodes = getComponentNodes (canvas.getGuiNode());

        for (int i = 0; i < nodes.size(); ++i)
        {
            auto node = nodes[i];
            node.setProperty (IDs::x, startX[i], nullptr);
        }

        for (int i = 1; i <= nodes.size(); ++i)
            canvas.getSelection().add (i);

        KUndoManager::getInstance()->clearUndoHistory();
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    juce::MidiKeyboardState keyboard;
    juce::ValueTree root;
    GUIView canvas;
    juce::Array<juce::var> startX;
};

void runAlignmentBench (benchmark::State& state, bool groupMode)
{
    AlignmentBenchCanvas bench;

    for (auto _ : state)
    {
        state.PauseTiming();
        bench.reset();
        state.ResumeTiming();

        SelectionAlignment::alignSelectedComponents (&bench.canvas, 1, groupMode);
        benchmark::DoNotOptimize (bench.canvas.findComponentNode (500)[IDs::x]);
    }

    bench.reset();
}

void BM_CanvasAlignLeftOf500Selected (benchmark::State& state) { runAlignmentBench (state, false); }

void BM_CanvasGroupAlignLeftOf500Selected (benchmark::State& state) { runAlignmentBench (state, true); }
} // namespace

BENCHMARK (BM_CanvasAlignLeftOf500Selected)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_CanvasGroupAlignLeftOf500Selected)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
