/*
 * Copies a grid node's settings into detached snapshots and looks up the ones saved under its
 * PatternGridPresets child. Nothing here adds a snapshot to that child; that is left to the
 * caller. Only getPatternGridPresets can change the grid; the two lookups read a missing presets
 * child as an invalid tree, which has no children to loop over.
 */
#include "PatternGridPresets.h"

#include "Parameters/Identifiers.h"

juce::ValueTree makePatternGridSnapshot (const juce::ValueTree& gridNode)
{
    juce::ValueTree snapshot (IDs::PatternGridSnapshot);
    static const juce::Identifier* const leftOut[] = { &IDs::x, &IDs::y,         &IDs::w,
                                                       &IDs::h, &IDs::compIndex, &IDs::layerID };

    for (int i = 0; i < gridNode.getNumProperties(); ++i)
    {
        const auto property = gridNode.getPropertyName (i);

        if (std::none_of (std::begin (leftOut), std::end (leftOut),
                          [&property] (const juce::Identifier* p) { return *p == property; }))
            snapshot.setProperty (property, gridNode.getProperty (property), nullptr);
    }

    return snapshot;
}

juce::ValueTree getPatternGridPresets (juce::ValueTree gridNode)
{
    auto presets = gridNode.getChildWithName (IDs::PatternGridPresets);

    // gridNode is a by-value handle to shared data, so the append reaches the caller's tree. An
    // invalid node has nothing to append to and gives back an invalid tree.
    if (! presets.isValid() && gridNode.isValid())
    {
        presets = juce::ValueTree (IDs::PatternGridPresets);
        gridNode.appendChild (presets, nullptr);
    }

    return presets;
}

juce::ValueTree findPatternGridPreset (const juce::ValueTree& gridNode, const juce::String& name)
{
    for (const auto& snapshot : gridNode.getChildWithName (IDs::PatternGridPresets))
        if (snapshot.getProperty (IDs::name).toString().equalsIgnoreCase (name))
            return snapshot;

    return {};
}

juce::StringArray getPatternGridPresetNames (const juce::ValueTree& gridNode)
{
    juce::StringArray names;

    for (const auto& snapshot : gridNode.getChildWithName (IDs::PatternGridPresets))
        if (const auto name = snapshot.getProperty (IDs::name).toString(); name.isNotEmpty())
            names.add (name);

    names.sort (true);
    return names;
}
