#include "MultibandCrossover.h"

namespace Kavrino::DSP
{
template <typename Function> void MultibandCrossover::forEachFilter (Function&& f)
{
    for (auto& filter : lowPass)
        f (filter);

    for (auto& filter : highPass)
        f (filter);

    for (auto& pair : allPass)
        for (auto& filter : pair)
            f (filter);
}

void MultibandCrossover::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    forEachFilter ([this] (KDSP::AudioFilter& filter) { filter.reset (sampleRate); });
    updateFilters();

    // Unchanged settings skip the designs, so design everything for the new rate explicitly.
    forEachFilter ([] (KDSP::AudioFilter& filter) { filter.calculateCoefficients(); });
}

void MultibandCrossover::updateFilters()
{
    KDSP::AudioFilterSettings settings;
    settings.frequency = (double) frequency;
    settings.q = 0.707;
    settings.gainDb = 0.0;

    settings.type = KDSP::LinkwitzRileyLowPass2;
    for (auto& filter : lowPass)
        filter.setParameters (settings);

    settings.type = KDSP::LinkwitzRileyHighPass2;
    for (auto& filter : highPass)
        filter.setParameters (settings);

    // Same bilinear mapping and frequency limit as the pair above, so low - high equals it exactly.
    settings.type = KDSP::AllPass1;
    for (auto& pair : allPass)
        for (auto& filter : pair)
            filter.setParameters (settings);
}

void MultibandCrossover::setFrequency (float newFrequency)
{
    if (newFrequency == frequency)
        return;

    frequency = newFrequency;
    updateFilters();
}
} // namespace Kavrino::DSP
