#pragma once

#include "Common/PropertyRows/InspectorRows.h"

/** The colour names a sequencer lane is drawn in, in the order the pages offer them. */
const juce::StringArray& getSequencerLaneColourNames();

/** The lane groups a pattern grid's page shows: its `numLanes` (8 when missing) capped at 16,
    and 1 for zero, a negative number or a text that is no number. */
int getPatternGridLaneGroupCount (const juce::ValueTree& grid);

/** The inspector page of a PatternGrid node: placement, border, steps and lanes, then per
    lane group its label, data link, mode and sample in Control and its colour, opacity and
    style in Style. The number of lane groups is fixed when the page is built. */
InspectorSections createPatternGridSections (juce::ValueTree grid);
