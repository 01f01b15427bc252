/*
 * Turns the OSC, LFO and ARP nodes of a preset's layers into the values the synth voices and the
 * arpeggiator play. The message thread parses the tree into a snapshot and publishes it through an
 * atomic pointer; an audio block holds that snapshot while it resolves missing values against the
 * preset's own settings. applyLayerModulesToEngine compares the snapshot's structure signature
 * with the last one applied: if equal, it refills the shared record lists and rewrites the voices
 * in place, otherwise it silences the voices and rebuilds their lists. In-place rewriting relies
 * on records and voice oscillators being in the same order. Arpeggiator values take their own
 * path, read into ArpSettings first and then pushed.
 */
#include "LayerModules.h"

#include "Arpeggiator.h"
#include "DadiSynthVoice.h"
#include "Parameters/DeferredRelease.h"
#include "Parameters/Identifiers.h"
#include "Parameters/StoredFractions.h"

#include <cmath>

namespace
{
// Module node vocabulary written by the synth editor page.
const juce::Identifier lfoModuleType{ "LFO" };
const juce::Identifier moduleIdProperty{ "moduleId" };
const juce::Identifier layerIdProperty{ "layerId" };

// Indexed by the stored unison choice, so index 2 means 3 voices and index 4 means 8.
constexpr int unisonVoices[] = { 1, 2, 3, 4, 8 };
constexpr int arpStepCounts[] = { 1, 2, 4, 8, 16, 32, 64, 128 };

// Wide enough for any choice index while keeping the float-to-int conversion defined.
constexpr int unboundedIndex = 1 << 24;

float roundHalfEven (float v) noexcept
{
    // std::round alone sends halves away from zero. Halving first avoids that: 2.5 becomes 2 *
    // round (1.25) = 2, and 3.5 becomes 2 * round (1.75) = 4.
    if (std::abs (v - std::trunc (v)) == 0.5f)
        return 2.0f * std::round (v * 0.5f);

    return std::round (v);
}

int roundedClamped (float v, int lo, int hi) noexcept
{
    // NaN fails every comparison in jlimit and would reach the int conversion, which is undefined
    // for it. Clamping before converting likewise keeps huge values defined.
    if (std::isnan (v))
        return lo;

    return (int) roundHalfEven (juce::jlimit ((float) lo, (float) hi, v));
}

// Drops the fraction where roundedClamped goes to the nearest: 2.9 gives 2 here and 3 there.
int truncatedClamped (float v, int lo, int hi) noexcept
{
    if (std::isnan (v))
        return lo;

    return (int) juce::jlimit ((float) lo, (float) hi, v);
}

float clampSigned (float v) noexcept { return std::isnan (v) ? 0.0f : juce::jlimit (-1.0f, 1.0f, v); }
float clampUnit (float v) noexcept { return std::isnan (v) ? 0.0f : juce::jlimit (0.0f, 1.0f, v); }
// Accepts both notations: 50 becomes 0.5 while 0.5 stays. Exactly 1 is read as the full fraction,
// not as 1 percent. Callers clamp the result, which also handles negative values and NaN.
float percentOrFraction (float v) noexcept { return v > 1.0f ? v / 100.0f : v; }

int unisonVoicesFor (int unisonIndex) noexcept { return unisonVoices[juce::jlimit (0, 4, unisonIndex)]; }

// Unison copies sit evenly from -spread to +spread.
float unisonOffset (int j, int n, float spread) noexcept
{
    // Three copies at spread 0.5 get -0.5, 0 and 0.5. A single copy stays in the centre, which
    // also avoids dividing by n - 1 = 0.
    return n > 1 ? (2.0f * (float) j / (float) (n - 1) - 1.0f) * spread : 0.0f;
}

ModuleValue readValue (const juce::ValueTree& node, const juce::Identifier& property)
{
    // Absence is kept apart from a stored 0, so that the fallback can be chosen later, when the
    // preset's current values are known.
    if (! node.hasProperty (property))
        return {};

    return { (float) (double) node.getProperty (property), true };
}

OscillatorModuleSettings resolveOscillator (const OscillatorModuleValues& m,
                                            const SynthOscillatorParameters& osc, float panDefault) noexcept
{
    // The level keeps its default here, because it depends on the voice total of all records,
    // which one module cannot know.
    OscillatorModuleSettings r;
    r.waveform = truncatedClamped (m.waveform.orDefault ((float) osc.waveform), 0, 3);
    // Unlike the other values, a missing unison does not fall back to the preset's oscillator: it
    // becomes index 0, a single voice.
    r.unison = roundedClamped (m.unison.orDefault (0.0f), 0, 4);
    r.detune = m.detune.orDefault (osc.detune);
    r.pulseWidth = playedFraction (m.pulseWidth.orDefault (osc.pulseWidth), FractionUnit::percent);
    r.pan = playedFraction (m.pan.orDefault (panDefault), FractionUnit::signedPercent);
    r.phase = playedFraction (m.phase.orDefault (osc.phase), FractionUnit::degrees);
    r.spread = playedFraction (m.spread.orDefault (osc.spread), FractionUnit::percent);
    return r;
}

LFOModuleSettings resolveLFO (const LFOModuleValues& m, const LFOParameters& lfo) noexcept
{
    LFOModuleSettings r;
    r.type = roundedClamped (m.type.orDefault ((float) lfo.type), 0, 7);
    r.rate = m.rate.orDefault (lfo.rate);
    r.depth = clampUnit (percentOrFraction (m.depth.orDefault (lfo.depth)));
    r.routing = roundedClamped (m.routing.orDefault ((float) lfo.routing), 0, 7);
    return r;
}

// The record used when no LFO node supplies one. Type and routing are taken as the preset gives
// them; only the depth is normalised.
LFOModuleSettings presetLFORecord (const LFOParameters& lfo) noexcept
{
    LFOModuleSettings r;
    r.type = lfo.type;
    r.rate = lfo.rate;
    r.depth = clampUnit (percentOrFraction (lfo.depth));
    r.routing = lfo.routing;
    return r;
}

DadiSynthVoice* synthVoiceAt (juce::Synthesiser& synthEngine, int index)
{
    // Gives null for a voice of another class, which the callers skip.
    return dynamic_cast<DadiSynthVoice*> (synthEngine.getVoice (index));
}
} // namespace

//==============================================================================
LayerModuleSnapshot::LayerModuleSnapshot() = default;

std::unique_ptr<LayerModuleSnapshot> LayerModuleSnapshot::fromPresetTree (const juce::ValueTree& preset)
{
    auto snapshot = std::make_unique<LayerModuleSnapshot>();
    // Taken from the same tree as the values below, so the signature and the module lists describe
    // the same state.
    snapshot->signature = buildLayerModuleSignature (preset);

    for (int i = 0; i < preset.getNumChildren(); ++i)
    {
        const auto layer = preset.getChild (i);

        if (! layer.hasType (IDs::LAYER))
            continue;

        for (const auto& module : layer)
        {
            if (module.hasType (IDs::OSC))
            {
                OscillatorModuleValues m;
                // The layer index is the child's position in the preset tree, counting children
                // that are not layers: a LAYER after one other node has index 1.
                m.layerIndex = i;
                m.waveform = readValue (module, IDs::synthWaveform);
                m.unison = readValue (module, IDs::synthUnison);
                m.detune = readValue (module, IDs::synthDetune);
                m.pulseWidth = readValue (module, IDs::synthPulseWidth);
                m.pan = readValue (module, IDs::synthPan);
                m.phase = readValue (module, IDs::synthPhase);
                m.spread = readValue (module, IDs::synthSpread);
                snapshot->oscillators.push_back (m);
            }
            else if (module.hasType (lfoModuleType))
            {
                LFOModuleValues m;
                m.layerIndex = i;
                m.type = readValue (module, IDs::lfoType);
                m.rate = readValue (module, IDs::lfoRate);
                m.depth = readValue (module, IDs::lfoDepth);
                m.routing = readValue (module, IDs::lfoRouting);
                snapshot->lfos.push_back (m);
            }
            else if (module.hasType (IDs::ARP) && ! snapshot->arpFound &&
                     (bool) module.getProperty (IDs::arpEnabled, false))
            {
                // Reached at most once, since arpFound then closes this branch: the first enabled
                // ARP node in tree order wins, and one without the enabled property counts as
                // disabled.
                auto& a = snapshot->arp;
                a.mode = readValue (module, IDs::arpMode);
                a.speed = readValue (module, IDs::arpSpeed);
                a.octaves = readValue (module, IDs::arpOctaves);
                a.gate = readValue (module, IDs::arpGate);
                a.swing = readValue (module, IDs::arpSwing);
                a.steps = readValue (module, IDs::arpSteps);
                a.pattern = readValue (module, IDs::arpPattern);
                snapshot->arpFound = true;
            }
        }
    }

    return snapshot;
}

//==============================================================================
LayerModuleVoiceSettings LayerModuleVoiceSettings::fromPreset (const PresetParameters* preset) noexcept
{
    // For a null preset the member defaults stand, with presetSelected false;
    // applyLayerModulesToEngine then leaves the voices alone while the structure is unchanged.
    LayerModuleVoiceSettings s;

    if (preset != nullptr)
    {
        s.presetSelected = true;
        s.synthMode = preset->getSynthMode();
        s.glideTime = preset->getGlideTime();
        s.pitchBendRange = preset->getPitchBendRange();
    }

    return s;
}

//==============================================================================
LayerModuleEngineState::LayerModuleEngineState()
    : owned (std::make_unique<LayerModuleSnapshot>())
{
    // clear keeps this capacity, so later refills allocate only when a preset has more modules
    // than reserved.
    oscillatorRecords.reserve ((size_t) reservedOscillatorRecords);
    modulationRecords.reserve ((size_t) reservedModulationRecords);
    // Publishing the empty snapshot at once means current is never null, which ScopedSnapshot::get
    // relies on when it dereferences without a check.
    current.store (owned.get());
}

LayerModuleEngineState::~LayerModuleEngineState() = default;

void LayerModuleEngineState::setSnapshot (std::unique_ptr<LayerModuleSnapshot> newSnapshot)
{
    // Null stands for no modules. It is replaced by an empty snapshot to keep the published
    // pointer non-null.
    if (newSnapshot == nullptr)
        newSnapshot = std::make_unique<LayerModuleSnapshot>();

    // Unlink first, so that only blocks already running can still hold the old one.
    auto old = std::move (owned);
    owned = std::move (newSnapshot);
    // Audio blocks read only this atomic, not owned. It must be stored before the old snapshot is
    // retired, or a block starting in between could pick up a pointer already queued for deletion.
    current.store (owned.get());
    DeferredRelease::getInstance().retire (std::move (old));
}

// audioRead is not listed here but is declared before snapshot, so it is constructed before the
// load runs. Swapping the two members would break that order.
LayerModuleEngineState::ScopedSnapshot::ScopedSnapshot (const LayerModuleEngineState& state) noexcept
    : snapshot (state.current.load())
{
}

LayerModuleEngineState::ScopedSnapshot::~ScopedSnapshot() noexcept = default;

//==============================================================================
juce::String buildLayerModuleSignature (const juce::ValueTree& preset)
{
    // Records structure only: identity, order, enabled flags and unison. Turning a detune or rate
    // knob leaves the text unchanged, so the voices are updated without being silenced.
    juce::String signature;

    for (const auto& layer : preset)
    {
        if (! layer.hasType (IDs::LAYER))
            continue;

        signature << "|layer:" << layer.getProperty (layerIdProperty).toString();

        for (const auto& module : layer)
        {
            const auto isOscillator = module.hasType (IDs::OSC);

            if (! (isOscillator || module.hasType (lfoModuleType) || module.hasType (IDs::ARP)))
                continue;

            // A layer with id A holding an enabled LFO with id B reads "|layer:A|LFO:B:enabled=1".
            signature << "|" << module.getType().toString() << ":"
                      << module.getProperty (moduleIdProperty).toString()
                      << ":enabled=" << ((bool) module.getProperty (IDs::synthEnabled, false) ? "1" : "0");

            // Unison is the one sound value included, because it changes how many oscillators each
            // voice holds. It is rounded as in resolveOscillator, so 1.6 and 2 do not count as
            // different structures.
            if (isOscillator)
                signature << ":unison="
                          << roundedClamped ((float) (double) module.getProperty (IDs::synthUnison, 0),
                                             -unboundedIndex, unboundedIndex);
        }
    }

    return signature;
}

//==============================================================================
ArpSettings readArpSettingsFromLayers (const LayerModuleSnapshot& snapshot, ArpSettings settings,
                                       bool& found) noexcept
{
    // Without an enabled module the caller's settings return unchanged and found keeps its value.
    if (! snapshot.hasEnabledArpModule())
        return settings;

    const auto& a = snapshot.getArpModule();
    found = true;
    settings.enabled = true;
    settings.mode =
        roundedClamped (a.mode.orDefault ((float) settings.mode), -unboundedIndex, unboundedIndex);
    settings.rate = a.speed.orDefault (settings.rate);

    // The node holds the choice index (0 for one octave); a missing one keeps the count we have.
    if (a.octaves.present)
        settings.octaves = juce::jlimit (1, 4, roundedClamped (a.octaves.value, -8, 8) + 1);

    // Gate, swing and step count ignore the incoming settings when the node lacks them: they
    // become index 1, no swing and index 4, which is 16 steps.
    settings.gate = roundedClamped (a.gate.orDefault (1.0f), 0, 4);
    settings.swing = clampUnit (percentOrFraction (a.swing.orDefault (0.0f)));
    settings.numSteps = arpStepCounts[roundedClamped (a.steps.orDefault (4.0f), 0, 7)];
    settings.pattern =
        roundedClamped (a.pattern.orDefault ((float) settings.pattern), -unboundedIndex, unboundedIndex);
    return settings;
}

bool applyArpSettingsToArpeggiator (Arpeggiator& arpeggiator, const ArpSettings& settings,
                                    bool found) noexcept
{
    if (! (found || settings.enabled))
    {
        // Only the mode is touched when idle; the arpeggiator's other settings keep their last
        // values until the next active call.
        arpeggiator.setMode (0);
        return false;
    }

    arpeggiator.setMode (settings.mode);
    arpeggiator.setRate (settings.rate);
    arpeggiator.setOctaves (settings.octaves);
    // The settings carry the gate as a choice index, so it is converted on the way in, unlike the
    // values around it.
    arpeggiator.setGate (arpGateFraction (settings.gate));
    arpeggiator.setSwing (settings.swing);
    arpeggiator.setNumSteps (settings.numSteps);
    arpeggiator.setPattern (settings.pattern);
    arpeggiator.setRateSyncMode (settings.rateSyncMode);
    arpeggiator.setRateSyncDivision (settings.syncDivision);
    arpeggiator.setStepPitches (settings.stepPitches);
    arpeggiator.setStepVelocities (settings.stepVelocities);
    arpeggiator.setStepGates (settings.stepGates);
    arpeggiator.setStepProbabilities (settings.stepProbabilities);
    arpeggiator.setStepRatchets (settings.stepRatchets);
    return true;
}

//==============================================================================
void collectLayerModuleRecords (LayerModuleEngineState& state, const LayerModuleSnapshot& snapshot,
                                const SynthOscillatorParameters& osc, const LFOParameters& lfo) noexcept
{
    // The records are rebuilt from the raw values on each call, so a change in osc or lfo reaches
    // every module that leaves that property out.
    state.oscillatorRecords.clear();
    state.modulationRecords.clear();

    for (const auto& m : snapshot.getOscillatorModules())
        state.oscillatorRecords.push_back (resolveOscillator (m, osc, osc.pan));

    for (const auto& m : snapshot.getLFOModules())
        state.modulationRecords.push_back (resolveLFO (m, lfo));

    // Keeps at least one modulation record, so the preset's own LFO can still be written to a
    // voice's first slot.
    if (snapshot.getLFOModules().empty())
        state.modulationRecords.push_back (presetLFORecord (lfo));
}

void refreshLayerOscillators (LayerModuleEngineState& state, juce::Synthesiser& synthEngine, int synthMode,
                              float glideTime)
{
    int totalVoices = 0;

    for (const auto& r : state.oscillatorRecords)
        totalVoices += unisonVoicesFor (r.unison);

    // Scales by the square root of the voice total, so the summed power of uncorrelated copies
    // stays level: records with 3 voices and 1 voice make 4 in all, each at 0.5.
    const auto level = totalVoices > 0 ? 1.0f / std::sqrt ((float) totalVoices) : 1.0f;
    const auto numSlotRecords = (int) state.modulationRecords.size();

    for (int v = 0; v < synthEngine.getNumVoices(); ++v)
    {
        auto* voice = synthVoiceAt (synthEngine, v);

        if (voice == nullptr)
            continue;

        voice->setPlayMode (synthMode, glideTime);

        // k counts every unison copy, so the records keep lining up with the voice's list.
        int k = 0;

        for (const auto& r : state.oscillatorRecords)
        {
            const auto n = unisonVoicesFor (r.unison);

            for (int j = 0; j < n; ++j, ++k)
            {
                // The voice's list may be shorter than the records ask for; surplus copies are
                // passed over instead of being written out of range.
                if (k >= voice->getNumOscillators())
                    continue;

                // One offset drives both detune and pan: at spread 1 the outer copies sit 100
                // cents down and up and are pushed to opposite sides, with the pan clamped to
                // -1..1.
                const auto u = unisonOffset (j, n, r.spread);
                voice->setOscillator (k, r.waveform, level, r.detune + 100.0f * u, r.pulseWidth,
                                      clampSigned (r.pan + u), r.phase);
            }
        }

        // Bounded by both counts, because the records and the voice's slots can differ in number,
        // for instance when the fallback record was added without a slot to match.
        for (int j = 0; j < numSlotRecords && j < voice->getNumModulationSlots(); ++j)
        {
            const auto& r = state.modulationRecords[(size_t) j];
            voice->setModulationSlot (j, r.type, r.rate, r.depth, r.routing);
        }
    }
}

bool applyLayerModulesToEngine (LayerModuleEngineState& state, juce::Synthesiser& synthEngine,
                                juce::CriticalSection& engineLock, const LayerModuleSnapshot& snapshot,
                                const SynthOscillatorParameters& osc, const LFOParameters& lfo,
                                const LayerModuleVoiceSettings& voiceSettings)
{
    // A juce::CriticalSection is re-entrant, so a caller on the same thread that already holds the
    // lock does not deadlock.
    const juce::ScopedLock sl (engineLock);

    if (snapshot.getSignature() == state.lastModuleSignature)
    {
        // Must come before refreshLayerOscillators, which reads only the records and not the
        // snapshot.
        collectLayerModuleRecords (state, snapshot, osc, lfo);

        if (voiceSettings.presetSelected)
            refreshLayerOscillators (state, synthEngine, voiceSettings.synthMode, voiceSettings.glideTime);

        return state.hasOscillatorModules;
    }

    // The oscillator lists are about to change under the voices: silence them first.
    state.lastModuleSignature = snapshot.getSignature();
    // Channel 0 addresses all channels, and false stops the notes at once instead of letting them
    // release.
    synthEngine.allNotesOff (0, false);

    const auto& oscModules = snapshot.getOscillatorModules();
    const auto& lfoModules = snapshot.getLFOModules();

    state.oscillatorRecords.clear();
    state.modulationRecords.clear();
    int totalVoices = 0;

    for (const auto& m : oscModules)
    {
        state.oscillatorRecords.push_back (resolveOscillator (m, osc, 0.0f));
        totalVoices += juce::jmax (1, unisonVoicesFor (state.oscillatorRecords.back().unison));
    }

    // No fallback record is added in this branch, so modulationRecords stays parallel to
    // lfoModules and index k can fetch the layer index further down.
    for (const auto& m : lfoModules)
        state.modulationRecords.push_back (resolveLFO (m, lfo));

    synthEngine.allNotesOff (0, true);

    state.hasOscillatorModules = ! state.oscillatorRecords.empty();
    // The condition also guards the division, as the total is 0 without oscillator modules.
    const auto level = state.hasOscillatorModules ? 1.0f / std::sqrt ((float) totalVoices) : 1.0f;

    for (auto& r : state.oscillatorRecords)
        r.level = level;

    // Without OSC modules the voices play the preset's own oscillator.
    const auto presetVoices = unisonVoicesFor (osc.unison);
    const auto presetLevel = 1.0f / std::sqrt ((float) presetVoices);
    const auto presetSpread = fractionFromStored (osc.spread, FractionUnit::percent);
    const auto presetPan = playedFraction (osc.pan, FractionUnit::signedPercent);
    const auto presetPhase = playedFraction (osc.phase, FractionUnit::degrees);
    const auto presetPulseWidth = playedFraction (osc.pulseWidth, FractionUnit::percent);

    for (int v = 0; v < synthEngine.getNumVoices(); ++v)
    {
        auto* voice = synthVoiceAt (synthEngine, v);

        if (voice == nullptr)
            continue;

        // The lists are refilled record by record and copy by copy. refreshLayerOscillators counts
        // k in that same order, so a change to one loop needs the same change in the other.
        voice->clearOscillators();

        if (state.hasOscillatorModules)
        {
            for (size_t k = 0; k < state.oscillatorRecords.size(); ++k)
            {
                const auto& r = state.oscillatorRecords[k];
                // Records and oscModules were filled in step, so k picks the matching layer index
                // for every copy of a module.
                const auto n = juce::jmax (1, unisonVoicesFor (r.unison));

                for (int j = 0; j < n; ++j)
                {
                    const auto u = unisonOffset (j, n, r.spread);
                    voice->addOscillator (r.waveform, level, r.detune + 100.0f * u, r.pulseWidth,
                                          clampSigned (r.pan + u), r.phase, oscModules[k].layerIndex);
                }
            }

            for (size_t k = 0; k < state.modulationRecords.size(); ++k)
            {
                const auto& r = state.modulationRecords[k];
                voice->pushModulationSlot (r.type, r.rate, r.depth, r.routing, lfoModules[k].layerIndex);
            }
        }
        else
        {
            // The preset's oscillator belongs to no layer, so its copies carry -1 in place of a
            // layer index.
            for (int j = 0; j < presetVoices; ++j)
            {
                const auto u = unisonOffset (j, presetVoices, presetSpread);
                voice->addOscillator (osc.waveform, presetLevel, osc.detune + 100.0f * u, presetPulseWidth,
                                      clampSigned (presetPan + u), presetPhase, -1);
            }

            for (const auto& r : state.modulationRecords)
                voice->pushModulationSlot (r.type, r.rate, r.depth, r.routing, -1);

            // With neither OSC nor LFO modules, the preset's LFO supplies the single slot. It is
            // built locally and not stored in the state's records.
            if (state.modulationRecords.empty())
            {
                const auto r = presetLFORecord (lfo);
                voice->pushModulationSlot (r.type, r.rate, r.depth, r.routing, -1);
            }
        }

        // Without a selected preset the range is 2, the same as the default in
        // LayerModuleVoiceSettings.
        voice->pitchBendRange = voiceSettings.presetSelected ? voiceSettings.pitchBendRange : 2.0f;
    }

    return state.hasOscillatorModules;
}
