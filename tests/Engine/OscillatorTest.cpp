/*
 * Checks three signal generators sample by sample: a wavetable oscillator, the voice LFO and
 * KDSP::LFO. Tests set rate, waveform and frequency, pull samples and compare them with formulas,
 * with a second instance or with plain bounds. Pulling a sample also advances the generator, so
 * the order of calls and the number of samples read are part of what is tested. Units differ: the
 * oscillator's phase counts table entries, the voice LFO's is in radians, and KDSP::LFO's is a
 * fraction of a cycle.
 */
#include "RenderHelpers.h"

#include <DSP/LFO.h>
#include <Engine/LFO.h>
#include <Engine/WavetableOscillator.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
std::vector<float> render (SynthOscillator& osc, int numSamples)
{
    std::vector<float> out ((size_t) numSamples);
    for (auto& s : out)
        s = osc.getNextSample();
    return out;
}

std::vector<float> render (LFO& lfo, int numSamples)
{
    std::vector<float> out ((size_t) numSamples);
    for (auto& s : out)
        s = lfo.getNextSample();
    return out;
}

// Gives 0 if the start index is past the end. A NaN does not show here, because std::max keeps p
// when the comparison is false; tests for bad input therefore apply std::isfinite to single
// samples.
float peak (const std::vector<float>& v, size_t from = 0)
{
    float p = 0.0f;
    for (size_t i = from; i < v.size(); ++i)
        p = std::max (p, std::abs (v[i]));
    return p;
}
} // namespace

//==============================================================================
TEST (WavetableOscillator, IncrementAndLevelAt440Hz)
{
    WavetableOscillator osc;
    osc.setSampleRate (44100.0);
    osc.setFrequency (440.0f);
    // The increment is in table entries per sample: 1024 * 440 / 44100 = 10.2168.
    EXPECT_NEAR (osc.getPhaseIncrement(), 10.2168, 1.0e-4);

    const auto out = render (osc, 44100);
    EXPECT_NEAR (peak (out), 0.5f, 0.01f);
}

TEST (WavetableOscillator, EveryWaveformPlaysItsFrequency)
{
    for (int waveform = 0; waveform < 4; ++waveform)
    {
        for (const auto hz : { 110.0f, 440.0f, 3000.0f })
        {
            SCOPED_TRACE (testing::Message() << "waveform " << waveform << " at " << hz << " Hz");
            WavetableOscillator osc;
            osc.setSampleRate (48000.0);
            osc.setWaveform (waveform);
            osc.setFrequency (hz);
            const auto out = render (osc, 48000);
            // The tolerance is relative: 0.22 Hz at 110 Hz, 6 Hz at 3000 Hz.
            EXPECT_NEAR (RenderHelpers::estimateFrequency (out.data(), (int) out.size(), 48000.0), hz,
                         hz * 0.002);
        }
    }
}

TEST (WavetableOscillator, InterpolatesBetweenTableEntriesWithSmoothing)
{
    // Half an entry per sample: each output lies between neighbouring entries, then the
    // smoothing memory blends in 5 % of the previous output.
    WavetableOscillator osc;
    osc.setSampleRate (1024.0);
    osc.setWaveform (1); // saw: entry i = 2 i / 1024 - 1
    osc.setFrequency (0.5f);
    ASSERT_DOUBLE_EQ (osc.getPhaseIncrement(), 0.5);

    // The memory starts at zero and holds the value before the final halving. Sample 0 reads -1,
    // giving -0.95 and an output of -0.475; sample 1 reads -0.99902, giving -0.94907 - 0.0475 =
    // -0.99657 and an output of -0.49829.
    float previous = 0.0f;
    for (int n = 0; n < 8; ++n)
    {
        const auto position = n * 0.5;
        const auto interpolated = (float) (2.0 * position / 1024.0 - 1.0);
        const auto expected = interpolated * 0.95f + previous * 0.05f;
        EXPECT_NEAR (osc.getNextSample(), expected * 0.5f, 1.0e-6f) << "sample " << n;
        previous = expected;
    }
}

TEST (WavetableOscillator, LastEntryInterpolatesTowardsTheFirst)
{
    WavetableOscillator osc;
    osc.setSampleRate (1024.0);
    osc.setWaveform (1);
    osc.setFrequency (1023.5f); // lands on 1023.5 after one step

    osc.getNextSample();
    ASSERT_NEAR (osc.getPhase(), 1023.5, 1.0e-9);
    const auto& table = osc.getTable();
    // There is no entry 1024, so the right-hand neighbour of 1023.5 is entry 0. For the saw that
    // gives (0.99805 - 1) / 2 = -0.00098.
    const auto expectedInterp = (table[1023] + table[0]) * 0.5f;
    const auto previous = table[0] * 0.95f;
    EXPECT_NEAR (osc.getNextSample(), (expectedInterp * 0.95f + previous * 0.05f) * 0.5f, 1.0e-6f);
}

TEST (WavetableOscillator, SquareAlternatesAndUnknownWaveformIsSilent)
{
    WavetableOscillator osc;
    osc.setSampleRate (48000.0);
    osc.setWaveform (2);
    osc.setFrequency (100.0f);
    const auto square = render (osc, 480);
    // A cycle is 480 samples, so both indices lie 100 samples into a half, where the smoothing
    // after the edge has died away.
    EXPECT_NEAR (square[100], 0.5f, 0.001f);
    EXPECT_NEAR (square[340], -0.5f, 0.001f);

    for (const auto waveform : { 4, -1, 99 })
    {
        osc.setWaveform (waveform);
        // The first 100 samples are left out because the smoothing memory still fades from the
        // waveform played before. At a factor of 0.05 per sample it underflows to zero within
        // about 35 samples, so the rest can be compared with exactly zero.
        EXPECT_EQ (peak (render (osc, 2000), 100), 0.0f) << waveform;
    }
}

TEST (WavetableOscillator, BadRatesAndFrequenciesStayFinite)
{
    WavetableOscillator osc;
    osc.setSampleRate (48000.0);
    osc.setSampleRate (0.0);
    osc.setSampleRate (-1.0);
    EXPECT_EQ (osc.getSampleRate(), 48000.0);

    // Far past Nyquist, at and past the sample rate, negative: the read stays inside the table.
    for (const auto hz : { 30000.0f, 48000.0f, 200000.0f, -440.0f, std::numeric_limits<float>::infinity() })
    {
        // Taken unlimited, 200000 Hz would step 1024 * 200000 / 48000 = 4266.7 entries, more than
        // four tables at once. The same oscillator serves the whole loop, so a phase spoiled by
        // one frequency would also show in the next.
        osc.setFrequency (hz);
        for (const auto s : render (osc, 1000))
            ASSERT_TRUE (std::isfinite (s) && std::abs (s) <= 0.5f) << hz;
        EXPECT_GE (osc.getPhase(), 0.0);
        EXPECT_LE (osc.getPhase(), (double) WavetableOscillator::tableSize);
    }

    osc.reset();
    EXPECT_EQ (osc.getPhase(), 0.0);
}

TEST (WavetableOscillator, OscillatorsKeepTheirOwnSmoothingMemory)
{
    WavetableOscillator a, b;
    a.setFrequency (440.0f);
    b.setFrequency (440.0f);
    const auto first = render (a, 100);
    // Moves a away from its initial state. Were the memory shared between objects, b would start
    // from what a left behind and differ from the first run.
    render (a, 50);
    EXPECT_EQ (render (b, 100), first);
}

//==============================================================================
TEST (VoiceLFO, ShapesFollowTheirFunctions)
{
    // At 1 Hz and 1000 Hz sample rate, sample n is taken at phase 2 pi n / 1000, x = phase - pi.
    struct Case
    {
        LfoType type;
        float (*expected) (float);
    };
    const Case cases[] = {
        { LfoType::sine, [] (float x) { return std::sin (x); } },
        { LfoType::saw, [] (float x) { return x / juce::MathConstants<float>::pi; } },
        { LfoType::square, [] (float x) { return x < 0.0f ? -1.0f : 1.0f; } },
    };

    for (const auto& c : cases)
    {
        LFO lfo;
        lfo.prepare (1000.0, 512);
        lfo.setType (c.type);
        // Passing true applies the frequency at once; a ramp would bend the first 50 samples away
        // from the formula.
        lfo.setFrequency (1.0f, true);
        const auto out = render (lfo, 1000);

        for (int n = 0; n < 1000; n += 37)
        {
            if (n == 500)
                continue; // the square's edge
            // Sample 37, for example, has x = -2.909, where the saw gives -0.926 and the square
            // -1.
            const auto x =
                juce::MathConstants<float>::twoPi * (float) n / 1000.0f - juce::MathConstants<float>::pi;
            EXPECT_NEAR (out[(size_t) n], c.expected (x), 1.0e-3f) << (int) c.type << " at " << n;
        }
    }
}

TEST (VoiceLFO, OtherTypesKeepThePresentWaveform)
{
    LFO lfo;
    lfo.prepare (1000.0, 64);
    lfo.setType (LfoType::square);
    lfo.setType (static_cast<LfoType> (3)); // "Triangle" is not one of its shapes
    EXPECT_EQ (lfo.getType(), LfoType::square);
    lfo.setFrequency (1.0f, true);

    for (const auto s : render (lfo, 1000))
        EXPECT_EQ (std::abs (s), 1.0f);
}

TEST (VoiceLFO, FrequencyChangesRampLinearlyOverFiftyMilliseconds)
{
    // A saw's slope is proportional to the frequency: sample differences show the ramp.
    constexpr double rate = 1000.0;
    LFO lfo;
    lfo.prepare (rate, 512);
    lfo.setType (LfoType::saw);
    lfo.setFrequency (1.0f, true);
    render (lfo, 10);

    lfo.setFrequency (5.0f);
    // The getter reports the target at once, while the output is still ramping towards it.
    EXPECT_EQ (lfo.getFrequency(), 5.0f);
    const auto out = render (lfo, 100);

    // A saw climbs 2 per cycle, so a difference d means d * rate / 2 Hz. The samples read here
    // cover less than half a cycle, so no wrap falls between two of them.
    auto frequencyAt = [&] (size_t n) { return (out[n + 1] - out[n]) * rate / 2.0; };
    // The ramp lasts 50 samples: about 1.2 Hz is expected at step 1, 3.04 Hz at step 24, and the
    // target at step 60, after its end.
    EXPECT_NEAR (frequencyAt (1), 1.0 + 4.0 * 2.5 / 50.0, 0.05);
    EXPECT_NEAR (frequencyAt (24), 1.0 + 4.0 * 25.5 / 50.0, 0.05);
    EXPECT_NEAR (frequencyAt (60), 5.0, 1.0e-3);
}

TEST (VoiceLFO, BadRatesAndFrequenciesStayFinite)
{
    LFO lfo;
    lfo.prepare (0.0, 512); // keeps the previous rate
    EXPECT_GT (lfo.getSampleRate(), 0.0);

    for (const auto hz : { -5.0f, 1.0e9f, std::numeric_limits<float>::quiet_NaN() })
    {
        lfo.setFrequency (hz, true);
        for (const auto s : render (lfo, 200))
            ASSERT_TRUE (std::isfinite (s) && std::abs (s) <= 1.0f) << hz;
    }
}

// Runs of values are the values one at a time, bit for bit, across wraps, changes of
// binade and a frequency ramp.
TEST (VoiceLFO, RunsMatchSampleBySample)
{
    for (const auto type : { LfoType::sine, LfoType::saw, LfoType::square })
    {
        for (const auto hz : { 0.3f, 5.0f, 440.0f, 20000.0f })
        {
            for (const auto runLength : { 1, 5, 128, 4096 })
            {
                LFO single, runs;
                for (auto* l : { &single, &runs })
                {
                    l->prepare (48000.0, 512);
                    l->setType (type);
                    l->setFrequency (hz, true);
                }

                std::vector<float> block ((size_t) runLength);
                for (int done = 0; done < 150000; done += runLength)
                {
                    // True for one pass, the first run starting at or after 60000: 60000 itself
                    // for runs of 5, 61440 for runs of 4096. Both LFOs must change before the same
                    // sample, or their ramps would be shifted against each other. The ramp takes
                    // 2400 samples, so it spans many runs of 128 but ends inside one run of 4096.
                    if (done >= 60000 && done < 60000 + runLength)
                        for (auto* l : { &single, &runs })
                            l->setFrequency (hz * 1.7f);

                    runs.render (block.data(), runLength);
                    for (int k = 0; k < runLength; ++k)
                        ASSERT_EQ (block[(size_t) k], single.getNextSample())
                            << (int) type << " " << hz << " Hz, runs of " << runLength << " at " << done + k;
                }
            }
        }
    }
}

TEST (VoiceLFO, SineIsAccurateToSinglePrecision)
{
    LFO lfo;
    lfo.prepare (100000.0, 512);
    // No type is set, so the test relies on a new LFO being a sine.
    lfo.setFrequency (1.0f, true);

    for (int n = 0; n < 100000; ++n)
    {
        // The position must be read before getNextSample advances it. Taking x from the LFO's own
        // phase leaves out rounding gathered in the phase, so only the sine evaluation is
        // measured.
        const auto x = lfo.getPosition().phase - juce::MathConstants<float>::pi;
        ASSERT_NEAR (lfo.getNextSample(), std::sin ((double) x), 3.0e-7)
            << x; // a few units in the last place
    }
}

//==============================================================================
TEST (KDSPLFO, SineAtAQuarterCycle)
{
    KDSP::LFO lfo;
    lfo.setWaveform (KDSP::LFO::sine);
    lfo.setPhase (0.25);
    // The first output belongs to the phase just set: the sine at 0.25 is 1, and its quadrature is
    // the sine at 0.5, which is 0.
    const auto out = lfo.nextOutput();
    EXPECT_NEAR (out.normal, 1.0, 1.0e-9);
    EXPECT_NEAR (out.quadrature, 0.0, 1.0e-9);
    EXPECT_EQ (out.inverted, -out.normal);
    EXPECT_EQ (out.invertedQuadrature, -out.quadrature);
}

TEST (KDSPLFO, FourPhasesOfEveryWaveform)
{
    // Quadrature is the waveform a quarter cycle later; the inverted outputs are negatives.
    for (const auto waveform : { 0, 1, 2 })
    {
        KDSP::LFO lfo;
        lfo.setWaveform (waveform);
        lfo.setFrequency (10.0);
        ASSERT_TRUE (lfo.setSampleRate (1000.0));
        // 10 / 1000 is 0.01 cycle per sample, so the quarter cycle compared below is 25 samples.
        EXPECT_DOUBLE_EQ (lfo.getPhaseIncrement(), 0.01);

        std::vector<KDSP::SignalGeneratorOutput> outs;
        for (int n = 0; n < 200; ++n)
            outs.push_back (lfo.nextOutput());

        for (size_t n = 0; n + 25 < outs.size(); ++n)
        {
            ASSERT_NEAR (outs[n].quadrature, outs[n + 25].normal, 1.0e-9) << waveform << " at " << n;
            ASSERT_EQ (outs[n].inverted, -outs[n].normal);
            ASSERT_EQ (outs[n].invertedQuadrature, -outs[n].quadrature);
            ASSERT_LE (std::abs (outs[n].normal), 1.0 + 1.0e-9);
        }
    }
}

TEST (KDSPLFO, ShapeValues)
{
    struct Case
    {
        int waveform;
        double phase, normal;
    };
    // The triangle starts at its peak, while the saw follows 2 * phase - 1, for example 2 * 0.75 -
    // 1 = 0.5.
    const Case cases[] = {
        { 0, 0.0, 1.0 },  { 0, 0.25, 0.0 },  { 0, 0.5, -1.0 }, // triangle
        { 1, 0.0, 0.0 },  { 1, 0.75, -1.0 },                   // parabolic sine
        { 2, 0.0, -1.0 }, { 2, 0.5, 0.0 },   { 2, 0.75, 0.5 }, // saw
    };

    for (const auto& c : cases)
    {
        KDSP::LFO lfo;
        lfo.setWaveform (c.waveform);
        lfo.setPhase (c.phase);
        EXPECT_NEAR (lfo.nextOutput().normal, c.normal, 1.0e-9) << c.waveform << " at " << c.phase;
    }
}

TEST (KDSPLFO, ParabolicSineStaysCloseToASine)
{
    KDSP::LFO lfo;
    lfo.setWaveform (KDSP::LFO::sine);
    lfo.setFrequency (1.0);
    lfo.setSampleRate (1000.0);

    // One full cycle. The parabolic curve only approximates a sine, hence the wide tolerance of
    // 0.002.
    for (int n = 0; n < 1000; ++n)
        ASSERT_NEAR (lfo.nextOutput().normal, std::sin (juce::MathConstants<double>::twoPi * n / 1000.0),
                     0.002);
}

TEST (KDSPLFO, UnknownWaveformIsSilentButRuns)
{
    KDSP::LFO lfo;
    lfo.setWaveform (7);
    lfo.setFrequency (100.0);
    lfo.setSampleRate (1000.0);

    for (int n = 0; n < 5; ++n)
    {
        const auto out = lfo.nextOutput();
        EXPECT_EQ (out.normal, 0.0);
        EXPECT_EQ (out.quadrature, 0.0);
    }
    // Five steps of 100 / 1000 = 0.1 cycle: the phase moves on although the output is zero.
    EXPECT_NEAR (lfo.getPhase(), 0.5, 1.0e-12);
}

TEST (KDSPLFO, WrapsAndStaysFiniteWithoutARate)
{
    KDSP::LFO lfo;
    lfo.setWaveform (KDSP::LFO::saw);
    lfo.setFrequency (440.0); // no rate yet: stands still
    EXPECT_EQ (lfo.getPhaseIncrement(), 0.0);

    lfo.setSampleRate (1000.0);
    // From phase 0 the next is 2.5, which has to come back to 0.5. Taking off a single cycle would
    // leave 1.5, where 2 * phase - 1 is already 2.
    lfo.setFrequency (2500.0); // 2.5 cycles per sample
    for (int n = 0; n < 100; ++n)
    {
        const auto out = lfo.nextOutput();
        ASSERT_TRUE (std::isfinite (out.normal) && std::abs (out.normal) <= 1.0);
    }

    // Steps of -0.01 take the phase below zero, so it must also wrap upwards. A NaN would fail the
    // check too, as comparisons with it are false.
    lfo.setFrequency (-10.0);
    for (int n = 0; n < 300; ++n)
        ASSERT_LE (std::abs (lfo.nextOutput().normal), 1.0);
}
