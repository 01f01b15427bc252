// The inspector's rebuild when a browser is selected: the whole panel cleared and filled again,
// once for an expansion browser (10 rows) and once for a preset browser, whose page adds the 55
// rows of the preset browser dialog's look.
#include "Designer/UIEditor.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>

#include <benchmark/benchmark.h>

namespace
{
void BM_DesignerInspectorRebuildForBrowser (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const bool preset = state.range (0) != 0;
    auto root = createBlankProjectRoot();
    auto gui = root.getChildWithName (IDs::GUI);
    juce::ValueTree browser (IDs::ASSETBROWSER);
    browser.setProperty (IDs::compIndex, 1, nullptr);
    browser.setProperty (IDs::browserMode, preset ? "preset" : "expansion", nullptr);
    gui.appendChild (browser, nullptr);
    gui.setProperty (IDs::selectedComp, 1, nullptr);

    UIEditor editor (root);
    editor.setSize (400, 900);
    editor.rebuildProperties(); // the first build creates the look's node for a preset browser

    for (auto _ : state)
    {
        editor.rebuildProperties();
        benchmark::DoNotOptimize (editor.getFirstPropertyPanel().getTotalContentHeight());
    }

    state.SetLabel (preset ? "preset browser" : "expansion browser");
    state.counters["sections"] = editor.getFirstPropertyPanel().getSectionNames().size();
}
} // namespace

BENCHMARK (BM_DesignerInspectorRebuildForBrowser)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
