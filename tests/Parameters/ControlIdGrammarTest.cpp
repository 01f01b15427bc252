/*
 * Pins down the link id grammar, such as "seqLane:3:step:0" or "patternLane:2:1:step:15", from
 * prefix tests and parsing to reading and writing the lanes the ids point at. An id is matched by
 * compIndex to a direct child of the GUI tree, and without a step it stands for the whole lane: a
 * read gives the mean and a write sets every cell in the count. A successful write also copies the
 * lane as comma-separated text into the preset tree. The tests build their own trees, so none
 * depends on another having run.
 */
#include "Parameters/Identifiers.h"
#include "Parameters/LinkIDs.h"

#include <gtest/gtest.h>

#include <limits>

//==============================================================================
namespace
{
struct GrammarClassCase
{
    const char* id;
    bool macro, seqLane, patternLane;
};

// clang-format off
const GrammarClassCase grammarClassCases[] = {
    { "macro:3",          true,  false, false },
    { "MACRO:3",          true,  false, false }, // case ignored
    { "Macro:",           true,  false, false },
    { " macro:3",         false, false, false }, // a prefix test looks at the very start
    { "seqLane:2",        false, true,  false },
    { "SEQLANE:2",        false, false, false }, // case-sensitive
    { "seqlane:2",        false, false, false },
    { "patternLane:1:0",  false, false, true  },
    { "PatternLane:1:0",  false, false, false },
    { "No Link",          false, false, false },
    { "",                 false, false, false },
};
// clang-format on
} // namespace

TEST (ControlIdGrammarTest, ClassifiesIdsByPrefix)
{
    for (const auto& c : grammarClassCases)
    {
        EXPECT_EQ (isMacroLinkID (c.id), c.macro) << c.id;
        EXPECT_EQ (isSeqLaneLinkID (c.id), c.seqLane) << c.id;
        EXPECT_EQ (isPatternLaneLinkID (c.id), c.patternLane) << c.id;
    }
}

TEST (ControlIdGrammarTest, BrowserTogglesAndContainers)
{
    // Builds a BUTTON node holding just the given properties, so a property not listed is absent
    // rather than empty, which matters for the caption rule below.
    auto node = [] (std::initializer_list<std::pair<const char*, const char*>> properties)
    {
        juce::ValueTree n (IDs::BUTTON);
        for (const auto& [key, value] : properties)
            n.setProperty (key, value, nullptr);
        return n;
    };

    EXPECT_TRUE (isBrowserToggleControl (node ({ { "linkID", "TOGGLEPRESETBROWSER" } })));
    EXPECT_TRUE (isBrowserToggleControl (node ({ { "linkID", "preset select" } })));
    EXPECT_TRUE (isBrowserToggleControl (node ({ { "linkID", "expansionSelect" } })));
    EXPECT_TRUE (isBrowserToggleControl (node ({ { "text", "Expansions" } })));
    // The name counts only while there is no caption at all.
    EXPECT_TRUE (isBrowserToggleControl (node ({ { "name", "presets" } })));
    EXPECT_FALSE (isBrowserToggleControl (node ({ { "text", "" }, { "name", "Presets" } })));
    EXPECT_FALSE (isBrowserToggleControl (node ({ { "linkID", "openPresetBrowser" } })));
    EXPECT_FALSE (isBrowserToggleControl (node ({})));

    EXPECT_TRUE (isContainerNode (juce::ValueTree (IDs::Panel)));
    EXPECT_TRUE (isContainerNode (juce::ValueTree (IDs::PanelContainer)));
    EXPECT_TRUE (isContainerNode (juce::ValueTree (IDs::TABBEDCONTAINER)));
    EXPECT_FALSE (isContainerNode (juce::ValueTree ("panel")));
    EXPECT_FALSE (isContainerNode (juce::ValueTree (IDs::KNOB)));
}

//==============================================================================
TEST (ControlIdGrammarTest, ReadsNumbersLeniently)
{
    // Leading spaces and a minus sign are accepted, then digits up to the first other character.
    // Text with no number there, a plus sign included, gives 0, so a caller cannot tell it from a
    // real 0.
    EXPECT_EQ (readLinkIDNumber ("7x"), 7);
    EXPECT_EQ (readLinkIDNumber ("x"), 0);
    EXPECT_EQ (readLinkIDNumber ("  -12"), -12);
    EXPECT_EQ (readLinkIDNumber ("+3"), 0);
    EXPECT_EQ (readLinkIDNumber (""), 0);
    EXPECT_EQ (readLinkIDNumber ("99999999999999"),
               std::numeric_limits<int>::max()); // saturates, no overflow
}

TEST (ControlIdGrammarTest, ParsesLaneIds)
{
    // Serves both tables: first is the sequencer or grid, second the lane of a grid. -1 means the
    // part is absent or the prefix is wrong, while a part that is present but unreadable, as in
    // "seqLane:abc", gives 0.
    struct Case
    {
        const char* id;
        int first, second, step;
    };

    // For seqLane ids "second" is unused (-1).
    const Case seqCases[] = {
        { "seqLane:3", 3, -1, -1 },         { "seqLane:3:step:0", 3, -1, 0 },
        { "seqLane:3:Step:0", 3, -1, -1 }, // the word is case-sensitive
        { "seqLane:7x:step:2y", 7, -1, 2 }, { "seqLane:abc", 0, -1, -1 },
        { "seqLane:", 0, -1, -1 },          { "seqLane::step:4", 0, -1, 4 },
        { "SEQLANE:3", -1, -1, -1 },        { "patternLane:3:1", -1, -1, -1 },
    };

    for (const auto& c : seqCases)
    {
        const auto link = parseSeqLaneLinkID (c.id);
        EXPECT_EQ (link.sequencer, c.first) << c.id;
        EXPECT_EQ (link.step, c.step) << c.id;
    }

    // A step word in the wrong case loses only the step, and a negative grid number comes through
    // as written.
    const Case patternCases[] = {
        { "patternLane:2:1:step:15", 2, 1, 15 }, { "patternLane:2:1", 2, 1, -1 },
        { "patternLane:2", 2, -1, -1 },          { "patternLane:2:1:STEP:3", 2, 1, -1 },
        { "patternLane:-4:1", -4, 1, -1 },       { "seqLane:2", -1, -1, -1 },
    };

    for (const auto& c : patternCases)
    {
        const auto link = parsePatternLaneLinkID (c.id);
        EXPECT_EQ (link.grid, c.first) << c.id;
        EXPECT_EQ (link.lane, c.second) << c.id;
        EXPECT_EQ (link.step, c.step) << c.id;
    }
}

//==============================================================================
namespace
{
// Stores the values as step0, step1 and so on. numSteps is written only when it is 0 or more, so
// the default -1 leaves the property absent and lets a test see the count assumed without it.
juce::ValueTree grammarSequencer (int compIndex, const juce::String& linkID,
                                  std::initializer_list<float> steps, int numSteps = -1)
{
    juce::ValueTree node (IDs::StepSequencer);
    node.setProperty (IDs::compIndex, compIndex, nullptr);
    node.setProperty (IDs::linkID, linkID, nullptr);

    if (numSteps >= 0)
        node.setProperty (IDs::numSteps, numSteps, nullptr);

    int i = 0;
    for (auto v : steps)
        node.setProperty ("step" + juce::String (i++), v, nullptr);

    return node;
}

// Fills all 16 cells of lane 1 whatever numSteps says, cell s holding s / 16, so cells past the
// count exist and a test can tell whether they are left out.
juce::ValueTree grammarGrid (int compIndex, int numSteps)
{
    juce::ValueTree node (IDs::PatternGrid);
    node.setProperty (IDs::compIndex, compIndex, nullptr);
    node.setProperty (IDs::numSteps, numSteps, nullptr);

    for (int s = 0; s < 16; ++s)
        node.setProperty (makeLaneStepKey (1, s), s / 16.0, nullptr);

    return node;
}
} // namespace

TEST (ControlIdGrammarTest, ReadsLaneValuesFromTopLevelSequencers)
{
    juce::ValueTree gui (IDs::GUI);
    gui.appendChild (grammarSequencer (3, "arpVel", { 0.25f, 0.5f, 0.75f, 1.0f }, 4), nullptr);
    gui.appendChild (grammarGrid (2, 16), nullptr);

    juce::ValueTree panel (IDs::Panel);
    panel.appendChild (grammarSequencer (9, "arpPitch", { 1.0f }, 1), nullptr);
    gui.appendChild (panel, nullptr);

    // A step of -1 makes an id for the whole lane: (0.25 + 0.5 + 0.75 + 1.0) / 4 = 0.625. The
    // fallback -1 lies outside the stored values, so a failed lookup cannot pass for a reading.
    EXPECT_FLOAT_EQ (readSeqLaneValue (makeSeqLaneLinkID (3, -1), gui, -1.0f), 0.625f);
    EXPECT_FLOAT_EQ (readSeqLaneValue (makeSeqLaneLinkID (3, 0), gui, -1.0f), 0.25f);
    EXPECT_FLOAT_EQ (readSeqLaneValue ("seqLane:3:Step:0", gui, -1.0f), 0.625f);
    EXPECT_FLOAT_EQ (readSeqLaneValue ("seqLane:3:step:4", gui, -1.0f), 0.625f); // past numSteps
    EXPECT_FLOAT_EQ (readSeqLaneValue ("seqLane:9", gui, -1.0f), -1.0f);         // nested: not searched
    EXPECT_FLOAT_EQ (readSeqLaneValue ("seqLane:2", gui, -1.0f), -1.0f);         // a grid, not a sequencer
    EXPECT_FLOAT_EQ (readSeqLaneValue ("SEQLANE:3", gui, -1.0f), -1.0f);

    EXPECT_FLOAT_EQ (readPatternLaneValue (makePatternLaneLinkID (2, 1, 15), gui, -1.0f), 15.0f / 16.0f);
    // Cell 15 stays in the node but is now out of range, so the same id turns from that cell's
    // 0.9375 to the lane's mean.
    gui.getChild (1).setProperty (IDs::numSteps, 8, nullptr);
    // The mean of the first 8 cells, 0/16 .. 7/16.
    EXPECT_FLOAT_EQ (readPatternLaneValue (makePatternLaneLinkID (2, 1, 15), gui, -1.0f), 28.0f / 128.0f);
    EXPECT_FLOAT_EQ (readPatternLaneValue ("patternLane:2", gui, -1.0f), -1.0f); // no lane
    EXPECT_FLOAT_EQ (readPatternLaneValue ("patternLane:3:1", gui, -1.0f), -1.0f);

    // A count of 0 reads the fallback; absent cells read as the fallback.
    gui.getChild (0).setProperty (IDs::numSteps, 0, nullptr);
    EXPECT_FLOAT_EQ (readSeqLaneValue ("seqLane:3", gui, 0.5f), 0.5f);
    gui.getChild (0).setProperty (IDs::numSteps, 6, nullptr);
    // Four stored steps add up to 2.5 and the two missing ones count as 0.5 each, so the mean is
    // 3.5 / 6, about 0.583.
    EXPECT_FLOAT_EQ (readSeqLaneValue ("seqLane:3", gui, 0.5f), (2.5f + 1.0f) / 6.0f);
}

TEST (ControlIdGrammarTest, PushesAStepSequencerAsALaneList)
{
    juce::ValueTree preset (IDs::PRESET);
    // The sequencer's linkID with "_steps" added names the preset property that receives the list.
    pushStepSequencerToTarget (grammarSequencer (1, "arpPitch", { 0.25f, 0.5f, 0.75f, 1.0f }, 4), preset);
    EXPECT_EQ (preset["arpPitch_steps"].toString(), "0.25,0.5,0.75,1.0");

    // 16 steps when numSteps is absent, 0.5 for a missing step.
    juce::ValueTree defaults (IDs::PRESET);
    pushStepSequencerToTarget (grammarSequencer (1, "arpVel", { 1.0f }), defaults);
    EXPECT_EQ (defaults["arpVel_steps"].toString(), "1.0" + juce::String::repeatedString (",0.5", 15));
}

TEST (ControlIdGrammarTest, RoutesLaneValuesIntoTheirNodeAndPushes)
{
    juce::ValueTree gui (IDs::GUI);
    gui.appendChild (grammarSequencer (3, "arpVel", { 0.0f, 0.0f, 0.0f, 0.0f }, 4), nullptr);
    auto grid = grammarGrid (2, 4);
    // The lane's own link decides where a push lands: "drum:5" sends lane 1 to the drumPad5
    // properties.
    grid.setProperty ("lane1_linkID", "drum:5", nullptr);
    gui.appendChild (grid, nullptr);
    juce::ValueTree preset (IDs::PRESET);

    // 1.5 is clamped to 1.0 before it is stored; steps count from 0, so step:1 is the second cell.
    EXPECT_TRUE (routeValueToStepSequencer ("seqLane:3:step:1", 1.5f, gui, preset));
    EXPECT_EQ (preset["arpVel_steps"].toString(), "0.0,1.0,0.0,0.0");
    EXPECT_TRUE (routeValueToStepSequencer ("seqLane:3", 0.25f, gui, preset));
    EXPECT_EQ (preset["arpVel_steps"].toString(), "0.25,0.25,0.25,0.25");
    // A read past numSteps falls back to the mean, but a write there is refused and must leave the
    // preset as it was.
    EXPECT_FALSE (routeValueToStepSequencer ("seqLane:3:step:4", 1.0f, gui, preset)); // past numSteps
    EXPECT_FALSE (routeValueToStepSequencer ("seqLane:2", 1.0f, gui, preset));        // a grid
    EXPECT_FALSE (routeValueToStepSequencer ("seqLane:8", 1.0f, gui, preset));
    EXPECT_EQ (preset["arpVel_steps"].toString(), "0.25,0.25,0.25,0.25");

    EXPECT_TRUE (routeValueToPatternGrid ("patternLane:2:1:step:3", 1.0f, gui, preset));
    // Cells 0 to 2 keep the s / 16 values from grammarGrid, and only the first 4 of the 16 cells
    // are pushed. No ratchet is stored, so each goes out as 1.
    EXPECT_EQ (preset["drumPad5_steps"].toString(), "0.0,0.0625,0.125,1.0");
    EXPECT_EQ (preset["drumPad5_ratchets"].toString(), "1,1,1,1");
    EXPECT_TRUE (routeValueToPatternGrid ("patternLane:2:1", -2.0f, gui, preset));
    EXPECT_EQ (preset["drumPad5_steps"].toString(), "0.0,0.0,0.0,0.0");
    EXPECT_FALSE (routeValueToPatternGrid ("patternLane:2", 1.0f, gui, preset));
    EXPECT_FALSE (routeValueToPatternGrid ("patternLane:2:1:step:4", 1.0f, gui, preset));
    EXPECT_FALSE (routeValueToPatternGrid ("patternLane:3:1", 1.0f, gui, preset));
}

TEST (ControlIdGrammarTest, LabelsLanes)
{
    EXPECT_EQ (friendlyArpLaneName ("arpPitch"), "Pitch");
    EXPECT_EQ (friendlyArpLaneName ("arpVel"), "Velocity");
    EXPECT_EQ (friendlyArpLaneName ("arpStepGate"), "Step Gate");
    EXPECT_EQ (friendlyArpLaneName ("arpProb"), "Probability");
    EXPECT_EQ (friendlyArpLaneName ("arpRatch"), "Ratchet");
    EXPECT_EQ (friendlyArpLaneName ("arpvel"), "arpvel");

    // With no sequencerType on the node the kind reads "Bar". The escaped bytes are the UTF-8 form
    // of an em dash, hence fromUTF8.
    EXPECT_EQ (describeSequencerLane (grammarSequencer (12, "arpVel", {})),
               juce::String::fromUTF8 ("Lane 12 \xe2\x80\x94 Velocity (Bar)"));

    juce::ValueTree bare (IDs::StepSequencer);
    // Without compIndex the number is -1, and without a linkID the lane name is empty, which
    // leaves two spaces before the bracket.
    bare.setProperty (IDs::sequencerType, "Dot", nullptr);
    EXPECT_EQ (describeSequencerLane (bare), juce::String::fromUTF8 ("Lane -1 \xe2\x80\x94  (Dot)"));
}

// Only the exact keys lane1_step0 to lane1_step3 may count. The near misses hold values that could
// shift the mean of 0.5 if a loose prefix or number match let them in.
TEST (ControlIdGrammarTest, ALaneMeanCountsOnlyTheCellsOfThatLane)
{
    juce::ValueTree gui (IDs::GUI);
    juce::ValueTree grid (IDs::PatternGrid);
    grid.setProperty (IDs::compIndex, 1, nullptr);
    grid.setProperty (IDs::numSteps, 4, nullptr);
    grid.setProperty ("lane1_step0", 1.0, nullptr);
    grid.setProperty ("lane1_step3", 0.5, nullptr);
    grid.setProperty ("lane1_step03", 1.0, nullptr);      // not the key of a cell
    grid.setProperty ("lane1_step2_ratchet", 4, nullptr); // a ratchet, not a cell
    grid.setProperty ("lane1_step7", 1.0, nullptr);       // past numSteps
    grid.setProperty ("lane11_step1", 1.0, nullptr);      // another lane
    grid.setProperty ("lane1_step-1", 1.0, nullptr);
    gui.appendChild (grid, nullptr);

    // Cells 1 and 2 are absent and count as the fallback 0.25.
    EXPECT_FLOAT_EQ (readPatternLaneValue ("patternLane:1:1", gui, 0.25f),
                     (1.0f + 0.25f + 0.25f + 0.5f) / 4.0f);

    // A huge stored count reads at once: almost every cell is the fallback.
    grid.setProperty (IDs::numSteps, 2000000000, nullptr);
    // lane1_step7 is now within the count, yet the three stored cells add only 0.75 + 0.25 + 0.75
    // = 1.75 over the fallback, and 1.75 / 2000000000 is far below the tolerance.
    EXPECT_NEAR (readPatternLaneValue ("patternLane:1:1", gui, 0.25f), 0.25f, 1.0e-6f);
}
