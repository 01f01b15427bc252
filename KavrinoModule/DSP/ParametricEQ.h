#pragma once

#include "FixedCapacityList.h"
#include "VisualEQBand.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace Kavrino::DSP
{
/**
    The parametric part of the visual EQ: a list of VisualEQBand run in order on the first two
    channels of a block. The band storage is reserved up front, so changing the band count on
    the audio thread allocates nothing.
*/
class ParametricEQ
{
public:
    /** The most bands the EQ holds; further bands of a state are ignored. */
    static constexpr int maxBands = 32;

    /** A list of band parameters as the settings reader produces it. */
    using BandList = FixedCapacityList<EQBandParameters, maxBands>;

    ParametricEQ() = default;

    /** Stores the rate and block size and designs every band for the rate. */
    void prepare (double newSampleRate, int newMaximumBlockSize);

    /** Takes a band list: clamps it, replaces an empty list by the default bands and pushes the
        values into the bands, redesigning a band only where a value differs. A different count
        rebuilds the bands, freshly prepared. */
    void setBands (const BandList& newBands);

    /** Sets one band while its handle is dragged: the five values are taken as given and the
        band's filters designed afresh; equal values change nothing, an index outside the
        list does nothing. */
    void setBand (int index, const EQBandParameters& values);

    /** Filters channels 0 and 1 through every enabled band; further channels are left alone. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** The number of bands. */
    int getNumBands() const noexcept { return numBands; }

    /** A band, for index below getNumBands(). */
    const VisualEQBand& getBand (int index) const noexcept { return bands[(size_t) index]; }

    /** The parameters of every band. */
    BandList getBandParameters() const noexcept;

    /** The rate the bands are designed for. */
    double getSampleRate() const noexcept { return sampleRate; }

    /** The block size given to prepare. */
    int getMaximumBlockSize() const noexcept { return maximumBlockSize; }

    /** The five bands an empty list stands for: low shelf, three bells, high shelf, all flat. */
    static BandList getDefaultBands() noexcept;

    /** A band's parameters held to the ranges the EQ works in. */
    static EQBandParameters clampBand (const EQBandParameters& band) noexcept;

private:
    static void storeIfChanged (VisualEQBand& band, const EQBandParameters& values);

    std::array<VisualEQBand, maxBands> bands;
    int numBands = 0;
    double sampleRate = 44100.0;
    int maximumBlockSize = 512;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParametricEQ)
};
} // namespace Kavrino::DSP
