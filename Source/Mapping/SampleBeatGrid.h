#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** What the tempo detection found in a sample; every field is 0 when it found nothing. */
struct SampleTempo
{
    double bpm = 0.0;
    int firstBeat = 0;
    int beatCount = 0;
    int gridEnd = 0;

    bool found() const noexcept { return bpm > 0.0; }
};

/**
    The tempo detection of the sample editor and the slice grid it cuts: boundaries at the
    zero crossings nearest to the detected beats, and the selected slice.

    Works on the editor's working copy only, on the message thread.
*/
class SampleBeatGrid
{
public:
    static constexpr int frameSize = 1024;
    static constexpr int hopSize = 512;

    /** The beat grid of the audio: onset energy per frame, autocorrelation over 55..200 BPM. */
    static SampleTempo detectTempo (const juce::AudioBuffer<float>& audio, double sampleRate);

    /** The lags, in frames, the detection searches at this rate for this many frames; empty
        when there is no lag to search. */
    static juce::Range<int> lagRange (double sampleRate, int frameCount);

    /** The tempo a lag of that many frames gives, folded into 70..180 BPM. */
    static double bpmForLag (int lagFrames, double sampleRate);

    /** The first sign change of channel 0 from the position in the direction (+1 or -1),
        looking at no more than 2047 samples; the position itself when there is none. */
    static int findZeroCrossing (const juce::AudioBuffer<float>& audio, int position, int direction);

    /** Clears the grid and cuts a new one at the detected beats; the tempo, or nothing found. */
    SampleTempo detect (const juce::AudioBuffer<float>& audio, double sampleRate);

    void clear();

    /** Ascending sample positions without duplicates; slice i runs from boundary i to i + 1. */
    const std::vector<int>& getBoundaries() const noexcept { return boundaries; }

    bool hasSlices() const noexcept { return boundaries.size() >= 2; }
    int getNumSlices() const noexcept { return hasSlices() ? (int) boundaries.size() - 1 : 0; }

    /** The boundary nearest to the position among those below the length (the first on
        ties), clamped to 0..length; the position when there is none. */
    int nearestStartBoundary (int position, int length) const;

    /** The same among the boundaries above 0. */
    int nearestEndBoundary (int position, int length) const;

    /** The slice holding the position, -1 when none does. */
    int sliceAt (int position) const;

    int selectedSlice = -1;

private:
    std::vector<int> boundaries;
};
