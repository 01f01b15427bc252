#pragma once

#include "Common/PropertyRows/InspectorRows.h"

/** The inspector page of a StepSequencer node: placement, the arpeggiator lane it drives and
    its steps in Control, its drawing style, colour, opacity and border in Style. */
InspectorSections createStepSequencerSections (juce::ValueTree sequencer);
