/*
 * Filters up to two channels in place through a low shelf, a peak and a high shelf. The band
 * records are the single source of the settings: the constructor and setParameters write them and
 * pushSettings hands them to both channels' filters. Preparation applies the same records again
 * after resetting the filters, so settings given before it are kept.
 */
#include "ThreeBandEQStage.h"

namespace
{
// Takes Q before gain, while setParameters lists gain before Q; mixing up the two compiles without
// complaint because all are numbers.
KDSP::AudioFilterSettings makeBand (int type, double frequency, double q, double gainDb) noexcept
{
    KDSP::AudioFilterSettings s;
    s.type = type;
    s.frequency = frequency;
    s.q = q;
    s.gainDb = gainDb;
    return s;
}
} // namespace

ThreeBandEQStage::ThreeBandEQStage()
{
    bands[lowBand] = makeBand (KDSP::LowShelf, 125.0, 0.707, 0.0);
    bands[midBand] = makeBand (KDSP::PeakingConstantQ, 1000.0, 0.707, 0.0);
    bands[highBand] = makeBand (KDSP::HighShelf, 8000.0, 0.707, 0.0);
    pushSettings();
}

void ThreeBandEQStage::prepare (const juce::dsp::ProcessSpec& spec)
{
    numChannels = spec.numChannels;
    sampleRate = (float) spec.sampleRate;

    // Both channels' filters are prepared whatever channel count the spec gives, as process goes
    // by the block's own count.
    for (int band = 0; band < numBands; ++band)
    {
        for (auto& filter : bandFilters (band))
        {
            filter.reset (spec.sampleRate);
            filter.setParameters (bands[(size_t) band]);
            // A filter whose settings did not change keeps its old design, so design it for the new rate.
            filter.setSampleRate (spec.sampleRate);
        }
    }
}

void ThreeBandEQStage::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    if (context.isBypassed)
        return;

    auto& block = context.getOutputBlock();
    // Channels beyond the second pass through unfiltered.
    const auto channels = juce::jmin (block.getNumChannels(), (size_t) maxChannels);
    const auto numSamples = block.getNumSamples();

    // Each channel has its own filters because they carry their state from sample to sample and
    // block to block.
    for (size_t ch = 0; ch < channels; ++ch)
    {
        auto* data = block.getChannelPointer (ch);
        auto& l = low[ch];
        auto& m = mid[ch];
        auto& h = high[ch];

        for (size_t i = 0; i < numSamples; ++i)
            data[i] = (float) h.processSample (m.processSample (l.processSample ((double) data[i])));
    }
}

void ThreeBandEQStage::setParameters (float lowHz, float lowDb, float lowQ, float midHz, float midDb,
                                      float midQ, float highHz, float highDb, float highQ) noexcept
{
    bands[lowBand] = makeBand (KDSP::LowShelf, lowHz, lowQ, lowDb);
    // A mid gain of +6 dB picks the constant-Q peak and -6 dB the other type; exactly 0 dB counts
    // as a boost.
    bands[midBand] =
        makeBand (midDb >= 0.0f ? KDSP::PeakingConstantQ : KDSP::PeakingNonConstantQ, midHz, midQ, midDb);
    bands[highBand] = makeBand (KDSP::HighShelf, highHz, highQ, highDb);
    pushSettings();
}

KDSP::AudioFilterSettings ThreeBandEQStage::getBandSettings (int band) const noexcept
{
    jassert (band >= 0 && band < numBands);
    // The assertion only acts in debug builds, so the index is limited as well: 5 returns the high
    // band.
    return bands[(size_t) juce::jlimit (0, numBands - 1, band)];
}

const KDSP::AudioFilter& ThreeBandEQStage::getFilter (int band, int channel) const noexcept
{
    // The cast lets this const getter share the lookup in bandFilters; nothing is changed, and the
    // filter goes out as const.
    return const_cast<ThreeBandEQStage*> (this)->bandFilters (
        band)[(size_t) juce::jlimit (0, maxChannels - 1, channel)];
}

std::array<KDSP::AudioFilter, ThreeBandEQStage::maxChannels>&
ThreeBandEQStage::bandFilters (int band) noexcept
{
    jassert (band >= 0 && band < numBands);
    // An index out of range still gives a valid set: negative ones the low band, 3 and above the
    // high band.
    return band <= lowBand ? low : (band == midBand ? mid : high);
}

void ThreeBandEQStage::pushSettings() noexcept
{
    for (int band = 0; band < numBands; ++band)
        for (auto& filter : bandFilters (band))
            filter.setParameters (bands[(size_t) band]);
}
