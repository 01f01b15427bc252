#pragma once

#include "Common/PropertyRows/InspectorRows.h"

/** The inspector page of a TABBEDCONTAINER node: its placement and opacity only; its tabs are
    edited through the container's own tab manager. */
InspectorSections createTabbedContainerSections (juce::ValueTree tabbedContainer);
