/*
 * Keeps the equaliser's active bands in the first numBands slots of a fixed array and redesigns
 * their filters as parameters or the rate change. A whole list goes through clampBand and then
 * storeIfChanged, while setBand writes a single band directly. The process method hands the slots
 * to processBandChain. The stored sample rate links these paths, since bands added later are
 * prepared from it.
 */
#include "ParametricEQ.h"

#include "BandChain.h"

namespace Kavrino::DSP
{
void ParametricEQ::prepare (double newSampleRate, int newMaximumBlockSize)
{
    sampleRate = newSampleRate;
    maximumBlockSize = newMaximumBlockSize;

    // Slots beyond numBands are not touched here; setBands prepares them with the stored rate when
    // the list grows.
    for (int i = 0; i < numBands; ++i)
        bands[(size_t) i].prepareFilters (sampleRate);
}

void ParametricEQ::setBands (const BandList& newBands)
{
    // Both branches yield a temporary list, which this reference keeps alive until the method
    // returns.
    const auto& source = newBands.isEmpty() ? getDefaultBands() : newBands;

    if (source.size() == numBands)
    {
        for (int i = 0; i < numBands; ++i)
            storeIfChanged (bands[(size_t) i], clampBand (source[i]));

        return;
    }

    numBands = source.size();

    for (int i = 0; i < numBands; ++i)
    {
        // A new count discards the old band objects entirely, including those whose values stay
        // the same.
        auto& band = bands[(size_t) i];
        band = VisualEQBand();
        // Needed before storeIfChanged, which returns early when the clamped values equal a fresh
        // band's defaults and would then leave the filters unprepared.
        band.prepareFilters (sampleRate);
        storeIfChanged (band, clampBand (source[i]));
    }
}

void ParametricEQ::setBand (int index, const EQBandParameters& values)
{
    if (! juce::isPositiveAndBelow (index, numBands))
        return;

    auto& band = bands[(size_t) index];
    const auto& p = band.parameters;

    // A NaN never compares equal, so it is always taken.
    if (p.enabled == values.enabled && p.type == values.type && p.frequency == values.frequency &&
        p.gain == values.gain && p.q == values.q)
        return;

    // Values are stored unclamped, so a later setBands compares its clamped ones with them: 25000
    // Hz set here differs from the 20000 Hz a list would give, and the band is redesigned.
    band.parameters = values;
    band.prepareFilters (band.sampleRate);
}

void ParametricEQ::storeIfChanged (VisualEQBand& band, const EQBandParameters& values)
{
    auto& p = band.parameters;

    if (p.enabled == values.enabled && p.type == values.type && p.frequency == values.frequency &&
        p.gain == values.gain && p.q == values.q)
        return;

    p = values;
    band.updateCoefficients();
}

void ParametricEQ::process (juce::AudioBuffer<float>& buffer) noexcept
{
    processBandChain (buffer, bands, numBands,
                      [] (const VisualEQBand& band) { return ! band.parameters.enabled; });
}

ParametricEQ::BandList ParametricEQ::getBandParameters() const noexcept
{
    BandList list;

    for (int i = 0; i < numBands; ++i)
        list.add (bands[(size_t) i].parameters);

    return list;
}

ParametricEQ::BandList ParametricEQ::getDefaultBands() noexcept
{
    struct Default
    {
        int type;
        float frequency;
        float q;
    };

    static constexpr Default defaults[] = {
        { 1, 80.0f, 0.7f },   { 0, 250.0f, 1.0f },   { 0, 1000.0f, 1.0f },
        { 0, 4000.0f, 1.0f }, { 2, 12000.0f, 0.7f },
    };

    BandList list;

    for (const auto& d : defaults)
    {
        EQBandParameters band;
        band.enabled = true;
        band.type = d.type;
        band.frequency = d.frequency;
        band.gain = 0.0f;
        band.q = d.q;
        list.add (band);
    }

    return list;
}

EQBandParameters ParametricEQ::clampBand (const EQBandParameters& band) noexcept
{
    // Copying first carries enabled and type through unchanged; a gain of 75 becomes 60 and a q of
    // 0 becomes 0.1.
    auto result = band;
    result.frequency = juce::jlimit (20.0f, 20000.0f, band.frequency);
    result.gain = juce::jlimit (-60.0f, 60.0f, band.gain);
    result.q = juce::jlimit (0.1f, 20.0f, band.q);
    return result;
}
} // namespace Kavrino::DSP
