// Cost of the fourteen-stage FX chain: one block of 512 samples at 48 kHz, stereo, with
// every stage on and with each stage alone (the others bypassed). The time is per block;
// the counter is the real-time factor (seconds of audio processed per CPU second).
#include "Engine/FXChain.h"
#include "Engine/FXChainUpdater.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int allStages = -1;

const char* stageNames[] = { "driveInput", "driveShaper", "driveOutput", "filter",      "chorus",
                             "phaser",     "delay",       "reverb",      "convolution", "eq",
                             "tube",       "outputGain",  "limiter",     "compressor" };

PresetFXParameters everyStageOn()
{
    PresetFXParameters p;
    p.drive = { true, 9.0f };
    p.filter = { 2500.0f, 1, 3 };
    p.chorus = { 0.5f, 0.8f, 0.4f };
    p.phaser = { 0.5f, 0.5f, 0.6f, 0.3f, 1200.0f };
    p.delay = { 0.3f, 375.0f, 40.0f, false, 4 };
    p.reverb = { 0.3f, 0.7f, 0.4f };
    p.convolution = { 2, 30.0f };
    p.eq = { 120.0f, 3.0f, 0.707f, 1000.0f, -2.0f, 1.0f, 8000.0f, 4.0f, 0.707f };
    p.tube = { 6.0f, -6.0f, 6000.0f, 3.0f };
    p.output = { -3.0f, true };
    p.compressor = { -18.0f, 4.0f, 3.0f, 10.0f, 100.0f, 3.0f, 100.0f };
    return p;
}

void processBlock (benchmark::State& state)
{
    const auto onlyStage = (int) state.range (0);

    FXChain chain;
    FXChainUpdater updater;
    updater.prepare (chain, { sampleRate, (juce::uint32) blockSize, 2 });
    updater.raiseFullUpdate();

    const auto parameters = everyStageOn();
    juce::AudioBuffer<float> source (2, blockSize), buffer (2, blockSize);
    juce::Random random (42);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            source.setSample (ch, i, 0.25f * (2.0f * random.nextFloat() - 1.0f));

    // The same noise block each time (a 4 KB copy, small beside the chain).
    const auto refill = [&]
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, source, ch, 0, blockSize);
    };

    const auto runBlock = [&]
    {
        updater.update (chain, sampleRate, parameters);
        updater.skipCutoffSteps (blockSize - 1);

        if (onlyStage != allStages)
            for (int i = 0; i < FXChain::numStages; ++i)
                chain.setBypassed (i, i != onlyStage);

        juce::dsp::AudioBlock<float> block (buffer);
        chain.process (juce::dsp::ProcessContextReplacing<float> (block));
    };

    // Let the convolution engine load its response and every glide settle.
    const juce::ScopedNoDenormals noDenormals;
    const auto settle = std::chrono::steady_clock::now() + std::chrono::seconds (2);

    while (std::chrono::steady_clock::now() < settle)
    {
        refill();
        runBlock();
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    for (auto _ : state)
    {
        refill();
        runBlock();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetLabel (onlyStage == allStages ? "all stages" : stageNames[onlyStage]);
    state.counters["realTimeFactor"] = benchmark::Counter (
        (double) state.iterations() * blockSize / sampleRate, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (processBlock)->DenseRange (allStages, FXChain::numStages - 1)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
