/*
 * Drives the equalisers, dynamics processors, transient shaper and spectrum tap with synthetic
 * audio and checks what comes out. A module is prepared with a sample rate first, then given its
 * settings, then fed buffers that the processors change in place. Levels are read from steady
 * tones, impulse responses or a burst, and expected values sit in case tables worked out from the
 * gain rules. Modules keep filter and envelope state between calls, so the case tables build a new
 * one for each row, and tests about state compare against a second instance. The last test chains
 * the processors at extreme settings.
 */
#include "DSP/DynamicEQ.h"
#include "DSP/EffectsSpectrumTap.h"
#include "DSP/GraphicEQ.h"
#include "DSP/MultibandDynamics.h"
#include "DSP/ParametricEQ.h"
#include "DSP/TransientShaper.h"
#include "DefaultBandChecks.h"
#include "ToneMeasurement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <memory>
#include <vector>

using namespace Kavrino::DSP;

namespace
{
using ToneMeasurement::measureTone;
using ToneMeasurement::twoPi;

/** Magnitude in dB of a (finite) impulse response at a frequency. */
double responseDb (const std::vector<double>& impulseResponse, double frequency, double sampleRate)
{
    std::complex<double> sum;

    // A direct Fourier sum at one free frequency, so no bin spacing limits where the response is
    // read. A lone sample of 1 at n = 0 sums to 1, which is 0 dB at any frequency.
    for (size_t n = 0; n < impulseResponse.size(); ++n)
        sum += std::polar (impulseResponse[n], -twoPi * frequency * (double) n / sampleRate);

    // A sum of exactly zero gives minus infinity, which still satisfies the "less than" checks on
    // stop bands.
    return 20.0 * std::log10 (std::abs (sum));
}

/** True when every sample is finite and either 0 or a normal float. */
bool isCleanAudio (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto v = buffer.getSample (ch, i);

            // min() is the smallest positive normal float, so anything non-zero below it is a
            // denormal. Zero needs its own exemption because it is below min() too.
            if (! std::isfinite (v) || (v != 0.0f && std::abs (v) < std::numeric_limits<float>::min()))
                return false;
        }

    return true;
}

EQBandParameters makeModuleBand (int type, float frequency, float gain, float q, bool enabled = true)
{
    EQBandParameters band;
    band.enabled = enabled;
    band.type = type;
    band.frequency = frequency;
    band.gain = gain;
    band.q = q;
    return band;
}

ParametricEQ::BandList listOf (std::initializer_list<EQBandParameters> bands)
{
    ParametricEQ::BandList list;
    for (const auto& band : bands)
        list.add (band);
    return list;
}

GraphicEQ::GainList gainsOf (std::initializer_list<float> gains)
{
    GraphicEQ::GainList list;
    for (auto g : gains)
        list.add (g);
    return list;
}

// Fixes q, attack and release so that the callers' tables vary just the gain rule. An attack of
// 0.1 is the shortest the module keeps, so the envelope catches up with a tone quickly.
DynamicEQBandSettings makeDynamicBand (int mode, float frequency, float threshold, float ratio, float maxGain)
{
    DynamicEQBandSettings band;
    band.mode = mode;
    band.frequency = frequency;
    band.q = 1.0f;
    band.threshold = threshold;
    band.ratio = ratio;
    band.maxGain = maxGain;
    band.attack = 0.1f;
    band.release = 50.0f;
    return band;
}

// The factor 20 is for amplitude, not power: -20 dB gives 0.1 and 6 dB gives about 1.995.
float decibelsToAmplitude (float db) { return std::pow (10.0f, db / 20.0f); }

const double allRates[] = { 44100.0, 48000.0, 96000.0, 192000.0 };
} // namespace

//==============================================================================
TEST (ParametricEQ, BandsGiveTheirGainAtTheirCentre)
{
    struct Case
    {
        double rate;
        EQBandParameters band;
        double measureAt;
        double expectedDb;
        double toleranceDb;
    };

    // Bells and the band pass are read at their centre, shelves far from their corner where they
    // have reached full gain: a 1000 Hz low shelf at 20 Hz, a high shelf at 16000 Hz. The low pass
    // at its corner has a gain equal to its q, and 20 * log10 (0.707) is -3.01 dB. The disabled
    // bell must pass the tone almost exactly.
    const Case cases[] = {
        { 48000.0, makeModuleBand (0, 1000.0f, 6.0f, 1.0f), 1000.0, 6.0, 0.05 },
        { 48000.0, makeModuleBand (0, 250.0f, -9.0f, 2.0f), 250.0, -9.0, 0.05 },
        { 44100.0, makeModuleBand (0, 12000.0f, 12.0f, 0.7f), 12000.0, 12.0, 0.05 },
        { 96000.0, makeModuleBand (0, 60.0f, -18.0f, 4.0f), 60.0, -18.0, 0.1 },
        { 192000.0, makeModuleBand (0, 3000.0f, 3.0f, 10.0f), 3000.0, 3.0, 0.05 },
        { 48000.0, makeModuleBand (1, 1000.0f, 6.0f, 0.7f), 20.0, 6.0, 0.1 },
        { 48000.0, makeModuleBand (7, 1000.0f, -6.0f, 0.7f), 20.0, -6.0, 0.1 },
        { 48000.0, makeModuleBand (2, 1000.0f, -8.0f, 0.7f), 16000.0, -8.0, 0.15 },
        { 48000.0, makeModuleBand (3, 1000.0f, 0.0f, 0.707f), 1000.0, -3.01, 0.05 },
        { 48000.0, makeModuleBand (3, 1000.0f, 0.0f, 0.707f), 100.0, 0.0, 0.05 },
        { 48000.0, makeModuleBand (4, 1000.0f, 0.0f, 0.707f), 10000.0, 0.0, 0.05 },
        { 48000.0, makeModuleBand (6, 2000.0f, 0.0f, 1.0f), 2000.0, 0.0, 0.05 },
        { 48000.0, makeModuleBand (0, 1000.0f, 12.0f, 1.0f, false), 1000.0, 0.0, 1.0e-6 },
    };

    for (const auto& c : cases)
    {
        // A new instance for each row, so that no filter still rings from the tone before.
        auto eq = std::make_unique<ParametricEQ>();
        eq->prepare (c.rate, 256);
        eq->setBands (listOf ({ c.band }));

        const auto gains =
            measureTone ([&] (juce::AudioBuffer<float>& b) { eq->process (b); }, c.rate, c.measureAt);
        EXPECT_NEAR (gains.left, c.expectedDb, c.toleranceDb)
            << "type " << c.band.type << " at " << c.measureAt << " Hz, " << c.rate << " Hz";
        EXPECT_NEAR (gains.right, c.expectedDb, c.toleranceDb) << "type " << c.band.type << " right channel";
    }
}

TEST (ParametricEQ, NotchRemovesItsCentreAndBandsCombineInOrder)
{
    auto eq = std::make_unique<ParametricEQ>();
    eq->prepare (48000.0, 256);
    eq->setBands (listOf ({ makeModuleBand (5, 1000.0f, 0.0f, 2.0f) }));
    EXPECT_LT (measureTone ([&] (juce::AudioBuffer<float>& b) { eq->process (b); }, 48000.0, 1000.0).left,
               -40.0);

    // The same instance takes a new list, which replaces the notch. Bands run one after another,
    // so their decibels add: 6 + 4 = 10. Two bells summed side by side would give about 11.1 dB
    // instead.
    eq->setBands (
        listOf ({ makeModuleBand (0, 500.0f, 6.0f, 1.0f), makeModuleBand (0, 500.0f, 4.0f, 1.0f) }));
    EXPECT_NEAR (measureTone ([&] (juce::AudioBuffer<float>& b) { eq->process (b); }, 48000.0, 500.0).left,
                 10.0, 0.05);
}

TEST (ParametricEQ, EmptyListGivesTheFlatDefaultBands)
{
    auto eq = std::make_unique<ParametricEQ>();
    eq->prepare (48000.0, 256);
    // An empty list does not mean "no bands": the equaliser falls back to five default ones.
    eq->setBands ({});

    const auto bands = eq->getBandParameters();
    ASSERT_EQ (bands.size(), 5);
    expectDefaultParametricBands (bands);

    // The default bands must be flat over the whole range, so the probes run from 30 Hz to 15000
    // Hz. The small tolerance covers float rounding and the measurement.
    for (auto f : { 30.0, 250.0, 1000.0, 5000.0, 15000.0 })
        EXPECT_NEAR (measureTone ([&] (juce::AudioBuffer<float>& b) { eq->process (b); }, 48000.0, f).left,
                     0.0, 1.0e-4)
            << f << " Hz";
}

TEST (ParametricEQ, ClampsEntriesAndKeepsBandStateWhenNothingChanged)
{
    auto eq = std::make_unique<ParametricEQ>();
    eq->prepare (48000.0, 256);
    // Each value lies outside its range, on opposite sides in the two bands: frequency 5 becomes
    // 20 and 30000 becomes 20000, gain is held to 60 either way, and q goes from 0 to 0.1 and from
    // 50 to 20. The type is stored as given, even the unlisted 9.
    eq->setBands (
        listOf ({ makeModuleBand (0, 5.0f, 100.0f, 0.0f), makeModuleBand (9, 30000.0f, -100.0f, 50.0f) }));

    const auto bands = eq->getBandParameters();
    ASSERT_EQ (bands.size(), 2);
    EXPECT_EQ (bands[0].frequency, 20.0f);
    EXPECT_EQ (bands[0].gain, 60.0f);
    EXPECT_EQ (bands[0].q, 0.1f);
    EXPECT_EQ (bands[1].frequency, 20000.0f);
    EXPECT_EQ (bands[1].gain, -60.0f);
    EXPECT_EQ (bands[1].q, 20.0f);
    EXPECT_EQ (bands[1].type, 9);

    // Pushing the same list every block must not disturb the filters: the output equals one
    // run without the pushes.
    const auto list =
        listOf ({ makeModuleBand (0, 700.0f, 9.0f, 3.0f), makeModuleBand (2, 5000.0f, -4.0f, 0.7f) });
    auto reference = std::make_unique<ParametricEQ>();
    reference->prepare (48000.0, 256);
    reference->setBands (list);
    // This instance already held two other bands, so the call must replace them completely or its
    // output would differ from the reference.
    eq->setBands (list);

    juce::AudioBuffer<float> a (2, 64), b (2, 64);
    for (int block = 0; block < 20; ++block)
    {
        for (int i = 0; i < 64; ++i)
            for (int ch = 0; ch < 2; ++ch)
            {
                // The sine runs on across blocks through block * 64 + i, and the kick at i = 3
                // keeps exciting the filters in every block.
                const auto v = (float) std::sin (0.05 * (block * 64 + i)) + (i == 3 ? 0.5f : 0.0f);
                a.setSample (ch, i, v);
                b.setSample (ch, i, v);
            }

        reference->process (a);
        // Equal values must count as no change. A redesign that cleared the filters here would cut
        // off their ringing and show up as a mismatch in this block.
        eq->setBands (list);
        eq->process (b);

        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (a.getSample (0, i), b.getSample (0, i)) << "block " << block;
    }
}

TEST (ParametricEQ, SetBandTakesNewValuesAndLeavesEqualOnesAlone)
{
    const auto bell = makeModuleBand (0, 700.0f, 9.0f, 3.0f);
    auto eq = std::make_unique<ParametricEQ>();
    auto reference = std::make_unique<ParametricEQ>();

    for (auto* e : { eq.get(), reference.get() })
    {
        e->prepare (48000.0, 256);
        e->setBands (listOf ({ bell, makeModuleBand (2, 5000.0f, -4.0f, 0.7f) }));
    }

    juce::AudioBuffer<float> a (2, 64), b (2, 64);
    // Processing is in place, so the buffers are cleared before each run. With an impulse of 0 the
    // output holds nothing but the ringing left by the previous run, which makes the filters'
    // state visible.
    const auto runBoth = [&] (float impulse)
    {
        a.clear();
        b.clear();
        a.setSample (0, 0, impulse);
        b.setSample (0, 0, impulse);
        reference->process (a);
        eq->process (b);
    };

    // Mid-ring, equal values (and indices outside the list) leave the filters' state alone.
    runBoth (1.0f);
    eq->setBand (0, bell);
    eq->setBand (2, makeModuleBand (0, 100.0f, 3.0f, 1.0f)); // index == count
    eq->setBand (-1, makeModuleBand (0, 100.0f, 3.0f, 1.0f));
    runBoth (0.0f);

    // Setting index 2 of two bands must not append a third.
    ASSERT_EQ (eq->getNumBands(), 2);
    // The filter has to be ringing still; comparing two silent blocks would prove nothing about
    // the state.
    EXPECT_NE (b.getSample (0, 10), 0.0f);

    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (a.getSample (0, i), b.getSample (0, i)) << i;

    // A changed band takes the values as given and is designed afresh, like a new band.
    const auto changed = makeModuleBand (1, 300.0f, -6.0f, 0.8f, false);
    eq->setBand (1, changed);
    // A reference into the equaliser, so it is read before the later setBand calls change this
    // band.
    const auto& stored = eq->getBand (1).parameters;
    EXPECT_FALSE (stored.enabled);
    EXPECT_EQ (stored.type, 1);
    EXPECT_EQ (stored.frequency, 300.0f);
    EXPECT_EQ (stored.gain, -6.0f);
    EXPECT_EQ (stored.q, 0.8f);

    // Changed and changed back, both bands are designed afresh: the EQ then sounds like a new one.
    const auto enabled = makeModuleBand (1, 300.0f, -6.0f, 0.8f);
    eq->setBand (1, enabled);
    // A q of 2.99 is just different enough from 3 to count as a change. Setting the bell again
    // then restores the values but not the old ringing, which is why a brand new instance can
    // serve as the reference.
    eq->setBand (0, makeModuleBand (0, 700.0f, 9.0f, 2.99f));
    eq->setBand (0, bell);
    reference = std::make_unique<ParametricEQ>();
    reference->prepare (48000.0, 256);
    reference->setBands (listOf ({ bell, enabled }));
    runBoth (1.0f);

    for (int i = 0; i < 64; ++i)
        ASSERT_NEAR (a.getSample (0, i), b.getSample (0, i), 1.0e-6f) << i;
}

TEST (ParametricEQ, LeavesChannelsFromTheThirdOnAlone)
{
    auto eq = std::make_unique<ParametricEQ>();
    eq->prepare (48000.0, 256);
    eq->setBands (listOf ({ makeModuleBand (0, 1000.0f, 12.0f, 1.0f) }));

    // Three channels carry the same sine; the third one must come back bit for bit although the
    // bell adds 12 dB at 1000 Hz to the others.
    juce::AudioBuffer<float> buffer (3, 128);
    for (int i = 0; i < 128; ++i)
        for (int ch = 0; ch < 3; ++ch)
            buffer.setSample (ch, i, (float) std::sin (0.13 * i));

    eq->process (buffer);

    for (int i = 0; i < 128; ++i)
        EXPECT_EQ (buffer.getSample (2, i), (float) std::sin (0.13 * i));
}

//==============================================================================
TEST (GraphicEQ, LayoutsBuildTheirBands)
{
    struct Case
    {
        int layout;
        int numBands;
        float q;
        float first;
        float last;
    };

    // The q rises with the number of bands, since closer bands have to be narrower. Layouts
    // outside 0 to 2 give no bands at all rather than a fallback.
    const Case cases[] = { { 0, 10, 1.414f, 31.0f, 16000.0f },
                           { 1, 15, 2.145f, 25.0f, 16000.0f },
                           { 2, 31, 4.318f, 20.0f, 20000.0f },
                           { 3, 0, 0.0f, 0.0f, 0.0f },
                           { -1, 0, 0.0f, 0.0f, 0.0f } };

    for (const auto& c : cases)
    {
        auto eq = std::make_unique<GraphicEQ>();
        // Prepared before the layout is chosen, so the bands built later must take over this rate;
        // the loop below checks that they do.
        eq->prepare (96000.0, 256);
        eq->setLayout (c.layout);
        ASSERT_EQ (eq->getNumBands(), c.numBands) << "layout " << c.layout;

        // With no bands there is no first or last one to read.
        if (c.numBands == 0)
            continue;

        EXPECT_EQ (eq->getBand (0).frequency, c.first);
        EXPECT_EQ (eq->getBand (c.numBands - 1).frequency, c.last);

        // New bands start at 0 dB, and a gain of 0 selects the constant Q design.
        for (int i = 0; i < c.numBands; ++i)
        {
            const auto& band = eq->getBand (i);
            EXPECT_EQ (band.q, c.q);
            EXPECT_EQ (band.gain, 0.0f);
            EXPECT_EQ (band.sampleRate, 96000.0);
            EXPECT_EQ (band.filters[0].getSampleRate(), 96000.0);
            EXPECT_EQ (band.filters[1].getParameters().type, KDSP::PeakingConstantQ);
        }
    }
}

TEST (GraphicEQ, BandsGiveTheirGainAtTheirFrequencies)
{
    struct Case
    {
        double rate;
        int layout;
        int band;
        float gain;
    };

    std::vector<Case> cases;
    // The ten bands of layout 0 are tried one by one, even ones at 9 dB and odd ones at -6 dB, so
    // both bell designs are measured.
    for (int band = 0; band < 10; ++band)
        cases.push_back ({ 48000.0, 0, band, band % 2 == 0 ? 9.0f : -6.0f });

    cases.push_back ({ 44100.0, 1, 0, 12.0f });
    cases.push_back ({ 44100.0, 1, 8, -12.0f });
    cases.push_back ({ 48000.0, 2, 2, 5.0f });
    cases.push_back ({ 48000.0, 2, 17, -3.0f });
    // The last band of layout 2 sits at 20000 Hz, close to the 22050 Hz limit of this rate. The
    // next case repeats it at 192000 Hz, where there is plenty of room.
    cases.push_back ({ 44100.0, 2, 30, 7.0f });
    cases.push_back ({ 192000.0, 2, 30, -7.0f });

    for (const auto& c : cases)
    {
        auto eq = std::make_unique<GraphicEQ>();
        eq->prepare (c.rate, 256);
        eq->setLayout (c.layout);

        GraphicEQ::GainList gains;
        // The other bands stay at 0 dB, so the measured level belongs to one band alone and is not
        // raised by overlapping neighbours.
        for (int i = 0; i < eq->getNumBands(); ++i)
            gains.add (i == c.band ? c.gain : 0.0f);
        eq->setGains (gains);

        const auto frequency = (double) eq->getBand (c.band).frequency;
        const auto measured =
            measureTone ([&] (juce::AudioBuffer<float>& b) { eq->process (b); }, c.rate, frequency);
        EXPECT_NEAR (measured.left, c.gain, 0.05)
            << "layout " << c.layout << " band " << c.band << " at " << c.rate;
        EXPECT_NEAR (measured.right, c.gain, 0.05);
    }
}

TEST (GraphicEQ, GainsAreClampedAppliedInOrderAndFlatBandsSkipped)
{
    auto eq = std::make_unique<GraphicEQ>();
    eq->prepare (48000.0, 256);
    eq->setLayout (2);
    // Gains go to bands by position and are held to 12 dB either way: 15 becomes 12 and -20
    // becomes -12. The list has ten entries for 31 bands, so bands 10 to 30 keep the 0 dB they
    // started with.
    eq->setGains (gainsOf ({ 15.0f, -20.0f, 0.005f, -0.5f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f }));

    EXPECT_EQ (eq->getBand (0).gain, 12.0f);
    EXPECT_EQ (eq->getBand (1).gain, -12.0f);
    // Band 3 got -0.5 dB and so uses the non-constant Q design, while band 0 is positive and keeps
    // constant Q.
    EXPECT_EQ (eq->getBand (3).filters[0].getParameters().type, KDSP::PeakingNonConstantQ);
    EXPECT_EQ (eq->getBand (0).filters[1].getParameters().type, KDSP::PeakingConstantQ);

    for (int i = 10; i < 31; ++i)
        EXPECT_EQ (eq->getBand (i).gain, 0.0f) << "band " << i;

    // A later, shorter list leaves the bands past its end as they are.
    eq->setGains (gainsOf ({ 1.0f }));
    EXPECT_EQ (eq->getBand (0).gain, 1.0f);
    EXPECT_EQ (eq->getBand (1).gain, -12.0f);

    // A 0.005 dB band is not run at all: a lone one leaves the signal bit-exact.
    auto flat = std::make_unique<GraphicEQ>();
    flat->prepare (48000.0, 256);
    flat->setLayout (0);
    flat->setGains (gainsOf ({ 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.005f }));

    juce::AudioBuffer<float> buffer (2, 256);
    for (int i = 0; i < 256; ++i)
        for (int ch = 0; ch < 2; ++ch)
            buffer.setSample (ch, i, (float) std::sin (0.1309 * i));

    flat->process (buffer);

    // Exact equality is the point: even a filter with a tiny gain would alter some low bits if it
    // ran.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ (buffer.getSample (0, i), (float) std::sin (0.1309 * i));
}

//==============================================================================
TEST (DynamicEQ, GainFollowsTheModeRules)
{
    struct Case
    {
        int mode;
        float overDb; ///< envelope minus threshold
        float ratio;
        float maxGain;
        float expected;
    };

    // Mode 0 cuts above the threshold by over * (1 - 1 / ratio): 10 * 0.75 = 7.5, while 20 * 0.75
    // = 15 is held to maxGain 12. Mode 1 boosts above it by over * (ratio - 1): 2 * 3 = 6. Mode 2
    // cuts below it by the shortfall times the ratio: 1 * 2 = 2. On the other side of the
    // threshold, at ratio 1 in mode 0, or with maxGain 0, the gain is 0.
    const Case cases[] = {
        { 0, 10.0f, 4.0f, 12.0f, -7.5f }, { 0, 20.0f, 4.0f, 12.0f, -12.0f }, { 0, -5.0f, 4.0f, 12.0f, 0.0f },
        { 0, 10.0f, 1.0f, 12.0f, 0.0f },  { 1, 2.0f, 4.0f, 12.0f, 6.0f },    { 1, 10.0f, 4.0f, 12.0f, 12.0f },
        { 1, -3.0f, 4.0f, 12.0f, 0.0f },  { 2, -5.0f, 4.0f, 12.0f, -12.0f }, { 2, -1.0f, 2.0f, 12.0f, -2.0f },
        { 2, 3.0f, 4.0f, 12.0f, 0.0f },   { 2, -5.0f, 4.0f, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        auto s = makeDynamicBand (c.mode, 1000.0f, -20.0f, c.ratio, c.maxGain);
        // The threshold is fixed at -20 dB, so overDb 10 stands for an envelope of -10 dB.
        EXPECT_FLOAT_EQ (DynamicEQBand::computeGainDb (s, -20.0f + c.overDb), c.expected)
            << "mode " << c.mode << " over " << c.overDb;
    }
}

TEST (DynamicEQ, SanitizeAndClampHoldSettingsInRange)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    DynamicEQBandSettings wild;
    wild.frequency = nan;
    wild.q = inf;
    wild.threshold = -inf;
    wild.ratio = nan;
    wild.attack = nan;
    wild.release = inf;
    wild.maxGain = nan;
    wild.mode = 7;

    // Values that are not finite are replaced by defaults, not moved to the nearest limit: a
    // threshold of minus infinity becomes -20, not -80. The finite mode 7 is clamped to 2, and a
    // NaN sample rate must not spoil the frequency.
    const auto fixed = DynamicEQBand::sanitize (wild, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (fixed.frequency, 1000.0f);
    EXPECT_EQ (fixed.q, 1.0f);
    EXPECT_EQ (fixed.threshold, -20.0f);
    EXPECT_EQ (fixed.ratio, 4.0f);
    EXPECT_EQ (fixed.attack, 10.0f);
    EXPECT_EQ (fixed.release, 100.0f);
    EXPECT_EQ (fixed.maxGain, 12.0f);
    EXPECT_EQ (fixed.mode, 2);

    // Finite but out-of-range values go to the nearest limit instead. A negative maxGain is the
    // exception and keeps its size: -6 becomes 6.
    auto s = makeDynamicBand (0, 20000.0f, -200.0f, 0.5f, -6.0f);
    s.attack = 0.001f;
    s.release = 0.0f;
    s.q = 0.0f;
    s.mode = -3;

    DynamicEQ::BandList list;
    list.add (s);

    auto eq = std::make_unique<DynamicEQ>();
    eq->prepare (44100.0, 256);
    eq->setBands (list);

    ASSERT_EQ (eq->getNumBands(), 1);
    const auto& held = eq->getBand (0).getSettings();
    // The frequency is also limited to 0.45 of the sample rate: 0.45 * 44100 = 19845.
    EXPECT_NEAR (held.frequency, 19845.0f, 0.01f);
    EXPECT_EQ (held.maxGain, 6.0f);
    EXPECT_EQ (held.threshold, -80.0f);
    EXPECT_EQ (held.ratio, 1.0f);
    EXPECT_EQ (held.attack, 0.1f);
    EXPECT_EQ (held.release, 1.0f);
    EXPECT_EQ (held.q, 0.1f);
    EXPECT_EQ (held.mode, 0);
    // The detector listens through a band pass at the band's own frequency, and that filter has to
    // get the limited frequency as well.
    EXPECT_EQ (eq->getBand (0).getDetectorFilter (0).getParameters().type, KDSP::BandPass2);
    EXPECT_NEAR (eq->getBand (0).getDetectorFilter (1).getParameters().frequency, 19845.0, 0.01);

    // A rate of 1000 Hz or less counts as 44100 Hz.
    EXPECT_NEAR (DynamicEQBand::sanitize (s, 800.0).frequency, 19845.0f, 0.01f);
    // At this rate 0.45 * 48000 = 21600 lies above 20000, so the requested frequency stands.
    EXPECT_NEAR (DynamicEQBand::sanitize (s, 48000.0).frequency, 20000.0f, 0.01f);
}

TEST (DynamicEQ, SteadyToneIsCutOrBoostedByTheRightAmount)
{
    struct Case
    {
        double rate;
        int mode;
        float inputDb;
        float threshold;
        float ratio;
        float maxGain;
        double expectedDb;
    };

    // The same gain rules as above, now measured on audio. A -10 dB tone is 10 dB over the
    // threshold and is cut by 7.5 dB; in mode 1 a -18 dB tone is 2 dB over and gains 6 dB. The
    // tone sits at the band's centre, where the filter applies its full gain.
    const Case cases[] = {
        { 48000.0, 0, -10.0f, -20.0f, 4.0f, 12.0f, -7.5 }, { 48000.0, 0, -30.0f, -20.0f, 4.0f, 12.0f, 0.0 },
        { 96000.0, 0, 0.0f, -20.0f, 4.0f, 12.0f, -12.0 },  { 44100.0, 1, -18.0f, -20.0f, 4.0f, 12.0f, 6.0 },
        { 48000.0, 1, -10.0f, -20.0f, 4.0f, 3.0f, 3.0 },   { 48000.0, 2, -25.0f, -20.0f, 4.0f, 12.0f, -12.0 },
        { 48000.0, 2, -21.0f, -20.0f, 2.0f, 12.0f, -2.0 }, { 192000.0, 2, -10.0f, -20.0f, 4.0f, 12.0f, 0.0 },
    };

    for (const auto& c : cases)
    {
        DynamicEQ::BandList list;
        list.add (makeDynamicBand (c.mode, 1000.0f, c.threshold, c.ratio, c.maxGain));

        auto eq = std::make_unique<DynamicEQ>();
        eq->prepare (c.rate, 256);
        eq->setBands (list);

        // Channels in quadrature keep the linked peak level close to the tone's peak.
        const auto gains = measureTone ([&] (juce::AudioBuffer<float>& b) { eq->process (b); }, c.rate,
                                        1000.0, decibelsToAmplitude (c.inputDb), twoPi / 4.0, 0.6);
        EXPECT_NEAR (gains.left, c.expectedDb, 0.3) << "mode " << c.mode << " input " << c.inputDb << " dB";
        EXPECT_NEAR (gains.right, c.expectedDb, 0.3) << "mode " << c.mode << " input " << c.inputDb << " dB";
    }
}

TEST (DynamicEQ, ActsOnlyAroundItsFrequency)
{
    DynamicEQ::BandList list;
    list.add (makeDynamicBand (0, 4000.0f, -40.0f, 10.0f, 24.0f));

    auto eq = std::make_unique<DynamicEQ>();
    eq->prepare (48000.0, 256);
    eq->setBands (list);

    // Far below the band the detector sees little and the peak filter has no gain there anyway.
    const auto low = measureTone ([&] (juce::AudioBuffer<float>& b) { eq->process (b); }, 48000.0, 100.0,
                                  0.3f, twoPi / 4.0, 0.6);
    EXPECT_NEAR (low.left, 0.0, 0.3);

    // A tone of 0.3 is about -10.5 dB, 29.5 dB over the threshold. Ratio 10 asks for 29.5 * 0.9 =
    // 26.6 dB of cut, held to 24, so the bound of 12 dB leaves a wide margin.
    const auto atBand = measureTone ([&] (juce::AudioBuffer<float>& b) { eq->process (b); }, 48000.0, 4000.0,
                                     0.3f, twoPi / 4.0, 0.6);
    EXPECT_LT (atBand.left, -12.0);
}

TEST (DynamicEQ, MonoBlocksAndDisabledBandsPassUnchangedAndBadInputIsSilenced)
{
    DynamicEQ::BandList list;
    list.add (makeDynamicBand (0, 1000.0f, -60.0f, 20.0f, 24.0f));

    auto eq = std::make_unique<DynamicEQ>();
    eq->prepare (48000.0, 256);
    eq->setBands (list);

    // 0.1309 radians per sample is about 1000 Hz at this rate, the band's centre, and 0.5 is about
    // -6 dB, far over the -60 dB threshold. Processing would clearly change this signal, so an
    // unchanged block shows that mono was skipped.
    juce::AudioBuffer<float> mono (1, 256);
    for (int i = 0; i < 256; ++i)
        mono.setSample (0, i, 0.5f * (float) std::sin (0.1309 * i));

    eq->process (mono);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ (mono.getSample (0, i), 0.5f * (float) std::sin (0.1309 * i));

    list[0].enabled = false;
    eq->setBands (list);
    juce::AudioBuffer<float> stereo (2, 256);
    for (int i = 0; i < 256; ++i)
        for (int ch = 0; ch < 2; ++ch)
            stereo.setSample (ch, i, 0.5f * (float) std::sin (0.1309 * i));

    eq->process (stereo);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ (stereo.getSample (1, i), 0.5f * (float) std::sin (0.1309 * i));

    list[0].enabled = true;
    eq->setBands (list);
    // Both channels get a NaN at every seventh sample, starting with sample 0, and channel 1 gets
    // an infinity at sample 5, which is not one of those.
    for (int i = 0; i < 256; ++i)
        for (int ch = 0; ch < 2; ++ch)
            stereo.setSample (ch, i, i % 7 == 0 ? std::numeric_limits<float>::quiet_NaN() : 0.25f);

    stereo.setSample (1, 5, std::numeric_limits<float>::infinity());
    eq->process (stereo);

    EXPECT_TRUE (isCleanAudio (stereo));
    // Sample 0 went in as NaN and must come out as exact silence.
    EXPECT_EQ (stereo.getSample (0, 0), 0.0f);
    // The envelope feeds back into itself, so a single NaN let into it would remain for all later
    // blocks.
    EXPECT_TRUE (std::isfinite (eq->getBand (0).getEnvelope()));
}

//==============================================================================
namespace
{
/** A multiband module with the given crossovers, every band's compressor configured by a function. */
template <typename ConfigureBand>
std::unique_ptr<MultibandDynamics> makeMultiband (double rate, std::vector<float> crossovers,
                                                  ConfigureBand&& configure, int blockSize = 512)
{
    // There is one band more than there are crossovers: { 200, 2000, 8000 } makes four bands. An
    // empty list would make one.
    MultibandSettings settings;
    settings.nodeExists = true;
    settings.numBands = (int) crossovers.size() + 1;
    settings.numCrossovers = (int) crossovers.size();

    // Frequencies are handed over in the caller's order, so an unsorted list reaches the module
    // unsorted.
    for (size_t i = 0; i < crossovers.size(); ++i)
        settings.crossoverFrequencies[i] = crossovers[i];

    settings.numBandSettings = settings.numBands;

    for (int i = 0; i < settings.numBands; ++i)
    {
        BandCompressorSettings band;
        band.attack = 0.1f;
        band.release = 50.0f;
        // Called after the fast attack and release are set, so a test can override those too.
        configure (i, band);
        settings.bands[(size_t) i] = band;
    }

    auto dynamics = std::make_unique<MultibandDynamics>();
    dynamics->prepare (rate, blockSize);
    dynamics->applySettings (settings);
    return dynamics;
}

std::vector<double> impulseResponse (MultibandDynamics& dynamics, int length, float amplitude = 1.0f)
{
    // The whole response is taken in one call, longer than the block size the module was prepared
    // for, so the module has to split it. The module should be new, since leftover state would be
    // added to the response.
    juce::AudioBuffer<float> buffer (2, length);
    buffer.clear();
    buffer.setSample (0, 0, amplitude);
    buffer.setSample (1, 0, amplitude);
    dynamics.process (buffer);

    std::vector<double> response ((size_t) length);
    for (int i = 0; i < length; ++i)
    {
        // Dividing by the amplitude gives the response to a unit impulse, which holds as long as
        // the compressors do not change their gain during the run.
        response[(size_t) i] = buffer.getSample (0, i) / amplitude;
        // Both channels received the same impulse, so any difference would be a fault in the
        // per-channel state.
        EXPECT_EQ (buffer.getSample (0, i), buffer.getSample (1, i));
    }

    return response;
}
} // namespace

TEST (MultibandCrossover, BandsSumFlatWhenTheCompressorsAreOff)
{
    struct Case
    {
        double rate;
        std::vector<float> crossovers;
    };

    // Covers one to three crossovers and several rates. The last two lists are not in ascending
    // order, and 20000 Hz lies above 0.45 * 44100 = 19845.
    const Case cases[] = {
        { 48000.0, { 1000.0f } },
        { 44100.0, { 200.0f, 2000.0f } },
        { 48000.0, { 200.0f, 2000.0f, 8000.0f } },
        { 96000.0, { 120.0f, 1500.0f, 12000.0f } },
        { 192000.0, { 300.0f, 3000.0f, 20000.0f } },
        { 48000.0, { 5000.0f, 500.0f } },
        { 44100.0, { 20.0f, 20000.0f, 1000.0f } },
    };

    for (const auto& c : cases)
    {
        // With the compressors off, the crossover filters and the summing are what is left to
        // measure.
        auto dynamics = makeMultiband (
            c.rate, c.crossovers, [] (int, BandCompressorSettings& b) { b.enabled = false; }, 4096);
        const auto response = impulseResponse (*dynamics, 32768);

        for (int k = 0; k <= 60; ++k)
        {
            // 61 points evenly spaced on a logarithmic scale, 20 per decade: k = 0 is 20 Hz, k =
            // 20 is 200 Hz and k = 60 is 20000 Hz.
            const auto f = 20.0 * std::pow (1000.0, k / 60.0);

            // Stops short of the Nyquist frequency. At 44100 Hz the limit is 19845 Hz, so just the
            // last point, 20000 Hz, is left out.
            if (f > 0.45 * c.rate)
                break;

            EXPECT_NEAR (responseDb (response, f, c.rate), 0.0, 0.01)
                << c.crossovers.size() + 1 << " bands at " << f << " Hz, rate " << c.rate;
        }

        // At the crossover frequencies themselves in particular.
        for (auto fc : c.crossovers)
        {
            if (fc < 0.45 * c.rate)
            {
                EXPECT_NEAR (responseDb (response, fc, c.rate), 0.0, 0.01) << "crossover " << fc;
            }
        }
    }
}

TEST (MultibandCrossover, SplitsIntoLowAndHighParts)
{
    // Only band 0 sounds, then only band 1 (the other muted).
    for (int soundingBand = 0; soundingBand < 2; ++soundingBand)
    {
        auto dynamics = makeMultiband (48000.0, { 1000.0f },
                                       [soundingBand] (int i, BandCompressorSettings& b)
                                       {
                                           // Muting works on its own, with the compressor
                                           // disabled, so the response is that of a single
                                           // crossover output.
                                           b.enabled = false;
                                           b.mute = i != soundingBand;
                                       });

        const auto response = impulseResponse (*dynamics, 16384);
        const auto at100 = responseDb (response, 100.0, 48000.0);
        const auto at1000 = responseDb (response, 1000.0, 48000.0);
        const auto at10000 = responseDb (response, 10000.0, 48000.0);

        // Each part is at half amplitude at the crossover, 20 * log10 (0.5) = -6.02 dB. Added in
        // phase, two halves make 1, which is what keeps the sum flat.
        EXPECT_NEAR (at1000, -6.02, 0.05) << "band " << soundingBand;

        if (soundingBand == 0)
        {
            EXPECT_NEAR (at100, 0.0, 0.1);
            EXPECT_LT (at10000, -35.0);
        }
        else
        {
            EXPECT_LT (at100, -35.0);
            EXPECT_NEAR (at10000, 0.0, 0.1);
        }
    }
}

TEST (MultibandDynamics, EnabledCompressorsFarBelowThresholdStillSumFlat)
{
    auto dynamics = makeMultiband (48000.0, { 250.0f, 2500.0f, 9000.0f },
                                   [] (int, BandCompressorSettings& b)
                                   {
                                       // The envelopes start at 0 dB, so the threshold sits well above that.
                                       b.threshold = 20.0f;
                                       b.ratio = 8.0f;
                                   });

    // An impulse of 0.001 is -60 dB, far below the threshold, so the gain does not move and the
    // response can be scaled back up. The filters are linear, so the small amplitude does not
    // change its shape.
    const auto response = impulseResponse (*dynamics, 16384, 0.001f);

    for (auto f : { 30.0, 250.0, 1000.0, 2500.0, 6000.0, 9000.0, 18000.0 })
        EXPECT_NEAR (responseDb (response, f, 48000.0), 0.0, 0.01) << f << " Hz";
}

TEST (MultibandDynamics, EachCompressorActsOnItsOwnBand)
{
    struct Case
    {
        int compressedBand;
        double frequency;
        double expectedDb;
        double toleranceDb;
    };

    // Tone at -20 dB, threshold -40, ratio 10, hard knee: -18 dB in the compressed band.
    const Case cases[] = {
        { 1, 100.0, 0.0, 0.5 },
        { 1, 10000.0, -18.0, 1.5 },
        { 0, 100.0, -18.0, 1.5 },
        { 0, 10000.0, 0.0, 0.5 },
    };

    for (const auto& c : cases)
    {
        auto dynamics = makeMultiband (48000.0, { 1000.0f },
                                       [&] (int i, BandCompressorSettings& b)
                                       {
                                           // One band compresses while the other passes its part
                                           // unchanged, so a tone in the other band must keep its
                                           // level.
                                           b.enabled = i == c.compressedBand;
                                           b.threshold = -40.0f;
                                           b.ratio = 10.0f;
                                           b.knee = 0.0f;
                                           b.release = 200.0f;
                                       });

        // An amplitude of 0.1 is -20 dB, 20 dB over the threshold. Ratio 10 leaves a tenth of
        // that, so the cut is 20 * (1 - 1 / 10) = 18 dB.
        const auto gains = measureTone ([&] (juce::AudioBuffer<float>& b) { dynamics->process (b); }, 48000.0,
                                        c.frequency, 0.1f, 0.0, 2.0);
        EXPECT_NEAR (gains.left, c.expectedDb, c.toleranceDb)
            << "band " << c.compressedBand << " compressed, tone " << c.frequency;
        EXPECT_NEAR (gains.right, c.expectedDb, c.toleranceDb);
    }
}

TEST (MultibandDynamics, MutedBandsAreSilentAndDisabledOnesPass)
{
    auto dynamics = makeMultiband (48000.0, { 1000.0f },
                                   [] (int i, BandCompressorSettings& b)
                                   {
                                       b.enabled = false;
                                       // At 100 Hz nothing remains but the small part that leaks
                                       // into the upper band, hence a bound of -35 dB rather than
                                       // complete silence.
                                       b.mute = i == 0;
                                   });

    EXPECT_LT (
        measureTone ([&] (juce::AudioBuffer<float>& b) { dynamics->process (b); }, 48000.0, 100.0).left,
        -35.0);
    EXPECT_NEAR (
        measureTone ([&] (juce::AudioBuffer<float>& b) { dynamics->process (b); }, 48000.0, 10000.0).left,
        0.0, 0.1);
}

TEST (MultibandDynamics, MonoBlocksPassAndLongBlocksMatchShortOnes)
{
    auto dynamics = makeMultiband (48000.0, { 300.0f, 3000.0f },
                                   [] (int, BandCompressorSettings& b)
                                   {
                                       b.threshold = -30.0f;
                                       b.ratio = 4.0f;
                                   });

    // The sine peaks at full scale, 30 dB over the threshold, so a processed block would differ
    // clearly from the input.
    juce::AudioBuffer<float> mono (1, 300);
    for (int i = 0; i < 300; ++i)
        mono.setSample (0, i, (float) std::sin (0.07 * i));
    dynamics->process (mono);
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ (mono.getSample (0, i), (float) std::sin (0.07 * i));

    // A block longer than the prepared size runs in pieces, sample for sample as short blocks would.
    auto configure = [] (int i, BandCompressorSettings& b)
    {
        b.threshold = -30.0f;
        b.ratio = 4.0f;
        b.mute = i == 2;
    };
    // Both are prepared for 128 samples. One gets 1000 at once and has to split them itself, the
    // other gets blocks of 100. The pieces end at different places, so the results agree only if
    // filters and envelopes carry on across every boundary.
    auto whole = makeMultiband (48000.0, { 300.0f, 3000.0f }, configure, 128);
    auto pieces = makeMultiband (48000.0, { 300.0f, 3000.0f }, configure, 128);

    constexpr int length = 1000;
    juce::AudioBuffer<float> a (3, length);
    for (int i = 0; i < length; ++i)
        for (int ch = 0; ch < 3; ++ch)
            a.setSample (ch, i, 0.5f * (float) std::sin (0.03 * i + ch) + 0.3f * (float) std::sin (0.9 * i));

    // A deep copy, which must be made before whole processes a in place.
    juce::AudioBuffer<float> b (a);
    whole->process (a);

    for (int start = 0; start < length; start += 100)
    {
        // Wraps the memory of b instead of copying it, so the processed samples land in b at the
        // right offset.
        juce::AudioBuffer<float> piece (b.getArrayOfWritePointers(), 3, start, 100);
        pieces->process (piece);
    }

    for (int i = 0; i < length; ++i)
    {
        ASSERT_EQ (a.getSample (0, i), b.getSample (0, i)) << i;
        ASSERT_EQ (a.getSample (1, i), b.getSample (1, i)) << i;
        // A third channel comes out silent here, unlike in the parametric equaliser, which leaves
        // it alone.
        ASSERT_EQ (a.getSample (2, i), 0.0f);
    }
}

TEST (BandCompressor, KneeRatioAndMakeUpGiveTheTextbookCurve)
{
    struct Case
    {
        float knee;
        float envelope;
        bool autoMakeup;
        float makeup;
        float ratio;
        float expected;
    };

    // Threshold -20 and ratio 4 give a slope of 0.75, so 10 dB over is cut by 7.5 dB, and 3 dB of
    // make-up leaves -4.5. At the threshold a 6 dB knee gives 0.75 * 3 * 3 / (2 * 6) = 0.5625.
    // Automatic make-up adds half the cut at 0 dB: 20 * 0.75 / 2 = 7.5. A ratio of 0 compresses
    // nothing, and a negative knee still yields the plain 7.5 dB.
    const Case cases[] = {
        { 6.0f, -20.0f, false, 0.0f, 4.0f, -0.5625f }, { 6.0f, -10.0f, false, 0.0f, 4.0f, -7.5f },
        { 6.0f, -30.0f, false, 0.0f, 4.0f, 0.0f },     { 0.0f, -20.0f, false, 0.0f, 4.0f, 0.0f },
        { 0.0f, -10.0f, false, 3.0f, 4.0f, -4.5f },    { 6.0f, -40.0f, true, 0.0f, 4.0f, 7.5f },
        { -3.0f, -10.0f, false, 0.0f, 4.0f, -7.5f },   { 6.0f, -10.0f, false, 0.0f, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        // The gain curve depends on the settings alone, so no sample rate or preparation is
        // needed.
        BandCompressor compressor;
        BandCompressorSettings s;
        s.threshold = -20.0f;
        s.ratio = c.ratio;
        s.knee = c.knee;
        s.makeupGain = c.makeup;
        s.autoMakeup = c.autoMakeup;
        compressor.setSettings (s);
        EXPECT_NEAR (compressor.computeGainDb (c.envelope), c.expected, 1.0e-5)
            << "knee " << c.knee << " envelope " << c.envelope;
    }
}

//==============================================================================
namespace
{
/** Output-to-input ratios of a DC burst through a shaper: the highest and lowest ratio in the
    first 5 ms of the burst, the ratio 2 ms after the onset, and the ratio at the end of a
    one-second burst. */
struct BurstRatios
{
    float onsetMax = 0.0f;
    float onsetMin = 0.0f;
    float attack = 0.0f;
    float steady = 0.0f;
};

BurstRatios runBurst (const TransientShaperSettings& settings, double rate)
{
    auto shaper = std::make_unique<TransientShaper>();
    shaper->prepare (rate, 256);
    shaper->applySettings (settings);

    // A tenth of a second of silence comes first, so the burst starts from settled envelopes. At
    // 48000 Hz the onset is sample 4800, the run is 52800 samples long and the onset window covers
    // 240 of them.
    const auto onset = (int) (0.1 * rate);
    const auto length = onset + (int) rate;
    const auto onsetEnd = onset + (int) (0.005 * rate);
    constexpr float level = 0.5f;

    BurstRatios ratios;
    // Starts far above any real ratio so that the first sample in the window replaces it; the
    // struct's 0 would win every comparison.
    ratios.onsetMin = 1.0e9f;
    juce::AudioBuffer<float> buffer (2, 256);

    for (int start = 0; start < length; start += 256)
    {
        const auto n = juce::jmin (256, length - start);
        // The last block may be shorter: 52800 samples are 206 blocks of 256 and one of 64. The
        // memory is reused and its contents are not kept, so the loop below writes every sample.
        buffer.setSize (2, n, false, false, true);

        for (int i = 0; i < n; ++i)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, i, start + i >= onset ? level : 0.0f);

        shaper->process (buffer);

        for (int i = 0; i < n; ++i)
        {
            const auto index = start + i;
            // Divides by the burst level rather than by the input sample, which is 0 before the
            // onset.
            const auto ratio = buffer.getSample (0, i) / level;
            EXPECT_EQ (buffer.getSample (0, i), buffer.getSample (1, i));

            if (index >= onset && index < onsetEnd)
            {
                ratios.onsetMax = juce::jmax (ratios.onsetMax, ratio);
                ratios.onsetMin = juce::jmin (ratios.onsetMin, ratio);
            }

            // One single sample, 2 ms after the onset: at 48000 Hz that is 4800 + 96 = 4896.
            if (index == onset + (int) (0.002 * rate))
                ratios.attack = ratio;

            if (index == length - 1)
                ratios.steady = ratio;
        }
    }

    return ratios;
}

TransientShaperSettings shaperSettings (float attack, float sustain, float output = 0.0f)
{
    TransientShaperSettings s;
    s.attackAmount = attack;
    s.sustainAmount = sustain;
    s.outputGain = output;
    return s;
}
} // namespace

TEST (TransientShaper, RaisesAndLowersAttacksAndSustain)
{
    struct Case
    {
        TransientShaperSettings settings;
        float attack; ///< ratio 2 ms into the burst
        float steady; ///< ratio after a second
    };

    const auto sixDb = decibelsToAmplitude (6.0f);
    // Attack is not symmetric: 100 triples the onset and 50 doubles it, while -50 halves it and
    // -100 silences it. Sustain 100 doubles the steady part, but -100 leaves 0.2 of it. The output
    // gain scales both alike, and amounts of 0.005 do nothing.
    const Case cases[] = {
        { shaperSettings (100.0f, 0.0f), 3.0f, 1.0f },    { shaperSettings (50.0f, 0.0f), 2.0f, 1.0f },
        { shaperSettings (-100.0f, 0.0f), 0.0f, 1.0f },   { shaperSettings (-50.0f, 0.0f), 0.5f, 1.0f },
        { shaperSettings (0.0f, -100.0f), 1.0f, 0.2f },   { shaperSettings (0.0f, 100.0f), 1.0f, 2.0f },
        { shaperSettings (100.0f, -100.0f), 3.0f, 0.2f }, { shaperSettings (0.0f, 0.0f, 6.0f), sixDb, sixDb },
        { shaperSettings (0.005f, -0.005f), 1.0f, 1.0f },
    };

    for (auto rate : { 44100.0, 96000.0 })
        for (const auto& c : cases)
        {
            const auto r = runBurst (c.settings, rate);
            // Held by value: the stream operator returns a reference to the temporary message, and
            // auto without a reference copies it before it goes away.
            const auto label = ::testing::Message() << "attack " << c.settings.attackAmount << " sustain "
                                                    << c.settings.sustainAmount << " at " << rate;
            EXPECT_NEAR (r.attack, c.attack, 0.01f) << label;
            EXPECT_NEAR (r.steady, c.steady, 0.01f) << label;

            // An onset is raised by at most 3 and lowered to no less than silence.
            EXPECT_LE (r.onsetMax, 3.0f * juce::jmax (1.0f, c.steady) + 1.0e-4f) << label;
            EXPECT_GE (r.onsetMin, 0.0f) << label;
        }
}

TEST (TransientShaper, OffWhenNeutralDisabledOrMono)
{
    EXPECT_FALSE (shaperSettings (0.0f, 0.0f, 0.0f).isActive());
    // Amounts up to 0.01 in size still count as neutral, for the output gain too.
    EXPECT_FALSE (shaperSettings (0.01f, -0.01f, 0.01f).isActive());
    EXPECT_TRUE (shaperSettings (0.0f, 0.0f, -0.5f).isActive());
    EXPECT_TRUE (shaperSettings (-20.0f, 0.0f).isActive());

    auto disabled = shaperSettings (100.0f, 0.0f);
    disabled.enabled = false;
    EXPECT_FALSE (disabled.isActive());
    // With these settings an enabled shaper would raise the onset to 3, so a highest ratio of 1
    // shows that the flag wins over the amounts.
    EXPECT_NEAR (runBurst (disabled, 48000.0).onsetMax, 1.0f, 1.0e-6f);

    auto shaper = std::make_unique<TransientShaper>();
    shaper->prepare (48000.0, 256);
    shaper->applySettings (shaperSettings (100.0f, -100.0f));

    // The settings are active and the step is a clear onset, so the mono layout alone is the
    // reason it passes unchanged.
    juce::AudioBuffer<float> mono (1, 256);
    for (int i = 0; i < 256; ++i)
        mono.setSample (0, i, i > 10 ? 0.5f : 0.0f);
    shaper->process (mono);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ (mono.getSample (0, i), i > 10 ? 0.5f : 0.0f);
}

//==============================================================================
namespace
{
void pushSine (EffectsSpectrumTap& tap, double frequency, double rate, float amplitude, int numSamples,
               int blockSize = 300, bool opposite = false)
{
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (int start = 0; start < numSamples; start += blockSize)
    {
        const auto n = juce::jmin (blockSize, numSamples - start);
        // The final block is cut to what remains, so the tap gets exactly numSamples: 2047 samples
        // are six blocks of 300 and one of 247.
        buffer.setSize (2, n, false, false, true);

        for (int i = 0; i < n; ++i)
        {
            // The phase runs on across blocks but starts again at 0 with each call, so two calls
            // in a row do not make one continuous tone.
            const auto v = amplitude * (float) std::sin (twoPi * frequency * (start + i) / rate);
            buffer.setSample (0, i, v);
            buffer.setSample (1, i, opposite ? -v : v);
        }

        tap.push (buffer);
    }
}

// Among equal magnitudes the lowest bin wins, because a later bin must be strictly greater to take
// over.
int peakBin (const EffectsSpectrumTap& tap)
{
    int best = 0;
    for (int k = 1; k < tap.getNumBins(); ++k)
        if (tap.getMagnitude (k) > tap.getMagnitude (best))
            best = k;
    return best;
}
} // namespace

TEST (EffectsSpectrumTap, AnalysesWholeFramesOnly)
{
    auto tap = std::make_unique<EffectsSpectrumTap>();
    tap->prepare (44100.0);

    EXPECT_EQ (tap->getFFTSize(), 2048);
    EXPECT_EQ (tap->getNumBins(), 1024);
    EXPECT_EQ (tap->getFloorDb(), -100.0f);
    // Bins are 44100 / 2048, about 21.5 Hz, apart, so bin 46 lies at about 990.5 Hz and is the
    // nearest one to a 1000 Hz tone.
    EXPECT_DOUBLE_EQ (tap->getBinFrequency (46), 46.0 * 44100.0 / 2048.0);

    // One sample short of a full frame, so nothing may have been analysed and every bin still
    // shows the floor.
    pushSine (*tap, 1000.0, 44100.0, 0.5f, 2047);
    EXPECT_EQ (tap->getNumFramesAnalysed(), 0u);
    for (int k = 0; k < tap->getNumBins(); ++k)
        ASSERT_EQ (tap->getMagnitude (k), -100.0f);

    // This single sample completes the frame, which shows that the tap kept the 2047 earlier ones
    // between calls.
    pushSine (*tap, 1000.0, 44100.0, 0.5f, 1);
    EXPECT_EQ (tap->getNumFramesAnalysed(), 1u);
    EXPECT_GT (tap->getMagnitude (46), -100.0f);

    // Frames do not overlap: 4096 more samples are two more frames, whatever the block size.
    pushSine (*tap, 1000.0, 44100.0, 0.5f, 4096, 777);
    EXPECT_EQ (tap->getNumFramesAnalysed(), 3u);

    // Preparing again must drop the old spectrum as well as take the new rate.
    tap->prepare (48000.0);
    EXPECT_EQ (tap->getSampleRate(), 48000.0);
    for (int k = 0; k < tap->getNumBins(); ++k)
        ASSERT_EQ (tap->getMagnitude (k), -100.0f);
}

TEST (EffectsSpectrumTap, ShowsASteadyToneAtItsBinAndLevel)
{
    struct Case
    {
        double rate;
        double frequency;
        float amplitude;
        int expectedBin;
        float expectedDb; ///< NaN: only the bin is checked
    };

    // NaN works as a marker because no real level equals it. The two tones marked this way fall
    // between bins, where the level read depends on the offset from the bin centre.
    const auto unchecked = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        { 44100.0, 1000.0, 0.5f, 46, unchecked },
        { 48000.0, 5000.0, 0.2f, 213, unchecked },
        { 48000.0, 64.0 * 48000.0 / 2048.0, 0.5f, 64, -12.04f }, // Hann: half the amplitude at a bin centre
        { 96000.0, 300.0 * 96000.0 / 2048.0, 1.0f, 300, -6.02f },
        { 44100.0, 100.0 * 44100.0 / 2048.0, 8.0f, 100, 6.0f }, // held at the ceiling
        { 192000.0, 10.0 * 192000.0 / 2048.0, 0.01f, 10, -46.02f },
    };

    for (const auto& c : cases)
    {
        auto tap = std::make_unique<EffectsSpectrumTap>();
        tap->prepare (c.rate);
        // Forty frames let the smoothing settle. A frame keeps 0.7 of the old level, so after
        // forty about 0.0000006 of the distance from the floor is left, far inside the 0.05 dB
        // tolerance.
        pushSine (*tap, c.frequency, c.rate, c.amplitude, 2048 * 40);

        // Compares levels, not bin numbers, because bins can tie. With a Hann window the
        // neighbours of a centred tone are 6 dB lower: amplitude 8 gives 12.04 dB at bin 100 and
        // 6.02 dB at bins 99 and 101, so all three can sit at the 6 dB ceiling.
        EXPECT_EQ (tap->getMagnitude (peakBin (*tap)), tap->getMagnitude (c.expectedBin))
            << c.frequency << " Hz at " << c.rate;

        if (! std::isnan (c.expectedDb))
        {
            EXPECT_NEAR (tap->getMagnitude (c.expectedBin), c.expectedDb, 0.05f) << c.frequency << " Hz";
        }

        // Far from the tone the Hann window leaves nothing but the floor region.
        EXPECT_LT (tap->getMagnitude ((c.expectedBin + 400) % 1024), -90.0f);

        std::vector<float> copy (1024);
        // Asking for 5000 values must return and write just the 1024 that exist, since the vector
        // has no room for more.
        EXPECT_EQ (tap->getMagnitudes (copy.data(), 5000), 1024);
        EXPECT_EQ (copy[(size_t) c.expectedBin], tap->getMagnitude (c.expectedBin));
    }
}

TEST (EffectsSpectrumTap, SmoothsFramesMixesChannelsAndUsesAHannWindow)
{
    // One frame from the floor: 0.3 of the new level and 0.7 of -100 dB.
    auto tap = std::make_unique<EffectsSpectrumTap>();
    tap->prepare (48000.0);
    pushSine (*tap, 64.0 * 48000.0 / 2048.0, 48000.0, 0.5f, 2048);
    // Worked out, -3.61 - 70 = -73.61 dB. The smoothing acts on decibels, not on amplitudes.
    EXPECT_NEAR (tap->getMagnitude (64), 0.3f * -12.04f + 0.7f * -100.0f, 0.05f);

    // Channels are averaged: opposite channels cancel.
    auto cancelled = std::make_unique<EffectsSpectrumTap>();
    cancelled->prepare (48000.0);
    pushSine (*cancelled, 1000.0, 48000.0, 0.5f, 2048 * 4, 512, true);
    // Silent frames are analysed and counted like others; the logarithm of zero has to end at the
    // floor, not at minus infinity.
    EXPECT_EQ (cancelled->getNumFramesAnalysed(), 4u);
    for (int k = 0; k < cancelled->getNumBins(); ++k)
        ASSERT_EQ (cancelled->getMagnitude (k), -100.0f) << k;

    // The window is the symmetric form, zero at both ends, with its peak between samples 1023 and
    // 1024. That is why 1023 is only nearly 1 and sample i mirrors 2047 - i.
    EXPECT_EQ (tap->getWindowValue (0), 0.0f);
    EXPECT_NEAR (tap->getWindowValue (2047), 0.0f, 1.0e-7f);
    EXPECT_NEAR (tap->getWindowValue (1023), 1.0f, 1.0e-5f);
    for (int i = 0; i < 1024; ++i)
        ASSERT_NEAR (tap->getWindowValue (i), tap->getWindowValue (2047 - i), 1.0e-6f);
}

//==============================================================================
TEST (VisualEQModules, ExtremeSettingsStayFiniteAndFreeOfDenormals)
{
    for (auto rate : allRates)
    {
        auto parametric = std::make_unique<ParametricEQ>();
        parametric->prepare (rate, 512);
        // Nine bands covering types 0 to 7 at the edges of the allowed frequency, gain and q, with
        // narrow and wide filters both near 20 Hz and near 20000 Hz.
        parametric->setBands (
            listOf ({ makeModuleBand (0, 20.0f, 60.0f, 20.0f), makeModuleBand (0, 20000.0f, -60.0f, 0.1f),
                      makeModuleBand (1, 20.0f, -60.0f, 0.1f), makeModuleBand (2, 20000.0f, 60.0f, 20.0f),
                      makeModuleBand (3, 20000.0f, 0.0f, 20.0f), makeModuleBand (4, 20.0f, 0.0f, 0.1f),
                      makeModuleBand (5, 20000.0f, 0.0f, 0.1f), makeModuleBand (6, 20.0f, 0.0f, 20.0f),
                      makeModuleBand (7, 20000.0f, 60.0f, 0.1f) }));

        auto graphic = std::make_unique<GraphicEQ>();
        graphic->prepare (rate, 512);
        graphic->setLayout (2);
        GraphicEQ::GainList gains;
        // Full boost next to full cut gives the steepest differences between neighbouring bands.
        for (int i = 0; i < 31; ++i)
            gains.add (i % 2 == 0 ? 12.0f : -12.0f);
        graphic->setGains (gains);

        auto dynamic = std::make_unique<DynamicEQ>();
        dynamic->prepare (rate, 512);
        DynamicEQ::BandList dynamicBands;
        for (int mode = 0; mode < 3; ++mode)
        {
            // Each mode gets two opposite bands: one low, narrow, fast and nearly always over its
            // threshold, one high, wide and slow that loud input hardly reaches. An attack of 0.01
            // is also below the 0.1 that the band will hold.
            auto low = makeDynamicBand (mode, 20.0f, -80.0f, 40.0f, 60.0f);
            low.q = 20.0f;
            low.attack = 0.01f;
            low.release = 1.0f;
            auto high = makeDynamicBand (mode, 20000.0f, 12.0f, 1.0f, 60.0f);
            high.q = 0.1f;
            high.attack = 2000.0f;
            high.release = 5000.0f;
            dynamicBands.add (low);
            dynamicBands.add (high);
        }
        dynamic->setBands (dynamicBands);

        // The crossovers are out of order again, and even and odd bands get opposite extremes of
        // threshold, ratio, timing and make-up.
        auto multiband = makeMultiband (rate, { 20.0f, 20000.0f, 1000.0f },
                                        [] (int i, BandCompressorSettings& b)
                                        {
                                            b.threshold = i % 2 == 0 ? -80.0f : 0.0f;
                                            b.ratio = i % 2 == 0 ? 20.0f : 1.0f;
                                            b.attack = i % 2 == 0 ? 0.1f : 200.0f;
                                            b.release = i % 2 == 0 ? 5.0f : 1000.0f;
                                            b.knee = i % 2 == 0 ? 24.0f : 0.0f;
                                            b.makeupGain = i % 2 == 0 ? 24.0f : -24.0f;
                                            b.autoMakeup = i == 0;
                                        });

        auto shaper = std::make_unique<TransientShaper>();
        shaper->prepare (rate, 512);
        auto shaping = shaperSettings (100.0f, -100.0f, 24.0f);
        shaping.attackTime = 0.1f;
        shaping.releaseTime = 500.0f;
        shaper->applySettings (shaping);

        // A fixed seed inside the rate loop gives the same noise on every run and at every rate,
        // so a failure can be repeated.
        juce::Random random (42);
        juce::AudioBuffer<float> buffer (2, 512);
        // One and a half seconds of audio: at 48000 Hz that is 140 blocks, the first 46 loud and
        // the rest silent.
        const auto numBlocks = (int) (rate * 1.5 / 512);

        for (int block = 0; block < numBlocks; ++block)
        {
            // Loud noise bursts, then silence for the tails to decay.
            const auto loud = block < numBlocks / 3;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (ch, i, loud ? random.nextFloat() * 2.0f - 1.0f : 0.0f);

            parametric->process (buffer);
            // A factor of 0.001 is -60 dB and takes back the largest boost a single parametric
            // band can add, so the modules after it get a more ordinary level.
            buffer.applyGain (1.0e-3f);
            graphic->process (buffer);
            dynamic->process (buffer);
            multiband->process (buffer);
            shaper->process (buffer);

            // Checked in the silent blocks too, since decaying filter tails are where denormal
            // values would appear.
            ASSERT_TRUE (isCleanAudio (buffer)) << "rate " << rate << " block " << block;
        }
    }
}
