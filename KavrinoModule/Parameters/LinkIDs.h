#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

/** True for the name of one per-step arpeggiator property: "arpStep" followed
    by one or more decimal digits only (so "arpSteps", "arpStep" and
    "arpStepGate" are not step names). Never fails and has no side effects.
*/
bool isArpStepLinkID (const juce::String& name);

/** True when a name taken from data (a link id, a control id) may become a property of a
    saved tree: an ASCII XML name. Any other name would make the saved file unreadable.
*/
bool isWritablePropertyName (const juce::String& name);

//==============================================================================
// Pattern-grid lanes

/** The property of one pattern-grid cell: "lane" + lane + "_step" + step. */
juce::String makeLaneStepKey (int lane, int step);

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
    empty. The numSteps (16 when absent) cell values, 0 where absent, are joined with ",";
    for a link "drum:" + n (any case) they go to "drumPad" + n + "_steps" and the ratchets
    (1 where absent) to "drumPad" + n + "_ratchets"; any other link writes <linkID>_steps.
    A property name that is no XML name is logged and not written, so that a saved project
    always reads back.
*/
void pushPatternLaneToTarget (const juce::ValueTree& gridNode, int lane, juce::ValueTree targetTree);

//==============================================================================
// Step sequencer and pattern grid lanes, addressed by id

/** The parts of a "seqLane:" + sequencer [+ ":step:" + step] id. */
struct SeqLaneLinkID
{
    int sequencer = -1, step = -1;
};

/** The parts of a "patternLane:" + grid + ":" + lane [+ ":step:" + step] id. */
struct PatternLaneLinkID
{
    int grid = -1, lane = -1, step = -1;
};

/** Splits the id at every ":" (no trimming): the sequencer is token 1, the step token 3 when
    token 2 is exactly "step". -1 where a part is absent or the id is no "seqLane:" id; text that
    is no number reads as 0.
*/
SeqLaneLinkID parseSeqLaneLinkID (const juce::String& linkID);

/** As parseSeqLaneLinkID: grid is token 1, lane token 2, the step token 4 when token 3 is "step". */
PatternLaneLinkID parsePatternLaneLinkID (const juce::String& linkID);

/** The first direct StepSequencer or PatternGrid child of the GUI tree whose compIndex (-1 when
    absent) equals the index; invalid for a negative index or no match. Nested nodes are not searched.
*/
juce::ValueTree findSequencerNodeByIndex (const juce::ValueTree& guiTree, int compIndex);

/** The addressed step of a step sequencer, or the mean of its numSteps (16) steps without a step
    or with one out of range; absent steps count as the fallback. The fallback when the id names
    no step sequencer or the count is 0 or less.
*/
float readSeqLaneValue (const juce::String& linkID, const juce::ValueTree& guiTree, float fallback);

/** The same for a pattern grid's cell "lane<k>_step<s>" or the mean of the lane. */
float readPatternLaneValue (const juce::String& linkID, const juce::ValueTree& guiTree, float fallback);

/** Mirrors a StepSequencer node in the target tree, without undo: the numSteps (16) values of
    "step<i>" (0.5 where absent) joined with "," go to <linkID>_steps. Nothing happens unless both
    trees are valid and linkID is not empty; a property name that is no XML name is logged and not
    written.
*/
void pushStepSequencerToTarget (const juce::ValueTree& sequencerNode, juce::ValueTree targetTree);
