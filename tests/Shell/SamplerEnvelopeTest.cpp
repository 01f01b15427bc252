/*
 * Holds the envelope and the voice to exact equality, with no tolerance. Each envelope script is
 * played through juce::ADSR one sample at a time and through SamplerEnvelope in runs, and the two
 * lists of values are then compared entry by entry. For that to work both renderers must apply the
 * script's events in the same order within a sample and store the same pairs. The voice is
 * compared with itself: one 6000-sample render against the same notes cut into smaller blocks.
 */
#include "SamplerEnvelope.h"
#include "SimpleSamplerSound.h"
#include "SimpleSamplerVoice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
/** One step of a script both envelopes follow: parameters at every block, as the voice sets them. */
struct EnvelopeCase
{
    const char* what;
    juce::ADSR::Parameters start;
    // Parameters are handed over at multiples of this length, so a change waits for the next one:
    // changeAt 600 with blocks of 128 takes effect at sample 640.
    int block;
    int noteOffAt; // -1: held throughout
    int changeAt;  // -1: no change
    juce::ADSR::Parameters changed;
    int retriggerAt; // -1: one note only
    int total;
};

// The reference. Each sample adds two entries, the value and then whether the envelope is still
// active after it, so the result has 2 * total entries. Parameters come before noteOn and noteOff
// in a sample.
std::vector<float> renderJuceAdsr (const EnvelopeCase& c, double rate)
{
    juce::ADSR adsr;
    adsr.setSampleRate (rate);
    adsr.setParameters (c.start);
    std::vector<float> values;
    auto parameters = c.start;

    for (int n = 0; n < c.total; ++n)
    {
        if (n == c.changeAt)
            parameters = c.changed;
        if (n % c.block == 0)
            adsr.setParameters (parameters);
        if (n == 0 || n == c.retriggerAt)
            adsr.noteOn();
        if (n == c.noteOffAt)
            adsr.noteOff();
        values.push_back (adsr.getNextSample());
        values.push_back (adsr.isActive() ? 1.0f : 0.0f);
    }
    return values;
}

std::vector<float> renderSamplerEnvelope (const EnvelopeCase& c, double rate)
{
    SamplerEnvelope envelope;
    envelope.setSampleRate (rate);
    envelope.setParameters (c.start);
    std::vector<float> values;
    auto parameters = c.start;

    // The script's events cut the blocks into runs, each rendered in one call.
    for (int n = 0; n < c.total;)
    {
        if (n == c.changeAt)
            parameters = c.changed;
        if (n % c.block == 0)
            envelope.setParameters (parameters);
        if (n == 0 || n == c.retriggerAt)
            envelope.noteOn();
        if (n == c.noteOffAt)
            envelope.noteOff();

        // A run ends at the next block border or at the first event before it: with blocks of 512,
        // the run from 1536 would reach 2048 but stops at a note-off at 2000. An event of -1 is
        // not above n and drops out. Runs are no longer than a block, so a block must fit the 512
        // values of the buffer.
        int end = (n / c.block + 1) * c.block;
        for (const int event : { c.changeAt, c.noteOffAt, c.retriggerAt, c.total })
            if (event > n && event < end)
                end = event;

        float run[512];
        const int wanted = end - n;
        const int written = envelope.render (run, wanted);
        EXPECT_LE (written, wanted) << c.what;

        for (int k = 0; k < written; ++k)
        {
            values.push_back (run[k]);
            // The state can be asked just once, after the run. Samples before the last one written
            // were active, since others followed them; the last one takes the state itself.
            values.push_back (envelope.isActive() || k + 1 < written ? 1.0f : 0.0f);
        }

        // Once ended the envelope stays at 0 until the next note.
        for (int k = written; k < wanted; ++k)
        {
            // Starts at -1 so that a call which reports a sample without writing it is noticed.
            float idle = -1.0f;
            EXPECT_EQ (envelope.render (&idle, 1), 1) << c.what;
            values.push_back (idle);
            values.push_back (envelope.isActive() ? 1.0f : 0.0f);
        }
        n = end;
    }
    return values;
}
} // namespace

TEST (SamplerEnvelope, GivesTheValuesOfTheLinearAdsrWhateverTheStagesAndTheirChanges)
{
    using P = juce::ADSR::Parameters;
    // The arguments of P are attack, decay, sustain level and release, with times in seconds. At
    // 48 kHz the first case rises for about 480 samples, decays for 960, holds 0.6 until 2000 and
    // falls for 1440, so it ends near 3440, within its 4000.
    const EnvelopeCase cases[] = {
        { "all stages", P (0.01f, 0.02f, 0.6f, 0.03f), 512, 2000, -1, {}, -1, 4000 },
        { "no times, held", P (0.0f, 0.0f, 1.0f, 0.0f), 128, -1, -1, {}, -1, 700 },
        { "no release ends at once", P (0.0f, 0.0f, 1.0f, 0.0f), 64, 100, -1, {}, -1, 300 },
        { "released in the attack", P (0.05f, 0.1f, 0.5f, 0.01f), 100, 777, -1, {}, -1, 2500 },
        { "decay to silence stays on", P (0.001f, 0.01f, 0.0f, 0.01f), 256, -1, -1, {}, -1, 1500 },
        { "release at the next block takes the sustain's rate",
          P (0.0f, 0.0f, 0.4f, 0.02f),
          300,
          150,
          -1,
          {},
          -1,
          2500 },
        { "sustain moved while held", P (0.001f, 0.001f, 0.8f, 0.01f), 128, 1500, 600,
          P (0.001f, 0.001f, 0.3f, 0.01f), -1, 3000 },
        { "attack cut to 0 while rising", P (0.1f, 0.0f, 1.0f, 0.01f), 50, -1, 120,
          P (0.0f, 0.0f, 1.0f, 0.01f), -1, 400 },
        { "release cut to 0 while falling", P (0.0f, 0.0f, 0.5f, 0.5f), 64, 100, 300,
          P (0.0f, 0.0f, 0.5f, 0.0f), -1, 600 },
        { "retriggered while releasing", P (0.01f, 0.01f, 0.7f, 0.05f), 97, 1000, -1, {}, 1700, 4000 },
        { "single-sample blocks", P (0.0005f, 0.0005f, 0.5f, 0.0005f), 1, 90, -1, {}, -1, 200 },
    };

    for (const auto& c : cases)
    {
        const auto expected = renderJuceAdsr (c, 48000.0);
        const auto actual = renderSamplerEnvelope (c, 48000.0);
        ASSERT_EQ (actual.size(), expected.size()) << c.what;

        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ (actual[i], expected[i]) << c.what << ", value " << i / 2 << (i % 2 ? " (active)" : "");
    }
}

TEST (SimpleSamplerVoice, RendersTheSameInBlocksOfAnySize)
{
    // A glide and a pitch bend running across the block and chunk borders, a loop that reaches the
    // last stored frame, stereo and mono outputs.
    juce::AudioBuffer<float> audio (2, 3000);
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        audio.setSample (0, i, (float) std::sin (i * 0.05));
        audio.setSample (1, i, (float) std::cos (i * 0.031));
    }

    juce::BigInteger notes;
    notes.setRange (0, 128, true);

    const auto render = [&] (int channels, std::initializer_list<int> blockSizes)
    {
        // The voice is given the addresses of these values, so they are declared before the
        // synthesiser, which owns the voice, and outlive it.
        std::atomic<float> attack{ 0.002f }, decay{ 0.004f }, sustain{ 0.7f }, release{ 0.05f };
        juce::Synthesiser synth;
        auto* voice = new SimpleSamplerVoice ({ &attack, &decay, &sustain, &release });
        synth.addVoice (voice);
        auto* sound = new SimpleSamplerSound ("split", audio, 44100.0, notes, 60);
        sound->setLoop (false, 500, 0, 0.0f);
        sound->setPan (-0.3f);
        synth.addSound (sound);
        synth.setCurrentPlaybackSampleRate (48000.0);
        synth.noteOn (1, 79, 0.9f);
        voice->pitchWheelMoved (11000);
        voice->glideToNote (55, 0.9f, sound, 11000, 0.01f, false);

        juce::AudioBuffer<float> out (channels, 6000);
        out.clear();
        int done = 0;
        // The last size repeats until the output is full, and the final block is shortened to fit.
        // With { 1, 3, 127, 128, 129 } the first four make 259 samples, then come 44 blocks of 129
        // and one of 65.
        for (auto size = blockSizes.begin(); done < out.getNumSamples();)
        {
            const int length = juce::jmin (*size, out.getNumSamples() - done);
            voice->renderNextBlock (out, done, length);
            done += length;
            if (std::next (size) != blockSizes.end())
                ++size;
        }
        return out;
    };

    for (const int channels : { 2, 1 })
    {
        const auto whole = render (channels, { 6000 });
        // Two silent renders would also be equal, so the reference must contain sound.
        ASSERT_GT (whole.getMagnitude (0, 0, 6000), 0.1f);

        for (const auto& split : { render (channels, { 1, 3, 127, 128, 129 }), render (channels, { 512 }),
                                   render (channels, { 37, 256, 5 }) })
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < 6000; ++i)
                    ASSERT_EQ (split.getSample (ch, i), whole.getSample (ch, i))
                        << channels << " channels, channel " << ch << ", sample " << i;
    }
}
