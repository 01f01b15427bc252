#pragma once

#include "PresetParameters.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <vector>

class SampleParameters;

/**
    Typed access to one INSTRUMENT tree.

    Keeps one PresetParameters per preset child (PRESET or FX_PRESET, in any case), in
    child order, knows which preset is selected, renumbers the presets after a removal and
    moves them. Several objects may watch the same tree; each keeps its own presets.

    Everything but getSelectedPreset() belongs to the message thread. The audio thread may
    call getSelectedPreset() inside a DeferredRelease::ScopedAudioRead and read that preset's
    cache: a preset that leaves the list is only deleted once no audio block can hold it.
*/
class InstrumentParameters : private juce::ValueTree::Listener
{
public:
    /** Receives the changes of an instrument's presets and selection, on the message thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** Asynchronously, after the instrument tree object was redirected to another tree. */
        virtual void instrumentStateReplaced() {}

        /** When the presetName of any preset below the instrument changed. */
        virtual void presetNameChanged() {}

        /** When selectedPresetIndex changed; every preset's listeners have been removed just before,
            so register again with the newly selected preset from here.
        */
        virtual void selectedPresetChanged (int /*newSelectedPresetIndex*/) {}

        /** After a PresetParameters for a new preset child was appended; the argument is its child index. */
        virtual void presetAdded (int /*childIndex*/) {}

        /** After a preset child was removed and the rest renumbered; the argument is the index it had. */
        virtual void presetRemoved (int /*formerChildIndex*/) {}

        /** Asynchronously, after the presets were rebuilt following a reorder. */
        virtual void presetOrderChanged() {}
    };

    /** Shares the given INSTRUMENT tree, builds its presets and listens to it. */
    explicit InstrumentParameters (juce::ValueTree instrumentTree);

    /** Deletes the presets without notifying anybody. Audio must have stopped reading them. */
    ~InstrumentParameters() override;

    /** Adds a listener unless it is null or already registered; it is not owned. */
    void addListener (Listener* listener);

    /** Removes a listener; a notification in progress carries on with the others. */
    void removeListener (Listener* listener);

    /** The instrument tree. Assigning another tree to it redirects this object: the preset list
        stays as it is and the listeners hear instrumentStateReplaced(). Use setState() to rebind.
    */
    juce::ValueTree& getState() noexcept { return instrumentTree; }

    /** Appends a new preset with one default layer to the tree. Not undoable; the selection stays. */
    void addPreset (const juce::String& presetName);

    /** Removes the preset at selectedPresetIndex clamped into the list, without undo; the undo
        history is cleared first. Nothing happens with fewer than two presets. */
    void removeSelectedPreset();

    /** Watches another instrument tree and rebuilds the presets from it, notifying nobody. */
    void setState (juce::ValueTree newInstrumentTree);

    /** Replaces every PresetParameters by a new one per preset child, in child order. */
    void rebuildPresets();

    /** The presets in list order. */
    std::vector<PresetParameters*> getPresets() const;

    /** The number of presets in the list. */
    int getNumPresets() const noexcept { return presets.size(); }

    /** The preset at selectedPresetIndex clamped into the list, or nullptr without presets.
        Lock-free and safe on the audio thread.
    */
    PresetParameters* getSelectedPreset() const noexcept { return selectedPreset.load(); }

    /** The stored selectedPresetIndex, unclamped. */
    int getSelectedPresetIndex() const;

    /** Begins the "Select Preset" transaction and, when the index is in the list, selects it undoably. */
    void setSelectedPresetIndex (int newIndex);

    /** Moves the given preset child one place towards the start and selects it after the reorder. */
    void movePresetUp (const juce::ValueTree& presetTree);

    /** Moves the given preset child one place towards the end and selects it after the reorder. */
    void movePresetDown (const juce::ValueTree& presetTree);

    /** Every preset's presetName, in list order. */
    juce::StringArray getPresetNames() const;

    /** The instrumentName property; empty when missing. */
    juce::String getInstrumentName() const;

    /** The companyName property; empty when missing. */
    juce::String getCompanyName() const;

    /** The uniqueCode property; empty when missing. */
    juce::String getUniqueCode() const;

    /** Every sample of the instrument, by preset, then layer, then sample, each in list order. */
    std::vector<SampleParameters*> getAllSamples() const;

private:
    class InstrumentAsyncUpdater : public juce::AsyncUpdater
    {
    public:
        explicit InstrumentAsyncUpdater (juce::ListenerList<Listener>& listenersToCall);
        ~InstrumentAsyncUpdater() override;
        void handleAsyncUpdate() override;

    private:
        juce::ListenerList<Listener>& listeners;

        JUCE_DECLARE_NON_COPYABLE (InstrumentAsyncUpdater)
    };

    class PresetAsyncUpdater : public juce::AsyncUpdater
    {
    public:
        PresetAsyncUpdater (InstrumentParameters& ownerToRebuild,
                            juce::ListenerList<Listener>& listenersToCall);
        ~PresetAsyncUpdater() override;
        void handleAsyncUpdate() override;

    private:
        InstrumentParameters& owner;
        juce::ListenerList<Listener>& listeners;

        JUCE_DECLARE_NON_COPYABLE (PresetAsyncUpdater)
    };

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int formerIndex) override;
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex) override;
    void valueTreeParentChanged (juce::ValueTree& tree) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

    void updateSelectedPreset();
    static void retirePreset (std::unique_ptr<PresetParameters> preset);

    juce::ValueTree instrumentTree;
    int pendingSelection = 0;
    juce::ListenerList<Listener> listeners; // before the updaters, which keep a reference to it
    InstrumentAsyncUpdater instrumentUpdater;
    PresetAsyncUpdater presetUpdater;
    juce::OwnedArray<PresetParameters> presets;

    // What the audio thread reads; kept in step with the list and selectedPresetIndex.
    std::atomic<PresetParameters*> selectedPreset{ nullptr };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstrumentParameters)
};

/** The instrumentName of the nearest INSTRUMENT above the sample's tree; empty when there is none. */
juce::String getInstrumentNameFromTree (SampleParameters& sample);

/** The companyName of the nearest INSTRUMENT above the sample's tree; empty when there is none. */
juce::String getCompanyNameFromTree (SampleParameters& sample);

/** Adds, without undo, what the engine adds to an instrument it is given when the tree lacks it:
    the default properties of every preset and a layer's pitchShift. A project being opened gets
    them before it is shown, so that building the engine on it changes nothing. */
void addMissingInstrumentProperties (juce::ValueTree instrument);
