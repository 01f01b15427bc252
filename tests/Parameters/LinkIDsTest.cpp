#include "Parameters/LinkIDs.h"
#include "Parameters/Identifiers.h"
#include "Parameters/KLog.h"

#include <gtest/gtest.h>

#include <tuple>

namespace
{
struct StepNameCase
{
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
    void logMessage (const juce::String& message, int) override { received.add (message); }
    juce::StringArray received;
};

/** A grid node with one lane: its link, numSteps and the cells given as (step, value, ratchet). */
juce::ValueTree laneGrid (const juce::String& linkID, juce::var numSteps,
                          std::initializer_list<std::tuple<int, juce::var, juce::var>> cells)
{
    juce::ValueTree grid (IDs::PatternGrid);

    if (linkID.isNotEmpty())
        grid.setProperty ("lane1_linkID", linkID, nullptr);

    if (! numSteps.isVoid())
        grid.setProperty (IDs::numSteps, numSteps, nullptr);

    for (const auto& [step, value, ratchet] : cells)
    {
        if (! value.isVoid())
            grid.setProperty (makeLaneStepKey (1, step), value, nullptr);

        if (! ratchet.isVoid())
            grid.setProperty (makeLaneStepKey (1, step) + "_ratchet", ratchet, nullptr);
    }

    return grid;
}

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
    pushPatternLaneToTarget (laneGrid ("DRUM:3", 4, { { 0, 1.0, 2 }, { 2, 0.5, {} }, { 5, 1.0, 4 } }), 1,
                             preset);
    EXPECT_EQ (preset["drumPad3_steps"].toString(), "1.0,0,0.5,0");
    EXPECT_EQ (preset["drumPad3_ratchets"].toString(), "2,1,1,1");
    EXPECT_EQ (lanePushedPropertyNames (preset), juce::StringArray ("drumPad3_steps", "drumPad3_ratchets"));

    // Any other link writes <linkID>_steps: 16 steps when numSteps is absent, and only the values.
    juce::ValueTree other (IDs::PRESET);
    pushPatternLaneToTarget (laneGrid ("arpVel", {}, { { 15, 0.25, 3 } }), 1, other);
    EXPECT_EQ (other[IDs::arpVel_steps].toString(), "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0.25");
    EXPECT_EQ (lanePushedPropertyNames (other), juce::StringArray ("arpVel_steps"));

    // Values stored as text (a loaded project) are written as they stand; numSteps is not clamped.
    juce::ValueTree loaded (IDs::PRESET);
    pushPatternLaneToTarget (laneGrid ("arpPitch", "2", { { 0, "0.75", {} }, { 1, "1", {} } }), 1, loaded);
    EXPECT_EQ (loaded[IDs::arpPitch_steps].toString(), "0.75,1");

    juce::ValueTree many (IDs::PRESET);
    pushPatternLaneToTarget (laneGrid ("arpProb", 70, {}), 1, many);
    EXPECT_EQ (juce::StringArray::fromTokens (many[IDs::arpProb_steps].toString(), ",", "").size(), 70);
}

TEST (LinkIDsTest, PushesNothingWithoutALinkOrTrees)
{
    juce::ValueTree preset (IDs::PRESET);
    const auto linked = laneGrid ("arpVel", 4, { { 0, 1.0, {} } });

    pushPatternLaneToTarget (laneGrid ("", 4, { { 0, 1.0, {} } }), 1, preset); // no link
    pushPatternLaneToTarget (linked, 0, preset);                               // lane 0 has none
    pushPatternLaneToTarget (linked, -1, preset);
    pushPatternLaneToTarget ({}, 1, preset);
    EXPECT_EQ (preset.getNumProperties(), 0);

    juce::ValueTree invalidTarget;
    pushPatternLaneToTarget (linked, 1, invalidTarget);
    EXPECT_FALSE (invalidTarget.isValid());
}

TEST (LinkIDsTest, ALinkThatIsNoXmlNameIsLoggedAndNotWritten)
{
    LaneLogRecorder log;

    for (const auto* link : { "my link", "3rd", "arp\xc3\xa9" })
    {
        juce::ValueTree preset (IDs::PRESET);
        pushPatternLaneToTarget (laneGrid (juce::String::fromUTF8 (link), 4, { { 0, 1.0, {} } }), 1, preset);
        EXPECT_EQ (preset.getNumProperties(), 0) << link;

        // A project holding the preset still reads back.
        const auto xml = preset.toXmlString();
        EXPECT_NE (juce::parseXML (xml), nullptr) << link;
    }

    ASSERT_EQ (log.received.size(), 3);
    EXPECT_TRUE (log.received[0].contains ("my link_steps")) << log.received[0];

    // A link with a colon or a dot is a valid name and is written.
    juce::ValueTree preset (IDs::PRESET);
    pushPatternLaneToTarget (laneGrid ("fx.mix:a", 2, {}), 1, preset);
    EXPECT_EQ (preset["fx.mix:a_steps"].toString(), "0,0");
}

TEST (LinkIDsTest, AStepSequencerLinkThatIsNoXmlNameIsLoggedAndNotWritten)
{
    LaneLogRecorder log;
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
