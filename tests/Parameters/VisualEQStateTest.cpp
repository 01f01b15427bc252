/*
 * Checks how the visual EQ state under a preset is created, completed and read. getVisualEQState
 * finds or adds the state node, fills in missing sections and properties and keeps what is already
 * there. getVisualEQControlValue completes the state in the same way for an id with the veq
 * prefix, then scales the stored value to a fraction from 0 to 1, so a read can change the tree.
 * That is why the tables use a new preset for each row and why tests look at the children left
 * behind as well as the value. Id normalising and the scaling functions are also tested on their
 * own.
 */
#include "Parameters/VisualEQState.h"
#include "Parameters/Identifiers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
juce::ValueTree makePreset() { return juce::ValueTree ("PRESET"); }

// Gives a handle to the node inside the state, so properties set through it change the preset
// under test. A type the state lacks gives an invalid tree.
juce::ValueTree section (const juce::ValueTree& state, const juce::Identifier& type)
{
    return state.getChildWithName (type);
}

// A cast to double accepts an int as well, so the stored type needs a test of its own.
bool isDouble (const juce::var& v) { return v.isDouble(); }
} // namespace

TEST (VisualEQStateTest, FreshStateHoldsEveryDefault)
{
    auto preset = makePreset();
    const auto state = getVisualEQState (preset);

    ASSERT_TRUE (state.isValid());
    // Equality of ValueTrees compares the node and not its content, so the result must be the very
    // child held by the preset.
    EXPECT_EQ (state, preset.getChildWithName (IDs::visualEQState));
    // A missing property would convert to false too; isBool shows that the default was really
    // written.
    EXPECT_TRUE (preset[IDs::visualEQEnabled].isBool());
    EXPECT_FALSE ((bool) preset[IDs::visualEQEnabled]);

    EXPECT_FALSE ((bool) state[IDs::enabled]);
    EXPECT_TRUE (state[IDs::displayMode].isInt());
    EXPECT_EQ ((int) state[IDs::displayMode], 2);
    EXPECT_TRUE ((bool) state[IDs::useOpenGL]);
    EXPECT_TRUE ((bool) state[IDs::showSpectrum]);
    EXPECT_FALSE ((bool) state[IDs::showPreEQ]);
    EXPECT_TRUE ((bool) state[IDs::showPostEQ]);
    EXPECT_FALSE ((bool) state[IDs::showSpectrogram]);
    EXPECT_DOUBLE_EQ ((double) state[IDs::spectrumOpacity], 0.5);
    EXPECT_TRUE ((bool) state[IDs::enableGlow]);
    // The default is a float widened to double, about 0.60000002. The literal 0.6 would differ by
    // far more than the few rounding steps EXPECT_DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ ((double) state[IDs::glowIntensity], (double) 0.6f);

    // Sections in their fixed order.
    ASSERT_EQ (state.getNumChildren(), 5);
    EXPECT_TRUE (state.getChild (0).hasType (IDs::ParametricEQ));
    EXPECT_TRUE (state.getChild (1).hasType (IDs::GraphicEQ));
    EXPECT_TRUE (state.getChild (2).hasType (IDs::DynamicEQ));
    EXPECT_TRUE (state.getChild (3).hasType (IDs::MultibandDynamics));
    EXPECT_TRUE (state.getChild (4).hasType (IDs::TransientShaper));
}

TEST (VisualEQStateTest, ParametricBandsGetTheirTypesAndFrequencies)
{
    auto preset = makePreset();
    const auto parametric = section (getVisualEQState (preset), IDs::ParametricEQ);
    ASSERT_EQ (parametric.getNumChildren(), 5);

    // Defaults depend on the band's position in the section, so entry i of both arrays belongs to
    // child i. The type is stored under two names, "type" and bandType, which must agree.
    const int types[] = { 1, 0, 0, 0, 2 };
    const double frequencies[] = { 80, 250, 1000, 4000, 12000 };

    for (int i = 0; i < 5; ++i)
    {
        const auto band = parametric.getChild (i);
        SCOPED_TRACE (i);
        EXPECT_TRUE (band.hasType (IDs::Band));
        EXPECT_EQ ((int) band["type"], types[i]);
        EXPECT_EQ ((int) band[IDs::bandType], types[i]);
        EXPECT_TRUE (band["type"].isInt());
        EXPECT_DOUBLE_EQ ((double) band[IDs::frequency], frequencies[i]);
        EXPECT_TRUE (isDouble (band[IDs::frequency]));
        EXPECT_FALSE ((bool) band[IDs::enabled]);
        EXPECT_FALSE ((bool) band[IDs::bandEnabled]);
        EXPECT_DOUBLE_EQ ((double) band[IDs::gain], 0.0);
        // This is 0.7f widened to double, not the double 0.7.
        EXPECT_DOUBLE_EQ ((double) band[IDs::q], 0.699999988079071);
    }
}

TEST (VisualEQStateTest, GraphicDynamicMultibandAndTransientDefaults)
{
    auto preset = makePreset();
    const auto state = getVisualEQState (preset);

    const auto graphic = section (state, IDs::GraphicEQ);
    EXPECT_EQ ((int) graphic[IDs::preset], 0);
    // A fresh section gets ten gains, although a graphic section can hold more, so gain10 must
    // stay absent and the text has ten entries.
    for (int i = 0; i < 10; ++i)
        EXPECT_DOUBLE_EQ ((double) graphic[juce::Identifier ("gain" + juce::String (i))], 0.0);
    EXPECT_FALSE (graphic.hasProperty ("gain10"));
    EXPECT_EQ (graphic[IDs::gains].toString(), "0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00");

    const auto dynamic = section (state, IDs::DynamicEQ);
    ASSERT_EQ (dynamic.getNumChildren(), 1);
    const auto dynamicBand = dynamic.getChild (0);
    EXPECT_DOUBLE_EQ ((double) dynamicBand[IDs::frequency], 3000.0);
    EXPECT_DOUBLE_EQ ((double) dynamicBand[IDs::q], 2.0);
    EXPECT_DOUBLE_EQ ((double) dynamicBand[IDs::threshold], -20.0);
    EXPECT_DOUBLE_EQ ((double) dynamicBand[IDs::ratio], 4.0);
    EXPECT_DOUBLE_EQ ((double) dynamicBand[IDs::attack], 10.0);
    EXPECT_DOUBLE_EQ ((double) dynamicBand[IDs::release], 120.0);
    EXPECT_DOUBLE_EQ ((double) dynamicBand[IDs::maxGain], 6.0);
    EXPECT_TRUE (dynamicBand[IDs::mode].isInt());
    EXPECT_FALSE ((bool) dynamicBand[IDs::bandEnabled]);

    const auto multiband = section (state, IDs::MultibandDynamics);
    EXPECT_EQ ((int) multiband[IDs::numBands], 3);
    // Three crossovers come first and four bands after them, so the multiband band with index 0 is
    // child 3 of a fresh section.
    ASSERT_EQ (multiband.getNumChildren(), 7);
    const double crossovers[] = { 200, 2000, 8000 };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE (multiband.getChild (i).hasType (IDs::crossover));
        EXPECT_DOUBLE_EQ ((double) multiband.getChild (i)[IDs::crossoverFreq], crossovers[i]);
    }
    for (int i = 3; i < 7; ++i)
    {
        const auto band = multiband.getChild (i);
        EXPECT_TRUE (band.hasType (IDs::Band));
        EXPECT_DOUBLE_EQ ((double) band[IDs::ratio], 2.0);
        EXPECT_DOUBLE_EQ ((double) band[IDs::release], 100.0);
        EXPECT_DOUBLE_EQ ((double) band[IDs::knee], 6.0);
        EXPECT_FALSE ((bool) band[IDs::autoMakeup]);
    }

    const auto transient = section (state, IDs::TransientShaper);
    EXPECT_FALSE ((bool) transient[IDs::enabled]);
    EXPECT_DOUBLE_EQ ((double) transient[IDs::attackTime], 5.0);
    EXPECT_DOUBLE_EQ ((double) transient[IDs::releaseTime], 50.0);
    EXPECT_DOUBLE_EQ ((double) transient[IDs::outputGain], 0.0);
}

TEST (VisualEQStateTest, ExistingValuesAreKeptAndMissingOnesFilled)
{
    auto preset = makePreset();
    preset.setProperty (IDs::visualEQEnabled, true, nullptr);

    // The state is built with the graphic section ahead of the parametric one, the reverse of the
    // default order, and with a gains text that does not match its gains. Both must survive
    // completion. The local trees are handles to the same nodes, so the checks below see what was
    // filled in.
    juce::ValueTree state (IDs::visualEQState);
    state.setProperty (IDs::displayMode, 1, nullptr);
    juce::ValueTree graphic (IDs::GraphicEQ);
    graphic.setProperty ("gain0", 3.5, nullptr);
    graphic.setProperty ("gain1", -2.0, nullptr);
    graphic.setProperty (IDs::gains, "keep", nullptr);
    state.appendChild (graphic, nullptr);
    juce::ValueTree parametric (IDs::ParametricEQ);
    juce::ValueTree band (IDs::Band);
    band.setProperty (IDs::frequency, 95.0, nullptr);
    parametric.appendChild (band, nullptr);
    state.appendChild (parametric, nullptr);
    preset.appendChild (state, nullptr);

    const auto result = getVisualEQState (preset);
    // The existing node is completed in place and not replaced by a copy.
    EXPECT_EQ (result, state);
    EXPECT_TRUE ((bool) preset[IDs::visualEQEnabled]);
    EXPECT_EQ ((int) result[IDs::displayMode], 1);
    EXPECT_DOUBLE_EQ ((double) band[IDs::frequency], 95.0);
    // The one existing band takes the defaults of position 0: it gains type 1, but keeps its own
    // 95 where a fresh band would have 80.
    EXPECT_EQ ((int) band["type"], 1);
    EXPECT_EQ (parametric.getNumChildren(), 5);
    EXPECT_DOUBLE_EQ ((double) graphic["gain0"], 3.5);
    EXPECT_DOUBLE_EQ ((double) graphic["gain2"], 0.0);
    // The text is written only when it is missing. It is not rebuilt here, even though gain2 and
    // later gains have just been added.
    EXPECT_EQ (graphic[IDs::gains].toString(), "keep");

    // Existing sections stay where they are; missing ones are appended.
    EXPECT_EQ (state.indexOf (graphic), 0);
    EXPECT_EQ (state.indexOf (parametric), 1);
    EXPECT_EQ (state.getNumChildren(), 5);
}

TEST (VisualEQStateTest, MissingGainsTextStopsAtTheFirstMissingGain)
{
    // With gain2 left out, the text ends after gain1 and gain3 is never reached. Values are
    // written with two decimals, so 1.234 becomes 1.23.
    juce::ValueTree graphic (IDs::GraphicEQ);
    graphic.setProperty ("gain0", 1.234, nullptr);
    graphic.setProperty ("gain1", -6.0, nullptr);
    graphic.setProperty ("gain3", 9.0, nullptr);
    EXPECT_EQ (formatGraphicEQGains (graphic), "1.23,-6.00");

    // The loop closes the gap and sets gain0 to gain39, so now it is the limit of 31 gains, gain0
    // to gain30, that ends the text.
    for (int i = 0; i < 40; ++i)
        graphic.setProperty (juce::Identifier ("gain" + juce::String (i)), 0.5, nullptr);
    EXPECT_EQ (juce::StringArray::fromTokens (formatGraphicEQGains (graphic), ",", "").size(), 31);
}

TEST (VisualEQStateTest, SecondCallLeavesTheTreeUnchanged)
{
    auto preset = makePreset();
    getVisualEQState (preset);
    // The XML text covers properties as well as the number and order of children, so a default
    // written twice or a moved child would show.
    const auto before = preset.toXmlString();
    getVisualEQState (preset);
    EXPECT_EQ (preset.toXmlString(), before);
}

TEST (VisualEQStateTest, ForeignChildInParametricGetsABandInsertedBeforeIt)
{
    auto preset = makePreset();
    auto state = getVisualEQState (preset);
    auto parametric = section (state, IDs::ParametricEQ);
    const juce::ValueTree foreign ("Marker");
    // The children are now two bands, the marker and three bands. Position 2 is not a band, so one
    // is inserted there and the marker moves to 3; the same happens at positions 3 and 4. That
    // makes 6 + 3 = 9 children, with the marker at 5 and the three old bands behind it.
    parametric.addChild (foreign, 2, nullptr);

    getVisualEQState (preset);
    EXPECT_TRUE (parametric.getChild (2).hasType (IDs::Band));
    // The first five children must all be bands, so the foreign child ends up behind them.
    EXPECT_EQ (parametric.indexOf (foreign), 5);
    EXPECT_EQ (parametric.getNumChildren(), 9);
    // The inserted band gets the defaults of position 2, as a fresh band there would.
    EXPECT_EQ ((double) parametric.getChild (2)[IDs::frequency], 1000.0);
}

TEST (VisualEQStateTest, MultibandAppendsCrossoversOnlyWhileFewerThanThreeChildren)
{
    auto preset = makePreset();
    juce::ValueTree state (IDs::visualEQState);
    juce::ValueTree multiband (IDs::MultibandDynamics);
    // Six children already exist, so no crossover is added and a single Band brings the section to
    // seven. Defaults go to crossovers by their order among crossovers, not by child index:
    // children 0, 3, 4 and 5 get 200, 2000, 8000 and again 8000, as there is no fourth default.
    // The child of type "Other" is passed over and stays without properties.
    multiband.appendChild (juce::ValueTree ("Crossover"), nullptr);
    multiband.appendChild (juce::ValueTree (IDs::Band), nullptr);
    multiband.appendChild (juce::ValueTree ("Other"), nullptr);
    multiband.appendChild (juce::ValueTree (IDs::crossover), nullptr);
    multiband.appendChild (juce::ValueTree (IDs::crossover), nullptr);
    multiband.appendChild (juce::ValueTree (IDs::crossover), nullptr);
    state.appendChild (multiband, nullptr);
    preset.appendChild (state, nullptr);

    getVisualEQState (preset);
    ASSERT_EQ (multiband.getNumChildren(), 7);
    EXPECT_TRUE (multiband.getChild (6).hasType (IDs::Band));
    EXPECT_DOUBLE_EQ ((double) multiband.getChild (0)[IDs::crossoverFreq], 200.0);
    EXPECT_DOUBLE_EQ ((double) multiband.getChild (3)[IDs::crossoverFreq], 2000.0);
    EXPECT_DOUBLE_EQ ((double) multiband.getChild (4)[IDs::crossoverFreq], 8000.0);
    EXPECT_DOUBLE_EQ ((double) multiband.getChild (5)[IDs::crossoverFreq], 8000.0);
    EXPECT_EQ (multiband.getChild (2).getNumProperties(), 0);
    EXPECT_DOUBLE_EQ ((double) multiband.getChild (1)[IDs::threshold], -20.0);
}

TEST (VisualEQStateTest, InvalidNodeGivesADetachedDefaultState)
{
    // With no preset to attach to, the caller still gets a complete state, but one without a
    // parent, so changes to it reach no preset.
    const auto state = getVisualEQState ({});
    ASSERT_TRUE (state.isValid());
    EXPECT_TRUE (state.hasType (IDs::visualEQState));
    EXPECT_FALSE (state.getParent().isValid());
    EXPECT_EQ ((int) state[IDs::displayMode], 2);
    EXPECT_EQ (state.getNumChildren(), 5);
}

TEST (VisualEQStateTest, EnsureBandChildrenAndGetOrCreate)
{
    juce::ValueTree parent ("ParametricEQ");
    // A negative index is raised to 0, so one band is created and returned.
    const auto band = ensureBandChildren (parent, -3);
    EXPECT_EQ (parent.getNumChildren(), 1);
    EXPECT_EQ (parent.indexOf (band), 0);

    // The argument is an index and not a count: index 3 needs four children, and the one already
    // there is kept.
    ensureBandChildren (parent, 3);
    EXPECT_EQ (parent.getNumChildren(), 4);

    // The first call appends the child behind the four bands, the second finds it again, so no
    // duplicate is made.
    const auto a = getOrCreateChildWithType (parent, "Extra");
    const auto b = getOrCreateChildWithType (parent, "Extra");
    EXPECT_EQ (a, b);
    EXPECT_EQ (parent.indexOf (a), 4);
}

TEST (VisualEQStateTest, ReadingDisplayCreatesTheStateAndFollowsTheMode)
{
    auto preset = makePreset();
    // The default mode is 2 on a scale from 0 to 2, which reads as 2 / 2 = 1. The preset had no
    // state before, so this read must have added all five sections.
    EXPECT_FLOAT_EQ (getVisualEQControlValue (preset, "veq:display"), 1.0f);
    auto state = preset.getChildWithName (IDs::visualEQState);
    ASSERT_TRUE (state.isValid());
    EXPECT_EQ (state.getNumChildren(), 5);

    state.setProperty (IDs::displayMode, 1, nullptr);
    EXPECT_FLOAT_EQ (getVisualEQControlValue (preset, "veq:display"), 0.5f);
}

TEST (VisualEQStateTest, OnIgnoresPrefixCase)
{
    auto preset = makePreset();
    EXPECT_FLOAT_EQ (getVisualEQControlValue (preset, "VEQ:ON"), 0.0f);
    // Only the preset's flag is changed; the state's own enabled stays as the first read left it.
    // The value for "on" therefore follows the preset, under the colon form as well as the older
    // underscore form.
    preset.setProperty (IDs::visualEQEnabled, true, nullptr);
    EXPECT_FLOAT_EQ (getVisualEQControlValue (preset, "VEQ:ON"), 1.0f);
    EXPECT_FLOAT_EQ (getVisualEQControlValue (preset, "veq_enabled"), 1.0f);
}

TEST (VisualEQStateTest, ReadingAFarBandCreatesEmptyBands)
{
    auto preset = makePreset();
    // Index 7 lies past the five default bands, so the read adds bands 5, 6 and 7. They hold no
    // gain, and the missing value reads as 0, the middle of -24 to 24.
    EXPECT_FLOAT_EQ (getVisualEQControlValue (preset, "veq:band:7:gain"), 0.5f);
    // This completes the state once more, and the added bands still stay empty: defaults are
    // written to the first five only.
    const auto parametric = section (getVisualEQState (preset), IDs::ParametricEQ);
    ASSERT_EQ (parametric.getNumChildren(), 8);
    for (int i = 5; i < 8; ++i)
        EXPECT_EQ (parametric.getChild (i).getNumProperties(), 0);

    // An empty band reads as frequency 1000: log (1000 / 20) / log (20000 / 20) = 0.566.
    EXPECT_NEAR (getVisualEQControlValue (preset, "veq:band:7:freq"), 0.566, 0.001);
}

// An id and the fraction it must read. Linear ranges give (value - min) / (max - min), so the
// default ratio 2 on 1 to 20 reads 1 / 19 and knee 6 on 0 to 24 reads 0.25. Logarithmic ranges use
// the ratio of logarithms, so q 0.7 on 0.1 to 20 gives log (7) / log (200) = 0.367.
struct ReadCase
{
    const char* id;
    float expected;
};

// Values read from a fresh state.
// clang-format off
const ReadCase freshReadCases[] = {
    { "veq:band:0:freq", 0.201f },
    { "veq:band:4:freq", 0.926f },
    { "veq:band:4:type", 2.0f / 7.0f },
    { "veq:band:0:q", 0.3673f },
    { "veq:band:2", 0.0f },
    { "veq:mb:x2", 0.640f },
    { "veq:multiband:crossover2", 0.640f },
    { "veq:mb:xover:9", 0.8673f },
    { "veq:mb:bands", 2.0f / 3.0f },
    { "veq:mb:band:6:ratio", 1.0f / 19.0f },
    { "veq:mb:band:0:knee", 0.25f },
    { "veq:dynamic:threshold", 0.75f },
    { "veq:dynamic:0:threshold", 0.75f },
    { "veq:dynamic:maxgain", 0.25f },
    { "veq:transient:attack", 0.5f },
    { "veq:transient:attacktime", 0.5663f },
    { "veq:transient:release", 0.5f },
    { "veq:spectrum", 1.0f },
    { "veq:spectrumopacity", 0.5f },
    { "veq:glowintensity", 0.6f },
    { "veq:pre", 0.0f },
    { "veq:posteq", 1.0f },
    { "veq_glow_intensity", 0.6f },
    { "veq_spectrum_Opacity", 0.5f },
    { "veq:graphic:abc", 0.5f },
    { "veq:", 0.0f },
    { "veq:nothing", 0.0f },
    { "veq:transient:nothing", 0.0f },
    { "other:on", 0.0f },
};
// clang-format on

TEST (VisualEQStateTest, FreshStateReadsTheTable)
{
    for (const auto& c : freshReadCases)
    {
        // A new preset for each row keeps one read from growing or filling the tree that the next
        // one sees.
        auto preset = makePreset();
        SCOPED_TRACE (c.id);
        EXPECT_NEAR (getVisualEQControlValue (preset, c.id), c.expected, 0.001f);
    }
}

TEST (VisualEQStateTest, ReadsFollowTheStoredValues)
{
    auto preset = makePreset();
    auto state = getVisualEQState (preset);
    // The values lie at the ends or in the middle of their ranges, so the expected fractions are
    // exact: preset 1 of 0 to 2 reads 0.5, and attackTime at its top of 100 reads 1.
    section (state, IDs::GraphicEQ).setProperty (IDs::preset, 1, nullptr);
    section (state, IDs::GraphicEQ).setProperty ("gain0", 12.0, nullptr);
    section (state, IDs::TransientShaper).setProperty (IDs::attackTime, 100.0, nullptr);
    section (state, IDs::TransientShaper).setProperty (IDs::attackAmount, -100.0, nullptr);
    // A stored NaN must not reach the caller; it reads as the bottom of the range.
    section (state, IDs::ParametricEQ)
        .getChild (1)
        .setProperty (IDs::gain, std::numeric_limits<double>::quiet_NaN(), nullptr);

    EXPECT_FLOAT_EQ (getVisualEQControlValue (preset, "veq:graphic:preset"), 0.5f);
    // An index that is not a number counts as 0, so this reads gain0, just set to its maximum of
    // 12.
    EXPECT_FLOAT_EQ (getVisualEQControlValue (preset, "veq:graphic:abc"), 1.0f);
    EXPECT_FLOAT_EQ (getVisualEQControlValue (preset, "veq:transient:attacktime"), 1.0f);
    // The ids "attack" and "attacktime" read different properties: this one follows attackAmount,
    // where -100 is the bottom.
    EXPECT_FLOAT_EQ (getVisualEQControlValue (preset, "veq:transient:attack"), 0.0f);
    EXPECT_FLOAT_EQ (getVisualEQControlValue (preset, "veq:band:1:gain"), 0.0f);
}

TEST (VisualEQStateTest, InvalidNodeAndMissingMultibandChildrenReadZero)
{
    // An invalid node reads 0, although the detached default state would give 1 for display.
    EXPECT_FLOAT_EQ (getVisualEQControlValue ({}, "veq:display"), 0.0f);

    auto preset = makePreset();
    auto multiband = section (getVisualEQState (preset), IDs::MultibandDynamics);

    // Seven bands and no crossover: the state is complete, but no crossover can be read.
    multiband.removeAllChildren (nullptr);
    for (int i = 0; i < 7; ++i)
        multiband.appendChild (juce::ValueTree (IDs::Band), nullptr);
    // Band indices count Band children alone, so with no crossover in front index 0 is child 0.
    // Ratio 4 reads (4 - 1) / (20 - 1) = 3 / 19.
    multiband.getChild (0).setProperty (IDs::ratio, 4.0, nullptr);

    EXPECT_FLOAT_EQ (getVisualEQControlValue (preset, "veq:mb:x1"), 0.0f);
    EXPECT_FLOAT_EQ (getVisualEQControlValue (preset, "veq:mb:xover:0"), 0.0f);
    EXPECT_NEAR (getVisualEQControlValue (preset, "veq:mb:band:0:ratio"), 3.0f / 19.0f, 1e-6f);
    // Seven children satisfy the completion, so the failed crossover reads have added nothing.
    EXPECT_EQ (multiband.getNumChildren(), 7);

    // Seven crossovers and no band.
    multiband.removeAllChildren (nullptr);
    for (int i = 0; i < 7; ++i)
        multiband.appendChild (juce::ValueTree ("Crossover"), nullptr);

    EXPECT_FLOAT_EQ (getVisualEQControlValue (preset, "veq:mb:band:2:ratio"), 0.0f);
    // The third crossover was created empty, so its 8000 comes from the completion that runs
    // before the value is read.
    EXPECT_NEAR (getVisualEQControlValue (preset, "veq:mb:x3"),
                 normaliseLogarithmic (8000.0f, 40.0f, 18000.0f), 1e-6f);
}

TEST (VisualEQStateTest, BandIndexPastTheLimitCreatesNothing)
{
    auto preset = makePreset();
    // An index past the limit reads 0, not the 0.5 that an empty band within the limit gives for
    // its gain, and the section must not grow by billions of nodes.
    EXPECT_FLOAT_EQ (getVisualEQControlValue (preset, "veq:band:2000000000:gain"), 0.0f);
    EXPECT_FLOAT_EQ (getVisualEQControlValue (preset, "veq:dynamic:99999:q"), 0.0f);
    const auto state = getVisualEQState (preset);
    EXPECT_EQ (section (state, IDs::ParametricEQ).getNumChildren(), 5);
    EXPECT_EQ (section (state, IDs::DynamicEQ).getNumChildren(), 1);
}

// An id in the colon form comes back as it is, capitals included. The underscore form is rewritten
// to the colon form in lower case, with some names changed, such as "mode" to "display". An
// underscore id that lacks a part, like "veq_band_2" without a property or "veq_mb_xover" without
// an index, gives an empty string, as does an unknown name or a foreign prefix.
TEST (VisualEQStateTest, LegacyIdsNormalise)
{
    // clang-format off
    const std::pair<const char*, const char*> cases[] = {
        { "veq:Band:1:Q", "veq:Band:1:Q" },
        { "veq_band_2_Gain", "veq:band:2:gain" },
        { "veq_band_1_Q", "veq:band:1:q" },
        { "veq_glow_intensity", "veq:glowintensity" },
        { "veq_glow", "veq:glow" },
        { "VEQ_MODE", "veq:display" },
        { "veq_spectrum_OPACITY", "veq:spectrumopacity" },
        { "veq_mb_Bands", "veq:mb:bands" },
        { "veq_mb_xover_2", "veq:mb:xover:2" },
        { "veq_mb_xover", "" },
        { "veq_dynamic_Threshold", "veq:dynamic:threshold" },
        { "veq_transient_Attack", "veq:transient:attack" },
        { "veq_graphic_4", "veq:graphic:4" },
        { "veq_band_2", "" },
        { "veq__", "" },
        { "veq_unknown", "" },
        { "eqlowgain", "" },
    };
    // clang-format on

    for (const auto& [id, expected] : cases)
        EXPECT_EQ (normaliseVisualEQLinkID (id), juce::String (expected)) << id;
}

TEST (VisualEQStateTest, ScalingFunctions)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    // The middle of a logarithmic range is the geometric mean, sqrt (20 * 20000) = 632.46, and not
    // 10010.
    EXPECT_NEAR (denormaliseLogarithmic (0.5f, 20.0f, 20000.0f), 632.46f, 0.01f);
    // Going from fraction to value, NaN gives the lower end, and a fraction above 1 is limited to
    // the upper end.
    EXPECT_FLOAT_EQ (denormaliseLinear (nan, -24.0f, 24.0f), -24.0f);
    EXPECT_FLOAT_EQ (denormaliseLinear (2.0f, -24.0f, 24.0f), 24.0f);
    // A range of no width would divide by zero, so it gives 0 whatever the value.
    EXPECT_FLOAT_EQ (normaliseLinear (5.0f, 1.0f, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ (normaliseLinear (nan, 0.0f, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ (normaliseLogarithmic (nan, 20.0f, 20000.0f), 0.0f);
    EXPECT_FLOAT_EQ (normaliseLogarithmic (1.0e9f, 20.0f, 20000.0f), 1.0f);
    // A negative value has no real logarithm, so it has to be raised to the lower end before the
    // logarithm is taken.
    EXPECT_FLOAT_EQ (normaliseLogarithmic (-5.0f, 20.0f, 20000.0f), 0.0f);
}

namespace
{
// One read from a new preset with its result and the size of the tree afterwards. Parametric and
// dynamic sections grow to the index asked for: band 7 leaves eight children, dynamic band 3
// leaves four. Indices that are negative or not a number count as 0, and those from 256 up read 0
// without growth.
struct GrowthCase
{
    const char* id;
    float expected;
    // False for ids without the veq prefix and its separator. "veq" alone is such an id, while a
    // bare "veq:" already creates the state.
    bool createsState;
    int parametricBands; // children of ParametricEQ after the read
    int dynamicBands;    // children of DynamicEQ after the read
};

// Reads from a fresh FX state, and what each read leaves in the tree.
// clang-format off
const GrowthCase growthCases[] = {
    { "veq:band:0:freq",          0.201f,          true,  5,   1 },
    { "veq:band:4:freq",          0.926f,          true,  5,   1 },
    { "veq:band:7:freq",          0.566f,          true,  8,   1 },
    { "veq:band:7:gain",          0.5f,            true,  8,   1 },
    { "veq_band_7_gain",          0.5f,            true,  8,   1 },
    { "veq:band:abc:freq",        0.201f,          true,  5,   1 },
    { "veq:band:-3:freq",         0.201f,          true,  5,   1 },
    { "veq:band:255:gain",        0.5f,            true,  256, 1 },
    { "veq:band:256:gain",        0.0f,            true,  5,   1 },
    { "veq:band:1000000:gain",    0.0f,            true,  5,   1 },
    { "veq:band:2",               0.0f,            true,  5,   1 },
    { "veq:mb:x2",                0.640f,          true,  5,   1 },
    { "veq:mb:xover:9",           0.8673f,         true,  5,   1 },
    { "veq:mb:xover:abc",         0.2634f,         true,  5,   1 },
    { "veq:mb:band:6:ratio",      1.0f / 19.0f,    true,  5,   1 },
    { "veq:mb:band:abc:ratio",    1.0f / 19.0f,    true,  5,   1 },
    { "veq:dynamic:threshold",    0.75f,           true,  5,   1 },
    { "veq:dynamic:0:threshold",  0.75f,           true,  5,   1 },
    { "veq:dynamic:3:threshold",  0.75f,           true,  5,   4 },
    { "veq:dynamic:abc:threshold",0.75f,           true,  5,   1 },
    { "veq:dynamic:1000000:q",    0.0f,            true,  5,   1 },
    { "veq:graphic:abc",          0.5f,            true,  5,   1 },
    { "veq:transient:attack",     0.5f,            true,  5,   1 },
    { "VEQ:ON",                   0.0f,            true,  5,   1 },
    { "Veq:Display",              1.0f,            true,  5,   1 },
    { "veq:",                     0.0f,            true,  5,   1 },
    { "veq_",                     0.0f,            true,  5,   1 },
    { "veq",                      0.0f,            false, 0,   0 },
    { "eq:band:0:freq",           0.0f,            false, 0,   0 },
};
// clang-format on
} // namespace

TEST (VisualEQStateTest, ControlValuesAndWhatTheReadAddsToTheTree)
{
    for (const auto& c : growthCases)
    {
        SCOPED_TRACE (c.id);
        auto preset = makePreset();
        // Many expected values are rounded to three or four digits, which is why the tolerance is
        // as wide as 0.001.
        EXPECT_NEAR (getVisualEQControlValue (preset, c.id), c.expected, 0.001f);

        const auto state = preset.getChildWithName (IDs::visualEQState);
        // A mismatch ends the test here, since the section checks below would mean nothing without
        // the expected state.
        ASSERT_EQ (state.isValid(), c.createsState);

        if (! c.createsState)
        {
            // A foreign id must leave no trace, not even the visualEQEnabled flag that completing
            // a state adds to the preset.
            EXPECT_EQ (preset.getNumProperties(), 0);
            continue;
        }

        const auto parametric = section (state, IDs::ParametricEQ);
        const auto dynamic = section (state, IDs::DynamicEQ);
        EXPECT_EQ (parametric.getNumChildren(), c.parametricBands);
        EXPECT_EQ (dynamic.getNumChildren(), c.dynamicBands);

        // Bands a read adds are empty; the guaranteed ones keep their defaults.
        for (int i = 5; i < parametric.getNumChildren(); ++i)
            EXPECT_EQ (parametric.getChild (i).getNumProperties(), 0) << i;
        // Dynamic has a single guaranteed band, so the added ones start at index 1. An empty one
        // still reads threshold 0.75 in the table, the same as the default -20 on a range of -80
        // to 0.
        for (int i = 1; i < dynamic.getNumChildren(); ++i)
            EXPECT_EQ (dynamic.getChild (i).getNumProperties(), 0) << i;
        // Multiband never grows in these rows: "xover:9" reads the last crossover and "band:6" the
        // last band instead of adding children.
        EXPECT_EQ (section (state, IDs::MultibandDynamics).getNumChildren(), 7);
    }
}
