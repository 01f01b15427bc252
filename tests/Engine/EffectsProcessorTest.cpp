/*
 * Exercises EffectsProcessor from the outside: tests edit an instrument's ValueTree or load preset
 * XML, run noise blocks, then inspect the effect chain, the chain updater and the visual EQ
 * section. A prepare leaves a full update pending, and the next non-empty block with a selected
 * preset applies the settings, so most tests follow the order edit, prepare, process, check.
 * Preset loading is checked on the tree itself, together with the undo history, which is a
 * singleton shared between tests. Later tests cover how the visual EQ follows the selected preset
 * and how blocks run while the tree is edited on another thread.
 */
#include "Engine/EffectsProcessor.h"

#include "Parameters/DefaultTrees.h"
#include "Parameters/FXChainPreset.h"
#include "Parameters/Identifiers.h"
#include "Parameters/KUndoManager.h"
#include "Parameters/ParameterTables.h"
#include "RenderHelpers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace
{
constexpr double processorRate = 48000.0;
// 480 samples at 48000 Hz is 10 ms, and stays below the 512-sample maximum that the tests pass to
// prepare.
constexpr int processorBlock = 480;

// The fixed default seed gives the same samples on each call with the same size, so comparisons
// are repeatable. nextFloat returns 0 up to but not including 1, which is mapped to -0.5..0.5: a
// draw of 0.75 becomes (1.5 - 1) * 0.5 = 0.25.
juce::AudioBuffer<float> processorNoise (int channels, int samples, int seed = 3)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, samples);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * 0.5f);

    return buffer;
}

// Builds one child for a "ParametricEQ" node. The properties are set with a null undo manager, so
// building test state leaves nothing in the undo history.
juce::ValueTree makeBand (float frequency, float gain)
{
    juce::ValueTree band ("Band");
    band.setProperty ("type", 0, nullptr);
    band.setProperty ("frequency", frequency, nullptr);
    band.setProperty ("gain", gain, nullptr);
    band.setProperty ("q", 1.0f, nullptr);
    return band;
}

// Owns a fresh instrument and processor for each test, plus the temporary files the test wrote.
// ValueTree is a handle to shared data, so an edit made through preset() changes the same tree
// that instrument refers to.
class EffectsProcessorTest : public ::testing::Test
{
protected:
    // The undo history outlives a single test, so it is cleared before the new state is built. The
    // instrument has to exist before the processor, which is constructed from it.
    // GainOverrideLeavesTheLevelAloneForAPresetGain also calls this by hand to start over within
    // one test.
    void SetUp() override
    {
        KUndoManager::getInstance()->clearUndoHistory();
        instrument = createDefaultInstrumentState();
        processor = std::make_unique<EffectsProcessor> (instrument);
    }

    // The processor goes first, while the instrument is still there. Resetting an already empty
    // pointer is harmless, which matters for the test that has released its processor itself.
    void TearDown() override
    {
        processor.reset();
        for (const auto& file : files)
            file.deleteFile();
        KUndoManager::getInstance()->clearUndoHistory();
    }

    juce::ValueTree preset (int index = 0) { return instrument.getChild (index); }

    // With the override on, the output gain stage is bypassed once a block has run, so the
    // preset's gain has no effect. Tests that need that stage pass false.
    void prepare (bool gainOverride = true)
    {
        processor->prepare (processorRate, 512, 2, 2);
        processor->setGainOverride (gainOverride);
    }

    // Needs a prior prepare, and numSamples should stay within the 512 given there. The processed
    // audio is dropped; callers look at the processor's state afterwards.
    void process (int numSamples = processorBlock)
    {
        auto buffer = processorNoise (2, numSamples);
        processor->processBlock (buffer);
    }

    // Enough blocks for the cutoff glide to reach its target.
    void settle()
    {
        const auto rampSamples = (int) (processorRate * FXChainUpdater::cutoffRampSeconds);

        // The <= makes the total exceed the ramp even when the ramp is a whole number of blocks.
        // With a ramp of 2400 samples, done would run from 0 to 2400 and give 6 blocks, or 2880
        // samples.
        for (int done = 0; done <= rampSamples; done += processorBlock)
            process();
    }

    // The name is chosen so that it doesn't clash with an existing file, and the file is written
    // at once, so several calls in one test give separate files. Remembering it here is what gets
    // it deleted in TearDown.
    juce::File writeFile (const juce::String& xmlText)
    {
        auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                        .getNonexistentChildFile ("fxpreset", ".xml");
        file.replaceWithText (xmlText);
        files.push_back (file);
        return file;
    }

    // The root name goes into both the opening and the closing tag, so a test of another tag still
    // gets well-formed XML. The attributes are inserted unescaped and must be complete
    // name="value" pairs.
    juce::File writeFXPreset (const juce::String& attributes, const juce::String& root = "FX_PRESET",
                              const juce::String& body = {})
    {
        return writeFile ("<?xml version=\"1.0\"?>\n<" + root + " " + attributes + ">" + body + "</" + root +
                          ">\n");
    }

    juce::ValueTree instrument;
    std::unique_ptr<EffectsProcessor> processor;
    std::vector<juce::File> files;
};

//==============================================================================
TEST_F (EffectsProcessorTest, PrepareBypassesEveryStageButTheOutputGain)
{
    // These settings switch stages on, so that the second prepare has something to undo. The
    // chorus check after the first block proves that they did take effect; otherwise the bypass
    // checks could pass on a chain that had never left its initial state.
    auto p = preset();
    p.setProperty (IDs::driveOnOff, true, nullptr);
    p.setProperty (IDs::filterType, 1, nullptr);
    p.setProperty (IDs::chorusMix, 50.0, nullptr);
    p.setProperty (IDs::reverbMix, 50.0, nullptr);
    p.setProperty (IDs::limiterOnOff, 1, nullptr);
    p.setProperty (IDs::gain, -6.0, nullptr);
    prepare (false);
    process();
    ASSERT_FALSE (processor->getChain().isBypassed (FXChain::chorusIndex));

    processor->prepare (processorRate, 512, 2, 2);

    // The comparison covers both directions: for the output gain index the expected bypass is
    // false, for the others it is true. The gain must also be back at 1.0, although the preset
    // still asks for -6 dB, about 0.5 linear.
    for (int i = 0; i < FXChain::numStages; ++i)
        EXPECT_EQ (processor->getChain().isBypassed (i), i != FXChain::outputGainIndex) << "stage " << i;

    EXPECT_FLOAT_EQ (processor->getChain().get<FXChain::outputGainIndex>().getGainLinear(), 1.0f);
    EXPECT_TRUE (processor->isFullUpdatePending());
    EXPECT_EQ (processor->getAttachedPreset(), processor->getParameters().getSelectedPreset());
}

TEST_F (EffectsProcessorTest, FirstBlockAfterPrepareAppliesEverySetting)
{
    // One setting or more per stage, each with a value that brings its stage into use, because the
    // loop below expects no stage to be bypassed.
    auto p = preset();
    p.setProperty (IDs::driveOnOff, true, nullptr);
    p.setProperty (IDs::filterType, 1, nullptr);
    p.setProperty (IDs::filterCutoff, 2000.0, nullptr);
    p.setProperty (IDs::chorusMix, 50.0, nullptr);
    p.setProperty (IDs::phaserMix, 50.0, nullptr);
    p.setProperty (IDs::delayMix, 50.0, nullptr);
    p.setProperty (IDs::reverbMix, 50.0, nullptr);
    p.setProperty (IDs::convReverbMix, 50.0, nullptr);
    p.setProperty (IDs::eqLowGain, 3.0, nullptr);
    p.setProperty (IDs::distInputGain, 3.0, nullptr);
    p.setProperty (IDs::limiterOnOff, 1, nullptr);
    p.setProperty (IDs::compressorMix, 50.0, nullptr);
    prepare (false);
    settle();

    // A new device start with nothing changed: every stage comes back in the first block,
    // and the filter is designed again although its inputs are the same.
    processor->prepare (processorRate, 512, 2, 2);
    // Read after prepare, so the difference counts just the designs made by the blocks that
    // follow: one in the first block, none in the second, where nothing has changed.
    const auto designs = processor->getChainUpdater().getNumFilterDesigns();
    process();

    for (int i = 0; i < FXChain::numStages; ++i)
        EXPECT_FALSE (processor->getChain().isBypassed (i)) << "stage " << i;

    EXPECT_FALSE (processor->isFullUpdatePending());
    EXPECT_EQ (processor->getChainUpdater().getNumFilterDesigns(), designs + 1);
    EXPECT_FLOAT_EQ (processor->getChainUpdater().getLastFilterCutoff(), 2000.0f);

    process();
    EXPECT_EQ (processor->getChainUpdater().getNumFilterDesigns(), designs + 1);
}

TEST_F (EffectsProcessorTest, GainOverrideLeavesTheLevelAloneForAPresetGain)
{
    struct Case
    {
        bool gainOverride;
        float expectedRatio;
    };

    // -12 dB is 10^(-12/20), about 0.251, so without the override the output level should be about
    // a quarter of the input. With it the ratio stays 1.
    for (const auto c : { Case{ true, 1.0f }, Case{ false, juce::Decibels::decibelsToGain (-12.0f) } })
    {
        // A new instrument and processor for each case, so the second case doesn't inherit the
        // first one's gain or override.
        SetUp();
        preset().setProperty (IDs::gain, -12.0, nullptr);
        prepare (c.gainOverride);

        // Copying an AudioBuffer copies its samples, so input stays as the reference while output
        // is processed in place.
        const auto input = processorNoise (2, processorBlock);
        auto output = input;
        processor->processBlock (output);

        EXPECT_EQ (processor->getChain().isBypassed (FXChain::outputGainIndex), c.gainOverride);
        EXPECT_NEAR (output.getRMSLevel (0, 0, processorBlock) / input.getRMSLevel (0, 0, processorBlock),
                     c.expectedRatio, 1.0e-4f)
            << "override " << c.gainOverride;
        processor.reset();
    }
}

TEST_F (EffectsProcessorTest, InstrumentWithoutPresetsPassesAudioUnchanged)
{
    preset().setProperty (IDs::reverbMix, 80.0, nullptr);
    prepare();

    // The presets are removed after prepare, so the processor has to notice the loss by itself.
    // The reverb setting was never applied, since no block has run yet, and the stages are still
    // bypassed.
    while (instrument.getNumChildren() > 0)
        instrument.removeChild (0, nullptr);

    ASSERT_EQ (processor->getParameters().getSelectedPreset(), nullptr);

    // The same buffer goes through twice, so a change made by either block would show in the
    // bitwise comparison.
    const auto input = processorNoise (2, processorBlock);
    auto output = input;
    processor->processBlock (output);
    processor->processBlock (output);

    EXPECT_TRUE (RenderHelpers::bitIdentical (input, output));
    EXPECT_TRUE (processor->isFullUpdatePending()); // no setting was applied
}

TEST_F (EffectsProcessorTest, EmptyBlocksChangeNothing)
{
    // An active filter would cost a design in the first real block. A design count of 0 and a
    // filter still bypassed therefore show that neither the block without samples nor the one
    // without channels consumed the pending update.
    preset().setProperty (IDs::filterType, 1, nullptr);
    prepare();

    juce::AudioBuffer<float> noSamples (2, 0);
    processor->processBlock (noSamples);
    juce::AudioBuffer<float> noChannels (0, 64);
    processor->processBlock (noChannels);

    EXPECT_TRUE (processor->isFullUpdatePending());
    EXPECT_EQ (processor->getChainUpdater().getNumFilterDesigns(), 0);
    EXPECT_TRUE (processor->getChain().isBypassed (FXChain::filterIndex));
}

TEST_F (EffectsProcessorTest, CutoffGlideAdvancesPerSample)
{
    preset().setProperty (IDs::filterType, 1, nullptr);
    prepare();
    settle();
    // The cutoff is left at its default, and this check fixes the starting point of 20000 Hz on
    // which the arithmetic below depends.
    ASSERT_FLOAT_EQ (processor->getChainUpdater().getCurrentCutoff(), 20000.0f);

    preset().setProperty (IDs::filterCutoff, 1000.0, nullptr);
    const auto rampSamples = (int) (processorRate * FXChainUpdater::cutoffRampSeconds);
    const auto startDesigns = processor->getChainUpdater().getNumFilterDesigns();

    // A block of one sample moves the glide by exactly one step.
    process (1);
    // The glide is linear in Hz and the step is negative here. For a ramp of 2400 samples it would
    // be -19000 / 2400, about -7.92 Hz, putting the cutoff near 19992.08 after one sample.
    const auto step = (1000.0f - 20000.0f) / (float) rampSamples;
    EXPECT_NEAR (processor->getChainUpdater().getCurrentCutoff(), 20000.0f + step, 0.01f);
    EXPECT_EQ (processor->getChainUpdater().getNumFilterDesigns(), startDesigns + 1);

    int samplesDone = 1;
    int blocks = 0;

    while (samplesDone < rampSamples)
    {
        process();
        samplesDone += processorBlock;
        ++blocks;

        // The one-sample block puts the count out of line with whole blocks, so the last block can
        // run past the ramp's end and the expected value must stop at the target. With a
        // 2400-sample ramp, samplesDone ends at 2401, where the line would give about 992 instead
        // of 1000.
        const auto expected = juce::jmax (1000.0f, 20000.0f + step * (float) samplesDone);
        EXPECT_NEAR (processor->getChainUpdater().getCurrentCutoff(), expected, 1.0f)
            << "after " << samplesDone;
        EXPECT_EQ (processor->getChainUpdater().getNumFilterDesigns(), startDesigns + 1 + blocks);
    }

    EXPECT_FLOAT_EQ (processor->getChainUpdater().getCurrentCutoff(), 1000.0f);

    // Once there, one more design at the target and then none.
    process();
    process();
    EXPECT_FLOAT_EQ (processor->getChainUpdater().getLastFilterCutoff(), 1000.0f);
    // The total is one design for the single-sample block, one for each block of the loop and one
    // more at the target. The second of the two final blocks adds nothing.
    EXPECT_EQ (processor->getChainUpdater().getNumFilterDesigns(), startDesigns + 2 + blocks);
}

//==============================================================================
TEST_F (EffectsProcessorTest, ListenerFollowsTheSelectionAndTheState)
{
    processor->getParameters().addPreset ("Second");
    EXPECT_EQ (processor->getAttachedPreset(), nullptr); // nothing before prepare
    prepare();
    auto* first = processor->getParameters().getSelectedPreset();
    EXPECT_EQ (processor->getAttachedPreset(), first);

    // Running a block clears the update left pending by prepare, so the flag seen after the
    // selection changes comes from that change. The block before setInstrumentState serves the
    // same purpose.
    process();
    processor->getParameters().setSelectedPresetIndex (1);
    EXPECT_EQ (processor->getAttachedPreset(), processor->getParameters().getPresets()[1]);
    EXPECT_TRUE (processor->isFullUpdatePending());

    auto other = createDefaultInstrumentState();
    process();
    processor->setInstrumentState (other);
    EXPECT_EQ (processor->getAttachedPreset(), processor->getParameters().getSelectedPreset());
    // ValueTree's == compares identity, not content, so this shows that the processor works on the
    // very tree it was given and not on a copy.
    EXPECT_EQ (processor->getParameters().getState(), other);
    EXPECT_TRUE (processor->isFullUpdatePending());
}

// A device may start from its own thread; the listeners are only touched on the message thread.
TEST_F (EffectsProcessorTest, PrepareOffTheMessageThreadAttachesOnIt)
{
    std::thread device ([this] { processor->prepare (processorRate, 512, 2, 2); });
    // After the join, prepare has returned, yet nothing is attached, because this thread hasn't
    // handled messages since. The pending update doesn't have to wait for that.
    device.join();

    EXPECT_EQ (processor->getAttachedPreset(), nullptr);
    EXPECT_TRUE (processor->isFullUpdatePending());

    TestSupport::pumpUntil (
        [this] { return processor->getAttachedPreset() == processor->getParameters().getSelectedPreset(); });
    // Checked again after the wait, so the test's result doesn't depend on how the wait ended.
    EXPECT_EQ (processor->getAttachedPreset(), processor->getParameters().getSelectedPreset());
}

//==============================================================================
TEST_F (EffectsProcessorTest, LoadingOnlyReverbMixIsOneUndoStep)
{
    prepare();
    // A deep copy, which later edits of the preset can't reach. It serves as the reference for
    // both the load and the undo.
    const auto before = preset().createCopy();
    KUndoManager::getInstance()->clearUndoHistory();

    processor->loadFXPresetIntoSelectedPreset (writeFXPreset ("reverbMix=\"40\""));

    EXPECT_DOUBLE_EQ ((double) preset().getProperty (IDs::reverbMix), 40.0);

    for (int i = 0; i < before.getNumProperties(); ++i)
    {
        const auto name = before.getPropertyName (i);

        if (name != IDs::reverbMix)
        {
            EXPECT_EQ (preset().getProperty (name), before.getProperty (name)) << name.toString();
        }
    }

    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Load FX Preset");
    // The history was empty before the load, so if one undo restores the preset and leaves nothing
    // more to undo, the load was exactly one transaction.
    undoLastTransaction();
    EXPECT_TRUE (preset().isEquivalentTo (before));
    EXPECT_FALSE (KUndoManager::getInstance()->canUndo());

    // The next block hears the new value.
    processor->loadFXPresetIntoSelectedPreset (writeFXPreset ("reverbMix=\"40\""));
    process();
    EXPECT_FALSE (processor->getChain().isBypassed (FXChain::reverbIndex));
}

TEST_F (EffectsProcessorTest, RootTagIsComparedWithoutCase)
{
    struct Case
    {
        const char* root;
        bool loads;
    };

    for (const auto c : { Case{ "FX_PRESET", true }, Case{ "fx_preset", true }, Case{ "Fx_Preset", true },
                          Case{ "PRESET", false }, Case{ "FXPRESET", false }, Case{ "INSTRUMENT", false } })
    {
        // Puts the value back without an undo entry and empties the history, so neither the 25 nor
        // the undo step of a previous case can be mistaken for this one's. A rejected root must
        // leave 0 and no transaction.
        preset().setProperty (IDs::chorusMix, 0.0, nullptr);
        KUndoManager::getInstance()->clearUndoHistory();

        processor->loadFXPresetIntoSelectedPreset (writeFXPreset ("chorusMix=\"25\"", c.root));

        EXPECT_EQ ((double) preset().getProperty (IDs::chorusMix), c.loads ? 25.0 : 0.0) << c.root;
        EXPECT_EQ (KUndoManager::getInstance()->canUndo(), c.loads) << c.root;
    }
}

TEST_F (EffectsProcessorTest, UnreadableFilesAndMissingPresetsChangeNothing)
{
    const auto before = preset().createCopy();
    KUndoManager::getInstance()->clearUndoHistory();

    // Four ways to fail: a path that doesn't exist, XML cut off inside an attribute, plain text
    // and an empty file. The assertion in the loop confirms that the parser rejects each of them
    // before the processor is tried.
    const juce::File unreadable[] = { juce::File ("/nonexistent/kavrino/fx.xml"),
                                      writeFile ("<FX_PRESET reverbMix=\"40"), writeFile ("not xml at all"),
                                      writeFile ({}) };

    for (const auto& file : unreadable)
    {
        ASSERT_EQ (juce::parseXML (file), nullptr) << file.loadFileAsString();
        processor->loadFXPresetIntoSelectedPreset (file);
    }

    EXPECT_TRUE (preset().isEquivalentTo (before));
    EXPECT_FALSE (KUndoManager::getInstance()->canUndo());

    // Without a selected preset there is nowhere to load into.
    auto empty = juce::ValueTree (IDs::INSTRUMENT);
    processor->setInstrumentState (empty);
    processor->loadFXPresetIntoSelectedPreset (writeFXPreset ("reverbMix=\"40\""));
    EXPECT_FALSE (KUndoManager::getInstance()->canUndo());
    EXPECT_EQ (empty.getNumChildren(), 0);
}

TEST_F (EffectsProcessorTest, LoadTakesOnlyTheFixedListOfProperties)
{
    // The reference for properties that must not be taken from the file. Comparing against it also
    // works for a property the preset doesn't have, since both sides then return an empty value.
    const auto before = preset().createCopy();

    processor->loadFXPresetIntoSelectedPreset (writeFXPreset (
        "chorusMix=\"30\" flangerMix=\"50\" tremoloMix=\"50\" autoPanMix=\"50\" bitcrusherMix=\"50\" "
        "granularMix=\"50\" presetName=\"Other\" numVoices=\"3\" visualEQEnabled=\"1\"",
        "FX_PRESET", "<visualEQState enabled=\"1\"><ParametricEQ/></visualEQState><LAYER/>"));

    EXPECT_DOUBLE_EQ ((double) preset().getProperty (IDs::chorusMix), 30.0);
    // The switch is taken from the attributes, but the child elements of the file are not: the
    // preset gains neither the EQ state nor a layer.
    EXPECT_TRUE ((bool) preset().getProperty (IDs::visualEQEnabled));
    EXPECT_EQ (preset().getNumChildren(), before.getNumChildren());
    EXPECT_FALSE (preset().getChildWithName (IDs::visualEQState).isValid());

    for (const auto* name : { "flangerMix", "tremoloMix", "autoPanMix", "bitcrusherMix", "granularMix",
                              "presetName", "numVoices" })
        EXPECT_EQ (preset().getProperty (name), before.getProperty (name)) << name;

    // The list itself: 46 distinct table parameters, none of them creative or modulation.
    const auto& names = getFXPresetPropertyNames();
    // A set drops duplicates, so a name listed twice would bring the count below 46.
    std::set<juce::String> distinct;

    for (const auto& name : names)
    {
        distinct.insert (name.toString());
        EXPECT_GE (getParameterIndex (name.toString()), 0) << name.toString();
        EXPECT_FALSE (name.toString().startsWith ("flanger") || name.toString().startsWith ("tremolo") ||
                      name.toString().startsWith ("autoPan"))
            << name.toString();
    }

    EXPECT_EQ (distinct.size(), (size_t) 46);
}

TEST_F (EffectsProcessorTest, OutOfRangeValuesAreLimitedBeforeTheyReachThePreset)
{
    // Values are text, as they stand in the file. Where the parameter table and the chain have
    // different ranges, the tighter bound on each side wins: eqLowGain has -60..12 and -24..24,
    // which leaves -24..12, so -50 becomes -24. Choices are limited to the last index, so with
    // three choices 5 becomes 2.
    struct Case
    {
        const char* property;
        const char* value;
        double expected;
    };

    const Case cases[] = {
        { "reverbMix", "150", 100.0 }, // table 0..100
        { "reverbSize", "-5", 0.0 },
        { "chorusRate", "50", 10.0 }, // table 0..20, the chain's 0.1..10
        { "phaserRate", "0", 0.1 },
        { "phaserFeedback", "-300", -100.0 },
        { "delayTimeMSec", "9000", 3000.0 }, // table 0..3000
        { "delayFeedbackPct", "100", 99.0 }, // the chain's 99
        { "eqLowGain", "-50", -24.0 },       // table -60..12, the chain's -24..24
        { "eqHighGain", "20", 12.0 },
        { "eqMidFc", "100", 250.0 }, // table 250..4000
        { "eqHighQ", "40", 10.0 },   // table 0.2..20, the chain's 0.1..10
        { "eqLowQ", "0.05", 0.2 },
        { "distInputGain", "-55", -48.0 },    // table -60..40, the chain's -48..48
        { "distFilterFrequency", "5", 20.0 }, // table 0..20000, the chain's 20..20000
        { "compressorThreshold", "-70", -50.0 },
        { "compressorRatio", "25", 20.0 },  // table 1..30, the chain's 1..20
        { "compressorAttack", "0", 0.1 },   // the chain's 0.1 ms
        { "compressorRelease", "6", 10.0 }, // the chain's 10 ms
        { "compressorMakeup", "40", 24.0 },
        { "compressorKnee", "4", 1.0 }, // table 0..1
        { "filterCutoff", "30000", 20000.0 },
        { "filterType", "5", 2.0 },     // three choices
        { "filterSlope", "7", 3.0 },    // four choices
        { "delayDivision", "-2", 0.0 }, // fifteen choices
        { "convReverbIR", "9", 4.0 },   // five choices
        { "driveOnOff", "2", 1.0 },     // switch
        { "drive", "30", 24.0 },
        { "gain", "30", 12.0 }, // table -60..12
        { "gain", "-100", -60.0 },
    };

    // The preset isn't reset between cases. That is fine because each load writes the property it
    // then checks; gain appears twice and simply goes from 12 to -60.
    for (const auto& c : cases)
    {
        processor->loadFXPresetIntoSelectedPreset (
            writeFXPreset (juce::String (c.property) + "=\"" + c.value + "\""));
        EXPECT_NEAR ((double) preset().getProperty (c.property), c.expected, 1.0e-4)
            << c.property << " " << c.value;
    }

    // In range: taken as read.
    processor->loadFXPresetIntoSelectedPreset (writeFXPreset ("delayTimeMSec=\"1250.5\" eqMidFc=\" 800 \""));
    // 1250.5 shows that a fraction survives, and the spaces around 800 that surrounding whitespace
    // doesn't make a value non-numeric.
    EXPECT_DOUBLE_EQ ((double) preset().getProperty (IDs::delayTimeMSec), 1250.5);
    EXPECT_DOUBLE_EQ ((double) preset().getProperty (IDs::eqMidFc), 800.0);
}

TEST_F (EffectsProcessorTest, NonNumericValuesAreSkipped)
{
    // Distinct non-zero starting values tell a skipped attribute from one read as 0. For "12abc"
    // the 40 must stay, so a leading number isn't enough. The valid gain in the same file must
    // still load: one bad value doesn't reject the rest.
    preset().setProperty (IDs::reverbMix, 10.0, nullptr);
    preset().setProperty (IDs::chorusMix, 20.0, nullptr);
    preset().setProperty (IDs::delayMix, 30.0, nullptr);
    preset().setProperty (IDs::phaserMix, 40.0, nullptr);

    processor->loadFXPresetIntoSelectedPreset (
        writeFXPreset ("reverbMix=\"loud\" chorusMix=\"\" delayMix=\"nan\" phaserMix=\"12abc\" gain=\"-6\""));

    EXPECT_DOUBLE_EQ ((double) preset().getProperty (IDs::reverbMix), 10.0);
    EXPECT_DOUBLE_EQ ((double) preset().getProperty (IDs::chorusMix), 20.0);
    EXPECT_DOUBLE_EQ ((double) preset().getProperty (IDs::delayMix), 30.0);
    EXPECT_DOUBLE_EQ ((double) preset().getProperty (IDs::phaserMix), 40.0);
    EXPECT_DOUBLE_EQ ((double) preset().getProperty (IDs::gain), -6.0);
}

//==============================================================================
TEST_F (EffectsProcessorTest, VisualEQStateReachesTheSectionAfterTheMessageThreadHandlesIt)
{
    prepare();
    auto& eq = processor->getVisualEQ();

    // Switched off: nothing is read and the section stays off.
    juce::ValueTree state (IDs::visualEQState);
    juce::ValueTree parametric ("ParametricEQ");
    parametric.appendChild (makeBand (500.0f, 3.0f), nullptr);
    parametric.appendChild (makeBand (2000.0f, -3.0f), nullptr);
    state.appendChild (parametric, nullptr);
    preset().appendChild (state, nullptr);
    process();
    EXPECT_FALSE (eq.isEnabled());
    EXPECT_EQ (eq.getParametricBandsSnapshot().size(), 0);

    // The state has no "enabled" property yet, and the section still comes on, so a missing one
    // counts as on. Both bands arrive in tree order, with index 1 being the 2000 Hz band.
    preset().setProperty (IDs::visualEQEnabled, 1, nullptr);
    process();
    EXPECT_TRUE (eq.isEnabled());
    ASSERT_EQ (eq.getParametricBandsSnapshot().size(), 2);
    EXPECT_FLOAT_EQ (eq.getParametricBandsSnapshot()[1].gain, -3.0f);

    // An edit deep in the state tree.
    parametric.getChild (1).setProperty ("gain", 6.0f, nullptr);
    process();
    EXPECT_FLOAT_EQ (eq.getParametricBandsSnapshot()[1].gain, 6.0f);

    // The state's own switch.
    state.setProperty ("enabled", false, nullptr);
    process();
    EXPECT_FALSE (eq.isEnabled());
    state.setProperty ("enabled", true, nullptr);

    // Without a ParametricEQ node the section takes its default bands.
    state.removeChild (parametric, nullptr);
    process();
    EXPECT_TRUE (eq.isEnabled());
    EXPECT_EQ (eq.getParametricBandsSnapshot().size(), 5);

    // The preset's switch alone is enough to turn the section off, even with the state enabled.
    preset().setProperty (IDs::visualEQEnabled, 0, nullptr);
    process();
    EXPECT_FALSE (eq.isEnabled());
}

TEST_F (EffectsProcessorTest, UpdateFromStateAppliesWithoutABlock)
{
    juce::ValueTree state (IDs::visualEQState);
    juce::ValueTree parametric ("ParametricEQ");
    parametric.appendChild (makeBand (700.0f, 2.0f), nullptr);
    state.appendChild (parametric, nullptr);
    preset().appendChild (state, nullptr);
    preset().setProperty (IDs::visualEQEnabled, true, nullptr);

    // Forced off first, so that finding the section enabled afterwards can be credited to
    // updateFromState. There has been no prepare, hence no attached preset, and no block runs.
    processor->getVisualEQ().setEnabled (false);
    processor->updateFromState();

    EXPECT_TRUE (processor->getVisualEQ().isEnabled());
    ASSERT_EQ (processor->getVisualEQ().getParametricBandsSnapshot().size(), 1);
    EXPECT_FLOAT_EQ (processor->getVisualEQ().getParametricBandsSnapshot()[0].frequency, 700.0f);
}

TEST_F (EffectsProcessorTest, VisualEQStateFollowsTheSelectedPreset)
{
    processor->getParameters().addPreset ("Second");
    // The handle is kept so that the preset can still be edited after it has been removed from the
    // instrument; the tree data is reference counted and lives on.
    auto second = preset (1);
    juce::ValueTree state (IDs::visualEQState);
    juce::ValueTree parametric ("ParametricEQ");
    parametric.appendChild (makeBand (300.0f, 1.0f), nullptr);
    state.appendChild (parametric, nullptr);
    second.appendChild (state, nullptr);
    second.setProperty (IDs::visualEQEnabled, 1, nullptr);
    prepare();

    process();
    // The first preset is still selected, so the EQ settings stored in the second must have no
    // effect yet.
    EXPECT_FALSE (processor->getVisualEQ().isEnabled());

    processor->getParameters().setSelectedPresetIndex (1);
    process();
    EXPECT_TRUE (processor->getVisualEQ().isEnabled());
    EXPECT_EQ (processor->getVisualEQ().getParametricBandsSnapshot().size(), 1);

    // The selected preset goes; the selection falls back to the first one.
    instrument.removeChild (second, nullptr);
    // Removing the child is enough: the attachment moves to the remaining preset at once, before
    // another block runs.
    EXPECT_EQ (processor->getAttachedPreset(), processor->getParameters().getPresets()[0]);
    process();
    EXPECT_FALSE (processor->getVisualEQ().isEnabled());

    // Edits of a preset that is no longer selected are not heard.
    second.setProperty (IDs::visualEQEnabled, 1, nullptr);
    process();
    EXPECT_FALSE (processor->getVisualEQ().isEnabled());
}

// Blocks on another thread while the message thread edits the state: under the thread
// sanitizer this shows that a block reads nothing of the tree.
TEST_F (EffectsProcessorTest, BlocksRunWhileTheStateIsEdited)
{
    juce::ValueTree state (IDs::visualEQState);
    juce::ValueTree parametric ("ParametricEQ");
    parametric.appendChild (makeBand (500.0f, 0.0f), nullptr);
    state.appendChild (parametric, nullptr);
    preset().appendChild (state, nullptr);
    preset().setProperty (IDs::visualEQEnabled, 1, nullptr);
    prepare();

    // Both are shared between the threads, hence atomic: stop ends the audio loop and blocks
    // reports its progress.
    std::atomic<bool> stop{ false };
    std::atomic<int> blocks{ 0 };

    std::thread audio (
        [&]
        {
            auto buffer = processorNoise (2, 64);

            while (! stop.load())
            {
                processor->processBlock (buffer);
                ++blocks;
            }
        });

    for (int i = 0; i < 200; ++i)
    {
        // The edits alternate between a band deep in the EQ state and a plain preset property, so
        // both kinds of change happen while blocks may be running.
        parametric.getChild (0).setProperty ("gain", (float) (i % 12), nullptr);
        preset().setProperty (IDs::reverbMix, (double) (i % 50), nullptr);
    }

    // All 200 edits can be over before the new thread gets going, so the test waits for two
    // finished blocks before it stops the thread.
    while (blocks.load() < 2)
        std::this_thread::yield();

    stop.store (true);
    // The join has to come before the last process(), which calls processBlock from this thread;
    // the two must not overlap. That block picks up the final edit: 199 = 16 * 12 + 7, so the gain
    // is 7.
    audio.join();

    process();
    EXPECT_FLOAT_EQ (processor->getVisualEQ().getParametricBandsSnapshot()[0].gain, 7.0f); // 199 % 12
}
} // namespace
