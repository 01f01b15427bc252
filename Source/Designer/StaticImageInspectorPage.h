#pragma once

#include "Common/PropertyRows/InspectorRows.h"

/** The inspector page of a STATICIMAGE node: placement, the picture and its recolouring, and the
    panel a click on it opens. Its position rows and its image row follow the node within the
    change itself, so that a drag on the canvas shows in them at once. */
InspectorSections createStaticImageSections (juce::ValueTree staticImage);
