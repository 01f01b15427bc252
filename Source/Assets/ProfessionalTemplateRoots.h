#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Sets defaultPluginType and pluginType on the tree's root and on its GUI child when it has one,
    without undo: 1 "FX Plugin" / "fx", 2 "Drum Machine" / "drum_machine", 3 "Granular Instrument" /
    "granular", any other "Instrument" / "instrument". */
void setTemplatePluginType (juce::ValueTree tree, int typeNumber);
