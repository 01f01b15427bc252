#pragma once

#include "Common/PropertyRows/InspectorRows.h"

/** The inspector page of a KNOB node: placement, the film strip and its travel, the link rows
    and the hard stops. `preset` (may be invalid) gives the layer link list. */
InspectorSections createKnobSections (juce::ValueTree knob, const juce::ValueTree& preset,
                                      const juce::ValueTree& gui);
