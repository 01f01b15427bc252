#pragma once

#include "Identifiers.h"
#include "PropertyNumbers.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cmath>
#include <limits>

// Tree values come from files and other editors, so any number may arrive:
// these convert without undefined behaviour for NaN or values beyond int.

/** The value clamped into the int range; NaN gives 0. */
inline int clampToInt (double value) noexcept
{
    if (std::isnan (value))
        return 0;

    constexpr auto lowest = (double) std::numeric_limits<int>::min();
    constexpr auto highest = (double) std::numeric_limits<int>::max();
    return (int) juce::jlimit (lowest, highest, value);
}

/** Towards zero. */
inline int truncateToInt (double value) noexcept { return clampToInt (std::trunc (value)); }

/** To the nearest whole number, halves away from zero (unlike juce::roundToInt). */
inline int roundToWhole (double value) noexcept { return clampToInt (std::round (value)); }

/** A property read as a number and truncated; missing reads as 0. */
inline int readInt (const juce::ValueTree& tree, const juce::Identifier& property)
{
    return truncateToInt ((double) tree[property]);
}

/** Fills in a default without undo, only where the property is missing: a stored value is never
    overwritten. */
inline void setIfMissing (juce::ValueTree node, const juce::Identifier& name, const juce::var& value)
{
    if (! node.hasProperty (name))
        node.setProperty (name, value, nullptr);
}

/** Writes a number without undo unless the property already holds it: the same number in
    another type (the text a file gives) would still reach every listener as a change. */
inline void setNumberUnlessHeld (juce::ValueTree& tree, const juce::Identifier& property,
                                 const juce::var& number)
{
    double held = 0.0;

    if (readPropertyNumber (tree[property], held) && held == (double) number)
        return;

    tree.setProperty (property, number, nullptr);
}

/** Node types from files are compared without regard to case ("Layer" is a LAYER). */
inline bool hasTypeIgnoringCase (const juce::ValueTree& tree, const juce::Identifier& type)
{
    return tree.getType().toString().equalsIgnoreCase (type.toString());
}

/** A child of the GUI node that is its own bookkeeping (images, layers, fonts), not a component. */
inline bool isGuiBookkeepingNode (const juce::ValueTree& node)
{
    return node.hasType (IDs::IMAGES) || node.hasType (IDs::LAYERS) || node.hasType (IDs::FONT) ||
           node.hasType (IDs::IMPORTEDFONT);
}

/** A PRESET or FX_PRESET node, in any case. */
inline bool isPresetNode (const juce::ValueTree& tree)
{
    return hasTypeIgnoringCase (tree, IDs::PRESET) || hasTypeIgnoringCase (tree, IDs::FX_PRESET);
}

/** A panel container in any case older layouts spell it, or an older plain panel. */
inline bool isAnyPanelNode (const juce::ValueTree& node)
{
    return hasTypeIgnoringCase (node, IDs::PanelContainer) || hasTypeIgnoringCase (node, IDs::Panel);
}

/** A tabbed container in any case older layouts spell it. */
inline bool isAnyTabbedContainerNode (const juce::ValueTree& node)
{
    return hasTypeIgnoringCase (node, IDs::TABBEDCONTAINER);
}
