#pragma once

#include <Parameters/MacroAutomation.h> // getMacroTargetCount, shared with the shell

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

// The macro targets of a control node: the MacroTarget children of its MacroTargets child.

/** The node's first MacroTargets child; when it has none, a new empty one is appended last
    through the undo manager. Invalid when the node is invalid. */
juce::ValueTree getOrCreateMacroTargets (juce::ValueTree macroNode, juce::UndoManager* undoManager);

/** The node's MacroTarget for the parameter (its id compared exactly), made (with the
    MacroTargets child when missing) through the undo manager: minValue 0, maxValue 1, invert
    false, enabled true, curve "Linear", delayMs 0, slewMs 0. An existing target is returned
    unchanged. Invalid when the node is invalid or the parameter id empty. */
juce::ValueTree addMacroTarget (juce::ValueTree macroNode, const juce::String& parameterID,
                                juce::UndoManager* undoManager);

/** addMacroTarget through the shared KUndoManager. */
juce::ValueTree addMacroTarget (juce::ValueTree macroNode, const juce::String& parameterID);

/** Hands each enabled MacroTarget child with a parameter id, in child order, its id and the value
    shaped by its curve (applyMacroTargetCurve); true when at least one was handed over. The
    child count is read again before each target, so an operation may change the list. */
bool applyMacroTargets (const juce::ValueTree& macroNode, float value,
                        const std::function<void (const juce::String& targetID, float mapped)>& applyTarget);
