#pragma once

#include <juce_data_structures/juce_data_structures.h>

/*
    Grid presets: named snapshots of a pattern grid's settings and lanes, kept in the grid's
    own node (its PatternGridPresets child), so that they travel with the project.
*/

/** A PatternGridSnapshot holding every property of the grid node except its position, size,
    compIndex and layerID; no children. */
juce::ValueTree makePatternGridSnapshot (const juce::ValueTree& gridNode);

/** The grid node's PatternGridPresets child, appended without undo when it is missing. */
juce::ValueTree getPatternGridPresets (juce::ValueTree gridNode);

/** The first saved preset whose name equals the given one ignoring case; invalid when none. */
juce::ValueTree findPatternGridPreset (const juce::ValueTree& gridNode, const juce::String& name);

/** The non-empty names of the saved presets, sorted ignoring case; empty when there are none. */
juce::StringArray getPatternGridPresetNames (const juce::ValueTree& gridNode);
