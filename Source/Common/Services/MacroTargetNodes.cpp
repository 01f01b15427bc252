/*
 * Builds and runs the list of targets stored under a macro's node. Adding finds or makes the
 * MacroTargets container, then returns the target already there for the parameter or appends a new
 * one with default settings. Applying walks the same container and hands each usable target's id
 * and shaped value to the caller's function, which does the actual setting.
 */
#include "Common/Services/MacroTargetNodes.h"

#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

juce::ValueTree getOrCreateMacroTargets (juce::ValueTree macroNode, juce::UndoManager* undoManager)
{
    if (! macroNode.isValid())
        return {};

    auto targets = macroNode.getChildWithName (IDs::MacroTargets);

    if (! targets.isValid())
    {
        targets = juce::ValueTree (IDs::MacroTargets);
        // The local handle and the tree share one node, so children added later through targets
        // appear under macroNode.
        macroNode.appendChild (targets, undoManager);
    }

    return targets;
}

juce::ValueTree addMacroTarget (juce::ValueTree macroNode, const juce::String& parameterID,
                                juce::UndoManager* undoManager)
{
    if (! macroNode.isValid() || parameterID.isEmpty())
        return {};

    // Up to two appends go to the undo manager, this container and the target below. No new
    // transaction is begun between them, so that is left to the caller.
    auto targets = getOrCreateMacroTargets (macroNode, undoManager);

    for (const auto& existing : targets)
        if (existing.getProperty (IDs::parameterID).toString() == parameterID)
            return existing;

    // Filled before it is appended: undoing the append takes the whole target away at once.
    juce::ValueTree target (IDs::MacroTarget);
    // No undo manager for these: the target is not in the tree yet, and the append alone is
    // recorded.
    target.setProperty (IDs::parameterID, parameterID, nullptr);
    target.setProperty (IDs::minValue, 0.0, nullptr);
    target.setProperty (IDs::maxValue, 1.0, nullptr);
    target.setProperty (IDs::invert, false, nullptr);
    target.setProperty (IDs::enabled, true, nullptr);
    target.setProperty (IDs::curve, "Linear", nullptr);
    target.setProperty (IDs::delayMs, 0.0, nullptr);
    target.setProperty (IDs::slewMs, 0.0, nullptr);
    targets.appendChild (target, undoManager);
    return target;
}

juce::ValueTree addMacroTarget (juce::ValueTree macroNode, const juce::String& parameterID)
{
    return addMacroTarget (macroNode, parameterID, KUndoManager::getInstance());
}

bool applyMacroTargets (const juce::ValueTree& macroNode, float value,
                        const std::function<void (const juce::String& targetID, float mapped)>& applyTarget)
{
    const auto targets = macroNode.getChildWithName (IDs::MacroTargets);

    if (! targets.isValid() || applyTarget == nullptr)
        return false;

    bool applied = false;

    // By index: a target's route may touch the tree, which would leave an iterator dangling.
    for (int i = 0; i < targets.getNumChildren(); ++i)
    {
        const auto target = targets.getChild (i);

        // A target without the enabled property counts as enabled.
        if (! target.hasType (IDs::MacroTarget) ||
            ! static_cast<bool> (target.getProperty (IDs::enabled, true)))
            continue;

        const auto targetID = target.getProperty (IDs::parameterID).toString();

        if (targetID.isEmpty())
            continue;

        // Each target gets the same incoming value, shaped by its own settings; one target's
        // result does not feed the next.
        applyTarget (targetID, applyMacroTargetCurve (target, value));
        applied = true;
    }

    return applied;
}
