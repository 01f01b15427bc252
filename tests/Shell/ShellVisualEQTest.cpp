/*
 * Exercises the functions that write, read and migrate the visual EQ inside a preset's ValueTree.
 * A link value from 0 to 1 goes in under a control id, is turned into stored units such as Hz or
 * dB in a section of the state child, and can be read back as a 0 to 1 position. Older flat EQ
 * properties come in by two other routes, a one-off migration and a mirror for single controls.
 * The on/off switch is kept both on the preset and in its state child, and much of the checking is
 * about which calls may change it.
 */
#include "ShellVisualEQ.h"

#include "DSP/VisualEQSettings.h"
#include "Parameters/Identifiers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
juce::ValueTree makePreset() { return juce::ValueTree ("PRESET"); }

// Looks the child up without creating it, so a preset that has no state yet gives an invalid tree.
// Tests rely on that to prove a call created nothing.
juce::ValueTree stateOf (const juce::ValueTree& preset)
{
    return preset.getChildWithName (IDs::visualEQState);
}

// Stays harmless when the state is missing: a lookup on an invalid tree gives another invalid
// tree, whose properties read as void and whose child count is 0.
juce::ValueTree sectionOf (const juce::ValueTree& preset, const juce::Identifier& type)
{
    return stateOf (preset).getChildWithName (type);
}

// Both copies of the switch must be true. If a call updates only one of them, neither isOn nor
// isOff holds, so a half-done switch fails either check.
bool isOn (const juce::ValueTree& preset)
{
    return (bool) preset[IDs::visualEQEnabled] && (bool) stateOf (preset)[IDs::enabled];
}

// Also true for a preset without a state child, because a missing property converts to false. It
// therefore can't tell "switched off" from "never created".
bool isOff (const juce::ValueTree& preset)
{
    return ! (bool) preset[IDs::visualEQEnabled] && ! (bool) stateOf (preset)[IDs::enabled];
}

struct RoundTripCase
{
    const char* writeId;
    const char* readId;
    float value;
    // Differs from value where the control is stepped or a switch. A type of 0.5 lands on 0.5 * 7
    // = 3.5, is stored as 4 and reads back as 4/7; a switch written as 0.7 reads back as 1, and
    // one written as 0.2 as 0.
    float expectedRead;
};

// Written with one id, read back with another spelling of the same control.
// clang-format off
const RoundTripCase roundTripCases[] = {
    { "veq:band:1:freq", "veq:band:1:frequency", 0.3f, 0.3f },
    { "veq:band:1:gain", "VEQ:BAND:1:GAIN", 0.25f, 0.25f },
    { "veq_band_1_Q", "veq:band:1:q", 0.8f, 0.8f },
    { "veq:band:3:type", "veq:band:3:type", 0.5f, 4.0f / 7.0f },
    { "veq:band:3:on", "veq:band:3:enabled", 0.9f, 1.0f },
    { "veq:display", "veq:mode", 0.4f, 0.5f },
    { "veq:spectrum", "veq:spectrum", 0.2f, 0.0f },
    { "veq:showpre", "veq:pre", 0.7f, 1.0f },
    { "veq_post", "veq:posteq", 0.1f, 0.0f },
    { "veq_spectrogram", "veq:spectrogram", 1.0f, 1.0f },
    { "veq:opacity", "veq:spectrumopacity", 0.35f, 0.35f },
    { "veq_glow_intensity", "veq:glowintensity", 0.8f, 0.8f },
    { "veq_glow", "veq:glow", 0.0f, 0.0f },
    { "veq:graphic:preset", "veq:graphic:PRESET", 1.0f, 1.0f },
    { "veq_graphic_4", "veq:graphic:4", 0.75f, 0.75f },
    { "veq_dynamic_Threshold", "veq:dynamic:0:threshold", 0.6f, 0.6f },
    { "veq:dynamic:2:range", "veq:dynamic:2:maxgain", 0.5f, 0.5f },
    { "veq:dynamic:1:attack", "veq:dynamic:1:attack", 0.4f, 0.4f },
    { "veq:mb:numbands", "veq:multiband:bands", 0.0f, 0.0f },
    { "veq_mb_bands", "veq:mb:bands", 0.9f, 1.0f },
    { "veq:mb:crossover3", "veq:mb:x3", 0.7f, 0.7f },
    { "veq_mb_xover_1", "veq:mb:xover2", 0.2f, 0.2f },
    { "veq:mb:band:9:makeup", "veq:mb:band:3:makeup", 0.6f, 0.6f },
    { "veq:mb:band:0:knee", "veq:mb:band:0:knee", 0.5f, 0.5f },
    { "veq_transient_Sustain", "veq:transient:sustain", 0.1f, 0.1f },
    { "veq:transient:attacktime", "veq:transient:attacktime", 0.3f, 0.3f },
    { "veq:transient:output", "veq:transient:output", 0.65f, 0.65f },
};
// clang-format on
} // namespace

TEST (ShellVisualEQTest, WrittenValuesReadBack)
{
    for (const auto& c : roundTripCases)
    {
        SCOPED_TRACE (c.writeId);
        // A fresh preset for each row, so no row can pass on a value left behind by an earlier
        // one.
        auto preset = makePreset();
        EXPECT_TRUE (applyVisualEQLinkValue (preset, c.writeId, c.value));
        // The tolerance covers the float conversion to stored units and back, which goes through a
        // logarithm for controls such as frequency.
        EXPECT_NEAR (getVisualEQControlValue (preset, c.readId), c.expectedRead, 1.0e-4f);
    }
}

// Checks the stored numbers themselves, since a round trip would also pass if the write and read
// mappings shared the same error.
TEST (ShellVisualEQTest, StoredUnitsFollowTheMappings)
{
    auto preset = makePreset();
    ASSERT_TRUE (applyVisualEQLinkValue (preset, "veq:band:0:freq", 0.5f));
    ASSERT_TRUE (applyVisualEQLinkValue (preset, "veq:band:3:gain", 0.25f));
    ASSERT_TRUE (applyVisualEQLinkValue (preset, "VEQ:BAND:0:TYPE", 0.5f));
    ASSERT_TRUE (applyVisualEQLinkValue (preset, "veq:mb:bands", 0.5f));

    const auto parametric = sectionOf (preset, IDs::ParametricEQ);
    // Frequency is logarithmic from 20 to 20000 Hz, so the midpoint is the geometric mean: sqrt
    // (20 * 20000) = 632.46.
    EXPECT_NEAR ((double) parametric.getChild (0)[IDs::frequency], 632.46, 0.01);
    // Gain is linear from -24 to 24 dB: -24 + 0.25 * 48 = -12.
    EXPECT_DOUBLE_EQ ((double) parametric.getChild (3)[IDs::gain], -12.0);
    EXPECT_EQ ((int) parametric.getChild (0)["type"], 4);
    // One write has to be visible through both ids, so code that reads either of them sees the
    // same type.
    EXPECT_EQ ((int) parametric.getChild (0)[IDs::bandType], 4);
    EXPECT_TRUE (parametric.getChild (0)["type"].isInt());
    EXPECT_EQ ((int) sectionOf (preset, IDs::MultibandDynamics)[IDs::numBands], 3);

    // A ValueTree is a handle to shared data, so this one handle shows both of the writes below.
    // With x numbered from 1, x2 is the child at index 1.
    auto crossover = sectionOf (preset, IDs::MultibandDynamics).getChild (1);
    ASSERT_TRUE (applyVisualEQLinkValue (preset, "veq:mb:x2", 0.0f));
    EXPECT_NEAR ((double) crossover[IDs::crossoverFreq], 40.0, 1.0e-3);
    ASSERT_TRUE (applyVisualEQLinkValue (preset, "veq:mb:x2", 1.0f));
    EXPECT_NEAR ((double) crossover[IDs::crossoverFreq], 18000.0, 0.05);
}

// Bands 5 to 7 don't exist at first and are appended to reach index 7. The control reader and the
// DSP reader then fill in missing properties differently, and both sets of defaults are pinned
// here.
TEST (ShellVisualEQTest, FarBandIsCreatedEmptyAndSoundsAsABell)
{
    auto preset = makePreset();
    ASSERT_TRUE (applyVisualEQLinkValue (preset, "veq:band:7:gain", 0.75f));

    const auto parametric = sectionOf (preset, IDs::ParametricEQ);
    ASSERT_EQ (parametric.getNumChildren(), 8);
    EXPECT_EQ (parametric.getChild (5).getNumProperties(), 0);
    EXPECT_EQ (parametric.getChild (6).getNumProperties(), 0);
    // Only the gain that was written is stored. The other settings stay absent rather than being
    // filled with defaults, which is what makes the readers' own defaults matter.
    EXPECT_EQ (parametric.getChild (7).getNumProperties(), 1);
    EXPECT_DOUBLE_EQ ((double) parametric.getChild (7)[IDs::gain], 12.0);

    // The control side shows a band without an enabled property as off, whereas
    // readParametricEQBands below treats the same band as on.
    EXPECT_FLOAT_EQ (getVisualEQControlValue (preset, "veq:band:7:enabled"), 0.0f);
    EXPECT_FLOAT_EQ (getVisualEQControlValue (preset, "veq:band:7:type"), 0.0f);
    // With no stored frequency, the control sits where 1000 Hz falls on the logarithmic scale.
    EXPECT_NEAR (getVisualEQControlValue (preset, "veq:band:7:freq"),
                 normaliseLogarithmic (1000.0f, 20.0f, 20000.0f), 1e-6);
    EXPECT_NEAR (getVisualEQControlValue (preset, "veq:band:7:q"), normaliseLogarithmic (1.0f, 0.1f, 20.0f),
                 1e-6);

    const auto bands = Kavrino::DSP::readParametricEQBands (parametric);
    ASSERT_EQ (bands.size(), 8);
    EXPECT_TRUE (bands[7].enabled);
    EXPECT_EQ (bands[7].type, 0);
    EXPECT_FLOAT_EQ (bands[7].frequency, 1000.0f);
    EXPECT_FLOAT_EQ (bands[7].q, 1.0f);
    EXPECT_FLOAT_EQ (bands[7].gain, 12.0f);
}

// Each graphic gain has its own property, and the first ten are also kept as a comma-separated
// text. Both forms have to stay in step.
TEST (ShellVisualEQTest, GraphicGainsAndTheirText)
{
    auto preset = makePreset();
    ASSERT_TRUE (applyVisualEQLinkValue (preset, "veq:graphic:12", 1.0f));
    const auto graphic = sectionOf (preset, IDs::GraphicEQ);
    EXPECT_DOUBLE_EQ ((double) graphic["gain12"], 12.0);
    // Index 12 lies beyond the ten entries of the text, so the text is written but holds only
    // zeros.
    EXPECT_EQ (graphic[IDs::gains].toString(), "0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00");

    ASSERT_TRUE (applyVisualEQLinkValue (preset, "veq:graphic:1", 0.25f));
    // Graphic gain is linear from -12 to 12 dB: -12 + 0.25 * 24 = -6, placed in the second entry
    // because indices start at 0.
    EXPECT_EQ (graphic[IDs::gains].toString(), "0.00,-6.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00");

    ASSERT_TRUE (applyVisualEQLinkValue (preset, "veq:graphic:30", 1.0f));
    EXPECT_DOUBLE_EQ ((double) graphic["gain30"], 12.0);

    // Reading past the last index, 30, gives the middle position, which stands for 0 dB, instead
    // of an error value.
    EXPECT_FLOAT_EQ (getVisualEQControlValue (preset, "veq:graphic:40"), 0.5f);
}

// A false result doesn't mean the preset was left untouched. Ids of a recognised shape still
// switch the EQ on, while the last group of ids changes nothing.
TEST (ShellVisualEQTest, IdsThatNameNothing)
{
    {
        auto preset = makePreset();
        // 31 is the first index past the end, and the property check below makes sure that no
        // stray gain is stored for it.
        EXPECT_FALSE (applyVisualEQLinkValue (preset, "veq:graphic:31", 1.0f));
        EXPECT_TRUE (isOn (preset));
        EXPECT_FALSE (sectionOf (preset, IDs::GraphicEQ).hasProperty ("gain31"));
    }

    const char* unknownIds[] = { "veq:graphic:-1",    "veq:dynamic:gain", "veq:nothing", "veq:transient:wet",
                                 "veq:band:1:colour", "veq:mb:xover",     "veq:band:2" };

    for (const auto* id : unknownIds)
    {
        SCOPED_TRACE (id);
        auto preset = makePreset();
        EXPECT_FALSE (applyVisualEQLinkValue (preset, id, 0.5f));
        EXPECT_TRUE (isOn (preset)); // a well-formed id switches the EQ on even when it names nothing
    }

    // One preset is shared by the next three calls, so a single isOff at the end shows that none
    // of them touched the switch.
    auto preset = makePreset();
    EXPECT_FALSE (applyVisualEQLinkValue (preset, "veq:", 1.0f));
    EXPECT_FALSE (applyVisualEQLinkValue (preset, "veq_unknown", 1.0f));
    EXPECT_FALSE (applyVisualEQLinkValue (preset, "eq:on", 1.0f));
    EXPECT_TRUE (isOff (preset));
    // An invalid tree has nowhere to store a value, so even a known id reports false.
    EXPECT_FALSE (applyVisualEQLinkValue ({}, "veq:on", 1.0f));
}

// Without a number the id means band 0. Writing band 1 then adds the second child. Threshold runs
// from -80 to 0 dB, so 0.5 gives -40 and 1.0 gives 0.
TEST (ShellVisualEQTest, DynamicIdsWithAndWithoutBand)
{
    auto preset = makePreset();
    ASSERT_TRUE (applyVisualEQLinkValue (preset, "veq:dynamic:threshold", 0.5f));
    ASSERT_TRUE (applyVisualEQLinkValue (preset, "veq:dynamic:1:threshold", 1.0f));

    const auto dynamic = sectionOf (preset, IDs::DynamicEQ);
    ASSERT_EQ (dynamic.getNumChildren(), 2);
    EXPECT_DOUBLE_EQ ((double) dynamic.getChild (0)[IDs::threshold], -40.0);
    EXPECT_DOUBLE_EQ ((double) dynamic.getChild (1)[IDs::threshold], 0.0);
}

// Unlike parametric and dynamic bands, a multiband target must already be there. Bands and
// crossovers share one parent, so an index counts only children of the wanted type.
TEST (ShellVisualEQTest, MultibandChildrenAreNeverCreated)
{
    auto preset = makePreset();
    // Called for its side effect: it creates the state with its sections, which the lookup on the
    // next line needs.
    getVisualEQState (preset);
    auto multiband = sectionOf (preset, IDs::MultibandDynamics);

    // Leaves seven bands and no crossover, so an id for a crossover has nothing to land on,
    // however many children there are.
    multiband.removeAllChildren (nullptr);
    for (int i = 0; i < 7; ++i)
        multiband.appendChild (juce::ValueTree (IDs::Band), nullptr);

    EXPECT_FALSE (applyVisualEQLinkValue (preset, "veq:mb:x1", 0.0f));
    EXPECT_FALSE (applyVisualEQLinkValue (preset, "veq:mb:xover:5", 0.0f));
    // An index that is too high is pulled down to the last band, 3, and the ratio's upper end is
    // 20.
    EXPECT_TRUE (applyVisualEQLinkValue (preset, "veq:mb:band:9:ratio", 1.0f)); // band 3
    EXPECT_DOUBLE_EQ ((double) multiband.getChild (3)[IDs::ratio], 20.0);
    EXPECT_EQ (multiband.getNumChildren(), 7);

    multiband.removeAllChildren (nullptr);
    for (int i = 0; i < 7; ++i)
        multiband.appendChild (juce::ValueTree ("Crossover"), nullptr);

    EXPECT_FALSE (applyVisualEQLinkValue (preset, "veq:mb:band:0:ratio", 0.0f));
    // Index 5 is limited to 2. Since every child is now a crossover, that is also child 2 of the
    // section.
    EXPECT_TRUE (applyVisualEQLinkValue (preset, "veq:mb:xover:5", 0.0f)); // the third crossover
    EXPECT_NEAR ((double) multiband.getChild (2)[IDs::crossoverFreq], 40.0, 1.0e-3);
    EXPECT_EQ (multiband.getNumChildren(), 7);
}

TEST (ShellVisualEQTest, OnBelowHalfSwitchesOffBothTrees)
{
    auto chainState = makePreset();
    auto workingPreset = makePreset();

    // Copying the trees into the list copies handles, not data, so the calls below still act on
    // the two presets declared above.
    for (auto tree : { chainState, workingPreset })
    {
        ASSERT_TRUE (applyVisualEQLinkValue (tree, "veq:band:0:gain", 0.7f));
        EXPECT_TRUE (isOn (tree));
        // Any write to a known control has just switched the EQ on, so the "on" control must be
        // handled as the exception and may switch it off.
        ASSERT_TRUE (applyVisualEQLinkValue (tree, "veq:on", 0.4f));
        EXPECT_TRUE (isOff (tree));
        EXPECT_FLOAT_EQ (getVisualEQControlValue (tree, "veq_on"), 0.0f);
    }
}

// The limit keeps a huge index from a link from adding that many children. The counts of 5 and 1
// are the sections' starting sizes, so the refused writes added nothing.
TEST (ShellVisualEQTest, BandIndexPastTheLimitNamesNothing)
{
    auto preset = makePreset();
    EXPECT_FALSE (applyVisualEQLinkValue (preset, "veq:band:100000000:gain", 1.0f));
    EXPECT_FALSE (applyVisualEQLinkValue (preset, "veq:dynamic:300:q", 1.0f));
    EXPECT_EQ (sectionOf (preset, IDs::ParametricEQ).getNumChildren(), 5);
    EXPECT_EQ (sectionOf (preset, IDs::DynamicEQ).getNumChildren(), 1);
    // A negative parametric index isn't refused but becomes 0, in contrast to a graphic index of
    // -1, which names nothing.
    EXPECT_TRUE (applyVisualEQLinkValue (preset, "veq:band:-4:gain", 1.0f));
    EXPECT_DOUBLE_EQ ((double) sectionOf (preset, IDs::ParametricEQ).getChild (0)[IDs::gain], 24.0);
}

// NaN and infinity both become position 0 before mapping, so what is stored is the low end of the
// range. Infinity therefore gives 20 Hz and not 20000.
TEST (ShellVisualEQTest, NonFiniteValuesCountAsZero)
{
    auto preset = makePreset();
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    ASSERT_TRUE (applyVisualEQLinkValue (preset, "veq:band:1:gain", nan));
    ASSERT_TRUE (applyVisualEQLinkValue (preset, "veq:band:1:freq", std::numeric_limits<float>::infinity()));
    const auto band = sectionOf (preset, IDs::ParametricEQ).getChild (1);
    EXPECT_DOUBLE_EQ ((double) band[IDs::gain], -24.0);
    EXPECT_DOUBLE_EQ ((double) band[IDs::frequency], 20.0);
}

TEST (ShellVisualEQTest, NormaliseControlIdMatchesTheSharedForm)
{
    EXPECT_EQ (normaliseVisualEQControlId ("veq_glow_intensity"), "veq:glowintensity");
    EXPECT_EQ (normaliseVisualEQControlId ("veq_band_2_Gain"), "veq:band:2:gain");
    // An id that already contains colons passes through with its case unchanged. Callers that need
    // to ignore case, as the round trips do, can't rely on this function for it.
    EXPECT_EQ (normaliseVisualEQControlId ("Veq:Whatever"), "Veq:Whatever");
    // An empty result marks text that isn't a control id of this family.
    EXPECT_EQ (normaliseVisualEQControlId ("glow"), "");
}

//==============================================================================
TEST (ShellVisualEQTest, LegacyThreeBandPresetIsMigrated)
{
    // One legacy property is enough to bring in its band, and the band's other settings come from
    // defaults. Low, middle and high become parametric bands 0, 2 and 4.
    auto preset = makePreset();
    preset.setProperty ("eqLowGain", 6.0, nullptr);
    preset.setProperty ("eqMidFc", 2000.0, nullptr);
    preset.setProperty ("parametricEQGain", -3.0, nullptr);
    preset.setProperty ("eqHighQ", 2.0, nullptr);

    migrateLegacyEQToVisualEQ (preset);

    const auto parametric = sectionOf (preset, IDs::ParametricEQ);
    ASSERT_TRUE (parametric.isValid());
    const auto low = parametric.getChild (0);
    EXPECT_TRUE ((bool) low[IDs::enabled]);
    EXPECT_TRUE ((bool) low[IDs::bandEnabled]);
    EXPECT_EQ ((int) low["type"], 1);
    EXPECT_NEAR ((double) low[IDs::frequency], 125.0, 0.01);
    EXPECT_NEAR ((double) low[IDs::gain], 6.0, 1.0e-4);
    EXPECT_NEAR ((double) low[IDs::q], 0.707, 1.0e-4);

    // The parametric properties win over the middle band's.
    const auto mid = parametric.getChild (2);
    EXPECT_EQ ((int) mid["type"], 0);
    // The middle band's 2000 Hz is dropped as a whole: once a parametric property exists, its
    // missing frequency takes the default of 1000 Hz.
    EXPECT_NEAR ((double) mid[IDs::frequency], 1000.0, 0.01);
    EXPECT_NEAR ((double) mid[IDs::gain], -3.0, 1.0e-4);

    const auto high = parametric.getChild (4);
    EXPECT_EQ ((int) high["type"], 2);
    EXPECT_NEAR ((double) high[IDs::frequency], 8000.0, 0.05);
    EXPECT_NEAR ((double) high[IDs::q], 2.0, 1.0e-4);

    EXPECT_FALSE ((bool) parametric.getChild (1)[IDs::enabled]);
    // Migration carries the settings over but doesn't turn the EQ on for a preset that had it off.
    EXPECT_TRUE (isOff (preset));
}

// Runs with the switch off and on. In the second case only the preset's own flag is set
// beforehand, so isOn passes only if migration copies it to the new state.
TEST (ShellVisualEQTest, LegacyGraphicOnlyPresetKeepsTheSwitch)
{
    for (const bool wasOn : { false, true })
    {
        auto preset = makePreset();
        preset.setProperty ("graphicEQMid", 6.0, nullptr);
        if (wasOn)
            preset.setProperty (IDs::visualEQEnabled, true, nullptr);

        migrateLegacyEQToVisualEQ (preset);

        const auto graphic = sectionOf (preset, IDs::GraphicEQ);
        // The one legacy middle gain is spread over graphic bands 3 to 6; the other bands stay at
        // 0 dB.
        for (int n = 0; n < 10; ++n)
            EXPECT_DOUBLE_EQ ((double) graphic[juce::Identifier ("gain" + juce::String (n))],
                              n >= 3 && n <= 6 ? 6.0 : 0.0)
                << n;
        EXPECT_EQ (graphic[IDs::gains].toString(), "0.00,0.00,0.00,6.00,6.00,6.00,6.00,0.00,0.00,0.00");

        for (int b = 0; b < 5; ++b)
            EXPECT_FALSE ((bool) sectionOf (preset, IDs::ParametricEQ).getChild (b)[IDs::enabled]);

        EXPECT_EQ (wasOn ? isOn (preset) : isOff (preset), true);
    }
}

// An existing state takes priority over legacy properties, and a preset without legacy EQ
// properties doesn't gain a state.
TEST (ShellVisualEQTest, MigrationLeavesNewAndPlainPresetsAlone)
{
    auto withState = makePreset();
    withState.setProperty ("eqLowGain", 6.0, nullptr);
    getVisualEQState (withState);
    // Comparing the whole XML catches any change, including an added property or child.
    const auto before = withState.toXmlString();
    migrateLegacyEQToVisualEQ (withState);
    EXPECT_EQ (withState.toXmlString(), before);

    auto plain = makePreset();
    plain.setProperty ("reverbMix", 20.0, nullptr);
    migrateLegacyEQToVisualEQ (plain);
    EXPECT_FALSE (stateOf (plain).isValid());

    // Has no expectation of its own: an invalid tree just has to be accepted without a crash.
    migrateLegacyEQToVisualEQ ({});
}

// Mirroring writes the same parametric bands as migration but, unlike applyVisualEQLinkValue,
// leaves the switch as it was. Each control is tried with the EQ off and on.
TEST (ShellVisualEQTest, LegacyEQControlsNeverSwitchTheEQ)
{
    struct MirrorCase
    {
        const char* id;
        int band;
        const char* property;
        double expected;
    };

    // clang-format off
    const MirrorCase cases[] = {
        { "eqlowgain", 0, "gain", 24.0 },  // value above 1 arrives as 1
        { "eqMidGain", 2, "gain", 24.0 },
        { "EQ_High_Gain", 4, "gain", 24.0 },
        { "eqlowfc", 0, "frequency", 20000.0 },
        { "eqmidfc", 2, "frequency", 20000.0 },
        { "eqhighfc", 4, "frequency", 20000.0 },
        { "eqlowq", 0, "q", 20.0 },
        { "eqmidq", 2, "q", 20.0 },
        { "eqhighq", 4, "q", 20.0 },
    };
    // clang-format on

    for (const bool wasOn : { false, true })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.id);
            auto preset = makePreset();
            if (wasOn)
            {
                ASSERT_TRUE (applyVisualEQLinkValue (preset, "veq:on", 1.0f));
            }

            // 5.0 is limited to 1.0, so each control is expected at the top of its range.
            EXPECT_TRUE (mirrorLegacyEQControl (preset, c.id, 5.0f));
            // The tolerance scales with the expected value, 2 Hz at 20000 Hz but 0.002 at a Q of
            // 20, because float error grows with size.
            EXPECT_NEAR ((double) sectionOf (preset, IDs::ParametricEQ)
                             .getChild (c.band)[juce::Identifier (c.property)],
                         c.expected, c.expected * 1.0e-4);
            EXPECT_EQ (wasOn ? isOn (preset) : isOff (preset), true);
        }
    }

    auto preset = makePreset();
    EXPECT_FALSE (mirrorLegacyEQControl (preset, "eqlowshape", 0.5f));
    EXPECT_FALSE (mirrorLegacyEQControl (preset, "reverbmix", 0.5f));
    // An unrecognised legacy id returns before any state is created, so passing unrelated controls
    // through leaves the preset as it was.
    EXPECT_FALSE (stateOf (preset).isValid());
}
