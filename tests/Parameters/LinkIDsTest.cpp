/*
 * Pins down the text forms that name a lane or step, and what gets written when lane or sequencer
 * values are pushed into a preset tree. The tests build small ValueTrees in memory, call the free
 * functions on them and compare property strings or parsed numbers. laneGrid makes the one-lane
 * grids, and lanePushedPropertyNames shows that no unexpected property was written.
 * LaneLogRecorder catches the messages about refused links, so it has to exist before the push
 * that should report one.
 */
#include "Parameters/LinkIDs.h"
#include "Parameters/Identifiers.h"
#include "Parameters/KLog.h"

#include <gtest/gtest.h>

#include <tuple>

namespace
{
// The table accepts only the exact, case-sensitive prefix arpStep followed by one or more ASCII
// digits up to the end of the name.
struct StepNameCase
{
    // UTF-8 bytes, because one case holds a non-ASCII digit; the test decodes them with fromUTF8
    // before the call.
    const char* name;
    bool isStep;
};

// clang-format off
const StepNameCase stepNameCases[] = {
    { "arpStep0", true },
    { "arpStep12", true },
    { "arpStep63", true },
    { "arpStep64", true }, // still a step name; the caller checks the range
    { "arpStep007", true },
    { "arpStep99999999999999", true },
    { "arpStep", false },
    { "arpSteps", false },
    { "arpStepGate", false },
    { "arpStepGate_steps", false },
    { "arpStep1a", false },
    { "arpStep-1", false },
    { "arpStep 1", false },
    { "arpStep\xd9\xa3", false }, // a digit of another script
    { "ArpStep1", false },
    { "xarpStep1", false },
    { "", false },
};
// clang-format on
} // namespace

// The fourteen-digit case must pass too, so recognising a name cannot depend on its number fitting
// an int.
TEST (LinkIDsTest, RecognisesArpStepNames)
{
    for (const auto& c : stepNameCases)
        EXPECT_EQ (isArpStepLinkID (juce::String::fromUTF8 (c.name)), c.isStep) << c.name;
}

//==============================================================================
namespace
{
/** Keeps what the log hands it. */
struct LaneLogRecorder : public KLog::KLogListener
{
    // Messages stay in arrival order, so received[0] is the first one logged. The int that comes
    // with each is ignored.
    void logMessage (const juce::String& message, int) override { received.add (message); }
    juce::StringArray received;
};

/** A grid node with one lane: its link, numSteps and the cells given as (step, value, ratchet). */
juce::ValueTree laneGrid (const juce::String& linkID, juce::var numSteps,
                          std::initializer_list<std::tuple<int, juce::var, juce::var>> cells)
{
    // Cells and link belong to lane 1, so a push has to ask for lane 1 to find them. An empty link
    // or a void var leaves its property off the node, which keeps "absent" distinct from a stored
    // 0.
    juce::ValueTree grid (IDs::PatternGrid);

    if (linkID.isNotEmpty())
        grid.setProperty ("lane1_linkID", linkID, nullptr);

    if (! numSteps.isVoid())
        grid.setProperty (IDs::numSteps, numSteps, nullptr);

    for (const auto& [step, value, ratchet] : cells)
    {
        if (! value.isVoid())
            grid.setProperty (makeLaneStepKey (1, step), value, nullptr);

        // A ratchet sits beside its value under the same key plus a suffix, as in
        // lane1_step0_ratchet.
        if (! ratchet.isVoid())
            grid.setProperty (makeLaneStepKey (1, step) + "_ratchet", ratchet, nullptr);
    }

    return grid;
}

// A ValueTree keeps properties in the order they were first set, so comparing this list checks the
// order of writing as well as the absence of extras.
juce::StringArray lanePushedPropertyNames (const juce::ValueTree& tree)
{
    juce::StringArray names;

    for (int i = 0; i < tree.getNumProperties(); ++i)
        names.add (tree.getPropertyName (i).toString());

    return names;
}
} // namespace

TEST (LinkIDsTest, BuildsLaneKeysAndLaneIds)
{
    EXPECT_EQ (makeLaneStepKey (3, 11), "lane3_step11");
    EXPECT_EQ (makeLaneStepKey (0, 0), "lane0_step0");
    EXPECT_EQ (makePatternLaneLinkID (5, 2, 7), "patternLane:5:2:step:7");
    EXPECT_EQ (makePatternLaneLinkID (5, 2, 0), "patternLane:5:2:step:0");
    // Any negative step means the whole lane and drops the step part, while step 0 is a real step
    // and keeps it.
    EXPECT_EQ (makePatternLaneLinkID (5, 2, -1), "patternLane:5:2");
    EXPECT_EQ (makePatternLaneLinkID (12, 0, -3), "patternLane:12:0");
    EXPECT_EQ (makeSeqLaneLinkID (4, -1), "seqLane:4");
    EXPECT_EQ (makeSeqLaneLinkID (4, 0), "seqLane:4:step:0");
    EXPECT_EQ (makeSeqLaneLinkID (3, 15), "seqLane:3:step:15");
}

TEST (LinkIDsTest, PushesALaneToItsTargetProperty)
{
    // A link to a drum pad in any case writes the pad's steps and ratchets, absent cells as 0
    // and absent ratchets as 1; numSteps bounds the lists.
    juce::ValueTree preset (IDs::PRESET);
    // Four steps cover indexes 0 to 3: steps 1 and 3 are absent and become 0, and step 5 falls
    // past the end together with its ratchet of 4. Step 2 has a value but no ratchet, so its
    // ratchet is 1.
    pushPatternLaneToTarget (laneGrid ("DRUM:3", 4, { { 0, 1.0, 2 }, { 2, 0.5, {} }, { 5, 1.0, 4 } }), 1,
                             preset);
    EXPECT_EQ (preset["drumPad3_steps"].toString(), "1.0,0,0.5,0");
    EXPECT_EQ (preset["drumPad3_ratchets"].toString(), "2,1,1,1");
    EXPECT_EQ (lanePushedPropertyNames (preset), juce::StringArray ("drumPad3_steps", "drumPad3_ratchets"));

    // Any other link writes <linkID>_steps: 16 steps when numSteps is absent, and only the values.
    juce::ValueTree other (IDs::PRESET);
    // Step 15 is the last index of the default 16, so it must still appear. Its ratchet of 3 must
    // leave no trace among the property names.
    pushPatternLaneToTarget (laneGrid ("arpVel", {}, { { 15, 0.25, 3 } }), 1, other);
    EXPECT_EQ (other[IDs::arpVel_steps].toString(), "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0.25");
    EXPECT_EQ (lanePushedPropertyNames (other), juce::StringArray ("arpVel_steps"));

    // Values stored as text (a loaded project) are written as they stand.
    juce::ValueTree loaded (IDs::PRESET);
    // The count is text as well and still has to work as the number 2. The cell "1" comes out as
    // 1, where a stored double would print as 1.0.
    pushPatternLaneToTarget (laneGrid ("arpPitch", "2", { { 0, "0.75", {} }, { 1, "1", {} } }), 1, loaded);
    EXPECT_EQ (loaded[IDs::arpPitch_steps].toString(), "0.75,1");

    // A count from the file stops at the most steps a grid shows: a huge one neither hangs nor
    // exhausts memory.
    for (const auto& [stored, pushed] : { std::pair<int, int>{ 64, 64 }, { 70, 64 }, { 1000000000, 64 } })
    {
        // A fresh tree for each count, so a list left by an earlier pass cannot stand in for one
        // that was not written.
        juce::ValueTree many (IDs::PRESET);
        pushPatternLaneToTarget (laneGrid ("arpProb", stored, {}), 1, many);
        // The lane has no cells and each step is written as 0, so the number of tokens equals the
        // number of steps pushed.
        EXPECT_EQ (juce::StringArray::fromTokens (many[IDs::arpProb_steps].toString(), ",", "").size(),
                   pushed)
            << stored;
    }
}

TEST (LinkIDsTest, PushesNothingWithoutALinkOrTrees)
{
    juce::ValueTree preset (IDs::PRESET);
    // This grid would push with lane 1 and a valid target, so each refusal below comes from the
    // one argument that differs.
    const auto linked = laneGrid ("arpVel", 4, { { 0, 1.0, {} } });

    pushPatternLaneToTarget (laneGrid ("", 4, { { 0, 1.0, {} } }), 1, preset); // no link
    pushPatternLaneToTarget (linked, 0, preset);                               // lane 0 has none
    pushPatternLaneToTarget (linked, -1, preset);
    pushPatternLaneToTarget ({}, 1, preset);
    EXPECT_EQ (preset.getNumProperties(), 0);

    // A default ValueTree has no node behind it; the push must return without turning it into a
    // valid one.
    juce::ValueTree invalidTarget;
    pushPatternLaneToTarget (linked, 1, invalidTarget);
    EXPECT_FALSE (invalidTarget.isValid());
}

TEST (LinkIDsTest, ALinkThatIsNoXmlNameIsLoggedAndNotWritten)
{
    LaneLogRecorder log;

    // A space, a leading digit and an accented letter each rule a link out.
    for (const auto* link : { "my link", "3rd", "arp\xc3\xa9" })
    {
        juce::ValueTree preset (IDs::PRESET);
        pushPatternLaneToTarget (laneGrid (juce::String::fromUTF8 (link), 4, { { 0, 1.0, {} } }), 1, preset);
        EXPECT_EQ (preset.getNumProperties(), 0) << link;

        // A project holding the preset still reads back.
        const auto xml = preset.toXmlString();
        // Property names become attribute names in the XML. A single bad one would make the whole
        // text unreadable, and parseXML would return null.
        EXPECT_NE (juce::parseXML (xml), nullptr) << link;
    }

    // One message for each refused link, naming the property that would have been written: the
    // link plus _steps.
    ASSERT_EQ (log.received.size(), 3);
    EXPECT_TRUE (log.received[0].contains ("my link_steps")) << log.received[0];

    // A link with a colon or a dot is a valid name and is written.
    juce::ValueTree preset (IDs::PRESET);
    // A lane without cells is still pushed, as one 0 per step.
    pushPatternLaneToTarget (laneGrid ("fx.mix:a", 2, {}), 1, preset);
    EXPECT_EQ (preset["fx.mix:a_steps"].toString(), "0,0");
}

TEST (LinkIDsTest, LaneIdsSplitAtEveryColon)
{
    struct SeqCase
    {
        const char* id;
        int sequencer, step;
    };

    // A missing part, or a wrong prefix, gives -1, while a part that is present but not a number
    // gives 0. Empty parts count: seqLane:4::step:1 splits into seqLane, 4, nothing, step, 1, so
    // the third part is not "step" and the step stays -1.
    const SeqCase seqCases[] = {
        { "seqLane:3:step:20", 3, 20 }, { "seqLane:3", 3, -1 },         { "seqLane:3:Step:20", 3, -1 },
        { "seqLane:abc", 0, -1 },       { "seqLane:", 0, -1 },          { "seqlane:3", -1, -1 },
        { "seqLane:3:step", 3, -1 },    { "seqLane:4::step:1", 4, -1 },
    };

    for (const auto& c : seqCases)
    {
        const auto parts = parseSeqLaneLinkID (c.id);
        EXPECT_EQ (parts.sequencer, c.sequencer) << c.id;
        EXPECT_EQ (parts.step, c.step) << c.id;
    }

    struct GridCase
    {
        const char* id;
        int grid, lane, step;
    };

    // In patternLane::2 the empty grid part reads as 0 and 2 remains the lane; skipping empty
    // parts would turn 2 into the grid.
    const GridCase gridCases[] = {
        { "patternLane:7:2:step:5", 7, 2, 5 },  { "patternLane:7:2", 7, 2, -1 },
        { "patternLane:7", 7, -1, -1 },         { "patternLane::2", 0, 2, -1 },
        { "patternLane:7:2:STEP:5", 7, 2, -1 }, { "PatternLane:7:2", -1, -1, -1 },
    };

    for (const auto& c : gridCases)
    {
        const auto parts = parsePatternLaneLinkID (c.id);
        EXPECT_EQ (parts.grid, c.grid) << c.id;
        EXPECT_EQ (parts.lane, c.lane) << c.id;
        EXPECT_EQ (parts.step, c.step) << c.id;
    }
}

TEST (LinkIDsTest, StepSequencerValuesReadAndPush)
{
    juce::ValueTree gui (IDs::GUI);
    juce::ValueTree sequencer (IDs::StepSequencer), grid (IDs::PatternGrid), nested (IDs::StepSequencer);
    sequencer.setProperty (IDs::compIndex, 2, nullptr);
    sequencer.setProperty (IDs::numSteps, 4, nullptr);
    sequencer.setProperty (IDs::linkID, "arpVel", nullptr);
    // The only stored step of four. The other three take the caller's fallback when read, but 0.5
    // when pushed.
    sequencer.setProperty ("step2", 0.9, nullptr);
    grid.setProperty (IDs::compIndex, 3, nullptr);
    grid.setProperty (IDs::numSteps, 2, nullptr);
    grid.setProperty (makeLaneStepKey (1, 0), 1.0, nullptr);
    nested.setProperty (IDs::compIndex, 4, nullptr);
    grid.appendChild (nested, nullptr);
    gui.appendChild (sequencer, nullptr);
    gui.appendChild (grid, nullptr);

    // ValueTree equality compares the shared node and not its contents, so this proves that the
    // node itself is returned, not a copy.
    EXPECT_EQ (findComponentStateByIndex (gui, 2), sequencer);
    EXPECT_FALSE (findComponentStateByIndex (gui, 4).isValid()) << "direct children only";

    EXPECT_FLOAT_EQ (readSeqLaneValue ("seqLane:2:step:2", gui, 0.0f), 0.9f);
    // Step 9 lies beyond the four steps, so the mean is read instead: three fallbacks of 0.1 plus
    // 0.9, divided by 4, is 0.3.
    EXPECT_FLOAT_EQ (readSeqLaneValue ("seqLane:2:step:9", gui, 0.1f), (0.1f * 3 + 0.9f) / 4)
        << "out of range: mean";
    EXPECT_FLOAT_EQ (readSeqLaneValue ("seqLane:3", gui, 0.4f), 0.4f) << "a grid is no step sequencer";
    // Without a step the lane's mean is read: 1.0 and an absent cell counting as 0, over two
    // steps, is 0.5.
    EXPECT_FLOAT_EQ (readPatternLaneValue ("patternLane:3:1", gui, 0.0f), 0.5f);
    EXPECT_FLOAT_EQ (readPatternLaneValue ("patternLane:3:1:step:0", gui, 0.0f), 1.0f);
    // With no lane in the link, or with an index that belongs to a step sequencer as on the next
    // line, the fallback comes back unchanged.
    EXPECT_FLOAT_EQ (readPatternLaneValue ("patternLane:3", gui, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ (readPatternLaneValue ("patternLane:2:0", gui, 0.3f), 0.3f);

    juce::ValueTree preset (IDs::PRESET);
    pushStepSequencerToTarget (sequencer, preset);
    EXPECT_EQ (preset["arpVel_steps"].toString(), "0.5,0.5,0.9,0.5");

    LaneLogRecorder log;
    juce::ValueTree untouched (IDs::PRESET);
    sequencer.setProperty (IDs::linkID, "my steps", nullptr);
    pushStepSequencerToTarget (sequencer, untouched);
    // A node without a link is skipped silently, so the single message expected below comes from
    // the invalid link before it.
    sequencer.removeProperty (IDs::linkID, nullptr);
    pushStepSequencerToTarget (sequencer, untouched);
    EXPECT_EQ (untouched.getNumProperties(), 0);
    ASSERT_EQ (log.received.size(), 1);
    EXPECT_TRUE (log.received[0].contains ("my steps_steps")) << log.received[0];
}

TEST (LinkIDsTest, AStepSequencerLinkThatIsNoXmlNameIsLoggedAndNotWritten)
{
    LaneLogRecorder log;
    // Both links push into this one preset, so the checks after the loop cover them together.
    juce::ValueTree preset (IDs::PRESET);

    for (const auto* link : { "two words", "" })
    {
        juce::ValueTree sequencer (IDs::StepSequencer);
        sequencer.setProperty (IDs::linkID, link, nullptr);
        sequencer.setProperty (IDs::numSteps, 1, nullptr);
        pushStepSequencerToTarget (sequencer, preset);
    }

    EXPECT_EQ (preset.getNumProperties(), 0);
    EXPECT_NE (juce::parseXML (preset.toXmlString()), nullptr);
    ASSERT_EQ (log.received.size(), 1); // an empty link is no link: nothing to report
    EXPECT_TRUE (log.received[0].contains ("two words_steps")) << log.received[0];
}
