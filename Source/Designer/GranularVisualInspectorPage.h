#pragma once

#include "Common/PropertyRows/InspectorRows.h"

/** The inspector page of a GranularVisual node: placement, its two typed colours and the six
    granular settings it draws. */
InspectorSections createGranularVisualSections (juce::ValueTree granularVisual);
