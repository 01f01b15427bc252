#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Presets among the children of an INSTRUMENT: PRESET and FX_PRESET nodes (in any case) count,
// every other child is skipped. No write here is recorded for undo.

/** The preset child at position max(0, selectedPresetIndex) among the preset children (a missing
    index counts as 0); the first preset child when that position is past the end; an invalid
    tree when there is none or the instrument is invalid. */
juce::ValueTree findSelectedPresetNode (const juce::ValueTree& instrument);

/** The preset child at the position among the preset children; when there are that many or fewer,
    a new default preset with the name is appended and returned. Invalid for an invalid instrument. */
juce::ValueTree findOrCreatePresetAt (juce::ValueTree instrument, int position, const juce::String& name);

/** Removes every preset child, from the last to the first; other children stay. */
void removeAllPresetNodes (juce::ValueTree instrument);
