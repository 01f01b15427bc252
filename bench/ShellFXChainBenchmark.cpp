// Cost of the shell's runtime FX chain: one stereo block of 512 samples at 48 kHz with every
// per-sample stage on, then also with the creative stage and the visual-EQ modules. The time
// is per block; the counter is the real-time factor (seconds of audio per CPU second).
#include "RuntimeFXChain.h"
#include "VisualEQBenchSettings.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

enum Load
{
    perSampleStages = 0,
    withCreative = 1,
    withVisualEQ = 2
};

void setEveryStage (RuntimeFXChain& chain, int load)
{
    juce::ValueTree preset ("PRESET");
    const auto set = [&] (const char* name, juce::var value)
    { preset.setProperty (juce::Identifier (name), value, nullptr); };
    set ("filterType", 1);
    set ("filterCutoff", 2500.0);
    set ("filterSlope", 3);
    set ("chorusRate", 0.5);
    set ("chorusDepth", 80.0);
    set ("chorusMix", 40.0);
    set ("phaserMix", 50.0);
    set ("phaserRate", 0.5);
    set ("phaserDepth", 60.0);
    set ("phaserFeedback", 30.0);
    set ("phaserCenterFreq", 1200.0);
    set ("delayTimeMSec", 375.0);
    set ("delayFeedbackPct", 40.0);
    set ("delayMix", 30.0);
    set ("reverbSize", 70.0);
    set ("reverbDamping", 40.0);
    set ("reverbMix", 30.0);
    set ("convReverbIR", 2);
    set ("convReverbMix", 30.0);
    set ("eqLowGain", 3.0);
    set ("eqMidGain", -2.0);
    set ("eqHighGain", 4.0);
    set ("distInputGain", 6.0);
    set ("distOutputGain", -6.0);
    set ("distFilterGain", 50.0);
    set ("driveOnOff", true);
    set ("drive", 40.0);
    set ("compressorThreshold", -18.0);
    set ("compressorRatio", 4.0);
    set ("compressorMix", 100.0);
    set ("gain", -3.0);
    set ("limiterOnOff", true);

    if (load >= withCreative)
    {
        set ("granularMix", 50.0);
        set ("granularDensity", 100.0);
        set ("bitcrusherMix", 30.0);
        set ("ringModMix", 30.0);
        set ("stereoWidth", 150.0);
        set ("monoBassHz", 120.0);
        set ("shimmerMix", 30.0);
    }
    if (load >= withVisualEQ)
    {
        set ("visualEQEnabled", true);
        juce::ValueTree eq ("visualEQState");
        eq.setProperty ("enabled", true, nullptr);
        eq.setProperty ("displayMode", 5, nullptr);
        preset.appendChild (eq, nullptr);
    }
    chain.applyPresetSettings (preset);

    // Every module with work to do: bands, graphic gains, dynamic bands, multiband, transient.
    if (load >= withVisualEQ)
        chain.advancedEQ.applySettings (everyModuleOn());
}

void processBlock (benchmark::State& state)
{
    const auto load = (int) state.range (0);
    auto chain = std::make_unique<RuntimeFXChain>();
    chain->prepare (sampleRate, blockSize);
    setEveryStage (*chain, load);

    juce::AudioBuffer<float> source (2, blockSize), buffer (2, blockSize);
    juce::Random random (42);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            source.setSample (ch, i, 0.25f * (2.0f * random.nextFloat() - 1.0f));

    const juce::ScopedNoDenormals noDenormals;
    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, source, ch, 0, blockSize);
        chain->process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    static const char* labels[] = { "per-sample stages", "with creative stage", "with visual EQ modules" };
    state.SetLabel (labels[load]);
    state.counters["realTimeFactor"] = benchmark::Counter (
        (double) state.iterations() * blockSize / sampleRate, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (processBlock)->DenseRange (perSampleStages, withVisualEQ)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
