#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** A new LABEL node with its defaults, not in any tree: at most 75 x 75 (and the canvas), its
    position clamped into 0..max(50, canvas - size). */
juce::ValueTree createLabelNode (int labelIndex, int compIndex, int x, int y, int canvasWidth,
                                 int canvasHeight, double fontHeight, const juce::String& text);
