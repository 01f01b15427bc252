#include "MultibandDynamics.h"

namespace Kavrino::DSP
{
MultibandDynamics::MultibandDynamics()
{
    for (auto& buffer : bandBuffers)
        buffer.setSize (2, maximumBlockSize);
}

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
    setNumBands (settings.numBands);

    if (! settings.nodeExists)
        return;

    for (int i = 0; i < juce::jmin (settings.numCrossovers, maxCrossovers); ++i)
        crossovers[(size_t) i].setFrequency (settings.crossoverFrequencies[(size_t) i]);

    for (int i = 0; i < juce::jmin (settings.numBandSettings, maxBands); ++i)
        bands[(size_t) i].setSettings (settings.bands[(size_t) i]);
}

void MultibandDynamics::process (juce::AudioBuffer<float>& buffer) noexcept
{
    if (buffer.getNumChannels() < 2 || numBands < 2 || bandBuffers[0].getNumSamples() == 0)
        return;

    juce::ScopedNoDenormals noDenormals;
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    const auto chunkSize = bandBuffers[0].getNumSamples();

    for (int start = 0; start < buffer.getNumSamples(); start += chunkSize)
        processChunk (left + start, right + start, juce::jmin (chunkSize, buffer.getNumSamples() - start));

    for (int channel = 2; channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

void MultibandDynamics::processChunk (float* left, float* right, int numSamples) noexcept
{
    const auto n = numBands;
    const auto lastCrossover = n - 2;

    for (int b = 0; b < n; ++b)
        bandBuffers[(size_t) b].clear (0, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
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

    for (int b = 0; b < n; ++b)
    {
        auto& bandBuffer = bandBuffers[(size_t) b];
        bands[(size_t) b].process (bandBuffer.getWritePointer (0), bandBuffer.getWritePointer (1),
                                   numSamples);
    }

    juce::FloatVectorOperations::clear (left, numSamples);
    juce::FloatVectorOperations::clear (right, numSamples);

    for (int b = 0; b < n; ++b)
    {
        juce::FloatVectorOperations::add (left, bandBuffers[(size_t) b].getReadPointer (0), numSamples);
        juce::FloatVectorOperations::add (right, bandBuffers[(size_t) b].getReadPointer (1), numSamples);
    }
}
} // namespace Kavrino::DSP
