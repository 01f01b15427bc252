#pragma once

#include "Common/PropertyRows/InspectorRows.h"

class UIEditor;

/** The rows of the exported plug-in's settings toolbar: position and placement, its colours,
    its window scales and its visibility. */
InspectorSections createPluginToolbarSections (juce::ValueTree node, UIEditor& inspector);
