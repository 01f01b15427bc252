/*
 * Plays notes on a single KavrinoSynthVoice and checks pitch, level, envelope state and the moment
 * the voice becomes free. The fixture puts the voice and its sound into a juce::Synthesiser, which
 * starts and stops notes, while render asks the voice itself for audio. Envelope times only pass
 * while audio is rendered, so a test must render between note events to reach a later stage.
 */
#include "RenderHelpers.h"

#include <Engine/DadiSynthVoice.h>
#include <Engine/KavrinoSynthVoice.h>

#include <gtest/gtest.h>

namespace
{
constexpr double rate = 48000.0;

class KavrinoSynthVoiceTest : public ::testing::Test
{
protected:
    KavrinoSynthVoiceTest()
    {
        // The synth takes ownership in addVoice; the raw pointer stays valid as long as the
        // fixture's synth.
        voice = new KavrinoSynthVoice();
        synth.addVoice (voice);
        synth.addSound (new KavrinoSynthSound());
        synth.setCurrentPlaybackSampleRate (rate);

        EnvelopeParameters envelope;
        envelope.attack = 0.01f;
        envelope.decay = 0.01f;
        // Full sustain leaves the decay nothing to fall to, so a held note stays at level 1 after
        // the 480 samples of attack.
        envelope.sustain = 1.0f;
        envelope.release = 0.1f;
        voice->getEnvelope().setParameters (envelope);
    }

    // Renders in blocks of at most 512, the last one shorter: 1000 samples become 512 and 488. The
    // buffer is cleared first because a JUCE voice adds to what is already there.
    juce::AudioBuffer<float> render (int numSamples, int numChannels = 2)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        buffer.clear();
        for (int start = 0; start < numSamples; start += 512)
            voice->renderNextBlock (buffer, start, juce::jmin (512, numSamples - start));
        return buffer;
    }

    juce::Synthesiser synth;
    KavrinoSynthVoice* voice = nullptr;
};
} // namespace

TEST_F (KavrinoSynthVoiceTest, PlaysTheNoteOnEveryChannel)
{
    EXPECT_EQ (voice->getOscillator().getSampleRate(), rate);
    EXPECT_EQ (voice->getEnvelope().getSampleRate(), rate);

    for (const auto waveform : { 0, 1, 2, 3 })
    {
        SCOPED_TRACE (waveform);
        voice->getOscillator().setWaveform (waveform);
        synth.noteOn (1, 69, 0.8f);
        const auto out = render (48000, 3);
        EXPECT_NEAR (RenderHelpers::estimateFrequency (out.getReadPointer (0), 48000, rate), 440.0, 0.5);
        // The expected peak is half the velocity, here 0.4. The first 4800 samples are left out so
        // that the attack cannot influence the result.
        EXPECT_NEAR (out.getMagnitude (0, 4800, 43200), 0.5f * 0.8f, 0.02f);
        for (int c = 1; c < 3; ++c)
            for (int i = 0; i < 48000; i += 101)
                ASSERT_EQ (out.getSample (c, i), out.getSample (0, i));
        // Stopping without a tail frees the voice, so the next waveform starts from an idle one.
        synth.noteOff (1, 69, 1.0f, false);
    }
}

TEST_F (KavrinoSynthVoiceTest, ReleaseFreesTheVoice)
{
    synth.noteOn (1, 60, 1.0f);
    render (4800);
    synth.noteOff (1, 60, 1.0f, true);
    EXPECT_EQ (voice->getEnvelope().getState(), VoiceEnvelope::release);
    EXPECT_TRUE (voice->isVoiceActive());

    // The release lasts 0.1 s, or 4800 samples, and 9600 are rendered. The silent window starts at
    // 4900, which leaves 100 samples of margin.
    const auto out = render (9600);
    EXPECT_FALSE (voice->isVoiceActive());
    EXPECT_EQ (out.getMagnitude (0, 4900, 4700), 0.0f); // the 0.1 s release is over
    EXPECT_GT (out.getMagnitude (0, 0, 480), 0.3f);
}

TEST_F (KavrinoSynthVoiceTest, NoteOffWithoutTailStopsAtOnce)
{
    synth.noteOn (1, 60, 1.0f);
    render (4800);
    synth.noteOff (1, 60, 1.0f, false);
    EXPECT_FALSE (voice->isVoiceActive());
    EXPECT_EQ (voice->getEnvelope().getState(), VoiceEnvelope::idle);
    EXPECT_EQ (voice->getEnvelope().getOutput(), 0.0);
    EXPECT_EQ (render (512).getMagnitude (0, 512), 0.0f);
}

TEST_F (KavrinoSynthVoiceTest, RetriggerAttacksFromThePresentLevel)
{
    synth.noteOn (1, 60, 1.0f);
    render (4800);
    synth.noteOff (1, 60, 1.0f, true);
    // 1000 of the 4800 release samples put the level strictly between 0 and 1. At either end, an
    // attack from the present level could not be told from one that starts at a fixed level.
    render (1000);
    const auto level = voice->getEnvelope().getOutput();
    ASSERT_GT (level, 0.0);
    ASSERT_LT (level, 1.0);

    // Called on the voice directly, since the synth would first stop a busy voice without a tail
    // and so reset the level this test is about. 8192 is the centred pitch wheel.
    voice->startNote (64, 1.0f, nullptr, 8192);
    EXPECT_EQ (voice->getEnvelope().getState(), VoiceEnvelope::attack);
    EXPECT_EQ (voice->getEnvelope().getOutput(), level);
    EXPECT_EQ (voice->getNote(), 64);
    EXPECT_EQ (voice->getOscillator().getPhase(), 0.0);
    // Five semitones below A at 440 Hz: 440 x 2^(-5/12) = 329.63.
    EXPECT_NEAR (voice->getOscillator().getFrequency(), 329.63, 0.01);
}

TEST_F (KavrinoSynthVoiceTest, PlaysOnlyItsOwnSound)
{
    KavrinoSynthSound own;
    DadiSynthSound other;
    EXPECT_TRUE (voice->canPlaySound (&own));
    EXPECT_FALSE (voice->canPlaySound (&other));
    EXPECT_TRUE (own.appliesToNote (0) && own.appliesToNote (127) && own.appliesToChannel (16));

    // The check runs both ways, so neither voice type can pick up the other's sound.
    DadiSynthVoice synthVoice;
    EXPECT_TRUE (synthVoice.canPlaySound (&other));
    EXPECT_FALSE (synthVoice.canPlaySound (&own));
}

TEST_F (KavrinoSynthVoiceTest, ZeroRateKeepsThePreviousOne)
{
    voice->setCurrentPlaybackSampleRate (0.0);
    EXPECT_EQ (voice->getOscillator().getSampleRate(), rate);
    EXPECT_EQ (voice->getEnvelope().getSampleRate(), rate);
    // The highest key gives the largest phase step. A division by the zero rate would show up as
    // infinite or NaN samples.
    synth.noteOn (1, 127, 1.0f);
    const auto out = render (2000);
    for (int i = 0; i < 2000; ++i)
        ASSERT_TRUE (std::isfinite (out.getSample (0, i)));
}
