#pragma once

#include "BandCompressor.h"
#include "MultibandCrossover.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace Kavrino::DSP
{
/** The multiband settings as read from the state: what the reader found, to be applied at once. */
struct MultibandSettings
{
    static constexpr int maxCrossovers = 3;
    static constexpr int maxBands = 4;

    bool nodeExists = false;                                 ///< false: only numBands (1) applies
    int numBands = 1;                                        ///< 1 to 4
    int numCrossovers = 0;                                   ///< crossovers found, in order
    std::array<float, maxCrossovers> crossoverFrequencies{}; ///< Hz, held to 20..20000
    int numBandSettings = 0;                                 ///< bands found, in order
    std::array<BandCompressorSettings, maxBands> bands{};

    /** True when the module runs: the node exists and it asks for two bands or more. */
    bool isActive() const noexcept { return nodeExists && numBands >= 2; }
};

/**
    Splits the stereo signal into two to four bands with cascaded crossovers, compresses each
    band with its own stereo-linked compressor and sums the bands. With every compressor
    disabled the sum is an all-pass: the magnitude response is flat.
*/
class MultibandDynamics
{
public:
    static constexpr int maxCrossovers = MultibandSettings::maxCrossovers;
    static constexpr int maxBands = MultibandSettings::maxBands;

    /** Three bands at 44.1 kHz; band buffers for 512-sample blocks. */
    MultibandDynamics();

    /** Stores the rate and block size, prepares the crossovers and compressors and sizes the band buffers. */
    void prepare (double newSampleRate, int newMaximumBlockSize);

    /** Applies settings as read: the band count, the crossovers found (filters redesigned only
        for a changed frequency) and the bands found. */
    void applySettings (const MultibandSettings& settings);

    /** Splits, compresses and sums channels 0 and 1 in place; other channels are cleared.
        A block of fewer than two channels, or a single band, passes unchanged. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** The number of bands, 1 to 4. */
    int getNumBands() const noexcept { return numBands; }

    /** Sets the number of bands, held to 1..4. */
    void setNumBands (int newNumBands) noexcept { numBands = juce::jlimit (1, maxBands, newNumBands); }

    /** Crossover 0 to 2. */
    MultibandCrossover& getCrossover (int index) noexcept { return crossovers[(size_t) index]; }
    const MultibandCrossover& getCrossover (int index) const noexcept { return crossovers[(size_t) index]; }

    /** Band 0 (lowest) to 3. */
    BandCompressor& getBand (int index) noexcept { return bands[(size_t) index]; }
    const BandCompressor& getBand (int index) const noexcept { return bands[(size_t) index]; }

    /** The rate the module is prepared for. */
    double getSampleRate() const noexcept { return sampleRate; }

    /** The block size given to prepare. */
    int getMaximumBlockSize() const noexcept { return maximumBlockSize; }

private:
    void processChunk (float* left, float* right, int numSamples) noexcept;

    /** The split of processChunk with both channels at once; false (nothing done) when a filter
        is not in the form KDSP::StereoSection runs. */
    bool splitStereo (const float* left, const float* right, int numSamples) noexcept;

    int numBands = 3;
    double sampleRate = 44100.0;
    int maximumBlockSize = 512;
    std::array<MultibandCrossover, maxCrossovers> crossovers;
    std::array<BandCompressor, maxBands> bands;
    std::array<juce::AudioBuffer<float>, maxBands> bandBuffers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultibandDynamics)
};
} // namespace Kavrino::DSP
