#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Removes GranularVisual nodes at every depth below the tree: all of them when
    allowTemplateGranular is false; otherwise those neither placed by the author nor marked as
    a template's. Unlike the export's rule, an authored display does not survive false. */
void pruneGranularVisualNodes (juce::ValueTree tree, bool allowTemplateGranular);

/** Brings the project's GUI in step with its selected preset: linked controls' values and the
    granular displays' settings. Nothing happens without a GUI child or a preset. */
void updateGranularVisualNodesInProject (juce::ValueTree project);

/** Sets templateGranularVisual to the flag on every granular display of the project's GUI that
    the author did not place explicitly; the author's own displays are left as they are. */
void markTemplateGranularVisuals (juce::ValueTree project, bool fromTemplate);
