#pragma once

#include "Common/PropertyRows/InspectorRows.h"

class UIEditor;

/** The rows of a panel container: position, title, identity and open/visible flags, the toggle
    group and the border. It has no "Container Tab" or "Inside Panel" row: a panel is not placed
    inside another from here. */
InspectorSections createPanelContainerSections (juce::ValueTree node, UIEditor& inspector);
