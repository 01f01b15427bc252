#pragma once

#include "KavrinoSound.h"

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

/** What one sound is built from: a sample's file and settings, read on the message thread so the
    decoding needs no parameter object. */
struct SampleSoundSource
{
    juce::File file;
    juce::String name;
    std::pair<int, int> key; // (layerID, sampleID)
    juce::Range<int> keyRange;
    juce::Range<int> velocityRange;
    int rootNote = 60;
    bool reversed = false;
    int roundRobinGroup = 0;
};

/** The timing every sound of a reload shares. */
struct SampleSoundTiming
{
    double attackSeconds = 0.1;
    double releaseSeconds = 0.1;
    double maximumLengthSeconds = 10.0;
};

/** Decodes one source from a reader already open on its file; the sound's index is left at 0. */
KavrinoSound::Ptr makeSampleSound (const SampleSoundSource& source, juce::AudioFormatReader& reader,
                                   const SampleSoundTiming& timing);

/** Opens and decodes each source's file into a sound, on as many threads as there are cores.
    The result has one entry per source, in the sources' order: null where the file could not be
    opened. Each sound's index is left at 0 for the caller to number.
*/
std::vector<KavrinoSound::Ptr> buildSampleSounds (const std::vector<SampleSoundSource>& sources,
                                                  const SampleSoundTiming& timing);
