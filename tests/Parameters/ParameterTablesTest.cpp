/*
 * Pins the contents of the parameter table, the layer table and the shared ranges, and the rules
 * for finding a parameter and converting a normalised value. Large constant arrays hold the
 * expected rows, and the tests walk them by index through the getters. The conversion tests go
 * through denorm, which passes a textual reference to denormaliseParameterValue; the result
 * depends on whether the row is a switch, a choice or a float. Two namespace-scope constants are
 * read before main and checked by the last test, to show that the tables work that early.
 */
#include <gtest/gtest.h>

#include "Parameters/ParameterTables.h"

#include <climits>
#include <cmath>

// The parameter table, the layer parameter table and the shared ranges.

namespace
{
// The halfway point of a logarithmic 20 to 20000 mapping: 20 * 1000^0.5 = 632.46. A linear mapping
// would give 10010 there, so this value tells the two apart.
constexpr float kGeometricMean = 632.455532f; // sqrt (20 * 20000)

// Read while this unit's statics are built, i.e. before main: the tables (built in
// another unit) must already be usable from static initialisation.
const float cutoffAtHalfDuringStaticInit = getParameterRange (15).convertFrom0to1 (0.5f);
// C++ does not fix the order in which dynamic initialisers of different translation units run, so
// a table held as a plain global might still be unbuilt here. Taking a String copy keeps what was
// visible at that moment for the last test.
const juce::String identifierDuringStaticInit = getParameterIdentifier (183).toString();

// The index is written out although it equals the array position, so that a row inserted or
// dropped by mistake is caught at the exact place.
struct NameRow
{
    int index;
    const char* identifier;
    const char* displayName;
};

// Every entry, in index order.
const NameRow allNames[] = {
    { 0, "synthMode", "Synth Mode" },
    { 1, "numVoices", "Number of Voices" },
    { 2, "glideTime", "Glide Time" },
    { 3, "pitchBendRange", "Pitch Bend Range" },
    { 4, "attack", "Attack" },
    { 5, "decay", "Decay" },
    { 6, "sustain", "Sustain" },
    { 7, "release", "Release" },
    { 8, "lfoType", "LFO Type" },
    { 9, "lfoRate", "LFO Rate" },
    { 10, "lfoDepth", "LFO Depth" },
    { 11, "lfoRouting", "LFO Routing" },
    { 12, "driveOnOff", "Drive On/Off" },
    { 13, "drive", "Drive" },
    { 14, "filterType", "Filter Type" },
    { 15, "filterCutoff", "Filter Cutoff" },
    { 16, "filterSlope", "Filter Slope" },
    { 17, "chorusMix", "Chorus Mix" },
    { 18, "chorusRate", "Chorus Rate" },
    { 19, "chorusDepth", "Chorus Depth" },
    { 20, "phaserMix", "Phaser Mix" },
    { 21, "phaserRate", "Phaser Rate" },
    { 22, "phaserDepth", "Phaser Depth" },
    { 23, "phaserFeedback", "Phaser Feedback" },
    { 24, "phaserCenterFreq", "Phaser Center Frequency" },
    { 25, "delayMix", "Delay Mix" },
    { 26, "delayTimeMSec", "Delay Time" },
    { 27, "delayFeedbackPct", "Delay Feedback" },
    { 28, "delaySync", "Delay Sync" },
    { 29, "delayDivision", "Delay Division" },
    { 30, "reverbMix", "Reverb Mix" },
    { 31, "reverbSize", "Reverb Size" },
    { 32, "reverbDamping", "Reverb Damping" },
    { 33, "convReverbIR", "Convolution Reverb IR" },
    { 34, "convReverbMix", "Convolution Reverb Mix" },
    { 35, "eqLowFc", "EQ Low Fc" },
    { 36, "eqLowGain", "EQ Low Gain" },
    { 37, "eqLowQ", "EQ Low Q" },
    { 38, "eqMidFc", "EQ Mid Fc" },
    { 39, "eqMidGain", "EQ Mid Gain" },
    { 40, "eqMidQ", "EQ Mid Q" },
    { 41, "eqHighFc", "EQ High Fc" },
    { 42, "eqHighGain", "EQ High Gain" },
    { 43, "eqHighQ", "EQ High Q" },
    { 44, "distInputGain", "Distortion Input Gain" },
    { 45, "distOutputGain", "Distortion Output Gain" },
    { 46, "distFilterFrequency", "Distortion Filter Frequency" },
    { 47, "distFilterGain", "Distortion Filter Gain" },
    { 48, "gain", "Gain" },
    { 49, "limiterOnOff", "Limiter On/Off" },
    { 50, "compressorThreshold", "Compressor Threshold" },
    { 51, "compressorRatio", "Compressor Ratio" },
    { 52, "compressorKnee", "Compressor Knee" },
    { 53, "compressorAttack", "Compressor Attack" },
    { 54, "compressorRelease", "Compressor Release" },
    { 55, "compressorMakeup", "Compressor make-up" },
    { 56, "compressorMix", "Compressor Mix" },
    { 57, "arpMode", "Arp Mode" },
    { 58, "arpSpeed", "Arp Speed" },
    { 59, "arpOctaves", "Arp Octaves" },
    { 60, "arpGate", "Arp Gate" },
    { 61, "arpSwing", "Arp Swing" },
    { 62, "arpSteps", "Arp Steps" },
    { 63, "arpPattern", "Arp Pattern" },
    { 64, "synthEnabled", "Synth Enabled" },
    { 65, "synthWaveform", "Synth Waveform" },
    { 66, "synthPulseWidth", "Synth Pulse Width" },
    { 67, "synthDetune", "Synth Detune" },
    { 68, "synthUnison", "Synth Unison" },
    { 69, "synthSpread", "Synth Spread" },
    { 70, "synthPhase", "Synth Phase" },
    { 71, "synthPan", "Synth Pan" },
    { 72, "visualEQEnabled", "Visual EQ Enabled" },
    { 73, "fmAlgorithm", "FM Algorithm" },
    { 74, "fmOperator1Level", "FM Operator 1 Level" },
    { 75, "fmOperator2Level", "FM Operator 2 Level" },
    { 76, "fmOperator3Level", "FM Operator 3 Level" },
    { 77, "fmOperator4Level", "FM Operator 4 Level" },
    { 78, "fmOperator1Ratio", "FM Operator 1 Ratio" },
    { 79, "fmOperator2Ratio", "FM Operator 2 Ratio" },
    { 80, "fmOperator3Ratio", "FM Operator 3 Ratio" },
    { 81, "fmOperator4Ratio", "FM Operator 4 Ratio" },
    { 82, "fmOperator1Detune", "FM Operator 1 Detune" },
    { 83, "fmOperator2Detune", "FM Operator 2 Detune" },
    { 84, "fmOperator3Detune", "FM Operator 3 Detune" },
    { 85, "fmOperator4Detune", "FM Operator 4 Detune" },
    { 86, "fmOperator1Feedback", "FM Operator 1 Feedback" },
    { 87, "fmOperator2Feedback", "FM Operator 2 Feedback" },
    { 88, "fmOperator3Feedback", "FM Operator 3 Feedback" },
    { 89, "fmOperator4Feedback", "FM Operator 4 Feedback" },
    { 90, "fmOperator1Waveform", "FM Operator 1 Waveform" },
    { 91, "fmOperator2Waveform", "FM Operator 2 Waveform" },
    { 92, "fmOperator3Waveform", "FM Operator 3 Waveform" },
    { 93, "fmOperator4Waveform", "FM Operator 4 Waveform" },
    { 94, "fmOperator1Attack", "FM Operator 1 Attack" },
    { 95, "fmOperator2Attack", "FM Operator 2 Attack" },
    { 96, "fmOperator3Attack", "FM Operator 3 Attack" },
    { 97, "fmOperator4Attack", "FM Operator 4 Attack" },
    { 98, "fmOperator1Decay", "FM Operator 1 Decay" },
    { 99, "fmOperator2Decay", "FM Operator 2 Decay" },
    { 100, "fmOperator3Decay", "FM Operator 3 Decay" },
    { 101, "fmOperator4Decay", "FM Operator 4 Decay" },
    { 102, "fmOperator1Sustain", "FM Operator 1 Sustain" },
    { 103, "fmOperator2Sustain", "FM Operator 2 Sustain" },
    { 104, "fmOperator3Sustain", "FM Operator 3 Sustain" },
    { 105, "fmOperator4Sustain", "FM Operator 4 Sustain" },
    { 106, "fmOperator1Release", "FM Operator 1 Release" },
    { 107, "fmOperator2Release", "FM Operator 2 Release" },
    { 108, "fmOperator3Release", "FM Operator 3 Release" },
    { 109, "fmOperator4Release", "FM Operator 4 Release" },
    { 110, "fmOperator1EnvEnabled", "FM Operator 1 Env Enabled" },
    { 111, "fmOperator2EnvEnabled", "FM Operator 2 Env Enabled" },
    { 112, "fmOperator3EnvEnabled", "FM Operator 3 Env Enabled" },
    { 113, "fmOperator4EnvEnabled", "FM Operator 4 Env Enabled" },
    { 114, "fmMasterLevel", "FM Master Level" },
    { 115, "fmGlobalFeedback", "FM Global Feedback" },
    { 116, "fmVelocitySensitivity", "FM Velocity Sensitivity" },
    { 117, "expanderOnOff", "Expander On/Off" },
    { 118, "expanderThreshold", "Expander Threshold" },
    { 119, "expanderRatio", "Expander Ratio" },
    { 120, "expanderAttack", "Expander Attack" },
    { 121, "expanderRelease", "Expander Release" },
    { 122, "expanderMix", "Expander Mix" },
    { 123, "noiseGateOnOff", "Noise Gate On/Off" },
    { 124, "noiseGateThreshold", "Noise Gate Threshold" },
    { 125, "noiseGateRatio", "Noise Gate Ratio" },
    { 126, "noiseGateAttack", "Noise Gate Attack" },
    { 127, "noiseGateRelease", "Noise Gate Release" },
    { 128, "noiseGateHold", "Noise Gate Hold" },
    { 129, "deEsserOnOff", "De-Esser On/Off" },
    { 130, "deEsserFrequency", "De-Esser Frequency" },
    { 131, "deEsserAmount", "De-Esser Amount" },
    { 132, "deEsserMix", "De-Esser Mix" },
    { 133, "multibandCompressorOnOff", "Multiband Compressor On/Off" },
    { 134, "multibandCompressorLowThreshold", "Multiband Compressor Low Threshold" },
    { 135, "multibandCompressorMidThreshold", "Multiband Compressor Mid Threshold" },
    { 136, "multibandCompressorHighThreshold", "Multiband Compressor High Threshold" },
    { 137, "multibandCompressorLowRatio", "Multiband Compressor Low Ratio" },
    { 138, "multibandCompressorMidRatio", "Multiband Compressor Mid Ratio" },
    { 139, "multibandCompressorHighRatio", "Multiband Compressor High Ratio" },
    { 140, "multibandCompressorLowAttack", "Multiband Compressor Low Attack" },
    { 141, "multibandCompressorMidAttack", "Multiband Compressor Mid Attack" },
    { 142, "multibandCompressorHighAttack", "Multiband Compressor High Attack" },
    { 143, "multibandCompressorLowRelease", "Multiband Compressor Low Release" },
    { 144, "multibandCompressorMidRelease", "Multiband Compressor Mid Release" },
    { 145, "multibandCompressorHighRelease", "Multiband Compressor High Release" },
    { 146, "multibandCompressorMix", "Multiband Compressor Mix" },
    { 147, "parametricEQFc", "Parametric EQ Fc" },
    { 148, "parametricEQGain", "Parametric EQ Gain" },
    { 149, "parametricEQQ", "Parametric EQ Q" },
    { 150, "graphicEQLow", "Graphic EQ Low" },
    { 151, "graphicEQMid", "Graphic EQ Mid" },
    { 152, "graphicEQHigh", "Graphic EQ High" },
    { 153, "shelvingFiltersLowGain", "Shelving Filters Low Gain" },
    { 154, "shelvingFiltersHighGain", "Shelving Filters High Gain" },
    { 155, "highPassFilterCutoff", "High-Pass Filter Cutoff" },
    { 156, "highPassFilterSlope", "High-Pass Filter Slope" },
    { 157, "lowPassFilterCutoff", "Low-Pass Filter Cutoff" },
    { 158, "lowPassFilterSlope", "Low-Pass Filter Slope" },
    { 159, "bandPassFilterCutoff", "Band-Pass Filter Cutoff" },
    { 160, "bandPassFilterQ", "Band-Pass Filter Q" },
    { 161, "notchFilterCutoff", "Notch Filter Cutoff" },
    { 162, "notchFilterQ", "Notch Filter Q" },
    { 163, "allPassFilterCutoff", "All-Pass Filter Cutoff" },
    { 164, "allPassFilterQ", "All-Pass Filter Q" },
    { 165, "flangerMix", "Flanger Mix" },
    { 166, "flangerRate", "Flanger Rate" },
    { 167, "flangerDepth", "Flanger Depth" },
    { 168, "flangerFeedback", "Flanger Feedback" },
    { 169, "flangerDelay", "Flanger Delay" },
    { 170, "flangerLfoShape", "Flanger LFO Shape" },
    { 171, "flangerPhase", "Flanger Phase" },
    { 172, "tremoloMix", "Tremolo Mix" },
    { 173, "tremoloRate", "Tremolo Rate" },
    { 174, "tremoloDepth", "Tremolo Depth" },
    { 175, "tremoloWaveform", "Tremolo Shape" },
    { 176, "autoPanMix", "Auto Pan Mix" },
    { 177, "autoPanRate", "Auto Pan Rate" },
    { 178, "autoPanDepth", "Auto Pan Depth" },
    { 179, "numParams", "Num Params" },
    { 180, "presetSelect", "Preset Select" },
    { 181, "lOut", "L Out" },
    { 182, "rOut", "R Out" },
    { 183, "midiMonitor", "Midi Monitor" },
};

// Kind 0 converts through the range, kind 1 gives 0 or 1, and kind 2 gives a position in the
// choice list. The range fields are pinned for the last two as well, even though their conversion
// does not use them.
struct RangeRow
{
    int index;
    const char* identifier;
    const char* displayName;
    int kind;
    float start, end, interval, skew;
    // In JUCE this applies the skew outwards from the centre of the range instead of from its
    // start. The rows that set it here have skew 1, where both forms are linear.
    bool symmetricSkew;
};

// Spot checks across the table: index, identifier, display name, kind, range.
const RangeRow spotChecks[] = {
    { 0, "synthMode", "Synth Mode", 2, 0.0f, 1.0f, 0.0f, 1.0f, false },
    { 1, "numVoices", "Number of Voices", 2, 0.0f, 1.0f, 0.0f, 1.0f, false },
    { 2, "glideTime", "Glide Time", 0, 0.0f, 8.0f, 0.0001f, 0.25f, false },
    { 4, "attack", "Attack", 0, 0.0f, 10.0f, 0.0001f, 0.4f, false },
    { 9, "lfoRate", "LFO Rate", 0, 0.001f, 20.0f, 0.001f, 0.4f, false },
    { 13, "drive", "Drive", 0, 0.0f, 24.0f, 0.1f, 1.0f, false },
    { 15, "filterCutoff", "Filter Cutoff", 0, 20.0f, 20000.0f, 0.0f, 1.0f, false },
    { 24, "phaserCenterFreq", "Phaser Center Frequency", 0, 20.0f, 20000.0f, 0.0f, 1.0f, false },
    { 28, "delaySync", "Delay Sync", 1, 0.0f, 1.0f, 0.0f, 1.0f, false },
    { 36, "eqLowGain", "EQ Low Gain", 0, -60.0f, 12.0f, 0.1f, 1.2f, false },
    // The master gain: the exported plug-in's control runs +-24 dB over the same stored value.
    { 48, "gain", "Gain", 0, -60.0f, 12.0f, 0.1f, 1.2f, false },
    { 55, "compressorMakeup", "Compressor make-up", 0, -20.0f, 50.0f, 0.1f, 1.0f, false },
    { 60, "arpGate", "Arp Gate", 0, 0.0f, 100.0f, 0.1f, 1.0f, false },
    { 61, "arpSwing", "Arp Swing", 0, 0.0f, 100.0f, 0.1f, 1.0f, false },
    { 70, "synthPhase", "Synth Phase", 0, 0.0f, 360.0f, 1.0f, 1.0f, false },
    { 73, "fmAlgorithm", "FM Algorithm", 2, 0.0f, 1.0f, 0.0f, 1.0f, false },
    { 91, "fmOperator2Waveform", "FM Operator 2 Waveform", 2, 0.0f, 1.0f, 0.0f, 1.0f, false },
    { 92, "fmOperator3Waveform", "FM Operator 3 Waveform", 2, 0.0f, 1.0f, 0.0f, 1.0f, false },
    { 116, "fmVelocitySensitivity", "FM Velocity Sensitivity", 1, 0.0f, 1.0f, 0.0f, 1.0f, false },
    { 117, "expanderOnOff", "Expander On/Off", 1, 0.0f, 1.0f, 0.1f, 1.0f, false },
    { 118, "expanderThreshold", "Expander Threshold", 0, -60.0f, 0.0f, 0.1f, 1.0f, true },
    { 122, "expanderMix", "Expander Mix", 0, 0.0f, 100.0f, 0.1f, 1.0f, true },
    { 148, "parametricEQGain", "Parametric EQ Gain", 0, -60.0f, 60.0f, 0.1f, 1.0f, false },
    { 156, "highPassFilterSlope", "High-Pass Filter Slope", 2, 1.0f, 48.0f, 0.1f, 1.0f, false },
    { 160, "bandPassFilterQ", "Band-Pass Filter Q", 2, 0.1f, 10.0f, 0.1f, 1.0f, true },
    { 166, "flangerRate", "Flanger Rate", 0, 0.01f, 20.0f, 0.01f, 0.4f, false },
    { 170, "flangerLfoShape", "Flanger LFO Shape", 2, 0.0f, 1.0f, 0.0f, 1.0f, false },
    { 175, "tremoloWaveform", "Tremolo Shape", 2, 0.0f, 1.0f, 0.0f, 1.0f, false },
    { 179, "numParams", "Num Params", 2, 0.0f, 127.0f, 1.0f, 1.0f, false },
    { 181, "lOut", "L Out", 0, 0.0f, 1.0f, 0.001f, 1.0f, false },
    { 183, "midiMonitor", "Midi Monitor", 0, 0.0f, 1.0f, 0.001f, 1.0f, false },
};

// Takes a display name or an identifier, because both kinds of reference are accepted. The value v
// is passed on unclamped, so the tests can also probe inputs outside 0..1.
float denorm (const char* reference, float v)
{
    return denormaliseParameterValue (juce::String (reference), v);
}
} // namespace

//==============================================================================
TEST (ParameterTables, Counts)
{
    // The 184 rows are the 179 preset parameters at 0..178 plus five more at 179..183, from
    // numParams to midiMonitor. Several lookups treat those five differently.
    EXPECT_EQ (kParameterCount, 184);
    EXPECT_EQ (kPresetParameterCount, 179);
    EXPECT_EQ (kLayerParameterCount, 8);
    // Ties the expected list to the table's size; without it, a row appended to the table would
    // escape the name test, whose loop stops at the end of allNames.
    EXPECT_EQ (static_cast<int> (std::size (allNames)), kParameterCount);
}

TEST (ParameterTables, IdentifiersAndDisplayNamesInIndexOrder)
{
    for (int i = 0; i < static_cast<int> (std::size (allNames)); ++i)
    {
        const auto& row = allNames[i];
        // Fatal, because once the expected list is out of step the name comparisons that follow
        // would only report noise.
        ASSERT_EQ (row.index, i);
        EXPECT_EQ (getParameterIdentifier (i).toString(), row.identifier) << "index " << i;
        EXPECT_EQ (getParameterDisplayName (i), row.displayName) << "index " << i;
    }
}

// Compares Identifier objects, not strings, which ties the table rows to the constants that other
// code uses for property access. The indices are a sample from across the table.
TEST (ParameterTables, IdentifiersAreTheVocabularyConstants)
{
    // The same pooled text as the vocabulary constants.
    EXPECT_EQ (getParameterIdentifier (0), IDs::synthMode);
    EXPECT_EQ (getParameterIdentifier (15), IDs::filterCutoff);
    EXPECT_EQ (getParameterIdentifier (55), IDs::compressorMakeup);
    EXPECT_EQ (getParameterIdentifier (122), IDs::expanderMix);
    EXPECT_EQ (getParameterIdentifier (128), IDs::noiseGateHold);
    EXPECT_EQ (getParameterIdentifier (132), IDs::deEsserMix);
    EXPECT_EQ (getParameterIdentifier (170), IDs::flangerLfoShape);
    EXPECT_EQ (getParameterIdentifier (171), IDs::flangerPhase);
    EXPECT_EQ (getParameterIdentifier (179), IDs::numParams);
    EXPECT_EQ (getParameterIdentifier (180), IDs::presetSelect);
    EXPECT_EQ (getParameterIdentifier (183), IDs::midiMonitor);
}

// Reads each sampled row through four separate getters, so a column that has slipped against the
// others shows up. The plain fields cannot reveal a logarithmic mapping: filterCutoff reads as
// 20..20000 with skew 1, just as a linear range would. LogarithmicFrequencyMapping covers that.
TEST (ParameterTables, SpotChecksOfRanges)
{
    for (const auto& row : spotChecks)
    {
        // Adds the row to any failure message below, since the range assertions by themselves
        // would show only numbers.
        SCOPED_TRACE (testing::Message() << "index " << row.index << " " << row.identifier);
        EXPECT_EQ (getParameterIdentifier (row.index).toString(), row.identifier);
        EXPECT_EQ (getParameterDisplayName (row.index), row.displayName);
        EXPECT_EQ (getParameterKind (row.index), row.kind);

        const auto& range = getParameterRange (row.index);
        EXPECT_FLOAT_EQ (range.start, row.start);
        EXPECT_FLOAT_EQ (range.end, row.end);
        EXPECT_FLOAT_EQ (range.interval, row.interval);
        EXPECT_FLOAT_EQ (range.skew, row.skew);
        EXPECT_EQ (range.symmetricSkew, row.symmetricSkew);
    }
}

// Catches a row whose kind changes without being among the spot checks. The three totals add up to
// the table size: 141 + 14 + 29 = 184.
TEST (ParameterTables, KindCounts)
{
    int counts[3] = { 0, 0, 0 };

    for (int i = 0; i < kParameterCount; ++i)
    {
        const auto kind = getParameterKind (i);
        // The kind is used as an index into counts just below, so a value outside 0..2 must end
        // the test before it writes past the array.
        ASSERT_GE (kind, 0);
        ASSERT_LE (kind, 2);
        ++counts[kind];
    }

    EXPECT_EQ (counts[kParameterKindFloat], 141);
    EXPECT_EQ (counts[kParameterKindSwitch], 14);
    EXPECT_EQ (counts[kParameterKindChoice], 29);
}

// The total guards rows that the spot checks leave out, and the two neighbouring rows after it
// show that the flag differs between 164 and 165. A change that moves the flag from one row to
// another keeps the total at 36, so the total alone is not enough.
TEST (ParameterTables, SymmetricSkewFlagsAndLogEntries)
{
    int symmetric = 0;
    for (int i = 0; i < kParameterCount; ++i)
        if (getParameterRange (i).symmetricSkew)
            ++symmetric;

    EXPECT_EQ (symmetric, 36);
    EXPECT_TRUE (getParameterRange (164).symmetricSkew);  // allPassFilterQ
    EXPECT_FALSE (getParameterRange (165).symmetricSkew); // flangerMix
}

// Lookups return a single index for a name, so a duplicate would leave the later row unreachable.
// One repeated name would make the size 183 instead of 184. The comparison is case-sensitive, so
// names that differ only in case count as distinct.
TEST (ParameterTables, IdentifiersAndDisplayNamesAreUnique)
{
    juce::StringArray identifiers, displayNames;

    for (int i = 0; i < kParameterCount; ++i)
    {
        identifiers.addIfNotAlreadyThere (getParameterIdentifier (i).toString());
        displayNames.addIfNotAlreadyThere (getParameterDisplayName (i));
    }

    EXPECT_EQ (identifiers.size(), kParameterCount);
    EXPECT_EQ (displayNames.size(), kParameterCount);
}

//==============================================================================
TEST (ParameterTables, ChoiceLists)
{
    // Checks the size and both ends of each list. The lists with less regular contents are spelled
    // out in full further down.
    const struct
    {
        int index;
        int size;
        const char* first;
        const char* last;
    } lists[] = {
        { 0, 3, "Mono", "Mono Legato" },     // L1
        { 1, 32, "1", "32" },                // L2
        { 3, 13, "0", "12" },                // L3
        { 8, 8, "Sine", "Sine & Saw" },      // L4
        { 11, 8, "None", "Ring Mod" },       // L5
        { 14, 3, "None", "High-pass" },      // L6
        { 16, 4, "12 dB/oct", "48 dB/oct" }, // L7
        { 29, 15, "1/1", "1/32 T" },         // L8
        { 33, 5, "Plate", "Gallery" },       // L9
        { 57, 5, "Up", "Random" },           // L10
        { 59, 4, "1", "4" },                 // L11
        { 60, 5, "25%", "100%" },            // L12
        { 61, 11, "0%", "100%" },            // L13
        { 62, 8, "1", "128" },               // L14
        { 63, 4, "Forward", "Random" },      // L15
        { 65, 4, "Sine", "Triangle" },       // L16
        { 68, 5, "1", "8" },                 // L17
    };

    for (const auto& l : lists)
    {
        const auto& choices = getParameterChoices (l.index);
        // Must hold before the two lines below, which read the first item and the one at size - 1.
        ASSERT_EQ (choices.size(), l.size) << "index " << l.index;
        EXPECT_EQ (choices[0], l.first) << "index " << l.index;
        EXPECT_EQ (choices[l.size - 1], l.last) << "index " << l.index;
    }

    // Order matters as much as content, because conversion yields a position: lfoType at 1.0 gives
    // 7, which is "Sine & Saw". Reordering the items would change what an existing number means.
    EXPECT_EQ (getParameterChoices (8).joinIntoString ("|"),
               "Sine|Saw|Square|Triangle|Random|Noise|Sample & Hold|Sine & Saw");
    EXPECT_EQ (getParameterChoices (11).joinIntoString ("|"),
               "None|Pitch|Pan|Filter|Volume|PWM|Osc Mix|Ring Mod");
    // Each note length from 1/2 down is followed by its D and T forms, so 1/4 sits at position 4.
    EXPECT_EQ (getParameterChoices (29).joinIntoString ("|"),
               "1/1|1/2|1/2 D|1/2 T|1/4|1/4 D|1/4 T|1/8|1/8 D|1/8 T|1/16|1/16 D|1/16 T|1/32|1/32 T");
    EXPECT_EQ (getParameterChoices (57).joinIntoString ("|"), "Up|Down|Up/Down|Down/Up|Random");
    // The steps are uneven, so position and percentage do not correspond. arpGate is a float row,
    // and its conversion uses the range: 0.5 gives 50, not position 2, which is "75%".
    EXPECT_EQ (getParameterChoices (60).joinIntoString ("|"), "25%|50%|75%|90%|100%");
    EXPECT_EQ (getParameterChoices (62).joinIntoString ("|"), "1|2|4|8|16|32|64|128");
    EXPECT_EQ (getParameterChoices (63).joinIntoString ("|"), "Forward|Reverse|Alternate|Random");
    // The last step jumps from 4 to 8, so position 4 means "8"; here the position plus one is not
    // the label.
    EXPECT_EQ (getParameterChoices (68).joinIntoString ("|"), "1|2|3|4|8");

    // The labels start at 1 while positions start at 0, so position 31 is "32".
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ (getParameterChoices (1)[i], juce::String (i + 1));
}

// Separates two kinds of row without choices: up to 91 the list holds one empty string, and from
// 92 on it has no items. Code that tests isEmpty() to find rows without choices would therefore
// miss 75 of them, the 92 rows at 0..91 less the 17 listed here.
TEST (ParameterTables, RowsWithoutAListHoldOneEmptyStringUpTo91)
{
    // The same 17 indices as in ChoiceLists. A row that gains or loses a list must be updated in
    // both places.
    const juce::Array<int> withList{ 0, 1, 3, 8, 11, 14, 16, 29, 33, 57, 59, 60, 61, 62, 63, 65, 68 };

    for (int i = 0; i < kParameterCount; ++i)
    {
        if (withList.contains (i))
            continue;

        const auto& choices = getParameterChoices (i);

        if (i <= 91)
        {
            // Fatal so that choices[0] below is read only when there is an item. An empty list
            // would otherwise pass, since StringArray gives an empty string for a position it does
            // not have.
            ASSERT_EQ (choices.size(), 1) << "index " << i;
            EXPECT_TRUE (choices[0].isEmpty()) << "index " << i;
        }
        else
        {
            EXPECT_TRUE (choices.isEmpty()) << "index " << i;
        }
    }

    // These repeat the boundary with named rows. Index 91 and index 92 are the same kind of
    // parameter for two neighbouring operators, yet their lists differ in size.
    EXPECT_EQ (getParameterChoices (73).size(), 1);  // fmAlgorithm
    EXPECT_EQ (getParameterChoices (91).size(), 1);  // fmOperator2Waveform
    EXPECT_EQ (getParameterChoices (92).size(), 0);  // fmOperator3Waveform
    EXPECT_EQ (getParameterChoices (156).size(), 0); // highPassFilterSlope
}

//==============================================================================
TEST (ParameterTables, OutOfRangeIndicesGiveEmptyValues)
{
    // Covers both edges and the extremes of int. The extremes would expose a bounds check that
    // does arithmetic on the index first, since INT_MAX + 1 overflows.
    for (const int index : { -1, kParameterCount, kParameterCount + 1, INT_MIN, INT_MAX })
    {
        SCOPED_TRACE (index);
        EXPECT_FALSE (getParameterIdentifier (index).isValid());
        EXPECT_TRUE (getParameterDisplayName (index).isEmpty());
        // -1 cannot be confused with a real kind, because those are 0 to 2. Code that indexes by
        // kind must check for it first.
        EXPECT_EQ (getParameterKind (index), -1);
        EXPECT_TRUE (getParameterChoices (index).isEmpty());

        // The fallback is the plain 0..1 range. Real rows such as synthMode have the same range,
        // so it cannot be used to tell whether an index was valid; the identifier or the kind can.
        const auto& range = getParameterRange (index);
        EXPECT_FLOAT_EQ (range.start, 0.0f);
        EXPECT_FLOAT_EQ (range.end, 1.0f);
        EXPECT_FLOAT_EQ (range.interval, 0.0f);
        EXPECT_FLOAT_EQ (range.skew, 1.0f);
    }

    // The layer table has its own, much smaller limit: index 8 is invalid here but is lfoType in
    // the main table.
    for (const int index : { -1, kLayerParameterCount, INT_MIN, INT_MAX })
    {
        SCOPED_TRACE (index);
        EXPECT_TRUE (getLayerParameterDisplayName (index).isEmpty());
        EXPECT_FLOAT_EQ (getLayerParameterRange (index).start, 0.0f);
        EXPECT_FLOAT_EQ (getLayerParameterRange (index).end, 1.0f);
    }
}

//==============================================================================
TEST (ParameterTables, CanonicalParameterId)
{
    // A display name becomes the row's identifier, an identifier stays as it is, and text that
    // matches neither comes back unchanged. Matching is case-sensitive, so "synth mode" counts as
    // unknown.
    EXPECT_EQ (canonicalParameterId ("Synth Mode"), "synthMode");
    EXPECT_EQ (canonicalParameterId ("synthMode"), "synthMode");
    EXPECT_EQ (canonicalParameterId ("synth mode"), "synth mode");
    // The identifier cannot be derived by joining the words of the display name, which would give
    // delayTime here. The mapping has to come from the table.
    EXPECT_EQ (canonicalParameterId ("Delay Time"), "delayTimeMSec");
    EXPECT_EQ (canonicalParameterId ("Compressor make-up"), "compressorMakeup");
    EXPECT_EQ (canonicalParameterId ("Tremolo Shape"), "tremoloWaveform");
    // Rows past the preset parameters are covered too, unlike in getParameterIndex, where the
    // identifier presetSelect is not found.
    EXPECT_EQ (canonicalParameterId ("Preset Select"), "presetSelect");
    EXPECT_EQ (canonicalParameterId ("presetSelect"), "presetSelect");
    EXPECT_EQ (canonicalParameterId ("Midi Monitor"), "midiMonitor");
    // Not in this table, so it passes through. A caller therefore cannot take a returned string as
    // proof that the parameter exists.
    EXPECT_EQ (canonicalParameterId ("toggleHybridMode"), "toggleHybridMode");
    EXPECT_EQ (canonicalParameterId (""), "");
    EXPECT_EQ (canonicalParameterId ("Layer 0 Gain"), "Layer 0 Gain");

    // Every display name maps to the identifier of its entry, every identifier to itself.
    for (int i = 0; i < kParameterCount; ++i)
    {
        // Applying the function twice gives the same result as applying it once, so a reference
        // may be canonicalised again without harm.
        EXPECT_EQ (canonicalParameterId (getParameterDisplayName (i)), getParameterIdentifier (i).toString());
        EXPECT_EQ (canonicalParameterId (getParameterIdentifier (i).toString()),
                   getParameterIdentifier (i).toString());
    }
}

// This lookup knows display names only, over all 184 rows. Identifiers need
// findParameterIndexForId, or getParameterIndex for either form.
TEST (ParameterTables, FindParameterIndexSearchesDisplayNames)
{
    EXPECT_EQ (findParameterIndex ("Synth Mode"), 0);
    EXPECT_EQ (findParameterIndex ("Filter Cutoff"), 15);
    EXPECT_EQ (findParameterIndex ("Preset Select"), 180);
    EXPECT_EQ (findParameterIndex ("Midi Monitor"), 183);
    EXPECT_EQ (findParameterIndex ("synthMode"), -1); // an identifier is not a display name
    EXPECT_EQ (findParameterIndex ("synth mode"), -1);
    EXPECT_EQ (findParameterIndex (""), -1);

    // The round trip relies on display names being unique: with a duplicate, a search that stops
    // at the first match would return the earlier index for the later row.
    for (int i = 0; i < kParameterCount; ++i)
        EXPECT_EQ (findParameterIndex (getParameterDisplayName (i)), i);
}

// Accepts either form, but with different reach: display names match over the whole table,
// identifiers only among the preset parameters. So "Num Params" gives 179 while "numParams" gives
// -1.
TEST (ParameterTables, ParameterIndexOfAReference)
{
    EXPECT_EQ (getParameterIndex (""), -1);
    EXPECT_EQ (getParameterIndex ("synthMode"), 0);
    EXPECT_EQ (getParameterIndex ("Synth Mode"), 0);
    EXPECT_EQ (getParameterIndex ("autoPanDepth"), 178);
    EXPECT_EQ (getParameterIndex ("Auto Pan Depth"), 178);
    EXPECT_EQ (getParameterIndex ("Preset Select"), 180); // by display name: past 178
    EXPECT_EQ (getParameterIndex ("presetSelect"), -1);   // identifiers are searched in 0..178 only
    EXPECT_EQ (getParameterIndex ("numParams"), -1);
    EXPECT_EQ (getParameterIndex ("Num Params"), 179);
    EXPECT_EQ (getParameterIndex ("L Out"), 181);
    EXPECT_EQ (getParameterIndex ("SYNTHMODE"), -1);
    EXPECT_EQ (getParameterIndex ("unknown"), -1);

    // Stops at kPresetParameterCount on purpose, as the identifiers from 179 onwards would give
    // -1.
    for (int i = 0; i < kPresetParameterCount; ++i)
        EXPECT_EQ (getParameterIndex (getParameterIdentifier (i).toString()), i);
}

//==============================================================================
TEST (ParameterTables, SwitchConversion)
{
    EXPECT_FLOAT_EQ (denorm ("delaySync", 0.5f), 0.0f);
    EXPECT_FLOAT_EQ (denorm ("delaySync", 0.51f), 1.0f);
    EXPECT_FLOAT_EQ (denorm ("Delay Sync", 1.0f), 1.0f);
    EXPECT_FLOAT_EQ (denorm ("delaySync", 0.0f), 0.0f);
    EXPECT_FLOAT_EQ (denorm ("expanderOnOff", 0.5f), 0.0f); // interval 0.1 does not matter
    EXPECT_FLOAT_EQ (denorm ("expanderOnOff", 0.500001f), 1.0f);
    EXPECT_FLOAT_EQ (denorm ("limiterOnOff", 7.0f), 1.0f);
    EXPECT_FLOAT_EQ (denorm ("limiterOnOff", -3.0f), 0.0f);
}

// For a list of n items the result is v * (n - 1), rounded and limited to 0..n - 1. With the 13
// items of pitchBendRange, 0.5 * 12 gives 6; with the 8 of arpSteps, 0.99 * 7 = 6.93 gives 7.
// Lists of one or no items always give 0, so the two kinds of row without choices behave alike
// here.
TEST (ParameterTables, ChoiceConversion)
{
    const struct
    {
        const char* reference;
        float v;
        // A position in the choice list, not the label: 31 stands for the item "32" of numVoices.
        float expected;
    } cases[] = {
        { "synthMode", 0.0f, 0.0f },
        { "synthMode", 0.5f, 1.0f }, // "Poly"
        { "synthMode", 1.0f, 2.0f },
        { "synthMode", 0.26f, 1.0f },
        { "synthMode", 0.24f, 0.0f },
        { "synthMode", 0.25f, 0.0f }, // 0.5 exactly: juce::roundToInt rounds halves to even
        { "synthMode", 0.75f, 2.0f }, // 1.5 exactly: to even
        { "numVoices", 1.0f, 31.0f }, // the item "32"
        { "numVoices", 0.0f, 0.0f },
        { "Number of Voices", 0.5f, 16.0f }, // 15.5 -> 16
        { "filterSlope", 0.0f, 0.0f },
        { "filterSlope", 1.0f, 3.0f },
        { "filterSlope", 0.4f, 1.0f }, // 1.2 -> 1
        { "lfoType", 1.0f, 7.0f },
        { "delayDivision", 1.0f, 14.0f },
        { "pitchBendRange", 0.5f, 6.0f },
        { "arpSteps", 0.99f, 7.0f },
        { "synthUnison", 2.0f, 4.0f },  // clamped to n - 1
        { "synthUnison", -1.0f, 0.0f }, // clamped to 0
        { "fmAlgorithm", 0.0f, 0.0f },  // one item: always 0
        { "fmAlgorithm", 0.7f, 0.0f },
        { "fmAlgorithm", 1.0f, 0.0f },
        { "fmOperator1Waveform", 1.0f, 0.0f },
        { "highPassFilterSlope", 0.0f, 0.0f }, // empty list: always 0, although its range is 1..48
        { "highPassFilterSlope", 0.5f, 0.0f },
        { "highPassFilterSlope", 1.0f, 0.0f },
        { "tremoloWaveform", 1.0f, 0.0f },
        { "Band-Pass Filter Q", 1.0f, 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (denorm (c.reference, c.v), c.expected) << c.reference << " at " << c.v;
}

// Float rows map v through their range, including its skew, but the result is not rounded to the
// interval. For synthPhase, 0.001 * 360 stays 0.36 although the interval is 1; snapping would turn
// it into 0.
TEST (ParameterTables, FloatConversion)
{
    EXPECT_FLOAT_EQ (denorm ("lfoDepth", 0.5f), 50.0f);
    EXPECT_FLOAT_EQ (denorm ("LFO Depth", 0.25f), 25.0f);
    EXPECT_FLOAT_EQ (denorm ("lfoDepth", 1.5f), 100.0f); // linear ranges clamp v first
    EXPECT_FLOAT_EQ (denorm ("lfoDepth", -0.5f), 0.0f);
    EXPECT_FLOAT_EQ (denorm ("phaserFeedback", 0.5f), 0.0f);
    EXPECT_FLOAT_EQ (denorm ("delayTimeMSec", 0.5f), 1500.0f);
    EXPECT_FLOAT_EQ (denorm ("expanderThreshold", 0.25f), -45.0f); // symmetric, skew 1
    EXPECT_FLOAT_EQ (denorm ("arpGate", 0.5f), 50.0f); // a float with a choice list: through its range
    EXPECT_FLOAT_EQ (denorm ("arpSwing", 0.1f), 10.0f);
    // The skew is applied as v^(1/skew). A skew below 1 leaves more travel for the low end:
    // halfway gives 10 * 0.5^2.5, about 1.77, where a linear range would give 5.
    EXPECT_NEAR (denorm ("attack", 0.5f), 10.0f * std::pow (0.5f, 1.0f / 0.4f), 1.0e-4f); // skew 0.4
    // A skew above 1 works the other way and raises the middle: 0.5^(1/1.2) is about 0.561, so the
    // result is about -19.6, against -24 for a linear range.
    EXPECT_NEAR (denorm ("eqLowGain", 0.5f), -60.0f + 72.0f * std::pow (0.5f, 1.0f / 1.2f), 1.0e-3f);
    // The conversion does not snap to the interval.
    EXPECT_NEAR (denorm ("synthPhase", 0.001f), 0.36f, 1.0e-5f);
}

// The mapping is 20 * 1000^v, so each third of the travel covers a factor of ten: 20, 200, 2000,
// 20000. The absolute tolerances grow with the frequency because float precision is relative.
TEST (ParameterTables, LogarithmicFrequencyMapping)
{
    EXPECT_NEAR (denorm ("filterCutoff", 0.5f), kGeometricMean, 0.01f);
    EXPECT_NEAR (denorm ("Phaser Center Frequency", 0.5f), kGeometricMean, 0.01f);
    EXPECT_NEAR (denorm ("filterCutoff", 0.0f), 20.0f, 1.0e-3f);
    EXPECT_NEAR (denorm ("filterCutoff", 1.0f), 20000.0f, 0.5f);
    EXPECT_NEAR (denorm ("filterCutoff", 1.0f / 3.0f), 200.0f, 0.01f);
    EXPECT_NEAR (denorm ("filterCutoff", 2.0f / 3.0f), 2000.0f, 0.1f);

    // The two logarithmic entries map v as given, without clamping.
    EXPECT_NEAR (denorm ("filterCutoff", 1.5f), 20.0f * std::pow (1000.0f, 1.5f), 5.0f);
    // 1000^-0.5 is 1/31.62, so the result is about 0.632, well below the range's start. Callers
    // that need a legal frequency must limit v themselves.
    EXPECT_NEAR (denorm ("filterCutoff", -0.5f), 20.0f / std::sqrt (1000.0f), 1.0e-4f);

    // The same mapping must also be built into the range objects, since code that converts through
    // the range directly does not pass through denormaliseParameterValue.
    for (const int index : { 15, 24 })
    {
        SCOPED_TRACE (index);
        const auto& range = getParameterRange (index);
        EXPECT_NEAR (range.convertFrom0to1 (0.5f), kGeometricMean, 0.01f);
        // The inverse must be logarithmic as well; if only one direction were, a value converted
        // and read back would land somewhere else.
        EXPECT_NEAR (range.convertTo0to1 (kGeometricMean), 0.5f, 1.0e-6f);
        EXPECT_NEAR (range.convertTo0to1 (200.0f), 1.0f / 3.0f, 1.0e-6f);
        EXPECT_NEAR (range.convertTo0to1 (20.0f), 0.0f, 1.0e-6f);
        EXPECT_NEAR (range.convertTo0to1 (20000.0f), 1.0f, 1.0e-6f);
        EXPECT_FLOAT_EQ (range.snapToLegalValue (1234.5f), 1234.5f); // interval 0: no snapping

        // Points away from the exact thirds and the middle, to show that the two directions undo
        // each other in general.
        for (const float p : { 0.1f, 0.37f, 0.8f })
            EXPECT_NEAR (range.convertTo0to1 (range.convertFrom0to1 (p)), p, 1.0e-5f);
    }

    // A linear range for comparison: the geometric mean is not its midpoint.
    EXPECT_NEAR (getParameterRange (130).convertFrom0to1 (0.5f), 10010.0f, 0.01f); // deEsserFrequency
}

// A value is returned untouched, without clamping or scaling, unless the reference resolves to an
// index in 0..178. That covers unknown text as well as real rows past the preset parameters.
TEST (ParameterTables, ReferencesOutsideThePresetParametersKeepTheValue)
{
    EXPECT_FLOAT_EQ (denorm ("Preset Select", 0.7f), 0.7f);
    EXPECT_FLOAT_EQ (denorm ("presetSelect", 0.7f), 0.7f);
    // This row is found at index 179 and its range is 0..127, yet 0.3 is not scaled.
    EXPECT_FLOAT_EQ (denorm ("Num Params", 0.3f), 0.3f);
    EXPECT_FLOAT_EQ (denorm ("L Out", 0.9f), 0.9f);
    EXPECT_FLOAT_EQ (denorm ("Midi Monitor", 0.2f), 0.2f);
    EXPECT_FLOAT_EQ (denorm ("", 0.4f), 0.4f);
    EXPECT_FLOAT_EQ (denorm ("synth mode", 0.5f), 0.5f);
    // Even a value above 1 comes back as it is, so the result alone does not show that a reference
    // was wrong.
    EXPECT_FLOAT_EQ (denorm ("unknown", 3.0f), 3.0f);
    EXPECT_FLOAT_EQ (denorm ("Layer 0 Gain", 0.25f), 0.25f);
}

//==============================================================================
TEST (ParameterTables, LayerParameterTable)
{
    // The position in this array is the layer parameter's index, so the order of the rows is part
    // of what is checked.
    const struct
    {
        const char* name;
        float start, end, interval, skew;
    } rows[] = {
        { "Key Range", 0.0f, 127.0f, 1.0f, 1.0f },   { "Gain", -60.0f, 0.0f, 0.1f, 1.2f },
        { "Pan", -100.0f, 100.0f, 1.0f, 1.0f },      { "Attack Pct", 0.0f, 200.0f, 0.1f, 1.0f },
        { "Decay Pct", 0.0f, 200.0f, 0.1f, 1.0f },   { "Sustain Pct", 0.0f, 200.0f, 0.1f, 1.0f },
        { "Release Pct", 0.0f, 200.0f, 0.1f, 1.0f }, { "Pitch Shift", 0.0f, 1.0f, 0.0f, 1.0f },
    };

    // Fatal because the loop runs to kLayerParameterCount and would read past the end of rows if
    // the table were longer than this list.
    ASSERT_EQ (static_cast<int> (std::size (rows)), kLayerParameterCount);

    for (int j = 0; j < kLayerParameterCount; ++j)
    {
        SCOPED_TRACE (j);
        EXPECT_EQ (getLayerParameterDisplayName (j), rows[j].name);
        // The last row, "Pitch Shift", has the same 0..1 range that an invalid index gives, so it
        // is the name check above that proves the row exists.
        const auto& range = getLayerParameterRange (j);
        EXPECT_FLOAT_EQ (range.start, rows[j].start);
        EXPECT_FLOAT_EQ (range.end, rows[j].end);
        EXPECT_FLOAT_EQ (range.interval, rows[j].interval);
        EXPECT_FLOAT_EQ (range.skew, rows[j].skew);
        EXPECT_FALSE (range.symmetricSkew);
    }

    // The layer "Gain" is not the preset's "Gain" (entry 48, -60..12).
    EXPECT_FLOAT_EQ (getParameterRange (findParameterIndex ("Gain")).end, 12.0f);
}

TEST (ParameterTables, SharedRanges)
{
    const struct
    {
        // A reference, so the checks look at the shared object itself, not at a copy made for the
        // test.
        const juce::NormalisableRange<float>& range;
        float start, end, interval;
    } rows[] = {
        { percentRange, 0.0f, 100.0f, 0.1f },      { percent200Range, 0.0f, 200.0f, 0.1f },
        { panRange, -100.0f, 100.0f, 1.0f },       { semitoneRange, -48.0f, 48.0f, 1.0f },
        { frequencyRange, 20.0f, 20000.0f, 0.0f },
    };

    for (const auto& r : rows)
    {
        EXPECT_FLOAT_EQ (r.range.start, r.start);
        EXPECT_FLOAT_EQ (r.range.end, r.end);
        EXPECT_FLOAT_EQ (r.range.interval, r.interval);
        // Holds for frequencyRange too: its skew reads as 1 although its mapping is logarithmic.
        // Code that rebuilds a range from start, end, interval and skew would silently make it
        // linear.
        EXPECT_FLOAT_EQ (r.range.skew, 1.0f);
        EXPECT_FALSE (r.range.symmetricSkew);
    }

    EXPECT_FLOAT_EQ (percentRange.convertFrom0to1 (0.5f), 50.0f);
    // -48 + 0.75 * 96 = 24, which is two octaves up.
    EXPECT_FLOAT_EQ (semitoneRange.convertFrom0to1 (0.75f), 24.0f);
    EXPECT_NEAR (frequencyRange.convertFrom0to1 (0.5f), kGeometricMean, 0.01f);
    EXPECT_NEAR (frequencyRange.convertTo0to1 (kGeometricMean), 0.5f, 1.0e-6f);

    // A copy keeps the mapping.
    const auto copy = frequencyRange;
    // Copying the whole range carries its conversion along, which matters wherever a range is
    // taken by value instead of by reference.
    EXPECT_NEAR (copy.convertFrom0to1 (0.5f), kGeometricMean, 0.01f);

    // The entries that copy percentRange.
    for (const int index : { 10, 19, 22, 31, 32, 56, 60, 66 })
    {
        const auto& range = getParameterRange (index);
        EXPECT_FLOAT_EQ (range.start, 0.0f) << index;
        EXPECT_FLOAT_EQ (range.end, 100.0f) << index;
        EXPECT_FLOAT_EQ (range.interval, 0.1f) << index;
        // Checks the conversion as well as the fields, because a different mapping would not show
        // in start, end and interval.
        EXPECT_FLOAT_EQ (range.convertFrom0to1 (0.3f), 30.0f) << index;
    }
}

// Only the values captured before main are useful here. Calling the getters again at this point
// would pass even if the tables had not been ready during static initialisation.
TEST (ParameterTables, UsableDuringStaticInitialisation)
{
    EXPECT_NEAR (cutoffAtHalfDuringStaticInit, kGeometricMean, 0.01f);
    EXPECT_EQ (identifierDuringStaticInit, "midiMonitor");
}
