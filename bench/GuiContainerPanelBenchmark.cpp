// One full rebuild of the designer's Containers tab listing 50 panel containers, in groups of
// five, every row with its buttons, title, group box and four bound fields.
#include <GUI/ContainerPanel.h>
#include <Parameters/Identifiers.h>

#include <benchmark/benchmark.h>

namespace
{
constexpr int benchContainers = 50;

juce::ValueTree makeContainerGui()
{
    juce::ValueTree gui (IDs::GUI);

    for (int i = 0; i < benchContainers; ++i)
    {
        juce::ValueTree container (IDs::PanelContainer);
        container.setProperty (IDs::panelId, "panel-" + juce::String (i), nullptr);
        container.setProperty (IDs::title, "Panel " + juce::String (i + 1), nullptr);
        // Integer division puts containers 0 to 4 in Group 0, 5 to 9 in Group 1, and so on up to
        // Group 9. Only the first of each five is visible: container 7 is in Group 1 and hidden,
        // as 7 % 5 is 2.
        container.setProperty (IDs::panelToggleGroup, "Group " + juce::String (i / 5), nullptr);
        container.setProperty (IDs::visible, i % 5 == 0, nullptr);
        container.setProperty (IDs::compIndex, i + 1, nullptr);
        container.setProperty (IDs::x, 10 * i, nullptr);
        container.setProperty (IDs::y, 5 * i, nullptr);
        container.setProperty (IDs::w, 200, nullptr);
        container.setProperty (IDs::h, 150, nullptr);
        gui.appendChild (container, nullptr);
    }

    return gui;
}

void BM_ContainersTabRebuild50 (benchmark::State& state)
{
    // Declared before the panel so that it is destroyed after it: JUCE components need the message
    // manager until they are gone.
    const juce::ScopedJuceInitialiser_GUI juce;
    ContainerPanel panel (makeContainerGui(), nullptr);
    panel.setSize (280, 600);

    for (auto _ : state)
    {
        panel.rebuildUI();
        benchmark::DoNotOptimize (panel.getNumRows());
    }

    // Read after the loop, so it gives the row count the last rebuild left.
    state.counters["rows"] = panel.getNumRows();
}
} // namespace

BENCHMARK (BM_ContainersTabRebuild50)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
