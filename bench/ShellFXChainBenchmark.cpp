// Cost of the shell's runtime FX chain: one stereo block of 512 samples at 48 kHz with every
// per-sample stage on, then also with the creative stage and the visual-EQ modules. The time
// is per block; the counter is the real-time factor (seconds of audio per CPU second).
#include "RuntimeFXChain.h"
#include "ShellEveryStagePreset.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// The load of each run: the per-sample stages, then also the creative stage, then also every
// visual-EQ module.
void setEveryStage (RuntimeFXChain& chain, int load)
{
    chain.applyPresetSettings (shellPresetFor ((ShellFXLoad) load));

    // Every module with work to do, exactly as the benchmark's settings say.
    if (load >= (int) ShellFXLoad::withVisualEQ)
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

BENCHMARK (processBlock)
    ->DenseRange ((int) ShellFXLoad::perSampleStages, (int) ShellFXLoad::withVisualEQ)
    ->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
