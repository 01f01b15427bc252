/*
 * Pins how creative effect ids map to value ranges and how those ranges carry values into and out
 * of a preset tree. Two tables drive the first tests: one says which of four lookups must know an
 * id, the other gives the exact range and default of a row. The later tests write normalised 0..1
 * values into a ValueTree, check the real value stored there, and read it back as 0..1. The last
 * two cover the text side: row labels turned into link ids, and graphic EQ gains turned into a
 * string.
 */
#include "Parameters/CreativeControlRanges.h"
#include "Engine/PresetFXParameters.h"
#include "Parameters/Identifiers.h"
#include "Parameters/PresetParameters.h"
#include "Parameters/VisualEQState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// One id with the answer expected from each of the four lookups. The tempo sync pair shows why
// they are listed separately: the full and display lookups know it, the macro and FX ones do not.
struct CreativeLookupCase
{
    const char* id;
    bool full, macro, fx, display;
};

// clang-format off
const CreativeLookupCase creativeLookupCases[] = {
    { "bitcrusherMix",        true,  true,  true,  true },
    { "shimmerFeedback",      true,  true,  true,  true },
    { "bitcrusherDownsample", true,  true,  true,  true },
    { "arpStep12",            true,  true,  true,  false },
    { "arpStep0",             true,  true,  true,  false },
    { "arpRateSyncDiv",       true,  false, false, true },
    { "arpRateSyncMode",      true,  false, false, true },
    { "arpSteps",             false, false, false, false },
    { "arpStep",              false, false, false, false },
    { "arpStepGate",          false, false, false, false },
    { "StereoWidth",          false, false, false, false }, // ids are matched exactly
    { "",                     false, false, false, false },
};
// clang-format on

struct CreativeRangeCase
{
    const char* id;
    // Compared with exact equality, so these literals must match the table's floats to the last
    // bit.
    float start, end, interval, skew, defaultValue;
};

// clang-format off
const CreativeRangeCase creativeRangeCases[] = {
    { "granularMotionDepth",  0.0f,  100.0f,  0.1f,  1.0f,   0.0f },
    { "bitcrusherBits",       1.0f,  16.0f,   1.0f,  1.0f,   16.0f },
    { "bitcrusherDownsample", 1.0f,  64.0f,   1.0f,  0.6f,   1.0f },
    { "ringModFrequency",     0.1f,  5000.0f, 0.1f,  0.35f,  30.0f },
    { "stereoWidth",          0.0f,  200.0f,  0.1f,  1.0f,   100.0f },
    { "monoBassHz",           0.0f,  500.0f,  1.0f,  0.45f,  0.0f },
    { "granularSizeMs",       8.0f,  640.0f,  0.1f,  0.45f,  120.0f },
    { "granularDirection",    0.0f,  3.0f,    1.0f,  1.0f,   0.0f },
    { "granularPitch",        -24.0f, 24.0f,  0.1f,  1.0f,   0.0f },
    { "granularMotionRate",   0.0f,  12.0f,   0.01f, 0.55f,  0.35f },
    { "arpStep7",             -24.0f, 24.0f,  1.0f,  1.0f,   0.0f },
    { "arpRateSyncDiv",       0.0f,  9.0f,    1.0f,  1.0f,   3.0f },
    { "arpRateSyncMode",      0.0f,  1.0f,    1.0f,  1.0f,   1.0f },
};
// clang-format on

using CreativeGetter = bool (*) (const juce::String&, juce::NormalisableRange<float>&, float&);

// Runs one lookup and returns its answer. Taking the getter as a function pointer lets the same
// miss check cover all four lookups.
bool creativeFound (CreativeGetter getter, const juce::String& id)
{
    // Sentinels that match no row in the range table, so a getter that writes its outputs and then
    // returns false is caught.
    juce::NormalisableRange<float> range (-5.0f, 5.0f);
    float defaultValue = -99.0f;
    const auto found = getter (id, range, defaultValue);

    // A miss leaves both outputs alone.
    if (! found)
    {
        EXPECT_TRUE (range.start == -5.0f && range.end == 5.0f && defaultValue == -99.0f) << id;
    }

    return found;
}
} // namespace

TEST (CreativeControlRangesTest, EachLookupSeesItsRows)
{
    for (const auto& c : creativeLookupCases)
    {
        // Names the id in any failure below, since the four flags alone would not tell which row
        // broke.
        SCOPED_TRACE (c.id);
        EXPECT_EQ (creativeFound (getCreativeControlRange, c.id), c.full);
        EXPECT_EQ (creativeFound (getMacroCreativeControlRange, c.id), c.macro);
        EXPECT_EQ (creativeFound (getCreativeFXRange, c.id), c.fx);
        EXPECT_EQ (creativeFound (getCreativeFXDisplayRange, c.id), c.display);
    }
}

TEST (CreativeControlRangesTest, RowsHoldTheirRangesAndDefaults)
{
    for (const auto& c : creativeRangeCases)
    {
        SCOPED_TRACE (c.id);
        // Declared inside the loop so that values from the previous row cannot make a later one
        // pass.
        juce::NormalisableRange<float> range;
        float defaultValue = -1.0f;
        // A missing id ends the whole test here, while a wrong field below is reported and the
        // remaining rows still run.
        ASSERT_TRUE (getCreativeControlRange (c.id, range, defaultValue));
        EXPECT_EQ (range.start, c.start);
        EXPECT_EQ (range.end, c.end);
        EXPECT_EQ (range.interval, c.interval);
        EXPECT_EQ (range.skew, c.skew);
        EXPECT_FALSE (range.symmetricSkew);
        EXPECT_EQ (defaultValue, c.defaultValue);
    }
}

// The grain size default is reachable by several routes, and each must give the table's 120.
// Changing it in one place only makes one of these comparisons fail.
TEST (CreativeControlRangesTest, EveryDefaultOfTheGrainSizeIsTheTables)
{
    juce::NormalisableRange<float> range;
    float tableDefault = -1.0f;
    ASSERT_TRUE (getCreativeControlRange ("granularSizeMs", range, tableDefault));
    EXPECT_FLOAT_EQ (tableDefault, defaultGranularSizeMs);

    // The stored values of a preset without it, the migration and the engine's snapshot.
    EXPECT_DOUBLE_EQ (CreativeFXValues().granularSizeMs, (double) tableDefault);
    juce::ValueTree tree (IDs::PRESET);
    // Constructing the wrapper on an empty tree is what fills in the property read on the next
    // line, so it has to come first. The tree is a shared handle, which is why the value shows up
    // in it.
    PresetParameters preset (tree, 0);
    EXPECT_DOUBLE_EQ ((double) tree[IDs::granularSizeMs], (double) tableDefault);
    EXPECT_FLOAT_EQ (PresetFXParameters().creative.granularSizeMs, tableDefault);
    // With no preset at all the snapshot still carries the table's default.
    EXPECT_FLOAT_EQ (PresetFXParameters::fromPreset (nullptr).creative.granularSizeMs, tableDefault);
    EXPECT_FLOAT_EQ (PresetFXParameters::fromPreset (&preset).creative.granularSizeMs, tableDefault);
}

TEST (CreativeControlRangesTest, SkewedValuesAreStoredAndReadBack)
{
    juce::ValueTree preset ("PRESET");
    // The real value is start + (end - start) * p^(1 / skew). For 0.5 over 1..64 with skew 0.6
    // that is 1 + 63 * 0.315, about 20.84. The row's interval of 1 would give 21 if the setter
    // snapped.
    ASSERT_TRUE (setCreativeFXParameterFromNormalised (preset, "bitcrusherDownsample", 0.5f));

    const auto& stored = preset["bitcrusherDownsample"];
    EXPECT_TRUE (stored.isDouble());
    EXPECT_NEAR ((double) stored, 1.0 + 63.0 * std::pow (0.5, 1.0 / 0.6), 1.0e-4); // about 20.84, not snapped
    EXPECT_NEAR ((double) stored, 20.84, 0.01);

    float value = -1.0f;
    ASSERT_TRUE (readNormalisedParameterValue (preset, "bitcrusherDownsample", value));
    // Reading applies the inverse, ((20.84 - 1) / 63)^0.6, and so returns to 0.5. A snapped value
    // would miss this tolerance.
    EXPECT_NEAR (value, 0.5f, 1.0e-5f);

    // Clamped, and a non-finite value counts as 0.
    ASSERT_TRUE (setCreativeFXParameterFromNormalised (preset, "ringModFrequency", 7.0f));
    // 7.0 is limited to 1.0, which lands on the end of the range.
    EXPECT_NEAR ((double) preset["ringModFrequency"], 5000.0, 1.0e-3);
    ASSERT_TRUE (setCreativeFXParameterFromNormalised (preset, "granularPitch",
                                                       std::numeric_limits<float>::quiet_NaN()));
    // NaN taken as 0 gives the start of -24..24, not its middle.
    EXPECT_DOUBLE_EQ ((double) preset["granularPitch"], -24.0);
    ASSERT_TRUE (setCreativeFXParameterFromNormalised (preset, "arpStep3", 1.0f));
    EXPECT_DOUBLE_EQ ((double) preset["arpStep3"], 24.0);
}

// The setter refuses the sync pair just as it refuses an unknown id or an invalid tree. The full
// table still knows the pair's range.
TEST (CreativeControlRangesTest, TempoSyncPairReachesThePresetOnlyThroughTheFullTable)
{
    juce::ValueTree preset ("PRESET");
    EXPECT_FALSE (setCreativeFXParameterFromNormalised (preset, "arpRateSyncDiv", 1.0f));
    EXPECT_FALSE (setCreativeFXParameterFromNormalised (preset, "notACreativeId", 1.0f));
    EXPECT_FALSE (setCreativeFXParameterFromNormalised ({}, "stereoWidth", 1.0f));
    // Shows that the refused calls returned false without leaving a property behind.
    EXPECT_EQ (preset.getNumProperties(), 0);

    juce::NormalisableRange<float> range;
    float defaultValue = 0.0f;
    ASSERT_TRUE (getCreativeControlRange ("arpRateSyncDiv", range, defaultValue));
    EXPECT_EQ (range.convertFrom0to1 (1.0f), 9.0f);
    EXPECT_FALSE (getMacroCreativeControlRange ("arpRateSyncDiv", range, defaultValue));
}

TEST (CreativeControlRangesTest, ReadBackOfEveryKindOfId)
{
    juce::ValueTree preset ("PRESET");
    float value = -1.0f;

    // Absent: the row's default, 100 of 0..200.
    ASSERT_TRUE (readNormalisedParameterValue (preset, "stereoWidth", value));
    // Nothing is stored yet, so the default is normalised: 100 / 200 = 0.5.
    EXPECT_FLOAT_EQ (value, 0.5f);
    ASSERT_TRUE (readNormalisedParameterValue (preset, "arpRateSyncDiv", value));
    EXPECT_FLOAT_EQ (value, 3.0f / 9.0f);

    // A choice of five stored as 2, by identifier and by display name.
    preset.setProperty (IDs::arpMode, 2, nullptr);
    ASSERT_TRUE (readNormalisedParameterValue (preset, "arpMode", value));
    EXPECT_FLOAT_EQ (value, 0.5f);
    ASSERT_TRUE (readNormalisedParameterValue (preset, "Arp Mode", value));
    EXPECT_FLOAT_EQ (value, 0.5f);

    preset.setProperty (IDs::driveOnOff, true, nullptr);
    ASSERT_TRUE (readNormalisedParameterValue (preset, "driveOnOff", value));
    EXPECT_FLOAT_EQ (value, 1.0f);

    preset.setProperty (IDs::drive, 12.0, nullptr); // 0..24
    ASSERT_TRUE (readNormalisedParameterValue (preset, "drive", value));
    EXPECT_FLOAT_EQ (value, 0.5f);

    preset.setProperty (IDs::toggleHybridMode, true, nullptr);
    ASSERT_TRUE (readNormalisedParameterValue (preset, "toggleHybridMode", value));
    EXPECT_FLOAT_EQ (value, 1.0f);

    ASSERT_TRUE (readNormalisedParameterValue (preset, "veq:display", value));
    EXPECT_FLOAT_EQ (value, 1.0f); // the default all-modules view
    // The test never adds this child itself, yet it exists after the read. Callers must expect
    // that reading a veq id can change the preset tree.
    EXPECT_TRUE (preset.getChildWithName (IDs::visualEQState).isValid());

    // Nothing readable: false, value untouched.
    value = -1.0f;
    // Unlike stereoWidth above, an arp step that is not stored gets no default and counts as
    // unreadable.
    EXPECT_FALSE (readNormalisedParameterValue (preset, "arpStep4", value));
    EXPECT_FALSE (readNormalisedParameterValue (preset, "noSuchParameter", value));
    EXPECT_FALSE (readNormalisedParameterValue (preset, "", value));
    EXPECT_FALSE (readNormalisedParameterValue ({}, "stereoWidth", value));
    EXPECT_FLOAT_EQ (value, -1.0f);
}

// Labels count bands and crossovers from 1 and link ids from 0, so "Band 3 Gain" becomes band:2.
// Five bands exist, hence "Band 6 Gain" gives an empty string, as any unmatched label does.
// Graphic bands are found by frequency text: "1 kHz" is index 5.
TEST (CreativeControlRangesTest, VisualEQRowLabels)
{
    // clang-format off
    const std::pair<const char*, const char*> cases[] = {
        { "Enabled", "veq:enabled" },           { "Display Mode", "veq:display" },
        { "Mode", "veq:display" },              { "Crossover 3", "veq:mb:xover:2" },
        { "Transient Attack Time", "veq:transient:attacktime" },
        { "Band Layout", "veq:graphic:preset" },
        { "Band 3 Gain", "veq:band:2:gain" },   { "Band 1 frequency", "veq:band:0:frequency" },
        { "Band 5 Q", "veq:band:4:q" },         { "Band 6 Gain", "" },
        { "Band 3 Colour", "" },                { "Band 3", "" },
        { "31 Hz", "veq:graphic:0" },           { "1 kHz", "veq:graphic:5" },
        { "16 kHz", "veq:graphic:9" },          { "20 kHz", "" },
        { "enabled", "" },                      { "", "" },
    };
    // clang-format on

    for (const auto& [label, linkID] : cases)
        EXPECT_EQ (visualEQRowToLinkID (label), juce::String (linkID)) << label;
}

// Gains are joined by commas with two decimals, starting at gain0 and stopping at the first
// missing index. The int 0 is formatted like the doubles, as 0.00.
TEST (CreativeControlRangesTest, GraphicGainsText)
{
    juce::ValueTree graphic (IDs::GraphicEQ);
    EXPECT_EQ (formatGraphicEQGains (graphic), "");

    graphic.setProperty ("gain0", -3.5, nullptr);
    graphic.setProperty ("gain1", 0, nullptr);
    graphic.setProperty ("gain3", 6.0, nullptr); // after a gap: not part of the text
    EXPECT_EQ (formatGraphicEQGains (graphic), "-3.50,0.00");
}
