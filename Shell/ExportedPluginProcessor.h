#pragma once

#include "Engine/Arpeggiator.h"
#include "Engine/OutputMeters.h"
#include "Parameters/AssetsLocation.h"
#include "Parameters/ExpansionManager.h"
#include "RuntimeFXChain.h"
#include "ShellControlMap.h"
#include "ShellSynthesiser.h"
#include "ShellVoiceSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <vector>

/** One decoded image of the designed interface, found by name. */
struct NamedImage
{
    juce::String name;
    juce::Image image;
    float scale = 1.0f;
    juce::Image secondImage; // empty when made
};

/**
    The instrument shell's processor: one per plug-in instance. It rebuilds the instrument from the
    side files of its bundle and plays it with its own sample voices, the oscillator voices and the
    arpeggiator. The effect build (isEffectShell()) plays no notes: it runs the incoming audio
    through the same FX chain.

    The host's audio thread calls only processBlock; everything else runs on the message thread.
    Values the block reads cross as atomics or fixed 64-entry atomic lanes; the voices' settings
    cross whole (ShellVoiceSettings) and reach them at the start of the next block, so a control
    move never suspends processing. The control ids and their conversions are ShellControlMap's.
*/
class ExportedPluginProcessor : public juce::AudioProcessor, public juce::ChangeBroadcaster
{
public:
    static constexpr int numSampleVoices = 16;
    static constexpr int numSynthVoices = 16;
    static constexpr int laneLength = 64;

    ExportedPluginProcessor();
    ~ExportedPluginProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override;
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    // Hosts list the one program; a blank entry is refused by conformance checks.
    const juce::String getProgramName (int index) override { return index == 0 ? getName() : juce::String(); }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    // Side files at start (bundle resources).
    static constexpr const char* guiStateFileName = "GUIState.xml";
    static constexpr const char* instrumentStateFileName = "InstrumentState.xml";
    void loadBundleResources();
    void loadImagesFromState();
    const NamedImage* findImage (const juce::String& name) const;

    //==============================================================================
    // Samples of a preset.
    void loadSamplesForPreset (const juce::ValueTree& preset);
    bool updateSamplerLayerControlValue (const juce::String& controlId, float value);
    void applyRuntimeLayerStateToSamplerSounds();

    //==============================================================================
    // Applying a preset.
    bool applyPreset (const juce::ValueTree& preset, int index, const juce::String& source,
                      int expansionIndex, int expansionPresetIndex, const juce::File& sourceFile);
    juce::ValueTree resolvePresetTree (const juce::ValueTree& tree) const;
    juce::ValueTree getPresetTree (int index) const;
    void ensureSynthSound (const juce::ValueTree& preset);
    void applySynthAndArpSettings (const juce::ValueTree& preset);
    void resetMonoNoteStack();
    /** The unison voices of a stored unison choice: 1, 2, 3, 4 or 8. */
    static int unisonVoiceCount (float value) noexcept;
    /** Fills count steps of a lane from a comma-separated text property, the default elsewhere. */
    static void readStepLane (const juce::ValueTree& preset, const juce::Identifier& property,
                              std::array<std::atomic<float>, laneLength>& lane, int count,
                              float defaultValue);
    /** Stores a step lane's text (values joined with ",") under a property of the working
        preset and re-reads the lanes the block plays, as applying a preset does. Message thread. */
    void storeStepLane (const juce::Identifier& property, const juce::String& text);

    //==============================================================================
    // Preset lists and sources.
    juce::StringArray getPresetNames() const;
    juce::StringArray getPresetNamesForMenu() const;
    void loadPreset (int index);
    bool selectPreset (int index);
    void loadUserPresetFile (const juce::File& file);
    void loadPresetFile (const juce::File& file);
    juce::ValueTree getActivePresetState() const;

    //==============================================================================
    // Block processing.
    bool isOscillatorSynthActive() const;
    static bool presetWantsOscillatorSynth (const juce::ValueTree& preset);
    void filterMonoNotes (juce::MidiBuffer& midi);
    void handleMonoNoteOn (int channel, int note, float velocity);
    void handleMonoNoteOff (int channel, int note, float velocity, bool allowTailOff);
    void updateOutputMeters (const juce::AudioBuffer<float>& buffer) noexcept;
    /** Zeroes non-finite samples and limits the block's peak to 0.98; a block that held a
        non-finite sample is cleared whole, and then true is returned. */
    static bool applyOutputGuard (juce::AudioBuffer<float>& buffer) noexcept;
    /** The effect build's main layouts: mono to mono, mono to stereo, stereo to stereo. */
    static bool isEffectLayoutSupported (const juce::AudioChannelSet& input,
                                         const juce::AudioChannelSet& output);
    /** Whether the effect's FX chain is running: set by the first audible input after
        prepareToPlay, cleared by prepareToPlay and by a block with non-finite output. */
    bool isFxActive() const noexcept { return fxActive; }

    //==============================================================================
    // Control values: setting and reading (public operations go here).
    /** The editor's one road to the sound: a value of at most 1 is a control position, a larger
        one is in the setting's own unit. Message thread. */
    void setControlValue (const juce::String& id, float value);
    /** The control position (0..1) of an id, read back from where setControlValue wrote it. */
    float getControlValue (const juce::String& id, float defaultValue) const;
    float getControlValue (const juce::String& id) const;

    //==============================================================================
    // Drum pads and the drum sequencer. Pad p is note 36 + p on channel 1.
    static constexpr int numDrumPads = 16;
    static constexpr int numDrumSteps = 16;
    static constexpr int firstDrumPadNote = 36;
    static constexpr int numPendingDrumHits = 256;
    /** The first step of setControlValue: true when the id was a drum id. Message thread. */
    bool handleDrumControl (const juce::String& id, float value);
    /** The drum clock: adds the pad hits that fall in this block. Audio thread. */
    void processDrumSequencer (juce::MidiBuffer& midi, int numSamples) noexcept;
    /** Adds the built-in drum sound of every pad note no sample sound covers. Message thread. */
    void ensureDrumFallbackSounds();
    bool isDrumTransportPlaying() const noexcept { return drumTransportPlaying.load(); }
    int getDrumStepCount() const noexcept { return drumStepCount.load(); }
    bool getDrumStep (int pad, int step) const noexcept;
    /** Hits of a step cell as stored, 0 when never set (counts as 1). */
    int getDrumRatchet (int pad, int step) const noexcept;

    //==============================================================================
    // Saving user presets. Message thread; each returns true when the file was written. A
    // refusal or a half-done move leaves its reason in getUserPresetMessage().
    bool saveUserPreset (const juce::String& name, const juce::String& category, const juce::String& folder,
                         const juce::String& tags);
    bool overwriteUserPreset (const juce::String& name, const juce::String& category,
                              const juce::String& folder, const juce::String& tags, bool favourite,
                              int rating);
    bool updatePresetFile (const juce::File& file, const juce::String& name, const juce::String& category,
                           const juce::String& folder, const juce::String& tags, bool favourite, int rating);
    /** What the last user-preset operation has to tell the user; empty when all went well. */
    const juce::String& getUserPresetMessage() const noexcept { return userPresetMessage; }
    /** The folder the user presets of this plug-in live in (see findPresetsFolder, and
        findFXPresetsFolder in the effect build). */
    juce::File getUserPresetsFolder() const;

    //==============================================================================
    // Expansions. Message thread.
    void loadExpansion (int index);
    bool loadExpansionPreset (int presetIndex);
    ExpansionManager& getExpansionManager() noexcept { return expansionManager; }
    const ExpansionManager& getExpansionManager() const noexcept { return expansionManager; }
    /** The expansion made current by loadExpansion; -1 before the first. */
    int getCurrentExpansionIndex() const noexcept { return expansionManager.getSelectedIndex(); }

    //==============================================================================
    // Runtime sample drops. The caller's thread (message thread, or the host's for a state restore).
    static bool isSupportedAudioFile (const juce::File& file);
    /** A keyboard drop: the files become the samples of the working preset's first layer. */
    bool loadRuntimeSampleFiles (const juce::Array<juce::File>& files);
    bool loadRuntimeSampleFile (const juce::File& file);
    /** A pad drop: the file replaces the sound of one note. */
    bool loadRuntimeSampleFileForMidiNote (const juce::File& file, int midiNote);
    const juce::String& getRuntimeDroppedSamplePath() const noexcept { return runtimeDroppedSamplePath; }
    const juce::String& getRuntimeDroppedSampleName() const noexcept { return runtimeDroppedSampleName; }

    //==============================================================================
    // Read access for the editor and the tests.
    juce::Synthesiser& getSynthesiser() noexcept { return synthesiser; }
    juce::MidiKeyboardState& getKeyboardState() noexcept { return keyboardState; }
    const juce::ValueTree& getGuiState() const noexcept { return guiState; }
    const juce::ValueTree& getInstrumentState() const noexcept { return instrumentState; }
    const juce::ValueTree& getWorkingPreset() const noexcept { return workingPreset; }
    int getCurrentPresetIndex() const noexcept { return currentPresetIndex; }
    juce::int64 getStateChangeCounter() const noexcept { return stateChangeCounter.load(); }
    const juce::OwnedArray<NamedImage>& getNamedImages() const noexcept { return namedImages; }
    float getOutputMeterLevel (const juce::String& sourceName) const noexcept;
    const OutputMeters& getOutputMeters() const noexcept { return outputMeters; }
    int getPitchBendRange() const noexcept { return pitchBendRange; }

    /** The envelope as plain values. */
    struct EnvelopeValuesSnapshot
    {
        float attack, decay, sustain, release;
    };

    /** The four envelope values every sample voice reads. */
    struct EnvelopeValues
    {
        std::atomic<float>* attack;
        std::atomic<float>* decay;
        std::atomic<float>* sustain;
        std::atomic<float>* release;
    };

    /** The arpeggiator values the block hands to the arpeggiator. */
    struct ArpValues
    {
        bool enabled;
        int mode;
        float rate;
        int octaves;
        float gate;
        float swing;
        int steps;
        int pattern;
        int rateSyncMode;
        int rateSyncDivision;
        std::array<float, laneLength> pitches, velocities, gates, probabilities;
        std::array<int, laneLength> ratchets;
    };

    int getSynthMode() const noexcept { return synthMode.load(); }
    float getGlideTime() const noexcept { return glideTime.load(); }
    EnvelopeValuesSnapshot getEnvelope() const noexcept;
    int getMuteSamplesRemaining() const noexcept { return muteSamplesRemaining; }
    double getHostBpm() const noexcept { return hostBpm.load(); }
    const std::vector<int>& getMonoHeldNotes() const noexcept { return monoHeldNotes; }
    int getMonoCurrentNote() const noexcept { return monoCurrentNote; }
    int getMonoLastChannel() const noexcept { return monoLastChannel; }
    const juce::ValueTree& getRuntimeDroppedSamples() const noexcept { return runtimeDroppedSamples; }
    ArpValues getArpValues() const noexcept;
    /** The voice settings' hand-over, to see whether the voices have what was published. */
    const ShellVoiceSettings& getVoiceSettings() const noexcept { return voiceSettings; }

private:
    static BusesProperties makeBuses();

    // Members in construction order (see the class description for the threads).
    ShellSynthesiser synthesiser;
    Arpeggiator arpeggiator;
    juce::MidiKeyboardState keyboardState;
    juce::ValueTree guiState;
    juce::ValueTree instrumentState;
    juce::ValueTree workingPreset;
    int pitchBendRange = 2;

    std::atomic<float> envelopeAttack{ 0.01f };
    std::atomic<float> envelopeDecay{ 0.1f };
    std::atomic<float> envelopeSustain{ 1.0f };
    std::atomic<float> envelopeRelease{ 0.1f };
    std::atomic<int> synthMode{ 1 };
    std::atomic<float> glideTime{ 0.0f };

    std::atomic<bool> arpEnabled{ false };
    std::atomic<int> arpMode{ 0 };
    std::atomic<float> arpRate{ 4.0f };
    std::atomic<int> arpOctaves{ 1 };
    std::atomic<float> arpGate{ 0.5f };
    std::atomic<float> arpSwing{ 0.0f };
    std::atomic<int> arpSteps{ 16 };
    std::atomic<int> arpPattern{ 0 };
    std::atomic<int> arpRateSyncMode{ 0 };
    std::atomic<int> arpRateSyncDivision{ 3 };
    std::array<std::atomic<float>, laneLength> arpStepPitches{};
    std::array<std::atomic<float>, laneLength> arpStepVelocities{};
    std::array<std::atomic<float>, laneLength> arpStepGates{};
    std::array<std::atomic<float>, laneLength> arpStepProbabilities{};
    std::array<std::atomic<int>, laneLength> arpStepRatchets{};

    juce::OwnedArray<NamedImage> namedImages;
    int currentPresetIndex = -1;
    OutputMeters outputMeters;
    std::atomic<float> outputLevelLeft{ -96.0f };
    std::atomic<float> outputLevelRight{ -96.0f };
    std::atomic<juce::int64> stateChangeCounter{ 1 };
    int muteSamplesRemaining = 0;

    juce::String runtimeDroppedSamplePath;
    juce::String runtimeDroppedSampleName;
    juce::ValueTree runtimeDroppedSamples{ "RuntimeDroppedSamples" };

    std::atomic<double> hostBpm{ 120.0 };

    std::vector<int> monoHeldNotes;
    int monoCurrentNote = -1;
    int monoLastChannel = 1;

    //==============================================================================
    // Private helpers of the side-file loading go here.
    void loadImagePathsBelow (const juce::ValueTree& node);
    void loadImagePair (const juce::ValueTree& node, const juce::Identifier& nameProperty,
                        const juce::Identifier& pathProperty);
    void addNamedImage (const juce::String& name, const juce::Image& image, float scale);
    static juce::File prepareExpansionsFolder();

    //==============================================================================
    // Private helpers of the sample loading go here.
    void ensureWorkingPreset();
    juce::File findCurrentExpansionSampleFile (const juce::String& storedPath) const;
    void replaceSamplerSounds (const juce::ReferenceCountedArray<juce::SynthesiserSound>& newSounds);

    //==============================================================================
    // Private helpers of preset application go here.
    // What the applier hands to the voices; the block takes it up at its start.
    ShellVoiceSettings voiceSettings;
    // Set by prepareToPlay, cleared by releaseResources: whether the host may run a block.
    std::atomic<bool> blockPrepared{ false };
    // A synth-mode move asks the block to empty its note stack; it counts the requests it saw.
    std::atomic<int> monoResetRequests{ 0 };
    int monoResetsSeen = 0;
    /** Whether a block can be running now: prepared and not suspended. Message thread. */
    bool canBlockRun() const noexcept;
    /** Writes the voice settings into the voices here when no block can run. Message thread. */
    void takeUpVoiceSettingsWhileIdle();
    /** The block's start: the published voice settings and a pending note-stack reset. */
    void takeUpBlockRequests() noexcept;
    /** Runs the preset applier over the working preset, as a stored value asks. Message thread. */
    void reapplyWorkingPreset();

    //==============================================================================
    // Private helpers of the preset lists go here.

    //==============================================================================
    // Private helpers of block processing go here.
    /** The effect build's block: the input through the FX chain. Audio thread. */
    void processEffectBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept;
    // Set and cleared only by prepareToPlay and the block, which the host never runs together.
    bool fxActive = false;
    // The two-channel pair a mono output runs through the chain, sized in prepareToPlay.
    juce::AudioBuffer<float> effectScratch{ 2, 512 };

    //==============================================================================
    // The control values: the map's table reaches the chain, the processor's values and the
    // working preset.
    friend class ShellControlMap;
    ShellControlMap controlMap{ *this };

    //==============================================================================
    // The runtime FX chain and its private helpers go here.
    RuntimeFXChain fxChain;
    void handleMidiDuringMute (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    void pushArpeggiatorSettings() noexcept;
    void silenceMeters() noexcept;

    // Whether the working preset asks for the oscillator synth; kept up to date on the message
    // thread, because the block may not read the tree.
    std::atomic<bool> workingPresetWantsSynth{ false };
    // The mono filter's and the mute's replacement MIDI, reserved in prepareToPlay.
    juce::MidiBuffer scratchMidi;
    // The note a mono/legato phrase was started with (the synthesiser knows the voice by it).
    int monoPhraseStartNote = -1;

    //==============================================================================
    // The drum sequencer's state and private helpers go here. The grid, ratchets, step count and
    // transport are written by the message thread and read by the block; play and stop ask the
    // block to rewind through drumRewindRequests. The step position and the pending hits belong
    // to the block alone.
    std::atomic<bool> drumTransportPlaying{ false };
    std::atomic<int> drumStepCount{ 16 };
    std::array<std::array<std::atomic<bool>, numDrumSteps>, numDrumPads> drumStepGrid{};
    std::array<std::array<std::atomic<int>, numDrumSteps>, numDrumPads> drumRatchets{};
    std::atomic<int> drumRewindRequests{ 0 };
    int drumRewindsSeen = 0;
    int drumCurrentStep = 0;
    double drumSamplesSinceStep = 0.0;

    struct PendingDrumHit
    {
        int pad = -1;
        double samplesUntilDue = 0.0;
    };
    std::array<PendingDrumHit, numPendingDrumHits> pendingDrumHits{};

    /** Makes the fallback sounds again after the sound list was rebuilt, when the sequencer is
        playing or has a cell set; preset loads and keyboard drops call it. */
    void refreshDrumFallbackSounds();

    //==============================================================================
    // User preset private helpers go here.
    juce::String userPresetMessage;

    //==============================================================================
    // Expansions and their private helpers go here.
    ExpansionManager expansionManager;
    /** Applies preset file presetIndex of the current expansion's files; false when out of range. */
    bool applyExpansionPresetFile (const juce::Array<juce::File>& files, int presetIndex);

    //==============================================================================
    // Runtime drop private helpers go here.

    //==============================================================================
    // The host state chunk.
    juce::ValueTree makeSessionState() const;
    void restoreSessionState (const juce::ValueTree& session);

protected:
    /** Where a restored chunk hands back its dropped files; they call the drop loaders. */
    virtual void restoreRuntimeSampleFiles (const juce::Array<juce::File>& files);
    virtual void restoreRuntimeSampleFileForMidiNote (const juce::File& file, int midiNote);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportedPluginProcessor)
};
