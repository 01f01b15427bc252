// The inspector's knob page, built again each time the selection lands on a knob: its rows for
// one knob with a layer link, two macro targets and a film strip, in a GUI of 200 components
// beside two tabbed containers of four tabs and eight panels, over a preset of three layers.
// Measured twice: the page's sections alone, and the inspector's whole rebuild with that knob
// selected (the fixed sections, the page and the property panel laying it out).
#include "Designer/KnobInspectorPage.h"
#include "Designer/UIEditor.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>

#include <benchmark/benchmark.h>

namespace
{
constexpr int knobPageBenchComponents = 200;
constexpr int knobPageBenchContainers = 2;
constexpr int knobPageBenchTabs = 4;
constexpr int knobPageBenchPanels = 8;
constexpr int knobPageBenchLayers = 3;

/** A project root whose GUI holds the components, containers and panels; the knob that the
    page is built for is the last child. */
juce::ValueTree makeKnobPageBenchRoot()
{
    auto root = createBlankProjectRoot();
    auto gui = root.getChildWithName (IDs::GUI);
    int compIndex = 0;

    auto add = [&gui, &compIndex] (juce::ValueTree node)
    {
        node.setProperty (IDs::compIndex, ++compIndex, nullptr);
        gui.appendChild (node, nullptr);
        return node;
    };

    for (int c = 0; c < knobPageBenchContainers; ++c)
    {
        juce::ValueTree container (IDs::TABBEDCONTAINER);
        container.setProperty (IDs::tabbedContainerIndex, c, nullptr);
        juce::ValueTree tabs (IDs::TABS);

        for (int t = 0; t < knobPageBenchTabs; ++t)
        {
            juce::ValueTree tab ("TAB");
            tab.setProperty (IDs::tabName, "Tab " + juce::String (t + 1), nullptr);
            tab.setProperty (IDs::tabId, juce::String (c * 100 + t), nullptr);
            tabs.appendChild (tab, nullptr);
        }

        container.appendChild (tabs, nullptr);
        add (container);
    }

    for (int p = 0; p < knobPageBenchPanels; ++p)
    {
        juce::ValueTree panel (IDs::PanelContainer);
        panel.setProperty (IDs::title, "Panel " + juce::String (p + 1), nullptr);
        panel.setProperty (IDs::panelId, "panel-" + juce::String (p), nullptr);
        add (panel);
    }

    const auto others = knobPageBenchComponents - knobPageBenchContainers - knobPageBenchPanels - 1;

    for (int i = 0; i < others; ++i)
    {
        juce::ValueTree node (i % 2 == 0 ? IDs::KNOB : IDs::LABEL);
        node.setProperty (IDs::x, (i * 37) % 900, nullptr);
        node.setProperty (IDs::y, (i * 53) % 500, nullptr);
        add (node);
    }

    juce::ValueTree knob (IDs::KNOB);
    knob.setProperty (IDs::x, 100, nullptr);
    knob.setProperty (IDs::y, 100, nullptr);
    knob.setProperty (IDs::w, 64, nullptr);
    knob.setProperty (IDs::h, 64, nullptr);
    knob.setProperty (IDs::opacity, 1.0, nullptr);
    knob.setProperty (IDs::stripImageName, "strip", nullptr);
    knob.setProperty (IDs::frameHeight, 64, nullptr);
    knob.setProperty (IDs::linkID, "filterCutoff", nullptr);
    knob.setProperty (IDs::parentTabId, "101", nullptr);
    knob.setProperty (IDs::parentPanelId, "panel-3", nullptr);

    juce::ValueTree links (IDs::LAYERLINKIDS);
    juce::ValueTree link (IDs::LINKID);
    link.setProperty (IDs::linkID, "Layer 1 Gain", nullptr);
    links.appendChild (link, nullptr);
    knob.appendChild (links, nullptr);

    juce::ValueTree targets (IDs::MacroTargets);

    for (const auto* id : { "filterCutoff", "reverbMix" })
    {
        juce::ValueTree target (IDs::MacroTarget);
        target.setProperty (IDs::parameterID, id, nullptr);
        targets.appendChild (target, nullptr);
    }

    knob.appendChild (targets, nullptr);
    add (knob);
    gui.setProperty (IDs::selectedComp, compIndex, nullptr);

    auto instrument = root.getChildWithName (IDs::INSTRUMENT);
    auto preset = createDefaultPresetState ("Bench");
    preset.removeAllChildren (nullptr);

    for (int l = 0; l < knobPageBenchLayers; ++l)
        preset.appendChild (createDefaultLayerState (l, "Layer " + juce::String (l + 1)), nullptr);

    instrument.removeAllChildren (nullptr);
    instrument.appendChild (preset, nullptr);
    instrument.setProperty (IDs::selectedPresetIndex, 0, nullptr);
    return root;
}

void BM_DesignerKnobPageSections (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto root = makeKnobPageBenchRoot();
    auto gui = root.getChildWithName (IDs::GUI);
    auto knob = gui.getChild (gui.getNumChildren() - 1);
    const auto preset = root.getChildWithName (IDs::INSTRUMENT).getChild (0);
    int rows = 0;

    for (auto _ : state)
    {
        auto sections = createKnobSections (knob, preset, gui);
        rows = sections.general.size() + sections.style.size() + sections.control.size();
        benchmark::DoNotOptimize (rows);
    }

    state.counters["rows"] = rows;
    state.counters["components"] = knobPageBenchComponents;
}

void BM_DesignerInspectorRebuildWithKnobSelected (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto root = makeKnobPageBenchRoot();
    UIEditor inspector (root);
    inspector.setSize (460, 800);

    for (auto _ : state)
    {
        inspector.rebuildProperties();
        benchmark::DoNotOptimize (inspector.getRebuildCount());
    }

    state.counters["sections"] = inspector.getFirstPropertyPanel().getSectionNames().size();
    state.counters["components"] = knobPageBenchComponents;
}
} // namespace

BENCHMARK (BM_DesignerKnobPageSections)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_DesignerInspectorRebuildWithKnobSelected)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
