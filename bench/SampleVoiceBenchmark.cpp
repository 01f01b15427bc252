// Rendering cost of the sample engine's voices: one second at 48 kHz in blocks of 512,
// with every voice playing a looped synthetic sample. The counter is the real-time factor
// (seconds of audio rendered per CPU second).
#include "Engine/KavrinoSound.h"
#include "Engine/KavrinoSynthesiser.h"
#include "Engine/KavrinoVoice.h"
#include "Parameters/SampleParameters.h"
#include "SampleVoiceFixtures.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
// Source and output rates differ on purpose of the numbers: at original pitch one output sample
// spans 44100 / 48000 = 0.91875 source frames, so read positions fall between frames.
constexpr double outputRate = 48000.0;
constexpr double sourceRate = 44100.0;
constexpr int blockSize = 512;

KavrinoSound::Ptr makeLoopedSound()
{
    const auto length = (int) (2.0 * sourceRate);
    juce::AudioBuffer<float> audio (2, length);
    for (int i = 0; i < length; ++i)
    {
        // The phase comes from the index rather than a running sum, so no rounding error builds up
        // over the 88200 frames.
        const auto phase = juce::MathConstants<double>::twoPi * 220.0 * i / sourceRate;
        audio.setSample (0, i, 0.3f * (float) std::sin (phase));
        // 220 * 1.5 = 330 Hz on the right, so the two channels carry different data.
        audio.setSample (1, i, 0.3f * (float) std::sin (phase * 1.5));
    }

    SampleVoiceFixtures::BufferReader reader (audio, sourceRate);
    KavrinoSound::Ptr sound =
        new KavrinoSound (0, 1, 1, "bench", reader, makeNoteRangeSet ({ 0, 127 }),
                          makeNoteRangeSet ({ 0, 127 }), 60, 0.01, 0.1, 10.0, 0.0f, false);
    KavrinoSound::Settings settings;
    settings.end = length;
    settings.loopMode = 1;
    settings.loopStart = 10000;
    // The loop runs from frame 10000 to 78200, which is 68200 frames or about 1.55 s at the source
    // rate.
    settings.loopEnd = length - 10000;
    settings.loopFade = 0.05f;
    settings.pan = 0.5f;
    sound->setSettings (settings);
    return sound;
}

void renderVoices (benchmark::State& state)
{
    const auto numVoices = (int) state.range (0);

    KavrinoSynthesiser synth;
    synth.setCurrentPlaybackSampleRate (outputRate);
    for (int i = 0; i < numVoices; ++i)
    {
        auto* voice = new KavrinoVoice (outputRate, blockSize);
        voice->setLfoRouting (KavrinoVoice::lfoToPan);
        voice->setLfoDepth (0.5f);
        synth.addVoice (voice);
    }
    auto sound = makeLoopedSound();
    sound->refreshLoopCrossfade (synth.getLock()); // as the engine does when it applies the settings
    synth.addSound (sound.get());

    // Each voice gets its own key, at most 36 + 63 = 99, inside the sound's 0 to 127 range. The
    // notes start once, before timing, and get no note-off, so later iterations carry on with the
    // same notes and depend on the loop.
    for (int i = 0; i < numVoices; ++i)
        synth.noteOn (1, 36 + i, 0.8f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    const juce::MidiBuffer midi;
    const auto numSamples = (int) outputRate; // one second

    for (auto _ : state)
    {
        for (int pos = 0; pos < numSamples; pos += blockSize)
        {
            // 48000 is not a multiple of 512: 93 full blocks cover 47616 samples and the last
            // block renders the remaining 384.
            const auto length = juce::jmin (blockSize, numSamples - pos);
            // Rendering adds to what the buffer holds, so without the clear the blocks would pile
            // up.
            buffer.clear();
            synth.renderNextBlock (buffer, midi, 0, length);
        }
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    // Seconds of audio per CPU second.
    state.counters["realTimeFactor"] = benchmark::Counter (
        (double) state.iterations() * numSamples / outputRate, benchmark::Counter::kIsRate);
    state.counters["voices"] = (double) numVoices;
}
} // namespace

// One iteration renders one second of audio, so a CPU time of 10 ms per iteration reads as a
// real-time factor of 100.
BENCHMARK (renderVoices)->Arg (8)->Arg (32)->Arg (64)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
