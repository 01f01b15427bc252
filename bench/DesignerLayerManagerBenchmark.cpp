// The layer side panel's work while a component is dragged: a 100-step drag of one knob on a canvas
// of 200 knobs, each on a layer of its own, with and without the layer manager listening. Every
// step writes x and y, and each write makes the manager rebuild its rows; the difference between
// the two figures is the list's share of the drag.
#include "Canvas/GUIView.h"
#include "CanvasBenchProject.h"
#include "Common/Services/AppDialogs.h"
#include "Designer/LayerManager.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include <benchmark/benchmark.h>

namespace
{

void runDrag (benchmark::State& state, bool withManager)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::MidiKeyboardState keyboard;
    auto root = makeCanvasBenchProject (200);
    GUIView canvas (root, &keyboard);
    canvas.setSize (1000, 600);
    canvas.selectComponent (1, false);

    const auto dialogs = AppDialogs::createNative();
    std::unique_ptr<LayerManager> manager;

    if (withManager)
    {
        manager = std::make_unique<LayerManager> (root, &canvas, *dialogs);
        manager->setSize (300, 600);
    }

    auto anchor = canvas.findComponentNode (1);

    for (auto _ : state)
    {
        beginUndoTransaction ("Move component");

        for (int step = 1; step <= 100; ++step)
        {
            anchor.setProperty (IDs::x, step, KUndoManager::getInstance());
            anchor.setProperty (IDs::y, step, KUndoManager::getInstance());
        }

        KUndoManager::getInstance()->clearUndoHistory();
    }

    state.counters["steps"] = 100;
    state.counters["layers"] = (double) canvas.countLayers();
    state.counters["rows"] =
        manager != nullptr ? (double) manager->getLayerPanel().getContent().getRows().size() : 0.0;

    manager = nullptr;
}

void BM_LayerListDuring100StepDragOf200Layers (benchmark::State& state) { runDrag (state, true); }

void BM_SameDragWithoutTheLayerList (benchmark::State& state) { runDrag (state, false); }
} // namespace

BENCHMARK (BM_LayerListDuring100StepDragOf200Layers)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SameDragWithoutTheLayerList)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
