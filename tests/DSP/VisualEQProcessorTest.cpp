/*
 * Checks how the visual EQ section turns a juce::ValueTree into settings and what the configured
 * processor then does to audio. The first group of tests builds small trees, sends them through
 * the free reader functions or through a whole processor, and compares the parsed values, the held
 * values, the module flags and the mode. The second group runs tones, noise and silence through
 * process and looks at level, spectrum taps, sample rates and snapshots. Processors are prepared
 * first and given their state afterwards; a test that edits the tree later calls readSettings
 * again to hand the change over. Each test builds its own state and processors, so none relies on
 * another having run.
 */
#include "DSP/VisualEQProcessor.h"
#include "DSP/VisualEQSettings.h"
#include "DefaultBandChecks.h"
#include "ToneMeasurement.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

using namespace Kavrino::DSP;

namespace
{
using ToneMeasurement::twoPi;

const juce::Identifier visualEQStateType{ "visualEQState" };

juce::ValueTree makeState() { return juce::ValueTree (visualEQStateType); }

/** Appends a child of a type with properties given as name/value pairs. */
juce::ValueTree addChild (juce::ValueTree parent, const char* type,
                          std::initializer_list<std::pair<const char*, juce::var>> properties = {})
{
    // The nullptr passed to setProperty and appendChild is the undo manager, so these edits are
    // not undoable.
    juce::ValueTree child (type);
    for (const auto& p : properties)
        child.setProperty (p.first, p.second, nullptr);
    parent.appendChild (child, nullptr);
    // A ValueTree is a handle to shared data, so the returned child is the node now inside the
    // parent. Callers use this to nest calls or to add bands after the parent node is already in
    // the state.
    return child;
}

/** The gain in dB of channel 0 for a steady sine through the processor. */
double measureGainDb (VisualEQProcessor& processor, double sampleRate, double frequency,
                      float amplitude = 0.25f)
{
    // The measuring helper drives the processor through this callback, block by block, and the
    // processor keeps its filter states from whatever ran before. Only the left result is used,
    // which is channel 0.
    return ToneMeasurement::measureTone ([&] (juce::AudioBuffer<float>& b) { processor.process (b); },
                                         sampleRate, frequency, amplitude)
        .left;
}

// Gives a processor that is ready to run. The rate is set before the state is read, so limits that
// depend on the rate, such as the highest dynamic band frequency, are applied for the rate the
// test asked for.
std::unique_ptr<VisualEQProcessor> makeProcessor (const juce::ValueTree& state, double rate = 48000.0)
{
    auto processor = std::make_unique<VisualEQProcessor>();
    processor->prepare (rate, 256);
    processor->readSettings (state);
    return processor;
}

/** A state whose parametric EQ is one +6 dB bell at 1 kHz and whose graphic EQ (10 bands) gives
    its 1 kHz band the gain asked for. */
juce::ValueTree makeBoostingState (int displayMode, double graphicGainDb = 6.0)
{
    auto state = makeState();
    state.setProperty ("displayMode", displayMode, nullptr);
    auto parametric = addChild (state, "ParametricEQ");
    addChild (parametric, "Band", { { "type", 0 }, { "frequency", 1000.0 }, { "gain", 6.0 }, { "q", 1.0 } });
    // Five zeros come before the gain, so it lands on index 5 of the ten bands, the 1 kHz one.
    // With the default of 6.0 both equalisers boost the same frequency by the same amount, and a
    // test can tell them apart by passing another gain.
    addChild (state, "GraphicEQ",
              { { "preset", 0 }, { "gains", "0,0,0,0,0," + juce::String (graphicGainDb) + ",0,0,0,0" } });
    return state;
}
} // namespace

//==============================================================================
TEST (VisualEQSettings, MissingParametricNodeGivesTheDefaultBands)
{
    // The state has no children at all, so each value checked below is a fallback: five parametric
    // bands, a ten-band graphic EQ that is switched off, mode 0, and the section and its spectrum
    // switched on.
    auto processor = makeProcessor (makeState());

    const auto bands = processor->getParametricBandsSnapshot();
    ASSERT_EQ (bands.size(), 5);
    expectDefaultParametricBands (bands);

    const auto flags = processor->getModuleFlags();
    EXPECT_TRUE (flags.parametricOn);
    EXPECT_FALSE (flags.graphicOn);
    EXPECT_FALSE (flags.dynamicOn);
    EXPECT_FALSE (flags.multibandOn);
    EXPECT_FALSE (flags.transientOn);
    EXPECT_TRUE (flags.spectrumOn);
    EXPECT_TRUE (processor->isEnabled());
    EXPECT_EQ (processor->getMode(), 0);
    EXPECT_EQ (processor->getGraphicEQ().getNumBands(), 10);
}

// Each case puts one Band with the given properties into a ParametricEQ node and states the whole
// band expected back. An empty Band gives an enabled type 0 at 1000 Hz, 0 dB and Q 1. Where both
// names are present, type 2 wins over bandType 4; bandType counts when type is absent. A number
// stored as text, such as "3", is converted.
TEST (VisualEQSettings, ParametricBandsReadWithTheirFallbacks)
{
    struct Case
    {
        // An initializer_list only refers to its elements. They live as long as the local cases
        // array here, but copying a Case elsewhere would not copy them.
        std::initializer_list<std::pair<const char*, juce::var>> properties;
        bool enabled;
        int type;
        float frequency;
        float gain;
        float q;
    };

    const Case cases[] = {
        { {}, true, 0, 1000.0f, 0.0f, 1.0f },
        { { { "enabled", false }, { "bandEnabled", true } }, false, 0, 1000.0f, 0.0f, 1.0f },
        { { { "bandEnabled", false } }, false, 0, 1000.0f, 0.0f, 1.0f },
        { { { "type", 2 }, { "bandType", 4 } }, true, 2, 1000.0f, 0.0f, 1.0f },
        { { { "bandType", 6 } }, true, 6, 1000.0f, 0.0f, 1.0f },
        { { { "type", "3" } }, true, 3, 1000.0f, 0.0f, 1.0f },
        { { { "frequency", 440.5 }, { "gain", -4.5 }, { "q", 2.5 } }, true, 0, 440.5f, -4.5f, 2.5f },
    };

    for (const auto& c : cases)
    {
        auto node = juce::ValueTree ("ParametricEQ");
        // The reader must skip children of another type. If it did not, the size check below would
        // see two bands, and the first would carry the 9 dB gain.
        addChild (node, "NotABand", { { "gain", 9.0 } });
        addChild (node, "Band", c.properties);

        const auto bands = readParametricEQBands (node);
        // The fatal ASSERT form leaves the test when the size is wrong, so the indexing that
        // follows never reaches past the end.
        ASSERT_EQ (bands.size(), 1);
        EXPECT_EQ (bands[0].enabled, c.enabled);
        EXPECT_EQ (bands[0].type, c.type);
        EXPECT_EQ (bands[0].frequency, c.frequency);
        EXPECT_EQ (bands[0].gain, c.gain);
        EXPECT_EQ (bands[0].q, c.q);
    }

    // Bands past the EQ's capacity are ignored.
    juce::ValueTree many ("ParametricEQ");
    // Each band carries its index in its frequency, so the check can show that the first maxBands
    // are kept in order: the last one kept has index maxBands - 1 and therefore 100 + maxBands - 1
    // Hz.
    for (int i = 0; i < ParametricEQ::maxBands + 8; ++i)
        addChild (many, "Band", { { "frequency", 100.0 + i } });
    const auto capped = readParametricEQBands (many);
    ASSERT_EQ (capped.size(), ParametricEQ::maxBands);
    EXPECT_EQ (capped[ParametricEQ::maxBands - 1].frequency, 100.0f + (float) ParametricEQ::maxBands - 1.0f);

    // Out-of-range values are held by the EQ, not by the reader.
    auto state = makeState();
    auto parametric = addChild (state, "ParametricEQ");
    addChild (parametric, "Band", { { "frequency", 5.0 }, { "gain", 99.0 }, { "q", 0.0 } });
    // The reader hands 5 Hz on untouched. Only the snapshot from a processor shows the limits: 5
    // Hz becomes 20 Hz, 99 dB becomes 60 dB and a Q of 0 becomes 0.1.
    EXPECT_EQ (readParametricEQBands (parametric)[0].frequency, 5.0f);

    const auto held = makeProcessor (state)->getParametricBandsSnapshot();
    ASSERT_EQ (held.size(), 1);
    EXPECT_EQ (held[0].frequency, 20.0f);
    EXPECT_EQ (held[0].gain, 60.0f);
    EXPECT_EQ (held[0].q, 0.1f);
}

// Gains have two sources. If gain0 exists the numbered properties are used, up to the first
// missing number, and the text is ignored; otherwise the comma-separated text is read. So gain0
// with gain2 gives just one gain, and gain1 without gain0 leaves the text "1,2,3" in force.
TEST (VisualEQSettings, GraphicGainsComeFromTheNumberedGainsOrTheText)
{
    struct Case
    {
        std::initializer_list<std::pair<const char*, juce::var>> properties;
        int layout;
        std::vector<float> gains;
    };

    // In the text, empty entries are dropped and do not hold a place: "1.5,,-3" gives two gains,
    // not three with a zero between. An entry that is not a number still counts, as 0, so ",abc,
    // 2.5 ," gives 0 and 2.5, with the spaces around 2.5 ignored.
    const Case cases[] = {
        { {}, 0, {} },
        { { { "preset", 2 }, { "gains", "1.5,,-3" } }, 2, { 1.5f, -3.0f } },
        { { { "gains", "1,2,3" }, { "gain0", 4.0 }, { "gain1", 5.0 } }, 0, { 4.0f, 5.0f } },
        { { { "gains", "1,2,3" }, { "gain1", 5.0 } }, 0, { 1.0f, 2.0f, 3.0f } },
        { { { "gains", "1,2,3" }, { "gain0", -2.0 }, { "gain2", 5.0 } }, 0, { -2.0f } },
        { { { "gains", ",abc, 2.5 ," } }, 0, { 0.0f, 2.5f } },
        { { { "preset", 1 }, { "gains", "7" } }, 1, { 7.0f } },
    };

    for (const auto& c : cases)
    {
        juce::ValueTree node ("GraphicEQ");
        for (const auto& p : c.properties)
            node.setProperty (p.first, p.second, nullptr);

        const auto settings = readGraphicEQSettings (node);
        EXPECT_EQ (settings.layout, c.layout);
        ASSERT_EQ (settings.gains.size(), (int) c.gains.size());
        for (int i = 0; i < settings.gains.size(); ++i)
            EXPECT_EQ (settings.gains[i], c.gains[(size_t) i]) << "gain " << i;
    }

    // The numbered walk stops after gain30.
    juce::ValueTree many ("GraphicEQ");
    // Forty properties are written, gain0 to gain39, each holding its own index. Reading 31 of
    // them means the last value is 30, from gain30.
    for (int i = 0; i < 40; ++i)
        many.setProperty ("gain" + juce::String (i), (double) i, nullptr);
    const auto settings = readGraphicEQSettings (many);
    ASSERT_EQ (settings.gains.size(), 31);
    EXPECT_EQ (settings.gains[30], 30.0f);
}

// Follows one processor through several layout changes, so each step starts from the band count
// the previous one left. That history matters, because whether the bands are rebuilt depends on
// the count before the change as well as on the new preset.
TEST (VisualEQSettings, GraphicLayoutChangesRebuildTheBandsThenApplyTheGains)
{
    auto state = makeState();
    auto graphic = addChild (state, "GraphicEQ", { { "preset", 0 }, { "gains", "1,2,3,4,5,6,7,8,9,10" } });
    auto processor = makeProcessor (state);

    ASSERT_EQ (processor->getGraphicEQ().getNumBands(), 10);
    EXPECT_TRUE (processor->getModuleFlags().graphicOn);

    graphic.setProperty ("preset", 2, nullptr);
    processor->readSettings (state);

    const auto bands = processor->getGraphicBandsSnapshot();
    ASSERT_EQ (bands.size(), 31);
    // The text still holds ten gains after the change to 31 bands. They fill bands 0 to 9 with 1
    // to 10 dB, and the remaining 21 bands stay at 0 dB.
    for (int i = 0; i < 31; ++i)
        EXPECT_EQ (bands[i].gain, i < 10 ? (float) (i + 1) : 0.0f) << "band " << i;
    EXPECT_EQ (bands[0].frequency, 20.0f);
    EXPECT_EQ (bands[0].q, 4.318f);

    graphic.setProperty ("gains", "15", nullptr);
    processor->readSettings (state);
    // The graphic EQ holds a gain of 15 dB at 12 dB. This is tighter than the 60 dB at which the
    // parametric EQ held its gain.
    EXPECT_EQ (processor->getGraphicBandsSnapshot()[0].gain, 12.0f);

    // An unknown layout counts as 31 bands: from 31 bands nothing is rebuilt ...
    graphic.setProperty ("preset", 4, nullptr);
    processor->readSettings (state);
    EXPECT_EQ (processor->getGraphicEQ().getNumBands(), 31);

    // ... from 10 bands the rebuild leaves no graphic bands, so the graphic EQ stays off.
    graphic.setProperty ("preset", 0, nullptr);
    // The return to preset 0 and its check for ten bands set up the second half: without them the
    // unknown preset would be tried from 31 bands again and nothing would be rebuilt.
    processor->readSettings (state);
    ASSERT_EQ (processor->getGraphicEQ().getNumBands(), 10);
    graphic.setProperty ("preset", 4, nullptr);
    processor->readSettings (state);
    EXPECT_EQ (processor->getGraphicEQ().getNumBands(), 0);
    EXPECT_FALSE (processor->getModuleFlags().graphicOn);
    // Reading the same state once more must be harmless as well: the count stays at 0 and does not
    // jump to 31 or back to 10.
    processor->readSettings (state);
    EXPECT_EQ (processor->getGraphicEQ().getNumBands(), 0);
}

// Builds four Band nodes with an unrelated node among them. The unrelated node must not take an
// index, so the fully specified band, fifth among the children, is read back as bands[3].
TEST (VisualEQSettings, DynamicBandsReadWithTheirFallbacks)
{
    auto node = juce::ValueTree ("DynamicEQ");
    addChild (node, "Band");
    // A false bandEnabled switches the band off although enabled is true, and the next band shows
    // that a false enabled alone is enough too.
    addChild (node, "Band", { { "bandEnabled", false }, { "enabled", true } });
    addChild (node, "Band", { { "enabled", false } });
    addChild (node, "Other");
    addChild (node, "Band",
              { { "frequency", 3000.0 },
                { "q", 2.0 },
                { "threshold", -30.0 },
                { "ratio", 6.0 },
                { "attack", 5.0 },
                { "release", 120.0 },
                { "maxGain", 6.0 },
                { "mode", 2 } });

    const auto bands = readDynamicEQBands (node);
    ASSERT_EQ (bands.size(), 4);

    // The fallback frequency is compared with a default-constructed record, so it follows that
    // record if its default changes. The other fallbacks are written out as numbers and need
    // editing by hand.
    const DynamicEQBandSettings defaults;
    EXPECT_TRUE (bands[0].enabled);
    EXPECT_EQ (bands[0].frequency, defaults.frequency);
    EXPECT_EQ (bands[0].threshold, -20.0f);
    EXPECT_EQ (bands[0].ratio, 4.0f);
    EXPECT_EQ (bands[0].attack, 10.0f);
    EXPECT_EQ (bands[0].release, 100.0f);
    EXPECT_EQ (bands[0].maxGain, 12.0f);
    EXPECT_EQ (bands[0].mode, 0);
    EXPECT_FALSE (bands[1].enabled);
    EXPECT_FALSE (bands[2].enabled);
    EXPECT_EQ (bands[3].frequency, 3000.0f);
    EXPECT_EQ (bands[3].q, 2.0f);
    EXPECT_EQ (bands[3].threshold, -30.0f);
    EXPECT_EQ (bands[3].ratio, 6.0f);
    EXPECT_EQ (bands[3].attack, 5.0f);
    EXPECT_EQ (bands[3].release, 120.0f);
    EXPECT_EQ (bands[3].maxGain, 6.0f);
    EXPECT_EQ (bands[3].mode, 2);
}

// An invalid tree and an empty node differ: no node gives one band and an inactive module, while a
// node without numBands gives three bands and an active one. The second half checks that
// crossovers and bands are collected separately, and then that the processor takes them over.
TEST (VisualEQSettings, MultibandNodeIsReadAsItStands)
{
    EXPECT_FALSE (readMultibandSettings (juce::ValueTree()).isActive());
    EXPECT_EQ (readMultibandSettings (juce::ValueTree()).numBands, 1);

    struct Case
    {
        juce::var numBands;
        int expected;
    };

    // The count is held between 1 and 4, so 0 becomes 1 and 9 becomes 4. The void value stands for
    // leaving the property out. The module is active from two bands up, as one band needs no
    // split.
    for (const auto& c : { Case{ juce::var(), 3 }, Case{ 1, 1 }, Case{ 0, 1 }, Case{ 9, 4 }, Case{ 2, 2 } })
    {
        juce::ValueTree node ("MultibandDynamics");
        if (! c.numBands.isVoid())
            node.setProperty ("numBands", c.numBands, nullptr);

        const auto settings = readMultibandSettings (node);
        EXPECT_EQ (settings.numBands, c.expected);
        EXPECT_EQ (settings.isActive(), c.expected >= 2);
    }

    // Crossovers and bands are interleaved on purpose of the check: each kind is numbered in its
    // own order, so the second Band is bands[1] although it is the fourth child. Both spellings,
    // Crossover and crossover, are accepted. The fourth crossover, at 700 Hz, and the fifth band,
    // at -1 dB, are over the limit and are dropped.
    juce::ValueTree node ("MultibandDynamics");
    node.setProperty ("numBands", 4, nullptr);
    addChild (node, "Crossover", { { "crossoverFreq", 5.0 } });
    addChild (node, "Band",
              { { "bandEnabled", false }, { "enabled", true }, { "mute", true }, { "solo", true } });
    addChild (node, "crossover", { { "crossoverFreq", 30000.0 } });
    addChild (node, "Band",
              { { "threshold", -30.0 }, { "ratio", 0.0 }, { "knee", -2.0 }, { "autoMakeup", true } });
    addChild (node, "crossover");
    addChild (node, "Crossover", { { "crossoverFreq", 700.0 } });
    addChild (node, "Band");
    addChild (node, "Band",
              { { "enabled", false }, { "attack", 1.0 }, { "release", 10.0 }, { "makeupGain", 3.0 } });
    addChild (node, "Band", { { "threshold", -1.0 } });

    const auto settings = readMultibandSettings (node);
    ASSERT_EQ (settings.numCrossovers, 3);
    // The reader itself holds crossover frequencies, unlike parametric ones: 5 Hz becomes 20 Hz
    // and 30000 Hz becomes 20000 Hz. A crossover without a frequency gives 1000 Hz.
    EXPECT_EQ (settings.crossoverFrequencies[0], 20.0f);
    EXPECT_EQ (settings.crossoverFrequencies[1], 20000.0f);
    EXPECT_EQ (settings.crossoverFrequencies[2], 1000.0f);
    ASSERT_EQ (settings.numBandSettings, 4);
    EXPECT_FALSE (settings.bands[0].enabled);
    EXPECT_TRUE (settings.bands[0].mute);
    EXPECT_TRUE (settings.bands[0].solo);
    EXPECT_EQ (settings.bands[1].threshold, -30.0f);
    // Band values get no such limits while reading: a ratio of 0 and a knee of -2 dB come through
    // exactly as written.
    EXPECT_EQ (settings.bands[1].ratio, 0.0f);
    EXPECT_EQ (settings.bands[1].knee, -2.0f);
    EXPECT_TRUE (settings.bands[1].autoMakeup);
    EXPECT_EQ (settings.bands[2].threshold, -20.0f);
    EXPECT_EQ (settings.bands[2].knee, 6.0f);
    EXPECT_FALSE (settings.bands[3].enabled);
    EXPECT_EQ (settings.bands[3].attack, 1.0f);
    EXPECT_EQ (settings.bands[3].makeupGain, 3.0f);

    // Applied to the module: crossovers in the order given, unsorted.
    auto state = makeState();
    // Appending a copy leaves the node used above without a parent and unaffected by anything done
    // to the state.
    state.appendChild (node.createCopy(), nullptr);
    auto processor = makeProcessor (state);
    const auto& multiband = processor->getMultibandDynamics();
    EXPECT_EQ (multiband.getNumBands(), 4);
    EXPECT_EQ (multiband.getCrossover (0).getFrequency(), 20.0f);
    EXPECT_EQ (multiband.getCrossover (1).getFrequency(), 20000.0f);
    EXPECT_EQ (multiband.getCrossover (0).getLowPass (1).getParameters().type, KDSP::LinkwitzRileyLowPass2);
    EXPECT_EQ (multiband.getCrossover (1).getHighPass (0).getParameters().frequency, 20000.0);
    EXPECT_TRUE (multiband.getBand (0).getSettings().mute);
    EXPECT_TRUE (processor->getModuleFlags().multibandOn);
}

// The shaper counts as enabled as soon as its node exists, and as disabled with times of 5 and 50
// when it does not. Values pass through the reader unheld, such as a sustain amount of -250.
TEST (VisualEQSettings, TransientNodeIsReadAsItStands)
{
    const auto missing = readTransientShaperSettings (juce::ValueTree());
    EXPECT_FALSE (missing.enabled);
    EXPECT_EQ (missing.attackTime, 5.0f);
    EXPECT_EQ (missing.releaseTime, 50.0f);

    juce::ValueTree node ("TransientShaper");
    node.setProperty ("attackAmount", 40.0, nullptr);
    node.setProperty ("sustainAmount", -250.0, nullptr);
    node.setProperty ("attackTime", 0.5, nullptr);
    node.setProperty ("releaseTime", 80.0, nullptr);
    node.setProperty ("outputGain", -3.0, nullptr);

    const auto settings = readTransientShaperSettings (node);
    EXPECT_TRUE (settings.enabled);
    EXPECT_EQ (settings.attackAmount, 40.0f);
    EXPECT_EQ (settings.sustainAmount, -250.0f);
    EXPECT_EQ (settings.attackTime, 0.5f);
    EXPECT_EQ (settings.releaseTime, 80.0f);
    EXPECT_EQ (settings.outputGain, -3.0f);
}

// The spectrum runs if any of three views wants it. The cases pin down the fallbacks: with
// showSpectrum false and nothing else given it is still on, because showPostEQ counts as true when
// absent. Setting both to false turns it off, which shows that an absent showPreEQ counts as
// false.
TEST (VisualEQSettings, SpectrumSwitchFollowsTheVisualOptions)
{
    struct Case
    {
        bool hasOptions;
        std::initializer_list<std::pair<const char*, juce::var>> options;
        bool expected;
    };

    const Case cases[] = {
        { false, {}, true },
        { true, {}, true },
        { true, { { "showSpectrum", false }, { "showPostEQ", false } }, false },
        { true, { { "showSpectrum", false }, { "showPostEQ", false }, { "showPreEQ", true } }, true },
        { true, { { "showSpectrum", true }, { "showPostEQ", false } }, true },
        { true, { { "showSpectrum", false } }, true },
    };

    for (const auto& c : cases)
    {
        auto state = makeState();
        if (c.hasOptions)
            addChild (state, "VisualOptions", c.options);

        // The switch is checked twice, once as parsed and once as a flag of a processor, so a
        // failure shows whether the reading or the handover lost it.
        EXPECT_EQ (readVisualEQSettings (state).spectrumOn, c.expected);
        EXPECT_EQ (makeProcessor (state)->getModuleFlags().spectrumOn, c.expected);
    }
}

// Display mode 0 or a missing one gives mode 0, and 1 gives mode 1; other values, including
// negative ones, give mode 5. An active dynamic, multiband or transient module also forces mode 5,
// so display mode 1 with a dynamic band ends in 5.
TEST (VisualEQSettings, ModeFollowsTheDisplayModeAndTheDynamicsModules)
{
    // Names the node a case adds to the state. The entries multibandOneBand and neutralTransient
    // add a node that is present but has nothing to do, so it must not change the mode.
    enum Extra
    {
        none,
        dynamicBand,
        multiband,
        multibandOneBand,
        transient,
        neutralTransient
    };

    struct Case
    {
        juce::var displayMode;
        Extra extra;
        int expectedMode;
    };

    const Case cases[] = {
        { juce::var(), none, 0 }, { 0, none, 0 },
        { 1, none, 1 },           { 2, none, 5 },
        { -1, none, 5 },          { 7, none, 5 },
        { 0, dynamicBand, 5 },    { 1, dynamicBand, 5 },
        { 1, multiband, 5 },      { 0, multibandOneBand, 0 },
        { 0, transient, 5 },      { 1, neutralTransient, 1 },
    };

    for (const auto& c : cases)
    {
        auto state = makeState();
        if (! c.displayMode.isVoid())
            state.setProperty ("displayMode", c.displayMode, nullptr);

        switch (c.extra)
        {
            case dynamicBand:
                // The inner call returns the new DynamicEQ node, which then becomes the parent of
                // the Band.
                addChild (addChild (state, "DynamicEQ"), "Band");
                break;
            case multiband:
                addChild (state, "MultibandDynamics", { { "numBands", 2 } });
                break;
            case multibandOneBand:
                addChild (state, "MultibandDynamics", { { "numBands", 1 } });
                break;
            case transient:
                addChild (state, "TransientShaper", { { "sustainAmount", 20.0 } });
                break;
            case neutralTransient:
                addChild (state, "TransientShaper", { { "attackAmount", 0.0 } });
                break;
            case none:
            default:
                break;
        }

        const auto processor = makeProcessor (state);
        EXPECT_EQ (processor->getMode(), c.expectedMode)
            << "displayMode " << c.displayMode.toString() << " extra " << (int) c.extra;

        const auto flags = processor->getModuleFlags();
        // Comparing with the exact entry also covers the idle nodes: a multiband with one band and
        // a shaper with a zero attack amount must leave their flags false.
        EXPECT_EQ (flags.dynamicOn, c.extra == dynamicBand);
        EXPECT_EQ (flags.multibandOn, c.extra == multiband);
        EXPECT_EQ (flags.transientOn, c.extra == transient);
    }
}

//==============================================================================
TEST (VisualEQProcessor, ModesRunTheirModules)
{
    // Measures at 1 kHz which equalisers really run, not just which mode number is reported. The
    // two gains differ in sign and size, so each combination has its own level: +6 dB for the
    // parametric alone, -12 dB for the graphic alone, and 6 - 12 = -6 dB for both.
    struct Case
    {
        juce::var displayMode;
        double expectedDb;
    };

    // Parametric +6 dB and graphic -12 dB at 1 kHz: the one, the other, or both.
    const Case cases[] = { { 0, 6.0 }, { 1, -12.0 }, { 2, -6.0 }, { -3, -6.0 }, { juce::var(), 6.0 } };

    for (const auto& c : cases)
    {
        auto state = makeBoostingState (0, -12.0);
        // The helper has already written a display mode of 0, so the case of a missing property
        // has to remove it again.
        if (c.displayMode.isVoid())
            state.removeProperty ("displayMode", nullptr);
        else
            state.setProperty ("displayMode", c.displayMode, nullptr);

        auto processor = makeProcessor (state);
        EXPECT_NEAR (measureGainDb (*processor, 48000.0, 1000.0), c.expectedDb, 0.05)
            << "display mode " << c.displayMode.toString();
    }
}

// Sets up each module with a known gain at 1 kHz and checks the total. In series the decibels add
// up: 3 parametric + 3 graphic + 6 dynamic + 0 multiband - 2 transient = 10 dB.
TEST (VisualEQProcessor, AllModulesRunInOrderInModeFive)
{
    auto state = makeState();
    state.setProperty ("displayMode", 2, nullptr);
    auto parametric = addChild (state, "ParametricEQ");
    addChild (parametric, "Band", { { "type", 0 }, { "frequency", 1000.0 }, { "gain", 3.0 }, { "q", 1.0 } });
    // The zeros for gain0 to gain4 are needed: reading stops at the first missing number, so
    // gain5, the 1 kHz band, would not be reached without them.
    addChild (state, "GraphicEQ",
              { { "gain0", 0.0 },
                { "gain1", 0.0 },
                { "gain2", 0.0 },
                { "gain3", 0.0 },
                { "gain4", 0.0 },
                { "gain5", 3.0 } });

    // A dynamic band boosting far above its threshold: +6 dB at most.
    auto dynamic = addChild (state, "DynamicEQ");
    // The test tone has an amplitude of 0.25, about -12 dB, which is some 68 dB above the
    // threshold of -80 dB. The boost therefore sits at its maxGain of 6 dB and does not depend on
    // the exact level, and the short attack gets it there quickly.
    addChild (dynamic, "Band",
              { { "frequency", 1000.0 },
                { "threshold", -80.0 },
                { "ratio", 4.0 },
                { "maxGain", 6.0 },
                { "mode", 1 },
                { "attack", 0.1 },
                { "release", 50.0 } });

    // A transient shaper that only changes the output gain: -2 dB.
    addChild (state, "TransientShaper", { { "outputGain", -2.0 } });

    // Multiband with every compressor disabled sums flat.
    auto multiband = addChild (state, "MultibandDynamics", { { "numBands", 3 } });
    addChild (multiband, "crossover", { { "crossoverFreq", 300.0 } });
    addChild (multiband, "crossover", { { "crossoverFreq", 3000.0 } });
    for (int i = 0; i < 3; ++i)
        addChild (multiband, "Band", { { "enabled", false } });

    auto processor = makeProcessor (state);
    EXPECT_EQ (processor->getMode(), 5);
    const auto flags = processor->getModuleFlags();
    EXPECT_TRUE (flags.parametricOn && flags.graphicOn && flags.dynamicOn && flags.multibandOn &&
                 flags.transientOn);
    EXPECT_NEAR (measureGainDb (*processor, 48000.0, 1000.0), 3.0 + 3.0 + 6.0 - 2.0, 0.1);
}

// Uses one buffer and the frame counters of the taps to tell three things apart: the section
// switched off, the section running, and the section running without spectrum. The counters only
// grow, so an unchanged count means that a call fed nothing.
TEST (VisualEQProcessor, DisabledSectionNeitherProcessesNorFeedsTheTaps)
{
    auto state = makeBoostingState (2);
    state.setProperty ("enabled", false, nullptr);
    auto processor = makeProcessor (state);
    EXPECT_FALSE (processor->isEnabled());

    juce::AudioBuffer<float> buffer (2, 4096);
    for (int i = 0; i < 4096; ++i)
        for (int ch = 0; ch < 2; ++ch)
            buffer.setSample (ch, i, (float) std::sin (0.1309 * i));

    processor->process (buffer);

    // The expected value is computed with the same expression and cast as the input, so exact
    // equality is fair: a switched-off section must return the samples bit for bit.
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ (buffer.getSample (0, i), (float) std::sin (0.1309 * i));

    EXPECT_EQ (processor->getPreTap().getNumFramesAnalysed(), 0u);
    EXPECT_EQ (processor->getPostTap().getNumFramesAnalysed(), 0u);
    // Before its first frame a tap reports -100 dB.
    EXPECT_EQ (processor->getPostTap().getMagnitude (42), -100.0f);

    // Switched on from outside, the section runs and both taps see the block.
    state.setProperty ("enabled", true, nullptr);
    processor->readSettings (state);
    processor->process (buffer);
    // The buffer still held the plain sine before this call, because the disabled call had left it
    // alone. Any difference now comes from the modules.
    EXPECT_NE (buffer.getSample (0, 100), (float) std::sin (0.1309 * 100));
    // The block of 4096 samples gives two frames, which is one for every 2048 samples.
    EXPECT_EQ (processor->getPreTap().getNumFramesAnalysed(), 2u);
    EXPECT_EQ (processor->getPostTap().getNumFramesAnalysed(), 2u);

    processor->setEnabled (false);
    processor->process (buffer);
    EXPECT_EQ (processor->getPreTap().getNumFramesAnalysed(), 2u);

    // With the spectrum switched off the modules run but the taps are not fed.
    addChild (state, "VisualOptions", { { "showSpectrum", false }, { "showPostEQ", false } });
    processor->readSettings (state);
    processor->process (buffer);
    EXPECT_EQ (processor->getPreTap().getNumFramesAnalysed(), 2u);
    EXPECT_EQ (processor->getPostTap().getNumFramesAnalysed(), 2u);
}

// A cut of 12 dB at the test frequency must separate the two taps by 12 dB. The tone sits exactly
// on a bin: 64 * 48000 / 2048 = 1500 Hz, or 64 whole cycles in 2048 samples, so its level can be
// read from that single bin.
TEST (VisualEQProcessor, TapsSeeTheBlockBeforeAndAfterTheModules)
{
    auto state = makeState();
    auto parametric = addChild (state, "ParametricEQ");
    addChild (parametric, "Band",
              { { "type", 0 }, { "frequency", 1500.0 }, { "gain", -12.0 }, { "q", 1.0 } });
    auto processor = makeProcessor (state, 48000.0);

    const auto bin = 64;
    const auto frequency = bin * 48000.0 / 2048.0; // 1500 Hz
    juce::AudioBuffer<float> buffer (2, 512);

    // 160 blocks of 512 samples make 81920 samples, about 1.7 seconds, so the taps are read long
    // after the filter's start-up has died away.
    for (int block = 0; block < 160; ++block)
    {
        for (int i = 0; i < 512; ++i)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, i,
                                  0.5f * (float) std::sin (twoPi * frequency * (block * 512 + i) / 48000.0));

        processor->process (buffer);
    }

    // An amplitude of 0.5 is -6.02 dB, and the tap is expected to show such a sine another 6.02 dB
    // lower, at -12.04 dB. After the cut, -12.04 - 12 = -24.04 dB.
    EXPECT_NEAR (processor->getPreTap().getMagnitude (bin), -12.04f, 0.1f);
    EXPECT_NEAR (processor->getPostTap().getMagnitude (bin), -24.04f, 0.1f);
    EXPECT_EQ (processor->getPostTap().getSampleRate(), 48000.0);
}

// Two processors get the same samples; one reads the state once, the other before each block.
// Their outputs must match exactly, so reading unchanged settings may not reset a filter or
// restart an envelope. This matters to callers that read the state on every block.
TEST (VisualEQProcessor, UnchangedSettingsReadEveryBlockKeepTheFilterStates)
{
    auto state = makeBoostingState (2);
    auto dynamic = addChild (state, "DynamicEQ");
    addChild (dynamic, "Band", { { "frequency", 2000.0 }, { "threshold", -30.0 } });

    auto once = makeProcessor (state);
    auto everyBlock = makeProcessor (state);

    juce::AudioBuffer<float> a (2, 128), b (2, 128);
    for (int block = 0; block < 40; ++block)
    {
        for (int i = 0; i < 128; ++i)
            for (int ch = 0; ch < 2; ++ch)
            {
                // The extra 0.3 on the first sample of each block is a click that keeps the
                // filters ringing. A state cleared by readSettings would then show up in the
                // comparison at once.
                const auto v = 0.4f * (float) std::sin (0.21 * (block * 128 + i)) + (i == 0 ? 0.3f : 0.0f);
                a.setSample (ch, i, v);
                b.setSample (ch, i, v);
            }

        once->process (a);
        everyBlock->readSettings (state);
        everyBlock->process (b);

        for (int i = 0; i < 128; ++i)
            ASSERT_EQ (a.getSample (0, i), b.getSample (0, i)) << "block " << block << " sample " << i;
    }

    // A changed value reaches the band it belongs to.
    state.getChildWithName ("ParametricEQ").getChild (0).setProperty ("gain", -3.0, nullptr);
    everyBlock->readSettings (state);
    EXPECT_EQ (everyBlock->getParametricBandsSnapshot()[0].gain, -3.0f);
    EXPECT_EQ (everyBlock->getParametricEQ().getBand (0).filters[0].getParameters().type,
               KDSP::PeakingNonConstantQ);
}

// Calls prepare a second time without reading the state again, so prepare alone has to carry each
// module over to the new rate. First the stored rates are checked filter by filter, then two gains
// are measured.
TEST (VisualEQProcessor, PrepareDesignsEveryFilterForTheNewRate)
{
    auto state = makeBoostingState (2);
    addChild (addChild (state, "DynamicEQ"), "Band", { { "frequency", 20000.0 } });
    auto multiband = addChild (state, "MultibandDynamics", { { "numBands", 2 } });
    addChild (multiband, "Crossover", { { "crossoverFreq", 800.0 } });

    auto processor = makeProcessor (state, 44100.0);
    // The dynamic band frequency is held below half the sample rate: at 44100 Hz the 20000 Hz
    // asked for becomes 0.45 * 44100 = 19845 Hz.
    EXPECT_NEAR (processor->getDynamicEQ().getBand (0).getSettings().frequency, 19845.0f, 0.01f);

    processor->prepare (96000.0, 1024);
    EXPECT_EQ (processor->getSampleRate(), 96000.0);

    const auto& parametric = processor->getParametricEQ();
    for (int i = 0; i < parametric.getNumBands(); ++i)
        for (const auto& filter : parametric.getBand (i).filters)
            EXPECT_EQ (filter.getSampleRate(), 96000.0);

    const auto& graphic = processor->getGraphicEQ();
    for (int i = 0; i < graphic.getNumBands(); ++i)
        for (const auto& filter : graphic.getBand (i).filters)
            EXPECT_EQ (filter.getSampleRate(), 96000.0);

    const auto& dynamicBand = processor->getDynamicEQ().getBand (0);
    EXPECT_EQ (dynamicBand.getSampleRate(), 96000.0);
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_EQ (dynamicBand.getDetectorFilter (ch).getSampleRate(), 96000.0);
        EXPECT_EQ (dynamicBand.getEQFilter (ch).getSampleRate(), 96000.0);
        EXPECT_EQ (processor->getMultibandDynamics().getCrossover (0).getLowPass (ch).getSampleRate(),
                   96000.0);
    }

    EXPECT_EQ (processor->getMultibandDynamics().getSampleRate(), 96000.0);
    // Only two bands are in use, but band 3 must have the new rate too, so that raising the band
    // count later does not bring in a band timed for the old one.
    EXPECT_EQ (processor->getMultibandDynamics().getBand (3).getSampleRate(), 96000.0);
    EXPECT_EQ (processor->getTransientShaper().getSampleRate(), 96000.0);
    EXPECT_EQ (processor->getPreTap().getSampleRate(), 96000.0);

    // The designs are right at the new rate, not merely stamped with it.
    auto boost = makeBoostingState (0);
    auto measured = makeProcessor (boost, 44100.0);
    measured->prepare (96000.0, 256);
    EXPECT_NEAR (measureGainDb (*measured, 96000.0, 1000.0), 6.0, 0.05);

    // Display mode 1 moves the measurement to the graphic EQ. Going from 96000 to 192000 Hz, stale
    // coefficients would put its 1 kHz peak at 2 kHz.
    boost.setProperty ("displayMode", 1, nullptr);
    measured->readSettings (boost);
    measured->prepare (192000.0, 256);
    EXPECT_NEAR (measureGainDb (*measured, 192000.0, 1000.0), 6.0, 0.05);
}

// Loads all modules with values at or near the ends of their ranges and checks each output sample
// at four sample rates. The input goes from quiet noise to silence, since long decays into silence
// are where denormal numbers would appear.
TEST (VisualEQProcessor, ExtremeStatesStayFiniteAndFreeOfDenormalsAtEveryRate)
{
    auto state = makeState();
    state.setProperty ("displayMode", 2, nullptr);

    auto parametric = addChild (state, "ParametricEQ");
    // Alternates the extremes over the types 0 to 8: even types get 20 Hz and +60 dB, odd ones
    // 20000 Hz and -60 dB. Types 0, 3 and 6 get the widest Q of 0.1 and the rest a narrow 20.
    for (int type = 0; type < 9; ++type)
    {
        addChild (parametric, "Band",
                  { { "type", type },
                    { "frequency", type % 2 == 0 ? 20.0 : 20000.0 },
                    { "gain", type % 2 == 0 ? 60.0 : -60.0 },
                    { "q", type % 3 == 0 ? 0.1 : 20.0 } });
    }

    juce::StringArray gains;
    for (int i = 0; i < 31; ++i)
        gains.add (i % 2 == 0 ? "12" : "-12");
    addChild (state, "GraphicEQ", { { "preset", 2 }, { "gains", gains.joinIntoString (",") } });

    auto dynamic = addChild (state, "DynamicEQ");
    // Each of the three modes gets two opposite bands: a fast one whose low threshold is easily
    // exceeded, and a slow one whose threshold of +12 dB lies above full scale.
    for (int mode = 0; mode < 3; ++mode)
    {
        addChild (dynamic, "Band",
                  { { "frequency", 20.0 },
                    { "q", 20.0 },
                    { "threshold", -80.0 },
                    { "ratio", 40.0 },
                    { "attack", 0.01 },
                    { "release", 1.0 },
                    { "maxGain", 60.0 },
                    { "mode", mode } });
        addChild (dynamic, "Band",
                  { { "frequency", 20000.0 },
                    { "q", 0.1 },
                    { "threshold", 12.0 },
                    { "ratio", 1.0 },
                    { "attack", 2000.0 },
                    { "release", 5000.0 },
                    { "maxGain", 60.0 },
                    { "mode", mode } });
    }

    auto multiband = addChild (state, "MultibandDynamics", { { "numBands", 4 } });
    // The crossovers are out of order here as well, so the multiband has to stay finite with 18000
    // Hz ahead of 1000 Hz.
    for (auto f : { 40.0, 18000.0, 1000.0 })
        addChild (multiband, "crossover", { { "crossoverFreq", f } });
    for (int i = 0; i < 4; ++i)
        addChild (multiband, "Band",
                  { { "threshold", i % 2 == 0 ? -80.0 : 0.0 },
                    { "ratio", i % 2 == 0 ? 20.0 : 1.0 },
                    { "attack", 0.1 },
                    { "release", 1000.0 },
                    { "knee", 24.0 },
                    { "makeupGain", 24.0 },
                    { "autoMakeup", i == 1 } });

    addChild (state, "TransientShaper",
              { { "attackAmount", 100.0 },
                { "sustainAmount", -100.0 },
                { "attackTime", 0.1 },
                { "releaseTime", 500.0 },
                { "outputGain", 24.0 } });

    for (auto rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        auto processor = makeProcessor (state, rate);
        // Mode 5 is required before going on, because in modes 0 and 1 some of the modules set up
        // above would be left out and the test would prove less.
        ASSERT_EQ (processor->getMode(), 5);

        // The fixed seed repeats the same noise in each run and at each rate, so a failure can be
        // reproduced.
        juce::Random random (7);
        juce::AudioBuffer<float> buffer (2, 256);
        // About one second of audio: 44100 / 256 gives 172 whole blocks. The first quarter, 43
        // blocks, is noise within 0.001 of zero, and the other 129 are silent.
        const auto numBlocks = (int) (rate / 256);

        for (int block = 0; block < numBlocks; ++block)
        {
            const auto loud = block < numBlocks / 4;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, loud ? 1.0e-3f * (random.nextFloat() * 2.0f - 1.0f) : 0.0f);

            processor->process (buffer);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                {
                    const auto v = buffer.getSample (ch, i);
                    ASSERT_TRUE (std::isfinite (v)) << "rate " << rate << " block " << block;
                    // numeric_limits<float>::min() is the smallest normal positive float. A sample
                    // must be exactly zero or at least that large; anything between is a denormal,
                    // which can slow processing down a lot on many processors.
                    ASSERT_TRUE (v == 0.0f || std::abs (v) >= std::numeric_limits<float>::min())
                        << "rate " << rate << " block " << block;
                }
        }

        for (int k = 0; k < processor->getPostTap().getNumBins(); ++k)
            ASSERT_TRUE (std::isfinite (processor->getPostTap().getMagnitude (k)));
    }
}

// Runs processing on a second thread while this one takes snapshots. Within a record all gains are
// equal, so a torn snapshot shows itself as two bands with different gains, without the test
// having to know which record was current.
TEST (VisualEQProcessor, SnapshotsAreWholeWhileBlocksRun)
{
    // Two settings records that differ in every parametric and graphic gain; a snapshot taken
    // while the audio side switches between them must show one record or the other, never a mix.
    auto makeSettings = [] (float gain)
    {
        auto state = makeState();
        state.setProperty ("displayMode", 2, nullptr);
        auto parametric = addChild (state, "ParametricEQ");
        for (int i = 0; i < 8; ++i)
            addChild (parametric, "Band", { { "frequency", 200.0 * (i + 1) }, { "gain", gain } });

        juce::StringArray gains;
        for (int i = 0; i < 10; ++i)
            gains.add (juce::String (gain));
        addChild (state, "GraphicEQ", { { "gains", gains.joinIntoString (",") } });
        // Returns the parsed record, so the second thread only applies finished settings and does
        // not touch a ValueTree.
        return readVisualEQSettings (state);
    };

    const auto first = makeSettings (2.0f);
    const auto second = makeSettings (-4.0f);
    auto processor = makeProcessor (makeState());
    // Applied before the thread starts. Otherwise an early snapshot could still show the five
    // default bands and fail the check for eight.
    processor->applySettings (first);

    std::atomic<bool> finished{ false };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            for (int block = 0; block < 400; ++block)
            {
                // Block 0 takes the second record while the first is in force, and they alternate
                // from there, so each of the 400 calls really changes the gains.
                processor->applySettings (block % 2 == 0 ? second : first);
                for (int i = 0; i < 256; ++i)
                    for (int ch = 0; ch < 2; ++ch)
                        buffer.setSample (ch, i, 0.3f * (float) std::sin (0.05 * (block * 256 + i)));
                processor->process (buffer);
            }
            finished = true;
        });

    std::vector<float> magnitudes (1024);
    int snapshots = 0;

    // Runs until the audio thread is done, and for at least ten snapshots even if it finishes
    // sooner.
    while (! finished || snapshots < 10)
    {
        const auto bands = processor->getParametricBandsSnapshot();
        ASSERT_EQ (bands.size(), 8);
        for (const auto& band : bands)
            ASSERT_EQ (band.gain, bands[0].gain);

        const auto graphic = processor->getGraphicBandsSnapshot();
        ASSERT_EQ (graphic.size(), 10);
        for (const auto& band : graphic)
            ASSERT_EQ (band.gain, graphic[0].gain);

        // The tap is read while the other thread feeds it; the values must be finite whatever
        // moment is caught.
        processor->getPostTap().getMagnitudes (magnitudes.data(), (int) magnitudes.size());
        for (auto m : magnitudes)
            ASSERT_TRUE (std::isfinite (m));

        ++snapshots;
    }

    // The thread uses locals of this test by reference, so it has to end before they go out of
    // scope. After the join all 400 * 256 = 102400 samples have been processed, enough for the tap
    // to have analysed frames.
    audio.join();
    EXPECT_GT (processor->getPostTap().getNumFramesAnalysed(), 0u);
}
