/*
 * Turns one control message, an id and a float, into a change of the sound and of the stored
 * preset. setControlValue first offers the message to the drum, visual EQ and sampler handlers;
 * what they leave is normalised and resolved to one canonical id. applyEngineControl then converts
 * the value and hands it to fxChain or to the processor's own envelope, glide and mode values, and
 * writeBackControl copies the outcome into workingPreset. That order matters, because the
 * write-back reads most settings from where the first step put them. Settings that live outside
 * the effects chain take effect when the preset is applied again at the end.
 */
#include "ExportedPluginProcessor.h"
#include "ShellFlavour.h"

#include "ControlIds.h"
#include "RuntimeFXChain.h"
#include "ShellVisualEQ.h"

#include "Parameters/Identifiers.h"
#include "Parameters/VisualEQState.h"

#include <cmath>

namespace
{
// Holds a position to the ends of the control's travel, so that -0.2 acts as 0. The conversions
// call it on their position branch; values above 1 take the other branch and never get here.
float limitToUnit (float v) noexcept { return juce::jlimit (0.0f, 1.0f, v); }

// The conversions: a value of at most 1 is a control position, a larger one is already in the
// setting's own unit.
float toFrequency (float v) noexcept { return v <= 1.0f ? 20.0f * std::pow (1000.0f, limitToUnit (v)) : v; }
// The middle of the travel is zero: 0 gives -24, 0.5 gives 0, 0.75 gives 12 and 1 gives 24.
// Anything below 0 counts as the bottom of the travel, so -6 gives -24 and not -6. A value above 1
// is returned as it came, with no upper limit here.
float toPlusMinus24 (float v) noexcept
{
    return v <= 1.0f ? (v < 0.0f ? -24.0f : limitToUnit (v) * 48.0f - 24.0f) : v;
}
// 0.25 gives 25 and 1 gives 100, while 40 stays 40. Unlike its neighbours it does not limit a
// position, so -0.1 gives -10.
float toPercent (float v) noexcept { return v <= 1.0f ? v * 100.0f : v; }
// offset is the setting at position 0 and offset + span the one at position 1. The delay time uses
// 1999 and 1: 0 gives 1, 0.5 gives 1000.5 and 1 gives 2000. The compressor threshold uses 60 and
// -60, so 0.5 gives -30. Exactly 1 is still a position, the top one, and never means one unit of
// the setting.
float toSpan (float v, float span, float offset) noexcept
{
    return v <= 1.0f ? limitToUnit (v) * span + offset : v;
}
// The middle counts as off: 0.5 gives false and 0.51 gives true. Values above 1 are on, negative
// ones off.
bool toSwitch (float v) noexcept { return v > 0.5f; }

/** A whole stage index: round(max × v) for a position (halves away from zero), else v truncated. */
int toStageIndex (float v, int maxIndex) noexcept
{
    // With maxIndex 2, 0.24 gives 0.48 and so index 0, 0.25 gives 0.5 and so 1, and 0.75 gives 1.5
    // and so 2. A value of 1 is the last index, not index 1.
    if (v <= 1.0f)
        return juce::jlimit (0, maxIndex, (int) std::round ((float) maxIndex * v));

    // Only values above 1 arrive here, and 2.9 becomes 2. The wide limit is there for the cast:
    // converting a float that does not fit in an int is undefined. It does not hold the result to
    // maxIndex, so a caller can get back an index above it.
    return (int) juce::jlimit (-1.0e9f, 1.0e9f, v);
}

// The comparison is case sensitive and every word passed in this file is lower case, so n has to
// be normalised before it is searched.
bool idHas (const juce::String& n, const char* word) { return n.contains (word); }

/** The step number of an "arpstep" id: the digits after its first seven characters (0 when none);
    -1 when the number is beyond any step. */
int arpStepNumber (const juce::String& n)
{
    // Seven is the length of "arpstep". The caller gets here only through the canonical id
    // "arpstep", which is given only to ids that start with it, so the cut falls right before the
    // number.
    const auto rest = n.substring (7);
    int digits = 0;
    while (digits < rest.length() && juce::CharacterFunctions::isDigit (rest[digits]))
        ++digits;

    // "arpstep" followed directly by something other than a digit also ends here and counts as
    // step 0.
    if (digits == 0)
        return 0;

    // Digits after the first other character are ignored: "arpstep12x3" gives 12. The length is
    // checked before the conversion, so a long run of digits such as "arpstep99999999999" gives -1
    // and never reaches an int that could not hold it.
    const auto number = rest.substring (0, digits);
    return number.length() > 4 ? -1 : number.getIntValue();
}

/** The exact id that the normalised id acts as, or empty when the shell does not know it. */
juce::String resolveEngineControlId (const juce::String& n)
{
    // Built once, at the first call. The compressor, EQ and LFO ids have no word test of their own
    // further down, so their spelling here is what makes them known. A new id also needs a branch
    // in applyEngineControl or writeBackControl, otherwise it resolves but moves nothing.
    static const juce::StringArray exactIds{ "filtercutoff",
                                             "filtertype",
                                             "filterslope",
                                             "delaymix",
                                             "delaytimemsec",
                                             "delayfeedbackpct",
                                             "delaysync",
                                             "delaydivision",
                                             "reverbmix",
                                             "reverbsize",
                                             "reverbdamping",
                                             "chorusmix",
                                             "chorusrate",
                                             "chorusdepth",
                                             "phasermix",
                                             "phaserrate",
                                             "phaserdepth",
                                             "phaserfeedback",
                                             "phasercenterfreq",
                                             "phasercenterfrequency",
                                             "eqlowgain",
                                             "eqmidgain",
                                             "eqhighgain",
                                             "eqlowfc",
                                             "eqmidfc",
                                             "eqhighfc",
                                             "eqlowq",
                                             "eqmidq",
                                             "eqhighq",
                                             "distinputgain",
                                             "distoutputgain",
                                             "distfiltergain",
                                             "compressorthreshold",
                                             "compressorknee",
                                             "compressorratio",
                                             "compressorattack",
                                             "compressorrelease",
                                             "compressormakeup",
                                             "compressormix",
                                             "drive",
                                             "driveonoff",
                                             "convreverbir",
                                             "convolutionreverbird",
                                             "convolutionreverbir",
                                             "convreverbmix",
                                             "convolutionreverbmix",
                                             "limiteronoff",
                                             "bitcrushermix",
                                             "bitcrusherbits",
                                             "bitcrusherdownsample",
                                             "ringmodmix",
                                             "ringmodfrequency",
                                             "ringmoddepth",
                                             "stereowidth",
                                             "monobasshz",
                                             "shimmermix",
                                             "shimmersize",
                                             "shimmerfeedback",
                                             "granularmix",
                                             "granularsizems",
                                             "grainsize",
                                             "grainsizems",
                                             "granulartexture",
                                             "granularfreeze",
                                             "granulardensity",
                                             "granularspray",
                                             "granulardirection",
                                             "granularpitch",
                                             "granularspread",
                                             "granularfeedback",
                                             "granularmotionrate",
                                             "granularmotiondepth",
                                             "attack",
                                             "decay",
                                             "release",
                                             "sustain",
                                             "synthenabled",
                                             "synthwaveform",
                                             "synthpulsewidth",
                                             "synthdetune",
                                             "synthunison",
                                             "synthspread",
                                             "synthphase",
                                             "synthpan",
                                             "lfotype",
                                             "lforate",
                                             "lfodepth",
                                             "lforouting",
                                             "arpenabled",
                                             "arpmode",
                                             "arpspeed",
                                             "arpoctaves",
                                             "arpgate",
                                             "arpswing",
                                             "arpsteps",
                                             "arppattern",
                                             "numberofvoices",
                                             "numvoices",
                                             "arpratesyncmode",
                                             "arpratesyncdiv",
                                             "synthmode",
                                             "voicemode",
                                             "glidetime",
                                             "glide",
                                             "mastergaindb",
                                             "mastergain",
                                             "gain" };

    // Empty in, empty out: the caller treats that like any other id it cannot resolve.
    if (n.isEmpty())
        return {};

    // The whole id has to be tried before the words in it. "convreverbmix" contains both "reverb"
    // and "mix" and would otherwise end as "reverbmix", and "arpsteps", the step count, would be
    // taken for a single step by the prefix test.
    if (exactIds.contains (n))
    {
        // Aliases act as the first id of their row.
        if (n == "phasercenterfrequency")
            return "phasercenterfreq";
        if (n == "convolutionreverbird" || n == "convolutionreverbir")
            return "convreverbir";
        if (n == "convolutionreverbmix")
            return "convreverbmix";
        // Neither spelling contains "granular", so the word pairs below could not find them; they
        // are known only through the list.
        if (n == "grainsize" || n == "grainsizems")
            return "granularsizems";
        if (n == "voicemode")
            return "synthmode";
        if (n == "numvoices")
            return "numberofvoices";
        if (n == "glide")
            return "glidetime";
        // "gain" is matched as a whole id only. As a word to search for it would also catch the EQ
        // and distortion gains.
        if (n == "mastergain" || n == "gain")
            return "mastergaindb";
        return n;
    }

    // The step number is dropped here, so all steps share one canonical id. That is why the
    // normalised id travels along to writeBackControl, which reads the number from it.
    if (n.startsWith ("arpstep"))
        return "arpstep";
    // This word and the next two count wherever they stand in the id, and are tried before the
    // word pairs: "portamentotime" gives "glidetime" whatever else it contains.
    if (idHas (n, "monopoly"))
        return "synthmode";
    if (idHas (n, "portamento"))
        return "glidetime";
    // This id is not in the exact list, so even its plain spelling is recognised here.
    if (idHas (n, "pitchbendrange"))
        return "pitchbendrange";

    // Word pairs, in their order.
    if (idHas (n, "delay"))
    {
        // Inside a family the first matching word decides, so an id with both "mix" and "time"
        // moves the mix. Reordering these tests changes which setting such ids reach. When no
        // second word matches, the search goes on with the families below instead of giving up.
        if (idHas (n, "mix"))
            return "delaymix";
        if (idHas (n, "time") || idHas (n, "rate"))
            return "delaytimemsec";
        if (idHas (n, "feedback"))
            return "delayfeedbackpct";
        if (idHas (n, "sync"))
            return "delaysync";
        if (idHas (n, "division"))
            return "delaydivision";
    }

    if (idHas (n, "dist"))
    {
        if (idHas (n, "input"))
            return "distinputgain";
        if (idHas (n, "output"))
            return "distoutputgain";
        // A distortion "mix" has no setting of its own here: it moves the filter gain, which
        // applyEngineControl treats as a percentage.
        if (idHas (n, "mix") || idHas (n, "filter"))
            return "distfiltergain";
    }

    if (idHas (n, "reverb"))
    {
        if (idHas (n, "mix"))
            return "reverbmix";
        // "time" is an alias for the size, so "reverbtime" moves the same setting as "reverbsize".
        if (idHas (n, "size") || idHas (n, "time"))
            return "reverbsize";
        if (idHas (n, "damp"))
            return "reverbdamping";
    }

    if (idHas (n, "chorus"))
    {
        if (idHas (n, "mix"))
            return "chorusmix";
        if (idHas (n, "rate"))
            return "chorusrate";
        if (idHas (n, "depth"))
            return "chorusdepth";
    }

    if (idHas (n, "phaser"))
    {
        if (idHas (n, "mix"))
            return "phasermix";
        if (idHas (n, "rate"))
            return "phaserrate";
        if (idHas (n, "depth"))
            return "phaserdepth";
        // The short form covers both "feed" and "feedback".
        if (idHas (n, "feed"))
            return "phaserfeedback";
        if (idHas (n, "center"))
            return "phasercenterfreq";
    }

    if (idHas (n, "convolution") && idHas (n, "reverb"))
    {
        if (idHas (n, "ir"))
            return "convreverbir";
        if (idHas (n, "mix"))
            return "convreverbmix";
    }

    if (idHas (n, "bitcrusher"))
    {
        if (idHas (n, "mix"))
            return "bitcrushermix";
        if (idHas (n, "downsample") || idHas (n, "sample"))
            return "bitcrusherdownsample";
        if (n.endsWith ("bits") || idHas (n, "bitdepth"))
            return "bitcrusherbits";
    }

    if (idHas (n, "ringmod"))
    {
        if (idHas (n, "mix"))
            return "ringmodmix";
        if (idHas (n, "freq"))
            return "ringmodfrequency";
        if (idHas (n, "depth"))
            return "ringmoddepth";
    }

    // The second test lets the two words stand apart, as in "stereoimagewidth".
    if (idHas (n, "stereowidth") || (idHas (n, "stereo") && idHas (n, "width")))
        return "stereowidth";
    if (idHas (n, "monobass"))
        return "monobasshz";

    if (idHas (n, "shimmer"))
    {
        if (idHas (n, "mix"))
            return "shimmermix";
        if (idHas (n, "size"))
            return "shimmersize";
        if (idHas (n, "feedback"))
            return "shimmerfeedback";
    }

    if (idHas (n, "granular"))
    {
        if (idHas (n, "mix"))
            return "granularmix";
        if (idHas (n, "sizems") || idHas (n, "grainsize") || idHas (n, "size"))
            return "granularsizems";
        if (idHas (n, "texture"))
            return "granulartexture";
        if (idHas (n, "freeze"))
            return "granularfreeze";
        if (idHas (n, "density"))
            return "granulardensity";
        if (idHas (n, "spray"))
            return "granularspray";
        if (idHas (n, "direction"))
            return "granulardirection";
        if (idHas (n, "pitch"))
            return "granularpitch";
        if (idHas (n, "spread"))
            return "granularspread";
        if (idHas (n, "feedback"))
            return "granularfeedback";
        // Motion needs a second word to tell rate from depth. An id with "granular" and "motion"
        // alone matches nothing and comes back empty.
        if (idHas (n, "motion") && idHas (n, "rate"))
            return "granularmotionrate";
        if (idHas (n, "motion") && idHas (n, "depth"))
            return "granularmotiondepth";
    }

    // Empty is the signal for an unknown id: setControlValue then stores the control's position
    // and touches no setting.
    return {};
}

/** Whether the property an engine id writes back is one the preset applier reads; the chain's
    own settings (all but the filter and the drive amount) reach the sound through their setters. */
bool reachesPresetApplier (const juce::String& c)
{
    // These are compared with canonical ids, not with what the host or interface sent, so aliases
    // need no entry. A new family of chain effects belongs in this list; without it each move of
    // its controls would also apply the whole synth and arpeggiator preset again.
    static const juce::StringArray chainPrefixes{ "delay",       "reverb",   "chorus",     "phaser",
                                                  "eq",          "dist",     "compressor", "driveonoff",
                                                  "convreverb",  "limiter",  "bitcrusher", "ringmod",
                                                  "stereowidth", "monobass", "shimmer",    "granular" };
    // The id must begin with the entry, not the other way round. "driveonoff" is therefore stopped
    // by its own entry, while the shorter "drive" passes and returns true.
    for (const auto& prefix : chainPrefixes)
        if (c.startsWith (prefix))
            return false;

    return true;
}

} // namespace

//==============================================================================
void ExportedPluginProcessor::setControlValue (const juce::String& id, float value)
{
    // A value that is no number changes nothing: no setting has a meaning for it.
    if (! std::isfinite (value))
        return;

    // Drum ids (transport, steps, ratchets) are claimed before everything else.
    if (handleDrumControl (id, value))
        return;

    // The test takes the id as it was sent, before normaliseControlId has changed its spelling.
    if (isVisualEQLinkID (id))
    {
        setVisualEQControlValue (id, value);
        return;
    }

    const auto n = normaliseControlId (id);

    // The parameter table's own id for the visual EQ's switch.
    if (n == "visualeqenabled")
    {
        // Sent on under the link id so that the switch follows the same path as the other visual
        // EQ values and reaches both the chain's state and the preset.
        setVisualEQControlValue ("veq:enabled", value);
        return;
    }

    // A true result means that a sampler layer has claimed the id, and nothing below may handle
    // the message a second time.
    if (updateSamplerLayerControlValue (id, value))
        return;

    // Only a position is stored under the control's own id. With a cutoff of 0.5 the preset keeps
    // 0.5 here and about 632.5 later as the setting; with a cutoff of 800 this step is skipped and
    // only the setting is written.
    if (value >= 0.0f && value <= 1.0f)
    {
        ensureWorkingPreset();
        storeControlValue (workingPreset, id, value);
    }

    // From here on the canonical id chooses the setting. n is still passed along, because it holds
    // the step number that "arpstep" has lost.
    const auto canonical = resolveEngineControlId (n);

    if (canonical.isEmpty())
    {
        // Unknown to the shell: only the control's own position is kept.
        if (! workingPreset.isValid())
            if (const auto active = getActivePresetState(); active.isValid())
                workingPreset = active.createCopy();

        // Here the value is kept whatever its size, unlike the step above that takes only 0 to 1.
        // The preset made just before is a copy, since a ValueTree is a shared handle and writing
        // through the active one would change the active preset itself.
        storeControlValue (workingPreset, id, value);
        return;
    }

    // Has to run before the write-back, which reads the chain's fields and the envelope values
    // back instead of converting the value again.
    applyEngineControl (canonical, n, value);

    // Needed again although a position has already asked for it: a value outside 0 to 1 skipped
    // that step and may be the first message to need a working preset. If there is still none, the
    // sound has changed but there is nothing to record it in.
    ensureWorkingPreset();
    if (! workingPreset.isValid())
        return;

    writeBackControl (canonical, n, value);

    // The three-band EQ also moves its bands of the visual EQ, never its on switch.
    if (mirrorLegacyEQControl (workingPreset, canonical, value))
        ++stateChangeCounter;

    // Comes last, so that the preset being applied already contains the new value. For the synth,
    // LFO and arpeggiator ids this is the step that makes them heard, as applyEngineControl has no
    // branch for them.
    if (reachesPresetApplier (canonical))
        reapplyWorkingPreset();
}

// Writes one visual EQ value to two trees: the chain's own state, which is what sounds, and the
// working preset, which is what is kept. Both go through applyVisualEQLinkValue, so the two read
// the id and the value in the same way.
void ExportedPluginProcessor::setVisualEQControlValue (const juce::String& id, float value)
{
    // The state is created on demand, so a value that arrives before the chain has any state still
    // has a tree to land in.
    if (! fxChain.fxState.isValid())
        fxChain.fxState = juce::ValueTree (IDs::PRESET);

    // The chain is synchronised only when its tree accepted the value; a refused one leaves the
    // running EQ alone.
    if (applyVisualEQLinkValue (fxChain.fxState, id, value))
        fxChain.syncVisualEQ();

    ensureWorkingPreset();

    // If the preset refuses the value as a visual EQ setting, it is stored as a plain control
    // value so that it is not lost. Without a valid preset neither write is tried.
    if (workingPreset.isValid() && ! applyVisualEQLinkValue (workingPreset, id, value))
        storeControlValue (workingPreset, id, value);

    ++stateChangeCounter;
}

// Expects a valid workingPreset and does not check for one: setControlValue has already returned
// when there is none.
void ExportedPluginProcessor::reapplyWorkingPreset()
{
    // The effect has no sound layers or arpeggiator to follow the stored value.
    if (isEffectShell())
        return;

    // The applier publishes the voices' settings; the block takes them up at its start.
    ensureSynthSound (workingPreset);
    applySynthAndArpSettings (workingPreset);
}

// Converts v to the unit of the setting named by c and hands it over; at most one branch runs. The
// conversion is chosen per setting, so its arguments define the range of the control: 4.95 and
// 0.05 make a chorus rate of 0.05 to 5, and a stereo width position of 0.5 becomes 100. An id
// without a branch passes through with no effect.
void ExportedPluginProcessor::applyEngineControl (const juce::String& c, const juce::String& n, float v)
{
    auto& fx = fxChain;

    // The three filter settings share a branch because each of them ends in the same refresh of
    // the filter stage.
    if (c == "filtercutoff" || c == "filtertype" || c == "filterslope")
    {
        // The cutoff runs over three decades: position 0 gives 20, 0.5 about 632.5 and 1 gives
        // 20000. Type and slope are whole indexes, 0 to 2 and 0 to 3 when sent as positions.
        if (c == "filtercutoff")
            fx.filterCutoff = toFrequency (v);
        else if (c == "filtertype")
            fx.filterType = toStageIndex (v, 2);
        else
            fx.filterSlope = toStageIndex (v, 3);

        fx.filterStage.type = fx.filterType;
        // Only the stage's copy is limited. If 30000 is sent, the stage runs at 20000 while
        // fx.filterCutoff keeps 30000, and that is the number writeBackControl stores.
        fx.filterStage.cutoff = juce::jlimit (20.0f, 20000.0f, fx.filterCutoff);
        fx.filterStage.slope = fx.filterSlope;
        // Must follow the three assignments, as the coefficients are to be worked out from the new
        // values.
        fx.updateFilterCoefficients();
    }
    else if (c == "delaymix")
        fx.setDelayMix (toPercent (v));
    else if (c == "delaytimemsec")
        fx.setDelayTime (toSpan (v, 1999.0f, 1.0f));
    else if (c == "delayfeedbackpct")
        fx.setDelayFeedback (toPercent (v));
    else if (c == "delaysync")
    {
        // The switch is written straight to its field, so the delay time has to be updated right
        // after it and not before.
        fx.delaySync = toSwitch (v);
        fx.updateDelayTime();
    }
    else if (c == "delaydivision")
        fx.setDelayDivision (toChoiceIndex (v, 14));
    else if (c == "reverbmix")
        fx.setReverbMix (toPercent (v));
    else if (c == "reverbsize")
        fx.setReverbSize (toPercent (v));
    else if (c == "reverbdamping")
        fx.setReverbDamping (toPercent (v));
    else if (c == "chorusmix")
        fx.setChorusMix (toPercent (v));
    else if (c == "chorusrate")
        fx.setChorusRate (toSpan (v, 4.95f, 0.05f));
    else if (c == "chorusdepth")
        fx.setChorusDepth (toPercent (v));
    else if (c == "phasermix")
        fx.setPhaserMix (toPercent (v));
    else if (c == "phaserrate")
        fx.setPhaserRate (toSpan (v, 4.95f, 0.05f));
    else if (c == "phaserdepth")
        fx.setPhaserDepth (toPercent (v));
    else if (c == "phaserfeedback")
        fx.setPhaserFeedback (toPercent (v));
    else if (c == "phasercenterfreq")
        fx.setPhaserCenterFrequency (toFrequency (v));
    else if (c == "eqlowgain" || c == "eqmidgain" || c == "eqhighgain" || c == "eqlowfc")
    {
        // These four write their field directly, so the coefficients must be refreshed below. The
        // other EQ settings go through setters of the chain.
        if (c == "eqlowgain")
            fx.eqLowGain = toPlusMinus24 (v);
        else if (c == "eqmidgain")
            fx.eqMidGain = toPlusMinus24 (v);
        else if (c == "eqhighgain")
            fx.eqHighGain = toPlusMinus24 (v);
        else
            fx.eqLowFc = toFrequency (v);

        // Takes all three bands at once; the values that did not change are passed from their
        // current fields.
        fx.updateEQCoefficients (fx.eqLowFc, fx.eqLowGain, fx.eqLowQ, fx.eqMidFc, fx.eqMidGain, fx.eqMidQ,
                                 fx.eqHighFc, fx.eqHighGain, fx.eqHighQ);
    }
    else if (c == "eqmidfc")
        fx.setEQMidFrequency (toFrequency (v));
    else if (c == "eqhighfc")
        fx.setEQHighFrequency (toFrequency (v));
    else if (c == "eqlowq")
        fx.setEQLowQ (toSpan (v, 9.9f, 0.1f));
    else if (c == "eqmidq")
        fx.setEQMidQ (toSpan (v, 9.9f, 0.1f));
    else if (c == "eqhighq")
        fx.setEQHighQ (toSpan (v, 9.9f, 0.1f));
    else if (c == "distinputgain")
        fx.setDistortionInputGain (toPlusMinus24 (v));
    else if (c == "distoutputgain")
        fx.setDistortionOutputGain (toPlusMinus24 (v));
    else if (c == "distfiltergain")
        fx.setDistortionFilterGain (toPercent (v));
    else if (c == "compressorthreshold")
        fx.setCompressorThreshold (toSpan (v, 60.0f, -60.0f));
    else if (c == "compressorknee")
        fx.setCompressorKnee (toSpan (v, 20.0f, 0.0f));
    else if (c == "compressorratio")
        fx.setCompressorRatio (toSpan (v, 19.0f, 1.0f));
    else if (c == "compressorattack")
        fx.setCompressorAttack (toSpan (v, 199.9f, 0.1f));
    else if (c == "compressorrelease")
        fx.setCompressorRelease (toSpan (v, 990.0f, 10.0f));
    else if (c == "compressormakeup")
        fx.setCompressorMakeup (v <= 1.0f ? (v < 0.0f ? 0.0f : juce::jmin (v, 1.0f) * 24.0f) : v);
    else if (c == "compressormix")
        fx.setCompressorMix (toPercent (v));
    else if (c == "drive")
        fx.setDrive (toSpan (v, RuntimeFXChain::maxStoredDrive, 0.0f));
    else if (c == "driveonoff")
        fx.setDriveOnOff (toSwitch (v));
    else if (c == "convreverbir")
    {
        // A position is spread over indexes 0 to 4 and a larger value is the index itself,
        // rounded: 0.3 gives 1.2 and so 1, 2.5 gives 3, and 7 is held to 4. Index 1 has to be sent
        // as 0.25, because 1 is the top position and gives 4. The inner limit keeps the cast to
        // int within range for very large values.
        fx.convReverbIR =
            juce::jlimit (0, 4, (int) std::round (juce::jlimit (-10.0f, 10.0f, v <= 1.0f ? 4.0f * v : v)));
        // The impulse choice and the mix are set by one call, so each of the two branches passes
        // the other's current value with its own.
        fx.setConvolutionReverb (fx.convReverbIR, fx.convReverbMix);
    }
    else if (c == "convreverbmix")
    {
        fx.convReverbMix = toPercent (v);
        fx.setConvolutionReverb (fx.convReverbIR, fx.convReverbMix);
    }
    else if (c == "limiteronoff")
        fx.setLimiterOnOff (toSwitch (v));
    else if (c == "bitcrushermix")
        fx.setBitcrusherMix (toPercent (v));
    else if (c == "bitcrusherbits")
        fx.setBitcrusherBits (toSpan (v, 15.0f, 1.0f));
    else if (c == "bitcrusherdownsample")
        fx.setBitcrusherDownsample (toSpan (v, 63.0f, 1.0f));
    else if (c == "ringmodmix")
        fx.setRingModMix (toPercent (v));
    else if (c == "ringmodfrequency")
        fx.setRingModFrequency (toSpan (v, 4999.9f, 0.1f));
    else if (c == "ringmoddepth")
        fx.setRingModDepth (toPercent (v));
    else if (c == "stereowidth")
        fx.setStereoWidth (v <= 1.0f ? v * 200.0f : v);
    else if (c == "monobasshz")
        fx.setMonoBassHz (toSpan (v, 500.0f, 0.0f));
    else if (c == "shimmermix")
        fx.setShimmerMix (toPercent (v));
    else if (c == "shimmersize")
        fx.setShimmerSize (toPercent (v));
    else if (c == "shimmerfeedback")
        fx.setShimmerFeedback (toPercent (v));
    else if (c == "granularmix")
        fx.setGranularMix (toPercent (v));
    else if (c == "granularsizems")
        fx.setGranularSize (toSpan (v, 632.0f, 8.0f));
    else if (c == "granulartexture")
        fx.setGranularTexture (toPercent (v));
    else if (c == "granularfreeze")
        fx.setGranularFreeze (toPercent (v));
    else if (c == "granulardensity")
        fx.setGranularDensity (toPercent (v));
    else if (c == "granularspray")
        fx.setGranularSpray (toPercent (v));
    else if (c == "granulardirection")
        fx.setGranularDirection (toChoiceIndex (v, 3));
    else if (c == "granularpitch")
        fx.setGranularPitch (toPlusMinus24 (v));
    else if (c == "granularspread")
        fx.setGranularSpread (toPercent (v));
    else if (c == "granularfeedback")
        fx.setGranularFeedback (toPercent (v));
    else if (c == "granularmotionrate")
        fx.setGranularMotionRate (toSpan (v, 12.0f, 0.0f));
    else if (c == "granularmotiondepth")
        fx.setGranularMotionDepth (toPercent (v));
    else if (c == "attack")
        envelopeAttack.exchange (toSpan (v, 9.999f, 0.001f));
    else if (c == "decay")
        envelopeDecay.exchange (toSpan (v, 9.999f, 0.001f));
    else if (c == "release")
        envelopeRelease.exchange (toSpan (v, 9.999f, 0.001f));
    else if (c == "sustain")
        envelopeSustain.exchange (v < 0.0f ? 0.0f : juce::jmin (v, 1.0f));
    else if (c == "synthmode")
    {
        // The new mode is not compared with the old one, so sending the same mode again also
        // empties the note stack.
        synthMode.exchange (toChoiceIndex (v, 2));
        // The block's mono path owns the note stack while processing runs: it empties it at its
        // next start.
        if (canBlockRun())
            ++monoResetRequests;
        else
            resetMonoNoteStack();
    }
    else if (c == "glidetime")
        glideTime.exchange (toSpan (v, 5.0f, 0.0f));
    else if (c == "mastergaindb")
        fx.setMasterGainDb (toPlusMinus24 (v));
    else if (c == "pitchbendrange")
    {
        // Truncated, not rounded as the stage indexes are: 0.5 gives 6, 0.99 gives 11.88 and so
        // 11, and 2.7 gives 2. The limit only keeps the cast defined.
        pitchBendRange = (int) juce::jlimit (-1.0e6f, 1.0e6f, v <= 1.0f ? v * 12.0f : v);

        // Voices read their range while they render: the block hands it to them.
        voiceSettings.setPitchBendRange (pitchBendRange);
        takeUpVoiceSettingsWhileIdle();
    }

    // The synth, LFO, arpeggiator and voice-count ids act only through the preset (write-back
    // and re-apply).
    juce::ignoreUnused (n);
}

// Records the outcome of applyEngineControl in the preset. Settings with a field in the chain or
// the processor are read back from it, so the preset holds what the setter left there and not the
// raw value. The synth, LFO, arpeggiator and voice-count settings have no such field here, so v is
// converted on the spot: a pulse width of 50 becomes 0.5, a swing of 25 is held to 10 and a voice
// count of 40 to 32.
void ExportedPluginProcessor::writeBackControl (const juce::String& c, const juce::String& n, float v)
{
    auto& p = workingPreset;
    // Const, because this step may only read the chain; changing it is the work of
    // applyEngineControl.
    const auto& fx = fxChain;
    // The null argument is the undo manager: control moves are written without an undo step.
    auto set = [&p] (const juce::Identifier& property, const juce::var& value)
    { p.setProperty (property, value, nullptr); };
    // Widening a float to double keeps its exact value, so reading the property back as a float
    // returns the same number.
    auto setD = [&set] (const juce::Identifier& property, float value) { set (property, (double) value); };

    if (c == "filtertype")
        set (IDs::filterType, fx.filterType);
    else if (c == "filtercutoff")
        setD (IDs::filterCutoff, fx.filterCutoff);
    else if (c == "filterslope")
        set (IDs::filterSlope, fx.filterSlope);
    else if (c == "delaymix")
        setD (IDs::delayMix, fx.delayMix);
    else if (c == "delaytimemsec" || c == "delaydivision")
    {
        // A time switches tempo sync off and a division on: the preset keeps the switch with it.
        if (c == "delaytimemsec")
            setD (IDs::delayTimeMSec, fx.delayTimeMSec);
        else
            set (IDs::delayDivision, fx.delayDivision);

        // The flag is read from the chain after the setter has run, so the preset follows whatever
        // the setter decided.
        set (IDs::delaySync, fx.delaySync ? 1 : 0);
    }
    else if (c == "delayfeedbackpct")
        setD (IDs::delayFeedbackPct, fx.delayFeedbackPct);
    else if (c == "delaysync")
        set (IDs::delaySync, fx.delaySync ? 1 : 0);
    else if (c == "reverbmix")
        setD (IDs::reverbMix, fx.reverbMix);
    else if (c == "reverbsize")
        setD (IDs::reverbSize, fx.reverbSize);
    else if (c == "reverbdamping")
        setD (IDs::reverbDamping, fx.reverbDamping);
    else if (c == "chorusmix")
        setD (IDs::chorusMix, fx.chorusMix);
    else if (c == "chorusrate")
        setD (IDs::chorusRate, fx.chorusRate);
    else if (c == "chorusdepth")
        setD (IDs::chorusDepth, fx.chorusDepth);
    else if (c == "phasermix")
        setD (IDs::phaserMix, fx.phaserMix);
    else if (c == "phaserrate")
        setD (IDs::phaserRate, fx.phaserRate);
    else if (c == "phaserdepth")
        setD (IDs::phaserDepth, fx.phaserDepth);
    else if (c == "phaserfeedback")
        setD (IDs::phaserFeedback, fx.phaserFeedback);
    else if (c == "phasercenterfreq")
        setD (IDs::phaserCenterFreq, fx.phaserCenterFreq);
    else if (c == "eqlowgain")
        setD (IDs::eqLowGain, fx.eqLowGain);
    else if (c == "eqmidgain")
        setD (IDs::eqMidGain, fx.eqMidGain);
    else if (c == "eqhighgain")
        setD (IDs::eqHighGain, fx.eqHighGain);
    else if (c == "eqlowfc")
        setD (IDs::eqLowFc, fx.eqLowFc);
    else if (c == "eqmidfc")
        setD (IDs::eqMidFc, fx.eqMidFc);
    else if (c == "eqhighfc")
        setD (IDs::eqHighFc, fx.eqHighFc);
    else if (c == "eqlowq")
        setD (IDs::eqLowQ, fx.eqLowQ);
    else if (c == "eqmidq")
        setD (IDs::eqMidQ, fx.eqMidQ);
    else if (c == "eqhighq")
        setD (IDs::eqHighQ, fx.eqHighQ);
    else if (c == "distinputgain")
        setD (IDs::distInputGain, fx.distInputGain);
    else if (c == "distoutputgain")
        setD (IDs::distOutputGain, fx.distOutputGain);
    else if (c == "distfiltergain")
        setD (IDs::distFilterGain, fx.distFilterGain);
    else if (c == "convreverbir")
        set (IDs::convReverbIR, fx.convReverbIR);
    else if (c == "convreverbmix")
        setD (IDs::convReverbMix, fx.convReverbMix);
    else if (c == "compressorthreshold")
        setD (IDs::compressorThreshold, fx.compressorThreshold);
    else if (c == "compressorratio")
        setD (IDs::compressorRatio, fx.compressorRatio);
    else if (c == "compressorattack")
        setD (IDs::compressorAttack, fx.compressorAttack);
    else if (c == "compressorrelease")
        setD (IDs::compressorRelease, fx.compressorRelease);
    else if (c == "compressormakeup")
        setD (IDs::compressorMakeup, fx.compressorMakeup);
    else if (c == "compressormix")
        setD (IDs::compressorMix, fx.compressorMix);
    else if (c == "driveonoff")
        set (IDs::driveOnOff, fx.driveOnOff ? 1 : 0);
    else if (c == "drive")
        setD (IDs::drive, fx.drive);
    else if (c == "limiteronoff")
        set (IDs::limiterOnOff, fx.limiterOnOff ? 1 : 0);
    else if (c == "bitcrushermix")
        setD (IDs::bitcrusherMix, fx.bitcrusherMix);
    else if (c == "bitcrusherbits")
        setD (IDs::bitcrusherBits, fx.bitcrusherBits);
    else if (c == "bitcrusherdownsample")
        setD (IDs::bitcrusherDownsample, fx.bitcrusherDownsample);
    else if (c == "ringmodmix")
        setD (IDs::ringModMix, fx.ringModMix);
    else if (c == "ringmodfrequency")
        setD (IDs::ringModFrequency, fx.ringModFrequency);
    else if (c == "ringmoddepth")
        setD (IDs::ringModDepth, fx.ringModDepth);
    else if (c == "stereowidth")
        setD (IDs::stereoWidth, fx.stereoWidth);
    else if (c == "monobasshz")
        setD (IDs::monoBassHz, fx.monoBassHz);
    else if (c == "shimmermix")
        setD (IDs::shimmerMix, fx.shimmerMix);
    else if (c == "shimmersize")
        setD (IDs::shimmerSize, fx.shimmerSize);
    else if (c == "shimmerfeedback")
        setD (IDs::shimmerFeedback, fx.shimmerFeedback);
    else if (c == "granularmix")
        setD (IDs::granularMix, fx.granularMix);
    else if (c == "granularsizems")
        setD (IDs::granularSizeMs, fx.granularSizeMs);
    else if (c == "granulartexture")
        setD (IDs::granularTexture, fx.granularTexture);
    else if (c == "granularfreeze")
        setD (IDs::granularFreeze, fx.granularFreeze);
    else if (c == "granulardensity")
        setD (IDs::granularDensity, fx.granularDensity);
    else if (c == "granularspray")
        setD (IDs::granularSpray, fx.granularSpray);
    else if (c == "granulardirection")
        set (IDs::granularDirection, fx.granularDirection);
    else if (c == "granularpitch")
        setD (IDs::granularPitch, fx.granularPitch);
    else if (c == "granularspread")
        setD (IDs::granularSpread, fx.granularSpread);
    else if (c == "granularfeedback")
        setD (IDs::granularFeedback, fx.granularFeedback);
    else if (c == "granularmotionrate")
        setD (IDs::granularMotionRate, fx.granularMotionRate);
    else if (c == "granularmotiondepth")
        setD (IDs::granularMotionDepth, fx.granularMotionDepth);
    else if (c == "attack")
        setD (IDs::attack, envelopeAttack.load());
    else if (c == "decay")
        setD (IDs::decay, envelopeDecay.load());
    else if (c == "sustain")
        setD (IDs::sustain, envelopeSustain.load());
    else if (c == "release")
        setD (IDs::release, envelopeRelease.load());
    else if (c == "synthenabled")
        set (IDs::synthEnabled, toSwitch (v));
    else if (c == "synthwaveform")
        set (IDs::synthWaveform, toChoiceIndex (v, 3));
    else if (c == "synthpulsewidth")
        setD (IDs::synthPulseWidth, juce::jlimit (0.01f, 0.99f, v <= 1.0f ? v : v * 0.01f));
    else if (c == "synthdetune")
        setD (IDs::synthDetune, toPlusMinus24 (v));
    else if (c == "synthunison")
        set (IDs::synthUnison, toChoiceIndex (v, 4));
    else if (c == "synthspread")
        setD (IDs::synthSpread, toPercent (v));
    else if (c == "synthphase")
        setD (IDs::synthPhase, v <= 1.0f ? v * 360.0f : v);
    else if (c == "synthpan")
        setD (IDs::synthPan, toBipolar (v));
    else if (c == "lfotype")
        set (IDs::lfoType, toChoiceIndex (v, 7));
    else if (c == "lforouting")
        set (IDs::lfoRouting, toChoiceIndex (v, 7));
    else if (c == "lforate")
        setD (IDs::lfoRate, toSpan (v, 19.95f, 0.05f));
    else if (c == "lfodepth")
        setD (IDs::lfoDepth, toPercent (v));
    else if (c == "arpenabled")
        set (IDs::arpEnabled, toSwitch (v));
    else if (c == "arpmode")
        set (IDs::arpMode, toChoiceIndex (v, 4));
    else if (c == "arpspeed")
        setD (IDs::arpSpeed, toSpan (v, 15.75f, 0.25f));
    // The arpeggiator's octaves, gate and step count are kept as the indexes of their choice
    // lists, and swing in tenths, as the preset applier reads them.
    else if (c == "arpoctaves")
        set (IDs::arpOctaves, toChoiceIndex (v, 3));
    else if (c == "arpgate")
        set (IDs::arpGate, toChoiceIndex (v, 4));
    else if (c == "arpswing")
        setD (IDs::arpSwing, v <= 1.0f ? limitToUnit (v) * 10.0f : juce::jmin (v, 10.0f));
    else if (c == "arpsteps")
        set (IDs::arpSteps, toChoiceIndex (v, 7));
    else if (c == "arppattern")
        set (IDs::arpPattern, toChoiceIndex (v, 15));
    else if (c == "arpratesyncmode")
        set (IDs::arpRateSyncMode, toChoiceIndex (v, 1));
    else if (c == "arpratesyncdiv")
        set (IDs::arpRateSyncDiv, toChoiceIndex (v, 9));
    else if (c == "arpstep")
    {
        // The number has to come from n, since c is the same "arpstep" for every step.
        const int step = arpStepNumber (n);
        // Steps count from 0, so "arpstep0" to "arpstep15" are valid; 16 and above, and the -1 for
        // an overlong number, are dropped without a write. The value is rounded to a whole number:
        // "arpstep7" at 0.75 stores 12 in arpStep7, and 0.51 gives 0.48 and so 0.
        if (step >= 0 && step <= 15)
            setD (juce::Identifier ("arpStep" + juce::String (step)), std::round (toPlusMinus24 (v)));
    }
    else if (c == "numberofvoices")
        set (IDs::numVoices, v <= 1.0f
                                 ? toChoiceIndex (v, 31) + 1
                                 : juce::jlimit (1, 32, (int) std::nearbyint (juce::jmin (v, 1000.0f))));
    else if (c == "synthmode")
        set (IDs::synthMode, synthMode.load());
    else if (c == "glidetime")
        setD (IDs::glideTime, glideTime.load());
    else if (c == "mastergaindb")
        setD (IDs::gain, fx.getMasterGainDb());
}
