// The SoundFont import of a 30 MB bank: 32 presets over 32 instruments of 10 zones, each zone a
// sample of 50,000 16-bit frames, extracted into 320 WAV files and added to one layer. Prints the
// time per import, the number of WAV files and the resident memory at its peak during the import.
#include "Mapping/MappingEditor.h"
#include "Mapping/SoundFontReader.h"

#include "../tests/Mapping/SoundFontWriter.h"

#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{
namespace sfwb = SoundFontWriter;

// The resident size in megabytes.
double soundFontBenchResidentMB()
{
    std::ifstream statm ("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return (double) resident * (double) ::sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
}

// Samples the resident size every millisecond while it lives and keeps the largest.
class SoundFontBenchPeakWatch
{
public:
    SoundFontBenchPeakWatch()
        : watcher (
              [this]
              {
                  while (! stop.load())
                  {
                      peak.store (juce::jmax (peak.load(), soundFontBenchResidentMB()));
                      std::this_thread::sleep_for (std::chrono::milliseconds (1));
                  }
              })
    {
    }

    double finish()
    {
        stop.store (true);
        watcher.join();
        return juce::jmax (peak.load(), soundFontBenchResidentMB());
    }

private:
    std::atomic<bool> stop{ false };
    std::atomic<double> peak{ soundFontBenchResidentMB() };
    std::thread watcher;
};

sfwb::Bank soundFontBenchBank()
{
    sfwb::Bank bank;
    for (int s = 0; s < 320; ++s)
    {
        sfwb::Sample sample{ "Sample " + juce::String (s), sfwb::tone (50000, 0.001 * (1 + s % 50)) };
        sample.originalPitch = 36 + s % 60;
        sample.loopStart = 1000;
        sample.loopEnd = 49000;
        bank.samples.push_back (std::move (sample));
    }
    for (int i = 0; i < 32; ++i)
    {
        sfwb::Instrument instrument{ "Instrument " + juce::String (i), {} };
        for (int z = 0; z < 10; ++z)
            instrument.zones.push_back (
                { { sfwb::range (43, z * 12, z * 12 + 11), sfwb::gen (54, 1), sfwb::gen (53, i * 10 + z) } });
        bank.instruments.push_back (std::move (instrument));
        bank.presets.push_back ({ "Preset " + juce::String (i), i, { { { sfwb::gen (41, i) } } } });
    }
    return bank;
}

void BM_SoundFontImport30MB (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = juce::File::createTempFile ("soundfont-bench");
    folder.createDirectory();
    // The extracted files go below this folder, not into the user's own: JUCE finds the
    // application data folder below HOME.
    folder.getChildFile (".config").createDirectory();
    ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", folder.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    const auto bankFile = sfwb::write (soundFontBenchBank(), folder.getChildFile ("Large Bank.sf2"));

    juce::ValueTree instrumentTree (IDs::INSTRUMENT);
    instrumentTree.appendChild (juce::ValueTree (IDs::PRESET), nullptr);
    double peakMB = 0.0, baselineMB = 0.0;
    int samples = 0;

    {
        InstrumentParameters instrument (instrumentTree);
        juce::MidiKeyboardState keyboard;
        MappingEditor editor (instrument, keyboard);
        instrument.getSelectedPreset()->addLayer();
        auto* layer = instrument.getSelectedPreset()->getLayer (0);

        for (auto _ : state)
        {
            state.PauseTiming();
            layer->removeAllSamples();
            // Freed memory the allocator keeps (the bank was built in it) would hide the import's own.
            ::malloc_trim (0);
            baselineMB = soundFontBenchResidentMB();
            SoundFontBenchPeakWatch watch;
            state.ResumeTiming();

            if (! editor.importSoundFont (bankFile))
                state.SkipWithError ("the bank did not import");

            state.PauseTiming();
            peakMB = juce::jmax (peakMB, watch.finish());
            samples = layer->getNumSamples();
            state.ResumeTiming();
        }
    }

    const auto wavs =
        getImportedSoundFontsFolder (bankFile).findChildFiles (juce::File::findFiles, false, "*.wav");
    state.counters["bankMB"] = (double) bankFile.getSize() / (1024.0 * 1024.0);
    state.counters["wavs"] = (double) wavs.size();
    state.counters["samples"] = (double) samples;
    state.counters["baselineMB"] = baselineMB;
    state.counters["peakMB"] = peakMB;
    state.counters["peakAboveBaselineMB"] = peakMB - baselineMB;

    folder.deleteRecursively();
    KUndoManager::deleteInstance();
}
} // namespace

BENCHMARK (BM_SoundFontImport30MB)->Unit (benchmark::kMillisecond)->Iterations (3);

BENCHMARK_MAIN();
