#pragma once

#include <juce_data_structures/juce_data_structures.h>

/**
    The shell's control ids: the normalised form most ids are matched by, the per-layer gain and
    pan ids, and the control positions recorded in a preset's "KavrinoControlValues" child.
*/

/** Keeps only letters and digits, lower-cased: "Filter Cutoff" and "filter_cutoff" give "filtercutoff". */
juce::String normaliseControlId (const juce::String& id);

/** A layer gain position spans these decibels: 0 is the floor, 1 the floor plus the span. */
constexpr float layerGainFloorDb = -60.0f, layerGainSpanDb = 72.0f;

/** True for "layer" + digits + "gain" / "layergain" / "pan" / "layerpan" (on the normalised id);
    layerIndex gets the digits, parameter the text after them. */
bool parseLayerControlId (const juce::String& id, int& layerIndex, juce::String& parameter);

/** The preset's "KavrinoControlValues" child, appended empty when missing (invalid for an invalid tree). */
juce::ValueTree getOrCreateControlValues (juce::ValueTree preset);

/** Records value (clamped to 0..1) under the raw id; the first "Control" with that exact id is reused. */
void storeControlValue (juce::ValueTree preset, const juce::String& id, float value);

/** A choice position: round(maxIndex × value) for a normalised value, round(value) for an index
    given as such; halves away from zero, clamped to 0..maxIndex. */
int toChoiceIndex (float value, int maxIndex);

/** A pan on −1..+1: 0..1 maps to −1..+1, a value beyond ±1 is taken as percent. */
float toBipolar (float value);

/** The recorded position (0..1) of the raw id in the preset's "KavrinoControlValues"; false when
    there is none. */
bool readStoredControlValue (const juce::ValueTree& preset, const juce::String& id, float& value);

/** The normalised gain or pan of a layer of the preset, found depth-first by its layer index;
    false when no such layer exists or the parameter is neither gain nor pan. */
bool getLayerControlValueFromPreset (const juce::ValueTree& preset, int layerIndex,
                                     const juce::String& parameter, float& value);
