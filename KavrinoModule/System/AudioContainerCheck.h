#pragma once

#include <juce_core/juce_core.h>

/**
    Walks a WAV/RF64 or AIFF/AIFC file's chunks the way JUCE's readers walk them, before they do,
    and refuses what would make them read past a chunk, loop on a count or allocate for a size
    the bytes do not hold. What it accepts is safe to hand to JUCE's reader.
*/
namespace AudioContainerCheck
{
/** What the walk found: where the sample frames are and how many the bytes hold. */
struct PcmLayout
{
    juce::int64 dataStart = 0;
    juce::int64 framesInBytes = 0; // frames that lie within the file, whatever the header says
    int numChannels = 0;
    int bitsPerSample = 0;
    double sampleRate = 0;
};

/** Empty when the stream (positioned anywhere, of known length) is a WAV or RF64 file JUCE's
    reader may open; otherwise why not. The stream's position is left undefined. */
juce::String checkWav (juce::InputStream& stream, PcmLayout& layout);

/** As checkWav, for AIFF and AIFC. */
juce::String checkAiff (juce::InputStream& stream, PcmLayout& layout);
} // namespace AudioContainerCheck
