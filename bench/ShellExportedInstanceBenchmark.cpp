// The headline figure: one exported instrument instance, its processor loaded from its bundle's
// instrument state as a host loads it, holding 32 notes with every stage of its FX chain on (the
// per-sample stages, the creative stage and the visual EQ with every module). The instance has 16
// sample voices, so the newest 16 notes sound (activeVoices). 48 kHz, blocks of 512. The time is per block;
// realTimeFactor is seconds of audio rendered per CPU second, the number of such instances one core could
// run.
#include "ExportedPluginProcessor.h"
#include "RuntimeFXChain.h"
#include "ShellEveryStagePreset.h"
#include "ShellIdentity.h"
#include "SimpleSamplerSound.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr double instanceRate = 48000.0;
constexpr double instanceSourceRate = 44100.0;
constexpr int instanceBlockSize = 512;
constexpr int instanceNotes = 32;

// Two seconds of a two-partial tone on every key, looped past its first 10000 frames.
SimpleSamplerSound* makeInstanceSound()
{
    const auto length = (int) (2.0 * instanceSourceRate);
    juce::AudioBuffer<float> audio (2, length);
    for (int i = 0; i < length; ++i)
    {
        const auto phase = juce::MathConstants<double>::twoPi * 220.0 * i / instanceSourceRate;
        audio.setSample (0, i, 0.3f * (float) std::sin (phase));
        audio.setSample (1, i, 0.3f * (float) std::sin (phase * 1.5));
    }

    juce::BigInteger notes;
    notes.setRange (0, 128, true);
    auto* sound = new SimpleSamplerSound ("bench", audio, instanceSourceRate, notes, 60);
    sound->setLoop (false, 10000, length - 10000, 0.0f);
    sound->setGain (0.5f);
    return sound;
}

/** True when the preset switches every stage of a runtime FX chain on. */
bool presetTurnsEveryStageOn (const juce::ValueTree& preset)
{
    RuntimeFXChain chain;
    chain.prepare (instanceRate, instanceBlockSize);
    chain.applyPresetSettings (preset);

    // The visual EQ's settings reach its modules at the start of a block.
    juce::AudioBuffer<float> block (2, instanceBlockSize);
    block.clear();
    chain.process (block);

    const auto flags = chain.advancedEQ.getModuleFlags();
    return chain.advancedEQ.isProcessingEnabled() && chain.advancedEQ.getMode() == 5 && flags.parametricOn &&
           flags.graphicOn && flags.dynamicOn && flags.multibandOn && flags.transientOn;
}

void exportedInstance32NotesEveryStageOn (benchmark::State& state)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("instance-bench", "");
    folder.createDirectory();

    auto preset = everyStagePreset();
    preset.setProperty ("sustain", 0.8f, nullptr);
    const auto everyStageOn = presetTurnsEveryStageOn (preset);

    juce::ValueTree instrument ("INSTRUMENT");
    instrument.appendChild (preset, nullptr);
    instrument.createXml()->writeTo (folder.getChildFile ("InstrumentState.xml"));
    setResourcesFolderOverrideForTesting (folder);

    auto activeVoices = 0;
    {
        ExportedPluginProcessor processor;
        processor.prepareToPlay (instanceRate, instanceBlockSize);
        processor.getSynthesiser().addSound (makeInstanceSound());

        juce::AudioBuffer<float> buffer (2, instanceBlockSize);
        juce::MidiBuffer midi;
        while (processor.getMuteSamplesRemaining() > 0)
            processor.processBlock (buffer, midi);

        for (int i = 0; i < instanceNotes; ++i)
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + i, (juce::uint8) 100), 0);
        buffer.clear();
        processor.processBlock (buffer, midi);
        midi.clear();

        // Past the attacks, and the delay, reverb and granular buffers filled.
        for (int i = 0; i < 40; ++i)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
        }

        for (auto _ : state)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        auto& synth = processor.getSynthesiser();
        for (int i = 0; i < synth.getNumVoices(); ++i)
            activeVoices += synth.getVoice (i)->isVoiceActive() ? 1 : 0;

        processor.releaseResources();
    }

    setResourcesFolderOverrideForTesting ({});
    folder.deleteRecursively();

    state.SetLabel (juce::String (instanceNotes).toStdString() + " notes, " +
                    (everyStageOn ? "every stage on" : "A STAGE IS OFF"));
    state.counters["activeVoices"] = (double) activeVoices;
    state.counters["realTimeFactor"] = benchmark::Counter (
        (double) state.iterations() * instanceBlockSize / instanceRate, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (exportedInstance32NotesEveryStageOn)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
