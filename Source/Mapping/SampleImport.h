#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <memory>
#include <string>

/** What an audio file says about its length and first loop. */
struct SampleLoopInfo
{
    int length = 0; // frames; at least 1 when the file could be read, 0 when it could not
    juce::Range<int> fullRange;
    juce::Range<int> loopRange;
    bool hasLoop = false;
};

/** A reader for the audio file through the audio opener, chosen by its content as the sampler
    does (so ".wave" files open too); null when the opener refuses it. */
std::unique_ptr<juce::AudioFormatReader> openSampleFileReader (const juce::File& file);

/** The first note name in the text ("Strings_A#2" gives 46); -1 for none. */
int noteNumberFromText (const juce::String& text);

/** One note name such as "C#4" or "Bb-1" (C4 = 60); -1 when it is none or out of 0..127. */
int noteNameToNumber (const std::string& name);

/** The note of the audio's pitch in its first seconds; -1 when none is clear. */
int detectRootKeyFromAudio (const juce::File& file);

/** The note named by the file's name (without, then with its extension), its folder's name or,
    failing those, its audio; -1 for none or for a file that does not exist. */
int rootKeyFromSampleFile (const juce::File& file);

/** The first key from the start (negative = 0, else mod 128) upward, wrapping, whose flag is
    clear; the normalised start when all 128 are used. */
int nextFreeRootKey (int start, const std::array<bool, 128>& usedRootKeys);

/** Reads the file's length and first loop; length stays 0 when no reader opens it. */
void readLoopInfo (const juce::File& file, SampleLoopInfo& info);
