#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Brings a GUI layout tree in step with the current parameter values, walking the node and
    every descendant, parents before children:
    - a node whose linkID the value source can read (readNormalisedParameterValue) gets that
      0..1 value as componentValue, and a BUTTON also its toggleState (on above 0.5);
    - a GranularVisual node copies the seven granular settings it shows (mix, grain size,
      texture, freeze, direction, motion rate and depth) from the value source, keeping its own
      value where the source has none and filling a default where neither has one.
    The value source is normally the selected preset. Writes go straight to the tree, outside
    the undo history: they follow the values rather than edit them. */
void updateGranularVisualNodes (juce::ValueTree guiNode, const juce::ValueTree& valueSource);
