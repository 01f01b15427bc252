/*
 * Checks how a control id and a float value act on a drum sequencer: transport, step count, step
 * cells and ratchet counts. The helpers bring a sequencer to a known state, the handler gets the
 * id and value, and the getters are read back. Cells and the step count are read straight after
 * the call, while the transport tests first run an empty block, because process is where the clock
 * takes up a request.
 */
#include "Engine/DrumSequencerControl.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
/** Runs the clock until the step it fires next is the given one. */
void drumControlRunToStep (DrumSequencer& drums, int step)
{
    juce::MidiBuffer midi;

    // At 6000 samples a step, 16 steps take about 96000 samples, so the limit of 10000 blocks
    // (640000 samples) spans over six rounds and is reached only if the clock never gets to the
    // step.
    for (int block = 0; block < 10000 && drums.getCurrentStep() != step; ++block)
    {
        midi.clear();
        drums.process (midi, 64);
    }

    // A failed assertion here leaves only this helper; the calling test still runs its own checks.
    ASSERT_EQ (drums.getCurrentStep(), step);
}

/** A block of no samples: the requests and the step count take effect, the clock stays. */
void drumControlTakeRequests (DrumSequencer& drums)
{
    juce::MidiBuffer midi;
    drums.process (midi, 0);
}

/** A running sequencer whose every step leaves ratchet hits waiting beyond its block. */
void drumControlStartWithPendingHits (DrumSequencer& drums)
{
    drums.setSampleRate (48000.0);

    for (int step = 0; step < DrumSequencer::numSteps; ++step)
    {
        // Four hits in a 6000-sample step lie 1500 samples apart, so the 16-sample block below
        // plays the first and leaves those at 1500, 3000 and 4500 waiting.
        drums.setStep (0, step, true);
        drums.setRatchet (0, step, 4);
    }

    drums.play();

    juce::MidiBuffer midi;
    drums.process (midi, 16);
    ASSERT_GT (drums.getNumPendingHits(), 0);
}
} // namespace

TEST (DrumSequencerControlTest, PlayRewindsAndZeroPausesInPlace)
{
    DrumSequencer drums;
    drumControlStartWithPendingHits (drums);
    // With step 5 next, step 4 has just fired and its later hits are still queued.
    drumControlRunToStep (drums, 5);
    ASSERT_GT (drums.getNumPendingHits(), 0);

    // Value 0: stops, keeps the position, drops the waiting hits.
    ASSERT_TRUE (handleDrumSequencerControl (drums, "drumTransportPlay", 0.0f));
    drumControlTakeRequests (drums);
    EXPECT_FALSE (drums.isRunning());
    EXPECT_EQ (drums.getCurrentStep(), 5);
    EXPECT_EQ (drums.getNumPendingHits(), 0);

    // Upper case is accepted too, and 1 starts again from step 0 instead of resuming at 5.
    ASSERT_TRUE (handleDrumSequencerControl (drums, "DRUMTRANSPORTPLAY", 1.0f));
    drumControlTakeRequests (drums);
    EXPECT_TRUE (drums.isRunning());
    EXPECT_EQ (drums.getCurrentStep(), 0);
    EXPECT_EQ (drums.getSamplesSinceStep(), 0.0);
}

TEST (DrumSequencerControlTest, StopActsOnlyAboveHalf)
{
    DrumSequencer drums;
    drumControlStartWithPendingHits (drums);
    drumControlRunToStep (drums, 6);
    const auto pendingBefore = drums.getNumPendingHits();
    ASSERT_GT (pendingBefore, 0);

    ASSERT_TRUE (handleDrumSequencerControl (drums, "drumTransportStop", 0.3f));
    // Exactly 0.5 is still no stop. The empty block after it moves no time, so the pending count
    // must be unchanged.
    ASSERT_TRUE (handleDrumSequencerControl (drums, "drumTransportStop", 0.5f));
    drumControlTakeRequests (drums);
    EXPECT_TRUE (drums.isRunning());
    EXPECT_EQ (drums.getCurrentStep(), 6);
    EXPECT_EQ (drums.getNumPendingHits(), pendingBefore);

    ASSERT_GT (drums.getNumPendingHits(), 0);
    ASSERT_TRUE (handleDrumSequencerControl (drums, "drumTransportStop", 1.0f));
    drumControlTakeRequests (drums);
    EXPECT_FALSE (drums.isRunning());
    EXPECT_EQ (drums.getCurrentStep(), 0);
    EXPECT_EQ (drums.getSamplesSinceStep(), 0.0);
    EXPECT_EQ (drums.getNumPendingHits(), 0);
}

TEST (DrumSequencerControlTest, StepCountFromPositionOrRawCount)
{
    // Values from 0 to 1 are a position in the range, so 1.0 means 16 steps, not one. Larger
    // values are a count, rounded with halves going to the even number (2.5 to 2, 3.5 to 4) and
    // limited to 1 to 16.
    const std::pair<float, int> cases[] = { { 0.5f, 8 },
                                            { 0.0f, 1 },
                                            { 1.0f, 16 },
                                            { 5.0f, 5 },
                                            { 40.0f, 16 },
                                            { -3.0f, 1 },
                                            { 2.5f, 2 },
                                            { 3.5f, 4 },
                                            { std::numeric_limits<float>::quiet_NaN(), 1 },
                                            { std::numeric_limits<float>::infinity(), 16 } };

    for (const auto& [value, expected] : cases)
    {
        DrumSequencer drums;
        ASSERT_TRUE (handleDrumSequencerControl (drums, "drumSteps", value));
        EXPECT_EQ (drums.getStepCount(), expected) << value;
    }
}

TEST (DrumSequencerControlTest, FewerStepsWrapTheCurrentStep)
{
    DrumSequencer drums;
    drums.setSampleRate (48000.0);
    drums.play();
    drumControlRunToStep (drums, 11);

    ASSERT_TRUE (handleDrumSequencerControl (drums, "drumSteps", 8.0f));
    // The new count reaches the clock in this block: 11 % 8 = 3.
    drumControlTakeRequests (drums);
    EXPECT_EQ (drums.getCurrentStep(), 3);
}

TEST (DrumSequencerControlTest, CellsAreClampedAndSet)
{
    DrumSequencer drums;

    ASSERT_TRUE (handleDrumSequencerControl (drums, "drumStep:3:15", 0.7f));
    EXPECT_TRUE (drums.getStep (3, 15));
    // Pad and step are limited separately, so 20:-4 lands on pad 15, step 0.
    ASSERT_TRUE (handleDrumSequencerControl (drums, "drumStep:20:-4", 1.0f));
    EXPECT_TRUE (drums.getStep (15, 0));
    ASSERT_TRUE (handleDrumSequencerControl (drums, "drumstep:x:2:extra", 0.9f)); // letters read as 0
    EXPECT_TRUE (drums.getStep (0, 2));
    // A cell is on only above 0.5, so this value clears it.
    ASSERT_TRUE (handleDrumSequencerControl (drums, "drumStep:3:15", 0.5f));
    EXPECT_FALSE (drums.getStep (3, 15));

    // A cell id with a single number names no cell.
    EXPECT_FALSE (handleDrumSequencerControl (drums, "drumStep:3", 1.0f));
    EXPECT_FALSE (handleDrumSequencerControl (drums, "drumRatchet:3", 1.0f));
    EXPECT_FALSE (handleDrumSequencerControl (drums, "drumRatchetToggle:", 1.0f));
    EXPECT_FALSE (handleDrumSequencerControl (drums, "drumTransportPlayNow", 1.0f));
    EXPECT_FALSE (handleDrumSequencerControl (drums, "drums", 1.0f));
}

TEST (DrumSequencerControlTest, RatchetCounts)
{
    // clang-format off
    const struct { const char* id; float value; int expected; } cases[] = {
        { "drumRatchet:0:0", 0.0f, 1 },       { "drumRatchet:0:0", 0.5f, 2 },
        { "drumRatchet:0:0", 0.51f, 3 },      { "drumRatchet:0:0", 1.0f, 4 },
        { "drumRatchet:0:0", 9.0f, 4 },       { "drumRatchet:0:0", -1.0f, 1 },
        { "drumRatchetToggle:0:0", 0.6f, 2 }, { "drumRatchetToggle:0:0", 0.5f, 1 },
        { "DRUMRATCHET:0:0", 0.5f, 2 },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        DrumSequencer drums;
        // Starting from 3 shows that the cases expecting 1, 2 or 4 really wrote the cell.
        drums.setRatchet (0, 0, 3);
        ASSERT_TRUE (handleDrumSequencerControl (drums, c.id, c.value));
        EXPECT_EQ (drums.getRatchet (0, 0), c.expected) << c.id << " " << c.value;
    }
}
