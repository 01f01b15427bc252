/*
 * Translates between named controls carrying a float and the settings behind them, which live in
 * the effects chain, the processor or the working preset. A table of rows, built once, ties an id
 * to its conversion, its home and the way it is read back, and ordered word rules catch looser
 * spellings. Setting a control finds its row, applies the converted value to the engine, copies
 * the result into the working preset and, where the row asks for it, re-applies that preset; the
 * order matters because the copy is read from what the engine now holds. Getting a control walks
 * the same rows in the other direction and falls back to recorded positions, then to the caller's
 * default.
 */
#include "ShellControlMap.h"

#include "ControlIds.h"
#include "ExportedPluginProcessor.h"
#include "ShellFlavour.h"
#include "ShellVisualEQ.h"

#include "Parameters/Identifiers.h"
#include "Parameters/ParameterTables.h"
#include "Parameters/VisualEQState.h"

#include <array>
#include <cmath>
#include <type_traits>

namespace
{
using Map = ShellControlMap;
using Row = ShellControlMap::Row;
using C = ShellControlMap::Conversion;
using R = ShellControlMap::ReadBack;
using H = ShellControlMap::Home;
using S = ShellControlMap::Special;
using Stage = ShellControlMap::Stage;
using Fx = RuntimeFXChain;

// Holds a position to 0 .. 1 before it is scaled, so a slightly negative input cannot leave the
// setting's range.
float limitToUnit (float v) noexcept { return juce::jlimit (0.0f, 1.0f, v); }

/** A whole stage index: round(max x v) for a position (halves away from zero), else v truncated. */
int toStageIndex (float v, int maxIndex) noexcept
{
    // A value of exactly 1 counts as a position, so it means the last index and not index 1. With
    // maxIndex 3, 0.5 gives 1.5 and rounds to 2, while 1 gives 3.
    if (v <= 1.0f)
        return juce::jlimit (0, maxIndex, (int) std::round ((float) maxIndex * v));

    // The limits keep the float inside what an int can hold, because converting an out-of-range
    // float to int is undefined. The cast drops the fraction, so 2.9 becomes 2.
    return (int) juce::jlimit (-1.0e9f, 1.0e9f, v);
}

/** The inverse of the logarithmic 20 Hz .. 20 kHz scale. */
float logFrequencyRule (float f) noexcept
{
    // A frequency that is not finite counts as 20 Hz, the bottom of the scale, so the logarithm
    // below never sees zero, a negative number or a NaN.
    const float hz = std::isfinite (f) ? juce::jlimit (20.0f, 20000.0f, f) : 20.0f;
    // The scale spans a factor of 1000, so the position is the share of that factor's logarithm:
    // 200 Hz is 10 times the bottom and gives 1/3, and about 632 Hz gives 0.5.
    return clamp01 (std::log (hz / 20.0f) / std::log (1000.0f));
}

// Reads a number from a tree without trusting it to be there. An invalid tree, a missing property
// and a stored infinity or NaN all give the fallback, so callers can do arithmetic on the result
// without a test of their own.
float readFloat (const juce::ValueTree& tree, const juce::Identifier& property, float fallback)
{
    if (! tree.isValid() || ! tree.hasProperty (property))
        return fallback;

    const auto value = (float) tree.getProperty (property);
    return std::isfinite (value) ? value : fallback;
}

/** The step number of an "arpstep" id: the digits after its first seven characters (0 when none);
    -1 when the number is beyond any step. */
int arpStepNumber (const juce::String& n)
{
    // The caller has already matched the "arpstep" prefix, which is the seven characters skipped
    // here. What follows the digits is ignored: "arpstep12x" is step 12.
    const auto rest = n.substring (7);
    int digits = 0;
    while (digits < rest.length() && juce::CharacterFunctions::isDigit (rest[digits]))
        ++digits;

    // The bare id "arpstep" therefore addresses step 0.
    if (digits == 0)
        return 0;

    const auto number = rest.substring (0, digits);
    // Five or more digits are refused before conversion, so a very long number cannot overflow
    // into one that looks like a valid step. Up to four digits are returned as they are, and the
    // callers check them against 0 .. 15.
    return number.length() > 4 ? -1 : number.getIntValue();
}

// Gives the preset property of a step from a table built on the first call, so later reads and
// writes do not build a string and an Identifier again. There is no bounds check: the step must
// already be known to lie in 0 .. 15.
juce::Identifier arpStepProperty (int step)
{
    static const auto ids = []
    {
        std::array<juce::Identifier, 16> result;
        for (int i = 0; i < 16; ++i)
            result[(size_t) i] = juce::Identifier ("arpStep" + juce::String (i));
        return result;
    }();
    return ids[(size_t) step];
}

//==============================================================================
// The conversions of the rows.
struct Conv
{
    // How a row turns a value into its setting. The meaning of span depends on the kind: the width
    // of a range, a plain factor, or the last index of a choice. offset is the setting at position
    // 0 and matters to C::span alone.
    C kind;
    float span = 0.0f, offset = 0.0f;
};

// These short makers let a table line name its conversion and numbers together. They fill in a
// Conv that base() copies into the row; convert() and invert() do the arithmetic.
Conv frequency() { return { C::frequency }; }
Conv plusMinus24() { return { C::plusMinus24 }; }
Conv percent() { return { C::percent }; }
// s is the width of the range and o its lower end, not its upper one: span (60, -60) runs from -60
// to 0, and position 0.5 gives -30.
Conv span (float s, float o) { return { C::span, s, o }; }
Conv scale (float s) { return { C::scale, s }; }
// n is the highest index, not the number of entries, so a list of five choices is choice (4).
// invert() divides by the same number, which puts the last entry at position 1.
Conv choice (int n) { return { C::choice, (float) n }; }
Conv stageIndex (int n) { return { C::stageIndex, (float) n }; }
Conv toggle() { return { C::toggle }; }
Conv own (C kind) { return { kind }; }

// Fills the fields that the row makers share. The row keeps the pointers it is given, so id must
// be a string literal or equally lasting, and property must outlive the table; a null property
// means the setting is not written to the preset.
Row base (const char* id, Conv c, H home, const juce::Identifier* property, R read)
{
    Row row;
    row.id = id;
    row.conversion = c.kind;
    row.span = c.span;
    row.offset = c.offset;
    row.home = home;
    row.property = property;
    row.readBack = read;
    return row;
}

// A chain setting; the chain's own stages take it, so the preset applier needs nothing.
Row chain (const char* id, Conv c, void (Fx::*set) (float), float Fx::*field,
           const juce::Identifier* property, R read = R::inverse)
{
    // set is what applyEngineControl() calls, and field is what writeBackControl() and readRow()
    // look at afterwards. The two must belong to the same setting, or the preset would record a
    // different value from the one applied.
    auto row = base (id, c, H::chain, property, read);
    row.setFloat = set;
    row.floatField = field;
    row.reachesApplier = false;
    return row;
}

// The overload is picked by the type of the setter and the field, so a table line looks the same
// for whole-number settings. applyEngineControl() casts the converted value to int before it calls
// this setter.
Row chain (const char* id, Conv c, void (Fx::*set) (int), int Fx::*field, const juce::Identifier* property,
           R read = R::inverse)
{
    auto row = base (id, c, H::chain, property, read);
    row.setInt = set;
    row.intField = field;
    row.reachesApplier = false;
    return row;
}

// Switches take no read-back argument: they use R::inverse, which for a toggle passes the 0 or 1
// straight through.
Row chain (const char* id, Conv c, void (Fx::*set) (bool), bool Fx::*field, const juce::Identifier* property)
{
    auto row = base (id, c, H::chain, property, R::inverse);
    row.setBool = set;
    row.boolField = field;
    row.reachesApplier = false;
    return row;
}

// A chain setting the preset applier also reads (the voices' filter and drive).
template <typename Field>
Row voiceChain (const char* id, Conv c, S special, Field Fx::*field, const juce::Identifier* property, R read)
{
    // No setter is stored. The special tag sends the value to setFilter(), which writes the field
    // itself and then updates the filter stage, so a row made here with a tag that
    // applyEngineControl() does not handle would change nothing.
    auto row = base (id, c, H::chain, property, read);
    row.special = special;
    // The choice is made at compile time, since assigning an int member pointer to the float field
    // would not compile. setFilter() later tells the two apart by which pointer is set.
    if constexpr (std::is_same_v<Field, int>)
        row.intField = field;
    else
        row.floatField = field;
    return row;
}

// For a setting held in one of the processor's float atomics. The atomic may be null when the
// caller then gives the row another way to be set and read, as the master gain does.
Row processorValue (const char* id, Conv c, std::atomic<float> ExportedPluginProcessor::*atomic,
                    const juce::Identifier* property, R read = R::inverse)
{
    auto row = base (id, c, H::processor, property, read);
    row.atomic = atomic;
    return row;
}

// For settings that one setter or one field cannot express. The tag picks a branch by hand when
// the value is applied, and again where it is written back or read, so a new tag needs all of
// those places looked at.
Row special (const char* id, Conv c, H home, S which, const juce::Identifier* property, R read)
{
    auto row = base (id, c, home, property, read);
    row.special = which;
    return row;
}

// Only the working preset holds it: the preset applier reads it from there.
Row preset (const char* id, Conv c, const juce::Identifier& property, float readDefault, R read = R::inverse)
{
    // The property is taken by reference and its address is kept, so pass a lasting identifier
    // such as those in IDs and never a temporary. readDefault is in the units of the stored
    // setting, not a position: the voice count's 16 reads back as 15/31, about 0.48.
    auto row = base (id, c, H::preset, &property, read);
    row.readDefault = readDefault;
    return row;
}

} // namespace

// Builds the whole table. Exact lookup returns the first row whose id or alias fits, so an id or
// alias must not appear twice among rows searched together. A new chain row also needs a readChain
// word rule below, because reading does not search chain rows by their exact id.
std::vector<Row> ShellControlMap::makeRows()
{
    using P = ExportedPluginProcessor;
    // The last index in a choice row must agree with the list that the setting is chosen from,
    // because both the conversion and R::inverse depend on it. R::choicePosition takes its count
    // from the parameter table when reading instead.
    std::vector<Row> rows{
        voiceChain ("filtercutoff", frequency(), S::filter, &Fx::filterCutoff, &IDs::filterCutoff,
                    R::inverse),
        voiceChain ("filtertype", stageIndex (2), S::filter, &Fx::filterType, &IDs::filterType,
                    R::choicePosition),
        voiceChain ("filterslope", stageIndex (3), S::filter, &Fx::filterSlope, &IDs::filterSlope,
                    R::choicePosition),
        chain ("delaymix", percent(), &Fx::setDelayMix, &Fx::delayMix, &IDs::delayMix, R::fraction),
        chain ("delaytimemsec", span (1999.0f, 1.0f), &Fx::setDelayTime, &Fx::delayTimeMSec,
               &IDs::delayTimeMSec),
        chain ("delayfeedbackpct", percent(), &Fx::setDelayFeedback, &Fx::delayFeedbackPct,
               &IDs::delayFeedbackPct, R::fraction),
        special ("delaysync", toggle(), H::chain, S::delaySync, &IDs::delaySync, R::inverse),
        chain ("delaydivision", choice (14), &Fx::setDelayDivision, &Fx::delayDivision, &IDs::delayDivision,
               R::choicePosition),
        chain ("reverbmix", percent(), &Fx::setReverbMix, &Fx::reverbMix, &IDs::reverbMix, R::fraction),
        chain ("reverbsize", percent(), &Fx::setReverbSize, &Fx::reverbSize, &IDs::reverbSize, R::fraction),
        chain ("reverbdamping", percent(), &Fx::setReverbDamping, &Fx::reverbDamping, &IDs::reverbDamping,
               R::fraction),
        chain ("chorusmix", percent(), &Fx::setChorusMix, &Fx::chorusMix, &IDs::chorusMix, R::fraction),
        chain ("chorusrate", span (4.95f, 0.05f), &Fx::setChorusRate, &Fx::chorusRate, &IDs::chorusRate),
        chain ("chorusdepth", percent(), &Fx::setChorusDepth, &Fx::chorusDepth, &IDs::chorusDepth,
               R::fraction),
        chain ("phasermix", percent(), &Fx::setPhaserMix, &Fx::phaserMix, &IDs::phaserMix, R::fraction),
        chain ("phaserrate", span (4.95f, 0.05f), &Fx::setPhaserRate, &Fx::phaserRate, &IDs::phaserRate),
        chain ("phaserdepth", percent(), &Fx::setPhaserDepth, &Fx::phaserDepth, &IDs::phaserDepth,
               R::fraction),
        chain ("phaserfeedback", percent(), &Fx::setPhaserFeedback, &Fx::phaserFeedback, &IDs::phaserFeedback,
               R::fraction),
        chain ("phasercenterfreq", frequency(), &Fx::setPhaserCenterFrequency, &Fx::phaserCenterFreq,
               &IDs::phaserCenterFreq)
            .also ("phasercenterfrequency"),
        chain ("eqlowgain", plusMinus24(), &Fx::setEQLowGain, &Fx::eqLowGain, &IDs::eqLowGain),
        chain ("eqmidgain", plusMinus24(), &Fx::setEQMidGain, &Fx::eqMidGain, &IDs::eqMidGain),
        chain ("eqhighgain", plusMinus24(), &Fx::setEQHighGain, &Fx::eqHighGain, &IDs::eqHighGain),
        chain ("eqlowfc", frequency(), &Fx::setEQLowFrequency, &Fx::eqLowFc, &IDs::eqLowFc),
        chain ("eqmidfc", frequency(), &Fx::setEQMidFrequency, &Fx::eqMidFc, &IDs::eqMidFc),
        chain ("eqhighfc", frequency(), &Fx::setEQHighFrequency, &Fx::eqHighFc, &IDs::eqHighFc),
        chain ("eqlowq", span (9.9f, 0.1f), &Fx::setEQLowQ, &Fx::eqLowQ, &IDs::eqLowQ),
        chain ("eqmidq", span (9.9f, 0.1f), &Fx::setEQMidQ, &Fx::eqMidQ, &IDs::eqMidQ),
        chain ("eqhighq", span (9.9f, 0.1f), &Fx::setEQHighQ, &Fx::eqHighQ, &IDs::eqHighQ),
        chain ("distinputgain", plusMinus24(), &Fx::setDistortionInputGain, &Fx::distInputGain,
               &IDs::distInputGain),
        chain ("distoutputgain", plusMinus24(), &Fx::setDistortionOutputGain, &Fx::distOutputGain,
               &IDs::distOutputGain),
        chain ("distfiltergain", percent(), &Fx::setDistortionFilterGain, &Fx::distFilterGain,
               &IDs::distFilterGain, R::fraction),
        chain ("compressorthreshold", span (60.0f, -60.0f), &Fx::setCompressorThreshold,
               &Fx::compressorThreshold, &IDs::compressorThreshold),
        // The knee is neither written back nor read back.
        chain ("compressorknee", span (20.0f, 0.0f), &Fx::setCompressorKnee, &Fx::compressorKnee, nullptr,
               R::none),
        chain ("compressorratio", span (19.0f, 1.0f), &Fx::setCompressorRatio, &Fx::compressorRatio,
               &IDs::compressorRatio),
        chain ("compressorattack", span (199.9f, 0.1f), &Fx::setCompressorAttack, &Fx::compressorAttack,
               &IDs::compressorAttack),
        chain ("compressorrelease", span (990.0f, 10.0f), &Fx::setCompressorRelease, &Fx::compressorRelease,
               &IDs::compressorRelease),
        chain ("compressormakeup", span (24.0f, 0.0f), &Fx::setCompressorMakeup, &Fx::compressorMakeup,
               &IDs::compressorMakeup),
        chain ("compressormix", percent(), &Fx::setCompressorMix, &Fx::compressorMix, &IDs::compressorMix,
               R::fraction),
        chain ("drive", span (RuntimeFXChain::maxStoredDrive, 0.0f), &Fx::setDrive, &Fx::drive, &IDs::drive,
               R::driveAmount),
        chain ("driveonoff", toggle(), &Fx::setDriveOnOff, &Fx::driveOnOff, &IDs::driveOnOff),
        chain ("convreverbir", choice (4), &Fx::setConvolutionImpulse, &Fx::convReverbIR, &IDs::convReverbIR,
               R::choicePosition)
            .also ("convolutionreverbird convolutionreverbir"),
        chain ("convreverbmix", percent(), &Fx::setConvolutionMix, &Fx::convReverbMix, &IDs::convReverbMix,
               R::fraction)
            .also ("convolutionreverbmix"),
        chain ("limiteronoff", toggle(), &Fx::setLimiterOnOff, &Fx::limiterOnOff, &IDs::limiterOnOff),
        chain ("bitcrushermix", percent(), &Fx::setBitcrusherMix, &Fx::bitcrusherMix, &IDs::bitcrusherMix,
               R::fraction),
        chain ("bitcrusherbits", span (15.0f, 1.0f), &Fx::setBitcrusherBits, &Fx::bitcrusherBits,
               &IDs::bitcrusherBits),
        chain ("bitcrusherdownsample", span (63.0f, 1.0f), &Fx::setBitcrusherDownsample,
               &Fx::bitcrusherDownsample, &IDs::bitcrusherDownsample),
        chain ("ringmodmix", percent(), &Fx::setRingModMix, &Fx::ringModMix, &IDs::ringModMix, R::fraction),
        chain ("ringmodfrequency", span (4999.9f, 0.1f), &Fx::setRingModFrequency, &Fx::ringModFrequency,
               &IDs::ringModFrequency),
        chain ("ringmoddepth", percent(), &Fx::setRingModDepth, &Fx::ringModDepth, &IDs::ringModDepth,
               R::fraction),
        chain ("stereowidth", scale (200.0f), &Fx::setStereoWidth, &Fx::stereoWidth, &IDs::stereoWidth),
        chain ("monobasshz", span (500.0f, 0.0f), &Fx::setMonoBassHz, &Fx::monoBassHz, &IDs::monoBassHz),
        chain ("shimmermix", percent(), &Fx::setShimmerMix, &Fx::shimmerMix, &IDs::shimmerMix, R::fraction),
        chain ("shimmersize", percent(), &Fx::setShimmerSize, &Fx::shimmerSize, &IDs::shimmerSize,
               R::fraction),
        chain ("shimmerfeedback", percent(), &Fx::setShimmerFeedback, &Fx::shimmerFeedback,
               &IDs::shimmerFeedback, R::fraction),
        chain ("granularmix", percent(), &Fx::setGranularMix, &Fx::granularMix, &IDs::granularMix,
               R::fraction),
        chain ("granularsizems", span (632.0f, 8.0f), &Fx::setGranularSize, &Fx::granularSizeMs,
               &IDs::granularSizeMs)
            .also ("grainsize grainsizems"),
        chain ("granulartexture", percent(), &Fx::setGranularTexture, &Fx::granularTexture,
               &IDs::granularTexture, R::fraction),
        chain ("granularfreeze", percent(), &Fx::setGranularFreeze, &Fx::granularFreeze, &IDs::granularFreeze,
               R::fraction),
        chain ("granulardensity", percent(), &Fx::setGranularDensity, &Fx::granularDensity,
               &IDs::granularDensity, R::fraction),
        chain ("granularspray", percent(), &Fx::setGranularSpray, &Fx::granularSpray, &IDs::granularSpray,
               R::fraction),
        chain ("granulardirection", choice (3), &Fx::setGranularDirection, &Fx::granularDirection,
               &IDs::granularDirection),
        chain ("granularpitch", plusMinus24(), &Fx::setGranularPitch, &Fx::granularPitch,
               &IDs::granularPitch),
        chain ("granularspread", percent(), &Fx::setGranularSpread, &Fx::granularSpread, &IDs::granularSpread,
               R::fraction),
        chain ("granularfeedback", percent(), &Fx::setGranularFeedback, &Fx::granularFeedback,
               &IDs::granularFeedback, R::fraction),
        chain ("granularmotionrate", span (12.0f, 0.0f), &Fx::setGranularMotionRate, &Fx::granularMotionRate,
               &IDs::granularMotionRate),
        chain ("granularmotiondepth", percent(), &Fx::setGranularMotionDepth, &Fx::granularMotionDepth,
               &IDs::granularMotionDepth, R::fraction),

        processorValue ("attack", span (9.999f, 0.001f), &P::envelopeAttack, &IDs::attack),
        processorValue ("decay", span (9.999f, 0.001f), &P::envelopeDecay, &IDs::decay),
        processorValue ("release", span (9.999f, 0.001f), &P::envelopeRelease, &IDs::release),
        processorValue ("sustain", own (C::unit), &P::envelopeSustain, &IDs::sustain, R::raw),
        special ("synthmode", choice (2), H::processor, S::synthMode, &IDs::synthMode, R::inverse)
            .also ("voicemode"),
        processorValue ("glidetime", span (5.0f, 0.0f), &P::glideTime, &IDs::glideTime).also ("glide"),
        special ("pitchbendrange", own (C::pitchBend), H::processor, S::pitchBendRange, nullptr, R::none),

        preset ("synthenabled", toggle(), IDs::synthEnabled, 0.0f),
        preset ("synthwaveform", choice (3), IDs::synthWaveform, 0.0f),
        preset ("synthpulsewidth", own (C::pulseWidth), IDs::synthPulseWidth, 0.5f, R::fraction),
        preset ("synthdetune", plusMinus24(), IDs::synthDetune, 0.0f),
        preset ("synthunison", choice (4), IDs::synthUnison, 0.0f),
        preset ("synthspread", percent(), IDs::synthSpread, 0.0f, R::fraction),
        preset ("synthphase", scale (360.0f), IDs::synthPhase, 0.0f, R::phase),
        preset ("synthpan", own (C::bipolar), IDs::synthPan, 0.0f, R::pan),
        preset ("lfotype", choice (7), IDs::lfoType, 0.0f),
        preset ("lforate", span (19.95f, 0.05f), IDs::lfoRate, 1.0f),
        preset ("lfodepth", percent(), IDs::lfoDepth, 0.0f, R::fraction),
        preset ("lforouting", choice (7), IDs::lfoRouting, 0.0f),
        preset ("arpenabled", toggle(), IDs::arpEnabled, 0.0f),
        preset ("arpmode", choice (4), IDs::arpMode, 0.0f),
        preset ("arpspeed", span (15.75f, 0.25f), IDs::arpSpeed, 1.0f),
        // The octaves, gate and step count are kept as the indexes of their choice lists, and
        // swing in tenths, as the preset applier reads them.
        preset ("arpoctaves", choice (3), IDs::arpOctaves, 1.0f),
        preset ("arpgate", choice (4), IDs::arpGate, 2.0f),
        preset ("arpswing", own (C::tenths), IDs::arpSwing, 0.0f),
        preset ("arpsteps", choice (7), IDs::arpSteps, 3.0f),
        preset ("arppattern", choice (15), IDs::arpPattern, 0.0f),
        preset ("numberofvoices", own (C::voiceCount), IDs::numVoices, 16.0f).also ("numvoices"),
        preset ("arpratesyncmode", choice (1), IDs::arpRateSyncMode, 0.0f),
        preset ("arpratesyncdiv", choice (9), IDs::arpRateSyncDiv, 3.0f),
        special ("arpstep", plusMinus24(), H::preset, S::arpStep, nullptr, R::arpStep),
    };

    // The master gain is the chain's, read back with the processor's values; the preset keeps it
    // as its gain, which the voices also play.
    auto master = processorValue ("mastergaindb", plusMinus24(), nullptr, &IDs::gain);
    // With the atomic left null, the chain's setter applies the value, and both the write-back and
    // the read go through the getter, since this row has no field to point at.
    master.setFloat = &Fx::setMasterGainDb;
    master.getter = &Fx::getMasterGainDb;
    rows.push_back (master.also ("mastergain gain"));

    // Tells writeBackControl() to store the sync switch along with these two settings. The rows
    // are picked by their id text, so renaming one in the table without changing it here would
    // silently lose the flag.
    for (auto& row : rows)
        if (juce::String (row.id) == "delaytimemsec" || juce::String (row.id) == "delaydivision")
            row.writesDelaySync = true;

    // The voices play the drive amount too; the voice count, the bend range and the delay's
    // switch are not among what the applier reads.
    for (auto& row : rows)
    {
        // Runs after the rows are complete and overrides what their makers chose: chain() cleared
        // the flag for "drive" and this sets it again. As above, the ids must stay in step with
        // the table.
        const juce::String id (row.id);
        if (id == "drive")
            row.reachesApplier = true;
        else if (id == "numberofvoices" || id == "pitchbendrange" || id == "delaysync")
            row.reachesApplier = false;
    }

    return rows;
}

namespace
{
// The words of a rule must all match, and the first fitting rule of a stage wins, so the order
// within a stage is part of the meaning. The narrower rule goes first: "driveonoff" also contains
// "drive", and with those two swapped, reading the switch would return the drive amount. A target
// must be the id of a row, not one of its aliases.
std::vector<Map::WordRule> makeWordRules()
{
    const auto E = Stage::engine, P = Stage::readPreset, F = Stage::readChain, X = Stage::readProcessor;
    return {
        // The engine: before the word pairs.
        { E, "^arpstep", "arpstep" },
        { E, "monopoly", "synthmode" },
        { E, "portamento", "glidetime" },
        { E, "pitchbendrange", "pitchbendrange" },
        // The engine's word pairs, in their order.
        { E, "delay mix", "delaymix" },
        { E, "delay time", "delaytimemsec" },
        { E, "delay rate", "delaytimemsec" },
        { E, "delay feedback", "delayfeedbackpct" },
        { E, "delay sync", "delaysync" },
        { E, "delay division", "delaydivision" },
        { E, "dist input", "distinputgain" },
        { E, "dist output", "distoutputgain" },
        { E, "dist mix", "distfiltergain" },
        { E, "dist filter", "distfiltergain" },
        { E, "reverb mix", "reverbmix" },
        { E, "reverb size", "reverbsize" },
        { E, "reverb time", "reverbsize" },
        { E, "reverb damp", "reverbdamping" },
        { E, "chorus mix", "chorusmix" },
        { E, "chorus rate", "chorusrate" },
        { E, "chorus depth", "chorusdepth" },
        { E, "phaser mix", "phasermix" },
        { E, "phaser rate", "phaserrate" },
        { E, "phaser depth", "phaserdepth" },
        { E, "phaser feed", "phaserfeedback" },
        { E, "phaser center", "phasercenterfreq" },
        { E, "convolution reverb ir", "convreverbir" },
        { E, "convolution reverb mix", "convreverbmix" },
        { E, "bitcrusher mix", "bitcrushermix" },
        { E, "bitcrusher downsample", "bitcrusherdownsample" },
        { E, "bitcrusher sample", "bitcrusherdownsample" },
        { E, "bitcrusher $bits", "bitcrusherbits" },
        { E, "bitcrusher bitdepth", "bitcrusherbits" },
        { E, "ringmod mix", "ringmodmix" },
        { E, "ringmod freq", "ringmodfrequency" },
        { E, "ringmod depth", "ringmoddepth" },
        { E, "stereowidth", "stereowidth" },
        { E, "stereo width", "stereowidth" },
        { E, "monobass", "monobasshz" },
        { E, "shimmer mix", "shimmermix" },
        { E, "shimmer size", "shimmersize" },
        { E, "shimmer feedback", "shimmerfeedback" },
        { E, "granular mix", "granularmix" },
        { E, "granular sizems", "granularsizems" },
        { E, "granular grainsize", "granularsizems" },
        { E, "granular size", "granularsizems" },
        { E, "granular texture", "granulartexture" },
        { E, "granular freeze", "granularfreeze" },
        { E, "granular density", "granulardensity" },
        { E, "granular spray", "granularspray" },
        { E, "granular direction", "granulardirection" },
        { E, "granular pitch", "granularpitch" },
        { E, "granular spread", "granularspread" },
        { E, "granular feedback", "granularfeedback" },
        { E, "granular motion rate", "granularmotionrate" },
        { E, "granular motion depth", "granularmotiondepth" },

        // Reading the preset: after its rows' exact ids.
        { P, "^arpstep", "arpstep" },

        // Reading the chain, in order.
        { F, "filtertype", "filtertype" },
        { F, "filtercutoff", "filtercutoff" },
        { F, "filterfrequency", "filtercutoff" },
        { F, "filterslope", "filterslope" },
        { F, "delaytime", "delaytimemsec" },
        { F, "delayfeedback", "delayfeedbackpct" },
        { F, "delaymix", "delaymix" },
        { F, "delaysync", "delaysync" },
        { F, "delaydivision", "delaydivision" },
        // Before the reverb rows: "convreverbmix" also holds "reverbmix".
        { F, "=convreverbir", "convreverbir" },
        { F, "convolution reverb ir", "convreverbir" },
        { F, "=convreverbmix", "convreverbmix" },
        { F, "convolution reverb mix", "convreverbmix" },
        { F, "reverbsize", "reverbsize" },
        { F, "reverbtime", "reverbsize" },
        { F, "reverbdamping", "reverbdamping" },
        { F, "reverbmix", "reverbmix" },
        { F, "chorusrate", "chorusrate" },
        { F, "chorusdepth", "chorusdepth" },
        { F, "chorusmix", "chorusmix" },
        { F, "phasermix", "phasermix" },
        { F, "phaserrate", "phaserrate" },
        { F, "phaserdepth", "phaserdepth" },
        { F, "phaserfeedback", "phaserfeedback" },
        { F, "phasercenterfreq", "phasercenterfreq" },
        { F, "=eqlowgain", "eqlowgain" },
        { F, "=eqmidgain", "eqmidgain" },
        { F, "=eqhighgain", "eqhighgain" },
        { F, "=eqlowfreq", "eqlowfc" },
        { F, "=eqlowfc", "eqlowfc" },
        { F, "=eqmidfreq", "eqmidfc" },
        { F, "=eqmidfc", "eqmidfc" },
        { F, "=eqhighfreq", "eqhighfc" },
        { F, "=eqhighfc", "eqhighfc" },
        { F, "=eqlowq", "eqlowq" },
        { F, "=eqmidq", "eqmidq" },
        { F, "=eqhighq", "eqhighq" },
        { F, "dist input", "distinputgain" },
        { F, "dist output", "distoutputgain" },
        { F, "dist mix", "distfiltergain" },
        { F, "dist filter", "distfiltergain" },
        { F, "compressorthreshold", "compressorthreshold" },
        { F, "compressorratio", "compressorratio" },
        { F, "compressorattack", "compressorattack" },
        { F, "compressorrelease", "compressorrelease" },
        { F, "compressormakeup", "compressormakeup" },
        { F, "compressormix", "compressormix" },
        { F, "driveonoff", "driveonoff" },
        { F, "drive", "drive" },
        { F, "limiteronoff", "limiteronoff" },
        { F, "bitcrusher mix", "bitcrushermix" },
        { F, "bitcrusher downsample", "bitcrusherdownsample" },
        { F, "bitcrusher sample", "bitcrusherdownsample" },
        { F, "bitcrusher $bits", "bitcrusherbits" },
        { F, "bitcrusher bitdepth", "bitcrusherbits" },
        { F, "ringmod mix", "ringmodmix" },
        { F, "ringmod freq", "ringmodfrequency" },
        { F, "ringmod depth", "ringmoddepth" },
        { F, "=stereowidth", "stereowidth" },
        { F, "stereo width", "stereowidth" },
        { F, "monobass", "monobasshz" },
        { F, "shimmer mix", "shimmermix" },
        { F, "shimmer size", "shimmersize" },
        { F, "shimmer feedback", "shimmerfeedback" },
        { F, "=grainsize", "granularsizems" },
        { F, "=grainsizems", "granularsizems" },
        { F, "granular mix", "granularmix" },
        { F, "granular size", "granularsizems" },
        { F, "granular grain", "granularsizems" },
        { F, "granular texture", "granulartexture" },
        { F, "granular freeze", "granularfreeze" },
        { F, "granular density", "granulardensity" },
        { F, "granular spray", "granularspray" },
        { F, "granular direction", "granulardirection" },
        { F, "granular pitch", "granularpitch" },
        { F, "granular spread", "granularspread" },
        { F, "granular feedback", "granularfeedback" },
        { F, "granular motion rate", "granularmotionrate" },
        { F, "granular motion depth", "granularmotiondepth" },

        // Reading the processor: after its rows' exact ids.
        { X, "monopoly", "synthmode" },
        { X, "portamento", "glidetime" },
    };
}

/** Calls f with each space-separated word of a list, as a null-terminated text; stops when f
    returns false. No allocation. */
template <typename Function> bool forEachWord (const char* words, Function f)
{
    // The words are copied into a fixed buffer so that f gets a terminated string without an
    // allocation. A word can have at most 63 characters; a longer one would reach f in pieces. The
    // list itself must not be null, though it may be empty.
    char word[64];
    for (const char* c = words; *c != 0;)
    {
        while (*c == ' ')
            ++c;
        size_t length = 0;
        while (c[length] != 0 && c[length] != ' ' && length < sizeof (word) - 1)
        {
            word[length] = c[length];
            ++length;
        }
        c += length;
        // Trailing spaces leave a word of no length. Going round again lets the loop test find the
        // terminator instead of handing f an empty word.
        if (length == 0)
            continue;
        word[length] = 0;
        if (! f (word))
            return false;
    }
    // Also the result for a list without words, since f never refused one. For isOneOf() that
    // means no alias fits.
    return true;
}

// Compares with the row's id and then with its aliases, as whole words and with case. The callback
// returns true while the words differ, so forEachWord() stops early exactly when one is equal, and
// the negation turns that stop into a match.
bool isOneOf (const Row& row, const juce::String& n)
{
    if (n == row.id)
        return true;

    return ! forEachWord (row.aliases, [&n] (const char* word) { return n != word; });
}

/** The row of an exact id among the rows a test accepts. */
template <typename Accept> const Row* findExact (const juce::String& n, Accept accept)
{
    // The pointer handed back points into the shared table, which is const once built, so it stays
    // valid and callers may keep it without owning it.
    for (const auto& row : Map::getRows())
        if (accept (row) && isOneOf (row, n))
            return &row;

    return nullptr;
}

// Looks at the rules of one stage in their order and resolves the first that fits. If its target
// named no row the result would be null at once, without trying later rules, so a misspelt target
// hides the rules behind it for that id.
const Row* findByRules (Stage stage, const juce::String& n)
{
    for (const auto& rule : Map::getWordRules())
        if (rule.stage == stage && Map::matches (rule, n))
            return Map::findRow (rule.target);

    return nullptr;
}

// These two split the exact search when reading, so that the chain's word rules can run between
// the preset's rows and the processor's.
bool readsAtPreset (const Row& row) { return row.home == H::preset; }
bool readsAtProcessor (const Row& row) { return row.home == H::processor; }
} // namespace

//==============================================================================
const std::vector<Row>& ShellControlMap::getRows()
{
    // Built on the first call and kept for the life of the program. C++ makes this initialisation
    // happen once even if threads race to it, but the first caller pays for the allocations.
    static const auto rows = makeRows();
    return rows;
}

// Shared and built on first use in the same way as the rows; the rules are read in place and not
// copied.
const std::vector<ShellControlMap::WordRule>& ShellControlMap::getWordRules()
{
    static const auto rules = makeWordRules();
    return rules;
}

// Finds a row by its main id alone. Aliases are left out, which is why the word rules must name
// that id.
const Row* ShellControlMap::findRow (const juce::String& canonicalId)
{
    for (const auto& row : getRows())
        if (canonicalId == row.id)
            return &row;

    return nullptr;
}

// Finds the row that a set value goes to. Exact ids and aliases are tried before the words, and
// that keeps close names apart: "arpsteps" is the row for the step count, while "arpstep5" fits no
// id and reaches the "arpstep" row through its prefix rule.
const Row* ShellControlMap::findEngineRow (const juce::String& n)
{
    if (n.isEmpty())
        return nullptr;

    if (const auto* row = findExact (n, [] (const Row&) { return true; }))
        return row;

    return findByRules (Stage::engine, n);
}

// Tests the words of a rule against an id; all of them must hold, in any order within the id. '='
// asks for the whole id, '^' for its beginning, '$' for its end, and a plain word may stand
// anywhere. "bitcrusher $bits" thus takes "bitcrusheroutbits" but not "bitcrusherbitsmix". Case
// counts, so the words must be spelt the way normaliseControlId() leaves an id.
bool ShellControlMap::matches (const WordRule& rule, const juce::String& n)
{
    return forEachWord (rule.words,
                        [&n] (const char* word)
                        {
                            // A word reaching this point has at least one character, so word + 1
                            // is at worst the terminator and still a valid empty string.
                            const juce::StringRef rest (word + 1);
                            switch (word[0])
                            {
                                case '=':
                                    return n == rest;
                                case '^':
                                    return n.startsWith (rest);
                                case '$':
                                    return n.endsWith (rest);
                                default:
                                    return n.contains (juce::StringRef (word));
                            }
                        });
}

// Turns a control value into the setting's own units. Anything up to and including 1 is read as a
// position, and a larger value as the setting itself: for a percent row, 0.25 gives 25 and 40
// stays 40. Settings at or below 1 must therefore be sent as positions; -12 dB on a plusMinus24
// row is sent as 0.25.
float ShellControlMap::convert (const Row& row, float v)
{
    const bool position = v <= 1.0f;

    switch (row.conversion)
    {
        case C::frequency:
            // Equal steps of position multiply the frequency by equal factors: 0 gives 20 Hz, 0.5
            // about 632 Hz and 1 gives 20 kHz.
            return position ? 20.0f * std::pow (1000.0f, limitToUnit (v)) : v;
        case C::plusMinus24:
            return position ? (v < 0.0f ? -24.0f : limitToUnit (v) * 48.0f - 24.0f) : v;
        case C::percent:
            return position ? v * 100.0f : v;
        case C::span:
            // For the delay time, with span 1999 and offset 1, position 0.5 gives 1000.5. A value
            // above 1 is passed on as it stands, without being held to the range.
            return position ? limitToUnit (v) * row.span + row.offset : v;
        case C::scale:
            return position ? v * row.span : v;
        case C::choice:
            return (float) toChoiceIndex (v, (int) row.span);
        case C::stageIndex:
            return (float) toStageIndex (v, (int) row.span);
        case C::toggle:
            // The result is exactly 0 or 1, so later code may test it against 0.5 or store it as a
            // switch.
            return v > 0.5f ? 1.0f : 0.0f;
        case C::unit:
            return v < 0.0f ? 0.0f : juce::jmin (v, 1.0f);
        case C::pulseWidth:
            // Above 1 the value is taken as a percentage, so 50 and 0.5 both give 0.5. The limits
            // keep the width off 0 and 1, including for 0.5 percent, which becomes 0.01.
            return juce::jlimit (0.01f, 0.99f, position ? v : v * 0.01f);
        case C::bipolar:
            return toBipolar (v);
        case C::tenths:
            // Position 0.5 gives 5 tenths; 7 is taken as 7 tenths already, and anything larger
            // than 10 is held at 10.
            return position ? limitToUnit (v) * 10.0f : juce::jmin (v, 10.0f);
        // A position picks one of 32 counts starting from 1, which is why 1 is added to an index
        // of 0 .. 31. A larger value is a count and is rounded, so 12.4 gives 12; it is first cut
        // to 1000 so that the conversion to int cannot overflow.
        case C::voiceCount:
            return (float) (position ? toChoiceIndex (v, 31) + 1
                                     : juce::jlimit (1, 32, (int) std::nearbyint (juce::jmin (v, 1000.0f))));
        case C::pitchBend:
            // Position 1 stands for 12 semitones, and fractions are dropped: 0.2 gives 2.4 and
            // then 2. The limits come before the cast to keep it defined for huge values.
            return (float) (int) juce::jlimit (-1.0e6f, 1.0e6f, position ? v * 12.0f : v);
        case C::none:
            break;
    }

    return v;
}

// Goes from a setting back to its position, undoing the position half of convert(). Nothing here
// holds the result to 0 .. 1 apart from the frequency rule, so readRow() limits it: a delay time
// of 1000.5 gives 0.5, and one of 3000 would give about 1.5.
float ShellControlMap::invert (const Row& row, float x)
{
    switch (row.conversion)
    {
        case C::frequency:
            return logFrequencyRule (x);
        case C::plusMinus24:
            return (x + 24.0f) / 48.0f;
        case C::span:
            return (x - row.offset) / row.span;
        case C::scale:
        case C::choice:
        case C::stageIndex:
            // The test avoids a division by zero for a row whose span was left at 0; the setting
            // is then returned unchanged.
            return row.span > 0.0f ? x / row.span : x;
        case C::tenths:
            return x / 10.0f;
        case C::voiceCount:
            // Counts run from 1, so 1 voice is position 0 and 32 voices are position 1.
            return (x - 1.0f) / 31.0f;
        case C::percent:
            return x / 100.0f;
        // These kinds come back unchanged. A toggle is already 0 or 1, and the rows using the
        // others have a read-back rule of their own or none.
        case C::toggle:
        case C::unit:
        case C::pulseWidth:
        case C::bipolar:
        case C::pitchBend:
        case C::none:
            break;
    }

    return x;
}

// Gets the limits by converting the two end positions, so they cannot drift from convert(): the
// voice count gives 1 .. 32 and the compressor threshold -60 .. 0.
juce::Range<float> ShellControlMap::positionRange (const Row& row)
{
    return { convert (row, 0.0f), convert (row, 1.0f) };
}

//==============================================================================
void ShellControlMap::setControlValue (const juce::String& id, float value)
{
    // The checks below run in a fixed order, each one able to claim the id and return, and the row
    // table comes last. The drum, visual EQ link and layer tests get the id as the caller spelt
    // it; the normalised form is made for the row lookup and the visual EQ's switch.
    auto& p = processor;

    // A value that is no number changes nothing: no setting has a meaning for it.
    if (! std::isfinite (value))
        return;

    // Drum ids (transport, steps, ratchets) are claimed before everything else.
    if (p.handleDrumControl (id, value))
        return;

    if (isVisualEQLinkID (id))
    {
        setVisualEQControlValue (id, value);
        return;
    }

    const auto n = normaliseControlId (id);

    // The parameter table's own id for the visual EQ's switch.
    if (n == "visualeqenabled")
    {
        setVisualEQControlValue ("veq:enabled", value);
        return;
    }

    if (p.updateSamplerLayerControlValue (id, value))
        return;

    // The position is recorded under the caller's id before any row is looked up. That is how a
    // control without a read-back still answers: "pitchbendrange" set to 0.5 gives 6 semitones,
    // and getControlValue() later finds the recorded 0.5. A value in the setting's own units, such
    // as 40 for a percent, is not a position and is not recorded here.
    if (value >= 0.0f && value <= 1.0f)
    {
        p.ensureWorkingPreset();
        storeControlValue (p.workingPreset, id, value);
    }

    const auto* row = findEngineRow (n);

    if (row == nullptr)
    {
        // Unknown to the shell: only the control's own position is kept.
        if (! p.workingPreset.isValid())
            if (const auto active = p.getActivePresetState(); active.isValid())
                p.workingPreset = active.createCopy();

        // Reached for values outside 0 .. 1 as well, so an unknown control keeps whatever finite
        // number it was given. The working preset above is a deep copy, so storing into it leaves
        // the active state untouched.
        storeControlValue (p.workingPreset, id, value);
        return;
    }

    // Must come before the write-back, which reads many settings from the engine and would
    // otherwise store the previous value.
    applyEngineControl (*row, value);

    // Needed again here, because a value outside 0 .. 1 skipped the earlier call. If there is
    // still no preset, the engine has the new setting and there is nothing to record it in.
    p.ensureWorkingPreset();
    if (! p.workingPreset.isValid())
        return;

    writeBackControl (*row, n, value);

    // The three-band EQ also moves its bands of the visual EQ, never its on switch.
    if (mirrorLegacyEQControl (p.workingPreset, row->id, value))
        ++p.stateChangeCounter;

    // Comes last because the applier reads the working preset, which has to hold the new value by
    // then. Rows with the flag cleared skip the cost of applying the preset again.
    if (row->reachesApplier)
        p.reapplyWorkingPreset();
}

// Keeps two trees in step: the chain's own state, which drives the sound, and the working preset.
// The chain comes first and does not depend on a preset being available.
void ShellControlMap::setVisualEQControlValue (const juce::String& id, float value)
{
    auto& p = processor;
    auto& fx = p.fxChain;

    if (! fx.fxState.isValid())
        fx.fxState = juce::ValueTree (IDs::PRESET);

    // The chain is synchronised only when its state took the value, so an id that the state does
    // not accept causes no work there.
    if (applyVisualEQLinkValue (fx.fxState, id, value))
        fx.syncVisualEQ();

    p.ensureWorkingPreset();

    // When the preset does not accept the value as a link setting, it is recorded as a plain
    // control position, which is the first place getControlValue() looks for these ids.
    if (p.workingPreset.isValid() && ! applyVisualEQLinkValue (p.workingPreset, id, value))
        storeControlValue (p.workingPreset, id, value);

    ++p.stateChangeCounter;
}

// Converts the value once and sends it to its destination. The working preset is not touched here;
// that is left to writeBackControl(), which the caller runs afterwards.
void ShellControlMap::applyEngineControl (const Row& row, float v)
{
    auto& p = processor;
    auto& fx = p.fxChain;
    const float x = convert (row, v);

    // Tagged rows are dealt with first, as they carry no setter and no atomic and would fall
    // through the tests further down without effect. An arpeggiator step does fall through on
    // purpose, since it exists in the preset alone.
    switch (row.special)
    {
        case S::filter:
            setFilter (row, x);
            return;
        case S::delaySync:
            setDelaySync (x > 0.5f);
            return;
        case S::synthMode:
            setSynthMode ((int) x);
            return;
        case S::pitchBendRange:
            setPitchBendRange ((int) x);
            return;
        case S::arpStep:
        case S::none:
            break;
    }

    // The synth, LFO, arpeggiator and voice-count ids act only through the preset (write-back
    // and re-apply).
    if (row.setFloat != nullptr)
        (fx.*row.setFloat) (x);
    else if (row.setInt != nullptr)
        (fx.*row.setInt) ((int) x);
    else if (row.setBool != nullptr)
        (fx.*row.setBool) (x > 0.5f);
    else if (row.atomic != nullptr)
        (p.*row.atomic).exchange (x);
}

// Stores one of the three filter settings in the chain's field and then passes all three to the
// stage. setting is already converted, so it is a frequency or an index and not a position.
void ShellControlMap::setFilter (const Row& row, float setting)
{
    auto& fx = processor.fxChain;

    if (row.floatField != nullptr)
        fx.*row.floatField = setting;
    else
        fx.*row.intField = (int) setting;

    // Type, cutoff and slope are designed together.
    fx.filterStage.type = fx.filterType;
    // The limit applies to the stage's copy alone. The chain's field keeps the number as set, and
    // that field is what goes into the preset and is read back.
    fx.filterStage.cutoff = juce::jlimit (20.0f, 20000.0f, fx.filterCutoff);
    fx.filterStage.slope = fx.filterSlope;
    // Has to follow the three assignments, so that the coefficients come from one consistent set
    // of type, cutoff and slope.
    fx.updateFilterCoefficients();
}

// The flag is stored before updateDelayTime() is called, so the time is worked out under the new
// switch and not the old one.
void ShellControlMap::setDelaySync (bool shouldSync)
{
    processor.fxChain.delaySync = shouldSync;
    processor.fxChain.updateDelayTime();
}

// Publishes the new mode and then has the held mono notes cleared. Who clears them depends on
// whether a block can run: clearing the stack from here during processing would race with the
// audio code that uses it, so a request is counted instead.
void ShellControlMap::setSynthMode (int mode)
{
    auto& p = processor;
    p.synthMode.exchange (mode);

    // The block's mono path owns the note stack while processing runs: it empties it at its
    // next start.
    if (p.canBlockRun())
        ++p.monoResetRequests;
    else
        p.resetMonoNoteStack();
}

// Takes whole semitones, already converted. The range is kept in two places, the processor's own
// value and the settings meant for the voices, and both must change together.
void ShellControlMap::setPitchBendRange (int semitones)
{
    auto& p = processor;
    p.pitchBendRange = semitones;

    // Voices read their range while they render: the block hands it to them.
    p.voiceSettings.setPitchBendRange (semitones);
    // Comes after the new range has been stored in voiceSettings, so that it is already there to
    // be taken up.
    p.takeUpVoiceSettingsWhileIdle();
}

// Stores one step in whole semitones: 0.75 converts to 12, and 0.51 converts to 0.48 and rounds to
// 0. The step comes from the id and counts from 0, and a number outside 0 .. 15 is dropped without
// a word. The working preset must be valid, which the caller has checked.
void ShellControlMap::writeBackArpStep (const Row& row, const juce::String& n, float v)
{
    const int step = arpStepNumber (n);
    if (step >= 0 && step <= 15)
        processor.workingPreset.setProperty (arpStepProperty (step), (double) std::round (convert (row, v)),
                                             nullptr);
}

// Returns false for a step outside 0 .. 15, letting getControlValue() carry on to its other
// sources. A step missing from the preset counts as 0 semitones and reads as 0.5, the middle of
// the -24 .. 24 range.
bool ShellControlMap::readArpStep (const juce::String& n, float& result) const
{
    const int step = arpStepNumber (n);
    if (step < 0 || step > 15)
        return false;

    result = clamp01 ((readFloat (processor.workingPreset, arpStepProperty (step), 0.0f) + 24.0f) / 48.0f);
    return true;
}

// Copies a setting just applied into the working preset. For the chain and the processor it stores
// what they now hold rather than the requested value, so any limiting done by a setter is recorded
// too. Must run after applyEngineControl() and with a valid working preset.
void ShellControlMap::writeBackControl (const Row& row, const juce::String& n, float v)
{
    auto& p = processor;
    auto& preset = p.workingPreset;
    const auto& fx = p.fxChain;

    if (row.special == S::arpStep)
    {
        writeBackArpStep (row, n, v);
        return;
    }

    // The compressor knee and the bend range stop here; the recorded position is all the preset
    // has of them.
    if (row.property == nullptr)
        return;

    const auto& property = *row.property;
    juce::var value;

    // The mode has neither a field nor an atomic in its row, so it is read by name, and it must be
    // tested before the pointer checks, none of which would catch it.
    if (row.special == S::synthMode)
        value = p.synthMode.load();
    else if (row.home == H::preset)
    {
        // A preset setting has no copy in the engine to read, so the value is converted a second
        // time. The stored type follows the meaning: a switch as a bool, an index or a count as an
        // int, and the rest as a double.
        const float x = convert (row, v);
        if (row.conversion == C::toggle)
            value = x > 0.5f;
        else if (row.conversion == C::choice || row.conversion == C::voiceCount)
            value = (int) x;
        else
            value = (double) x;
    }
    else if (row.floatField != nullptr)
        value = (double) (fx.*row.floatField);
    else if (row.intField != nullptr)
        value = fx.*row.intField;
    else if (row.boolField != nullptr)
        value = (fx.*row.boolField) ? 1 : 0;
    else if (row.special == S::delaySync)
        value = fx.delaySync ? 1 : 0;
    else if (row.getter != nullptr)
        value = (double) (fx.*row.getter)();
    else if (row.atomic != nullptr)
        value = (double) (p.*row.atomic).load();

    // No undo manager is passed, so these writes are not undoable steps.
    preset.setProperty (property, value, nullptr);

    // A time switches tempo sync off and a division on: the preset keeps the switch with it.
    if (row.writesDelaySync)
        preset.setProperty (IDs::delaySync, fx.delaySync ? 1 : 0, nullptr);
}

//==============================================================================
float ShellControlMap::getControlValue (const juce::String& id, float defaultValue) const
{
    const auto& p = processor;
    // A default that is not finite becomes 0, and the others are held to 0 .. 1, so the caller's
    // fallback is a valid position whatever was passed in.
    const float fallback =
        std::isfinite (defaultValue) ? (defaultValue < 0.0f ? 0.0f : juce::jmin (defaultValue, 1.0f)) : 0.0f;
    float recorded = 0.0f;

    if (isVisualEQLinkID (id))
    {
        // A recorded position goes before the chain's state. With neither available the answer is
        // 0, and the caller's default is not used for these ids.
        if (readStoredControlValue (p.workingPreset, id, recorded))
            return recorded;

        const auto& fxState = p.fxChain.fxState;
        return fxState.isValid() ? getVisualEQControlValue (fxState, id) : 0.0f;
    }

    const auto n = normaliseControlId (id);

    // The switch has two spellings; the call to itself goes through the link branch above, just as
    // setControlValue() sends both to the same place.
    if (n == "visualeqenabled")
        return getControlValue ("veq:enabled", defaultValue);

    int layerIndex = -1;
    juce::String parameter;

    if (parseLayerControlId (id, layerIndex, parameter))
    {
        if (readStoredControlValue (p.workingPreset, id, recorded))
            return recorded;

        // A ValueTree is a reference, so this costs no copy of the preset and must be treated as
        // read-only. Without a working preset, the lookup tries the selected preset when there is
        // one, otherwise the first, and last the instrument's own state.
        juce::ValueTree lookup = p.workingPreset;

        if (! lookup.isValid())
        {
            if (p.currentPresetIndex >= 0)
                lookup = p.getPresetTree (p.currentPresetIndex);
            else if (const auto first = p.getPresetTree (0); first.isValid())
                lookup = first;
            else
                lookup = p.resolvePresetTree (p.instrumentState);
        }

        // The comparison is by identity, not content, and skips a second search of the tree that
        // was already searched above.
        if (lookup != p.workingPreset && readStoredControlValue (lookup, id, recorded))
            return recorded;

        float layerValue = 0.0f;
        if (lookup.isValid() && getLayerControlValueFromPreset (lookup, layerIndex, parameter, layerValue))
            return layerValue;

        // A layer id ends here even when nothing was found, so it never reaches the word rules,
        // where part of its name might fit an unrelated control.
        return fallback;
    }

    float result = 0.0f;

    // The preset's rows, then the chain's words, then the processor's rows.
    if (const auto* row = findExact (n, readsAtPreset); row != nullptr && readRow (*row, n, result))
        return result;
    // Runs after the exact ids so that "arpsteps" is answered by its own row and not taken for a
    // step by the prefix rule. In this chain of lookups, a readRow() that returns false simply
    // passes the id on to the next source.
    if (const auto* row = findByRules (Stage::readPreset, n); row != nullptr && readRow (*row, n, result))
        return result;
    if (const auto* row = findByRules (Stage::readChain, n); row != nullptr && readRow (*row, n, result))
        return result;
    if (const auto* row = findExact (n, readsAtProcessor); row != nullptr && readRow (*row, n, result))
        return result;
    if (const auto* row = findByRules (Stage::readProcessor, n); row != nullptr && readRow (*row, n, result))
        return result;

    // Reached by ids without a row and by rows that cannot be read back. The live setting has
    // priority over the record because the record may be older: a value sent in the setting's own
    // units changes the setting but not the recorded position.
    if (readStoredControlValue (p.workingPreset, id, recorded))
        return recorded;

    if (const auto active = p.getActivePresetState();
        active != p.workingPreset && readStoredControlValue (active, id, recorded))
        return recorded;

    return fallback;
}

// Reads a row's setting from its home and turns it into a position in result. The work is in two
// steps, first fetching the number as stored and then applying the row's read-back rule. On false,
// result is left alone and the caller looks elsewhere.
bool ShellControlMap::readRow (const Row& row, const juce::String& n, float& result) const
{
    const auto& p = processor;
    const auto& fx = p.fxChain;
    const auto& preset = p.workingPreset;

    if (row.readBack == R::none)
        return false;

    if (row.readBack == R::arpStep)
        return readArpStep (n, result);

    // The stored setting.
    float x = 0.0f;
    // Kept beside x because R::choicePosition works from the index itself. It is set in the
    // intField branch alone, so that read-back rule belongs on rows with an int field.
    int choice = 0;

    if (row.home == H::preset)
    {
        // A missing switch reads as off. The row's readDefault is not consulted for toggles.
        if (row.conversion == C::toggle)
            x = preset.isValid() && (bool) preset.getProperty (*row.property, false) ? 1.0f : 0.0f;
        else
            x = readFloat (preset, *row.property, row.readDefault);
    }
    else if (row.special == S::synthMode)
        x = (float) p.synthMode.load();
    else if (row.floatField != nullptr)
        x = fx.*row.floatField;
    else if (row.intField != nullptr)
        x = (float) (choice = fx.*row.intField);
    else if (row.boolField != nullptr)
        x = (fx.*row.boolField) ? 1.0f : 0.0f;
    else if (row.special == S::delaySync)
        x = fx.delaySync ? 1.0f : 0.0f;
    else if (row.getter != nullptr)
        x = (fx.*row.getter)();
    else if (row.atomic != nullptr)
        x = (p.*row.atomic).load();

    switch (row.readBack)
    {
        case R::inverse:
            // A toggle is already a position. The rest go through invert(), whose result can leave
            // 0 .. 1 for a setting outside its usual range, hence the limit: a synth mode of 1
            // with last index 2 gives 0.5.
            result = clamp01 (row.conversion == C::toggle ? x : invert (row, x));
            return true;
        case R::fraction:
            // Accepts both ways of storing an amount, as a percentage or as a fraction: 50 and 0.5
            // both read as 0.5.
            result = clamp01 (x > 1.0f ? x / 100.0f : x);
            return true;
        case R::choicePosition:
        {
            // The count is taken from the parameter table, so positions follow the list it
            // declares. Index 1 of 3 entries gives 0.5, and a list with fewer than two entries
            // gives 0 instead of dividing by zero.
            const auto count = getParameterChoices (findParameterIndexForId (*row.property)).size();
            result = clamp01 (count > 1 ? (float) choice / (float) (count - 1) : 0.0f);
            return true;
        }
        case R::driveAmount:
            // Asks the chain for the percentage belonging to the stored drive, so the scale
            // between the two stays in one place instead of being repeated here.
            result = clamp01 (RuntimeFXChain::driveAmountPercent (x) / 100.0f);
            return true;
        case R::raw:
            // The one rule that passes the stored number on without limiting it. The sustain level
            // uses it, and convert() already held that level to 0 .. 1 when it was set here.
            result = x;
            return true;
        case R::phase:
            // Above 1 the phase is in degrees, so 90 gives 0.25; up to 1 it is taken as a fraction
            // of a turn.
            result = clamp01 (x > 1.0f ? x / 360.0f : x);
            return true;
        case R::pan:
        {
            // A magnitude above 1 is a percentage, so 50 becomes 0.5. The next line moves -1 .. 1
            // onto 0 .. 1, which puts the centre at 0.5 and this example at 0.75.
            const float pan = juce::jlimit (-1.0f, 1.0f, std::abs (x) > 1.0f ? x * 0.01f : x);
            result = clamp01 ((pan + 1.0f) * 0.5f);
            return true;
        }
        case R::arpStep:
        case R::none:
            break;
    }

    return false;
}
