/*
 * Pushes parameter values into a GUI tree by recursion, each node being updated before its
 * children. The tree argument is a handle to shared data, so writes reach the caller's tree.
 */
#include "GranularVisualNodes.h"

#include <Parameters/CreativeControlRanges.h>
#include <Parameters/Identifiers.h>

namespace
{
struct GranularVisualSetting
{
    // Held by reference, so the identifiers must outlive the table.
    const juce::Identifier& property;
    double fallback;
};

// What a granular node shows when neither the values nor the node itself say otherwise.
const GranularVisualSetting granularVisualSettings[] = {
    { IDs::granularMix, 58.0 },         { IDs::granularSizeMs, 142.0 },  { IDs::granularTexture, 74.0 },
    { IDs::granularFreeze, 0.0 },       { IDs::granularDirection, 2.0 }, { IDs::granularMotionRate, 0.65 },
    { IDs::granularMotionDepth, 32.0 },
};

void copyGranularVisualSettings (juce::ValueTree& node, const juce::ValueTree& valueSource)
{
    // The source wins, then the node's own value, then the fallback: with no granularMix in the
    // source, a node holding 40 keeps 40 and a node without one gets 58.
    for (const auto& setting : granularVisualSettings)
    {
        if (valueSource.hasProperty (setting.property))
            node.setProperty (setting.property, valueSource.getProperty (setting.property), nullptr);
        else if (! node.hasProperty (setting.property))
            node.setProperty (setting.property, setting.fallback, nullptr);
    }
}
} // namespace

void updateGranularVisualNodes (juce::ValueTree guiNode, const juce::ValueTree& valueSource)
{
    if (! guiNode.isValid())
        return;

    float value = 0.0f;

    if (readNormalisedParameterValue (valueSource, guiNode.getProperty (IDs::linkID, "").toString(), value))
    {
        // A value of 1.3 is stored as 1. A button at exactly 0.5 stays off.
        const auto clamped = juce::jlimit (0.0f, 1.0f, value);
        guiNode.setProperty (IDs::componentValue, clamped, nullptr);

        if (guiNode.hasType (IDs::BUTTON))
            guiNode.setProperty (IDs::toggleState, clamped > 0.5f, nullptr);
    }

    if (guiNode.hasType (IDs::GranularVisual))
        copyGranularVisualSettings (guiNode, valueSource);

    for (auto child : guiNode)
        updateGranularVisualNodes (child, valueSource);
}
