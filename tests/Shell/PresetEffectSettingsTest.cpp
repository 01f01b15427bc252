/*
 * Checks how a preset's properties become settings of the effects chain. Each test builds a PRESET
 * tree holding just the properties it needs, applies it to a RuntimeFXChain and reads the result.
 * Values appear at two levels: the chain's own fields mostly keep the stored units, such as
 * percent, while the stages hold what the audio code uses, such as fractions and limited values.
 * The later tests apply a second preset to the same chain, render noise through chains set up in a
 * different order, and check that the chain keeps a separate copy of the preset.
 */
#include "RuntimeFXChain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
// Properties that are not listed stay absent from the tree instead of being zero, and several
// tests rely on that difference to reach the defaults. A name listed twice would keep its last
// value. The nullptr means that no undo history is recorded.
juce::ValueTree effectPresetWith (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    juce::ValueTree preset ("PRESET");
    for (const auto& [name, value] : properties)
        preset.setProperty (juce::Identifier (name), value, nullptr);
    return preset;
}

// Prepares first and applies the preset second, so values that depend on the sample rate are
// worked out with the rate already known. The test that applies before preparing covers the
// opposite order. The block size of 512 is the one render uses.
std::unique_ptr<RuntimeFXChain> chainWith (const juce::ValueTree& preset, double sampleRate = 48000.0)
{
    auto chain = std::make_unique<RuntimeFXChain>();
    chain->prepare (sampleRate, 512);
    chain->applyPresetSettings (preset);
    return chain;
}

/** A preset that turns on every stage whose outcome does not depend on when it was set. */
juce::ValueTree everyStagePreset()
{
    // Other tests trace these numbers: drive 6 of 24 becomes 25 %, a gain of -3 becomes the master
    // gain, and filterSlope 2 gives three sections. Change them together with those expectations.
    // Delay sync is absent, so the delay time stays at 300 ms whatever the tempo. The mixes of
    // reverb, convolution, granular, ring modulator and shimmer are absent too.
    return effectPresetWith ({ { "filterType", 1 },
                               { "filterCutoff", 3000.0 },
                               { "filterSlope", 2 },
                               { "delayTimeMSec", 300.0 },
                               { "delayFeedbackPct", 40.0 },
                               { "delayMix", 30.0 },
                               { "chorusRate", 0.8 },
                               { "chorusDepth", 60.0 },
                               { "chorusMix", 30.0 },
                               { "phaserMix", 40.0 },
                               { "phaserRate", 0.5 },
                               { "phaserDepth", 70.0 },
                               { "phaserFeedback", 30.0 },
                               { "phaserCenterFreq", 1200.0 },
                               { "eqLowFc", 120.0 },
                               { "eqLowGain", 4.0 },
                               { "eqMidGain", -3.0 },
                               { "eqMidQ", 1.5 },
                               { "eqHighFc", 9000.0 },
                               { "eqHighGain", 2.0 },
                               { "compressorThreshold", -18.0 },
                               { "compressorRatio", 4.0 },
                               { "compressorAttack", 5.0 },
                               { "compressorRelease", 120.0 },
                               { "compressorMakeup", 3.0 },
                               { "compressorMix", 100.0 },
                               { "driveOnOff", true },
                               { "drive", 6.0 },
                               { "gain", -3.0 },
                               { "distInputGain", 6.0 },
                               { "distOutputGain", -6.0 },
                               { "distFilterGain", 0.5 },
                               { "limiterOnOff", true },
                               { "bitcrusherMix", 20.0 },
                               { "bitcrusherBits", 10.0 } });
}

// Feeds noise between about -0.4 and 0.4 through the chain. The fixed seed gives every call the
// same input, so two chains can be compared sample by sample. The result is not interleaved: each
// block adds 512 samples of the left channel and then 512 of the right. The chain must have been
// prepared for blocks of 512, and it keeps its state from block to block.
std::vector<float> render (RuntimeFXChain& chain, int blocks)
{
    juce::Random random (99);
    juce::AudioBuffer<float> buffer (2, 512);
    std::vector<float> out;
    for (int b = 0; b < blocks; ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, 0.8f * (random.nextFloat() - 0.5f));
        chain.process (buffer);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                out.push_back (buffer.getSample (ch, i));
    }
    return out;
}
} // namespace

TEST (PresetEffectSettings, PercentOrFractionReadsTheDelay)
{
    // The stored feedback is a percentage always: 0.5 and 1 are 0.5 % and 1 %.
    struct Case
    {
        double feedback, storedPct;
        float stage;
    };
    // The row with 95 shows the limit: the chain's field keeps the stored 95, but the stage stops
    // at 0.85. The other rows are simply divided by 100, so 30 becomes 0.3.
    const Case cases[] = { { 0.5, 0.5, 0.005f },
                           { 95.0, 95.0, 0.85f },
                           { 1.0, 1.0, 0.01f },
                           { 0.0, 0.0, 0.0f },
                           { 30.0, 30.0, 0.3f } };
    for (const auto& c : cases)
    {
        auto chain =
            chainWith (effectPresetWith ({ { "delayFeedbackPct", c.feedback }, { "delayMix", 1.0 } }));
        EXPECT_FLOAT_EQ (chain->delayFeedbackPct, (float) c.storedPct) << c.feedback;
        EXPECT_NEAR (chain->delayStage.feedback.load(), c.stage, 1.0e-6f) << c.feedback;
        EXPECT_NEAR (chain->delayStage.mix.load(), 0.01f, 1.0e-6f);
    }
}

// The program stores these in percent and attack and release in ms: a stored 1 is 1 % or
// 1 ms, never the fraction 1 or a second.
TEST (PresetEffectSettings, PercentAndMillisecondsReadWhatTheProgramStores)
{
    // Every name here also needs a row in the table of values below. The loop compares only rows
    // whose name matches, so a property without one would pass without being checked.
    const char* const properties[] = {
        "delayMix",         "delayFeedbackPct",    "reverbSize",       "reverbDamping",     "reverbMix",
        "chorusDepth",      "chorusMix",           "compressorAttack", "compressorRelease", "compressorMix",
        "phaserMix",        "phaserDepth",         "phaserFeedback",   "convReverbMix",     "granularMix",
        "granularTexture",  "granularFreeze",      "granularDensity",  "granularSpray",     "granularSpread",
        "granularFeedback", "granularMotionDepth", "bitcrusherMix",    "ringModMix",        "ringModDepth",
        "shimmerMix",       "shimmerSize",         "shimmerFeedback"
    };
    for (const auto* property : properties)
    {
        // 0.5 and 1 are the telling values, since a reader that took small numbers for fractions
        // would turn them into 50 and 100. 50 reads the same under either rule.
        for (const double stored : { 0.5, 1.0, 50.0 })
        {
            SCOPED_TRACE (juce::String (property) + " " + juce::String (stored));
            // A new chain for each value, with a single property set, so nothing carries over from
            // the case before.
            auto chain = chainWith (effectPresetWith ({ { property, stored } }));
            // Filled after the preset has been applied, with each value in its stored unit. The
            // chorus values come from the stages, which hold fractions, so they are multiplied by
            // 100: a stored 0.5 is 0.005 in the unit and 0.5 again here.
            const std::pair<const char*, float> read[] = {
                { "delayMix", chain->delayMix },
                { "delayFeedbackPct", chain->delayFeedbackPct },
                { "reverbSize", chain->reverbSize },
                { "reverbDamping", chain->reverbDamping },
                { "reverbMix", chain->reverbMix },
                { "chorusDepth", chain->chorusUnits[0].depth.load() * 100.0f },
                { "chorusMix", chain->chorusUnits[1].mix.load() * 100.0f },
                { "compressorAttack", chain->compressorAttack },
                { "compressorRelease", chain->compressorRelease },
                { "compressorMix", chain->compressorMix },
                { "phaserMix", chain->phaserMix },
                { "phaserDepth", chain->phaserDepth },
                { "phaserFeedback", chain->phaserFeedback },
                { "convReverbMix", chain->convReverbMix },
                { "granularMix", chain->granularMix },
                { "granularTexture", chain->granularTexture },
                { "granularFreeze", chain->granularFreeze },
                { "granularDensity", chain->granularDensity },
                { "granularSpray", chain->granularSpray },
                { "granularSpread", chain->granularSpread },
                { "granularFeedback", chain->granularFeedback },
                { "granularMotionDepth", chain->granularMotionDepth },
                { "bitcrusherMix", chain->bitcrusherMix },
                { "ringModMix", chain->ringModMix },
                { "ringModDepth", chain->ringModDepth },
                { "shimmerMix", chain->shimmerMix },
                { "shimmerSize", chain->shimmerSize },
                { "shimmerFeedback", chain->shimmerFeedback },
            };
            for (const auto& [name, value] : read)
            {
                // The conversion to juce::String makes this a comparison of text. Two plain char
                // pointers would be compared by address.
                if (juce::String (name) == property)
                {
                    EXPECT_NEAR (value, (float) stored, 1.0e-4f);
                }
            }
        }
    }

    // The stages see the stored share: 1 % of a mix, not all of it.
    auto chain = chainWith (effectPresetWith ({ { "delayMix", 1.0 }, { "granularMix", 1.0 } }));
    EXPECT_NEAR (chain->delayStage.mix.load(), 0.01f, 1.0e-6f);
    EXPECT_NEAR (chain->creative.getGranularMix(), 0.01f, 1.0e-6f);

    // Width is stored in percent (0-200) too: 1 is 1 %, not the factor 1.
    for (const double stored : { 0.5, 1.0, 50.0 })
    {
        auto widened = chainWith (effectPresetWith ({ { "stereoWidth", stored } }));
        EXPECT_NEAR (widened->creative.getStereoWidth(), (float) stored / 100.0f, 1.0e-6f) << stored;
    }
}

// The program stores `drive` in 0..24 and `distFilterGain` as a shelf gain in dB: the stage
// drives by the share of the range, and any of the distortion's gains switches it fully on.
TEST (PresetEffectSettings, DriveAndDistortionReadWhatTheProgramStores)
{
    struct Case
    {
        double drive;
        float amount;
        double distInput, distFilter;
        float distMix;
    };
    // The amount is drive / 24 * 100, limited to 0..100: 12 gives 50, 1 gives 4.1667, 30 stops at
    // 100 and -3 at 0. The distortion mix is 0 when both gains are 0 and 1 as soon as either
    // differs from 0, so a negative -6 switches it on just as 0.5 does.
    const Case cases[] = { { 12.0, 50.0f, 0.0, 0.0, 0.0f },  { 24.0, 100.0f, 12.0, 0.0, 1.0f },
                           { 1.0, 4.1667f, 0.0, 0.5, 1.0f }, { 30.0, 100.0f, 0.0, -6.0, 1.0f },
                           { -3.0, 0.0f, 0.0, 0.0, 0.0f },   { 0.5, 2.0833f, 0.0, 0.0, 0.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.drive);
        auto chain = chainWith (effectPresetWith ({ { "driveOnOff", true },
                                                    { "drive", c.drive },
                                                    { "distInputGain", c.distInput },
                                                    { "distFilterGain", c.distFilter } }));
        EXPECT_FLOAT_EQ (chain->drive, (float) c.drive); // kept as stored, for the write-back
        EXPECT_NEAR (chain->driveStage.amount.load(), c.amount, 1.0e-3f);
        EXPECT_FLOAT_EQ (chain->distFilterGain, (float) c.distFilter);
        EXPECT_FLOAT_EQ (chain->distortionStage.mix.load(), c.distMix);
    }
}

TEST (PresetEffectSettings, CompressorKneeIsReadInDecibelsUpToTheProgramsLimit)
{
    // { stored, knee } — absent reads as the hard knee; the program's chain stops at 10 dB.
    const std::pair<juce::var, float> cases[] = {
        { {}, 0.0f }, { 0.5, 0.5f }, { 6.0, 6.0f }, { 40.0, 10.0f }, { -2.0, 0.0f }
    };

    for (const auto& [stored, knee] : cases)
    {
        SCOPED_TRACE (stored.toString());
        auto preset = effectPresetWith ({});
        // Setting a void value would still create the property, so the absent case has to skip
        // this call.
        if (! stored.isVoid())
            preset.setProperty ("compressorKnee", stored, nullptr);

        auto chain = chainWith (preset);
        EXPECT_FLOAT_EQ (chain->compressorStage.knee.load(), knee);
    }
}

TEST (PresetEffectSettings, SyncedDelayFollowsTheChainTempo)
{
    // No tempo has been set yet, so this uses the chain's starting tempo. 500 ms is the length of
    // one beat at 120 BPM. The synced time also replaces delayTimeMSec, though the preset gives no
    // delay time.
    auto chain = chainWith (effectPresetWith ({ { "delaySync", true }, { "delayDivision", 4 } }));
    EXPECT_FLOAT_EQ (chain->getEffectiveDelayTimeMs(), 500.0f);
    EXPECT_FLOAT_EQ (chain->delayTimeMSec, 500.0f);

    // The tempo belongs to the chain and not to the preset, so it is set before the presets that
    // are judged by it.
    chain->setTempo (20.0);
    chain->applyPresetSettings (effectPresetWith ({ { "delaySync", true }, { "delayDivision", 0 } }));
    EXPECT_FLOAT_EQ (chain->getEffectiveDelayTimeMs(), 2000.0f);

    chain->applyPresetSettings (effectPresetWith ({ { "delaySync", true }, { "delayDivision", -3 } }));
    EXPECT_FLOAT_EQ (chain->getEffectiveDelayTimeMs(), 2000.0f); // division 0 again
}

TEST (PresetEffectSettings, RingDepthDefaultsFromTheMix)
{
    // A missing depth depends on the mix: 50 when the ring modulator is mixed in, 0 when it is
    // not. A stored depth wins over both, as the 25 below shows.
    auto withMix = chainWith (effectPresetWith ({ { "ringModMix", 40.0 } }));
    EXPECT_FLOAT_EQ (withMix->ringModDepth, 50.0f);
    auto withoutMix = chainWith (effectPresetWith ({}));
    EXPECT_FLOAT_EQ (withoutMix->ringModDepth, 0.0f);
    auto explicitDepth = chainWith (effectPresetWith ({ { "ringModMix", 40.0 }, { "ringModDepth", 25.0 } }));
    EXPECT_FLOAT_EQ (explicitDepth->ringModDepth, 25.0f);
}

TEST (PresetEffectSettings, MasterGainFallsBackAndClamps)
{
    struct Case
    {
        juce::ValueTree preset;
        float dB;
    };
    // "gain" is used when present and masterGain_dB only in its absence, so the second row gives 6
    // and not -60. The value is limited afterwards: -80 becomes -60 and 30 becomes 12. With
    // neither property the gain is 0 dB.
    const Case cases[] = {
        { effectPresetWith ({ { "masterGain_dB", -80.0 } }), -60.0f },
        { effectPresetWith ({ { "gain", 6.0 }, { "masterGain_dB", -80.0 } }), 6.0f },
        { effectPresetWith ({ { "gain", 30.0 } }), 12.0f },
        { effectPresetWith ({}), 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (chainWith (c.preset)->getMasterGainDb(), c.dB, 1.0e-4f);
}

TEST (PresetEffectSettings, ReverbTailIsClearedOnSwitchOnAndOnBigSizeChanges)
{
    struct Case
    {
        double sizeFrom, mixFrom, sizeTo, mixTo;
        bool clears;
    };
    // Raising the mix from 0 clears the tail even at the same size. With the reverb already on, a
    // size step of 10 keeps the tail and a step of 30 clears it, so the limit lies somewhere
    // between the two.
    const Case cases[] = {
        { 50.0, 0.0, 50.0, 30.0, true },
        { 50.0, 30.0, 60.0, 30.0, false },
        { 50.0, 30.0, 80.0, 30.0, true },
    };
    for (const auto& c : cases)
    {
        auto chain =
            chainWith (effectPresetWith ({ { "reverbSize", c.sizeFrom }, { "reverbMix", c.mixFrom } }));
        // Taken after the first preset, which may have requested a clear of its own. Only a change
        // caused by the second preset counts, so the serial's actual value does not matter.
        const auto before = chain->reverbStage.clearSerial.load();
        chain->applyPresetSettings (
            effectPresetWith ({ { "reverbSize", c.sizeTo }, { "reverbMix", c.mixTo } }));
        EXPECT_EQ (chain->reverbStage.clearSerial.load() != before, c.clears) << c.sizeTo;
    }
}

TEST (PresetEffectSettings, AMissingGrainSizeIsTheTablesDefault)
{
    juce::NormalisableRange<float> range;
    // No valid grain size is negative, so a default that was not filled in would show up in the
    // comparisons below.
    float tableDefault = -1.0f;
    ASSERT_TRUE (getCreativeControlRange ("granularSizeMs", range, tableDefault));

    // The same default must come from three places: a chain that was neither prepared nor given a
    // preset, the creative stage on its own, and a preset that uses the granular effect without
    // naming a size.
    EXPECT_FLOAT_EQ (std::make_unique<RuntimeFXChain>()->granularSizeMs, tableDefault);
    EXPECT_FLOAT_EQ (std::make_unique<CreativeFXStage>()->getGranularSizeMs(), tableDefault);
    EXPECT_FLOAT_EQ (chainWith (effectPresetWith ({ { "granularMix", 50.0 } }))->granularSizeMs,
                     tableDefault);

    auto chain = chainWith (effectPresetWith ({}));
    // Comparisons with NaN are false, so a plain range limit can let it through. The setter has to
    // replace it with the default.
    chain->setGranularSize (std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ (chain->granularSizeMs, tableDefault);
}

TEST (PresetEffectSettings, GranularAndCreativeValuesAreCleaned)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    // Most values lie outside their range and end at the nearest limit: size 2 becomes 8, pitch 40
    // becomes 24, downsample 100 becomes 64 and ring frequency 0 becomes 0.1. The NaN texture has
    // no nearest limit and falls back to 0.62, while direction 2.5 is rounded to the whole number
    // 3.
    auto chain = chainWith (effectPresetWith ({ { "granularSizeMs", 2.0 },
                                                { "granularTexture", nan },
                                                { "granularDirection", 2.5 },
                                                { "granularPitch", 40.0 },
                                                { "granularMotionRate", 30.0 },
                                                { "granularMix", 50.0 },
                                                { "bitcrusherBits", 0.0 },
                                                { "bitcrusherDownsample", 100.0 },
                                                { "ringModFrequency", 0.0 },
                                                { "stereoWidth", 250.0 },
                                                { "monoBassHz", -20.0 },
                                                { "shimmerSize", 30.0 } }));
    EXPECT_FLOAT_EQ (chain->granularSizeMs, 8.0f);
    EXPECT_NEAR (chain->creative.getGranularTexture(), 0.62f, 1.0e-6f);
    EXPECT_EQ (chain->granularDirection, 3);
    EXPECT_FLOAT_EQ (chain->granularPitch, 24.0f);
    EXPECT_FLOAT_EQ (chain->granularMotionRate, 12.0f);
    EXPECT_FLOAT_EQ (chain->granularMix, 50.0f);
    // The stage holds the fraction of the percentage kept in the chain: 50 is 0.5 here, and the
    // width limited to 200 is 2.0 below.
    EXPECT_NEAR (chain->creative.getGranularMix(), 0.5f, 1.0e-6f);
    EXPECT_FLOAT_EQ (chain->bitcrusherBits, 1.0f);
    EXPECT_FLOAT_EQ (chain->bitcrusherDownsample, 64.0f);
    EXPECT_FLOAT_EQ (chain->ringModFrequency, 0.1f);
    EXPECT_FLOAT_EQ (chain->stereoWidth, 200.0f);
    EXPECT_NEAR (chain->creative.getStereoWidth(), 2.0f, 1.0e-6f);
    EXPECT_FLOAT_EQ (chain->monoBassHz, 0.0f);
    EXPECT_FLOAT_EQ (chain->shimmerSize, 30.0f);
    EXPECT_NEAR (chain->creative.getShimmerSize(), 0.3f, 1.0e-6f);
}

TEST (PresetEffectSettings, APresetSetsTheWholeChain)
{
    // The checks below mix chain fields and stage values, to show that each setting travelled all
    // the way. Chorus and phaser are sampled in different units of their pairs.
    auto chain = chainWith (everyStagePreset());

    EXPECT_EQ (chain->filterType, 1);
    EXPECT_TRUE (chain->filterStage.design.enabled);
    EXPECT_EQ (chain->filterStage.design.sections, 3);
    EXPECT_FLOAT_EQ (chain->delayFeedbackPct, 40.0f);
    EXPECT_NEAR (chain->delayStage.mix.load(), 0.3f, 1.0e-6f);
    EXPECT_NEAR (chain->chorusUnits[1].mix.load(), 0.3f, 1.0e-6f);
    EXPECT_NEAR (chain->chorusUnits[0].depth.load(), 0.6f, 1.0e-6f);
    EXPECT_NEAR (chain->phaserUnits[1].depth.load(), 0.7f, 1.0e-6f);
    EXPECT_FLOAT_EQ (chain->phaserUnits[0].centre.load(), 1200.0f);
    EXPECT_FLOAT_EQ (chain->eqStage.gain[0], 4.0f);
    EXPECT_FLOAT_EQ (chain->eqStage.q[1], 1.5f);
    EXPECT_FLOAT_EQ (chain->compressorAttack, 5.0f);
    EXPECT_FLOAT_EQ (chain->compressorStage.ratio.load(), 4.0f);
    EXPECT_TRUE (chain->driveStage.on.load());
    EXPECT_FLOAT_EQ (chain->driveStage.amount.load(), 25.0f); // 6 of the stored 0..24
    EXPECT_NEAR (chain->getMasterGainDb(), -3.0f, 1.0e-4f);
    EXPECT_NEAR (chain->distortionStage.mix.load(), 1.0f, 1.0e-6f); // on, as the program's
    // The stored 6 dB has become a linear factor: 10^(6/20) = 1.9953.
    EXPECT_NEAR (chain->distortionStage.inputGain.load(), 1.9953f, 1.0e-3f);
    EXPECT_TRUE (chain->limiter.enabled.load());
    EXPECT_NEAR (chain->creative.getBitcrusherMix(), 0.2f, 1.0e-6f);
    EXPECT_EQ (chain->convolutionStage.impulseIndex, 0);

    // Missing properties take the defaults again, whatever was set before.
    chain->applyPresetSettings (effectPresetWith ({}));
    // The same chain still holds everything from the first preset, so these checks would fail if a
    // missing property just left the old value alone.
    EXPECT_EQ (chain->filterType, 0);
    EXPECT_FLOAT_EQ (chain->filterCutoff, 20000.0f);
    EXPECT_FALSE (chain->filterStage.design.enabled);
    EXPECT_FLOAT_EQ (chain->delayStage.mix.load(), 0.0f);
    EXPECT_FALSE (chain->limiter.enabled.load());
    EXPECT_FLOAT_EQ (chain->compressorStage.mix.load(), 0.0f);
    EXPECT_FLOAT_EQ (chain->getMasterGainDb(), 0.0f);
}

TEST (PresetEffectSettings, APresetAppliedBeforePrepareSoundsTheSameAtEveryRate)
{
    for (const double sampleRate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        // The preset arrives before the sample rate is known, so prepare has to work out the
        // coefficients again for the real rate. The second chain gets the usual order and serves
        // as the reference.
        RuntimeFXChain early;
        early.applyPresetSettings (everyStagePreset());
        early.prepare (sampleRate, 512);

        auto late = chainWith (everyStagePreset(), sampleRate);

        // Checked directly because 16 blocks are 8192 samples per channel, at most 186 ms, and so
        // end before the first 300 ms echo. The expected length is 13230 samples at 44100 Hz and
        // 14400 at 48000 Hz.
        EXPECT_EQ (early.delayStage.lengthFor (early.getEffectiveDelayTimeMs()),
                   (int) (300.0 * sampleRate / 1000.0));
        EXPECT_DOUBLE_EQ (early.filterStage.design.coefficients.b0, late->filterStage.design.coefficients.b0);
        EXPECT_FLOAT_EQ (early.compressorStage.releaseCoefficient.load(),
                         late->compressorStage.releaseCoefficient.load());

        const auto a = render (early, 16);
        const auto b = render (*late, 16);
        // The loop indexes both vectors by the first one's size, so unequal lengths must stop the
        // test here.
        ASSERT_EQ (a.size(), b.size());
        float peak = 0.0f;
        for (size_t i = 0; i < a.size(); ++i)
        {
            ASSERT_FLOAT_EQ (a[i], b[i]) << sampleRate << " at " << i;
            peak = juce::jmax (peak, std::abs (a[i]));
        }
        // Two silent outputs would match as well, so the peak must show that sound came through.
        // The upper bound applies with the limiter on, which everyStagePreset asks for.
        EXPECT_GT (peak, 0.01f) << sampleRate;
        EXPECT_LE (peak, 0.965f) << sampleRate;
    }
}

TEST (PresetEffectSettings, ChainKeepsItsOwnCopyWithTheEQSwitch)
{
    juce::ValueTree preset ("PRESET");
    juce::ValueTree eq ("visualEQState");
    eq.setProperty ("enabled", true, nullptr);
    // A ValueTree is a handle to shared data, so eq still refers to the node inside the preset.
    // Later changes through eq therefore change the preset too.
    preset.appendChild (eq, nullptr);

    RuntimeFXChain chain;
    chain.applyPresetSettings (preset);
    // This property was not in the preset: the chain derived it from the node's "enabled". It is
    // written to the chain's copy only, and the caller's tree is checked for that below.
    EXPECT_TRUE ((bool) chain.fxState.getProperty ("visualEQEnabled"));
    EXPECT_TRUE ((bool) chain.fxState.getChildWithName ("visualEQState").getProperty ("enabled"));
    EXPECT_TRUE (chain.advancedEQ.isProcessingEnabled());

    // The copy is deep: changing the preset afterwards leaves the chain's state alone.
    eq.setProperty ("enabled", false, nullptr);
    EXPECT_TRUE ((bool) chain.fxState.getChildWithName ("visualEQState").getProperty ("enabled"));
    EXPECT_FALSE (preset.hasProperty ("visualEQEnabled"));

    // The preset's own switch wins over its node's.
    preset.setProperty ("visualEQEnabled", false, nullptr);
    // The node now says on and the preset's switch says off. The switch must win, and the node in
    // the chain's copy is rewritten to agree with it.
    eq.setProperty ("enabled", true, nullptr);
    chain.applyPresetSettings (preset);
    EXPECT_FALSE ((bool) chain.fxState.getChildWithName ("visualEQState").getProperty ("enabled"));
    EXPECT_FALSE (chain.advancedEQ.isProcessingEnabled());
}
