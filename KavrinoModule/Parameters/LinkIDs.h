#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

/** True for the name of one per-step arpeggiator property: "arpStep" followed
    by one or more decimal digits only (so "arpSteps", "arpStep" and
    "arpStepGate" are not step names). Never fails and has no side effects.
*/
bool isArpStepLinkID (const juce::String& name);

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
