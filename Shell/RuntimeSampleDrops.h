#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_data_structures/juce_data_structures.h>

#include <vector>

/**
    What a runtime sample drop works out without a processor: root notes from file names and
    from the audio, and the key ranges of a set of dropped files.
*/

/** One file of a keyboard drop with its mapping. */
struct DroppedSampleEntry
{
    juce::File file;
    int rootNote = 60;
    int keyStart = 0;
    int keyEnd = 127;
    int lengthInSamples = 1;
};

/** The first note name with an octave in the file name ("Piano C4", "Bass_Eb2", "CS3", "C-1"),
    as a MIDI note (C4 = 60); -1 when the name holds none in 0..127. */
int parseNoteNameFromFileName (const juce::File& file);

/** The root note of a pitched file from the autocorrelation of its start; -1 when the file cannot
    be read or has no clear pitch. lengthOut receives the file's length in samples (1 when it
    cannot be read). */
int detectRootNoteFromAudio (const juce::File& file, int& lengthOut);

/** As detectRootNoteFromAudio, from a reader the caller already opened. */
int detectRootNoteFromReader (juce::AudioFormatReader& reader, int& lengthOut);

/** The nearest MIDI note of a frequency; -1 when it is not finite, not positive or beyond 0..127. */
int frequencyToMidiNote (double hz);

/** Sorts the entries by root note (equal roots by file name, ignoring case) and splits the
    keyboard between neighbouring roots; neighbours an even distance apart share the middle key. */
void assignDroppedSampleKeyRanges (std::vector<DroppedSampleEntry>& entries);

/** The tree itself when it is a LAYER, else its first LAYER descendant depth first; invalid when none. */
juce::ValueTree findFirstLayer (const juce::ValueTree& tree);
