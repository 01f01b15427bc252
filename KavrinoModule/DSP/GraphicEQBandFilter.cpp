/*
 * Turns a band's frequency, gain and q into one settings record and hands it to both channel
 * filters, so the two channels share a design.
 */
#include "GraphicEQBandFilter.h"

namespace Kavrino::DSP
{
void GraphicEQBandFilter::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    const auto settings = makeFilterSettings();

    for (auto& filter : filters)
        filter.prepare (sampleRate, settings);
}

void GraphicEQBandFilter::updateCoefficients()
{
    const auto settings = makeFilterSettings();

    for (auto& filter : filters)
        filter.setParameters (settings);
}

KDSP::AudioFilterSettings GraphicEQBandFilter::makeFilterSettings() const noexcept
{
    KDSP::AudioFilterSettings settings;
    // 0 dB counts as a boost: 0 and +3 pick PeakingConstantQ, -3 picks PeakingNonConstantQ.
    settings.type = gain >= 0.0f ? KDSP::PeakingConstantQ : KDSP::PeakingNonConstantQ;
    settings.frequency = (double) frequency;
    settings.q = (double) q;
    settings.gainDb = (double) gain;
    return settings;
}
} // namespace Kavrino::DSP
