// Cost of the sound engine's heavier paths at 48 kHz in blocks of 512 samples: the sample
// engine with 32 held voices (effects off, and every stage of both chains on), the visual EQ
// section with every module, granular texture with shimmer, a block of 64 note-ons, and the
// reload of a project of 100 one-second samples. The time is per block (per reload for the
// last); the counter is the real-time factor (seconds of audio processed per CPU second).
#include "DSP/VisualEQProcessor.h"
#include "Engine/CreativeFX.h"
#include "Engine/EffectsProcessor.h"
#include "Engine/SamplerProcessor.h"
#include "EngineFixtures.h"
#include "MessageThreadBenchmarkMain.h"
#include "Parameters/DefaultTrees.h"
#include "Parameters/Identifiers.h"
#include "VisualEQBenchSettings.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>

namespace
{
// One block of 512 samples at this rate lasts 512 / 48000 s, about 10.67 ms, so a benchmark keeps
// up with real time while its time per block stays below that.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int sampleLength = (int) sampleRate; // one second
// Serves both as the preset's voice count and as the number of notes that samplerVoices holds, so
// there each note gets a voice of its own. The burst of 64 notes is twice this.
constexpr int maxVoices = 32;

// Counts one block per iteration, so 1000 iterations give 1000 * 512 / 48000, about 10.67 s of
// audio. Call it after the timing loop, when the iteration count is final.
double blockSeconds (benchmark::State& state) { return (double) state.iterations() * blockSize / sampleRate; }

void setRealTimeFactor (benchmark::State& state)
{
    // kIsRate divides the value by the measured CPU time: 10.67 s of audio rendered in 0.1 s is
    // reported as about 107.
    state.counters["realTimeFactor"] = benchmark::Counter (blockSeconds (state), benchmark::Counter::kIsRate);
}

// The fixed seed gives the same signal on every run, so timings stay comparable. Both channels
// draw from one generator in turn and therefore differ, and the values lie from -0.25 to just
// under 0.25.
juce::AudioBuffer<float> makeNoise (int seed = 42)
{
    juce::AudioBuffer<float> noise (2, blockSize);
    juce::Random random (seed);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            noise.setSample (ch, i, 0.25f * (2.0f * random.nextFloat() - 1.0f));

    return noise;
}

/** A temporary folder of one-second stereo WAV files, removed with the object. */
class SampleFolder
{
public:
    explicit SampleFolder (int numFiles)
    {
        // The name must be one that is not taken yet, because the destructor deletes the whole
        // folder with whatever is in it.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("KavrinoEngineBenchmark")
                     .getNonexistentSibling();
        folder.createDirectory();

        juce::AudioBuffer<float> audio (2, sampleLength);

        for (int n = 0; n < numFiles; ++n)
        {
            // Each file gets its own pitch, from 110 Hz for the first to 605 Hz for the hundredth.
            // The right channel runs at 1.5 times that, so the two channels are not copies of each
            // other.
            const auto frequency = 110.0 + 5.0 * n;

            for (int i = 0; i < sampleLength; ++i)
            {
                const auto phase = juce::MathConstants<double>::twoPi * frequency * i / sampleRate;
                audio.setSample (0, i, 0.3f * (float) std::sin (phase));
                audio.setSample (1, i, 0.3f * (float) std::sin (phase * 1.5));
            }

            files.add (EngineFixtures::writeWav (folder.getChildFile ("sample" + juce::String (n) + ".wav"),
                                                 audio, sampleRate));
        }
    }

    // The files vanish here, so the benchmarks declare this object before the sampler that uses
    // them: locals are destroyed in reverse order, and the sampler goes first.
    ~SampleFolder() { folder.deleteRecursively(); }

    juce::Array<juce::File> files;

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (SampleFolder)
};

/** A sample node over the given keys, looped so that held notes keep sounding. */
juce::ValueTree makeSample (int sampleID, const juce::File& file, int keyStart, int keyEnd)
{
    auto sample = EngineFixtures::makeSample (sampleID, file, sampleLength, 60, keyStart, keyEnd);
    sample.setProperty (IDs::loopMode, 1, nullptr);
    // The loop runs from frame 2000 to frame 46000. Played once at its own pitch, a sample would
    // end after 48000 / 512, about 94 blocks, and a longer measurement would time fewer and fewer
    // voices.
    sample.setProperty (IDs::loopStart, 2000, nullptr);
    sample.setProperty (IDs::loopEnd, sampleLength - 2000, nullptr);
    return sample;
}

/** An instrument of one polyphonic preset with 32 voices and one layer holding the files. */
juce::ValueTree makeInstrument (const juce::Array<juce::File>& files, bool everyStageOn)
{
    juce::ValueTree instrument (IDs::INSTRUMENT);
    instrument.setProperty (IDs::selectedPresetIndex, 0, nullptr);

    auto preset = createDefaultPresetState ("Bench");
    preset.setProperty (IDs::synthMode, 1, nullptr);
    preset.setProperty (IDs::numVoices, maxVoices, nullptr);

    // Every mix at 0 leaves the chains' stages bypassed.
    for (const auto& id : { IDs::chorusMix, IDs::phaserMix, IDs::delayMix, IDs::reverbMix, IDs::convReverbMix,
                            IDs::compressorMix })
        preset.setProperty (id, 0.0, nullptr);

    // The off values are written for both variants, and the branch below overwrites them when
    // every stage is wanted. The EQ gains and distInputGain are not set here, so the off variant
    // keeps what the default preset state holds for them.
    preset.setProperty (IDs::driveOnOff, false, nullptr);
    preset.setProperty (IDs::filterType, 0, nullptr);
    preset.setProperty (IDs::limiterOnOff, 0, nullptr);

    if (everyStageOn)
    {
        preset.setProperty (IDs::driveOnOff, true, nullptr);
        preset.setProperty (IDs::filterType, 1, nullptr);
        preset.setProperty (IDs::filterCutoff, 2500.0, nullptr);
        preset.setProperty (IDs::chorusMix, 50.0, nullptr);
        preset.setProperty (IDs::phaserMix, 50.0, nullptr);
        preset.setProperty (IDs::delayMix, 30.0, nullptr);
        preset.setProperty (IDs::reverbMix, 30.0, nullptr);
        preset.setProperty (IDs::convReverbMix, 30.0, nullptr);
        preset.setProperty (IDs::eqLowGain, 3.0, nullptr);
        preset.setProperty (IDs::eqMidGain, -2.0, nullptr);
        preset.setProperty (IDs::eqHighGain, 4.0, nullptr);
        preset.setProperty (IDs::distInputGain, 6.0, nullptr);
        preset.setProperty (IDs::limiterOnOff, 1, nullptr);
        preset.setProperty (IDs::compressorMix, 100.0, nullptr);
    }

    auto layer = createDefaultLayerState (0, "Layer");

    // A single file covers all 128 keys, so any note plays it. Several files get one key each,
    // file i on key i, which limits the list to 128 files; the reload benchmark uses keys 0 to 99.
    if (files.size() == 1)
        layer.appendChild (makeSample (0, files[0], 0, 127), nullptr);
    else
        for (int i = 0; i < files.size(); ++i)
            layer.appendChild (makeSample (i, files[i], i, i), nullptr);

    preset.appendChild (layer, nullptr);
    instrument.appendChild (preset, nullptr);
    return instrument;
}

/** Runs the message loop for a while, so that what the listeners queued is applied. */
void pumpMessages (int milliseconds)
{
    // Must run on the message thread. The deadline is checked between slices of about 5 ms, so the
    // call can last slightly longer than asked.
    auto* messageManager = juce::MessageManager::getInstance();
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (juce::Time::getMillisecondCounter() < end)
        messageManager->runDispatchLoopUntil (5);
}

juce::MidiBuffer noteOns (int numNotes, int firstNote)
{
    // All notes start at sample 0 of the block on channel 1, on consecutive keys. firstNote +
    // numNotes must not exceed 128: the callers use keys 36 to 67 and 30 to 93.
    juce::MidiBuffer midi;

    for (int i = 0; i < numNotes; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, firstNote + i, (juce::uint8) 100), 0);

    return midi;
}

int countActiveVoices (KavrinoSynthesiser& synth)
{
    auto active = 0;

    for (int v = 0; v < synth.getNumVoices(); ++v)
        active += synth.getVoice (v)->isVoiceActive() ? 1 : 0;

    return active;
}

//==============================================================================
void samplerVoices (benchmark::State& state, bool everyStageOn)
{
    const SampleFolder samples (1);
    auto instrument = makeInstrument (samples.files, everyStageOn);

    // The sampler and the effects below are built on the same instrument tree, so one set of
    // preset properties drives both chains.
    SamplerProcessor sampler (instrument);
    sampler.setResolveMissingSamples (false);
    sampler.prepareToPlay (sampleRate, blockSize, 0, 2);

    EffectsProcessor effects (instrument);
    effects.prepare (sampleRate, blockSize, 2, 2);
    pumpMessages (50);

    juce::AudioBuffer<float> buffer (2, blockSize);
    auto midi = noteOns (maxVoices, 36);

    // The note-ons reach the sampler in the first call only, because the midi buffer is emptied
    // afterwards. No note-off follows, so the voices stay held for all later calls. The buffer is
    // cleared first because it still holds the previous block's output.
    const auto runBlock = [&]
    {
        buffer.clear();
        sampler.processBlock (buffer, midi);
        midi.clear();

        // The variant without effects times the sampler alone; the effects processor is built but
        // does not run.
        if (everyStageOn)
            effects.processBlock (buffer);
    };

    // Let the convolution engine load its response and every glide settle.
    const auto settle = std::chrono::steady_clock::now() + std::chrono::seconds (everyStageOn ? 2 : 0);
    // This call starts the notes in both variants. With effects off the settling time is zero and
    // the loop below normally does not run, so without it the first timed block would carry the
    // note-ons.
    runBlock();

    while (std::chrono::steady_clock::now() < settle)
    {
        runBlock();
        // Settling is measured in wall-clock time, and the pause leaves the processor free for
        // work on other threads.
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    // The voices and stages are counted before timing starts and reported as counters, so a result
    // with fewer than 32 voices or with a bypassed stage can be recognised.
    const auto active = countActiveVoices (sampler.getSynthesiser());
    auto samplerStagesOn = 0, effectsStagesOn = 0;

    for (int i = 0; i < FXChain::numStages; ++i)
    {
        samplerStagesOn += sampler.getFXChain().isBypassed (i) ? 0 : 1;
        effectsStagesOn += effects.getChain().isBypassed (i) ? 0 : 1;
    }

    for (auto _ : state)
    {
        runBlock();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetLabel (everyStageOn ? "every stage on" : "effects off");
    setRealTimeFactor (state);
    state.counters["activeVoices"] = (double) active;
    state.counters["samplerStagesOn"] = (double) samplerStagesOn;
    state.counters["effectsStagesOn"] = (double) effectsStagesOn;
}

void BM_Sampler32VoicesEffectsOff (benchmark::State& state) { samplerVoices (state, false); }
void BM_Sampler32VoicesEveryStageOn (benchmark::State& state) { samplerVoices (state, true); }

//==============================================================================
void BM_VisualEQEveryModule (benchmark::State& state)
{
    Kavrino::DSP::VisualEQProcessor visualEQ;
    visualEQ.prepare (sampleRate, blockSize);
    visualEQ.applySettings (everyModuleOn());

    const auto flags = visualEQ.getModuleFlags();
    const auto source = makeNoise();
    auto buffer = source;

    for (auto _ : state)
    {
        // Each iteration starts from the same noise; otherwise the output would be processed again
        // and its level could drift. The last argument avoids reallocating the buffer. The copy is
        // part of the measured time, here and in the granular benchmark.
        buffer.makeCopyOf (source, true);
        visualEQ.process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    // A module that stayed off would make the section look cheaper than it is, so the label tells
    // whether all six flags were set.
    const auto allOn = flags.parametricOn && flags.graphicOn && flags.dynamicOn && flags.multibandOn &&
                       flags.transientOn && flags.spectrumOn;
    state.SetLabel ("mode " + std::to_string (visualEQ.getMode()) +
                    (allOn ? ", every module" : ", MODULE OFF"));
    setRealTimeFactor (state);
}

//==============================================================================
void BM_Granular8GrainsShimmer (benchmark::State& state)
{
    CreativeFX creativeFX;
    creativeFX.prepare (sampleRate, 2);

    PresetFXParameters fx;
    fx.creative.granularMix = 0.5f;
    fx.creative.granularDensity = 1.0f; // eight grains
    fx.creative.granularSpray = 0.3f;
    fx.creative.granularMotionDepth = 0.2f;
    fx.creative.shimmerMix = 0.4f;

    const auto source = makeNoise();
    auto buffer = source;

    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        creativeFX.processCreativeFX (buffer, fx);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    // Asks the class itself whether these settings engage the effect for two channels. If they do
    // not, the label marks the time as meaningless.
    state.SetLabel (CreativeFX::isCreativeFXActive (fx, 2) ? "granular + shimmer" : "INACTIVE");
    setRealTimeFactor (state);
}

//==============================================================================
void BM_Sampler64NoteOnsInOneBlock (benchmark::State& state)
{
    // 1: the note-on block alone; 2: with the next block, where the stolen voices' notes start.
    const auto numBlocks = (int) state.range (0);

    const SampleFolder samples (1);
    auto instrument = makeInstrument (samples.files, false);

    SamplerProcessor sampler (instrument);
    sampler.setResolveMissingSamples (false);
    sampler.prepareToPlay (sampleRate, blockSize, 0, 2);
    pumpMessages (50);

    auto& synth = sampler.getSynthesiser();
    juce::AudioBuffer<float> buffer (2, blockSize);
    // Kept constant and copied for each iteration, because the block loop empties the buffer it
    // plays. Keys 30 to 93 all fall on the one sample, which covers the full keyboard.
    const auto burst = noteOns (64, 30);

    for (auto _ : state)
    {
        // Every voice free again: the first 32 note-ons find one, the last 32 steal.
        state.PauseTiming();
        // Channel 0 addresses all channels, and false stops the voices at once instead of letting
        // them fade, so no tail occupies a voice when the burst arrives.
        synth.allNotesOff (0, false);
        auto midi = burst;
        state.ResumeTiming();

        for (int b = 0; b < numBlocks; ++b)
        {
            buffer.clear();
            sampler.processBlock (buffer, midi);
            // With two blocks, the second pass gets no new notes and only carries on what the
            // burst began.
            midi.clear();
        }

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetLabel (numBlocks == 1 ? "note-on block" : "note-on block + next block");
    state.counters["voices"] = (double) synth.getNumVoices();
    state.counters["activeVoicesAfter"] = (double) countActiveVoices (synth);
    // setRealTimeFactor assumes one block per iteration, so the factor is worked out here: with
    // two blocks an iteration stands for 1024 samples, about 21.33 ms.
    state.counters["realTimeFactor"] =
        benchmark::Counter (blockSeconds (state) * numBlocks, benchmark::Counter::kIsRate);
}

//==============================================================================
void BM_Reload100Samples (benchmark::State& state)
{
    const SampleFolder samples (100);
    auto instrument = makeInstrument (samples.files, false);

    SamplerProcessor sampler (instrument);
    sampler.setResolveMissingSamples (false);
    sampler.prepareToPlay (sampleRate, blockSize, 0, 2);

    for (auto _ : state)
    {
        sampler.reloadSamples();

        // The replaced sounds wait for the timer; release them so memory stays flat.
        state.PauseTiming();
        // Called by hand because this benchmark does not run the message loop while it measures,
        // so the timer would not fire by itself.
        sampler.timerCallback();
        state.ResumeTiming();
    }

    auto& synth = sampler.getSynthesiser();
    auto numSamples = 0;

    // Counts only the sounds of this type; 100 means that every file became a sound.
    for (int i = 0; i < synth.getNumSounds(); ++i)
        numSamples += dynamic_cast<KavrinoSound*> (synth.getSound (i).get()) != nullptr ? 1 : 0;

    state.counters["samples"] = (double) numSamples;
}
} // namespace

BENCHMARK (BM_Sampler32VoicesEffectsOff)->Unit (benchmark::kMicrosecond);
// The library may call a benchmark several times while it looks for an iteration count, and each
// call repeats the setup, including the two seconds of settling.
BENCHMARK (BM_Sampler32VoicesEveryStageOn)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_VisualEQEveryModule)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_Granular8GrainsShimmer)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_Sampler64NoteOnsInOneBlock)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_Reload100Samples)->Unit (benchmark::kMillisecond)->Iterations (5);

// The sample engine's listeners and timer need a message manager on this thread.
int main (int argc, char** argv) { return runBenchmarksOnTheMessageThread (argc, argv); }
