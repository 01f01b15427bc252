/*
 * Turns a control id into the position, from 0 to 1, that the control should show. getControlValue
 * sends Visual EQ and layer ids down paths of their own; other ids are normalised and offered to
 * the preset, effect and processor readers in turn, with values stored in a preset as the last
 * resort before the caller's default. A reader returns false to pass a name on, and writes result
 * only when it returns true. Meter levels and named pictures are served from here as well.
 */
#include "ExportedPluginProcessor.h"

#include "ControlIds.h"
#include "RuntimeFXChain.h"
#include "ShellVisualEQ.h"

#include "Parameters/EmbeddedImageNames.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ParameterTables.h"
#include "Parameters/VisualEQState.h"

#include <cmath>

namespace
{
/** A value kept in percent as a position: above 1 it is percent, at most 1 a fraction already. */
float fractionRule (float x) noexcept { return clamp01 (x > 1.0f ? x / 100.0f : x); }

/** The inverse of the logarithmic 20 Hz .. 20 kHz scale. */
float logFrequencyRule (float f) noexcept
{
    // Limiting first keeps the logarithm away from zero and negative input; a value that is not
    // finite counts as 20 Hz, position 0.
    const float hz = std::isfinite (f) ? juce::jlimit (20.0f, 20000.0f, f) : 20.0f;
    // The 1000 is the ratio 20000 / 20. For 2000 Hz this is log 100 / log 1000, about 0.667.
    return clamp01 (std::log (hz / 20.0f) / std::log (1000.0f));
}

float readFloat (const juce::ValueTree& tree, const juce::Identifier& property, float fallback)
{
    if (! tree.isValid() || ! tree.hasProperty (property))
        return fallback;

    const auto value = (float) tree.getProperty (property);
    // A stored NaN or infinity counts as missing, so it cannot travel through the scaling into a
    // control's position.
    return std::isfinite (value) ? value : fallback;
}

/** A choice's position among its parameter's table choices: 0 for the first, 1 for the last. */
float choicePosition (int choice, const juce::Identifier& property)
{
    // The divisor comes from the parameter table, so adding a choice there moves the positions of
    // the others: choice 1 of 3 is at 0.5, of 5 at 0.25. Fewer than two choices would divide by
    // zero or less, hence the 0.
    const auto count = getParameterChoices (findParameterIndexForId (property)).size();
    return count > 1 ? (float) choice / (float) (count - 1) : 0.0f;
}

// This matches anywhere in the name, so a row testing a short word also catches longer names that
// hold it. The order of the rows in readEffectControlValue depends on this.
bool has (const juce::String& n, const char* word) { return n.contains (word); }
} // namespace

//==============================================================================
float ExportedPluginProcessor::getControlValue (const juce::String& id) const
{
    return getControlValue (id, 0.0f);
}

float ExportedPluginProcessor::getControlValue (const juce::String& id, float defaultValue) const
{
    // The caller's default is made a valid position first: 1.5 becomes 1, while -0.2 and NaN
    // become 0.
    const float fallback =
        std::isfinite (defaultValue) ? (defaultValue < 0.0f ? 0.0f : juce::jmin (defaultValue, 1.0f)) : 0.0f;
    float recorded = 0.0f;

    if (isVisualEQLinkID (id))
    {
        if (readStoredControlValue (workingPreset, id, recorded))
            return recorded;

        const auto& fxState = fxChain.fxState;
        // The default is not used for these ids: with nothing stored and no effect state, the
        // answer is 0.
        return fxState.isValid() ? getVisualEQControlValue (fxState, id) : 0.0f;
    }

    const auto n = normaliseControlId (id);

    if (n == "visualeqenabled")
        return getControlValue ("veq:enabled", defaultValue);

    int layerIndex = -1;
    juce::String parameter;

    if (parseLayerControlId (id, layerIndex, parameter))
    {
        if (readStoredControlValue (workingPreset, id, recorded))
            return recorded;

        juce::ValueTree lookup = workingPreset;

        // Without a working preset the lookup falls back to the current preset, or, when none is
        // selected, to the first one and then to whatever resolvePresetTree finds in the
        // instrument.
        if (! lookup.isValid())
        {
            if (currentPresetIndex >= 0)
                lookup = getPresetTree (currentPresetIndex);
            else if (const auto first = getPresetTree (0); first.isValid())
                lookup = first;
            else
                lookup = resolvePresetTree (instrumentState);
        }

        // ValueTree compares by shared node, not by content, so this skips a second search of the
        // very tree that was just read.
        if (lookup != workingPreset && readStoredControlValue (lookup, id, recorded))
            return recorded;

        float layerValue = 0.0f;
        if (lookup.isValid() && getLayerControlValueFromPreset (lookup, layerIndex, parameter, layerValue))
            return layerValue;

        // A layer id stops here even when nothing was found. Its name could otherwise match one of
        // the substring rows for the global effects.
        return fallback;
    }

    float result = 0.0f;

    // The order sets the precedence: for a name that a reader knows, the reader's value wins and a
    // value stored under the id is never looked at. Stored values serve the names that all three
    // readers refuse.
    if (readPresetControlValue (n, result))
        return result;

    if (readEffectControlValue (n, result))
        return result;

    if (readProcessorControlValue (n, result))
        return result;

    if (readStoredControlValue (workingPreset, id, recorded))
        return recorded;

    if (const auto active = getActivePresetState();
        active != workingPreset && readStoredControlValue (active, id, recorded))
        return recorded;

    return fallback;
}

// Returning true means that the name is known, not that the preset holds the property. With no
// working preset "arpgate" still succeeds, giving its default 2 / 4 = 0.5, and the later sources
// are not asked.
bool ExportedPluginProcessor::readPresetControlValue (const juce::String& n, float& result) const
{
    const auto& p = workingPreset;
    const bool valid = p.isValid();

    // A missing property (or no working preset) reads its property's default.
    auto read = [&p] (const juce::Identifier& property, float defaultValue)
    { return readFloat (p, property, defaultValue); };
    auto done = [&result] (float value)
    {
        result = clamp01 (value);
        return true;
    };

    if (n == "synthenabled")
        return done (valid && (bool) p.getProperty (IDs::synthEnabled, false) ? 1.0f : 0.0f);
    if (n == "synthwaveform")
        return done (read (IDs::synthWaveform, 0.0f) / 3.0f);
    // Both notations are accepted: a stored 50 and a stored 0.5 each give 0.5.
    if (n == "synthpulsewidth")
        return done (fractionRule (read (IDs::synthPulseWidth, 0.5f)));
    // Maps -24 .. 24 onto 0 .. 1, so no detune sits at the centre and +12 gives 36 / 48 = 0.75.
    if (n == "synthdetune")
        return done ((read (IDs::synthDetune, 0.0f) + 24.0f) / 48.0f);
    if (n == "synthunison")
        return done (read (IDs::synthUnison, 0.0f) * 0.25f);
    if (n == "synthspread")
        return done (fractionRule (read (IDs::synthSpread, 0.0f)));
    if (n == "synthphase")
    {
        const float phase = read (IDs::synthPhase, 0.0f);
        // Above 1 the phase is taken as degrees, so 90 gives 0.25; 1 or less is already a fraction
        // of the turn.
        return done (phase > 1.0f ? phase / 360.0f : phase);
    }
    if (n == "synthpan")
    {
        float pan = read (IDs::synthPan, 0.0f);
        // A pan beyond -1 .. 1 is read as percent. For -50 this gives -0.5, and the next line
        // turns that into 0.25; the centre is 0.5.
        pan = juce::jlimit (-1.0f, 1.0f, std::abs (pan) > 1.0f ? pan * 0.01f : pan);
        return done ((pan + 1.0f) * 0.5f);
    }
    if (n == "lfotype")
        return done (read (IDs::lfoType, 0.0f) / 7.0f);
    if (n == "lforouting")
        return done (read (IDs::lfoRouting, 0.0f) / 7.0f);
    if (n == "lforate")
        return done ((read (IDs::lfoRate, 1.0f) - 0.05f) / 19.95f);
    if (n == "lfodepth")
        return done (fractionRule (read (IDs::lfoDepth, 0.0f)));
    if (n == "arpenabled")
        return done (valid && (bool) p.getProperty (IDs::arpEnabled, false) ? 1.0f : 0.0f);
    if (n == "arpmode")
        return done (read (IDs::arpMode, 0.0f) * 0.25f);
    // Covers 0.25 .. 16: the default 1 gives 0.75 / 15.75, about 0.048.
    if (n == "arpspeed")
        return done ((read (IDs::arpSpeed, 1.0f) - 0.25f) / 15.75f);
    // Choice indexes and swing in tenths, the scales the preset keeps them in.
    if (n == "arpoctaves")
        return done (read (IDs::arpOctaves, 1.0f) / 3.0f);
    if (n == "arpgate")
        return done (read (IDs::arpGate, 2.0f) / 4.0f);
    if (n == "arpswing")
        return done (read (IDs::arpSwing, 0.0f) / 10.0f);
    // This has to stay above the "arpstep" prefix test, which would take "arpsteps" for a step
    // name without digits and answer with step 0.
    if (n == "arpsteps")
        return done (read (IDs::arpSteps, 3.0f) / 7.0f);
    if (n == "arppattern")
        return done (read (IDs::arpPattern, 0.0f) / 15.0f);

    if (n.startsWith ("arpstep"))
    {
        const auto rest = n.substring (7);
        int digits = 0;
        while (digits < rest.length() && juce::CharacterFunctions::isDigit (rest[digits]))
            ++digits;

        // No digits means step 0. More than four digits are refused before the conversion, so a
        // long run cannot overflow the int and land in 0 .. 15 by accident. Text after the digits
        // is ignored.
        const int step = digits == 0 ? 0 : (digits > 4 ? -1 : rest.substring (0, digits).getIntValue());

        // Steps use the same -24 .. 24 scale as the detune, so an unset step reads 0.5. A step
        // above 15 is not answered here and goes on to the other readers.
        if (step >= 0 && step <= 15)
            return done ((read (juce::Identifier ("arpStep" + juce::String (step)), 0.0f) + 24.0f) / 48.0f);
    }

    if (n == "arpratesyncmode")
        return done (read (IDs::arpRateSyncMode, 0.0f));
    if (n == "arpratesyncdiv")
        return done (read (IDs::arpRateSyncDiv, 3.0f) / 9.0f);

    if (n == "numberofvoices" || n == "numvoices")
        return done ((read (IDs::numVoices, 16.0f) - 1.0f) / 31.0f);

    return false;
}

// Reads the effect chain's current fields, not the preset tree. The rows are tried from top to
// bottom and most match by substring, so a new row must go above any row whose word its name
// contains.
bool ExportedPluginProcessor::readEffectControlValue (const juce::String& n, float& result) const
{
    const auto& fx = fxChain;
    auto done = [&result] (float value)
    {
        result = clamp01 (value);
        return true;
    };
    auto gain24 = [] (float dB) { return (dB + 24.0f) / 48.0f; };

    if (has (n, "filtertype"))
        return done (choicePosition (fx.filterType, IDs::filterType));
    if (has (n, "filtercutoff") || has (n, "filterfrequency"))
        return done (logFrequencyRule (fx.filterCutoff));
    if (has (n, "filterslope"))
        return done (choicePosition (fx.filterSlope, IDs::filterSlope));
    // Covers 1 .. 2000 ms: 500 gives 499 / 1999, about 0.25.
    if (has (n, "delaytime"))
        return done ((fx.delayTimeMSec - 1.0f) / 1999.0f);
    if (has (n, "delayfeedback"))
        return done (fractionRule (fx.delayFeedbackPct));
    if (has (n, "delaymix"))
        return done (fractionRule (fx.delayMix));
    if (has (n, "delaysync"))
        return done (fx.delaySync ? 1.0f : 0.0f);
    if (has (n, "delaydivision"))
        return done (choicePosition (fx.delayDivision, IDs::delayDivision));
    // Before the reverb rows: "convreverbmix" also contains "reverbmix".
    const bool convolution = has (n, "convolution") && has (n, "reverb");
    if (n == "convreverbir" || (convolution && has (n, "ir")))
        return done (choicePosition (fx.convReverbIR, IDs::convReverbIR));
    if (n == "convreverbmix" || (convolution && has (n, "mix")))
        return done (fractionRule (fx.convReverbMix));
    if (has (n, "reverbsize") || has (n, "reverbtime"))
        return done (fractionRule (fx.reverbSize));
    if (has (n, "reverbdamping"))
        return done (fractionRule (fx.reverbDamping));
    if (has (n, "reverbmix"))
        return done (fractionRule (fx.reverbMix));
    if (has (n, "chorusrate"))
        return done ((fx.chorusRate - 0.05f) / 4.95f);
    if (has (n, "chorusdepth"))
        return done (fractionRule (fx.chorusDepth));
    if (has (n, "chorusmix"))
        return done (fractionRule (fx.chorusMix));
    if (has (n, "phasermix"))
        return done (fractionRule (fx.phaserMix));
    if (has (n, "phaserrate"))
        return done ((fx.phaserRate - 0.05f) / 4.95f);
    if (has (n, "phaserdepth"))
        return done (fractionRule (fx.phaserDepth));
    if (has (n, "phaserfeedback"))
        return done (fractionRule (fx.phaserFeedback));
    if (has (n, "phasercenterfreq"))
        return done (logFrequencyRule (fx.phaserCenterFreq));
    if (n == "eqlowgain")
        return done (gain24 (fx.eqLowGain));
    if (n == "eqmidgain")
        return done (gain24 (fx.eqMidGain));
    if (n == "eqhighgain")
        return done (gain24 (fx.eqHighGain));
    if (n == "eqlowfreq" || n == "eqlowfc")
        return done (logFrequencyRule (fx.eqLowFc));
    if (n == "eqmidfreq" || n == "eqmidfc")
        return done (logFrequencyRule (fx.eqMidFc));
    if (n == "eqhighfreq" || n == "eqhighfc")
        return done (logFrequencyRule (fx.eqHighFc));
    if (n == "eqlowq")
        return done ((fx.eqLowQ - 0.1f) / 9.9f);
    if (n == "eqmidq")
        return done ((fx.eqMidQ - 0.1f) / 9.9f);
    if (n == "eqhighq")
        return done ((fx.eqHighQ - 0.1f) / 9.9f);

    // A name with none of the inner words leaves this block and meets the rows below, so
    // "distortiondrive" ends at the drive row.
    if (has (n, "dist")) // also "distortion"
    {
        if (has (n, "input"))
            return done (gain24 (fx.distInputGain));
        if (has (n, "output"))
            return done (gain24 (fx.distOutputGain));
        if (has (n, "mix") || has (n, "filter"))
            return done (fractionRule (fx.distFilterGain));
    }

    // Covers -60 .. 0, so a threshold of -18 gives 42 / 60 = 0.7.
    if (has (n, "compressorthreshold"))
        return done ((fx.compressorThreshold + 60.0f) / 60.0f);
    if (has (n, "compressorratio"))
        return done ((fx.compressorRatio - 1.0f) / 19.0f);
    if (has (n, "compressorattack"))
        return done ((fx.compressorAttack - 0.1f) / 199.9f);
    if (has (n, "compressorrelease"))
        return done ((fx.compressorRelease - 10.0f) / 990.0f);
    if (has (n, "compressormakeup"))
        return done (fx.compressorMakeup / 24.0f);
    if (has (n, "compressormix"))
        return done (fractionRule (fx.compressorMix));
    // Must come before the plain "drive" row, which would also match "driveonoff" and return the
    // amount instead of the switch.
    if (has (n, "driveonoff"))
        return done (fx.driveOnOff ? 1.0f : 0.0f);
    if (has (n, "drive"))
        return done (RuntimeFXChain::driveAmountPercent (fx.drive) / 100.0f);
    if (has (n, "limiteronoff"))
        return done (fx.limiterOnOff ? 1.0f : 0.0f);

    if (has (n, "bitcrusher"))
    {
        if (has (n, "mix"))
            return done (fractionRule (fx.bitcrusherMix));
        if (has (n, "downsample") || has (n, "sample"))
            return done ((fx.bitcrusherDownsample - 1.0f) / 63.0f);
        // "bitcrusher" itself contains "bit", so that word alone would match every name in this
        // block; the test needs "bits" at the end or "bitdepth".
        if (n.endsWith ("bits") || has (n, "bitdepth"))
            return done ((fx.bitcrusherBits - 1.0f) / 15.0f);
    }

    if (has (n, "ringmod"))
    {
        if (has (n, "mix"))
            return done (fractionRule (fx.ringModMix));
        if (has (n, "freq"))
            return done ((fx.ringModFrequency - 0.1f) / 4999.9f);
        if (has (n, "depth"))
            return done (fractionRule (fx.ringModDepth));
    }

    if (n == "stereowidth" || (has (n, "stereo") && has (n, "width")))
        return done (fx.stereoWidth / 200.0f);
    if (has (n, "monobass"))
        return done (fx.monoBassHz / 500.0f);

    if (has (n, "shimmer"))
    {
        if (has (n, "mix"))
            return done (fractionRule (fx.shimmerMix));
        if (has (n, "size"))
            return done (fractionRule (fx.shimmerSize));
        if (has (n, "feedback"))
            return done (fractionRule (fx.shimmerFeedback));
    }

    // These two names lack the word "granular" and would miss the block below, so they have their
    // own row. Size covers 8 .. 640: 324 gives 316 / 632 = 0.5.
    if (n == "grainsize" || n == "grainsizems")
        return done ((fx.granularSizeMs - 8.0f) / 632.0f);

    if (has (n, "granular"))
    {
        if (has (n, "mix"))
            return done (fractionRule (fx.granularMix));
        if (has (n, "size") || has (n, "grain"))
            return done ((fx.granularSizeMs - 8.0f) / 632.0f);
        if (has (n, "texture"))
            return done (fractionRule (fx.granularTexture));
        if (has (n, "freeze"))
            return done (fractionRule (fx.granularFreeze));
        if (has (n, "density"))
            return done (fractionRule (fx.granularDensity));
        if (has (n, "spray"))
            return done (fractionRule (fx.granularSpray));
        if (has (n, "direction"))
            return done ((float) fx.granularDirection / 3.0f);
        if (has (n, "pitch"))
            return done (gain24 (fx.granularPitch));
        if (has (n, "spread"))
            return done (fractionRule (fx.granularSpread));
        if (has (n, "feedback"))
            return done (fractionRule (fx.granularFeedback));
        if (has (n, "motion") && has (n, "rate"))
            return done (fx.granularMotionRate / 12.0f);
        if (has (n, "motion") && has (n, "depth"))
            return done (fractionRule (fx.granularMotionDepth));
    }

    return false;
}

bool ExportedPluginProcessor::readProcessorControlValue (const juce::String& n, float& result) const
{
    // Covers 0.001 .. 10 seconds in a straight line, so short times crowd near 0: 0.1 s gives
    // about 0.0099.
    auto envelopeTime = [] (float seconds) { return clamp01 ((seconds - 0.001f) / 9.999f); };

    if (n == "attack")
    {
        result = envelopeTime (envelopeAttack.load());
        return true;
    }
    if (n == "decay")
    {
        result = envelopeTime (envelopeDecay.load());
        return true;
    }
    if (n == "release")
    {
        result = envelopeTime (envelopeRelease.load());
        return true;
    }
    if (n == "sustain")
    {
        // Sustain is a level, not a time, so it skips the envelopeTime scaling.
        result = envelopeSustain.load();
        return true;
    }

    if (n == "synthmode" || n == "voicemode" || has (n, "monopoly"))
    {
        // Modes 0, 1 and 2 become 0, 0.5 and 1. A preset that names no mode is loaded as 1 and so
        // shows at the middle.
        result = clamp01 ((float) synthMode.load() * 0.5f);
        return true;
    }

    if (n == "glidetime" || n == "glide" || has (n, "portamento"))
    {
        result = clamp01 (glideTime.load() / 5.0f);
        return true;
    }

    // Whole-name tests keep names such as "eqlowgain" out. 0 dB is the centre of the -24 .. 24
    // span, 0.5.
    if (n == "mastergaindb" || n == "mastergain" || n == "gain")
    {
        result = clamp01 ((fxChain.getMasterGainDb() + 24.0f) / 48.0f);
        return true;
    }

    return false;
}

//==============================================================================
float ExportedPluginProcessor::getOutputMeterLevel (const juce::String& sourceName) const noexcept
{
    // Only the exact text "R Out" selects the right channel; any other source name, even an empty
    // one, reads the left.
    return sourceName == "R Out" ? outputLevelRight.load() : outputLevelLeft.load();
}

namespace
{
// Reduces a name to a form that ignores case, spaces and punctuation: "Knob Big.PNG" loses what
// follows its last dot and becomes "knobbig".
juce::String sanitiseImageKey (const juce::String& text)
{
    const int dot = text.lastIndexOfChar ('.');
    const auto stem = dot >= 0 ? text.substring (0, dot) : text;
    return stem.toLowerCase().retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789_");
}
} // namespace

// Returns a pointer into namedImages, or null when no pass matches. The loose pass comes last, so
// it is reached only when the exact name, the embedded key and the name without extension have all
// failed.
const NamedImage* ExportedPluginProcessor::findImage (const juce::String& name) const
{
    if (name.isEmpty())
        return nullptr;

    for (auto* entry : namedImages)
        if (entry != nullptr && entry->name == name)
            return entry;

    // Images whose names are no XML names are embedded under a key made from the name.
    if (const auto key = getEmbeddedImageKey (name); key != name)
        for (auto* entry : namedImages)
            if (entry != nullptr && entry->name == key)
                return entry;

    const int dot = name.lastIndexOfChar ('.');
    const auto base = dot >= 0 ? name.substring (0, dot) : name;

    if (base.isNotEmpty())
        for (auto* entry : namedImages)
            if (entry != nullptr && entry->name == base)
                return entry;

    const auto key1 = sanitiseImageKey (name);
    const auto key2 = base.isNotEmpty() ? sanitiseImageKey (base) : key1;

    for (auto* entry : namedImages)
    {
        if (entry == nullptr)
            continue;

        const auto k = sanitiseImageKey (entry->name);

        // Among several loose matches the one added first wins, not the closest: a wanted "knob"
        // takes "knobsmall" if that stands before "bigknob".
        if (k == key1 || k == key2 || k.endsWith (key1) || k.endsWith (key2) || k.contains (key1) ||
            k.contains (key2))
            return entry;
    }

    return nullptr;
}
