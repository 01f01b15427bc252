/*
 * Plays notes on a DadiSynthVoice and measures what comes out: pitch, level, harmonics and,
 * through its getters, its inner state. Most tests use VoiceRig, which passes notes through a
 * juce::Synthesiser holding that single voice but calls the voice's render method itself.
 * Modulation is tested by comparing a voice under a frozen modulator with a second voice set
 * directly to the same value. Tests of mono play also call startNote on the voice, because the
 * synthesiser would otherwise handle a second key by itself. The setter tests need no audio and
 * use a bare voice.
 */
#include "RenderHelpers.h"

#include <Engine/DadiSynthVoice.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
// magnitudeAt and the rig both use this rate, so a signal rendered at another rate would be
// measured at the wrong frequency.
constexpr double dadiRate = 48000.0;

// Equal temperament around note 69 at 440 Hz: twelve notes double the frequency, so 57 is 220 Hz
// and 93 is 1760 Hz. Dividing by 12.0 keeps the fraction that integer division would drop.
double noteHz (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }

// The divisor is at least 1, so an empty range gives 0 and not NaN.
double rms (const float* data, int numSamples)
{
    double sum = 0.0;
    for (int i = 0; i < numSamples; ++i)
        sum += (double) data[i] * data[i];
    return std::sqrt (sum / juce::jmax (1, numSamples));
}

/** Magnitude of one frequency in a signal (a single DFT bin). */
double magnitudeAt (const float* data, int numSamples, double hz)
{
    // The signal is multiplied by a cosine and a sine so that its phase does not matter. The
    // factor 2 / numSamples turns the sums into an amplitude, which is accurate when the range
    // holds whole cycles of hz.
    double re = 0.0, im = 0.0;
    for (int i = 0; i < numSamples; ++i)
    {
        const auto w = juce::MathConstants<double>::twoPi * hz * i / dadiRate;
        re += data[i] * std::cos (w);
        im += data[i] * std::sin (w);
    }
    return std::sqrt (re * re + im * im) * 2.0 / numSamples;
}

/** One voice in a synthesiser; notes go through the synthesiser, rendering straight to the voice. */
class VoiceRig
{
public:
    VoiceRig()
    {
        // The synthesiser takes ownership of the voice. The raw pointer is for access only, must
        // not be deleted and is valid as long as synth is.
        voice = new DadiSynthVoice();
        synth.addVoice (voice);
        synth.addSound (new DadiSynthSound());
        // The synthesiser passes the rate on to its voices, so it must be set after the voice is
        // added or be passed on again later.
        synth.setCurrentPlaybackSampleRate (dadiRate);
        voice->setADSR (0.0f, 0.0f, 1.0f, 0.0f); // level 1 from the first sample
        // A fixed gain makes the levels expected in the tests independent of the voice's default.
        voice->gain = 1.0f;
    }

    // The synthesiser picks the voice and records which note it plays. noteOff finds it by that
    // number, so a key started directly on the voice is unknown to it.
    void noteOn (int note, float velocity = 1.0f) { synth.noteOn (1, note, velocity); }
    void noteOff (int note, bool tailOff = true) { synth.noteOff (1, note, 1.0f, tailOff); }

    // The buffer is cleared first because a JUCE voice adds to what is there. The last block is
    // shortened to fit: 1000 samples are rendered as 512 and 488.
    juce::AudioBuffer<float> render (int numSamples, int numChannels = 2, int blockSize = 512)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        buffer.clear();
        for (int start = 0; start < numSamples; start += blockSize)
            voice->renderNextBlock (buffer, start, juce::jmin (blockSize, numSamples - start));
        return buffer;
    }

    juce::Synthesiser synth;
    DadiSynthVoice* voice = nullptr;
};

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}
} // namespace

//==============================================================================
TEST (DadiSynthVoice, UnconfiguredVoiceAddsADefaultOscillatorAndPlays)
{
    VoiceRig rig;
    // Starting a note on an empty voice is what adds the oscillator, so the count is read before
    // and after.
    EXPECT_EQ (rig.voice->getNumOscillators(), 0);
    rig.noteOn (69);
    const auto out = rig.render (48000);
    EXPECT_EQ (rig.voice->getNumOscillators(), 1);
    EXPECT_NEAR (RenderHelpers::estimateFrequency (out.getReadPointer (0), 48000, dadiRate), 440.0, 0.5);
    // A centred pan gives each side sqrt(1/2).
    EXPECT_NEAR (rms (out.getReadPointer (0), 48000), 0.5, 0.01);
}

TEST (DadiSynthVoice, EveryWaveformPlaysTheNotePitch)
{
    for (int waveform = 0; waveform < 4; ++waveform)
    {
        for (const auto note : { 45, 69, 93 })
        {
            SCOPED_TRACE (testing::Message() << "waveform " << waveform << " note " << note);
            // A new rig for each case keeps phases and filters of the previous note out of the
            // measurement. The pitch tolerance is relative, 0.22 Hz at 110 Hz and 3.5 Hz at 1760
            // Hz.
            VoiceRig rig;
            rig.voice->setWaveform (waveform);
            rig.noteOn (note);
            const auto out = rig.render (48000);
            const auto hz = noteHz (note);
            EXPECT_NEAR (RenderHelpers::estimateFrequency (out.getReadPointer (0), 48000, dadiRate), hz,
                         hz * 0.002);
            EXPECT_LE (out.getMagnitude (0, 48000), 1.1f);
        }
    }
}

TEST (DadiSynthVoice, PolyBlepKeepsTheSawEdgeSmall)
{
    // A naive saw jumps by 2 at its edge; the band-limited one spreads the jump over samples.
    VoiceRig rig;
    rig.voice->setWaveform (1);
    rig.noteOn (93); // 1760 Hz
    const auto out = rig.render (4800);
    // Dividing by sqrt(1/2) undoes the centred pan, so the step is measured on the scale where a
    // naive edge is 2. The ramp itself moves only about 0.07 per sample here, with 27 samples in a
    // cycle.
    EXPECT_LT (RenderHelpers::largestStep (out.getReadPointer (0), 4800) / std::sqrt (0.5f), 1.6f);
}

//==============================================================================
TEST (DadiSynthVoice, UnisonSpreadsDetuneAndPan)
{
    VoiceRig rig;
    // The detune set here becomes the centre around which the unison copies are spread.
    rig.voice->setDetune (10.0f);
    rig.voice->setUnison (3, 0.5f);
    ASSERT_EQ (rig.voice->getNumOscillators(), 3);

    // The copies sit at -1, 0 and 1 times the spread. Detune adds 100 cents per unit: 10 - 0.5 x
    // 100 = -40, then 10, then 60. Pan takes the positions directly.
    const float detunes[] = { -40.0f, 10.0f, 60.0f };
    const float pans[] = { -0.5f, 0.0f, 0.5f };
    for (int i = 0; i < 3; ++i)
    {
        const auto& osc = rig.voice->getOscillator (i);
        EXPECT_NEAR (osc.detune, detunes[i], 1.0e-4f);
        EXPECT_NEAR (osc.panTarget, pans[i], 1.0e-6f);
        // A level of 1 / sqrt(count) keeps the summed power of the copies constant as their number
        // changes.
        EXPECT_NEAR (osc.level, 1.0f / std::sqrt (3.0f), 1.0e-6f);
        EXPECT_EQ (osc.group, -1);
    }

    // Changing only the spread keeps the oscillators and their running phases.
    rig.noteOn (69);
    rig.render (1000);
    const auto phase0 = rig.voice->getOscillator (0).phase;
    const auto phase2 = rig.voice->getOscillator (2).phase;
    // If the phases were still 0, the comparisons below would pass even when setUnison restarted
    // the oscillators.
    ASSERT_NE (phase0, 0.0);
    rig.voice->setUnison (3, 0.25f);
    EXPECT_EQ (rig.voice->getOscillator (0).phase, phase0);
    EXPECT_EQ (rig.voice->getOscillator (2).phase, phase2);
    // The centre of 10 cents is kept: 10 - 0.25 x 100 = -15.
    EXPECT_NEAR (rig.voice->getOscillator (0).detune, -15.0f, 1.0e-4f);
    EXPECT_NEAR (rig.voice->getOscillator (2).panTarget, 0.25f, 1.0e-6f);

    // A new count rebuilds the list, keeping the phases it can.
    rig.voice->setUnison (4, 0.25f);
    ASSERT_EQ (rig.voice->getNumOscillators(), 4);
    EXPECT_EQ (rig.voice->getOscillator (0).phase, phase0);
    // The fourth oscillator has no predecessor to take a phase from, so it starts at 0. The level
    // falls to 1 / sqrt(4) = 0.5.
    EXPECT_EQ (rig.voice->getOscillator (3).phase, 0.0);
    EXPECT_NEAR (rig.voice->getOscillator (0).level, 0.5f, 1.0e-6f);

    // A detune change re-spreads around the new centre.
    rig.voice->setDetune (0.0f);
    // The spread of 0.25 set earlier still applies, so the outer copies lie 25 cents on each side
    // of 0.
    EXPECT_NEAR (rig.voice->getOscillator (0).detune, -25.0f, 1.0e-4f);
    EXPECT_NEAR (rig.voice->getOscillator (3).detune, 25.0f, 1.0e-4f);
}

TEST (DadiSynthVoice, UnisonIsRebuiltAfterTheOscillatorsWereCleared)
{
    // A preset applied again clears the list and sets the waveform (which adds one oscillator)
    // before the unison: the same count must still give the full set.
    VoiceRig rig;
    rig.voice->setUnison (4, 0.5f);
    ASSERT_EQ (rig.voice->getNumOscillators(), 4);

    // The first round repeats the earlier count and spread exactly, the second changes only the
    // spread. In both, comparing with the last settings is not enough: the list now holds one
    // oscillator and must be rebuilt.
    for (const float spread : { 0.5f, 0.25f })
    {
        rig.voice->clearOscillators();
        rig.voice->setWaveform (1);
        rig.voice->setUnison (4, spread);
        ASSERT_EQ (rig.voice->getNumOscillators(), 4) << "spread " << spread;
        EXPECT_NEAR (rig.voice->getOscillator (3).panTarget, spread, 1.0e-6f);
        // The added copies take over the waveform chosen before setUnison, so the last one must be
        // a saw too.
        EXPECT_EQ (rig.voice->getOscillator (3).waveform, 1);
    }
}

TEST (DadiSynthVoice, FullSpreadPutsEachDetunedCopyOnItsOwnSide)
{
    // Two copies, pans -1 and +1, detunes -100 and +100 cents: left and right play a tone apart.
    VoiceRig rig;
    rig.voice->setUnison (2, 1.0f);
    rig.noteOn (69);
    const auto out = rig.render (48000);
    // At full spread nothing of the other copy reaches this side, so each channel carries a single
    // steady tone whose pitch can be measured.
    EXPECT_NEAR (RenderHelpers::estimateFrequency (out.getReadPointer (0), 48000, dadiRate), noteHz (68),
                 0.5);
    EXPECT_NEAR (RenderHelpers::estimateFrequency (out.getReadPointer (1), 48000, dadiRate), noteHz (70),
                 0.5);
}

TEST (DadiSynthVoice, DetunedPairBeatsAtTheFrequencyDifference)
{
    // Two centred copies at 440 Hz +-10 cents: the mono sum's loudness swells at f1 - f2.
    VoiceRig rig;
    // The arguments are waveform, level, detune in cents, pulse width, pan, shape offset and
    // group. At half level each, the two copies add up to a single full-level oscillator when they
    // are in phase.
    rig.voice->addOscillator (0, 0.5f, -10.0f, 0.5f, 0.0f, 0.0f, -1);
    rig.voice->addOscillator (0, 0.5f, 10.0f, 0.5f, 0.0f, 0.0f, -1);
    rig.noteOn (69);
    const auto out = rig.render (96000, 1);

    // The two tones are about 442.5 and 437.5 Hz, which gives a beat of about 5.08 Hz.
    const auto beatHz = 440.0 * (std::pow (2.0, 10.0 / 1200.0) - std::pow (2.0, -10.0 / 1200.0));
    // Envelope by 10 ms windows; its dips are the beats.
    std::vector<float> loudness;
    // Each window of 480 samples gives one loudness value, so the curve runs at 100 values per
    // second, the rate passed to the estimate. Taking off 0.2 shifts a curve that is never
    // negative so that it crosses zero in each beat.
    for (int start = 0; start + 480 <= 96000; start += 480)
        loudness.push_back ((float) rms (out.getReadPointer (0) + start, 480) - 0.2f);
    const auto measured = RenderHelpers::estimateFrequency (loudness.data(), (int) loudness.size(), 100.0);
    EXPECT_NEAR (measured, beatHz, 0.1);
}

//==============================================================================
TEST (DadiSynthVoice, ShapeOffsetMorphsToTheNeighbourWaveform)
{
    // Each call uses its own rig, so the renders start at the same phase and can be compared
    // sample by sample.
    auto renderWith = [] (int waveform, float phase)
    {
        VoiceRig rig;
        rig.voice->setWaveform (waveform);
        rig.voice->setPhase (phase);
        rig.noteOn (57);
        return rig.render (2000, 1);
    };

    // Each waveform blends towards the next one (triangle back to sine).
    for (int waveform = 0; waveform < 4; ++waveform)
    {
        const auto from = renderWith (waveform, 0.0f);
        // The modulo wraps the last waveform round to the first: (3 + 1) % 4 = 0.
        const auto to = renderWith ((waveform + 1) % 4, 0.0f);
        const auto quarter = renderWith (waveform, 0.25f);
        for (int i = 0; i < 2000; ++i)
        {
            const auto expected = from.getSample (0, i) * 0.75f + to.getSample (0, i) * 0.25f;
            ASSERT_NEAR (quarter.getSample (0, i), expected, 1.0e-5f)
                << "waveform " << waveform << " at " << i;
        }
    }

    // Degrees: 180 is half-way.
    VoiceRig rig;
    // The offset is set before any oscillator exists, so it has to be stored and given to the one
    // that setWaveform creates. 180 / 360 = 0.5, whereas the 0.25 used above was taken as a
    // fraction.
    rig.voice->setPhase (180.0f);
    rig.voice->setWaveform (0);
    EXPECT_FLOAT_EQ (rig.voice->getOscillator (0).shapeOffset, 0.5f);
}

//==============================================================================
TEST (DadiSynthVoice, ModulationRoutingsMoveWhatTheyShould)
{
    // Rate 0 holds a slot at phase 0, where "Square" is 1 and "Saw" is -1: a constant
    // modulation that must sound exactly like the same setting made directly.
    using Setup = std::function<void (DadiSynthVoice&)>;
    // Both functions configure a fresh voice, one through a modulation slot and the other by plain
    // settings, and the two must then sound alike.
    struct Case
    {
        const char* name;
        Setup modulated, reference;
    };

    // The returned function captures by value because it runs after the arguments of this call are
    // gone.
    auto osc = [] (int waveform, float detune, float pw, float pan, float shape)
    { return [=] (DadiSynthVoice& v) { v.addOscillator (waveform, 1.0f, detune, pw, pan, shape, -1); }; };
    auto then = [] (Setup a, Setup b)
    {
        return [=] (DadiSynthVoice& v)
        {
            a (v);
            b (v);
        };
    };
    // The rate argument is fixed at 0, which makes the modulator a constant: plus depth for shape
    // 2 and minus depth for shape 1.
    auto slot = [] (int shape, float depth, int destination, int group = -1)
    { return [=] (DadiSynthVoice& v) { v.pushModulationSlot (shape, 0.0f, depth, destination, group); }; };

    // The pairs fix the scale of each destination. Pitch depth 1/12 equals 100 cents, so full
    // depth is an octave. Filter depth 0.5 at -1 takes 2000 Hz down to 500, two octaves, so full
    // depth is four. Pan, pulse width and shape add directly, as in 0.5 + 0.25 = 0.75 for the
    // pulse width.
    const Case cases[] = {
        { "Pitch", then (osc (0, 0, 0.5f, 0, 0), slot (2, 1.0f / 12.0f, 1)), osc (0, 100.0f, 0.5f, 0, 0) },
        { "Pan", then (osc (0, 0, 0.5f, 0, 0), slot (2, 0.75f, 2)), osc (0, 0, 0.5f, 0.75f, 0) },
        { "Filter",
          then (osc (1, 0, 0.5f, 0, 0),
                then (slot (1, 0.5f, 3), [] (DadiSynthVoice& v) { v.setFilter (1, 2000.0f, 1); })),
          then (osc (1, 0, 0.5f, 0, 0), [] (DadiSynthVoice& v) { v.setFilter (1, 500.0f, 1); }) },
        { "Volume group -1 (voice and oscillator)", then (osc (0, 0, 0.5f, 0, 0), slot (1, 0.5f, 4)),
          [&] (DadiSynthVoice& v)
          {
              // A slot of group -1 acts on the oscillator and again on the voice as a whole. Each
              // applies 1 - 0.5, so the reference gain is 0.5 x 0.5 = 0.25.
              osc (0, 0, 0.5f, 0, 0) (v);
              v.gain = 0.25f;
          } },
        { "Volume of one group", then (osc (0, 0, 0.5f, 0, 0), slot (1, 0.5f, 4, 3)),
          [&] (DadiSynthVoice& v)
          {
              // A slot with a group of its own leaves the voice's volume alone, so 1 - 0.5 counts
              // once. It still reaches this oscillator, whose group of -1 accepts slots of other
              // groups.
              osc (0, 0, 0.5f, 0, 0) (v);
              v.gain = 0.5f;
          } },
        { "PWM", then (osc (2, 0, 0.5f, 0, 0), slot (2, 0.25f, 5)), osc (2, 0, 0.75f, 0, 0) },
        { "Osc Mix", then (osc (0, 0, 0.5f, 0, 0), slot (2, 0.4f, 6)), osc (0, 0, 0.5f, 0, 0.4f) },
        { "Ring Mod", then (osc (0, 0, 0.5f, 0, 0), slot (2, 0.5f, 7)),
          [&] (DadiSynthVoice& v)
          {
              // Destination 7 multiplies the signal by one plus the modulation: 1 + 0.5 = 1.5.
              osc (0, 0, 0.5f, 0, 0) (v);
              v.gain = 1.5f;
          } },
        { "None", then (osc (0, 0, 0.5f, 0, 0), slot (2, 1.0f, 0)), osc (0, 0, 0.5f, 0, 0) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VoiceRig modulated, reference;
        c.modulated (*modulated.voice);
        c.reference (*reference.voice);
        // Both voices start the same note and are rendered in the same block sizes, so anything
        // updated once per block changes at the same samples in both.
        modulated.noteOn (60);
        reference.noteOn (60);
        const auto a = modulated.render (4800);
        const auto b = reference.render (4800);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 4800; ++i)
                ASSERT_NEAR (a.getSample (ch, i), b.getSample (ch, i), 2.0e-4f)
                    << "channel " << ch << " at " << i;
    }
}

TEST (DadiSynthVoice, SlotsActOnlyOnTheirGroup)
{
    // Oscillator of group 1 hard left, group 2 hard right; a "Volume" slot of group 2 at -1
    // silences only the right one.
    VoiceRig rig;
    rig.voice->addOscillator (0, 1.0f, 0.0f, 0.5f, -1.0f, 0.0f, 1);
    rig.voice->addOscillator (0, 1.0f, 0.0f, 0.5f, 1.0f, 0.0f, 2);
    // Shape 1 at rate 0 stays at -1, so the factor is 1 - 1 = 0. The left oscillator has group 1
    // and must not notice it.
    rig.voice->pushModulationSlot (1, 0.0f, 1.0f, 4, 2);
    rig.noteOn (69);
    const auto out = rig.render (4800);
    EXPECT_GT (rms (out.getReadPointer (0), 4800), 0.5);
    EXPECT_LT (rms (out.getReadPointer (1), 4800), 1.0e-6);
}

TEST (DadiSynthVoice, RunningSlotModulatesAtItsRate)
{
    // A 4 Hz sine on the volume of group 3 (not the whole voice): loudness swings at 4 Hz.
    VoiceRig rig;
    rig.voice->addOscillator (0, 1.0f, 0.0f, 0.5f, 0.0f, 0.0f, -1);
    // The factor is 1 + sin, which runs from silence to double level four times a second.
    rig.voice->pushModulationSlot (0, 4.0f, 1.0f, 4, 3);
    rig.noteOn (81);
    const auto out = rig.render (96000, 1);
    std::vector<float> loudness;
    // Windows of 240 samples give 200 loudness values per second, matching the rate passed to the
    // estimate. At 880 Hz each still spans more than four cycles, so the tone itself hardly shows
    // in the curve.
    for (int start = 0; start + 240 <= 96000; start += 240)
        loudness.push_back ((float) rms (out.getReadPointer (0) + start, 240) - 0.2f);
    EXPECT_NEAR (RenderHelpers::estimateFrequency (loudness.data(), (int) loudness.size(), 200.0), 4.0, 0.1);
}

TEST (DadiSynthVoice, RandomShapesDrawPerOscillator)
{
    // Two identical oscillators under one "Random" pitch slot drift apart.
    VoiceRig rig;
    // Apart from the pan the two oscillators are alike, so with one shared random value their
    // phases would stay equal.
    rig.voice->addOscillator (0, 1.0f, 0.0f, 0.5f, -1.0f, 0.0f, -1);
    rig.voice->addOscillator (0, 1.0f, 0.0f, 0.5f, 1.0f, 0.0f, -1);
    rig.voice->pushModulationSlot (4, 1.0f, 0.5f, 1, -1);
    rig.noteOn (69);
    const auto out = rig.render (4800);
    // Exact inequality is enough: the phase sums the pitch over time, so separate draws leave a
    // difference.
    EXPECT_NE (rig.voice->getOscillator (0).phase, rig.voice->getOscillator (1).phase);
    EXPECT_TRUE (allFinite (out));
}

TEST (DadiSynthVoice, ModulationWheelVibratoSpansTwoSemitonesAtFiveAndAHalfHertz)
{
    VoiceRig rig;
    // The wheel moves before the note starts, so its position must survive the note-on.
    rig.voice->controllerMoved (1, 127);
    rig.noteOn (69);
    const auto out = rig.render (96000, 1);
    const auto* d = out.getReadPointer (0);

    // Instantaneous frequency from each period between rising zero crossings.
    std::vector<double> crossings;
    // The crossing is placed between two samples by a straight line. From -0.2 to 0.3 it lies 0.4
    // of a sample after the first. The condition makes the difference positive, so there is no
    // division by zero.
    for (int i = 1; i < 96000; ++i)
        if (d[i - 1] <= 0.0f && d[i] > 0.0f)
            crossings.push_back (i - 1 + (double) -d[i - 1] / (d[i] - d[i - 1]));

    std::vector<float> hz;
    double lowest = 1.0e9, highest = 0.0;
    for (size_t i = 1; i < crossings.size(); ++i)
    {
        const auto f = dadiRate / (crossings[i] - crossings[i - 1]);
        // Storing the distance from 440 Hz makes the curve swing around zero, which the estimate
        // of the wobble needs.
        hz.push_back ((float) (f - 440.0));
        lowest = std::min (lowest, f);
        highest = std::max (highest, f);
    }
    // Two semitones up from 440 Hz is about 493.9 Hz, and two down about 392 Hz.
    EXPECT_NEAR (highest, noteHz (71), 3.0);
    EXPECT_NEAR (lowest, noteHz (67), 3.0);

    // There is one value per cycle of the tone, so the curve has no fixed rate of its own. Its
    // length divided by the two seconds rendered gives the mean rate.
    const auto wobbleHz = RenderHelpers::estimateFrequency (hz.data(), (int) hz.size(), hz.size() / 2.0);
    EXPECT_NEAR (wobbleHz, 5.5, 0.2);
}

TEST (DadiSynthVoice, PitchWheelBendsByTheRange)
{
    VoiceRig rig;
    // A range of twelve semitones is one octave, so the wheel's position can serve directly as the
    // exponent of 2 below.
    rig.voice->pitchBendRange = 12.0f;
    rig.noteOn (57);
    // The wheel moves while the note is held, so the bend must reach a sounding voice. 16383 is
    // the top of the 14-bit range and 8192 its centre, so the bend ends just short of the octave
    // at (16383 - 8192) / 8192.
    rig.voice->pitchWheelMoved (16383);
    const auto out = rig.render (48000);
    EXPECT_NEAR (RenderHelpers::estimateFrequency (out.getReadPointer (0), 48000, dadiRate),
                 noteHz (57) * std::pow (2.0, (16383 - 8192) / 8192.0), 0.5);
}

//==============================================================================
TEST (DadiSynthVoice, EnvelopeStagesTakeTheirTimes)
{
    VoiceRig rig;
    rig.voice->setADSR (0.01f, 0.1f, 0.7f, 0.2f);
    rig.noteOn (69);

    // One sample per call lets the envelope be read after each sample. The buffer is not cleared
    // because its content is never looked at.
    juce::AudioBuffer<float> scratch (2, 1);
    int n = 0;
    // Renders until done returns true and returns the number of samples used. The limit ends the
    // loop if a stage never finishes; a condition that stays false simply advances by the whole
    // limit.
    auto stepUntil = [&] (std::function<bool()> done, int limit)
    {
        const auto start = n;
        while (! done() && n - start < limit)
        {
            rig.voice->renderNextBlock (scratch, 0, 1);
            ++n;
        }
        return n - start;
    };

    // Attack: 480 samples to 1.
    EXPECT_NEAR (stepUntil ([&] { return rig.voice->getEnvelopeLevel() >= 1.0f; }, 10000), 480, 2);
    // Decay: linear from 1 to 0.7 in 4800 samples; half-way it is at 0.85.
    stepUntil ([] { return false; }, 2400);
    EXPECT_NEAR (rig.voice->getEnvelopeLevel(), 0.85f, 0.001f);
    // The 2400 samples already spent are half of the decay, so the other half remains.
    EXPECT_NEAR (stepUntil ([&] { return rig.voice->getEnvelopeLevel() <= 0.7f; }, 10000), 2400, 2);
    // Sustain holds.
    stepUntil ([] { return false; }, 24000);
    EXPECT_FLOAT_EQ (rig.voice->getEnvelopeLevel(), 0.7f);

    // Release: the step is 1 / (0.2 s x rate), so from 0.7 it takes 0.14 s.
    rig.noteOff (69);
    // With a tail, the voice must stay occupied after the key is released, or the release would be
    // cut off.
    EXPECT_TRUE (rig.voice->isVoiceActive());
    // The release slope is set for a fall from 1, so starting lower ends sooner: 0.7 x 0.2 x 48000
    // = 6720 samples.
    EXPECT_NEAR (stepUntil ([&] { return ! rig.voice->isEnvelopeActive(); }, 20000), 6720, 2);
    EXPECT_EQ (rig.voice->getEnvelopeLevel(), 0.0f);
    // The voice has to give up its note when the release ends, otherwise the synthesiser would go
    // on treating it as busy.
    EXPECT_FALSE (rig.voice->isVoiceActive());
}

TEST (DadiSynthVoice, NoteOffWithoutTailStopsAtOnce)
{
    VoiceRig rig;
    // The release lasts a whole second, so silence right after the note-off cannot come from a
    // release that ran out.
    rig.voice->setADSR (0.01f, 0.1f, 0.7f, 1.0f);
    rig.noteOn (69);
    rig.render (1000);
    rig.noteOff (69, false);
    EXPECT_FALSE (rig.voice->isVoiceActive());
    EXPECT_FALSE (rig.voice->isEnvelopeActive());
    EXPECT_EQ (rig.render (512).getMagnitude (0, 512), 0.0f);
}

//==============================================================================
TEST (DadiSynthVoice, LowPassAttenuatesAboveItsCutoff)
{
    // Returns the level of one note behind a filter. The first 4800 samples, 0.1 s, are left out
    // so that the filter's start does not count.
    auto level = [] (int note, int filterType, int slope)
    {
        VoiceRig rig;
        rig.voice->setFilter (filterType, 500.0f, slope);
        rig.noteOn (note);
        const auto out = rig.render (24000);
        return rms (out.getReadPointer (0) + 4800, 19200);
    };

    // Type 0 is no filter. Each note is divided by its own dry level, so the ratios show the
    // filter alone.
    const auto lowDry = level (45, 0, 0), highDry = level (105, 0, 0);
    EXPECT_GT (level (45, 1, 3) / lowDry, 0.9);     // 110 Hz passes
    // 3520 Hz is about seven times the cutoff. Slope 0 means one stage and slope 3 means four, so
    // the second bound is far tighter.
    EXPECT_LT (level (105, 1, 0) / highDry, 0.2);   // 3520 Hz, one stage
    EXPECT_LT (level (105, 1, 3) / highDry, 0.001); // four stages
    EXPECT_LT (level (45, 2, 3) / lowDry, 0.01);    // high-pass removes the low note
    EXPECT_GT (level (105, 2, 0) / highDry, 0.9);
}

TEST (DadiSynthVoice, DriveAddsHarmonicsOnlyWithAFilter)
{
    // The default oscillator is a sine without a third harmonic of its own, so energy at 660 Hz
    // comes from the drive.
    auto thirdHarmonicRatio = [] (int filterType, float drive)
    {
        VoiceRig rig;
        // The cutoff lies far above both measured tones, so the filter stage is active but hardly
        // changes their ratio.
        rig.voice->setFilter (filterType, 20000.0f, 0);
        rig.voice->setDrive (drive);
        rig.noteOn (57); // 220 Hz
        const auto out = rig.render (48000, 1);
        // The 43200 samples left are 0.9 s, which holds 198 whole cycles of 220 Hz and 594 of 660
        // Hz, so neither tone leaks into the other's measurement.
        const auto* d = out.getReadPointer (0) + 4800;
        return magnitudeAt (d, 43200, 660.0) / magnitudeAt (d, 43200, 220.0);
    };

    EXPECT_LT (thirdHarmonicRatio (1, 0.0f), 0.05);
    EXPECT_GT (thirdHarmonicRatio (1, 1.0f), 0.2);
    EXPECT_GT (thirdHarmonicRatio (1, 100.0f), 0.2);  // a percentage
    EXPECT_LT (thirdHarmonicRatio (0, 1.0f), 1.0e-4); // no filter, no drive
}

//==============================================================================
TEST (DadiSynthVoice, MonoGlideSlidesWithoutRestarting)
{
    VoiceRig rig;
    rig.voice->setPlayMode (DadiSynthVoice::playModeMono, 0.1f);
    rig.voice->setADSR (0.01f, 0.1f, 0.7f, 0.2f);
    rig.noteOn (57);
    // 0.2 s is longer than attack and decay together, so the envelope rests at 0.7 when the second
    // key comes.
    rig.render (9600);
    const auto phaseBefore = rig.voice->getOscillator (0).phase;
    const auto levelBefore = rig.voice->getEnvelopeLevel();

    // A second key while the first sounds reaches the same voice (as with one mono voice).
    rig.voice->startNote (69, 1.0f, nullptr, 8192);
    // An unchanged phase shows that the oscillator was not restarted, which would be heard as a
    // click.
    EXPECT_EQ (rig.voice->getOscillator (0).phase, phaseBefore);
    // The getter returns cycles per sample, hence the division by the rate. The new key only sets
    // a target; the frequency moves while rendering.
    EXPECT_NEAR (rig.voice->getCurrentFrequency(), noteHz (57) / dadiRate, 1.0e-12);

    rig.render (480);
    const auto halfway = rig.voice->getCurrentFrequency() * dadiRate;
    EXPECT_GT (halfway, noteHz (57) + 1.0);
    EXPECT_LT (halfway, noteHz (69) - 1.0);
    // The 480 samples are exactly one attack time, so a restarted envelope would now be near 1 and
    // not at 0.7.
    EXPECT_NEAR (rig.voice->getEnvelopeLevel(), levelBefore, 0.01f);

    rig.render (48000);
    // The glide closes in exponentially with a time constant of 4800 samples. After more than ten
    // of these, less than 0.01 Hz of the 220 Hz distance is left.
    EXPECT_NEAR (rig.voice->getCurrentFrequency() * dadiRate, noteHz (69), 0.01);

    // Releasing the first key keeps the second sounding; its pitch stays.
    rig.noteOff (57);
    // The synthesiser knows only of note 57, so this release reaches the voice. The voice's own
    // list of held keys must stop it from ending the note while 69 is down.
    EXPECT_TRUE (rig.voice->isEnvelopeActive());
    rig.render (48000);
    EXPECT_NEAR (rig.voice->getCurrentFrequency() * dadiRate, noteHz (69), 0.01);
}

TEST (DadiSynthVoice, MonoFallsBackToTheLastHeldKey)
{
    VoiceRig rig;
    // With a glide time of 0 the pitch jumps at once, so it can be read without rendering.
    rig.voice->setPlayMode (DadiSynthVoice::playModeMonoLegato, 0.0f);
    rig.noteOn (60);
    rig.voice->startNote (64, 1.0f, nullptr, 8192);
    rig.voice->startNote (67, 1.0f, nullptr, 8192);
    EXPECT_NEAR (rig.voice->getCurrentFrequency() * dadiRate, noteHz (67), 1.0e-6);

    rig.noteOff (60); // the voice's own note; 64 and 67 stay held
    // Of the keys still held, 67 was pressed last and so keeps the pitch.
    EXPECT_NEAR (rig.voice->getCurrentFrequency() * dadiRate, noteHz (67), 1.0e-6);
    EXPECT_TRUE (rig.voice->isEnvelopeActive());
}

TEST (DadiSynthVoice, PolyRetriggersWithoutGlide)
{
    VoiceRig rig;
    // A glide time is given on purpose: poly mode must ignore it.
    rig.voice->setPlayMode (DadiSynthVoice::playModePoly, 0.1f);
    rig.noteOn (57);
    rig.render (1000);
    rig.voice->startNote (69, 1.0f, nullptr, 8192);
    // Poly restarts the oscillator, unlike the mono case, where the phase runs on.
    EXPECT_EQ (rig.voice->getOscillator (0).phase, 0.0);
    EXPECT_NEAR (rig.voice->getCurrentFrequency() * dadiRate, noteHz (69), 1.0e-6);
}

TEST (DadiSynthVoice, GlideCoefficientFollowsTimeAndRate)
{
    DadiSynthVoice voice;
    voice.setPlayMode (0, 0.0f);
    // A coefficient of 1 covers the whole distance in one sample, which means no glide. A negative
    // time must give the same and not a growing exponential.
    EXPECT_EQ (voice.getGlideCoefficient(), 1.0);
    voice.setPlayMode (0, -3.0f);
    EXPECT_EQ (voice.getGlideCoefficient(), 1.0);
    voice.setPlayMode (0, 0.1f);
    // The voice has not been given a rate yet and works with 44100 Hz, so the coefficient is about
    // 1 / 4410.
    EXPECT_NEAR (voice.getGlideCoefficient(), 1.0 - std::exp (-1.0 / (0.1 * 44100.0)), 1.0e-10);
    // A new rate must update the coefficient by itself, without another call of setPlayMode.
    voice.setCurrentPlaybackSampleRate (96000.0);
    EXPECT_NEAR (voice.getGlideCoefficient(), 1.0 - std::exp (-1.0 / (0.1 * 96000.0)), 1.0e-10);
}

//==============================================================================
TEST (DadiSynthVoice, SettersClampTheirInput)
{
    DadiSynthVoice v;

    // Type is held to 0 to 2, cutoff to 20 to 20000 Hz and slope to 0 to 3. The stage count is the
    // slope plus one, so -3 gives 1 and 7 gives 4.
    v.setFilter (5, 5.0f, -3);
    EXPECT_EQ (v.getFilterType(), 2);
    EXPECT_EQ (v.getCutoff(), 20.0f);
    EXPECT_EQ (v.getFilterStages(), 1);
    v.setFilter (-1, 1.0e6f, 7);
    EXPECT_EQ (v.getFilterType(), 0);
    EXPECT_EQ (v.getCutoff(), 20000.0f);
    EXPECT_EQ (v.getFilterStages(), 4);

    // Drive above 1 is read as a percentage: 50 / 100 = 0.5. Negative values become 0.
    v.setDrive (50.0f);
    EXPECT_FLOAT_EQ (v.getDrive(), 0.5f);
    v.setDrive (-1.0f);
    EXPECT_EQ (v.getDrive(), 0.0f);

    v.setUnison (0, 0.0f);
    EXPECT_EQ (v.getNumOscillators(), 1);
    v.setUnison (20, 0.0f);
    EXPECT_EQ (v.getNumOscillators(), 8);

    v.clearOscillators();
    // Sets the shape offset that oscillators added later use when their own is negative.
    v.setPhase (0.3f);
    v.addOscillator (7, 0.8f, 5.0f, 2.0f, -4.0f, -1.0f, 4);
    v.addOscillator (-2, 0.8f, 5.0f, 0.0f, 4.0f, 3.0f, -1);
    const auto& a = v.getOscillator (0);
    EXPECT_EQ (a.waveform, 3);
    EXPECT_EQ (a.pulseWidth, 0.99f);
    EXPECT_EQ (a.pan, -1.0f);
    EXPECT_EQ (a.panTarget, -1.0f);
    EXPECT_FLOAT_EQ (a.shapeOffset, 0.3f); // negative: the default
    EXPECT_EQ (a.group, 4);
    // This is a reference into the voice, so the checks after setOscillator below see the changed
    // values through it.
    const auto& b = v.getOscillator (1);
    EXPECT_EQ (b.waveform, 0);
    EXPECT_EQ (b.pulseWidth, 0.01f);
    EXPECT_EQ (b.pan, 1.0f);
    EXPECT_EQ (b.shapeOffset, 1.0f);

    // The first argument is the index and the rest follow the order of addOscillator, without a
    // group.
    v.setOscillator (1, 9, 0.2f, -7.0f, 0.3f, -0.4f, 5.0f);
    EXPECT_EQ (b.waveform, 3);
    EXPECT_EQ (b.level, 0.2f);
    EXPECT_EQ (b.detune, -7.0f);
    EXPECT_EQ (b.panTarget, -0.4f);
    EXPECT_EQ (b.pan, 1.0f); // smoothed towards the target while rendering
    EXPECT_EQ (b.shapeOffset, 1.0f);
    v.setOscillator (2, 0, 0, 0, 0, 0, 0); // outside: ignored
    EXPECT_EQ (v.getNumOscillators(), 2);
}

TEST (DadiSynthVoice, ModulationSlotCalls)
{
    DadiSynthVoice v;
    // Shape 9 is held to 7, the last one, and a depth of 50 is read as a percentage, giving 0.5.
    v.pushModulationSlot (9, 2.0f, 50.0f, 3, 2);
    v.pushModulationSlot (-1, 1.0f, 0.25f, 1, -1);
    ASSERT_EQ (v.getNumModulationSlots(), 2);
    EXPECT_EQ (v.getModulationSlot (0).shape, 7);
    EXPECT_FLOAT_EQ (v.getModulationSlot (0).depth, 0.5f);
    EXPECT_EQ (v.getModulationSlot (0).group, 2);
    EXPECT_EQ (v.getModulationSlot (1).shape, 0);

    // By index: group and phase stay.
    v.setModulationSlot (0, 1, 3.0f, 500.0f, 4);
    EXPECT_EQ (v.getModulationSlot (0).shape, 1);
    EXPECT_EQ (v.getModulationSlot (0).rate, 3.0f);
    // 500 percent would be 5, so the depth is held at 1.
    EXPECT_EQ (v.getModulationSlot (0).depth, 1.0f);
    EXPECT_EQ (v.getModulationSlot (0).destination, 4);
    EXPECT_EQ (v.getModulationSlot (0).group, 2);
    v.setModulationSlot (5, 1, 3.0f, 0.5f, 4); // outside: ignored
    EXPECT_EQ (v.getNumModulationSlots(), 2);

    // Without an index: the list becomes one slot for every oscillator.
    v.setModulationSlot (2, 4.0f, 0.5f, 2);
    // This overload has no index, so its leading 2 is the shape. Both slots pushed earlier are
    // gone.
    ASSERT_EQ (v.getNumModulationSlots(), 1);
    EXPECT_EQ (v.getModulationSlot (0).group, -1);
    EXPECT_EQ (v.getModulationSlot (0).shape, 2);

    v.addOscillator (0, 1, 0, 0.5f, 0, 0, -1);
    // Clearing the oscillators drops the modulation slots as well, so slots have to be pushed
    // after this call, not before it.
    v.clearOscillators();
    EXPECT_EQ (v.getNumOscillators(), 0);
    EXPECT_EQ (v.getNumModulationSlots(), 0);
}

TEST (DadiSynthVoice, WaveformAndPulseWidthCreateAnOscillatorWhenNoneExists)
{
    DadiSynthVoice a;
    a.setWaveform (2);
    ASSERT_EQ (a.getNumOscillators(), 1);
    EXPECT_EQ (a.getOscillator (0).waveform, 2);
    EXPECT_EQ (a.getOscillator (0).level, 1.0f);

    DadiSynthVoice b;
    b.setPulseWidth (0.3f);
    ASSERT_EQ (b.getNumOscillators(), 1);
    // The pulse width is stored on a sine, where it waits for a change of waveform; setting it
    // does not switch to a pulse.
    EXPECT_EQ (b.getOscillator (0).waveform, 0);
    EXPECT_FLOAT_EQ (b.getOscillator (0).pulseWidth, 0.3f);
}

TEST (DadiSynthVoice, OutputFollowsTheChannelCount)
{
    for (const auto channels : { 1, 2, 3 })
    {
        VoiceRig rig;
        rig.voice->addOscillator (0, 1.0f, 0.0f, 0.5f, -1.0f, 0.0f, -1); // hard left
        rig.noteOn (69);
        const auto out = rig.render (4800, channels);
        if (channels == 2)
        {
            // In stereo a hard pan gives one side the full level and the other exactly nothing.
            EXPECT_GT (out.getMagnitude (0, 0, 4800), 0.9f);
            EXPECT_EQ (out.getMagnitude (1, 0, 4800), 0.0f);
        }
        else
        {
            // With any other channel count there are no sides to pan between, so each channel gets
            // the mean of left and right: (1 + 0) / 2 = 0.5.
            for (int c = 0; c < channels; ++c)
                EXPECT_NEAR (out.getMagnitude (c, 0, 4800), 0.5f, 0.01f) << channels;
        }
    }
}

TEST (DadiSynthVoice, HostileInputStaysFinite)
{
    // No sample rate, extreme notes beyond Nyquist, NaN settings and a deep modulation.
    for (const auto playbackRate : { 0.0, 8000.0, 192000.0 })
    {
        VoiceRig rig;
        // Replaces the rate the rig has just set. At 8000 Hz note 127, about 12.5 kHz, lies far
        // above half the rate.
        rig.synth.setCurrentPlaybackSampleRate (playbackRate);
        rig.voice->setUnison (8, 3.0f);
        rig.voice->setFilter (1, std::numeric_limits<float>::quiet_NaN(), 3);
        rig.voice->setDrive (std::numeric_limits<float>::infinity());
        rig.voice->setADSR (std::numeric_limits<float>::quiet_NaN(), -1.0f, 5.0f, 0.0f);
        // The pitch slot runs at a million cycles per second, many turns per sample, so its phase
        // must be wrapped however large the step is.
        rig.voice->pushModulationSlot (3, 1.0e6f, 1.0f, 1, -1);
        rig.voice->pushModulationSlot (0, 10.0f, 1.0f, 3, -1);
        rig.voice->setPan (std::numeric_limits<float>::quiet_NaN());
        // There is one voice, so the second note takes it over from the first. This sends the
        // voice from the highest note to the lowest under broken settings.
        rig.noteOn (127);
        rig.noteOn (0);
        const auto out = rig.render (4800);
        EXPECT_TRUE (allFinite (out)) << playbackRate;
        // Finite is not enough: a filter that runs away could still be finite after 0.1 s or less,
        // so the level has a generous upper bound too.
        EXPECT_LT (out.getMagnitude (0, 4800), 20.0f);
    }
}
