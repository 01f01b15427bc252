/*
 * Feeds key presses into an arpeggiator as a MIDI stream cut into blocks, and compares the notes
 * that come out with exact sample positions. Stream does the cutting and collecting: tests set up
 * its arpeggiator, queue keys at stream positions, run to a stream length and then read the
 * recorded notes. Positions count from the start of the stream, so the same expectation can be
 * checked under different block sizes. Unless a test changes them, steps are 1000 samples long,
 * notes last 500 and their velocity is 102.
 */
#include "Engine/Arpeggiator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr double arpRate = 48000.0;

struct NoteEvent
{
    bool on = false;
    int note = 0;
    int velocity = 0;
    juce::int64 position = 0; // in the whole stream
    int channel = 0;

    // Leaves the channel out, so comparing whole note lists says nothing about channels; the mode
    // test checks them separately.
    bool operator== (const NoteEvent& o) const
    {
        return on == o.on && note == o.note && velocity == o.velocity && position == o.position;
    }
};

// Lets GoogleTest print readable events when two note lists differ.
std::ostream& operator<< (std::ostream& os, const NoteEvent& e)
{
    return os << (e.on ? "on " : "off ") << e.note << " v" << e.velocity << " @" << e.position;
}

// Serves both ways: events queued for the arpeggiator, and messages other than notes that came
// back out of it.
struct InputEvent
{
    juce::int64 position;
    juce::MidiMessage message;
};

/** Runs an arpeggiator over a stream cut into blocks; notes are fed at stream positions. */
struct Stream
{
    Arpeggiator arp;
    std::vector<InputEvent> input;
    std::vector<NoteEvent> notes;
    std::vector<InputEvent> passed;
    juce::int64 position = 0;

    Stream()
    {
        // A test that wants another sample rate calls prepare again and then sets its own rate,
        // because the step length is the sample rate divided by the rate: 48000 / 48 = 1000.
        arp.prepare (arpRate, 512);
        arp.setRate (48.0f); // 1000-sample steps
    }

    // The key's velocity of 100 differs on purpose from the 102 expected in the results: output
    // velocity comes from the step, not from the key.
    void hold (int key, juce::int64 at = 0)
    {
        input.push_back ({ at, juce::MidiMessage::noteOn (1, key, (juce::uint8) 100) });
    }
    void release (int key, juce::int64 at) { input.push_back ({ at, juce::MidiMessage::noteOff (1, key) }); }

    // Delivers the input due in this block, runs the arpeggiator and records its output at stream
    // positions. Input is looked up again on each call, so a test can queue more keys between
    // runs, as long as they lie at or after the current position; earlier ones are not delivered.
    void runBlock (int numSamples)
    {
        juce::MidiBuffer midi;
        // The window includes its first sample and excludes its end, so an event lands in exactly
        // one block. A key at 777 falls into the block 512 to 1023 with offset 265.
        for (const auto& e : input)
            if (e.position >= position && e.position < position + numSamples)
                midi.addEvent (e.message, (int) (e.position - position));

        // Works in place: the buffer goes in holding the keys and comes out holding the
        // arpeggiator's notes and the messages it let through.
        arp.processBlock (midi, numSamples);

        for (const auto metadata : midi)
        {
            const auto m = metadata.getMessage();
            const auto at = position + metadata.samplePosition;
            EXPECT_GE (metadata.samplePosition, 0);
            EXPECT_LT (metadata.samplePosition, numSamples);

            // JUCE reports a note-on with velocity 0 as a note-off, so it would be recorded as
            // one. Offs are stored with velocity 0, which keeps release velocity out of the
            // comparisons.
            if (m.isNoteOn())
                notes.push_back ({ true, m.getNoteNumber(), m.getVelocity(), at, m.getChannel() });
            else if (m.isNoteOff())
                notes.push_back ({ false, m.getNoteNumber(), 0, at, m.getChannel() });
            else
                passed.push_back ({ at, m });
        }

        position += numSamples;
    }

    /** Runs blocks cycling through the given sizes until the stream reaches length samples. */
    void run (juce::int64 length, std::vector<int> blockSizes = { 512 })
    {
        // The length is a position in the stream, not a duration: a second run continues where the
        // first stopped and does nothing if that point is already reached. The last block is
        // shortened to end exactly there, so run (1512) takes 512, 512 and 488 samples. An event
        // at the length itself is left for the next run.
        for (size_t i = 0; position < length; ++i)
            runBlock ((int) juce::jmin ((juce::int64) blockSizes[i % blockSizes.size()], length - position));
    }

    std::vector<NoteEvent> noteOns() const
    {
        std::vector<NoteEvent> result;
        for (const auto& e : notes)
            if (e.on)
                result.push_back (e);
        return result;
    }

    std::vector<int> playedNotes() const
    {
        std::vector<int> result;
        for (const auto& e : noteOns())
            result.push_back (e.note);
        return result;
    }

    /** Each note-on's length up to the first later note-off of its note. */
    std::vector<juce::int64> noteLengths() const
    {
        std::vector<juce::int64> lengths;
        // Marks note-offs already paired, so when one note repeats, its second note-on cannot
        // claim the off of the first.
        std::vector<bool> used (notes.size(), false);

        for (size_t i = 0; i < notes.size(); ++i)
        {
            if (! notes[i].on)
                continue;

            for (size_t j = i + 1; j < notes.size(); ++j)
            {
                // A note-on still sounding when the stream ends finds no off and adds no length,
                // so the result can be shorter than the list of note-ons.
                if (! notes[j].on && ! used[j] && notes[j].note == notes[i].note)
                {
                    used[j] = true;
                    lengths.push_back (notes[j].position - notes[i].position);
                    break;
                }
            }
        }
        return lengths;
    }
};

/** The sample a time falls on: the nearest one. */
juce::int64 sampleAt (double time) { return (juce::int64) std::floor (time + 0.5); }

/** Step times with the first key at firstKey: step k at firstKey + (k + 1) x stepLength, the
    odd ones later by swingDelay; they do not depend on the block layout.
*/
std::vector<juce::int64> expectedStepTimes (int numSteps, double stepLength, double swingDelay = 0.0,
                                            juce::int64 firstKey = 0)
{
    // With 1000-sample steps and a swing delay of 330 the times are 1000, 2330, 3000, 4330. Steps
    // count from zero, so the second one heard is the first odd one.
    std::vector<juce::int64> times;
    for (int k = 0; k < numSteps; ++k)
    {
        const auto swing = k % 2 != 0 ? swingDelay : 0.0;
        // Each time is worked out from k and rounded once. Adding up rounded step lengths would
        // drift: at 5512.5 samples the second step belongs at 11025, not at 2 x 5513 = 11026.
        times.push_back (sampleAt ((double) firstKey + (k + 1) * stepLength + swing));
    }
    return times;
}

// Chosen to cut the grid in different places. A step at 1000 starts a block when blocks have 100
// samples, but lies 488 samples into the second block of 512; one-sample blocks put a boundary at
// every position, and the mixed layouts keep shifting it.
const std::vector<std::vector<int>> blockLayouts = {
    { 512 }, { 100 }, { 1 }, { 512, 100, 1 }, { 1, 333, 64 }
};

std::string describe (const std::vector<int>& layout)
{
    std::string text = "blocks";
    for (auto size : layout)
        text += " " + std::to_string (size);
    return text;
}

std::array<float, Arpeggiator::numLaneSteps> lane (float value)
{
    std::array<float, Arpeggiator::numLaneSteps> a;
    a.fill (value);
    return a;
}

// Lane i transposes by i semitones, so the played note minus the held key tells which lane a step
// used.
std::array<float, Arpeggiator::numLaneSteps> pitchPerLaneIndex()
{
    std::array<float, Arpeggiator::numLaneSteps> a;
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = (float) i;
    return a;
}

constexpr int C3 = 48, E3 = 52, G3 = 55;
} // namespace

//==============================================================================
struct ModeCase
{
    // Becomes part of the test's name, so it must be unique within the suite and made of
    // characters GoogleTest accepts there.
    const char* name;
    int mode;
    int octaves;
    // In the order they are pressed, all at position 0; the first case presses G3 first to show
    // that the walk goes by pitch and not by arrival.
    std::vector<int> keys;
    std::vector<int> expected;
};

class ArpeggiatorModeTest : public testing::TestWithParam<ModeCase>
{
};

TEST_P (ArpeggiatorModeTest, NoteOrderAndTiming)
{
    const auto& c = GetParam();
    Stream s;
    s.arp.setMode (c.mode);
    s.arp.setOctaves (c.octaves);
    for (auto k : c.keys)
        s.hold (k);

    // One step more than there are notes: six notes need 7000 samples, which holds the last off at
    // 6500 and stops just before a seventh step.
    const auto length = (juce::int64) 1000 * (juce::int64) (c.expected.size() + 1);
    s.run (length);

    // 1000-sample steps, the first one step after the keys, wherever the 512-sample blocks cut them.
    std::vector<NoteEvent> expected;
    for (size_t i = 0; i < c.expected.size(); ++i)
    {
        const auto on = 1000 * (juce::int64) (i + 1);
        expected.push_back ({ true, c.expected[i], 102, on });
        expected.push_back ({ false, c.expected[i], 0, on + 500 });
    }

    // Compares no more events than expected. jmin keeps the end iterator inside the list when too
    // few notes came out, and the differing sizes then fail the comparison.
    std::vector<NoteEvent> produced (s.notes.begin(),
                                     s.notes.begin() + (long) juce::jmin (s.notes.size(), expected.size()));
    EXPECT_EQ (produced, expected);

    for (const auto& e : s.notes)
        EXPECT_EQ (e.channel, 1);
}

// With several octaves, key and octave both move on at every step instead of the keys finishing
// one octave first. Three keys over two octaves give key 0 low, key 1 high, key 2 low, key 0 high,
// key 1 low, key 2 high, and only then start over. Nine octaves behave like four.
INSTANTIATE_TEST_SUITE_P (
    ArpeggiatorModes, ArpeggiatorModeTest,
    testing::Values (
        ModeCase{ "Up", 0, 1, { G3, C3, E3 }, { C3, E3, G3, C3, E3, G3 } },
        ModeCase{ "UpTwoOctaves", 0, 2, { C3, E3, G3 }, { C3, E3 + 12, G3, C3 + 12, E3, G3 + 12, C3 } },
        ModeCase{ "UpThreeOctaves", 0, 3, { C3, E3 }, { C3, E3 + 12, C3 + 24, E3, C3 + 12, E3 + 24, C3 } },
        ModeCase{ "UpFourOctaves", 0, 4, { C3 }, { C3, C3 + 12, C3 + 24, C3 + 36, C3 } },
        ModeCase{ "OctavesAboveFourAreFour", 0, 9, { C3 }, { C3, C3 + 12, C3 + 24, C3 + 36, C3 } },
        ModeCase{ "Down", 1, 1, { C3, E3, G3 }, { G3, E3, C3, G3, E3, C3 } },
        ModeCase{ "UpDown", 2, 1, { C3, E3, G3 }, { C3, E3, G3, G3, E3, C3, G3, E3, C3 } },
        ModeCase{ "DownUp", 3, 1, { C3, E3, G3 }, { C3, E3, G3, C3, E3, G3 } }),
    [] (const testing::TestParamInfo<ModeCase>& i) { return std::string (i.param.name); });

TEST (ArpeggiatorTest, DownSortsALaterKeyIntoTheDescendingList)
{
    Stream s;
    s.arp.setMode (1);
    s.hold (C3);
    s.hold (G3);
    s.hold (E3, 1500); // arrives before the second step
    // Ends just before the step at 5000, which leaves four notes.
    s.run (1000 * 5);

    // Step 1 plays G3 (index 0); the list becomes G3 E3 C3 and the walk continues at index 1.
    EXPECT_EQ (s.playedNotes(), (std::vector<int>{ G3, E3, C3, G3 }));
}

TEST (ArpeggiatorTest, RandomModePicksOnlyHeldKeysAndReachesEveryOne)
{
    Stream s;
    s.arp.setMode (4);
    s.arp.setOctaves (1);
    s.hold (C3);
    s.hold (E3);
    s.hold (G3);
    // 204800 samples hold 204 steps, about 68 for each key if the picks are even. The bound of 30
    // below is far enough under that for chance not to fail the test.
    s.run (1024 * 200);

    const auto played = s.playedNotes();
    ASSERT_GE (played.size(), 199u);
    std::map<int, int> counts;
    for (auto n : played)
        ++counts[n];

    // Has to come before the loop: counts[k] inserts a missing key, so a size taken later could be
    // 3 even if a key was never played.
    EXPECT_EQ (counts.size(), 3u);
    for (auto k : { C3, E3, G3 })
        EXPECT_GT (counts[k], 30) << k;
}

//==============================================================================
struct PatternCase
{
    const char* name;
    int pattern;
    int numSteps;
    std::vector<int> expectedLanes;
};

class ArpeggiatorPatternTest : public testing::TestWithParam<PatternCase>
{
};

TEST_P (ArpeggiatorPatternTest, LaneOrder)
{
    const auto& c = GetParam();
    Stream s;
    s.arp.setPattern (c.pattern);
    s.arp.setNumSteps (c.numSteps);
    s.arp.setStepPitches (pitchPerLaneIndex());
    s.hold (C3);
    s.run (1000 * (juce::int64) (c.expectedLanes.size() + 1));

    std::vector<int> lanes;
    for (auto n : s.playedNotes())
        lanes.push_back (n - C3);
    EXPECT_EQ (lanes, c.expectedLanes);
}

// Alternate plays its end lanes once per turn, so four steps repeat after 2 x 4 - 2 = 6 notes. For
// one step that formula gives 0, which is why one and two steps have cases of their own.
INSTANTIATE_TEST_SUITE_P (
    ArpeggiatorPatterns, ArpeggiatorPatternTest,
    testing::Values (PatternCase{ "Forward", 0, 4, { 0, 1, 2, 3, 0, 1 } },
                     PatternCase{ "Reverse", 1, 4, { 3, 2, 1, 0, 3, 2 } },
                     PatternCase{ "Alternate", 2, 4, { 0, 1, 2, 3, 2, 1, 0, 1, 2 } },
                     PatternCase{ "AlternateOneStep", 2, 1, { 0, 0, 0 } },
                     PatternCase{ "AlternateTwoSteps", 2, 2, { 0, 1, 0, 1, 0 } },
                     PatternCase{ "OneStep", 0, 1, { 0, 0, 0 } },
                     PatternCase{ "StepsAboveSixtyFourAreSixtyFour", 0, 128, { 0, 1, 2 } }),
    [] (const testing::TestParamInfo<PatternCase>& i) { return std::string (i.param.name); });

TEST (ArpeggiatorTest, RandomPatternPlaysEachLaneOncePerCycle)
{
    Stream s;
    s.arp.setPattern (3);
    s.arp.setNumSteps (8);
    s.arp.setStepPitches (pitchPerLaneIndex());
    s.hold (C3);
    // Twenty cycles of eight steps, plus one step length because the first step comes one step
    // after the key.
    s.run (1000 * (8 * 20 + 1));

    const auto played = s.playedNotes();
    ASSERT_EQ (played.size(), 8u * 20u);

    std::set<std::vector<int>> orders;
    for (size_t cycle = 0; cycle < 20; ++cycle)
    {
        std::vector<int> lanes (played.begin() + (long) (cycle * 8), played.begin() + (long) (cycle * 8 + 8));
        // Stored before the sort: the set collects the order of each cycle, while the sorted copy
        // only shows that each of the eight lanes came up once. Key 48 plus lanes 0 to 7 gives 48
        // to 55.
        orders.insert (lanes);
        std::sort (lanes.begin(), lanes.end());
        EXPECT_EQ (lanes, (std::vector<int>{ 48, 49, 50, 51, 52, 53, 54, 55 })) << "cycle " << cycle;
    }

    EXPECT_GT (orders.size(), 1u) << "every cycle takes a new shuffle";
}

TEST (ArpeggiatorTest, ShorterStepCountRestartsAPositionPastTheEnd)
{
    Stream s;
    s.arp.setStepPitches (pitchPerLaneIndex());
    s.hold (C3);
    s.run (1000 * 11); // ten steps played; position 10 of 16 is next

    s.arp.setNumSteps (4);
    s.run (s.position + 1000 * 3);

    const auto played = s.playedNotes();
    ASSERT_EQ (played.size(), 13u);
    // Position 10 is past the new end, and the walk starts again at lane 0. Wrapping it instead
    // would give 10 % 4 = 2, and the first of these notes would be C3 + 2.
    EXPECT_EQ (std::vector<int> (played.end() - 3, played.end()), (std::vector<int>{ C3, C3 + 1, C3 + 2 }));
}

//==============================================================================
struct GateCase
{
    float gate;
    int stepLength;
    int expectedLength;
};

class ArpeggiatorGateTest : public testing::TestWithParam<GateCase>
{
};

TEST_P (ArpeggiatorGateTest, NoteLength)
{
    const auto& c = GetParam();
    Stream s;
    // Turns the wanted step length into a rate; 100 samples need 480 steps per second.
    s.arp.setRate ((float) (arpRate / c.stepLength));
    s.arp.setGate (c.gate);
    s.hold (C3);
    // Four steps fall inside five step lengths. At full gate the fourth note would end on the
    // sample where the run stops, so only three lengths are certain.
    s.run ((juce::int64) c.stepLength * 5, { 1 });

    const auto lengths = s.noteLengths();
    ASSERT_GE (lengths.size(), 3u);
    for (auto l : lengths)
        EXPECT_EQ (l, c.expectedLength);
}

INSTANTIATE_TEST_SUITE_P (ArpeggiatorGates, ArpeggiatorGateTest,
                          testing::Values (GateCase{ 0.05f, 100, 5 }, GateCase{ 0.01f, 100, 5 },
                                           GateCase{ 0.25f, 1000, 250 }, GateCase{ 0.9f, 1000, 900 },
                                           GateCase{ 1.0f, 1000, 1000 }, GateCase{ 2.0f, 1000, 1000 },
                                           GateCase{ 0.05f, 10, 1 }));

TEST (ArpeggiatorTest, GateFractionTable)
{
    // Starts at index -1, hence the index + 1 below. An index under the table takes its first
    // entry and one over it the last.
    const float expected[] = { 0.25f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f, 1.0f };
    for (int index = -1; index <= 5; ++index)
        EXPECT_EQ (arpGateFraction (index), expected[index + 1]) << index;
    EXPECT_EQ (arpGateFraction (9), 1.0f);
}

//==============================================================================
TEST (ArpeggiatorTest, SwingDelaysOddStepsOnly)
{
    // 3.0 lies above the range and has to behave like 1.0.
    for (const auto swing : { 0.0f, 0.5f, 1.0f, 3.0f })
    {
        for (const auto& layout : blockLayouts)
        {
            Stream s;
            s.arp.setSwing (swing);
            s.hold (C3);
            // Room for sixteen steps: the last is odd, so at full swing it starts at 16330 and
            // ends at 16830, still before 17000.
            s.run (17000, layout);

            // Each odd step is late by a third of a step at full swing; the grid itself stays put.
            const auto delay = (int) (1000 * juce::jlimit (0.0f, 1.0f, swing) * 0.33);
            std::vector<juce::int64> ons, lengths;
            for (const auto& e : s.noteOns())
                ons.push_back (e.position);

            EXPECT_EQ (ons, expectedStepTimes (16, 1000.0, delay)) << swing << ", " << describe (layout);
            ASSERT_GE (ons.size(), 3u);
            EXPECT_EQ (ons[1], 2000 + delay);
            EXPECT_EQ (ons[2], 3000);

            // The note-off moves with its delayed note-on. An off left on the straight grid would
            // shorten the odd notes to 170 samples at full swing.
            for (auto l : s.noteLengths())
                EXPECT_EQ (l, 500) << swing << ", " << describe (layout);
        }
    }
}

//==============================================================================
TEST (ArpeggiatorTest, FreeRunningStepLengthIsSampleRateOverRate)
{
    for (const auto rate : { 0.5f, 3.0f, 7.0f, 48.0f })
    {
        Stream s;
        s.arp.setRate (rate);
        s.hold (C3);
        const auto stepLength = arpRate / rate;
        // Stops on the sample of the fourth step, which therefore stays out. At rate 7 a step is
        // 6857.14 samples, and the three notes fall on 6857, 13714 and 20571.
        s.run (sampleAt (stepLength * 4), { 1 });

        const auto ons = s.noteOns();
        ASSERT_EQ (ons.size(), 3u) << rate;
        EXPECT_EQ (ons[0].position, sampleAt (stepLength));
        EXPECT_EQ (ons[1].position, sampleAt (2 * stepLength));
        EXPECT_EQ (ons[2].position, sampleAt (3 * stepLength));
    }
}

struct DivisionCase
{
    // Indices outside the list go to its nearest end: 12 gives the length of division 9, and -3
    // that of division 0.
    int division;
    // A tempo of zero or below counts as 120, so division 3 comes to 6000 samples for 0 and for
    // -50 just as it does at 120.
    double bpm;
    // In samples at 48000 Hz. Division 3 is a quarter of a beat, so at 90 bpm it is 60 / 90 x 0.25
    // x 48000 = 8000.
    int expectedStepLength;
};

class ArpeggiatorSyncTest : public testing::TestWithParam<DivisionCase>
{
};

TEST_P (ArpeggiatorSyncTest, StepLengthFromTempoAndDivision)
{
    const auto& c = GetParam();
    Stream s;
    // The free rate would give 48000-sample steps, so apart from division 8, which has that same
    // length, a case fails if the tempo is ignored.
    s.arp.setRate (1.0f);
    s.arp.setRateSyncMode (1);
    s.arp.setRateSyncDivision (c.division);
    s.arp.setBpm (c.bpm);
    s.hold (C3);
    s.run ((juce::int64) c.expectedStepLength * 3, { 1 });

    const auto ons = s.noteOns();
    ASSERT_EQ (ons.size(), 2u);
    EXPECT_EQ (ons[0].position, c.expectedStepLength);
    EXPECT_EQ (ons[1].position, 2 * c.expectedStepLength);
}

// 60 / bpm x beats x 48000, the triplets exact
INSTANTIATE_TEST_SUITE_P (ArpeggiatorDivisions, ArpeggiatorSyncTest,
                          testing::Values (DivisionCase{ 0, 120.0, 1500 }, DivisionCase{ 1, 120.0, 3000 },
                                           DivisionCase{ 2, 120.0, 4000 }, DivisionCase{ 3, 120.0, 6000 },
                                           DivisionCase{ 4, 120.0, 8000 }, DivisionCase{ 5, 120.0, 12000 },
                                           DivisionCase{ 6, 120.0, 16000 }, DivisionCase{ 7, 120.0, 24000 },
                                           DivisionCase{ 8, 120.0, 48000 }, DivisionCase{ 9, 120.0, 96000 },
                                           DivisionCase{ 3, 90.0, 8000 }, DivisionCase{ 12, 120.0, 96000 },
                                           DivisionCase{ -3, 120.0, 1500 }, DivisionCase{ 3, 0.0, 6000 },
                                           DivisionCase{ 3, -50.0, 6000 }));

TEST (ArpeggiatorTest, SyncOffFallsBackToTheFreeRate)
{
    Stream s;
    s.arp.setRateSyncMode (1);
    s.arp.setRateSyncDivision (0);
    s.arp.setRateSyncMode (0); // back to 48 steps per second
    // If sync were still on, division 0 at 60 bpm would make steps of 3000 samples and no note
    // would fall inside the run.
    s.arp.setBpm (60.0);
    s.hold (C3);
    s.run (3000, { 1 });
    ASSERT_EQ (s.noteOns().size(), 2u);
    EXPECT_EQ (s.noteOns()[1].position, 2000);
}

//==============================================================================
TEST (ArpeggiatorTest, VelocityAndPitchLanes)
{
    Stream s;
    s.arp.setNumSteps (4);
    // Values are limited to 0..1 and scaled to 127, with 63.5 rounding to 64. Zero gives velocity
    // 1, since a note-on with velocity 0 would mean a note-off.
    s.arp.setStepVelocities ({ 1.0f, 0.0f, 0.5f, 2.0f });
    // Pitches round to whole semitones, 0.4 to 0 and 0.6 to 1. The last would take C3 to 248, so
    // the note stops at 127, the highest MIDI note.
    s.arp.setStepPitches ({ 0.4f, 0.6f, -12.0f, 200.0f });
    s.hold (C3);
    s.run (1000 * 5);

    const auto ons = s.noteOns();
    ASSERT_EQ (ons.size(), 4u);
    EXPECT_EQ (ons[0].note, C3);
    EXPECT_EQ (ons[1].note, C3 + 1);
    EXPECT_EQ (ons[2].note, C3 - 12);
    EXPECT_EQ (ons[3].note, 127);
    EXPECT_EQ (ons[0].velocity, 127);
    EXPECT_EQ (ons[1].velocity, 1);
    EXPECT_EQ (ons[2].velocity, 64);
    EXPECT_EQ (ons[3].velocity, 127);
}

TEST (ArpeggiatorTest, SilentStepsStillAdvanceNoteOctaveAndPosition)
{
    for (const auto silence : { 0 /* step off */, 1 /* probability 0 */ })
    {
        Stream s;
        s.arp.setOctaves (2);
        s.arp.setNumSteps (4);
        // The extra semitone marks lane 3. Hearing it on the note an octave up, as C3 + 13, shows
        // that the lane position and the octave both counted the silent step.
        s.arp.setStepPitches ({ 0.0f, 0.0f, 0.0f, 1.0f });
        // Both lanes start fully on, and only lane 1 of one of them is lowered. A gate of 0.5 does
        // not open the step.
        auto gates = lane (1.0f), probabilities = lane (1.0f);
        (silence == 0 ? gates : probabilities)[1] = (silence == 0 ? 0.5f : 0.0f);
        s.arp.setStepGates (gates);
        s.arp.setStepProbabilities (probabilities);
        s.hold (C3);
        s.hold (E3);
        s.hold (G3);
        s.run (1000 * 6);

        // Step 1 (E4) is silent; step 2 is G3, step 3 C4 + 1, then step 0 again: E3.
        std::vector<juce::int64> ons;
        for (const auto& e : s.noteOns())
            ons.push_back (e.position);
        EXPECT_EQ (s.playedNotes(), (std::vector<int>{ C3, G3, C3 + 13, E3 })) << silence;
        EXPECT_EQ (ons, (std::vector<juce::int64>{ 1000, 3000, 4000, 5000 }));
    }
}

TEST (ArpeggiatorTest, ProbabilityOneAlwaysPlaysAndHalfSometimes)
{
    Stream s;
    s.arp.setStepProbabilities (lane (0.5f));
    s.hold (C3);
    // 410 steps at even odds give about 205 notes. The limits of 120 and 280 are wide enough that
    // chance alone practically never reaches them.
    s.run (512 + 1024 * 400);
    const auto count = s.noteOns().size();
    EXPECT_GT (count, 120u);
    EXPECT_LT (count, 280u);
}

TEST (ArpeggiatorTest, RatchetsRepeatTheStepNote)
{
    struct Case
    {
        int ratchet;
        std::vector<std::pair<bool, juce::int64>> expected; // on/off of E3 at stream positions
    };

    // 44100 Hz, 2 steps per second: 22050-sample steps, gate 0.5, the first step at 22050. The
    // repeats split the step evenly from the step's own sample; the step note ends where its
    // first repeat starts, and each repeat lasts half its interval.
    const Case cases[] = {
        { 4,
          { { true, 22050 },
            { false, 27563 }, // 27562.5
            { true, 27563 },
            { false, 30319 }, // 30318.75
            { true, 33075 },
            { false, 35831 }, // 35831.25
            { true, 38588 },  // 38587.5
            { false, 41344 } } },
        { 2, { { true, 22050 }, { false, 33075 }, { true, 33075 }, { false, 38588 } } },
        { 3, { { true, 22050 }, { false, 33075 } } }, // 3 is stored as 1
    };

    for (const auto& c : cases)
    {
        for (const auto& layout : std::vector<std::vector<int>>{ { 1 }, { 512 }, { 1000 }, { 512, 100, 1 } })
        {
            Stream s;
            // Each of these layouts starts with its largest block, so layout[0] covers every block
            // that follows. The rate has to be set for the new sample rate: 44100 / 2 = 22050.
            s.arp.prepare (44100.0, layout[0]);
            s.arp.setRate (2.0f);
            s.arp.setNumSteps (1);
            std::array<int, Arpeggiator::numLaneSteps> ratchets;
            ratchets.fill (c.ratchet);
            s.arp.setStepRatchets (ratchets);
            s.hold (E3);
            s.run (44100, layout);

            std::vector<NoteEvent> expected;
            for (const auto& [on, at] : c.expected)
                expected.push_back ({ on, E3, on ? 102 : 0, at });
            // Compares order as well as positions. Where a note ends on the sample on which its
            // repeat starts, as at 27563, the off must come first, or it would cut off the new
            // note.
            EXPECT_EQ (s.notes, expected) << c.ratchet << ", " << describe (layout);
        }
    }
}

TEST (ArpeggiatorTest, RatchetsOfADelayedStepStartFromItsOwnSample)
{
    // Full swing: the odd step is 330 samples late, and so are its repeats.
    for (const auto& layout : blockLayouts)
    {
        Stream s;
        s.arp.setSwing (1.0f);
        std::array<int, Arpeggiator::numLaneSteps> ratchets;
        ratchets.fill (2);
        s.arp.setStepRatchets (ratchets);
        s.hold (C3);
        // Ends before the third step at 3000, which leaves one straight step and one delayed step,
        // each followed by its repeat half a step later.
        s.run (3000, layout);

        std::vector<juce::int64> ons;
        for (const auto& e : s.noteOns())
            ons.push_back (e.position);
        EXPECT_EQ (ons, (std::vector<juce::int64>{ 1000, 1500, 2330, 2830 })) << describe (layout);
    }
}

//==============================================================================
struct ClockCase
{
    const char* name;
    int syncDivision; // -1 runs free
    double bpm;
    float rate;
    // Kept as a double because it need not be whole: a sixteenth at 97 bpm is about 7422.68
    // samples.
    double expectedStepLength;
};

class ArpeggiatorClockTest : public testing::TestWithParam<ClockCase>
{
};

TEST_P (ArpeggiatorClockTest, EveryStepAndNoteOffOnItsSampleInEveryBlockLayout)
{
    const auto& c = GetParam();
    constexpr int numSteps = 64;
    constexpr juce::int64 firstKey = 777; // mid-block in every layout but the one-sample one
    const auto length = c.expectedStepLength;

    // Step k at firstKey + (k + 1) x length, its note-off half a step later; nothing drifts.
    std::vector<NoteEvent> expected;
    for (int k = 0; k < numSteps; ++k)
    {
        const auto on = (double) firstKey + (k + 1) * length;
        expected.push_back ({ true, C3, 102, sampleAt (on) });
        // Rounded from the exact time of the step, not from the rounded note-on. At rate 7 the
        // fourth step is due at 28205.57 and sounds on 28206; its off is due at 31634.14 and falls
        // on 31634, where counting from 28206 would give 31635.
        expected.push_back ({ false, C3, 0, sampleAt (on + 0.5 * length) });
    }

    for (const auto& layout : blockLayouts)
    {
        Stream s;
        s.arp.setRate (c.rate);
        s.arp.setRateSyncMode (c.syncDivision >= 0 ? 1 : 0);
        // Free-running cases carry -1, which becomes division 0 here; with sync off it has no
        // effect.
        s.arp.setRateSyncDivision (juce::jmax (0, c.syncDivision));
        s.arp.setBpm (c.bpm);
        s.hold (C3, firstKey);
        // The end of a run is exclusive, so one extra sample is needed for the last note-off to
        // come out. The next step is still half a step away.
        s.run (expected.back().position + 1, layout);

        EXPECT_EQ (s.notes, expected) << describe (layout);
    }
}

// The last case has ten-sample steps, so about 51 of them fall into one 512-sample block, and a
// single call has to place many notes and their offs.
INSTANTIATE_TEST_SUITE_P (
    ArpeggiatorClock, ArpeggiatorClockTest,
    testing::Values (
        ClockCase{ "Sync1_64", 0, 120.0, 1.0f, 1500.0 }, ClockCase{ "Sync1_32", 1, 120.0, 1.0f, 3000.0 },
        ClockCase{ "Sync1_16T", 2, 120.0, 1.0f, 4000.0 }, ClockCase{ "Sync1_16", 3, 120.0, 1.0f, 6000.0 },
        ClockCase{ "Sync1_8T", 4, 120.0, 1.0f, 8000.0 }, ClockCase{ "Sync1_8", 5, 120.0, 1.0f, 12000.0 },
        ClockCase{ "Sync1_4T", 6, 120.0, 1.0f, 16000.0 }, ClockCase{ "Sync1_4", 7, 120.0, 1.0f, 24000.0 },
        ClockCase{ "Sync1_2", 8, 120.0, 1.0f, 48000.0 }, ClockCase{ "Sync1_1", 9, 120.0, 1.0f, 96000.0 },
        ClockCase{ "Sync1_16At97Bpm", 3, 97.0, 1.0f, 60.0 / 97.0 * 0.25 * arpRate },
        ClockCase{ "FreeWholeSamples", -1, 120.0, 48.0f, 1000.0 },
        ClockCase{ "FreeFractional", -1, 120.0, 7.0f, arpRate / 7.0 },
        ClockCase{ "FreeManyStepsPerBlock", -1, 120.0, 4800.0f, 10.0 }),
    [] (const testing::TestParamInfo<ClockCase>& i) { return std::string (i.param.name); });

TEST (ArpeggiatorTest, BlockLayoutDoesNotMoveAnyNote)
{
    std::vector<NoteEvent> reference;

    for (const auto& layout : blockLayouts)
    {
        Stream s;
        s.arp.setMode (2);
        s.arp.setOctaves (2);
        s.arp.setGate (0.75f);
        s.hold (C3);
        s.hold (E3);
        s.hold (G3);
        // Twenty steps, the last from 20000 to 20750, so every note also gets its off within the
        // run.
        s.run (21000, layout);

        std::vector<juce::int64> ons;
        for (const auto& e : s.noteOns())
            ons.push_back (e.position);

        EXPECT_EQ (ons, expectedStepTimes (20, 1000.0)) << describe (layout);

        for (auto l : s.noteLengths())
            EXPECT_EQ (l, 750);

        // The first layout supplies the reference and the others are held against it. The checks
        // above tie the positions to the grid; this one also covers pitch, velocity and the order
        // of events.
        if (reference.empty())
            reference = s.notes;
        EXPECT_EQ (s.notes, reference) << "the notes do not depend on the blocks: " << describe (layout);
    }
}

TEST (ArpeggiatorTest, FractionalStepLengthKeepsEveryStepOnItsSample)
{
    Stream s;
    s.arp.prepare (44100.0, 512);
    s.arp.setRate (8.0f); // 5512.5 samples
    s.hold (C3);
    s.run (512 * 44);

    std::vector<juce::int64> ons;
    for (const auto& e : s.noteOns())
        ons.push_back (e.position);
    // The exact times are 5512.5, 11025, 16537.5 and 22050, and halves round up. 22528 samples
    // leave no room for a fifth step.
    EXPECT_EQ (ons, (std::vector<juce::int64>{ 5513, 11025, 16538, 22050 }));
}

TEST (ArpeggiatorTest, ReleasingAllKeysEndsEveryNoteAtOnce)
{
    Stream s;
    s.arp.setGate (1.0f);
    s.hold (C3);
    s.hold (E3);
    s.release (C3, 1700); // E3 is still held: C3 plays out its step
    s.release (E3, 2130); // mid-step, in the block 1839..2351
    s.run (6000, { 512, 100, 1 });

    // After C3 is released only E3 is left, so the step at 2000 plays it. The run goes on to 6000,
    // which would bring out further steps if the clock kept playing with no key held.
    const std::vector<NoteEvent> expected = {
        { true, C3, 102, 1000 },
        { false, C3, 0, 2000 },
        { true, E3, 102, 2000 },
        { false, E3, 0, 2130 }, // on the release's own sample
    };
    EXPECT_EQ (s.notes, expected);
}

TEST (ArpeggiatorTest, ReleasingOneOfSeveralKeysKeepsTheSoundingNotesLength)
{
    Stream s;
    s.hold (C3);
    s.hold (E3);
    s.release (C3, 1200); // while C3 sounds (1000 to 1500)
    s.run (4800, { 100 });

    // The release does not shorten C3, which still ends at 1500. From the next step on, E3 is the
    // only key and plays every time.
    const std::vector<NoteEvent> expected = {
        { true, C3, 102, 1000 }, { false, C3, 0, 1500 }, { true, E3, 102, 2000 }, { false, E3, 0, 2500 },
        { true, E3, 102, 3000 }, { false, E3, 0, 3500 }, { true, E3, 102, 4000 }, { false, E3, 0, 4500 },
    };
    EXPECT_EQ (s.notes, expected);
}

TEST (ArpeggiatorTest, RatchetsStopWhenKeysAreReleased)
{
    Stream s;
    s.arp.prepare (44100.0, 512);
    s.arp.setRate (2.0f);
    std::array<int, Arpeggiator::numLaneSteps> ratchets;
    ratchets.fill (4);
    s.arp.setStepRatchets (ratchets);
    s.hold (C3);
    s.release (C3, 25050); // after the step at 22050, before its first repeat at 27563
    // Long enough to include the next step at 44100, so the counts below rule out both late
    // repeats and a further step.
    s.run (512 * 100);

    ASSERT_EQ (s.noteOns().size(), 1u);
    ASSERT_EQ (s.notes.size(), 2u);
    EXPECT_EQ (s.notes[1].position, 25050);
}

TEST (ArpeggiatorTest, ResetForgetsHeldKeysPendingOffsAndClock)
{
    Stream s;
    s.arp.setGate (1.0f);
    s.hold (C3);
    s.run (1512);
    ASSERT_EQ (s.notes.size(), 1u); // on at 1000, its off still pending

    s.arp.reset();
    // The full-gate note would have ended at 2000, inside this stretch, so a pending off that
    // survived the reset would show up as a second event. C3 is still in the input list but lies
    // before the current position, so it is not pressed again.
    s.run (7000);
    EXPECT_EQ (s.notes.size(), 1u) << "nothing held, nothing pending after a reset";

    s.hold (E3, s.position + 37);
    const auto start = s.position + 37;
    s.run (start + 3000, { 1 });
    ASSERT_GE (s.noteOns().size(), 3u);
    // Index 0 is the C3 from before the reset, so the first note of the new grid is at index 1.
    EXPECT_EQ (s.noteOns()[1].note, E3);
    EXPECT_EQ (s.noteOns()[1].position, start + 1000) << "the clock restarts at the key";
    EXPECT_EQ (s.noteOns()[2].position, start + 2000);
}

TEST (ArpeggiatorTest, FirstStepFollowsTheFirstKeyByOneStepLength)
{
    // The clock stands still while no key is held, so the blocks cannot move the first step.
    for (const auto& layout : blockLayouts)
    {
        Stream s;
        s.hold (C3, 777);
        // Leaves room for the step at 1777 only; the next would be at 2777.
        s.run (2000, layout);

        ASSERT_FALSE (s.noteOns().empty()) << describe (layout);
        EXPECT_EQ (s.noteOns().front().position, 1777) << describe (layout);
        EXPECT_EQ (s.noteOns().size(), 1u) << describe (layout);

        // A reset while the key is held leaves nothing held: the next key starts a new grid.
        s.arp.reset();
        const auto restart = s.position;
        const auto before = s.noteOns().size();
        s.hold (E3, restart + 777);
        // A grid that survived the reset would add a step at 2777, and the count below would be
        // one too high. The new key at 2777 has its only step at 3777.
        s.run (restart + 2000, layout);

        const auto ons = s.noteOns();
        ASSERT_EQ (ons.size(), before + 1) << "after a reset, " << describe (layout);
        EXPECT_EQ (ons.back().note, E3) << "after a reset, " << describe (layout);
        EXPECT_EQ (ons.back().position, restart + 1777) << "after a reset, " << describe (layout);
    }
}

TEST (ArpeggiatorTest, ANewPressAfterReleasingEveryKeyRestartsTheGrid)
{
    for (const auto& layout : blockLayouts)
    {
        Stream s;
        s.hold (C3);
        s.release (C3, 2200);
        s.hold (E3, 2750);
        s.run (6000, layout);

        std::vector<juce::int64> ons;
        for (const auto& e : s.noteOns())
            ons.push_back (e.position);
        // The old grid would have gone on with 3000, 4000 and 5000. The new one counts from the
        // press at 2750, and between release and press nothing plays.
        EXPECT_EQ (ons, (std::vector<juce::int64>{ 1000, 2000, 3750, 4750, 5750 })) << describe (layout);
    }
}

TEST (ArpeggiatorTest, NotesAreConsumedAndOtherMessagesPass)
{
    Stream s;
    s.hold (C3, 10);
    s.input.push_back ({ 20, juce::MidiMessage::controllerEvent (3, 7, 99) });
    // Taken in like any other note message although E3 was never held: it must neither pass
    // through nor disturb the held C3.
    s.input.push_back ({ 30, juce::MidiMessage::noteOn (2, E3, (juce::uint8) 0) }); // a note-off
    s.input.push_back ({ 600, juce::MidiMessage::pitchWheel (1, 9000) });
    // Ends after the second note starts at 2010 and before it stops at 2510, so the expected list
    // closes with a note-on.
    s.run (2048);

    ASSERT_EQ (s.passed.size(), 2u);
    EXPECT_EQ (s.passed[0].position, 20);
    EXPECT_TRUE (s.passed[0].message.isController());
    EXPECT_EQ (s.passed[1].position, 600);
    EXPECT_TRUE (s.passed[1].message.isPitchWheel());

    const std::vector<NoteEvent> expected = { { true, C3, 102, 1010 },
                                              { false, C3, 0, 1510 },
                                              { true, C3, 102, 2010 } };
    EXPECT_EQ (s.notes, expected);
}

TEST (ArpeggiatorTest, LongRunsDoNotGrowThePendingNotes)
{
    Stream s;
    s.arp.setRate (2000.0f); // 24-sample steps, many per block
    std::array<int, Arpeggiator::numLaneSteps> ratchets;
    // Four hits in a 24-sample step are 6 samples apart, which makes this a heavy load of short
    // notes.
    ratchets.fill (4);
    s.arp.setStepRatchets (ratchets);
    s.arp.setGate (1.0f);
    s.hold (C3);
    s.hold (G3);
    s.run (200000, { 512, 100, 1 });

    // Note-ons minus note-offs are the notes still sounding. Over more than 8000 steps even an
    // occasional lost off would push this past the bound, and a surplus of offs would take it
    // below zero.
    int sounding = 0;
    for (const auto& e : s.notes)
        sounding += e.on ? 1 : -1;
    EXPECT_LE (sounding, 8);
    EXPECT_GE (sounding, 0);

    // Released at the current position, the first sample of the next block; any earlier position
    // would not be delivered.
    s.release (C3, s.position);
    s.release (G3, s.position);
    s.runBlock (64);
    sounding = 0;
    for (const auto& e : s.notes)
        sounding += e.on ? 1 : -1;
    EXPECT_EQ (sounding, 0) << "no hanging notes";
}

//==============================================================================
TEST (ArpeggiatorTest, PresetValuesAreConvertedToArpeggiatorUnits)
{
    ArpSettings fromPreset;
    // The stored choice counts from zero, so it is raised by one and then limited to 1..4: 2 gives
    // 3, 7 gives 4 and -3 gives 1.
    fromPreset.octaves = 2; // choice "3"
    // Stored in percent and divided by 100, with 250 limited to 1.0.
    fromPreset.swing = 50.0f;
    // An index into the gate table, not a fraction, so it comes through unchanged.
    fromPreset.gate = 3;
    fromPreset.rate = 48.0f;

    const auto converted = convertPresetArpSettings (fromPreset);
    EXPECT_EQ (converted.octaves, 3);
    EXPECT_FLOAT_EQ (converted.swing, 0.5f);
    EXPECT_EQ (converted.gate, 3);

    fromPreset.octaves = 7;
    fromPreset.swing = 250.0f;
    EXPECT_EQ (convertPresetArpSettings (fromPreset).octaves, 4);
    EXPECT_FLOAT_EQ (convertPresetArpSettings (fromPreset).swing, 1.0f);

    fromPreset.octaves = -3;
    // Tells percent from fraction: 1.0 has to become 0.01 and must not be taken for full swing.
    fromPreset.swing = 1.0f; // one percent
    EXPECT_EQ (convertPresetArpSettings (fromPreset).octaves, 1);
    EXPECT_FLOAT_EQ (convertPresetArpSettings (fromPreset).swing, 0.01f);
}

TEST (ArpeggiatorTest, ApplySettingsDrivesEverySetter)
{
    ArpSettings settings;
    settings.mode = 1;
    settings.rate = 48.0f;
    // Already in the arpeggiator's own units: 2 means two octaves here, with no conversion in
    // between.
    settings.octaves = 2;
    settings.gate = 0; // 25 %
    settings.numSteps = 2;
    settings.stepPitches[1] = 1.0f;
    // Full velocity gives 127, which sets these notes apart from the usual 102.
    settings.stepVelocities.fill (1.0f);

    Stream s;
    s.arp.applySettings (settings);
    s.hold (C3);
    s.hold (E3);
    s.run (4500, { 1 });

    // The falling walk starts on E3 in the low octave with lane 0. The second step takes C3 an
    // octave up plus the semitone of lane 1, which makes C3 + 13, and then both start over. Gate
    // index 0 is a quarter of a step, so each note lasts 250 samples.
    const std::vector<NoteEvent> expected = {
        { true, E3, 127, 1000 },      { false, E3, 0, 1250 },      { true, C3 + 13, 127, 2000 },
        { false, C3 + 13, 0, 2250 },  { true, E3, 127, 3000 },     { false, E3, 0, 3250 },
        { true, C3 + 13, 127, 4000 }, { false, C3 + 13, 0, 4250 },
    };
    EXPECT_EQ (s.notes, expected);
}
