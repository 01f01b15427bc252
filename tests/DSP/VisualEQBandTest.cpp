/*
 * Checks a single equaliser band that holds one mono filter per channel, both designed from the
 * same public parameters. A test fills in the parameters, calls prepareFilters with a sample rate
 * to design the filters, then feeds samples through processSample; after later edits,
 * updateCoefficients brings the design up to date. Comparisons are exact, because they look at
 * stored values, at samples passed through untouched, or at two filters doing the same arithmetic
 * on the same input.
 */
#include "DSP/VisualEQBand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Kavrino::DSP::EQBandParameters;
using Kavrino::DSP::VisualEQBand;

namespace
{
EQBandParameters makeBand (int type, float frequency, float gain, float q = 1.0f)
{
    EQBandParameters p;
    p.type = type;
    p.frequency = frequency;
    p.gain = gain;
    p.q = q;
    return p;
}

VisualEQBand makePreparedBand (const EQBandParameters& p, double sampleRate = 48000.0)
{
    VisualEQBand band;
    band.parameters = p;
    band.prepareFilters (sampleRate);
    return band;
}

// A pure function of n, so separate loops can regenerate the same sample. It mixes a slow and a
// fast sine and adds a kick of 1 at n = 5.
double testSignal (int n) { return std::sin (0.031 * n) + 0.4 * std::sin (1.3 * n) + (n == 5 ? 1.0 : 0.0); }
} // namespace

TEST (VisualEQBand, StartsWithDefaultsAndIsSilentBeforePreparation)
{
    VisualEQBand band;
    EXPECT_TRUE (band.parameters.enabled);
    EXPECT_EQ (band.parameters.type, 0);
    EXPECT_EQ (band.parameters.frequency, 1000.0f);
    EXPECT_EQ (band.parameters.gain, 0.0f);
    EXPECT_EQ (band.parameters.q, 1.0f);
    EXPECT_EQ (band.sampleRate, 44100.0);

    // Without prepareFilters the output is exact zero on both channels, not the dry input.
    for (int n = 0; n < 64; ++n)
    {
        EXPECT_EQ (band.processSample (0, testSignal (n)), 0.0);
        EXPECT_EQ (band.processSample (1, testSignal (n)), 0.0);
    }
}

TEST (VisualEQBand, BandTypesSelectTheirDesigns)
{
    struct Case
    {
        int type;
        float gain;
        int expected;
    };

    // The bell, type 0, picks its design by the sign of the gain: 0 and 3 dB give constant Q, -0.5
    // dB gives non-constant Q. Type 7 shares the low shelf with type 1, and the unlisted types 8
    // and -1 fall back to LowPass1.
    const Case cases[] = {
        { 0, 3.0f, KDSP::PeakingConstantQ },
        { 0, 0.0f, KDSP::PeakingConstantQ },
        { 0, -0.5f, KDSP::PeakingNonConstantQ },
        { 1, -6.0f, KDSP::LowShelf },
        { 2, 6.0f, KDSP::HighShelf },
        { 3, 0.0f, KDSP::LowPass2 },
        { 4, 0.0f, KDSP::HighPass2 },
        { 5, 0.0f, KDSP::BandStop2 },
        { 6, 0.0f, KDSP::BandPass2 },
        { 7, 4.0f, KDSP::LowShelf },
        { 8, 0.0f, KDSP::LowPass1 },
        { -1, 0.0f, KDSP::LowPass1 },
    };

    for (const auto& c : cases)
    {
        const auto p = makeBand (c.type, 2000.0f, c.gain);
        EXPECT_EQ (VisualEQBand::filterTypeFor (p), c.expected)
            << "band type " << c.type << " gain " << c.gain;

        const auto band = makePreparedBand (p);
        for (const auto& filter : band.filters)
        {
            EXPECT_EQ (filter.getParameters().type, c.expected);
            EXPECT_EQ (filter.getParameters().frequency, 2000.0);
            EXPECT_EQ (filter.getSampleRate(), 48000.0);
        }
    }
}

TEST (VisualEQBand, ZeroDecibelBellPassesUnchanged)
{
    auto band = makePreparedBand (makeBand (0, 1000.0f, 0.0f, 2.0f));
    for (int n = 0; n < 1000; ++n)
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ (band.processSample (channel, testSignal (n)), testSignal (n));
}

TEST (VisualEQBand, BellGainCrossingZeroSwitchesDesignButFrequencyAloneDoesNot)
{
    auto band = makePreparedBand (makeBand (0, 1000.0f, 3.0f));
    EXPECT_EQ (band.filters[0].getParameters().type, KDSP::PeakingConstantQ);

    // This is a plain field write; updateCoefficients is what carries it to both filters.
    band.parameters.gain = -3.0f;
    band.updateCoefficients();
    EXPECT_EQ (band.filters[0].getParameters().type, KDSP::PeakingNonConstantQ);
    EXPECT_EQ (band.filters[1].getParameters().type, KDSP::PeakingNonConstantQ);

    // Taken by value, so the redesign below cannot alter the coefficients it is compared with.
    const auto before = band.filters[0].getCoefficients();
    band.parameters.frequency = 1500.0f;
    band.updateCoefficients();
    EXPECT_EQ (band.filters[0].getParameters().type, KDSP::PeakingNonConstantQ);
    EXPECT_EQ (band.filters[0].getParameters().frequency, 1500.0);
    EXPECT_NE (band.filters[0].getCoefficients(), before);
    EXPECT_EQ (band.filters[1].getCoefficients(), band.filters[0].getCoefficients());
}

TEST (VisualEQBand, TiltAndLowShelfAreTheSameFilter)
{
    auto tilt = makePreparedBand (makeBand (7, 400.0f, 5.0f, 0.8f));
    auto shelf = makePreparedBand (makeBand (1, 400.0f, 5.0f, 0.8f));

    for (int n = 0; n < 500; ++n)
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ (tilt.processSample (channel, testSignal (n)),
                       shelf.processSample (channel, testSignal (n)));
}

TEST (VisualEQBand, ZeroQIsDesignedAsDefaultButKeptInTheBand)
{
    // A q of 0 is replaced by 0.707 in the filters, while the band keeps the 0 it was given.
    const auto band = makePreparedBand (makeBand (6, 1000.0f, 0.0f, 0.0f));
    EXPECT_EQ (band.parameters.q, 0.0f);
    for (const auto& filter : band.filters)
        EXPECT_EQ (filter.getParameters().q, 0.707);
}

TEST (VisualEQBand, UnchangedParametersDoNotRedesign)
{
    auto band = makePreparedBand (makeBand (3, 800.0f, 0.0f, 2.0f), 44100.0);
    const auto designed = band.filters[0].getCoefficients();

    // A filter reset at another rate keeps its design until it is given different settings.
    for (auto& filter : band.filters)
        filter.reset (96000.0);

    // Both filters now run at 96000 Hz, so a redesign here would give other coefficients than the
    // 44100 Hz ones. Equality shows that unchanged parameters skip the work.
    band.updateCoefficients();
    EXPECT_EQ (band.filters[0].getCoefficients(), designed);
    EXPECT_EQ (band.filters[1].getCoefficients(), designed);
}

TEST (VisualEQBand, PreparingAgainClearsStateAndDesignsForTheNewRate)
{
    const auto p = makeBand (3, 800.0f, 0.0f, 4.0f);
    auto band = makePreparedBand (p, 44100.0);
    // Fills both channels with opposite signals, so any state surviving the second preparation
    // would show against the fresh band.
    for (int n = 0; n < 100; ++n)
    {
        band.processSample (0, testSignal (n));
        band.processSample (1, -testSignal (n));
    }

    band.prepareFilters (96000.0);
    EXPECT_EQ (band.sampleRate, 96000.0);

    auto fresh = makePreparedBand (p, 96000.0);
    EXPECT_EQ (band.filters[0].getCoefficients(), fresh.filters[0].getCoefficients());

    for (int n = 0; n < 100; ++n)
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ (band.processSample (channel, testSignal (n)),
                       fresh.processSample (channel, testSignal (n)));
}

TEST (VisualEQBand, ChannelsAreFilteredIndependently)
{
    auto band = makePreparedBand (makeBand (0, 2000.0f, 9.0f, 3.0f));
    // Copied before any audio has run, these serve as two separate mono references.
    KDSP::AudioFilter left = band.filters[0], right = band.filters[1];

    for (int n = 0; n < 300; ++n)
    {
        const auto l = testSignal (n);
        // The right input is silent for 150 samples while the left one sounds, so any leak from
        // left to right would give a non-zero output.
        const auto r = n < 150 ? 0.0 : -0.7 * testSignal (n + 11);
        EXPECT_EQ (band.processSample (0, l), left.processSample (l));
        EXPECT_EQ (band.processSample (1, r), right.processSample (r));
    }
}

TEST (VisualEQBand, ChannelsBeyondTheSecondPassThrough)
{
    auto band = makePreparedBand (makeBand (3, 100.0f, 0.0f));
    // A 100 Hz low pass would let through very little of a first sample of 0.75, so getting 0.75
    // back means no filter ran. Index -1 covers the lower side of the range.
    for (auto channel : { -1, 2, 5 })
        EXPECT_EQ (band.processSample (channel, 0.75), 0.75);
}

TEST (VisualEQBand, CopiedBandCarriesItsFilterState)
{
    auto band = makePreparedBand (makeBand (3, 500.0f, 0.0f, 3.0f));
    for (int n = 0; n < 40; ++n)
        band.processSample (0, testSignal (n));

    // Copied in mid-signal. The outputs agree only if the copy has the same history and its own
    // storage; with shared state each call would advance the other's filter too.
    auto copy = band;
    std::vector<double> original, copied;
    for (int n = 40; n < 80; ++n)
    {
        original.push_back (band.processSample (0, testSignal (n)));
        copied.push_back (copy.processSample (0, testSignal (n)));
    }
    EXPECT_EQ (original, copied);
}
