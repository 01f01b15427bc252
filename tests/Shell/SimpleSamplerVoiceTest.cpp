/*
 * Tests how a sampler sound stores audio and how a voice plays it through JUCE's synthesiser
 * classes. A sound copies a file or buffer into two channels with four extra frames at the end and
 * keeps the loop within them. A voice steps through those frames at a ratio set by note, root and
 * sample rates, then applies bend, glide, envelope, velocity, gain and pan. Many tests use
 * constant or index-valued audio, so an output sample directly shows the level or the frame being
 * read. VoiceFixture starts notes through the synthesiser but renders the voice directly.
 */
#include "SimpleSamplerVoice.h"
#include "SimpleSamplerSound.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
juce::BigInteger allNotes()
{
    juce::BigInteger notes;
    notes.setRange (0, 128, true);
    return notes;
}

juce::AudioBuffer<float> makeSamplerBuffer (int channels, int frames, std::function<float (int, int)> value)
{
    juce::AudioBuffer<float> buffer (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (c, i, value (c, i));
    return buffer;
}

// The writer is destroyed on return, which completes the WAV header before openReader opens the
// file. 32 bits per sample keep rounding within the 1e-6 the tests allow.
juce::File writeWav (const juce::String& name, const juce::AudioBuffer<float>& audio, double rate)
{
    auto file = TestSupport::testHome().getChildFile ("voice-fixtures").getChildFile (name);
    file.getParentDirectory().createDirectory();
    // A FileOutputStream continues at the end of an existing file, so what an earlier run left
    // behind has to go first.
    file.deleteFile();

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
        new juce::FileOutputStream (file), rate, (unsigned int) audio.getNumChannels(), 32, {}, 0));
    EXPECT_NE (writer, nullptr);
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    return file;
}

// Gives null when no registered format accepts the file, so callers check before use. The reader
// doesn't need the manager after it has been created.
std::unique_ptr<juce::AudioFormatReader> openReader (const juce::File& file)
{
    juce::AudioFormatManager manager;
    manager.registerBasicFormats();
    return std::unique_ptr<juce::AudioFormatReader> (manager.createReaderFor (file));
}

/** A synthesiser with one sample voice and one sound, driven through its own note handling. */
struct VoiceFixture
{
    // Declared before synth so that they are destroyed after it: the voice, owned by synth, is
    // given pointers to these values. The defaults make a flat envelope at full level, which
    // leaves sample values unscaled.
    std::atomic<float> attack{ 0.0f }, decay{ 0.0f }, sustain{ 1.0f }, release{ 0.0f };
    juce::Synthesiser synth;
    // Not owned here. The synthesiser deletes its voices and holds a counted reference to its
    // sounds, so both pointers are valid as long as synth is.
    SimpleSamplerVoice* voice = nullptr;
    SimpleSamplerSound* sound = nullptr;

    VoiceFixture (const juce::AudioBuffer<float>& audio, double sourceRate, double outputRate, int root = 60)
    {
        voice = new SimpleSamplerVoice ({ &attack, &decay, &sustain, &release });
        synth.addVoice (voice);
        sound = new SimpleSamplerSound ("test", audio, sourceRate, allNotes(), root);
        synth.addSound (sound);
        // Has to come before the first note, because a change of rate makes the synthesiser stop
        // all notes.
        synth.setCurrentPlaybackSampleRate (outputRate);
    }

    // One call is one block for the voice, which matters for values it picks up per block. The
    // buffer starts cleared because voices add to what is already there.
    juce::AudioBuffer<float> render (int numSamples, int channels = 2)
    {
        juce::AudioBuffer<float> out (channels, numSamples);
        out.clear();
        voice->renderNextBlock (out, 0, numSamples);
        return out;
    }
};

/** Mean period of a signal from its rising zero crossings, interpolated between samples. */
double measurePeriod (const float* data, int numSamples)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;

    for (int i = 1; i < numSamples; ++i)
    {
        if (data[i - 1] < 0.0f && data[i] >= 0.0f)
        {
            // Places the crossing on the straight line between two samples. With -0.25 at i - 1
            // and 0.75 at i it gives -0.25 / -1 = 0.25, a quarter of a sample past i - 1.
            const double t = (i - 1) + data[i - 1] / (double) (data[i - 1] - data[i]);
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    }

    // n crossings enclose n - 1 periods. Averaging over the whole span keeps the error of a single
    // crossing small.
    return crossings > 1 ? (last - first) / (crossings - 1) : 0.0;
}
} // namespace

//==============================================================================
TEST (SimpleSamplerSound, MonoFileFillsBothChannelsWithFourTrailingFrames)
{
    // A ramp gives each frame its own value, so a shift by one frame would exceed the tolerance.
    const auto audio = makeSamplerBuffer (1, 500, [] (int, int i) { return 0.001f * (float) (i + 1); });
    auto reader = openReader (writeWav ("mono.wav", audio, 1000.0));
    ASSERT_NE (reader, nullptr);

    SimpleSamplerSound sound ("mono", *reader, allNotes(), 60, 0.0, 0.0, 30.0);
    const auto& data = *sound.getAudioData();

    ASSERT_EQ (data.getNumChannels(), 2);
    ASSERT_EQ (data.getNumSamples(), 504);
    EXPECT_DOUBLE_EQ (sound.getSourceSampleRate(), 1000.0);
    for (int i = 0; i < 500; ++i)
    {
        EXPECT_NEAR (data.getSample (0, i), audio.getSample (0, i), 1e-6f);
        EXPECT_NEAR (data.getSample (1, i), audio.getSample (0, i), 1e-6f);
    }
    for (int i = 500; i < 504; ++i)
        EXPECT_EQ (data.getSample (0, i), 0.0f); // past the end of the file
}

TEST (SimpleSamplerSound, LongFileIsCutAtMaximumLengthAndKeepsRealAudioAfterTheCut)
{
    // 31 s at 1 kHz: cut at 30 s = 30000 frames; the four frames after hold the file's audio.
    const auto audio = makeSamplerBuffer (
        2, 31000, [] (int c, int i) { return (c == 0 ? 1.0f : -1.0f) * (float) (i % 1000 + 1) / 2000.0f; });
    auto reader = openReader (writeWav ("long.wav", audio, 1000.0));
    ASSERT_NE (reader, nullptr);

    SimpleSamplerSound sound ("long", *reader, allNotes(), 60, 0.0, 0.0, 30.0);
    const auto& data = *sound.getAudioData();

    ASSERT_EQ (data.getNumSamples(), 30004);
    // Covers two frames before the cut and the four after it. The pattern restarts at 30000,
    // falling from 0.5 to 0.0005, so zeros or a repeated last frame would both fail here.
    for (int i = 29998; i < 30004; ++i)
    {
        EXPECT_NEAR (data.getSample (0, i), audio.getSample (0, i), 1e-6f) << i;
        EXPECT_NEAR (data.getSample (1, i), audio.getSample (1, i), 1e-6f) << i;
    }
}

// An empty file gets no trailing frames either. Any loop request on it ends up disabled with both
// ends at 0, as there is no frame to loop.
TEST (SimpleSamplerSound, EmptyFileGivesEmptyBufferThatVoicesSkip)
{
    juce::AudioBuffer<float> none (1, 0);
    auto reader = openReader (writeWav ("empty.wav", none, 44100.0));
    ASSERT_NE (reader, nullptr);

    auto* sound = new SimpleSamplerSound ("empty", *reader, allNotes(), 60, 0.0, 0.0, 30.0);
    EXPECT_EQ (sound->getAudioData()->getNumSamples(), 0);

    sound->setLoop (false, 5, 10, 0.0f);
    EXPECT_TRUE (sound->isLoopDisabled());
    EXPECT_EQ (sound->getLoopStart(), 0);
    EXPECT_EQ (sound->getLoopEnd(), 0);

    juce::Synthesiser synth;
    auto* voice = new SimpleSamplerVoice();
    synth.addVoice (voice);
    synth.addSound (sound);
    synth.noteOn (1, 60, 1.0f);
    // The note is accepted and takes the voice; it is the first render that finds nothing to play
    // and frees it without output.
    ASSERT_TRUE (voice->isVoiceActive());

    juce::AudioBuffer<float> out (2, 64);
    out.clear();
    voice->renderNextBlock (out, 0, 64);
    EXPECT_FALSE (voice->isVoiceActive());
    EXPECT_EQ (out.getMagnitude (0, 64), 0.0f);
}

TEST (SimpleSamplerSound, BufferConstructionPadsShortAndMonoSources)
{
    // One frame is brought up to the minimum of two before the four trailing frames are added,
    // hence six in total. The rate of 0 can't be used for a pitch ratio and is replaced by 44100.
    const auto mono = makeSamplerBuffer (1, 1, [] (int, int) { return 0.5f; });
    SimpleSamplerSound sound ("short", mono, 0.0, allNotes(), 60);
    const auto& data = *sound.getAudioData();

    EXPECT_DOUBLE_EQ (sound.getSourceSampleRate(), 44100.0);
    ASSERT_EQ (data.getNumSamples(), 2 + 4);
    EXPECT_EQ (data.getSample (0, 0), 0.5f);
    EXPECT_EQ (data.getSample (1, 0), 0.5f);
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ (data.getSample (0, i), 0.0f);

    // Channels hold 1, 2 and 3, so the checks show that the first two are kept in order and not
    // mixed with the third.
    const auto stereo = makeSamplerBuffer (3, 10, [] (int c, int) { return (float) c + 1.0f; });
    SimpleSamplerSound wide ("wide", stereo, 48000.0, allNotes(), 60);
    EXPECT_EQ (wide.getAudioData()->getSample (0, 3), 1.0f);
    EXPECT_EQ (wide.getAudioData()->getSample (1, 3), 2.0f);
}

TEST (SimpleSamplerSound, AnswersOnlyItsNotesOnEveryChannel)
{
    juce::BigInteger notes;
    // The second argument is a count, so this sets notes 60 to 64.
    notes.setRange (60, 5, true);
    SimpleSamplerSound sound ("range", makeSamplerBuffer (1, 10, [] (int, int) { return 0.0f; }), 44100.0,
                              notes, 60);

    EXPECT_FALSE (sound.appliesToNote (59));
    EXPECT_TRUE (sound.appliesToNote (60));
    EXPECT_TRUE (sound.appliesToNote (64));
    EXPECT_FALSE (sound.appliesToNote (65));
    EXPECT_FALSE (sound.appliesToNote (-1));
    EXPECT_TRUE (sound.appliesToChannel (16));
}

TEST (SimpleSamplerSound, SetLoopKeepsTheLoopInsideTheStoredFrames)
{
    // 96 frames + 4 = F = 100.
    SimpleSamplerSound sound ("loop", makeSamplerBuffer (1, 96, [] (int, int) { return 0.0f; }), 44100.0,
                              allNotes(), 60);

    struct Case
    {
        bool disabled;
        // The end is exclusive: a loop from 10 to 11 plays frame 10 alone, and 100 means up to the
        // last stored frame.
        int start, end;
        int expectedStart, expectedEnd;
    };
    const Case cases[] = {
        { false, 10, 50, 10, 50 },
        { false, -5, 0, 0, 100 }, // end below 1: up to the end of the stored frames
        { true, 10, 10, 10, 11 }, // end not above the start: start + 1
        { false, 10, 5, 10, 11 },
        { false, 10, 5000, 10, 100 },
        { false, 500, 3, 99, 100 }, // start past the end: last frame
    };

    for (const auto& c : cases)
    {
        // The loop is set again and again on the same sound, so each result must depend on its
        // arguments alone. The negative fade is raised to 0.
        sound.setLoop (c.disabled, c.start, c.end, -1.0f);
        EXPECT_EQ (sound.isLoopDisabled(), c.disabled);
        EXPECT_EQ (sound.getLoopStart(), c.expectedStart) << c.start << " " << c.end;
        EXPECT_EQ (sound.getLoopEnd(), c.expectedEnd) << c.start << " " << c.end;
        EXPECT_EQ (sound.getLoopFade(), 0.0f);
    }
}

//==============================================================================
TEST (SimpleSamplerVoice, PlaysAtTheRatioOfNoteRootAndRates)
{
    // 44.1 kHz sample, root 60, note 72 on a 48 kHz host: 2 * 44100 / 48000 frames per sample.
    VoiceFixture f (makeSamplerBuffer (1, 10000, [] (int, int) { return 0.1f; }), 44100.0, 48000.0);
    f.synth.noteOn (1, 72, 1.0f);

    // An octave above the root doubles the speed: 2 * 0.91875 = 1.8375.
    EXPECT_DOUBLE_EQ (f.voice->getTargetPitchRatio(), 1.8375);
    f.render (1);
    EXPECT_NEAR (f.voice->getSourceSamplePosition(), 1.8375, 1e-12);
    // Together with the first render this makes 100 samples, so the position is 100 * 1.8375 =
    // 183.75. Splitting the render shows that the position carries over between blocks.
    f.render (99);
    EXPECT_NEAR (f.voice->getSourceSamplePosition(), 183.75, 1e-9);
}

// Measures the pitch in the output itself, independently of the ratio the voice reports.
TEST (SimpleSamplerVoice, RenderedSinePeriodFollowsTheNote)
{
    // 441 Hz at 44.1 kHz = a period of 100 frames at the root note.
    const auto sine = makeSamplerBuffer (
        1, 44100,
        [] (int, int i) { return (float) std::sin (juce::MathConstants<double>::twoPi * i / 100.0); });

    struct Case
    {
        int note;
        double outputRate;
    };
    for (const auto c :
         { Case{ 60, 44100.0 }, Case{ 67, 44100.0 }, Case{ 48, 48000.0 }, Case{ 73, 96000.0 } })
    {
        VoiceFixture f (sine, 44100.0, c.outputRate);
        f.synth.noteOn (1, c.note, 1.0f);
        // The fastest case, note 67, uses about 1.5 * 8192 = 12300 of the 44100 frames, so the
        // sound doesn't run out while it is measured.
        const auto out = f.render (8192);

        const double expectedHz = 441.0 * std::pow (2.0, (c.note - 60) / 12.0);
        const double period = measurePeriod (out.getReadPointer (0), 8192);
        ASSERT_GT (period, 0.0);
        // The 0.2 % tolerance is far finer than a semitone, which is about 6 %. Note 48 should
        // give 220.5 Hz, a period of about 217.7 samples at 48 kHz.
        EXPECT_NEAR (c.outputRate / period, expectedHz, expectedHz * 0.002) << "note " << c.note;
    }
}

TEST (SimpleSamplerVoice, PitchWheelBendsByTheRangeAndTheRangeIsClamped)
{
    VoiceFixture f (makeSamplerBuffer (1, 100000, [] (int, int) { return 0.1f; }), 48000.0, 48000.0);
    f.synth.noteOn (1, 60, 1.0f);
    f.voice->pitchWheelMoved (16383);
    f.render (100);
    // The wheel's centre is 8192, so its top value gives 8191 / 8192, just under a full bend of
    // the default two semitones. After 100 samples the position is 100 times that ratio.
    EXPECT_NEAR (f.voice->getSourceSamplePosition(), 100.0 * std::pow (2.0, 2.0 * 8191.0 / 8192.0 / 12.0),
                 1e-9);

    // The bottom of the wheel reaches exactly -1, while +1 needs a value beyond the wheel's range,
    // which is then limited.
    f.voice->pitchWheelMoved (0);
    EXPECT_FLOAT_EQ (f.voice->getPitchBend(), -1.0f);
    f.voice->pitchWheelMoved (1 << 20);
    EXPECT_FLOAT_EQ (f.voice->getPitchBend(), 1.0f);

    // Ranges outside 0 to the class maximum are limited rather than refused.
    f.voice->setPitchBendRange (1000);
    EXPECT_EQ (f.voice->getPitchBendRange(), SimpleSamplerVoice::maxPitchBendRangeSemitones);
    f.voice->setPitchBendRange (-4);
    EXPECT_EQ (f.voice->getPitchBendRange(), 0);
}

// Pan only lowers the side it moves away from: at 0.5 the left side is multiplied by 1 - 0.5 and
// the right keeps its level. Values beyond -1 or 1 act like the ends.
TEST (SimpleSamplerVoice, PanIsABalanceWithoutCentreBoost)
{
    struct Case
    {
        float pan, left, right;
    };
    for (const auto c : { Case{ 0.0f, 0.5f, 0.5f }, Case{ -1.0f, 0.5f, 0.0f }, Case{ 1.0f, 0.0f, 0.5f },
                          Case{ 0.5f, 0.25f, 0.5f }, Case{ -7.0f, 0.5f, 0.0f } })
    {
        VoiceFixture f (makeSamplerBuffer (2, 1000, [] (int, int) { return 0.5f; }), 48000.0, 48000.0);
        f.sound->setPan (c.pan);
        f.synth.noteOn (1, 60, 1.0f);
        const auto out = f.render (10);
        EXPECT_FLOAT_EQ (out.getSample (0, 5), c.left) << c.pan;
        EXPECT_FLOAT_EQ (out.getSample (1, 5), c.right) << c.pan;
    }

    // Gain and velocity scale; one output channel takes the mean of both sides.
    VoiceFixture f (makeSamplerBuffer (2, 1000, [] (int c, int) { return c == 0 ? 0.4f : 0.2f; }), 48000.0,
                    48000.0);
    // Gain 2 and velocity 0.5 cancel to 1, leaving the mean of 0.4 and 0.2, which is 0.3.
    f.sound->setGain (2.0f);
    f.synth.noteOn (1, 60, 0.5f);
    const auto mono = f.render (10, 1);
    EXPECT_FLOAT_EQ (mono.getSample (0, 5), (0.4f + 0.2f) * 0.5f);
}

TEST (SimpleSamplerVoice, EnvelopeFollowsTheSharedValues)
{
    // 1 kHz output: 10 ms is 10 samples.
    VoiceFixture f (makeSamplerBuffer (1, 100000, [] (int, int) { return 1.0f; }), 1000.0, 1000.0);
    f.attack = 0.01f;
    f.decay = 0.01f;
    f.sustain = 0.5f;
    f.release = 0.01f;

    f.synth.noteOn (1, 60, 1.0f);
    auto out = f.render (40);
    // The first sample is already one step up, at 0.1, and the tenth reaches 1.0.
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR (out.getSample (0, i), 0.1f * (float) (i + 1), 1e-5f) << i;
    // Decay covers 1.0 to 0.5 in ten steps of 0.05, so sample 10 is 0.95 and sample 19 is 0.5.
    for (int i = 10; i < 20; ++i)
        EXPECT_NEAR (out.getSample (0, i), 1.0f - 0.05f * (float) (i - 9), 1e-5f) << i;
    EXPECT_FLOAT_EQ (out.getSample (0, 39), 0.5f);

    // A changed value reaches the sounding voice at the next block.
    f.sustain = 0.25f;
    out = f.render (1);
    EXPECT_FLOAT_EQ (out.getSample (0, 0), 0.25f);

    f.synth.noteOff (1, 60, 1.0f, true);
    out = f.render (20);
    // Release starts from the current level and not from 1: 0.25 falls by 0.025 per sample, so the
    // first is 0.225. It is over after ten samples, well inside this block.
    EXPECT_NEAR (out.getSample (0, 0), 0.225f, 1e-5f);
    EXPECT_FALSE (f.voice->isVoiceActive());
    EXPECT_EQ (out.getSample (0, 15), 0.0f);
}

// The shared values aren't trusted to be in range: times are kept from 0 to 20 seconds, sustain is
// capped at 1, and NaN becomes 0.
TEST (SimpleSamplerVoice, EnvelopeValuesAreClamped)
{
    VoiceFixture f (makeSamplerBuffer (1, 100, [] (int, int) { return 1.0f; }), 1000.0, 1000.0);
    f.attack = -3.0f;
    f.decay = 100.0f;
    f.sustain = 7.0f;
    f.release = std::numeric_limits<float>::quiet_NaN();
    // Reads the values straight away, so no note or render is needed before looking at the
    // envelope.
    f.voice->refreshEnvelopeParameters();

    const auto p = f.voice->getEnvelope().getParameters();
    EXPECT_EQ (p.attack, 0.0f);
    EXPECT_EQ (p.decay, 20.0f);
    EXPECT_EQ (p.sustain, 1.0f);
    EXPECT_EQ (p.release, 0.0f);
}

TEST (SimpleSamplerVoice, StopWithoutTailOrWithZeroReleaseFreesTheVoice)
{
    VoiceFixture f (makeSamplerBuffer (1, 1000, [] (int, int) { return 1.0f; }), 1000.0, 1000.0);
    f.synth.noteOn (1, 60, 1.0f);
    f.render (5);
    // Without a tail the voice is free as soon as the call returns.
    f.voice->stopNote (0.0f, false);
    EXPECT_FALSE (f.voice->isVoiceActive());
    EXPECT_EQ (f.voice->getPlayingSound(), nullptr);

    f.synth.noteOn (1, 60, 1.0f);
    f.render (5);
    f.voice->stopNote (0.0f, true); // release 0
    // With a tail, even a zero release leaves the voice active until the next render, which
    // outputs silence and then frees it.
    EXPECT_TRUE (f.voice->isVoiceActive());
    const auto out = f.render (5);
    EXPECT_FALSE (f.voice->isVoiceActive());
    EXPECT_EQ (out.getSample (0, 0), 0.0f);
}

TEST (SimpleSamplerVoice, VoiceReusedWhileReleasingStartsItsAttackFromTheCurrentLevel)
{
    VoiceFixture f (makeSamplerBuffer (1, 100000, [] (int, int) { return 1.0f; }), 1000.0, 1000.0);
    f.attack = 0.01f;
    f.release = 0.1f;
    f.synth.noteOn (1, 60, 1.0f);
    f.render (20);
    f.voice->stopNote (0.0f, true);
    auto out = f.render (50);
    // Release takes 100 samples at this rate, so after 50 of them the level has halved.
    EXPECT_NEAR (out.getSample (0, 49), 0.5f, 1e-4f);

    // Goes to the voice directly because the synthesiser stops a busy voice without a tail before
    // reusing it, which would lose the level under test.
    f.voice->startNote (62, 1.0f, f.sound, 8192);
    out = f.render (2);
    // The attack adds 0.1 per sample to the remaining 0.5. Starting again from silence would give
    // 0.1 here and be heard as a click.
    EXPECT_NEAR (out.getSample (0, 0), 0.6f, 1e-4f);
    EXPECT_NEAR (out.getSample (0, 1), 0.7f, 1e-4f);
}

// No note-off is sent: a sound without a loop has to free its voice when it runs out of its 100 +
// 4 frames.
TEST (SimpleSamplerVoice, OneShotEndsAtTheLastStoredFrameWhileHeld)
{
    VoiceFixture f (makeSamplerBuffer (1, 100, [] (int, int) { return 1.0f; }), 1000.0, 1000.0);
    f.synth.noteOn (1, 60, 1.0f);
    const auto out = f.render (200);

    EXPECT_FALSE (f.voice->isVoiceActive());
    EXPECT_EQ (out.getSample (0, 102), 0.0f); // a trailing frame, silent
    EXPECT_EQ (out.getSample (0, 103), 0.0f);
    EXPECT_EQ (out.getSample (0, 150), 0.0f);
}

TEST (SimpleSamplerVoice, LoopingSoundPlaysUntilTheReleaseEnds)
{
    // The value of every frame is its index, so the output shows where the voice reads.
    VoiceFixture f (makeSamplerBuffer (1, 100, [] (int, int i) { return (float) i; }), 1000.0, 1000.0);
    // The first ten outputs are the lead-in, frames 0 to 9, which play once. After that the voice
    // stays in 10 to 19, as frame 20 is already outside.
    f.sound->setLoop (false, 10, 20, 0.0f);
    f.release = 0.05f;
    f.synth.noteOn (1, 60, 1.0f);

    auto out = f.render (1000);
    EXPECT_TRUE (f.voice->isVoiceActive());
    for (int i = 30; i < 1000; ++i)
    {
        EXPECT_GE (out.getSample (0, i), 10.0f);
        EXPECT_LT (out.getSample (0, i), 20.0f);
    }

    f.synth.noteOff (1, 60, 1.0f, true);
    // The release lasts 50 samples, so a block of 100 contains all of it and frees the voice even
    // though the loop could go on.
    f.render (100);
    EXPECT_FALSE (f.voice->isVoiceActive());
}

TEST (SimpleSamplerVoice, LoopReadsStayInsideTheBufferWhateverTheStep)
{
    // Steps far longer than the loop (a high note with the widest bend), a loop up to the end of
    // the stored frames, and a one-frame loop.
    struct Case
    {
        int loopStart, loopEnd, note;
    };
    for (const auto c : { Case{ 10, 12, 127 }, Case{ 0, 0, 120 }, Case{ 50, 51, 100 }, Case{ 90, 0, 127 } })
    {
        // Root 0 and a source rate six times the output rate make the steps extreme: note 127
        // moves more than 9000 frames per sample even before the bend. Going back by one loop
        // length per step would not be enough.
        VoiceFixture f (makeSamplerBuffer (2, 100, [] (int, int i) { return (float) i; }), 48000.0, 8000.0,
                        0);
        f.sound->setLoop (false, c.loopStart, c.loopEnd, 0.0f);
        f.voice->setPitchBendRange (1000);
        f.synth.noteOn (1, c.note, 1.0f);
        f.voice->pitchWheelMoved (16383);

        const auto out = f.render (4096);
        EXPECT_TRUE (f.voice->isVoiceActive()) << c.loopStart << "-" << c.loopEnd;

        // Where the loop stays inside the file's frames, every value read lies inside it.
        const bool insideFile = f.sound->getLoopEnd() <= 100;
        // Skips output 0, which reads frame 0 before the voice has entered the loop.
        for (int i = 1; i < 4096; ++i)
        {
            const float v = out.getSample (0, i);
            ASSERT_TRUE (std::isfinite (v));
            if (insideFile)
            {
                EXPECT_GE (v, (float) f.sound->getLoopStart() - 1e-3f);
                EXPECT_LE (v, (float) f.sound->getLoopEnd() + 1e-3f);
            }
        }

        const double pos = f.voice->getSourceSamplePosition();
        // The position is left within the half-open range from start to end after each block, so
        // the next block begins with a valid frame.
        EXPECT_GE (pos, f.sound->getLoopStart());
        EXPECT_LT (pos, f.sound->getLoopEnd());
    }
}

TEST (SimpleSamplerVoice, GlideMovesByAConstantFactorAndLandsOnTheTarget)
{
    VoiceFixture f (makeSamplerBuffer (1, 200000, [] (int, int) { return 0.1f; }), 48000.0, 48000.0);
    f.synth.noteOn (1, 60, 1.0f);
    // Moves the position away from 0, so the legato check below can tell keeping the place from
    // restarting.
    f.render (100);
    const double positionBefore = f.voice->getSourceSamplePosition();

    f.voice->glideToNote (72, 0.8f, f.sound, 8192, 0.25f, false);
    // 0.25 s * 48000 = 12000 samples.
    EXPECT_EQ (f.voice->getGlideSamplesRemaining(), 12000);
    EXPECT_DOUBLE_EQ (f.voice->getTargetPitchRatio(), 2.0);
    EXPECT_EQ (f.voice->getSourceSamplePosition(), positionBefore); // legato keeps its place

    f.render (3000);
    const double quarter = f.voice->getCurrentPitchRatio();
    f.render (3000);
    const double half = f.voice->getCurrentPitchRatio();
    EXPECT_NEAR (quarter, std::pow (2.0, 0.25), 1e-9);
    EXPECT_NEAR (half, std::sqrt (2.0), 1e-9);
    // A constant factor per sample means equal times give equal ratios: from 1 to the quarter
    // point and from there to half are both 2^0.25. A linear glide would give 1.25 and 1.5.
    EXPECT_NEAR (half / quarter, quarter, 1e-9);

    f.render (6000);
    EXPECT_EQ (f.voice->getGlideSamplesRemaining(), 0);
    // Compared exactly: the ratio is expected to be the target itself at the end, without the
    // rounding left by 12000 multiplications.
    EXPECT_EQ (f.voice->getCurrentPitchRatio(), 2.0);
}

TEST (SimpleSamplerVoice, GlideInProgressJumpsToItsEndAndRetriggerRestarts)
{
    VoiceFixture f (makeSamplerBuffer (1, 200000, [] (int, int) { return 0.1f; }), 48000.0, 48000.0);
    f.synth.noteOn (1, 60, 1.0f);
    f.voice->glideToNote (72, 1.0f, f.sound, 8192, 0.25f, false);
    f.render (100);

    // A new glide starts from the old target.
    f.voice->glideToNote (60, 1.0f, f.sound, 8192, 0.1f, false);
    // The first glide was only 100 of 12000 samples along, yet the ratio is already 2.0, since
    // that target is where the new one begins.
    EXPECT_EQ (f.voice->getCurrentPitchRatio(), 2.0);
    EXPECT_EQ (f.voice->getTargetPitchRatio(), 1.0);
    EXPECT_EQ (f.voice->getGlideSamplesRemaining(), 4800);

    // No glide time: the ratio jumps; retrigger restarts the sample and the wheel returns to 0.
    f.voice->pitchWheelMoved (0);
    f.render (100);
    f.voice->glideToNote (67, 1.0f, f.sound, 8192, 0.0f, true);
    EXPECT_EQ (f.voice->getGlideSamplesRemaining(), 0);
    EXPECT_DOUBLE_EQ (f.voice->getCurrentPitchRatio(), std::pow (2.0, 7.0 / 12.0));
    EXPECT_EQ (f.voice->getSourceSamplePosition(), 0.0);
    EXPECT_EQ (f.voice->getPitchBend(), 0.0f);

    // The same note again changes no ratio.
    f.voice->glideToNote (67, 1.0f, f.sound, 8192, 0.5f, false);
    // Even with 0.5 s requested no glide is started, because the ratio is already at its target.
    EXPECT_EQ (f.voice->getGlideSamplesRemaining(), 0);
}

TEST (SimpleSamplerVoice, IgnoresSoundsOfAnotherClass)
{
    struct OtherSound : juce::SynthesiserSound
    {
        bool appliesToNote (int) override { return true; }
        bool appliesToChannel (int) override { return true; }
    };

    // Used without a synthesiser, which would ask canPlaySound first. That way startNote and
    // glideToNote have to reject the foreign sound themselves.
    SimpleSamplerVoice voice;
    juce::SynthesiserSound::Ptr other (new OtherSound());
    EXPECT_FALSE (voice.canPlaySound (other.get()));

    voice.startNote (60, 1.0f, other.get(), 8192);
    voice.glideToNote (60, 1.0f, other.get(), 8192, 0.1f, true);
    EXPECT_EQ (voice.getPlayingSound(), nullptr);

    juce::AudioBuffer<float> out (2, 16);
    out.clear();
    // An idle voice has to leave the buffer untouched, as other voices may already have added to
    // it.
    voice.renderNextBlock (out, 0, 16);
    EXPECT_EQ (out.getMagnitude (0, 16), 0.0f);
}
