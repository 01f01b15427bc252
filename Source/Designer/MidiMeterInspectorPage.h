#pragma once

#include "Common/PropertyRows/InspectorRows.h"

/** The inspector page of a MIDIMETER node: placement, its on and off images and the state shown. */
InspectorSections createMidiMeterSections (juce::ValueTree midiMeter);
