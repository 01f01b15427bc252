/*
 * Drives the plugin processor through its string control ids and checks where each value ends up:
 * the audio engine, the working preset, or the record of raw positions kept inside that preset.
 * The fixture points the global resources override at a temporary folder, so side files must be
 * written before make() builds the processor. One parameterised test sets a position per table row
 * and reads it back through the same id. The later tests look at the converted values in the
 * preset, at fallbacks when there is no preset or layer, and at helpers, meters and image lookup.
 * A position runs from 0 to 1, and many ids take a number above 1 as already being in engine
 * units.
 */
#include "ControlIds.h"
#include "ExportedPluginProcessor.h"
#include "ShellIdentity.h"
#include "ShellVisualEQ.h"
#include "SimpleSamplerVoice.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace
{
/** A processor over a bundle folder of the test's own; a test may write side files first. */
class ControlValuesFixture : public testing::Test
{
protected:
    // Runs before each test, so every test and every table row gets a folder and a processor of
    // its own. The override is set here, ahead of any make().
    void SetUp() override
    {
        // getNonexistentChildFile picks a free name, so a folder left behind by an aborted run is
        // not reused.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("controls-bundle", "");
        folder.createDirectory();
        setResourcesFolderOverrideForTesting (folder);
    }

    // The order matters: the processor is destroyed while its folder and the override still exist,
    // and only then are they taken away.
    void TearDown() override
    {
        processor.reset();
        // The override lives outside the fixture. Left in place, it would point the next user of
        // the resources folder at a deleted directory.
        setResourcesFolderOverrideForTesting ({});
        folder.deleteRecursively();
    }

    // The fixture owns the processor and hands out a reference. A second call replaces it, which
    // leaves references from the first call dangling.
    ExportedPluginProcessor& make()
    {
        processor = std::make_unique<ExportedPluginProcessor>();
        return *processor;
    }

    /** A processor playing a preset with one layer (index 0). */
    ExportedPluginProcessor& makeWithPreset()
    {
        auto& p = make();
        juce::ValueTree preset ("PRESET");
        juce::ValueTree layer ("LAYER");
        // Index 0 is what the layer rows of the table address, such as "Layer 0 Gain" and
        // "layer0_pan".
        layer.setProperty ("layerIndex", 0, nullptr);
        preset.appendChild (layer, nullptr);
        // This is an EXPECT because ASSERT macros need a function that returns void. A failed
        // apply is reported, but the test body still runs.
        EXPECT_TRUE (p.applyPreset (preset, -1, "USER", -1, -1, {}));
        return p;
    }

    // Call this before make(). The tree must be valid, since createXml() returns null for an
    // invalid one and the result is dereferenced at once.
    void writeInstrument (const juce::ValueTree& tree) const
    {
        tree.createXml()->writeTo (folder.getChildFile ("InstrumentState.xml"));
    }

    // Reads the stored record directly, bypassing the conversions in getControlValue. Needs make()
    // to have run, because it dereferences the processor.
    float recorded (const juce::String& id) const
    {
        // Stored positions are clamped to 0..1, so -1 cannot be mistaken for a real one and means
        // that nothing is recorded under this id.
        float value = -1.0f;
        return readStoredControlValue (processor->getWorkingPreset(), id, value) ? value : -1.0f;
    }

    juce::File folder;
    std::unique_ptr<ExportedPluginProcessor> processor;
};

// One table row: set a position, then expect another one back. The two differ where the value
// snaps or is limited. For "filterslope", 0.5 * 3 = 1.5 rounds to choice 2, which reads back as
// 2/3. For "gain", 1.0 asks for +24 but stops at +12, and (12 + 24) / 48 = 0.75.
struct RoundTrip
{
    const char* id;
    float set;
    float readBack;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RoundTrip. Without it a failing row would be printed as raw bytes rather than as its id and
// value.
void PrintTo (const RoundTrip& row, std::ostream* os) { *os << row.id << " = " << row.set; }

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base.
class ControlRoundTrip : public ControlValuesFixture, public testing::WithParamInterface<RoundTrip>
{
};

// Choices read back their snapped position; everything else the position that was set.
const RoundTrip roundTrips[] = {
    { "Filter Cutoff", 0.5f, 0.5f },
    { "filtertype", 0.3f, 0.5f },
    { "filterslope", 0.5f, 2.0f / 3.0f },
    { "delaymix", 0.4f, 0.4f },
    { "delaytimemsec", 0.25f, 0.25f },
    { "delayfeedbackpct", 0.3f, 0.3f },
    { "delaysync", 0.7f, 1.0f },
    { "delaydivision", 0.5f, 0.5f },
    { "reverbmix", 0.6f, 0.6f },
    { "reverbsize", 0.7f, 0.7f },
    { "reverbdamping", 0.2f, 0.2f },
    { "chorusmix", 0.3f, 0.3f },
    { "chorusrate", 0.4f, 0.4f },
    { "chorusdepth", 0.2f, 0.2f },
    { "phasermix", 0.5f, 0.5f },
    { "phaserrate", 0.3f, 0.3f },
    { "phaserdepth", 0.6f, 0.6f },
    { "phaserfeedback", 0.4f, 0.4f },
    { "phasercenterfreq", 0.5f, 0.5f },
    { "phasercenterfrequency", 0.25f, 0.25f },
    { "eqlowgain", 0.75f, 0.75f },
    { "eqmidgain", 0.25f, 0.25f },
    { "eqhighgain", 0.6f, 0.6f },
    { "eqlowfc", 0.3f, 0.3f },
    { "eqmidfc", 0.5f, 0.5f },
    { "eqhighfc", 0.8f, 0.8f },
    { "eqlowq", 0.5f, 0.5f },
    { "eqmidq", 0.2f, 0.2f },
    { "eqhighq", 0.9f, 0.9f },
    { "distinputgain", 0.25f, 0.25f },
    { "distoutputgain", 0.8f, 0.8f },
    { "distfiltergain", 0.4f, 0.4f },
    { "compressorthreshold", 0.5f, 0.5f },
    { "compressorknee", 0.5f, 0.5f },
    { "compressorratio", 0.5f, 0.5f },
    { "compressorattack", 0.5f, 0.5f },
    { "compressorrelease", 0.5f, 0.5f },
    { "compressormakeup", 0.5f, 0.5f },
    { "compressormix", 0.5f, 0.5f },
    { "drive", 0.5f, 0.5f },
    { "driveonoff", 1.0f, 1.0f },
    { "convreverbir", 0.5f, 0.5f },
    { "convolutionreverbird", 0.25f, 0.25f },
    { "convolutionreverbir", 1.0f, 1.0f },
    { "convreverbmix", 0.5f, 0.5f },
    { "convolutionreverbmix", 0.3f, 0.3f },
    { "limiteronoff", 1.0f, 1.0f },
    { "bitcrushermix", 0.5f, 0.5f },
    { "bitcrusherbits", 0.4f, 0.4f },
    { "bitcrusherdownsample", 1.0f / 3.0f, 1.0f / 3.0f },
    { "ringmodmix", 0.3f, 0.3f },
    { "ringmodfrequency", 0.5f, 0.5f },
    { "ringmoddepth", 0.6f, 0.6f },
    { "stereowidth", 0.5f, 0.5f },
    { "monobasshz", 0.4f, 0.4f },
    { "shimmermix", 0.5f, 0.5f },
    { "shimmersize", 0.3f, 0.3f },
    { "shimmerfeedback", 0.2f, 0.2f },
    { "granularmix", 0.5f, 0.5f },
    { "granularsizems", 0.5f, 0.5f },
    { "grainsize", 0.25f, 0.25f },
    { "grainsizems", 0.75f, 0.75f },
    { "granulartexture", 0.5f, 0.5f },
    { "granularfreeze", 0.4f, 0.4f },
    { "granulardensity", 0.6f, 0.6f },
    { "granularspray", 0.3f, 0.3f },
    { "granulardirection", 0.5f, 2.0f / 3.0f },
    { "granularpitch", 0.75f, 0.75f },
    { "granularspread", 0.5f, 0.5f },
    { "granularfeedback", 0.2f, 0.2f },
    { "granularmotionrate", 0.5f, 0.5f },
    { "granularmotiondepth", 0.5f, 0.5f },
    { "attack", 0.5f, 0.5f },
    { "decay", 0.25f, 0.25f },
    { "release", 0.75f, 0.75f },
    { "sustain", 0.6f, 0.6f },
    { "synthenabled", 1.0f, 1.0f },
    { "synthwaveform", 0.4f, 1.0f / 3.0f },
    { "synthpulsewidth", 0.3f, 0.3f },
    { "synthdetune", 0.75f, 0.75f },
    { "synthunison", 0.5f, 0.5f },
    { "synthspread", 0.4f, 0.4f },
    { "synthphase", 0.5f, 0.5f },
    { "synthpan", 0.25f, 0.25f },
    { "lfotype", 0.5f, 4.0f / 7.0f },
    { "lforouting", 2.0f / 7.0f, 2.0f / 7.0f },
    { "lforate", 0.5f, 0.5f },
    { "lfodepth", 0.3f, 0.3f },
    { "arpenabled", 1.0f, 1.0f },
    { "arpmode", 0.5f, 0.5f },
    { "arpspeed", 0.5f, 0.5f },
    { "arpoctaves", 2.0f / 3.0f, 2.0f / 3.0f },
    { "arpgate", 0.5f, 0.5f },
    { "arpswing", 0.3f, 0.3f },
    { "arpsteps", 4.0f / 7.0f, 4.0f / 7.0f },
    { "arppattern", 0.2f, 0.2f },
    { "arpstep3", 0.75f, 0.75f },
    { "numberofvoices", 0.5f, 16.0f / 31.0f },
    { "synthmode", 0.5f, 0.5f },
    { "voicemode", 0.0f, 0.0f },
    { "Mono/Poly", 1.0f, 1.0f },
    { "glidetime", 0.5f, 0.5f },
    { "glide", 0.2f, 0.2f },
    { "Portamento Time", 0.4f, 0.4f },
    { "mastergaindb", 0.5f, 0.5f },
    { "mastergain", 0.25f, 0.25f },
    { "gain", 1.0f, 0.75f },
    // Word forms.
    { "Delay Mix Amount", 0.4f, 0.4f },
    { "delay_rate", 0.5f, 0.5f },
    { "Delay Feedback", 0.3f, 0.3f },
    { "Delay Sync", 1.0f, 1.0f },
    { "Delay Division", 0.5f, 0.5f },
    { "Dist Input", 0.25f, 0.25f },
    { "Distortion Output", 0.75f, 0.75f },
    { "Distortion Mix", 0.4f, 0.4f },
    { "Dist Filter", 0.6f, 0.6f },
    { "Reverb Mix", 0.3f, 0.3f },
    { "Reverb Time", 0.4f, 0.4f },
    { "Reverb Damp", 0.5f, 0.5f },
    { "Chorus Mix", 0.3f, 0.3f },
    { "Chorus Rate Hz", 0.6f, 0.6f },
    { "Chorus Depth", 0.2f, 0.2f },
    { "Phaser Mix", 0.2f, 0.2f },
    { "Phaser Rate", 0.6f, 0.6f },
    { "Phaser Depth", 0.3f, 0.3f },
    { "phaser_feed", 0.4f, 0.4f },
    { "Phaser Center", 0.5f, 0.5f },
    { "Convolution Reverb IR", 0.75f, 0.75f },
    { "Convolution Reverb Mix", 0.4f, 0.4f },
    { "Bitcrusher Mix", 0.5f, 0.5f },
    { "Bitcrusher Sample Rate", 1.0f / 3.0f, 1.0f / 3.0f },
    { "Bitcrusher Bit Depth", 0.4f, 0.4f },
    { "Ring Mod Mix", 0.3f, 0.3f },
    { "Ring Mod Freq", 0.5f, 0.5f },
    { "Ring Mod Depth", 0.6f, 0.6f },
    { "Stereo Width", 0.75f, 0.75f },
    { "Mono Bass", 0.2f, 0.2f },
    { "Shimmer Mix", 0.5f, 0.5f },
    { "Shimmer Size", 0.3f, 0.3f },
    { "Shimmer Feedback", 0.2f, 0.2f },
    { "Granular Mix", 0.5f, 0.5f },
    { "Granular Grain Size", 0.25f, 0.25f },
    { "Granular Texture", 0.4f, 0.4f },
    { "Granular Freeze", 0.6f, 0.6f },
    { "Granular Density", 0.3f, 0.3f },
    { "Granular Spray", 0.2f, 0.2f },
    { "Granular Direction", 1.0f, 1.0f },
    { "Granular Pitch", 0.25f, 0.25f },
    { "Granular Spread", 0.6f, 0.6f },
    { "Granular Feedback", 0.3f, 0.3f },
    { "Granular Motion Rate", 0.5f, 0.5f },
    { "Granular Motion Depth", 0.4f, 0.4f },
    // Layer ids.
    { "Layer 0 Gain", 0.4f, 0.4f },
    { "layer0_pan", 0.25f, 0.25f },
    { "LAYER0LayerGain", 0.9f, 0.9f },
    { "layer0layerpan", 0.6f, 0.6f },
    // Unknown to the shell: only recorded.
    { "myKnob", 0.4f, 0.4f },
    { "myKnob", 1.7f, 1.0f },
    { "outputgain", 0.3f, 0.3f },
};

// The rows keep GoogleTest's default names, which are their indices. The ids could not serve as
// names as they stand: some contain spaces or a slash, and "myKnob" occurs twice. Inserting a row
// therefore renumbers the tests after it.
INSTANTIATE_TEST_SUITE_P (EveryId, ControlRoundTrip, testing::ValuesIn (roundTrips));
} // namespace

TEST_P (ControlRoundTrip, ReadsBackWhatWasSet)
{
    auto& p = makeWithPreset();
    const auto row = GetParam();

    p.setControlValue (row.id, row.set);

    // The fallback 0.123 matches no expected value in the table, so an id that is set but cannot
    // be read back fails here instead of passing by luck.
    EXPECT_NEAR (p.getControlValue (row.id, 0.123f), row.readBack, 1.0e-4f);
}

//==============================================================================
TEST_F (ControlValuesFixture, FilterCutoffIsWrittenToChainPresetAndRecord)
{
    auto& p = makeWithPreset();
    p.setControlValue ("Filter Cutoff", 0.5f);

    // The scale is logarithmic: 20 * 1000^0.5 = 632.456 Hz, the geometric middle of 20 and 20000.
    EXPECT_NEAR ((float) p.getWorkingPreset().getProperty ("filterCutoff"), 632.456f, 0.01f);
    // The record keeps the position as it was set, not the frequency. The preset property holds
    // the converted value.
    EXPECT_FLOAT_EQ (recorded ("Filter Cutoff"), 0.5f);
    EXPECT_FLOAT_EQ (recorded ("filtercutoff"), -1.0f); // recorded under the raw id only

    p.setControlValue ("filtercutoff", 1.0f);
    EXPECT_NEAR ((float) p.getWorkingPreset().getProperty ("filterCutoff"), 20000.0f, 0.1f);

    // Engine units pass through unconverted; the filter stage still runs inside 20..20000 Hz.
    p.setControlValue ("filtercutoff", 1.5f);
    EXPECT_FLOAT_EQ ((float) p.getWorkingPreset().getProperty ("filterCutoff"), 1.5f);
    // 1.5 Hz lies below the 20 Hz end of the scale, so the position stops at 0 although the preset
    // keeps 1.5.
    EXPECT_FLOAT_EQ (p.getControlValue ("filtercutoff"), 0.0f);
}

// The steps share one processor and build on each other. The delay and compressor checks depend on
// what earlier lines did or did not set, so take care when reordering them.
TEST_F (ControlValuesFixture, PresetReceivesEngineSideValues)
{
    auto& p = makeWithPreset();
    // A ValueTree is a handle to shared data, so this one shows every later write as long as the
    // processor keeps the same tree.
    const auto& preset = p.getWorkingPreset();

    p.setControlValue ("gain", 0.0f);
    // Position 0 is the bottom of a scale of -24 to +24.
    EXPECT_NEAR ((float) preset.getProperty ("gain"), -24.0f, 1.0e-3f);

    p.setControlValue ("gain", 1.0f); // +24 stops at +12
    EXPECT_NEAR ((float) preset.getProperty ("gain"), 12.0f, 1.0e-3f);

    // The drive's range is the program's 0..24.
    p.setControlValue ("drive", 0.5f);
    EXPECT_NEAR ((float) preset.getProperty ("drive"), 12.0f, 1.0e-4f);

    p.setControlValue ("eqmidgain", 0.75f);
    // The scale is -24 to +24 with 0.5 as flat: 0.75 * 48 - 24 = 12.
    EXPECT_NEAR ((float) preset.getProperty ("eqMidGain"), 12.0f, 1.0e-4f);

    p.setControlValue ("delaydivision", 0.5f);
    // The division is a choice with 14 as its highest index: 0.5 * 14 = 7. Picking one also
    // switches sync on, which the next line checks though nothing set it directly.
    EXPECT_EQ ((int) preset.getProperty ("delayDivision"), 7);
    EXPECT_EQ ((int) preset.getProperty ("delaySync"), 1);
    p.setControlValue ("delaytimemsec", 0.5f); // a time switches sync off again
    EXPECT_FLOAT_EQ (p.getControlValue ("delaysync"), 0.0f);
    EXPECT_EQ ((int) preset.getProperty ("delaySync"), 0);

    // Depth has not been set before this line. It then reads 0.5, which is 50 on a scale of 0 to
    // 100.
    p.setControlValue ("ringmodmix", 0.3f); // a mix with no depth brings a depth of 50
    EXPECT_NEAR (p.getControlValue ("ringmoddepth"), 0.5f, 1.0e-4f);

    // The knee has a stage setting of its own; the threshold stays where it was.
    p.setControlValue ("compressorknee", 0.5f);
    EXPECT_FALSE (preset.hasProperty ("compressorKnee"));
    // The fallback of 0.9 must not come back. The threshold has a value of its own, and setting
    // the knee has not moved it.
    EXPECT_FLOAT_EQ (p.getControlValue ("compressorthreshold", 0.9f), 40.0f / 60.0f);
    EXPECT_FLOAT_EQ (p.getControlValue ("compressorknee"), 0.5f);
}

// Checks two conversions in a row. The preset stores its own small scales, and getArpValues()
// turns those into what the arpeggiator runs on, so a change to one side has to be matched on the
// other.
TEST_F (ControlValuesFixture, ArpeggiatorValuesKeepThePresetScales)
{
    auto& p = makeWithPreset();
    const auto& preset = p.getWorkingPreset();

    p.setControlValue ("arpenabled", 1.0f);
    p.setControlValue ("arpoctaves", 1.0f);
    p.setControlValue ("arpgate", 0.0f);
    p.setControlValue ("arpswing", 0.5f);
    p.setControlValue ("arpsteps", 4.0f / 7.0f);

    // Octaves are stored as an index from 0, so position 1.0 gives 3 here and 4 octaves below.
    EXPECT_EQ ((int) preset.getProperty ("arpOctaves"), 3);
    EXPECT_EQ ((int) preset.getProperty ("arpGate"), 0);
    EXPECT_FLOAT_EQ ((float) preset.getProperty ("arpSwing"), 5.0f);
    // 4/7 selects index 4 of 0..7. The index is not the step count: it stands for 16 steps in the
    // checks below.
    EXPECT_EQ ((int) preset.getProperty ("arpSteps"), 4);

    // The applier turns them into the arpeggiator's units over its whole range.
    const auto arp = p.getArpValues();
    EXPECT_TRUE (arp.enabled);
    EXPECT_EQ (arp.octaves, 4);
    // A stored gate of 0 is the shortest gate, not silence: it comes out as 0.25.
    EXPECT_FLOAT_EQ (arp.gate, 0.25f);
    // The stored swing of 5 is divided by 10.
    EXPECT_FLOAT_EQ (arp.swing, 0.5f);
    EXPECT_EQ (arp.steps, 16);
}

TEST_F (ControlValuesFixture, ArpStepIdsWriteTheFirstSixteenSteps)
{
    auto& p = makeWithPreset();
    const auto& preset = p.getWorkingPreset();

    p.setControlValue ("arpstep3", 0.75f);
    // Steps use a scale of -24 to +24, so 0.75 * 48 - 24 = 12.
    EXPECT_FLOAT_EQ ((float) preset.getProperty ("arpStep3"), 12.0f);

    // Steps count from 0, so 15 is the last one an id can write and 16 leaves the preset
    // untouched.
    p.setControlValue ("arpstep16", 0.75f);
    EXPECT_FALSE (preset.hasProperty ("arpStep16"));

    // An id with no number after "arpstep" lands on step 0, and position 1.0 gives the top value
    // of 24.
    p.setControlValue ("ArpStepGate", 1.0f);
    EXPECT_FLOAT_EQ ((float) preset.getProperty ("arpStep0"), 24.0f);
}

TEST_F (ControlValuesFixture, PlayModeEnvelopeAndBendReachTheProcessor)
{
    auto& p = makeWithPreset();

    p.setControlValue ("synthmode", 0.5f);
    // The play mode is a choice of indices 0 to 2: 0.5 * 2 = 1.
    EXPECT_EQ (p.getSynthMode(), 1);
    EXPECT_TRUE (p.getMonoHeldNotes().empty());
    EXPECT_FALSE (p.isSuspended());

    p.setControlValue ("attack", 1.0f);
    // 10 is the top of the attack range, reached at position 1.
    EXPECT_FLOAT_EQ (p.getEnvelope().attack, 10.0f);
    p.setControlValue ("sustain", 3.0f); // units above 1 still stop at full level
    EXPECT_FLOAT_EQ (p.getEnvelope().sustain, 1.0f);

    // A value up to 1 is a position and gives a whole number, here 11. The 24.0 set next is above
    // 1 and is taken as the range itself.
    p.setControlValue ("pitchbendrange", 0.99f);
    EXPECT_EQ (p.getPitchBendRange(), 11);
    p.setControlValue ("Pitch Bend Range", 24.0f);
    EXPECT_EQ (p.getPitchBendRange(), 24);
    // The range has to reach the voices as well as the processor, since they are separate objects.
    // The cast gives null for another voice type, hence the ASSERT before it is used.
    auto* voice = dynamic_cast<SimpleSamplerVoice*> (p.getSynthesiser().getVoice (0));
    ASSERT_NE (voice, nullptr);
    EXPECT_EQ (voice->getPitchBendRange(), 24);
}

TEST_F (ControlValuesFixture, UnknownIdsAreOnlyRecorded)
{
    auto& p = makeWithPreset();
    // Records live in a child tree, so storing one must leave the number of properties on the
    // preset itself unchanged.
    const auto propertiesBefore = p.getWorkingPreset().getNumProperties();

    p.setControlValue ("myKnob", 1.7f);
    EXPECT_FLOAT_EQ (recorded ("myKnob"), 1.0f);
    p.setControlValue ("myKnob", 0.4f);
    EXPECT_FLOAT_EQ (recorded ("myKnob"), 0.4f);
    EXPECT_EQ (p.getWorkingPreset().getNumProperties(), propertiesBefore);

    const auto values = p.getWorkingPreset().getChildWithName ("KavrinoControlValues");
    // Two sets of the same id leave one child: the second overwrites the first instead of adding
    // to it.
    ASSERT_EQ (values.getNumChildren(), 1);
    EXPECT_EQ (values.getChild (0).getType().toString(), "Control");
    EXPECT_EQ (values.getChild (0).getProperty ("id").toString(), "myKnob");

    // Never set: the default, clamped to 0..1.
    EXPECT_FLOAT_EQ (p.getControlValue ("otherKnob", 0.3f), 0.3f);
    EXPECT_FLOAT_EQ (p.getControlValue ("otherKnob", 3.0f), 1.0f);
    EXPECT_FLOAT_EQ (p.getControlValue ("otherKnob", -2.0f), 0.0f);
    EXPECT_FLOAT_EQ (p.getControlValue ("otherKnob"), 0.0f);

    // An empty id is never stored.
    p.setControlValue ("", 0.5f);
    EXPECT_EQ (values.getNumChildren(), 1);
}

TEST_F (ControlValuesFixture, StateChangeCounterGrowsForEveryVisualEQChange)
{
    auto& p = makeWithPreset();
    // Asks for the preset again on each call and counts a missing property as off.
    const auto eqOn = [&p] { return (bool) p.getWorkingPreset().getProperty ("visualEQEnabled", false); };

    auto before = p.getStateChangeCounter();
    p.setControlValue ("eqmidgain", 0.75f); // mirrored into band 2, the EQ stays off
    EXPECT_EQ (p.getStateChangeCounter(), before + 1);
    EXPECT_FALSE (eqOn());
    // The three-band gain and the visual band share one scale here, so the position carries over
    // as 0.75.
    EXPECT_NEAR (getVisualEQControlValue (p.getWorkingPreset(), "veq:band:2:gain"), 0.75f, 1.0e-4f);

    before = p.getStateChangeCounter();
    p.setControlValue ("veq:band:2:gain", 0.25f);
    EXPECT_EQ (p.getStateChangeCounter(), before + 1);
    EXPECT_NEAR (p.getControlValue ("veq:band:2:gain"), 0.25f, 1.0e-4f);
    EXPECT_NEAR (p.getControlValue ("eqmidgain"), 0.75f, 1.0e-4f); // the three-band EQ is not moved back

    // Whether the band edit above switched the EQ on is left open. What counts is that a
    // three-band change does not alter the switch either way.
    const bool onNow = eqOn();
    p.setControlValue ("eqmidgain", 0.5f);
    EXPECT_EQ (eqOn(), onNow);

    before = p.getStateChangeCounter();
    p.setControlValue ("myKnob", 0.5f); // no visual-EQ change, no refresh asked
    EXPECT_EQ (p.getStateChangeCounter(), before);
}

// No InstrumentState.xml is written, so there is no working preset to store into. Values that live
// in the effect chain still work, and those that need a record fall back.
TEST_F (ControlValuesFixture, WithoutInstrumentStateTheEngineStillChanges)
{
    auto& p = make();
    ASSERT_FALSE (p.getWorkingPreset().isValid());

    p.setControlValue ("reverbmix", 0.5f);
    EXPECT_NEAR (p.getControlValue ("reverbmix"), 0.5f, 1.0e-5f);
    // Setting a control must not create a preset as a side effect.
    EXPECT_FALSE (p.getWorkingPreset().isValid());

    p.setControlValue ("myKnob", 0.5f); // nowhere to record it
    EXPECT_FLOAT_EQ (p.getControlValue ("myKnob", 0.2f), 0.2f);

    // The switches read 0 without a working preset; the other preset ids their defaults.
    EXPECT_FLOAT_EQ (p.getControlValue ("synthenabled", 1.0f), 0.0f);
    EXPECT_FLOAT_EQ (p.getControlValue ("arpgate", 1.0f), 0.5f);
    EXPECT_FLOAT_EQ (p.getControlValue ("numberofvoices", 1.0f), 15.0f / 31.0f);

    // A visual-EQ id reads the chain's visual EQ, whatever the default.
    EXPECT_FLOAT_EQ (p.getControlValue ("veq:band:0:gain", 0.8f),
                     p.getControlValue ("veq:band:0:gain", 0.1f));
}

// With no preset to play, the INSTRUMENT root itself becomes the working preset and holds the
// records.
TEST_F (ControlValuesFixture, InstrumentWithoutPresetsTakesTheRecordsItself)
{
    juce::ValueTree instrument ("INSTRUMENT");
    instrument.setProperty ("name", "Bare", nullptr);
    writeInstrument (instrument);

    auto& p = make();
    p.setControlValue ("myKnob", 0.25f);

    ASSERT_TRUE (p.getWorkingPreset().isValid());
    EXPECT_TRUE (p.getWorkingPreset().hasType ("INSTRUMENT"));
    EXPECT_FLOAT_EQ (recorded ("myKnob"), 0.25f);
    EXPECT_FLOAT_EQ (p.getControlValue ("myKnob"), 0.25f);
}

// A layer is found by its layerID or else by its place, counted from 0 through nested groups in
// document order. Here plain is 0, byId is 1 but answers to 7, and byPlace is 2.
TEST_F (ControlValuesFixture, LayerIdsReadTheLayerWhenNothingWasRecorded)
{
    juce::ValueTree preset ("PRESET");
    juce::ValueTree group ("GROUP");
    juce::ValueTree plain ("layer"); // type compared without regard to case
    plain.setProperty ("layerGain", 0.0, nullptr);
    plain.setProperty ("layerPan", -1.0, nullptr);
    juce::ValueTree byId ("LAYER");
    byId.setProperty ("layerID", "7", nullptr);
    byId.setProperty ("layerPan", 50.0, nullptr); // percent
    juce::ValueTree byPlace ("LAYER");
    // "a7" is not a number, so this layer is reachable by place only.
    byPlace.setProperty ("layerID", "a7", nullptr);
    byPlace.setProperty ("layerGain", 12.0, nullptr);
    group.appendChild (plain, nullptr);
    group.appendChild (byId, nullptr);
    preset.appendChild (group, nullptr);
    preset.appendChild (byPlace, nullptr);

    float value = -1.0f;
    ASSERT_TRUE (getLayerControlValueFromPreset (preset, 0, "gain", value));
    // Layer gain runs from -60 to +12 dB, so 0 dB sits at (0 + 60) / 72. The +12 of byPlace gives
    // 1.0 further down.
    EXPECT_NEAR (value, 60.0f / 72.0f, 1.0e-5f);
    ASSERT_TRUE (getLayerControlValueFromPreset (preset, 0, "pan", value));
    EXPECT_FLOAT_EQ (value, 0.0f);
    ASSERT_TRUE (getLayerControlValueFromPreset (preset, 7, "layerpan", value));
    // 50 percent is 0.5 on the -1..1 pan scale, and (0.5 + 1) / 2 = 0.75.
    EXPECT_FLOAT_EQ (value, 0.75f);
    ASSERT_TRUE (getLayerControlValueFromPreset (preset, 2, "layergain", value));
    EXPECT_FLOAT_EQ (value, 1.0f);
    EXPECT_FALSE (getLayerControlValueFromPreset (preset, 3, "gain", value));

    juce::ValueTree instrument ("INSTRUMENT");
    juce::ValueTree presets ("PRESETS");
    presets.appendChild (preset, nullptr);
    instrument.appendChild (presets, nullptr);
    // The same layers are now read through the processor, with nothing recorded for them, so the
    // values have to come from the layer properties.
    writeInstrument (instrument);

    auto& p = make();
    EXPECT_NEAR (p.getControlValue ("Layer 7 Pan"), 0.75f, 1.0e-5f);
    EXPECT_FLOAT_EQ (p.getControlValue ("layer9gain", 0.3f), 0.3f); // no such layer
}

// toChoiceIndex takes the highest index, not the number of choices. Up to 1 the value is a
// position to scale; above 1 it is already an index, so 2.5 rounds to 3 and 9 stops at 4.
TEST_F (ControlValuesFixture, HelpersRoundAndClampAsControlsExpect)
{
    EXPECT_EQ (toChoiceIndex (0.5f, 3), 2); // 1.5 rounds away from zero
    EXPECT_EQ (toChoiceIndex (2.5f, 4), 3);
    EXPECT_EQ (toChoiceIndex (9.0f, 4), 4);
    EXPECT_EQ (toChoiceIndex (-0.5f, 4), 0);
    EXPECT_FLOAT_EQ (toBipolar (0.0f), -1.0f);
    // From 0 to 1 the input is a position: 0.75 * 2 - 1 = 0.5.
    EXPECT_FLOAT_EQ (toBipolar (0.75f), 0.5f);
    // Beyond -1..1 the input is a percentage, so -50 becomes -0.5 and 300 becomes 3, which stops
    // at 1. A value between -1 and 0, as in the next line, is already bipolar and passes through.
    EXPECT_FLOAT_EQ (toBipolar (-50.0f), -0.5f);
    EXPECT_FLOAT_EQ (toBipolar (-0.5f), -0.5f);
    EXPECT_FLOAT_EQ (toBipolar (300.0f), 1.0f);

    juce::ValueTree preset ("PRESET");
    float value = -1.0f;
    EXPECT_FALSE (readStoredControlValue (preset, "a", value));
    storeControlValue (preset, "a", 0.5f);
    storeControlValue (preset, "A", 2.0f); // ids are matched with case
    ASSERT_TRUE (readStoredControlValue (preset, "a", value));
    EXPECT_FLOAT_EQ (value, 0.5f);
    ASSERT_TRUE (readStoredControlValue (preset, "A", value));
    EXPECT_FLOAT_EQ (value, 1.0f);
    EXPECT_FALSE (readStoredControlValue (preset, "", value));
}

// NaN and infinity must be dropped before anything is converted or stored. Clamping would not do:
// infinity would turn into a plausible 1.0.
TEST_F (ControlValuesFixture, NonFiniteValuesChangeNothing)
{
    auto& p = makeWithPreset();
    p.setControlValue ("filtercutoff", 0.5f);
    p.setControlValue ("filtercutoff", std::numeric_limits<float>::quiet_NaN());
    p.setControlValue ("myKnob", std::numeric_limits<float>::infinity());

    EXPECT_NEAR (p.getControlValue ("filtercutoff"), 0.5f, 1.0e-4f);
    // -1 means that no record exists, so the infinite value was not even stored in clamped form.
    EXPECT_FLOAT_EQ (recorded ("myKnob"), -1.0f);
}

// Only the exact spelling "R Out" selects the right channel. Any other name, including a different
// case, reads the left.
TEST_F (ControlValuesFixture, MeterReadsTheRightChannelOnlyForROut)
{
    auto& p = make();
    p.prepareToPlay (44100.0, 64);

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    // A single peak per channel, with the left louder, is enough to tell the two meters apart. The
    // test compares them with each other, so it does not depend on the exact level the meter
    // shows.
    buffer.setSample (0, 10, 0.5f);
    buffer.setSample (1, 10, 0.1f);
    p.updateOutputMeters (buffer);

    const float right = p.getOutputMeterLevel ("R Out");
    const float left = p.getOutputMeterLevel ("L Out");
    EXPECT_LT (right, left);
    EXPECT_FLOAT_EQ (p.getOutputMeterLevel ("r out"), left);
    EXPECT_FLOAT_EQ (p.getOutputMeterLevel ("R OUT"), left);
    EXPECT_FLOAT_EQ (p.getOutputMeterLevel ("anything"), left);
    p.releaseResources();
}

//==============================================================================
namespace
{
// Writes a real 2 by 2 PNG so that the image can be decoded. The parent folder is created first,
// because Assets does not exist in a fresh bundle.
void writePng (const juce::File& file)
{
    juce::Image image (juce::Image::ARGB, 2, 2, true);
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream (image, stream);
    file.getParentDirectory().createDirectory();
    file.replaceWithData (stream.getData(), stream.getDataSize());
}
} // namespace

TEST_F (ControlValuesFixture, FindImageTriesExactBaseAndSanitisedNames)
{
    // Each name/path pair gives an entry by name and one by file name ("img0" ...).
    const char* names[] = { "Other", "MY_KnobBig_v2", "Knob Big", "Knob Big.png" };
    juce::ValueTree gui ("GUI");
    for (int i = 0; i < 4; ++i)
    {
        writePng (folder.getChildFile ("Assets/img" + juce::String (i) + ".png"));
        juce::ValueTree knob ("KNOB");
        knob.setProperty ("stripImageName", names[i], nullptr);
        // The folder in this path is not where the PNG was written. Only the file name is shared
        // with the one under Assets.
        knob.setProperty ("stripImagePath", "/art/img" + juce::String (i) + ".png", nullptr);
        gui.appendChild (knob, nullptr);
    }
    // Must be written before make(), like the images it refers to.
    gui.createXml()->writeTo (folder.getChildFile ("GUIState.xml"));

    auto& p = make();
    auto nameOf = [&p] (const juce::String& wanted) -> juce::String
    {
        const auto* entry = p.findImage (wanted);
        return entry != nullptr ? entry->name : "<none>";
    };

    EXPECT_EQ (nameOf ("Knob Big.png"), "Knob Big.png");
    // "MY_KnobBig_v2" comes earlier in the list and would match once sanitised, so this also shows
    // that the base name is tried first.
    EXPECT_EQ (nameOf ("Knob Big.jpg"), "Knob Big");     // the base name
    // Case and punctuation are ignored at this stage, and a partial match is enough: "knobbig" is
    // contained in "myknobbigv2". "Knob Big" would match too but comes later.
    EXPECT_EQ (nameOf ("knobbig.gif"), "MY_KnobBig_v2"); // sanitised, contained, first in the list
    EXPECT_EQ (nameOf ("img3.png"), "img3");
    EXPECT_EQ (nameOf ("!!!.png"), "Other"); // an empty key: the first entry
    // A wholly empty name is refused at the start, unlike "!!!.png", which only becomes empty
    // after sanitising.
    EXPECT_EQ (nameOf (""), "<none>");
    EXPECT_EQ (nameOf ("zebra"), "<none>");
}
