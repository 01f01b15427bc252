#pragma once

#include <juce_data_structures/juce_data_structures.h>

class SamplePackWriter;

/** How writeMonolithSamplePack() stores the samples. The defaults are the export's. */
struct SamplePackOptions
{
    /** Bit depth of re-encoded samples. */
    int bitsPerSample = 24;

    /** 1 FLAC, 2 Ogg Vorbis, any other value WAV; used when the audio is re-encoded. */
    int outputFormat = 0;

    /** True: each sample file's own bytes; false: decoded and re-encoded. */
    bool storeOriginalAudio = true;

    /** Receives the JSON sample manifest; an empty File writes none. */
    juce::File manifestFile;
};

/** Escapes a text for a string value of the sample manifest: tab, line feed, carriage
    return, double quote and back-slash get their JSON escapes, other control characters
    become \u00XX; everything else (non-ASCII included) is copied unchanged.
*/
juce::String escapeSampleManifestString (const juce::String& text);

/** Appends one audio entry per distinct stored sample path of the state's INSTRUMENT
    (by preset, layer and sample), then writes the manifest when one is asked for.
    Stops at the first sample that is missing or cannot be packed, with the error text
    set. False with an empty error when no audio format is usable.
*/
bool writeMonolithSamplePack (SamplePackWriter& writer, const juce::ValueTree& state, juce::String& error,
                              const SamplePackOptions& options);

/** Copies a finished data file to target, creating its folder. The copy goes to a
    temporary file beside the target that replaces it only when complete, so a failed
    copy leaves any older target as it was. False with a message on failure.
*/
bool copySamplePackFile (const juce::File& packFile, const juce::File& target, juce::String& error);
