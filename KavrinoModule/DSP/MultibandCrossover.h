#pragma once

#include "AudioFilter.h"

#include <juce_core/juce_core.h>

#include <array>

namespace Kavrino::DSP
{
/**
    One two-way split of the multiband dynamics: a second-order Linkwitz-Riley low-pass and
    high-pass per stereo channel at one frequency, plus the matching first-order all-passes
    that bring the bands split off below to the same phase.

    The second-order pair sums to a notch at its frequency when added as it is; the high-pass
    output is therefore inverted (splitHighPass), and low - high is then exactly the first-order
    all-pass at the same frequency. Each lower band runs through that all-pass (compensate),
    so the bands of a cascade sum to a flat response.
*/
class MultibandCrossover
{
public:
    /** The most lower bands one crossover compensates (a four-band cascade). */
    static constexpr int maxCompensatedBands = 3;

    MultibandCrossover() = default;

    /** Stores the rate, clears every filter and designs them all for it. */
    void prepare (double newSampleRate);

    /** Gives every filter the crossover's frequency; a filter whose settings are unchanged is left alone. */
    void updateFilters();

    /** Stores a frequency and updates the filters when it differs from the one held. */
    void setFrequency (float newFrequency);

    /** The low part of one channel's sample. */
    double splitLowPass (int channel, double x) noexcept
    {
        return lowPass[(size_t) channel].processSample (x);
    }

    /** The high part of one channel's sample, inverted so that low + high is an all-pass. */
    double splitHighPass (int channel, double x) noexcept
    {
        return -highPass[(size_t) channel].processSample (x);
    }

    /** Runs a lower band's sample through this crossover's all-pass. */
    double compensate (int band, int channel, double x) noexcept
    {
        return allPass[(size_t) band][(size_t) channel].processSample (x);
    }

    /** The crossover frequency in Hz. */
    float getFrequency() const noexcept { return frequency; }

    /** The rate the filters are designed for. */
    double getSampleRate() const noexcept { return sampleRate; }

    /** Low-pass 0 or 1. */
    const KDSP::AudioFilter& getLowPass (int channel) const noexcept { return lowPass[(size_t) channel]; }

    /** High-pass 0 or 1. */
    const KDSP::AudioFilter& getHighPass (int channel) const noexcept { return highPass[(size_t) channel]; }

    /** The channel pairs, for block loops that run both channels at once (KDSP::StereoSection). */
    std::array<KDSP::AudioFilter, 2>& getLowPassPair() noexcept { return lowPass; }
    std::array<KDSP::AudioFilter, 2>& getHighPassPair() noexcept { return highPass; }
    std::array<KDSP::AudioFilter, 2>& getAllPassPair (int band) noexcept { return allPass[(size_t) band]; }

private:
    template <typename Function> void forEachFilter (Function&& f);

    std::array<KDSP::AudioFilter, 2> lowPass;
    std::array<KDSP::AudioFilter, 2> highPass;
    std::array<std::array<KDSP::AudioFilter, 2>, maxCompensatedBands> allPass;
    double sampleRate = 44100.0;
    float frequency = 1000.0f;

    JUCE_LEAK_DETECTOR (MultibandCrossover)
};
} // namespace Kavrino::DSP
