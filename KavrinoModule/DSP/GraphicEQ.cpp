/*
 * Holds a bank of peaking bands at tabled centre frequencies and runs audio through the ones that
 * are not flat. A layout number picks a table, and choosing one rebuilds the bands at 0 dB, so
 * gains have to be given again afterwards. The rate is stored, so preparing and choosing a layout
 * can come in either order: whichever runs second designs the bands for the current rate.
 */
#include "GraphicEQ.h"

#include "BandChain.h"

#include <iterator>

namespace Kavrino::DSP
{
namespace
{
// Table order is band order, so gain i belongs to entry i. The table lengths also set the band
// counts, and none may exceed maxBands, the size of the bands array.
constexpr float tenBandFrequencies[] = { 31, 62, 125, 250, 500, 1000, 2000, 4000, 8000, 16000 };

constexpr float fifteenBandFrequencies[] = { 25,   40,   63,   100,  160,  250,   400,  630,
                                             1000, 1600, 2500, 4000, 6300, 10000, 16000 };

constexpr float thirtyOneBandFrequencies[] = { 20,   25,   31.5f, 40,    50,    63,    80,   100,
                                               125,  160,  200,   250,   315,   400,   500,  630,
                                               800,  1000, 1250,  1600,  2000,  2500,  3150, 4000,
                                               5000, 6300, 8000,  10000, 12500, 16000, 20000 };

// Below this a band is treated as flat and not run at all.
constexpr float flatBandGainDb = 0.01f;
} // namespace

void GraphicEQ::prepare (double newSampleRate, int newMaximumBlockSize)
{
    sampleRate = newSampleRate;
    maximumBlockSize = newMaximumBlockSize;

    for (int i = 0; i < numBands; ++i)
        bands[(size_t) i].prepare (sampleRate);
}

int GraphicEQ::getNumBandsForLayout (int layout) noexcept
{
    switch (layout)
    {
        case 0:
            return (int) std::size (tenBandFrequencies);
        case 1:
            return (int) std::size (fifteenBandFrequencies);
        case 2:
            return (int) std::size (thirtyOneBandFrequencies);
        default:
            return 0;
    }
}

void GraphicEQ::setLayout (int layout)
{
    // Stays null for an unknown layout; numBands is then 0, so the loop below never reads it.
    const float* frequencies = nullptr;
    // q rises as bands move closer: neighbours lie about a factor of 2 apart in layout 0, 1.6 in
    // layout 1 and 1.25 in layout 2.
    auto q = 1.414f;

    switch (layout)
    {
        case 0:
            frequencies = tenBandFrequencies;
            q = 1.414f;
            break;
        case 1:
            frequencies = fifteenBandFrequencies;
            q = 2.145f;
            break;
        case 2:
            frequencies = thirtyOneBandFrequencies;
            q = 4.318f;
            break;
        default:
            break;
    }

    numBands = getNumBandsForLayout (layout);

    for (int i = 0; i < numBands; ++i)
    {
        auto& band = bands[(size_t) i];
        band = GraphicEQBandFilter();
        band.frequency = frequencies[i];
        band.q = q;
        band.gain = 0.0f;
        band.prepare (sampleRate);
    }
}

void GraphicEQ::setGains (const GainList& gains)
{
    const auto count = juce::jmin (numBands, gains.size());

    for (int i = 0; i < count; ++i)
    {
        // The limited value is what gets compared and stored: 15 becomes 12, and sending 15 again
        // finds 12 equal to 12 and skips the redesign.
        const auto g = juce::jlimit (-12.0f, 12.0f, gains[i]);
        auto& band = bands[(size_t) i];

        if (g != band.gain)
        {
            band.gain = g;
            band.updateCoefficients();
        }
    }
}

void GraphicEQ::process (juce::AudioBuffer<float>& buffer) noexcept
{
    processBandChain (buffer, bands, numBands,
                      [] (const GraphicEQBandFilter& band) { return std::abs (band.gain) < flatBandGainDb; });
}

GraphicEQ::BandValueList GraphicEQ::getBandValues() const noexcept
{
    BandValueList list;

    for (int i = 0; i < numBands; ++i)
    {
        const auto& band = bands[(size_t) i];
        list.add ({ band.frequency, band.gain, band.q });
    }

    return list;
}
} // namespace Kavrino::DSP
