/*
 * Turns a band's parameters into one filter design and gives it to the filters of both channels,
 * so left and right are shaped alike while each runs through its own filter.
 */
#include "VisualEQBand.h"

namespace Kavrino::DSP
{
void VisualEQBand::prepareFilters (double newSampleRate)
{
    sampleRate = newSampleRate;
    const auto settings = makeFilterSettings();

    for (auto& filter : filters)
        filter.prepare (sampleRate, settings);
}

// Has to follow a change to the public parameters member: writing to it alone leaves the filters
// on their previous design.
void VisualEQBand::updateCoefficients()
{
    const auto settings = makeFilterSettings();

    for (auto& filter : filters)
        filter.setParameters (settings);
}

int VisualEQBand::filterTypeFor (const EQBandParameters& bandParameters) noexcept
{
    switch (bandParameters.type)
    {
        case 0:
            // The sign of the gain selects the kind of bell: 6 dB and 0 dB give the constant-Q
            // type, -6 dB the other. A gain that crosses 0 therefore changes the filter type too.
            return bandParameters.gain >= 0.0f ? KDSP::PeakingConstantQ : KDSP::PeakingNonConstantQ;
        case 1:
        case 7:
            return KDSP::LowShelf;
        case 2:
            return KDSP::HighShelf;
        case 3:
            return KDSP::LowPass2;
        case 4:
            return KDSP::HighPass2;
        case 5:
            return KDSP::BandStop2;
        case 6:
            return KDSP::BandPass2;
        default:
            return KDSP::LowPass1;
    }
}

double VisualEQBand::processSample (int channel, double x)
{
    // The band has a filter for two channels only; anything further is left as it is.
    if (channel < 0 || channel >= (int) filters.size())
        return x;

    // The range check has to come first, as a negative channel cast to size_t would become a huge
    // index.
    return filters[(size_t) channel].processSample (x);
}

KDSP::AudioFilterSettings VisualEQBand::makeFilterSettings() const noexcept
{
    KDSP::AudioFilterSettings settings;
    settings.type = filterTypeFor (parameters);
    settings.frequency = (double) parameters.frequency;
    settings.q = (double) parameters.q;
    settings.gainDb = (double) parameters.gain;
    return settings;
}
} // namespace Kavrino::DSP
