// One move of a macro control with 64 targets, as the program applies it: parameter ids, display
// names, creative ranges, plain preset properties and module parameters of a layer (through the
// synth editor's connections), against a preset played by the real engine.
#include "App/ControlValueRouter.h"
#include "Common/Services/MacroTargetNodes.h"
#include "SynthEditor/SynthEditor.h"

#include <Engine/AudioModuleManager.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/ParameterTables.h>

#include <benchmark/benchmark.h>

namespace
{
// Both name arrays below hold eight entries and are indexed by i / 8, so 64 is the largest count
// they allow; a larger one needs longer arrays.
constexpr int macroBenchTargets = 64;

void BM_AppMacroTargetsApplied64 (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::ValueTree instrumentTree (IDs::INSTRUMENT);
    instrumentTree.appendChild (createDefaultPresetState ("Bench"), nullptr);
    // Selected before the engine is built, because the module lookup further down dereferences
    // getSelectedPreset() without a null check.
    instrumentTree.setProperty (IDs::selectedPresetIndex, 0, nullptr);

    auto engine = std::make_unique<AudioModuleManager> (instrumentTree);
    engine->prepare (48000.0, 256);
    auto editor =
        std::make_unique<SynthEditor> (engine->getSamplerProcessor().getInstrumentParameters(), nullptr);
    editor->addLayer ("Lead");
    editor->addModuleNode (0, "OSC");
    // The layer and its OSC node have to exist by now: the id is read from the first OSC of the
    // preset's first LAYER.
    const auto moduleId = engine->getSamplerProcessor()
                              .getSelectedPreset()
                              ->getState()
                              .getChildWithName (IDs::LAYER)
                              .getChildWithName (IDs::OSC)[IDs::moduleId]
                              .toString();
    static const char* const moduleParameters[] = { "synthDetune", "synthPan",        "synthSpread",
                                                    "synthPhase",  "synthPulseWidth", "synthWaveform",
                                                    "synthUnison", "synthEnabled" };

    ControlValueRouter::Context context;
    // The callbacks capture the owning pointers by reference, so the router must not be run once
    // editor and engine are reset.
    context.engine = [&engine] { return engine.get(); };
    context.readConnection = [&editor] (const juce::String& id)
    { return editor->getConnectionManager().readParameterConnection (id); };
    context.setLayerModuleParameter =
        [&editor] (int layer, const juce::String& id, float value, const juce::String& module)
    { return editor->setLayerModuleParameter (layer, id, value, module); };
    ControlValueRouter router (context);

    juce::ValueTree knob (IDs::KNOB);
    static const char* const creative[] = { "stereoWidth", "bitcrusherMix", "granularSizeMs", "arpStep1",
                                            "arpStep2",    "arpStep3",      "arpStep4",       "arpStep5" };

    // Each run of eight targets holds four parameter ids, a display name, a plain property, a
    // creative id and a module connection. For example, i = 12 takes display name 12, i = 13 gives
    // "benchProperty13", i = 14 takes creative[1] and i = 15 connects moduleParameters[1],
    // "synthPan".
    for (int i = 0; i < macroBenchTargets; ++i)
    {
        juce::String id;

        if (i % 8 == 7)
            id = editor->getConnectionManager().addConnection (0, moduleParameters[i / 8], moduleId, {});
        else if (i % 8 == 6)
            id = creative[i / 8];
        else if (i % 8 == 5)
            id = "benchProperty" + juce::String (i);
        else if (i % 8 == 4)
            id = getParameterDisplayName (i);
        else
            id = getParameterIdentifier (i).toString();

        auto target = addMacroTarget (knob, id, nullptr);
        // Parity ties the curve to the kind of target: display names and creative ids are even and
        // get the S-Curve, properties and module connections are odd and get Linear, and parameter
        // ids split evenly.
        target.setProperty (IDs::curve, i % 2 == 0 ? "S-Curve" : "Linear", nullptr);
    }

    float value = 0.0f;
    for (auto _ : state)
    {
        // Steps by 0.01 and restarts at 0 once past 0.99, so no two moves in a row carry the same
        // value.
        value = value > 0.99f ? 0.0f : value + 0.01f;
        benchmark::DoNotOptimize (router.applyMacroTargetsViaEngine (knob, value));
    }

    state.counters["targets"] = getMacroTargetCount (knob);
    // The editor works on parameters that the engine owns, so it goes first. The undo manager
    // singleton follows while JUCE is still initialised, as the initialiser at the top is
    // destroyed last.
    editor = nullptr;
    engine = nullptr;
    KUndoManager::deleteInstance();
}
} // namespace

BENCHMARK (BM_AppMacroTargetsApplied64)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
