/*
 * Gives a macro control the entry that lets it drive one parameter, with the parameter id as the
 * key: a second call with the same id returns the entry that is already there.
 */
#include "SynthEditor/MacroTargetNodes.h"

#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

juce::ValueTree addMacroTarget (juce::ValueTree macroNode, const juce::String& parameterID)
{
    if (! macroNode.isValid() || parameterID.isEmpty())
        return {};

    auto* undo = KUndoManager::getInstance();
    auto targets = macroNode.getChildWithName (IDs::MacroTargets);

    if (! targets.isValid())
    {
        targets = juce::ValueTree (IDs::MacroTargets);
        macroNode.appendChild (targets, undo);
    }

    // A node found here keeps its edited range, curve and delay; the defaults below apply to new
    // targets only.
    for (const auto& existing : targets)
        if (existing.hasType (IDs::MacroTarget) && existing[IDs::parameterID].toString() == parameterID)
            return existing;

    juce::ValueTree target (IDs::MacroTarget);
    // Set without undo while the node is still detached, so the append below is one action
    // carrying all the defaults.
    target.setProperty (IDs::parameterID, parameterID, nullptr);
    target.setProperty (IDs::minValue, 0.0, nullptr);
    target.setProperty (IDs::maxValue, 1.0, nullptr);
    target.setProperty (IDs::invert, false, nullptr);
    target.setProperty (IDs::enabled, true, nullptr);
    target.setProperty (IDs::curve, "Linear", nullptr);
    target.setProperty (IDs::delayMs, 0.0, nullptr);
    target.setProperty (IDs::slewMs, 0.0, nullptr);
    targets.appendChild (target, undo);
    return target;
}
