#pragma once

#include "Arpeggiator.h"
#include "CreativeFX.h"
#include "FXChain.h"
#include "KavrinoSound.h"
#include "KavrinoSynthVoice.h"
#include "KavrinoSynthesiser.h"
#include "Parameters/InstrumentParameters.h"
#include "PresetFXParameters.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <map>
#include <utility>
#include <vector>

/**
    The sample engine: every mapped sample of the selected preset becomes a KavrinoSound in its
    own KavrinoSynthesiser, rendered with its own arpeggiator, FX chain and creative effects.

    Listener callbacks arrive on the message thread. Sound list changes (reloads, single loads,
    removals), the sounds' settings and voice rebuilds are made on the message thread and swapped in
    under the synthesiser's lock, which the audio block holds while it reads the lists, so a block
    never sees a half-built list. The block reads the preset's atomic cache and the sounds, never a
    layer or sample object, so those may go whenever the tree loses them. Voices are rebuilt on the
    message thread only (timer, preparation, or a direct call), never in a block.
*/
class SamplerProcessor : public InstrumentParameters::Listener,
                         public PresetParameters::Listener,
                         public SampleParameters::Listener,
                         public juce::Timer
{
public:
    /** A sound's identity: (layerID, sampleID). */
    using SoundKey = std::pair<int, int>;

    /** Works on the given INSTRUMENT tree; adds a "Default" preset when it has none and loads its samples. */
    explicit SamplerProcessor (juce::ValueTree instrumentTree);

    /** Removes every sound and voice and stops the timer. */
    ~SamplerProcessor() override;

    /** Makes the processor work on another INSTRUMENT tree, or on a single PRESET tree wrapped in a
        new instrument. Does not reload the samples.
    */
    void loadPreset (juce::ValueTree tree);

    /** Rebuilds every sound from the selected preset, writing each step to the sampler reload trace. */
    void reloadSamples();

    /** Adds the sound of one new sample and stores its length, playback range and loop range.
        While a sample batch is open the samples are not loaded one by one: the batch ends in one
        reload, made by the owner inside the batch or else here when it closes. */
    void loadSample (const juce::File& file, int layerIndex, int samplePosition);

    /** Called at every device start, before the first block. */
    void prepareToPlay (double newSampleRate, int newBlockSize, int numInputChannels, int numOutputChannels);

    /** Renders one block on the audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    /** Rebuilds the voices for the selected preset's play mode, voice count and synth layer.
        Message thread (or device start) only: it allocates.
    */
    void updateNumVoices();

    /** Pushes the preset's voice settings into every voice. */
    void updateVoices();

    /** Refreshes every sound's mapping, playback settings and envelope shares from the parameter
        caches. Message thread. */
    void updateSoundParameters();

    /** Stops every note of the sample engine at once, without tail-off. */
    void allNotesOff();

    /** The selected preset of the processor's own instrument parameters, or null. */
    PresetParameters* getSelectedPreset() const noexcept { return instrumentParameters.getSelectedPreset(); }

    /** Every sample of every preset and layer. */
    std::vector<SampleParameters*> getAllSamples() const { return instrumentParameters.getAllSamples(); }

    /** Stores a KavrinoSound under the key; an existing entry keeps its first sound. */
    void registerLoadedSound (juce::SynthesiserSound* sound, SoundKey key);

    /** The sound stored under the key, or null. */
    KavrinoSound* findSound (SoundKey key) const noexcept;

    /** The processor's own instrument parameters. */
    InstrumentParameters& getInstrumentParameters() noexcept { return instrumentParameters; }

    /** The synthesiser holding the sounds and voices. */
    KavrinoSynthesiser& getSynthesiser() noexcept { return synthesiser; }

    /** The processor's own effect chain. */
    FXChain& getFXChain() noexcept { return chain; }

    /** Whether the sample-file resolver is asked during reloads. */
    void setResolveMissingSamples (bool shouldResolve) noexcept
    {
        resolveMissingSamples.store (shouldResolve);
    }

    //==============================================================================
    void instrumentStateReplaced() override;
    void selectedPresetChanged (int newSelectedPresetIndex) override;

    void voiceCountChanged() override;
    void voiceParametersChanged() override;
    void layerPropertyChanged() override;
    void samplePropertyChanged() override;
    void layerAdded (int layerIndex, int layerID) override;
    void layerRemoved (int formerIndex, int layerID) override;
    void sampleAdded (const juce::File& sampleFile, std::pair<int, int> position,
                      std::pair<int, int> ids) override;
    void sampleRemoved (std::pair<int, int> position, std::pair<int, int> ids) override;
    void arpOrSynthLayerChanged() override;
    void sampleBatchEnded() override;

    void sampleParametersChanged (int sampleIndex, int layerIndex, const juce::Identifier& property) override;

    /** Every 100 ms: rebuilds flagged voices and removes the queued sounds. */
    void timerCallback() override;

private:
    void registerWithSelectedPreset();
    void updateEffectChain (double rate, const PresetFXParameters& snapshot) noexcept;
    void updateEnvelopes (const PresetFXParameters& snapshot) noexcept;
    void applyArpeggiatorSettings (const PresetParameters& preset) noexcept;
    void retireSound (juce::SynthesiserSound::Ptr sound);
    void releaseRetiredSounds();
    void removeQueuedSounds();
    void renumberSounds() noexcept;
    static void addMissingPitchShift (LayerParameters& layer);
    static void raise (std::atomic<bool>& flag) noexcept { flag.exchange (true); }
    static bool consume (std::atomic<bool>& flag) noexcept;

    //==============================================================================
    std::vector<SoundKey> removalQueue;
    juce::ValueTree state;
    InstrumentParameters instrumentParameters;

    std::atomic<bool> processing{ false };
    std::atomic<bool> voiceCountDirty{ false };
    std::atomic<bool> voiceSettingsDirty{ false };
    std::atomic<bool> soundsDirty{ false };
    std::atomic<bool> resolveMissingSamples{ true };

    // What a sample batch held back: its samples' sounds, or only their settings.
    bool batchNeedsReload = false;
    bool batchNeedsSoundUpdate = false;
    // The owner may ask for more than one full reload in a batch (a first import's dry reset and
    // the import's own); while nothing has changed since the last one, its sounds stand.
    bool soundsCurrentInBatch = false;

    double sampleRate = 44100.0;
    int blockSize = 512;
    int inputChannels = 0;
    int outputChannels = 0;

    KavrinoSynthesiser synthesiser;
    Arpeggiator arpeggiator;
    std::map<SoundKey, KavrinoSound*> soundMap;
    FXChain chain;

    FXChain::FilterGlide filterGlide;
    double cutoffRampSeconds = 0.125;
    CreativeFX creativeFX;
    double tempo = 120.0;
    std::atomic<bool> chainRefreshPending{ false };

    // What the chain update last applied.
    float lastGainDb = 0.0f;

    // The arpeggiator is only touched by the block: a settings change waits here for it.
    std::atomic<bool> arpSettingsPending{ false };

    // Sounds taken out of the list stay referenced here until no voice holds them, so the
    // audio thread never frees sample data.
    std::vector<juce::SynthesiserSound::Ptr> retiredSounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplerProcessor)
};
