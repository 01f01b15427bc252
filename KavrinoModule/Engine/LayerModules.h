#pragma once

#include "Parameters/DeferredRelease.h"
#include "Parameters/PresetParameters.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <memory>
#include <vector>

class Arpeggiator;

//==============================================================================
/** One OSC module as the synth voices use it. */
struct OscillatorModuleSettings
{
    juce::int32 waveform = 0;
    float level = 1.0f;
    float detune = 0.0f;     ///< cents
    float pulseWidth = 0.5f; ///< 0..1
    float pan = 0.0f;        ///< -1..1
    float phase = 0.0f;      ///< 0..1
    float spread = 0.0f;     ///< 0..1
    juce::int32 unison = 0;  ///< index into the unison table
};

/** One LFO module as the synth voices use it. */
struct LFOModuleSettings
{
    juce::int32 type = 0; ///< 0..7
    float rate = 0.0f;
    float depth = 0.0f;      ///< 0..1
    juce::int32 routing = 0; ///< 0..7
};

/** A property of a module node as read from the tree, or absent. */
struct ModuleValue
{
    float value = 0.0f;
    bool present = false;

    /** The read value, or the fallback when the node had none. */
    float orDefault (float fallback) const noexcept { return present ? value : fallback; }
};

/** The raw values of one OSC node; defaults and conversions are applied at block time. */
struct OscillatorModuleValues
{
    int layerIndex = 0;
    ModuleValue waveform, unison, detune, pulseWidth, pan, phase, spread;
};

/** The raw values of one LFO node. */
struct LFOModuleValues
{
    int layerIndex = 0;
    ModuleValue type, rate, depth, routing;
};

/** The raw values of an ARP node. */
struct ArpModuleValues
{
    ModuleValue mode, speed, octaves, gate, swing, steps, pattern;
};

//==============================================================================
/**
    The selected preset's layer modules, read once on the message thread.

    The audio thread must not read the tree the editor writes, so every change of the preset
    tree builds a new snapshot that is handed to the engine. Values that fall back to the
    preset's own oscillator, LFO or arpeggiator settings are kept unresolved, so a change of
    those is still seen by the next block.
*/
class LayerModuleSnapshot
{
public:
    /** An empty snapshot: no layers, no modules, the empty signature. */
    LayerModuleSnapshot();

    /** Reads the LAYER children of a PRESET tree and their OSC, LFO and ARP modules. Message thread. */
    static std::unique_ptr<LayerModuleSnapshot> fromPresetTree (const juce::ValueTree& preset);

    /** The structure signature of the layers and modules. */
    const juce::String& getSignature() const noexcept { return signature; }
    /** Every OSC module, in tree order. */
    const std::vector<OscillatorModuleValues>& getOscillatorModules() const noexcept { return oscillators; }
    /** Every LFO module, in tree order. */
    const std::vector<LFOModuleValues>& getLFOModules() const noexcept { return lfos; }
    /** True when some ARP module is enabled. */
    bool hasEnabledArpModule() const noexcept { return arpFound; }
    /** The first enabled ARP module; only meaningful when hasEnabledArpModule is true. */
    const ArpModuleValues& getArpModule() const noexcept { return arp; }

private:
    juce::String signature;
    std::vector<OscillatorModuleValues> oscillators;
    std::vector<LFOModuleValues> lfos;
    bool arpFound = false;
    ArpModuleValues arp;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerModuleSnapshot)
};

//==============================================================================
/** The selected preset's voice values the layer modules need at block time. */
struct LayerModuleVoiceSettings
{
    bool presetSelected = false;
    int synthMode = 0;
    float glideTime = 0.0f;
    float pitchBendRange = 2.0f;

    /** Reads the preset's cache (lock-free); a null preset gives the values for no preset. */
    static LayerModuleVoiceSettings fromPreset (const PresetParameters* preset) noexcept;
};

//==============================================================================
/**
    What the engine keeps about the layer modules between blocks, and the snapshot the
    message thread hands over.

    The record lists are reserved up front, so refilling them on the audio thread does not
    allocate.
*/
class LayerModuleEngineState
{
public:
    LayerModuleEngineState();
    /** Deletes the current snapshot; the audio thread must have stopped using this state. */
    ~LayerModuleEngineState();

    /** Records kept without reallocation. */
    static constexpr int reservedOscillatorRecords = 64;
    static constexpr int reservedModulationRecords = 32;

    /** Signature of the layer/module structure at the last rebuild. */
    juce::String lastModuleSignature;
    /** True when the last rebuild found at least one OSC module. */
    bool hasOscillatorModules = false;
    /** One record per OSC module, in tree order. */
    std::vector<OscillatorModuleSettings> oscillatorRecords;
    /** One record per LFO module, in tree order (or one from the preset's LFO). */
    std::vector<LFOModuleSettings> modulationRecords;

    /** Publishes a new snapshot; the old one is deleted once no block can still see it. Message thread. */
    void setSnapshot (std::unique_ptr<LayerModuleSnapshot> newSnapshot);

    /** Holds the current snapshot for the length of an audio block. Lock-free. */
    class ScopedSnapshot
    {
    public:
        explicit ScopedSnapshot (const LayerModuleEngineState& state) noexcept;
        ~ScopedSnapshot() noexcept;

        /** The snapshot, valid until this object goes. */
        const LayerModuleSnapshot& get() const noexcept { return *snapshot; }

    private:
        // Counted before the pointer is loaded, so a retired snapshot outlives this block.
        DeferredRelease::ScopedAudioRead audioRead;
        const LayerModuleSnapshot* snapshot;

        JUCE_DECLARE_NON_COPYABLE (ScopedSnapshot)
    };

private:
    std::unique_ptr<LayerModuleSnapshot> owned;
    std::atomic<const LayerModuleSnapshot*> current{ nullptr };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerModuleEngineState)
};

//==============================================================================
/** The structure signature of a PRESET tree's layers and modules. Message thread. */
juce::String buildLayerModuleSignature (const juce::ValueTree& preset);

/** The settings with the first enabled ARP module applied; found becomes true when there is one
    and is left untouched otherwise.
*/
ArpSettings readArpSettingsFromLayers (const LayerModuleSnapshot& snapshot, ArpSettings settings,
                                       bool& found) noexcept;

/** Pushes the settings into the arpeggiator when a module was found or the settings are enabled,
    and returns true: the arpeggiator should run. Otherwise sets its mode to 0 and returns false.
*/
bool applyArpSettingsToArpeggiator (Arpeggiator& arpeggiator, const ArpSettings& settings,
                                    bool found) noexcept;

/** Brings every DadiSynthVoice of the engine in line with the layer modules; rebuilds the voices'
    oscillators and modulation slots only when the structure signature changed. Takes the engine
    lock (which the caller may already hold). Returns hasOscillatorModules.
*/
bool applyLayerModulesToEngine (LayerModuleEngineState& state, juce::Synthesiser& synthEngine,
                                juce::CriticalSection& engineLock, const LayerModuleSnapshot& snapshot,
                                const SynthOscillatorParameters& osc, const LFOParameters& lfo,
                                const LayerModuleVoiceSettings& voiceSettings);

/** Refills the state's oscillator and modulation records from the snapshot. */
void collectLayerModuleRecords (LayerModuleEngineState& state, const LayerModuleSnapshot& snapshot,
                                const SynthOscillatorParameters& osc, const LFOParameters& lfo) noexcept;

/** Rewrites the values of the voices' existing oscillators and modulation slots from the records. */
void refreshLayerOscillators (LayerModuleEngineState& state, juce::Synthesiser& synthEngine, int synthMode,
                              float glideTime);
