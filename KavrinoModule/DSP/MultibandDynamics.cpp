/*
 * Splits stereo audio into frequency bands, runs each band's dynamics on its own buffer and sums
 * the results back into the input. The split is a cascade: each crossover sends its low part to a
 * band and its high part on to the next crossover, and the last high part is the top band. Blocks
 * are cut into chunks that fit the band buffers. Each chunk is split with both channels paired
 * when all the filters in use allow it, otherwise sample by sample; both ways continue from the
 * same filter state, so chunks may switch between them.
 */
#include "MultibandDynamics.h"

#include "StereoSection.h"

namespace Kavrino::DSP
{
namespace
{
/** Sections of a cascade of NumBands - 1 crossovers: low-pass j, high-pass j, and all-pass
    [k][j] of crossover k for band j below it. */
template <int NumBands> struct MultibandSplitSections
{
    static constexpr int numCrossovers = NumBands - 1;
    KDSP::StereoSection lowPass[(size_t) numCrossovers];
    KDSP::StereoSection highPass[(size_t) numCrossovers];
    // Only entries with k above j are loaded and run. With four bands these are [1][0], [2][0] and
    // [2][1].
    KDSP::StereoSection allPass[(size_t) numCrossovers][(size_t) numCrossovers];
};

/** processChunk's split, operation for operation, with the left and right channel side by side. */
template <int NumBands>
void multibandSplitStereo (MultibandSplitSections<NumBands>& sections, const float* left, const float* right,
                           float* const* bandLeft, float* const* bandRight, int numSamples) noexcept
{
    using Section = KDSP::StereoSection;
    // Index of the highest crossover. With four bands it is 2: band 0 passes the all-passes of
    // crossovers 1 and 2, band 1 that of crossover 2, and bands 2 and 3 none.
    constexpr auto last = NumBands - 2;
    auto local = sections;

    for (int i = 0; i < numSamples; ++i)
    {
        auto x = Section::makePair ((double) left[i], (double) right[i]);

        KAVRINO_UNROLL_SECTIONS
        for (int j = 0; j <= last; ++j)
        {
            auto low = local.lowPass[j].process (x);

            // Each band below the last two passes the all-passes of the crossovers above it.
            KAVRINO_UNROLL_SECTIONS
            for (int k = j + 1; k <= last; ++k)
                low = local.allPass[k][j].process (low);

            // Adds to what the buffer holds, so the caller must clear the band buffers first; the
            // top band is assigned instead.
            bandLeft[j][i] += (float) Section::leftOf (low);
            bandRight[j][i] += (float) Section::rightOf (low);

            // The inverted high part becomes the next crossover's input. Without the sign change,
            // low and high would cancel at the crossover frequency when the bands are summed.
            x = Section::negate (local.highPass[j].process (x));
        }

        bandLeft[NumBands - 1][i] = (float) Section::leftOf (x);
        bandRight[NumBands - 1][i] = (float) Section::rightOf (x);
    }

    // The loop advanced only the local copy, so the filter state has to be written back or the
    // next chunk would resume from old values.
    sections = local;
}
} // namespace

// Gives the band buffers a size from the start, before prepare sets the one for the real block
// size.
MultibandDynamics::MultibandDynamics()
{
    for (auto& buffer : bandBuffers)
        buffer.setSize (2, maximumBlockSize);
}

// Sizing the buffers may allocate, so call this outside the audio callback. A block size of 0 or
// less still gives one-sample buffers, which keeps the chunk size in process above zero.
void MultibandDynamics::prepare (double newSampleRate, int newMaximumBlockSize)
{
    sampleRate = newSampleRate;
    maximumBlockSize = newMaximumBlockSize;

    for (auto& crossover : crossovers)
        crossover.prepare (sampleRate);

    for (auto& band : bands)
        band.prepare (sampleRate);

    // Longer blocks are run in pieces of this size, so the audio thread never grows the buffers.
    for (auto& buffer : bandBuffers)
        buffer.setSize (2, juce::jmax (1, maximumBlockSize));
}

void MultibandDynamics::applySettings (const MultibandSettings& settings)
{
    // Taken even when the node does not exist; in that case the crossover frequencies and band
    // settings keep their earlier values.
    setNumBands (settings.numBands);

    if (! settings.nodeExists)
        return;

    // The count in the record is held to the array size, so surplus entries are ignored, and
    // crossovers beyond the count keep their frequency.
    for (int i = 0; i < juce::jmin (settings.numCrossovers, maxCrossovers); ++i)
        crossovers[(size_t) i].setFrequency (settings.crossoverFrequencies[(size_t) i]);

    for (int i = 0; i < juce::jmin (settings.numBandSettings, maxBands); ++i)
        bands[(size_t) i].setSettings (settings.bands[(size_t) i]);
}

void MultibandDynamics::process (juce::AudioBuffer<float>& buffer) noexcept
{
    // In these cases the buffer is left as it came. The empty-buffer test also matters for the
    // loop below, which would never advance with a chunk size of 0.
    if (buffer.getNumChannels() < 2 || numBands < 2 || bandBuffers[0].getNumSamples() == 0)
        return;

    juce::ScopedNoDenormals noDenormals;
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    const auto chunkSize = bandBuffers[0].getNumSamples();

    // With 512-sample band buffers, a block of 1200 runs as chunks of 512, 512 and 176. Filter
    // state carries over, so the cuts do not restart the filters.
    for (int start = 0; start < buffer.getNumSamples(); start += chunkSize)
        processChunk (left + start, right + start, juce::jmin (chunkSize, buffer.getNumSamples() - start));

    for (int channel = 2; channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

// Needs numSamples to be no larger than the band buffers. The left and right pointers are both
// input and output: they are read by the split and overwritten by the sum at the end.
void MultibandDynamics::processChunk (float* left, float* right, int numSamples) noexcept
{
    const auto n = numBands;
    const auto lastCrossover = n - 2;

    for (int b = 0; b < n; ++b)
        bandBuffers[(size_t) b].clear (0, numSamples);

    // Both channels at once where every filter allows it, else one sample and channel at a time.
    if (! splitStereo (left, right, numSamples))
    {
        for (int i = 0; i < numSamples; ++i)
        {
            // x and y carry what is still to be split. With three bands, crossover 0 fills band 0,
            // and its high part goes to crossover 1, which yields bands 1 and 2.
            double x = left[i];
            double y = right[i];

            for (int j = 0; j <= lastCrossover; ++j)
            {
                auto& crossover = crossovers[(size_t) j];
                auto lowX = crossover.splitLowPass (0, x);
                auto lowY = crossover.splitLowPass (1, y);

                // Each band below the last two passes the all-passes of the crossovers above it.
                for (int k = j + 1; k <= lastCrossover; ++k)
                {
                    lowX = crossovers[(size_t) k].compensate (j, 0, lowX);
                    lowY = crossovers[(size_t) k].compensate (j, 1, lowY);
                }

                bandBuffers[(size_t) j].getWritePointer (0)[i] += (float) lowX;
                bandBuffers[(size_t) j].getWritePointer (1)[i] += (float) lowY;

                x = crossover.splitHighPass (0, x);
                y = crossover.splitHighPass (1, y);
            }

            bandBuffers[(size_t) (n - 1)].getWritePointer (0)[i] = (float) x;
            bandBuffers[(size_t) (n - 1)].getWritePointer (1)[i] = (float) y;
        }
    }

    for (int b = 0; b < n; ++b)
    {
        // The dynamics work in place, so the sum below picks up the processed bands.
        auto& bandBuffer = bandBuffers[(size_t) b];
        bands[(size_t) b].process (bandBuffer.getWritePointer (0), bandBuffer.getWritePointer (1),
                                   numSamples);
    }

    // The input now lives on in the band buffers only, so it can be cleared to start the sum from
    // zero.
    juce::FloatVectorOperations::clear (left, numSamples);
    juce::FloatVectorOperations::clear (right, numSamples);

    for (int b = 0; b < n; ++b)
    {
        juce::FloatVectorOperations::add (left, bandBuffers[(size_t) b].getReadPointer (0), numSamples);
        juce::FloatVectorOperations::add (right, bandBuffers[(size_t) b].getReadPointer (1), numSamples);
    }
}

// Returns false before any filter or buffer has been touched, so the caller's sample loop can take
// over the same chunk from unchanged state.
bool MultibandDynamics::splitStereo (const float* left, const float* right, int numSamples) noexcept
{
    using Section = KDSP::StereoSection;
    const auto lastCrossover = numBands - 2;

    for (int j = 0; j <= lastCrossover; ++j)
    {
        auto& crossover = crossovers[(size_t) j];

        if (! Section::canRun (crossover.getLowPassPair()[0], crossover.getLowPassPair()[1]) ||
            ! Section::canRun (crossover.getHighPassPair()[0], crossover.getHighPassPair()[1]))
            return false;

        // Crossover j compensates only the bands below it, so the other all-pass pairs are never
        // run and need no check.
        for (int band = 0; band < j; ++band)
            if (! Section::canRun (crossover.getAllPassPair (band)[0], crossover.getAllPassPair (band)[1]))
                return false;
    }

    float* bandLeft[maxBands];
    float* bandRight[maxBands];

    for (int b = 0; b < numBands; ++b)
    {
        bandLeft[b] = bandBuffers[(size_t) b].getWritePointer (0);
        bandRight[b] = bandBuffers[(size_t) b].getWritePointer (1);
    }

    // Loads the filters into sections, splits the chunk and stores the state back. The section
    // type fixes the number of crossovers at compile time, and the load and store loops must cover
    // the same filters, or some would lose their progress.
    const auto run = [&] (auto& sections)
    {
        constexpr auto numCrossovers = std::decay_t<decltype (sections)>::numCrossovers;

        for (int j = 0; j < numCrossovers; ++j)
        {
            auto& crossover = crossovers[(size_t) j];
            sections.lowPass[j].load (crossover.getLowPassPair()[0], crossover.getLowPassPair()[1]);
            sections.highPass[j].load (crossover.getHighPassPair()[0], crossover.getHighPassPair()[1]);

            for (int band = 0; band < j; ++band)
                sections.allPass[j][band].load (crossover.getAllPassPair (band)[0],
                                                crossover.getAllPassPair (band)[1]);
        }

        multibandSplitStereo (sections, left, right, bandLeft, bandRight, numSamples);

        for (int j = 0; j < numCrossovers; ++j)
        {
            auto& crossover = crossovers[(size_t) j];
            sections.lowPass[j].store (crossover.getLowPassPair()[0], crossover.getLowPassPair()[1]);
            sections.highPass[j].store (crossover.getHighPassPair()[0], crossover.getHighPassPair()[1]);

            for (int band = 0; band < j; ++band)
                sections.allPass[j][band].store (crossover.getAllPassPair (band)[0],
                                                 crossover.getAllPassPair (band)[1]);
        }
    };

    // The section count is a template argument, so the run-time band count has to be mapped to a
    // fixed type here. Any other count falls back to the sample loop.
    switch (numBands)
    {
        case 2:
        {
            MultibandSplitSections<2> sections;
            run (sections);
            return true;
        }
        case 3:
        {
            MultibandSplitSections<3> sections;
            run (sections);
            return true;
        }
        case 4:
        {
            MultibandSplitSections<4> sections;
            run (sections);
            return true;
        }
        default:
            return false;
    }
}
} // namespace Kavrino::DSP
