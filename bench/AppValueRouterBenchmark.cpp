// Control value routing: one move of a macro knob with 32 targets, 1,000 knob values routed
// through the parameter tables, each into the selected preset of a real engine, and one move of
// a knob linked to a visual EQ band's gain, with the engine hold the program would take counted. The routes'
// one-line diagnostics go to a discarded stream, so the figures are the routing work itself.
#include "App/ControlValueRouter.h"
#include "Designer/GUIDesigner.h"

#include <Engine/AudioModuleManager.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/ParameterTables.h>

#include <benchmark/benchmark.h>

#include <iostream>
#include <streambuf>

namespace
{
/** Swallows what the routes print while it is installed. */
struct DiscardedOutput
{
    struct NullBuffer : std::streambuf
    {
        int overflow (int c) override { return c; }
    };

    DiscardedOutput()
        : previous (std::cout.rdbuf (&buffer))
    {
    }

    ~DiscardedOutput() { std::cout.rdbuf (previous); }

    NullBuffer buffer;
    std::streambuf* previous;
};

/** The first count continuous parameters of the table (kind 0). */
juce::StringArray continuousParameterIds (int count)
{
    juce::StringArray ids;

    for (int i = 0; i < 179 && ids.size() < count; ++i)
        if (getParameterKind (i) == 0)
            ids.add (getParameterIdentifier (i).toString());

    return ids;
}

/** A blank project played by an engine, with the designer over its GUI and a router over both. */
struct RoutedProject
{
    RoutedProject()
        : root (createBlankProjectRoot())
        , engine (root.getChildWithName (IDs::INSTRUMENT))
        , designer (root, engine.getSamplerProcessor().getInstrumentParameters(), false, keyboard)
    {
        engine.prepare (48000.0, 256);

        ControlValueRouter::Context context;
        context.engine = [this] { return &engine; };
        context.designer = [this] { return &designer; };
        context.markModified = [this] { ++modified; };
        context.runWithEngineHeld = [this] (const std::function<void()>& rebind)
        {
            ++engineHolds;
            rebind();
        };
        router = std::make_unique<ControlValueRouter> (std::move (context));
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    juce::MidiKeyboardState keyboard;
    juce::ValueTree root;
    AudioModuleManager engine;
    GUIDesigner designer;
    std::unique_ptr<ControlValueRouter> router;
    int modified = 0, engineHolds = 0;
};

void BM_ValueRouterMacroMoveWith32Targets (benchmark::State& state)
{
    RoutedProject project;
    const DiscardedOutput quiet;

    juce::ValueTree knob (IDs::KNOB);
    knob.setProperty (IDs::linkID, "macro:1", nullptr);
    juce::ValueTree targets (IDs::MacroTargets);

    for (const auto& id : continuousParameterIds (32))
    {
        juce::ValueTree target (IDs::MacroTarget);
        target.setProperty (IDs::parameterID, id, nullptr);
        target.setProperty ("curve", "S-Curve", nullptr);
        targets.appendChild (target, nullptr);
    }

    knob.appendChild (targets, nullptr);
    project.root.getChildWithName (IDs::GUI).appendChild (knob, nullptr);

    float value = 0.0f;

    for (auto _ : state)
    {
        value = value > 0.99f ? 0.0f : value + 0.01f;
        project.router->routeKnob ("macro:1", value);
    }

    state.counters["targets"] = (double) targets.getNumChildren();
}

void BM_ValueRouter1000TableRoutes (benchmark::State& state)
{
    RoutedProject project;
    const DiscardedOutput quiet;

    // Ids and display names alike, as designed controls carry both.
    juce::StringArray links;

    for (int i = 0; i < 179; ++i)
        links.add (i % 2 == 0 ? getParameterIdentifier (i).toString() : getParameterDisplayName (i));

    for (auto _ : state)
        for (int i = 0; i < 1000; ++i)
            project.router->routeKnob (links[i % links.size()], (float) (i % 100) / 100.0f);

    state.counters["routes"] = 1000;
}
void BM_ValueRouterVisualEQKnobMove (benchmark::State& state)
{
    RoutedProject project;
    const DiscardedOutput quiet;
    project.router->routeKnob ("veq:on", 1.0f);
    project.router->routeKnob ("veq:band:0:gain", 0.5f);
    project.engineHolds = 0;

    float value = 0.0f;

    for (auto _ : state)
    {
        value = value > 0.99f ? 0.0f : value + 0.01f;
        project.router->routeKnob ("veq:band:0:gain", value);
    }

    // Each hold would clear the device blocks that start while it lasts.
    state.counters["engine holds per move"] = (double) project.engineHolds / (double) state.iterations();
}
} // namespace

BENCHMARK (BM_ValueRouterMacroMoveWith32Targets)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ValueRouter1000TableRoutes)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ValueRouterVisualEQKnobMove)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
