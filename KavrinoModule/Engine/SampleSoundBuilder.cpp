/*
 * Turns sample files into sounds, several at a time. In buildSampleSounds the workers share an
 * atomic counter: each takes an index, has buildOne open and decode that source, and stores the
 * result in the slot of the same index. As no two workers write to one slot, the vector needs no
 * lock and keeps the sources' order.
 */
#include "SampleSoundBuilder.h"

#include "System/SafeAudioOpener.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace
{
KavrinoSound::Ptr buildOne (const SampleSoundSource& source, const SampleSoundTiming& timing)
{
    std::unique_ptr<juce::InputStream> stream (source.file.createInputStream());

    if (stream == nullptr)
        return nullptr;

    auto reader = SafeAudioOpener::openStream (std::move (stream));

    return reader != nullptr ? makeSampleSound (source, *reader, timing) : nullptr;
}
} // namespace

KavrinoSound::Ptr makeSampleSound (const SampleSoundSource& source, juce::AudioFormatReader& reader,
                                   const SampleSoundTiming& timing)
{
    KavrinoSound::Ptr sound = new KavrinoSound (
        0, source.key.first, source.key.second, source.name, reader, makeNoteRangeSet (source.keyRange),
        makeNoteRangeSet (source.velocityRange), source.rootNote, timing.attackSeconds, timing.releaseSeconds,
        timing.maximumLengthSeconds, 0.0f, source.reversed);
    sound->setRoundRobinGroup (source.roundRobinGroup);
    return sound;
}

std::vector<KavrinoSound::Ptr> buildSampleSounds (const std::vector<SampleSoundSource>& sources,
                                                  const SampleSoundTiming& timing)
{
    std::vector<KavrinoSound::Ptr> sounds (sources.size());
    std::atomic<size_t> next{ 0 };

    // Each worker takes the next source still unbuilt, so long files do not hold up a thread's share.
    const auto work = [&]
    {
        for (auto i = next++; i < sources.size(); i = next++)
            sounds[i] = buildOne (sources[i], timing);
    };

    // Three sources on eight cores give three threads: two helpers and the calling one. No sources
    // gives 0, which takes the short path and returns an empty list.
    const auto numThreads = std::min (sources.size(), (size_t) std::max (1, juce::SystemStats::getNumCpus()));

    if (numThreads <= 1)
    {
        work();
        return sounds;
    }

    std::vector<std::thread> helpers;
    helpers.reserve (numThreads - 1);

    for (size_t t = 1; t < numThreads; ++t)
        helpers.emplace_back (work);

    work();

    // The workers use this function's locals by reference, so they must all be joined before it
    // returns.
    for (auto& helper : helpers)
        helper.join();

    return sounds;
}
