// The sample editor on a 10-minute stereo sample at 44.1 kHz (a 120 BPM click track over a quiet
// tone): loading it (the whole file read into the working copy, its beat grid cut), drawing the
// waveform view once its thumbnail is built, and the tempo detection and slicing alone.
#include "Mapping/AdvancedSampleEditor.h"
#include "Mapping/SampleWaveformViewport.h"

#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
// Measures the editor through one fixture that each benchmark builds for itself: an instrument
// tree with one preset, one layer and one sample, and an editor over it. The sample's file is
// synthesised only if it isn't already in the temporary folder, and it stays there for later runs.
// The load benchmark times setSample itself, while the other two call it once before timing starts
// and then measure drawing or tempo detection on what it loaded.
constexpr double sampleEditorBenchRate = 44100.0;
constexpr int sampleEditorBenchSeconds = 600;

juce::File writeSampleEditorBenchFile()
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("kavrino-sample-editor-bench")
                          .getChildFile ("ten-minutes.wav");
    file.getParentDirectory().createDirectory();

    // An existing file is returned as it stands, so a change to the signal below only shows once
    // the old file has been deleted.
    if (file.existsAsFile())
        return file;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), sampleEditorBenchRate, 2, 16, {}, 0));
    // Half a second per beat is what makes the track 120 BPM: 44100 / 2 = 22050 frames, and 600 *
    // 2 = 1200 such blocks give 26,460,000 frames, or 600 seconds.
    const auto beat = (int) (sampleEditorBenchRate / 2.0);
    juce::AudioBuffer<float> block (2, beat);

    for (int b = 0; b < sampleEditorBenchSeconds * 2; ++b)
    {
        for (int i = 0; i < beat; ++i)
        {
            // Counted from the start of the file, so the tone's phase runs on across blocks, while
            // the click below uses i and starts anew on each beat.
            const auto n = (double) b * beat + i;
            auto value =
                0.05 * std::sin (juce::MathConstants<double>::twoPi * 220.0 * n / sampleEditorBenchRate);

            // The click lasts 10 ms and has decayed to under 1% of its level by frame 441. Tone
            // and click together stay below 0.05 + 0.8 = 0.85, so the 16-bit file doesn't clip.
            if (i < 441)
                value += 0.8 * std::exp (-i / 90.0) *
                         std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / sampleEditorBenchRate);

            block.setSample (0, i, (float) value);
            block.setSample (1, i, (float) (0.9 * value));
        }

        writer->writeFromAudioSampleBuffer (block, 0, beat);
    }

    return file;
}

struct SampleEditorBench
{
    SampleEditorBench()
    {
        instrumentTree.appendChild (juce::ValueTree (IDs::PRESET), nullptr);
        instrument = std::make_unique<InstrumentParameters> (instrumentTree);
        instrument->getSelectedPreset()->addLayer();
        instrument->getSelectedPreset()->getLayer (0)->addSample (file, 60, 0, 127, 0, 127);
        editor = std::make_unique<AdvancedSampleEditor> (*instrument);
        editor->setBounds (0, 0, 1600, 400);
    }

    ~SampleEditorBench()
    {
        // The editor was built on a reference to the instrument, so it goes first, and the shared
        // undo manager goes after both.
        editor.reset();
        instrument.reset();
        KUndoManager::deleteInstance();
    }

    // Declared first so that JUCE is set up before the other members and shut down after them.
    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::File file = writeSampleEditorBenchFile();
    juce::ValueTree instrumentTree{ IDs::INSTRUMENT };
    std::unique_ptr<InstrumentParameters> instrument;
    std::unique_ptr<AdvancedSampleEditor> editor;
};

void BM_SampleEditorLoadTenMinutes (benchmark::State& state)
{
    SampleEditorBench bench;

    for (auto _ : state)
        bench.editor->setSample (0, 0);

    state.counters["frames"] = (double) bench.editor->getEditBuffer().getNumSamples();
    state.counters["slices"] = (double) bench.editor->getBeatGrid().getNumSlices();
}

void BM_SampleEditorDrawTenMinutes (benchmark::State& state)
{
    SampleEditorBench bench;
    bench.editor->setSample (0, 0);

    const auto started = juce::Time::getMillisecondCounterHiRes();

    // The thumbnail is still being built when setSample returns. Waiting here keeps that work out
    // of the drawing times, and the counter is accurate only to the 5 ms sleep.
    while (! bench.editor->getThumbnail().isFullyLoaded())
        juce::Thread::sleep (5);

    state.counters["thumbnailBuildMs"] = juce::Time::getMillisecondCounterHiRes() - started;

    auto& view = bench.editor->getViewport();
    juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        view.paintEntireComponent (g, false);
    }
}

void BM_SampleEditorTempoTenMinutes (benchmark::State& state)
{
    SampleEditorBench bench;
    bench.editor->setSample (0, 0);
    const auto& buffer = bench.editor->getEditBuffer();
    // A grid of its own, so that detection runs without the editor's and its slice count comes
    // from this loop alone.
    SampleBeatGrid grid;
    SampleTempo tempo;

    for (auto _ : state)
        tempo = grid.detect (buffer.getAudio(), buffer.getSampleRate());

    state.counters["bpm"] = tempo.bpm;
    state.counters["slices"] = (double) grid.getNumSlices();
}
} // namespace

BENCHMARK (BM_SampleEditorLoadTenMinutes)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_SampleEditorDrawTenMinutes)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SampleEditorTempoTenMinutes)->Unit (benchmark::kMillisecond)->Iterations (5);

BENCHMARK_MAIN();
