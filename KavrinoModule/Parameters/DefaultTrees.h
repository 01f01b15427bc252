#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

// Factories for the trees of a new project and for the default nodes added to
// it later. Each returns a fresh, unattached tree; no write is recorded for undo.

/** The root of a new project: the default INSTRUMENT, then the GUI with its IMAGES child. */
juce::ValueTree createBlankProjectRoot();

/** A blank GUI layout with an empty LAYERS child followed by an empty IMAGES child. */
juce::ValueTree createDefaultGuiStateWithImages();

/** A blank GUI layout with an empty LAYERS child. */
juce::ValueTree createDefaultGuiState();

/** A new INSTRUMENT with a fresh unique code and one preset "Preset 1" holding one layer "Default Layer". */
juce::ValueTree createDefaultInstrumentState();

/** A PRESET with the default sound and effect settings and no layers. */
juce::ValueTree createDefaultPresetState (const juce::String& presetName);

/** A LAYER whose index and ID are both the given index; it has no samples. */
juce::ValueTree createDefaultLayerState (int layerIndex, const juce::String& layerName);

/** A SAMPLE mapping the given file; the arguments are stored as given, without range checks. */
juce::ValueTree createSampleTree (int sampleIndex, const juce::File& sampleFile, int rootNote, int keyStart,
                                  int keyEnd, int velStart, int velEnd);

/** Four distinct random letters (upper or lower case) identifying a new instrument. */
juce::String generateUniqueCode();
