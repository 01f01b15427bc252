/*
 * Checks the drum sequencer's timing, transport, hit queue and pattern parsing by turning its MIDI
 * output into hits at absolute stream positions. Most clock tests drive a DrumStream, which cuts
 * the stream into blocks, collects hits and hands them over sorted, and compare them with
 * positions worked out by hand or by referenceHits. Unless a test sets another rate or tempo, a
 * step is 5512.5 samples long and steps fire 5514 samples apart. Transport changes are followed by
 * a block before the queue or position is checked. The last test hands over grids from a second
 * thread while the clock runs.
 */
#include <Engine/DrumSequencer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <tuple>
#include <vector>

namespace
{
// Hits are ordered by position and then by pad, so sorted lists compare equal whatever order the
// pads of one sample had in the MIDI buffer.
struct Hit
{
    juce::int64 position = 0; // in the whole stream
    int pad = 0;

    bool operator== (const Hit& o) const { return position == o.position && pad == o.pad; }
    bool operator<(const Hit& o) const { return std::tie (position, pad) < std::tie (o.position, o.pad); }
};

// Lets a failed comparison print pads and positions; it stands in the namespace of Hit so that
// googletest finds it by argument lookup.
std::ostream& operator<< (std::ostream& os, const Hit& h)
{
    return os << "pad " << h.pad << " @" << h.position;
}

/** Runs a sequencer over a stream cut into blocks and collects its hits at stream positions. */
struct DrumStream
{
    DrumSequencer seq;
    juce::MidiBuffer midi;
    juce::int64 position = 0;
    std::vector<Hit> hits;

    // Reserves 64 KiB up front, so that adding events need not grow the buffer during a run.
    DrumStream() { midi.ensureSize (1 << 16); }

    void block (int numSamples)
    {
        // Without this, hits of the previous block could be collected again at a later position.
        midi.clear();
        seq.process (midi, numSamples);

        for (const auto meta : midi)
        {
            const auto m = meta.getMessage();
            EXPECT_TRUE (m.isNoteOn());
            EXPECT_EQ (m.getChannel(), 1);
            EXPECT_EQ (m.getVelocity(), 112);
            // Notes 36 to 51 stand for pads 0 to 15, so subtracting 36 below gives the pad back.
            EXPECT_GE (m.getNoteNumber(), 36);
            EXPECT_LE (m.getNoteNumber(), 51);
            EXPECT_GE (meta.samplePosition, 0);
            EXPECT_LT (meta.samplePosition, numSamples);
            hits.push_back ({ position + meta.samplePosition, m.getNoteNumber() - 36 });
        }

        // Moves on only after the hits are stored, since they are offsets from the block's start.
        // It also moves while the sequencer is stopped, which is how the tests measure a delay.
        position += numSamples;
    }

    /** Runs up to the stream position `end`, cycling through the block sizes; the last block is cut. */
    void runTo (juce::int64 end, const std::vector<int>& sizes)
    {
        // The list needs at least one positive size: an empty one would divide by zero, and zeros
        // alone would never reach the end.
        for (size_t i = 0; position < end; ++i)
            block ((int) std::min<juce::int64> (sizes[i % sizes.size()], end - position));
    }

    // Hands over the hits since the last call and forgets them, so each check sees only its own
    // stretch. Positions still count from the start of the stream.
    std::vector<Hit> takeHits()
    {
        auto result = hits;
        hits.clear();
        std::sort (result.begin(), result.end());
        return result;
    }
};

// The positions must be given in ascending order, because the result is compared with sorted hits
// without being sorted itself.
std::vector<Hit> hitsOf (int pad, const std::vector<juce::int64>& positions)
{
    std::vector<Hit> result;

    for (auto p : positions)
        result.push_back ({ p, pad });

    return result;
}

std::vector<Hit> sorted (std::vector<Hit> hits)
{
    std::sort (hits.begin(), hits.end());
    return hits;
}

// Writes two text properties for each listed pad. Unlisted pads get no property at all, which lets
// the tests tell an absent pad from an empty text.
juce::ValueTree makeDrumPreset (const std::vector<std::tuple<int, juce::String, juce::String>>& pads)
{
    juce::ValueTree preset ("PRESET");

    for (const auto& [pad, steps, ratchets] : pads)
    {
        preset.setProperty ("drumPad" + juce::String (pad) + "_steps", steps, nullptr);
        preset.setProperty ("drumPad" + juce::String (pad) + "_ratchets", ratchets, nullptr);
    }

    return preset;
}

// The test's own version of the playing limit: 0 and below give one hit, 7 gives four.
int hitsOfRatchet (int ratchet) { return ratchet <= 0 ? 1 : std::min (ratchet, 4); }

/** Where every hit must fall, from a closed form: step i fires at i x (round (stepLength) + 1)
    from the start, and its hit k at round (k x stepLength / h) after it.
*/
std::vector<Hit> referenceHits (const DrumSequencer::Pattern& pattern, int steps, double stepLength,
                                juce::int64 stepSpacing, juce::int64 end)
{
    std::vector<Hit> result;

    // Steps are counted on without wrapping, so the position is a plain product and rounding
    // errors cannot add up. For 5512.5 samples the spacing is 5513 + 1 = 5514.
    for (juce::int64 i = 0; i * stepSpacing < end; ++i)
    {
        const auto index = (size_t) (i % steps);

        for (int pad = 0; pad < DrumSequencer::numPads; ++pad)
        {
            if (! pattern.steps[(size_t) pad][index])
                continue;

            const auto h = hitsOfRatchet (pattern.ratchets[(size_t) pad][index]);

            for (int k = 0; k < h; ++k)
            {
                // The offset is rounded from the exact step length, not summed from rounded parts:
                // with three hits in 5512.5 samples, k = 1 gives 1837.5, so 1838, and k = 2 gives
                // 3675.
                const auto at = i * stepSpacing + (juce::int64) std::round (k * stepLength / h);

                // A step that starts before the end can still have later hits beyond it.
                if (at < end)
                    result.push_back ({ at, pad });
            }
        }
    }

    // Hits were added step by step and pad by pad, so the ratchets of different pads are not yet
    // in time order.
    std::sort (result.begin(), result.end());
    return result;
}

// Pad 0 marks every step, while the other pads add ratchets on a few. The counts 7, -1 and 0 are
// stored as they are, so the limit has to be applied when the pattern plays. Pad 15 puts four hits
// on the last step, just before the pattern wraps.
DrumSequencer::Pattern makeMixedPattern()
{
    DrumSequencer::Pattern p;

    for (auto& row : p.ratchets)
        row.fill (1);

    auto set = [&p] (int pad, int step, int ratchet)
    {
        p.steps[(size_t) pad][(size_t) step] = true;
        p.ratchets[(size_t) pad][(size_t) step] = ratchet;
    };

    for (int step = 0; step < 16; ++step)
        set (0, step, 1);

    set (1, 2, 4);
    set (1, 9, 3);
    set (5, 0, 2);
    set (5, 5, 3);
    set (5, 11, 4);
    set (9, 3, 7);
    set (9, 4, -1);
    set (9, 6, 0);
    set (15, 15, 4);
    return p;
}
} // namespace

//==============================================================================
TEST (DrumSequencerClock, HitsMatchClosedFormForAnyBlockSizesAndTempos)
{
    struct Case
    {
        double sampleRate, tempo;
        juce::int64 stepSpacing; // samples from one step to the next
    };

    const Case cases[] = {
        { 44100.0, 120.0, 5514 },  // 5512.5-sample steps
        { 44100.0, 20.0, 33076 },  // slowest tempo
        { 44100.0, 260.0, 2545 },  // fastest tempo
        { 44100.0, 5.0, 33076 },   // clamped to 20
        { 44100.0, 1000.0, 2545 }, // clamped to 260
        { 48000.0, 120.0, 6001 },  // whole-sample steps
        { 96000.0, 137.0, 10512 }, // steps of 10510.95 samples
    };

    const std::vector<std::vector<int>> blockSizes = {
        { 1 }, { 64 }, { 512 }, { 4096 }, { 5513 }, { 1, 64, 512, 4096, 5513, 7, 300 }
    };

    const auto pattern = makeMixedPattern();

    for (const auto& c : cases)
    {
        // A step is a quarter of a beat: 44100 x 60 / 120 x 0.25 = 5512.5. The tempo is limited
        // here as well, so 5 BPM expects the same step as 20.
        const auto stepLength = c.sampleRate * 60.0 / juce::jlimit (20.0, 260.0, c.tempo) * 0.25;
        // Twenty steps and a little more take the run past the wrap at 16 and include the first
        // hit of step 20.
        const auto end = 20 * c.stepSpacing + 17;
        const auto expected = referenceHits (pattern, 16, stepLength, c.stepSpacing, end);

        for (const auto& sizes : blockSizes)
        {
            SCOPED_TRACE (testing::Message() << "rate " << c.sampleRate << " tempo " << c.tempo
                                             << " first block " << sizes.front() << " of " << sizes.size());
            DrumStream s;
            s.seq.setSampleRate (c.sampleRate);
            s.seq.setTempo (c.tempo);
            s.seq.setPattern (pattern);
            s.seq.play();
            s.runTo (end, sizes);
            EXPECT_EQ (s.takeHits(), expected);
        }
    }
}

TEST (DrumSequencerClock, RatchetsSplitTheStepAndRoundEachHit)
{
    DrumStream s; // 44100 Hz, 120 BPM: 5512.5-sample steps
    s.seq.setStep (0, 0, true);
    s.seq.setStep (0, 1, true);
    s.seq.setRatchet (0, 0, 4);
    s.seq.setRatchet (0, 1, 4);
    s.seq.setStep (1, 0, true);
    s.seq.setStep (1, 1, true);
    s.seq.setRatchet (1, 0, 3);
    s.seq.setRatchet (1, 1, 3);
    s.seq.play();

    s.block (512);
    // The current step is the one that fires next. Step 0 fired on sample 0, where the counter is
    // 0, so after 512 samples it stands at 511. Three hits of pad 0 and two of pad 1 are waiting.
    EXPECT_EQ (s.seq.getCurrentStep(), 1);
    EXPECT_EQ (s.seq.getSamplesSinceStep(), 511.0);
    EXPECT_EQ (s.seq.getNumPendingHits(), 5);

    s.runTo (11000, { 512 });

    auto expected = hitsOf (0, { 0, 1378, 2756, 4134, 5514, 6892, 8270, 9648 }); // 1378.125 apart
    const auto triplets = hitsOf (1, { 0, 1838, 3675, 5514, 7352, 9189 });       // 1837.5 rounds up
    expected.insert (expected.end(), triplets.begin(), triplets.end());
    EXPECT_EQ (s.takeHits(), sorted (expected));
}

TEST (DrumSequencerClock, EventsHalfASampleBeforeABlockEndPlayInTheNextBlock)
{
    // The third of a 5512.5-sample step is 1837.5 and rounds to 1838, the first sample of the
    // second block; the next step is due at 5514, the first sample of the fourth block.
    DrumStream s;
    s.seq.setStep (1, 0, true);
    s.seq.setRatchet (1, 0, 3);
    s.seq.setStep (2, 1, true);
    s.seq.play();

    // This block covers samples 0 to 1837, so the hit at 1838 just misses it. The next ends at
    // 3674 and the third at 5513, each one sample before the following event.
    s.block (1838);
    EXPECT_EQ (s.takeHits(), hitsOf (1, { 0 }));
    s.block (1837);
    EXPECT_EQ (s.takeHits(), hitsOf (1, { 1838 }));
    s.block (1839);
    EXPECT_EQ (s.takeHits(), hitsOf (1, { 3675 }));
    s.block (100);
    EXPECT_EQ (s.takeHits(), hitsOf (2, { 5514 }));
}

TEST (DrumSequencerClock, StepOnTheLastSampleOfABlockWaitsAFullStepForTheNext)
{
    DrumStream s;

    for (int step = 0; step < 16; ++step)
        s.seq.setStep (4, step, true);

    s.seq.play();
    s.block (1); // the first step fires on the block's only sample
    EXPECT_EQ (s.seq.getSamplesSinceStep(), 0.0);
    EXPECT_EQ (s.seq.getCurrentStep(), 1);

    // Samples 1 to 5513 must stay silent; the run stops just short of the second step.
    s.block (1);
    s.runTo (5514, { 5513 });
    EXPECT_EQ (s.takeHits(), hitsOf (4, { 0 }));

    s.block (1); // 5514: the second step, again on a block's last sample
    s.runTo (2 * 5514 + 1, { 1 });
    EXPECT_EQ (s.takeHits(), hitsOf (4, { 5514, 11028 }));
}

TEST (DrumSequencerClock, RatchetCountsBelowOneAndAboveFourAreLimited)
{
    DrumStream s;
    const int stored[] = { 0, -3, 7, 2, 1, 4 };

    for (int pad = 0; pad < 6; ++pad)
    {
        s.seq.setStep (pad, 0, true);
        s.seq.setRatchet (pad, 0, stored[pad]);
    }

    EXPECT_EQ (s.seq.getRatchet (2, 0), 7); // stored as given, limited when played
    s.seq.play();
    // Stops one sample before the second step, so the counts belong to a single step.
    s.runTo (5514, { 700 });

    int counts[6] = {};

    for (const auto& h : s.takeHits())
        ++counts[h.pad];

    const int expected[] = { 1, 1, 4, 2, 1, 4 };

    for (int pad = 0; pad < 6; ++pad)
        EXPECT_EQ (counts[pad], expected[pad]) << "pad " << pad;
}

TEST (DrumSequencerClock, StepCountIsUsedAsOneToSixteen)
{
    {
        SCOPED_TRACE ("step count 0 plays step 0 only");
        DrumStream s;
        s.seq.setStep (0, 0, true);
        s.seq.setStep (1, 1, true);
        // Zero is used as one step, so step 0 follows itself every 5514 samples and pad 1, set on
        // step 1, is never heard.
        s.seq.setStepCount (0);
        s.seq.play();
        s.runTo (4 * 5514 + 1, { 512 });
        EXPECT_EQ (s.takeHits(), hitsOf (0, { 0, 5514, 2 * 5514, 3 * 5514, 4 * 5514 }));
        EXPECT_EQ (s.seq.getCurrentStep(), 0);
    }
    {
        SCOPED_TRACE ("step count 20 plays 16 steps");
        DrumStream s;
        s.seq.setStep (0, 0, true);
        s.seq.setStepCount (20);
        s.seq.play();
        s.runTo (32 * 5514 + 1, { 4096 });
        EXPECT_EQ (s.takeHits(), hitsOf (0, { 0, 16 * 5514, 32 * 5514 }));
    }
}

TEST (DrumSequencerClock, ChangingTheStepCountKeepsTheStepModuloTheNewCount)
{
    DrumStream s;

    // Pad n plays on step n only, so the pad of a hit tells which step was played.
    for (int pad = 0; pad < 16; ++pad)
        s.seq.setStep (pad, pad, true);

    s.seq.play();
    s.runTo (5 * 5514 + 1, { 512 });
    EXPECT_EQ (s.seq.getCurrentStep(), 6);
    s.takeHits();

    // Step 6 was next and becomes 6 % 4 = 2 once a block runs. The time since the last step is
    // kept, so the next hit still comes at 6 x 5514, now on pad 2.
    s.seq.setStepCount (4);
    s.block (1);
    EXPECT_EQ (s.seq.getCurrentStep(), 2);

    s.runTo (8 * 5514 + 1, { 512 });
    EXPECT_EQ (s.takeHits(), sorted ({ { 6 * 5514, 2 }, { 7 * 5514, 3 }, { 8 * 5514, 0 } }));
}

TEST (DrumSequencerClock, QueueKeeps256WaitingHitsAndDropsTheRest)
{
    // Each step below waits for a tenth of the one before and plays for as long as it waited, so
    // the three later hits of all 16 pads of six steps are still waiting when the last one fires.
    DrumStream s;

    for (int pad = 0; pad < 16; ++pad)
        for (int step = 0; step < 16; ++step)
        {
            s.seq.setStep (pad, step, true);
            s.seq.setRatchet (pad, step, 4);
        }

    constexpr double stillRate = 1.0e12; // a step length far beyond the test

    s.seq.setSampleRate (8.0e6); // the first step lasts 1e6 samples
    s.seq.play();
    s.block (1);
    // The first hit of a step plays at once and does not pass through the queue, so 16 pads with
    // four hits leave 16 x 3 = 48 waiting.
    EXPECT_EQ (s.seq.getNumPendingHits(), 48);

    const int waits[] = { 100000, 10000, 1000, 100, 10 };
    juce::int64 lastStep = 0;

    for (int i = 0; i < 5; ++i)
    {
        // At this rate no step can fall due, so the clock just counts the samples waited. Hits
        // already queued keep the times they got when their step fired.
        s.seq.setSampleRate (stillRate);
        s.block (waits[i]);
        ASSERT_EQ (s.seq.getSamplesSinceStep(), (double) waits[i]);

        // A step lasts an eighth of the rate in samples at 120 BPM, so 8 x 100000 makes it 100000
        // long. That time has already passed, and the next sample fires the step.
        s.seq.setSampleRate (8.0 * waits[i]); // a step length of exactly the time waited
        // Taken before the block, whose only sample is the one the step fires on.
        lastStep = s.position;
        s.block (1);
        // The count grows by 48 a step: 96, 144, 192, 240. The sixth step finds room for only 16
        // of its 48 hits, which is three each for pads 0 to 4 and one for pad 5.
        EXPECT_EQ (s.seq.getNumPendingHits(), std::min (256, 48 * (i + 2)));
    }

    EXPECT_EQ (s.takeHits().size(), 6u * 16u); // the first hit of every pad of every step

    // The last step's hits at 2.5, 5 and 7.5 samples: the queue took pads 0 to 4 and the first
    // later hit of pad 5.
    s.seq.setSampleRate (stillRate);
    // The last step was 10 samples long, so its hits round to 3, 5 and 8 samples after it, all
    // inside this block.
    s.block (10);
    std::vector<Hit> expected;

    for (int pad = 0; pad <= 5; ++pad)
        expected.push_back ({ lastStep + 3, pad });

    for (int pad = 0; pad <= 4; ++pad)
    {
        expected.push_back ({ lastStep + 5, pad });
        expected.push_back ({ lastStep + 8, pad });
    }

    EXPECT_EQ (s.takeHits(), sorted (expected));

    s.runTo (1000000, { 65536 });
    // The 16 hits above are gone, which leaves the 48 from each of the first five steps. The
    // latest is due 750000 samples after the first step, within this run.
    EXPECT_EQ (s.takeHits().size(), 256u - 16u);
    EXPECT_EQ (s.seq.getNumPendingHits(), 0);
}

TEST (DrumSequencerClock, TransportControlsAndWaitingHits)
{
    DrumStream s;
    s.seq.setStep (3, 0, true);
    s.seq.setRatchet (3, 0, 4);
    s.seq.setStep (6, 1, true);

    s.seq.play();
    s.block (512);
    EXPECT_EQ (s.takeHits(), hitsOf (3, { 0 }));
    ASSERT_EQ (s.seq.getNumPendingHits(), 3);

    {
        SCOPED_TRACE ("running cleared: nothing plays, the clock and the queue wait");
        s.seq.setRunning (false);
        // The stream moves 5120 samples while the clock stands still, so everything after resuming
        // comes 5120 samples late.
        s.runTo (512 + 10 * 512, { 512 });
        EXPECT_TRUE (s.takeHits().empty());
        EXPECT_EQ (s.seq.getNumPendingHits(), 3);
        EXPECT_EQ (s.seq.getCurrentStep(), 1);
        EXPECT_EQ (s.seq.getSamplesSinceStep(), 511.0);

        s.seq.setRunning (true);
        s.runTo (5632 + 6000, { 512 });
        auto expected = hitsOf (3, { 5120 + 1378, 5120 + 2756, 5120 + 4134 });
        expected.push_back ({ 5120 + 5514, 6 });
        EXPECT_EQ (s.takeHits(), sorted (expected));
    }
    {
        SCOPED_TRACE ("pause frees the queue and keeps the position");
        // Rewinds a sequencer that is already running, so step 0 fires again and queues three
        // hits.
        s.seq.play();
        s.block (512);
        s.takeHits();
        ASSERT_EQ (s.seq.getNumPendingHits(), 3);

        s.seq.pause();
        EXPECT_FALSE (s.seq.isRunning());
        // The queue is checked only after a block has run, while isRunning already shows the
        // pause.
        s.block (512);
        EXPECT_TRUE (s.takeHits().empty());
        EXPECT_EQ (s.seq.getNumPendingHits(), 0);
        EXPECT_EQ (s.seq.getCurrentStep(), 1);
        EXPECT_EQ (s.seq.getSamplesSinceStep(), 511.0);

        // Unlike play, this goes on from the kept position. Of the 5514 samples to step 1, 512
        // have passed, so pad 6 sounds 5002 samples later. The dropped ratchets of pad 3 do not
        // come back.
        s.seq.setRunning (true);
        const auto resumed = s.position;
        s.runTo (resumed + 5003, { 512 });
        EXPECT_EQ (s.takeHits(), hitsOf (6, { resumed + 5514 - 512 }));
    }
    {
        SCOPED_TRACE ("stop frees the queue and rewinds; play starts on the next block's first sample");
        s.seq.play();
        s.block (512);
        s.takeHits();
        s.seq.stop();
        s.block (512);
        EXPECT_TRUE (s.takeHits().empty());
        EXPECT_EQ (s.seq.getNumPendingHits(), 0);
        EXPECT_EQ (s.seq.getCurrentStep(), 0);
        EXPECT_EQ (s.seq.getSamplesSinceStep(), 0.0);

        s.seq.play();
        const auto started = s.position;
        s.block (64);
        EXPECT_EQ (s.takeHits(), hitsOf (3, { started }));
    }
}

TEST (DrumSequencerClock, EmptyBlocksAndNoSampleRateLeaveTheClockStill)
{
    DrumStream s;
    s.seq.setStep (0, 0, true);
    s.seq.setStep (0, 1, true);
    s.seq.play();
    s.block (100);
    s.takeHits();

    s.block (0);
    s.seq.setSampleRate (0.0);
    // A rate of zero gives no step length, so nothing may fire and the counter stays at 99, where
    // the first block of 100 samples left it.
    s.block (512);
    EXPECT_TRUE (s.takeHits().empty());
    EXPECT_EQ (s.seq.getSamplesSinceStep(), 99.0);

    s.seq.setSampleRate (44100.0);
    s.runTo (6100, { 512 });
    EXPECT_EQ (s.takeHits(), hitsOf (0, { 5514 + 512 })); // late by the block that stood still
}

//==============================================================================
TEST (DrumSequencerPatterns, StepAndRatchetValuesAreParsed)
{
    // A step is on only above 0.02, so 0.02 is off and 0.021 is on; empty, negative and
    // non-numeric entries are off. Ratchets are limited while parsing: 7 becomes 4, 2.9 is cut to
    // 2, and empty, text and values below one become 1. A quoted group takes up one step, so the
    // entry after it still lands on the right one.
    const auto preset = makeDrumPreset ({
        { 0, "0.02,0.021,1,,0,-1, 0.5,abc,1e-1", "0,-2,,7,3,abc,4,2.9" },
        { 1, "1,\"0.5,1\",1", "\"2,3\",4" }, // a quoted group is one value
        { 2, "", "" },
    });
    const auto p = DrumSequencer::parseDrumPadPatterns (preset);

    const bool steps0[16] = { false, true, true, false, false, false, true, false, true };
    const int ratchets0[16] = { 1, 1, 1, 4, 3, 1, 4, 2, 1, 1, 1, 1, 1, 1, 1, 1 };
    const bool steps1[16] = { true, false, true };
    const int ratchets1[16] = { 1, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 };

    for (size_t j = 0; j < 16; ++j)
    {
        SCOPED_TRACE (testing::Message() << "step " << j);
        EXPECT_EQ (p.steps[0][j], steps0[j]);
        EXPECT_EQ (p.ratchets[0][j], ratchets0[j]);
        EXPECT_EQ (p.steps[1][j], steps1[j]);
        EXPECT_EQ (p.ratchets[1][j], ratchets1[j]);

        for (size_t pad = 2; pad < 16; ++pad) // empty or absent: silent, one hit
        {
            EXPECT_FALSE (p.steps[pad][j]);
            EXPECT_EQ (p.ratchets[pad][j], 1);
        }
    }
}

TEST (DrumSequencerPatterns, GridIsParsedOnlyWhenThePropertiesChange)
{
    DrumSequencer seq;
    auto preset = makeDrumPreset ({ { 0, "1,0", "2" }, { 4, "0,1", "" } });

    // Each pad adds its steps, a bar, its ratchets and a bar, and an absent pad adds just two
    // bars. Pads 1 to 3 and 5 to 15 are absent, which gives the 3 and 11 repeats.
    EXPECT_EQ (DrumSequencer::makePatternSignatureText (preset),
               "1,0|2|" + juce::String::repeatedString ("||", 3) + "0,1||" +
                   juce::String::repeatedString ("||", 11));

    seq.readDrumPadPatterns (preset);
    EXPECT_EQ (seq.getPatternSignature(), DrumSequencer::makePatternSignatureText (preset).hashCode());
    EXPECT_TRUE (seq.getStep (0, 0));
    EXPECT_EQ (seq.getRatchet (0, 0), 2);
    EXPECT_TRUE (seq.getStep (4, 1));

    // A live edit stays while the properties are unchanged...
    seq.setStep (4, 7, true);
    // The signature is unchanged, so the grid is left alone; parsing again would wipe the live
    // edit.
    seq.readDrumPadPatterns (preset);
    EXPECT_TRUE (seq.getStep (4, 7));

    // ...and any property change rewrites the whole grid.
    preset.setProperty ("drumPad0_ratchets", "3", nullptr);
    seq.readDrumPadPatterns (preset);
    EXPECT_FALSE (seq.getStep (4, 7));
    EXPECT_TRUE (seq.getStep (4, 1));
    EXPECT_EQ (seq.getRatchet (0, 0), 3);
}

TEST (DrumSequencerPatterns, PatternChangesReachTheClock)
{
    DrumStream s;
    auto preset = makeDrumPreset ({ { 2, "1", "" } });
    s.seq.readDrumPadPatterns (preset);
    s.seq.play();
    s.block (512);
    EXPECT_EQ (s.takeHits(), hitsOf (2, { 0 }));

    preset.setProperty ("drumPad2_steps", "", nullptr);
    preset.setProperty ("drumPad7_steps", "0,1", nullptr);
    preset.setProperty ("drumPad7_ratchets", "0,2", nullptr);
    // The grid is replaced while the clock runs on, so step 1 still fires at 5514, now from the
    // new grid. Its two hits lie 2756.25 samples apart, rounded to 2756.
    s.seq.readDrumPadPatterns (preset);
    s.runTo (2 * 5514, { 512 });
    EXPECT_EQ (s.takeHits(), hitsOf (7, { 5514, 5514 + 2756 }));

    // The stream stands exactly at 2 x 5514, so this edit is made just before step 2 fires and
    // must be heard on the next sample.
    s.seq.setStep (9, 2, true); // a live cell edit
    s.runTo (2 * 5514 + 1, { 512 });
    EXPECT_EQ (s.takeHits(), hitsOf (9, { 2 * 5514 }));
}

TEST (DrumSequencerPatterns, GridsHandedOverWhileTheClockRunsArriveWhole)
{
    // Every grid the writer publishes has exactly one pad on in every step, so a step that plays
    // no pad or two pads saw a half-written grid.
    DrumSequencer seq;
    // The step length is 0.125 samples, which rounds to 0, and the spacing of one more makes it
    // one sample. A 64-sample block thus reads the 16 steps four times.
    seq.setSampleRate (1.0); // a step on every sample
    seq.setPattern (
        []
        {
            DrumSequencer::Pattern p;
            p.steps[0].fill (true);
            return p;
        }());
    seq.play();

    std::atomic<bool> done{ false };
    std::thread writer (
        [&]
        {
            for (int i = 1; i <= 3000; ++i)
            {
                DrumSequencer::Pattern p;
                p.steps[(size_t) (i % 16)].fill (true);
                seq.setPattern (p);
            }

            // Set after the last grid is published, so a reader that sees it can also see that
            // grid.
            done = true;
        });

    juce::MidiBuffer midi;
    midi.ensureSize (1 << 14);
    int badSteps = 0;
    std::vector<int> hitsPerSample (64);

    for (bool last = false; ! last;)
    {
        // Read before processing, so the loop still runs one block after the writer has finished
        // and takes up its final grid.
        last = done.load();
        midi.clear();
        seq.process (midi, 64);
        std::fill (hitsPerSample.begin(), hitsPerSample.end(), 0);

        for (const auto meta : midi)
            ++hitsPerSample[(size_t) meta.samplePosition];

        // Each sample is one step and must hold exactly one hit; none or several would come from a
        // mixed grid.
        badSteps +=
            (int) std::count_if (hitsPerSample.begin(), hitsPerSample.end(), [] (int n) { return n != 1; });
    }

    writer.join();
    EXPECT_EQ (badSteps, 0);

    midi.clear();
    seq.process (midi, 1);
    ASSERT_EQ (midi.getNumEvents(), 1);
    // The final grid has pad 3000 % 16 = 8 on in every step, so the note is 44 whichever step
    // comes next.
    EXPECT_EQ ((*midi.begin()).getMessage().getNoteNumber(), 36 + 3000 % 16);
}
