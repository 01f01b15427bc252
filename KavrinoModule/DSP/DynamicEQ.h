#pragma once

#include "DynamicEQBand.h"
#include "FixedCapacityList.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace Kavrino::DSP
{
/**
    The dynamic EQ: bands run one after another over the whole block, on channels 0 and 1.
    The band storage is reserved up front, so a band count change allocates nothing.
*/
class DynamicEQ
{
public:
    /** The most bands the EQ holds; further bands of a state are ignored. */
    static constexpr int maxBands = 32;

    /** A list of band settings as the settings reader produces it. */
    using BandList = FixedCapacityList<DynamicEQBandSettings, maxBands>;

    DynamicEQ() = default;

    /** Stores the rate and block size and prepares every band for the rate. */
    void prepare (double newSampleRate, int newMaximumBlockSize);

    /** Clamps the list and hands entry i to band i; a different count rebuilds the bands,
        each freshly prepared. */
    void setBands (const BandList& newBands);

    /** Runs every enabled band; a block of fewer than two channels passes unchanged. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** The number of bands. */
    int getNumBands() const noexcept { return numBands; }

    /** A band, for index below getNumBands(). */
    const DynamicEQBand& getBand (int index) const noexcept { return bands[(size_t) index]; }

    /** The settings of every band. */
    BandList getBandSettings() const noexcept;

    /** The rate the bands are prepared for. */
    double getSampleRate() const noexcept { return sampleRate; }

    /** The block size given to prepare. */
    int getMaximumBlockSize() const noexcept { return maximumBlockSize; }

    /** An entry held to the ranges the EQ accepts. */
    static DynamicEQBandSettings clampBand (const DynamicEQBandSettings& band) noexcept;

private:
    std::array<DynamicEQBand, maxBands> bands;
    int numBands = 0;
    double sampleRate = 44100.0;
    int maximumBlockSize = 512;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicEQ)
};
} // namespace Kavrino::DSP
