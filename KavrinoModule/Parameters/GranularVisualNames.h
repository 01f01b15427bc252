#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** True for the names a granular display goes by, compared without case, spaces and the
    characters _ - / \ . ( ). */
bool isGranularVisualTypeName (const juce::String& text);

/** True when the node's type, or one of the properties that name a control's kind, names a
    granular display. The export prunes such nodes and the plug-in window skips them alike. */
bool isGranularVisualNode (const juce::ValueTree& node);
