#pragma once

#include "Common/PropertyRows/InspectorRows.h"

/** The inspector page of a FADER node: placement, its image and its link rows. `preset` (may
    be invalid) gives the layer link list. */
InspectorSections createFaderSections (juce::ValueTree fader, const juce::ValueTree& preset,
                                       const juce::ValueTree& gui);
