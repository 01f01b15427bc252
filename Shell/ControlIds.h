#pragma once

#include <juce_data_structures/juce_data_structures.h>

/**
    The shell's control ids: the normalised form most ids are matched by, the per-layer gain and
    pan ids, and the control positions recorded in a preset's "KavrinoControlValues" child.
*/

/** Keeps only letters and digits, lower-cased: "Filter Cutoff" and "filter_cutoff" give "filtercutoff". */
juce::String normaliseControlId (const juce::String& id);

/** True for "layer" + digits + "gain" / "layergain" / "pan" / "layerpan" (on the normalised id);
    layerIndex gets the digits, parameter the text after them. */
bool parseLayerControlId (const juce::String& id, int& layerIndex, juce::String& parameter);

/** The preset's "KavrinoControlValues" child, appended empty when missing (invalid for an invalid tree). */
juce::ValueTree getOrCreateControlValues (juce::ValueTree preset);

/** Records value (clamped to 0..1) under the raw id; the first "Control" with that exact id is reused. */
void storeControlValue (juce::ValueTree preset, const juce::String& id, float value);
