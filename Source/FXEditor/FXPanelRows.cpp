/*
 * Builds the property rows of one FX section from a static table, and makes rows report a connect
 * id when they are touched. buildFXSectionRows scans the table for the section, finds the tree
 * each entry binds to and lets makeRow turn the entry into a toggle, a choice or a slider. Entries
 * that repeat per crossover or per band are expanded once for each matching child. Toggles and
 * choices get their value from valueFor, which swaps in a custom source where one switch has to
 * write two properties; sliders bind straight to the tree. attachConnectReports works on a row
 * that is already built.
 */
#include "FXEditor/FXPanelRows.h"

#include "Common/PropertyRows/PropertyRowUndoStep.h"
#include "Common/PropertyRows/StoredNumberValues.h"
#include "Common/PropertyRows/ThumbSliderPropertyComponent.h"

#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/ParameterTables.h>
#include <Parameters/VisualEQState.h>

namespace
{
/** toggle, choice, a slider with the parameter table's range, or a slider with its own. */
enum class Kind
{
    toggle,
    choice,
    // Goes with Tree::fx only: the tableSlider helper has no tree argument.
    tableSlider,
    slider
};

/** Which tree a row binds to. The "each" trees repeat their rows per child. */
enum class Tree
{
    fx,                 // the FX state
    visualEQ,           // its visualEQState child
    // Resolved by position, not by type, so the order of the children matters here.
    dynamicBand,        // the first child of the DynamicEQ child
    multiband,          // the MultibandDynamics child
    eachCrossover,      // every crossover child of it, numbered from 1
    transient,          // the TransientShaper child
    eachParametricBand, // every Band child of the ParametricEQ child
    graphic             // the GraphicEQ child
};

// One line of the table. It holds plain pointers, so the identifiers and texts must live as long
// as the table does; the entries use namespace-scope identifiers and string literals. Fields a
// kind has no use for are zero, null or empty.
struct RowSpec
{
    FXSectionType section;
    Kind kind;
    Tree tree;
    // Kept by address: passing a temporary Identifier to one of the helpers below would leave this
    // dangling.
    const juce::Identifier* property;
    const char* label;
    const char* connectID; // nullptr: the property name; for the "each" trees the id's stem or word
    const char* choices;   // "Text=value|Text=value" for choice rows
    // Read for Kind::slider only. A skew of 1 is linear, and one below 1 gives the low end more of
    // the slider's travel, as the frequency rows with 0.35 do.
    double minimum, maximum, step, skew;
    const char* suffix;
};

using S = FXSectionType;
using K = Kind;
using T = Tree;

// Named here, not inside the table, because RowSpec stores the address of its identifier. The
// index is also the number at the end of the row's connect id: graphicGainIDs[3] is "gain3",
// labelled 250 Hz and reported as "veq:graphic:3".
const juce::Identifier graphicGainIDs[] = { "gain0", "gain1", "gain2", "gain3", "gain4",
                                            "gain5", "gain6", "gain7", "gain8", "gain9" };

// Leaving connect out makes the row report its property's name, which suits properties of the FX
// state; the visual EQ rows pass a "veq:" id instead.
RowSpec toggle (S s, T t, const juce::Identifier& id, const char* label, const char* connect = nullptr)
{
    return { s, K::toggle, t, &id, label, connect, nullptr, 0, 0, 0, 0, "" };
}

// The number after each "=" is what gets stored, so the items can be listed in a different order
// without changing the meaning of saved values.
RowSpec choice (S s, T t, const juce::Identifier& id, const char* label, const char* choices,
                const char* connect = nullptr)
{
    return { s, K::choice, t, &id, label, connect, choices, 0, 0, 0, 0, "" };
}

// Minimum, maximum, step and skew come from the parameter table.
// Range and unit come from the parameter table.
RowSpec tableSlider (S s, const juce::Identifier& id, const char* label)
{
    // Bound to the FX state and reported under the property's name. The zeros are placeholders
    // that makeRow does not read for this kind.
    return { s, K::tableSlider, T::fx, &id, label, nullptr, nullptr, 0, 0, 0, 0, "" };
}

// For properties whose range is written in the row itself. The suffix is shown as given, so a
// space before the unit has to be part of it.
RowSpec slider (S s, T t, const juce::Identifier& id, const char* label, double minimum, double maximum,
                double step, double skew, const char* suffix, const char* connect = nullptr)
{
    return { s, K::slider, t, &id, label, connect, nullptr, minimum, maximum, step, skew, suffix };
}

// Shared by the visual and parametric EQ rows. The graphic EQ row lists Graphic first but gives
// each mode the same number, since all three rows edit the same displayMode property.
const char* const displayModes = "Parametric=0|Graphic=1|Both=2";

// clang-format off
// The rows of every shown section, in display order within each section.
const RowSpec fxPanelRows[] = {
    toggle (S::drive, T::fx, IDs::driveOnOff, "Enabled"),
    tableSlider (S::drive, IDs::drive, "Drive"),

    choice (S::filter, T::fx, IDs::filterType, "Filter Type", "None=0|Low-pass=1|High-pass=2"),
    choice (S::filter, T::fx, IDs::filterSlope, "Filter Slope", "12 dB/oct=0|24 dB/oct=1|36 dB/oct=2|48 dB/oct=3"),
    tableSlider (S::filter, IDs::filterCutoff, "Filter Cutoff"),

    tableSlider (S::chorus, IDs::chorusMix, "Mix"),
    tableSlider (S::chorus, IDs::chorusRate, "Rate"),
    tableSlider (S::chorus, IDs::chorusDepth, "Depth"),

    tableSlider (S::phaser, IDs::phaserMix, "Mix"),
    tableSlider (S::phaser, IDs::phaserRate, "Rate"),
    tableSlider (S::phaser, IDs::phaserDepth, "Depth"),
    tableSlider (S::phaser, IDs::phaserFeedback, "Feedback"),
    tableSlider (S::phaser, IDs::phaserCenterFreq, "Center Hz"),

    tableSlider (S::delay, IDs::delayMix, "Mix"),
    tableSlider (S::delay, IDs::delayTimeMSec, "Time"),
    tableSlider (S::delay, IDs::delayFeedbackPct, "Feedback"),
    toggle (S::delay, T::fx, IDs::delaySync, "Sync"),
    choice (S::delay, T::fx, IDs::delayDivision, "Division",
            "1/1=0|1/2=1|1/2 D=2|1/2 T=3|1/4=4|1/4 D=5|1/4 T=6|1/8=7|1/8 D=8|1/8 T=9|1/16=10|1/16 D=11|1/16 T=12|1/32=13|1/32 T=14"),

    tableSlider (S::reverb, IDs::reverbMix, "Mix"),
    tableSlider (S::reverb, IDs::reverbSize, "Size"),
    tableSlider (S::reverb, IDs::reverbDamping, "Damping"),

    choice (S::convolutionReverb, T::fx, IDs::convReverbIR, "Impulse Response", "Plate=0|Room=1|Hall=2|Church=3|Gallery=4"),
    tableSlider (S::convolutionReverb, IDs::convReverbMix, "Mix"),

    tableSlider (S::equalizer, IDs::eqLowFc, "Low Fc"),
    tableSlider (S::equalizer, IDs::eqLowGain, "Low Gain"),
    tableSlider (S::equalizer, IDs::eqLowQ, "Low Q"),
    tableSlider (S::equalizer, IDs::eqMidFc, "Mid Fc"),
    tableSlider (S::equalizer, IDs::eqMidGain, "Mid Gain"),
    tableSlider (S::equalizer, IDs::eqMidQ, "Mid Q"),
    tableSlider (S::equalizer, IDs::eqHighFc, "High Fc"),
    tableSlider (S::equalizer, IDs::eqHighGain, "High Gain"),
    tableSlider (S::equalizer, IDs::eqHighQ, "High Q"),

    toggle (S::visualEQ, T::fx, IDs::visualEQEnabled, "Enabled", "veq:enabled"),
    choice (S::visualEQ, T::visualEQ, IDs::displayMode, "Display Mode", displayModes, "veq:display"),
    toggle (S::visualEQ, T::visualEQ, IDs::showSpectrum, "Show Spectrum", "veq:spectrum"),
    toggle (S::visualEQ, T::visualEQ, IDs::showPreEQ, "Show Pre EQ", "veq:pre"),
    toggle (S::visualEQ, T::visualEQ, IDs::showPostEQ, "Show Post EQ", "veq:post"),
    toggle (S::visualEQ, T::visualEQ, IDs::showSpectrogram, "Show Spectrogram", "veq:spectrogram"),
    slider (S::visualEQ, T::visualEQ, IDs::spectrumOpacity, "Spectrum Opacity", 0, 1, 0.01, 1, "", "veq:spectrumopacity"),
    toggle (S::visualEQ, T::visualEQ, IDs::enableGlow, "Glow", "veq:glow"),
    slider (S::visualEQ, T::visualEQ, IDs::glowIntensity, "Glow Intensity", 0, 1, 0.01, 1, "", "veq:glowintensity"),
    toggle (S::visualEQ, T::dynamicBand, IDs::bandEnabled, "Dynamic EQ Enabled", "veq:dynamic:enabled"),
    slider (S::visualEQ, T::dynamicBand, IDs::frequency, "Dynamic Frequency", 20, 20000, 1, 0.35, " Hz", "veq:dynamic:frequency"),
    slider (S::visualEQ, T::dynamicBand, IDs::q, "Dynamic Q", 0.1, 20, 0.01, 0.4, "", "veq:dynamic:q"),
    slider (S::visualEQ, T::dynamicBand, IDs::threshold, "Dynamic Threshold", -80, 0, 0.1, 1, " dB", "veq:dynamic:threshold"),
    slider (S::visualEQ, T::dynamicBand, IDs::ratio, "Dynamic Ratio", 1, 20, 0.1, 0.7, ":1", "veq:dynamic:ratio"),
    slider (S::visualEQ, T::dynamicBand, IDs::attack, "Dynamic Attack", 0.1, 200, 0.1, 0.45, " ms", "veq:dynamic:attack"),
    slider (S::visualEQ, T::dynamicBand, IDs::release, "Dynamic Release", 5, 1000, 1, 0.45, " ms", "veq:dynamic:release"),
    slider (S::visualEQ, T::dynamicBand, IDs::maxGain, "Dynamic Range", 0, 24, 0.1, 1, " dB", "veq:dynamic:range"),
    choice (S::visualEQ, T::multiband, IDs::numBands, "Multiband Bands", "Off=1|2 Bands=2|3 Bands=3|4 Bands=4", "veq:mb:bands"),
    slider (S::visualEQ, T::eachCrossover, IDs::crossoverFreq, "Crossover ", 20, 20000, 1, 0.35, " Hz", "veq:mb:xover:"),
    toggle (S::visualEQ, T::transient, IDs::enabled, "Transient Enabled", "veq:transient:enabled"),
    slider (S::visualEQ, T::transient, IDs::attackAmount, "Transient Attack", -100, 100, 0.1, 1, "%", "veq:transient:attack"),
    slider (S::visualEQ, T::transient, IDs::sustainAmount, "Transient Sustain", -100, 100, 0.1, 1, "%", "veq:transient:sustain"),
    slider (S::visualEQ, T::transient, IDs::attackTime, "Transient Attack Time", 0.1, 100, 0.1, 0.5, " ms", "veq:transient:attacktime"),
    slider (S::visualEQ, T::transient, IDs::releaseTime, "Transient Release", 5, 500, 0.5, 0.5, " ms", "veq:transient:release"),
    slider (S::visualEQ, T::transient, IDs::outputGain, "Transient Output", -24, 24, 0.1, 1, " dB", "veq:transient:output"),

    toggle (S::parametricEQ, T::fx, IDs::visualEQEnabled, "Enabled", "veq:enabled"),
    choice (S::parametricEQ, T::visualEQ, IDs::displayMode, "Mode", displayModes, "veq:display"),
    toggle (S::parametricEQ, T::visualEQ, IDs::showSpectrum, "Show Spectrum", "veq:spectrum"),
    toggle (S::parametricEQ, T::visualEQ, IDs::showPostEQ, "Show Post EQ", "veq:post"),
    // Five rows per band: "Band n <word>", "veq:band:<j>:<word>".
    toggle (S::parametricEQ, T::eachParametricBand, IDs::bandEnabled, "Enabled", "enabled"),
    choice (S::parametricEQ, T::eachParametricBand, IDs::bandType, "Type",
            "Bell=0|Low Shelf=1|High Shelf=2|Low Pass=3|High Pass=4|Notch=5|Band Pass=6|Tilt=7", "type"),
    slider (S::parametricEQ, T::eachParametricBand, IDs::frequency, "Frequency", 20, 20000, 1, 0.35, " Hz", "frequency"),
    slider (S::parametricEQ, T::eachParametricBand, IDs::gain, "Gain", -60, 60, 0.1, 1, " dB", "gain"),
    slider (S::parametricEQ, T::eachParametricBand, IDs::q, "Q", 0.1, 20, 0.01, 0.4, "", "q"),

    toggle (S::graphicEQ, T::fx, IDs::visualEQEnabled, "Enabled", "veq:enabled"),
    choice (S::graphicEQ, T::visualEQ, IDs::displayMode, "Mode", "Graphic=1|Parametric=0|Both=2", "veq:display"),
    choice (S::graphicEQ, T::graphic, IDs::preset, "Band Layout", "10 Band=0|15 Band=1|31 Band=2", "veq:graphic:preset"),
    slider (S::graphicEQ, T::graphic, graphicGainIDs[0], "31 Hz", -24, 24, 0.1, 1, " dB", "veq:graphic:0"),
    slider (S::graphicEQ, T::graphic, graphicGainIDs[1], "63 Hz", -24, 24, 0.1, 1, " dB", "veq:graphic:1"),
    slider (S::graphicEQ, T::graphic, graphicGainIDs[2], "125 Hz", -24, 24, 0.1, 1, " dB", "veq:graphic:2"),
    slider (S::graphicEQ, T::graphic, graphicGainIDs[3], "250 Hz", -24, 24, 0.1, 1, " dB", "veq:graphic:3"),
    slider (S::graphicEQ, T::graphic, graphicGainIDs[4], "500 Hz", -24, 24, 0.1, 1, " dB", "veq:graphic:4"),
    slider (S::graphicEQ, T::graphic, graphicGainIDs[5], "1 kHz", -24, 24, 0.1, 1, " dB", "veq:graphic:5"),
    slider (S::graphicEQ, T::graphic, graphicGainIDs[6], "2 kHz", -24, 24, 0.1, 1, " dB", "veq:graphic:6"),
    slider (S::graphicEQ, T::graphic, graphicGainIDs[7], "4 kHz", -24, 24, 0.1, 1, " dB", "veq:graphic:7"),
    slider (S::graphicEQ, T::graphic, graphicGainIDs[8], "8 kHz", -24, 24, 0.1, 1, " dB", "veq:graphic:8"),
    slider (S::graphicEQ, T::graphic, graphicGainIDs[9], "16 kHz", -24, 24, 0.1, 1, " dB", "veq:graphic:9"),
    slider (S::graphicEQ, T::visualEQ, IDs::spectrumOpacity, "Spectrum Opacity", 0, 1, 0.01, 1, "", "veq:spectrumopacity"),
    toggle (S::graphicEQ, T::visualEQ, IDs::enableGlow, "Glow", "veq:glow"),

    tableSlider (S::distortion, IDs::distInputGain, "Input Gain"),
    tableSlider (S::distortion, IDs::distOutputGain, "Output Gain"),
    tableSlider (S::distortion, IDs::distFilterFrequency, "Filter Frequency"),
    tableSlider (S::distortion, IDs::distFilterGain, "Filter Gain"),

    slider (S::bitCrusher, T::fx, IDs::bitcrusherMix, "Mix", 0, 100, 0.1, 1, "%"),
    slider (S::bitCrusher, T::fx, IDs::bitcrusherBits, "Bits", 1, 16, 1, 1, ""),
    slider (S::bitCrusher, T::fx, IDs::bitcrusherDownsample, "Downsample", 1, 64, 1, 0.6, "x"),

    slider (S::ringModulator, T::fx, IDs::ringModMix, "Mix", 0, 100, 0.1, 1, "%"),
    slider (S::ringModulator, T::fx, IDs::ringModFrequency, "Frequency", 0.1, 5000, 0.1, 0.35, "Hz"),
    slider (S::ringModulator, T::fx, IDs::ringModDepth, "Depth", 0, 100, 0.1, 1, "%"),

    slider (S::shimmer, T::fx, IDs::shimmerMix, "Mix", 0, 100, 0.1, 1, "%"),
    slider (S::shimmer, T::fx, IDs::shimmerSize, "Size", 0, 100, 0.1, 1, "%"),
    slider (S::shimmer, T::fx, IDs::shimmerFeedback, "Feedback", 0, 100, 0.1, 1, "%"),

    slider (S::stereoTools, T::fx, IDs::stereoWidth, "Width", 0, 200, 0.1, 1, "%"),
    slider (S::stereoTools, T::fx, IDs::monoBassHz, "Mono Bass", 0, 500, 1, 0.45, "Hz"),

    toggle (S::limiter, T::fx, IDs::limiterOnOff, "Enabled"),

    tableSlider (S::compressor, IDs::compressorThreshold, "Threshold"),
    tableSlider (S::compressor, IDs::compressorRatio, "Ratio"),
    tableSlider (S::compressor, IDs::compressorKnee, "Knee"),
    tableSlider (S::compressor, IDs::compressorAttack, "Attack"),
    tableSlider (S::compressor, IDs::compressorRelease, "Release"),
    tableSlider (S::compressor, IDs::compressorMakeup, "Makeup"),
    tableSlider (S::compressor, IDs::compressorMix, "Mix"),

    tableSlider (S::outputGain, IDs::gain, "Output Gain"),
};
// clang-format on

//==============================================================================
// A band's switch or type row: a write sets the property and its partner (enabled beside
// bandEnabled, type beside bandType) as one edit, since the engine reads the partner first.
class BandPairSource : public juce::Value::ValueSource, private juce::Value::Listener
{
public:
    // The watched value gets no undo manager because it is only listened to; writes go through
    // setValue, which passes the shared one.
    BandPairSource (juce::ValueTree bandNode, const juce::Identifier& bandProperty)
        : band (std::move (bandNode))
        , property (bandProperty)
        , watched (band.getPropertyAsValue (property, nullptr))
    {
        watched.addListener (this);
    }

    // Unhooks the listener while the object is still whole, before its members are destroyed.
    ~BandPairSource() override { watched.removeListener (this); }

    // Reads the tree directly, so the result is current even while a change message is still
    // pending. A property the band lacks reads as a void var.
    juce::var getValue() const override { return band[property]; }

    // Sends no change message itself: the write alters the tree, the watched value notices that,
    // and valueChanged passes it on. Undo, redo and edits made elsewhere reach the row by the same
    // path.
    void setValue (const juce::var& newValue) override
    {
        setVisualEQBandProperty (band, property, newValue, KUndoManager::getInstance());
    }

private:
    // The watched value already reports asynchronously, so this is sent on at once to avoid a
    // second delay.
    void valueChanged (juce::Value&) override { sendChangeMessage (true); }

    // Declared before watched, as is property, because members are initialised in declaration
    // order and watched is made from both.
    juce::ValueTree band;
    juce::Identifier property;
    juce::Value watched;
};

// The visual EQ's "Enabled" rows: a write sets the preset's visualEQEnabled and the state's own
// enabled as one edit, as the control links do, since the engine takes its switch from the state.
class VisualEQSwitchSource : public juce::Value::ValueSource, private juce::Value::Listener
{
public:
    // Expects the FX state itself, since setValue looks for the visualEQState child directly below
    // it.
    explicit VisualEQSwitchSource (juce::ValueTree fxState)
        : fx (std::move (fxState))
        , watched (fx.getPropertyAsValue (IDs::visualEQEnabled, nullptr))
    {
        watched.addListener (this);
    }

    ~VisualEQSwitchSource() override { watched.removeListener (this); }

    // Only the FX state's own property is shown; the copy in the child is written but not read
    // back.
    juce::var getValue() const override { return fx[IDs::visualEQEnabled]; }

    void setValue (const juce::var& newValue) override
    {
        // Both writes go to the same undo manager with no new transaction begun between them, so
        // one undo takes back the pair.
        auto* undoManager = KUndoManager::getInstance();
        fx.setProperty (IDs::visualEQEnabled, newValue, undoManager);
        // Looked up on each write, so a state child that has been replaced since the row was built
        // is still found. Without the child only the first property is written.
        if (auto state = fx.getChildWithName (IDs::visualEQState); state.isValid())
            state.setProperty (IDs::enabled, newValue, undoManager);
    }

private:
    void valueChanged (juce::Value&) override { sendChangeMessage (true); }

    juce::ValueTree fx;
    juce::Value watched;
};

// Finds the first child of that type. An invalid ValueTree answers a child lookup with another
// invalid one, so a missing visualEQState needs no check of its own here.
juce::ValueTree visualEQChild (const juce::ValueTree& fx, const juce::Identifier& type)
{
    return fx.getChildWithName (IDs::visualEQState).getChildWithName (type);
}

// Gives an invalid tree when the wanted one does not exist, which the caller takes as a sign to
// leave the row out.
juce::ValueTree treeFor (const juce::ValueTree& fx, Tree tree)
{
    switch (tree)
    {
        case T::fx:
            return fx;
        case T::visualEQ:
            return fx.getChildWithName (IDs::visualEQState);
        case T::dynamicBand:
            // getChild gives an invalid tree when the node is missing or has no children.
            return visualEQChild (fx, IDs::DynamicEQ).getChild (0);
        case T::multiband:
            return visualEQChild (fx, IDs::MultibandDynamics);
        case T::transient:
            return visualEQChild (fx, IDs::TransientShaper);
        case T::graphic:
            return visualEQChild (fx, IDs::GraphicEQ);
        // These stand for many trees, not one, so buildFXSectionRows expands them itself before it
        // would get here.
        case T::eachCrossover:
        case T::eachParametricBand:
        default:
            return {};
    }
}

// Picks how a toggle or choice reaches the tree: a band property with a partner goes through
// BandPairSource, the visual EQ switch through VisualEQSwitchSource, and the rest bind directly.
juce::Value valueFor (juce::ValueTree tree, const juce::Identifier& property, const juce::String& label)
{
    // Both tests are needed: the property must have a partner and the node must really be a Band,
    // because the same identifier on another kind of node has no pair to keep in step.
    const auto paired = ! getVisualEQBandPartner (property).isNull() && tree.hasType (IDs::Band);
    // A juce::Value holds its source by reference count, so the sources made here are freed with
    // the last value that refers to them.
    const auto bound = paired ? juce::Value (new BandPairSource (tree, property))
                       : property == IDs::visualEQEnabled
                           ? juce::Value (new VisualEQSwitchSource (tree))
                           : tree.getPropertyAsValue (property, KUndoManager::getInstance(), false);

    // Each click or choice is an undo step of its own, named after the row.
    return PropertyRowUndoStep (label).wrap (bound);
}

// Makes the component for one entry. The label comes separately because repeated rows add a number
// to the one in the spec. The result is a bare new object that the receiver must own.
juce::PropertyComponent* makeRow (const RowSpec& spec, juce::ValueTree tree, const juce::String& label)
{
    const auto& id = *spec.property;

    switch (spec.kind)
    {
        case K::toggle:
            return new juce::BooleanPropertyComponent (valueFor (tree, id, label), label, {});

        case K::choice:
        {
            juce::StringArray texts;
            juce::Array<juce::var> values;

            // For "None=0|Low-pass=1|High-pass=2" this gives the texts None, Low-pass, High-pass
            // and the values 0, 1, 2. Both arrays grow together, as ChoicePropertyComponent needs
            // one value per text.
            for (const auto& item : juce::StringArray::fromTokens (spec.choices, "|", ""))
            {
                // Splits at the last "=", so a text may contain one itself.
                texts.add (item.upToLastOccurrenceOf ("=", false, false));
                values.add (item.fromLastOccurrenceOf ("=", false, false).getIntValue());
            }

            return new juce::ChoicePropertyComponent (
                choiceValueByNumber (valueFor (tree, id, label), values), label, texts, values);
        }

        // The range and unit are looked up by the property's name, so a row of this kind needs a
        // property that the parameter table lists.
        case K::tableSlider:
        {
            // Only the four numbers reach the slider: a table range's own mapping does not.
            const auto index = getParameterIndex (id.toString());
            const auto& range = getParameterRange (index);
            // The false asks for asynchronous updates from the tree, so several changes made in
            // one go reach the slider as one refresh.
            return new ThumbSliderPropertyComponent (
                tree.getPropertyAsValue (id, KUndoManager::getInstance(), false), label, range.start,
                range.end, range.interval, range.skew, false, getParameterUnit (index));
        }

        // Shares its branch with default so that each path returns a component.
        case K::slider:
        default:
            return new ThumbSliderPropertyComponent (
                tree.getPropertyAsValue (id, KUndoManager::getInstance(), false), label, spec.minimum,
                spec.maximum, spec.step, spec.skew, false, spec.suffix);
    }
}

// Used for rows that are not repeated; the repeated ones build their id from the stem or word in
// connectID.
juce::String connectIDOf (const RowSpec& spec)
{
    return spec.connectID != nullptr ? juce::String (spec.connectID) : spec.property->toString();
}

// Adds one row for each crossover child. Labels count from 1 and ids from 0, so the first is
// "Crossover 1" with "veq:mb:xover:0". The spec's label ends in a space and its id in a colon for
// this reason.
void addCrossoverRows (std::vector<FXPanelRow>& rows, const RowSpec& spec, const juce::ValueTree& fx)
{
    int number = 0;

    for (auto child : visualEQChild (fx, IDs::MultibandDynamics))
    {
        // Skipped children do not advance the number, so crossovers are numbered without gaps
        // whatever else the node holds, unlike the parametric bands.
        if (! child.hasType (IDs::crossover))
            continue;

        const auto label = spec.label + juce::String (number + 1);
        rows.push_back ({ makeRow (spec, child, label), spec.connectID + juce::String (number) });
        ++number;
    }
}

// Every Band child gets the band rows; other children count in the numbering all the same.
void addParametricBandRows (std::vector<FXPanelRow>& rows, const RowSpec* first, const RowSpec* end,
                            const juce::ValueTree& fx)
{
    // When the node is missing this is an invalid tree with no children, and the loop adds
    // nothing.
    const auto parametric = visualEQChild (fx, IDs::ParametricEQ);

    // The bands form the outer loop so that the rows of one band stay together, instead of all the
    // Enabled rows followed by all the Type rows.
    for (int j = 0; j < parametric.getNumChildren(); ++j)
    {
        const auto band = parametric.getChild (j);

        // With the children Band, something else, Band, the rows are headed "Band 1" and "Band 3"
        // and their ids use 0 and 2, so the id leads back to the child's index.
        if (! band.hasType (IDs::Band))
            continue;

        for (auto* spec = first; spec != end; ++spec)
        {
            // The label counts from 1 and the id from 0: the frequency row of the first child is
            // "Band 1 Frequency" with "veq:band:0:frequency".
            const auto label = "Band " + juce::String (j + 1) + " " + spec->label;
            const auto connect = "veq:band:" + juce::String (j) + ":" + spec->connectID;
            rows.push_back ({ makeRow (*spec, band, label), connect });
        }
    }
}
} // namespace

//==============================================================================
std::vector<FXPanelRow> buildFXSectionRows (FXSectionType section, juce::ValueTree fxState)
{
    // Stays empty for a section without table entries, and also for an invalid fxState, since none
    // of its trees can be found.
    std::vector<FXPanelRow> rows;
    const auto* const end = std::end (fxPanelRows);

    for (auto* spec = std::begin (fxPanelRows); spec != end; ++spec)
    {
        // The whole table is scanned, so a section's entries need not be adjacent, apart from the
        // per-band run gathered below.
        if (spec->section != section)
            continue;

        if (spec->tree == T::eachCrossover)
        {
            addCrossoverRows (rows, *spec, fxState);
        }
        else if (spec->tree == T::eachParametricBand)
        {
            // Gathers the run of neighbouring per-band entries so that they can be repeated
            // together for each band. An entry for another tree in the middle would split the run
            // and list the bands twice.
            auto* last = spec;

            // The end test has to come first, because last may not be read once it has passed the
            // table.
            while (last != end && last->section == section && last->tree == T::eachParametricBand)
                ++last;

            addParametricBandRows (rows, spec, last, fxState);
            // Steps back by one because the loop adds one: with five band entries from position p,
            // last is p + 5, spec becomes p + 4, and the next turn starts at p + 5. The run holds
            // at least the current entry, so this cannot move backwards.
            spec = last - 1;
        }
        else if (auto tree = treeFor (fxState, spec->tree); tree.isValid())
        {
            // Reached only with a valid tree, so a missing node drops its rows instead of giving
            // ones that edit nothing.
            rows.push_back ({ makeRow (*spec, tree, spec->label), connectIDOf (*spec) });
        }
    }

    return rows;
}

// The callback is kept by pointer, so the function it points to must outlive the row. Setting or
// replacing that function later takes effect without attaching again.
void attachConnectReports (const FXPanelRow& row, const ClickToConnectMouseListener::Callback* callback,
                           juce::OwnedArray<ClickToConnectMouseListener>& listeners)
{
    auto* component = row.component;
    // Copied so that the handlers do not depend on row, which may be gone by the time they run.
    const auto connectID = row.connectID;
    const auto report = [callback, connectID]
    {
        // Either the pointer or the function behind it may be empty; a touch then does nothing.
        if (callback != nullptr && *callback != nullptr)
            (*callback) (connectID);
    };

    // The true also brings in clicks on nested children such as the slider or combo box. A
    // component keeps only a bare pointer to its listeners, so the row must be gone, or the
    // listener removed, before the OwnedArray is cleared.
    component->addMouseListener (listeners.add (new ClickToConnectMouseListener (callback, connectID)), true);

    if (auto* sliderRow = dynamic_cast<NumericSliderRow*> (component))
    {
        // Fires once per drag, so the id is not reported again for each value passed on the way.
        sliderRow->getSlider().onDragStart = report;
        return;
    }

    // The remaining kinds, such as toggles, are served by the mouse listener alone.
    if (dynamic_cast<juce::ChoicePropertyComponent*> (component) == nullptr)
        return;

    // ChoicePropertyComponent offers no access to its combo box, so it is looked for among the
    // children.
    for (auto* child : component->getChildren())
    {
        if (auto* combo = dynamic_cast<juce::ComboBox*> (child))
        {
            // Any handler already installed is kept and called after the report, as a plain
            // assignment would drop it.
            auto previous = combo->onChange;
            combo->onChange = [report, previous]
            {
                report();

                if (previous != nullptr)
                    previous();
            };
            return;
        }
    }
}
