#pragma once

#include "CreativeFX.h"
#include "DSP/VisualEQProcessor.h"
#include "FXChain.h"
#include "FXChainUpdater.h"
#include "Parameters/InstrumentParameters.h"
#include "PresetFXParameters.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>

/**
    The effect engine at the end of every block: the fourteen-stage FX chain, the modulation
    and creative blocks and the visual EQ section, set from the instrument's selected preset at
    the start of every block. It also loads FX chain preset files into the selected preset.

    processBlock runs on the audio thread and reads the preset only through its atomics. The
    visual EQ state lives in the preset tree, so the message thread parses it whenever it
    changes and hands the parsed record over through a lock-free triple buffer; the audio
    thread applies the newest record at the start of its block.

    Everything else belongs to the message thread. prepare runs from the device start while
    no block runs.
*/
class EffectsProcessor : public InstrumentParameters::Listener,
                         public PresetParameters::Listener,
                         public juce::Timer,
                         private juce::ValueTree::Listener
{
public:
    /** Builds the parameters over the INSTRUMENT tree and listens to them; no audio runs before prepare. */
    explicit EffectsProcessor (juce::ValueTree instrumentTree);

    /** Unregisters from the preset, the parameters and the preset tree. */
    ~EffectsProcessor() override;

    //==============================================================================
    /** Resets and prepares the chain, the modulation and creative state and the visual EQ
        section; bypasses every stage but the output gain and asks for a full update.
    */
    void prepare (double newSampleRate, int newMaximumBlockSize, int newNumInputChannels,
                  int newNumOutputChannels);

    /** Runs the chain, the modulation and creative blocks and the visual EQ section in place.
        Audio thread; allocates nothing, touches no tree.
    */
    void processBlock (juce::AudioBuffer<float>& buffer);

    /** The selected preset's effect settings; the defaults when there is none. */
    PresetFXParameters getPresetFXParameters() const noexcept;

    /** Applies a record to the chain stage by stage, then the visual EQ state. Audio thread. */
    void updateEffectChain (double rate, const PresetFXParameters& fx) noexcept;

    /** Gives the visual EQ section the enabled flag and settings last handed over by the
        message thread. Audio thread; does nothing without a selected preset.
    */
    void applyVisualEQState() noexcept;

    /** Reads the selected preset's visual EQ state now and gives it to the section. Message thread. */
    void updateFromState();

    /** Rebinds to another INSTRUMENT tree and asks for a full update. Message thread. */
    void setInstrumentState (juce::ValueTree newInstrumentTree);

    /** Copies the FX chain settings of an "FX_PRESET" file into the selected preset as the undo
        step "Load FX Preset". Out-of-range values are limited, non-numeric ones skipped.
    */
    void loadFXPresetIntoSelectedPreset (const juce::File& file);

    //==============================================================================
    /** While set, the preset gain is not applied here (the engine wrapper sets it after prepare). */
    void setGainOverride (bool shouldOverride) noexcept { updater.setGainOverride (shouldOverride); }

    /** Whether the preset gain is left to the other engines. */
    bool getGainOverride() const noexcept { return updater.getGainOverride(); }

    /** The instrument's parameters. */
    InstrumentParameters& getParameters() noexcept { return parameters; }

    /** The chain, for inspection. */
    const FXChain& getChain() const noexcept { return chain; }

    /** The chain's update memory: last values, cutoff glide, full-update flag. */
    const FXChainUpdater& getChainUpdater() const noexcept { return updater; }

    /** The modulation and creative state. */
    const CreativeFX& getCreativeFX() const noexcept { return creativeFX; }

    /** The visual EQ section, read by the displays. */
    Kavrino::DSP::VisualEQProcessor& getVisualEQ() noexcept { return visualEQ; }

    /** The preset this processor is registered with, or nullptr. */
    PresetParameters* getAttachedPreset() const noexcept { return attachedPreset; }

    /** Whether the next block redesigns the filter and re-targets the gain. */
    bool isFullUpdatePending() const noexcept { return updater.isFullUpdatePending(); }

    /** The sample rate of the last prepare; 0 before. */
    double getSampleRate() const noexcept { return sampleRate; }

    /** Limits a value read from an FX chain preset file for one of its properties: to the
        parameter's range, and further to what the chain accepts. Returns a void var when the
        value is not a number (or the name is not one of getFXPresetPropertyNames()).
    */
    static juce::var limitFXPresetValue (const juce::Identifier& property, const juce::var& value);

    //==============================================================================
    /** @internal */
    void instrumentStateReplaced() override;
    /** @internal */
    void selectedPresetChanged (int newSelectedPresetIndex) override;
    /** @internal */
    void presetAdded (int childIndex) override;
    /** @internal */
    void presetRemoved (int formerChildIndex) override;
    /** @internal */
    void presetOrderChanged() override;
    /** @internal */
    void timerCallback() override {}

private:
    /** What the audio thread needs of the selected preset's visual EQ state. */
    struct VisualEQHandover
    {
        bool presetEnabled = false;
        bool hasSettings = false;
        Kavrino::DSP::VisualEQSettings settings;
    };

    /** Re-attaches on the message thread when prepare runs elsewhere. */
    class ReattachUpdater : public juce::AsyncUpdater
    {
    public:
        explicit ReattachUpdater (EffectsProcessor& ownerToReattach)
            : owner (ownerToReattach)
        {
        }
        ~ReattachUpdater() override { cancelPendingUpdate(); }
        void handleAsyncUpdate() override;

    private:
        EffectsProcessor& owner;

        JUCE_DECLARE_NON_COPYABLE (ReattachUpdater)
    };

    void reattach();
    void detachFromPreset();
    const VisualEQHandover& followSelectedPresetTree();
    const VisualEQHandover& publishVisualEQState();
    bool isVisualEQStateNode (const juce::ValueTree& node) const;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int formerIndex) override;
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

    juce::ValueTree instrumentState;
    InstrumentParameters parameters;

    double sampleRate = 0.0;
    int maximumBlockSize = 0;
    int numInputChannels = 0;
    int numOutputChannels = 0;

    FXChain chain;
    Kavrino::DSP::VisualEQProcessor visualEQ;
    FXChainUpdater updater; // gain override, last values, cutoff glide, tempo, full-update flag
    CreativeFX creativeFX;

    PresetParameters* attachedPreset = nullptr;

    // Message thread: the PRESET tree whose visual EQ state is handed over.
    juce::ValueTree visualEQSource;

    // Triple buffer: the message thread owns writeSlot, the audio thread readSlot; the middle
    // index carries freshBit while it holds a record the reader has not taken yet.
    static constexpr int freshBit = 4;
    static constexpr int slotMask = 3;
    std::array<VisualEQHandover, 3> handoverSlots;
    int writeSlot = 0;
    std::atomic<int> middleSlot{ 1 };
    int readSlot = 2;

    ReattachUpdater reattachUpdater{ *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectsProcessor)
};
