#pragma once

#include "Engine/Arpeggiator.h"
#include "Engine/DadiSynthVoice.h"
#include "Engine/DrumSequencer.h"
#include "Engine/EffectsProcessor.h"
#include "Engine/EngineMode.h"
#include "Engine/LayerModules.h"
#include "Engine/OutputMeters.h"
#include "Engine/SamplerProcessor.h"

#if defined(JUCE_MODULE_AVAILABLE_juce_audio_devices)
#include <juce_audio_devices/juce_audio_devices.h>
#define KAVRINO_ENGINE_HAS_DEVICE_CALLBACK 1
#else
#define KAVRINO_ENGINE_HAS_DEVICE_CALLBACK 0
#endif

#include <array>
#include <atomic>

//==============================================================================
/**
    The one object through which the program makes sound: it owns the sample engine, the synth
    engine with its arpeggiator, the effects processor and the drum pad clock, and routes each
    device block through them by engine mode (see EngineMode).

    Threads: construction, preparation, the tree callbacks and every voice rebuild run on the
    message thread; processBlock runs on the audio thread and reads only atomics, the presets'
    caches and snapshots the message thread hands over. It never touches a ValueTree and never
    allocates.
*/
class AudioModuleManager :
#if KAVRINO_ENGINE_HAS_DEVICE_CALLBACK
    public juce::AudioIODeviceCallback,
#endif
    private juce::ValueTree::Listener,
    private InstrumentParameters::Listener,
    private SampleBatches::Member
{
public:
    /** Builds the engines from the instrument tree and listens to it. Message thread. */
    explicit AudioModuleManager (juce::ValueTree instrumentTree);
    ~AudioModuleManager() override;

    //==============================================================================
    /** One output meter, in dB (-96..+18). */
    using MeterRecord = OutputMeters::Channel;

    /** The synth engine: a juce::Synthesiser whose mono modes glide instead of restarting. */
    class SynthEngine : public juce::Synthesiser
    {
    public:
        SynthEngine() = default;

        /** In a mono mode a new key reaches the sounding voice first, so it slides to it. */
        void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;
        /** Remembers the wheel for notes handed to the voice directly. */
        void handlePitchWheel (int midiChannel, int wheelValue) override;

    private:
        std::array<int, 16> pitchWheels{ { 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192,
                                           8192, 8192, 8192, 8192, 8192 } };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthEngine)
    };

    //==============================================================================
#if KAVRINO_ENGINE_HAS_DEVICE_CALLBACK
    /** Prepares every engine for the device's current rate and block size. Message thread. */
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override {}
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const*, int, int,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
    }
#endif

    /** Prepares every engine for a device rate and block size (what a device start does). Message
        thread, while no block runs.
    */
    void prepare (double newSampleRate, int newBlockSize);

    /** Renders one block into the device's output channels. Audio thread. */
    void processBlock (float* const* outputChannels, int numOutputChannels, int numSamples,
                       juce::MidiBuffer& midi);

    /** Stores the two hybrid levels, each clamped to 0..1. */
    void setEngineMode (bool hybridOn, float synthLevel, float samplerLevel) noexcept;

    /** Derives the engine mode from the selected preset. Message thread. */
    void updateEngineMode();

    /** Stops every note of both engines at once, resets the synth arpeggiator and raises
        voicesReset. Any thread. */
    void allNotesOff();

    /** Adds a DadiSynthSound to the synth engine when it holds none. */
    void resetSynthSounds();

    /** Refreshes the meter records from a rendered block. */
    void updateMeters (const juce::AudioBuffer<float>& buffer) noexcept;

    /** Re-reads what the blocks need of the selected preset (drum patterns, synth layer switch,
        layer modules, synth voice count). Called from the tree callbacks. Message thread.
    */
    void syncFromSelectedPreset();

    //==============================================================================
    /** The meter record of channel 0 or 1. */
    const MeterRecord& getMeter (int channel) const noexcept
    {
        return meters.channels[(size_t) juce::jlimit (0, 1, channel)];
    }
    /** The rate the meters fall off with. */
    double getMeterSampleRate() const noexcept { return meters.sampleRate; }
    /** The rate the device reported at the last start. */
    double getDeviceSampleRate() const noexcept { return deviceSampleRate; }
    /** The tree the manager currently listens to. */
    const juce::ValueTree& getWatchedTree() const noexcept { return watchedTree; }

    SamplerProcessor& getSamplerProcessor() noexcept { return samplerProcessor; }
    SynthEngine& getSynthEngine() noexcept { return synthEngine; }
    Arpeggiator& getSynthArpeggiator() noexcept { return synthArpeggiator; }
    EffectsProcessor& getEffectsProcessor() noexcept { return effectsProcessor; }
    DrumSequencer& getDrumSequencer() noexcept { return drumSequencer; }
    LayerModuleEngineState& getLayerModuleState() noexcept { return layerModules; }

    //==============================================================================
    /** An EngineMode's number; any other value renders silence. */
    std::atomic<int> engineMode{ toInt (EngineMode::sampler) };
    /** The engine mode stored now; may be a number outside the enumerators. */
    EngineMode getEngineMode() const noexcept { return static_cast<EngineMode> (engineMode.load()); }
    /** Hybrid level of the synth part, 0..1. */
    std::atomic<float> synthMix{ 0.0f };
    /** Hybrid level of the sample part, 0..1. */
    std::atomic<float> samplerMix{ 1.0f };
    /** Held levels of the last block, for the shell's meters. */
    std::atomic<float> leftLevel{ -96.0f }, rightLevel{ -96.0f };
    /** Transport state, kept for the shell. */
    std::atomic<juce::uint8> transportPlaying{ 0 };
    /** Raised to play note 60 at the start of the next block. */
    std::atomic<juce::uint8> noteOnRequest{ 0 };
    /** Raised to release note 60 at the start of the next block. */
    std::atomic<juce::uint8> noteOffRequest{ 0 };
    /** Raised after every all-notes-off and engine mode update. */
    std::atomic<bool> voicesReset{ false };

    /** Guards the synth voices' settings and rendering; re-entrant. */
    juce::CriticalSection engineLock;
    /** Taken by the layer-module code while it swaps its records. */
    juce::CriticalSection moduleLock;

    /** Voices the synth engine is built with before a preset says otherwise. */
    static constexpr int initialSynthVoices = 16;
    /** The most synth voices a preset can ask for. */
    static constexpr int maxSynthVoices = 32;
    /** Block length the hybrid scratch buffers hold at least; longer blocks are mixed in pieces. */
    static constexpr int minScratchBlock = 4096;

    /** The synth voice count a preset asks for (1 in the mono modes, else 1..32). */
    static int synthVoiceCountFor (const PresetParameters& preset) noexcept;

private:
    //==============================================================================
    void renderSynth (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool applyEffects) noexcept;
    void renderHybrid (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept;
    void stopSynthNotes() noexcept;
    void configureSynthVoices (const PresetParameters& preset, const LayerModuleSnapshot& snapshot);
    void updateSynthVoiceCount();
    void rebuildSynthVoices (int numVoices);
    void addSynthVoice();
    void watchTree (const juce::ValueTree& tree);

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void valueTreeRedirected (juce::ValueTree&) override;
    void selectedPresetChanged (int) override;
    void instrumentStateReplaced() override;
    void syncUnlessBatched (const juce::ValueTree& changedTree);
    juce::ValueTree getBatchTree() const override;
    void sampleBatchEnded() override;

    //==============================================================================
    SamplerProcessor samplerProcessor;
    SynthEngine synthEngine;
    Arpeggiator synthArpeggiator;
    EffectsProcessor effectsProcessor;

    OutputMeters meters;
    double deviceSampleRate = 44100.0;

    LayerModuleEngineState layerModules;
    DrumSequencer drumSequencer;

    // A sample batch's many sample edits are read once, when it ends.
    bool syncPendingAfterBatch = false;

    // The selected preset's synthEnabled property as the message thread last read it.
    std::atomic<bool> presetSynthEnabled{ false };

    // Hybrid road: prepared once per device start, so the block never allocates.
    juce::MidiBuffer synthMidi, samplerMidi;
    juce::AudioBuffer<float> synthScratch, samplerScratch;

    juce::ValueTree instrumentState;
    juce::ValueTree watchedTree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioModuleManager)
};
