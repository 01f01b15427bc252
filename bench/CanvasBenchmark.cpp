// The design canvas at scale: building a canvas from a tree of 500 component nodes, one step of a
// drag that moves 200 selected components, and undoing and redoing a paste of 200 components.
#include "Canvas/GUIView.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include <benchmark/benchmark.h>

namespace
{
/** A blank project whose GUI holds `count` knobs in a grid, numbered, each on a layer of its own. */
juce::ValueTree makeCanvasProject (int count)
{
    auto root = createBlankProjectRoot();
    auto gui = root.getChildWithName (IDs::GUI);
    auto layers = gui.getChildWithName (IDs::LAYERS);

    for (int i = 0; i < count; ++i)
    {
        const auto layerId = "layer_bench" + juce::String (i);
        juce::ValueTree layer (IDs::LAYER);
        layer.setProperty (IDs::layerID, layerId, nullptr);
        layer.setProperty (IDs::layerName, "Knob " + juce::String (i + 1), nullptr);
        layers.appendChild (layer, nullptr);

        juce::ValueTree knob (IDs::KNOB);
        knob.setProperty (IDs::compIndex, i + 1, nullptr);
        knob.setProperty (IDs::knobIndex, i, nullptr);
        knob.setProperty (IDs::x, (i % 25) * 38, nullptr);
        knob.setProperty (IDs::y, (i / 25) * 28, nullptr);
        knob.setProperty (IDs::w, 36, nullptr);
        knob.setProperty (IDs::h, 26, nullptr);
        knob.setProperty (IDs::layerID, layerId, nullptr);
        gui.appendChild (knob, nullptr);
    }

    return root;
}

void BM_CanvasBuiltFrom500Nodes (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::MidiKeyboardState keyboard;
    const auto root = makeCanvasProject (500);

    for (auto _ : state)
    {
        GUIView canvas (root, &keyboard);
        benchmark::DoNotOptimize (canvas.getDesigns().knobs.size());
    }
}

void BM_CanvasDragStepWith200Selected (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::MidiKeyboardState keyboard;
    auto root = makeCanvasProject (200);
    GUIView canvas (root, &keyboard);
    canvas.setSize (1000, 600);

    for (int i = 1; i <= 200; ++i)
        canvas.getSelection().add (i);

    // One step of a drag: the anchor's x and y written through the undo manager; the canvas moves
    // the other 199 with it.
    auto anchor = canvas.findComponentNode (1);
    beginUndoTransaction ("Move selection");
    int step = 0;

    for (auto _ : state)
    {
        step = (step + 1) % 2;
        anchor.setProperty (IDs::x, step, KUndoManager::getInstance());
        anchor.setProperty (IDs::y, step, KUndoManager::getInstance());
    }

    state.counters["moved"] = 200;
    KUndoManager::getInstance()->clearUndoHistory();
}

void BM_CanvasUndoRedoOf200ComponentPaste (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::MidiKeyboardState keyboard;
    auto root = makeCanvasProject (200);
    GUIView canvas (root, &keyboard);
    canvas.setSize (1000, 600);

    for (int i = 1; i <= 200; ++i)
        canvas.getSelection().add (i);

    KUndoManager::getInstance()->clearUndoHistory();
    canvas.copySelectionToClipboard();
    canvas.pasteComponents (-1, -1);

    for (auto _ : state)
    {
        undoLastTransaction();
        redoLastTransaction();
    }

    state.counters["components"] = (double) canvas.getDesigns().knobs.size();
    KUndoManager::getInstance()->clearUndoHistory();
}
} // namespace

BENCHMARK (BM_CanvasBuiltFrom500Nodes)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_CanvasDragStepWith200Selected)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_CanvasUndoRedoOf200ComponentPaste)->Unit (benchmark::kMillisecond);

//==============================================================================
// Hue/saturation rebuild at 1000 x 600: the whole canvas (background and 100 designs) painted
// into the adjusted copy and recoloured, as a paint does after every change while the switch is on.
namespace
{
void BM_CanvasHueSaturationRebuildAt1000x600 (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::MidiKeyboardState keyboard;
    auto root = makeCanvasProject (100);
    auto gui = root.getChildWithName (IDs::GUI);
    gui.setProperty (IDs::bgColor, "ff304050", nullptr);
    gui.setProperty (IDs::hueSaturationOn, true, nullptr);
    gui.setProperty (IDs::hue, 30.0, nullptr);
    gui.setProperty (IDs::saturation, 60.0, nullptr);
    gui.setProperty (IDs::lightness, 10.0, nullptr);
    GUIView canvas (root, &keyboard);
    canvas.setSize (1000, 600);

    for (auto _ : state)
    {
        canvas.markAdjustedBackgroundDirty();
        canvas.renderAdjustedBackground();
        benchmark::DoNotOptimize (canvas.getAdjustedBackground().getWidth());
    }

    state.counters["pixels"] = 1000.0 * 600.0;
}
} // namespace

BENCHMARK (BM_CanvasHueSaturationRebuildAt1000x600)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
