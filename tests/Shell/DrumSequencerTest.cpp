/*
 * Checks a 16-pad, 16-step drum sequencer and the synthesised drum sounds that stand in when no
 * preset sample covers the pads. Most tests prepare a processor, set cells and transport through
 * string control ids, then render blocks and compare the note-ons found in the MIDI buffer, with
 * times in samples, against computed positions. Others call the control handler or the clock
 * directly, inspect the synthesiser's sound list, or compare the drum synthesis with formulas
 * sample by sample. In timing tests play comes after prepare, because preparing renders blocks
 * whose hits are thrown away and would advance a running clock.
 */
#include "ExportedPluginProcessor.h"
#include "FallbackDrums.h"
#include "SimpleSamplerSound.h"

#include "Parameters/Identifiers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
// Gives the processor a position that carries a tempo and nothing else, so the timing under test
// can depend on no other host field. The bpm is read at each call, so a change takes effect the
// next time the processor asks.
struct TempoHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        return info;
    }
    double bpm = 120.0;
};

struct Hit
{
    juce::int64 time; // samples since the first block after play
    int note;
    bool operator== (const Hit& other) const { return time == other.time && note == other.note; }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Hit. A failed comparison then prints 38@6000 instead of raw bytes.
void PrintTo (const Hit& hit, std::ostream* os) { *os << hit.note << "@" << hit.time; }

/** A processor driven like a host: rate and block size set, a tempo from the play head, past its
    start-up mute. The note-ons the clock writes stay in the block's MIDI buffer. */
class DrumFixture : public testing::Test
{
protected:
    void SetUp() override { processor.setPlayHead (&head); }
    // Detaches the play head so the processor holds no pointer to it once the test body is over.
    void TearDown() override { processor.setPlayHead (nullptr); }

    void prepare (double rate, int newBlockSize, double bpm = 120.0)
    {
        blockSize = newBlockSize;
        head.bpm = bpm;
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
        // The hits of these blocks are discarded because render gets no list. Without this loop
        // the first block a test looks at could still fall into the mute.
        while (processor.getMuteSamplesRemaining() > 0)
            render();
    }

    // Runs one block from a silent buffer and an empty MIDI buffer, so whatever is found
    // afterwards was written by the processor. Positions inside the block become run-wide times by
    // adding blockStart: position 36 in a block starting at 128 gives 164.
    juce::AudioBuffer<float> render (std::vector<Hit>* hits = nullptr, juce::int64 blockStart = 0)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        for (const auto metadata : midi)
        {
            const auto message = metadata.getMessage();
            // Other messages, such as note-offs, are passed over; only note-ons count as hits.
            if (hits != nullptr && message.isNoteOn())
            {
                EXPECT_EQ (message.getChannel(), 1);
                EXPECT_EQ (message.getVelocity(), 112);
                hits->push_back ({ blockStart + metadata.samplePosition, message.getNoteNumber() });
            }
        }
        return buffer;
    }

    /** Renders whole blocks until the given number of samples is covered; the hits before it. */
    std::vector<Hit> run (juce::int64 samples)
    {
        std::vector<Hit> hits;
        // The clock moves on by whole blocks, so it can end up past the requested length. With
        // 512-sample blocks run (7000) renders 14 blocks, 7168 samples, and the next run starts
        // counting its times from there.
        for (juce::int64 start = 0; start < samples; start += blockSize)
            render (&hits, start);
        // Hits in the overshoot have been played but are dropped from the result, so a caller must
        // not expect them in the following run either.
        hits.erase (
            std::remove_if (hits.begin(), hits.end(), [samples] (const Hit& h) { return h.time >= samples; }),
            hits.end());
        return hits;
    }

    void control (const juce::String& id, float value) { processor.setControlValue (id, value); }

    // Filters by the fallback flag and keeps the synthesiser's order, which lets a test index the
    // result by pad. Sounds of another class fail the cast and are skipped.
    juce::Array<SimpleSamplerSound*> fallbackSounds()
    {
        juce::Array<SimpleSamplerSound*> result;
        auto& synth = processor.getSynthesiser();
        for (int i = 0; i < synth.getNumSounds(); ++i)
            if (auto* s = dynamic_cast<SimpleSamplerSound*> (synth.getSound (i).get());
                s != nullptr && s->isDrumFallback)
                result.add (s);
        return result;
    }

    // Declared before the processor so that it is destroyed after it; the processor is given this
    // object's address.
    TempoHead head;
    ExportedPluginProcessor processor;
    int blockSize = 512;
};

std::vector<Hit> evenlySpaced (int count, juce::int64 gap, int note)
{
    std::vector<Hit> hits;
    for (int k = 0; k < count; ++k)
        hits.push_back ({ k * gap, note });
    return hits;
}

// Writes 0.1 seconds of silent 16-bit mono audio. The content is irrelevant, since the test using
// it only needs a loadable sample that can be mapped over the whole key range.
juce::File writeFullRangeWav()
{
    auto file = TestSupport::testHome().getChildFile ("drum-full-range.wav");
    juce::AudioBuffer<float> audio (1, 4800);
    audio.clear();
    juce::WavAudioFormat wav;
    // The writer takes over the output stream and completes the WAV header when it is destroyed at
    // the end of the function, so the caller gets a finished file.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, 16, {}, 0));
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    return file;
}
} // namespace

//==============================================================================
TEST_F (DrumFixture, StepsAreOneStepLengthApartWhateverTheBlockSize)
{
    // Block sizes that divide the step, that do not, and that put steps on block boundaries.
    for (const int block : { 64, 441, 512, 6000, 7 })
    {
        SCOPED_TRACE (block);
        prepare (48000.0, block);
        for (int step = 0; step < 16; ++step)
            control ("drumStep:2:" + juce::String (step), 1.0f);
        control ("drumTransportPlay", 1.0f); // the first step plays at sample 0 of the next block

        // A step is a sixteenth note: 60 / 120 / 4 = 0.125 s, or 6000 samples at 48 kHz. Twenty
        // steps go past the 16-step pattern, so its wrap is covered too. The length stops one
        // sample short of the 21st hit at 120000. Pad 2 plays note 36 + 2 = 38.
        EXPECT_EQ (run (20 * 6000 - 1), evenlySpaced (20, 6000, 38));
        // Stops before the next round, whose prepare renders blocks and would otherwise run the
        // clock with the old settings.
        control ("drumTransportStop", 1.0f);
    }
}

TEST_F (DrumFixture, RatchetsDivideTheStepAndCarryAcrossBlocks)
{
    // hitGap is the step length divided by the four ratchet hits. At 48 kHz and 120 BPM that is
    // 6000 / 4 = 1500; at 10496 Hz and 240 BPM the step is 0.0625 s = 656 samples, so 164.
    struct Case
    {
        double rate, bpm;
        int block;
        juce::int64 hitGap;
    };
    // At 10496 Hz and 240 BPM the second hit is 100 samples past the first 64-sample block,
    // so it sounds at sample 36 of the block after the next (164 = 2 * 64 + 36).
    for (const auto& c : { Case{ 48000.0, 120.0, 512, 1500 }, Case{ 48000.0, 120.0, 64, 1500 },
                           Case{ 48000.0, 120.0, 6000, 1500 }, Case{ 10496.0, 240.0, 64, 164 } })
    {
        SCOPED_TRACE (c.block);
        prepare (c.rate, c.block, c.bpm);
        control ("drumSteps", 0.0f); // one step: the cell plays every step
        control ("drumStep:0:0", 1.0f);
        control ("drumRatchet:0:0", 4.0f);
        control ("drumTransportPlay", 1.0f);

        // Twelve hits are three full steps, so the gap from the last ratchet hit of one step to
        // the first of the next is checked as well.
        EXPECT_EQ (run (12 * c.hitGap - 1), evenlySpaced (12, c.hitGap, 36));
        control ("drumTransportStop", 1.0f);
    }
}

TEST_F (DrumFixture, TempoFollowsTheHostWithinTwentyTo260Bpm)
{
    struct Case
    {
        double bpm;
        juce::int64 step;
    };
    // The step is 48000 * 60 / bpm / 4 samples. 150 BPM gives 4800. 300 is held at 260, giving
    // 2769.23 and a hit at sample 2769; 0 is held at 20, which gives 36000, the same as the lower
    // limit itself.
    for (const auto& c :
         { Case{ 150.0, 4800 }, Case{ 300.0, 2769 }, Case{ 0.0, 36000 }, Case{ 20.0, 36000 } })
    {
        SCOPED_TRACE (c.bpm);
        prepare (48000.0, 512, c.bpm);
        control ("drumSteps", 16.0f);
        control ("drumStep:5:0", 1.0f);
        control ("drumStep:5:1", 1.0f);
        control ("drumTransportPlay", 1.0f);

        // One sample more than a step, so a second hit exactly at c.step is included and one
        // arriving later fails the test.
        EXPECT_EQ (run (c.step + 1), evenlySpaced (2, c.step, 41));
        control ("drumTransportStop", 1.0f);
    }
}

TEST_F (DrumFixture, PlayAndStopRewindTheClock)
{
    prepare (48000.0, 512);
    control ("drumStep:0:0", 1.0f);
    control ("drumStep:1:1", 1.0f);
    control ("drumRatchet:1:1", 4.0f);
    control ("drumTransportPlay", 1.0f);
    // Step 1 starts at 6000 and its four hits are 1500 apart: 6000, 7500, 9000, 10500. Rendering
    // ends at 7168, so only the first of them has sounded.
    ASSERT_EQ (run (7000).size(), 2u); // step 0, then step 1's first hit; three more are waiting

    // Stop drops the hits still waiting; nothing plays until play again.
    control ("drumTransportStop", 1.0f);
    EXPECT_FALSE (processor.isDrumTransportPlaying());
    EXPECT_TRUE (run (20000).empty());

    // Stop with a released button changes nothing.
    control ("drumTransportPlay", 1.0f);
    control ("drumTransportStop", 0.0f);
    EXPECT_TRUE (processor.isDrumTransportPlaying());
    EXPECT_EQ (run (5000), (std::vector<Hit>{ { 0, 36 } }));

    // Play again while playing starts over from step 0 at the next block.
    control ("drumTransportPlay", 1.0f);
    // The previous run stopped at 5120 samples. Had the clock simply continued, step 1 would have
    // come 880 samples in with note 37, instead of note 36 at 0.
    EXPECT_EQ (run (5000), (std::vector<Hit>{ { 0, 36 } }));

    // Play with a value of 0 stops and rewinds as well.
    control ("drumTransportPlay", 0.0f);
    EXPECT_FALSE (processor.isDrumTransportPlaying());
    EXPECT_TRUE (run (12000).empty());
}

TEST_F (DrumFixture, FewerStepsWrapTheCurrentStep)
{
    prepare (48000.0, 512);
    control ("drumStep:0:0", 1.0f);
    control ("drumStep:1:1", 1.0f);
    control ("drumStep:2:2", 1.0f);
    control ("drumTransportPlay", 1.0f);
    // 17400 samples round up to 34 blocks, 17408 samples. Step 3 is due at 18000, so the step
    // count changes 592 samples before it.
    run (6000 * 3 - 600); // steps 0..2 have played; step 3 is next

    control ("drumSteps", 2.0f); // 3 modulo 2: step 1 plays next, then 0, 1, ...
    // The three hits fall at 592, 6592 and 12592. Each step has its own pad, so the notes 37, 36,
    // 37 show the step order 1, 0, 1.
    const auto hits = run (6000 * 3);
    ASSERT_EQ (hits.size(), 3u);
    EXPECT_EQ (hits[0].note, 37);
    EXPECT_EQ (hits[1].note, 36);
    EXPECT_EQ (hits[2].note, 37);
}

TEST_F (DrumFixture, ClockDoesNothingWhileStoppedOrWithoutSampleRate)
{
    control ("drumStep:0:0", 1.0f);
    control ("drumTransportPlay", 1.0f);
    juce::MidiBuffer midi;
    processor.processDrumSequencer (midi, 512); // never prepared: no rate
    EXPECT_TRUE (midi.isEmpty());

    // The transport is still on here, but prepare renders into its own MIDI buffers, so the one
    // checked below stays empty until the direct call.
    prepare (48000.0, 512);
    control ("drumTransportStop", 1.0f);
    processor.processDrumSequencer (midi, 512);
    EXPECT_TRUE (midi.isEmpty());
}

//==============================================================================
TEST_F (DrumFixture, StepCountValues)
{
    struct Case
    {
        float value;
        int steps;
    };
    // Values from 0 to 1 act as a fraction of the range, 1 + 15 * value, so 1.0 means 16 steps and
    // not one. Larger values are the count itself, limited to 16. Halves round to even: 0.5 gives
    // 8.5 and then 8, 2.5 gives 2, 3.5 gives 4.
    for (const auto& c :
         { Case{ 0.0f, 1 }, Case{ 1.0f, 16 }, Case{ 0.5f, 8 }, Case{ 12.0f, 12 }, Case{ 40.0f, 16 },
           Case{ -3.0f, 1 }, Case{ 0.3f, 6 }, Case{ 2.5f, 2 }, Case{ 3.5f, 4 } })
    {
        EXPECT_TRUE (processor.handleDrumControl ("drumSteps", c.value));
        EXPECT_EQ (processor.getDrumStepCount(), c.steps) << c.value;
    }
}

TEST_F (DrumFixture, CellIdsSetTheGridAndRatchets)
{
    struct Case
    {
        const char* id;
        float value;
        int pad, step;
        bool stepSet;
        int ratchet;
    };
    // The rows run in order on one processor, so state carries over: the last row clears the cell
    // that the "  drumStep:4:9 " row set. A step is on only above 0.5. Ratchet values up to 1 map
    // as 1 + 3 * value, larger ones are the count up to 4, and a cell whose ratchet was not set
    // reads 0.
    const Case cases[] = {
        { "drumRatchetToggle:3:7", 1.0f, 3, 7, false, 3 }, { "drumRatchetToggle:3:7", 0.0f, 3, 7, false, 1 },
        { "drumRatchet:3:7", 0.5f, 3, 7, false, 2 }, // 2.5 rounds to even
        { "drumRatchet:3:7", 0.0f, 3, 7, false, 1 },       { "drumRatchet:3:7", 1.0f, 3, 7, false, 4 },
        { "drumRatchet:3:7", 9.0f, 3, 7, false, 4 },       { "DRUMRATCHET:3:7", 3.0f, 3, 7, false, 3 },
        { "drumRatchet:20:-1", 2.0f, 15, 0, false, 2 }, // numbers are clamped, not refused
        { "  drumStep:4:9 ", 1.0f, 4, 9, true, 0 },        { "drumStep:-2:99", 0.7f, 0, 15, true, 0 },
        { "drumstep:x:5", 1.0f, 0, 5, true, 0 }, // no leading number reads as 0
        { "drumStep:4:9", 0.5f, 4, 9, false, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        EXPECT_TRUE (processor.handleDrumControl (c.id, c.value));
        EXPECT_EQ (processor.getDrumStep (c.pad, c.step), c.stepSet);
        EXPECT_EQ (processor.getDrumRatchet (c.pad, c.step), c.ratchet);
    }
}

TEST_F (DrumFixture, OtherIdsAreNotClaimed)
{
    // Most of these have a known name but the wrong number of parts. They must be refused as a
    // whole, not cut down or filled up to a valid pad and step.
    for (const auto* id : { "drumStep:3", "drumStep:3:7:1", "drumStep", "drumRatchet:1",
                            "drumRatchetToggle:1:2:3", "drumRatchet", "drumPad:1:2", "layer0gain", "" })
    {
        EXPECT_FALSE (processor.handleDrumControl (id, 1.0f)) << id;
    }
    // The whole grid is scanned because a misread id could land on any cell, not just the one its
    // numbers suggest.
    for (int pad = 0; pad < 16; ++pad)
        for (int step = 0; step < 16; ++step)
            ASSERT_FALSE (processor.getDrumStep (pad, step));
    EXPECT_EQ (processor.getDrumRatchet (3, 7), 0);
    EXPECT_EQ (processor.getDrumRatchet (1, 2), 0);
    EXPECT_EQ (processor.getDrumStepCount(), 16);
    EXPECT_FALSE (processor.isDrumTransportPlaying());
}

//==============================================================================
TEST_F (DrumFixture, FallbackSoundsCoverEveryPadNote)
{
    prepare (48000.0, 512);
    EXPECT_TRUE (fallbackSounds().isEmpty()); // nothing asked for them yet

    control ("drumTransportPlay", 1.0f);
    const auto sounds = fallbackSounds();
    // Must be an ASSERT, since the loop below indexes the array by pad.
    ASSERT_EQ (sounds.size(), 16);
    for (int pad = 0; pad < 16; ++pad)
    {
        SCOPED_TRACE (pad);
        const auto* s = sounds[pad];
        EXPECT_EQ (s->getName(), "__RuntimeDrumFallback_" + juce::String (pad));
        EXPECT_EQ (s->getMidiNotes().countNumberOfSetBits(), 1);
        EXPECT_TRUE (s->getMidiNotes()[36 + pad]);
        EXPECT_EQ (s->getRootNote(), 36 + pad);
        EXPECT_EQ (s->layerIndex, -100);
        EXPECT_EQ (s->sampleIndex, 36 + pad);
        EXPECT_EQ (s->getSourceSampleRate(), 48000.0);
        EXPECT_EQ (s->getGain(), 1.0f);
        EXPECT_EQ (s->getPan(), 0.0f);
        EXPECT_TRUE (s->isLoopDisabled());
        // At least 0.75 s at 48 kHz, plus the four extra samples that synthesiseFallbackDrum adds
        // after the requested length.
        EXPECT_GE (s->getAudioData()->getNumSamples(), 36000 + 4);
    }

    // Play and step changes do not make them twice.
    control ("drumTransportPlay", 1.0f);
    control ("drumStep:3:3", 1.0f);
    EXPECT_EQ (fallbackSounds().size(), 16);
}

TEST_F (DrumFixture, SettingAStepMakesTheFallbackSounds)
{
    // Clearing a cell needs no sound, so only a step that is switched on triggers the creation.
    control ("drumStep:3:3", 0.0f);
    EXPECT_TRUE (fallbackSounds().isEmpty());
    control ("drumStep:3:3", 1.0f);
    ASSERT_EQ (fallbackSounds().size(), 16);
    EXPECT_EQ (fallbackSounds()[0]->getSourceSampleRate(), 44100.0); // no rate known yet
}

TEST_F (DrumFixture, PresetSamplesCoveringThePadsAreUsedInstead)
{
    prepare (48000.0, 512);
    juce::ValueTree sample (IDs::SAMPLE);
    // Keys 0 to 127 include all pad notes, 36 to 51, which is what makes the fallback unnecessary.
    sample.setProperty (IDs::sampleFilePath, writeFullRangeWav().getFullPathName(), nullptr);
    sample.setProperty (IDs::keyStart, 0, nullptr);
    sample.setProperty (IDs::keyEnd, 127, nullptr);
    juce::ValueTree layer (IDs::LAYER);
    layer.appendChild (sample, nullptr);
    juce::ValueTree preset ("PRESET");
    preset.appendChild (layer, nullptr);
    ASSERT_TRUE (processor.applyPreset (preset, -1, "", -1, -1, {}));

    control ("drumStep:9:0", 1.0f);
    control ("drumTransportPlay", 1.0f);
    EXPECT_TRUE (fallbackSounds().isEmpty());
    EXPECT_EQ (run (512), (std::vector<Hit>{ { 0, 45 } }));

    // A preset change while playing removes every sound; the pads get their fallback again.
    ASSERT_TRUE (processor.applyPreset (juce::ValueTree ("PRESET"), -1, "", -1, -1, {}));
    // No new play or step command is sent in between: applying the preset while the transport runs
    // is enough to bring the sounds back.
    EXPECT_EQ (fallbackSounds().size(), 16);
}

TEST_F (DrumFixture, FallbackHitIsAudible)
{
    prepare (48000.0, 512);
    control ("drumStep:0:0", 1.0f);
    control ("drumTransportPlay", 1.0f);

    std::vector<Hit> hits;
    // The step sounds at sample 0 of this block, so its start is already in the returned audio.
    // Both channels are measured separately, so a hit heard on one side only fails.
    const auto block = render (&hits);
    ASSERT_EQ (hits.size(), 1u);
    EXPECT_GT (block.getMagnitude (0, 0, block.getNumSamples()), 0.05f);
    EXPECT_GT (block.getMagnitude (1, 0, block.getNumSamples()), 0.05f);
}

//==============================================================================
TEST (FallbackDrum, ValuesFollowTheFormulas)
{
    const double pi2 = juce::MathConstants<double>::twoPi;
    // Repeatable noise from the fractional part of a large sine, scaled to the range from -1 up to
    // but not including 1. The same index and pad give the same value, so single samples can be
    // predicted. For index 0 and pad 0 the sine is 0, which gives -1.
    const auto noise = [] (int i, int pad)
    {
        const double v = std::sin (i * 12.9898 + pad * 78.233) * 43758.5453;
        return 2.0 * (v - std::floor (v)) - 1.0;
    };

    struct Case
    {
        int pad;
        double rate;
        int i;
        // Takes the time in seconds and returns the level before the common 0.72 output factor,
        // which the comparison applies.
        std::function<double (double x)> value;
    };
    // One or more samples for each kind of drum. On pad 0 the click fades linearly over 4 ms, 192
    // samples at 48 kHz, so sample 100 still has 1 - 100 / 192 of it and sample 192 none. At 200
    // Hz those 4 ms are less than one sample. Pads 4 and 11 subtract the previous noise value,
    // which at sample 0 means index -1.
    const Case cases[] = {
        { 0, 48000.0, 0, [&] (double) { return -0.25; } }, // the click alone: noise(0) is -1
        { 0, 48000.0, 100,
          [&] (double x)
          {
              return std::sin (pi2 * x * (78 * std::exp (-34 * x) + 42)) * std::exp (-8.5 * x) * 0.95 +
                     (1.0 - 100.0 / 192.0) * noise (100, 0) * 0.25;
          } },
        { 0, 48000.0, 192,
          [&] (double x)
          { return std::sin (pi2 * x * (78 * std::exp (-34 * x) + 42)) * std::exp (-8.5 * x) * 0.95; } },
        { 0, 200.0, 0, [&] (double) { return 0.0; } }, // under two click samples: no click at all
        { 1, 44100.0, 37,
          [&] (double x)
          {
              return std::sin (pi2 * 185 * x) * std::exp (-15 * x) * 0.35 +
                     std::exp (-18 * x) * noise (37, 1) * 0.55;
          } },
        { 3, 44100.0, 2000,
          [&] (double x)
          {
              return std::sin (pi2 * 220 * x) * std::exp (-15 * x) * 0.35 +
                     std::exp (-18 * x) * noise (2000, 3) * 0.55;
          } },
        { 4, 48000.0, 0, [&] (double) { return noise (0, 4) * 0.45 - noise (-1, 4) * 0.32; } },
        { 11, 48000.0, 900,
          [&] (double x) { return std::exp (-34 * x) * (noise (900, 11) * 0.45 - noise (899, 11) * 0.32); } },
        { 6, 48000.0, 3000,
          [&] (double x)
          { return std::sin (pi2 * x * (30 * std::exp (-20 * x) + 158)) * std::exp (-7 * x) * 0.75; } },
        { 13, 48000.0, 1234,
          [&] (double x)
          {
              // The tone depends on the pad number: 37 * 13 + 320 = 801 Hz for pad 13.
              return std::sin (pi2 * (37 * 13 + 320) * x) * std::exp (-18 * x) * 0.28 +
                     std::exp (-24 * x) * noise (1234, 13) * 0.32;
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.pad) + " @ " + juce::String (c.i));
        const auto buffer = synthesiseFallbackDrum (4000, c.rate, c.pad);
        ASSERT_EQ (buffer.getNumChannels(), 2);
        ASSERT_EQ (buffer.getNumSamples(), 4004);
        // For the first case this is -0.25 * 0.72 = -0.18. The tolerance covers the rounding from
        // double formulas to float samples.
        EXPECT_NEAR (buffer.getSample (0, c.i), c.value (c.i / c.rate) * 0.72, 1e-5);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_EQ (buffer.getSample (0, i), buffer.getSample (1, i));
        // The four samples after the requested 4000 must be exactly zero, so reading slightly past
        // the end of the drum yields silence.
        for (int i = 4000; i < 4004; ++i)
            ASSERT_EQ (buffer.getSample (0, i), 0.0f);
    }
}
