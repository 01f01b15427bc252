/*
 * Checks how a preset's stored property values become the plain snapshot of effect settings that
 * PresetFXParameters hands out. A write goes to the preset's value tree, the preset object hears
 * the change and updates its cached values, and one of two builders copies those into a new
 * struct, where they arrive scaled, limited or cut to whole numbers. Snapshots do not follow later
 * edits, so tests write first and build afterwards. The fixture gives each test its own preset.
 */
#include "Engine/PresetFXParameters.h"
#include "Parameters/DefaultTrees.h"
#include "Parameters/Identifiers.h"
#include "Parameters/PresetParameters.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace
{
class PresetFXParametersTest : public ::testing::Test
{
protected:
    // The layer is added before the preset object is built, so the constructor is handed the
    // complete tree. The null undo manager means the edit is not recorded for undo.
    void SetUp() override
    {
        auto tree = createDefaultPresetState ("Preset 1");
        tree.appendChild (createDefaultLayerState (0, "Layer 0"), nullptr);
        preset = std::make_unique<PresetParameters> (tree, 0);
    }

    // Writing through the tree matters: it calls its listeners before returning, so the cached
    // values are current when the next snapshot is built.
    void set (const juce::Identifier& property, const juce::var& value)
    {
        preset->getState().setProperty (property, value, nullptr);
    }

    PresetFXParameters effects() const { return PresetFXParameters::fromPreset (preset.get()); }

    std::unique_ptr<PresetParameters> preset;
};

// Has to name the same 23 properties as the fields checked in expectCreativeDefaults; one left out
// would keep its stored value in the test that removes them. Pointers are used because an array
// cannot hold references, and taking an address does not need the identifier to be constructed
// yet.
const juce::Identifier* const creativeProperties[] = {
    &IDs::bitcrusherMix,    &IDs::bitcrusherBits,     &IDs::bitcrusherDownsample, &IDs::ringModMix,
    &IDs::ringModFrequency, &IDs::ringModDepth,       &IDs::stereoWidth,          &IDs::monoBassHz,
    &IDs::shimmerMix,       &IDs::shimmerSize,        &IDs::shimmerFeedback,      &IDs::granularMix,
    &IDs::granularSizeMs,   &IDs::granularTexture,    &IDs::granularFreeze,       &IDs::granularDensity,
    &IDs::granularSpray,    &IDs::granularDirection,  &IDs::granularPitch,        &IDs::granularSpread,
    &IDs::granularFeedback, &IDs::granularMotionRate, &IDs::granularMotionDepth,
};

// Expected values are in the snapshot's units, not the stored ones: a stereo width of 1
// corresponds to a stored 100. A new creative field needs a line here and an entry in the list
// above.
void expectCreativeDefaults (const PresetFXParameters::Creative& c)
{
    EXPECT_FLOAT_EQ (c.bitcrusherMix, 0.0f);
    EXPECT_FLOAT_EQ (c.bitcrusherBits, 16.0f);
    EXPECT_FLOAT_EQ (c.bitcrusherDownsample, 1.0f);
    EXPECT_FLOAT_EQ (c.ringModMix, 0.0f);
    EXPECT_FLOAT_EQ (c.ringModFrequency, 30.0f);
    EXPECT_FLOAT_EQ (c.ringModDepth, 0.0f);
    EXPECT_FLOAT_EQ (c.stereoWidth, 1.0f);
    EXPECT_FLOAT_EQ (c.monoBassHz, 0.0f);
    EXPECT_FLOAT_EQ (c.shimmerMix, 0.0f);
    EXPECT_FLOAT_EQ (c.shimmerSize, 0.6f);
    EXPECT_FLOAT_EQ (c.shimmerFeedback, 0.35f);
    EXPECT_FLOAT_EQ (c.granularMix, 0.0f);
    EXPECT_FLOAT_EQ (c.granularSizeMs, defaultGranularSizeMs);
    EXPECT_FLOAT_EQ (c.granularTexture, 0.35f);
    EXPECT_FLOAT_EQ (c.granularFreeze, 0.0f);
    EXPECT_FLOAT_EQ (c.granularDensity, 0.35f);
    EXPECT_FLOAT_EQ (c.granularSpray, 0.0f);
    EXPECT_FLOAT_EQ (c.granularPitch, 0.0f);
    EXPECT_FLOAT_EQ (c.granularSpread, 0.5f);
    EXPECT_FLOAT_EQ (c.granularFeedback, 0.0f);
    EXPECT_FLOAT_EQ (c.granularMotionRate, 0.35f);
    EXPECT_FLOAT_EQ (c.granularMotionDepth, 0.0f);
    EXPECT_EQ (c.granularDirection, 0);
}
} // namespace

//==============================================================================
TEST_F (PresetFXParametersTest, WithoutAPresetBothBuildersGiveTheDefaults)
{
    // Null is valid input for both builders. The defaults are not simply zero: the corner
    // frequencies, the Q and the delay division get working values, while the mixes checked here
    // start at zero.
    for (const auto& p :
         { PresetFXParameters::fromPreset (nullptr), PresetFXParameters::fromPresetForSampler (nullptr) })
    {
        EXPECT_EQ (p.delay.division, 4);
        EXPECT_FLOAT_EQ (p.eq.lowHz, 125.0f);
        EXPECT_FLOAT_EQ (p.eq.midHz, 1000.0f);
        EXPECT_FLOAT_EQ (p.eq.highHz, 8000.0f);
        EXPECT_FLOAT_EQ (p.eq.midQ, 0.707f);
        EXPECT_FLOAT_EQ (p.tube.shelfHz, 7000.0f);
        EXPECT_FLOAT_EQ (p.flanger.mix, 0.0f);
        EXPECT_FLOAT_EQ (p.phaser.feedback, 0.0f);
        EXPECT_FALSE (p.sampleEngine.arpEnabled);
        expectCreativeDefaults (p.creative);
    }
}

TEST_F (PresetFXParametersTest, APresetLackingTheCreativePropertiesReadsTheirDefaults)
{
    // The preset object adds them on construction, with other values for some; take them away.
    set (IDs::granularSizeMs, 300.0);
    set (IDs::stereoWidth, 20.0);

    // A removal reaches tree listeners as a property change, which lets the cached values fall
    // back to their defaults. The two writes above make a missed removal visible: it would leave
    // 300 ms and a width of 0.2.
    for (const auto* property : creativeProperties)
        preset->getState().removeProperty (*property, nullptr);

    expectCreativeDefaults (effects().creative);
    expectCreativeDefaults (PresetFXParameters::fromPresetForSampler (preset.get()).creative);

    // Building a snapshot must only read; a default used for a missing property is not written
    // back into the tree.
    for (const auto* property : creativeProperties)
        EXPECT_FALSE (preset->getState().hasProperty (*property)) << property->toString();
}

TEST_F (PresetFXParametersTest, CachedGroupsAreScaledAsTheEffectsExpect)
{
    // Mixes and depths stored as percentages are divided by 100, so 50 gives 0.5, but the fields
    // with Percent in their names keep the stored number. Values in Hz and dB pass through
    // unchanged.
    set (IDs::chorusMix, 50.0);
    set (IDs::chorusDepth, 30.0);
    set (IDs::chorusRate, 1.5);
    set (IDs::phaserMix, 25.0);
    set (IDs::phaserCenterFreq, 900.0);
    set (IDs::delayMix, 40.0);
    set (IDs::delayFeedbackPct, 40.0);
    set (IDs::delaySync, 1.0);
    // Choices are cut to a whole number, not rounded: 6.9 selects 6 here, and the filter type 2.7
    // below selects 2.
    set (IDs::delayDivision, 6.9);
    set (IDs::reverbSize, 80.0);
    set (IDs::convReverbMix, 35.0);
    set (IDs::eqMidGain, -4.5);
    set (IDs::distFilterFrequency, 5000.0);
    set (IDs::compressorMix, 70.0);
    set (IDs::flangerDepth, 60.0);
    set (IDs::tremoloMix, 100.0);
    set (IDs::tremoloWaveform, 2.0);
    set (IDs::autoPanDepth, 10.0);
    set (IDs::filterType, 2.7);
    set (IDs::gain, -6.0);

    const auto p = effects();
    EXPECT_FLOAT_EQ (p.chorus.mix, 0.5f);
    EXPECT_FLOAT_EQ (p.chorus.depth, 0.3f);
    EXPECT_FLOAT_EQ (p.chorus.rateHz, 1.5f);
    EXPECT_FLOAT_EQ (p.phaser.mix, 0.25f);
    EXPECT_FLOAT_EQ (p.phaser.centreHz, 900.0f);
    EXPECT_FLOAT_EQ (p.delay.mix, 0.4f);
    EXPECT_FLOAT_EQ (p.delay.feedbackPercent, 40.0f); // unscaled
    EXPECT_TRUE (p.delay.sync);
    EXPECT_EQ (p.delay.division, 6);
    EXPECT_FLOAT_EQ (p.reverb.size, 0.8f);
    EXPECT_FLOAT_EQ (p.convolution.mixPercent, 35.0f); // unscaled
    EXPECT_FLOAT_EQ (p.eq.midDb, -4.5f);
    EXPECT_FLOAT_EQ (p.tube.shelfHz, 5000.0f);
    EXPECT_FLOAT_EQ (p.compressor.mixPercent, 70.0f);
    EXPECT_FLOAT_EQ (p.flanger.depth, 0.6f);
    EXPECT_FLOAT_EQ (p.tremolo.mix, 1.0f);
    EXPECT_EQ (p.tremolo.waveform, 2);
    EXPECT_FLOAT_EQ (p.autoPan.depth, 0.1f);
    EXPECT_EQ (p.filter.filterType, 2);
    EXPECT_FLOAT_EQ (p.output.gainDb, -6.0f);
}

TEST_F (PresetFXParametersTest, FeedbacksMapMinus100To100OntoMinusOneToOne)
{
    // Division by 100 keeps the sign. The row for 0 rules out a mapping that shifts the range as
    // well as scaling it.
    const std::pair<double, float> cases[] = {
        { -100.0, -1.0f }, { 0.0, 0.0f }, { 100.0, 1.0f }, { 50.0, 0.5f }
    };

    for (const auto& [stored, expected] : cases)
    {
        set (IDs::phaserFeedback, stored);
        set (IDs::flangerFeedback, stored);
        const auto p = effects();
        EXPECT_FLOAT_EQ (p.phaser.feedback, expected) << stored;
        EXPECT_FLOAT_EQ (p.flanger.feedback, expected) << stored;
    }
}

TEST_F (PresetFXParametersTest, CreativeValuesAreLimitedAndScaled)
{
    // Pairs a property with a pointer to the float member it should end up in, so one loop can
    // write the first and read the second. The granular direction is an int, does not fit this
    // pointer type and has its own test.
    struct Case
    {
        const juce::Identifier& property;
        double stored;
        float PresetFXParameters::Creative::*field;
        float expected;
    };

    using C = PresetFXParameters::Creative;

    // Rows lie beyond an end of a range or inside it. A mix stops at 1, so 150 gives 1, but the
    // width may reach 2, so 250 gives 2 and 50 gives 0.5. Bits, Hz, milliseconds and pitch are
    // limited without scaling: 20 bits become 16 and 1 ms becomes 5.
    const Case cases[] = {
        { IDs::bitcrusherMix, 45.0, &C::bitcrusherMix, 0.45f },
        { IDs::bitcrusherMix, 150.0, &C::bitcrusherMix, 1.0f },
        { IDs::bitcrusherBits, 0.0, &C::bitcrusherBits, 1.0f },
        { IDs::bitcrusherBits, 20.0, &C::bitcrusherBits, 16.0f },
        { IDs::bitcrusherDownsample, 100.0, &C::bitcrusherDownsample, 64.0f },
        { IDs::bitcrusherDownsample, 0.0, &C::bitcrusherDownsample, 1.0f },
        { IDs::ringModFrequency, 0.0, &C::ringModFrequency, 0.1f },
        { IDs::ringModFrequency, 9000.0, &C::ringModFrequency, 5000.0f },
        { IDs::ringModDepth, -20.0, &C::ringModDepth, 0.0f },
        { IDs::stereoWidth, 250.0, &C::stereoWidth, 2.0f },
        { IDs::stereoWidth, 50.0, &C::stereoWidth, 0.5f },
        { IDs::stereoWidth, -10.0, &C::stereoWidth, 0.0f },
        { IDs::monoBassHz, 600.0, &C::monoBassHz, 500.0f },
        { IDs::monoBassHz, 120.0, &C::monoBassHz, 120.0f },
        { IDs::shimmerSize, 150.0, &C::shimmerSize, 1.0f },
        { IDs::granularSizeMs, 1.0, &C::granularSizeMs, 5.0f },
        { IDs::granularSizeMs, 900.0, &C::granularSizeMs, 500.0f },
        { IDs::granularSpray, 70.0, &C::granularSpray, 0.7f },
        { IDs::granularPitch, -30.0, &C::granularPitch, -24.0f },
        { IDs::granularPitch, 7.5, &C::granularPitch, 7.5f },
        { IDs::granularFeedback, 100.0, &C::granularFeedback, 1.0f }, // the block limits it further
        { IDs::granularMotionRate, 10.0, &C::granularMotionRate, 8.0f },
        { IDs::granularMotionRate, -1.0, &C::granularMotionRate, 0.0f },
        { IDs::granularMotionDepth, 25.0, &C::granularMotionDepth, 0.25f },
    };

    for (const auto& c : cases)
    {
        // The rows share one preset. Each writes its property just before reading it, so values
        // left by earlier rows do not matter.
        set (c.property, c.stored);
        // The plain dot binds tighter than the pointer-to-member operator, so this reads c.field
        // out of effects().creative.
        EXPECT_FLOAT_EQ (effects().creative.*c.field, c.expected) << c.property.toString() << " " << c.stored;
    }
}

TEST_F (PresetFXParametersTest, GranularDirectionIsTheNearestChoice)
{
    // Values go to the nearest whole number and stay within 0 to 3: 1.4 gives 1, 1.5 gives 2 and 7
    // gives 3. Cutting off the fraction, as for the filter type, would turn 2.6 into 2.
    const std::pair<double, int> cases[] = { { 7.0, 3 }, { -1.0, 0 }, { 1.4, 1 },
                                             { 1.5, 2 }, { 2.6, 3 },  { -0.4, 0 } };

    for (const auto& [stored, expected] : cases)
    {
        set (IDs::granularDirection, stored);
        EXPECT_EQ (effects().creative.granularDirection, expected) << stored;
    }
}

TEST_F (PresetFXParametersTest, CreativeEditsReachTheSnapshotThroughTheMirrorOnly)
{
    set (IDs::shimmerMix, 40.0);
    EXPECT_FLOAT_EQ (effects().creative.shimmerMix, 0.4f);

    // A write the preset object does not hear stays invisible until a full refresh: the
    // builders never read the tree.
    auto* treeListener = (juce::ValueTree::Listener*) preset.get();
    // Skipping the preset's own listener leaves the tree at 80 while the cached value is still 40,
    // so the snapshot shows which of the two it was built from.
    preset->getState().setPropertyExcludingListener (treeListener, IDs::shimmerMix, 80.0, nullptr);
    EXPECT_FLOAT_EQ (effects().creative.shimmerMix, 0.4f);

    preset->refreshCache();
    EXPECT_FLOAT_EQ (effects().creative.shimmerMix, 0.8f);
}

TEST_F (PresetFXParametersTest, ARedirectedPresetMirrorsItsNewCreativeValues)
{
    auto other = createDefaultPresetState ("Preset 2");
    other.setProperty (IDs::shimmerMix, 70.0, nullptr);
    other.setProperty (IDs::granularPitch, -12.0, nullptr);

    // Assigning through the reference points the preset's tree at the other tree's data. Listeners
    // hear one redirection instead of a change per property, so the whole mirror has to be
    // reloaded at that moment.
    preset->getState() = other;
    EXPECT_FLOAT_EQ (effects().creative.shimmerMix, 0.7f);
    EXPECT_FLOAT_EQ (effects().creative.granularPitch, -12.0f);
    EXPECT_FLOAT_EQ (effects().creative.granularSizeMs, defaultGranularSizeMs); // missing there
}

TEST_F (PresetFXParametersTest, OnlyTheSamplersSnapshotCarriesTheLfoAndEngineFields)
{
    set (IDs::lfoRate, 2.5);
    set (IDs::lfoDepth, 40.0);
    set (IDs::lfoType, 2.7);
    set (IDs::lfoRouting, 1.0);
    set (IDs::arpMode, 3.0);
    set (IDs::arpSpeed, 6.0);
    set (IDs::arpEnabled, 0.3);   // any non-zero value
    set (IDs::synthEnabled, 0.3); // above one half only
    set (IDs::reverbMix, 20.0);
    set (IDs::granularMix, 10.0);

    // The general builder leaves these fields at zero or false although the tree now holds values
    // for them.
    const auto fx = effects();
    EXPECT_FLOAT_EQ (fx.lfo.lfoRate, 0.0f);
    EXPECT_EQ (fx.lfo.lfoType, 0);
    EXPECT_EQ (fx.sampleEngine.arpMode, 0);
    EXPECT_FALSE (fx.sampleEngine.arpEnabled);

    // Here the LFO depth of 40 becomes 0.4 and the type 2.7 is cut to 2, and the shared effect
    // groups are filled as well. Both switches hold 0.3, yet only the arpeggiator counts as on,
    // because their thresholds differ.
    const auto sampler = PresetFXParameters::fromPresetForSampler (preset.get());
    EXPECT_FLOAT_EQ (sampler.lfo.lfoRate, 2.5f);
    EXPECT_FLOAT_EQ (sampler.lfo.lfoDepth, 0.4f);
    EXPECT_EQ (sampler.lfo.lfoType, 2);
    EXPECT_EQ (sampler.lfo.lfoRouting, 1);
    EXPECT_EQ (sampler.sampleEngine.arpMode, 3);
    EXPECT_FLOAT_EQ (sampler.sampleEngine.arpSpeed, 6.0f);
    EXPECT_TRUE (sampler.sampleEngine.arpEnabled);
    EXPECT_FALSE (sampler.sampleEngine.synthEnabled);
    EXPECT_FLOAT_EQ (sampler.reverb.mix, 0.2f);
    EXPECT_FLOAT_EQ (sampler.creative.granularMix, 0.1f);

    // A stored bool converts to 1, which is above the threshold of one half.
    set (IDs::synthEnabled, true);
    set (IDs::arpEnabled, 0.0);
    // A second snapshot is needed, since the first still holds the values from before these two
    // writes.
    const auto later = PresetFXParameters::fromPresetForSampler (preset.get());
    EXPECT_TRUE (later.sampleEngine.synthEnabled);
    EXPECT_FALSE (later.sampleEngine.arpEnabled);
}
