/*
 * Checks the table that ties control ids to engine settings, from three sides. The fixture tests
 * set positions through a processor and read them back. The lookup test runs ids, aliases and word
 * rules through the search functions. The last test compares the range each position spans with
 * that of the parameter table and pins the list of differences, so a change to either table shows
 * up here.
 */
#include "ShellControlMap.h"
#include "ExportedPluginProcessor.h"
#include "ShellIdentity.h"

#include "Parameters/ParameterTables.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using Row = ShellControlMap::Row;
using C = ShellControlMap::Conversion;

/** A processor over a bundle folder of its own, playing a preset with one layer. */
class ShellControlMapFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("control-map-bundle", "");
        folder.createDirectory();
        // Set before the processor is built, so that whatever it looks up from its constructor on
        // meets this empty folder.
        setResourcesFolderOverrideForTesting (folder);

        processor = std::make_unique<ExportedPluginProcessor>();
        juce::ValueTree preset ("PRESET");
        juce::ValueTree layer ("LAYER");
        layer.setProperty ("layerIndex", 0, nullptr);
        preset.appendChild (layer, nullptr);
        ASSERT_TRUE (processor->applyPreset (preset, -1, "USER", -1, -1, {}));
    }

    // The processor goes first, while its folder and the override still exist. GoogleTest also
    // runs this after a failed assertion in SetUp, so the override does not leak into later tests.
    void TearDown() override
    {
        processor.reset();
        setResourcesFolderOverrideForTesting ({});
        folder.deleteRecursively();
    }

    juce::File folder;
    std::unique_ptr<ExportedPluginProcessor> processor;
};

/** The positions a row is tried at: each choice, else a spread over 0..1. */
std::vector<float> positionsOf (const Row& row)
{
    if (row.conversion == C::choice || row.conversion == C::toggle || row.conversion == C::voiceCount)
    {
        // Here n is the number of steps, one less than the number of positions: a toggle gives 0
        // and 1, a voice count 32 positions, and a choice with span 3 gives 0, 1/3, 2/3 and 1. As
        // the divisor, a choice's span must be at least 1.
        const int n = row.conversion == C::toggle ? 1 : row.conversion == C::voiceCount ? 31 : (int) row.span;
        std::vector<float> positions;
        for (int k = 0; k <= n; ++k)
            positions.push_back ((float) k / (float) n);
        return positions;
    }

    return { 0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f };
}

// Where a setting stops inside its span, the last position it reads back.
const std::map<juce::String, float> stopsBeforeTheSpanEnds{
    { "mastergaindb", 0.75f }, // +12 dB
};
} // namespace

TEST_F (ShellControlMapFixture, RowsWithAnInverseReadBackThePositionSet)
{
    int tried = 0;
    for (const auto& row : ShellControlMap::getRows())
    {
        if (row.readBack != ShellControlMap::ReadBack::inverse)
            continue;

        const auto stop = stopsBeforeTheSpanEnds.find (row.id);
        for (const auto position : positionsOf (row))
        {
            processor->setControlValue (row.id, position);
            // Positions past a stop read back as the stop. The master gain spans -24 to 24 dB but
            // stops at +12, which is (12 + 24) / 48 = 0.75, so setting 0.9 or 1 gives 0.75.
            const auto expected =
                stop != stopsBeforeTheSpanEnds.end() ? juce::jmin (position, stop->second) : position;
            // The 0.123 lies off the fixed spread of positions, so a row that just handed this
            // argument back would fail.
            EXPECT_NEAR (processor->getControlValue (row.id, 0.123f), expected, 1.0e-4f)
                << row.id << " at " << position;
            ++tried;
        }
    }
    // Keeps the test from passing with few or no rows, should the readBack filter stop matching.
    EXPECT_GT (tried, 200);
}

TEST_F (ShellControlMapFixture, PercentRowsReadBackPositionsAboveOnePercent)
{
    // At most 1 the stored percent is taken as a fraction already, as the program reads it.
    for (const auto& row : ShellControlMap::getRows())
    {
        if (row.conversion != C::percent)
            continue;

        EXPECT_EQ (row.readBack, ShellControlMap::ReadBack::fraction) << row.id;
        // The positions start above 0.01 because that one stores 1 percent, which would be read as
        // the fraction 1 and come back as the far end.
        for (const auto position : { 0.02f, 0.3f, 0.65f, 1.0f })
        {
            processor->setControlValue (row.id, position);
            EXPECT_NEAR (processor->getControlValue (row.id, 0.123f), position, 1.0e-4f)
                << row.id << " at " << position;
        }
    }
}

TEST (ShellControlMap, EveryIdAndEveryRuleFindsItsRow)
{
    for (const auto& row : ShellControlMap::getRows())
    {
        // Comparing addresses, not contents, makes a clash visible: an id or alias that is caught
        // by another row first fails here.
        EXPECT_EQ (ShellControlMap::findEngineRow (row.id), &row) << row.id;
        for (const auto& alias : juce::StringArray::fromTokens (row.aliases, " ", ""))
            EXPECT_EQ (ShellControlMap::findEngineRow (alias), &row) << alias;
    }

    for (const auto& rule : ShellControlMap::getWordRules())
        EXPECT_NE (ShellControlMap::findRow (rule.target), nullptr) << rule.words;

    // The word pairs, in their order: the first rule that holds wins.
    const std::pair<const char*, const char*> pairs[] = {
        { "fxdelaytime", "delaytimemsec" },
        { "delayrate", "delaytimemsec" },
        { "mydelaymixtime", "delaymix" },
        { "distortionmix", "distfiltergain" },
        { "reverbdecaytime", "reverbsize" },
        { "bitcrusherbitdepth", "bitcrusherbits" },
        { "bitcrusher16bits", "bitcrusherbits" },
        { "granularmotionratehz", "granularmotionrate" },
        { "monopolymode", "synthmode" },
        { "portamentotime", "glidetime" },
        { "arpstep12", "arpstep" },
        { "stereo_width", "stereowidth" },
    };
    for (const auto& [id, target] : pairs)
    {
        const auto* row = ShellControlMap::findEngineRow (juce::String (id).removeCharacters ("_"));
        // Stops the test at a missing row, as the next line reads through the pointer.
        ASSERT_NE (row, nullptr) << id;
        EXPECT_STREQ (row->id, target) << id;
    }
    // An id that fits no row or rule gives nullptr, not some default row, and so does an empty
    // one.
    EXPECT_EQ (ShellControlMap::findEngineRow ("outputgain"), nullptr);
    EXPECT_EQ (ShellControlMap::findEngineRow (""), nullptr);
}

// The rows whose position spans another range than the parameter table gives their property;
// the plug-in's own range is the one its controls move through.
TEST (ShellControlMap, SpansThatDifferFromTheParameterTable)
{
    const std::map<juce::String, juce::Range<float>> expected{
        { "arpspeed", { 0.25f, 16.0f } },
        { "arpswing", { 0.0f, 10.0f } },
        { "chorusrate", { 0.05f, 5.0f } },
        { "compressorattack", { 0.1f, 200.0f } },
        { "compressormakeup", { 0.0f, 24.0f } },
        { "compressorratio", { 1.0f, 20.0f } },
        { "compressorrelease", { 10.0f, 1000.0f } },
        { "compressorthreshold", { -60.0f, 0.0f } },
        { "delaytimemsec", { 1.0f, 2000.0f } },
        { "distfiltergain", { 0.0f, 100.0f } },
        { "distinputgain", { -24.0f, 24.0f } },
        { "distoutputgain", { -24.0f, 24.0f } },
        { "eqhighfc", { 20.0f, 20000.0f } },
        { "eqhighgain", { -24.0f, 24.0f } },
        { "eqhighq", { 0.1f, 10.0f } },
        { "eqlowfc", { 20.0f, 20000.0f } },
        { "eqlowgain", { -24.0f, 24.0f } },
        { "eqlowq", { 0.1f, 10.0f } },
        { "eqmidfc", { 20.0f, 20000.0f } },
        { "eqmidgain", { -24.0f, 24.0f } },
        { "eqmidq", { 0.1f, 10.0f } },
        { "glidetime", { 0.0f, 5.0f } },
        { "lforate", { 0.05f, 20.0f } },
        { "mastergaindb", { -24.0f, 24.0f } },
        { "phaserfeedback", { 0.0f, 100.0f } },
        { "phaserrate", { 0.05f, 5.0f } },
        { "synthdetune", { -24.0f, 24.0f } },
    };

    std::map<juce::String, juce::Range<float>> differing;
    int spans = 0;
    for (const auto& row : ShellControlMap::getRows())
    {
        // Choices, toggles and voice counts are left out, since their positions count steps
        // instead of spanning a range of values.
        const bool spansARange = row.conversion == C::frequency || row.conversion == C::plusMinus24 ||
                                 row.conversion == C::percent || row.conversion == C::span ||
                                 row.conversion == C::scale || row.conversion == C::tenths;
        if (! spansARange || row.property == nullptr)
            continue;

        const int index = findParameterIndexForId (*row.property);
        // A property the parameter table does not know has no range to compare with. Such rows are
        // skipped before the count, so it covers just the rows compared.
        if (index < 0)
            continue;

        ++spans;
        const auto& table = getParameterRange (index);
        const auto own = ShellControlMap::positionRange (row);
        if (std::abs (own.getStart() - table.start) > 1.0e-3f ||
            std::abs (own.getEnd() - table.end) > 1.0e-3f)
            differing[row.id] = own;
    }

    // Of the 47 rows compared, the 27 listed above differ and the other 20 agree with the table. A
    // new row that spans a range changes this number, and the list too if its range differs.
    EXPECT_EQ (spans, 47);
    ASSERT_EQ (differing.size(), expected.size());
    for (const auto& [id, range] : expected)
    {
        // Equal sizes plus this check make the two sets of ids the same. It also has to come
        // before differing[id], which would insert an empty range for a missing id.
        ASSERT_EQ (differing.count (id), 1u) << id;
        EXPECT_NEAR (differing[id].getStart(), range.getStart(), 1.0e-4f) << id;
        EXPECT_NEAR (differing[id].getEnd(), range.getEnd(), 1.0e-3f) << id;
    }
}
