#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace Kavrino::DSP
{
/**
    Runs bands in series over the first two channels of a buffer, each band through its
    per-channel filter, in place. A band for which skip (band) holds is passed over.
*/
template <typename BandArray, typename SkipBand>
void processBandChain (juce::AudioBuffer<float>& buffer, BandArray& bands, int numBands,
                       SkipBand&& skip) noexcept
{
    juce::ScopedNoDenormals noDenormals;
    const auto numChannels = juce::jmin (2, buffer.getNumChannels());
    const auto numSamples = buffer.getNumSamples();

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);

        for (int b = 0; b < numBands; ++b)
        {
            auto& band = bands[(size_t) b];

            if (skip (band))
                continue;

            auto& filter = band.filters[(size_t) channel];

            for (int i = 0; i < numSamples; ++i)
                samples[i] = (float) filter.processSample ((double) samples[i]);
        }
    }
}
} // namespace Kavrino::DSP
