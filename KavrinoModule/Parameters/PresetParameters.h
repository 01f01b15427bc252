#pragma once

#include "CreativeControlRanges.h"
#include "LayerParameters.h"
#include "SampleBatches.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <utility>

//==============================================================================
// Records filled from a preset's cache. Every accessor overwrites every field;
// the member defaults are only what a record holds before it is filled.

/** A voice envelope: attack, decay and release in seconds, sustain as a level 0..1. */
struct EnvelopeParameters
{
    float attack = 0.01f;
    float decay = 0.01f;
    float sustain = 1.0f;
    float release = 0.1f;
};

/** The preset LFO; depth is a fraction 0..1. */
struct LFOParameters
{
    int type = 0;
    float rate = 1.0f;
    float depth = 0.0f;
    int routing = 0;
};

/** The preset filter: design, cutoff in Hz and slope choice. */
struct FilterParameters
{
    int type = 0;
    float cutoff = 0.0f;
    int slope = 0;
};

/** Chorus settings as stored in the preset. */
struct ChorusParameters
{
    float mix = 0.0f;
    float rate = 0.25f;
    float depth = 0.5f;
};

/** Phaser settings as stored in the preset. */
struct PhaserParameters
{
    float mix = 0.0f;
    float rate = 0.25f;
    float depth = 0.5f;
    float feedback = 0.58f;
    float centreFrequency = 500.0f;
};

/** Delay settings; the division is a choice index used while synced. */
struct DelayParameters
{
    float mix = 0.0f;
    float timeMs = 500.0f;
    float feedbackPercent = 25.0f;
    bool sync = false;
    int division = 4;
};

/** Algorithmic reverb settings as stored in the preset. */
struct ReverbParameters
{
    float mix = 0.0f;
    float size = 0.5f;
    float damping = 0.2f;
};

/** Convolution reverb: the impulse choice and the mix. */
struct ConvolutionReverbParameters
{
    int impulse = 0;
    float mix = 0.0f;
};

/** The three-band EQ: frequency in Hz, gain in dB and Q of each band. */
struct EQParameters
{
    float lowFrequency = 125.0f;
    float lowGain = 0.0f;
    float lowQ = 0.707f;
    float midFrequency = 1000.0f;
    float midGain = 0.0f;
    float midQ = 0.707f;
    float highFrequency = 8000.0f;
    float highGain = 0.0f;
    float highQ = 0.707f;
};

/** Distortion gains and its tone filter. */
struct DistortionParameters
{
    float inputGain = 0.0f;
    float outputGain = 0.0f;
    float filterFrequency = 7000.0f;
    float filterGain = 0.0f;
};

/** Compressor settings as stored in the preset. */
struct CompressorParameters
{
    float threshold = -20.0f;
    float ratio = 1.0f;
    float knee = 0.6f;
    float attack = 15.0f;
    float release = 50.0f;
    float makeup = 0.0f;
    float mix = 0.0f;
};

/** Flanger settings as stored in the preset. */
struct FlangerParameters
{
    float mix = 0.0f;
    float rate = 0.25f;
    float depth = 0.0f;
    float feedback = 0.0f;
    float delay = 0.1f;
};

/** Tremolo settings; the waveform is a choice index. */
struct TremoloParameters
{
    float mix = 0.0f;
    float rate = 0.25f;
    float depth = 0.0f;
    int waveform = 0;
};

/** Auto-pan settings as stored in the preset. */
struct AutoPanParameters
{
    float mix = 0.0f;
    float rate = 0.25f;
    float depth = 0.0f;
};

/** The preset's synth layer oscillator. */
struct SynthOscillatorParameters
{
    bool enabled = false;
    int waveform = 0;
    float pulseWidth = 0.5f;
    float detune = 0.0f;
    int unison = 0;
    float spread = 0.0f;
    float phase = 0.0f;
    float pan = 0.0f;
};

/** The creative effect properties as the preset stores them: percentages unscaled and nothing
    limited yet. A missing property holds the default shown here. */
struct CreativeFXValues
{
    double bitcrusherMix = 0.0;
    double bitcrusherBits = 16.0;
    double bitcrusherDownsample = 1.0;
    double ringModMix = 0.0;
    double ringModFrequency = 30.0;
    double ringModDepth = 0.0;
    double stereoWidth = 100.0;
    double monoBassHz = 0.0;
    double shimmerMix = 0.0;
    double shimmerSize = 60.0;
    double shimmerFeedback = 35.0;
    double granularMix = 0.0;
    double granularSizeMs = defaultGranularSizeMs;
    double granularTexture = 35.0;
    double granularFreeze = 0.0;
    double granularDensity = 35.0;
    double granularSpray = 0.0;
    double granularDirection = 0.0;
    double granularPitch = 0.0;
    double granularSpread = 50.0;
    double granularFeedback = 0.0;
    double granularMotionRate = 0.35;
    double granularMotionDepth = 0.0;
};

/** The arpeggiator settings of a preset, with its five per-step lanes. */
struct ArpSettings
{
    /** The number of entries of each lane. */
    static constexpr int numLaneSteps = 64;

    ArpSettings() noexcept
    {
        stepPitches.fill (0.0f);
        stepVelocities.fill (0.8f);
        stepGates.fill (1.0f);
        stepProbabilities.fill (1.0f);
        stepRatchets.fill (1);
    }

    bool enabled = false;
    int mode = 0;
    float rate = 4.0f;
    int octaves = 1;
    int gate = 2; // index into 25%, 50%, 75%, 90%, 100%
    float swing = 0.0f;
    int numSteps = 16;
    int pattern = 0;
    int rateSyncMode = 0;
    int syncDivision = 3;
    double tempo = 120.0;

    std::array<float, numLaneSteps> stepPitches;       // semitones
    std::array<float, numLaneSteps> stepVelocities;    // 0..1
    std::array<float, numLaneSteps> stepGates;         // on above 0.5
    std::array<float, numLaneSteps> stepProbabilities; // 0..1
    std::array<int, numLaneSteps> stepRatchets;        // 1, 2 or 4
};

//==============================================================================
/**
    Typed access to one PRESET tree.

    On construction it adds every sound, effect and arpeggiator property an
    older preset lacks. It mirrors the values the sound needs into atomics, so
    the audio thread reads them through the accessors without touching the tree,
    owns one LayerParameters per LAYER child, and tells its listeners which kind
    of value changed anywhere below the preset.

    Everything except the cache accessors runs on the message thread.
*/
class PresetParameters : private juce::ValueTree::Listener,
                         private LayerParameters::Listener,
                         private SampleBatches::Member,
                         private juce::AsyncUpdater
{
public:
    /** Adds, without undo, every property a preset reads that the tree lacks, with its default.
        Construction does it too; a project being opened has it done before it is shown, so
        that the reload writes nothing into it. */
    static void addMissingProperties (juce::ValueTree presetTree);

    /** Receives the changes of a preset, its layers and their samples. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** synthMode or numVoices changed. */
        virtual void voiceCountChanged() {}
        /** glideTime, pitchBendRange or an LFO setting changed. */
        virtual void voiceParametersChanged() {}
        /** Any property of a layer changed (after layerNameChanged or layerKeyRangeChanged). */
        virtual void layerPropertyChanged() {}
        /** Any property of a sample changed (after the sample's range or root note callback). */
        virtual void samplePropertyChanged() {}
        /** keyStart or keyEnd of a sample changed. */
        virtual void sampleKeyRangeChanged() {}
        /** velStart or velEnd of a sample changed. */
        virtual void sampleVelocityRangeChanged() {}
        /** rootNote of a sample changed. */
        virtual void sampleRootNoteChanged() {}
        /** layerName of a layer changed. */
        virtual void layerNameChanged() {}
        /** keyStart or keyEnd of a layer changed. */
        virtual void layerKeyRangeChanged() {}
        /** A layer was added; receives its layerIndex and layerID. */
        virtual void layerAdded (int /*layerIndex*/, int /*layerID*/) {}
        /** A layer was removed from the given child index; layerID is 0 when it had no layer object. */
        virtual void layerRemoved (int /*formerIndex*/, int /*layerID*/) {}
        /** A layer gained a sample with a file: (layer index, sample index) and (layer ID, sample ID). */
        virtual void sampleAdded (const juce::File& /*sampleFile*/, std::pair<int, int> /*position*/,
                                  std::pair<int, int> /*ids*/)
        {
        }
        /** A layer lost a sample: (layer index, sample index) and (layer ID, sample ID). */
        virtual void sampleRemoved (std::pair<int, int> /*position*/, std::pair<int, int> /*ids*/) {}
        /** Sent asynchronously once the layer list was rebuilt after a reorder below the preset. */
        virtual void presetStructureChanged() {}
        /** An arpeggiator setting, a step lane, a step or a synth layer setting changed. */
        virtual void arpOrSynthLayerChanged() {}
        /** The outermost SampleBatch over this preset's tree has ended. */
        virtual void sampleBatchEnded() {}
    };

    /** Marks a bulk addition of samples (an import) while it lives; batches nest. Every listener
        still hears each sampleAdded, but may hold its heavy work (rebuilding views, loading
        sounds) while isSampleBatchOpen() and do it once in sampleBatchEnded. The batch belongs
        to the tree, so every PresetParameters over it sees it and tells its listeners. */
    class SampleBatch
    {
    public:
        explicit SampleBatch (PresetParameters& preset);
        ~SampleBatch();

    private:
        juce::ValueTree tree;

        JUCE_DECLARE_NON_COPYABLE (SampleBatch)
    };

    /** True while a SampleBatch over this preset's tree is open. */
    bool isSampleBatchOpen() const;

    /** Attaches to a PRESET tree, completing any missing properties first. */
    PresetParameters (juce::ValueTree presetTree, int index);

    /** Deletes the layer objects; notifies nobody. */
    ~PresetParameters() override;

    /** Adds a listener unless it is null or already present; listeners are not owned. */
    void addListener (Listener* listener);
    /** Removes a listener. */
    void removeListener (Listener* listener);
    /** Forgets every listener, e.g. when another preset is selected. */
    void removeAllListeners();

    /** Re-reads every cached value, step and step lane from the tree. */
    void refreshCache();

    /** Tells the listeners that a sample changed; for edits whose tree writes may all leave
        the values as they were, such as an edit file written again under its old name. */
    void notifySamplePropertyChanged();

    /** The preset tree. */
    juce::ValueTree& getState();
    /** The preset's name. */
    juce::String getPresetName() const;
    /** Renames the preset as the undo step "Set Preset Name". */
    void setPresetName (const juce::String& newName);
    /** Switches the arpeggiator as the undo step "Set Arp Enabled". */
    void setArpEnabled (bool shouldBeEnabled);

    /** The number of children of the preset tree. Safe from any thread. */
    int getNumLayers() const;
    /** The layer object at a list position, or nullptr. */
    LayerParameters* getLayer (int index) const;

    /** Appends a default layer with a fresh layer ID as the undo step "Add Layer". */
    void addLayer();
    /** Removes a layer as the undo step "Remove Layer"; the last layer stays. */
    void removeLayer (int index);
    /** Moves a layer one place towards the front. */
    void moveLayerUp (int index);
    /** Moves a layer one place towards the back. */
    void moveLayerDown (int index);
    /** Recreates the layer objects from the LAYER children. */
    void rebuildLayers();

    //==============================================================================
    // Cache accessors: lock-free and allocation-free, callable from the audio thread.

    /** The voice mode choice. */
    int getSynthMode() const noexcept;
    /** The voice count. */
    int getNumVoices() const noexcept;
    /** Glide time as stored. */
    float getGlideTime() const noexcept;
    /** Pitch bend range in semitones. */
    float getPitchBendRange() const noexcept;
    /** The amplitude envelope. */
    EnvelopeParameters getADSRParameters() const noexcept;
    /** The LFO, its depth as a fraction. */
    LFOParameters getLFOParameters() const noexcept;
    /** True when the drive stage is switched on. */
    bool isDriveOn() const noexcept;
    /** The drive amount. */
    float getDrive() const noexcept;
    /** The filter settings. */
    FilterParameters getFilterParameters() const noexcept;
    /** The chorus settings. */
    ChorusParameters getChorusParameters() const noexcept;
    /** The phaser settings. */
    PhaserParameters getPhaserParameters() const noexcept;
    /** The delay settings. */
    DelayParameters getDelayParameters() const noexcept;
    /** The reverb settings. */
    ReverbParameters getReverbParameters() const noexcept;
    /** The convolution reverb settings. */
    ConvolutionReverbParameters getConvolutionReverbParameters() const noexcept;
    /** The three-band EQ. */
    EQParameters getEQParameters() const noexcept;
    /** The distortion settings. */
    DistortionParameters getDistortionParameters() const noexcept;
    /** The output gain in dB. */
    float getGainDecibels() const noexcept;
    /** True when the limiter is switched on. */
    bool isLimiterOn() const noexcept;
    /** The compressor settings. */
    CompressorParameters getCompressorParameters() const noexcept;
    /** The flanger settings. */
    FlangerParameters getFlangerParameters() const noexcept;
    /** The tremolo settings. */
    TremoloParameters getTremoloParameters() const noexcept;
    /** The auto-pan settings. */
    AutoPanParameters getAutoPanParameters() const noexcept;
    /** The synth layer oscillator. */
    SynthOscillatorParameters getSynthOscillatorParameters() const noexcept;
    /** True when the visual EQ is switched on, as of the last full refresh. */
    bool isVisualEQEnabled() const noexcept;
    /** The arpeggiator settings with its step lanes. */
    ArpSettings getArpSettings() const noexcept;
    /** The arpeggiator switch as stored (any non-zero value may count as on). */
    float getArpEnabledValue() const noexcept;
    /** The creative effect properties, mirrored whenever one of them changes. */
    CreativeFXValues getCreativeFXValues() const noexcept;

    /** The number of cached preset values. */
    static constexpr int numCachedValues = 88;
    /** The number of per-step properties arpStep0 ... arpStep63. */
    static constexpr int numArpSteps = 64;
    /** The number of mirrored creative effect properties. */
    static constexpr int numCreativeValues = 23;

private:
    //==============================================================================
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int formerIndex) override;
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

    void sampleAdded (std::pair<int, int> position, std::pair<int, int> ids) override;
    void sampleRemoved (std::pair<int, int> position, std::pair<int, int> ids) override;

    void handleAsyncUpdate() override;

    juce::ValueTree getBatchTree() const override { return state; }
    void sampleBatchEnded() override;

    void presetPropertyChanged (const juce::Identifier& property);
    void refreshCachedValue (int cacheIndex);
    void refreshCachedGroup (int cacheIndex);
    void refreshArpeggiatorGroup();
    void refreshStepLane (int lane);
    float getCached (int cacheIndex) const noexcept;
    void refreshCreativeValue (int creativeIndex);
    void refreshCreativeValues();
    int nextLayerID() const;

    //==============================================================================
    juce::ValueTree state;
    juce::ListenerList<Listener> listeners;
    int presetIndex;
    std::atomic<int> numLayers{ 0 };
    std::array<std::atomic<float>, numCachedValues> cache{};
    std::array<std::atomic<float>, numArpSteps> arpSteps{};

    // The step lanes, parsed from their text properties on the message thread.
    static constexpr int numStepLanes = 5;
    std::array<std::array<std::atomic<float>, ArpSettings::numLaneSteps>, numStepLanes> stepLanes{};
    std::atomic<bool> pitchesFromSteps{ true };

    // The creative effects are read by the audio thread every block; the tree is not.
    std::array<std::atomic<double>, numCreativeValues> creative{};

    juce::OwnedArray<LayerParameters> layers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetParameters)
};

/**
    The tags of a presetTags text: split at ',', ';' and '|' (not inside double quotes, which
    stay part of the piece), trimmed, empty pieces dropped, lower-cased, each tag once. The
    program's preset browser and the plug-in's use this one rule.
*/
juce::StringArray parsePresetTags (const juce::String& text);
