// The Playground's live block against the bare plug-in it hosts, and a render of the One Shot
// Maker's default key range.
#include "../tests/Playground/PlaygroundTestProcessor.h"

#include <Playground/PlaygroundEngine.h>
#include <benchmark/benchmark.h>

namespace
{
// Compares one synth driven directly with the same synth hosted by the engine: at equal block
// sizes, the difference between the two block benchmarks is what the engine adds. Both start a
// single note that is never released, so the later blocks carry no new events. The third benchmark
// has the engine render a range of notes to files.
juce::MidiBuffer playgroundBenchNoteOn()
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    return midi;
}

void BM_PlaygroundBareFixtureBlock (benchmark::State& state)
{
    const int samples = (int) state.range (0);
    PlaygroundTestProcessor synth (0, 2);
    synth.recording = false;
    synth.prepareToPlay (44100.0, samples);
    juce::AudioBuffer<float> buffer (2, samples);
    juce::MidiBuffer midi = playgroundBenchNoteOn();

    for (auto _ : state)
    {
        buffer.clear();
        synth.processBlock (buffer, midi);
        // Only the first block carries the note-on; without this, each iteration would start the
        // note again.
        midi.clear();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    // Counts frames, so items per second divided by 44100 gives how many times faster than real
    // time the block runs.
    state.SetItemsProcessed (state.iterations() * samples);
}

void BM_PlaygroundLiveBlock (benchmark::State& state)
{
    const int samples = (int) state.range (0);
    PlaygroundEngine engine;
    auto instance = std::make_unique<PlaygroundTestProcessor> (0, 2);
    instance->recording = false;
    engine.prepareToPlay (44100.0, samples);
    // The engine takes ownership here and the local pointer is left empty, so the fixture has to
    // be configured before this call.
    engine.adoptPluginInstance (std::move (instance));
    engine.setProcessingEnabled (true);
    juce::AudioBuffer<float> device (2, samples);
    const juce::MidiBuffer none;
    // The note-on goes in before the loop, so this block isn't timed.
    engine.processBlock (device, playgroundBenchNoteOn());

    for (auto _ : state)
    {
        device.clear();
        engine.processBlock (device, none);
        benchmark::DoNotOptimize (device.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * samples);
}

void BM_PlaygroundRenderDefaultRange (benchmark::State& state)
{
    PlaygroundEngine engine;
    auto instance = std::make_unique<PlaygroundTestProcessor> (0, 2);
    instance->recording = false;
    engine.prepareToPlay (44100.0, 512);
    engine.adoptPluginInstance (std::move (instance));
    // This only picks an unused name. The folder itself is made anew in each iteration, because
    // the end of the previous one deletes it.
    const auto folder = juce::File::createTempFile ("playground-bench");

    for (auto _ : state)
    {
        folder.createDirectory();

        // Keys 24 to 96 inclusive are 73 files per iteration, so the reported time is for the
        // whole range and not for one note.
        for (int note = 24; note <= 96; ++note)
        {
            juce::String error;
            if (! engine.renderOneShot (folder.getChildFile (juce::String (note) + ".wav"), note, 2.5, 0.45,
                                        error))
                state.SkipWithError (error.toRawUTF8());
        }

        // Deleting the files is left out of the time, but creating the folder is included.
        state.PauseTiming();
        folder.deleteRecursively();
        state.ResumeTiming();
    }
}
} // namespace

BENCHMARK (BM_PlaygroundBareFixtureBlock)->Arg (64)->Arg (256)->Arg (1024);
BENCHMARK (BM_PlaygroundLiveBlock)->Arg (64)->Arg (256)->Arg (1024);
BENCHMARK (BM_PlaygroundRenderDefaultRange)->Unit (benchmark::kMillisecond)->Iterations (3);

BENCHMARK_MAIN();
