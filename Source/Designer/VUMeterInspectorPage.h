#pragma once

#include "Common/PropertyRows/InspectorRows.h"

/** The inspector page of a VUMETER node: placement, opacity, its film strip, the level range and
    the output channel it shows. */
InspectorSections createVUMeterSections (juce::ValueTree vuMeter);
