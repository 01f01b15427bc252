/*
 * Mirrors one preset's ValueTree into atomics, so that the audio thread can read parameters
 * without touching the tree, and keeps a list of LayerParameters objects in step with the tree's
 * LAYER children. Edits go into the tree, mostly through the undo manager. The tree callbacks then
 * look the property up in the tables below, refresh the matching atomics and call the listeners.
 * The getters build their structs from the atomics alone. The constructor builds the layers, fills
 * in missing properties and loads the atomics before it starts listening. A change of child order
 * is handled later, by an asynchronous rebuild of the layer list.
 */
#include "PresetParameters.h"

#include "DefaultTrees.h"
#include "Identifiers.h"
#include "KUndoManager.h"
#include "LinkIDs.h"
#include "ListenerCalls.h"
#include "ParameterTables.h"
#include "SampleParameters.h"
#include "TreeValues.h"

#include <cmath>
#include <iostream>
#include <iterator>
#include <limits>
#include <utility>

namespace
{
static_assert (std::atomic<float>::is_always_lock_free, "the audio thread reads the cache without locks");

// The cached values, in cache order; each group is a contiguous run.
enum class Group
{
    voiceCount,
    glide,
    pitchBend,
    envelope,
    lfo,
    drive,
    filter,
    chorus,
    phaser,
    delay,
    reverb,
    convolutionReverb,
    eq,
    distortion,
    compressor,
    flanger,
    tremolo,
    autoPan,
    gain,
    limiter,
    arpeggiator,
    synthLayer,
    visualEQ
};

// Each enumerator is an index into both cachedProperties and the cache array, so its place here
// must match its row in that table. The assertions compare only the counts; two swapped rows would
// compile and make a getter return another parameter's value.
enum Cached
{
    cSynthMode,
    cNumVoices,
    cGlideTime,
    cPitchBendRange,
    cAttack,
    cDecay,
    cSustain,
    cRelease,
    cLfoType,
    cLfoRate,
    cLfoDepth,
    cLfoRouting,
    cDriveOnOff,
    cDrive,
    cFilterType,
    cFilterCutoff,
    cFilterSlope,
    cChorusMix,
    cChorusRate,
    cChorusDepth,
    cPhaserMix,
    cPhaserRate,
    cPhaserDepth,
    cPhaserFeedback,
    cPhaserCenterFreq,
    cDelayMix,
    cDelayTimeMSec,
    cDelayFeedbackPct,
    cDelaySync,
    cDelayDivision,
    cReverbMix,
    cReverbSize,
    cReverbDamping,
    cConvReverbIR,
    cConvReverbMix,
    cEqLowFc,
    cEqLowGain,
    cEqLowQ,
    cEqMidFc,
    cEqMidGain,
    cEqMidQ,
    cEqHighFc,
    cEqHighGain,
    cEqHighQ,
    cDistInputGain,
    cDistOutputGain,
    cDistFilterFrequency,
    cDistFilterGain,
    cCompressorThreshold,
    cCompressorRatio,
    cCompressorKnee,
    cCompressorAttack,
    cCompressorRelease,
    cCompressorMakeup,
    cCompressorMix,
    cFlangerMix,
    cFlangerRate,
    cFlangerDepth,
    cFlangerFeedback,
    cFlangerDelay,
    cTremoloMix,
    cTremoloRate,
    cTremoloDepth,
    cTremoloWaveform,
    cAutoPanMix,
    cAutoPanRate,
    cAutoPanDepth,
    cGain,
    cLimiterOnOff,
    cArpMode,
    cArpEnabled,
    cArpSpeed,
    cArpOctaves,
    cArpGate,
    cArpSwing,
    cArpSteps,
    cArpPattern,
    cArpRateSyncMode,
    cArpRateSyncDiv,
    cSynthEnabled,
    cSynthWaveform,
    cSynthPulseWidth,
    cSynthDetune,
    cSynthUnison,
    cSynthSpread,
    cSynthPhase,
    cSynthPan,
    cVisualEQEnabled,
    numCached
};

// Both refresh and load index the atomics with Cached values, so a new enumerator needs the class
// constant raised and a table row added at the same place.
static_assert (numCached == PresetParameters::numCachedValues, "one atomic per cached property");

// One row ties a tree property to its atomic. The row's position is the cache index, and its group
// decides what is refreshed and which listeners are called after an edit.
struct CachedProperty
{
    const juce::Identifier& id;
    Group group;
    // Used on each refresh while the tree lacks the property, which can also happen later, for
    // example when an undo takes the property away again.
    float valueWhenMissing;
};

// References only, so the identifiers' construction order does not matter here.
const CachedProperty cachedProperties[] = {
    { IDs::synthMode, Group::voiceCount, 0.0f },
    { IDs::numVoices, Group::voiceCount, 0.0f },
    { IDs::glideTime, Group::glide, 0.0f },
    { IDs::pitchBendRange, Group::pitchBend, 0.0f },
    { IDs::attack, Group::envelope, 0.0f },
    { IDs::decay, Group::envelope, 0.0f },
    { IDs::sustain, Group::envelope, 0.0f },
    { IDs::release, Group::envelope, 0.0f },
    { IDs::lfoType, Group::lfo, 0.0f },
    { IDs::lfoRate, Group::lfo, 0.0f },
    { IDs::lfoDepth, Group::lfo, 0.0f },
    { IDs::lfoRouting, Group::lfo, 0.0f },
    { IDs::driveOnOff, Group::drive, 0.0f },
    { IDs::drive, Group::drive, 0.0f },
    { IDs::filterType, Group::filter, 0.0f },
    { IDs::filterCutoff, Group::filter, 0.0f },
    { IDs::filterSlope, Group::filter, 0.0f },
    { IDs::chorusMix, Group::chorus, 0.0f },
    { IDs::chorusRate, Group::chorus, 0.0f },
    { IDs::chorusDepth, Group::chorus, 0.0f },
    { IDs::phaserMix, Group::phaser, 0.0f },
    { IDs::phaserRate, Group::phaser, 0.0f },
    { IDs::phaserDepth, Group::phaser, 0.0f },
    { IDs::phaserFeedback, Group::phaser, 0.0f },
    { IDs::phaserCenterFreq, Group::phaser, 0.0f },
    { IDs::delayMix, Group::delay, 0.0f },
    { IDs::delayTimeMSec, Group::delay, 0.0f },
    { IDs::delayFeedbackPct, Group::delay, 0.0f },
    { IDs::delaySync, Group::delay, 0.0f },
    { IDs::delayDivision, Group::delay, 0.0f },
    { IDs::reverbMix, Group::reverb, 0.0f },
    { IDs::reverbSize, Group::reverb, 0.0f },
    { IDs::reverbDamping, Group::reverb, 0.0f },
    { IDs::convReverbIR, Group::convolutionReverb, 0.0f },
    { IDs::convReverbMix, Group::convolutionReverb, 0.0f },
    { IDs::eqLowFc, Group::eq, 0.0f },
    { IDs::eqLowGain, Group::eq, 0.0f },
    { IDs::eqLowQ, Group::eq, 0.0f },
    { IDs::eqMidFc, Group::eq, 0.0f },
    { IDs::eqMidGain, Group::eq, 0.0f },
    { IDs::eqMidQ, Group::eq, 0.0f },
    { IDs::eqHighFc, Group::eq, 0.0f },
    { IDs::eqHighGain, Group::eq, 0.0f },
    { IDs::eqHighQ, Group::eq, 0.0f },
    { IDs::distInputGain, Group::distortion, 0.0f },
    { IDs::distOutputGain, Group::distortion, 0.0f },
    { IDs::distFilterFrequency, Group::distortion, 0.0f },
    { IDs::distFilterGain, Group::distortion, 0.0f },
    { IDs::compressorThreshold, Group::compressor, 0.0f },
    { IDs::compressorRatio, Group::compressor, 0.0f },
    { IDs::compressorKnee, Group::compressor, 0.0f },
    { IDs::compressorAttack, Group::compressor, 0.0f },
    { IDs::compressorRelease, Group::compressor, 0.0f },
    { IDs::compressorMakeup, Group::compressor, 0.0f },
    { IDs::compressorMix, Group::compressor, 0.0f },
    { IDs::flangerMix, Group::flanger, 0.0f },
    { IDs::flangerRate, Group::flanger, 0.0f },
    { IDs::flangerDepth, Group::flanger, 0.0f },
    { IDs::flangerFeedback, Group::flanger, 0.0f },
    { IDs::flangerDelay, Group::flanger, 0.0f },
    { IDs::tremoloMix, Group::tremolo, 0.0f },
    { IDs::tremoloRate, Group::tremolo, 0.0f },
    { IDs::tremoloDepth, Group::tremolo, 0.0f },
    { IDs::tremoloWaveform, Group::tremolo, 0.0f },
    { IDs::autoPanMix, Group::autoPan, 0.0f },
    { IDs::autoPanRate, Group::autoPan, 0.0f },
    { IDs::autoPanDepth, Group::autoPan, 0.0f },
    { IDs::gain, Group::gain, 0.0f },
    { IDs::limiterOnOff, Group::limiter, 0.0f },
    { IDs::arpMode, Group::arpeggiator, 0.0f },
    { IDs::arpEnabled, Group::arpeggiator, 0.0f },
    { IDs::arpSpeed, Group::arpeggiator, 0.0f },
    { IDs::arpOctaves, Group::arpeggiator, 0.0f },
    { IDs::arpGate, Group::arpeggiator, 0.0f },
    { IDs::arpSwing, Group::arpeggiator, 0.0f },
    { IDs::arpSteps, Group::arpeggiator, 0.0f },
    { IDs::arpPattern, Group::arpeggiator, 0.0f },
    { IDs::arpRateSyncMode, Group::arpeggiator, 0.0f },
    { IDs::arpRateSyncDiv, Group::arpeggiator, 3.0f },
    { IDs::synthEnabled, Group::synthLayer, 0.0f },
    { IDs::synthWaveform, Group::synthLayer, 0.0f },
    { IDs::synthPulseWidth, Group::synthLayer, 0.0f },
    { IDs::synthDetune, Group::synthLayer, 0.0f },
    { IDs::synthUnison, Group::synthLayer, 0.0f },
    { IDs::synthSpread, Group::synthLayer, 0.0f },
    { IDs::synthPhase, Group::synthLayer, 0.0f },
    { IDs::synthPan, Group::synthLayer, 0.0f },
    { IDs::visualEQEnabled, Group::visualEQ, 0.0f },
};

// Guards the loops that run to numCached over this table; the order of the rows still has to be
// kept by hand.
static_assert (std::size (cachedProperties) == numCached, "the table lists every cached property");

// A linear search is enough here because juce::Identifier compares pooled string pointers, not
// characters. The result is also the index of the atomic; -1 sends presetPropertyChanged() on to
// its next kind of property.
int findCachedProperty (const juce::Identifier& property) noexcept
{
    for (int i = 0; i < numCached; ++i)
        if (cachedProperties[i].id == property)
            return i;

    return -1;
}

// The creative effect properties; a missing one reads as its CreativeFXValues default.
struct CreativeProperty
{
    const juce::Identifier& id;
    // A pointer to member lets the same row pick the default out of one CreativeFXValues and later
    // write the loaded value into another.
    double CreativeFXValues::*value;
};

// A row's position is the index of its atomic. No enum names these positions, so rows may be
// reordered freely as long as each keeps its identifier and member together.
const CreativeProperty creativeProperties[] = {
    { IDs::bitcrusherMix, &CreativeFXValues::bitcrusherMix },
    { IDs::bitcrusherBits, &CreativeFXValues::bitcrusherBits },
    { IDs::bitcrusherDownsample, &CreativeFXValues::bitcrusherDownsample },
    { IDs::ringModMix, &CreativeFXValues::ringModMix },
    { IDs::ringModFrequency, &CreativeFXValues::ringModFrequency },
    { IDs::ringModDepth, &CreativeFXValues::ringModDepth },
    { IDs::stereoWidth, &CreativeFXValues::stereoWidth },
    { IDs::monoBassHz, &CreativeFXValues::monoBassHz },
    { IDs::shimmerMix, &CreativeFXValues::shimmerMix },
    { IDs::shimmerSize, &CreativeFXValues::shimmerSize },
    { IDs::shimmerFeedback, &CreativeFXValues::shimmerFeedback },
    { IDs::granularMix, &CreativeFXValues::granularMix },
    { IDs::granularSizeMs, &CreativeFXValues::granularSizeMs },
    { IDs::granularTexture, &CreativeFXValues::granularTexture },
    { IDs::granularFreeze, &CreativeFXValues::granularFreeze },
    { IDs::granularDensity, &CreativeFXValues::granularDensity },
    { IDs::granularSpray, &CreativeFXValues::granularSpray },
    { IDs::granularDirection, &CreativeFXValues::granularDirection },
    { IDs::granularPitch, &CreativeFXValues::granularPitch },
    { IDs::granularSpread, &CreativeFXValues::granularSpread },
    { IDs::granularFeedback, &CreativeFXValues::granularFeedback },
    { IDs::granularMotionRate, &CreativeFXValues::granularMotionRate },
    { IDs::granularMotionDepth, &CreativeFXValues::granularMotionDepth },
};

static_assert (std::size (creativeProperties) == PresetParameters::numCreativeValues,
               "one atomic per creative property");
static_assert (std::atomic<double>::is_always_lock_free, "the audio thread reads them without locks");

// Works like findCachedProperty(), but its index belongs to the creative array; the two kinds of
// index must not be mixed.
int findCreativeProperty (const juce::Identifier& property) noexcept
{
    for (int i = 0; i < (int) std::size (creativeProperties); ++i)
        if (creativeProperties[i].id == property)
            return i;

    return -1;
}

// The step lanes: text properties of comma-separated values 0..1.
enum StepLane
{
    // The values index stepLaneProperties and stepLanes alike, so the enum, the table and the
    // array have to keep one order.
    pitchLane,
    velocityLane,
    gateLane,
    probabilityLane,
    ratchetLane
};

// Holds the plain name, not an Identifier: stepLaneID() builds the identifiers itself on first
// use.
struct StepLaneProperty
{
    const char* name;
    // On the 0..1 scale of the text, so it still passes through mapLaneValue(). The pitch default
    // 0.5 becomes 0 and the ratchet default 0.0 becomes 1.
    float valueWhenMissing;
};

// In StepLane order.
// clang-format off
const StepLaneProperty stepLaneProperties[] = {
    { "arpPitch_steps", 0.5f },
    { "arpVel_steps", 0.8f },
    { "arpStepGate_steps", 1.0f },
    { "arpProb_steps", 1.0f },
    { "arpRatch_steps", 0.0f },
};
// clang-format on

const juce::Identifier& stepLaneID (int lane)
{
    // Built once, at the first call, and then shared. This keeps the construction out of static
    // initialisation and lets later lookups compare identifiers without creating strings.
    static const std::array<juce::Identifier, std::size (stepLaneProperties)> ids = []
    {
        std::array<juce::Identifier, std::size (stepLaneProperties)> result;
        for (size_t i = 0; i < result.size(); ++i)
            result[i] = stepLaneProperties[i].name;
        return result;
    }();

    return ids[(size_t) lane];
}

// Gives -1 for a name that is not one of the lanes, even if it ends in "_steps"; the caller
// depends on this to skip the lane refresh.
int findStepLane (const juce::Identifier& property)
{
    for (int lane = 0; lane < (int) std::size (stepLaneProperties); ++lane)
        if (stepLaneID (lane) == property)
            return lane;

    return -1;
}

float mapLaneValue (int lane, float value) noexcept
{
    // Pitch spreads 0..1 over -24..24, so 0.5 gives 0 and 0.75 gives 12. Ratchet picks one of
    // three counts: 0.2 gives 1, 0.5 gives 2 and 0.7 gives 4. The other lanes are used as written.
    switch (lane)
    {
        case pitchLane:
            return (value * 2.0f - 1.0f) * 24.0f;
        case ratchetLane:
            return value > 0.66f ? 4.0f : (value > 0.33f ? 2.0f : 1.0f);
        default:
            return value;
    }
}

// An older preset marks an unset step with this pitch.
constexpr float unsetStepPitch = 99.0f;

// Names run from "arpStep0" upward and are built once at the first call. The step must lie in
// 0..numArpSteps - 1, because the index is not checked here.
const juce::Identifier& arpStepID (int step)
{
    static const std::array<juce::Identifier, PresetParameters::numArpSteps> ids = []
    {
        std::array<juce::Identifier, PresetParameters::numArpSteps> result;
        for (size_t i = 0; i < result.size(); ++i)
            result[i] = "arpStep" + juce::String ((int) i);
        return result;
    }();

    return ids[(size_t) step];
}

// The step number of a step name, or -1 when it is above the last step (also for huge numbers).
int arpStepNumber (const juce::String& stepName)
{
    int number = 0;

    // Skips the seven characters of "arpStep" and reads the rest as decimal digits, so the name
    // must have passed isArpStepLinkID() first.
    for (auto p = stepName.getCharPointer() + 7; ! p.isEmpty(); ++p)
    {
        // For the digits 1 and 2 the number goes from 0 to 1 and then to 12.
        number = number * 10 + (int) (*p - '0');

        // Tested after each digit, not once at the end, so the number stops growing as soon as it
        // leaves the range and a long run of digits can't overflow the int.
        if (number >= PresetParameters::numArpSteps)
            return -1;
    }

    return number;
}

float toFloat (const juce::var& value) { return static_cast<float> (value); }

int truncated (float value) noexcept { return truncateToInt ((double) value); }

// Not equal to zero; true for NaN.
bool isNonZero (float value) noexcept { return std::isnan (value) || value < 0.0f || value > 0.0f; }

// Widening keeps the exact float, so the property converts back to the same float when the cache
// is loaded.
constexpr double widenedValue (float value) noexcept { return static_cast<double> (value); }

juce::File fileForPath (const juce::String& path)
{
    // juce::File expects an absolute path, so a relative one is resolved against the current
    // working directory instead.
    if (juce::File::isAbsolutePath (path))
        return juce::File (path);

    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// A preset also holds other children (its visual EQ state): only its layers count.
int countLayerChildren (const juce::ValueTree& preset)
{
    int count = 0;

    // Looks at direct children only. The tree, not the object list, is counted, so the result is
    // right even while the list still waits for a rebuild.
    for (const auto& child : preset)
        if (child.hasType (IDs::LAYER))
            ++count;

    return count;
}

} // namespace

//==============================================================================
PresetParameters::PresetParameters (juce::ValueTree presetTree, int index)
    : state (presetTree)
    , presetIndex (index)
{
    // These zeros are placeholders; the calls below put the real values in before the constructor
    // returns.
    numLayers.store (0);

    for (auto& value : cache)
        value.store (0.0f);

    for (auto& step : arpSteps)
        step.store (0.0f);

    rebuildLayers();
    // Must come before refreshCache(): the defaults written here would otherwise be replaced in
    // the cache by the table's valueWhenMissing, which need not be the same number.
    addMissingProperties (state);
    refreshCache();

    // Registered last, so none of the writes above come back to this object.
    state.addListener (this);
    SampleBatches::join (*this);
}

PresetParameters::~PresetParameters()
{
    // Undoes the end of the constructor before any member goes: leaves the batches, drops a
    // pending rebuild so that handleAsyncUpdate() can't run on a dead object, and stops the tree
    // callbacks before the layers are deleted.
    SampleBatches::leave (*this);
    cancelPendingUpdate();
    state.removeListener (this);
    layers.clear(); // last to first
}

void PresetParameters::addListener (Listener* listener) { listeners.add (listener); }

void PresetParameters::removeListener (Listener* listener) { listeners.remove (listener); }

void PresetParameters::removeAllListeners() { listeners.clear(); }

//==============================================================================
void PresetParameters::addMissingProperties (juce::ValueTree state)
{
    // Values already in the tree are left alone, so a second call changes nothing. Writing without
    // an undo manager keeps the defaults out of the undo history. The parameter hides the member
    // of the same name, but a ValueTree is a handle to shared data, so the writes reach the
    // caller's tree.
    const auto addIfMissing = [&state] (const juce::Identifier& property, const juce::var& value)
    {
        if (! state.hasProperty (property))
            state.setProperty (property, value, nullptr);
    };

    // Parameters with a table row start at the table's default (a switch as a bool); the
    // others carry their own.
    const auto addTableDefault = [&addIfMissing] (const juce::Identifier& property)
    { addIfMissing (property, widenedValue (getParameterDefault (findParameterIndexForId (property)))); };
    const auto addTableSwitch = [&addIfMissing] (const juce::Identifier& property)
    { addIfMissing (property, getParameterDefault (findParameterIndexForId (property)) != 0.0f); };

    addTableDefault (IDs::eqLowFc);
    addTableDefault (IDs::eqLowGain);
    addTableDefault (IDs::eqLowQ);
    addTableDefault (IDs::eqMidFc);
    addTableDefault (IDs::eqMidGain);
    addTableDefault (IDs::eqMidQ);
    addTableDefault (IDs::eqHighFc);
    addTableDefault (IDs::eqHighGain);
    addTableDefault (IDs::eqHighQ);
    addTableDefault (IDs::flangerMix);
    addTableDefault (IDs::flangerRate);
    addTableDefault (IDs::flangerDepth);
    addTableDefault (IDs::flangerFeedback);
    addTableDefault (IDs::flangerDelay);
    addTableDefault (IDs::tremoloMix);
    addTableDefault (IDs::tremoloRate);
    addTableDefault (IDs::tremoloDepth);
    addTableDefault (IDs::tremoloWaveform);
    addTableDefault (IDs::autoPanMix);
    addTableDefault (IDs::autoPanRate);
    addTableDefault (IDs::autoPanDepth);
    addTableDefault (IDs::delaySync);
    addTableDefault (IDs::delayDivision);
    addTableSwitch (IDs::visualEQEnabled);
    addTableSwitch (IDs::limiterOnOff);
    addIfMissing (IDs::arpEnabled, 0.0);
    addTableDefault (IDs::arpGate);
    addTableDefault (IDs::arpSwing);
    addTableDefault (IDs::arpSteps);
    addTableDefault (IDs::arpPattern);
    addIfMissing (IDs::arpRateSyncMode, 0.0);
    // The same number as the fallback in the cachedProperties row, so the cache reads 3 whether or
    // not this default has been written; change both together.
    addIfMissing (IDs::arpRateSyncDiv, 3.0);
    addTableSwitch (IDs::synthEnabled);
    addTableDefault (IDs::synthWaveform);
    addTableDefault (IDs::synthPulseWidth);
    addTableDefault (IDs::synthDetune);
    addTableDefault (IDs::synthUnison);
    addTableDefault (IDs::synthSpread);
    addTableDefault (IDs::synthPhase);
    addTableDefault (IDs::synthPan);
    // Once these are in the tree, refreshCreativeValue() reads them and no longer falls back on
    // the CreativeFXValues defaults.
    addIfMissing (IDs::bitcrusherMix, 0.0);
    addIfMissing (IDs::bitcrusherBits, 16.0);
    addIfMissing (IDs::bitcrusherDownsample, 1.0);
    addIfMissing (IDs::ringModMix, 0.0);
    addIfMissing (IDs::ringModFrequency, 30.0);
    addIfMissing (IDs::ringModDepth, 0.0);
    addIfMissing (IDs::stereoWidth, 100.0);
    addIfMissing (IDs::monoBassHz, 0.0);
    addIfMissing (IDs::shimmerMix, 0.0);
    addIfMissing (IDs::shimmerSize, 60.0);
    addIfMissing (IDs::shimmerFeedback, 35.0);
    addIfMissing (IDs::granularMix, 0.0);
    addIfMissing (IDs::granularSizeMs, (double) defaultGranularSizeMs);
    addIfMissing (IDs::granularTexture, 35.0);
    addIfMissing (IDs::granularFreeze, 0.0);
    addIfMissing (IDs::granularDensity, 35.0);
    addIfMissing (IDs::granularSpray, 0.0);
    addIfMissing (IDs::granularDirection, 0.0);
    addIfMissing (IDs::granularPitch, 0.0);
    addIfMissing (IDs::granularSpread, 50.0);
    addIfMissing (IDs::granularFeedback, 0.0);
    // Stores the float's own value, about 0.34999999404, and not the double 0.35.
    addIfMissing (IDs::granularMotionRate, widenedValue (0.35f));
    addIfMissing (IDs::granularMotionDepth, 0.0);

    // A step added here holds 0, which counts as a set pitch and not as unsetStepPitch. A preset
    // with neither a pitch lane nor old steps therefore plays pitch 0, the same as the lane
    // default 0.5 after mapping.
    for (int step = 0; step < numArpSteps; ++step)
        addIfMissing (arpStepID (step), 0.0);
}

void PresetParameters::refreshCache()
{
    // All lookups in the tree are finished before the first store, which keeps the time in which a
    // reader can meet a mixture of old and new values short.
    std::array<float, numCachedValues> values;

    for (int i = 0; i < numCached; ++i)
        values[(size_t) i] =
            toFloat (state.getProperty (cachedProperties[i].id, cachedProperties[i].valueWhenMissing));

    for (size_t i = 0; i < values.size(); ++i)
        cache[i].store (values[i]);

    for (int step = 0; step < numArpSteps; ++step)
        arpSteps[(size_t) step].store (toFloat (state.getProperty (arpStepID (step), 0.0f)));

    // Also sets pitchesFromSteps, by way of the pitch lane, so the old steps and the lanes are
    // brought up to date together.
    for (int lane = 0; lane < numStepLanes; ++lane)
        refreshStepLane (lane);

    refreshCreativeValues();
}

void PresetParameters::refreshCreativeValue (int creativeIndex)
{
    // One default-constructed set is shared by all calls and supplies the fallback for each
    // missing property.
    static const CreativeFXValues defaults;
    const auto& entry = creativeProperties[creativeIndex];
    // entry.value binds before the .* operator, so the fallback is the member of defaults that
    // this row points to.
    creative[(size_t) creativeIndex].store (
        static_cast<double> (state.getProperty (entry.id, defaults.*entry.value)));
}

void PresetParameters::refreshCreativeValues()
{
    for (int i = 0; i < numCreativeValues; ++i)
        refreshCreativeValue (i);
}

void PresetParameters::refreshCachedValue (int cacheIndex)
{
    // Reads the tree again instead of taking the new value from the callback, so a removed
    // property falls back on valueWhenMissing in the same way as an edited one is loaded.
    const auto& entry = cachedProperties[cacheIndex];
    cache[(size_t) cacheIndex].store (toFloat (state.getProperty (entry.id, entry.valueWhenMissing)));
}

// Any index of the group will do, because the run is found from the table. For cLfoDepth, index
// 10, the first loop goes back to cLfoType at 8, and the second refreshes 8 to 11 and stops at
// cDriveOnOff. A group split in two in the table would be refreshed only in part.
void PresetParameters::refreshCachedGroup (int cacheIndex)
{
    const auto group = cachedProperties[cacheIndex].group;

    auto first = cacheIndex;
    // The test for first > 0 comes before the access, so the first group doesn't read in front of
    // the table.
    while (first > 0 && cachedProperties[first - 1].group == group)
        --first;

    for (auto i = first; i < numCached && cachedProperties[i].group == group; ++i)
        refreshCachedValue (i);
}

// Starts from the group's first row, though each other row of the group would give the same
// result.
void PresetParameters::refreshArpeggiatorGroup() { refreshCachedGroup (cArpMode); }

void PresetParameters::refreshStepLane (int lane)
{
    // A missing property turns into an empty text, so missing and empty lanes are treated alike:
    // no tokens, and each step takes the lane's default.
    const auto text = state.getProperty (stepLaneID (lane)).toString();
    const auto valueWhenMissing = stepLaneProperties[lane].valueWhenMissing;

    juce::StringArray tokens;
    if (text.isNotEmpty())
        tokens.addTokens (text, ",", "\"");

    auto& entries = stepLanes[(size_t) lane];

    for (int i = 0; i < ArpSettings::numLaneSteps; ++i)
    {
        // A short text is padded with the default: "0.2,0.4" in the velocity lane gives 0.2, 0.4
        // and then 0.8 for the remaining steps. An empty token between two commas does exist,
        // however, and reads as 0. Tokens beyond numLaneSteps are ignored.
        const auto value = i < tokens.size() ? tokens[i].getFloatValue() : valueWhenMissing;
        entries[(size_t) i].store (mapLaneValue (lane, value));
    }

    // Only pitch has an older form, the arpStep properties. They apply as long as the pitch lane
    // has no text, and getArpSettings() uses this flag to choose between the two.
    if (lane == pitchLane)
        pitchesFromSteps.store (text.isEmpty());
}

float PresetParameters::getCached (int cacheIndex) const noexcept
{
    // The parameter getters go through here and not through the ValueTree, which is not made for
    // use from several threads at once. The index is not checked, so it must be a Cached value
    // below numCached.
    return cache[(size_t) cacheIndex].load();
}

// Sends the same call as an edit to a sample property, without a change in the tree.
void PresetParameters::notifySamplePropertyChanged()
{
    callListeners (listeners, [] (Listener& l) { l.samplePropertyChanged(); });
}

//==============================================================================
void PresetParameters::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // A ValueTree listener also hears about changes in the whole subtree, so edits to samples and
    // layers arrive here along with the preset's own. The type of the tree tells them apart, and
    // other types are ignored.
    if (tree.hasType (IDs::PRESET))
    {
        presetPropertyChanged (property);
    }
    else if (tree.hasType (IDs::SAMPLE))
    {
        // A key range, root note or velocity edit produces two calls: the specific one here, then
        // the general samplePropertyChanged() below.
        if (property == IDs::keyStart || property == IDs::keyEnd)
        {
            callListeners (listeners, [] (Listener& l) { l.sampleKeyRangeChanged(); });
        }
        else if (property == IDs::rootNote)
        {
            callListeners (listeners, [] (Listener& l) { l.sampleRootNoteChanged(); });
        }
        else if (property == IDs::velStart || property == IDs::velEnd)
        {
            std::cout << "Preset velocity changed" << std::endl;
            callListeners (listeners, [] (Listener& l) { l.sampleVelocityRangeChanged(); });
        }

        callListeners (listeners, [] (Listener& l) { l.samplePropertyChanged(); });
    }
    else if (tree.hasType (IDs::LAYER))
    {
        if (property == IDs::layerName)
            callListeners (listeners, [] (Listener& l) { l.layerNameChanged(); });
        else if (property == IDs::keyStart || property == IDs::keyEnd)
            callListeners (listeners, [] (Listener& l) { l.layerKeyRangeChanged(); });

        // Follows the specific call for a name or key range, and is the only call for other layer
        // properties.
        callListeners (listeners, [] (Listener& l) { l.layerPropertyChanged(); });
    }
}

void PresetParameters::presetPropertyChanged (const juce::Identifier& property)
{
    // The kinds of property are tried in turn: cached values, creative values, the preset index,
    // step lanes and single steps. The first match ends the search, and an unknown property is
    // ignored. Where listeners are called, the atomics are stored first, so a listener that uses
    // the getters sees the new value.
    const auto cacheIndex = findCachedProperty (property);

    if (cacheIndex >= 0)
    {
        switch (cachedProperties[cacheIndex].group)
        {
            // The two voice values are each refreshed alone, since nothing but the edited one has
            // changed.
            case Group::voiceCount:
                refreshCachedValue (cacheIndex);
                callListeners (listeners, [] (Listener& l) { l.voiceCountChanged(); });
                break;

            case Group::glide:
            case Group::pitchBend:
                refreshCachedValue (cacheIndex);
                callListeners (listeners, [] (Listener& l) { l.voiceParametersChanged(); });
                break;

            case Group::lfo:
                refreshCachedGroup (cacheIndex);
                callListeners (listeners, [] (Listener& l) { l.voiceParametersChanged(); });
                break;

            // Both groups end in the same listener call, which doesn't tell the listener which of
            // the two was edited.
            case Group::arpeggiator:
            case Group::synthLayer:
                refreshCachedGroup (cacheIndex);
                callListeners (listeners, [] (Listener& l) { l.arpOrSynthLayerChanged(); });
                break;

            case Group::visualEQ:
                break; // read only by a full refresh

            case Group::envelope:
            case Group::drive:
            case Group::filter:
            case Group::chorus:
            case Group::phaser:
            case Group::delay:
            case Group::reverb:
            case Group::convolutionReverb:
            case Group::eq:
            case Group::distortion:
            case Group::compressor:
            case Group::flanger:
            case Group::tremolo:
            case Group::autoPan:
            case Group::gain:
            case Group::limiter:
                // No listener call for the effect groups: their new values are picked up the next
                // time a getter loads the atomics.
                refreshCachedGroup (cacheIndex);
                break;
        }

        return;
    }

    const auto creativeIndex = findCreativeProperty (property);

    if (creativeIndex >= 0)
    {
        refreshCreativeValue (creativeIndex); // silently, like the effect groups
        return;
    }

    // The index is a plain member outside the cache, so it needs its own branch.
    if (property == IDs::presetIndex)
    {
        presetIndex = static_cast<int> (state.getProperty (property));
        return;
    }

    const auto name = property.toString();

    // The test is on the ending alone, so a name that is no known lane still refreshes the
    // arpeggiator group and calls the listeners; only the lane refresh is skipped.
    if (name.endsWith ("_steps"))
    {
        refreshArpeggiatorGroup();

        const auto lane = findStepLane (property);
        if (lane >= 0)
            refreshStepLane (lane);

        callListeners (listeners, [] (Listener& l) { l.arpOrSynthLayerChanged(); });
        return;
    }

    if (isArpStepLinkID (name))
    {
        const auto step = arpStepNumber (name);
        // A number beyond the last step has no atomic, so the edit is dropped without a listener
        // call.
        if (step < 0)
            return;

        arpSteps[(size_t) step].store (toFloat (state.getProperty (property)));
        callListeners (listeners, [] (Listener& l) { l.arpOrSynthLayerChanged(); });
    }
}

void PresetParameters::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    // Additions deeper in the tree, such as a child added to a layer, are reported here too. Only
    // a LAYER placed directly under this preset gets an object.
    if (parent != state || ! child.hasType (IDs::LAYER))
        return;

    numLayers.store (countLayerChildren (state));

    // The layer's place among the layer objects, counted in tree order.
    int position = 0;
    // Counts just the layers in front of the new child. With another kind of child first, then
    // layers A and B, adding B gives position 1 although its child index is 2.
    for (const auto& sibling : state)
    {
        if (sibling == child)
            break;

        if (sibling.hasType (IDs::LAYER))
            ++position;
    }

    int layerIndex = 0;
    LayerParameters* layer = nullptr;

    // No existing object comes after the new layer, so it is appended and takes its index from its
    // own layerIndex property, which reads as 0 when missing.
    if (position >= layers.size())
    {
        layerIndex = static_cast<int> (child.getProperty (IDs::layerIndex));
        layer = layers.add (new LayerParameters (child, layerIndex));
        layer->addListener (this);
    }
    else
    {
        // Inserted before other layers (undoing a removal puts it back in place): keep the
        // objects in tree order, otherwise a position would name another layer's tree.
        layerIndex = position;
        // With layers A, B and C, undoing the removal of B gives position 1 while the list holds A
        // and C, so B goes in between them.
        layer = layers.insert (position, new LayerParameters (child, layerIndex));
        layer->addListener (this);

        // Every layer after the insertion has moved up by one, so the indices are written again
        // for the whole list.
        for (int i = 0; i < layers.size(); ++i)
            layers.getUnchecked (i)->setLayerIndex (i);
    }

    const auto layerID = layer->getLayerID();
    // Comes last, when the count and the list already include the new layer.
    callListeners (listeners, [layerIndex, layerID] (Listener& l) { l.layerAdded (layerIndex, layerID); });
}

void PresetParameters::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child,
                                              int formerIndex)
{
    if (parent != state || ! child.hasType (IDs::LAYER))
        return;

    // The child has already left the tree when this callback runs, so the count is the new one.
    numLayers.store (countLayerChildren (state));

    // Normally the object at the former index; found by its tree in case the list
    // still waits for the rebuild after a reorder.
    auto entry = formerIndex;
    for (int i = 0; i < layers.size(); ++i)
    {
        if (layers.getUnchecked (i)->getState() == child)
        {
            entry = i;
            break;
        }
    }

    int layerID = 0;
    // Checked because the former index counts children of all types and can lie beyond the layer
    // list. Nothing is deleted in that case, and the listeners get 0 as the layer ID.
    if (juce::isPositiveAndBelow (entry, layers.size()))
    {
        // Has to be read before the removal, because the list owns its objects and remove()
        // deletes this one.
        layerID = layers.getUnchecked (entry)->getLayerID();
        layers.remove (entry);
    }

    // Closes the gap in the numbering: with three layers, removing index 1 turns index 2 into 1.
    for (int i = 0; i < layers.size(); ++i)
        layers.getUnchecked (i)->setLayerIndex (i);

    callListeners (listeners,
                   [formerIndex, layerID] (Listener& l) { l.layerRemoved (formerIndex, layerID); });
}

// Several moves before the update is delivered lead to a single rebuild. Until then the layer list
// keeps the old order while the tree has the new one. The arguments are ignored, so a reorder
// further down in the tree triggers the rebuild as well.
void PresetParameters::valueTreeChildOrderChanged (juce::ValueTree&, int, int) { triggerAsyncUpdate(); }

void PresetParameters::valueTreeRedirected (juce::ValueTree&)
{
    // JUCE calls this when the state handle itself is assigned another tree, not for edits within
    // one.
    numLayers.store (countLayerChildren (state));
    refreshCreativeValues();
}

void PresetParameters::handleAsyncUpdate()
{
    // Deletes and recreates all layer objects, so pointers obtained from getLayer() before this
    // are dead. The listeners are called afterwards and can fetch the new ones.
    rebuildLayers();
    callListeners (listeners, [] (Listener& l) { l.presetStructureChanged(); });
}

void PresetParameters::sampleAdded (std::pair<int, int> position, std::pair<int, int> ids)
{
    // The position is the layer index followed by the sample index. The list returns null for an
    // index out of range, so a position that no longer fits ends here quietly.
    const auto* layer = layers[position.first];
    if (layer == nullptr)
        return;

    const auto* sample = layer->getSample (position.second);
    if (sample == nullptr)
        return;

    const auto path = sample->getSampleFilePath();
    // A sample without a path has no file to report, so the listeners are not called for it.
    if (path.isEmpty())
        return;

    const auto file = fileForPath (path);
    callListeners (listeners, [&] (Listener& l) { l.sampleAdded (file, position, ids); });
}

void PresetParameters::sampleRemoved (std::pair<int, int> position, std::pair<int, int> ids)
{
    // Nothing is looked up as in sampleAdded(); the position and IDs are passed on just as they
    // came.
    callListeners (listeners, [&] (Listener& l) { l.sampleRemoved (position, ids); });
}

PresetParameters::SampleBatch::SampleBatch (PresetParameters& preset)
    : tree (preset.getState())
{
    // Opened here and closed in the destructor, so a batch lasts as long as the scope that holds
    // this object. The batch is tied to the preset's tree and not to the PresetParameters object.
    SampleBatches::open (tree);
}

// Also runs when the scope is left by an early return or an exception, so an opened batch is
// always matched by a close.
PresetParameters::SampleBatch::~SampleBatch() { SampleBatches::close (tree); }

bool PresetParameters::isSampleBatchOpen() const { return SampleBatches::isOpen (state); }

void PresetParameters::sampleBatchEnded()
{
    callListeners (listeners, [] (Listener& l) { l.sampleBatchEnded(); });
}

//==============================================================================
juce::ValueTree& PresetParameters::getState() { return state; }

juce::String PresetParameters::getPresetName() const
{
    return state.getProperty (IDs::presetName).toString();
}

void PresetParameters::setPresetName (const juce::String& newName)
{
    // Starts the transaction before the change, which makes the edit an undo step of its own.
    beginUndoTransaction ("Set Preset Name");
    state.setProperty (IDs::presetName, newName, KUndoManager::getInstance());
}

void PresetParameters::setArpEnabled (bool shouldBeEnabled)
{
    beginUndoTransaction ("Set Arp Enabled");
    // Only the tree is written here; valueTreePropertyChanged() brings the cache up to date and
    // calls the listeners. The bool is cached as 1 or 0, on either side of the 0.5 threshold in
    // getArpSettings().
    state.setProperty (IDs::arpEnabled, shouldBeEnabled, KUndoManager::getInstance());
}

// Reads the atomic and not the layer list, so it can also be called while the list is being
// changed on another thread.
int PresetParameters::getNumLayers() const { return numLayers.load(); }

// Returns null for an index out of range. The list keeps ownership, and the pointer is valid only
// until that layer is removed or the list is rebuilt.
LayerParameters* PresetParameters::getLayer (int index) const { return layers[index]; }

int PresetParameters::nextLayerID() const
{
    // One past the largest ID in use: after a removal the count could name a live layer.
    int largest = -1;
    // For the IDs 0, 1 and 3 the result is 4, while the count of 3 is already taken. Without any
    // layers, largest stays -1 and the result is 0.
    for (const auto& child : state)
        if (child.hasType (IDs::LAYER))
            largest = juce::jmax (largest, static_cast<int> (child.getProperty (IDs::layerID)));

    // At the top of the int range the value stays where it is, since adding one would be a signed
    // overflow.
    return largest < std::numeric_limits<int>::max() ? largest + 1 : largest;
}

void PresetParameters::addLayer()
{
    beginUndoTransaction ("Add Layer");

    auto layer = createDefaultLayerState (numLayers.load(), "Default Layer");
    // The new tree is not attached yet, so the ID needs no undo entry. The append below is the one
    // undoable action, and undoing it takes the whole layer out.
    layer.setProperty (IDs::layerID, nextLayerID(), nullptr);
    // Triggers valueTreeChildAdded(), which creates the LayerParameters object and updates the
    // count.
    state.appendChild (layer, KUndoManager::getInstance());
}

void PresetParameters::removeLayer (int index)
{
    beginUndoTransaction ("Remove Layer");

    // Needs at least two layers in the tree, so a preset that has a layer can't be emptied through
    // this method.
    if (countLayerChildren (state) < 2 || index < 0)
        return; // the last layer stays

    if (auto* layer = layers[index])
    {
        const auto layerTree = layer->getState(); // the object dies during the removal
        // The object list is not touched here; valueTreeChildRemoved() deletes the object,
        // renumbers the others and calls the listeners.
        state.removeChild (layerTree, KUndoManager::getInstance());
    }
}

void PresetParameters::moveLayerUp (int index)
{
    beginUndoTransaction ("Move Layer Up");

    // The first layer has nowhere to go, so the valid range starts at 1.
    if (index <= 0 || index >= countLayerChildren (state))
        return;

    // Changes only the tree. The layer objects follow in handleAsyncUpdate(), so getLayer() still
    // gives the old order right after this call.
    state.moveChild (index, index - 1, KUndoManager::getInstance());
}

void PresetParameters::moveLayerDown (int index)
{
    beginUndoTransaction ("Move Layer Up"); // one name for both directions

    // Stops one short of the end because the last layer can't move down: with three layers, 0 and
    // 1 are accepted.
    if (index < 0 || index >= countLayerChildren (state) - 1)
        return;

    state.moveChild (index, index + 1, KUndoManager::getInstance());
}

void PresetParameters::rebuildLayers()
{
    // Starts from an empty list, so existing layer objects are destroyed even if their trees are
    // unchanged. Listeners are not called from here, which lets the constructor use this method
    // too; handleAsyncUpdate() makes the call itself.
    layers.clear();

    for (int i = 0; i < state.getNumChildren(); ++i)
    {
        auto child = state.getChild (i);

        if (child.hasType (IDs::LAYER))
        {
            auto* layer = layers.add (new LayerParameters (child, i));
            layer->addListener (this);
        }
    }

    numLayers.store (countLayerChildren (state));
}

//==============================================================================
int PresetParameters::getSynthMode() const noexcept { return truncated (getCached (cSynthMode)); }

int PresetParameters::getNumVoices() const noexcept { return truncated (getCached (cNumVoices)); }

float PresetParameters::getGlideTime() const noexcept { return getCached (cGlideTime); }

float PresetParameters::getPitchBendRange() const noexcept { return getCached (cPitchBendRange); }

// Each value is loaded on its own, here as in the other struct getters, so an edit made during the
// call can show up in some of the members and not yet in others.
EnvelopeParameters PresetParameters::getADSRParameters() const noexcept
{
    EnvelopeParameters p;
    p.attack = getCached (cAttack);
    p.decay = getCached (cDecay);
    p.sustain = getCached (cSustain);
    p.release = getCached (cRelease);
    return p;
}

LFOParameters PresetParameters::getLFOParameters() const noexcept
{
    LFOParameters p;
    p.type = truncated (getCached (cLfoType));
    p.rate = getCached (cLfoRate);
    // The property is a percentage and the struct takes a fraction: 50 becomes 0.5.
    p.depth = getCached (cLfoDepth) / 100.0f;
    p.routing = truncated (getCached (cLfoRouting));
    return p;
}

bool PresetParameters::isDriveOn() const noexcept { return isNonZero (getCached (cDriveOnOff)); }

float PresetParameters::getDrive() const noexcept { return getCached (cDrive); }

FilterParameters PresetParameters::getFilterParameters() const noexcept
{
    FilterParameters p;
    p.type = truncated (getCached (cFilterType));
    p.cutoff = getCached (cFilterCutoff);
    p.slope = truncated (getCached (cFilterSlope));
    return p;
}

ChorusParameters PresetParameters::getChorusParameters() const noexcept
{
    ChorusParameters p;
    p.mix = getCached (cChorusMix);
    p.rate = getCached (cChorusRate);
    p.depth = getCached (cChorusDepth);
    return p;
}

PhaserParameters PresetParameters::getPhaserParameters() const noexcept
{
    PhaserParameters p;
    p.mix = getCached (cPhaserMix);
    p.rate = getCached (cPhaserRate);
    p.depth = getCached (cPhaserDepth);
    p.feedback = getCached (cPhaserFeedback);
    p.centreFrequency = getCached (cPhaserCenterFreq);
    return p;
}

DelayParameters PresetParameters::getDelayParameters() const noexcept
{
    DelayParameters p;
    p.mix = getCached (cDelayMix);
    p.timeMs = getCached (cDelayTimeMSec);
    p.feedbackPercent = getCached (cDelayFeedbackPct);
    // Any value other than zero counts as on, while the division next to it is cut to a whole
    // number.
    p.sync = isNonZero (getCached (cDelaySync));
    p.division = truncated (getCached (cDelayDivision));
    return p;
}

ReverbParameters PresetParameters::getReverbParameters() const noexcept
{
    ReverbParameters p;
    p.mix = getCached (cReverbMix);
    p.size = getCached (cReverbSize);
    p.damping = getCached (cReverbDamping);
    return p;
}

ConvolutionReverbParameters PresetParameters::getConvolutionReverbParameters() const noexcept
{
    ConvolutionReverbParameters p;
    p.impulse = truncated (getCached (cConvReverbIR));
    p.mix = getCached (cConvReverbMix);
    return p;
}

EQParameters PresetParameters::getEQParameters() const noexcept
{
    EQParameters p;
    p.lowFrequency = getCached (cEqLowFc);
    p.lowGain = getCached (cEqLowGain);
    p.lowQ = getCached (cEqLowQ);
    p.midFrequency = getCached (cEqMidFc);
    p.midGain = getCached (cEqMidGain);
    p.midQ = getCached (cEqMidQ);
    p.highFrequency = getCached (cEqHighFc);
    p.highGain = getCached (cEqHighGain);
    p.highQ = getCached (cEqHighQ);
    return p;
}

DistortionParameters PresetParameters::getDistortionParameters() const noexcept
{
    DistortionParameters p;
    p.inputGain = getCached (cDistInputGain);
    p.outputGain = getCached (cDistOutputGain);
    p.filterFrequency = getCached (cDistFilterFrequency);
    p.filterGain = getCached (cDistFilterGain);
    return p;
}

float PresetParameters::getGainDecibels() const noexcept { return getCached (cGain); }

bool PresetParameters::isLimiterOn() const noexcept { return isNonZero (getCached (cLimiterOnOff)); }

CompressorParameters PresetParameters::getCompressorParameters() const noexcept
{
    CompressorParameters p;
    p.threshold = getCached (cCompressorThreshold);
    p.ratio = getCached (cCompressorRatio);
    p.knee = getCached (cCompressorKnee);
    p.attack = getCached (cCompressorAttack);
    p.release = getCached (cCompressorRelease);
    p.makeup = getCached (cCompressorMakeup);
    p.mix = getCached (cCompressorMix);
    return p;
}

FlangerParameters PresetParameters::getFlangerParameters() const noexcept
{
    FlangerParameters p;
    p.mix = getCached (cFlangerMix);
    p.rate = getCached (cFlangerRate);
    p.depth = getCached (cFlangerDepth);
    p.feedback = getCached (cFlangerFeedback);
    p.delay = getCached (cFlangerDelay);
    return p;
}

TremoloParameters PresetParameters::getTremoloParameters() const noexcept
{
    TremoloParameters p;
    p.mix = getCached (cTremoloMix);
    p.rate = getCached (cTremoloRate);
    p.depth = getCached (cTremoloDepth);
    p.waveform = truncated (getCached (cTremoloWaveform));
    return p;
}

AutoPanParameters PresetParameters::getAutoPanParameters() const noexcept
{
    AutoPanParameters p;
    p.mix = getCached (cAutoPanMix);
    p.rate = getCached (cAutoPanRate);
    p.depth = getCached (cAutoPanDepth);
    return p;
}

SynthOscillatorParameters PresetParameters::getSynthOscillatorParameters() const noexcept
{
    SynthOscillatorParameters p;
    // Compared with a threshold and not with zero, so 0.3 still counts as off, and so does NaN,
    // which isNonZero() would treat as on.
    p.enabled = getCached (cSynthEnabled) > 0.5f;
    p.waveform = truncated (getCached (cSynthWaveform));
    p.pulseWidth = getCached (cSynthPulseWidth);
    p.detune = getCached (cSynthDetune);
    p.unison = truncated (getCached (cSynthUnison));
    p.spread = getCached (cSynthSpread);
    p.phase = getCached (cSynthPhase);
    p.pan = getCached (cSynthPan);
    return p;
}

// Gives the value from the last full refresh, because an edit to this property does not update its
// atomic.
bool PresetParameters::isVisualEQEnabled() const noexcept { return isNonZero (getCached (cVisualEQEnabled)); }

ArpSettings PresetParameters::getArpSettings() const noexcept
{
    // The arpSteps property is a choice from 0 to 7 and not a number of steps; this table turns it
    // into one.
    static constexpr int stepCounts[] = { 1, 2, 4, 8, 16, 32, 64, 128 };

    ArpSettings s;
    s.enabled = getCached (cArpEnabled) > 0.5f;
    s.mode = truncated (getCached (cArpMode));
    s.rate = getCached (cArpSpeed);
    s.octaves = truncated (getCached (cArpOctaves));
    s.gate = truncated (getCached (cArpGate));
    s.swing = getCached (cArpSwing);

    const auto stepChoice = getCached (cArpSteps);
    // Rounds to the nearest choice where the other whole numbers are truncated: 3.6 becomes 4 and
    // gives 16 steps. Clamping first keeps the index inside the table, so -2 gives 1 step and 9
    // gives 128. NaN would pass through the clamp unchanged, so it is caught beforehand and takes
    // the first entry.
    const auto stepIndex =
        std::isnan (stepChoice) ? 0 : (int) std::lround (juce::jlimit (0.0f, 7.0f, stepChoice));
    s.numSteps = stepCounts[stepIndex];

    s.pattern = truncated (getCached (cArpPattern));
    s.rateSyncMode = truncated (getCached (cArpRateSyncMode));
    s.syncDivision = truncated (getCached (cArpRateSyncDiv));

    // Loaded once ahead of the loop, so all steps of one call take their pitch from the same
    // source even if the pitch lane is edited meanwhile.
    const auto pitchesFromOldSteps = pitchesFromSteps.load();

    // The same index also reads arpSteps, so numLaneSteps must not be greater than numArpSteps.
    for (size_t i = 0; i < (size_t) ArpSettings::numLaneSteps; ++i)
    {
        s.stepPitches[i] = stepLanes[pitchLane][i].load();
        s.stepVelocities[i] = stepLanes[velocityLane][i].load();
        s.stepGates[i] = stepLanes[gateLane][i].load();
        s.stepProbabilities[i] = stepLanes[probabilityLane][i].load();
        // mapLaneValue() has stored exactly 1, 2 or 4 here, so the truncation loses nothing.
        s.stepRatchets[i] = truncated (stepLanes[ratchetLane][i].load());

        if (pitchesFromOldSteps)
        {
            const auto stepPitch = arpSteps[i].load();
            // Old steps already hold the pitch itself and are not mapped: 7 is used as 7. At 99
            // the lane's pitch stays, which is 0 because this branch runs only when the lane has
            // no text. NaN fails both comparisons and is treated as unset too.
            if (stepPitch < unsetStepPitch || stepPitch > unsetStepPitch)
                s.stepPitches[i] = stepPitch;
        }
    }

    return s;
}

// The raw cached number, without the 0.5 threshold that getArpSettings() applies.
float PresetParameters::getArpEnabledValue() const noexcept { return getCached (cArpEnabled); }

CreativeFXValues PresetParameters::getCreativeFXValues() const noexcept
{
    CreativeFXValues values;

    // Uses the same rows as the refresh, so each atomic ends up in the member it was loaded for,
    // and a new property needs just a table row and a larger numCreativeValues.
    for (int i = 0; i < numCreativeValues; ++i)
        values.*creativeProperties[i].value = creative[(size_t) i].load();

    return values;
}

// Splits at commas, semicolons and bars, except inside double quotes. The text "Bass; lead,,BASS"
// gives the pieces "Bass", " lead", an empty one and "BASS", and the result is "bass" and "lead".
juce::StringArray parsePresetTags (const juce::String& text)
{
    juce::StringArray pieces;
    pieces.addTokens (text, ",;|", "\"");

    juce::StringArray tags;

    // Trimming and lower case come before the duplicate check, so spellings that differ only in
    // case or outer spaces count as one tag. The first occurrence sets the order, and pieces that
    // are empty after trimming are dropped.
    for (const auto& piece : pieces)
        if (const auto tag = piece.trim().toLowerCase(); tag.isNotEmpty())
            tags.addIfNotAlreadyThere (tag);

    return tags;
}
