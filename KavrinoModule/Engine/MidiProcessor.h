#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/**
    A processor that rewrites one block's MIDI in place.

    Owners call prepare when the audio device starts and processBlock once per block on the
    audio thread.
*/
class MidiProcessor
{
public:
    virtual ~MidiProcessor() = default;

    /** Rewrites the block's MIDI in place; numSamples is the length of the block. */
    virtual void processBlock (juce::MidiBuffer& midi, int numSamples) = 0;

    /** Stores the device's sample rate and block size. */
    virtual void prepare (double sampleRate, int blockSize) = 0;

    /** Drops every held note and running state, for a clean start. */
    virtual void reset() = 0;
};
