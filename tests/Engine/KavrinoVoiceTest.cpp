/*
 * Drives the sample voice through a small synthesiser rig and measures the rendered audio: pitch,
 * glide, loop crossfade, envelope, fades, pan, position bounds and independence of block size. A
 * test builds a sound from a sine, a ramp or a constant, adds it to the rig, starts notes and then
 * reads samples or voice state. Sines serve the frequency estimates, ramps show which frames were
 * read, and constants turn the output into a direct picture of the gain. State checks placed right
 * after a note-on or note-off depend on nothing being rendered in between, so the order of calls
 * matters.
 */
#include "RenderHelpers.h"
#include "SampleVoiceFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace SampleVoiceFixtures;

namespace
{
constexpr double outputRate = 48000.0;
constexpr double sineRate = 44100.0;
// Expected frequencies below are relative to this key: a note n semitones above it multiplies 220
// Hz by 2^(n/12).
constexpr int sineRoot = 57; // the 220 Hz sine plays at its own pitch here

// Equal temperament: seven semitones above 220 Hz gives 220 * 2^(7/12), about 329.6 Hz. Fractions
// and negative values work too.
double semitonesAbove (double hz, double semitones) { return hz * std::pow (2.0, semitones / 12.0); }

// Output samples, not source frames, truncated to a whole number: ms (100) is 4800.
int ms (double milliseconds) { return (int) (milliseconds * outputRate / 1000.0); }

// Looks at the first channel only. The caller must keep from + length inside the rendered buffer,
// as nothing is checked here; ms (300) and ms (290) end at sample 28320 of a 600 ms render of
// 28800.
double frequency (const juce::AudioBuffer<float>& out, int from, int length)
{
    return RenderHelpers::estimateFrequency (out.getReadPointer (0, from), length, outputRate);
}

// The settings argument counts only when whole is false; otherwise settings spanning the full
// length replace it. The length is in source time, so three seconds last 1.5 s when played an
// octave up.
KavrinoSound::Ptr sineSound (int numSeconds = 3, KavrinoSound::Settings settings = {}, bool whole = true)
{
    const auto length = (int) (numSeconds * sineRate);
    const auto audio = RenderHelpers::makeSine (220.0, sineRate, length);
    SoundSpec spec;
    spec.sourceRate = sineRate;
    spec.rootNote = sineRoot;
    return makeSound (audio, spec, whole ? wholeSample (length) : settings, openEnvelope());
}

// Checked apart from any magnitude limit, because comparisons with a NaN are false and a peak
// search can pass over it.
bool allSamplesFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}
} // namespace

//==============================================================================
struct PitchCase
{
    int note;
    float transpose;
    int tune;
    // In semitones, like tune, but it may hold a fraction.
    float layerPitch;
    double expectedHz;
};

class KavrinoVoicePitch : public ::testing::TestWithParam<PitchCase>
{
};

// A 220 Hz sine recorded at 44.1 kHz, played at 48 kHz, keeps its pitch relation to the root.
TEST_P (KavrinoVoicePitch, PlaysAtTheNotesPitch)
{
    const auto c = GetParam();
    Rig rig (1, outputRate);
    auto sound = sineSound();
    // The settings are read, changed and handed back before the sound joins the rig, so the note
    // starts with the final tuning.
    auto settings = sound->getSettings();
    settings.tune = c.tune;
    settings.layerPitch = c.layerPitch;
    sound->setSettings (settings);
    sound->setTranspose (c.transpose);
    rig.add (sound);

    rig.synth.noteOn (1, c.note, 1.0f);
    const auto out = rig.render ((int) outputRate);
    // The window runs from 100 ms to 900 ms of the one-second render, clear of both ends. A
    // tolerance of 0.1 % is about 1.7 cents, far finer than the quarter semitone that the smallest
    // case has to show.
    EXPECT_NEAR (frequency (out, ms (100), ms (800)), c.expectedHz, c.expectedHz * 0.001);
}

// In the last row the key two semitones up and the tune of -2 cancel, which leaves the layer pitch
// of -0.25: about 216.8 Hz.
INSTANTIATE_TEST_SUITE_P (
    KavrinoVoice, KavrinoVoicePitch,
    ::testing::Values (PitchCase{ sineRoot, 0.0f, 0, 0.0f, 220.0 },
                       PitchCase{ sineRoot + 12, 0.0f, 0, 0.0f, 440.0 },
                       PitchCase{ sineRoot - 12, 0.0f, 0, 0.0f, 110.0 },
                       PitchCase{ sineRoot + 7, 0.0f, 0, 0.0f, semitonesAbove (220.0, 7) },
                       // transpose counts truncated toward zero
                       PitchCase{ sineRoot, 1.7f, 0, 0.0f, semitonesAbove (220.0, 1) },
                       PitchCase{ sineRoot, -1.7f, 0, 0.0f, semitonesAbove (220.0, -1) },
                       // tune and layer pitch add, the layer pitch in fractions
                       PitchCase{ sineRoot, 0.0f, 3, 0.5f, semitonesAbove (220.0, 3.5) },
                       PitchCase{ sineRoot + 2, 0.0f, -2, -0.25f, semitonesAbove (220.0, -0.25) }));

TEST (KavrinoVoice, PitchWheelBendsBySemitonesOfItsRange)
{
    Rig rig (1, outputRate);
    rig.add (sineSound());
    rig.voices[0]->setPitchBendRange (2.0);

    rig.synth.noteOn (1, sineRoot, 1.0f);
    auto before = rig.render (ms (300));
    EXPECT_NEAR (frequency (before, ms (50), ms (250)), 220.0, 0.3);

    // The wheel is a 14-bit value centred on 8192, so its top is 8191 steps up and falls just
    // short of the full two semitones: about 246.9 Hz.
    rig.send (juce::MidiMessage::pitchWheel (1, 16383));
    auto bent = rig.render (ms (500));
    EXPECT_NEAR (frequency (bent, ms (50), ms (450)), semitonesAbove (220.0, 2.0 * 8191.0 / 8192.0), 0.3);

    // A note that starts while the wheel is down begins bent.
    rig.send (juce::MidiMessage::pitchWheel (1, 0));
    // Channel 0 addresses every channel, and false asks for no tail-off. The 50 ms rendered next
    // let the voice fall idle, so that the new note does not have to wait for it.
    rig.synth.allNotesOff (0, false);
    rig.render (ms (50));
    rig.synth.noteOn (1, sineRoot + 12, 1.0f);
    auto low = rig.render (ms (500));
    // A wheel at 0 is a full 8192 steps down, exactly two semitones: 440 Hz becomes about 392 Hz.
    EXPECT_NEAR (frequency (low, ms (50), ms (450)), 440.0 * std::pow (2.0, -2.0 / 12.0), 0.5);
}

TEST (KavrinoVoice, LfoOnPitchWithTheWheelDownSoundsAtTheMeanOfTheNeighbouringRatios)
{
    Rig rig (1, outputRate);
    rig.add (sineSound());
    auto* voice = rig.voices[0];
    voice->setLfoRouting (KavrinoVoice::lfoToPitch);
    voice->setLfoDepth (1.0f);
    voice->setLfoRate (5.0f);
    // The range is wide on purpose: if the wheel message sent below took effect, the pitch would
    // move by almost an octave and the final check would fail clearly.
    voice->setPitchBendRange (12.0);

    rig.synth.noteOn (1, sineRoot, 1.0f);
    rig.send (juce::MidiMessage::pitchWheel (1, 16383)); // ignored under this routing
    const auto out = rig.render ((int) outputRate);

    // One semitone down and one up give ratios of about 0.94387 and 1.05946. Their arithmetic mean
    // is 1.00167, not 1, so the expected pitch is about 220.37 Hz.
    const auto expected = 220.0 * (std::pow (2.0, -1.0 / 12.0) + std::pow (2.0, 1.0 / 12.0)) * 0.5;
    // Checks the expected value itself, as a shift of 2.9 cents above the plain note.
    EXPECT_NEAR (1200.0 * std::log2 (expected / 220.0), 2.9, 0.05);
    // The 800 ms window holds four whole cycles of the 5 Hz LFO, so its swings average out. The
    // tolerance of 0.05 Hz is well below the 0.37 Hz shift, so an unshifted 220 Hz fails.
    EXPECT_NEAR (frequency (out, ms (100), ms (800)), expected, 0.05);
}

//==============================================================================
class KavrinoVoiceGlide : public ::testing::TestWithParam<int>
{
};

// Two keys on the same sound: Mono Legato glides, Mono restarts; releasing the newer key
// returns to the older one in both modes.
TEST_P (KavrinoVoiceGlide, SecondKeyAndReturnToTheHeldKey)
{
    const auto mode = GetParam();
    const auto legato = mode == KavrinoVoice::monoLegatoMode;
    // The rig has two voices although one is expected to sound: the spare one makes it visible if
    // the second key wrongly takes a voice of its own.
    Rig rig (2, outputRate, mode);
    rig.add (sineSound (4));
    for (auto* v : rig.voices)
        v->setGlideTime (0.25);

    rig.synth.noteOn (1, sineRoot, 1.0f);
    rig.render (ms (200));
    auto* voice = rig.voices[0];
    ASSERT_TRUE (voice->isVoiceActive());
    // Taken just before the second note-on with no rendering in between, so the legato branch can
    // demand exact equality.
    const auto positionBefore = voice->getPlayPosition();

    rig.synth.noteOn (1, sineRoot + 12, 1.0f);
    EXPECT_EQ (rig.numActiveVoices(), 1);
    EXPECT_EQ (voice->getLastNote(), sineRoot + 12);
    // Both keys are still down. The voice has to remember the older one to be able to return to it
    // when the newer one is released.
    EXPECT_EQ (voice->getNumHeldKeys(), 2);

    if (legato)
    {
        EXPECT_EQ (voice->getPlayPosition(), positionBefore);
        EXPECT_TRUE (voice->isNoteLegato());
        EXPECT_NE (voice->getEnvelope().getState(), VoiceEnvelope::idle);
    }
    else
    {
        EXPECT_EQ (voice->getPlayPosition(), 0.0);
        EXPECT_FALSE (voice->isNoteLegato());
    }

    const auto up = rig.render (ms (600));
    // The legato window is centred on 125 ms, half of the 250 ms glide, where the pitch should be
    // about 311 Hz. It moves by some 6 % within those 20 ms, hence the wide tolerance of 8 Hz.
    if (legato)
    {
        // Halfway through the 0.25 s glide the multiplicative ramp sits at the geometric mean.
        EXPECT_NEAR (frequency (up, ms (115), ms (20)), 220.0 * std::sqrt (2.0), 8.0);
        // After 20 ms the glide has covered 20/250 of the octave: 220 * 2^0.08 is about 232.5 Hz.
        // A voice that jumped to the new key would read 440 Hz here.
        EXPECT_LT (frequency (up, 0, ms (20)), 240.0);
    }
    else
    {
        EXPECT_NEAR (frequency (up, 0, ms (50)), 440.0, 2.0);
    }
    // From 300 ms on the 250 ms glide is over, so both modes must have settled on the new key.
    EXPECT_NEAR (frequency (up, ms (300), ms (290)), 440.0, 0.5);

    // Releasing the newer key returns to the older held key, gliding in both modes.
    rig.synth.noteOff (1, sineRoot + 12, 0.0f, true);
    EXPECT_TRUE (voice->isVoiceActive());
    EXPECT_EQ (voice->getLastNote(), sineRoot);
    EXPECT_EQ (voice->getNumHeldKeys(), 1);
    if (! legato)
    {
        EXPECT_EQ (voice->getPlayPosition(), 0.0); // Mono restarts the sample
    }

    const auto back = rig.render (ms (600));
    // A glide down from 440 Hz is still near 416 Hz after 20 ms, whereas a jump to the older key
    // would read 220 Hz at once.
    EXPECT_GT (frequency (back, 0, ms (20)), 300.0);
    EXPECT_NEAR (frequency (back, ms (300), ms (290)), 220.0, 0.5);

    // Releasing the last key stops it.
    rig.synth.noteOff (1, sineRoot, 0.0f, true);
    // The note-off allows a tail, so the voice enters its release stage. This is checked before
    // rendering, while the stage cannot yet have run out.
    EXPECT_EQ (voice->getEnvelope().getState(), VoiceEnvelope::release);
}

INSTANTIATE_TEST_SUITE_P (KavrinoVoice, KavrinoVoiceGlide,
                          ::testing::Values ((int) KavrinoVoice::monoMode,
                                             (int) KavrinoVoice::monoLegatoMode));

TEST (KavrinoVoice, LegatoOntoAnotherSoundStartsItFromItsStart)
{
    Rig rig (1, outputRate, KavrinoVoice::monoLegatoMode);
    auto low = sineSound();
    // The two key ranges do not overlap, so key 57 finds the low sound and key 64 the high one;
    // the second note therefore has to change sounds on the single voice.
    low->setKeySet (makeNoteRangeSet ({ 0, 59 }));
    auto high = sineSound();
    high->setKeySet (makeNoteRangeSet ({ 60, 127 }));
    rig.add (low);
    rig.add (high);
    rig.voices[0]->setGlideTime (0.25);

    rig.synth.noteOn (1, sineRoot, 1.0f);
    rig.render (ms (100));
    rig.synth.noteOn (1, 64, 1.0f);

    auto* voice = rig.voices[0];
    EXPECT_EQ (voice->getCurrentSound(), high.get());
    EXPECT_EQ (voice->getPlayPosition(), 0.0);
    // The note still counts as legato although the position went back to 0: the flag follows the
    // held key, not whether the sample carried on.
    EXPECT_TRUE (voice->isNoteLegato());
}

//==============================================================================
// A sine looped between points that are not a whole number of periods apart: without the
// crossfade the wrap would jump; with it the largest step stays that of the plain sine.
TEST (KavrinoVoice, LoopWrapsWithoutAClick)
{
    Rig rig (1, outputRate);
    const auto length = (int) sineRate;
    const auto audio = RenderHelpers::makeSine (220.0, sineRate, length);
    auto settings = wholeSample (length);
    settings.loopMode = 1;
    settings.loopStart = 10000;
    // The loop is 10077 frames long and a period of the sine about 200.45, which makes 50.27
    // periods: the two ends are roughly a quarter of a period apart.
    settings.loopEnd = 20077;
    settings.loopFade = 0.05f;
    SoundSpec spec;
    spec.sourceRate = sineRate;
    spec.rootNote = sineRoot;
    rig.add (makeSound (audio, spec, settings, openEnvelope()));

    const auto* data = audio.getReadPointer (0);
    const auto plainStep = RenderHelpers::largestStep (data, 5000);
    // Makes sure the test can fail: in the raw data the jump from loop end to loop start must be
    // more than ten times the sine's largest step.
    ASSERT_GT (std::abs (data[settings.loopEnd] - data[settings.loopStart]), 10.0f * plainStep);

    rig.settle (sineRoot);
    rig.synth.noteOn (1, sineRoot, 1.0f);
    const auto out = rig.render (3 * (int) outputRate); // about six passes through the loop

    EXPECT_TRUE (rig.voices[0]->isVoiceActive());
    EXPECT_TRUE (rig.voices[0]->isInLoop());
    // The first 16 samples of the note are left out of the measurement.
    const auto outStep = RenderHelpers::largestStep (out.getReadPointer (0, 16), out.getNumSamples() - 16);
    // plainStep comes from the source rate, where a step is about 48000/44100 = 1.09 times as
    // large as in the output. With the factor 1.1, the limit is close to 1.2 times the output's
    // own largest step.
    EXPECT_LT (outStep, plainStep * 1.1f);
    EXPECT_GT (std::abs (out.getSample (0, out.getNumSamples() - 1000)), 0.0f);
}

// On a ramp (sample k holds k) played at its own rate the output shows the crossfade exactly.
TEST (KavrinoVoice, LoopShorterThan64SamplesStillCrossfadesOver32)
{
    Rig rig (1, outputRate);
    auto settings = wholeSample (400);
    settings.loopMode = 1;
    settings.loopStart = 100;
    // A loop of 40 frames. Its crossfade covers the 32 frames before the end, so it begins at 140
    // - 32 = 108.
    settings.loopEnd = 140;
    rig.add (makeSound (makeRamp (400), {}, settings, openEnvelope()));

    rig.settle (60);
    rig.synth.noteOn (1, 60, 1.0f);
    const auto out = rig.render (400, 1);
    const auto* y = out.getReadPointer (0);

    // Up to the start of the crossfade the output is the ramp itself, frame n at sample n.
    for (int n = 1; n <= 108; ++n)
        ASSERT_FLOAT_EQ (y[n], (float) n) << n;

    // The fade mixes frame n with frame n - 40 by a weight w = (n - 108) / 32, which on a ramp
    // comes to n - 40w. At n = 124 the weight is one half and the value 104; at n = 139 it is
    // 100.25, next to the 100 that follows the wrap.
    for (int n = 109; n < 140; ++n)
        ASSERT_FLOAT_EQ (y[n], (float) n - 40.0f * (float) (n - 108) / 32.0f) << n;

    // After the first wrap the output repeats with the loop's period, crossfade included: sample
    // 140 equals sample 100, and sample 149 equals the already blended sample 109.
    for (int n = 140; n + 40 < 400; ++n)
        ASSERT_FLOAT_EQ (y[n], y[n - 40]) << n;
}

//==============================================================================
struct EnvelopeCase
{
    double sourceRate;
    // The attack of 0.1 s times the source rate, so 44100 Hz gives 4410. The release is half as
    // long, and the test halves this number for it.
    int expectedAttackSamples;
};

class KavrinoVoiceEnvelopeRate : public ::testing::TestWithParam<EnvelopeCase>
{
};

// The envelope counts steps at the sound's own rate while it advances per output sample,
// so a 0.1 s attack on a 96 kHz sample lasts 9600 output samples (0.2 s) at 48 kHz.
TEST_P (KavrinoVoiceEnvelopeRate, AttackAndReleaseCountSourceRateSteps)
{
    const auto c = GetParam();
    Rig rig (1, outputRate);
    // Two seconds of source outlast the 0.8 s rendered, so silence can only come from the release
    // and not from the end of the data.
    const auto length = (int) (c.sourceRate * 2);
    auto envelope = openEnvelope();
    envelope.attack = 0.1f;
    envelope.release = 0.05f;
    SoundSpec spec;
    spec.sourceRate = c.sourceRate;
    rig.add (makeSound (makeConstant (length), spec, wholeSample (length), envelope));

    rig.synth.noteOn (1, 60, 1.0f);
    const auto out = rig.render (ms (400), 1);
    // Stays at -1 when full level is never reached, which then fails the comparison below. The
    // threshold just under 1 leaves room for rounding.
    int reached = -1;
    for (int i = 0; i < out.getNumSamples() && reached < 0; ++i)
        if (out.getSample (0, i) >= 0.99999f)
            reached = i;

    EXPECT_NEAR (reached, c.expectedAttackSamples, 2);

    // The note-off falls between two renders, so index 0 of the tail is the first sample of the
    // release and silentFrom measures its length directly.
    rig.synth.noteOff (1, 60, 0.0f, true);
    const auto tail = rig.render (ms (400), 1);
    int silentFrom = -1;
    for (int i = 0; i < tail.getNumSamples() && silentFrom < 0; ++i)
        if (tail.getSample (0, i) == 0.0f)
            silentFrom = i;

    // The release ends in exact zeros. For the 96 kHz sound, 0.05 s are 4800 steps, half of the
    // 9600 of its attack.
    EXPECT_NEAR (silentFrom, c.expectedAttackSamples / 2, 2);
    EXPECT_FALSE (rig.voices[0]->isVoiceActive());
}

INSTANTIATE_TEST_SUITE_P (KavrinoVoice, KavrinoVoiceEnvelopeRate,
                          ::testing::Values (EnvelopeCase{ 48000.0, 4800 }, EnvelopeCase{ 96000.0, 9600 },
                                             EnvelopeCase{ 44100.0, 4410 }));

//==============================================================================
struct FadeCase
{
    double sourceRate;
    int rampOutputSamples; // fade steps count output-rate time but are compared with source positions
};

class KavrinoVoiceFadeIn : public ::testing::TestWithParam<FadeCase>
{
};

// A fade of 0.01 s is 480 steps at the output rate. A 48 kHz source moves one position per output
// sample and needs 480 of them; a 96 kHz source moves two and gets there after 240.
TEST_P (KavrinoVoiceFadeIn, RampsOverTheFadeTime)
{
    const auto c = GetParam();
    Rig rig (1, outputRate);
    auto settings = wholeSample (20000);
    settings.fadeIn = 0.01f;
    SoundSpec spec;
    spec.sourceRate = c.sourceRate;
    rig.add (makeSound (makeConstant (20000), spec, settings, openEnvelope()));

    rig.settle (60);
    rig.synth.noteOn (1, 60, 1.0f);
    const auto out = rig.render (2000, 1);
    EXPECT_EQ (out.getSample (0, 0), 0.0f);
    EXPECT_NEAR (out.getSample (0, c.rampOutputSamples / 2), 0.5f, 0.01f);
    // The ramp must still be short of full level two samples before its end and complete one
    // sample after it, which pins down its length to a few samples.
    EXPECT_LT (out.getSample (0, c.rampOutputSamples - 2), 1.0f);
    EXPECT_FLOAT_EQ (out.getSample (0, c.rampOutputSamples + 1), 1.0f);
}

INSTANTIATE_TEST_SUITE_P (KavrinoVoice, KavrinoVoiceFadeIn,
                          ::testing::Values (FadeCase{ 48000.0, 480 }, FadeCase{ 96000.0, 240 }));

TEST (KavrinoVoice, EndsAtTheEndPositionWithFadeOutOnlyWhenSet)
{
    for (const auto fadeOut : { 0.0f, 0.01f })
    {
        Rig rig (1, outputRate);
        auto settings = wholeSample (10000);
        // The end lies well inside the 10000 frames, so the note must stop because of this setting
        // and not because the data runs out.
        settings.end = 3000;
        settings.fadeOut = fadeOut;
        rig.add (makeSound (makeConstant (10000), {}, settings, openEnvelope()));

        rig.settle (60);
        rig.synth.noteOn (1, 60, 1.0f);
        const auto out = rig.render (4000, 1);
        const auto* y = out.getReadPointer (0);

        // Without a fade the end position still sounds at full level, and silence begins at 3001.
        if (fadeOut == 0.0f)
        {
            EXPECT_FLOAT_EQ (y[2999], 1.0f);
            EXPECT_FLOAT_EQ (y[3000], 1.0f);
        }
        else
        {
            // The fade of 0.01 s takes 480 positions and so starts at 3000 - 480 = 2520. Sample
            // 2519 is untouched, 2760 is the midpoint, and 2999 is almost silent.
            EXPECT_FLOAT_EQ (y[2519], 1.0f);
            EXPECT_NEAR (y[2760], 0.5f, 0.01f);
            EXPECT_NEAR (y[2999], 0.0f, 0.01f);
        }

        EXPECT_EQ (y[3001], 0.0f);
        EXPECT_FALSE (rig.voices[0]->isVoiceActive());
    }
}

TEST (KavrinoVoice, FadesStopOnceInTheLoop)
{
    Rig rig (1, outputRate);
    auto settings = wholeSample (10000);
    settings.fadeIn = 0.05f; // 2400 steps, far past the loop start
    settings.loopMode = 1;
    settings.loopStart = 1000;
    settings.loopEnd = 5000;
    rig.add (makeSound (makeConstant (10000), {}, settings, openEnvelope()));

    rig.settle (60);
    rig.synth.noteOn (1, 60, 1.0f);
    const auto out = rig.render (2000, 1);
    // Before the loop the fade is still running: 900 of 2400 steps give 0.375.
    EXPECT_NEAR (out.getSample (0, 900), 900.0f / 2400.0f, 0.001f);
    // Just past the loop start the gain is 1, where the unfinished fade would have given about
    // 0.42.
    EXPECT_FLOAT_EQ (out.getSample (0, 1002), 1.0f);
}

TEST (KavrinoVoice, OneShotIgnoresTheLoopAndNoteOffCutsIt)
{
    Rig rig (1, outputRate);
    auto settings = wholeSample (20000);
    // Playback has to pass the loop at 1000 to 2000 and reach this end; a voice that looped would
    // still sound at sample 8001.
    settings.end = 8000;
    settings.loopMode = 1;
    settings.loopStart = 1000;
    settings.loopEnd = 2000;
    settings.oneShot = true;
    auto envelope = openEnvelope();
    // A release of one second sets the normal tail clearly apart from the 240-sample quick release
    // checked at the end.
    envelope.release = 1.0f;
    rig.add (makeSound (makeConstant (20000), {}, settings, envelope));

    rig.settle (60);
    rig.synth.noteOn (1, 60, 1.0f);
    auto out = rig.render (9000, 1);
    EXPECT_FALSE (rig.voices[0]->isInLoop());
    EXPECT_FLOAT_EQ (out.getSample (0, 7999), 1.0f);
    EXPECT_EQ (out.getSample (0, 8001), 0.0f);
    EXPECT_FALSE (rig.voices[0]->isVoiceActive());

    // A note-off with tail-off still cuts a one-shot with the 5 ms quick release.
    rig.synth.noteOn (1, 60, 1.0f);
    // 1024 samples into the note, far from the end at 8000, so the silence that follows is caused
    // by the note-off.
    rig.render (1024, 1);
    rig.synth.noteOff (1, 60, 0.0f, true);
    EXPECT_TRUE (rig.voices[0]->isInQuickRelease());
    out = rig.render (512, 1);
    EXPECT_GT (out.getSample (0, 100), 0.0f);
    // At 48 kHz the 5 ms are 240 samples: sample 100 is still fading and sample 241 must be
    // exactly zero.
    EXPECT_EQ (out.getSample (0, 241), 0.0f);
    EXPECT_FALSE (rig.voices[0]->isVoiceActive());
}

// A note that takes over a sounding voice waits for the quick release, starts silently on
// the first block in which the voice is idle and sounds from the block after.
TEST (KavrinoVoice, NoteDuringQuickReleaseWaitsForIt)
{
    // With a single voice the second note has no free one to go to and must take over the voice
    // that is sounding.
    Rig rig (1, outputRate);
    auto envelope = openEnvelope();
    envelope.release = 1.0f;
    rig.add (makeSound (makeConstant (48000), {}, wholeSample (48000), envelope));

    rig.synth.noteOn (1, 60, 1.0f);
    rig.render (1024, 1);
    rig.synth.noteOn (1, 62, 1.0f);

    auto* voice = rig.voices[0];
    EXPECT_TRUE (voice->hasPendingNote());
    EXPECT_TRUE (voice->isInQuickRelease());

    // The 5 ms quick release (240 samples) ends inside the block, and the waiting note starts at
    // the sample it ends, not a block later.
    const auto fading = rig.render (512, 1);
    EXPECT_GT (fading.getSample (0, 0), 0.9f);

    // The sound is constant, so the output falls during the fade and is back at full level once
    // the new note begins. The quietest sample therefore marks the point where one hands over to
    // the other.
    int quietest = 0;
    for (int i = 1; i < 512; ++i)
        if (fading.getSample (0, i) < fading.getSample (0, quietest))
            quietest = i;

    EXPECT_NEAR (quietest, 240, 2);
    EXPECT_LT (fading.getSample (0, quietest), 0.01f);
    EXPECT_FLOAT_EQ (fading.getSample (0, quietest + 2), 1.0f);
    EXPECT_FLOAT_EQ (fading.getSample (0, 511), 1.0f);
    EXPECT_FALSE (voice->hasPendingNote());
    EXPECT_EQ (voice->getLastNote(), 62);

    const auto sounding = rig.render (512, 1);
    EXPECT_FLOAT_EQ (sounding.getSample (0, 100), 1.0f);
}

// A reload can drop a sound while a voice fades it out for a note on the new sound: the
// voice keeps its own reference until the fade is over (the synthesiser's already points
// at the new sound).
TEST (KavrinoVoice, KeepsTheFadingSoundAliveAfterTheSynthDropsIt)
{
    Rig rig (1, outputRate);
    auto envelope = openEnvelope();
    envelope.release = 1.0f;
    // The test keeps a pointer of its own, so the old sound can still be compared and its
    // references counted after the voice lets go of it.
    KavrinoSound::Ptr old = makeSound (makeConstant (48000), {}, wholeSample (48000), envelope);
    rig.add (old);

    rig.synth.noteOn (1, 60, 1.0f);
    rig.render (1024, 1);

    rig.synth.clearSounds();
    rig.add (makeSound (makeConstant (48000), {}, wholeSample (48000), envelope));
    rig.synth.noteOn (1, 62, 1.0f);

    auto* voice = rig.voices[0];
    ASSERT_TRUE (voice->hasPendingNote());
    EXPECT_EQ (voice->getCurrentSound(), old.get());
    // One reference is the test's and the other the voice's, as the synthesiser gave up its own in
    // clearSounds.
    EXPECT_EQ (old->getReferenceCount(), 2);

    const auto out = rig.render (512, 1);
    EXPECT_TRUE (allSamplesFinite (out));
    EXPECT_FALSE (voice->hasPendingNote());
    // The voice released its reference once the fade was over and the waiting note began; the
    // test's is the one left.
    EXPECT_EQ (old->getReferenceCount(), 1);
}

//==============================================================================
struct PanCase
{
    float pan, velocity, left, right;
};

class KavrinoVoicePan : public ::testing::TestWithParam<PanCase>
{
};

// The expected sides follow left = velocity * sqrt (2 (1 - pan)) and right = velocity * sqrt (2
// pan). The centre gives 1 on both sides. Pan 0.25 at velocity 0.5 gives about 0.612 and 0.354.
TEST_P (KavrinoVoicePan, PanLawAndVelocityScaleTheSides)
{
    const auto c = GetParam();
    for (const auto numChannels : { 2, 1 })
    {
        Rig rig (1, outputRate);
        auto settings = wholeSample (10000);
        settings.pan = c.pan;
        rig.add (makeSound (makeConstant (10000), {}, settings, openEnvelope()));

        rig.synth.noteOn (1, 60, c.velocity);
        const auto out = rig.render (3000, numChannels);

        if (numChannels == 2)
        {
            EXPECT_NEAR (out.getSample (0, 2500), c.left, 1e-5f);
            EXPECT_NEAR (out.getSample (1, 2500), c.right, 1e-5f);
        }
        else
        {
            // A mono output carries the mean of the two sides, not their sum: the pan of 0.25 at
            // half velocity gives about 0.483.
            EXPECT_NEAR (out.getSample (0, 2500), (c.left + c.right) * 0.5f, 1e-5f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (
    KavrinoVoice, KavrinoVoicePan,
    ::testing::Values (PanCase{ 0.0f, 1.0f, std::sqrt (2.0f), 0.0f }, PanCase{ 0.5f, 1.0f, 1.0f, 1.0f },
                       PanCase{ 1.0f, 0.5f, 0.0f, std::sqrt (2.0f) * 0.5f },
                       PanCase{ 0.25f, 0.5f, 0.5f * std::sqrt (1.5f), 0.5f * std::sqrt (0.5f) }));

TEST (KavrinoVoice, LfoOnPanSwingsBetweenTheSides)
{
    Rig rig (1, outputRate);
    // 144000 frames are three seconds at 48 kHz, so the note outlasts the two seconds rendered and
    // the low readings below come from the pan.
    rig.add (makeSound (makeConstant (144000), {}, wholeSample (144000), openEnvelope()));
    auto* voice = rig.voices[0];
    voice->setLfoRouting (KavrinoVoice::lfoToPan);
    voice->setLfoDepth (1.0f);
    voice->setLfoRate (0.5f);

    rig.synth.noteOn (1, 60, 1.0f);
    const auto out = rig.render (2 * (int) outputRate);
    // At 0.5 Hz one LFO cycle fills the whole two-second render. The window covers 1.8 s of it,
    // and the left channel alone shows both extremes: near 0 with the sound on the right and near
    // sqrt (2) with it on the left.
    const auto range =
        juce::FloatVectorOperations::findMinAndMax (out.getReadPointer (0, ms (100)), ms (1800));
    EXPECT_LT (range.getStart(), 0.2f);
    EXPECT_GT (range.getEnd(), 1.3f);
}

//==============================================================================
struct BoundsCase
{
    const char* name;
    int dataLength;
    int start, end, loopMode, loopStart, loopEnd;
    float loopFade;
    int note; // root 60
};

class KavrinoVoiceBounds : public ::testing::TestWithParam<BoundsCase>
{
};

// Odd positions and tiny sounds never read outside the data: the output stays finite and
// bounded by the data, and a loop keeps the position inside the buffer.
TEST_P (KavrinoVoiceBounds, NeverReadsOutsideTheData)
{
    const auto c = GetParam();
    Rig rig (1, outputRate);
    KavrinoSound::Settings settings;
    settings.start = c.start;
    settings.end = c.end;
    settings.loopMode = c.loopMode;
    settings.loopStart = c.loopStart;
    settings.loopEnd = c.loopEnd;
    settings.loopFade = c.loopFade;
    // The centre position gives both sides a gain of 1, so the data's own level of 0.5 is the
    // limit for the output.
    settings.pan = 0.5f;
    auto sound = makeSound (makeConstant (c.dataLength, 0.5f), {}, settings, openEnvelope());
    rig.add (sound);

    rig.settle (c.note);
    rig.synth.noteOn (1, c.note, 1.0f);

    // Checking after each block catches a position that leaves the data for a while, which a
    // single check at the end could miss.
    for (int block = 0; block < 40; ++block)
    {
        const auto out = rig.render (Rig::blockSize);
        ASSERT_TRUE (allSamplesFinite (out)) << c.name;
        // Constant data stays at 0.5 under interpolation and crossfading, so a louder output means
        // other memory or wrong weights. The small margin is for rounding.
        ASSERT_LE (out.getMagnitude (0, Rig::blockSize), 0.5f + 1e-4f) << c.name;

        auto* voice = rig.voices[0];
        // Sounds without a loop finish during these blocks, so the position is tested only while
        // the voice is active.
        if (voice->isVoiceActive())
        {
            // The play position counts from the sound's start setting, which has to be added to
            // get an index into the data.
            const auto position = c.start + voice->getPlayPosition();
            ASSERT_GE (position, 0.0) << c.name;
            ASSERT_LT (position, (double) sound->getAudioData()->getNumSamples()) << c.name;
        }
    }
}

// Keys are chosen to stress the step size. Key 84 moves 2^(24/12) = 4 frames per sample and so
// leaps over the one-frame loop in a single step, while key 39 moves about 0.3 frames and lingers
// at the end of its one-sample sound.
INSTANTIATE_TEST_SUITE_P (
    KavrinoVoice, KavrinoVoiceBounds,
    ::testing::Values (BoundsCase{ "one sample, no loop", 1, 0, 1, 0, 0, 1, 0.0f, 60 },
                       BoundsCase{ "one sample, slow, runs to the guard", 1, 0, 1, 2, 0, 1, 0.0f, 39 },
                       BoundsCase{ "end past the data", 100, 0, 10000, 0, 0, 100, 0.0f, 53 },
                       BoundsCase{ "loop start equals loop end", 200, 0, 200, 1, 50, 50, 0.1f, 60 },
                       BoundsCase{ "loop shorter than one step", 200, 0, 200, 1, 50, 51, 0.1f, 84 },
                       BoundsCase{ "crossfade longer than the loop", 200, 0, 200, 1, 40, 60, 1.0f, 60 },
                       BoundsCase{ "crossfade window before the first sample", 400, 0, 400, 1, 10, 300, 0.5f,
                                   67 },
                       BoundsCase{ "loop end past the data", 300, 0, 300, 1, 50, 100000, 0.5f, 72 },
                       BoundsCase{ "loop end before loop start", 300, 0, 300, 1, 200, 100, 0.5f, 60 }),
    [] (const auto& testInfo)
    {
        // GoogleTest names may hold only letters, digits and underscores. The commas are dropped
        // and spaces replaced, so "one sample, no loop" becomes one_sample_no_loop; two cases must
        // not end up with the same name.
        auto name = juce::String (testInfo.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyz ");
        return name.replaceCharacter (' ', '_').toStdString();
    });

TEST (KavrinoVoice, SoundWithoutDataEndsTheNoteAtOnce)
{
    Rig rig (1, outputRate);
    // The settings claim 1000 frames while the audio has none, so the voice has to go by the data
    // and not by the settings.
    rig.add (makeSound (makeConstant (0), {}, wholeSample (1000), openEnvelope()));

    rig.synth.noteOn (1, 60, 1.0f);
    const auto out = rig.render (1024);
    EXPECT_EQ (out.getMagnitude (0, 1024), 0.0f);
    EXPECT_FALSE (rig.voices[0]->isVoiceActive());
    // The synthesiser reports -1 for a voice without a note, so the note is fully cleared and the
    // voice is free for the next one.
    EXPECT_EQ (rig.voices[0]->getCurrentlyPlayingNote(), -1);
}

TEST (KavrinoVoice, RefusesOtherSounds)
{
    struct OtherSound : juce::SynthesiserSound
    {
        bool appliesToNote (int) override { return true; }
        bool appliesToChannel (int) override { return true; }
    };

    KavrinoVoice voice (outputRate, 512);
    juce::SynthesiserSound::Ptr other = new OtherSound();
    EXPECT_FALSE (voice.canPlaySound (other.get()));
    // Calls startNote directly, past the canPlaySound check that the synthesiser makes first, so
    // the voice has to turn down a foreign sound here as well.
    voice.startNote (60, 1.0f, other.get(), 8192);
    EXPECT_FALSE (voice.isVoiceActive());

    // Controller 1 is the modulation wheel, and its top value 127 maps to 1.0. Controller 7 is
    // another controller and must leave that value alone.
    voice.controllerMoved (1, 127);
    EXPECT_DOUBLE_EQ (voice.getModulationWheel(), 1.0);
    voice.controllerMoved (7, 0);
    EXPECT_DOUBLE_EQ (voice.getModulationWheel(), 1.0);
}

//==============================================================================
struct BlockSizeCase
{
    const char* name;
    int loopStart, loopEnd; // loopEnd 0: no loop
    float fadeIn, fadeOut;
    int lfoRouting, lfoType;
    double glide;
    float releaseSeconds;
    // The largest difference allowed per sample; 0 switches the comparison to exact equality.
    float tolerance; // 0: bit for bit
};

class KavrinoVoiceBlockSize : public ::testing::TestWithParam<BlockSizeCase>
{
};

// The voice works out runs of samples ahead (envelope, LFO, pan, positions); how the host cuts
// the audio into blocks must not show in the sound. Notes end and start again mid-block, so the
// LFO must also come out of a note that ends early where it would have been.
TEST_P (KavrinoVoiceBlockSize, SoundDoesNotDependOnTheBlockSize)
{
    const auto c = GetParam();
    const auto length = (int) sineRate;
    auto settings = wholeSample (length);
    settings.loopMode = c.loopEnd > 0 ? 1 : 0;
    settings.loopStart = c.loopStart;
    settings.loopEnd = c.loopEnd > 0 ? c.loopEnd : length;
    settings.loopFade = 0.1f;
    settings.fadeIn = c.fadeIn;
    settings.fadeOut = c.fadeOut;
    // Without a loop the note ends by itself at frame 20000, between events: the note started at
    // 30000 is six semitones up and lasts about 15400 output samples, well before the event at
    // 61000.
    settings.end = c.loopEnd > 0 ? length : 20000;
    auto envelope = openEnvelope();
    envelope.attack = 0.01f;
    envelope.release = c.releaseSeconds;

    // Rig, voice and sound are built anew for each block size, so no LFO phase or smoother state
    // carries over from one render to the next.
    auto renderWith = [&] (int blockSize)
    {
        // One voice: a second would start with its position smoothers unsettled, which is
        // meant to show per block.
        Rig rig (1, outputRate);
        juce::AudioBuffer<float> stereo (2, length);
        const auto sine = RenderHelpers::makeSine (220.0, sineRate, length);
        stereo.copyFrom (0, 0, sine, 0, 0, length);
        stereo.copyFrom (1, 0, sine, 0, 0, length);
        // The ramp makes the right side differ from the left and grow along the sample, so swapped
        // channels or a wrong position show up in the comparison.
        stereo.applyGainRamp (1, 0, length, 0.2f, 1.0f);
        SoundSpec spec;
        spec.sourceRate = sineRate;
        spec.rootNote = sineRoot;
        rig.add (makeSound (stereo, spec, settings, envelope));

        for (auto* v : rig.voices)
        {
            v->setLfoRouting (c.lfoRouting);
            v->setLfoType (c.lfoType);
            v->setLfoRate (3.0f);
            v->setLfoDepth (0.8f);
            v->setGlideTime (c.glide);
            v->controllerMoved (1, 100);
        }

        rig.settle (sineRoot);
        juce::AudioBuffer<float> out (2, 3 * (int) outputRate);
        // The synthesiser adds its voices to what the buffer already holds, so it has to start
        // from zero.
        out.clear();
        const juce::MidiBuffer none;
        // Positions in output samples. They must lie further apart than the largest block of 1000,
        // because the loop below handles one event per block and then moves on.
        const int events[] = { 0, 9000, 30000, 61000, 100000 };

        for (int pos = 0; pos < out.getNumSamples(); pos += blockSize)
        {
            // The last block may be shorter: blocks of 7 leave 3 of the 144000 samples.
            const auto numSamples = juce::jmin (blockSize, out.getNumSamples() - pos);
            for (const auto at : events)
            {
                // The block covers pos up to but not including pos + numSamples, so an event on a
                // boundary belongs to the later block and is handled once.
                if (at < pos || at >= pos + numSamples)
                    continue;
                // Split so that every block size sees the events at the same sample.
                const auto before = at - pos;
                // With blocks of 512 the event at 9000 falls into the block at 8704: 296 samples
                // are rendered first, then the notes change, then the other 216 follow. An event
                // at the very start of a block has nothing to render before it.
                if (before > 0)
                    rig.synth.renderNextBlock (out, none, pos, before);
                // Only the event at 61000 lets the old note tail off; the others cut it, so new
                // notes follow both ways of stopping.
                rig.synth.allNotesOff (0, at == 61000);
                // The key varies with the event: 30000 gives 30 % 12 = 6 semitones above the root.
                rig.synth.noteOn (1, sineRoot + (at / 1000) % 12, 0.9f);
                rig.synth.renderNextBlock (out, none, at, numSamples - before);
                // Leaves the event loop and skips the plain render below, which would add this
                // block a second time.
                goto next;
            }
            rig.synth.renderNextBlock (out, none, pos, numSamples);
        next:;
        }
        return out;
    };

    const auto reference = renderWith (512);
    // Keeps the comparisons from passing on silence.
    ASSERT_GT (reference.getMagnitude (0, reference.getNumSamples()), 0.1f);

    // Sizes below and above the reference's 512, down to single samples, so that block edges fall
    // at many different points of the runs worked out ahead.
    for (const auto blockSize : { 1, 7, 130, 1000 })
    {
        const auto out = renderWith (blockSize);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < out.getNumSamples(); ++i)
                if (c.tolerance == 0.0f)
                    ASSERT_EQ (out.getSample (ch, i), reference.getSample (ch, i))
                        << c.name << ", blocks of " << blockSize << ", channel " << ch << " at " << i;
                else
                    ASSERT_NEAR (out.getSample (ch, i), reference.getSample (ch, i), c.tolerance)
                        << c.name << ", blocks of " << blockSize << ", channel " << ch << " at " << i;
    }
}

// The sine LFO on pan is the one case with a tolerance; the rest must match bit for bit. The last
// case sets a zero release and no loop, so its notes end early with the LFO running.
INSTANTIATE_TEST_SUITE_P (
    KavrinoVoice, KavrinoVoiceBlockSize,
    ::testing::Values (BlockSizeCase{ "long loop", 5000, 30077, 0.0f, 0.0f, 0, 0, 0.0, 0.1f, 0.0f },
                       BlockSizeCase{ "short loop", 5000, 5040, 0.0f, 0.0f, 0, 0, 0.0, 0.1f, 0.0f },
                       BlockSizeCase{ "fades without loop", 0, 0, 0.02f, 0.05f, 0, 0, 0.0, 0.1f, 0.0f },
                       BlockSizeCase{ "LFO on pitch", 5000, 30077, 0.0f, 0.0f, 1, 0, 0.0, 0.1f, 0.0f },
                       BlockSizeCase{ "square LFO on pan", 5000, 30077, 0.0f, 0.0f, 2, 2, 0.0, 0.3f, 0.0f },
                       BlockSizeCase{ "sine LFO on pan", 5000, 30077, 0.0f, 0.0f, 2, 0, 0.0, 0.3f, 1.0e-5f },
                       BlockSizeCase{ "short notes with LFO", 0, 0, 0.0f, 0.0f, 1, 1, 0.0, 0.0f, 0.0f }),
    [] (const auto& testInfo)
    {
        // The capitals L, F and O are kept here because the case names use them: "LFO on pitch"
        // becomes LFO_on_pitch.
        auto name = juce::String (testInfo.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyzLFO ");
        return name.replaceCharacter (' ', '_').toStdString();
    });
