/*
 * Fills a project tree with ready-made presets, one writer for each themed set. A writer marks the
 * plug-in type, fetches the instrument node and gives up if there is none; it then builds each
 * preset from a constant table or a loop, starting from the default state and overwriting chosen
 * properties. Most sets clear the old presets first, append their own and select the first, but
 * the EQ mastering set rewrites presets by position and leaves the selection alone. Small helpers
 * build the layer and module nodes, detached until a writer appends them. Changes are made without
 * an undo manager, so they cannot be undone step by step.
 */
#include "FactoryPresetSets.h"

#include "Parameters/DefaultTrees.h"
#include "Parameters/Identifiers.h"
#include "Parameters/PresetNodes.h"
#include "Parameters/VisualEQState.h"
#include "ProfessionalTemplateRoots.h"

#include <array>
#include <optional>
#include <vector>

// The helpers have a namespace of their own: batched compiles share anonymous namespaces.
namespace
{
namespace PresetSetParts
{
// Plug-in type numbers of the project marker.
constexpr int instrumentPluginType = 0;
constexpr int fxPluginType = 1;
constexpr int drumMachinePluginType = 2;
constexpr int granularPluginType = 3;

// The sets were written in single precision: fractional constants are stored as the double
// nearest the float, and computed values are computed as floats.
void setReal (juce::ValueTree& tree, const juce::Identifier& property, float value)
{
    // 0.65f is stored as about 0.6499999762, so a later comparison with the double 0.65 fails.
    // Compare with the float constant or with a tolerance.
    tree.setProperty (property, (double) value, nullptr);
}

void setInt (juce::ValueTree& tree, const juce::Identifier& property, int value)
{
    tree.setProperty (property, value, nullptr);
}

void setBool (juce::ValueTree& tree, const juce::Identifier& property, bool value)
{
    tree.setProperty (property, value, nullptr);
}

void setText (juce::ValueTree& tree, const juce::Identifier& property, const juce::String& value)
{
    tree.setProperty (property, value, nullptr);
}

/** Marks the plug-in type and returns the instrument, emptied of presets when the set replaces them. */
juce::ValueTree beginSet (juce::ValueTree& root, int pluginType, bool replacesPresets)
{
    // Called before the instrument is looked up, so it runs even when the writer then stops for
    // want of an instrument.
    setTemplatePluginType (root, pluginType);
    auto instrument = root.getChildWithName (IDs::INSTRUMENT);

    // Without the clearing, new presets would be appended after the old ones, and selecting index
    // 0 would pick an old preset. The EQ mastering set passes false because it reuses the presets
    // by position.
    if (instrument.isValid() && replacesPresets)
        removeAllPresetNodes (instrument);

    return instrument;
}

// Index 0 is the set's own first preset only because beginSet has removed the earlier ones. Call
// it after a replacing set has been appended.
void selectFirstPreset (juce::ValueTree& instrument) { setInt (instrument, IDs::selectedPresetIndex, 0); }

// Starts from the default layer and overrides only the key range, gain and pan, so other layer
// properties follow createDefaultLayerState. The result has no parent until the caller appends it.
juce::ValueTree makeLayer (int index, const juce::String& name, int keyStart, int keyEnd, float gain,
                           float pan)
{
    auto layer = createDefaultLayerState (index, name);
    setInt (layer, IDs::keyStart, keyStart);
    setInt (layer, IDs::keyEnd, keyEnd);
    setReal (layer, IDs::layerGain, gain);
    setReal (layer, IDs::layerPan, pan);
    return layer;
}

// The node carries only its type, id and name, with no defaults behind them. A property the caller
// does not set is absent from the tree.
juce::ValueTree makeModule (const juce::Identifier& type, const juce::String& moduleId,
                            const juce::String& name)
{
    juce::ValueTree module (type);
    setText (module, IDs::moduleId, moduleId);
    setText (module, IDs::moduleName, name);
    return module;
}

// The settings of one oscillator module. Entries are filled by position in the aggregates below,
// so changing the field order means changing each of those lists.
struct Oscillator
{
    int waveform;
    float detune, pulseWidth;
    int unison;
    float spread, pan;
    // Empty means that the phase property is not written at all, which differs from writing 0. The
    // granular set leaves it empty, while the drum pads and synth layers give a value.
    std::optional<float> phase;
};

juce::ValueTree makeOscillator (const juce::String& moduleId, const juce::String& name, const Oscillator& osc)
{
    auto module = makeModule (IDs::OSC, moduleId, name);
    setBool (module, IDs::synthEnabled, true);
    setInt (module, IDs::synthWaveform, osc.waveform);
    setReal (module, IDs::synthDetune, osc.detune);
    setReal (module, IDs::synthPulseWidth, osc.pulseWidth);
    setInt (module, IDs::synthUnison, osc.unison);
    setReal (module, IDs::synthSpread, osc.spread);
    setReal (module, IDs::synthPan, osc.pan);

    if (osc.phase.has_value())
        setReal (module, IDs::synthPhase, *osc.phase);

    return module;
}

//==============================================================================
void writeVisualEQLook (juce::ValueTree& preset)
{
    // Runs backwards because removing a child moves the later ones down, and a forward loop would
    // step over the next one.
    for (int i = preset.getNumChildren(); --i >= 0;)
        if (preset.getChild (i).hasType (IDs::visualEQState))
            preset.removeChild (i, nullptr);

    // Fetched only after the old states are gone, so none of their values can carry over. For the
    // same reason the look is written before the curve: the removal would discard whatever the
    // curve had put into such a state.
    auto state = getVisualEQState (preset);
    setInt (state, IDs::displayMode, 0);
    setBool (state, IDs::useOpenGL, false);
    setBool (state, IDs::showSpectrum, true);
    setBool (state, IDs::showPostEQ, true);
    setBool (state, IDs::enableGlow, true);
    setReal (state, IDs::glowIntensity, 0.65f);
}

// One row of the EQ table. The arrays have no names for their entries, so their order must match
// the parameter names in writeVisualEQCurve. The rows used here hold values between 0.13 and 1.0,
// which are handed on without any conversion, so a band frequency of 0.2 is not a figure in hertz.
struct EQPreset
{
    const char* name;
    const char* tags;
    std::array<std::array<float, 3>, 5> bands; // frequency, gain, q
    std::array<float, 5> dynamic;              // frequency, q, threshold, ratio, range
    std::array<float, 4> multiband;            // bands, crossovers 0 to 2
    std::array<float, 3> transient;            // attack, sustain, output
    std::array<float, 10> graphic;
};

// Sends each value through the visual EQ's link ids instead of setting properties directly, so the
// mapping from id to stored value stays in applyVisualEQLinkValue.
void writeVisualEQCurve (juce::ValueTree& preset, const EQPreset& eq)
{
    const auto write = [&preset] (const juce::String& id, float value)
    { applyVisualEQLinkValue (preset, "veq:" + id, value, VisualEQLinkWriter::authoring); };

    for (int b = 0; b < 5; ++b)
    {
        // For the first preset and band 0 this gives "veq:band:0:frequency" with 0.2, then gain
        // with 0.56 and q with 0.38.
        const auto band = "band:" + juce::String (b) + ":";
        // The link writer is given floats only, so switches are passed as 1.0 for on.
        write (band + "enabled", 1.0f);
        write (band + "frequency", eq.bands[(size_t) b][0]);
        write (band + "gain", eq.bands[(size_t) b][1]);
        write (band + "q", eq.bands[(size_t) b][2]);
    }

    write ("dynamic:enabled", 1.0f);
    // The counter walks the array in step with the name list. Reordering one without the other
    // would put, say, the threshold into the ratio.
    int i = 0;
    for (const char* parameter : { "frequency", "q", "threshold", "ratio", "range" })
        write ("dynamic:" + juce::String (parameter), eq.dynamic[(size_t) i++]);

    write ("mb:bands", eq.multiband[0]);
    // Entry 0 is the band count setting, so crossover x is read from entry x + 1: in the first
    // preset crossover 0 gets 0.23.
    for (int x = 0; x < 3; ++x)
        write ("mb:xover:" + juce::String (x), eq.multiband[(size_t) x + 1]);

    write ("transient:enabled", 1.0f);
    // Has to go back to 0, as the dynamic loop leaves it at 5, past the end of the three transient
    // values.
    i = 0;
    for (const char* parameter : { "attack", "sustain", "output" })
        write ("transient:" + juce::String (parameter), eq.transient[(size_t) i++]);

    for (int k = 0; k < 10; ++k)
        write ("graphic:" + juce::String (k), eq.graphic[(size_t) k]);
}

//==============================================================================
struct SynthLayer
{
    // Counts from 0. It is passed to the layer state, gives the module numbers ("OSC 1" for index
    // 0) and scales the LFO, so keep it equal to the layer's place in the list.
    int index;
    const char* name;
    float gain, pan;
    int keyStart, keyEnd;
    int waveform;
    float detune, pulseWidth;
    int unison;
    // The phase is a plain float here, so a synth layer's oscillator always gets a phase property,
    // even when it is 0.
    float spread, phase;
    bool hasLFO;
};

// One row of the synth table. It holds only what differs between the presets; the rest of the
// voice is derived from mode and arpeggiator in writeSynthVoice.
struct SynthPreset
{
    const char* name;
    int mode, waveform;
    float cutoff, attack, release;
    bool arpeggiator;
    std::vector<SynthLayer> layers;
};

void writeSynthVoice (juce::ValueTree& preset, const SynthPreset& synth)
{
    // This flag and the next choose most of the values below. "Deep Mono Bass" has mode 0 and gets
    // 1 voice, detune -4, unison 1 and spread 20. "Pulse Arp Keys" has mode 1 and the arpeggiator,
    // so it gets 16 voices, detune 6, unison 3, LFO rate 4 and delay mix 24.
    const auto poly = synth.mode == 1;
    const auto arp = synth.arpeggiator;

    setBool (preset, IDs::synthEnabled, true);
    setInt (preset, IDs::synthMode, synth.mode);
    setInt (preset, IDs::numVoices, poly ? 16 : 1);
    setInt (preset, IDs::synthWaveform, synth.waveform);
    // Waveform 2 gets the narrower width. In the table that applies to "Deep Mono Bass" and "Pulse
    // Arp Keys"; the layers' oscillators have widths of their own.
    setReal (preset, IDs::synthPulseWidth, synth.waveform == 2 ? 0.42f : 0.52f);
    setReal (preset, IDs::synthDetune, poly ? 6.0f : -4.0f);
    setInt (preset, IDs::synthUnison, poly ? 3 : 1);
    setReal (preset, IDs::synthSpread, poly ? 68.0f : 20.0f);
    setReal (preset, IDs::synthPhase, 18.0f);
    setReal (preset, IDs::synthPan, 0.0f);
    setReal (preset, IDs::attack, synth.attack);
    setReal (preset, IDs::decay, 0.24f);
    setReal (preset, IDs::sustain, 0.72f);
    setReal (preset, IDs::release, synth.release);
    setInt (preset, IDs::filterType, 1);
    setReal (preset, IDs::filterCutoff, synth.cutoff);
    setInt (preset, IDs::filterSlope, 2);
    setInt (preset, IDs::lfoType, 3);
    setReal (preset, IDs::lfoRate, arp ? 4.0f : 1.4f);
    setReal (preset, IDs::lfoDepth, arp ? 18.0f : 32.0f);
    setInt (preset, IDs::lfoRouting, 3);
    setBool (preset, IDs::arpEnabled, arp);
    setInt (preset, IDs::arpMode, 0);
    // The arpeggiator settings are written even when it is off, so that switching it on later
    // starts from plain values: speed 1, one octave, no swing.
    setReal (preset, IDs::arpSpeed, arp ? 6.0f : 1.0f);
    setInt (preset, IDs::arpOctaves, arp ? 2 : 1);
    setInt (preset, IDs::arpGate, 64);
    setReal (preset, IDs::arpSwing, arp ? 12.0f : 0.0f);
    // Tests for 0 where the poly flag tests for 1. The two agree for the modes in the table, but a
    // mode of 2 would get one voice together with the lower drive.
    setReal (preset, IDs::drive, synth.mode != 0 ? 9.0f : 18.0f);
    setReal (preset, IDs::chorusMix, poly ? 22.0f : 8.0f);
    setReal (preset, IDs::delayMix, arp ? 24.0f : 14.0f);
    setReal (preset, IDs::reverbMix, poly ? 28.0f : 12.0f);
    setReal (preset, IDs::gain, -3.0f);
}

// Builds a complete layer from one table row: the layer node, one oscillator inside it and, if
// asked for, an LFO. The preset's own voice settings are written separately by writeSynthVoice.
juce::ValueTree makeSynthLayer (const SynthLayer& spec)
{
    auto layer = makeLayer (spec.index, spec.name, spec.keyStart, spec.keyEnd, spec.gain, spec.pan);
    const auto number = juce::String (spec.index + 1);
    // The oscillator sits where its layer is panned.
    const Oscillator osc{ spec.waveform, spec.detune, spec.pulseWidth, spec.unison,
                          spec.spread,   spec.pan,    spec.phase };
    layer.appendChild (makeOscillator ("OSC " + number, "OSC " + number, osc), nullptr);

    if (spec.hasLFO)
    {
        auto lfo = makeModule (IDs::LFO, "LFO " + number, "LFO " + number);
        setInt (lfo, IDs::lfoType, 3);
        // Higher layers move faster and deeper, so that they do not swing together: index 0 gets
        // rate 1.25 and depth 22, index 2 gets rate 1.95 and depth 38.
        setReal (lfo, IDs::lfoRate, 1.25f + 0.35f * (float) spec.index);
        setReal (lfo, IDs::lfoDepth, 22.0f + 8.0f * (float) spec.index);
        setInt (lfo, IDs::lfoRouting, 3);
        layer.appendChild (lfo, nullptr);
    }

    return layer;
}

// Repeats the mode, speed, octaves, gate and swing that writeSynthVoice stores on the preset when
// the arpeggiator is on. Change both places together, or the module and the preset will disagree.
juce::ValueTree makeArpeggiatorModule()
{
    auto arp = makeModule (IDs::ARP, "ARP 1", "ARP 1");
    setBool (arp, IDs::arpEnabled, true);
    setInt (arp, IDs::arpMode, 0);
    setReal (arp, IDs::arpSpeed, 6.0f);
    setInt (arp, IDs::arpOctaves, 2);
    setInt (arp, IDs::arpGate, 64);
    setReal (arp, IDs::arpSwing, 12.0f);
    setInt (arp, IDs::arpSteps, 8);
    setInt (arp, IDs::arpPattern, 0);
    return arp;
}

//==============================================================================
void writeDrumMachineLabPreset (juce::ValueTree root)
{
    // Clears the instrument first, so the project ends up with the one preset built below.
    auto instrument = beginSet (root, drumMachinePluginType, true);

    if (! instrument.isValid())
        return;

    setText (instrument, IDs::instrumentName, "Kavrino Drum Machine Lab");

    auto preset = createDefaultPresetState ("16 Pad Init");
    setBool (preset, IDs::synthEnabled, true);
    setInt (preset, IDs::synthMode, 1);
    setInt (preset, IDs::numVoices, 16);
    setReal (preset, IDs::attack, 0.001f);
    setReal (preset, IDs::decay, 0.16f);
    // With no sustain level a held key falls silent once the decay is over, which gives each pad a
    // short, struck sound.
    setReal (preset, IDs::sustain, 0.0f);
    setReal (preset, IDs::release, 0.08f);
    setInt (preset, IDs::filterType, 1);
    setReal (preset, IDs::filterCutoff, 7800.0f);
    setBool (preset, IDs::driveOnOff, true);
    setReal (preset, IDs::drive, 14.0f);
    setReal (preset, IDs::compressorThreshold, -22.0f);
    setReal (preset, IDs::compressorRatio, 4.0f);
    setReal (preset, IDs::compressorMix, 58.0f);
    setBool (preset, IDs::limiterOnOff, true);
    setReal (preset, IDs::gain, -4.0f);
    setReal (preset, IDs::bitcrusherMix, 0.0f);

    // Indexed by the loop below, which counts to 16, so the list must keep 16 entries. The order
    // also fixes the notes: "Kick" is 36 and "Fill" is 51.
    static const char* const padNames[] = { "Kick",     "Snare",     "Clap",   "Closed Hat",
                                            "Tom Low",  "Tom High",  "Ride",   "Crash",
                                            "Perc Low", "Perc High", "Shaker", "Rim",
                                            "FX One",   "FX Two",    "Loop",   "Fill" };

    for (int i = 0; i < 16; ++i)
    {
        // Start and end of the key range are the same note, so each pad answers to a single key
        // and no two pads overlap.
        const auto note = 36 + i;
        // Spreads each group of four pads evenly around the centre: -1.5, -0.5, 0.5 and 1.5, which
        // gives layer pans of -0.18, -0.06, 0.06 and 0.18.
        const auto side = (float) (i % 4) - 1.5f;
        auto layer = makeLayer (i, padNames[i], note, note, i < 4 ? 0.95f : 0.72f, side * 0.12f);

        // Varies the tone by position so that neighbouring pads differ. The waveform cycles
        // through 0 to 2, and the detune through -4 to 4 in steps of 2, except for the first pad,
        // which drops to -24. "Tom High" at index 5 gets note 41, waveform 2, detune -4 and
        // oscillator pan -6.
        const Oscillator osc{
            i % 3, i == 0 ? -24.0f : (float) ((i % 5) - 2) * 2.0f, 0.42f, 0, 0.0f, side * 12.0f, 0.0f
        };
        // The running number keeps the module ids distinct within the preset.
        layer.appendChild (makeOscillator ("PAD OSC " + juce::String (i + 1), padNames[i], osc), nullptr);
        preset.appendChild (layer, nullptr);
    }

    instrument.appendChild (preset, nullptr);
    selectFirstPreset (instrument);
}

void writeEQMasteringFXPresets (juce::ValueTree root)
{
    // Existing presets are kept. The loop below works on positions 0 to 3, presets after those are
    // not touched, and the selection stays as it was.
    auto instrument = beginSet (root, fxPluginType, false);

    if (! instrument.isValid())
        return;

    // clang-format off
    static const EQPreset presets[] = {
        { "EQ Mastering Init", "mastering, balanced, clean",
          { { { 0.2f, 0.56f, 0.38f }, { 0.36f, 0.44f, 0.42f }, { 0.55f, 0.52f, 0.46f }, { 0.72f, 0.57f, 0.40f }, { 0.88f, 0.54f, 0.34f } } },
          { 0.72f, 0.58f, 0.66f, 0.18f, 0.22f }, { 0.67f, 0.23f, 0.48f, 0.76f }, { 0.54f, 0.48f, 0.5f },
          { 0.5f, 0.58f, 0.52f, 0.44f, 0.44f, 0.5f, 0.54f, 0.58f, 0.55f, 0.52f } },
        { "Vocal Air Lift", "vocal, air, presence",
          { { { 0.18f, 0.47f, 0.34f }, { 0.31f, 0.42f, 0.52f }, { 0.5f, 0.53f, 0.44f }, { 0.78f, 0.63f, 0.36f }, { 0.92f, 0.69f, 0.32f } } },
          { 0.79f, 0.64f, 0.62f, 0.24f, 0.18f }, { 1.0f, 0.18f, 0.54f, 0.82f }, { 0.58f, 0.44f, 0.52f },
          { 0.44f, 0.45f, 0.48f, 0.5f, 0.52f, 0.56f, 0.6f, 0.65f, 0.68f, 0.7f } },
        { "Low End Tighten", "bass, tighten, punch",
          { { { 0.13f, 0.43f, 0.56f }, { 0.25f, 0.59f, 0.48f }, { 0.45f, 0.49f, 0.46f }, { 0.66f, 0.5f, 0.42f }, { 0.84f, 0.52f, 0.36f } } },
          { 0.24f, 0.7f, 0.58f, 0.3f, 0.28f }, { 0.67f, 0.2f, 0.42f, 0.72f }, { 0.66f, 0.38f, 0.5f },
          { 0.42f, 0.46f, 0.6f, 0.57f, 0.52f, 0.48f, 0.48f, 0.5f, 0.52f, 0.52f } },
        { "Mix Glue Detail", "mixbus, glue, detail",
          { { { 0.22f, 0.54f, 0.4f }, { 0.38f, 0.49f, 0.5f }, { 0.58f, 0.47f, 0.44f }, { 0.74f, 0.55f, 0.38f }, { 0.9f, 0.6f, 0.32f } } },
          { 0.58f, 0.52f, 0.7f, 0.16f, 0.16f }, { 1.0f, 0.22f, 0.5f, 0.78f }, { 0.5f, 0.54f, 0.5f },
          { 0.52f, 0.54f, 0.53f, 0.49f, 0.47f, 0.49f, 0.53f, 0.56f, 0.58f, 0.57f } },
    };
    // clang-format on

    for (int n = 0; n < (int) std::size (presets); ++n)
    {
        const auto& eq = presets[n];
        // The preset may be one the project already had, so only the properties written below are
        // certain to hold the set's values; others stay as this call returns them.
        auto preset = findOrCreatePresetAt (instrument, n, eq.name);

        // Written whether the preset was found or created, so one that was already at this
        // position takes the set's name.
        setText (preset, IDs::presetName, eq.name);
        setText (preset, IDs::presetCategory, "System Presets");
        setText (preset, IDs::presetFolder, "EQ Lab");
        setText (preset, IDs::presetTags, eq.tags);
        setBool (preset, IDs::synthEnabled, false);
        setInt (preset, IDs::synthMode, 0);
        setBool (preset, IDs::visualEQEnabled, true);
        setBool (preset, IDs::limiterOnOff, true);
        setReal (preset, IDs::gain, 0.0f);
        // The three-band EQ and the output gain are set to 0 so that values left in a reused
        // preset do not add to the visual EQ curve.
        setReal (preset, IDs::eqLowGain, 0.0f);
        setReal (preset, IDs::eqMidGain, 0.0f);
        setReal (preset, IDs::eqHighGain, 0.0f);

        writeVisualEQLook (preset);
        writeVisualEQCurve (preset, eq);
    }
}

void writeCleanConsoleFXPresets (juce::ValueTree root)
{
    // Replaces the presets, unlike the EQ mastering set, though both mark the project with the
    // same plug-in type.
    auto instrument = beginSet (root, fxPluginType, true);

    if (! instrument.isValid())
        return;

    static const struct
    {
        const char* name;
        float drive, threshold, ratio, low, mid, high, chorus, delay, reverb;
    } presets[] = {
        { "Clean Console Starter", 4.0f, -18.0f, 2.2f, 1.5f, -0.5f, 2.0f, 0.0f, 0.0f, 3.0f },
        { "Punchy Drum Rack", 18.0f, -24.0f, 4.0f, 3.0f, -2.0f, 1.0f, 4.0f, 6.0f, 4.0f },
        { "Vocal Shine Space", 6.0f, -16.0f, 2.8f, -1.0f, 1.5f, 5.0f, 12.0f, 10.0f, 24.0f },
        { "Wide Echo Texture", 10.0f, -20.0f, 2.0f, 0.0f, -1.0f, 2.5f, 20.0f, 30.0f, 32.0f },
    };

    for (const auto& fx : presets)
    {
        // A fresh default state for each row, so anything not set below is the same in all four
        // presets.
        auto preset = createDefaultPresetState (fx.name);
        setText (preset, IDs::presetName, fx.name);
        setReal (preset, IDs::drive, fx.drive);
        // Derived from the amount so the switch and the drive value cannot disagree. Each row here
        // has some drive, so it comes out on; a new row with 0 would switch it off.
        setBool (preset, IDs::driveOnOff, fx.drive > 0.0f);
        setReal (preset, IDs::compressorThreshold, fx.threshold);
        setReal (preset, IDs::compressorRatio, fx.ratio);
        setReal (preset, IDs::compressorAttack, 18.0f);
        setReal (preset, IDs::compressorRelease, 160.0f);
        setReal (preset, IDs::compressorMix, 72.0f);
        setReal (preset, IDs::eqLowGain, fx.low);
        setReal (preset, IDs::eqMidGain, fx.mid);
        setReal (preset, IDs::eqHighGain, fx.high);
        setReal (preset, IDs::chorusMix, fx.chorus);
        setReal (preset, IDs::delayMix, fx.delay);
        setReal (preset, IDs::delayTimeMSec, 360.0f);
        // No feedback without a delay mix: "Clean Console Starter" gets 0, the other three 28. The
        // delay time is written either way, ready for when the mix is raised.
        setReal (preset, IDs::delayFeedbackPct, fx.delay > 0.0f ? 28.0f : 0.0f);
        setReal (preset, IDs::reverbMix, fx.reverb);
        setReal (preset, IDs::reverbSize, 64.0f);
        setBool (preset, IDs::limiterOnOff, true);
        setReal (preset, IDs::gain, -1.5f);
        instrument.appendChild (preset, nullptr);
    }

    selectFirstPreset (instrument);
}

void writeGranularTextureFXPresets (juce::ValueTree root)
{
    auto instrument = beginSet (root, granularPluginType, true);

    if (! instrument.isValid())
        return;

    setText (instrument, IDs::instrumentName, "Kavrino Granular Texture Lab");

    static const struct
    {
        const char* name;
        float mix, sizeMs, texture, freeze, shimmer, delay, reverb;
    } presets[] = {
        { "Cloud Freeze Init", 42.0f, 120.0f, 64.0f, 0.0f, 18.0f, 16.0f, 30.0f },
        { "Shimmer Grains", 35.0f, 90.0f, 52.0f, 0.0f, 32.0f, 24.0f, 42.0f },
        { "Frozen Pad Texture", 58.0f, 180.0f, 78.0f, 42.0f, 22.0f, 12.0f, 52.0f },
    };

    for (const auto& texture : presets)
    {
        auto preset = createDefaultPresetState (texture.name);
        // The set brings its own source: the synth is on, and the layer added below holds one
        // oscillator and no sample.
        setBool (preset, IDs::synthEnabled, true);
        setInt (preset, IDs::synthMode, 1);
        setInt (preset, IDs::numVoices, 12);
        setInt (preset, IDs::synthWaveform, 3);
        setInt (preset, IDs::synthUnison, 1);
        setReal (preset, IDs::synthSpread, 45.0f);
        setReal (preset, IDs::attack, 0.02f);
        setReal (preset, IDs::decay, 0.4f);
        setReal (preset, IDs::sustain, 0.74f);
        setReal (preset, IDs::release, 1.4f);
        setInt (preset, IDs::filterType, 1);
        setReal (preset, IDs::filterCutoff, 9400.0f);
        setReal (preset, IDs::granularMix, texture.mix);
        setReal (preset, IDs::granularSizeMs, texture.sizeMs);
        setReal (preset, IDs::granularTexture, texture.texture);
        // Only "Frozen Pad Texture" starts with some freeze, 42; the other two leave it at 0.
        setReal (preset, IDs::granularFreeze, texture.freeze);
        setReal (preset, IDs::shimmerMix, texture.shimmer);
        setReal (preset, IDs::shimmerSize, 68.0f);
        setReal (preset, IDs::shimmerFeedback, 36.0f);
        setReal (preset, IDs::delayMix, texture.delay);
        setReal (preset, IDs::delayTimeMSec, 420.0f);
        setReal (preset, IDs::delayFeedbackPct, 32.0f);
        setReal (preset, IDs::reverbMix, texture.reverb);
        setReal (preset, IDs::reverbSize, 74.0f);
        setReal (preset, IDs::gain, -5.0f);

        // Built anew on each pass because a tree node can have only one parent. Appending one
        // shared layer would move it out of the previous preset.
        auto layer = makeLayer (0, "Texture Source", 24, 96, 0.82f, 0.0f);
        // The phase is left empty, so this oscillator gets no phase property.
        const Oscillator osc{ 3, 2.0f, 0.5f, 1, 35.0f, 0.0f, std::nullopt };
        layer.appendChild (makeOscillator ("GRANULAR SOURCE OSC", "Texture Source", osc), nullptr);
        preset.appendChild (layer, nullptr);
        instrument.appendChild (preset, nullptr);
    }

    selectFirstPreset (instrument);
}

void writeGuitarTextureFXPresets (juce::ValueTree root)
{
    // Marks the project as an instrument and not as an effect, whatever the function's name
    // suggests.
    auto instrument = beginSet (root, instrumentPluginType, true);

    if (! instrument.isValid())
        return;

    static const struct
    {
        const char* name;
        float attack, sustain, release, cutoff, drive, chorus, delay, reverb, width, gain;
    } presets[] = {
        { "Guitar Texture Init", 0.004f, 1.0f, 0.28f, 18000.0f, 0.0f, 0.0f, 0.0f, 0.0f, 100.0f, -3.0f },
        { "Clean Sustain Space", 0.01f, 0.92f, 1.45f, 9600.0f, 0.0f, 12.0f, 10.0f, 24.0f, 135.0f, -4.0f },
        { "Muted Pulse Layers", 0.002f, 0.62f, 0.22f, 6200.0f, 8.0f, 5.0f, 8.0f, 10.0f, 118.0f, -4.5f },
        { "Reverse Swell Wash", 0.42f, 0.88f, 2.8f, 7400.0f, 0.0f, 18.0f, 18.0f, 34.0f, 160.0f, -5.0f },
    };

    for (const auto& guitar : presets)
    {
        auto preset = createDefaultPresetState (guitar.name);
        setText (preset, IDs::presetCategory, "System Presets");
        setText (preset, IDs::presetFolder, "Guitar Texture Lab");
        setText (preset, IDs::presetTags, "guitar,sample,texture,kavrino");
        // Synth and arpeggiator are off and the layers below get no oscillator, so the presets are
        // shells for samples, as the layer names tell the user.
        setBool (preset, IDs::synthEnabled, false);
        setBool (preset, IDs::arpEnabled, false);
        setInt (preset, IDs::synthUnison, 0);
        setReal (preset, IDs::synthDetune, 0.0f);
        setReal (preset, IDs::synthSpread, 0.0f);
        setReal (preset, IDs::attack, guitar.attack);
        setReal (preset, IDs::decay, 0.18f);
        setReal (preset, IDs::sustain, guitar.sustain);
        setReal (preset, IDs::release, guitar.release);
        setInt (preset, IDs::filterType, 1);
        setReal (preset, IDs::filterCutoff, guitar.cutoff);
        setInt (preset, IDs::filterSlope, 1);
        setReal (preset, IDs::drive, guitar.drive);
        setBool (preset, IDs::driveOnOff, guitar.drive > 0.0f);
        setReal (preset, IDs::chorusMix, guitar.chorus);
        setReal (preset, IDs::delayMix, guitar.delay);
        // Feedback, and the reverb size below, follow their mix: "Guitar Texture Init" has both
        // mixes at 0 and gets 0 for each, while the other rows get 24 and 68.
        setReal (preset, IDs::delayFeedbackPct, guitar.delay > 0.0f ? 24.0f : 0.0f);
        setReal (preset, IDs::delayTimeMSec, 420.0f);
        setReal (preset, IDs::reverbMix, guitar.reverb);
        setReal (preset, IDs::reverbSize, guitar.reverb > 0.0f ? 68.0f : 0.0f);
        setReal (preset, IDs::stereoWidth, guitar.width);
        // These effects are set to 0 outright, so the presets do not depend on what the default
        // state holds for them.
        setReal (preset, IDs::granularMix, 0.0f);
        setReal (preset, IDs::granularFreeze, 0.0f);
        setReal (preset, IDs::shimmerMix, 0.0f);
        setReal (preset, IDs::ringModMix, 0.0f);
        setReal (preset, IDs::bitcrusherMix, 0.0f);
        setReal (preset, IDs::monoBassHz, 0.0f);
        setBool (preset, IDs::limiterOnOff, false);
        setReal (preset, IDs::gain, guitar.gain);

        // The ranges overlap so that the layers can stack: key 60 lies in all three, key 10 only
        // in the first and third.
        preset.appendChild (makeLayer (0, "Drop Sustains / Chords Here", 0, 127, 0.0f, 0.0f), nullptr);
        preset.appendChild (makeLayer (1, "Drop Plucks / Attacks Here", 24, 108, -2.0f, -0.08f), nullptr);
        preset.appendChild (makeLayer (2, "Drop Textures / Swells Here", 0, 127, -3.0f, 0.1f), nullptr);
        instrument.appendChild (preset, nullptr);
    }

    selectFirstPreset (instrument);
    // Must match the name in the first table row, because selectFirstPreset stores only the index.
    // Renaming that row means changing this text too.
    setText (instrument, IDs::selectedPreset, "Guitar Texture Init");
}

void writeAuroraSynthPresets (juce::ValueTree root)
{
    auto instrument = beginSet (root, instrumentPluginType, true);

    if (! instrument.isValid())
        return;

    // clang-format off
    static const SynthPreset presets[] = {
        { "Aurora Init", 1, 1, 6200.0f, 0.012f, 0.62f, false,
          { { 0, "Sub Foundation", 0.78f, -0.12f, 0, 72, 0, -12.0f, 0.5f, 1, 12.0f, 0.0f, false },
            { 1, "Harmonic Saw Stack", 0.86f, 0.0f, 0, 127, 1, 7.0f, 0.52f, 3, 66.0f, 20.0f, true },
            { 2, "Air Motion Layer", 0.58f, 0.18f, 48, 127, 3, 3.0f, 0.5f, 2, 54.0f, 70.0f, true } } },
        { "Deep Mono Bass", 0, 2, 980.0f, 0.004f, 0.18f, false,
          { { 0, "Weighted Square Core", 0.92f, 0.0f, 0, 72, 2, -8.0f, 0.38f, 1, 8.0f, 0.0f, false },
            { 1, "Saw Edge", 0.42f, 0.0f, 0, 76, 1, 5.0f, 0.5f, 1, 10.0f, 8.0f, false } } },
        { "Glass Motion Pad", 1, 3, 8400.0f, 0.64f, 2.4f, false,
          { { 0, "Glass Sine Bed", 0.66f, -0.24f, 0, 127, 0, -5.0f, 0.5f, 2, 38.0f, 12.0f, true },
            { 1, "Triangle Bloom", 0.74f, 0.12f, 0, 127, 3, 4.0f, 0.5f, 3, 72.0f, 46.0f, true },
            { 2, "Wide Saw Halo", 0.42f, 0.28f, 36, 127, 1, 9.0f, 0.56f, 4, 80.0f, 90.0f, true } } },
        { "Pulse Arp Keys", 1, 2, 4200.0f, 0.006f, 0.28f, true,
          { { 0, "Pulse Stack", 0.82f, -0.1f, 24, 127, 2, 3.0f, 0.34f, 2, 48.0f, 0.0f, true },
            { 1, "Saw Tick", 0.48f, 0.12f, 36, 127, 1, 10.0f, 0.48f, 2, 42.0f, 28.0f, false } } },
        { "Wide Superwave Lead", 1, 1, 11800.0f, 0.008f, 0.42f, false,
          { { 0, "Super Saw Left", 0.72f, -0.18f, 36, 127, 1, 8.0f, 0.5f, 4, 78.0f, 18.0f, false },
            { 1, "Super Saw Right", 0.72f, 0.18f, 36, 127, 1, -8.0f, 0.5f, 4, 78.0f, 42.0f, false },
            { 2, "Square Bite", 0.38f, 0.0f, 48, 127, 2, 3.0f, 0.4f, 2, 36.0f, 0.0f, true } } },
    };
    // clang-format on

    for (const auto& synth : presets)
    {
        // Three stages in order: the default state, then the voice settings on the preset itself,
        // then the layers with their own modules.
        auto preset = createDefaultPresetState (synth.name);
        writeSynthVoice (preset, synth);

        for (const auto& layer : synth.layers)
            preset.appendChild (makeSynthLayer (layer), nullptr);

        // Has to follow the layer loop, since it puts the module into the preset's first child;
        // with no children, getChild would return an invalid tree. In the table only "Pulse Arp
        // Keys" takes this branch.
        if (synth.arpeggiator)
            preset.getChild (0).appendChild (makeArpeggiatorModule(), nullptr);

        instrument.appendChild (preset, nullptr);
    }

    selectFirstPreset (instrument);
}
} // namespace PresetSetParts
} // namespace

// The tree is passed by value, but a ValueTree is a handle to shared data, so the caller's project
// is what changes here and in the functions below.
void addDrumMachineLabPreset (juce::ValueTree root) { PresetSetParts::writeDrumMachineLabPreset (root); }
void addEQMasteringFXPresets (juce::ValueTree root) { PresetSetParts::writeEQMasteringFXPresets (root); }
void addCleanConsoleFXPresets (juce::ValueTree root) { PresetSetParts::writeCleanConsoleFXPresets (root); }
void addGranularTextureFXPresets (juce::ValueTree root)
{
    PresetSetParts::writeGranularTextureFXPresets (root);
}
void addGuitarTextureFXPresets (juce::ValueTree root) { PresetSetParts::writeGuitarTextureFXPresets (root); }
void addAuroraSynthPresets (juce::ValueTree root) { PresetSetParts::writeAuroraSynthPresets (root); }
