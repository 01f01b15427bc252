#pragma once

#include "Common/PropertyRows/InspectorRows.h"

/** The inspector page of a METER node: placement, its on and off images, the level range and
    the output channel it shows. */
InspectorSections createMeterSections (juce::ValueTree meter);
