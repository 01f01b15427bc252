#include "KavrinoSound.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#if JUCE_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace
{
// Makes the pages of a new buffer writable in one call: a first-touch fault per page, as the
// read fills it, costs far more. The contents are left as they are; a kernel without the call
// just leaves the faults to the read.
void prefaultPages ([[maybe_unused]] float* start, [[maybe_unused]] size_t numFloats)
{
#if JUCE_LINUX && defined(MADV_POPULATE_WRITE)
    const auto pageSize = (std::uintptr_t) sysconf (_SC_PAGESIZE);
    const auto first = ((std::uintptr_t) start + pageSize - 1) & ~(pageSize - 1);
    const auto last = ((std::uintptr_t) (start + numFloats)) & ~(pageSize - 1);

    if (last > first)
        madvise ((void*) first, last - first, MADV_POPULATE_WRITE);
#endif
}
} // namespace

KavrinoSound::KavrinoSound (int soundIndex, int layer, int sample, const juce::String& soundName,
                            juce::AudioFormatReader& source, const juce::BigInteger& keys,
                            const juce::BigInteger& velocities, int root, double attackSeconds,
                            double releaseSeconds, double maximumLengthSeconds, float transposeSemitones,
                            bool reversed)
    : index (soundIndex)
    , layerId (layer)
    , sampleId (sample)
    , name (soundName)
    , sourceSampleRate (source.sampleRate)
    , keySet (keys)
    , velocitySet (velocities)
    , rootNote (root)
    , transpose (transposeSemitones)
{
    if (source.sampleRate <= 0.0 || source.lengthInSamples <= 0 || source.numChannels < 1)
        return;

    const auto wanted = (juce::int64) (maximumLengthSeconds * source.sampleRate);
    length = (int) juce::jlimit ((juce::int64) 0, (juce::int64) std::numeric_limits<int>::max() - 4,
                                 std::min (wanted, source.lengthInSamples));

    // The four samples after the end come from the file too, as the interpolation's guard.
    const auto numChannels = (int) std::min (2u, source.numChannels);
    data = std::make_unique<juce::AudioBuffer<float>> (numChannels, length + 4);

    // The channels lie one after another in one block.
    prefaultPages (data->getWritePointer (0), (size_t) numChannels * (size_t) (length + 4));

    // Only the frames the source holds are read, and only what lies past them is cleared: a read
    // past the end would have the reader clear the whole range first, touching every byte twice.
    const auto filled = (int) std::min ((juce::int64) length + 4, source.lengthInSamples);
    source.read (data.get(), 0, filled, 0, true, true);

    if (filled < length + 4)
        for (int channel = 0; channel < numChannels; ++channel)
            juce::FloatVectorOperations::clear (data->getWritePointer (channel, filled), length + 4 - filled);

    if (reversed)
        data->reverse (0, length);

    envelope.attack = (float) attackSeconds;
    envelope.release = (float) releaseSeconds;
}

KavrinoSound::~KavrinoSound() = default;

bool KavrinoSound::appliesToNote (int midiNoteNumber) { return keySet[midiNoteNumber]; }

bool KavrinoSound::appliesToChannel (int) { return true; }

void KavrinoSound::reverseAudio() noexcept
{
    if (data != nullptr && length > 0 && ! data->hasBeenCleared())
        data->reverse (0, juce::jmin (length, data->getNumSamples()));
}
