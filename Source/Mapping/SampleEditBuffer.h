#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_data_structures/juce_data_structures.h>

/**
    The sample editor's working copy of one sample's audio, the destructive edits on it and
    its one-level undo snapshot.

    The snapshot remembers the SAMPLE node it was taken for, so that it is never restored into
    another sample. Message thread only.
*/
class SampleEditBuffer
{
public:
    SampleEditBuffer() = default;

    int getNumSamples() const noexcept { return audio.getNumSamples(); }
    int getNumChannels() const noexcept { return audio.getNumChannels(); }
    bool hasAudio() const noexcept { return getNumSamples() > 0 && getNumChannels() > 0; }
    double getSampleRate() const noexcept { return sampleRate; }
    void setSampleRate (double newRate) noexcept { sampleRate = newRate; }

    const juce::AudioBuffer<float>& getAudio() const noexcept { return audio; }

    /** Empties the working copy; the snapshot stays. */
    void clear();

    /** Replaces the working copy with the reader's whole file; false, and no audio, when it
        cannot be read (or would not fit in one buffer). */
    bool load (juce::AudioFormatReader& reader);

    /** Replaces the working copy. */
    void setAudio (const juce::AudioBuffer<float>& newAudio, double newRate);

    //==============================================================================
    /** Scales the audio so that its peak is 1; false when it is silent (left unchanged). */
    bool normalise();

    /** Reverses every channel in place. */
    void reverse();

    /** Linear fade-in and fade-out of 100 ms each, at most a quarter of the sample. */
    void fade();

    /** Appends (length / rate) x extraCopies x rate samples, repeating the audio; returns how
        many were appended. */
    int repeat (int extraCopies);

    /** Keeps samples start..end-1 of every channel. */
    void trim (int start, int end);

    //==============================================================================
    /** Copies the working copy as the undo snapshot of the node; an empty copy leaves no undo. */
    void saveUndoSnapshot (const juce::ValueTree& sampleNode);

    /** Forgets the snapshot. */
    void dropUndoSnapshot();

    bool isUndoAvailable() const noexcept { return undoAvailable; }

    /** True when the snapshot was taken for this very node. */
    bool undoBelongsTo (const juce::ValueTree& sampleNode) const
    {
        return undoAvailable && undoNode == sampleNode;
    }

    /** Puts the snapshot back as the working copy and forgets it; false when there is none. */
    bool restoreUndoSnapshot();

    /** Puts the snapshot back but keeps it, so a failed write loses nothing. */
    void revertToUndoSnapshot();

    const juce::AudioBuffer<float>& getUndoAudio() const noexcept { return undoAudio; }
    double getUndoSampleRate() const noexcept { return undoSampleRate; }

private:
    juce::AudioBuffer<float> audio;
    double sampleRate = 44100.0;
    juce::AudioBuffer<float> undoAudio;
    double undoSampleRate = 44100.0;
    bool undoAvailable = false;
    juce::ValueTree undoNode;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleEditBuffer)
};
