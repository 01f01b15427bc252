#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

/** The length a SAMPLE node's positions are measured against: its sampleLength,
    with a missing, zero or one-frame length counting as 1.
*/
int getSampleLengthFromTree (const juce::ValueTree& sampleTree);

/** Brings a start/end pair of sample positions into the sample: the start into
    0..length - 1, an end <= 0 to the length, and the end into start + 1..length.
    The result always has start < end <= length.
*/
juce::Range<int> normaliseSamplePositions (int start, int end, int sampleLength);

/** The set of MIDI notes low..high of the range, both ends clamped to 0..127 first. */
juce::BigInteger makeNoteRangeSet (juce::Range<int> noteRange);

//==============================================================================
/**
    The typed, cached view of one SAMPLE node: undoable setters for the editors,
    normalisation of every change, and lock-free copies of the values the sound
    engine reads on the audio thread.

    Created, numbered and deleted by LayerParameters on the message thread.
*/
class SampleParameters : private juce::ValueTree::Listener
{
public:
    /** Receives every property change of the sample, before the cached values move. */
    struct Listener
    {
        virtual ~Listener() = default;

        /** Called on the message thread for every changed property, normalising rewrites included. */
        virtual void sampleParametersChanged (int /*sampleIndex*/, int /*layerIndex*/,
                                              const juce::Identifier& /*property*/)
        {
        }
    };

    /** Attaches to a SAMPLE node at the given position of the given layer. */
    SampleParameters (juce::ValueTree sampleTreeToUse, int initialSampleIndex, int initialLayerIndex);

    ~SampleParameters() override;

    /** The SAMPLE node this object views. */
    juce::ValueTree& getState() { return sampleTree; }

    /** Adds a listener; null and one already registered are ignored. */
    void addListener (Listener* listener);

    /** Removes a listener. */
    void removeListener (Listener* listener);

    //==============================================================================
    /** The position in the layer's sample list. */
    int getSampleIndex() const { return sampleIndex; }

    /** The index of the owning layer. */
    int getLayerIndex() const { return layerIndex; }

    /** Sets the index of the owning layer; called when layers are renumbered. */
    void setLayerIndex (int newLayerIndex) { layerIndex = newLayerIndex; }

    /** Re-reads every cached value from the tree. */
    void updateCachedValues();

    //==============================================================================
    /** Undoable setters. Each begins its own named undo step unless stated otherwise. */
    void setRootNote (int note);

    /** Joins the caller's undo transaction, so a whole range drag is one step. */
    void setKeyRange (juce::Range<int> keyRange);

    /** Joins the caller's undo transaction; the range is stored unclamped. */
    void setVelocityRange (juce::Range<int> velocityRange);

    void setPlaybackRange (juce::Range<int> playbackRange);
    void setLoopRange (juce::Range<int> loopRange);

    /** A looping mode also brings the stored loop range into the sample, in the same step. */
    void setLoopMode (int mode);

    void setLoopFade (float fade);
    void setOneShot (bool shouldBeOneShot);
    void setGain (float gain);
    void setPan (float pan);

    /** Stores the tuning truncated toward zero. */
    void setTune (float tune);

    void setFadeIn (float fadeIn);
    void setFadeOut (float fadeOut);
    void setDecayPercentage (float percentage);
    void setSustainPercentage (float percentage);
    void setRoundRobinGroup (int group);
    void setSampleLength (int lengthInSamples);

    /** Stores the file's name (with extension), full path and extension (with its dot). */
    void setSampleFile (const juce::File& file);

    /** Bookkeeping flag of the sample management; not undoable. */
    void setHasBeenCopied (bool wasCopied);

    //==============================================================================
    /** Cached values, safe to read from the audio thread. */
    int getSampleID() const noexcept { return sampleID.load(); }
    int getRootNote() const noexcept { return (int) rootNote.load(); }
    int getLoopMode() const noexcept { return (int) loopMode.load(); }
    juce::Range<int> getKeyRange() const noexcept { return makeRange (keyStart, keyEnd); }
    juce::Range<int> getVelocityRange() const noexcept { return makeRange (velStart, velEnd); }
    juce::Range<int> getPlaybackRange() const noexcept { return makeRange (sampleStart, sampleEnd); }
    juce::Range<int> getLoopRange() const noexcept { return makeRange (loopStart, loopEnd); }
    float getLoopFade() const noexcept { return loopFade.load(); }
    bool isOneShot() const noexcept { return oneShot.load() != 0.0f; }
    float getGain() const noexcept { return sampleGain.load(); }
    float getPan() const noexcept { return samplePan.load(); }
    float getTune() const noexcept { return sampleTune.load(); }
    float getFadeIn() const noexcept { return sampleFadein.load(); }
    float getFadeOut() const noexcept { return sampleFadeout.load(); }
    float getDecayPercentage() const noexcept { return decayPct.load(); }
    float getSustainPercentage() const noexcept { return sustainPct.load(); }

    /** Tree properties; message thread only. */
    int getSampleLength() const;
    juce::String getSampleName() const;
    juce::String getSampleFilePath() const;
    int getRoundRobinGroup() const;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    void writeUndoable (const juce::Identifier& property, const juce::var& value);
    void writePositionPair (const juce::Identifier& startProperty, const juce::Identifier& endProperty,
                            juce::Range<int> normalised);
    void normalisePositionPair (const juce::Identifier& startProperty, const juce::Identifier& endProperty,
                                std::atomic<float>& cachedStart, std::atomic<float>& cachedEnd);
    void cacheFloat (std::atomic<float>& cached, const juce::Identifier& property);

    static juce::Range<int> makeRange (const std::atomic<float>& start,
                                       const std::atomic<float>& end) noexcept;

    // Pastes scaled positions through the same ordered writes as the setters.
    friend class LayerParameters;

    juce::ValueTree sampleTree;
    int sampleIndex = 0;
    int layerIndex = 0;
    juce::ListenerList<Listener> listeners;

    std::atomic<int> sampleID{ 0 };
    std::atomic<float> rootNote{ 0.0f };
    std::atomic<float> keyStart{ 0.0f }, keyEnd{ 0.0f };
    std::atomic<float> velStart{ 0.0f }, velEnd{ 0.0f };
    std::atomic<float> sampleStart{ 0.0f }, sampleEnd{ 0.0f };
    std::atomic<float> loopMode{ 0.0f };
    std::atomic<float> loopStart{ 0.0f }, loopEnd{ 0.0f };
    std::atomic<float> loopFade{ 0.0f }, oneShot{ 0.0f }, sampleGain{ 0.0f }, samplePan{ 0.0f },
        sampleTune{ 0.0f }, sampleFadein{ 0.0f }, sampleFadeout{ 0.0f }, decayPct{ 0.0f }, sustainPct{ 0.0f };

    static_assert (std::atomic<float>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
                   "the audio thread reads these without locking");

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleParameters)
};
