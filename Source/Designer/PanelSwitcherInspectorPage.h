#pragma once

#include "Common/PropertyRows/InspectorRows.h"

/** The rows of a panel switcher drop-down: position and placement, its four colours and the
    texts that fill its list. */
InspectorSections createPanelSwitcherSections (juce::ValueTree node);
