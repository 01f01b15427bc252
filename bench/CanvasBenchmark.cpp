// The design canvas at scale: building a canvas from a tree of 500 component nodes, one step of a
// drag that moves 200 selected components, undoing and redoing a paste of 200 components, the
// paste of 200 itself, the hue/saturation rebuild at 1000 x 600 and the visibility pass over 300
// components on 50 layers.
#include "Canvas/GUIView.h"
#include "CanvasBenchProject.h"

#include <GUI/GuiLayoutTree.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include <benchmark/benchmark.h>

namespace
{

/** A 1000 x 600 canvas over a project of `count` knobs, every one of them selected. */
struct SelectedCanvas
{
    explicit SelectedCanvas (int count)
        : root (makeCanvasBenchProject (count))
        , canvas (root, &keyboard)
    {
        canvas.setSize (1000, 600);

        for (int i = 1; i <= count; ++i)
            canvas.getSelection().add (i);
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    juce::MidiKeyboardState keyboard;
    juce::ValueTree root;
    GUIView canvas;
};

void BM_CanvasBuiltFrom500Nodes (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::MidiKeyboardState keyboard;
    const auto root = makeCanvasBenchProject (500);

    for (auto _ : state)
    {
        GUIView canvas (root, &keyboard);
        benchmark::DoNotOptimize (canvas.getDesigns().knobs.size());
    }
}

void BM_CanvasDragStepWith200Selected (benchmark::State& state)
{
    SelectedCanvas bench (200);
    auto& canvas = bench.canvas;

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
    SelectedCanvas bench (200);
    auto& canvas = bench.canvas;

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
// A paste of 200: a clipboard of 200 knobs pasted onto a canvas of 200, each copy on a layer of
// its own. Only the paste is timed; putting the canvas back (undo, layers) is not.
namespace
{
void BM_CanvasPasteOf200Components (benchmark::State& state)
{
    SelectedCanvas bench (200);
    auto& canvas = bench.canvas;

    canvas.copySelectionToClipboard();
    KUndoManager::getInstance()->clearUndoHistory();

    // Every round starts from the same layers: the paste's emptied layers go with it.
    auto layers = canvas.getGuiNode().getChildWithName (IDs::LAYERS);
    const auto layersBefore = layers.createCopy();

    for (auto _ : state)
    {
        canvas.pasteComponents (-1, -1);

        state.PauseTiming();
        undoLastTransaction();
        layers.copyPropertiesAndChildrenFrom (layersBefore, nullptr);
        KUndoManager::getInstance()->clearUndoHistory();
        state.ResumeTiming();
    }

    state.counters["pasted"] = 200;
    KUndoManager::getInstance()->clearUndoHistory();
}
} // namespace

BENCHMARK (BM_CanvasPasteOf200Components)->Unit (benchmark::kMillisecond);
// End of the paste of 200.
//==============================================================================

//==============================================================================
// Hue/saturation rebuild at 1000 x 600: the whole canvas (background and 100 designs) painted
// into the adjusted copy and recoloured, as a paint does after every change while the switch is on.
namespace
{
void BM_CanvasHueSaturationRebuildAt1000x600 (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::MidiKeyboardState keyboard;
    auto root = makeCanvasBenchProject (100);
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

//==============================================================================
// The visibility pass: 300 components on 50 layers, ten of the layers in five groups, with
// panels and tabbed pages holding some of the components.
//==============================================================================
namespace
{
juce::ValueTree makeVisibilityBenchProject()
{
    auto root = createBlankProjectRoot();
    auto gui = root.getChildWithName (IDs::GUI);
    auto layers = gui.getChildWithName (IDs::LAYERS);

    for (int i = 0; i < 50; ++i)
    {
        juce::ValueTree layer (IDs::LAYER, { { IDs::layerID, "layer_vis" + juce::String (i) },
                                             { IDs::layerName, "Layer " + juce::String (i + 1) },
                                             { IDs::layerVisible, i % 7 != 3 },
                                             { IDs::layerLocked, i % 5 == 1 },
                                             { IDs::opacity, i % 3 == 0 ? 0.8 : 1.0 } });

        // Layers 40-49 sit in five groups of two.
        if (i >= 40 && i % 2 == 0)
            layers.appendChild (
                juce::ValueTree (IDs::LAYERGROUP, { { IDs::layerGroupID, "group_vis" + juce::String (i) },
                                                    { IDs::layerName, "Group " + juce::String (i) },
                                                    { IDs::opacity, 0.9 } }),
                nullptr);

        if (i >= 40)
            layers.getChild (layers.getNumChildren() - 1).appendChild (layer, nullptr);
        else
            layers.appendChild (layer, nullptr);
    }

    const juce::Identifier kinds[] = { IDs::KNOB, IDs::FADER, IDs::BUTTON, IDs::LABEL };

    for (int i = 0; i < 300; ++i)
    {
        juce::ValueTree node (kinds[i % 4]);

        if (i % 60 == 0)
            node =
                juce::ValueTree (IDs::PanelContainer, { { IDs::panelId, "panel_vis" + juce::String (i / 60) },
                                                        { IDs::panelToggleGroup, "g" },
                                                        { IDs::visible, i == 0 } });
        else if (i % 150 == 1)
        {
            node = juce::ValueTree (IDs::TABBEDCONTAINER, { { IDs::activeTabIndex, 0 } });
            juce::ValueTree tabs (IDs::TABS);

            for (int t = 0; t < 3; ++t)
                tabs.appendChild (juce::ValueTree (IDs::TAB, { { IDs::tabId, "tab_vis" + juce::String (i) +
                                                                                 "_" + juce::String (t) } }),
                                  nullptr);

            node.appendChild (tabs, nullptr);
        }
        else if (i % 6 == 2)
            node.setProperty (IDs::parentPanelId, "panel_vis" + juce::String (i / 60), nullptr);
        else if (i % 6 == 3)
            node.setProperty (IDs::parentTabId,
                              "tab_vis" + juce::String (i < 150 ? 1 : 151) + "_" + juce::String (i % 3),
                              nullptr);

        node.setProperty (IDs::compIndex, i + 1, nullptr)
            .setProperty (IDs::x, (i % 20) * 48, nullptr)
            .setProperty (IDs::y, (i / 20) * 38, nullptr)
            .setProperty (IDs::w, 44, nullptr)
            .setProperty (IDs::h, 34, nullptr)
            .setProperty (IDs::layerID, "layer_vis" + juce::String (i % 50), nullptr);
        gui.appendChild (node, nullptr);
    }

    return root;
}

void BM_CanvasVisibilityPass300On50Layers (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::MidiKeyboardState keyboard;
    auto root = makeVisibilityBenchProject();
    GUIView canvas (root, &keyboard);
    canvas.setSize (1000, 600);

    // Each pass follows a switched group, so designs change visibility every time.
    auto group = getLayerGroups (root.getChildWithName (IDs::GUI))[0];
    bool shown = true;

    for (auto _ : state)
    {
        shown = ! shown;
        group.setProperty (IDs::layerVisible, shown, nullptr);
        canvas.updateComponentVisibility();
    }

    state.counters["components"] = (double) getComponentNodes (root.getChildWithName (IDs::GUI)).size();
    state.counters["layers"] = (double) canvas.countLayers();
}
} // namespace

BENCHMARK (BM_CanvasVisibilityPass300On50Layers)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
