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
    {
        data->reverse (0, juce::jmin (length, data->getNumSamples()));
        // Released under the caller's lock, but on the message thread, not the audio thread.
        loopCrossfade.reset();
    }
}

namespace
{
/** The quadratics of one channel's crossfade intervals (see KavrinoSound::LoopCrossfade). The
    voice blends mirror * w + sample * (1 - w), with the sample read at i + f, the mirror at
    i + f - loopLength (the first frame where that lies at or before 0) and
    w = (i + f - (loopEnd - crossfade)) / crossfade; expanded in f that is a quadratic.
*/
void soundCrossfadeChannel (const float* x, const KavrinoSound::LoopCrossfade& table, int loopLength,
                            std::vector<float>& out)
{
    out.assign ((size_t) table.numIntervals * 4, 0.0f);
    const auto fadeFrom = table.loopEnd - table.crossfade;

    for (int j = 0; j < table.numIntervals; ++j)
    {
        const auto i = table.first + j;
        const auto m = i - loopLength;
        const auto x0 = (double) x[i], dx = (double) x[i + 1] - (double) x[i];
        const auto m0 = (double) x[juce::jmax (m, 0)];
        const auto dm = m >= 0 ? (double) x[m + 1] - (double) x[m] : 0.0;
        const auto d0 = m0 - x0, dd = dm - dx;
        const auto k = (double) i - fadeFrom;
        const auto c = table.crossfade;

        auto* entry = out.data() + (size_t) j * 4;
        entry[0] = (float) (x0 + k / c * d0);
        entry[1] = (float) (dx + (d0 + k * dd) / c);
        entry[2] = (float) (dd / c);
    }
}
} // namespace

bool KavrinoSound::prepareLoopCrossfade (std::unique_ptr<const LoopCrossfade>& next) const
{
    next.reset();

    // The voice's own view of the loop: its smoothed positions are floats.
    const auto start = (double) (float) settings.start;
    const auto loopStart = (double) (float) settings.loopStart;
    const auto loopEnd = (double) (float) settings.loopEnd;
    const auto numData = data != nullptr ? data->getNumSamples() : 0;
    const auto loopLength = settings.loopEnd - settings.loopStart;
    const auto crossfade = crossfadeLength (start, loopStart, loopEnd, settings.loopFade);

    // Only whole loops held exactly as floats: the mirror then keeps the sample's fraction.
    const auto exact = [] (int v) { return v >= 0 && v < (1 << 24); };
    const auto wanted = settings.loopMode == 1 && ! settings.oneShot && loopLength > 0 && numData >= 2 &&
                        exact (settings.loopStart) && exact (settings.loopEnd) && exact (settings.start) &&
                        crossfade <= (double) maximumPreparedCrossfade && ! data->hasBeenCleared();

    if (! wanted)
        return loopCrossfade != nullptr;

    if (loopCrossfade != nullptr && loopCrossfade->matches (loopStart, loopEnd, crossfade, numData))
        return false;

    auto table = std::make_unique<LoopCrossfade>();
    table->loopStart = loopStart;
    table->loopEnd = loopEnd;
    table->crossfade = crossfade;
    table->numData = numData;
    // A voice in the loop plays below the loop end, reading the frame after its index.
    table->first = juce::jmax (0, (int) (loopEnd - crossfade));
    const auto last = juce::jmin (settings.loopEnd - 1, numData - 2);
    table->numIntervals = juce::jmax (0, last - table->first + 1);

    if (table->numIntervals <= 0)
        return loopCrossfade != nullptr;

    soundCrossfadeChannel (data->getReadPointer (0), *table, loopLength, table->left);
    if (data->getNumChannels() > 1)
        soundCrossfadeChannel (data->getReadPointer (1), *table, loopLength, table->right);

    next = std::move (table);
    return true;
}

void KavrinoSound::refreshLoopCrossfade (const juce::CriticalSection& renderLock)
{
    std::unique_ptr<const LoopCrossfade> next;
    if (! prepareLoopCrossfade (next))
        return;

    {
        const juce::ScopedLock sl (renderLock);
        swapLoopCrossfade (next);
    }
    // next now holds the old table, freed here, outside the lock.
}
