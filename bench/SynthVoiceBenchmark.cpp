// Real-time factor of the synth engine's voices: 16 voices of 8 unison oscillators each,
// 16 notes held, rendered in 512-sample blocks at 48 kHz.
#include <Engine/DadiSynthVoice.h>

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numVoices = 16;

void configure (DadiSynthVoice& voice)
{
    voice.setWaveform (1);
    voice.setDetune (5.0f);
    voice.setUnison (8, 0.3f);
    voice.setADSR (0.01f, 0.2f, 0.7f, 0.3f);
    voice.setFilter (1, 6000.0f, 1);
    voice.setDrive (0.2f);
    voice.setModulationSlot (0, 5.0f, 0.02f, 1);
}

// Every iteration continues the same held notes, because the synth is set up once and no note is
// released between iterations.
void renderOneSecond (benchmark::State& state, bool filtered)
{
    juce::ScopedNoDenormals noDenormals;

    juce::Synthesiser synth;
    for (int i = 0; i < numVoices; ++i)
    {
        auto* voice = new DadiSynthVoice();
        configure (*voice);
        // Overrides only the filter settings from configure, so the two benchmarks differ in
        // nothing else.
        if (! filtered)
            voice->setFilter (0, 20000.0f, 0);
        // The synthesiser takes ownership of the voice and deletes it.
        synth.addVoice (voice);
    }
    synth.addSound (new DadiSynthSound());
    // Must precede the notes: changing the rate turns off all notes already playing.
    synth.setCurrentPlaybackSampleRate (sampleRate);

    // Notes 40, 43 and so on up to 85 are all different, since repeating a note would stop the
    // voice already holding it.
    for (int i = 0; i < numVoices; ++i)
        synth.noteOn (1, 40 + i * 3, 0.8f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    const auto numSamples = (int) sampleRate;
    double audioSeconds = 0.0;

    for (auto _ : state)
    {
        for (int start = 0; start < numSamples; start += blockSize)
        {
            // 48000 is not a multiple of 512: 93 full blocks cover 47616 samples, and the last
            // block is cut to 384.
            const auto length = juce::jmin (blockSize, numSamples - start);
            // Voices add to the buffer's contents, so without clearing, the blocks would pile up.
            buffer.clear();
            synth.renderNextBlock (buffer, midi, 0, length);
        }

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        audioSeconds += numSamples / sampleRate;
    }

    // Seconds of audio per second of CPU: above 1 is faster than real time.
    state.counters["realTimeFactor"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}

void BM_SynthVoices16x8Unison (benchmark::State& state) { renderOneSecond (state, true); }
void BM_SynthVoices16x8UnisonNoFilter (benchmark::State& state) { renderOneSecond (state, false); }
} // namespace

BENCHMARK (BM_SynthVoices16x8Unison)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SynthVoices16x8UnisonNoFilter)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
