// The FX Editor page's parameter dock: one rebuild of every section for a preset whose parametric
// EQ holds 5 bands (a new preset's) and 100 bands. Each iteration hands the dock the other of two
// presets, as a preset change does.
#include "FXEditor/FXEditorPanel.h"
#include "MessageThreadBenchmarkMain.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/VisualEQState.h>

#include <array>

namespace
{
juce::ValueTree presetWithBands (int bands)
{
    auto preset = createDefaultPresetState ("Bench");
    preset.setProperty (IDs::visualEQEnabled, true, nullptr);
    ensureBandChildren (getOrCreateChildWithType (getVisualEQState (preset), IDs::ParametricEQ), bands - 1);
    return preset;
}

void BM_FXDockRebuild (benchmark::State& state)
{
    const auto bands = (int) state.range (0);
    {
        FXEditorPanel panel;
        panel.setSize (340, 900);
        std::array<juce::ValueTree, 2> presets{ presetWithBands (bands), presetWithBands (bands) };
        size_t next = 0;

        for (auto _ : state)
        {
            // A panel off screen keeps the rebuild for when it shows: it is asked for here.
            panel.setFXState (presets[next]);
            panel.rebuildPropertyPanel();
            next ^= 1;
        }
    }

    state.counters["bands"] = bands;
    KUndoManager::deleteInstance();
}
} // namespace

BENCHMARK (BM_FXDockRebuild)->Arg (5)->Arg (100)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv) { return runBenchmarksOnTheMessageThread (argc, argv); }
