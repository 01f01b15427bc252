/*
 * Holds one sample's audio in memory and edits it in place, with a second buffer as its one-level
 * undo. load() or setAudio() fills the working copy and its rate, and the edits then change it
 * directly. No edit saves a snapshot itself, so saveUndoSnapshot() has to run before an edit that
 * is to be undone.
 */
#include "Mapping/SampleEditBuffer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <limits>

void SampleEditBuffer::clear() { audio.setSize (0, 0); }

bool SampleEditBuffer::load (juce::AudioFormatReader& reader)
{
    clear();

    const auto length = reader.lengthInSamples;
    const auto channels = (int) reader.numChannels;

    // A header may claim any length; a buffer holds at most an int of frames.
    if (length <= 0 || length > std::numeric_limits<int>::max() || channels <= 0 || channels > 64)
        return false;

    sampleRate = reader.sampleRate;
    audio.setSize (channels, (int) length, false, true, false);

    // A failed read may have filled part of the buffer, so it is emptied again and hasAudio()
    // gives false.
    if (! reader.read (&audio, 0, (int) length, 0, true, true))
    {
        clear();
        return false;
    }

    return true;
}

void SampleEditBuffer::setAudio (const juce::AudioBuffer<float>& newAudio, double newRate)
{
    audio.makeCopyOf (newAudio);
    sampleRate = newRate;
}

bool SampleEditBuffer::normalise()
{
    float peak = 0.0f;

    // One peak over all channels gives one gain, which keeps their balance: peaks of 0.25 and 0.5
    // become 0.5 and 1.
    for (int c = 0; c < audio.getNumChannels(); ++c)
        peak = std::max (peak, audio.getMagnitude (c, 0, audio.getNumSamples()));

    if (peak <= 0.0f)
        return false;

    audio.applyGain (1.0f / peak);
    return true;
}

void SampleEditBuffer::reverse() { audio.reverse (0, audio.getNumSamples()); }

void SampleEditBuffer::fade()
{
    const auto length = audio.getNumSamples();
    // The quarter limit keeps the two ramps apart: at 44100 Hz a ramp is 4410 samples, but a
    // sample of 8000 gets only 2000.
    const auto n = std::min ((int) (sampleRate * 0.1), length / 4);

    if (n < 1)
        return;

    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        auto* data = audio.getWritePointer (c);

        for (int i = 0; i < n; ++i)
            data[i] *= (float) i / (float) n;

        // k ends at n - 1, so the last sample keeps 1 / n of its level: n = 4 gives the factors 1,
        // 0.75, 0.5 and 0.25.
        for (int k = 0; k < n; ++k)
            data[length - n + k] *= 1.0f - (float) k / (float) n;
    }
}

int SampleEditBuffer::repeat (int extraCopies)
{
    const auto length = audio.getNumSamples();

    if (length <= 0 || sampleRate <= 0.0)
        return 0;

    // Evaluated as written: (44100 / 48000) x 3 x 48000 falls just short of 132300.
    const auto appended = (juce::int64) ((double) length / sampleRate * (double) extraCopies * sampleRate);

    if (appended <= 0 || (juce::int64) length + appended > std::numeric_limits<int>::max())
        return 0;

    const auto newLength = length + (int) appended;
    // Keeps the old samples but does not clear the new tail, since the loop below writes every
    // sample of it.
    audio.setSize (audio.getNumChannels(), newLength, true, false, false);

    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        auto* data = audio.getWritePointer (c);

        // The source index stays within the original samples: with length 4, j = 5 copies sample
        // 1.
        for (int j = 0; j < (int) appended; ++j)
            data[length + j] = data[j % length];
    }

    return (int) appended;
}

void SampleEditBuffer::trim (int start, int end)
{
    start = juce::jlimit (0, audio.getNumSamples(), start);
    // Limited against the already limited start, so a reversed range is empty, not negative: 800
    // to 200 of 1000 samples becomes 800 to 800.
    end = juce::jlimit (start, audio.getNumSamples(), end);

    juce::AudioBuffer<float> kept (audio.getNumChannels(), end - start);

    for (int c = 0; c < audio.getNumChannels(); ++c)
        kept.copyFrom (c, 0, audio, c, start, end - start);

    audio = std::move (kept);
}

void SampleEditBuffer::saveUndoSnapshot (const juce::ValueTree& sampleNode)
{
    undoAudio.makeCopyOf (audio);
    undoSampleRate = sampleRate;
    undoAvailable = undoAudio.getNumSamples() > 0;
    undoNode = sampleNode;
}

void SampleEditBuffer::dropUndoSnapshot()
{
    undoAudio.setSize (0, 0);
    undoAvailable = false;
    undoNode = {};
}

bool SampleEditBuffer::restoreUndoSnapshot()
{
    if (! undoAvailable || undoAudio.getNumSamples() <= 0)
        return false;

    audio.makeCopyOf (undoAudio);
    sampleRate = undoSampleRate;
    // Only the flag is cleared; the samples stay in undoAudio, but a second restore returns false.
    undoAvailable = false;
    return true;
}

void SampleEditBuffer::revertToUndoSnapshot()
{
    audio.makeCopyOf (undoAudio);
    sampleRate = undoSampleRate;
}
