#pragma once

#include "StereoSection.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <tuple>
#include <type_traits>

namespace Kavrino::DSP
{
/**
    Runs bands in series over the first two channels of a buffer, each band through its
    per-channel filter, in place. A band for which skip (band) holds is passed over.

    A stereo block runs the bands in pipelined groups of StereoSection (the same arithmetic, both
    channels at once); a mono block, or bands whose filters are not in the transposed canonical
    form, run one band at a time through AudioFilter::processSample.
*/
template <typename BandArray, typename SkipBand>
void processBandChain (juce::AudioBuffer<float>& buffer, BandArray& bands, int numBands,
                       SkipBand&& skip) noexcept
{
    juce::ScopedNoDenormals noDenormals;
    const auto numChannels = juce::jmin (2, buffer.getNumChannels());
    const auto numSamples = buffer.getNumSamples();

    constexpr auto capacity = (int) std::tuple_size<std::decay_t<BandArray>>::value;
    int active[(size_t) capacity];
    auto numActive = 0;
    auto allStereoSections = numChannels == 2;

    for (int b = 0; b < juce::jmin (numBands, capacity); ++b)
    {
        auto& band = bands[(size_t) b];

        if (skip (band))
            continue;

        active[numActive++] = b;
        allStereoSections =
            allStereoSections && KDSP::StereoSection::canRun (band.filters[0], band.filters[1]);
    }

    if (allStereoSections)
    {
        auto* left = buffer.getWritePointer (0);
        auto* right = buffer.getWritePointer (1);
        constexpr int groupSize = 4;

        for (int start = 0; start < numActive; start += groupSize)
        {
            const auto count = juce::jmin (groupSize, numActive - start);
            KDSP::StereoSection sections[groupSize];

            for (int k = 0; k < count; ++k)
            {
                auto& band = bands[(size_t) active[start + k]];
                sections[k].load (band.filters[0], band.filters[1]);
            }

            KDSP::processStereoCascadeOfUpTo<groupSize> (sections, count, left, right, numSamples);

            for (int k = 0; k < count; ++k)
            {
                auto& band = bands[(size_t) active[start + k]];
                sections[k].store (band.filters[0], band.filters[1]);
            }
        }

        return;
    }

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);

        for (int a = 0; a < numActive; ++a)
        {
            auto& filter = bands[(size_t) active[a]].filters[(size_t) channel];

            for (int i = 0; i < numSamples; ++i)
                samples[i] = (float) filter.processSample ((double) samples[i]);
        }
    }
}
} // namespace Kavrino::DSP
