#pragma once

#include "Parameters/PresetParameters.h"

#include <juce_data_structures/juce_data_structures.h>

/** What the preset browser shows of one preset file. */
struct PresetMetadata
{
    juce::String name;
    juce::StringArray tags;
    bool favourite = false;
    int rating = 0; // 0..5
};

/**
    Reads the metadata of a preset file through the safe XML reader. The preset node is the root
    when it is a PRESET or FX_PRESET, else the root's first child of such a type, else the root.
    A file that is missing or does not parse gives its file name without extension, no tags, not
    favourite and rating 0.
*/
PresetMetadata readPresetMetadata (const juce::File& file);
