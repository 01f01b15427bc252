#pragma once

#include "SampleParameters.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <utility>

/** The child position of the n-th SAMPLE child (counting SAMPLE children only),
    or -1 when n is negative or there are not that many.
*/
int findSampleChildIndex (const juce::ValueTree& layerTree, int n);

/** Turns the OSC nodes of every LAYER child of the tree on or off (not undoable).
    Returns the tree's number of children.
*/
int setOscillatorNodesEnabled (juce::ValueTree tree, bool enabled);

//==============================================================================
/**
    The typed, cached view of one LAYER node: owns one SampleParameters per SAMPLE
    child, mirrors the layer's numeric properties into atomics for the audio
    thread, and tells its listeners about added and removed samples.

    The tree is the single source of truth; the object follows its callbacks.
    Message thread only, apart from the cached getters.
*/
class LayerParameters : private juce::ValueTree::Listener
{
public:
    /** Sample list and pitch-shift changes; positions are (layer index, sample index),
        ids are (layer ID, sample ID).
    */
    struct Listener
    {
        virtual ~Listener() = default;

        /** A sample was added at the given position. */
        virtual void sampleAdded (std::pair<int, int> position, std::pair<int, int> ids)
        {
            juce::ignoreUnused (position, ids);
        }

        /** The sample at the given position was removed. */
        virtual void sampleRemoved (std::pair<int, int> position, std::pair<int, int> ids)
        {
            juce::ignoreUnused (position, ids);
        }

        /** The layer's pitchShift changed. */
        virtual void pitchShiftChanged() {}
    };

    /** Attaches to a LAYER node and builds its sample list. */
    LayerParameters (juce::ValueTree layerTreeToUse, int initialLayerIndex);

    ~LayerParameters() override;

    /** The LAYER node this object views. */
    juce::ValueTree& getState() { return layerTree; }

    /** Adds a listener; null and one already registered are ignored. */
    void addListener (Listener* listener);

    /** Removes a listener. */
    void removeListener (Listener* listener);

    //==============================================================================
    /** Writes the layer index to the tree and hands it to every sample. */
    void setLayerIndex (int newLayerIndex);

    /** The index the owning preset gives this layer. */
    int getLayerIndex() const { return layerIndex; }

    /** Re-reads every cached layer value from the tree. */
    void updateCachedValues();

    /** Rebuilds the sample list from the SAMPLE children, without telling listeners. */
    void rebuildSamples();

    //==============================================================================
    /** Appends a new SAMPLE child; listeners hear sampleAdded once it is listed.
        The new sample gets an ID that no other sample of the layer uses.
    */
    void addSample (const juce::File& file, int rootNote, int lowKey, int highKey, int lowVelocity,
                    int highVelocity);

    /** Removes the sample-th SAMPLE child; does nothing when there is none. */
    void removeSample (int sampleIndex);

    /** Removes every SAMPLE child; other children (OSC nodes) stay. */
    void removeAllSamples();

    /** Moves a sample's child one SAMPLE position down or up in the tree. */
    void moveSampleDown (int sampleIndex);
    void moveSampleUp (int sampleIndex);

    /** Copies one sample's settings onto another of this layer, positions scaled
        to the target's length; every changed setting is its own undo step.
    */
    void pasteSampleSettings (int sourceIndex, int targetIndex);

    /** The sample at that list position, or null. Valid until the next sample-list change. */
    SampleParameters* getSample (int index) const { return samples[index]; }

    /** Number of listed samples. */
    int getNumSamples() const noexcept { return numSamples.load(); }

    /** True between addSample() and the listing of the new sample; the engine leaves the layer alone
     * meanwhile. */
    bool isAddingSample() const noexcept { return addingSample.load(); }

    /** The sampleName of every listed sample, in list order. */
    juce::StringArray getSampleNames() const;

    /** The layerName property. */
    juce::String getLayerName() const;

    //==============================================================================
    /** Cached values, safe to read from the audio thread. */
    int getLayerID() const noexcept { return layerID.load(); }
    float getKeyStart() const noexcept { return keyStart.load(); }
    float getKeyEnd() const noexcept { return keyEnd.load(); }
    float getLayerGain() const noexcept { return layerGain.load(); }
    float getLayerPan() const noexcept { return layerPan.load(); }
    float getAttackPct() const noexcept { return attackPct.load(); }
    float getDecayPct() const noexcept { return decayPct.load(); }
    float getSustainPct() const noexcept { return sustainPct.load(); }
    float getReleasePct() const noexcept { return releasePct.load(); }
    float getPitchShift() const noexcept { return pitchShift.load(); }

    /** The cached key range; never reversed. */
    juce::Range<int> getKeyRange() const noexcept;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

    void renumberSamples();
    void deleteAllSamples();
    int getNextSampleID() const;
    void cacheFloat (std::atomic<float>& cached, const juce::Identifier& property);

    juce::ValueTree layerTree;
    juce::ListenerList<Listener> listeners;
    int layerIndex = 0;
    std::atomic<int> layerID{ 0 };
    std::atomic<int> numSamples{ 0 };
    std::atomic<bool> addingSample{ false };
    std::atomic<float> keyStart{ 0.0f }, keyEnd{ 127.0f };
    std::atomic<float> layerGain{ 0.0f }, layerPan{ 0.0f };
    std::atomic<float> attackPct{ 100.0f }, decayPct{ 100.0f }, sustainPct{ 100.0f }, releasePct{ 100.0f };
    std::atomic<float> pitchShift{ 0.0f };
    juce::OwnedArray<SampleParameters> samples;

    static_assert (std::atomic<bool>::is_always_lock_free, "the audio thread reads these without locking");

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerParameters)
};
