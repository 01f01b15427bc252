// Cost of one tick of the plug-in window's 30 Hz timer: macro automation, the due delayed writes,
// the value refresh and the visibility passes, over a GUI tree of 200 controls of which 20 are
// automated macro knobs (each with one immediate and one delayed target). Needs a display
// (run under xvfb-run).
#include "ExportedPluginProcessor.h"
#include "GUIRenderer.h"
#include "ShellIdentity.h"

#include "Parameters/Identifiers.h"
#include "Parameters/ParameterTables.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// The macros are the first 20 of these controls, not an addition to them, which leaves 180 plain
// ones.
constexpr int tickBenchControls = 200;
constexpr int tickBenchAutomatedMacros = 20;

// Keeps the table's order. The callers index the list modulo its size, so it must hold at least
// one float parameter.
std::vector<juce::String> floatParameterIds()
{
    std::vector<juce::String> ids;
    for (int i = 0; i < kPresetParameterCount; ++i)
        if (getParameterKind (i) == kParameterKindFloat)
            ids.push_back (getParameterIdentifier (i).toString());
    return ids;
}

juce::ValueTree makeTickGui()
{
    const auto ids = floatParameterIds();
    juce::ValueTree gui (IDs::GUI);
    gui.setProperty (IDs::guiW, 1000, nullptr);
    gui.setProperty (IDs::guiH, 800, nullptr);

    for (int i = 0; i < tickBenchControls; ++i)
    {
        const bool macro = i < tickBenchAutomatedMacros;
        // Macros are always knobs; the rest cycle through the three kinds, so control 20 is a
        // button, 21 a knob and 22 a fader.
        const auto kind = macro ? 0 : i % 3;
        juce::ValueTree control (kind == 0 ? IDs::KNOB : kind == 1 ? IDs::FADER : IDs::BUTTON);
        control.setProperty (IDs::compIndex, i, nullptr);
        // A grid of 20 columns and 10 rows. The last control, 199, lies at 950, 720 and ends at
        // 990, 760, inside the 1000 by 800 window.
        control.setProperty (IDs::x, (i % 20) * 50, nullptr);
        control.setProperty (IDs::y, (i / 20) * 80, nullptr);
        control.setProperty (IDs::w, 40, nullptr);
        control.setProperty (IDs::h, 40, nullptr);

        if (macro)
        {
            control.setProperty (IDs::macroAutomationEnabled, true, nullptr);
            // Rates run from 0.5 Hz for the first macro to 2.4 Hz for the last, so the macros
            // don't move in step.
            control.setProperty (IDs::macroAutomationRateHz, 0.5 + 0.1 * i, nullptr);
            juce::ValueTree targets (IDs::MacroTargets);
            for (int t = 0; t < 2; ++t)
            {
                juce::ValueTree target (IDs::MacroTarget);
                // Macro i takes entries 2i and 2i + 1, wrapped at the end of the list; macro 10
                // gets 20 and 21. Knob 21 below links to entry 21 as well, so an automated value
                // also has a plain control showing it.
                target.setProperty (IDs::parameterID, ids[(size_t) (2 * i + t) % ids.size()], nullptr);
                target.setProperty (IDs::curve, "S-Curve", nullptr);
                if (t == 1)
                    target.setProperty (IDs::delayMs, 50.0, nullptr);
                targets.appendChild (target, nullptr);
            }
            control.appendChild (targets, nullptr);
        }
        else
        {
            control.setProperty (
                IDs::linkID, kind == 2 ? "flag" + juce::String (i) : ids[(size_t) i % ids.size()], nullptr);
        }

        gui.appendChild (control, nullptr);
    }

    return gui;
}

void BM_RendererTick (benchmark::State& state)
{
    // Declared first so that it is destroyed last, after the processor and the renderer, which
    // need JUCE's message manager.
    const juce::ScopedJuceInitialiser_GUI juce;

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("renderer-tick", "");
    folder.createDirectory();
    setResourcesFolderOverrideForTesting (folder);

    juce::ValueTree instrument (IDs::INSTRUMENT);
    juce::ValueTree presets ("PRESETS");
    juce::ValueTree preset (IDs::PRESET);
    preset.setProperty ("presetName", "Bench", nullptr);
    presets.appendChild (preset, nullptr);
    instrument.appendChild (presets, nullptr);
    instrument.createXml()->writeTo (folder.getChildFile ("InstrumentState.xml"));
    makeTickGui().createXml()->writeTo (folder.getChildFile ("GUIState.xml"));

    {
        // The renderer refers to the processor and is declared after it, so it goes first. The
        // inner scope ends both before the folder they were given is deleted.
        ExportedPluginProcessor processor;
        GUIRenderer renderer (processor, processor.getGuiState());
        renderer.setSize (1000, 800);
        renderer.stopTimer(); // the benchmark ticks by hand

        for (auto _ : state)
            renderer.timerCallback();

        state.SetLabel ("a renderer tick with 200 controls (20 automated macros)");
    }

    // The override is global and the library may call this function several times while it settles
    // on an iteration count, so it must not be left pointing at a deleted folder.
    setResourcesFolderOverrideForTesting ({});
    folder.deleteRecursively();
}
} // namespace

BENCHMARK (BM_RendererTick)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
