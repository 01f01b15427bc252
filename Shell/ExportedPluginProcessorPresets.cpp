/*
 * Turns a preset tree into the state the engine plays. applyPreset resolves the tree, keeps a
 * tagged copy as workingPreset, then loads samples, sounds and settings while processing is
 * suspended. Later edits change that copy and go through reapplyWorkingPreset, which repeats only
 * the synth and arpeggiator part. Both end in applySynthAndArpSettings, which writes the
 * arpeggiator values directly but hands the voices' values over as one published set; the audio
 * block takes that set up, or this code does when no block can run.
 */
#include "ExportedPluginProcessor.h"
#include "ExportedPluginProcessorSamples.h"

#include "Engine/DadiSynthVoice.h"
#include "Parameters/Identifiers.h"
#include "Parameters/StoredFractions.h"
#include "Parameters/TreeValues.h"
#include "ProcessorLog.h"
#include "ScopedProcessingSuspension.h"
#include "ShellFlavour.h"

#include <cmath>

namespace
{
juce::ValueTree childOfTypeIgnoringCase (const juce::ValueTree& tree, const juce::Identifier& type)
{
    for (const auto& child : tree)
        if (hasTypeIgnoringCase (child, type))
            return child;

    return {};
}

/** The built-in preset container of an instrument tree: "PRESETS", else "Presets". */
juce::ValueTree presetContainer (const juce::ValueTree& instrument)
{
    auto container = instrument.getChildWithName (IDs::PRESETS);
    return container.isValid() ? container : instrument.getChildWithName (IDs::Presets);
}

// The fallback stands in only for a missing property. One that is present but holds text that is
// no number reads as 0.
float readPresetFloat (const juce::ValueTree& node, const juce::Identifier& id, float fallback)
{
    return node.hasProperty (id) ? (float) node.getProperty (id) : fallback;
}

int roundToInt (float value) noexcept { return (int) std::nearbyint (value); } // ties to even

// Rounding comes before the clamp, so stored choices that arrive as floats become valid table
// positions: 2.5 gives 2, and 3.6 with a top of 3 gives 4, then 3.
int roundClamp (float value, int low, int high) noexcept
{
    return juce::jlimit (low, high, roundToInt (value));
}

float fractionOrPercent (float value) noexcept
{
    // Accepts both scales, with 1 as the border: 0.4 stays 0.4, 40 becomes 0.4, and 1 is the full
    // amount, not one percent. Negative values give 0.
    return juce::jlimit (0.0f, 1.0f, value > 1.0f ? value * 0.01f : value);
}

// The stored octave value is the 0-based choice the authoring program writes: 0..3 → 1..4 octaves.
int octaveCount (float stored) noexcept { return roundClamp (stored, 0, 3) + 1; }

juce::StringArray laneTokens (const juce::ValueTree& preset, const juce::Identifier& property)
{
    const auto text = preset.getProperty (property).toString();
    if (text.isEmpty())
        return {};

    juce::StringArray tokens;
    // A comma inside double quotes does not split. Two commas in a row give an empty token, which
    // later reads as 0 and not as the lane's default, so the tokens after it keep their step.
    tokens.addTokens (text, ",", "\"");
    return tokens;
}

// One enabled OSC module as read from a layer, with gaps filled from preset or layer values.
// unisonVoices may still be 0 here; the expansion into single oscillators treats that as 1.
struct OscillatorRecord
{
    int waveform;
    float level, detune, pulseWidth, pan, phase;
    int unisonVoices;
    float spread;
};

struct LfoRecord
{
    int shape;
    float rate, depth;
    int routing;
};

constexpr int unisonTable[] = { 1, 2, 3, 4, 8 };
constexpr float gateTable[] = { 0.25f, 0.5f, 0.75f, 0.9f, 1.0f };
constexpr int stepTable[] = { 1, 2, 4, 8, 16, 32, 64, 128 };
} // namespace

//==============================================================================
int ExportedPluginProcessor::unisonVoiceCount (float value) noexcept
{
    return unisonTable[roundClamp (value, 0, 4)];
}

void ExportedPluginProcessor::readStepLane (const juce::ValueTree& preset, const juce::Identifier& property,
                                            std::array<std::atomic<float>, laneLength>& lane, int count,
                                            float defaultValue)
{
    const auto tokens = laneTokens (preset, property);
    // Only the first n entries are written. With the text "0.2,0.4" steps 0 and 1 take those
    // numbers and the rest up to n take defaultValue; an empty lane is all defaults.
    const int n = juce::jlimit (0, laneLength, count);

    for (int i = 0; i < n; ++i)
        lane[(size_t) i] = i < tokens.size() ? tokens[i].getFloatValue() : defaultValue;
}

void ExportedPluginProcessor::storeStepLane (const juce::Identifier& property, const juce::String& text)
{
    // The edit needs a working copy to land in. The text is stored as given and is parsed only
    // when reapplyWorkingPreset reads the lanes back, so the tree and the played values stay in
    // step.
    ensureWorkingPreset();
    if (! workingPreset.isValid())
        return;

    workingPreset.setProperty (property, text, nullptr);
    reapplyWorkingPreset();
}

juce::ValueTree ExportedPluginProcessor::resolvePresetTree (const juce::ValueTree& tree) const
{
    if (! tree.isValid())
        return {};

    // Tested first so that a tree that already is a preset is returned as it stands, without
    // looking at its children.
    if (isPresetNode (tree))
        return tree;

    if (hasTypeIgnoringCase (tree, IDs::INSTRUMENT))
    {
        // An instrument stands for its first preset: the container's first child, else the first
        // preset node directly below it, else the instrument itself. The result shares its data
        // with the tree passed in, so a caller that wants to edit it must copy it.
        auto container = childOfTypeIgnoringCase (tree, IDs::PRESETS);
        if (container.isValid() && container.getNumChildren() > 0)
            return container.getChild (0);

        for (const auto& child : tree)
            if (isPresetNode (child))
                return child;

        return tree;
    }

    if (hasTypeIgnoringCase (tree, IDs::KAVRINO_STATE))
    {
        const auto instrument = childOfTypeIgnoringCase (tree, IDs::INSTRUMENT);
        // The recursion ends after one level, because the instrument branch does not call back
        // into this function.
        return instrument.isValid() ? resolvePresetTree (instrument) : tree;
    }

    // A tree of an unknown type is passed on as a preset, so callers cannot take a valid result as
    // proof of its type.
    return tree;
}

juce::ValueTree ExportedPluginProcessor::getPresetTree (int index) const
{
    if (! instrumentState.isValid())
        return {};

    // A position inside the container wins. Otherwise the preset nodes directly below the
    // instrument are counted from 0 again, which also covers an empty container.
    if (const auto container = presetContainer (instrumentState);
        container.isValid() && index >= 0 && index < container.getNumChildren())
        return container.getChild (index);

    if (index < 0)
        return {};

    int found = 0;
    // The order of the two tests matters: found rises only for preset nodes, so other children do
    // not use up an index.
    for (const auto& child : instrumentState)
        if (isPresetNode (child) && found++ == index)
            return child;

    return {};
}

bool ExportedPluginProcessor::applyPreset (const juce::ValueTree& tree, int index, const juce::String& source,
                                           int expansionIndex, int expansionPresetIndex,
                                           const juce::File& sourceFile)
{
    const auto preset = resolvePresetTree (tree);
    if (! preset.isValid())
        return false;

    // A deep copy, so that the tags below and later edits do not reach the instrument's or the
    // caller's tree.
    workingPreset = preset.createCopy();

    if (source.isNotEmpty())
        workingPreset.setProperty (IDs::presetSource, source, nullptr);

    // The copy can bring tags along from an earlier save, for instance a user file that was once
    // an expansion preset. Those that do not fit this load are removed, or the preset would point
    // at the wrong origin.
    if (expansionIndex >= 0)
        workingPreset.setProperty (IDs::presetExpansionIndex, expansionIndex, nullptr);
    else
        workingPreset.removeProperty (IDs::presetExpansionIndex, nullptr);

    if (expansionPresetIndex >= 0)
        workingPreset.setProperty (IDs::presetExpansionPresetIndex, expansionPresetIndex, nullptr);
    else
        workingPreset.removeProperty (IDs::presetExpansionPresetIndex, nullptr);

    if (sourceFile.existsAsFile())
        workingPreset.setProperty (IDs::presetSourceFile, sourceFile.getFullPathName(), nullptr);
    else
        workingPreset.removeProperty (IDs::presetSourceFile, nullptr);

    fxChain.applyPresetSettings (workingPreset);
    ++stateChangeCounter;

    // These also serve as fallbacks in applySynthAndArpSettings. Setting them first means a preset
    // without an attack gets 0.01 and not the attack of the preset before it.
    envelopeAttack = readPresetFloat (workingPreset, IDs::attack, 0.01f);
    envelopeDecay = readPresetFloat (workingPreset, IDs::decay, 0.1f);
    envelopeSustain = readPresetFloat (workingPreset, IDs::sustain, 1.0f);
    envelopeRelease = readPresetFloat (workingPreset, IDs::release, 0.1f);
    // An own synthMode wins, then voiceMode, then 1. The number is not limited here;
    // applySynthAndArpSettings clamps it to 0 to 2.
    synthMode =
        (int) workingPreset.getProperty (IDs::synthMode, workingPreset.getProperty (IDs::voiceMode, 1));
    glideTime =
        (float) workingPreset.getProperty (IDs::glideTime, workingPreset.getProperty (IDs::glide, 0.0f));

    if (isEffectShell())
    {
        // The effect plays no sounds: only the line the sample loading starts with is written.
        writeProcessorLog ("loadSamplesForPreset called for preset: " +
                           workingPreset.getProperty (IDs::presetName, "unnamed").toString());
    }
    else
    {
        // A caller that already suspended processing keeps it suspended.
        const ScopedProcessingSuspension suspend (*this);
        resetMonoNoteStack(); // the block's mono path owns it while processing runs
        // The samples come before the drum fallbacks, which are added only for pads no sampler
        // sound covers. The settings come last and, with processing suspended, are taken up by the
        // voices before the block can run again.
        loadSamplesForPreset (workingPreset);
        ensureSynthSound (workingPreset);
        refreshDrumFallbackSounds();
        applySynthAndArpSettings (workingPreset);
    }

    // Set before the change message goes out, so that a listener reading the index gets the new
    // one. It is -1 for user and expansion presets, which have no place in the built-in list.
    currentPresetIndex = index;
    sendChangeMessage();
    return true;
}

void ExportedPluginProcessor::resetMonoNoteStack()
{
    monoHeldNotes.clear();
    // clear keeps the capacity, so this allocates at most on the first call. 128 is the number of
    // MIDI notes.
    monoHeldNotes.reserve (128); // the audio thread appends without allocating
    monoCurrentNote = -1;
    monoLastChannel = 1;
    monoPhraseStartNote = -1;
}

void ExportedPluginProcessor::ensureSynthSound (const juce::ValueTree& preset)
{
    {
        // One such sound is enough, so the search ends the whole call when it finds one. The lock
        // covers only the search; addSound takes it again for itself.
        const juce::ScopedLock lock (synthesiser.getLock());
        for (int i = 0; i < synthesiser.getNumSounds(); ++i)
            if (dynamic_cast<DadiSynthSound*> (synthesiser.getSound (i).get()) != nullptr)
                return;
    }

    if (presetWantsOscillatorSynth (preset))
        synthesiser.addSound (new DadiSynthSound());
}

void ExportedPluginProcessor::applySynthAndArpSettings (const juce::ValueTree& preset)
{
    workingPresetWantsSynth = presetWantsOscillatorSynth (workingPreset);

    // Preset-level values.
    const int waveform = roundClamp (readPresetFloat (preset, IDs::synthWaveform, 0.0f), 0, 3);
    const float pulseWidth =
        playedFraction (readPresetFloat (preset, IDs::synthPulseWidth, 0.5f), FractionUnit::percent);
    const float detune = readPresetFloat (preset, IDs::synthDetune, 0.0f);
    const float unisonStored = readPresetFloat (preset, IDs::synthUnison, 0.0f);
    const int unisonVoices = unisonVoiceCount (unisonStored);
    const float spread =
        playedFraction (readPresetFloat (preset, IDs::synthSpread, 0.0f), FractionUnit::percent);
    const float phase =
        playedFraction (readPresetFloat (preset, IDs::synthPhase, 0.0f), FractionUnit::degrees);
    const float pan =
        playedFraction (readPresetFloat (preset, IDs::synthPan, 0.0f), FractionUnit::signedPercent);
    const int lfoShape = roundClamp (readPresetFloat (preset, IDs::lfoType, 0.0f), 0, 7);
    const float lfoRate = readPresetFloat (preset, IDs::lfoRate, 1.0f);
    // The program stores the preset's LFO depth in percent always: 1 is 1 %.
    const float lfoDepth = juce::jlimit (0.0f, 1.0f, readPresetFloat (preset, IDs::lfoDepth, 0.0f) * 0.01f);
    const int lfoRouting = roundClamp (readPresetFloat (preset, IDs::lfoRouting, 0.0f), 0, 7);

    // When an edit is reapplied, a missing property keeps the value last in use, since the
    // fallback is the stored envelope itself.
    const float attack = readPresetFloat (preset, IDs::attack, envelopeAttack.load());
    const float decay = readPresetFloat (preset, IDs::decay, envelopeDecay.load());
    const float sustain = readPresetFloat (preset, IDs::sustain, envelopeSustain.load());
    const float release = readPresetFloat (preset, IDs::release, envelopeRelease.load());
    envelopeAttack = attack;
    envelopeDecay = decay;
    envelopeSustain = sustain;
    envelopeRelease = release;

    const int filterType = roundClamp (readPresetFloat (preset, IDs::filterType, 0.0f), 0, 2);
    const float filterCutoff =
        juce::jlimit (20.0f, 20000.0f, readPresetFloat (preset, IDs::filterCutoff, 20000.0f));
    const int filterSlope = roundClamp (readPresetFloat (preset, IDs::filterSlope, 0.0f), 0, 3);
    const float drive = fractionOrPercent (readPresetFloat (preset, IDs::drive, 0.0f));
    const float gainDb = readPresetFloat (preset, IDs::gain, 0.0f);
    // Decibels to a factor: 0 gives 1 and -20 gives 0.1. At -100 and below the result is exactly
    // 0, so the bottom of the range is silence.
    const float gain = gainDb > -100.0f ? std::pow (10.0f, gainDb / 20.0f) : 0.0f;

    const int mode = roundClamp (readPresetFloat (preset, IDs::synthMode, (float) synthMode.load()), 0, 2);
    const float glide = readPresetFloat (preset, IDs::glideTime, glideTime.load());
    synthMode = mode;
    glideTime = glide;

    bool arpActive = (bool) preset.getProperty (IDs::arpEnabled, false);
    int arpModeValue = roundClamp (readPresetFloat (preset, IDs::arpMode, 0.0f), 0, 4);
    float arpSpeed = readPresetFloat (preset, IDs::arpSpeed, 1.0f);
    // The stored 1 is a choice counted from 0, so a preset without this property plays over two
    // octaves, as octaveCount(1) is 2.
    float octavesStored = readPresetFloat (preset, IDs::arpOctaves, 1.0f);

    // Layer walk: oscillators, modulation and a layer's own arpeggiator.
    std::vector<OscillatorRecord> oscillators;
    std::vector<LfoRecord> lfos;

    for (const auto& layer : preset)
    {
        if (! layer.hasType (IDs::LAYER))
            continue;

        // The program stores a layer's gain in dB (0 dB by default), as the sample road reads it.
        const float level = decibelsToLayerGain (readPresetFloat (layer, IDs::layerGain, 0.0f));
        // Kept as stored, since it only fills in for an oscillator without a pan of its own and is
        // converted together with it below.
        const float layerPan = readPresetFloat (layer, IDs::layerPan, 0.0f);

        for (const auto& module : layer)
        {
            if (module.hasType (IDs::OSC))
            {
                // An oscillator module without the property counts as off and adds nothing.
                if (! (bool) module.getProperty (IDs::synthEnabled, false))
                    continue;

                OscillatorRecord osc;
                osc.waveform =
                    roundClamp (readPresetFloat (module, IDs::synthWaveform, (float) waveform), 0, 3);
                osc.level = level;
                osc.detune = readPresetFloat (module, IDs::synthDetune, detune);
                osc.pulseWidth = playedFraction (readPresetFloat (module, IDs::synthPulseWidth, pulseWidth),
                                                 FractionUnit::percent);
                osc.phase =
                    playedFraction (readPresetFloat (module, IDs::synthPhase, phase), FractionUnit::degrees);
                osc.unisonVoices = module.hasProperty (IDs::synthUnison)
                                       ? unisonVoiceCount ((float) module.getProperty (IDs::synthUnison))
                                       : juce::jlimit (0, 4, (int) unisonStored);
                osc.spread = playedFraction (readPresetFloat (module, IDs::synthSpread, spread),
                                             FractionUnit::percent);
                osc.pan = playedFraction (readPresetFloat (module, IDs::synthPan, layerPan),
                                          FractionUnit::signedPercent);
                oscillators.push_back (osc);
            }
            else if (module.hasType (IDs::LFO))
            {
                // A module's depth of 1 is the full amount here, unlike the preset's own. The
                // preset depth used as fallback is already a fraction of at most 1, so it passes
                // through unchanged.
                lfos.push_back (
                    { roundClamp (readPresetFloat (module, IDs::lfoType, (float) lfoShape), 0, 7),
                      readPresetFloat (module, IDs::lfoRate, lfoRate),
                      fractionOrPercent (readPresetFloat (module, IDs::lfoDepth, lfoDepth)),
                      roundClamp (readPresetFloat (module, IDs::lfoRouting, (float) lfoRouting), 0, 7) });
            }
            else if (module.hasType (IDs::ARP))
            {
                // The mere presence of the module switches the arpeggiator on, whatever the preset
                // says. Each module falls back on the values so far, so with several of them the
                // last one that sets a property decides it.
                arpActive = true;
                arpModeValue =
                    roundClamp (readPresetFloat (module, IDs::arpMode, (float) arpModeValue), 0, 4);
                arpSpeed = readPresetFloat (module, IDs::arpSpeed, arpSpeed);
                octavesStored = readPresetFloat (module, IDs::arpOctaves, octavesStored);
            }
        }
    }

    // Rhythm values, which a layer's arpeggiator overrides.
    float gateIndex = readPresetFloat (preset, IDs::arpGate, 2.0f);
    float swing = readPresetFloat (preset, IDs::arpSwing, 0.0f);
    int steps = roundClamp (readPresetFloat (preset, IDs::arpSteps, 3.0f), 1, 32);
    int pattern = roundToInt (readPresetFloat (preset, IDs::arpPattern, 0.0f));

    for (const auto& layer : preset)
    {
        if (! layer.hasType (IDs::LAYER))
            continue;

        for (const auto& module : layer)
        {
            if (! module.hasType (IDs::ARP))
                continue;

            gateIndex = readPresetFloat (module, IDs::arpGate, gateIndex);
            swing = readPresetFloat (module, IDs::arpSwing, swing);
            steps = roundToInt (readPresetFloat (module, IDs::arpSteps, (float) steps));
            pattern = roundToInt (readPresetFloat (module, IDs::arpPattern, (float) pattern));
        }
    }

    arpEnabled = arpActive;
    arpMode = arpModeValue;
    // The floor keeps the rate above zero, even for a stored 0 or a negative value.
    arpRate = juce::jmax (arpSpeed, 0.001f);
    arpOctaves = octaveCount (octavesStored);
    arpGate = gateTable[roundClamp (gateIndex, 0, 4)];
    // Stored in tenths: a swing of 5 is played as 0.5.
    arpSwing = swing * 0.1f;
    arpSteps = stepTable[juce::jlimit (0, 7, steps)];
    arpPattern = pattern;
    arpRateSyncMode = roundToInt (readPresetFloat (preset, IDs::arpRateSyncMode, 0.0f));
    arpRateSyncDivision = roundToInt (readPresetFloat (preset, IDs::arpRateSyncDiv, 3.0f));

    // Step lanes.
    static const auto stepIds = []
    {
        std::array<juce::Identifier, laneLength> ids;
        for (int i = 0; i < laneLength; ++i)
            ids[(size_t) i] = juce::Identifier ("arpStep" + juce::String (i));
        return ids;
    }();
    for (int i = 0; i < laneLength; ++i)
        arpStepPitches[(size_t) i] = readPresetFloat (preset, stepIds[(size_t) i], 0.0f);

    const auto pitchTokens = laneTokens (preset, IDs::arpPitch_steps);
    // The lane's 0 to 1 becomes -24 to 24, with 0.5 as no shift and 0.75 as 12. It runs after the
    // loop above so that it wins; steps beyond its last token keep their single property.
    for (int i = 0; i < juce::jmin (laneLength, pitchTokens.size()); ++i)
        arpStepPitches[(size_t) i] = (2.0f * pitchTokens[i].getFloatValue() - 1.0f) * 24.0f;

    readStepLane (preset, IDs::arpVel_steps, arpStepVelocities, laneLength, 0.8f);
    readStepLane (preset, IDs::arpStepGate_steps, arpStepGates, laneLength, 1.0f);
    readStepLane (preset, IDs::arpProb_steps, arpStepProbabilities, laneLength, 1.0f);

    const auto ratchetTokens = laneTokens (preset, IDs::arpRatch_steps);
    for (int i = 0; i < laneLength; ++i)
    {
        const float token = i < ratchetTokens.size() ? ratchetTokens[i].getFloatValue() : 0.0f;
        // Three zones: up to 0.33 one hit, up to 0.66 two, above that four. A missing token reads
        // as 0 and so gives a single hit.
        arpStepRatchets[(size_t) i] = token > 0.66f ? 4 : (token > 0.33f ? 2 : 1);
    }

    // Oscillator voices: the block writes these into them at its next start.
    int totalOscillators = 0;
    for (const auto& osc : oscillators)
        totalOscillators += juce::jmax (osc.unisonVoices, 1);
    // Scales by the root of the number of oscillators after unison, so that stacking them does not
    // raise the level in proportion: four get 0.5 each. With none, the guard avoids a division by
    // zero.
    const float norm = totalOscillators > 0 ? 1.0f / std::sqrt ((float) totalOscillators) : 1.0f;

    ShellVoiceSettings::Settings settings;
    settings.waveform = waveform;
    settings.pulseWidth = pulseWidth;
    settings.phase = phase;
    settings.detune = detune;
    settings.unisonVoices = unisonVoices;
    settings.spread = spread;

    for (const auto& osc : oscillators)
    {
        const int n = juce::jmax (osc.unisonVoices, 1);
        for (int j = 0; j < n && settings.numOscillators < ShellVoiceSettings::maxOscillators; ++j)
        {
            // Spreads the voices evenly from -spread to +spread: three voices at 0.2 get -0.2, 0
            // and 0.2, which detunes them by -20, 0 and 20 and moves their pan by the same
            // fractions. A single voice gets 0, as n - 1 would divide by zero.
            const float offset = n > 1 ? ((float) j / (float) (n - 1) - 0.5f) * 2.0f * osc.spread : 0.0f;
            settings.oscillators[(size_t) settings.numOscillators++] = { osc.waveform,
                                                                         norm * osc.level,
                                                                         osc.detune + offset * 100.0f,
                                                                         osc.pulseWidth,
                                                                         juce::jlimit (-1.0f, 1.0f,
                                                                                       osc.pan + offset),
                                                                         osc.phase };
        }
    }

    // The preset's own LFO travels apart from the slots, which hold only layer modules; numSlots
    // stays 0 when there are none, and modules beyond the last slot are left out.
    settings.defaultSlot = { lfoShape, lfoRate, lfoDepth, lfoRouting };
    for (const auto& lfo : lfos)
        if (settings.numSlots < ShellVoiceSettings::maxModulationSlots)
            settings.slots[(size_t) settings.numSlots++] = { lfo.shape, lfo.rate, lfo.depth, lfo.routing };

    settings.pan = pan;
    settings.gain = gain;
    settings.attack = attack;
    settings.decay = decay;
    settings.sustain = sustain;
    settings.release = release;
    settings.filterType = filterType;
    settings.filterCutoff = filterCutoff;
    settings.filterSlope = filterSlope;
    settings.drive = drive;
    settings.mode = mode;
    settings.glide = glide;

    // Published only when complete, so no half-filled set is handed over.
    voiceSettings.publish (settings);
    takeUpVoiceSettingsWhileIdle();
}

void ExportedPluginProcessor::reapplyWorkingPreset()
{
    // The effect has no sound layers or arpeggiator to follow the stored value.
    if (isEffectShell())
        return;

    // The applier publishes the voices' settings; the block takes them up at its start.
    ensureSynthSound (workingPreset);
    applySynthAndArpSettings (workingPreset);
}

bool ExportedPluginProcessor::canBlockRun() const noexcept { return blockPrepared.load() && ! isSuspended(); }

void ExportedPluginProcessor::takeUpVoiceSettingsWhileIdle()
{
    // While the block can run, the settings are left for it to take up. Before preparation or
    // during a suspension, as in applyPreset, no block would come to do so, and the voices would
    // keep their old settings.
    if (canBlockRun())
        return;

    // Also the synthesiser's own lock, for callers of processBlock that ignore the suspension.
    const juce::ScopedLock lock (synthesiser.getLock());
    voiceSettings.takeUp (synthesiser);
}
