// Rendering cost of the instrument shell's sample voices: held, looped notes at 48 kHz in blocks
// of 512, first as bare voices in a synthesiser (8, 32 and 64 of them), then through the shell's
// processor with all of its sample voices sounding and the FX chain at its defaults. The time is
// per block; the counter is the real-time factor (seconds of audio rendered per CPU second).
#include "ExportedPluginProcessor.h"
#include "ShellIdentity.h"
#include "SimpleSamplerSound.h"
#include "SimpleSamplerVoice.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr double outputRate = 48000.0;
constexpr double sourceRate = 44100.0;
constexpr int blockSize = 512;

juce::BigInteger everyNote()
{
    juce::BigInteger notes;
    notes.setRange (0, 128, true);
    return notes;
}

// Two seconds of a two-partial tone, looped over all but its first and last 10000 frames.
SimpleSamplerSound* makeLoopedSound()
{
    const auto length = (int) (2.0 * sourceRate);
    juce::AudioBuffer<float> audio (2, length);
    for (int i = 0; i < length; ++i)
    {
        const auto phase = juce::MathConstants<double>::twoPi * 220.0 * i / sourceRate;
        audio.setSample (0, i, 0.3f * (float) std::sin (phase));
        audio.setSample (1, i, 0.3f * (float) std::sin (phase * 1.5));
    }

    auto* sound = new SimpleSamplerSound ("bench", audio, sourceRate, everyNote(), 60);
    sound->setLoop (false, 10000, length - 10000, 0.0f);
    sound->setPan (0.25f);
    sound->setGain (0.8f);
    return sound;
}

void setRealTimeFactor (benchmark::State& state)
{
    state.counters["realTimeFactor"] = benchmark::Counter (
        (double) state.iterations() * blockSize / outputRate, benchmark::Counter::kIsRate);
}

void renderVoices (benchmark::State& state)
{
    const auto numVoices = (int) state.range (0);
    std::atomic<float> attack{ 0.01f }, decay{ 0.1f }, sustain{ 0.8f }, release{ 0.1f };

    juce::Synthesiser synth;
    synth.setCurrentPlaybackSampleRate (outputRate);
    for (int i = 0; i < numVoices; ++i)
        synth.addVoice (new SimpleSamplerVoice ({ &attack, &decay, &sustain, &release }));
    synth.addSound (makeLoopedSound());

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int i = 0; i < numVoices; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + i, (juce::uint8) 100), 0);

    const juce::ScopedNoDenormals noDenormals;
    buffer.clear();
    synth.renderNextBlock (buffer, midi, 0, blockSize);
    midi.clear();

    // Past the attack and decay, so the timed blocks are the held sound.
    for (int i = 0; i < 20; ++i)
        synth.renderNextBlock (buffer, midi, 0, blockSize);

    for (auto _ : state)
    {
        buffer.clear();
        synth.renderNextBlock (buffer, midi, 0, blockSize);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    setRealTimeFactor (state);
}

void processHeldNotes (benchmark::State& state)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("voice-bench", "");
    folder.createDirectory();

    juce::ValueTree instrument ("INSTRUMENT");
    juce::ValueTree preset ("PRESET");
    preset.setProperty ("sustain", 0.8f, nullptr);
    instrument.appendChild (preset, nullptr);
    instrument.createXml()->writeTo (folder.getChildFile ("InstrumentState.xml"));
    setResourcesFolderOverrideForTesting (folder);

    {
        ExportedPluginProcessor processor;
        processor.prepareToPlay (outputRate, blockSize);
        processor.getSynthesiser().addSound (makeLoopedSound());

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        while (processor.getMuteSamplesRemaining() > 0)
            processor.processBlock (buffer, midi);

        for (int i = 0; i < ExportedPluginProcessor::numSampleVoices; ++i)
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + i, (juce::uint8) 100), 0);
        processor.processBlock (buffer, midi);
        midi.clear();
        for (int i = 0; i < 20; ++i)
            processor.processBlock (buffer, midi);

        for (auto _ : state)
        {
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        processor.releaseResources();
    }

    setResourcesFolderOverrideForTesting ({});
    folder.deleteRecursively();
    state.SetLabel (juce::String (ExportedPluginProcessor::numSampleVoices).toStdString() +
                    " voices through the processor");
    setRealTimeFactor (state);
}
} // namespace

BENCHMARK (renderVoices)->Arg (8)->Arg (32)->Arg (64)->Unit (benchmark::kMicrosecond);
BENCHMARK (processHeldNotes)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
