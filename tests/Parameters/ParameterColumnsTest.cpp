/*
 * Pins the default, unit and category columns of the parameter table against values written out by
 * hand. Constant row arrays feed the first two tests, which turn an identifier into an index with
 * findParameterIndexForId and then read the columns through getters that take that index. The
 * third test compares the defaults with a freshly built preset, and the last one covers lookups
 * that miss, category queries and indices outside the table.
 */
#include <gtest/gtest.h>

#include "Parameters/CreativeControlRanges.h"
#include "Parameters/DefaultTrees.h"
#include "Parameters/ParameterTables.h"

// The default, unit and category columns of the parameter table.

namespace
{
// Keyed by identifier, not index: the index is looked up at run time, so a row here survives a
// reordering of the table.
struct ColumnRow
{
    const char* identifier;
    float defaultValue;
    const char* unit;
    ParameterCategory category;
};

// A sample, not the full table. It includes rows in category none, such as fmOperator1Level, which
// a category query does not return.
const ColumnRow pinnedRows[] = {
    { "synthMode", 1.0f, "", ParameterCategory::voicesAndPitch },
    { "decay", 0.6f, "", ParameterCategory::envelope },
    { "chorusRate", 0.25f, "Hz", ParameterCategory::modulation },
    { "phaserFeedback", 58.0f, "%", ParameterCategory::modulation },
    { "delayTimeMSec", 500.0f, "mSecs", ParameterCategory::timeAndSpace },
    { "delayDivision", 4.0f, "", ParameterCategory::timeAndSpace },
    { "eqLowQ", 0.707f, "", ParameterCategory::eq },
    { "visualEQEnabled", 0.0f, "", ParameterCategory::eq },
    { "compressorThreshold", -20.0f, "dB", ParameterCategory::dynamics },
    { "compressorKnee", 0.6f, "dB", ParameterCategory::dynamics },
    { "compressorAttack", 15.0f, "ms", ParameterCategory::dynamics },
    { "flangerDelay", 0.1f, "", ParameterCategory::modulation },
    { "limiterOnOff", 0.0f, "", ParameterCategory::output },
    { "expanderRatio", 0.0f, "", ParameterCategory::dynamics },
    { "fmOperator1Level", 0.0f, "", ParameterCategory::none },
    { "flangerPhase", 0.0f, "", ParameterCategory::none },
    { "midiMonitor", 0.0f, "", ParameterCategory::none },
};

struct SuffixRow
{
    const char* property;
    const char* suffix;
};

// Every property of the FX parameter panel's sections that live on the preset node
// and take their range from the parameter table, with the suffix the panel shows.
const SuffixRow tableSuffixes[] = {
    { "driveOnOff", "" },
    { "drive", "dB" },
    { "filterType", "" },
    { "filterSlope", "" },
    { "filterCutoff", "Hz" },
    { "chorusMix", "%" },
    { "chorusRate", "Hz" },
    { "chorusDepth", "%" },
    { "phaserMix", "%" },
    { "phaserRate", "Hz" },
    { "phaserDepth", "%" },
    { "phaserFeedback", "%" },
    { "phaserCenterFreq", "Hz" },
    { "delayMix", "%" },
    { "delayTimeMSec", "mSecs" },
    { "delayFeedbackPct", "%" },
    { "delaySync", "" },
    { "delayDivision", "" },
    { "reverbMix", "%" },
    { "reverbSize", "%" },
    { "reverbDamping", "%" },
    { "convReverbIR", "" },
    { "convReverbMix", "%" },
    { "eqLowFc", "Hz" },
    { "eqLowGain", "dB" },
    { "eqLowQ", "" },
    { "eqMidFc", "Hz" },
    { "eqMidGain", "dB" },
    { "eqMidQ", "" },
    { "eqHighFc", "Hz" },
    { "eqHighGain", "dB" },
    { "eqHighQ", "" },
    { "visualEQEnabled", "" },
    { "distInputGain", "dB" },
    { "distOutputGain", "dB" },
    { "distFilterFrequency", "Hz" },
    { "distFilterGain", "dB" },
    { "limiterOnOff", "" },
    { "compressorThreshold", "dB" },
    { "compressorRatio", "" },
    { "compressorKnee", "dB" },
    { "compressorAttack", "ms" },
    { "compressorRelease", "ms" },
    { "compressorMakeup", "dB" },
    { "compressorMix", "%" },
    { "gain", "dB" },
};

// The panel's creative sections: their rows live in the creative-control table.
const SuffixRow creativeSuffixes[] = {
    { "bitcrusherMix", "%" }, { "bitcrusherBits", "" },     { "bitcrusherDownsample", "x" },
    { "ringModMix", "%" },    { "ringModFrequency", "Hz" }, { "ringModDepth", "%" },
    { "shimmerMix", "%" },    { "shimmerSize", "%" },       { "shimmerFeedback", "%" },
    { "stereoWidth", "%" },   { "monoBassHz", "Hz" },
};
} // namespace

TEST (ParameterColumns, PinnedRows)
{
    for (const auto& row : pinnedRows)
    {
        SCOPED_TRACE (row.identifier);
        const auto index = findParameterIndexForId (juce::Identifier (row.identifier));
        // A miss gives -1. The fatal assertion then leaves the whole test, so the getters below
        // never see that index and later rows go unchecked.
        ASSERT_GE (index, 0);
        EXPECT_EQ (getParameterIdentifier (index).toString(), row.identifier);
        // Exact comparison is fine while the table holds the same float constant, such as 0.707f
        // for eqLowQ; a computed default could differ in its last bit.
        EXPECT_EQ (getParameterDefault (index), row.defaultValue);
        EXPECT_EQ (getParameterUnit (index), juce::String (row.unit));
        EXPECT_EQ (getParameterCategory (index), row.category);
    }
}

TEST (ParameterColumns, EveryFXPanelPropertyHasARowWithItsSuffix)
{
    for (const auto& row : tableSuffixes)
    {
        SCOPED_TRACE (row.property);
        const auto index = findParameterIndexForId (juce::Identifier (row.property));
        ASSERT_GE (index, 0);
        // Indices from kPresetParameterCount upwards are real rows too, but they are not preset
        // parameters, so finding the identifier is not enough.
        ASSERT_LT (index, kPresetParameterCount);
        EXPECT_EQ (getParameterUnit (index), juce::String (row.suffix));
        EXPECT_FALSE (getParameterUnit (index).startsWithChar (' '));
    }

    for (const auto& row : creativeSuffixes)
    {
        SCOPED_TRACE (row.property);
        // The call needs both out-parameters, but only its success and the unit are checked here.
        juce::NormalisableRange<float> range;
        float defaultValue = 0.0f;
        ASSERT_TRUE (getCreativeControlRange (row.property, range, defaultValue));
        EXPECT_EQ (getCreativeControlUnit (row.property), juce::String (row.suffix));
    }

    // chorusMix has the unit % in the parameter table, yet this lookup gives an empty string
    // because it covers the creative controls alone.
    EXPECT_TRUE (getCreativeControlUnit ("chorusMix").isEmpty());
    EXPECT_TRUE (getCreativeControlUnit ({}).isEmpty());
}

TEST (ParameterColumns, DefaultsAreWhatANewPresetHolds)
{
    const auto preset = createDefaultPresetState ("P");
    int compared = 0;

    for (int i = 0; i < kPresetParameterCount; ++i)
    {
        const auto& id = getParameterIdentifier (i);

        // A preset parameter may be absent from the default preset. Skipping it is harmless only
        // because the count after the loop is pinned.
        if (! preset.hasProperty (id))
            continue;

        SCOPED_TRACE (id.toString());
        // Stored as the float constant widened, as saved projects hold it.
        EXPECT_EQ (static_cast<double> (preset[id]), static_cast<double> (getParameterDefault (i)));
        ++compared;
    }

    // Fails when a property drops out of the preset or a further table parameter joins it, so
    // change the number together with the default tree.
    EXPECT_EQ (compared, 72); // the preset's 74 properties less presetName and arpEnabled
}

TEST (ParameterColumns, LookupByIdAndCategories)
{
    EXPECT_EQ (findParameterIndexForId (juce::Identifier ("synthMode")), 0);
    EXPECT_EQ (findParameterIndexForId (juce::Identifier ("midiMonitor")), 183);
    EXPECT_EQ (findParameterIndexForId (juce::Identifier ("Synth Mode")), -1); // display names are not ids
    // A creative control: it has a range and a unit in its own table, but no index in this one.
    EXPECT_EQ (findParameterIndexForId (juce::Identifier ("bitcrusherMix")), -1);
    EXPECT_EQ (findParameterIndexForId (juce::Identifier()), -1);

    // Array equality includes order, so the indices must come back ascending: gain at 48, then
    // limiterOnOff at 49.
    EXPECT_EQ (getParameterIndicesInCategory (ParameterCategory::output), (juce::Array<int>{ 48, 49 }));
    EXPECT_EQ (getParameterIndicesInCategory (ParameterCategory::voicesAndPitch),
               (juce::Array<int>{ 0, 1, 2, 3 }));
    // Rows with category none do exist, but asking for them gives an empty list.
    EXPECT_TRUE (getParameterIndicesInCategory (ParameterCategory::none).isEmpty());

    EXPECT_EQ (getParameterCategoryName (ParameterCategory::timeAndSpace), juce::String ("Time & Space"));
    EXPECT_EQ (getParameterCategoryName (ParameterCategory::driveAndDistortion),
               juce::String ("Drive & Distortion"));
    EXPECT_TRUE (getParameterCategoryName (ParameterCategory::none).isEmpty());

    // Indices on either side of the table give neutral values: -1 lies before the first row and
    // kParameterCount is the first one past the end.
    EXPECT_EQ (getParameterDefault (-1), 0.0f);
    EXPECT_TRUE (getParameterUnit (kParameterCount).isEmpty());
    EXPECT_EQ (getParameterCategory (kParameterCount), ParameterCategory::none);
}
