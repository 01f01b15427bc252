// Any bytes as an audio file: opened as the program opens every outside sample, then read from
// start to end (bounded) and at a few ranges out of order, as the sampler and the editor read.
#include "FuzzSupport.h"

#include <System/SafeAudioOpener.h>

#include <cstdlib>

namespace
{
constexpr juce::int64 audioFuzzMaxFrames = 1 << 18;

void audioFuzzRead (juce::AudioFormatReader& reader)
{
    const int channels = (int) reader.numChannels;
    juce::AudioBuffer<float> buffer (channels, 4096);

    const auto length = reader.lengthInSamples;
    const auto end = juce::jmin (length, audioFuzzMaxFrames);
    for (juce::int64 start = 0; start < end; start += buffer.getNumSamples())
    {
        const int count = (int) juce::jmin ((juce::int64) buffer.getNumSamples(), end - start);
        reader.read (&buffer, 0, count, start, true, true);
    }

    // Out of order: the middle, the last frames and past the end, then the start again.
    for (const auto start : { length / 2, length - 100, length + 10, (juce::int64) 0, length / 3 })
        reader.read (&buffer, 0, 1000, start, true, true);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    juce::String error;
    if (auto reader = SafeAudioOpener::openMemory (data, size, &error))
    {
        if (! SafeAudioOpener::checkShape (reader->sampleRate, (int) reader->numChannels,
                                           reader->lengthInSamples)
                  .isEmpty())
            std::abort();
        audioFuzzRead (*reader);
    }
    else if (error.isEmpty())
    {
        std::abort();
    }

    if (auto reader =
            SafeAudioOpener::openOggVorbis (std::make_unique<juce::MemoryInputStream> (data, size, false)))
        audioFuzzRead (*reader);
    return 0;
}
