#pragma once

#include "Parameters/VisualEQState.h"

#include <juce_data_structures/juce_data_structures.h>

// The shell's side of the visual EQ's control ids. The tree format, the read-back of a
// control value (getVisualEQControlValue), the band and section helpers and the graphic
// gains text come from Parameters/VisualEQState.h, shared with the authoring program.

/** The "veq:" form of a control id: a "veq:" id unchanged, an older "veq_" id rewritten,
    anything else the empty string. */
juce::String normaliseVisualEQControlId (const juce::String& id);

/**
    Writes one normalised (0..1) control value into the visualEQState of a tree (the FX
    chain's state or the working preset). Every well-formed id switches the EQ on first
    (`visualEQEnabled` and the state's `enabled`). Returns true when a property was
    written; false for an invalid tree, a foreign prefix or an id that names nothing.
    The shared writer with the shell's rules: an existing state is completed with its defaults.
*/
bool applyVisualEQLinkValue (juce::ValueTree tree, const juce::String& id, float normalisedValue);

/**
    Converts the flat three-band EQ properties of an older preset into its visual EQ state,
    when the preset has no visualEQState yet and holds at least one of them. The EQ's on
    switch keeps the value it had.
*/
void migrateLegacyEQToVisualEQ (juce::ValueTree preset);

/**
    Mirrors one of the nine three-band EQ control ids ("eqlowgain" ... "eqhighq", compared
    after keeping letters and digits in lower case) into band 0, 2 or 4 of a preset's visual
    EQ, with the value clamped to 0..1. The EQ's on switch is put back afterwards, so these
    ids never switch it on or off. Returns false, writing nothing, for any other id.
*/
bool mirrorLegacyEQControl (juce::ValueTree preset, const juce::String& id, float value);
