/*
 * Holds the FX default values in two separate sets: a table of reset values that are written over
 * whatever is there, and fill-in values that are set only where a property is missing. resetFXOff
 * opens one undo step, writes the table, then has the visual EQ state switched off through the
 * same undo manager. ensureVisualEQState builds or completes the visual EQ tree without undo,
 * handing each child tree to its own fill function. ValueTree arguments passed by value are
 * handles to shared data, so the helpers change the caller's tree.
 */
#include "FXEditor/FXDefaults.h"

#include "Common/Services/QuietProjectWrites.h"

#include <Parameters/CreativeControlRanges.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/TreeValues.h>
#include <Parameters/VisualEQState.h>

namespace
{
// The var type a reset value is stored with. The table keeps each number as a double, so the type
// has to be carried beside it.
enum class Type
{
    boolean,
    integer,
    real,
    single // a single-precision constant widened to double, stored that way
};

// One row of the reset table: a property and the value it goes back to.
struct ResetValue
{
    // Only the address is kept, so the identifier is read when a reset runs and not while the
    // table is being initialised.
    const juce::Identifier* property;
    Type type;
    double value;

    // Converts the stored double to a var of the row's type. Zero becomes false for a boolean, and
    // an integer drops any fraction.
    juce::var toVar() const
    {
        switch (type)
        {
            case Type::boolean:
                return value != 0.0;
            case Type::integer:
                return static_cast<int> (value);
            case Type::single:
                // The trip through float changes the number: 0.707 becomes about 0.707000017,
                // which is what a float constant gives when widened, and it would not compare
                // equal to the double 0.707.
                return static_cast<double> (static_cast<float> (value));
            case Type::real:
            default:
                return value;
        }
    }
};

constexpr auto B = Type::boolean;
constexpr auto I = Type::integer;
constexpr auto R = Type::real;
constexpr auto F = Type::single;

// clang-format off
// In the order they are written.
const ResetValue resetValues[] = {
    { &IDs::driveOnOff, B, 0 },        { &IDs::drive, R, 0.0 },            { &IDs::filterType, I, 0 },
    { &IDs::filterCutoff, R, 20000.0 }, { &IDs::filterSlope, I, 0 },       { &IDs::chorusMix, R, 0.0 },
    { &IDs::chorusRate, R, 0.25 },     { &IDs::chorusDepth, R, 0.0 },      { &IDs::phaserMix, R, 0.0 },
    { &IDs::phaserRate, R, 0.25 },     { &IDs::phaserDepth, R, 0.0 },      { &IDs::phaserFeedback, R, 0.0 },
    { &IDs::phaserCenterFreq, R, 500.0 }, { &IDs::delayMix, R, 0.0 },      { &IDs::delayTimeMSec, R, 500.0 },
    { &IDs::delayFeedbackPct, R, 0.0 }, { &IDs::delaySync, B, 0 },         { &IDs::delayDivision, I, 4 },
    { &IDs::reverbMix, R, 0.0 },       { &IDs::reverbSize, R, 50.0 },      { &IDs::reverbDamping, R, 20.0 },
    { &IDs::convReverbIR, I, 0 },      { &IDs::convReverbMix, R, 0.0 },

    { &IDs::eqLowFc, R, 125.0 },       { &IDs::eqLowGain, R, 0.0 },        { &IDs::eqLowQ, F, 0.707 },
    { &IDs::eqMidFc, R, 1000.0 },      { &IDs::eqMidGain, R, 0.0 },        { &IDs::eqMidQ, F, 0.707 },
    { &IDs::eqHighFc, R, 8000.0 },     { &IDs::eqHighGain, R, 0.0 },       { &IDs::eqHighQ, F, 0.707 },
    { &IDs::distInputGain, R, 0.0 },   { &IDs::distOutputGain, R, 0.0 },   { &IDs::distFilterFrequency, R, 7000.0 },
    { &IDs::distFilterGain, R, 0.0 },  { &IDs::gain, R, 0.0 },             { &IDs::limiterOnOff, B, 0 },
    { &IDs::compressorThreshold, R, -20.0 }, { &IDs::compressorRatio, R, 1.0 }, { &IDs::compressorKnee, F, 0.6 },
    { &IDs::compressorAttack, R, 15.0 }, { &IDs::compressorRelease, R, 50.0 }, { &IDs::compressorMakeup, R, 0.0 },
    { &IDs::compressorMix, R, 0.0 },   { &IDs::flangerOnOff, B, 0 },       { &IDs::flangerMix, R, 0.0 },
    { &IDs::flangerRate, R, 0.25 },    { &IDs::flangerDepth, R, 0.0 },     { &IDs::flangerFeedback, R, 0.0 },

    { &IDs::flangerDelay, R, 2.5 },    { &IDs::tremoloOnOff, B, 0 },       { &IDs::tremoloMix, R, 0.0 },
    { &IDs::tremoloRate, R, 4.0 },     { &IDs::tremoloDepth, R, 0.0 },     { &IDs::tremoloWaveform, I, 0 },
    { &IDs::autoPanMix, R, 0.0 },      { &IDs::autoPanRate, R, 0.5 },      { &IDs::autoPanDepth, R, 0.0 },
    { &IDs::bitcrusherMix, R, 0.0 },   { &IDs::bitcrusherBits, R, 16.0 },  { &IDs::bitcrusherDownsample, R, 1.0 },
    { &IDs::ringModMix, R, 0.0 },      { &IDs::ringModFrequency, R, 30.0 }, { &IDs::ringModDepth, R, 0.0 },
    { &IDs::granularMix, R, 0.0 },     { &IDs::granularSizeMs, R, defaultGranularSizeMs }, { &IDs::granularTexture, R, 35.0 },
    { &IDs::granularFreeze, R, 0.0 },  { &IDs::granularDensity, R, 35.0 }, { &IDs::granularSpray, R, 0.0 },
    { &IDs::granularDirection, R, 0.0 }, { &IDs::granularPitch, R, 0.0 },  { &IDs::granularSpread, R, 50.0 },
    { &IDs::granularFeedback, R, 0.0 }, { &IDs::granularMotionRate, F, 0.35 }, { &IDs::granularMotionDepth, R, 0.0 },

    { &IDs::shimmerMix, R, 0.0 },      { &IDs::shimmerSize, R, 60.0 },     { &IDs::shimmerFeedback, R, 35.0 },
    { &IDs::stereoWidth, R, 100.0 },   { &IDs::monoBassHz, R, 0.0 },       { &IDs::visualEQEnabled, B, 0 },
};
// clang-format on

constexpr int numGuaranteedParametricBands = 5;
// Filling in creates gain0 to gain9, one property for each row.
constexpr int numGraphicRows = 10;
// The reset goes further and writes gain0 to gain30, adding those that are not there.
constexpr int numGraphicGains = 31;
// Three crossovers followed by four bands.
constexpr int numMultibandChildren = 7;
constexpr int numMultibandCrossovers = 3;
// Ten zeros in one string, one for each graphic row. The gains property holds this text beside the
// separate gain0, gain1 and so on, so both forms have to be set together.
const char* const zeroGraphicGains = "0,0,0,0,0,0,0,0,0,0";

// Widens a float constant as Type::single does: 0.6f is stored as about 0.600000024.
juce::var single (float value) { return static_cast<double> (value); }

juce::Identifier graphicGain (int index) { return juce::Identifier ("gain" + juce::String (index)); }

// Overwrites without looking, so it is meant for a tree that has just been made. The five EQ and
// shaper children are added afterwards by ensureVisualEQState.
void fillNewState (juce::ValueTree state)
{
    state.setProperty (IDs::enabled, false, nullptr);
    state.setProperty (IDs::displayMode, 0, nullptr);
    state.setProperty (IDs::useOpenGL, true, nullptr);
    state.setProperty (IDs::showSpectrum, true, nullptr);
    state.setProperty (IDs::showPreEQ, false, nullptr);
    state.setProperty (IDs::showPostEQ, true, nullptr);
    state.setProperty (IDs::showSpectrogram, false, nullptr);
    state.setProperty (IDs::spectrumOpacity, 0.5, nullptr);
    state.setProperty (IDs::enableGlow, true, nullptr);
    state.setProperty (IDs::glowIntensity, single (0.6f), nullptr);
}

// Makes sure that at least five bands exist and that each of the first five has its defaults.
// Values already present stay, and children after the fifth are not touched.
void fillParametric (juce::ValueTree parametric)
{
    static constexpr int types[] = { 1, 0, 0, 0, 2 };
    static constexpr double frequencies[] = { 80.0, 250.0, 1000.0, 4000.0, 12000.0 };

    for (int i = 0; i < numGuaranteedParametricBands; ++i)
    {
        // Appends until position i exists. A tree with three children gets nothing for i = 0 to 2,
        // then one new band each for i = 3 and i = 4.
        while (parametric.getNumChildren() <= i)
            parametric.appendChild (juce::ValueTree (IDs::Band), nullptr);

        // Position i gets band i's defaults, whatever the child is.
        auto band = parametric.getChild (i);
        setIfMissing (band, IDs::bandEnabled, false);
        setIfMissing (band, IDs::bandType, types[i]);
        setIfMissing (band, IDs::frequency, frequencies[i]);
        setIfMissing (band, IDs::gain, 0.0);
        setIfMissing (band, IDs::q, single (0.7f));
    }
}

void fillGraphic (juce::ValueTree graphic)
{
    setIfMissing (graphic, IDs::preset, 0);
    setIfMissing (graphic, IDs::gains, zeroGraphicGains);

    for (int i = 0; i < numGraphicRows; ++i)
        setIfMissing (graphic, graphicGain (i), 0.0);
}

// Only the first child is completed, and it is created when there is none; further bands stay as
// they are.
void fillDynamic (juce::ValueTree dynamic)
{
    if (dynamic.getNumChildren() == 0)
        dynamic.appendChild (juce::ValueTree (IDs::Band), nullptr);

    auto band = dynamic.getChild (0);
    setIfMissing (band, IDs::bandEnabled, false);
    setIfMissing (band, IDs::frequency, 3000.0);
    setIfMissing (band, IDs::q, 2.0);
    setIfMissing (band, IDs::threshold, -20.0);
    setIfMissing (band, IDs::ratio, 4.0);
    setIfMissing (band, IDs::attack, 10.0);
    setIfMissing (band, IDs::release, 120.0);
    setIfMissing (band, IDs::maxGain, 6.0);
    setIfMissing (band, IDs::mode, 0);
}

void fillMultiband (juce::ValueTree multiband)
{
    static constexpr double crossoverFrequencies[] = { 200.0, 2000.0, 8000.0 };

    setIfMissing (multiband, IDs::numBands, 1);

    while (multiband.getNumChildren() < numMultibandChildren)
    {
        // The type follows from how many children there are already: an empty tree gets crossovers
        // at counts 0, 1 and 2, then bands at 3 to 6. A tree that already holds two children gets
        // one crossover and four bands.
        const auto& type = multiband.getNumChildren() < numMultibandCrossovers ? IDs::crossover : IDs::Band;
        multiband.appendChild (juce::ValueTree (type), nullptr);
    }

    // Counts the crossovers met, not the child positions, so bands standing between them do not
    // shift the frequencies.
    int crossoverIndex = 0;

    for (auto child : multiband)
    {
        if (child.hasType (IDs::crossover))
        {
            // The first three crossovers get 200, 2000 and 8000. A fourth would have index 3,
            // which is limited to 2, and so gets 8000 as well instead of reading past the array.
            const auto index = juce::jmin (crossoverIndex++, numMultibandCrossovers - 1);
            setIfMissing (child, IDs::crossoverFreq, crossoverFrequencies[index]);
        }
        else if (child.hasType (IDs::Band))
        {
            setIfMissing (child, IDs::bandEnabled, false);
            setIfMissing (child, IDs::threshold, -20.0);
            setIfMissing (child, IDs::ratio, 2.0);
            setIfMissing (child, IDs::attack, 10.0);
            setIfMissing (child, IDs::release, 100.0);
            setIfMissing (child, IDs::knee, 6.0);
            setIfMissing (child, IDs::makeupGain, 0.0);
            setIfMissing (child, IDs::autoMakeup, false);
        }
    }
}

void fillTransient (juce::ValueTree transient)
{
    setIfMissing (transient, IDs::enabled, false);
    setIfMissing (transient, IDs::attackAmount, 0.0);
    setIfMissing (transient, IDs::sustainAmount, 0.0);
    setIfMissing (transient, IDs::attackTime, 5.0);
    setIfMissing (transient, IDs::releaseTime, 50.0);
    setIfMissing (transient, IDs::outputGain, 0.0);
}

// Switches the visual EQ off inside the caller's undo step. Child trees that do not exist are
// skipped and not created. Settings such as band frequencies, thresholds and the shaper's times
// keep their values, since only switches, gains and amounts are reset.
void resetVisualEQ (juce::ValueTree state, juce::UndoManager* undo)
{
    state.setProperty (IDs::enabled, false, undo);
    state.setProperty (IDs::displayMode, 2, undo);
    state.setProperty (IDs::showPreEQ, false, undo);
    state.setProperty (IDs::showPostEQ, true, undo);
    state.setProperty (IDs::showSpectrogram, false, undo);

    // disableBandChildren fetches the shared undo manager itself, so the undo passed in here must
    // be that same one for the changes to form a single step.
    for (const auto* type : { &IDs::ParametricEQ, &IDs::DynamicEQ, &IDs::MultibandDynamics })
        if (auto child = state.getChildWithName (*type); child.isValid())
            FXDefaults::disableBandChildren (child);

    if (auto graphic = state.getChildWithName (IDs::GraphicEQ); graphic.isValid())
    {
        // The text form and the numbered properties are zeroed together so that they agree.
        graphic.setProperty (IDs::gains, zeroGraphicGains, undo);

        for (int i = 0; i < numGraphicGains; ++i)
            graphic.setProperty (graphicGain (i), 0.0, undo);
    }

    if (auto transient = state.getChildWithName (IDs::TransientShaper); transient.isValid())
    {
        transient.setProperty (IDs::enabled, false, undo);
        transient.setProperty (IDs::attackAmount, 0.0, undo);
        transient.setProperty (IDs::sustainAmount, 0.0, undo);
        transient.setProperty (IDs::outputGain, 0.0, undo);
    }
}
} // namespace

namespace FXDefaults
{
void resetFXOff (juce::ValueTree fxState)
{
    if (! fxState.isValid())
        return;

    // Must come before the first change: the writes below then form a step of their own instead of
    // joining the user's previous edit.
    beginUndoTransaction (resetTransactionName);
    auto* undo = KUndoManager::getInstance();

    // Properties the preset does not have yet are created, so afterwards the state holds every
    // property in the table.
    for (const auto& reset : resetValues)
        fxState.setProperty (*reset.property, reset.toVar(), undo);

    // The state's own builder completes it first, outside the undo history.
    resetVisualEQ (getVisualEQState (fxState), undo);
}

juce::ValueTree ensureVisualEQState (juce::ValueTree fxState)
{
    // The panel fills in what an older or new preset lacks as it shows it: no edit of the user's.
    const QuietProjectWrites fillingIn;
    setIfMissing (fxState, IDs::visualEQEnabled, false);

    auto state = fxState.getChildWithName (IDs::visualEQState);

    if (! state.isValid())
    {
        state = juce::ValueTree (IDs::visualEQState);
        // Filled before it is attached, so listeners on the FX state see one added child with its
        // display settings in place, not ten separate changes. A state that already exists skips
        // this and keeps its display settings.
        fillNewState (state);
        fxState.appendChild (state, nullptr);
    }

    // Runs for new and existing states alike, so a state that lacks a child or a single property
    // is completed each time. Repeated calls change nothing that is already set.
    fillParametric (getOrCreateChildWithType (state, IDs::ParametricEQ));
    fillGraphic (getOrCreateChildWithType (state, IDs::GraphicEQ));
    fillDynamic (getOrCreateChildWithType (state, IDs::DynamicEQ));
    fillMultiband (getOrCreateChildWithType (state, IDs::MultibandDynamics));
    fillTransient (getOrCreateChildWithType (state, IDs::TransientShaper));
    return state;
}

// Works on direct children only and opens no undo transaction, so its changes join the caller's
// step.
void disableBandChildren (juce::ValueTree parent)
{
    auto* undo = KUndoManager::getInstance();

    for (auto child : parent)
    {
        // Each property is tested first so that a child does not gain one it never had. A
        // crossover made by fillMultiband has none of the four and stays unchanged, while a
        // dynamic band made by fillDynamic only gets bandEnabled cleared and keeps its maxGain.
        if (child.hasProperty (IDs::enabled))
            child.setProperty (IDs::enabled, false, undo);
        if (child.hasProperty (IDs::bandEnabled))
            child.setProperty (IDs::bandEnabled, false, undo);
        if (child.hasProperty (IDs::gain))
            child.setProperty (IDs::gain, 0.0, undo);
        if (child.hasProperty (IDs::makeupGain))
            child.setProperty (IDs::makeupGain, 0.0, undo);
    }
}
} // namespace FXDefaults
