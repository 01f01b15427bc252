#pragma once

#include <juce_core/juce_core.h>

/** True for the name of one per-step arpeggiator property: "arpStep" followed
    by one or more decimal digits only (so "arpSteps", "arpStep" and
    "arpStepGate" are not step names). Never fails and has no side effects.
*/
bool isArpStepLinkID (const juce::String& name);
