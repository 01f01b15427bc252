#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The macro controls' mappings, shared by the designer and the plug-in shell: the curve that
// maps a macro's value onto one of its targets, and the macro's own periodic motion.

/** A MacroTarget node's mapping of a macro value: the value clamped to 0..1, reversed when
    `invert` is true, shaped by `curve` ("Linear", "Ease In", "Ease Out", "S-Curve",
    "Exponential", "Logarithmic", "Stepped", any case; other names are linear), then placed
    between `minValue` (0) and `maxValue` (1) and clamped to 0..1. Never fails.
*/
float applyMacroTargetCurve (const juce::ValueTree& target, float value);

/** A macro control's motion at a time in seconds, in 0..1: the shape `macroAutomationShape`
    ("Sine", "Triangle", "Ramp Up", "Ramp Down", "Square", "Sample & Hold", any case; other
    names are a sine) at `macroAutomationRateHz` (0.25, clamped to 0.01..40) from
    `macroAutomationPhase` (degrees, 0), scaled by `macroAutomationDepth` (1, 0..1) around
    `macroAutomationCenter` (0.5, 0..1). Absent or non-numeric properties take their defaults.
*/
float macroAutomationValue (const juce::ValueTree& node, double seconds);

/** The node's `macroAutomationEnabled`, false when absent. */
bool isMacroAutomationEnabled (const juce::ValueTree& node);

/** The number of children of the node's MacroTargets child; 0 when it has none. */
int getMacroTargetCount (const juce::ValueTree& node);
