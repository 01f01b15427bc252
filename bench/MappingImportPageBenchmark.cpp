// Imports through the real page, as a drop does: a MappingEditor on screen in a window with its
// key map shown, an engine over the same tree reloaded by the page's hook, and importFiles with
// one file. Cases: the TimGM6mb General MIDI bank (2,063 zones; Debian's timgm6mb-soundfont),
// the FluidR3 bank (fluid-soundfont-gm, installed by "./scripts/setup.sh bench") and an SFZ file
// of 1,000 regions. Each iteration starts from an empty layer on a fresh page. Prints how many
// times the page rebuilt its sample rows and key map per import (one is the aim), the samples and
// the engine's sounds. Needs a display (Xvfb).
#include "Mapping/MappingEditor.h"
#include "MappingSfzBenchKit.h"

#include "../tests/Mapping/MappingEditorTestAccess.h"

#include <Engine/AudioModuleManager.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace
{
/** A window holding a page over a fresh one-layer instrument, and the engine its hooks drive. */
struct ImportPageBench
{
    ImportPageBench()
    {
        auto preset = createDefaultPresetState ("Bench");
        preset.removeAllChildren (nullptr);
        preset.appendChild (createDefaultLayerState (0, "Default Layer"), nullptr);
        instrumentTree.appendChild (preset, nullptr);

        engine = std::make_unique<AudioModuleManager> (instrumentTree);
        instrument = std::make_unique<InstrumentParameters> (instrumentTree);
        page = std::make_unique<MappingEditor> (*instrument, keyboard);
        // No dialogs: an "Import warning" stays silent.
        page->setEngineMode = [this] (int mode) { engine->engineMode.store (mode); };
        page->reloadEngineSamples = [this]
        {
            auto& sampler = engine->getSamplerProcessor();
            sampler.reloadSamples();
            sampler.updateNumVoices();
            sampler.updateVoices();
            engine->updateEngineMode();
        };

        window.setBounds (0, 0, 1400, 900);
        page->setBounds (window.getLocalBounds());
        window.addAndMakeVisible (*page);
        window.addToDesktop (0);
        window.setVisible (true);
        page->selectLayer (0);
        pump();
    }

    ~ImportPageBench()
    {
        window.removeAllChildren();
        window.removeFromDesktop();
        page = nullptr;
        instrument = nullptr;
        engine = nullptr;
    }

    /** Lets the window show and paint what is queued. */
    static void pump() { juce::MessageManager::getInstance()->runDispatchLoopUntil (50); }

    int samples() const { return instrument->getSelectedPreset()->getLayer (0)->getNumSamples(); }

    int engineSounds() { return engine->getSamplerProcessor().getSynthesiser().getNumSounds(); }

    juce::ValueTree instrumentTree{ IDs::INSTRUMENT };
    std::unique_ptr<AudioModuleManager> engine;
    std::unique_ptr<InstrumentParameters> instrument;
    juce::MidiKeyboardState keyboard;
    std::unique_ptr<MappingEditor> page;
    juce::Component window;
};

/** The extracted WAVs go below a folder of the benchmark's own, not into the user's. */
struct ImportPageBenchHome
{
    ImportPageBenchHome()
    {
        folder.getChildFile (".config").createDirectory();
        // JUCE finds the user's application data folder below HOME.
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", folder.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    }

    ~ImportPageBenchHome() { folder.deleteRecursively(); }

    juce::File folder = juce::File::createTempFile ("import-page-bench");
};

void runImportThroughThePage (benchmark::State& state, const juce::File& file)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const ImportPageBenchHome home;

    if (! file.existsAsFile())
    {
        state.SkipWithError ((file.getFileName() + " is not installed; skipped").toRawUTF8());
        for (auto _ : state)
        {
        }
        return;
    }

    int refreshes = 0, samples = 0, sounds = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        // Every import writes its bank's WAVs anew, as a bank's first import does.
        home.folder.getChildFile (".config/Kavrino").deleteRecursively();
        auto bench = std::make_unique<ImportPageBench>();
        const int refreshesBefore = MappingEditorTestAccess::sampleRefreshes (*bench->page);
        state.ResumeTiming();

        bench->page->importFiles ({ file });

        state.PauseTiming();
        refreshes = MappingEditorTestAccess::sampleRefreshes (*bench->page) - refreshesBefore;
        samples = bench->samples();
        sounds = bench->engineSounds();
        if (samples == 0)
            state.SkipWithError ("nothing was imported");
        ImportPageBench::pump();
        bench = nullptr;
        state.ResumeTiming();
    }

    state.counters["pageRefreshes"] = refreshes;
    state.counters["samples"] = samples;
    state.counters["engineSounds"] = sounds;
    KUndoManager::deleteInstance();
}

// Target: within 3 s.
void BM_ImportPageTimGM6mb (benchmark::State& state)
{
    runImportThroughThePage (state, juce::File ("/usr/share/sounds/sf2/TimGM6mb.sf2"));
}

// Target: within 20 s.
void BM_ImportPageFluidR3GM (benchmark::State& state)
{
    runImportThroughThePage (state, juce::File ("/usr/share/sounds/sf2/FluidR3_GM.sf2"));
}

// Target: within 1 s.
void BM_ImportPageSfz1000Regions (benchmark::State& state)
{
    runImportThroughThePage (state, sfzBenchKit().sfzFile);
}
} // namespace

BENCHMARK (BM_ImportPageTimGM6mb)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_ImportPageFluidR3GM)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (BM_ImportPageSfz1000Regions)->Unit (benchmark::kMillisecond)->Iterations (3);

BENCHMARK_MAIN();
