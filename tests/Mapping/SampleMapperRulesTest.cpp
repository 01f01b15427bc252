/*
 * Checks free functions on plain data: whether a name or path counts as a drum, how root notes
 * divide the keyboard into zones, and how a preset tree goes back to dry settings. The first three
 * tests are tables or direct calls with independent rows. The two reset tests start from one wet
 * preset builder; one compares the result with a stored XML file, the other follows undo, redo and
 * trees of other types. The undo manager is one shared instance, so the undo test clears its
 * history before and after.
 */
#include "Mapping/SampleMapperRules.h"

#include "TestPaths.h"

#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <gtest/gtest.h>

TEST (SampleMapperRules, DrumNamesByPhraseTokenPrefixAndWord)
{
    struct Case
    {
        const char* text;
        bool drum;
    };

    // Rows that look alike mark the borders of the rule: "ch1" is a drum but "c1" and "Chord Pad"
    // are not, and "808kick" counts while "808 Bass" does not. Prefixes match inside longer words,
    // so "Tomato" and "Rider" are expected to count.
    const Case cases[] = {
        { "Kick_01", true },     { "ch1", true },
        { "Chord Pad", false },  { "Tomato", true },
        { "Loop_Guitar", true }, { "808 Bass", false },
        { "Open-Hat", true },    { "909snare", true },
        { "808kick", true },     { "HI HAT closed", true },
        { "my high hat", true }, { "Closed Hat 2", true },
        { "BD", true },          { "sd12", true },
        { "ohh", true },         { "Piano C4", false },
        { "stems/vox", true },   { "Percussion", true },
        { "", false },           { "  \t\r\n", false },
        { "hh2", true },         { "o", false },
        { "Tambourine", true },  { "Bass_Loop", true },
        { "Violin", false },     { "Rider", true },
        { "oh9", true },         { "c1", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isDrumLikeName (c.text), c.drum) << c.text;
}

TEST (SampleMapperRules, DrumSamplesAreFoundByNameThenStemThenFolder)
{
    EXPECT_TRUE (isDrumLikeSample ("Kick.wav", ""));
    // Neither "Piano" nor the folder "Pad" is a drum name, so the stem Snare_Hard has to decide.
    EXPECT_TRUE (isDrumLikeSample ("Piano.wav", "/samples/Pad/Snare_Hard.wav"));
    EXPECT_TRUE (isDrumLikeSample ("a.wav", "/samples/Drums/a.wav"));
    EXPECT_TRUE (isDrumLikeSample ("a.wav", "C:\\Library\\Perc\\a.wav"));
    EXPECT_FALSE (isDrumLikeSample ("Pad.wav", "/samples/Strings/Pad.wav"));
    // Only the holding folder counts, not the ones above it.
    EXPECT_FALSE (isDrumLikeSample ("Pad.wav", "/Drums/Strings/Pad.wav"));
    EXPECT_FALSE (isDrumLikeSample ("Pad", ""));
}

TEST (SampleMapperRules, MelodicZonesSplitAtTheMidpointsBetweenRoots)
{
    using Pairs = std::vector<std::pair<int, int>>;

    struct Case
    {
        const char* name;
        Pairs input;
        std::vector<std::array<int, 4>> zones; // sample, root, start, end
    };

    // Two neighbouring roots meet at their midpoint, which belongs to the lower one: 48 and 60
    // give 54, so the next zone starts at 55. The outer zones reach 0 and 127. With equal roots
    // the upper zone starts on the root, not one above it, so two samples on 60 get 0 to 60 and 60
    // to 127 and share that key.
    const Case cases[] = {
        { "three roots",
          { { 0, 60 }, { 1, 48 }, { 2, 72 } },
          { { 1, 48, 0, 54 }, { 0, 60, 55, 66 }, { 2, 72, 67, 127 } } },
        { "equal roots by index", { { 1, 60 }, { 0, 60 } }, { { 0, 60, 0, 60 }, { 1, 60, 60, 127 } } },
        { "single", { { 3, 40 } }, { { 3, 40, 0, 127 } } },
        { "none", {}, {} },
        { "neighbours one apart", { { 0, 60 }, { 1, 61 } }, { { 0, 60, 0, 60 }, { 1, 61, 61, 127 } } },
        { "three on one key",
          { { 0, 10 }, { 1, 10 }, { 2, 10 } },
          { { 0, 10, 0, 10 }, { 1, 10, 10, 10 }, { 2, 10, 10, 127 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto zones = computeAutoMapZones (c.input);
        // The loop below indexes both lists by the same counter, so a differing size has to end
        // the test here.
        ASSERT_EQ (zones.size(), c.zones.size());

        for (size_t i = 0; i < zones.size(); ++i)
        {
            EXPECT_EQ (zones[i].sampleIndex, c.zones[i][0]);
            EXPECT_EQ (zones[i].rootNote, c.zones[i][1]);
            EXPECT_EQ (zones[i].keyStart, c.zones[i][2]);
            EXPECT_EQ (zones[i].keyEnd, c.zones[i][3]);
        }
    }
}

namespace
{
/** A wet preset with a visual EQ whose second band lacks makeupGain and a layer that must stay. */
juce::ValueTree sampleMapperWetPreset()
{
    juce::ValueTree preset (IDs::PRESET);
    // No undo manager is passed while building, so the undo test's transaction holds the reset
    // alone.
    preset.setProperty (IDs::presetName, "Wet", nullptr);
    preset.setProperty (IDs::reverbMix, 0.8, nullptr);
    preset.setProperty (IDs::synthEnabled, true, nullptr);
    preset.setProperty (IDs::toggleHybridMode, true, nullptr);

    juce::ValueTree layer (IDs::LAYER);
    layer.setProperty (IDs::layerName, "Keep", nullptr);
    preset.appendChild (layer, nullptr);

    juce::ValueTree eq (IDs::visualEQState);
    eq.setProperty (IDs::enabled, true, nullptr);
    juce::ValueTree first ("Band");
    // This band has each property the test looks at, the second just a gain, which shows whether
    // the reset adds properties a band lacked.
    first.setProperty (IDs::enabled, true, nullptr);
    first.setProperty (IDs::bandEnabled, true, nullptr);
    first.setProperty (IDs::gain, 6.0, nullptr);
    first.setProperty (IDs::makeupGain, 2.0, nullptr);
    first.setProperty (IDs::frequency, 300.0, nullptr);
    juce::ValueTree second ("Band");
    second.setProperty (IDs::gain, -3.0, nullptr);
    eq.appendChild (first, nullptr);
    eq.appendChild (second, nullptr);
    preset.appendChild (eq, nullptr);
    return preset;
}
} // namespace

TEST (SampleMapperRules, DryResetMatchesTheGoldenFile)
{
    auto preset = sampleMapperWetPreset();
    resetSampleMapperFXTree (preset, nullptr);

    const auto golden = juce::File (KAVRINO_FIXTURES_DIR "/Mapping/dry_reset_preset.xml");
    ASSERT_TRUE (golden.existsAsFile());
    // The comparison is on text, so property order and number formatting count as well as the
    // values.
    EXPECT_EQ (preset.toXmlString(), golden.loadFileAsString());

    // The stored types: booleans, integers and doubles, the single-precision constants widened.
    EXPECT_TRUE (preset[IDs::synthEnabled].isBool());
    EXPECT_TRUE (preset[IDs::filterType].isInt());
    EXPECT_TRUE (preset[IDs::filterCutoff].isDouble());
    // 0.707f widened to double differs from the double 0.707, so the expected value is widened the
    // same way.
    EXPECT_EQ ((double) preset[IDs::eqMidQ], (double) 0.707f);
    EXPECT_EQ ((double) preset[IDs::compressorKnee], (double) 0.6f);
    EXPECT_EQ ((double) preset[IDs::granularMotionRate], (double) 0.35f);

    auto second = preset.getChildWithName (IDs::visualEQState).getChild (1);
    EXPECT_FALSE (second.hasProperty (IDs::makeupGain));
    EXPECT_FALSE (second.hasProperty (IDs::enabled));
    EXPECT_EQ ((double) second[IDs::gain], 0.0);
}

TEST (SampleMapperRules, DryResetIsOneUndoStepAndLeavesOtherTreesAlone)
{
    auto* undo = KUndoManager::getInstance();
    undo->clearUndoHistory();

    auto preset = sampleMapperWetPreset();
    // Without this child the reset has to create it, and the undo has to take it out again.
    preset.removeChild (preset.getChildWithName (IDs::visualEQState), nullptr);
    // A ValueTree is a handle to shared data, so a plain assignment would change along with the
    // preset.
    const auto before = preset.createCopy();

    undo->beginNewTransaction ("Reset Sample Mapper FX");
    resetSampleMapperFXTree (preset, undo);
    EXPECT_EQ ((double) preset[IDs::reverbMix], 0.0);
    EXPECT_TRUE (preset.getChildWithName (IDs::visualEQState).isValid());

    EXPECT_EQ (undo->getNumActionsInCurrentTransaction() > 0, true);
    ASSERT_TRUE (undo->undo());
    EXPECT_TRUE (preset.isEquivalentTo (before));
    // Nothing is left after a single undo, which shows that the whole reset was one step.
    EXPECT_FALSE (undo->canUndo());
    ASSERT_TRUE (undo->redo());
    EXPECT_EQ ((double) preset[IDs::reverbMix], 0.0);

    for (const auto& type : { IDs::LAYER, IDs::SAMPLE, IDs::INSTRUMENT })
    {
        juce::ValueTree other (type);
        other.setProperty (IDs::reverbMix, 0.5, nullptr);
        const auto copy = other.createCopy();
        resetSampleMapperFXTree (other, nullptr);
        EXPECT_TRUE (other.isEquivalentTo (copy)) << type.toString();
    }

    juce::ValueTree invalid;
    resetSampleMapperFXTree (invalid, nullptr);
    EXPECT_FALSE (invalid.isValid());

    undo->clearUndoHistory();
}
