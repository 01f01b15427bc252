#pragma once

#include <Parameters/LayerParameters.h>

#include <juce_data_structures/juce_data_structures.h>

#include <utility>
#include <vector>

/** True when the text names a drum, a percussion sound, a drum machine, a stem or a loop. */
bool isDrumLikeName (const juce::String& text);

/** True when the sample's name, its file's name without extension or the name of the folder
    holding the file names a drum (the first of them that does decides). The path may be empty. */
bool isDrumLikeSample (const juce::String& sampleName, const juce::String& sampleFilePath);

/** The keys an auto-mapped melodic sample gets. */
struct AutoMapZone
{
    int sampleIndex = -1;
    int rootNote = 60;
    int keyStart = 0;
    int keyEnd = 127;
};

/** Lays melodic samples, given as (sample index, root note 0..127), across the keyboard: sorted
    by root and then by index, each gets the keys between the midpoints to its neighbours' roots,
    the first from 0 and the last up to 127. */
std::vector<AutoMapZone> computeAutoMapZones (std::vector<std::pair<int, int>> indexAndRoot);

/** Auto Map of one layer: a drum-like sample is put on its root key alone, the others get the
    zones above. Velocity ranges stay; each sample's root and keys are one "Set Root Note" step. */
void autoMapLayer (LayerParameters& layer);

/** Writes the dry sample-mapper values into a PRESET tree: synth layer, hybrid mode and every
    effect off, the visual EQ reset. Any other tree is left as it is. */
void resetSampleMapperFXTree (juce::ValueTree& presetTree, juce::UndoManager* undoManager);
