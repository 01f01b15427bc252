#pragma once

#include "FixedCapacityList.h"
#include "GraphicEQBandFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace Kavrino::DSP
{
/** One graphic band as the display draws it. */
struct GraphicEQBandValues
{
    float frequency = 1000.0f; ///< Hz
    float gain = 0.0f;         ///< dB
    float q = 1.414f;
};

/**
    The graphic EQ: 10, 15 or 31 fixed peaking bands (layouts 0, 1 and 2) run in order on the
    first two channels. Bands within 0.01 dB of flat are skipped.
*/
class GraphicEQ
{
public:
    /** The bands of the largest layout. */
    static constexpr int maxBands = 31;

    /** A list of band gains in dB, band 0 first. */
    using GainList = FixedCapacityList<float, maxBands>;

    /** The band values of every band. */
    using BandValueList = FixedCapacityList<GraphicEQBandValues, maxBands>;

    GraphicEQ() = default;

    /** Stores the rate and block size and designs every band for the rate. */
    void prepare (double newSampleRate, int newMaximumBlockSize);

    /** Rebuilds the bands of a layout (0: 10, 1: 15, 2: 31 bands) at 0 dB, designed for the
        EQ's rate; any other layout leaves the EQ without bands. */
    void setLayout (int layout);

    /** Gives band i gain i (held to ±12 dB) for as many bands as there are gains; a band is
        redesigned only when its gain changes. */
    void setGains (const GainList& gains);

    /** Filters channels 0 and 1 through every band that is not flat. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** The number of bands. */
    int getNumBands() const noexcept { return numBands; }

    /** A band, for index below getNumBands(). */
    const GraphicEQBandFilter& getBand (int index) const noexcept { return bands[(size_t) index]; }

    /** Frequency, gain and q of every band. */
    BandValueList getBandValues() const noexcept;

    /** The rate the bands are designed for. */
    double getSampleRate() const noexcept { return sampleRate; }

    /** The block size given to prepare. */
    int getMaximumBlockSize() const noexcept { return maximumBlockSize; }

    /** The number of bands a layout has (10, 15 or 31; 0 for an unknown layout). */
    static int getNumBandsForLayout (int layout) noexcept;

private:
    std::array<GraphicEQBandFilter, maxBands> bands;
    int numBands = 0;
    double sampleRate = 44100.0;
    int maximumBlockSize = 512;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphicEQ)
};
} // namespace Kavrino::DSP
