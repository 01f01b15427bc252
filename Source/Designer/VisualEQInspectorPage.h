#pragma once

#include "Common/PropertyRows/InspectorRows.h"

/** The inspector page of a VisualEQ node: placement, and in Control how the display draws
    (OpenGL or software, the EQ view, spectrum, post-EQ, glow and gradient). It has no Style
    rows. Every edit reaches the canvas's display at once through the design's node listener;
    the sound settings in the instrument's FX state are not touched. */
InspectorSections createVisualEQSections (juce::ValueTree visualEQ);
