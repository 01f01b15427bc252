/*
 * Builds the property rows of one effect module from a single static table. createFXModuleRows
 * walks the table, picks the entries of the requested module and lets makeFXModuleRow turn each
 * into a component bound to the preset node through the shared undo manager. Table order is
 * display order, so moving an entry moves its row. Ranges, units and choice texts come either from
 * the entry itself or from the parameter table, looked up by property id.
 */
#include "FXEditor/FXModuleSections.h"

#include "Common/PropertyRows/GranularVisualPropertyComponent.h"
#include "Common/PropertyRows/PropertyRowUndoStep.h"
#include "Common/PropertyRows/StoredNumberValues.h"
#include "Common/PropertyRows/ThumbSliderPropertyComponent.h"

#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/ParameterTables.h>

// The second argument is the row's preferred height in pixels.
SectionHeaderPropertyComponent::SectionHeaderPropertyComponent (const juce::String& name)
    : juce::PropertyComponent (name, 35)
{
}

// Replaces the whole drawing of a property row, so the name spans the full width instead of
// sitting in the usual label column.
void SectionHeaderPropertyComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff3d2a1a));
    g.setColour (juce::Colour (0xffff9500));
    g.setFont (14.0f);
    g.drawText (getName(), getLocalBounds().reduced (10, 0), juce::Justification::centredLeft, true);
}

//==============================================================================
namespace
{
// The kind decides which fields of a spec are read: header and granularDisplay carry no property,
// and the numbers matter for sliders only.
enum class FXModuleRowKind
{
    slider,
    toggle,
    choice,
    header,
    granularDisplay
};

/** One row. A slider either takes its range from the parameter table (tableRange) or carries
    its own; a null suffix means the table's unit. A choice without texts takes the table's. */
struct FXModuleRowSpec
{
    FXModule module;
    FXModuleRowKind kind;
    // Points at the identifier instead of copying it, so the identifier must live as long as the
    // table. Null for the header and the granular display, so it may be dereferenced for the other
    // kinds only.
    const juce::Identifier* property;
    const char* name;
    // When true, the four numbers below are ignored and the parameter table's are used.
    bool tableRange;
    // In JUCE's slider convention a skew below 1 gives the low values more travel: with 20 to
    // 20000 and a skew of 0.4, the middle of the travel lies near 3552 rather than 10010.
    float minimum, maximum, step, skew;
    // Null and "" differ for a table slider: null asks for the table's unit, "" shows none.
    const char* suffix;
    const char* choices; // "|"-separated texts, valued 0, 1, 2, ...
};

using M = FXModule;
using RK = FXModuleRowKind;

// The zeros are never used as a range, since tableRange makes makeFXModuleRow replace them. The
// address of the identifier is stored, so a temporary must not be passed.
FXModuleRowSpec fxTableSlider (M m, const juce::Identifier& id, const char* name,
                               const char* suffix = nullptr)
{
    return { m, RK::slider, &id, name, true, 0, 0, 0, 0, suffix, nullptr };
}

// For a range that differs from the parameter table. The suffix must be given here: with
// tableRange false, a null is not replaced by the table's unit.
FXModuleRowSpec fxSlider (M m, const juce::Identifier& id, const char* name, float minimum, float maximum,
                          float step, float skew, const char* suffix)
{
    return { m, RK::slider, &id, name, false, minimum, maximum, step, skew, suffix, nullptr };
}

FXModuleRowSpec fxToggle (M m, const juce::Identifier& id, const char* name)
{
    return { m, RK::toggle, &id, name, false, 0, 0, 0, 0, "", nullptr };
}

// Without texts the row offers the parameter table's choices, as the filter type and slope do; the
// tremolo waveform brings its own.
FXModuleRowSpec fxChoice (M m, const juce::Identifier& id, const char* name, const char* choices = nullptr)
{
    return { m, RK::choice, &id, name, false, 0, 0, 0, 0, "", choices };
}

// Only a title between rows, such as "Distortion" in the drive section, so it has no property to
// bind.
FXModuleRowSpec fxHeader (M m, const char* name)
{
    return { m, RK::header, nullptr, name, false, 0, 0, 0, 0, "", nullptr };
}

// The property stays null because this row binds several properties, which FXGranularDisplayRow
// names itself.
FXModuleRowSpec fxGranularDisplay (M m, const char* name)
{
    return { m, RK::granularDisplay, nullptr, name, false, 0, 0, 0, 0, "", nullptr };
}

// clang-format off
// Where the parameter table's range differs from what these sections show (skews of the gains
// and frequencies, finer rate steps), the row keeps its own numbers.
const FXModuleRowSpec fxModuleRows[] = {
    fxTableSlider (M::compressor, IDs::compressorThreshold, "Threshold"),
    fxTableSlider (M::compressor, IDs::compressorRatio, "Ratio", ":1"),
    fxTableSlider (M::compressor, IDs::compressorAttack, "Attack"),
    fxTableSlider (M::compressor, IDs::compressorRelease, "Release"),
    fxTableSlider (M::compressor, IDs::compressorMakeup, "Makeup"),
    fxTableSlider (M::compressor, IDs::compressorMix, "Mix"),

    fxToggle (M::limiter, IDs::limiterOnOff, "Limiter"),

    fxToggle (M::drive, IDs::driveOnOff, "Drive Enabled"),
    fxTableSlider (M::drive, IDs::drive, "Drive Amount"),
    fxHeader (M::drive, "Distortion"),
    fxSlider (M::drive, IDs::distInputGain, "Input Gain", -60.0f, 40.0f, 0.1f, 1.0f, "dB"),
    fxSlider (M::drive, IDs::distFilterFrequency, "Tone Frequency", 20.0f, 20000.0f, 0.1f, 0.4f, "Hz"),
    fxSlider (M::drive, IDs::distFilterGain, "Tone Gain", -60.0f, 40.0f, 0.1f, 1.0f, "dB"),
    fxSlider (M::drive, IDs::distOutputGain, "Output Gain", -60.0f, 40.0f, 0.1f, 1.0f, "dB"),

    fxSlider (M::bitcrusher, IDs::bitcrusherMix, "Mix", 0.0f, 100.0f, 0.1f, 1.0f, "%"),
    fxSlider (M::bitcrusher, IDs::bitcrusherBits, "Bits", 1.0f, 16.0f, 1.0f, 1.0f, ""),
    fxSlider (M::bitcrusher, IDs::bitcrusherDownsample, "Downsample", 1.0f, 64.0f, 1.0f, 0.6f, "x"),

    fxSlider (M::ringMod, IDs::ringModMix, "Mix", 0.0f, 100.0f, 0.1f, 1.0f, "%"),
    fxSlider (M::ringMod, IDs::ringModFrequency, "Frequency", 0.1f, 5000.0f, 0.1f, 0.35f, "Hz"),
    fxSlider (M::ringMod, IDs::ringModDepth, "Depth", 0.0f, 100.0f, 0.1f, 1.0f, "%"),

    fxSlider (M::shimmer, IDs::shimmerMix, "Mix", 0.0f, 100.0f, 0.1f, 1.0f, "%"),
    fxSlider (M::shimmer, IDs::shimmerSize, "Size", 0.0f, 100.0f, 0.1f, 1.0f, "%"),
    fxSlider (M::shimmer, IDs::shimmerFeedback, "Feedback", 0.0f, 100.0f, 0.1f, 1.0f, "%"),

    fxGranularDisplay (M::granular, "Granular Visual"),
    fxSlider (M::granular, IDs::granularMix, "Mix", 0.0f, 100.0f, 0.1f, 1.0f, "%"),
    fxSlider (M::granular, IDs::granularSizeMs, "Grain Size", 8.0f, 640.0f, 0.1f, 0.45f, "ms"),
    fxSlider (M::granular, IDs::granularTexture, "Texture", 0.0f, 100.0f, 0.1f, 1.0f, "%"),
    fxSlider (M::granular, IDs::granularFreeze, "Freeze", 0.0f, 100.0f, 0.1f, 1.0f, "%"),
    fxSlider (M::granular, IDs::granularDensity, "Density", 0.0f, 100.0f, 0.1f, 1.0f, "%"),
    fxSlider (M::granular, IDs::granularSpray, "Spray", 0.0f, 100.0f, 0.1f, 1.0f, "%"),
    fxSlider (M::granular, IDs::granularDirection, "Direction", 0.0f, 3.0f, 1.0f, 1.0f, ""),
    fxSlider (M::granular, IDs::granularPitch, "Pitch", -24.0f, 24.0f, 0.1f, 1.0f, "st"),
    fxSlider (M::granular, IDs::granularSpread, "Spread", 0.0f, 100.0f, 0.1f, 1.0f, "%"),
    fxSlider (M::granular, IDs::granularFeedback, "Feedback", 0.0f, 100.0f, 0.1f, 1.0f, "%"),
    fxSlider (M::granular, IDs::granularMotionRate, "Motion Rate", 0.0f, 12.0f, 0.01f, 0.55f, "Hz"),
    fxSlider (M::granular, IDs::granularMotionDepth, "Motion Depth", 0.0f, 100.0f, 0.1f, 1.0f, "%"),

    fxSlider (M::stereoWidth, IDs::stereoWidth, "Width", 0.0f, 200.0f, 0.1f, 1.0f, "%"),
    fxSlider (M::stereoWidth, IDs::monoBassHz, "Mono Bass", 0.0f, 500.0f, 1.0f, 0.45f, "Hz"),

    fxChoice (M::filter, IDs::filterType, "Filter Type"),
    fxChoice (M::filter, IDs::filterSlope, "Slope"),
    fxSlider (M::filter, IDs::filterCutoff, "Cutoff", 20.0f, 20000.0f, 1.0f, 0.4f, "Hz"),

    fxSlider (M::eq, IDs::eqLowFc, "Low Freq", 20.0f, 1000.0f, 0.1f, 0.4f, "Hz"),
    fxSlider (M::eq, IDs::eqLowGain, "Low Gain", -60.0f, 12.0f, 0.1f, 1.0f, "dB"),
    fxTableSlider (M::eq, IDs::eqLowQ, "Low Q"),
    fxSlider (M::eq, IDs::eqMidFc, "Mid Freq", 250.0f, 4000.0f, 0.1f, 0.4f, "Hz"),
    fxSlider (M::eq, IDs::eqMidGain, "Mid Gain", -60.0f, 12.0f, 0.1f, 1.0f, "dB"),
    fxTableSlider (M::eq, IDs::eqMidQ, "Mid Q"),
    fxSlider (M::eq, IDs::eqHighFc, "High Freq", 2000.0f, 20000.0f, 0.1f, 0.4f, "Hz"),
    fxSlider (M::eq, IDs::eqHighGain, "High Gain", -60.0f, 12.0f, 0.1f, 1.0f, "dB"),
    fxTableSlider (M::eq, IDs::eqHighQ, "High Q"),

    fxToggle (M::visualEQ, IDs::visualEQEnabled, "Enabled"),

    fxTableSlider (M::chorus, IDs::chorusMix, "Mix"),
    fxSlider (M::chorus, IDs::chorusRate, "Rate", 0.0f, 20.0f, 0.01f, 0.4f, "Hz"),
    fxTableSlider (M::chorus, IDs::chorusDepth, "Depth"),

    fxTableSlider (M::phaser, IDs::phaserMix, "Mix"),
    fxSlider (M::phaser, IDs::phaserRate, "Rate", 0.0f, 20.0f, 0.01f, 0.4f, "Hz"),
    fxTableSlider (M::phaser, IDs::phaserDepth, "Depth"),
    fxTableSlider (M::phaser, IDs::phaserFeedback, "Feedback"),
    fxSlider (M::phaser, IDs::phaserCenterFreq, "Center", 20.0f, 20000.0f, 0.1f, 0.4f, "Hz"),

    fxTableSlider (M::flanger, IDs::flangerMix, "Mix"),
    fxSlider (M::flanger, IDs::flangerRate, "Rate", 0.0f, 20.0f, 0.01f, 0.4f, "Hz"),
    fxTableSlider (M::flanger, IDs::flangerDepth, "Depth"),
    fxTableSlider (M::flanger, IDs::flangerFeedback, "Feedback", "%"),
    fxSlider (M::flanger, IDs::flangerDelay, "Delay", 0.0f, 20.0f, 0.01f, 1.0f, "ms"),

    fxTableSlider (M::tremolo, IDs::tremoloMix, "Mix"),
    fxSlider (M::tremolo, IDs::tremoloRate, "Rate", 0.0f, 20.0f, 0.01f, 0.4f, "Hz"),
    fxTableSlider (M::tremolo, IDs::tremoloDepth, "Depth"),
    fxChoice (M::tremolo, IDs::tremoloWaveform, "Waveform", "Sine|Square|Ramp"),

    fxTableSlider (M::autoPan, IDs::autoPanMix, "Mix"),
    fxSlider (M::autoPan, IDs::autoPanRate, "Rate", 0.0f, 20.0f, 0.01f, 0.4f, "Hz"),
    fxTableSlider (M::autoPan, IDs::autoPanDepth, "Depth"),

    fxTableSlider (M::delay, IDs::delayMix, "Mix"),
    fxSlider (M::delay, IDs::delayTimeMSec, "Time", 0.0f, 3000.0f, 1.0f, 1.0f, "ms"),
    fxTableSlider (M::delay, IDs::delayFeedbackPct, "Feedback"),
    fxToggle (M::delay, IDs::delaySync, "Sync"),
    fxChoice (M::delay, IDs::delayDivision, "Division"),

    fxTableSlider (M::reverb, IDs::reverbMix, "Mix"),
    fxTableSlider (M::reverb, IDs::reverbSize, "Size"),
    fxTableSlider (M::reverb, IDs::reverbDamping, "Damping"),

    fxChoice (M::convolutionReverb, IDs::convReverbIR, "Impulse"),
    fxTableSlider (M::convolutionReverb, IDs::convReverbMix, "Mix"),

    fxSlider (M::masterGain, IDs::gain, "Master Gain", -60.0f, 12.0f, 0.1f, 1.0f, "dB"),
};
// clang-format on

juce::Value fxModuleBinding (juce::ValueTree& preset, const juce::Identifier& property)
{
    // Writes through this value go to the undo manager. Making the binding writes nothing: a
    // missing property reads as void until a row sets it. The false asks for asynchronous change
    // messages, so listeners hear of a change after the current call has returned.
    return preset.getPropertyAsValue (property, KUndoManager::getInstance(), false);
}

/** The granular display row; each press begins the step that the press and its drag write into. */
class FXGranularDisplayRow : public GranularVisualPropertyComponent
{
public:
    // The tree is taken by value, but a ValueTree is a handle: all seven bindings refer to the
    // caller's preset node. The sliders of the same section bind to these properties too, so the
    // display and the sliders edit the same settings.
    FXGranularDisplayRow (juce::ValueTree preset, const juce::String& name)
        : GranularVisualPropertyComponent (
              fxModuleBinding (preset, IDs::granularMix), fxModuleBinding (preset, IDs::granularSizeMs),
              fxModuleBinding (preset, IDs::granularTexture), fxModuleBinding (preset, IDs::granularFreeze),
              fxModuleBinding (preset, IDs::granularDirection),
              fxModuleBinding (preset, IDs::granularMotionRate),
              fxModuleBinding (preset, IDs::granularMotionDepth), name)
    {
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        // Must come before the base handles the press, or a value set by the press itself would
        // join the previous undo step.
        beginUndoTransaction (getName());
        GranularVisualPropertyComponent::mouseDown (e);
    }
};

// Returns a new component that the caller must take over. The header and display cases leave
// without touching spec.property, which is null for them.
juce::PropertyComponent* makeFXModuleRow (const FXModuleRowSpec& spec, juce::ValueTree& preset)
{
    const juce::String name (spec.name);

    switch (spec.kind)
    {
        case RK::header:
            return new SectionHeaderPropertyComponent (name);

        case RK::granularDisplay:
            return new FXGranularDisplayRow (preset, name);

        case RK::toggle:
            // The binding is wrapped under the row's name here and for choices; the slider and the
            // granular display get theirs unwrapped. "On" is the caption of the tick box in both
            // states.
            return new juce::BooleanPropertyComponent (
                PropertyRowUndoStep (name).wrap (fxModuleBinding (preset, *spec.property)), name, "On");

        case RK::choice:
        {
            // "Sine|Square|Ramp" gives three texts with the values 0, 1 and 2, so picking "Ramp"
            // stores 2. Reordering the texts would therefore change the meaning of presets already
            // saved.
            const auto texts = spec.choices != nullptr
                                   ? juce::StringArray::fromTokens (spec.choices, "|", "")
                                   : getParameterChoices (findParameterIndexForId (*spec.property));
            // JUCE's choice row needs exactly one value per text, so the values are counted from
            // the texts.
            juce::Array<juce::var> values;
            for (int i = 0; i < texts.size(); ++i)
                values.add (i);

            // Files may hold the index as a double or as text: the row matches it by number.
            const auto bound = PropertyRowUndoStep (name).wrap (fxModuleBinding (preset, *spec.property));
            return new juce::ChoicePropertyComponent (choiceValueByNumber (bound, values), name, texts,
                                                      values);
        }

        case RK::slider:
        // Shares the slider's code, so that every path returns a row.
        default:
        {
            auto minimum = (double) spec.minimum, maximum = (double) spec.maximum;
            auto step = (double) spec.step, skew = (double) spec.skew;
            // A null suffix becomes an empty text here, and only a table slider fills it in below.
            juce::String suffix (spec.suffix != nullptr ? spec.suffix : "");

            if (spec.tableRange)
            {
                // A table slider needs an id that the parameter table holds, as does a choice
                // without texts, because range, unit and texts are all fetched by this index.
                const auto index = findParameterIndexForId (*spec.property);
                const auto& range = getParameterRange (index);
                minimum = range.start;
                maximum = range.end;
                step = range.interval;
                skew = range.skew;

                // Asks the spec, not the text built above, which is empty for null and "" alike.
                // "Threshold" thus gets the table's unit, while "Ratio" takes the table's range
                // but keeps ":1".
                if (spec.suffix == nullptr)
                    suffix = getParameterUnit (index);
            }

            return new ThumbSliderPropertyComponent (fxModuleBinding (preset, *spec.property), name, minimum,
                                                     maximum, step, skew, false, suffix);
        }
    }
}
} // namespace

// Gives the rows in table order, and an empty array for a module without entries. For drive that
// is seven components: a toggle, the amount slider, the "Distortion" header and four more sliders.
// The caller owns them and normally passes them to a property panel, which takes them over. A
// setting added to the table appears here without further code, provided its entry names the right
// module.
juce::Array<juce::PropertyComponent*> createFXModuleRows (FXModule module, juce::ValueTree preset)
{
    juce::Array<juce::PropertyComponent*> rows;

    for (const auto& spec : fxModuleRows)
        if (spec.module == module)
            rows.add (makeFXModuleRow (spec, preset));

    return rows;
}
