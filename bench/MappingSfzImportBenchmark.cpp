// SFZ import: a 1,000-region file (ten velocity layers over 100 keys, a WAV of its own per region,
// written once into a temporary folder), parsed alone and imported whole into an empty layer of a
// real instrument tree (parse, path resolution, a reader per sample, the sample setters).
#include "Mapping/MappingEditor.h"
#include "Mapping/SfzParser.h"

#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace
{
constexpr int sfzBenchRegions = 1000;

/** The temporary folder with the SFZ file and its samples, removed at exit. */
struct SfzBenchKit
{
    SfzBenchKit()
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("kavrino-sfz-bench-" + juce::String (::getpid()));
        folder.getChildFile ("samples").createDirectory();

        juce::AudioBuffer<float> tone (1, 4096);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.5f * std::sin ((float) i * 0.05f));

        juce::WavAudioFormat wav;
        juce::String text = "<control> default_path=samples\\\n<global> ampeg_release=0.4 // unused\n";

        for (int region = 0; region < sfzBenchRegions; ++region)
        {
            const int key = 20 + region / 10;
            const int layer = region % 10;
            const auto name = "note" + juce::String (key) + "_layer" + juce::String (layer) + ".wav";

            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
                new juce::FileOutputStream (folder.getChildFile ("samples").getChildFile (name)), 44100.0, 1,
                16, {}, 0));
            writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());

            if (layer == 0)
                text << "<group> lokey=" << key << " hikey=" << key << " pitch_keycenter=" << key
                     << " loop_mode=loop_continuous\n";

            text << "<region> sample=" << name << " lovel=" << layer * 13 << " hivel=" << layer * 13 + 12
                 << " offset=16 end=4000 loop_start=100 loop_end=3900 volume=-" << layer
                 << " pan=" << layer * 5 << " tune=" << layer * 10 << " seq_position=" << 1 + layer % 4
                 << "\n";
        }

        sfzFile = folder.getChildFile ("kit.sfz");
        sfzFile.replaceWithText (text);
    }

    ~SfzBenchKit() { folder.deleteRecursively(); }

    juce::File folder, sfzFile;
};

SfzBenchKit& sfzBenchKit()
{
    static SfzBenchKit kit;
    return kit;
}

void BM_SfzParse1000Regions (benchmark::State& state)
{
    const auto& kit = sfzBenchKit();
    size_t regions = 0;

    for (auto _ : state)
    {
        const auto data = parseSfzText (kit.sfzFile);
        regions = data.regions.size();
        benchmark::DoNotOptimize (regions);
    }

    state.counters["regions"] = (double) regions;
    state.counters["bytes"] = (double) kit.sfzFile.getSize();
}

void BM_SfzImport1000Regions (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const auto& kit = sfzBenchKit();
    int samples = 0;

    {
        juce::ValueTree instrumentTree (IDs::INSTRUMENT);
        instrumentTree.appendChild (juce::ValueTree (IDs::PRESET), nullptr);
        InstrumentParameters instrument (instrumentTree);
        instrument.getSelectedPreset()->addLayer();
        juce::MidiKeyboardState keyboard;
        MappingEditor editor (instrument, keyboard);
        auto& layer = *instrument.getSelectedPreset()->getLayer (0);

        for (auto _ : state)
        {
            state.PauseTiming();
            layer.removeAllSamples();
            state.ResumeTiming();

            editor.importSFZ (kit.sfzFile);
            samples = layer.getNumSamples();
        }
    }

    KUndoManager::deleteInstance();
    state.counters["samples"] = samples;
}
} // namespace

BENCHMARK (BM_SfzParse1000Regions)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SfzImport1000Regions)->Unit (benchmark::kMillisecond)->Iterations (5);

BENCHMARK_MAIN();
