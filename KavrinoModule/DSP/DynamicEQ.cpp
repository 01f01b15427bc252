/*
 * Holds a fixed array of bands and runs the enabled ones in series, in place, so each detector
 * hears what the bands before it have produced. Settings are clamped here to the EQ's own ranges,
 * and each band then limits them again for its sample rate.
 */
#include "DynamicEQ.h"

namespace Kavrino::DSP
{
void DynamicEQ::prepare (double newSampleRate, int newMaximumBlockSize)
{
    sampleRate = newSampleRate;
    maximumBlockSize = newMaximumBlockSize;

    for (int i = 0; i < numBands; ++i)
        bands[(size_t) i].prepare (sampleRate);
}

DynamicEQBandSettings DynamicEQ::clampBand (const DynamicEQBandSettings& band) noexcept
{
    auto result = band;
    result.frequency = juce::jlimit (20.0f, 20000.0f, band.frequency);
    result.q = juce::jlimit (0.1f, 20.0f, band.q);
    result.threshold = juce::jlimit (-80.0f, 12.0f, band.threshold);
    result.ratio = juce::jlimit (1.0f, 40.0f, band.ratio);
    result.attack = juce::jlimit (0.01f, 2000.0f, band.attack);
    result.release = juce::jlimit (1.0f, 5000.0f, band.release);
    // Only the size of maxGain counts: -12 becomes 12, and the band's mode decides between boost
    // and cut.
    result.maxGain = juce::jmin (60.0f, std::abs (band.maxGain));
    return result;
}

void DynamicEQ::setBands (const BandList& newBands)
{
    // With an equal count the bands keep their filter states and envelopes, so a settings change
    // does not restart the sound.
    if (newBands.size() == numBands)
    {
        for (int i = 0; i < numBands; ++i)
            bands[(size_t) i].setSettings (clampBand (newBands[i]));

        return;
    }

    numBands = newBands.size();

    for (int i = 0; i < numBands; ++i)
    {
        auto& band = bands[(size_t) i];
        band = DynamicEQBand();
        // The rate must be in place before the settings arrive, because the band limits its
        // frequency by it.
        band.prepare (sampleRate);
        band.setSettings (clampBand (newBands[i]));
    }
}

void DynamicEQ::process (juce::AudioBuffer<float>& buffer) noexcept
{
    if (buffer.getNumChannels() < 2)
        return;

    juce::ScopedNoDenormals noDenormals;
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);

    for (int i = 0; i < numBands; ++i)
    {
        auto& band = bands[(size_t) i];

        if (band.getSettings().enabled)
            band.process (left, right, buffer.getNumSamples());
    }
}

DynamicEQ::BandList DynamicEQ::getBandSettings() const noexcept
{
    BandList list;

    for (int i = 0; i < numBands; ++i)
        list.add (bands[(size_t) i].getSettings());

    return list;
}
} // namespace Kavrino::DSP
