#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The macro targets of a control node: the MacroTarget children of its MacroTargets child.

/** The node's MacroTarget for the parameter, made (with the MacroTargets child when missing)
    through the undo manager: minValue 0, maxValue 1, invert false, enabled true, curve "Linear",
    delayMs 0, slewMs 0. Invalid when the node is invalid or the parameter id empty. */
juce::ValueTree addMacroTarget (juce::ValueTree macroNode, const juce::String& parameterID);
