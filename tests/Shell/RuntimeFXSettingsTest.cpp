/*
 * Checks how settings given to RuntimeFXChain are clamped, converted and handed to its stages.
 * Many tests call a setter and then compare two places: the value the chain stores, often in
 * percent or dB, and the value the stage works with, often a fraction or a coefficient. Settings
 * that act only when audio runs need a processed block before the stage is read, while some tests
 * of stored values use a chain without preparing it. The last test changes settings from a second
 * thread while blocks run.
 */
#include "RuntimeFXChain.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

namespace
{
constexpr double settingsRate = 48000.0;
// A setter given this falls back to a value of its own, which need not be an edge of its range:
// delay time 500, bits 8, master gain 0.
constexpr float settingsNaN = std::numeric_limits<float>::quiet_NaN();

std::unique_ptr<RuntimeFXChain> makeSettingsChain (double sampleRate = settingsRate)
{
    auto chain = std::make_unique<RuntimeFXChain>();
    chain->prepare (sampleRate, 512);
    return chain;
}

// Runs one block so that pending settings reach the stages; the output is dropped. The buffer has
// to be cleared because a new AudioBuffer holds undefined samples.
void processSilence (RuntimeFXChain& chain, int samples = 512)
{
    juce::AudioBuffer<float> buffer (2, samples);
    buffer.clear();
    chain.process (buffer);
}

float energyOf (const juce::AudioBuffer<float>& buffer)
{
    float sum = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            sum += buffer.getSample (ch, i) * buffer.getSample (ch, i);
    return sum;
}
} // namespace

TEST (RuntimeFXSettings, InitialStoredValues)
{
    RuntimeFXChain chain;
    EXPECT_FLOAT_EQ (chain.getMasterGainDb(), 0.0f);
    EXPECT_FLOAT_EQ (chain.filterCutoff, 1000.0f);
    EXPECT_EQ (chain.delayDivision, 4);
    EXPECT_FALSE (chain.delaySync);
    EXPECT_DOUBLE_EQ (chain.getTempo(), 120.0);
    EXPECT_FLOAT_EQ (chain.getEffectiveDelayTimeMs(), 500.0f);
    EXPECT_FLOAT_EQ (chain.delayStage.feedback.load(), 0.25f);
    EXPECT_FLOAT_EQ (chain.stereoWidth, 100.0f);
    EXPECT_EQ (chain.convolutionStage.impulseIndex, -1);
    EXPECT_TRUE (chain.fxState.hasType ("PRESET"));
}

TEST (RuntimeFXSettings, DelayDivisionSyncsToTheTempo)
{
    auto chain = makeSettingsChain();
    chain->setDelayTime (333.0f);
    // Choosing a division turns sync on but leaves the free time alone: at 120 BPM division 7
    // gives 250 ms, half a beat, while 333 ms stays stored.
    chain->setDelayDivision (7);
    EXPECT_TRUE (chain->delaySync);
    EXPECT_NEAR (chain->getEffectiveDelayTimeMs(), 250.0f, 1.0e-3f);
    EXPECT_FLOAT_EQ (chain->delayTimeMSec, 333.0f);

    chain->setTempo (20.0);
    chain->setDelayDivision (0);
    EXPECT_FLOAT_EQ (chain->getEffectiveDelayTimeMs(), 2000.0f);

    // A host tempo change moves a synced delay from the next block on.
    chain->setDelayMix (30.0f);
    chain->setDelayDivision (4);
    // Set after the division, so the new tempo alone must move the delay: 60000 / 90 = 666.7 ms,
    // or 32000 samples at 48 kHz.
    chain->setTempo (90.0);
    processSilence (*chain, 16);
    EXPECT_NEAR (chain->delayStage.delaySamples, 60000.0 / 90.0 * settingsRate / 1000.0, 1.0);
    chain->setTempo (0.0); // ignored
    EXPECT_DOUBLE_EQ (chain->getTempo(), 90.0);

    chain->setDelayTime (120.0f);
    EXPECT_FALSE (chain->delaySync);
    EXPECT_FLOAT_EQ (chain->getEffectiveDelayTimeMs(), 120.0f);
    processSilence (*chain, 16);
    EXPECT_EQ (chain->delayStage.delaySamples, (int) (120.0 * settingsRate / 1000.0));
}

TEST (RuntimeFXSettings, DelayClampsAndConversions)
{
    auto chain = makeSettingsChain();
    // The chain keeps 95 % as given while the stage gets at most 0.85, so the two values can
    // differ.
    chain->setDelayFeedback (95.0f);
    EXPECT_FLOAT_EQ (chain->delayFeedbackPct, 95.0f);
    EXPECT_FLOAT_EQ (chain->delayStage.feedback.load(), 0.85f);

    chain->setDelayFeedback (-5.0f);
    EXPECT_FLOAT_EQ (chain->delayStage.feedback.load(), 0.0f);
    chain->setDelayMix (settingsNaN);
    EXPECT_FLOAT_EQ (chain->delayMix, 0.0f);
    chain->setDelayTime (settingsNaN);
    EXPECT_FLOAT_EQ (chain->delayTimeMSec, 500.0f);
    chain->setDelayTime (9000.0f);
    EXPECT_FLOAT_EQ (chain->delayTimeMSec, 5000.0f);
    chain->setDelayDivision (99);
    EXPECT_EQ (chain->delayDivision, 14);
}

TEST (RuntimeFXSettings, RingModMixBringsADepth)
{
    struct Case
    {
        float depthBefore, mix, depthAfter;
    };
    for (const auto& c :
         { Case{ 0.0f, 30.0f, 50.0f }, Case{ 20.0f, 30.0f, 20.0f }, Case{ 0.0f, 0.0f, 0.0f } })
    {
        RuntimeFXChain chain;
        // Depth goes first because it is the mix setter that raises it: a mix above 0 with depth 0
        // brings 50 %, while a depth of 20 % is kept.
        chain.setRingModDepth (c.depthBefore);
        chain.setRingModMix (c.mix);
        EXPECT_FLOAT_EQ (chain.ringModDepth, c.depthAfter);
        EXPECT_NEAR (chain.creative.getRingModDepth(), c.depthAfter / 100.0f, 1.0e-6f);
    }
}

TEST (RuntimeFXSettings, ReverbIsClearedOnSwitchOnAndOnLargeJumps)
{
    struct Case
    {
        float sizeFrom, sizeTo, mixFrom, mixTo;
        bool clears;
    };
    // Each row changes one setting. A size step of 40 clears and a step of 20 does not; a mix
    // leaving 0 clears, while 10 to 30 does not.
    const Case cases[] = {
        { 20.0f, 60.0f, 50.0f, 50.0f, true },
        { 20.0f, 40.0f, 50.0f, 50.0f, false },
        { 50.0f, 50.0f, 0.0f, 10.0f, true },
        { 50.0f, 50.0f, 10.0f, 30.0f, false },
    };
    for (const auto& c : cases)
    {
        RuntimeFXChain chain;
        chain.setReverbSize (c.sizeFrom);
        chain.setReverbMix (c.mixFrom);
        // Read after the starting values are in, because setting those can change the serial too.
        // Only a difference counts, not how many clears were asked for.
        const auto before = chain.reverbStage.clearSerial.load();
        chain.setReverbSize (c.sizeTo);
        chain.setReverbMix (c.mixTo);
        EXPECT_EQ (chain.reverbStage.clearSerial.load() != before, c.clears) << c.sizeTo << " " << c.mixTo;
    }
}

TEST (RuntimeFXSettings, ClearedReverbLeavesNoTail)
{
    for (const bool jump : { false, true })
    {
        auto chain = makeSettingsChain();
        chain->setReverbSize (20.0f);
        chain->setReverbMix (50.0f);

        // Longer than the reverb's combs, so the first block already rings.
        juce::AudioBuffer<float> buffer (2, 4096);
        buffer.clear();
        buffer.setSample (0, 0, 1.0f);
        buffer.setSample (1, 0, 1.0f);
        chain->process (buffer);

        // The size changes between the two blocks and the second has silent input, so whatever it
        // contains is the tail. From 20 to 60 the tail must go; from 20 to 40 it must ring on.
        chain->setReverbSize (jump ? 60.0f : 40.0f);
        buffer.clear();
        chain->process (buffer);
        if (jump)
            EXPECT_LT (energyOf (buffer), 1.0e-12f); // only rounding left in the EQ
        else
            EXPECT_GT (energyOf (buffer), 0.0f);
    }
}

TEST (RuntimeFXSettings, ConvolutionStageKeepsOrRestartsItsPosition)
{
    auto chain = makeSettingsChain();
    chain->setConvolutionReverb (2, 40.0f);
    processSilence (*chain);
    processSilence (*chain);
    EXPECT_EQ (chain->convolutionStage.playbackPosition.load(), 1024);

    // Two blocks of 512 gave 1024; with only the mix changed, the third continues to 1536.
    chain->setConvolutionReverb (2, 60.0f); // same impulse: keeps going
    processSilence (*chain);
    EXPECT_EQ (chain->convolutionStage.playbackPosition.load(), 1536);

    chain->setConvolutionReverb (4, 60.0f); // new impulse: starts again
    processSilence (*chain);
    EXPECT_EQ (chain->convolutionStage.playbackPosition.load(), 512);
    EXPECT_NEAR (chain->convolutionStage.roomSize.load(), 0.9f, 1.0e-6f);
    EXPECT_NEAR (chain->convolutionStage.mix.load(), 0.6f, 1.0e-6f);
    EXPECT_EQ (chain->convReverbIR, 4);
}

TEST (RuntimeFXSettings, MasterGainClampsToPlusTwelve)
{
    RuntimeFXChain chain;
    struct Case
    {
        float in, dB;
    };
    for (const auto& c :
         { Case{ 20.0f, 12.0f }, Case{ -80.0f, -60.0f }, Case{ settingsNaN, 0.0f }, Case{ -6.0f, -6.0f } })
    {
        chain.setMasterGainDb (c.in);
        EXPECT_NEAR (chain.getMasterGainDb(), c.dB, 1.0e-4f);
    }
    chain.setMasterGainDb (20.0f);
    // The output gain is linear: 12 dB is 10^(12/20), about 3.981.
    EXPECT_NEAR (chain.outputGain.load(), 3.981f, 1.0e-3f);
}

TEST (RuntimeFXSettings, CreativeSettersClampAndReplaceNonFiniteValues)
{
    RuntimeFXChain chain;
    chain.setBitcrusherBits (settingsNaN);
    EXPECT_FLOAT_EQ (chain.bitcrusherBits, 8.0f);
    chain.setBitcrusherBits (0.5f);
    EXPECT_FLOAT_EQ (chain.bitcrusherBits, 1.0f);
    EXPECT_FLOAT_EQ (chain.creative.getBitcrusherBits(), 1.0f);

    chain.setGranularTexture (settingsNaN);
    EXPECT_FLOAT_EQ (chain.granularTexture, 35.0f);
    chain.setGranularSize (2.0f);
    EXPECT_FLOAT_EQ (chain.creative.getGranularSizeMs(), 8.0f);
    chain.setGranularDirection (7);
    EXPECT_EQ (chain.creative.getGranularDirection(), 3);
    chain.setStereoWidth (150.0f);
    EXPECT_NEAR (chain.creative.getStereoWidth(), 1.5f, 1.0e-6f);

    // A stored 1 % stays 1 %, not the fraction 1.
    chain.setBitcrusherMix (1.0f);
    EXPECT_NEAR (chain.creative.getBitcrusherMix(), 0.01f, 1.0e-6f);
}

TEST (RuntimeFXSettings, FilterSectionsFollowTheSlope)
{
    auto chain = makeSettingsChain();
    struct Case
    {
        int slope, sections;
    };
    // Slopes 0 to 3 give one section more than their number; 7 is out of range and falls back to a
    // single section.
    for (const auto& c : { Case{ 0, 1 }, Case{ 1, 2 }, Case{ 2, 3 }, Case{ 3, 4 }, Case{ 7, 1 } })
    {
        chain->filterStage.type = 1;
        chain->filterStage.cutoff = 2000.0f;
        chain->filterStage.slope = c.slope;
        chain->updateFilterCoefficients();
        EXPECT_EQ (chain->filterStage.design.sections, c.sections);
        EXPECT_TRUE (chain->filterStage.design.enabled);
    }

    const auto lowPass = chain->filterStage.design.coefficients;
    // Type 0 turns the filter off. The cutoff changes as well, yet the coefficients of the last
    // design must stay, so nothing is redesigned while it is off.
    chain->filterStage.type = 0;
    chain->filterStage.cutoff = 200.0f;
    chain->updateFilterCoefficients();
    EXPECT_FALSE (chain->filterStage.design.enabled);
    EXPECT_DOUBLE_EQ (chain->filterStage.design.coefficients.b0, lowPass.b0);
    EXPECT_DOUBLE_EQ (chain->filterStage.design.coefficients.a1, lowPass.a1);

    // A low-pass at 500 Hz keeps 50 Hz and takes most of 10 kHz away.
    const auto gainAt = [&] (double hz, int type)
    {
        auto c = makeSettingsChain();
        c->filterStage.type = type;
        c->filterStage.cutoff = 500.0f;
        c->filterStage.slope = 1;
        c->updateFilterCoefficients();
        juce::AudioBuffer<float> buffer (2, 9600);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (
                    ch, i,
                    0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / settingsRate));
        c->process (buffer);
        // Skips the first 100 ms, where the filter is still settling, and takes the peak of the
        // next 100 ms, which holds five full cycles at 50 Hz.
        return buffer.getMagnitude (0, 4800, 4800) / 0.5f;
    };
    EXPECT_GT (gainAt (50.0, 1), 0.95f);
    EXPECT_LT (gainAt (10000.0, 1), 0.01f);
    EXPECT_LT (gainAt (50.0, 2), 0.05f);
    EXPECT_GT (gainAt (10000.0, 2), 0.95f);
}

TEST (RuntimeFXSettings, ChorusValuesAreStoredUnclamped)
{
    RuntimeFXChain chain;
    chain.setChorusMix (150.0f);
    EXPECT_FLOAT_EQ (chain.chorusMix, 150.0f);
    EXPECT_FLOAT_EQ (chain.chorusUnits[0].mix.load(), 1.0f);
    EXPECT_FLOAT_EQ (chain.chorusUnits[1].mix.load(), 1.0f);
    chain.setChorusDepth (250.0f);
    EXPECT_FLOAT_EQ (chain.chorusDepth, 250.0f);
    EXPECT_FLOAT_EQ (chain.chorusUnits[0].depth.load(), 1.0f);
}

TEST (RuntimeFXSettings, CompressorStageConversions)
{
    auto chain = makeSettingsChain();
    chain->setCompressorRatio (0.5f);
    chain->setCompressorAttack (10.0f);
    chain->setCompressorMakeup (-120.0f);
    chain->setCompressorMix (150.0f);
    EXPECT_FLOAT_EQ (chain->compressorStage.ratio.load(), 1.0f);
    EXPECT_NEAR (chain->compressorStage.attackCoefficient.load(), std::exp (-1.0 / (0.010 * settingsRate)),
                 1.0e-6);
    // -120 dB must give exactly 0, not the 0.000001 that the plain dB formula yields.
    EXPECT_FLOAT_EQ (chain->compressorStage.makeup.load(), 0.0f);
    EXPECT_FLOAT_EQ (chain->compressorStage.mix.load(), 1.0f);

    // The knee widens the bend around the threshold; it does not move the threshold.
    chain->setCompressorThreshold (-20.0f);
    chain->setCompressorKnee (12.0f);
    EXPECT_FLOAT_EQ (chain->compressorStage.threshold.load(), -20.0f);
    EXPECT_FLOAT_EQ (chain->compressorStage.knee.load(), 12.0f);
    chain->setCompressorKnee (settingsNaN);
    EXPECT_FLOAT_EQ (chain->compressorKnee, 0.0f);
}

TEST (RuntimeFXSettings, SoftKneeCompressesJustBelowTheThreshold)
{
    const auto levelOut = [] (float knee)
    {
        auto chain = makeSettingsChain();
        chain->setCompressorThreshold (-20.0f);
        chain->setCompressorRatio (4.0f);
        chain->setCompressorMakeup (0.0f);
        // Times of 1 ms let the gain settle long before the last of the 4800 samples, the only one
        // read. With 0 dB makeup and full mix, output over input is the compressor's gain alone.
        chain->setCompressorAttack (1.0f);
        chain->setCompressorRelease (1.0f);
        chain->setCompressorMix (100.0f);
        chain->setCompressorKnee (knee);
        juce::AudioBuffer<float> buffer (2, 4800);
        const auto level = juce::Decibels::decibelsToGain (-22.0f); // 2 dB under the threshold
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, i, level);
        chain->process (buffer);
        return buffer.getSample (0, 4799) / level;
    };
    // A hard knee leaves -22 dB alone, because it is 2 dB under the threshold. A 12 dB knee around
    // -20 dB reaches down to -26 dB, so the same level already loses some gain.
    EXPECT_NEAR (levelOut (0.0f), 1.0f, 1.0e-4f);
    EXPECT_LT (levelOut (12.0f), 0.99f);
}

TEST (RuntimeFXSettings, PrepareDesignsEverythingAgainForTheNewRate)
{
    RuntimeFXChain chain;
    chain.filterStage.type = 1;
    chain.filterStage.cutoff = 1000.0f;
    chain.updateFilterCoefficients();
    chain.setCompressorAttack (10.0f);

    // The settings above were made before this rate was known, so their coefficients must be
    // computed again here. The reference sets its filter after preparing at 96 kHz, and both
    // orders must end in the same design.
    chain.prepare (96000.0, 512);
    auto reference = makeSettingsChain (96000.0);
    reference->filterStage.type = 1;
    reference->filterStage.cutoff = 1000.0f;
    reference->updateFilterCoefficients();
    EXPECT_DOUBLE_EQ (chain.filterStage.design.coefficients.b0,
                      reference->filterStage.design.coefficients.b0);
    EXPECT_NEAR (chain.compressorStage.attackCoefficient.load(), std::exp (-1.0 / (0.010 * 96000.0)), 1.0e-7);
    EXPECT_NEAR (chain.limiter.releaseCoefficient, std::exp (-1.0 / (96000.0 * 0.08)), 1.0e-7);

    chain.prepare (0.0, 512); // no rate: designed for 44.1 kHz
    EXPECT_DOUBLE_EQ (chain.getSampleRate(), 44100.0);
    EXPECT_TRUE (std::isfinite (chain.filterStage.design.coefficients.b0));
}

TEST (RuntimeFXSettings, SettingsChangingWhileBlocksRunStayWhole)
{
    auto chain = makeSettingsChain();
    chain->setDelayMix (30.0f);
    // The limiter's ceiling is what makes the 0.965 bound below hold.
    chain->setLimiterOnOff (true);
    std::atomic<bool> stop{ false };

    std::thread editor (
        [&]
        {
            for (int k = 0; ! stop.load(); ++k)
            {
                chain->filterStage.type = 1 + (k % 2);
                // Cutoffs run from 200 to 14900 Hz while the type flips between low-pass and
                // high-pass, so successive designs differ widely.
                chain->filterStage.cutoff = 200.0f + (float) (k % 50) * 300.0f;
                chain->filterStage.slope = k % 4;
                chain->updateFilterCoefficients();
                chain->updateEQCoefficients (100.0f + (float) (k % 7) * 10.0f, (float) (k % 25) - 12.0f, 0.7f,
                                             1000.0f, (float) (k % 13) - 6.0f, 2.0f, 8000.0f, 3.0f, 0.5f);
                // The mix cycles through 0, 20 and 40, so each step up from 0 also asks for a
                // reverb clear while audio runs.
                chain->setReverbMix ((float) (k % 3) * 20.0f);
                chain->setDelayTime ((float) (k % 40) * 10.0f);
            }
        });

    juce::Random random (5);
    juce::AudioBuffer<float> buffer (2, 256);
    bool allFinite = true;
    for (int block = 0; block < 400; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (ch, i, random.nextFloat() - 0.5f);
        chain->process (buffer);
        // Results are gathered in a flag and not asserted here: an early return would destroy a
        // thread that is still joinable, which ends the program. NaN fails the comparison too, so
        // one check covers both range and finiteness.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                allFinite = allFinite && std::abs (buffer.getSample (ch, i)) <= 0.965f;
    }
    // The flag must be set before the join, or the editor loop would run on and the join would not
    // return.
    stop = true;
    editor.join();
    EXPECT_TRUE (allFinite);
}
