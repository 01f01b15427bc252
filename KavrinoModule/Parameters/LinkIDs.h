#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

/** True for the name of one per-step arpeggiator property: "arpStep" followed
    by one or more decimal digits only (so "arpSteps", "arpStep" and
    "arpStepGate" are not step names). Never fails and has no side effects.
*/
bool isArpStepLinkID (const juce::String& name);

/** True when a name taken from data (a link or control id) can be stored as a property: an
    ASCII XML name, so that the saved project always parses.
*/
bool isWritablePropertyName (const juce::String& name);

//==============================================================================
// Lane counts

/** The most steps of a grid lane (and of a lane in the link menus), the most lanes of a grid and
    the most steps of a step sequencer (the largest arpeggiator step count). A count read from a
    file is held to these wherever it sizes a loop or a menu: a project with a huge count must
    neither hang nor exhaust memory. */
constexpr int maxLaneSteps = 64;
constexpr int maxGridLanes = 16;
constexpr int maxSequencerSteps = 128;

/** A StepSequencer's or PatternGrid's numSteps (16 when absent), held to 0..maxLaneSteps. */
int readLaneStepCount (const juce::ValueTree& node);

/** A StepSequencer's numSteps (16 when absent), held to 0..maxSequencerSteps. */
int readSequencerStepCount (const juce::ValueTree& node);

/** A PatternGrid's numLanes (8 when absent), held to 0..maxGridLanes. */
int readGridLaneCount (const juce::ValueTree& node);

//==============================================================================
// Pattern-grid lanes

/** The property of one pattern-grid cell: "lane" + lane + "_step" + step. */
juce::String makeLaneStepKey (int lane, int step);

/** A per-lane property of a pattern grid: "lane" + lane + suffix ("_linkID", "_color", ...). */
juce::String makeLanePropertyKey (int lane, const juce::String& suffix);

/** The five arpeggiator lane ids a sequencer lane can drive, in the order pickers offer them. */
const juce::StringArray& getArpLaneLinkIDs();

/** The control id of a pattern-grid lane, "patternLane:" + grid + ":" + lane, followed by
    ":step:" + step for one cell when step is 0 or more.
*/
juce::String makePatternLaneLinkID (int gridCompIndex, int lane, int step);

/** The control id of a step sequencer, "seqLane:" + sequencer, followed by ":step:" + step
    for one step when step is 0 or more.
*/
juce::String makeSeqLaneLinkID (int sequencerCompIndex, int step);

/** Mirrors one lane of a PatternGrid node in the target tree (the selected preset), without
    undo. Nothing happens unless both trees are valid, lane >= 0 and lane<lane>_linkID is not
    empty. The readLaneStepCount() cell values, 0 where absent, are joined with ","; for a link
    "drum:" + n (any case) they go to "drumPad" + n + "_steps" and the ratchets (1 where absent)
    to "drumPad" + n + "_ratchets"; any other link writes <linkID>_steps. A property name that
    is no XML name is logged and not written, so that a saved project always reads back.
*/
void pushPatternLaneToTarget (const juce::ValueTree& gridNode, int lane, juce::ValueTree targetTree);

//==============================================================================
// Classifiers

/** "macro:" at the start, in any letter case. */
bool isMacroLinkID (const juce::String& id);

/** "seqLane:" at the start, letter case as written. */
bool isSeqLaneLinkID (const juce::String& id);

/** "patternLane:" at the start, letter case as written. */
bool isPatternLaneLinkID (const juce::String& id);

/** A control that opens or closes the preset or expansion browser, or picks an expansion: its
    linkID is one of the browser ids, or its caption (`text`, or `name` when `text` is absent)
    is "PRESETS" or "EXPANSIONS"; both compared ignoring case.
*/
bool isBrowserToggleControl (const juce::ValueTree& node);

/** A Panel, PanelContainer or TABBEDCONTAINER node. */
bool isContainerNode (const juce::ValueTree& node);

//==============================================================================
// Parsers

/** A number inside a control id: leading white space skipped, an optional "-", then decimal
    digits up to the first other character; no digits reads as 0 ("7x" is 7, "+3" is 0). */
int readLinkIDNumber (const juce::String& text);

/** The parts of a "seqLane:" id; -1 for a part that is absent. */
struct SeqLaneLink
{
    int sequencer = -1;
    int step = -1;
};

/** The parts of a "patternLane:" id; -1 for a part that is absent. */
struct PatternLaneLink
{
    int grid = -1;
    int lane = -1;
    int step = -1;
};

/** "seqLane:" q [":step:" t]; (-1, -1) for any other id. The word "step" is case-sensitive. */
SeqLaneLink parseSeqLaneLinkID (const juce::String& id);

/** "patternLane:" g ":" l [":step:" t]; all -1 for any other id. */
PatternLaneLink parsePatternLaneLinkID (const juce::String& id);

//==============================================================================
// Lane readers and writers

/** The first direct child of the GUI node that is a StepSequencer or PatternGrid with that
    compIndex; invalid for an index below 0 or when there is none (nested nodes are not searched). */
juce::ValueTree findComponentStateByIndex (const juce::ValueTree& guiTree, int index);

/** The value a "seqLane:" id shows: its step, or the mean of all numSteps steps (16 when absent)
    when the id names no step inside them; the fallback when no StepSequencer answers the id. */
float readSeqLaneValue (const juce::String& id, const juce::ValueTree& guiTree, float fallback);

/** The same for a "patternLane:" id and the cells of its lane on a PatternGrid. */
float readPatternLaneValue (const juce::String& id, const juce::ValueTree& guiTree, float fallback);

/** Mirrors a StepSequencer's readSequencerStepCount() steps (0.5 where absent), joined with
    ",", into the target tree as <linkID>_steps, without undo. Nothing happens for invalid trees
    or an empty linkID; a property name that is no XML name is logged and not written. */
void pushStepSequencerToTarget (const juce::ValueTree& sequencerNode, juce::ValueTree targetTree);

/** Writes a 0..1 value (clamped) through a "seqLane:" id into its top-level StepSequencer (one
    step, or every step for a whole-lane id), then pushes the steps to the target tree; no undo.
    False, writing nothing, when no sequencer answers or the step is at or past
    readSequencerStepCount(). */
bool routeValueToStepSequencer (const juce::String& id, float value, juce::ValueTree guiTree,
                                juce::ValueTree targetTree);

/** The same for a "patternLane:" id, one cell or a whole lane of a top-level PatternGrid (its
    readLaneStepCount() cells), and that lane's push to the target tree. */
bool routeValueToPatternGrid (const juce::String& id, float value, juce::ValueTree guiTree,
                              juce::ValueTree targetTree);

//==============================================================================
// Labels

/** The display word of an arpeggiator lane id ("arpVel" gives "Velocity"); other ids unchanged. */
juce::String friendlyArpLaneName (const juce::String& id);

/** A step sequencer's picker label, e.g. "Lane 12 — Velocity (Bar)". */
juce::String describeSequencerLane (const juce::ValueTree& sequencerNode);

/** "Lane 3 (All Steps)" or "Lane 3 Step 5" for a "seqLane:" id; the id itself when it does not parse. */
juce::String describeStepSequencerTarget (const juce::String& linkID);

/** "Grid 7 Lane 3 (All Steps)" or "Grid 7 Lane 3 Step 5" for a "patternLane:" id; the id itself
    when it does not parse. */
juce::String describePatternGridTarget (const juce::String& linkID);
