// Pitch detection of a piano's 88 keys (A0..C8): one second of a tone with two overtones per key,
// 44.1 kHz mono WAV files, each read and analysed as an import does it. The counters give how many
// keys got a note at all and how many got their own (tones below 35 Hz and above 2 kHz get none).
#include "Mapping/SampleImport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
struct PitchBenchFiles
{
    PitchBenchFiles()
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("kavrino-pitch-bench")
                     .getNonexistentSibling();
        folder.createDirectory();

        constexpr double rate = 44100.0;
        juce::WavAudioFormat wav;
        for (int note = 21; note <= 108; ++note)
        {
            const double frequency = 440.0 * std::pow (2.0, (note - 69) / 12.0);
            juce::AudioBuffer<float> data (1, (int) rate);
            for (int i = 0; i < data.getNumSamples(); ++i)
            {
                const double phase = juce::MathConstants<double>::twoPi * frequency * i / rate;
                data.setSample (0, i,
                                (float) (0.4 * std::sin (phase) + 0.2 * std::sin (2.0 * phase) +
                                         0.1 * std::sin (3.0 * phase)));
            }

            const auto file = folder.getChildFile ("key" + juce::String (note) + ".wav");
            auto out = std::make_unique<juce::FileOutputStream> (file);
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (out.get(), rate, 1, 16, {}, 0));
            if (writer == nullptr)
                continue;
            out.release();
            writer->writeFromAudioSampleBuffer (data, 0, data.getNumSamples());
            files.add (file);
            notes.add (note);
        }
    }

    ~PitchBenchFiles() { folder.deleteRecursively(); }

    juce::File folder;
    juce::Array<juce::File> files;
    juce::Array<int> notes;
};

void BM_SampleImportPitchDetection88Files (benchmark::State& state)
{
    PitchBenchFiles bench;
    int detected = 0, correct = 0;

    for (auto _ : state)
    {
        detected = correct = 0;
        for (int i = 0; i < bench.files.size(); ++i)
        {
            const int note = detectRootKeyFromAudio (bench.files.getReference (i));
            detected += note >= 0 ? 1 : 0;
            correct += note == bench.notes[i] ? 1 : 0;
        }
    }

    state.counters["files"] = (double) bench.files.size();
    state.counters["detected"] = (double) detected;
    state.counters["correct"] = (double) correct;
    state.counters["filesPerSecond"] =
        benchmark::Counter ((double) bench.files.size(), benchmark::Counter::kIsIterationInvariantRate);
}
} // namespace

BENCHMARK (BM_SampleImportPitchDetection88Files)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
