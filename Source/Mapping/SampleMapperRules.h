#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** True when the text names a drum, a percussion sound, a drum machine, a stem or a loop. */
bool isDrumLikeName (const juce::String& text);

/** Writes the dry sample-mapper values into a PRESET tree: synth layer, hybrid mode and every
    effect off, the visual EQ reset. Any other tree is left as it is. */
void resetSampleMapperFXTree (juce::ValueTree& presetTree, juce::UndoManager* undoManager);
