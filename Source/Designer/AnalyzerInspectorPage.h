#pragma once

#include "Common/PropertyRows/InspectorRows.h"

/** The inspector page of an ANALYZER node: placement and the colours of its background and its
    frequency display. It has no Control rows. */
InspectorSections createAnalyzerSections (juce::ValueTree analyzer);
